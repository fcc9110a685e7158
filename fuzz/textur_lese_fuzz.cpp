// Texture and palette objects of packages. Names come in front of the object
// data (see eingabe.hpp).
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto e = fuzz::trenne_namen(std::span(daten, groesse));
    fuzz::melde(kit::probe::textur_objekt(e.daten, e.namen));
    return 0;
}
