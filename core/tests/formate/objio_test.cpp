/*
 * Tests objio::lese_obj, which reads OBJ text into positions from v lines, texture coordinates
 * from vt lines and triangles from f lines. It turns 1-based or negative indices into 0-based ones
 * and skips statements it does not use. The first bad line ends the read with an ObjFehler that
 * names the line and the cause; anzeige and debug format that text for display and for test
 * output.
 */
#include "formate/objio.hpp"

#include <gtest/gtest.h>

#include <string>

namespace objio_test {

using objio::Dreieck;
using objio::KEINE_UV;

namespace {

// A failed read counts as a test failure but yields empty data, so the test goes on and its later
// checks fail instead of dereferencing an error.
objio::ObjDaten gelesen(std::string_view text) {
    auto d = objio::lese_obj(text);
    EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().text);
    return d ? std::move(*d) : objio::ObjDaten{};
}

// A face of n corners becomes n - 2 triangles fanned around its first corner, so corners 1..5 give
// (0,1,2), (0,2,3) and (0,3,4). Without vt every corner holds KEINE_UV.
TEST(Obj, VieleckWirdFaecherUmDieErsteEcke) {
    const auto d = gelesen("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0.5\nv 2 2 2\nf 1 2 3 4 5\n");
    ASSERT_EQ(d.positionen.size(), 5u);
    EXPECT_EQ(d.positionen[3], (std::array<float, 3>{0, 1, 0.5f}));
    const std::vector<Dreieck> erwartet{
        {{{0, KEINE_UV}, {1, KEINE_UV}, {2, KEINE_UV}}},
        {{{0, KEINE_UV}, {2, KEINE_UV}, {3, KEINE_UV}}},
        {{{0, KEINE_UV}, {3, KEINE_UV}, {4, KEINE_UV}}},
    };
    EXPECT_EQ(d.dreiecke, erwartet);
    EXPECT_TRUE(d.uvs.empty());
}

// A negative index counts back from the items read so far: with three vertices -3 is 0, and with
// one vt -1 is 0. A texture part that is empty or not a number, as in 1/x, 2/ or 3//, gives
// KEINE_UV. No vn lines exist, yet 2//7 and 3/2/9 are accepted.
TEST(Obj, EckenformenUndNegativeIndizes) {
    const auto d = gelesen(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\n"
        "f -3/-1 -2/-1 -1/-1\n"
        "vt 0.5\n"
        "f 1/x 2//7 3/2/9\n"
        "f 1/1/ 2/ 3//\n");
    const std::vector<Dreieck> erwartet{
        {{{0, 0}, {1, 0}, {2, 0}}},
        {{{0, KEINE_UV}, {1, KEINE_UV}, {2, 1}}},
        {{{0, 0}, {1, KEINE_UV}, {2, KEINE_UV}}},
    };
    EXPECT_EQ(d.dreiecke, erwartet);
    // v is stored flipped; a missing v counts as 0.
    EXPECT_EQ(d.uvs, (std::vector<std::array<float, 2>>{{0.25f, 0.25f}, {0.5f, 1.0f}}));
}

// Leading blanks, tabs and \r\n line ends are allowed, and a fourth v number is ignored. A vt
// whose second word is not a number gets v = 0, which is stored flipped as 1.
TEST(Obj, AnderesWirdUebergangen) {
    const auto d = gelesen(
        "# Brille\r\n"
        "mtllib brille.mtl\r\n"
        "o Rohr\r\n"
        "\r\n"
        "  \tv\t1  2   3 4\r\n"
        "vn 0 0 1\r\n"
        "vt 0.25\r\n"
        "vt 0.5 abc\r\n"
        "g links\r\n"
        "usemtl Glas\r\n"
        "s off\r\n"
        "vp 1 2\r\n"
        "f 1/2 1/1 1\r\n"
        "l 1 1");
    EXPECT_EQ(d.positionen, (std::vector<std::array<float, 3>>{{1, 2, 3}}));
    EXPECT_EQ(d.uvs, (std::vector<std::array<float, 2>>{{0.25f, 1.0f}, {0.5f, 1.0f}}));
    EXPECT_EQ(d.dreiecke, (std::vector<Dreieck>{{{{0, 1}, {0, 0}, {0, KEINE_UV}}}}));
}

// Plain decimals with a sign, a dot and an exponent are numbers. Infinity, NaN, values beyond
// float range, hex, commas, dangling exponents, doubled or bare signs and suffixes are not.
TEST(Obj, WasAlsZahlGilt) {
    struct Fall {
        const char* wort;
        float wert;
    };
    const Fall zahlen[] = {{"1", 1}, {"+1.5", 1.5f}, {"-0.25", -0.25f}, {".5", 0.5f}, {"5.", 5}, {"1e3", 1000}, {"2E-1", 0.2f}};
    for (const auto& f : zahlen) {
        const auto d = gelesen(std::string("v ") + f.wort + " 0 0");
        ASSERT_EQ(d.positionen.size(), 1u) << f.wort;
        EXPECT_EQ(d.positionen[0][0], f.wert) << f.wort;
    }
    for (const char* wort : {"inf", "-inf", "nan", "1e50", "0x10", "1,5", "1.5e", "++1", "+-1", "-", "+", "1.0f"}) {
        const auto d = objio::lese_obj(std::string("v ") + wort + " 0 0");
        ASSERT_FALSE(d.has_value()) << wort;
        EXPECT_EQ(d.error().text, "Zeile 1: v braucht 3 Zahlen (Komponente 1)") << wort;
    }
}

// Lines count from 1, with \r\n and \n each ending one line. An index is checked against the items
// read before its line, so a later v does not make it valid. An index with too many digits counts
// as a broken entry, not as out of range.
TEST(Obj, FehlerNennenZeileUndGrund) {
    const std::string drei = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Fall {
        std::string text;
        std::string fehler;
    };
    const Fall faelle[] = {
        {"v 1 2", "Zeile 1: v braucht 3 Zahlen (Komponente 3)"},
        {"v 1 a 3", "Zeile 1: v braucht 3 Zahlen (Komponente 2)"},
        {"\r\n\nv 1 2 3\r\n\nv x", "Zeile 5: v braucht 3 Zahlen (Komponente 1)"},
        {"v 1 2 3\nvt", "Zeile 2: vt braucht Zahlen"},
        {"v 1 2 3\nvt nan 1", "Zeile 2: vt braucht Zahlen"},
        {drei + "v 1 1 1\nf 1 2 5", "Zeile 5: Index 5 ausserhalb (1..=4)"},
        {"v 0 0 0\nf 1 2 3\nv 1 0 0\nv 0 1 0", "Zeile 2: Index 2 ausserhalb (1..=1)"},
        {drei + "f 0 1 2", "Zeile 4: Index 0 ausserhalb (1..=3)"},
        {drei + "f 1 2 -4", "Zeile 4: Index -4 ausserhalb (1..=3)"},
        {drei + "f 1 2 -9223372036854775808", "Zeile 4: Index -9223372036854775808 ausserhalb (1..=3)"},
        {drei + "vt 0 0\nf 1/1 2/2 3", "Zeile 5: Index 2 ausserhalb (1..=1)"},
        {drei + "f 1/-1 2 3", "Zeile 4: Index -1 ausserhalb (1..=0)"},
        // The index as written, sign and leading zeros kept.
        {drei + "f 1 2 +5", "Zeile 4: Index +5 ausserhalb (1..=3)"},
        {drei + "f 1 2 -007", "Zeile 4: Index -007 ausserhalb (1..=3)"},
        {drei + "vt 0 0\nf 1/01 2/+02 3", "Zeile 5: Index +02 ausserhalb (1..=1)"},
        {drei + "f a 2 3", "Zeile 4: kaputter Face-Eintrag 'a'"},
        {drei + "f 1 1.5/1 3", "Zeile 4: kaputter Face-Eintrag '1.5/1'"},
        {drei + "f 1 2 99999999999999999999", "Zeile 4: kaputter Face-Eintrag '99999999999999999999'"},
        {drei + "f /1 2 3", "Zeile 4: kaputter Face-Eintrag '/1'"},
        // A word with a byte that is not printable ASCII in hex, so the text
        // stays valid UTF-8 and holds no control character.
        {drei + "f 1 2 3\xFF", "Zeile 4: kaputter Face-Eintrag '0x33FF'"},
        {drei + "f 1 \x01/2 3", "Zeile 4: kaputter Face-Eintrag '0x012F32'"},
        {drei + "f 1 2 \xC3\xBC", "Zeile 4: kaputter Face-Eintrag '0xC3BC'"},
        {drei + "f 1 2", "Zeile 4: Face mit 2 Ecken"},
        {drei + "f", "Zeile 4: Face mit 0 Ecken"},
        {"# nur Kommentare\nvn 0 0 1\nvt 0 0\n", "keine Vertices gefunden"},
        {"", "keine Vertices gefunden"},
    };
    for (const auto& f : faelle) {
        const auto d = objio::lese_obj(f.text);
        ASSERT_FALSE(d.has_value()) << f.text;
        EXPECT_EQ(d.error(), objio::ObjFehler{f.fehler}) << f.text;
    }
}

// anzeige prefixes the text with "OBJ: "; debug wraps it in ObjFehler("...") with its quotes
// escaped.
TEST(Obj, FehlerTexte) {
    const objio::ObjFehler f{"Zeile 3: kaputter Face-Eintrag '\"x'"};
    EXPECT_EQ(f.anzeige(), "OBJ: Zeile 3: kaputter Face-Eintrag '\"x'");
    EXPECT_EQ(f.debug(), "ObjFehler(\"Zeile 3: kaputter Face-Eintrag '\\\"x'\")");
}

}  // namespace

}  // namespace objio_test
