/*
 * Checks the reader rest::lese and the writer Restblock::schreibe for the rest block built by
 * kit::restblock. Reading must reproduce every field and writing must give back the exact bytes.
 * The block ends in a jump mark that holds an absolute position computed from the block's base
 * position, followed by a lazy payload. Further tests pin the labelled error texts, the
 * plausibility limits, how the mark is checked against the base and rewritten in place by
 * rest::marke_setzen, and how the largest triangle number is found in node and face numbers.
 */
#include "formate/rest.hpp"

#include <gtest/gtest.h>

#include <set>

#include "basis/text.hpp"
#include "kit/bytes.hpp"
#include "kit/mesh.hpp"

namespace rest_test {

namespace {

// Base position at which the block is taken to lie. The jump mark is written and checked relative
// to it.
constexpr std::uint32_t kBasis = 0x4000;

// The kit's square with three sections and more collision data.
kit::MeshBau bau() {
    auto b = kit::quadrat();
    // Three sections with materials 1, -2 and 300, so negative values and values needing more than
    // one index byte both round-trip.
    b.sections = {{{0, 0, 3, 1, 1}, {3, 0, 3, 1, -2}, {6, 0, 3, 0, 300}}};
    // Nodes 1 and 3 carry no numbers and so use the short eight-byte form, while node 4 mixes a
    // triangle number with plain ones.
    b.knoten = {{kit::dreieck(1)}, {}, {3, kit::dreieck(0)}, {}, {kit::dreieck(1), 2, 5}};
    b.flaechen = {{kit::dreieck(1), 7}, {}};
    return b;
}

TEST(Restblock, LiestAlleFelder) {
    const auto b = bau();
    const auto daten = kit::restblock(b, kBasis);
    // true asks the reader to expect the jump mark and the lazy payload behind it.
    auto r = rest::lese(daten, true, kBasis);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->kennung_20ea, 0x20EAu);
    EXPECT_EQ(r->feld_b4, 0u);
    EXPECT_TRUE(r->farben.empty());
    EXPECT_EQ(r->farbrevision, 0u);
    ASSERT_EQ(r->sections.size(), 3u);
    EXPECT_EQ(r->sections[1].material, -2);
    EXPECT_EQ(r->sections[2].material, 300);
    EXPECT_EQ(r->sections[1].bytes[8], 3);  // first index
    EXPECT_EQ(r->sections[1].bytes[21], 0x63);
    EXPECT_EQ(r->kennung_454c1406, 0x454C1406u);
    ASSERT_EQ(r->knoten.size(), 5u);
    EXPECT_EQ(r->knoten[2].nummern, (std::vector<std::uint16_t>{3, kit::dreieck(0)}));
    EXPECT_EQ(r->knoten[0].anhang[24], 0xA0 + 24);
    EXPECT_EQ(r->knoten[1].anhang[7], 0xA0 + 7);
    EXPECT_EQ(r->knoten[1].anhang[8], 0);  // a node without numbers has 8 bytes only
    EXPECT_EQ(r->vektoren.size(), 1u);
    EXPECT_EQ(r->verweise, (std::vector<std::int64_t>{-1, 70}));
    EXPECT_EQ(r->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(r->feld_b0, 0xB0B0B0B0u);
    ASSERT_EQ(r->flaechen.size(), 2u);
    EXPECT_EQ(r->flaechen[0].kasten[0], 0xC0);
    EXPECT_EQ(r->feld_1dc, 0x1DC1DCu);
    EXPECT_TRUE(r->mit_marke);
    EXPECT_EQ(r->nutzlast, b.nutzlast);
    EXPECT_EQ(r->rest, b.rest);
    // Writing at the same base has to give back the input byte for byte.
    EXPECT_EQ(r->schreibe(kBasis), daten);

    // Without the mark, the mark and everything behind it are the rest.
    auto ohne = rest::lese(daten, false, 999);
    ASSERT_TRUE(ohne.has_value()) << ohne.error();
    EXPECT_FALSE(ohne->mit_marke);
    EXPECT_TRUE(ohne->nutzlast.empty());
    EXPECT_EQ(ohne->rest.size(), 4 + b.nutzlast.size() + b.rest.size());
    EXPECT_EQ(ohne->schreibe(), daten);
    EXPECT_EQ(ohne->knoten, r->knoten);
}

TEST(Restblock, Farbstrom) {
    auto b = bau();
    b.farben = std::vector<std::uint32_t>{0x11223344, 0x55667788};
    const auto daten = kit::restblock(b, kBasis);
    auto r = rest::lese(daten, true, kBasis);
    ASSERT_TRUE(r.has_value()) << r.error();
    // Once the builder adds colours, field 0xB4 reads 1, the colour list follows, and the revision
    // 0x0F comes after it, ahead of the sections.
    EXPECT_EQ(r->feld_b4, 1u);
    EXPECT_EQ(r->farben, (std::vector<std::uint32_t>{0x11223344, 0x55667788}));
    EXPECT_EQ(r->farbrevision, 0x0Fu);
    EXPECT_EQ(r->sections.size(), 3u);
    EXPECT_EQ(r->schreibe(kBasis), daten);
}

TEST(Restblock, SchreibtDieMarkeZurNeuenBasis) {
    const auto daten = kit::restblock(bau(), kBasis);
    auto r = rest::lese(daten, true, kBasis).value();
    // Only the mark depends on the base. Writing at a base 100 higher must equal building the
    // block there, and reading that back at the new base must give an equal Restblock.
    const auto verschoben = r.schreibe(kBasis + 100);
    EXPECT_EQ(verschoben, kit::restblock(bau(), kBasis + 100));
    EXPECT_EQ(rest::lese(verschoben, true, kBasis + 100).value(), r);
}

// Every field reports itself by its label when the block ends inside it.
TEST(Restblock, JederAnfangNenntSeinFeld) {
    auto b = bau();
    b.farben = std::vector<std::uint32_t>{7};
    const auto daten = kit::restblock(b, kBasis);
    std::set<std::string> etiketten;
    // Cuts stop before the trailing rest, which is read as whatever bytes remain and so cannot run
    // short. Each failing prefix contributes the text before the first colon as its label, and the
    // set must hold all of them: nodes 1 and 3 and face 1 have no "Nummer" label because they have
    // no numbers.
    for (std::size_t n = 0; n < daten.size() - b.rest.size(); ++n) {
        auto r = rest::lese(std::span(daten.data(), n), true, kBasis);
        ASSERT_FALSE(r.has_value()) << n;
        etiketten.insert(r.error().substr(0, r.error().find(':')));
    }
    const std::set<std::string> erwartet = {
        "Kennung 0x20EA",     "Feld 0xB4",
        "Farbzahl",           "Farbe",
        "Farbrevision",       "Sectionzahl",
        "Section 0",          "Section 0 Material",
        "Section 1",          "Section 1 Material",
        "Section 2",          "Section 2 Material",
        "Kennung 0x454C1406", "Knotenzahl",
        "Knoten 0",           "Knoten 0 Nummer",
        "Knoten 0 Anhang",    "Knoten 1",
        "Knoten 1 Anhang",    "Knoten 2",
        "Knoten 2 Nummer",    "Knoten 2 Anhang",
        "Knoten 3",           "Knoten 3 Anhang",
        "Knoten 4",           "Knoten 4 Nummer",
        "Knoten 4 Anhang",    "Vektorzahl",
        "Vektor 0",           "Verweiszahl",
        "Verweis 0",          "Verweis 1",
        "Bytezahl",           "Bytes",
        "Feld 0xB0",          "Flaechenzahl",
        "Flaeche 0",          "Flaeche 0 Nummer",
        "Flaeche 0 Kasten",   "Flaeche 1",
        "Flaeche 1 Kasten",   "Feld 0x1DC",
        "Sprungmarke",        "Lazy-Nutzlast",
    };
    EXPECT_EQ(etiketten, erwartet);
}

TEST(Restblock, FehlertexteMitStelle) {
    auto fehler = [](kit::Bytes d) {
        auto r = rest::lese(d, false, 0);
        return r ? std::string("gelesen") : r.error();
    };
    auto anfang = [](std::uint32_t b4) { return kit::Schreiber().u32(0x20EA).u32(b4); };
    EXPECT_EQ(fehler({0xEA, 0x20, 0}), "Kennung 0x20EA: braucht 4 Byte bei 0, hat 3");
    // After the two four-byte words the count 4096 takes two bytes and ends at 10. It is still
    // plausible, so the failure comes from the first 22-byte section that is not there.
    EXPECT_EQ(fehler(anfang(0).index(4096).fertig()), "Section 0: braucht 22 Byte bei 10, hat 10");
    // 4097 is one past the accepted section count and is reported at the count's end. -1 is
    // refused too, and its single index byte ends at 9.
    EXPECT_EQ(fehler(anfang(0).index(4097).fertig()), "Sectionzahl: 4097 ist keine plausible Anzahl (bei 10)");
    EXPECT_EQ(fehler(anfang(0).index(-1).fertig()), "Sectionzahl: -1 ist keine plausible Anzahl (bei 9)");
    // With field 0xB4 set to 1 a colour count comes first, and 65536 colours is over its limit.
    EXPECT_EQ(fehler(anfang(1).index(65536).fertig()), "Farbzahl: 65536 ist keine plausible Anzahl (bei 11)");
    // The 22 zero bytes fill section 0 up to offset 32, where the material index begins and the
    // data ends.
    EXPECT_EQ(fehler(anfang(0).index(1).nullen(22).u8(0x40).fertig()), "Section 0 Material: Ende bei 32");

    // Four nodes without numbers, then the fifth ends inside its numbers.
    auto knoten = anfang(0).index(0).u32(0x454C1406).index(5);
    for (int i = 0; i < 4; ++i) knoten.index(0).nullen(8);
    knoten.index(2).u16(kit::dreieck(1));
    // Offsets: 8 bytes of header, 1 for section count 0, 4 for the identifier, 1 for node count 5,
    // four empty nodes of 1 + 8 bytes bring it to 50, the count 2 to 51, one number to 53. The
    // second number then has 53 bytes of data and none left behind offset 53.
    EXPECT_EQ(fehler(knoten.fertig()), "Knoten 4 Nummer: braucht 2 Byte bei 53, hat 53");
    // Header 8, section count 1, a zero identifier word 4 and node count 1 end at 14, and the
    // three bytes of the count 65536 end at 17.
    EXPECT_EQ(fehler(anfang(0).index(0).u32(0).index(1).index(65536).fertig()),
              "Knoten 0: 65536 ist keine plausible Anzahl (bei 17)");
}

TEST(Restblock, SprungmarkeMussPassen) {
    auto b = bau();
    b.nutzlast.clear();
    b.rest = {9, 9};
    const auto daten = kit::restblock(b, kBasis);
    const auto hinter_marke = static_cast<std::uint32_t>(daten.size() - b.rest.size());
    const std::uint32_t hier = kBasis + hinter_marke;
    // Overwrites the four mark bytes, low byte first, in a copy, so each call tests one mark value
    // on otherwise identical data.
    auto mit_marke = [&](std::uint32_t marke) {
        auto d = daten;
        for (int i = 0; i < 4; ++i) d[hinter_marke - 4 + i] = static_cast<std::uint8_t>(marke >> (8 * i));
        auto r = rest::lese(d, true, kBasis);
        return r ? std::string("gelesen") : r.error();
    };
    auto leer = rest::lese(daten, true, kBasis);
    ASSERT_TRUE(leer.has_value()) << leer.error();
    EXPECT_TRUE(leer->nutzlast.empty());
    EXPECT_EQ(leer->rest, (kit::Bytes{9, 9}));
    // A mark two bytes past its own end declares the two tail bytes 9 9 as payload, which still
    // fits.
    EXPECT_EQ(mit_marke(hier + 2), "gelesen");
    EXPECT_EQ(mit_marke(hier - 1),
              text::f("Sprungmarke zeigt auf 0x{:X}, wir stehen bei 0x{:X} — Abstand -1", hier - 1, hier));
    // The distance from the mark's end is checked before the payload is read. Negative distances
    // and those above 10000000 are refused outright, while exactly 10000000 passes that check and
    // then fails for lack of data.
    EXPECT_EQ(mit_marke(hier + 10000001),
              text::f("Sprungmarke zeigt auf 0x{:X}, wir stehen bei 0x{:X} — Abstand 10000001", hier + 10000001, hier));
    EXPECT_EQ(mit_marke(hier + 10000000),
              text::f("Lazy-Nutzlast: braucht 10000000 Byte bei {}, hat {}", hinter_marke, daten.size()));
    // A mark below the block's own position.
    auto r = rest::lese(daten, true, 0xFFFFFF00);
    // Base plus offset exceeds 32 bits here, and the expected text computes it in 64 bits. The
    // mark still holds the position written for kBasis, so the distance comes out negative.
    EXPECT_EQ(r.error(), text::f("Sprungmarke zeigt auf 0x{:X}, wir stehen bei 0x{:X} — Abstand {}", hier,
                                 std::uint64_t{0xFFFFFF00} + hinter_marke,
                                 std::int64_t{hier} - (std::int64_t{0xFFFFFF00} + hinter_marke)));
}

TEST(Restblock, MarkeSetzen) {
    const auto b = bau();
    auto daten = kit::restblock(b, kBasis);
    const auto vorher = rest::lese(daten, true, kBasis).value();
    // Offset of the four mark bytes: the block's size minus tail, payload and the mark itself.
    const auto marke_bei = daten.size() - b.rest.size() - b.nutzlast.size() - 4;

    // The block moved to 0x9000: the mark follows, nothing else changes.
    auto neu = rest::marke_setzen(daten, 0x9000, static_cast<std::uint32_t>(b.nutzlast.size()));
    ASSERT_TRUE(neu.has_value()) << neu.error();
    EXPECT_EQ(*neu, 0x9000 + marke_bei + 4 + b.nutzlast.size());
    EXPECT_EQ(daten, kit::restblock(b, 0x9000));
    auto nachher = rest::lese(daten, true, 0x9000);
    ASSERT_TRUE(nachher.has_value()) << nachher.error();
    EXPECT_EQ(*nachher, vorher);

    // With length 0 the mark points right behind itself.
    EXPECT_EQ(rest::marke_setzen(daten, 0x9000, 0).value(), 0x9000 + marke_bei + 4);
    auto ohne = rest::lese(daten, true, 0x9000).value();
    EXPECT_TRUE(ohne.nutzlast.empty());
    EXPECT_EQ(ohne.rest.size(), b.nutzlast.size() + b.rest.size());

    kit::Bytes kurz(daten.begin(), daten.begin() + static_cast<std::ptrdiff_t>(marke_bei + 3));
    // Three of the four mark bytes are present: the call fails, and the data it was given stays as
    // it was.
    EXPECT_EQ(rest::marke_setzen(kurz, 0, 0).error(), "Kein Platz fuer die Sprungmarke");
    EXPECT_EQ(kurz, kit::Bytes(daten.begin(), daten.begin() + static_cast<std::ptrdiff_t>(marke_bei + 3)));
    kit::Bytes kaputt{0xEA, 0x20};
    EXPECT_EQ(rest::marke_setzen(kaputt, 0, 0).error(), "Kennung 0x20EA: braucht 4 Byte bei 0, hat 2");
}

TEST(Restblock, Dreiecksnummern) {
    rest::Restblock r;
    // Only numbers with bit 15 set count as triangles, and their lower 15 bits are the result, so
    // 0xFFFF gives 0x7FFF. With none the result is empty, and verweise_gueltig(n) holds exactly
    // when the largest such number is below n, as 5 and 6 show.
    EXPECT_EQ(r.groesste_dreiecksnummer(), std::nullopt);
    EXPECT_TRUE(r.verweise_gueltig(0));
    r.knoten = {{{1, 0x7FFF}, {}}, {{}, {}}};
    r.flaechen = {{{9}, {}}};
    EXPECT_EQ(r.groesste_dreiecksnummer(), std::nullopt);  // bit 15 clear: carried, no triangle
    r.knoten[1].nummern = {kit::dreieck(2)};
    r.flaechen[0].nummern = {kit::dreieck(5), 0x7FFF};
    EXPECT_EQ(r.groesste_dreiecksnummer(), 5);
    EXPECT_FALSE(r.verweise_gueltig(5));
    EXPECT_TRUE(r.verweise_gueltig(6));
    r.knoten[0].nummern = {0xFFFF};
    EXPECT_EQ(r.groesste_dreiecksnummer(), 0x7FFF);
}

}  // namespace

}  // namespace rest_test
