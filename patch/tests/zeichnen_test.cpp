// The painting frame: scale, fonts, title, buttons, status line, ticker and
// footer.
#include "zeichnen.hpp"

#include <gtest/gtest.h>

#include "einstellungen.hpp"
#include "katalog.hpp"
#include "kit/malen.hpp"
#include "maler.hpp"

namespace zeichnen_test {

using namespace fenster;
using kit::gefuellt;
using kit::malen;
using kit::ziel;

namespace {
// Builds an expected hit area from left, top, right and bottom edges and an id, so one call can be
// compared whole against what ziel returns.
const Trefferfeld T(std::int32_t l, std::int32_t o, std::int32_t r, std::int32_t u, std::uint32_t id) {
    return {l, o, r, u, id};
}
}  // namespace

// Checks that fonts are made only when the scale changes or the fonts are gone, and that replaced
// fonts are deleted.
TEST(Zeichnen, SchriftenNurBeiNeuemMass) {
    Stand st;
    st.schrift_mass = 0;
    kit::Aufzeichner a;
    zeichnen(a, 880, 800, st);
    ASSERT_EQ(a.schriften.size(), 3u);
    EXPECT_EQ(a.schriften[0].hoehe, -14);
    EXPECT_EQ(a.schriften[1].hoehe, -12);
    EXPECT_EQ(a.schriften[2].hoehe, -25);
    EXPECT_EQ(a.schriften[2].gewicht, 700);
    EXPECT_TRUE(a.geloescht.empty());
    EXPECT_EQ(st.schrift_mass, 96u);
    zeichnen(a, 890, 805, st);  // same scale
    EXPECT_EQ(a.schriften.size(), 3u);
    // Doubling the window doubles the scale from 96 to 192, so three more fonts are made and the
    // first three are deleted.
    zeichnen(a, 1760, 1600, st);
    ASSERT_EQ(a.schriften.size(), 6u);
    EXPECT_EQ(a.schriften[3].hoehe, -29);  // floor(11 * 192 / 72)
    // The recorder gave out handles 1, 2 and 3 for the first three fonts, so this also checks the
    // order in which they are deleted.
    EXPECT_EQ(a.geloescht, (std::vector<Griff>{1, 2, 3}));
    EXPECT_EQ(st.schrift_mass, 192u);
    // Fonts missing although the scale matches: made again.
    st.schriften = {};
    // The scale is still 192, so only the emptied font handles make zeichnen create a third set,
    // giving 9 fonts in all.
    zeichnen(a, 1760, 1600, st);
    EXPECT_EQ(a.schriften.size(), 9u);
}

TEST(Zeichnen, KopfHintergrundUndFuss) {
    Stand st;
    auto a = malen(st);
    EXPECT_EQ(a.fuellungen[0].r, (Rechteck{0, 0, 880, 800}));
    EXPECT_EQ(a.fuellungen[0].f, farbe::GRUND);
    std::size_t scan = 0;
    // Counts only fills in the scanline colour that are exactly one pixel high, so wider fills in
    // that colour are not counted.
    for (const auto& f : a.fuellungen) scan += f.f == farbe::SCAN && f.r.unten - f.r.oben == 1;
    EXPECT_EQ(scan, 267u);  // y = 0, 3, ..., 798
    const auto* titel = a.finde("KERV :: VANTREL");
    ASSERT_NE(titel, nullptr);
    EXPECT_EQ(std::tie(titel->x, titel->y, titel->schrift), std::make_tuple(16, 10, st.schriften[TITEL]));
    const auto* version = a.finde("v1.10");
    ASSERT_NE(version, nullptr);
    // The version ends 16 pixels from the right edge; 40 matches its five characters at the
    // 8-pixel width the other expectations here use.
    EXPECT_EQ(std::tie(version->x, version->y), std::make_tuple(880 - 16 - 40, 18));
    EXPECT_EQ(version->f, farbe::BERNSTEIN);
    const std::string fuss = std::string(einstellung::MACHER) + "  \u2014  " + std::string(einstellung::WEBSEITE) +
                             " (rebuilding)  \u2014  " + std::string(einstellung::MAIL);
    const auto* f = a.finde(fuss);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::tie(f->x, f->y, f->schrift), std::make_tuple(14, 778, st.schriften[KLEIN]));
    EXPECT_EQ(a.gewaehlt, st.schriften[NORMAL]) << "the normal font is selected again";
}

TEST(Zeichnen, KnoepfeJeNachAuswahlUndArbeit) {
    Stand st;
    auto a = malen(st);
    // Install spans x 14 to 214 and takes id 900; restore starts 12 pixels further right, has the
    // same width and takes id 901.
    EXPECT_EQ(ziel(st, EINBAUEN), T(14, 676, 214, 714, 900));
    EXPECT_EQ(ziel(st, WIEDERHERSTELLEN), T(226, 676, 426, 714, 901));
    EXPECT_EQ(a.finde("[ INSTALL ]")->f, farbe::TEXT);
    // The label is centred: "[ INSTALL ]" is 11 characters, so 88 pixels wide, giving x = (14 +
    // 214 - 88) / 2 = 70, and y is the middle row minus half a 16-pixel line.
    EXPECT_EQ(a.finde("[ INSTALL ]")->x, (14 + 214 - 88) / 2);
    EXPECT_EQ(a.finde("[ INSTALL ]")->y, (676 + 714) / 2 - 8);

    // A hovered button gets a filled background and a brighter label.
    st.maus_id = EINBAUEN;
    a = malen(st);
    EXPECT_TRUE(gefuellt(a, {14, 676, 214, 714}, farbe::FUELLUNG));
    EXPECT_EQ(a.finde("[ INSTALL ]")->f, farbe::HELL);

    // With nothing selected, install loses its hit area and hover fill and is painted in the
    // border colour, while restore still takes clicks.
    st.wahl = {};
    a = malen(st);
    EXPECT_FALSE(ziel(st, EINBAUEN).has_value());
    EXPECT_FALSE(gefuellt(a, {14, 676, 214, 714}, farbe::FUELLUNG));
    EXPECT_EQ(a.finde("[ INSTALL ]")->f, farbe::RAHMEN);
    EXPECT_TRUE(ziel(st, WIEDERHERSTELLEN).has_value());

    // Being busy disables both buttons even when something is selected.
    st.wahl[0] = 1;
    st.beschaeftigt = true;
    a = malen(st);
    EXPECT_FALSE(ziel(st, EINBAUEN).has_value());
    EXPECT_FALSE(ziel(st, WIEDERHERSTELLEN).has_value());
    EXPECT_EQ(a.finde("[ RESTORE ORIGINAL ]")->f, farbe::RAHMEN);
}

TEST(Zeichnen, Statuszeile) {
    struct Fall {
        std::string status;
        bool fehler, beschaeftigt;
        std::uint32_t takt;
        std::string zeile;
        Farbe farbe;
        std::optional<std::int32_t> block_x;
    };
    const Fall faelle[] = {
        {"", false, false, 0, "> ready.", farbe::MATT, 14 + 9 * 8},
        {"", false, false, 5, "> ready.", farbe::MATT, std::nullopt},
        {"done", false, false, 14, "> done", farbe::HELL, 14 + 7 * 8},
        {"kaputt", true, false, 10, "> kaputt", farbe::FEHLER, 14 + 9 * 8},
        {"kaputt", true, true, 0, "| working - this takes a moment, do not close the window", farbe::BERNSTEIN,
         std::nullopt},
        {"", false, true, 3, "/ working - this takes a moment, do not close the window", farbe::BERNSTEIN,
         std::nullopt},
        {"", false, true, 11, "\\ working - this takes a moment, do not close the window", farbe::BERNSTEIN,
         std::nullopt},
    };
    for (const auto& f : faelle) {
        Stand st;
        st.status = f.status;
        st.status_fehler = f.fehler;
        st.beschaeftigt = f.beschaeftigt;
        st.takt = f.takt;
        auto a = malen(st);
        const auto* t = a.finde(f.zeile);
        ASSERT_NE(t, nullptr) << f.zeile;
        EXPECT_EQ(std::tie(t->x, t->y), std::make_tuple(14, 800 - 78)) << f.zeile;
        EXPECT_EQ(t->f, f.farbe) << f.zeile;
        const auto* block = a.finde("\u2588");
        ASSERT_EQ(block != nullptr, f.block_x.has_value()) << f.zeile << " " << f.takt;
        if (block) {
            EXPECT_EQ(block->x, *f.block_x);
            EXPECT_EQ(block->f, f.farbe);
        }
    }
}

// The ticker text is 561 characters, 4488 pixels, and scrolls 2 pixels per tick modulo that width.
// Tick 2254 gives 4508 % 4488 = 20, the same offset as tick 10. A second copy follows the first
// directly, so the seam never shows, and both are drawn under a single clip that is switched off
// once afterwards.
TEST(Zeichnen, TickerLaeuftNahtlos) {
    EXPECT_EQ(kit::zeichen(TICKER), 561);
    for (std::uint32_t takt : {0u, 10u, 2244u + 10u}) {
        Stand st;
        st.takt = takt;
        auto a = malen(st);
        const auto kopien = a.beginnend("   *** KERV VANTREL ***");
        ASSERT_EQ(kopien.size(), 2u);
        const std::int32_t breite = 561 * 8, versatz = static_cast<std::int32_t>(2 * takt % breite);
        EXPECT_EQ(kopien[0].x, 14 - versatz) << takt;
        EXPECT_EQ(kopien[1].x, 14 - versatz + breite);
        EXPECT_EQ(kopien[0].y, 800 - 54 + 4);
        EXPECT_EQ(kopien[0].f, farbe::MATT);
        ASSERT_EQ(a.clips.size(), 1u);
        EXPECT_EQ(a.clips[0], (Rechteck{15, 747, 865, 769}));
        EXPECT_EQ(a.clips_aus, 1);
    }
}

// While a gallery picture is shown, the install buttons and status line are not painted, but the
// tab strip is.
TEST(Zeichnen, GalerieVerdecktInhaltUndKnoepfe) {
    Stand st;
    st.galerie = 3;
    auto a = malen(st);
    EXPECT_EQ(a.finde("[ INSTALL ]"), nullptr);
    EXPECT_EQ(a.beginnend("> ready").size(), 0u);
    EXPECT_NE(a.finde("START"), nullptr) << "the tab strip stays";
}

// A selection tab paints its rows, then the preview panel, the help box and
// the plan panel, in this order (each box's title is its first text).
TEST(Zeichnen, TafelnEinesAuswahlreitersInDieserFolge) {
    // Tab 0 and any tab without rows are skipped; only the selection tabs have these panels.
    for (std::uint32_t reiter = 1; reiter < std::size(REITER); ++reiter) {
        if (REITER[reiter].zeilen.empty()) continue;
        Stand st;
        st.reiter = reiter;
        const auto a = malen(st);
        std::vector<std::string> titel;
        for (const auto& t : a.texte) {
            if (t.s == " PREVIEW " || t.s == " WHAT IT IS " || t.s == " BUILD PLAN ") titel.push_back(t.s);
        }
        EXPECT_EQ(titel, (std::vector<std::string>{" PREVIEW ", " WHAT IT IS ", " BUILD PLAN "})) << reiter;
    }
}

TEST(Maler, RahmenUndKasten) {
    kit::Aufzeichner a;
    // The rectangle's right and bottom edges are exclusive, so the lines run at x 29 and y 39.
    // They are drawn top, bottom, left, right.
    Maler::rahmen(a, {10, 20, 30, 40}, farbe::HELL);
    ASSERT_EQ(a.linien.size(), 4u);
    const std::array<std::array<std::int32_t, 4>, 4> erwartet = {
        {{10, 20, 29, 20}, {10, 39, 29, 39}, {10, 20, 10, 39}, {29, 20, 29, 39}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& l = a.linien[i];
        EXPECT_EQ((std::array{l.x0, l.y0, l.x1, l.y1}), erwartet[i]) << i;
    }
    // A font is selected and the Maler is given an 8 by 16 cell before kasten measures its title.
    a.schrift_waehlen(a.schrift_machen(-14, 400));
    const Maler m{a, 8, 16};
    m.kasten({100, 200, 300, 400}, "PISTOL");
    // The padded title " PISTOL " is 8 characters, 64 pixels wide. Its gap in the top border
    // starts 16 pixels in and is cleared to the background colour. The text sits half a cell (8
    // pixels) above the box top, at y 192.
    EXPECT_TRUE(gefuellt(a, {116, 200, 116 + 64, 201}, farbe::GRUND));
    const auto* t = a.finde(" PISTOL ");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::tie(t->x, t->y), std::make_tuple(116, 192));
    EXPECT_EQ(t->f, farbe::BERNSTEIN);
}

}  // namespace zeichnen_test
