// DDS files: what reads writes again, and reads back the same, with a new
// header and with the input's own header as template.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::dds(std::span(daten, groesse)));
    return 0;
}
