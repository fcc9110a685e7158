// OBJ text: every corner a triangle names must exist.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::obj(std::span(daten, groesse)));
    return 0;
}
