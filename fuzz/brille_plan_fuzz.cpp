// Sam's package as the goggle texture plan reads it.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::brille_plan(std::span(daten, groesse)));
    return 0;
}
