// Glow spot: the suit's glow rectangle measured near the outfit's light,
// else over the whole glow section, and paired per section with the
// outfit's glow rectangle.
#include <gtest/gtest.h>

#include <algorithm>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"

namespace dasam_leuchten_test {

namespace {

using dasam::UvKasten;
using dasam::Verpflanzung;

// The kit's vertices carry u = 32 x and v = 32 z.
struct Stand {
    upkg::Paket paket;
    std::vector<kit::Hautprobe> proben;
    dasam::DaHaut haut;
    std::vector<std::pair<std::uint16_t, std::string>> leuchten{{1, "Glow"}};

    // The outfit's light: one class-1 triangle at (0..2, 0, 0..2); a body
    // triangle far off.
    explicit Stand(std::uint16_t klasse) {
        for (const vektor::V3& p : {vektor::V3{0, 0, 0}, vektor::V3{2, 0, 0}, vektor::V3{0, 0, 2},
                                    vektor::V3{40, 0, 40}, vektor::V3{41, 0, 40}, vektor::V3{40, 0, 41}})
            proben.push_back({p, {10, 0, 0, 0}, {255, 0, 0, 0}, {{0, 255}}});
        haut = kit::probenhaut(proben);
        haut.haut_dreiecke = {{0, 1, 2, klasse}, {3, 4, 5, 0}};
    }
    Verpflanzung zustand(const std::vector<vektor::V3>& leuchtpunkte) const {
        Verpflanzung v = kit::probenzustand(paket, haut, proben, {});
        v.leuchten = leuchten;
        kit::probenabschnitte(v, {{"Rumpf", {0}, {{40, 1, 40}}}, {"Glow", {0}, leuchtpunkte}});
        v.dreieck_abschnitt = {1, 0};
        return v;
    }
};

const UvKasten kDa{0, 64, 0, 64};

TEST(Leuchtfleck, NahAnDerLeuchte) {
    const Stand s(1);
    // (1, 0, 1) and (7, 0, 7) lie within 6 of the light, (50, 0, 50) not;
    // the range runs past the last vertex and is cut there.
    Verpflanzung v = s.zustand({{1, 0, 1}, {50, 0, 50}, {7, 0, 7}});
    v.ziel_abschnitte[1].abschnitt.hoechster_vertex = 1000;
    ASSERT_TRUE(dasam::leuchtfleck_messen(v));
    ASSERT_EQ(v.leuchtfleck.size(), 1u);
    EXPECT_EQ(v.leuchtfleck.at(1), std::pair(kDa, UvKasten{32, 224, 32, 224}));
    EXPECT_EQ(v.bericht.zeilen, (std::vector<std::string>{"  Leuchtfleck an der Lage der DA-Leuchte gemessen",
                                                          "  1 Abschnitt(e) auf CTs Leuchtfleck abgebildet"}));
}

TEST(Leuchtfleck, ZweiterVersuch) {
    // Every glow vertex more than 6 off the light on z: the whole section.
    const Stand s(1);
    Verpflanzung v = s.zustand({{1, 0, 9}, {3, 0, 10}});
    ASSERT_TRUE(dasam::leuchtfleck_messen(v));
    EXPECT_EQ(v.leuchtfleck.at(1), std::pair(kDa, UvKasten{32, 96, 288, 320}));
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  1 Abschnitt(e) auf CTs Leuchtfleck abgebildet"});

    // A glow section whose range starts past the vertices measures nothing.
    Verpflanzung ausser = s.zustand({});
    ausser.ziel_abschnitte[1].abschnitt.tiefster_vertex = 5;
    ausser.ziel_abschnitte[1].abschnitt.hoechster_vertex = 9;
    ASSERT_TRUE(dasam::leuchtfleck_messen(ausser));
    EXPECT_TRUE(ausser.leuchtfleck.empty());
    EXPECT_TRUE(ausser.bericht.zeilen.empty());

    // No glow triangle: the spot is measured, but nothing maps onto it.
    const Stand ohne(0);
    Verpflanzung w = ohne.zustand({{1, 0, 1}});
    ASSERT_TRUE(dasam::leuchtfleck_messen(w));
    EXPECT_TRUE(w.leuchtfleck.empty());
    EXPECT_TRUE(w.bericht.zeilen.empty());

    // Without glow materials the step does nothing.
    Verpflanzung leer = s.zustand({{1, 0, 1}});
    leer.leuchten = {};
    ASSERT_TRUE(dasam::leuchtfleck_messen(leer));
    EXPECT_TRUE(leer.leuchtfleck.empty());
    EXPECT_TRUE(leer.bericht.zeilen.empty());
}

// Steps 15 to 18 on the kit's glow suit and device skin, mouth closed and
// open, after steps 1 to 11: every triangle in a section of its kind, eye
// triangles in the eye section; palettes keep their size and differ from
// the old ones exactly by the recorded rewrites; every bone of every binding
// on some palette; a seam place of one own bone on one common binding; the
// glow spot measured near the light.
TEST(Schritte, AbschnitteBisLeuchtfleck) {
    const kit::Anzug a(kit::gesicht_paket(kit::leucht_ct()));
    const std::vector<std::pair<std::uint16_t, std::string>> leuchten{{1, "Glow"}};
    const std::vector<std::string> nutzbar{"Anzug_Arme", "Anzug_Body", "Geraet", "SamFace", "SamHead"};
    for (const bool offen : {false, true}) {
        const auto haut = kit::geraet_haut(offen);
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = a.export_daten("SamA");
        v.leuchten = leuchten;
        v.nutzbar = nutzbar;
        ASSERT_TRUE(dasam::bis_schritt(v, 18));

        const auto& abschnitte = v.ziel_abschnitte;
        ASSERT_EQ(abschnitte.size(), 8u);
        ASSERT_EQ(v.dreieck_abschnitt.size(), haut.haut_dreiecke.size());
        for (std::size_t t = 0; t < haut.haut_dreiecke.size(); ++t) {
            const auto& d = haut.haut_dreiecke[t];
            const auto& m = abschnitte[v.dreieck_abschnitt[t]].material;
            if (d[3] == 1) {
                EXPECT_EQ(m, "Glow") << t;
            } else if (v.gesperrt[d[0]] || v.gesperrt[d[1]] || v.gesperrt[d[2]]) {
                EXPECT_EQ(m, "SamEye") << t;
            } else {
                EXPECT_TRUE(std::ranges::find(nutzbar, m) != nutzbar.end()) << t << " " << m;
            }
        }
        EXPECT_EQ(v.bericht.materialien, std::vector<std::string>{"SamEye"});

        std::array<bool, 256> ueberall{};
        for (std::size_t s = 0; s < abschnitte.size(); ++s) {
            const auto& alt = v.alte_paletten[s];
            ASSERT_EQ(abschnitte[s].palette.size(), alt.size());
            for (std::uint32_t i = 0; i < alt.size(); ++i) {
                ueberall[abschnitte[s].palette[i]] = true;
                const auto w = std::ranges::find_if(v.palettenwechsel, [&](const dasam::Palettenwechsel& x) {
                    return x.pos == abschnitte[s].abschnitt.pos && x.slot == i;
                });
                EXPECT_EQ(abschnitte[s].palette[i], w == v.palettenwechsel.end() ? alt[i] : w->knochen) << s << " " << i;
            }
        }
        for (std::size_t j = 0; j < haut.haut_punkte.size(); ++j) {
            for (const auto& e : v.haut_bindung[j]) EXPECT_TRUE(ueberall[e.knochen]) << j;
        }

        ASSERT_EQ(v.leuchtfleck.size(), 1u);
        const auto& [da, ct] = v.leuchtfleck.at(7);
        EXPECT_EQ(ct, (UvKasten{128, 192, 0, 64}));
        EXPECT_EQ(da, (UvKasten{160, 160, 32, 64}));
        EXPECT_TRUE(std::ranges::find(v.bericht.zeilen, "  Leuchtfleck an der Lage der DA-Leuchte gemessen") !=
                    v.bericht.zeilen.end());
    }
}

}  // namespace

}  // namespace dasam_leuchten_test
