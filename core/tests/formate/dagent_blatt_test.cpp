/*
 * Tests for how weapon and goggle sheets are chosen from a bundle, how variant names are
 * recognised, the neutral fill sheets, and the fill of transparent texels. Each bundle entry is a
 * small single-colour PNG whose red channel marks the entry it came from, so a decoded sheet can
 * be compared with einfarbig(r) to see which entry was taken. The fill is checked against a slow
 * reference that works in whole passes over the picture, on random pictures and on hand-made edge
 * cases.
 */
#include "formate/dagent.hpp"

#include <gtest/gtest.h>

#include "formate/pngweg.hpp"
#include "kit/bilder.hpp"
#include "kit/png.hpp"

namespace dagent_blatt_test {

using bild::Bild;
using bild::Pixel;

namespace {

// Red marks the source entry, and the other channels stay fixed. For example, einfarbig(4) is four
// pixels {4, 1, 2, 255}.
Bild einfarbig(std::uint8_t r, std::uint32_t seite = 2) {
    return kit::bild_aus(seite, seite, std::vector<Pixel>(seite * seite, Pixel{r, 1, 2, 255}));
}

// The PNG samples are the picture's bytes in their stored order, so decoding should give back the
// same picture.
kit::Bytes png_aus(const Bild& b) {
    kit::Png png{.breite = b.breite, .hoehe = b.hoehe};
    png.proben.assign(b.daten.begin(), b.daten.end());
    return kit::png(png);
}

einbau::Eintrag eintrag(std::string name, std::uint8_t r) { return {std::move(name), png_aus(einfarbig(r))}; }

// Keeps only the names, in order, so the cases also check the order of the sheets.
std::vector<std::string> namen(const dagent::Blaetter& blaetter) {
    std::vector<std::string> aus;
    for (const auto& b : blaetter) aus.push_back(b.first);
    return aus;
}

// Built once as a static. Every entry has its own red value, 1 to 12, so a result shows which file
// fed it.
const einbau::Buendel& waffenblaetter() {
    static const einbau::Buendel b({
        eintrag("blatt/FN2000_SAM_Frame_D.png", 1),
        eintrag("blatt/FN2000_SAM_Frame_D.camo.png", 2),
        eintrag("blatt/FN2000_SAM_Frame_D.white.png", 3),
        eintrag("blatt/FN2000_SAM_Frame_D.arctic.png", 4),
        eintrag("blatt/FN2000_SAM_Frame_D.standard.png", 5),
        eintrag("blatt/FN2000_SAM_Frame_N.png", 6),
        eintrag("blatt/FN57_SAM_D.png", 7),
        eintrag("blatt/Knife_SAM_D.png", 8),
        eintrag("blatt/Gemeinsam_D.png", 9),
        eintrag("blatt/FN2000_SAM_Launcher_D.white.png", 10),  // no base sheet: added at the end
        eintrag("teil/FN2000_SAM_Frame_D.png", 11),            // another kind of entry
        eintrag("blatt/FN57_SAM_S.tga", 12),
    });
    return b;
}

// From the cases: finish 0 takes the plain frame (red 1), 1 the camo one (2), 2 the arctic one (4)
// and 3 the white one (3). Only finish 3 adds the launcher that has no base sheet, at the end.
// Gemeinsam_D comes with every weapon choice, even none. The teil/ entry and the .tga entry never
// appear.
TEST(BuendelBlaetter, FilterUndAnstrich) {
    struct Fall {
        dagent::Waffen waffen;
        std::uint8_t anstrich;
        std::vector<std::string> namen;
        // 0 marks a case whose result has no frame sheet, so nothing is compared.
        std::uint8_t rahmen_rot;  // red of FN2000_SAM_Frame_D, where taken
    };
    const Fall faelle[] = {
        {{.gewehr = true}, 0, {"FN2000_SAM_Frame_D", "FN2000_SAM_Frame_N", "Gemeinsam_D"}, 1},
        {{.gewehr = true}, 1, {"FN2000_SAM_Frame_D", "FN2000_SAM_Frame_N", "Gemeinsam_D"}, 2},
        {{.gewehr = true}, 2, {"FN2000_SAM_Frame_D", "FN2000_SAM_Frame_N", "Gemeinsam_D"}, 4},
        {{.gewehr = true},
         3,
         {"FN2000_SAM_Frame_D", "FN2000_SAM_Frame_N", "Gemeinsam_D", "FN2000_SAM_Launcher_D"},
         3},
        {{.pistole = true}, 3, {"FN57_SAM_D", "Gemeinsam_D"}, 0},
        {{.messer = true}, 0, {"Knife_SAM_D", "Gemeinsam_D"}, 0},
        {{}, 1, {"Gemeinsam_D"}, 0},
    };
    for (const auto& fall : faelle) {
        const auto blaetter = dagent::blaetter_aus_buendel(waffenblaetter(), fall.waffen, fall.anstrich);
        ASSERT_TRUE(blaetter.has_value()) << blaetter.error();
        EXPECT_EQ(namen(*blaetter), fall.namen) << int(fall.anstrich);
        if (fall.rahmen_rot != 0) {
            // front() requires the frame sheet to come first whenever it is taken.
            EXPECT_EQ(blaetter->front().second, einfarbig(fall.rahmen_rot)) << int(fall.anstrich);
        }
    }
}

// A variant needs a dot after a base name and a lowercase finish word, so "Camo" and a bare "camo"
// are not variants.
TEST(BuendelBlaetter, Varianten) {
    EXPECT_TRUE(dagent::ist_variante("FN2000_SAM_Frame_D.camo"));
    EXPECT_TRUE(dagent::ist_variante("A.b.standard"));
    EXPECT_FALSE(dagent::ist_variante("FN2000_SAM_Frame_D"));
    EXPECT_FALSE(dagent::ist_variante("FN2000_SAM_Frame_D.Camo"));
    EXPECT_FALSE(dagent::ist_variante("camo"));
}

// The broken entry is decoded only when its weapon is chosen. Then the decoder's own error passes
// through unchanged. For the rifle the entry is never read, and the result is empty.
TEST(BuendelBlaetter, KaputtesPngUndLeeresBuendel) {
    const kit::Bytes kein_png = {1, 2, 3};
    const einbau::Buendel kaputt({{"blatt/FN57_SAM_D.png", kein_png}});
    const auto gelesen = bild::pngweg::lese_bytes(kein_png);
    ASSERT_FALSE(gelesen.has_value());
    EXPECT_EQ(dagent::blaetter_aus_buendel(kaputt, {.pistole = true}, 0).error(), gelesen.error());
    EXPECT_EQ(dagent::blaetter_aus_buendel(kaputt, {.gewehr = true}, 0).value(), dagent::Blaetter{});
}

// The order of entries in the bundle does not matter: the result is always d, n, s. Names are
// matched by case, so "Gogo_n" leaves gogo_n missing, and the error names it.
TEST(BuendelBlaetter, Brille) {
    const einbau::Buendel ganz({eintrag("brille/gogo_s.png", 3), eintrag("brille/gogo_d.png", 1),
                                eintrag("brille/gogo_n.png", 2)});
    const auto blaetter = dagent::brille_blaetter_aus_buendel(ganz);
    ASSERT_TRUE(blaetter.has_value()) << blaetter.error();
    EXPECT_EQ(*blaetter, (std::array<Bild, 3>{einfarbig(1), einfarbig(2), einfarbig(3)}));

    const einbau::Buendel ohne_n({eintrag("brille/gogo_d.png", 1), eintrag("brille/Gogo_n.png", 2)});
    EXPECT_EQ(dagent::brille_blaetter_aus_buendel(ohne_n).error(), "brille/gogo_n.png fehlt im Buendel");
}

// Normal sheets get the flat normal (128, 128, 255), specular sheets grey 70, both fully opaque,
// at the size asked for.
TEST(Neutral, FarbeNachKanal) {
    EXPECT_EQ(dagent::neutrales_blatt('N', 2, 1), kit::bild_aus(2, 1, {{128, 128, 255, 255}, {128, 128, 255, 255}}));
    EXPECT_EQ(dagent::neutrales_blatt('S', 1, 2), kit::bild_aus(1, 2, {{70, 70, 70, 255}, {70, 70, 70, 255}}));
}

// The fill as passes over the whole picture, each averaging the neighbours
// set before it, until a pass changes nothing.
void fuellen_in_durchgaengen(Bild& b) {
    // A texel counts as set when its alpha is above 15.
    const auto gesetzt = [](const Bild& x, std::uint32_t i) { return x.daten[4 * i + 3] > 15; };
    std::vector<bool> an(b.breite * b.hoehe);
    for (std::uint32_t i = 0; i < an.size(); ++i) an[i] = gesetzt(b, i);
    for (bool weiter = true; weiter;) {
        weiter = false;
        std::vector<std::pair<std::uint32_t, Pixel>> neu;
        for (std::uint32_t y = 0; y < b.hoehe; ++y) {
            for (std::uint32_t x = 0; x < b.breite; ++x) {
                const std::uint32_t i = y * b.breite + x;
                if (an[i]) continue;
                // Sums the colours of the set neighbours among the four direct ones; diagonal
                // neighbours are ignored.
                unsigned s[3] = {}, n = 0;
                const auto nimm = [&](std::uint32_t j) {
                    if (!an[j]) return;
                    for (int k = 0; k < 3; ++k) s[k] += b.daten[4 * j + k];
                    ++n;
                };
                if (x > 0) nimm(i - 1);
                if (x + 1 < b.breite) nimm(i + 1);
                if (y > 0) nimm(i - b.breite);
                if (y + 1 < b.hoehe) nimm(i + b.breite);
                // A texel with no set neighbour waits for a later pass.
                if (n == 0) continue;
                // The integer division drops the remainder. Only the three colour bytes are copied
                // below, so the texel keeps its alpha.
                neu.push_back({i, Pixel{std::uint8_t(s[0] / n), std::uint8_t(s[1] / n), std::uint8_t(s[2] / n), 0}});
            }
        }
        // New colours are applied only after the whole pass, so a texel filled in this pass cannot
        // feed its neighbours until the next one. Any change starts another pass.
        for (const auto& [i, p] : neu) {
            std::copy(p.begin(), p.begin() + 3, b.daten.begin() + 4 * i);
            an[i] = true;
            weiter = true;
        }
    }
}

TEST(Fuellen, WieDieDurchgaenge) {
    // Pictures of many shapes: scattered opaque texels, alpha values around
    // the threshold, single rows and columns.
    std::uint32_t zufall = 12345;
    // A fixed seed makes the 60 cases repeatable. Returning the upper bits avoids the short cycles
    // of the lowest bits.
    const auto naechste = [&] { return zufall = zufall * 1103515245u + 12345u, zufall >> 8; };
    for (int fall = 0; fall < 60; ++fall) {
        const std::uint32_t w = 1 + naechste() % 23, h = 1 + naechste() % 17;
        const std::uint32_t dichte = 1 + naechste() % 40;  // percent of opaque texels
        Bild b = Bild::neu(w, h);
        for (std::uint32_t i = 0; i < w * h; ++i) {
            for (int k = 0; k < 3; ++k) b.daten[4 * i + k] = static_cast<std::uint8_t>(naechste());
            // Opaque texels get an alpha of 16 to 255 and transparent ones 0 to 15, so both sides
            // of the threshold are met.
            b.daten[4 * i + 3] = naechste() % 100 < dichte ? static_cast<std::uint8_t>(16 + naechste() % 240)
                                                            : static_cast<std::uint8_t>(naechste() % 16);
        }
        Bild erwartet = b;
        fuellen_in_durchgaengen(erwartet);
        dagent::transparente_fuellen(b);
        EXPECT_EQ(b, erwartet) << fall << ": " << w << "x" << h;
    }
}

TEST(Fuellen, Randfaelle) {
    const Pixel leer{9, 9, 9, 15};
    // The middle texel averages its two set neighbours, the remainder dropped.
    Bild zeile = kit::bild_aus(3, 1, {{10, 20, 31, 16}, leer, {11, 40, 50, 255}});
    dagent::transparente_fuellen(zeile);
    // The middle texel is (10+11)/2 = 10, (20+40)/2 = 30 and (31+50)/2 = 40 after dropping the
    // halves. Its alpha of 15 stays.
    EXPECT_EQ(zeile, kit::bild_aus(3, 1, {{10, 20, 31, 16}, {10, 30, 40, 15}, {11, 40, 50, 255}}));

    // One opaque texel colours a whole transparent field; alpha stays.
    Bild feld = kit::bild_aus(40, 30, std::vector<Pixel>(1200, Pixel{0, 0, 0, 3}));
    // Each pass reaches one step further out, so from (31, 7) the colour spreads across all 1200
    // texels.
    feld.setze(31, 7, {200, 100, 50, 255});
    dagent::transparente_fuellen(feld);
    for (std::uint32_t i = 0; i < 1200; ++i) {
        const Pixel erwartet = i == 7 * 40 + 31 ? Pixel{200, 100, 50, 255} : Pixel{200, 100, 50, 3};
        ASSERT_EQ(feld.hole(i % 40, i / 40), erwartet) << i;
    }

    // Nothing set: unchanged.
    Bild durchsichtig = kit::bild_aus(2, 2, {leer, {1, 2, 3, 0}, leer, leer});
    const Bild vorher = durchsichtig;
    dagent::transparente_fuellen(durchsichtig);
    EXPECT_EQ(durchsichtig, vorher);
}

}  // namespace

}  // namespace dagent_blatt_test
