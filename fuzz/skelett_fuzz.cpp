// Skeletal meshes: the front part, the scans for bones, render part and
// sections, and the writers that patch what the scans found. Names come in
// front of the object data (see eingabe.hpp).
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto e = fuzz::trenne_namen(std::span(daten, groesse));
    fuzz::melde(kit::probe::skelett(e.daten, e.namen));
    return 0;
}
