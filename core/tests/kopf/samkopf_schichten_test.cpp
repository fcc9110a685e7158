#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/kopf.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_schichten_test {

namespace {

using vektor::V3;

constexpr std::uint16_t kHaut = 0, kPlastik = 1, kGear = 2;

upkg::Paket kopfpaket() {
    upkg::Paket p;
    p.importe = {{"Core", "Package", "Engine", 0},
                 {"Engine", "Shader", "SamHaut", -1},
                 {"Engine", "Shader", "BrillePlastic", -1},
                 {"Engine", "Shader", "BrilleGear", -1}};
    return p;
}

// A rebuild by hand: each section one zigzag row of quads in a plane of
// constant y, given where the game had it (the incoming render vertices)
// and where the stages left it (the working mesh).
struct Bau {
    samkopf::Eingang e;
    samkopf::Umbau u;

    Bau() {
        e.mesh.materialien = {-2, -3, -4};
        u.eingang = std::make_shared<const samkopf::Eingang>(e);
    }

    void reihe(std::initializer_list<float> xs, float y_alt, float y_jetzt, float z0, float z1,
               std::uint16_t material) {
        std::vector<Saeule> spalten;
        for (const float x : xs) spalten.push_back({x, y_alt, y_jetzt});
        saeulen(spalten, z0, z1, material);
    }

    // The same with y given per column.
    struct Saeule {
        float x, y_alt, y_jetzt;
    };
    void saeulen(const std::vector<Saeule>& spalten, float z0, float z1, std::uint16_t material) {
        auto& r = e.render;
        const auto erster = static_cast<std::uint32_t>(r.indizes.size());
        for (const auto& [x, y_alt, y_jetzt] : spalten) {
            for (const float z : {z1, z0}) {
                const auto i = static_cast<std::uint16_t>(r.vertices.size());
                skelett::RenderVertex v{};
                v.position = {x, y_alt, z};
                r.vertices.push_back(v);
                r.indizes.push_back(i);
                u.netz.punkte.push_back({x, y_jetzt, z});
                u.netz.ecken.push_back({i, 0, 0});
                u.quellen.push_back(v);
            }
        }
        const auto zahl = static_cast<std::uint32_t>(r.indizes.size() - erster - 2);
        for (std::uint32_t i = 0; i < zahl; ++i) {
            const std::uint32_t a = r.indizes[erster + i], b = r.indizes[erster + i + 1], c = r.indizes[erster + i + 2];
            u.netz.dreiecke.push_back({i % 2 == 0 ? std::array{a, b, c} : std::array{a, c, b}, material});
        }
        skelett::Abschnitt a{};
        a.erster_index = erster;
        a.flaechenzahl = zahl;
        a.material = material;
        e.abschnitte.push_back(a);
        u.eingang = std::make_shared<const samkopf::Eingang>(e);
    }

    // The face skin: a front plane facing +y and a back plane that puts the
    // skin's centroid behind it, so the front faces outward.
    void haut(float y_alt, float y_jetzt) {
        reihe({-20, 0, 20}, y_alt, y_jetzt, 62, 82, kHaut);
        reihe({-20, 0, 20}, -10, -10, 62, 82, kHaut);
    }
};

float y_von(const samkopf::Umbau& u, std::uint32_t punkt) { return u.netz.punkte[punkt][1]; }

TEST(Schichten, SchiebtObenliegendesVorDieHaut) {
    // A strap of 3 x 2 points in front of the skin's middle. Each of four
    // passes pushes it along the skin normal (+y) to 0.02 outside the
    // current skin, at most 1.5 at a time; from deeper than 1 behind the old
    // skin only to its old depth behind the current one. A skin further
    // than the passes reach (6) pushes nothing.
    struct Fall {
        const char* name;
        float alt, jetzt, riemen;
        float danach;
    };
    const Fall faelle[] = {
        {"0.5 hinter der Haut, 0.3 hinter der alten: 0.52 hinaus", 10, 10.2f, 9.7f, 10.22f},
        {"schon davor", 10, 10.2f, 10.3f, 10.3f},
        {"3 dahinter: 1.5, dann 1.52", 7.5f, 10, 7, 10.02f},
        // Four passes of 1.5 end 0.01 short of the clearance; larger steps
        // or a fifth pass would reach it.
        {"5.99 dahinter: viermal 1.5", 4.5f, 10, 4.01f, 10.01f},
        {"6.5 dahinter: ausser Reichweite", 4.5f, 10, 3.5f, 3.5f},
        // -2 behind the old skin: 0.5 out to its old depth, again from -1.5
        // and -1.0, then from -0.5 all the way to 0.02 outside.
        {"tief hinten", 10, 10.5f, 8, 10.52f},
    };
    for (const auto& f : faelle) {
        Bau b;
        b.haut(f.alt, f.jetzt);
        const auto riemen = static_cast<std::uint32_t>(b.u.netz.punkte.size());
        b.reihe({-1, 0, 1}, f.riemen, f.riemen, 70, 71, kPlastik);
        samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), {}, {});
        EXPECT_TRUE(b.u.bericht.zeilen.empty()) << f.name;
        for (std::uint32_t i = riemen; i < riemen + 6; ++i) EXPECT_NEAR(y_von(b.u, i), f.danach, 2e-5f) << f.name;
        for (std::uint32_t i = 0; i < riemen; ++i) EXPECT_EQ(y_von(b.u, i), i < 6 ? f.jetzt : -10.0f) << f.name;
    }
}

// The reach is measured to the nearest skin point. A strap 5 behind the
// skin (y 5 against 10) runs beside its edge at x = 20, 4 and 4.5 past it:
// along the skin's normal it lies within reach, but its nearest skin points,
// on the edge, lie 6.4 and 6.7 away. It lies within 45 degrees of the normal
// (6.7^2 = 45 < 2 x 5^2), so only the reach refuses it, and no strap point
// lies over skin, so no push fades into it: it stays. The old skin, 5 behind
// the strap, would let a push through; measured along the normal, the strap
// was pulled 1.5 toward the skin.
//
//   y 10  skin       ==================
//   y 5   strap                        :   o--o   x 24 and 24.5
//   y 0   old skin   ==================
//                    x -20          x 20
TEST(Schichten, ReichweiteZumNaechstenHautpunkt) {
    Bau b;
    b.haut(0, 10);
    b.reihe({24, 24.5f}, 5, 5, 70, 71, kPlastik);
    const auto vorher = b.u.netz.punkte;
    samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), {}, {});
    EXPECT_EQ(b.u.netz.punkte, vorher);
    EXPECT_TRUE(b.u.bericht.zeilen.empty());
}

TEST(Schichten, HaeltOptikGrenzenUndAnker) {
    const auto bau = [](float riemen) {
        Bau b;
        b.haut(10, 10.2f);
        b.reihe({-1, 0, 1}, riemen, riemen, 70, 71, kPlastik);
        return b;
    };
    {
        // Within 4.5 of an optic centre nothing pushes itself; an optic point
        // is held and counted.
        auto b = bau(9.7f);
        const V3 mitte{0, 9.7f, 74};
        const auto vorher = b.u.netz.punkte;
        samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), std::span(&mitte, 1),
                                   [](std::uint32_t i, const V3&) { return i == 12; });
        EXPECT_EQ(b.u.bericht.zeilen, std::vector<std::string>{"Schichtentrennung: 1 Optikpunkte festgehalten"});
        EXPECT_EQ(b.u.netz.punkte, vorher);
    }
    {
        // Two top materials stitched along x = 1: the seam's points stay,
        // the rest is pushed; the skin stays.
        auto b = bau(9.7f);
        b.reihe({1, 2, 3}, 9.7f, 9.7f, 70, 71, kGear);
        samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), {}, {});
        for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(y_von(b.u, i), i < 6 ? 10.2f : -10.0f);
        for (std::uint32_t i = 12; i < 24; ++i) {
            EXPECT_EQ(y_von(b.u, i) == 9.7f, b.u.netz.punkte[i][0] == 1.0f) << "Punkt " << i;
        }
    }
    {
        // Without a skin that is not on top nothing moves.
        Bau b;
        b.reihe({-1, 0, 1}, 9.7f, 9.7f, 70, 71, kPlastik);
        b.reihe({1, 2, 3}, 9.7f, 9.7f, 70, 71, kGear);
        const auto vorher = b.u.netz.punkte;
        samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), {}, {});
        EXPECT_EQ(b.u.netz.punkte, vorher);
        EXPECT_TRUE(b.u.bericht.zeilen.empty());
    }
}

TEST(Schichten, SchubLaeuftUeberDerLueckeAus) {
    // The skin ends at x = 20; the strap, 0.5 behind it and 0.3 behind the
    // old one, runs on over the gap to x = 28. Over the skin it comes out to
    // the clearance; over the gap the push fades along the strap, so the
    // strap bends down to where it was instead of stepping at the rim.
    Bau b;
    b.haut(10, 10.2f);
    const auto riemen = static_cast<std::uint32_t>(b.u.netz.punkte.size());
    b.reihe({14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}, 9.7f, 9.7f, 70, 71, kPlastik);
    samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), {}, {});
    // Per column of x, from x = 14 on: its two points.
    std::vector<float> spalte;
    for (std::uint32_t i = riemen; i < b.u.netz.punkte.size(); i += 2) {
        const float x = b.u.netz.punkte[i][0];
        for (const std::uint32_t j : {i, i + 1}) {
            const float y = y_von(b.u, j);
            if (x <= 20) {
                // Smoothing against the fading neighbours leaves the rim a
                // few ten-thousandths short of the clearance.
                EXPECT_GE(y, 10.2f + 0.0195f) << x;
            } else if (x < 24) {
                EXPECT_GT(y, 9.7f) << x;
                EXPECT_LT(y, 10.2f) << x;
            } else {
                EXPECT_EQ(y, 9.7f) << x;
            }
        }
        spalte.push_back(y_von(b.u, i));
    }
    // The push of 0.52 fades over 3 along the strap: from the rim on the
    // strap only falls, by no more than 0.2 from column to column (stopping
    // at the rim left a step of 0.35).
    for (std::size_t k = 1; k < spalte.size(); ++k) {
        EXPECT_LE(spalte[k - 1] - spalte[k], 0.2f) << "x " << 14 + k;
        if (14 + k > 20) {
            EXPECT_GE(spalte[k - 1] - spalte[k], 0.0f) << "x " << 14 + k;
        }
    }
}

// A skin folded into a valley along x = 0, its faces turned 60 degrees
// against each other: a strap point behind the crease has its nearest skin
// point on the crease, at the same distance from both faces. The face the
// search reaches first (x < 0) turns its normal more than 45 degrees from
// the line to the point; the other's lies within 45 degrees, so the point
// lies behind skin, not over a gap, and is pushed out in front of both.
TEST(Schichten, HinterEinemKnickZaehltDieBessereNormale) {
    constexpr float kFlanke = 10.0f + 5.7735027f;  // 10 + 10 tan 30
    Bau b;
    b.saeulen({{-10, kFlanke, kFlanke}, {0, 10, 10}, {10, kFlanke, kFlanke}}, 62, 82, kHaut);
    b.reihe({-20, 0, 20}, -10, -10, 62, 82, kHaut);
    const auto riemen = static_cast<std::uint32_t>(b.u.netz.punkte.size());
    b.reihe({0.15f, 0.2f, 0.25f}, 9.5f, 9.5f, 70, 71, kPlastik);
    samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), {}, {});
    for (std::uint32_t i = riemen; i < riemen + 6; ++i) {
        const V3& p = b.u.netz.punkte[i];
        const float links = 0.5f * p[0] + 0.8660254f * (p[1] - 10), rechts = -0.5f * p[0] + 0.8660254f * (p[1] - 10);
        // Before, the point counted as over a gap and stayed 0.36 behind.
        EXPECT_GE(links, 0.0195f) << i;
        EXPECT_GE(rechts, 0.0195f) << i;
    }
}

// A narrow flat terrace (x 0 to 1, y 10) between two wide flanks that rise
// at `grad` degrees: the terrace's points take their normals mostly from the
// flanks, tilted by nearly as much toward -x. A strap 0.3 behind the terrace
// is pushed along their blend while that lies within 45 degrees of the
// terrace's normal (+y), and straight out along the terrace's normal where
// the blend leans further: there the skin's points disagree on which way is
// out.
TEST(Schichten, UeberFuenfundvierzigGradZaehltDieFlaeche) {
    struct Fall {
        const char* name;
        float grad;
        bool gerade;
    };
    const Fall faelle[] = {
        {"Flanken 30 Grad, Mischung etwa 28 Grad: ihr nach", 30, false},
        {"Flanken 55 Grad, Mischung ueber 50 Grad: gerade hinaus", 55, true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const float steigung = std::tan(f.grad * 0.017453292f), breit = 20 * std::cos(f.grad * 0.017453292f);
        Bau b;
        b.saeulen({{-breit, 10 - breit * steigung, 10 - breit * steigung},
                   {0, 10, 10},
                   {1, 10, 10},
                   {1 + breit, 10 + breit * steigung, 10 + breit * steigung}},
                  62, 82, kHaut);
        b.reihe({-20, 0, 20}, -40, -40, 62, 82, kHaut);
        const auto riemen = static_cast<std::uint32_t>(b.u.netz.punkte.size());
        b.reihe({0.4f, 0.5f, 0.6f}, 9.7f, 9.7f, 70, 71, kPlastik);
        const auto vorher = b.u.netz.punkte;
        samkopf::schichten_trennen(b.u, kopfpaket(), samkopf::haut_vorher(b.u, kopfpaket()), {}, {});
        for (std::uint32_t i = riemen; i < riemen + 6; ++i) {
            EXPECT_NEAR(y_von(b.u, i), 10.02f, 1e-4f) << i;
            if (f.gerade) {
                EXPECT_EQ(b.u.netz.punkte[i][0], vorher[i][0]) << i;
            } else {
                EXPECT_LT(b.u.netz.punkte[i][0], vorher[i][0] - 0.1f) << i;
            }
        }
    }
}

// ---- Separation guard ----

struct Kopf {
    kit::KopfPaket kp = kit::kopf_paket();
    samkopf::Umbau u = *samkopf::schneiden(kp.daten, kp.paket, 2);
    std::uint32_t quellen = static_cast<std::uint32_t>(u.netz.ecken.size());

    // A new corner on `punkt` in `material` (of a triangle of its own).
    std::uint32_t neue_ecke(std::uint32_t punkt, std::uint16_t material, std::array<std::uint8_t, 4> knochen,
                            std::array<std::uint8_t, 4> gewichte) {
        const auto e = static_cast<std::uint32_t>(u.netz.ecken.size());
        u.netz.ecken.push_back({punkt, 0.5f, 0.5f});
        auto q = u.quellen.front();
        q.knochen = knochen;
        q.gewichte = gewichte;
        u.quellen.push_back(q);
        u.netz.dreiecke.push_back({{e, e, e}, material});
        return e;
    }
};

TEST(Trennschutz, NeueEckenNehmenDieBindungDerQuelle) {
    // The kit head: section palettes face {4, 3}, eyes {4}, housing {4, 3},
    // strap {4}, lenses {4, 3}; every vertex bound to palette slots 0 and 1
    // with weights w and 255 - w.
    Kopf k;
    const auto& q0 = k.u.quellen[5];
    const std::uint32_t p = k.u.netz.ecken[5].punkt;
    const std::uint8_t w = q0.gewichte[0];
    // Housing, same palette, other bytes: rewritten to the face's binding.
    const auto gleich = k.neue_ecke(p, 2, {1, 0, 0, 0}, {255, 0, 0, 0});
    // Strap: bone 3 is not in its palette, the corner keeps its bytes.
    const auto ohne = k.neue_ecke(p, 3, {0, 0, 0, 0}, {255, 0, 0, 0});
    // Two new corners on a new point: the lowest one leads.
    k.u.netz.punkte.push_back({50, 50, 50});
    const auto neu = static_cast<std::uint32_t>(k.u.netz.punkte.size() - 1);
    const auto erste = k.neue_ecke(neu, 0, {1, 0, 0, 0}, {200, 55, 0, 0});
    const auto zweite = k.neue_ecke(neu, 4, {0, 1, 0, 0}, {255, 0, 0, 0});
    const auto vorher = k.u.quellen;

    samkopf::trennschutz(k.u, k.kp.daten);
    // Face binding (bone 4, w), (bone 3, 255 - w), sorted by bone: bone 3
    // sits at housing slot 1, bone 4 at slot 0.
    EXPECT_EQ(k.u.quellen[gleich].knochen, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(k.u.quellen[gleich].gewichte, (std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(255 - w), w, 0, 0}));
    EXPECT_EQ(k.u.quellen[ohne], vorher[ohne]);
    EXPECT_EQ(k.u.quellen[erste], vorher[erste]);
    // (bone 3, 200), (bone 4, 55) in the lenses' palette {4, 3}.
    EXPECT_EQ(k.u.quellen[zweite].knochen, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(k.u.quellen[zweite].gewichte, (std::array<std::uint8_t, 4>{200, 55, 0, 0}));
    // No source corner changes.
    EXPECT_TRUE(std::equal(vorher.begin(), vorher.begin() + k.quellen, k.u.quellen.begin()));
}

TEST(Trennschutz, UneinigeQuellenBleiben) {
    // The strap's ring closes on itself: two source corners on one point
    // with different weights. A new corner there is left alone.
    Kopf k;
    const std::uint32_t riemen = k.u.abschnitte()[3].tiefster_vertex;
    const auto& a = k.u.quellen[riemen];
    const auto& b = k.u.quellen[riemen + 12];
    ASSERT_EQ(k.u.netz.ecken[riemen].punkt, k.u.netz.ecken[riemen + 12].punkt);
    ASSERT_NE(a.gewichte, b.gewichte);
    k.neue_ecke(k.u.netz.ecken[riemen].punkt, 3, {0, 0, 0, 0}, {255, 0, 0, 0});
    const auto vorher = k.u.quellen;
    samkopf::trennschutz(k.u, k.kp.daten);
    EXPECT_EQ(k.u.quellen, vorher);
}

}  // namespace

}  // namespace samkopf_schichten_test
