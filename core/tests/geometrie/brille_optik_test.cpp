#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "geometrie/brille.hpp"
#include "kit/netz.hpp"

namespace {

using vektor::V3;

constexpr float kVoll = 6.2831855f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A frame across the axis for building rings: for (0, 0, 1) it is x, y.
struct Quer {
    V3 q1, q2;
};
Quer quer(const V3& a) {
    const V3 q1 = brille::einheit(vektor::kreuz(a, std::fabs(a[0]) < 0.5f ? V3{1, 0, 0} : V3{0, 1, 0}));
    return {q1, vektor::kreuz(a, q1)};
}

// n points on the circle of radius r round o + t·a (its centre moved by
// `versatz` along q1).
std::vector<V3> ring(const V3& o, const V3& a, float t, float r, std::uint32_t n, float versatz = 0) {
    const auto [q1, q2] = quer(a);
    std::vector<V3> aus;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float w = kVoll * static_cast<float>(i) / static_cast<float>(n);
        V3 p = vektor::plus(o, vektor::mal(a, t));
        p = vektor::plus(p, vektor::mal(q1, r * vektor::kosinus(w) + versatz));
        aus.push_back(vektor::plus(p, vektor::mal(q2, r * vektor::sinus(w))));
    }
    return aus;
}

TEST(Kasa, Kreise) {
    std::vector<std::array<float, 2>> versetzt;
    for (int i = 0; i < 8; ++i) {
        const float w = kVoll * static_cast<float>(i) / 8.0f;
        versetzt.push_back({0.3f + 1.25f * vektor::kosinus(w), -0.2f + 1.25f * vektor::sinus(w)});
    }
    struct Fall {
        const char* name;
        std::vector<std::array<float, 2>> punkte;
        std::optional<std::array<float, 3>> kreis;  // centre x, y, radius
    };
    const Fall faelle[] = {
        {"drei Punkte", {{0, 0}, {2, 0}, {0, 2}}, std::array{1.0f, 1.0f, std::sqrt(2.0f)}},
        {"versetzter Ring", versetzt, std::array{0.3f, -0.2f, 1.25f}},
        {"kollinear", {{0, 0}, {1, 1}, {2, 2}}, std::nullopt},
        {"zwei Punkte", {{0, 0}, {2, 0}}, std::nullopt},
        {"ein Punkt dreimal", {{1, 1}, {1, 1}, {1, 1}}, std::nullopt},
    };
    for (const auto& f : faelle) {
        const auto k = brille::kasa(f.punkte);
        ASSERT_EQ(k.has_value(), f.kreis.has_value()) << f.name;
        if (!k) continue;
        EXPECT_NEAR(k->mitte[0], (*f.kreis)[0], 1e-5f) << f.name;
        EXPECT_NEAR(k->mitte[1], (*f.kreis)[1], 1e-5f) << f.name;
        EXPECT_NEAR(k->radius, (*f.kreis)[2], 1e-5f) << f.name;
    }
}

TEST(Formen, RadiusFaseUndKappe) {
    brille::Rohr rohr;
    EXPECT_EQ(rohr.radius_bei(1), 0.0f);  // empty profile
    rohr.profil = {{0, 1}, {1, 2}, {2, 3}};
    for (const auto& [t, r] : std::vector<std::array<float, 2>>{{-1, 1}, {0, 1}, {0.5f, 1.5f}, {1.5f, 2.5f}, {9, 3}}) {
        EXPECT_EQ(rohr.radius_bei(t), r) << t;
    }

    // Outer circle 1.25 at t -0.2, inner 1 at 0.05; clamped beyond both.
    brille::Fase fase{{0, 0, 0}, {0, 0, 1}, 1.25f, -0.2f, 1.0f, 0.05f};
    for (const auto& [x, t] : std::vector<std::array<float, 2>>{
             {1.25f, -0.2f}, {1.0f, 0.05f}, {1.125f, -0.075f}, {2.0f, -0.2f}, {0.5f, 0.05f}}) {
        EXPECT_NEAR(fase.t_bei(x), t, 1e-6f) << x;
    }
    fase.r_innen = 1.25f + 5e-7f;
    EXPECT_EQ(fase.t_bei(1.0f), -0.2f);  // one circle: no cone

    // K 1, h 0.18: R = (0.0324 + 1) / 0.36; the apex at basis_t - h, the rim
    // at basis_t, every normal toward the sphere's centre, into the tube.
    brille::Kuppel k{{}, {1, 2, 3}, {0, -1, 0}, 0.05f, 1.0f, 0.18f};
    EXPECT_NEAR(k.kugelradius(), 1.0324f / 0.36f, 1e-5f);
    EXPECT_NEAR(k.kappe_t(0), 0.05f - 0.18f, 1e-6f);
    EXPECT_NEAR(k.kappe_t(1), 0.05f, 1e-6f);
    const V3 scheitel{1, 2 - (0.05f - 0.18f), 3};
    const V3 n = k.normale(scheitel);
    EXPECT_NEAR(n[0], 0, 1e-6f);
    EXPECT_NEAR(n[1], -1, 1e-6f);
    const V3 am_rand = k.normale({2, 2 - 0.05f, 3});
    EXPECT_LT(am_rand[0], 0);  // inward
    EXPECT_LT(am_rand[1], 0);  // along the axis
    k.hoehe = 0;
    EXPECT_EQ(k.kugelradius(), std::numeric_limits<float>::max());
}

TEST(Formen, Achsenrahmen) {
    // Off z the frame starts from +z, near z from +x; angles run from u to v.
    const auto y = brille::Achsenrahmen::von({0, -1, 0});
    EXPECT_EQ(y.u, (V3{-1, 0, 0}));
    EXPECT_EQ(y.v, (V3{0, 0, -1}));
    const auto z = brille::Achsenrahmen::von({0, 0, 1});
    EXPECT_EQ(z.u, (V3{0, 1, 0}));
    EXPECT_EQ(z.v, (V3{-1, 0, 0}));
    EXPECT_FLOAT_EQ(z.winkel({-1, 0, 0}), kVoll / 4);
}

// Four rings of 16 at radius 1.25 round a tilted axis, t from -0.2 to 2.5.
struct Rohrpunkte {
    V3 o{1, 2, 3};
    V3 a{0.28f, -0.96f, 0};
    std::vector<V3> punkte;
    std::vector<std::uint8_t> kandidaten;

    void dazu(const std::vector<V3>& r, std::uint8_t kandidat = 1) {
        punkte.insert(punkte.end(), r.begin(), r.end());
        kandidaten.insert(kandidaten.end(), r.size(), kandidat);
    }
};
Rohrpunkte rohrpunkte() {
    Rohrpunkte r;
    for (const float t : {-0.2f, 0.5f, 1.5f, 2.5f}) r.dazu(ring(r.o, r.a, t, 1.25f, 16));
    return r;
}

TEST(Rohr, Baender) {
    struct Fall {
        const char* name;
        std::function<void(Rohrpunkte&)> aendern;
        std::vector<std::array<float, 2>> baender;  // t, radius of the good ones
        std::size_t schlecht = 0;
    };
    const std::vector<std::array<float, 2>> vier = {{-0.2f, 1.25f}, {0.5f, 1.25f}, {1.5f, 1.25f}, {2.5f, 1.25f}};
    const Fall faelle[] = {
        {"vier Ringe", {}, vier},
        {"vier Punkte sind kein Band", [](Rohrpunkte& r) { r.dazu(ring(r.o, r.a, 3.5f, 1.25f, 4)); }, vier},
        // Median 1.25: the four inner points lie beyond 35 % of it, four stay.
        {"vier beim Median",
         [](Rohrpunkte& r) {
             r.dazu(ring(r.o, r.a, 3.5f, 1.25f, 4));
             r.dazu(ring(r.o, r.a, 3.5f, 0.5f, 4));
         },
         vier},
        {"keine Kandidaten", [](Rohrpunkte& r) { r.dazu(ring(r.o, r.a, 3.5f, 1.25f, 16), 0); }, vier},
        // Beyond the candidate list: no candidates.
        {"hinter der Liste",
         [](Rohrpunkte& r) {
             const auto x = ring(r.o, r.a, 3.5f, 1.25f, 16);
             r.punkte.insert(r.punkte.end(), x.begin(), x.end());
         },
         vier},
        {"ausserhalb des Bereichs",
         [](Rohrpunkte& r) {
             r.dazu(ring(r.o, r.a, 8.2f, 1.25f, 16));  // t beyond 8 sizes
             r.dazu(ring(r.o, r.a, 3.5f, 2.3f, 16));   // radius beyond 2.2 sizes
             r.dazu(ring(r.o, r.a, 4.5f, 0.3f, 16));   // radius below 0.35 sizes
         },
         vier},
        {"aus der Mitte", [](Rohrpunkte& r) { r.dazu(ring(r.o, r.a, 3.5f, 1.25f, 16, 0.2f)); }, vier, 1},
        {"NaN",
         [](Rohrpunkte& r) {
             r.dazu(std::vector<V3>(6, V3{kNaN, 0, 0}));
         },
         vier},
    };
    for (const auto& f : faelle) {
        auto r = rohrpunkte();
        if (f.aendern) f.aendern(r);
        V3 achse = vektor::mal(r.a, 3);
        const auto b = brille::rohr_baender(r.punkte, r.kandidaten, r.o, achse, 1.0f);
        EXPECT_NEAR(vektor::laenge(achse), 1, 1e-6f) << f.name;  // made unit in place
        std::vector<std::array<float, 2>> gut;
        std::size_t schlecht = 0;
        for (const auto& x : b) {
            if (x.gut) {
                gut.push_back({x.t, x.radius});
                EXPECT_EQ(x.punkte, 16u) << f.name;
                EXPECT_LT(x.versatz, 1e-4f) << f.name;
                EXPECT_LT(x.streuung, 1e-4f) << f.name;
            } else {
                ++schlecht;
                EXPECT_NEAR(x.versatz, 0.2f, 1e-4f) << f.name;
            }
        }
        ASSERT_EQ(gut.size(), f.baender.size()) << f.name;
        for (std::size_t i = 0; i < gut.size(); ++i) {
            EXPECT_NEAR(gut[i][0], f.baender[i][0], 1e-5f) << f.name << " " << i;
            EXPECT_NEAR(gut[i][1], f.baender[i][1], 1e-5f) << f.name << " " << i;
        }
        EXPECT_EQ(schlecht, f.schlecht) << f.name;
    }
}

TEST(Rohr, Messen) {
    auto r = rohrpunkte();
    // Too wide for the profile (more than 10 % off the front's radius).
    r.dazu(ring(r.o, r.a, 3.5f, 1.4f, 16));
    const auto rohr = brille::rohr_messen(r.punkte, r.kandidaten, r.o, r.a, 1.0f);
    ASSERT_TRUE(rohr.has_value());
    ASSERT_EQ(rohr->profil.size(), 4u);
    EXPECT_NEAR(rohr->t_von, -0.24f, 1e-5f);
    EXPECT_NEAR(rohr->t_bis, 2.54f, 1e-5f);
    EXPECT_EQ(rohr->achse, r.a);
    EXPECT_EQ(rohr->toleranz, 0.15f);
    const auto wand = brille::rohr_wandpunkte(r.punkte, *rohr);
    ASSERT_EQ(wand.size(), r.punkte.size());
    for (std::size_t i = 0; i < wand.size(); ++i) EXPECT_EQ(wand[i], i < 64 ? 1 : 0) << i;

    // No good band within 1.5 sizes of the centre: no tube.
    Rohrpunkte hinten;
    hinten.dazu(ring(hinten.o, hinten.a, 2.0f, 1.25f, 16));
    EXPECT_FALSE(brille::rohr_messen(hinten.punkte, hinten.kandidaten, hinten.o, hinten.a, 1.0f));
    EXPECT_FALSE(brille::rohr_messen({}, {}, r.o, r.a, 1.0f));

    // Equal radii (along z the rings' frame coordinates agree to the bit):
    // the later band is the reference, so a band 4.8 behind it still joins
    // the profile, 5.5 behind the earlier one.
    Rohrpunkte gleich;
    gleich.o = {0, 0, 0};
    gleich.a = {0, 0, 1};
    for (const float t : {-0.2f, 0.5f, 5.3f}) gleich.dazu(ring(gleich.o, gleich.a, t, 1.25f, 16));
    const auto spaeter = brille::rohr_messen(gleich.punkte, gleich.kandidaten, gleich.o, gleich.a, 1.0f);
    ASSERT_TRUE(spaeter.has_value());
    EXPECT_EQ(spaeter->profil.size(), 3u);
}

TEST(Rohr, WandUndNormale) {
    // Profile radius 1 at t 0 growing to 1.5 at t 2, round the z axis.
    const brille::Rohr rohr{{{0, 1}, {2, 1.5f}}, {0, 0, 0}, {0, 0, 2}, -0.04f, 2.04f, 0.15f};
    struct Fall {
        const char* name;
        V3 p;
        std::optional<V3> normale;  // also the wall flag
    };
    const Fall faelle[] = {
        {"auf dem Radius", {1, 0, 0}, V3{-1, 0, 0}},    {"15 % daneben", {1.15f, 0, 0}, V3{-1, 0, 0}},
        {"mehr als 15 %", {1.2f, 0, 0}, std::nullopt},  {"Radius aus dem Profil", {0, 1.25f, 1}, V3{0, -1, 0}},
        {"vor dem Rohr", {1, 0, -0.05f}, std::nullopt}, {"hinter dem Rohr", {1.5f, 0, 2.05f}, std::nullopt},
        {"auf der Achse", {0, 0, 1}, std::nullopt},     {"NaN", {kNaN, 0, 1}, std::nullopt},
    };
    std::vector<V3> punkte;
    for (const auto& f : faelle) {
        const auto n = brille::rohr_normale(rohr, f.p);
        ASSERT_EQ(n.has_value(), f.normale.has_value()) << f.name;
        if (n) {
            EXPECT_NEAR((*n)[0], (*f.normale)[0], 1e-6f) << f.name;
            EXPECT_NEAR((*n)[1], (*f.normale)[1], 1e-6f) << f.name;
            EXPECT_EQ((*n)[2], 0.0f) << f.name;
        }
        punkte.push_back(f.p);
    }
    const auto wand = brille::rohr_wandpunkte(punkte, rohr);
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        EXPECT_EQ(wand[i], faelle[i].normale ? 1 : 0) << faelle[i].name;
    }
    EXPECT_FALSE(brille::rohr_normale(brille::Rohr{}, {1, 0, 0}));
}

// A lens round the axis (0, -1, 0) through the origin: a fan (material 1,
// glowing) of a centre 0.15 in front of a rim of 12, the rim's radius
// alternating 1 +- `wellen`; with `rohr`, the tube's front ring (radius
// 1.25, t -0.2) joined to the rim by housing triangles (material 0).
struct Linse {
    kit::NetzBau bau;
    std::vector<std::uint32_t> rand;
    std::uint32_t mitte = 0;
};
Linse linse(float wellen, bool rohr, float rand_t = 0.05f, float mitte_t = -0.1f, std::uint32_t n = 12,
            float radius = 1) {
    Linse l;
    const V3 a{0, -1, 0};
    l.mitte = l.bau.punkt(vektor::mal(a, mitte_t));
    for (std::uint32_t i = 0; i < n; ++i) {
        const float w = kVoll * static_cast<float>(i) / static_cast<float>(n);
        const float r = i % 2 == 0 ? radius + wellen : radius - wellen;
        l.rand.push_back(l.bau.punkt({r * vektor::kosinus(w), -rand_t, r * vektor::sinus(w)}));
    }
    for (std::uint32_t i = 0; i < n; ++i) l.bau.flaeche(l.mitte, l.rand[(i + 1) % n], l.rand[i], 1);
    if (rohr) {
        std::vector<std::uint32_t> vorne;
        for (const auto& p : ring({0, 0, 0}, a, -0.2f, 1.25f, n)) vorne.push_back(l.bau.punkt(p));
        for (std::uint32_t i = 0; i < n; ++i)
            l.bau.viereck(l.rand[i], l.rand[(i + 1) % n], vorne[(i + 1) % n], vorne[i]);
    }
    return l;
}

const brille::Leuchttest kLeuchten{{0, 1}};

TEST(Kuppel, Messen) {
    struct Fall {
        const char* name;
        Linse l;
        float faktor;
        std::optional<std::array<float, 3>> kuppel;  // basis_t, basis_r, hoehe
    };
    // h0 = 0.05 - (-0.1) = 0.15; the tube's front ring 0.25 in front of the
    // base lets the height reach 0.9 · 0.25.
    Fall faelle[] = {
        {"0.18 K", linse(0, true), 1, std::array{0.05f, 1.0f, 0.18f}},
        {"bis 90 % des Randes", linse(0, true), 2, std::array{0.05f, 1.0f, 0.225f}},
        {"ohne Rand nur h0", linse(0, false), 1, std::array{0.05f, 1.0f, 0.15f}},
        // The rim 4 % of its radius in front of the centre point still counts,
        // with the least height.
        {"Rand knapp vor der Mitte", linse(0, false, 0.05f, 0.09f), 1, std::array{0.05f, 1.0f, 1e-4f}},
        {"Rand zu weit vor der Mitte", linse(0, false, 0.05f, 0.11f), 1, std::nullopt},
        {"vier Randpunkte", linse(0, true, 0.05f, -0.1f, 4), 1, std::nullopt},
        {"zu klein", linse(0, false, 0.05f, -0.1f, 12, 0.15f), 1, std::nullopt},
        {"zu weit vorn", linse(0, false, -1.3f, -1.4f), 1, std::nullopt},
    };
    for (auto& f : faelle) {
        const auto k = brille::kuppel_messen(f.l.bau.netz, {0, 0, 0}, {0, -2, 0}, kLeuchten, f.faktor);
        ASSERT_EQ(k.has_value(), f.kuppel.has_value()) << f.name;
        if (!k) continue;
        EXPECT_EQ(k->achse, (V3{0, -1, 0})) << f.name;
        EXPECT_NEAR(k->basis_t, (*f.kuppel)[0], 1e-6f) << f.name;
        EXPECT_NEAR(k->basis_r, (*f.kuppel)[1], 1e-4f) << f.name;
        EXPECT_NEAR(k->hoehe, (*f.kuppel)[2], 1e-6f) << f.name;
        // The rim by angle, without the centre point.
        ASSERT_EQ(k->winkelprofil.size(), f.l.rand.size()) << f.name;
        EXPECT_TRUE(std::is_sorted(k->winkelprofil.begin(), k->winkelprofil.end(),
                                   [](const auto& x, const auto& y) { return x[0] < y[0]; }));
    }
    // Without glow nothing is a lens.
    EXPECT_FALSE(brille::kuppel_messen(linse(0, true).bau.netz, {0, 0, 0}, {0, -1, 0}, brille::Leuchttest{}, 1));
}

TEST(Kuppel, RundZiehen) {
    auto l = linse(0.03f, true);
    auto& netz = l.bau.netz;
    const auto k = brille::kuppel_messen(netz, {0, 0, 0}, {0, -1, 0}, kLeuchten, 1);
    ASSERT_TRUE(k.has_value());
    const auto vorher = netz.punkte;
    // The rim onto the base circle, each point along its own radial line;
    // the centre point (on the axis) and the tube stay.
    EXPECT_EQ(brille::linse_rund_ziehen(netz, *k, kLeuchten), 12u);
    for (std::size_t i = 0; i < netz.punkte.size(); ++i) {
        const auto& p = netz.punkte[i];
        const bool am_rand = std::ranges::find(l.rand, i) != l.rand.end();
        if (!am_rand) {
            EXPECT_EQ(p, vorher[i]) << i;
            continue;
        }
        EXPECT_NEAR(std::hypot(p[0], p[2]), k->basis_r, 1e-5f) << i;
        EXPECT_EQ(p[1], vorher[i][1]) << i;
        EXPECT_NEAR(p[0] * vorher[i][2], p[2] * vorher[i][0], 1e-6f) << i;
    }

    // One profile entry scales every lens point by K over its radius; none
    // moves nothing.
    auto eins = *k;
    eins.winkelprofil = {{0, 0.5f}};
    auto kopie = linse(0.03f, true).bau.netz;
    EXPECT_EQ(brille::linse_rund_ziehen(kopie, eins, kLeuchten), 12u);
    EXPECT_NEAR(std::hypot(kopie.punkte[l.rand[1]][0], kopie.punkte[l.rand[1]][2]), 0.97f * k->basis_r / 0.5f, 1e-5f);
    auto leer = *k;
    leer.winkelprofil.clear();
    leer.basis_r = 1.0f;
    auto rund = linse(0, true).bau.netz;
    EXPECT_EQ(brille::linse_rund_ziehen(rund, leer, kLeuchten), 0u);

    // A NaN point takes its triangles out of the lens and spreads nowhere.
    auto mit_nan = linse(0.03f, true);
    mit_nan.bau.netz.punkte[mit_nan.rand[3]] = {kNaN, kNaN, kNaN};
    EXPECT_EQ(brille::linse_rund_ziehen(mit_nan.bau.netz, *k, kLeuchten), 11u);
    for (std::size_t i = 0; i < mit_nan.bau.netz.punkte.size(); ++i) {
        if (i == mit_nan.rand[3]) continue;
        for (float c : mit_nan.bau.netz.punkte[i]) EXPECT_FALSE(std::isnan(c)) << i;
    }
}

TEST(Fase, Grenzen) {
    // Tube front (r0 1.25, t0 -0.2), dome base K at 0.05.
    const brille::Rohr rohr{{{-0.2f, 1.25f}, {2.5f, 1.25f}}, {0, 0, 0}, {0, -2, 0}, -0.24f, 2.54f, 0.15f};
    struct Fall {
        const char* name;
        V3 kuppel_ort;
        float basis_r;
        float basis_t;
        bool fase;
    };
    const Fall faelle[] = {
        {"Ring 0.25", {0, 0, 0}, 1.0f, 0.05f, true},
        {"Dome 0.49 weg", {0.49f, 0, 0}, 1.0f, 0.05f, true},
        {"Dome 0.5 weg", {0.5f, 0, 0}, 1.0f, 0.05f, false},
        {"Ring 0.04", {0, 0, 0}, 1.21f, -0.2f, false},
        {"Ring 0.6 breiter als 0.45 r0", {0, 0, 0}, 0.65f, -0.2f, false},
        {"Dome aussen, Ring 0.25", {0, 0, 0}, 1.5f, 0.05f, true},
        {"zu steil", {0, 0, 0}, 1.0f, 0.2f, false},
    };
    for (const auto& f : faelle) {
        const brille::Kuppel k{{}, f.kuppel_ort, {0, -1, 0}, f.basis_t, f.basis_r, 0.18f};
        const auto fase = brille::fase_messen(rohr, std::span(&k, 1));
        ASSERT_EQ(fase.has_value(), f.fase) << f.name;
        if (!fase) continue;
        EXPECT_EQ(fase->achse, (V3{0, -1, 0}));
        EXPECT_EQ(fase->r_aussen, 1.25f);
        EXPECT_EQ(fase->t_aussen, -0.2f);
        EXPECT_EQ(fase->r_innen, f.basis_r);
        EXPECT_EQ(fase->t_innen, f.basis_t);
    }
    // Only the first dome near the tube counts, fitting or not.
    const std::vector<brille::Kuppel> zwei{{{}, {0, 0, 0}, {0, -1, 0}, 0.2f, 1.0f, 0.18f},
                                           {{}, {0, 0, 0}, {0, -1, 0}, 0.05f, 1.0f, 0.18f}};
    EXPECT_FALSE(brille::fase_messen(rohr, zwei));
    EXPECT_TRUE(brille::fase_messen(rohr, std::span(zwei).last(1)));
}

}  // namespace
