#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "geometrie/brille.hpp"
#include "kit/netz.hpp"

namespace brille_optik_test {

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

// ---- Shaping ----

// p seen from the z axis: (radius, t, angle).
std::array<float, 3> zylinder(const V3& p) {
    return {std::hypot(p[0], p[1]), p[2], vektor::arkustangens2(p[1], p[0])};
}

TEST(Formen, WandVererben) {
    // p3 --- p2     wall points p0, p1 and p3 (p2 is not); refined
    //  |   / |      everywhere: the new points on p0-p1 and p3-p0 join the
    // p0 --- p1     wall, those on an edge to p2 do not.
    kit::NetzBau bau;
    const auto p0 = bau.punkt({0, 0, 0}), p1 = bau.punkt({1, 0, 0}), p2 = bau.punkt({1, 1, 0}), p3 = bau.punkt({0, 1, 0});
    bau.viereck(p0, p1, p2, p3);
    const auto v = brille::verfeinere_zone_mit_normalen(bau.netz, 179.0f, brille::uv_mittel, std::nullopt, {});
    std::vector<std::uint8_t> wand{1, 1, 0, 1};
    brille::wand_vererben(wand, v.netz, v.eltern);
    ASSERT_EQ(wand.size(), v.netz.punkte.size());
    EXPECT_EQ(std::vector<std::uint8_t>(wand.begin(), wand.begin() + 4), (std::vector<std::uint8_t>{1, 1, 0, 1}));
    for (std::size_t c = 4; c < v.netz.ecken.size(); ++c) {
        const auto [a, b] = v.eltern[c];
        const auto pa = v.netz.ecken[a].punkt, pb = v.netz.ecken[b].punkt;
        const bool an_wand = pa != p2 && pb != p2;
        EXPECT_EQ(wand[v.netz.ecken[c].punkt], an_wand ? 1 : 0) << pa << "-" << pb;
    }

    // A short list counts as no wall beyond it; parents out of range give
    // nothing.
    std::vector<std::uint8_t> kurz{1, 1};
    auto eltern = v.eltern;
    eltern.back() = {999, 0};
    brille::wand_vererben(kurz, v.netz, eltern);
    ASSERT_EQ(kurz.size(), v.netz.punkte.size());
    for (std::size_t c = 4; c < v.netz.ecken.size(); ++c) {
        const auto [a, b] = v.eltern[c];
        const auto pa = v.netz.ecken[a].punkt, pb = v.netz.ecken[b].punkt;
        const bool an_wand = pa <= p1 && pb <= p1 && c + 1 < v.netz.ecken.size();
        EXPECT_EQ(kurz[v.netz.ecken[c].punkt], an_wand ? 1 : 0) << c;
    }
}

TEST(Formen, AufRohrSchnappen) {
    // Profile radius 2 from t 0 to 2 round the z axis (axis stored 3 long).
    const brille::Rohr rohr{{{0, 2}, {2, 2}}, {0, 0, 0}, {0, 0, 3}, -0.04f, 2.04f, 0.15f};
    struct Fall {
        const char* name;
        V3 p;
        std::uint8_t wand;
        bool bewegt;
    };
    const Fall faelle[] = {
        {"auf dem Radius", {2, 0, 1}, 1, false},
        {"1e-5 daneben", {0, 2.0000095f, 1}, 1, false},
        {"0.1 innen", {1.9f * 0.6f, 1.9f * 0.8f, 0.5f}, 1, true},
        // 2.3f - 2 = 0.29999995 against 0.15f · 2 = 0.30000001.
        {"genau 15 % aussen", {2.3f, 0, 1}, 1, true},
        {"mehr als 15 %", {2.31f, 0, 1}, 1, false},
        {"keine Wand", {1.9f, 0, 1}, 0, false},
        {"hinter dem Rohr", {1.9f, 0, 2.05f}, 1, false},
        {"auf der Achse", {0, 0, 1}, 1, false},
        {"NaN", {kNaN, 0, 1}, 1, false},
    };
    std::vector<V3> punkte;
    std::vector<std::uint8_t> wand;
    for (const auto& f : faelle) {
        punkte.push_back(f.p);
        wand.push_back(f.wand);
    }
    // One more point, off the radius, past the wall list.
    punkte.push_back({1.9f, 0, 1});
    const auto vorher = punkte;
    std::uint32_t erwartet = 0;
    for (const auto& f : faelle) erwartet += f.bewegt;
    EXPECT_EQ(brille::auf_rohr_schnappen(punkte, rohr, wand), erwartet);
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const auto& f = faelle[i];
        if (!f.bewegt) {
            EXPECT_TRUE(std::memcmp(&punkte[i], &vorher[i], sizeof(V3)) == 0) << f.name;
            continue;
        }
        // Onto the radius, same t and angle.
        const auto z = zylinder(punkte[i]), z0 = zylinder(vorher[i]);
        EXPECT_NEAR(z[0], 2.0f, 1e-6f) << f.name;
        EXPECT_EQ(z[1], z0[1]) << f.name;
        EXPECT_NEAR(z[2], z0[2], 1e-6f) << f.name;
    }
    EXPECT_EQ(punkte.back(), vorher.back());
    EXPECT_EQ(brille::auf_rohr_schnappen(punkte, brille::Rohr{}, wand), 0u);
}

TEST(Formen, AufKuppelSchnappen) {
    // The dome of K 1 over t 0.05, 0.18 high, round the axis (0, 0, 1); a
    // glow fan (material 1) from the axis out over rim points of different
    // radii, and a housing triangle (material 0).
    const brille::Kuppel kuppel{{}, {0, 0, 0}, {0, 0, 1}, 0.05f, 1.0f, 0.18f};
    struct Fall {
        const char* name;
        float r;
        enum { kappe, rand, bleibt } wohin;
    };
    const Fall faelle[] = {
        {"halb aussen", 0.5f, Fall::kappe},   {"0.85 K auf die Kappe", 0.85f, Fall::kappe},
        {"0.87 K auf den Rand", 0.87f, Fall::rand}, {"1.01 K auf den Rand", 1.01f, Fall::rand},
        {"1.03 K bleibt", 1.03f, Fall::bleibt},
    };
    kit::NetzBau bau;
    const auto achse = bau.punkt({0, 0, 0.3f});
    std::vector<std::uint32_t> rand;
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const float w = kVoll * static_cast<float>(i) / static_cast<float>(std::size(faelle));
        rand.push_back(bau.punkt({faelle[i].r * vektor::kosinus(w), faelle[i].r * vektor::sinus(w), 0.1f}));
    }
    for (std::size_t i = 0; i < rand.size(); ++i) bau.flaeche(achse, rand[i], rand[(i + 1) % rand.size()], 1);
    // No glow, and glow reaching beyond 1.6 K: neither is lens.
    const auto aussen = bau.punkt({0.5f, 0.5f, 0.5f}), weit = bau.punkt({1.7f, 0, 0.1f});
    bau.flaeche(aussen, rand[0], rand[1], 0);
    const auto weit_innen = bau.punkt({0.3f, -0.3f, 0.1f});
    bau.flaeche(weit, weit_innen, rand[2], 1);
    auto netz = bau.netz;
    EXPECT_EQ(brille::auf_kuppel_schnappen(netz, kuppel, kLeuchten), 5u);

    // On the axis: the apex.
    EXPECT_EQ(netz.punkte[achse], (V3{0, 0, kuppel.kappe_t(0)}));
    EXPECT_NEAR(netz.punkte[achse][2], 0.05f - 0.18f, 1e-6f);
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const auto& f = faelle[i];
        const auto z = zylinder(netz.punkte[rand[i]]), z0 = zylinder(bau.netz.punkte[rand[i]]);
        EXPECT_NEAR(z[2], z0[2], 1e-6f) << f.name;
        switch (f.wohin) {
            case Fall::kappe:
                EXPECT_NEAR(z[0], f.r, 1e-6f) << f.name;
                EXPECT_NEAR(z[1], kuppel.kappe_t(f.r), 1e-6f) << f.name;
                EXPECT_LT(z[1], 0.05f) << f.name;
                break;
            case Fall::rand:
                EXPECT_NEAR(z[0], 1.0f, 1e-6f) << f.name;
                EXPECT_NEAR(z[1], 0.05f, 1e-6f) << f.name;
                break;
            case Fall::bleibt:
                EXPECT_EQ(netz.punkte[rand[i]], bau.netz.punkte[rand[i]]) << f.name;
                break;
        }
    }
    for (const auto p : {aussen, weit, weit_innen}) EXPECT_EQ(netz.punkte[p], bau.netz.punkte[p]) << p;

    // On the cap already: nothing is written.
    EXPECT_EQ(brille::auf_kuppel_schnappen(netz, kuppel, kLeuchten), 0u);
}

TEST(Formen, AufFaseSchnappen) {
    // Outer circle 1.25 at t -0.2, inner 1 at 0.05, round the z axis:
    // C = 0.3 · 0.25 + 0.03, the band r 0.985 .. 1.26875, t -0.305 .. 0.155.
    const brille::Fase fase{{0, 0, 0}, {0, 0, 1}, 1.25f, -0.2f, 1.0f, 0.05f};
    struct Fall {
        const char* name;
        V3 p;
        std::optional<std::array<float, 2>> ziel;  // radius, t
        std::uint8_t ausgenommen = 0;
    };
    const Fall faelle[] = {
        {"2 % vom Aussenkreis", {0, 1.226f, -0.1f}, std::array{1.25f, -0.2f}},
        {"1.5 % vom Innenkreis", {1.015f * 0.6f, 1.015f * 0.8f, 0.0f}, std::array{1.0f, 0.05f}},
        {"dazwischen auf den Kegel", {1.1f, 0, 0.1f}, std::array{1.1f, fase.t_bei(1.1f)}},
        {"ausgenommen", {1.1f, 0, 0.1f}, std::nullopt, 1},
        {"zu weit aussen", {1.27f, 0, -0.2f}, std::nullopt},
        {"zu weit hinten", {1.1f, 0, 0.16f}, std::nullopt},
        {"NaN", {kNaN, 0, 0}, std::nullopt},
    };
    std::vector<V3> punkte;
    std::vector<std::uint8_t> ausnahme;
    for (const auto& f : faelle) {
        punkte.push_back(f.p);
        ausnahme.push_back(f.ausgenommen);
    }
    // Past the exclusion list a point is not excluded.
    punkte.push_back({1.1f, 0, 0.1f});
    const auto vorher = punkte;
    EXPECT_EQ(brille::auf_fase_schnappen(punkte, fase, ausnahme), 4u);
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const auto& f = faelle[i];
        if (!f.ziel) {
            EXPECT_TRUE(std::memcmp(&punkte[i], &vorher[i], sizeof(V3)) == 0) << f.name;
            continue;
        }
        const auto z = zylinder(punkte[i]), z0 = zylinder(vorher[i]);
        EXPECT_NEAR(z[0], (*f.ziel)[0], 1e-6f) << f.name;
        EXPECT_NEAR(z[1], (*f.ziel)[1], 1e-6f) << f.name;
        EXPECT_NEAR(z[2], z0[2], 1e-6f) << f.name;
    }
    EXPECT_EQ(punkte.back(), punkte[2]);
    // On the cone: nothing to write.
    EXPECT_EQ(brille::auf_fase_schnappen(punkte, fase, ausnahme), 0u);
}

TEST(Formen, RundeQuerschnitte) {
    // Round the z axis from t -1 to 2, slices 0.2 long, radii up to 2.
    struct Fall {
        const char* name;
        std::vector<std::array<float, 2>> punkte;  // radius, t
        std::vector<float> danach;                 // radius after
    };
    const Fall faelle[] = {
        // Sorted radii 0.66 0.68 0.7 0.72 0.73 0.75: index 3.
        {"sechs in einer Scheibe", {{0.72f, 0.25f}, {0.66f, 0.35f}, {0.75f, 0.25f}, {0.7f, 0.35f}, {0.68f, 0.25f}, {0.73f, 0.35f}},
         {0.72f, 0.72f, 0.72f, 0.72f, 0.72f, 0.72f}},
        {"nur fuenf", {{0.72f, 0.25f}, {0.66f, 0.35f}, {0.75f, 0.25f}, {0.7f, 0.35f}, {0.68f, 0.25f}},
         {0.72f, 0.66f, 0.75f, 0.7f, 0.68f}},
        // Two groups 0.2 apart in one slice, each at its own median; four in
        // the next slice stay.
        {"zwei Gruppen und vier",
         {{1.0f, 0.02f}, {1.02f, 0.02f}, {1.04f, 0.02f}, {1.06f, 0.02f}, {1.08f, 0.02f},
          {1.28f, 0.08f}, {1.3f, 0.08f}, {1.32f, 0.08f}, {1.34f, 0.08f}, {1.36f, 0.08f}, {1.38f, 0.08f},
          {1.0f, 0.25f}, {1.1f, 0.25f}, {1.2f, 0.25f}, {1.3f, 0.25f}},
         {1.04f, 1.04f, 1.04f, 1.04f, 1.04f, 1.34f, 1.34f, 1.34f, 1.34f, 1.34f, 1.34f, 1.0f, 1.1f, 1.2f, 1.3f}},
        // Out of range or masked: no candidates, so the five left move nothing.
        {"ausserhalb",
         {{0.72f, 0.25f}, {0.66f, 0.35f}, {0.75f, 0.25f}, {0.7f, 0.35f}, {0.68f, 0.25f}, {0.7f, -1.1f}, {0.7f, 2.1f},
          {2.1f, 0.3f}, {0.0005f, 0.3f}},
         {0.72f, 0.66f, 0.75f, 0.7f, 0.68f, 0.7f, 0.7f, 2.1f, 0.0005f}},
    };
    for (const auto& f : faelle) {
        std::vector<V3> punkte;
        for (std::size_t i = 0; i < f.punkte.size(); ++i) {
            const float w = 0.7f * static_cast<float>(i);
            const auto [r, t] = f.punkte[i];
            punkte.push_back({r * vektor::kosinus(w), r * vektor::sinus(w), t});
        }
        const auto vorher = punkte;
        std::vector<std::uint8_t> maske(punkte.size(), 1);
        std::uint32_t erwartet = 0;
        for (std::size_t i = 0; i < f.punkte.size(); ++i) erwartet += f.danach[i] != f.punkte[i][0];
        EXPECT_EQ(brille::runde_querschnitte(punkte, {0, 0, 0}, {0, 0, 2}, 2.0f, -1.0f, 2.0f, 0.2f, 0.12f, maske),
                  erwartet)
            << f.name;
        for (std::size_t i = 0; i < punkte.size(); ++i) {
            const auto z = zylinder(punkte[i]), z0 = zylinder(vorher[i]);
            if (f.danach[i] == f.punkte[i][0]) {
                EXPECT_EQ(punkte[i], vorher[i]) << f.name << " " << i;
                continue;
            }
            EXPECT_NEAR(z[0], f.danach[i], 1e-6f) << f.name << " " << i;
            EXPECT_EQ(z[1], z0[1]) << f.name << " " << i;
            EXPECT_NEAR(z[2], z0[2], 1e-6f) << f.name << " " << i;
        }
    }

    // A mask of 0 takes a point out; so does the end of the mask.
    const auto& sechs = faelle[0].punkte;
    std::vector<V3> punkte;
    for (std::size_t i = 0; i < sechs.size(); ++i) {
        punkte.push_back({sechs[i][0] * vektor::kosinus(0.7f * static_cast<float>(i)),
                          sechs[i][0] * vektor::sinus(0.7f * static_cast<float>(i)), sechs[i][1]});
    }
    const auto vorher = punkte;
    const std::vector<std::uint8_t> maske{1, 1, 0, 1, 1, 1};
    EXPECT_EQ(brille::runde_querschnitte(punkte, {0, 0, 0}, {0, 0, 1}, 2.0f, -1.0f, 2.0f, 0.2f, 0.12f, maske), 0u);
    EXPECT_EQ(brille::runde_querschnitte(punkte, {0, 0, 0}, {0, 0, 1}, 2.0f, -1.0f, 2.0f, 0.2f, 0.12f,
                                         std::span(maske).first(5)),
              0u);
    EXPECT_EQ(punkte, vorher);
}

}  // namespace

}  // namespace brille_optik_test
