// HUDB backup files: what reads writes again and reads back the same.
#include "eingabe.hpp"
#include "hud.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto eintraege = hud::sicherung_lesen(std::span(daten, groesse));
    if (!eintraege) return 0;
    const auto wieder = hud::sicherung_lesen(hud::sicherung_schreiben(*eintraege));
    fuzz::zusage(wieder.has_value() && *wieder == *eintraege, "Sicherung liest sich zurueck");
    return 0;
}
