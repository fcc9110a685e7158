// Property lists, and pointing a reference property elsewhere. Names come in
// front of the list (see eingabe.hpp).
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto e = fuzz::trenne_namen(std::span(daten, groesse));
    fuzz::melde(kit::probe::eigenschaften(e.daten, e.namen));
    return 0;
}
