#include "geometrie/geometrie.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using staticmesh::Vektor;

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

}  // namespace
