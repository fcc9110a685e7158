// The goggle model (OBJ) of the asset folder that the tube template is cut
// from.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::brillenvorlage(std::span(daten, groesse)));
    return 0;
}
