#include "geometrie/geometrie.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/rest.hpp"
#include "kit/mesh.hpp"

namespace geometrie_test {

namespace {

using geometrie::Ringe;
using staticmesh::StaticMesh;
using staticmesh::Vektor;

StaticMesh mesh(const kit::MeshBau& bau) { return StaticMesh::lese(kit::static_mesh(bau)).value(); }

Vektor schwerpunkt(const Vektor& a, const Vektor& b, const Vektor& c) {
    return vektor::durch(vektor::plus(vektor::plus(a, b), c), 3.0f);
}

float bits(std::uint32_t b) { return std::bit_cast<float>(b); }

staticmesh::Vertex bei(float x, float y, float z) {
    staticmesh::Vertex v;
    v.position = {x, y, z};
    return v;
}

TEST(Flaechenlos, GrenzeBeiZweiHochMinusElf) {
    const std::vector<staticmesh::Vertex> v{bei(0, 0, 0), bei(0.0004f, 0, 0), bei(0, 1, 0), bei(0.0005f, 0, 0)};
    EXPECT_TRUE(geometrie::flaechenlos({0, 1, 2}, v));
    EXPECT_FALSE(geometrie::flaechenlos({0, 3, 2}, v));
    EXPECT_TRUE(geometrie::flaechenlos({2, 0, 0}, v));
}

TEST(PunktAufDreieck, Regionen) {
    const Vektor a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
    struct Fall {
        const char* warum;
        Vektor p, erwartet;
    };
    const Fall faelle[] = {
        {"inside, above the plane: its foot", {1, 1, 3}, {1, 1, 0}},
        {"beyond a", {-1, -2, 0}, a},
        {"beyond b", {6, -1, 1}, b},
        {"beyond c", {-1, 7, 0}, c},
        {"beside ab", {2, -3, 0}, {2, 0, 0}},
        {"beside ac", {-3, 1, 5}, {0, 1, 0}},
        {"beside bc", {3, 3, 0}, {2, 2, 0}},
    };
    for (const auto& f : faelle) EXPECT_EQ(geometrie::punkt_auf_dreieck(f.p, a, b, c), f.erwartet) << f.warum;
}

// Degenerate triangles still give a finite point on the triangle, the nearest
// of its edges' closest points.
TEST(PunktAufDreieck, EntarteteDreieckeGebenKeinNan) {
    const Vektor a{1, 1, 1}, b{3, 1, 1}, m{2, 1, 1};
    const Vektor faelle[][3] = {{a, a, b}, {a, b, b}, {a, b, a}, {a, a, a}, {a, m, b}, {b, a, m}};
    for (const auto& f : faelle) {
        for (const Vektor& p : {Vektor{0, 0, 0}, Vektor{2.5f, 4, -1}, Vektor{5, 1, 1}, Vektor{1, 1, 1}}) {
            const Vektor q = geometrie::punkt_auf_dreieck(p, f[0], f[1], f[2]);
            for (float k : q) EXPECT_TRUE(std::isfinite(k));
            EXPECT_EQ(q[1], 1.0f);
            EXPECT_EQ(q[2], 1.0f);
            EXPECT_GE(q[0], 1.0f);
            EXPECT_LE(q[0], 3.0f);
        }
    }
    // Beyond a on the line through a = b: a itself, not 0/0.
    EXPECT_EQ(geometrie::punkt_auf_dreieck({0, 1, 1}, a, a, b), a);
}

// Beyond about 1.8e19 a squared length overflows: a step's quotient is then
// inf/inf, and so was the edge fallback's. The answer is still the nearest
// edge point, finite, on the edge that holds it.
TEST(PunktAufDreieck, UeberlaufGibtDenNaechstenKantenpunkt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Fall {
        const char* warum;
        Vektor p, a, b, c, erwartet;
    };
    const Fall faelle[] = {
        {"beside ab, every edge longer than 1.8e19", {3e19f, -1e20f, 0}, {0, 0, 0}, {1e20f, 0, 0}, {0, 1e20f, 0},
         {3e19f, 0, 0}},
        // a + (b - a) t in single precision: t = 2/3 rounded, then the
        // cancellation against a leaves 1e38 three steps high.
        {"an edge longer than the float range", {1e38f, -1e38f, 0}, {-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 3e38f, 0},
         {bits(0x7E96769C), 0, 0}},
        {"three corners on a line far out", {5e19f, 3e19f, 0}, {0, 0, 0}, {1e20f, 0, 0}, {2e20f, 0, 0}, {5e19f, 0, 0}},
        // The squared distances to all three edges overflowed, and the first
        // edge won the tie: a, not the nearer c.
        {"a degenerate triangle seen from 1e20", {1e20f, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1e15f, 0, 0}, {1e15f, 0, 0}},
        {"no nearest point for NaN: a corner", {nan, 0, 0}, {1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {1, 2, 3}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(geometrie::punkt_auf_dreieck(f.p, f.a, f.b, f.c), f.erwartet) << f.warum;
    }
}

}  // namespace

namespace {

// Weights by hand on the triangle (0,0,0), (2,0,0), (0,2,0), whose Gram
// determinant is 16.
TEST(Baryzentrisch, GewichteUndGrenzen) {
    const Vektor a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
    struct Fall {
        const char* warum;
        Vektor q;
        std::array<float, 3> erwartet;
    };
    const Fall faelle[] = {
        {"die Ecken", {2, 0, 0}, {0, 1, 0}},
        {"innen", {0.5f, 0.5f, 0}, {0.5f, 0.25f, 0.25f}},
        {"ausserhalb einer Kante: negativ", {2, 2, 0}, {-1, 1, 1}},
        {"ueber der Ebene: ihr naechster Punkt", {0.5f, 0.5f, 7}, {0.5f, 0.25f, 0.25f}},
    };
    for (const auto& f : faelle) EXPECT_EQ(geometrie::baryzentrisch(f.q, a, b, c), f.erwartet) << f.warum;
    // Twice the area 1e-6: its square is the limit, and no weights.
    EXPECT_EQ(geometrie::baryzentrisch(a, a, {1, 0, 0}, {0, 1e-6f, 0}), std::nullopt);
    EXPECT_NE(geometrie::baryzentrisch(a, a, {1, 0, 0}, {0, 2e-6f, 0}), std::nullopt);
    EXPECT_EQ(geometrie::baryzentrisch(a, a, b, b), std::nullopt);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(geometrie::baryzentrisch(a, a, b, {nan, 2, 0}), std::nullopt);
}

TEST(Primitive, QuaderRingeJeAchse) {
    const Vektor c{1, 2, 3}, h{0.5f, 0.25f, 2};
    struct Fall {
        std::size_t achse;
        Ringe erwartet;
    };
    // The corners run (-u, -w), (+u, -w), (+u, +w), (-u, +w) with u, w the
    // axes after the box axis.
    const Fall faelle[] = {
        {0,
         {{{0.5f, 1.75f, 1}, {0.5f, 2.25f, 1}, {0.5f, 2.25f, 5}, {0.5f, 1.75f, 5}},
          {{1.5f, 1.75f, 1}, {1.5f, 2.25f, 1}, {1.5f, 2.25f, 5}, {1.5f, 1.75f, 5}}}},
        {1,
         {{{0.5f, 1.75f, 1}, {0.5f, 1.75f, 5}, {1.5f, 1.75f, 5}, {1.5f, 1.75f, 1}},
          {{0.5f, 2.25f, 1}, {0.5f, 2.25f, 5}, {1.5f, 2.25f, 5}, {1.5f, 2.25f, 1}}}},
        {2,
         {{{0.5f, 1.75f, 1}, {1.5f, 1.75f, 1}, {1.5f, 2.25f, 1}, {0.5f, 2.25f, 1}},
          {{0.5f, 1.75f, 5}, {1.5f, 1.75f, 5}, {1.5f, 2.25f, 5}, {0.5f, 2.25f, 5}}}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(geometrie::quader(c, h, f.achse), f.erwartet) << "axis " << f.achse;
        EXPECT_EQ(geometrie::keil(c, h, f.achse, 1.0f), f.erwartet) << "factor 1 is the box, axis " << f.achse;
    }
}

TEST(Primitive, KeilZiehtDenZweitenRingZurAchse) {
    const Vektor c{1, 2, 3}, h{0.5f, 0.25f, 2};
    const Ringe halb = geometrie::keil(c, h, 0, 0.5f);
    EXPECT_EQ(halb[0], geometrie::quader(c, h, 0)[0]);
    EXPECT_EQ(halb[1], (geometrie::Ring{{1.5f, 1.875f, 2}, {1.5f, 2.125f, 2}, {1.5f, 2.125f, 4}, {1.5f, 1.875f, 4}}));
    const Ringe spitz = geometrie::keil(c, h, 2, 0.0f);
    for (const Vektor& p : spitz[1]) EXPECT_EQ(p, (Vektor{1, 2, 5}));
}

TEST(Primitive, RohrringSechsSeiten) {
    const Ringe r = geometrie::rohrring(1, 2, 3, 4, 2, 6);
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[0].size(), 6u);
    ASSERT_EQ(r[1].size(), 6u);
    EXPECT_EQ(r[0][0], (Vektor{1, 5, 4}));
    // 60 degrees towards +z: (3 + 2 cos, 4 + 2 sin) of 1.0471976 (float) is
    // (4, 4 + sqrt 3) to the float nearest 5.7320508.
    EXPECT_EQ(r[0][1], (Vektor{1, 4.0f, bits(0x40B76CF6)}));
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r[1][i], (Vektor{2, r[0][i][1], r[0][i][2]})) << i;
        EXPECT_NEAR(vektor::laenge(vektor::minus(r[0][i], {1, 3, 4})), 2.0f, 1e-6f) << i;
    }
    EXPECT_GT(r[0][2][2], 4.0f) << "the ring runs from +y towards +z";
    EXPECT_EQ(geometrie::rohrring(1, 2, 3, 4, 2, 0), (Ringe{{}, {}}));
}

// The loft's promises over one commit: old lists in front, one new vertex per
// ring point with the packed zero vectors, indices in range, no degenerate
// triangle, every face normal (P2 - P0) x (P1 - P0) not towards the centroid
// of the ring points, sections and collision in line.
void pruefe_anbau(const StaticMesh& vorher, const StaticMesh& nachher, const Ringe& ringe, std::uint32_t dreiecke) {
    std::vector<Vektor> punkte;
    for (const auto& ring : ringe) punkte.insert(punkte.end(), ring.begin(), ring.end());
    Vektor mitte{0, 0, 0};
    for (const Vektor& p : punkte) mitte = vektor::plus(mitte, p);
    mitte = vektor::durch(mitte, static_cast<float>(punkte.size()));

    ASSERT_EQ(nachher.vertices.size(), vorher.vertices.size() + punkte.size());
    ASSERT_EQ(nachher.indizes.size(), vorher.indizes.size() + 3 * std::size_t{dreiecke});
    EXPECT_TRUE(std::equal(vorher.vertices.begin(), vorher.vertices.end(), nachher.vertices.begin()));
    EXPECT_TRUE(std::equal(vorher.indizes.begin(), vorher.indizes.end(), nachher.indizes.begin()));
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const auto& v = nachher.vertices[vorher.vertices.size() + i];
        EXPECT_EQ(v.position, punkte[i]);
        EXPECT_EQ(v.tangente, 0x00808080u);
        EXPECT_EQ(v.binormale, 0x00808080u);
        EXPECT_EQ(v.normale, 0x00808080u);
    }
    for (std::size_t t = vorher.indizes.size() / 3; t < nachher.indizes.size() / 3; ++t) {
        const std::array<std::uint16_t, 3> d{nachher.indizes[3 * t], nachher.indizes[3 * t + 1],
                                             nachher.indizes[3 * t + 2]};
        for (auto i : d) ASSERT_GE(i, vorher.vertices.size());
        for (auto i : d) ASSERT_LT(i, nachher.vertices.size());
        EXPECT_FALSE(geometrie::flaechenlos(d, nachher.vertices));
        const Vektor &p0 = nachher.vertices[d[0]].position, &p1 = nachher.vertices[d[1]].position,
                     &p2 = nachher.vertices[d[2]].position;
        const Vektor n = vektor::kreuz(vektor::minus(p2, p0), vektor::minus(p1, p0));
        EXPECT_GE(vektor::punkt(n, vektor::minus(schwerpunkt(p0, p1, p2), mitte)), 0.0f) << "triangle " << t;
    }
    EXPECT_EQ(nachher.kollision_gueltig(), true);
    const auto block = rest::lese(nachher.restblock, false, 0).value();
    const auto& s = block.sections.back().bytes;
    EXPECT_EQ(s[14] | s[15] << 8, static_cast<int>(nachher.indizes.size() / 3)) << "the one section covers all";
    const auto wieder = StaticMesh::lese(nachher.schreibe());
    ASSERT_TRUE(wieder.has_value());
    EXPECT_EQ(wieder->indizes, nachher.indizes);
}

TEST(Anbau, ZaehltUndRichtetJedeForm) {
    struct Fall {
        const char* name;
        Ringe ringe;
        std::uint32_t dreiecke;
    };
    Ringe drei = geometrie::rohrring(0, 1, 0, 0, 0.5f, 5);
    drei.push_back(geometrie::rohrring(3, 3, 0, 1, 0.25f, 5)[0]);
    Ringe zwei_gleich = geometrie::quader({0, 0, 0}, {1, 1, 1}, 0);
    zwei_gleich.insert(zwei_gleich.begin() + 1, zwei_gleich[0]);
    const Fall faelle[] = {
        {"box across x: 8 sides, two caps of 2", geometrie::quader({3, 0.5f, 2}, {1, 0.5f, 0.25f}, 0), 12},
        {"box across y", geometrie::quader({-1, 2, 0}, {0.5f, 2, 1}, 1), 12},
        {"box across z", geometrie::quader({0, 0, -4}, {3, 1, 0.5f}, 2), 12},
        {"inside-out box (negative half extents)", geometrie::quader({0, 0, 0}, {-1, 1, -2}, 2), 12},
        {"wedge 0.5", geometrie::keil({0, 0, 0}, {1, 1, 1}, 1, 0.5f), 12},
        // The far ring is one point: its cap and each side's second
        // triangle drop, a pyramid of four sides and the near cap stays.
        {"wedge 0: a pyramid", geometrie::keil({0, 0, 0}, {1, 1, 1}, 0, 0.0f), 6},
        {"tube of 6: 12 sides, caps of 4", geometrie::rohrring(1, 2, 3, 4, 2, 6), 20},
        {"three rings of 5: 20 sides, caps of 3", drei, 26},
        // A zero-length step: its 8 side triangles are degenerate and drop.
        {"box with a repeated ring", zwei_gleich, 12},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const StaticMesh vorher = mesh(kit::quadrat());
        StaticMesh m = vorher;
        const auto gebaut = geometrie::anbau(m, f.ringe);
        ASSERT_TRUE(gebaut.has_value()) << gebaut.error().debug();
        EXPECT_EQ(*gebaut, f.dreiecke);
        pruefe_anbau(vorher, m, f.ringe, *gebaut);
    }
}

TEST(Anbau, Ablehnungen) {
    const auto vier = geometrie::quader({0, 0, 0}, {1, 1, 1}, 0);
    const auto fuenf = geometrie::rohrring(0, 1, 0, 0, 1, 5);
    struct Fall {
        const char* name;
        Ringe ringe;
        std::string text;
    };
    const Fall faelle[] = {
        {"no ring", {}, "Anbau braucht mindestens zwei Ringe"},
        {"one ring", {vier[0]}, "Anbau braucht mindestens zwei Ringe"},
        {"first ring of two points", {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}}},
         "Anbau braucht mindestens zwei Ringe"},
        {"rings of 4 and 5", {vier[0], fuenf[1]}, "alle Ringe brauchen gleich viele Ecken"},
        {"a third ring of 5", {vier[0], vier[1], fuenf[0]}, "alle Ringe brauchen gleich viele Ecken"},
    };
    const StaticMesh vorher = mesh(kit::quadrat());
    for (const auto& f : faelle) {
        StaticMesh m = vorher;
        EXPECT_EQ(geometrie::anbau(m, f.ringe), std::unexpected(staticmesh::MeshFehler::Format{f.text})) << f.name;
        EXPECT_EQ(m, vorher) << f.name;
    }

    // The commit's own refusal comes back as it is.
    auto bau = kit::quadrat();
    while (bau.vertices.size() < 65530) bau.vertices.push_back(kit::ecke(0, 0, 1));
    const StaticMesh voll = mesh(bau);
    StaticMesh m = voll;
    EXPECT_EQ(geometrie::anbau(m, vier),
              std::unexpected(staticmesh::MeshFehler::Format{"65538 Vertices — das u16-Indexformat traegt maximal 65535"}));
    EXPECT_EQ(m, voll);
}

// The square's two triangles (0, 1, 2) and (0, 2, 3) have their centroids at
// (2/3, 1/3) and (1/3, 2/3). The first maps UV = (x, y); vertex 3 gets the
// UV (5, 5), so the second maps differently and shows which one was taken.
TEST(UvAn, NaechsterSchwerpunktGewichteUndGrenzen) {
    auto bau = kit::quadrat();
    bau.vertices[3].u = 5;
    bau.vertices[3].v = 5;
    const StaticMesh m = mesh(bau);
    struct Fall {
        const char* warum;
        Vektor p;
        std::array<float, 2> uv;
    };
    const Fall faelle[] = {
        {"on the diagonal both centroids are equally near: the first triangle", {0.5f, 0.5f, 3}, {0.5f, 0.5f}},
        {"nearer to the second: weights 1/4, 1/4, 1/2", {0.25f, 0.75f, 0}, {2.75f, 2.75f}},
        {"beside the first: extrapolated, w0 = -2", {3, 0.25f, 0}, {3, 0.25f}},
        {"far beside: v clamped", {0.25f, -40, 1}, {0.25f, -16}},
        {"far beyond: u clamped", {40, 0.25f, 0}, {16, 0.25f}},
        {"NaN is never nearer", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 0}},
    };
    for (const auto& f : faelle) EXPECT_EQ(geometrie::uv_an(m, f.p), f.uv) << f.warum;

    auto leer = kit::quadrat();
    leer.indizes.clear();
    leer.drahtgitter.clear();
    leer.knoten.clear();
    leer.flaechen.clear();
    leer.sections = std::vector<kit::MeshSection>{{0, 0, 3, 0, 1}};
    StaticMesh ohne = mesh(leer);
    EXPECT_EQ(geometrie::uv_an(ohne, {0.5f, 0.5f, 0}), (std::array<float, 2>{0, 0}));
    ASSERT_EQ(geometrie::anbau(ohne, geometrie::quader({0, 0, 0}, {1, 1, 1}, 2)), 12u);
    for (std::size_t i = 4; i < ohne.vertices.size(); ++i) {
        EXPECT_EQ(ohne.vertices[i].u, 0.0f);
        EXPECT_EQ(ohne.vertices[i].v, 0.0f);
    }

    // A triangle without area gives its first corner's UV.
    auto strich = kit::quadrat();
    strich.vertices[2] = kit::ecke(0.5f, 0, 0, 7, 8);
    strich.indizes = {1, 0, 2};
    EXPECT_EQ(geometrie::uv_an(mesh(strich), {0, 3, 0}), (std::array<float, 2>{1, 0}));
}

// Digest of a tube lofted onto the sphere: vertex positions and UVs and the
// new triangles, the same bits on every build.
TEST(Anbau, JedeBauartRechnetGleich) {
    StaticMesh m = mesh(kit::kugel(12, 16, {2, 2, 1.5f}));
    const auto alte = m.vertices.size();
    ASSERT_EQ(geometrie::anbau(m, geometrie::rohrring(1.5f, 3, 0.25f, -0.5f, 0.4f, 9)), 32u);
    std::uint32_t pruefsumme = 2166136261u;
    auto mische = [&](std::uint32_t w) { pruefsumme = (pruefsumme ^ w) * 16777619u; };
    for (std::size_t i = alte; i < m.vertices.size(); ++i) {
        const auto& v = m.vertices[i];
        for (float f : {v.position[0], v.position[1], v.position[2], v.u, v.v}) mische(std::bit_cast<std::uint32_t>(f));
    }
    for (auto i : m.indizes) mische(i);
    EXPECT_EQ(pruefsumme, 414821098u);
}

}  // namespace

}  // namespace geometrie_test
