// The goggle sheets from the second game's texture package or stream.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::brille_blaetter(std::span(daten, groesse)));
    return 0;
}
