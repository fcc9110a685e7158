// Sam's package as the outfit transplant and the head rebuild read it.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::sam_paket(std::span(daten, groesse)));
    return 0;
}
