// Tab strip, selection rows, rifle sub-options and outfit grid as painted.
#include <gtest/gtest.h>

#include "katalog.hpp"
#include "kit/malen.hpp"
#include "maler.hpp"

namespace auswahl_test {

using namespace fenster;
using kit::gefuellt;
using kit::malen;
using kit::ziel;

namespace {
// Shorthand for a hit field given as left, top, right, bottom, id.
Trefferfeld T(std::int32_t l, std::int32_t o, std::int32_t r, std::int32_t u, std::uint32_t id) {
    return {l, o, r, u, id};
}
// Throws instead of returning null, so a missing label fails the test with its text instead of
// dereferencing a null pointer.
const kit::Text& text(const kit::Aufzeichner& a, std::string_view s) {
    const auto* t = a.finde(s);
    if (!t) throw std::runtime_error("missing text: " + std::string(s));
    return *t;
}
}  // namespace

TEST(Reiter, LageFarbeUndMarke) {
    Stand st;
    auto a = malen(st);
    // At s = 96 a character is 8 pixels; tabs are text + 24 wide, 6 apart.
    EXPECT_EQ(ziel(st, 950), T(14, 64, 78, 88, 950));
    // Each tab starts 6 after the previous one, so 78 + 6 = 84. "WEAPONS & GEAR *" has 16
    // characters, 16 * 8 + 24 = 152 wide, ending at 236. START is 5 * 8 + 24 = 64 wide, from 14 to
    // 78.
    EXPECT_EQ(ziel(st, 951), T(84, 64, 236, 88, 951));
    EXPECT_EQ(ziel(st, 952), T(242, 64, 306, 88, 952));
    EXPECT_EQ(ziel(st, 953), T(312, 64, 400, 88, 953));
    EXPECT_EQ(ziel(st, 954), T(406, 64, 486, 88, 954));
    EXPECT_EQ(text(a, "START").f, farbe::HELL);
    // The label sits 12 right of the tab's left edge and 6 below its top: 14 + 12 = 26 and 64 + 6
    // = 70.
    EXPECT_EQ(text(a, "START").x, 26);
    EXPECT_EQ(text(a, "START").y, 70);
    // The open tab is HELL, a tab marked with an asterisk MATT, and an unmarked one RAHMEN. The
    // default selection already marks WEAPONS & GEAR and SAM.
    EXPECT_EQ(text(a, "WEAPONS & GEAR *").f, farbe::MATT);
    EXPECT_EQ(text(a, "SAM *").f, farbe::MATT);
    EXPECT_EQ(text(a, "TEXTURES").f, farbe::RAHMEN);
    EXPECT_TRUE(gefuellt(a, {14, 64, 78, 88}, farbe::FUELLUNG));
    EXPECT_TRUE(gefuellt(a, {15, 87, 77, 88}, farbe::FUELLUNG)) << "the open tab has no lower edge";

    // A marked tab is two characters wider and pushes the rest right.
    st.wahl[5] = 1;
    // Row 5 belongs to TEXTURES, so its change adds " *". The 10 characters give 10 * 8 + 24 =
    // 104, ending at 416, and the last tab moves 16 to the right.
    st.maus_id = 953;
    a = malen(st);
    EXPECT_EQ(ziel(st, 953), T(312, 64, 416, 88, 953));
    EXPECT_EQ(ziel(st, 954), T(422, 64, 502, 88, 954));
    EXPECT_EQ(text(a, "TEXTURES *").f, farbe::TEXT);
    // The hovered tab gets the SCHWEBEN fill and TEXT label colour unless it is the open tab.
    EXPECT_TRUE(gefuellt(a, {312, 64, 416, 88}, farbe::SCHWEBEN));

    // The open tab stays bright under the mouse.
    st.reiter = 3;
    a = malen(st);
    EXPECT_EQ(text(a, "TEXTURES *").f, farbe::HELL);
}

TEST(Reiter, AnzugMarkiertSamAuchImOriginal) {
    Stand st;
    // With Sam's row back at ORIGINAL the tab is unmarked; setting one outfit slot is enough to
    // mark it again.
    st.wahl[3] = 0;
    auto a = malen(st);
    EXPECT_NE(a.finde("SAM"), nullptr);
    st.anzug[2] = 1;
    a = malen(st);
    EXPECT_NE(a.finde("SAM *"), nullptr);
}

TEST(Reiter, WaehrendEinerArbeit) {
    Stand st;
    st.beschaeftigt = true;
    st.maus_id = 953;
    auto a = malen(st);
    // During a job the tabs lose their hit fields and hover fill, so none can be clicked.
    for (std::uint32_t id = 950; id <= 954; ++id) EXPECT_FALSE(ziel(st, id).has_value()) << id;
    EXPECT_FALSE(gefuellt(a, {312, 64, 400, 88}, farbe::SCHWEBEN));
    EXPECT_EQ(text(a, "TEXTURES").f, farbe::TEXT) << "the text still follows the mouse";
}

TEST(Zeilen, WaffenReiterBei96) {
    Stand st;
    st.reiter = 1;
    st.maus_id = 301;
    auto a = malen(st);
    // Panels: PISTOL 16 + 3 * 21, RIFLE 16 + 7 * 21, KNIFE 16 + 2 * 21, 14 apart.
    EXPECT_EQ(text(a, " PISTOL ").y, 96 - 8);
    EXPECT_EQ(text(a, " RIFLE ").y, 189 - 8);
    EXPECT_EQ(text(a, " KNIFE ").y, 366 - 8);
    // Rows begin 10 below the panel top, are 19 high and 21 apart. Row 100 is at 96 + 10 = 106,
    // row 102 at 106 + 42 = 148, and row 201 at 189 + 10 + 21 = 220.
    EXPECT_EQ(ziel(st, 100), T(20, 106, 424, 125, 100));
    EXPECT_EQ(ziel(st, 102), T(20, 148, 424, 167, 102));
    EXPECT_EQ(ziel(st, 201), T(20, 220, 424, 239, 201));
    EXPECT_EQ(ziel(st, 300), T(20, 376, 424, 395, 300));
    // Row 400 belongs to another tab, so it has no hit field on this one.
    EXPECT_FALSE(ziel(st, 400).has_value());

    // Selected: filled, amber marker, bright label; hovered: hover fill, text colour.
    EXPECT_TRUE(gefuellt(a, {20, 127, 424, 146}, farbe::FUELLUNG));
    const auto fuenf = a.beginnend("FN FIVE-SEVEN");
    ASSERT_EQ(fuenf.size(), 1u);
    // The label starts after the 32-pixel marker column plus 6, and 2 below the row top: 127 + 2 =
    // 129.
    EXPECT_EQ(std::tie(fuenf[0].x, fuenf[0].y), std::make_tuple(20 + 32 + 6, 129));
    EXPECT_EQ(fuenf[0].f, farbe::HELL);
    const auto marker = a.beginnend("(*)");
    ASSERT_GE(marker.size(), 1u);
    EXPECT_EQ(std::tie(marker[0].x, marker[0].y, marker[0].f), std::make_tuple(26, 129, farbe::BERNSTEIN));
    EXPECT_TRUE(gefuellt(a, {20, 397, 424, 416}, farbe::SCHWEBEN));
    const auto original = a.beginnend("ORIGINAL");
    // Each panel has an ORIGINAL and a DOUBLE AGENT row. The colour shows selected (HELL), hovered
    // (TEXT) or neither (MATT).
    ASSERT_EQ(original.size(), 3u);
    EXPECT_EQ(original[0].f, farbe::MATT);
    EXPECT_EQ(original[2].f, farbe::HELL);
    const auto da = a.beginnend("DOUBLE AGENT");
    ASSERT_EQ(da.size(), 3u);
    EXPECT_EQ(da[0].f, farbe::MATT);
    EXPECT_EQ(da[1].f, farbe::HELL);
    EXPECT_EQ(da[2].f, farbe::TEXT);
}

TEST(Zeilen, GewehrUnteroptionen) {
    Stand st;
    st.reiter = 1;
    st.anstrich = 2;
    st.maus_id = 1001;
    auto a = malen(st);
    EXPECT_EQ(text(a, "SIGHT SLOT").f, farbe::MATT);
    // The sub-option lines follow the rifle's two rows on the same 21-pixel grid: sight 241,
    // magazine 262, suppressor 283, skins 304 and 325. That gives 7 lines, the 7 * 21 of the rifle
    // panel.
    EXPECT_EQ(text(a, "SIGHT SLOT").y, 243);
    EXPECT_EQ(ziel(st, 1000), T(121, 241, 255, 260, 1000));
    // Each choice is as wide as its text plus 6, with 10 between choices: "( ) SCOPE MK2" is 13 *
    // 8 + 6 = 110, from 265 to 375.
    EXPECT_EQ(ziel(st, 1001), T(265, 241, 375, 260, 1001));
    EXPECT_EQ(text(a, "( ) SCOPE MK2").f, farbe::TEXT);
    EXPECT_TRUE(gefuellt(a, {265, 241, 375, 260}, farbe::SCHWEBEN));
    EXPECT_EQ(text(a, "(*) REFLEX SIGHT").f, farbe::HELL);
    EXPECT_EQ(ziel(st, 1021), T(201, 283, 319, 302, 1021));
    // The skins stand two per line.
    EXPECT_EQ(ziel(st, 1050), T(121, 304, 223, 323, 1050));
    EXPECT_EQ(ziel(st, 1051), T(233, 304, 303, 323, 1051));
    EXPECT_EQ(ziel(st, 1052), T(121, 325, 207, 344, 1052));
    EXPECT_EQ(ziel(st, 1053), T(217, 325, 295, 344, 1053));
    // anstrich 2 selects the third skin, ARCTIC. With the DA rifle chosen, no "rifle only" hint is
    // drawn.
    EXPECT_EQ(text(a, "(*) ARCTIC").f, farbe::HELL);
    EXPECT_EQ(a.beginnend("-- Double Agent").size(), 0u);

    // Both a rifle at ORIGINAL and a running job replace the four sub-option lines with a dim hint
    // starting at 124, 243, and drop every hit field from 1000 to 1053.
    for (bool original : {true, false}) {
        Stand aus;
        aus.reiter = 1;
        if (original) aus.wahl[1] = 0; else aus.beschaeftigt = true;
        auto b = malen(aus);
        const auto hinweise = b.beginnend("-- Double Agent rifle only");
        ASSERT_EQ(hinweise.size(), 4u);
        EXPECT_EQ(std::tie(hinweise[0].x, hinweise[0].y, hinweise[0].f), std::make_tuple(124, 243, farbe::RAHMEN));
        EXPECT_EQ(text(b, "RIFLE SKIN").f, farbe::RAHMEN);
        for (const auto& t : aus.treffer) EXPECT_FALSE(t.id >= 1000 && t.id <= 1053) << t.id;
        EXPECT_EQ(b.beginnend("(*) REFLEX").size(), 0u);
    }
}

TEST(Zeilen, ZeilenBehaltenIhreZieleWaehrendEinerArbeit) {
    Stand st;
    st.reiter = 3;
    st.beschaeftigt = true;
    st.maus_id = 501;
    auto a = malen(st);
    // Unlike the tabs, option rows keep their hit fields during a job; only the hover fill is
    // dropped.
    for (std::uint32_t id : {500u, 502u, 600u, 701u}) EXPECT_TRUE(ziel(st, id).has_value()) << id;
    const auto z = *ziel(st, 501);
    EXPECT_FALSE(gefuellt(a, {z.links, z.oben, z.rechts, z.unten}, farbe::SCHWEBEN));
}

TEST(Anzugraster, ZellenUndKnopf) {
    Stand st;
    st.reiter = 2;
    st.anzug = {5, 0, 5, 0};
    st.maus_id = 1031;
    auto a = malen(st);
    EXPECT_EQ(text(a, " SAM ").y, 96 - 8);
    EXPECT_EQ(std::tie(text(a, "DA OUTFITS").x, text(a, "DA OUTFITS").y), std::make_tuple(20, 171));
    EXPECT_EQ(std::tie(text(a, "light").x, text(a, "light").y), std::make_tuple(124, 171));
    EXPECT_EQ(ziel(st, 1030), T(193, 169, 239, 188, 1030));
    EXPECT_EQ(ziel(st, 1031), T(241, 169, 287, 188, 1031));
    EXPECT_EQ(ziel(st, 1049), T(337, 253, 383, 272, 1049));
    EXPECT_TRUE(gefuellt(a, {241, 169, 287, 188}, farbe::SCHWEBEN));
    // Cozumel (line 5) carries A and C.
    const auto gesetzt = a.beginnend("[X]");
    ASSERT_EQ(gesetzt.size(), 2u);
    EXPECT_EQ(std::tie(gesetzt[0].s, gesetzt[0].y, gesetzt[0].f), std::make_tuple("[X] A", 255, farbe::HELL));
    EXPECT_EQ(std::tie(gesetzt[1].s, gesetzt[1].x), std::make_tuple("[X] C", 292));
    EXPECT_TRUE(gefuellt(a, {193, 253, 239, 272}, farbe::FUELLUNG));
    EXPECT_FALSE(gefuellt(a, {241, 253, 287, 272}, farbe::FUELLUNG));
    // Five lines of four cells, minus the two set ones, leave 18 empty marks.
    EXPECT_EQ(a.beginnend("[ ] ").size(), 18u);
    EXPECT_EQ(text(a, "a-d = sam's four suits \u00B7").f, farbe::RAHMEN);
    EXPECT_EQ(ziel(st, 830), T(217, 274, 367, 293, 830));
    EXPECT_EQ(text(a, "[ SHOW ORIGINALS ]").f, farbe::BERNSTEIN);

    // During a job SHOW ORIGINALS loses its hit field, while the outfit cells keep theirs but lose
    // the hover fill.
    st.beschaeftigt = true;
    a = malen(st);
    EXPECT_FALSE(ziel(st, 830).has_value());
    EXPECT_TRUE(ziel(st, 1031).has_value());
    EXPECT_FALSE(gefuellt(a, {241, 169, 287, 188}, farbe::SCHWEBEN));
}

TEST(Zeilen, BeiMass72) {
    Stand st;
    st.reiter = 2;
    auto a = malen(st, 660, 600);
    // u(k) = 3k / 4 truncated, a character is 6 pixels.
    EXPECT_EQ(ziel(st, 950), T(10, 48, 58, 66, 950));
    // Row 400, the first on the SAM tab, runs from 72 + 7 = 79 and is 14 high. The next row is 15
    // further down at 109, and the right edge is 424 * 3 / 4 = 318.
    EXPECT_EQ(ziel(st, 400), T(14, 79, 318, 93, 400));
    EXPECT_EQ(ziel(st, 402), T(14, 109, 318, 123, 402));
    // Grid line 1 at 72 + 7 + 3 * 15; cells from 10 + 22 * 6 + 4.
    EXPECT_EQ(ziel(st, 1030), T(144, 124, 178, 138, 1030));
    EXPECT_EQ(ziel(st, 830), T(162, 199, 274, 213, 830));
    EXPECT_EQ(text(a, " SAM ").y, 72 - 6);
}

}  // namespace auswahl_test
