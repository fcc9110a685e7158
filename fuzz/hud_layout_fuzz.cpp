// MAGMA layouts, read and their first sheet set to a new size.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::magma(std::span(daten, groesse)));
    return 0;
}
