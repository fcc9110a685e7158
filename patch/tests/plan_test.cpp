// The build plan: its lines, the panel under the rows and the modal box.
#include "plan.hpp"

#include <gtest/gtest.h>

#include "eingabe.hpp"
#include "katalog.hpp"
#include "kit/malen.hpp"
#include "maler.hpp"

namespace plan_test {

using namespace fenster;
using kit::gefuellt;
using kit::malen;
using kit::ziel;

namespace {

// The empty line that separates the rows from whatever follows them.
const Planzeile LEER{"", farbe::MATT};
// The closing lines, in TEXT colour, that follow the empty line whenever something is selected.
const std::vector<Planzeile> SCHLUSS = {
    {"> TARGET ........ your Chaos Theory folder", farbe::TEXT},
    {"> BACKUP ........ kept for RESTORE", farbe::TEXT},
    {"> RE-RUN ........ replaces the last install", farbe::TEXT},
};

// The expected tail of a plan with a selection: the empty line and then the three closing lines.
std::vector<Planzeile> mit_schluss(std::vector<Planzeile> z) {
    z.push_back(LEER);
    z.insert(z.end(), SCHLUSS.begin(), SCHLUSS.end());
    return z;
}

// Everything on: 7 rows, four outfit lines, three rifle lines, the empty
// line and the three closing lines.
Stand voll() {
    Stand st;
    // The rifle row (index 1) is set to DOUBLE AGENT. The four suits get four different outfits,
    // which gives one line per suit.
    st.wahl = {1, 1, 1, 2, 2, 1, 1};
    st.visier = st.magazin = st.daempfer = 1;
    st.anstrich = 3;
    st.anzug = {1, 2, 3, 5};
    return st;
}

// Plan lines are recognised by their column and by either a "> " prefix or an empty text, which
// leaves out panel titles and buttons.
std::vector<kit::Text> planzeilen_gemalt(const kit::Aufzeichner& a, std::int32_t x) {
    std::vector<kit::Text> t;
    for (const auto& z : a.texte)
        if (z.x == x && (z.s.starts_with("> ") || z.s.empty())) t.push_back(z);
    return t;
}

}  // namespace

TEST(Planzeilen, Vorgaben) {
    const Stand st;
    // Selected rows are HELL, and rows left at ORIGINAL are MATT.
    EXPECT_EQ(planzeilen(st), mit_schluss({
                                  {"> PISTOL ........ FN FIVE-SEVEN", farbe::HELL},
                                  {"> RIFLE ......... DOUBLE AGENT", farbe::HELL},
                                  {"> KNIFE ......... ORIGINAL", farbe::MATT},
                                  {"> SAM ........... MODERNIZED + DA GOGGLES", farbe::HELL},
                                  {"> HUD ........... ORIGINAL", farbe::MATT},
                                  {"> MAP IMAGES .... ORIGINAL", farbe::MATT},
                                  {"> LOADING SCREENS  ORIGINAL", farbe::MATT},
                              }));
}

TEST(Planzeilen, NichtsGewaehlt) {
    Stand st;
    st.wahl = {};
    const auto z = planzeilen(st);
    // With nothing selected there are 7 rows, the empty line and a single amber note in place of
    // the three closing lines: 7 + 1 + 1 = 9.
    ASSERT_EQ(z.size(), 9u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(z[i].farbe, farbe::MATT) << z[i].text;
    EXPECT_EQ(z[7], LEER);
    EXPECT_EQ(z[8], (Planzeile{"> nothing selected - every line is ORIGINAL", farbe::BERNSTEIN}));
}

TEST(Planzeilen, AnzuegeUndGewehr) {
    struct Fall {
        const char* was;
        std::array<std::uint32_t, 4> anzug;
        std::uint32_t gewehr, visier, magazin, daempfer, anstrich;
        std::vector<std::string> extra;  // lines between the rows and the empty line
    };
    const Fall faelle[] = {
        {"one outfit on all suits", {1, 1, 1, 1}, 0, 0, 0, 0, 0, {">   diving suit light .. replaces all four outfits"}},
        {"suits in letter order, outfits in outfit order",
         {5, 2, 5, 0},
         0, 0, 0, 0, 0,
         {">   diving suit dark .. replaces Sam B", ">   diving suit cozumel .. replaces Sam A, C"}},
        {"rifle ORIGINAL keeps earlier sub-options out", {}, 0, 1, 1, 1, 3, {}},
        {"rifle DOUBLE AGENT, all sub-options",
         {},
         1, 1, 0, 1, 2,
         {">   sight .. SCOPE MK2   mag .. STANDARD", ">   silencer .. SUPPRESSOR", ">   rifle skin .. ARCTIC"}},
        {"only the magazine", {}, 1, 0, 1, 0, 0, {">   sight .. REFLEX SIGHT   mag .. SHORT"}},
        {"only the skin", {}, 1, 0, 0, 0, 1, {">   rifle skin .. CAMO"}},
    };
    for (const auto& f : faelle) {
        Stand st;
        st.wahl = {0, f.gewehr, 0, 0, 0, 0, 0};
        st.anzug = f.anzug;
        st.visier = f.visier;
        st.magazin = f.magazin;
        st.daempfer = f.daempfer;
        st.anstrich = f.anstrich;
        const auto z = planzeilen(st);
        // After the 7 rows and the extra lines comes either the empty line plus three closing
        // lines (4) or the empty line plus the note (2).
        ASSERT_EQ(z.size(), 7 + f.extra.size() + (st.etwas_gewaehlt() ? 4 : 2)) << f.was;
        for (std::size_t i = 0; i < f.extra.size(); ++i) EXPECT_EQ(z[7 + i], (Planzeile{f.extra[i], farbe::HELL})) << f.was;
        EXPECT_EQ(z[7 + f.extra.size()], LEER) << f.was;
    }
}

TEST(Planzeilen, WertAusserhalbIstProgrammfehler) {
    Stand st;
    st.wahl[4] = 3;
    // An option outside a row's range aborts, with a message naming the row. EXPECT_DEATH runs the
    // call in a child process.
    EXPECT_DEATH(planzeilen(st), "HUD has no option 3");
    st = Stand{};
    st.anstrich = 4;
    EXPECT_DEATH(planzeilen(st), "RIFLE SKIN has no option 4");
}

TEST(Plantafel, UnterDenZeilen) {
    Stand st;
    st.reiter = 3;  // three rows: the panel ends 14 x 15 + 20 below them
    auto a = malen(st);
    const auto* titel = a.finde(" BUILD PLAN ");
    ASSERT_NE(titel, nullptr);
    // The title sits 8 above the panel's top edge at 333.
    EXPECT_EQ(titel->y, 333 - 8);
    // The top border is cleared behind the title: 12 characters (" BUILD PLAN ") of 8 pixels,
    // starting 2 characters in from x 14.
    EXPECT_TRUE(gefuellt(a, {14 + 2 * 8, 333, 14 + 2 * 8 + 12 * 8, 334}, farbe::GRUND));
    const auto zeilen = planzeilen_gemalt(a, 24);
    // With the default selection there are 7 rows, the empty line and 3 closing lines: 11 in all.
    ASSERT_EQ(zeilen.size(), 11u);
    EXPECT_EQ(zeilen[0].s, "> PISTOL ........ FN FIVE-SEVEN");
    EXPECT_EQ(zeilen[0].y, 343);
    // The first line is 10 below the panel's top, and the pitch is 15. The eleventh line is a
    // closing line in TEXT colour.
    EXPECT_EQ(zeilen[10].y, 343 + 10 * 15);
    EXPECT_EQ(zeilen[10].f, farbe::TEXT);
}

TEST(Plantafel, ZeilenEndenAmBoden) {
    // WEAPONS & GEAR: rows end at 438, the panel reaches C = 662 and holds
    // 14 of the 18 lines.
    Stand st = voll();
    st.reiter = 1;
    auto a = malen(st);
    const auto zeilen = planzeilen_gemalt(a, 24);
    // The full selection gives 7 + 4 + 3 + 1 + 3 = 18 lines. The 14th lands at 448 + 195 = 643,
    // and the next would not fit above 662.
    ASSERT_EQ(zeilen.size(), 14u);
    EXPECT_EQ(zeilen[0].y, 448);
    EXPECT_EQ(zeilen[13].y, 448 + 13 * 15);
    // Start and contact tabs have no plan panel.
    for (std::uint32_t r : {0u, 4u}) {
        st.reiter = r;
        a = malen(st);
        EXPECT_EQ(a.finde(" BUILD PLAN "), nullptr) << r;
    }
}

TEST(Planbox, LageKnoepfeUndModal) {
    Stand st;
    st.reiter = 1;
    st.plan_offen = true;
    auto a = malen(st);
    // 11 lines: height 110 + 165 = 275, centred in 880 x 800.
    EXPECT_EQ(st.treffer, (std::vector<Trefferfeld>{{178, 485, 500, 517, PLAN_WEITER}, {516, 485, 702, 517, PLAN_ABBRUCH}}));
    // The outer frame is 568 x 283. The inner fill is inset by 4 on every side.
    EXPECT_TRUE(gefuellt(a, {156, 258, 724, 541}, farbe::GRUND));
    EXPECT_TRUE(gefuellt(a, {160, 262, 720, 537}, farbe::GRUND));
    const auto* kopf = a.finde("this is what INSTALL is about to do:");
    ASSERT_NE(kopf, nullptr);
    EXPECT_EQ(std::tie(kopf->x, kopf->y, kopf->f), std::make_tuple(178, 280, farbe::TEXT));
    const auto zeilen = planzeilen_gemalt(a, 178);
    ASSERT_EQ(zeilen.size(), 11u);
    EXPECT_EQ(zeilen[0].y, 304);
    EXPECT_EQ(a.finde("[ CONTINUE - PICK THE GAME ]")->f, farbe::BERNSTEIN);
    EXPECT_EQ(a.finde("[ CANCEL ]")->f, farbe::BERNSTEIN);
    // The box is painted last, so its last button's label is the final text recorded.
    EXPECT_EQ(a.texte.back().s, "[ CANCEL ]") << "the box is drawn last";

    // Only the two buttons can be clicked; a tab under the box does nothing.
    EXPECT_EQ(treffer_bei(st.treffer, 100, 70), 0u);
    EXPECT_EQ(anklicken(st, treffer_bei(st.treffer, 100, 70)), Folge::Nichts);
    EXPECT_EQ(st.reiter, 1u);

    st.maus_id = PLAN_WEITER;
    a = malen(st);
    // Hovering the continue button fills it and turns its label HELL.
    EXPECT_TRUE(gefuellt(a, {178, 485, 500, 517}, farbe::FUELLUNG));
    EXPECT_EQ(a.finde("[ CONTINUE - PICK THE GAME ]")->f, farbe::HELL);

    // The box also covers the start tab, but not the gallery.
    st.reiter = 0;
    a = malen(st);
    EXPECT_NE(a.finde("this is what INSTALL is about to do:"), nullptr);
    // With galerie set to 0, the plan box is not painted at all.
    st.galerie = 0;
    a = malen(st);
    EXPECT_EQ(a.finde("this is what INSTALL is about to do:"), nullptr);
}

TEST(Planbox, NiedrigesFensterKuerztDieZeilen) {
    // 880 x 300 paints at s = 72: 18 lines want 82 + 18 x 11 = 280, the
    // window allows 300 - 30 = 270.
    Stand st = voll();
    st.plan_offen = true;
    auto a = malen(st, 880, 300);
    // The box spans 15 to 285, which is the 270 pixels the window allows.
    EXPECT_TRUE(gefuellt(a, {230, 15, 650, 285}, farbe::GRUND));
    const auto zeilen = planzeilen_gemalt(a, 230 + 13);
    // At the 11-pixel pitch only 17 of the 18 lines fit, and the last one lands at 46 + 176 = 222.
    ASSERT_EQ(zeilen.size(), 17u);
    EXPECT_EQ(zeilen.back().y, 46 + 16 * 11);
    // The buttons keep their 12-pixel gap, scaled from the 16 used at 96.
    EXPECT_EQ(ziel(st, PLAN_WEITER), (Trefferfeld{243, 246, 485, 270, PLAN_WEITER}));
    EXPECT_EQ(ziel(st, PLAN_ABBRUCH), (Trefferfeld{497, 246, 637, 270, PLAN_ABBRUCH}));
}

}  // namespace plan_test
