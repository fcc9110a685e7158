#include "geometrie/naehe.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "basis/vektor.hpp"
#include "kit/mesh.hpp"

namespace naehe_test {

namespace {

using naehe::Abstand;
using naehe::Dreieck;
using naehe::Flaeche;
using naehe::Zelle;
using staticmesh::Vektor;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<Dreieck> dreiecke(const kit::MeshBau& bau) {
    std::vector<Dreieck> aus;
    for (std::size_t i = 0; i + 2 < bau.indizes.size(); i += 3) {
        aus.push_back({bau.vertices[bau.indizes[i]].position, bau.vertices[bau.indizes[i + 1]].position,
                       bau.vertices[bau.indizes[i + 2]].position});
    }
    return aus;
}

// A closed ellipsoid of 2400 triangles, 80 of them (at the poles) with two
// equal corners.
std::vector<Dreieck> ei() { return dreiecke(kit::kugel(30, 40, {12, 10, 9})); }

std::vector<std::uint32_t> in_zelle(const Flaeche& f, const Zelle& z) {
    std::vector<std::uint32_t> aus;
    f.je_dreieck(z, [&](std::uint32_t t) { aus.push_back(t); });
    return aus;
}

// Points around and inside the ellipsoid, from on the surface to 40 units
// off, fixed by a simple generator.
std::vector<Vektor> proben(std::size_t anzahl) {
    std::vector<Vektor> aus;
    std::uint32_t x = 12345;
    auto zufall = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return static_cast<float>(x & 0xFFFFFF) / 16777216.0f;
    };
    for (std::size_t i = 0; i < anzahl; ++i) {
        const float phi = zufall() * 3.1415927f, lambda = zufall() * 6.2831855f;
        const float weit = i % 4 == 0 ? zufall() * 4.0f : zufall() * 0.4f + 0.8f;
        const float s = vektor::sinus(phi);
        aus.push_back({12 * weit * s * vektor::kosinus(lambda), 10 * weit * s * vektor::sinus(lambda),
                       9 * weit * vektor::kosinus(phi)});
    }
    return aus;
}

bool gleich(const std::optional<Abstand>& a, const std::optional<Abstand>& b) {
    if (!a || !b) return !a && !b;
    return std::bit_cast<std::uint32_t>(a->abstand) == std::bit_cast<std::uint32_t>(b->abstand) &&
           a->normale == b->normale;
}

// Scans every triangle with a finite corner set: the smallest distance and
// the answers of all triangles at exactly that distance (the grid may reach
// any of them first).
struct Scan {
    float abstand = std::numeric_limits<float>::max();
    std::vector<std::optional<Abstand>> antworten;
};
Scan scan(const Flaeche& f, const Vektor& p) {
    Scan s;
    std::vector<float> d(f.dreiecke().size(), kNan);
    for (std::size_t t = 0; t < d.size(); ++t) {
        const Dreieck& e = f.dreiecke()[t];
        bool endlich = true;
        for (const Vektor& c : e) endlich = endlich && std::isfinite(c[0] + c[1] + c[2]);
        if (!endlich) continue;
        d[t] = vektor::laenge(vektor::minus(geometrie::punkt_auf_dreieck(p, e[0], e[1], e[2]), p));
        if (d[t] < s.abstand) s.abstand = d[t];
    }
    for (std::size_t t = 0; t < d.size(); ++t) {
        if (d[t] == s.abstand) s.antworten.push_back(f.antwort(static_cast<std::uint32_t>(t), p));
    }
    return s;
}

// Wherever the nearest triangle lies within ten cell sizes, the grid finds
// it: the same distance, and the answer of one of the triangles at it.
void wie_scan(const Flaeche& f, const std::vector<Vektor>& punkte, std::size_t mindestens_gefunden) {
    std::size_t gefunden = 0;
    for (const Vektor& p : punkte) {
        const auto a = f.abstand(p);
        if (a) {
            EXPECT_TRUE(std::isfinite(a->abstand));
            EXPECT_NEAR(vektor::laenge(a->normale), 1.0f, 1e-6f);
        }
        const Scan s = scan(f, p);
        if (!(s.abstand <= 10 * f.zellgroesse())) continue;
        ++gefunden;
        bool dabei = false;
        for (const auto& b : s.antworten) dabei = dabei || gleich(a, b);
        EXPECT_TRUE(dabei) << "p = (" << p[0] << ", " << p[1] << ", " << p[2] << "), nearest at " << s.abstand;
    }
    EXPECT_GE(gefunden, mindestens_gefunden);
}

TEST(Flaeche, EinDreieck) {
    const Flaeche f = Flaeche::neu({{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}}, 4.0f);
    EXPECT_EQ(f.mitte(), (Vektor{10.0f / 3.0f, 10.0f / 3.0f, 0}));
    struct Fall {
        const char* warum;
        Vektor p;
        std::optional<Abstand> erwartet;
    };
    const Fall faelle[] = {
        {"above: the foot, distance 5", {1, 1, 5}, Abstand{5, {0, 0, 1}}},
        {"below: the centroid lies in the plane, so the winding's normal", {1, 1, -5}, Abstand{-5, {0, 0, 1}}},
        {"beyond the corner (10, 0, 0)", {13, -4, 0}, Abstand{0, {0, 0, 1}}},
        {"25 cells above: out of reach", {1, 1, 100}, std::nullopt},
        {"NaN is never nearer", {kNan, 1, 1}, std::nullopt},
        {"at infinity: the saturated cell is far from all", {kInf, 1, 1}, std::nullopt},
    };
    for (const auto& fall : faelle) EXPECT_TRUE(gleich(f.abstand(fall.p), fall.erwartet)) << fall.warum;
    // Beyond the corner the nearest point is the corner, 5 away.
    const auto ecke = f.abstand({13, -4, 0});
    ASSERT_TRUE(ecke);
    EXPECT_EQ(ecke->naechster, (Vektor{10, 0, 0}));
    EXPECT_EQ(ecke->entfernung, 5.0f);

    EXPECT_FALSE(Flaeche::neu({}, 4.0f).abstand({0, 0, 0}));
    EXPECT_EQ(Flaeche::neu({}, 4.0f).mitte(), (Vektor{0, 0, 0}));
}

// Ties go to the triangle reached first: cells in x, then y, then z order,
// triangles in index order within a cell. Every pair below lies 1.5 from p
// in cells of 4, and each answer tells which one won, as the normals turn
// away from the centroid of all six corners.
TEST(Flaeche, GleichstandGehtAnDenErstenBesuchten) {
    // z = -1, cell (0, 0, -1), and z = 2, cell (0, 0, 0), about (0.5, 0.5, 0.5).
    const Dreieck unten{{{0, 0, -1}, {3, 0, -1}, {0, 3, -1}}};
    const Dreieck oben{{{0, 0, 2}, {3, 0, 2}, {0, 3, 2}}};
    // x = -1, cell (-1, 0, 0).
    const Dreieck links{{{-1, 0, 0}, {-1, 3, 0}, {-1, 0, 3}}};
    // z = 0 and z = 3, both in cell (0, 0, 0), about (0.5, 0.5, 1.5).
    const Dreieck boden{{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}};
    const Dreieck decke{{{0, 0, 3}, {3, 0, 3}, {0, 3, 3}}};
    struct Fall {
        const char* warum;
        std::vector<Dreieck> dreiecke;
        Vektor p;
        Abstand erwartet;
    };
    const Fall faelle[] = {
        {"cell z -1 before z 0, though listed second", {oben, unten}, {0.5f, 0.5f, 0.5f}, {-1.5f, {0, 0, -1}}},
        {"cell x -1 before cell z -1, though listed second", {unten, links}, {0.5f, 0.5f, 0.5f}, {-1.5f, {-1, 0, 0}}},
        {"one cell: the first listed", {boden, decke}, {0.5f, 0.5f, 1.5f}, {-1.5f, {0, 0, -1}}},
        {"one cell: the first listed, swapped", {decke, boden}, {0.5f, 0.5f, 1.5f}, {-1.5f, {0, 0, 1}}},
    };
    for (const auto& f : faelle) {
        EXPECT_TRUE(gleich(Flaeche::neu(f.dreiecke, 4.0f).abstand(f.p), f.erwartet)) << f.warum;
    }
}

TEST(Flaeche, ZellenDerDreiecke) {
    // x from -1 to 7 in cells of 6: floor(-1/6) = -1 to floor(7/6) = 1.
    const Flaeche f = Flaeche::neu({{{{-1, 0.5f, 0.5f}, {7, 1, 1}, {2, 5, 1}}}}, 6.0f);
    for (std::int32_t x = -3; x <= 3; ++x) {
        EXPECT_EQ(in_zelle(f, {x, 0, 0}).size(), x >= -1 && x <= 1 ? 1u : 0u) << x;
        EXPECT_TRUE(in_zelle(f, {x, 1, 0}).empty()) << x;
    }
    EXPECT_EQ(f.zelle_von({-0.0f, -6.0f, 5.99f}), (Zelle{0, -1, 0}));
    EXPECT_EQ(f.zelle_von({kNan, 1e30f, -kInf}), (Zelle{0, 2147483647, -2147483647 - 1}));

    // A triangle with two equal corners is registered, but as the nearest
    // it has no normal.
    const Flaeche strich = Flaeche::neu({{{{0, 0, 0}, {0, 0, 0}, {3, 0, 0}}}}, 4.0f);
    EXPECT_EQ(in_zelle(strich, {0, 0, 0}), (std::vector<std::uint32_t>{0}));
    EXPECT_FALSE(strich.abstand({1, 1, 1}));
}

TEST(Flaeche, WieEinScanUeberAlleDreiecke) {
    const auto punkte = proben(300);
    for (const float zelle : {4.0f, 6.0f}) {
        SCOPED_TRACE(zelle);
        wie_scan(Flaeche::neu(ei(), zelle), punkte, 220);
    }
}

// On a coarse ellipsoid, cells of 0.5 make most triangles span more than 64
// cells: they go to the side list and are merged into each visited cell's
// own list.
TEST(Flaeche, GrosseDreieckeAusDerSeitenliste) {
    const Flaeche f = Flaeche::neu(dreiecke(kit::kugel(6, 8, {12, 10, 9})), 0.5f);
    std::size_t gross = 0;
    for (const Dreieck& d : f.dreiecke()) {
        const Zelle lo = f.zelle_von({std::min({d[0][0], d[1][0], d[2][0]}), std::min({d[0][1], d[1][1], d[2][1]}),
                                      std::min({d[0][2], d[1][2], d[2][2]})});
        const Zelle hi = f.zelle_von({std::max({d[0][0], d[1][0], d[2][0]}), std::max({d[0][1], d[1][1], d[2][1]}),
                                      std::max({d[0][2], d[1][2], d[2][2]})});
        const auto zellen = std::uint64_t(hi.x - lo.x + 1) * std::uint64_t(hi.y - lo.y + 1) * std::uint64_t(hi.z - lo.z + 1);
        gross += zellen > Flaeche::kGrosseBox;
    }
    ASSERT_GT(gross, f.dreiecke().size() / 2) << "the fixture must reach the side list";
    ASSERT_LT(gross, f.dreiecke().size()) << "and the cells' own lists";
    wie_scan(f, proben(150), 40);
}

// Corrupt corners: far finite ones go to the side list, non-finite ones stay
// out of the grid; the surface builds at once and answers as a scan over the
// triangles that can be measured.
TEST(Flaeche, KaputteEckenBleibenDraussen) {
    auto liste = ei();
    liste.push_back({{{0, 0, 0.5f}, {0, 0.3f, 0.5f}, {1e30f, 0, 0.5f}}});
    liste.push_back({{{-2e30f, -3e30f, 1}, {2, 2, 2}, {2e30f, 3e30f, -1e30f}}});
    liste.push_back({{{1, 1, 1}, {kInf, 1, 1}, {1, 2, 1}}});
    liste.push_back({{{1, 1, 1}, {1, kNan, 1}, {1, 2, 1}}});
    const Flaeche f = Flaeche::neu(liste, 4.0f);
    EXPECT_EQ(in_zelle(f, {0, 0, 0}).back(), 2401u) << "the spanning triangles are in every cell they touch";
    auto punkte = proben(150);
    punkte.insert(punkte.end(), {{5e29f, 0.1f, 0.5f}, {1e38f, 0, 0}, {-kInf, 0, 0}, {0, 0.2f, 0.5f}});
    wie_scan(f, punkte, 100);
    // Near the far corner, at saturated cells: the far triangle is nearest,
    // and its normal's length overflows.
    EXPECT_FALSE(f.abstand({5e29f, 0.1f, 0.5f}));
}

// The answers over the samples, the same bits on every build.
TEST(Flaeche, JedeBauartRechnetGleich) {
    const Flaeche f = Flaeche::neu(ei(), 4.0f);
    std::uint32_t pruefsumme = 2166136261u;
    auto mische = [&](float w) { pruefsumme = (pruefsumme ^ std::bit_cast<std::uint32_t>(w)) * 16777619u; };
    for (const Vektor& p : proben(500)) {
        const auto a = f.abstand(p);
        if (!a) {
            mische(kNan);
            continue;
        }
        mische(a->abstand);
        for (float k : a->normale) mische(k);
    }
    EXPECT_EQ(pruefsumme, 2037062174u);
}

}  // namespace

}  // namespace naehe_test
