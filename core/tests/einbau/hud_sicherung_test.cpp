/*
 * Tests for the HUD backup format: the "HUDB" tag and a u32 count, then for each entry a u32 name
 * length, the name bytes, a u32 data length and the data. They cover the byte layout and round
 * trip, an empty list, ignored trailing bytes, replacement of invalid name bytes, the errors for a
 * wrong tag or cut-off data, and huge counts that must not trigger a large reservation.
 */
#include <gtest/gtest.h>

#include "einbau/hud.hpp"
#include "kit/bytes.hpp"

namespace hud_sicherung_test {

namespace {

using einbau::Eintrag;

TEST(HudSicherung, SchreibtUndLiestZurueck) {
    const std::vector<Eintrag> eintraege{
        {"HUD\\Icons\\Pistol.dds", {1, 2, 3}},
        {"HUD\\leer.mgb", {}},
        {"Maps\\\xC3\xA4rger.dds", {9}},
    };
    const auto bytes = hud::sicherung_schreiben(eintraege);
    // Lengths count bytes. "HUD\\Icons\\Pistol.dds" is 20 bytes with each escaped backslash one
    // byte, and the maps name is 15 because the \xC3\xA4 pair counts as two.
    const auto erwartet = kit::Schreiber()
                              .text("HUDB").u32(3)
                              .u32(20).text("HUD\\Icons\\Pistol.dds").u32(3).u8(1).u8(2).u8(3)
                              .u32(12).text("HUD\\leer.mgb").u32(0)
                              .u32(15).text("Maps\\\xC3\xA4rger.dds").u32(1).u8(9)
                              .fertig();
    EXPECT_EQ(bytes, erwartet);
    EXPECT_EQ(hud::sicherung_lesen(bytes).value(), eintraege);
}

TEST(HudSicherung, LeereListeUndNachlauf) {
    const auto leer = hud::sicherung_schreiben({});
    // An empty list is just the tag plus a zero count: 8 bytes.
    EXPECT_EQ(leer, (kit::Bytes{'H', 'U', 'D', 'B', 0, 0, 0, 0}));
    auto mit_nachlauf = kit::Schreiber().text("HUDB").u32(0).text("Rest").fertig();
    // Bytes after the last entry are ignored rather than treated as an error.
    EXPECT_TRUE(hud::sicherung_lesen(mit_nachlauf).value().empty());
    auto eins = kit::Schreiber().text("HUDB").u32(1).u32(1).text("a").u32(1).u8(7).text("xyz").fertig();
    EXPECT_EQ(hud::sicherung_lesen(eins).value(), (std::vector<Eintrag>{{"a", {7}}}));
}

TEST(HudSicherung, UngueltigeNamenWerdenErsetzt) {
    auto bytes = kit::Schreiber().text("HUDB").u32(1).u32(3).u8('a').u8(0xFF).u8('b').u32(0).fertig();
    // The 0xFF byte is not valid UTF-8 and comes back as a three-byte replacement sequence between
    // "a" and "b".
    EXPECT_EQ(hud::sicherung_lesen(bytes).value().at(0).name, "a\xEF\xBF\xBD" "b");
}

TEST(HudSicherung, KaputteDateien) {
    struct Fall {
        const char* was;
        kit::Bytes bytes;
        const char* fehler;
    };
    // Seven bytes is one short of tag plus count. A wrong tag gets the same message as a short
    // file.
    const Fall faelle[] = {
        {"leer", {}, "keine HUD-Sicherung"},
        {"sieben Bytes", {'H', 'U', 'D', 'B', 0, 0, 0}, "keine HUD-Sicherung"},
        {"falsche Kennung", kit::Schreiber().text("HUDX").u32(0).fertig(), "keine HUD-Sicherung"},
        {"Namenslaenge fehlt", kit::Schreiber().text("HUDB").u32(1).u8(1).fertig(), "HUD-Sicherung abgeschnitten"},
        {"Name zu kurz", kit::Schreiber().text("HUDB").u32(1).u32(5).text("abc").fertig(), "HUD-Sicherung abgeschnitten"},
        {"Datenlaenge fehlt", kit::Schreiber().text("HUDB").u32(1).u32(1).text("a").fertig(), "HUD-Sicherung abgeschnitten"},
        {"Daten zu kurz", kit::Schreiber().text("HUDB").u32(1).u32(1).text("a").u32(0xFFFFFFFF).u8(1).fertig(),
         "HUD-Sicherung abgeschnitten"},
    };
    for (const auto& fall : faelle) EXPECT_EQ(hud::sicherung_lesen(fall.bytes).error(), fall.fehler) << fall.was;
}

TEST(HudSicherung, RiesigeAnzahlReserviertNichts) {
    // Two real entries behind a huge count: the read fails after the second
    // one. A reservation for 2^32 - 1 entries would abort before that.
    for (std::uint32_t anzahl : {1'000'000u, 0xFFFFFFFFu}) {
        // Only two entries follow the count, so reading fails on the third entry in both cases.
        auto bytes = kit::Schreiber()
                         .text("HUDB").u32(anzahl)
                         .u32(1).text("a").u32(1).u8(1)
                         .u32(1).text("b").u32(0)
                         .fertig();
        EXPECT_EQ(hud::sicherung_lesen(bytes).error(), "HUD-Sicherung abgeschnitten") << anzahl;
    }
}

}  // namespace

}  // namespace hud_sicherung_test
