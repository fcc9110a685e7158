// The second game's .lin streams, cut for the packages the pipeline asks for.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::lin_strom(std::span(daten, groesse)));
    return 0;
}
