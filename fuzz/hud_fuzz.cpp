// HUDB backup files: what reads writes again and reads back the same.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::hud_sicherung(std::span(daten, groesse)));
    return 0;
}
