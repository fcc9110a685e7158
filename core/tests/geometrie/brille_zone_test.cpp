#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "geometrie/brille.hpp"
#include "kit/netz.hpp"

namespace brille_zone_test {

namespace {

using brille::Netz;
using brille::Verfeinerung;
using vektor::V3;

Verfeinerung teile(const Netz& netz, std::optional<std::vector<std::uint8_t>> zone = std::nullopt,
                   std::span<const V3> normalen = {}, float knick = 179.0f) {
    std::optional<std::span<const std::uint8_t>> z;
    if (zone) z = std::span<const std::uint8_t>(*zone);
    return brille::verfeinere_zone_mit_normalen(netz, knick, brille::uv_mittel, z, normalen);
}

// The regular octahedron, one corner per point (u, v = 0.1·i, 1 - 0.1·i),
// wound outward:
//   0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z
Netz oktaeder() {
    Netz n;
    n.punkte = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (std::uint32_t i = 0; i < 6; ++i) n.ecken.push_back({i, 0.1f * static_cast<float>(i), 1 - 0.1f * static_cast<float>(i)});
    for (const auto& d : std::vector<std::array<std::uint32_t, 3>>{
             {0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}) {
        n.dreiecke.push_back({d, 7});
    }
    return n;
}

// Every index in range, every corner with its parent pair, each new corner
// on the new point of its parents' edge with their mean (u, v), and the
// old points and corners unchanged in front.
void pruefe_gueltig(const Netz& alt, const Verfeinerung& v) {
    const Netz& n = v.netz;
    ASSERT_EQ(v.eltern.size(), n.ecken.size());
    ASSERT_TRUE(std::equal(alt.punkte.begin(), alt.punkte.end(), n.punkte.begin()));
    ASSERT_TRUE(std::equal(alt.ecken.begin(), alt.ecken.end(), n.ecken.begin()));
    for (const auto& d : n.dreiecke) {
        for (std::uint32_t e : d.ecken) ASSERT_LT(e, n.ecken.size());
    }
    for (std::size_t i = 0; i < n.ecken.size(); ++i) {
        ASSERT_LT(n.ecken[i].punkt, n.punkte.size());
        const auto [a, b] = v.eltern[i];
        if (i < alt.ecken.size()) {
            EXPECT_EQ(a, i);
            EXPECT_EQ(b, i);
            continue;
        }
        ASSERT_LT(a, alt.ecken.size());
        ASSERT_LT(b, alt.ecken.size());
        EXPECT_GE(n.ecken[i].punkt, alt.punkte.size());
        EXPECT_EQ(n.ecken[i].u, (alt.ecken[a].u + alt.ecken[b].u) / 2);
        EXPECT_EQ(n.ecken[i].v, (alt.ecken[a].v + alt.ecken[b].v) / 2);
    }
    for (const auto& p : n.punkte) {
        for (float x : p) ASSERT_TRUE(std::isfinite(x));
    }
}

// Closed and consistently wound: every directed point edge once, its reverse
// once. A T-junction leaves an edge without its reverse.
bool geschlossen(const Netz& n) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> kanten;
    for (const auto& d : n.dreiecke) {
        for (int k = 0; k < 3; ++k) ++kanten[{n.ecken[d.ecken[k]].punkt, n.ecken[d.ecken[(k + 1) % 3]].punkt}];
    }
    return std::all_of(kanten.begin(), kanten.end(), [&](const auto& k) {
        const auto r = kanten.find({k.first.second, k.first.first});
        return k.second == 1 && r != kanten.end() && r->second == 1;
    });
}

TEST(Zonenteilung, OhneZoneWirdJedesDreieckVierUndDerSchmetterlingHebtDieMitten) {
    const Netz alt = oktaeder();
    const Verfeinerung v = teile(alt);
    pruefe_gueltig(alt, v);
    EXPECT_EQ(v.netz.dreiecke.size(), 32u);
    EXPECT_EQ(v.netz.punkte.size(), 6u + 12u);
    EXPECT_EQ(v.netz.ecken.size(), 6u + 12u);
    EXPECT_TRUE(geschlossen(v.netz));
    // Edge +x +y: opposite +z and -z cancel, the wings are -y, -x, -y, -x:
    // m + 0/8 - (-2, -2, 0)/16. The first edge of the first triangle gives
    // the first new point; by symmetry every edge is alike.
    EXPECT_EQ(v.netz.punkte[6], (V3{0.625f, 0.625f, 0}));
    for (std::size_t p = 6; p < 18; ++p) {
        std::array<float, 3> betrag{};
        for (int i = 0; i < 3; ++i) betrag[i] = std::fabs(v.netz.punkte[p][i]);
        std::sort(betrag.begin(), betrag.end());
        EXPECT_EQ(betrag, (std::array<float, 3>{0, 0.625f, 0.625f})) << p;
    }
    // Triangle 0 (c0, c1, c2) = (0, 2, 4) with m0 = 6, m1 = 7, m2 = 8.
    const std::vector<std::array<std::uint32_t, 3>> erste = {{0, 6, 8}, {6, 2, 7}, {8, 7, 4}, {6, 7, 8}};
    for (std::size_t t = 0; t < 4; ++t) {
        EXPECT_EQ(v.netz.dreiecke[t].ecken, erste[t]);
        EXPECT_EQ(v.netz.dreiecke[t].material, 7);
    }
    EXPECT_EQ(v.eltern[6], (std::array<std::uint32_t, 2>{0, 2}));
}

TEST(Zonenteilung, RandkantenUndZonengrenzenBekommenDieFlacheMitte) {
    // A single free triangle: its edges have one triangle each.
    Netz frei;
    frei.punkte = {{0, 0, 0}, {2, 0, 0}, {0, 2, 1}};
    frei.ecken = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    frei.dreiecke = {{{0, 1, 2}, 0}};
    const Verfeinerung a = teile(frei);
    pruefe_gueltig(frei, a);
    EXPECT_EQ(a.netz.dreiecke.size(), 4u);
    EXPECT_EQ(std::vector<V3>(a.netz.punkte.begin() + 3, a.netz.punkte.end()),
              (std::vector<V3>{{1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0.5f}}));

    // One zone face of the octahedron: its three edges border the outside,
    // so they are split flat, and each neighbour is split in two. The zone
    // list is shorter than the triangles: the rest count as outside.
    const Netz okt = oktaeder();
    const Verfeinerung b = teile(okt, std::vector<std::uint8_t>{1});
    pruefe_gueltig(okt, b);
    EXPECT_EQ(b.netz.dreiecke.size(), 4u + 3 * 2 + 4);
    EXPECT_TRUE(geschlossen(b.netz));
    EXPECT_EQ(std::vector<V3>(b.netz.punkte.begin() + 6, b.netz.punkte.end()),
              (std::vector<V3>{{0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}));

    // Two faces touching only at +x: the two neighbours between them have
    // two split edges each; the mesh stays closed without T-junctions.
    const Verfeinerung c = teile(okt, std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 1});
    pruefe_gueltig(okt, c);
    EXPECT_TRUE(geschlossen(c.netz));
    EXPECT_EQ(c.netz.punkte.size(), 6u + 6u);
}

// A centre triangle (corners 0, 1, 2) with a flap across each edge: the flap
// on e0 is triangle 1, on e1 triangle 2, on e2 triangle 3, tips at corners
// 3, 4, 5. Putting flaps in the zone splits exactly the centre's edges they
// share, in the centre's corner numbering m_k = 6, 7, ... in edge order.
TEST(Zonenteilung, DieMitteZerfaelltNachDerTafel) {
    kit::NetzBau bau;
    const std::uint32_t p0 = bau.punkt({0, 0, 0}), p1 = bau.punkt({1, 0, 0}), p2 = bau.punkt({0, 1, 0});
    const std::uint32_t f0 = bau.punkt({0.5f, -1, 0}), f1 = bau.punkt({1, 1, 0}), f2 = bau.punkt({-1, 0.5f, 0});
    bau.flaeche(p0, p1, p2, 3);
    bau.flaeche(p1, p0, f0);
    bau.flaeche(p2, p1, f1);
    bau.flaeche(p0, p2, f2);
    const Netz& alt = bau.netz;

    struct Fall {
        const char* name;
        std::vector<std::uint8_t> zone;
        std::vector<std::array<std::uint32_t, 3>> mitte;
    };
    const std::vector<Fall> faelle = {
        {"keine", {0, 0, 0, 0}, {{0, 1, 2}}},
        {"e0", {0, 1, 0, 0}, {{0, 6, 2}, {6, 1, 2}}},
        {"e1", {0, 0, 1, 0}, {{1, 6, 0}, {6, 2, 0}}},
        {"e2", {0, 0, 0, 1}, {{2, 6, 1}, {6, 0, 1}}},
        // Unsplit e0: (c0, c1, m1), (c0, m1, m2), (m2, m1, c2).
        {"e1 e2", {0, 0, 1, 1}, {{0, 1, 6}, {0, 6, 7}, {7, 6, 2}}},
        // Unsplit e1: (c1, c2, m2), (c1, m2, m0), (m0, m2, c0).
        {"e0 e2", {0, 1, 0, 1}, {{1, 2, 7}, {1, 7, 6}, {6, 7, 0}}},
        // Unsplit e2: (c2, c0, m0), (c2, m0, m1), (m1, m0, c1).
        {"e0 e1", {0, 1, 1, 0}, {{2, 0, 6}, {2, 6, 7}, {7, 6, 1}}},
        {"alle", {0, 1, 1, 1}, {{0, 6, 8}, {6, 1, 7}, {8, 7, 2}, {6, 7, 8}}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Verfeinerung v = teile(alt, f.zone);
        pruefe_gueltig(alt, v);
        ASSERT_GE(v.netz.dreiecke.size(), f.mitte.size());
        for (std::size_t t = 0; t < f.mitte.size(); ++t) {
            EXPECT_EQ(v.netz.dreiecke[t].ecken, f.mitte[t]);
            EXPECT_EQ(v.netz.dreiecke[t].material, 3);
        }
        // Each split flap is in the zone and has one neighbour: all its
        // edges are boundary or border edges, so all three are split flat.
        const std::size_t flaps = std::count(f.zone.begin(), f.zone.end(), 1);
        EXPECT_EQ(v.netz.dreiecke.size(), f.mitte.size() + 4 * flaps + (3 - flaps));
    }
}

TEST(Zonenteilung, KnickUndGlatteKante) {
    // Normals 179.5 degrees apart against a crease angle of 179: a crease;
    // 178 apart: smooth, and the butterfly lifts the midpoint.
    for (const auto& [grad, flach] : std::vector<std::pair<float, bool>>{{179.5f, true}, {178.0f, false}}) {
        const auto bau = kit::falte(grad);
        const Verfeinerung v = teile(bau.netz);
        pruefe_gueltig(bau.netz, v);
        // The shared edge (0, 0, 0) - (1, 0, 0) is the first face's third.
        const V3 neu = v.netz.punkte[6];
        EXPECT_EQ(neu == (V3{0.5f, 0, 0}), flach) << grad;
    }
}

TEST(Zonenteilung, GekruemmteMitteUndIhreGrenze) {
    // Two flat faces on the edge (0, 0, 0) - (2, 0, 0), opposite points at
    // y = +1 and -1.
    kit::NetzBau bau;
    const std::uint32_t a = bau.punkt({0, 0, 0}), b = bau.punkt({2, 0, 0});
    const std::uint32_t o0 = bau.punkt({1, 1, 0.5f}), o1 = bau.punkt({1, -1, 0});
    bau.flaeche(a, b, o0);
    bau.flaeche(b, a, o1);
    const Netz& alt = bau.netz;
    const auto mitte = [&](std::vector<V3> normalen) {
        const Verfeinerung v = teile(alt, std::nullopt, normalen);
        pruefe_gueltig(alt, v);
        return v.netz.punkte[4];  // the edge a-b is the first
    };
    const V3 oben{0, 0, 1}, null{0, 0, 0};
    // Normals perpendicular to the edge: the flat midpoint.
    EXPECT_EQ(mitte({oben, oben}), (V3{1, 0, 0}));
    // Leaning apart by (-0.6, 0.8) and (0.6, 0.8): m - (0, 0, -2.4·0.8·2)/8.
    const V3 gebogen = mitte({{-0.6f, 0, 0.8f}, {0.6f, 0, 0.8f}});
    EXPECT_EQ(gebogen[0], 1.0f);
    EXPECT_EQ(gebogen[1], 0.0f);
    EXPECT_FLOAT_EQ(gebogen[2], 0.24f);
    // Normals of length 2 bulge by 0.96: cut back to a sixth of the edge.
    const V3 gekappt = mitte({{-1.2f, 0, 1.6f}, {1.2f, 0, 1.6f}});
    EXPECT_EQ(gekappt[0], 1.0f);
    EXPECT_EQ(gekappt[1], 0.0f);
    EXPECT_FLOAT_EQ(gekappt[2], 2.0f / 6.0f);
    // A zero or missing normal at one end: the butterfly, as without normals.
    const V3 schmetterling = mitte({});
    EXPECT_NE(schmetterling, (V3{1, 0, 0}));
    EXPECT_EQ(mitte({null, oben}), schmetterling);
    EXPECT_EQ(mitte({oben}), schmetterling);
}

TEST(Zonenteilung, NahtBekommtEinenPunktUndZweiEcken) {
    // The square (0,0)-(1,1) as two faces on the diagonal, the second with
    // corners of its own or through the shared ones.
    const auto quadrat = [](bool naht) {
        kit::NetzBau bau;
        const std::uint32_t a = bau.punkt({0, 0, 0}), b = bau.punkt({1, 0, 0}), c = bau.punkt({1, 1, 0}),
                            d = bau.punkt({0, 1, 0});
        bau.flaeche(a, b, c);
        if (naht) {
            bau.flaeche_eigen(a, c, d);
        } else {
            bau.flaeche(a, c, d);
        }
        return bau.netz;
    };
    const Netz ohne = quadrat(false);
    const Verfeinerung geteilt = teile(ohne);
    pruefe_gueltig(ohne, geteilt);
    EXPECT_EQ(geteilt.netz.punkte.size(), 4u + 5u);
    EXPECT_EQ(geteilt.netz.ecken.size(), 4u + 5u);  // the diagonal's corner is shared

    const Netz mit = quadrat(true);
    const Verfeinerung v = teile(mit);
    pruefe_gueltig(mit, v);
    EXPECT_EQ(v.netz.punkte.size(), 4u + 5u);
    EXPECT_EQ(v.netz.ecken.size(), 6u + 6u);  // one diagonal corner per side
    std::vector<std::uint32_t> auf_diagonale;
    for (std::size_t i = 6; i < v.netz.ecken.size(); ++i) {
        if (v.netz.punkte[v.netz.ecken[i].punkt] == V3{0.5f, 0.5f, 0}) auf_diagonale.push_back(static_cast<std::uint32_t>(i));
    }
    ASSERT_EQ(auf_diagonale.size(), 2u);
    EXPECT_EQ(v.netz.ecken[auf_diagonale[0]].punkt, v.netz.ecken[auf_diagonale[1]].punkt);
    EXPECT_NE(v.netz.ecken[auf_diagonale[0]].u, v.netz.ecken[auf_diagonale[1]].u);
}

}  // namespace

}  // namespace brille_zone_test
