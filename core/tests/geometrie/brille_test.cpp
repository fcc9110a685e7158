#include "geometrie/brille.hpp"

#include <gtest/gtest.h>

namespace brille_test {

namespace {

TEST(Netz, EckpunkteFolgenDenEcken) {
    // Corners 1 and 2 share point 0 (a texture seam); corner 0 names point 1.
    const brille::Netz netz{
        .punkte = {{1, 2, 3}, {4, 5, 6}},
        .ecken = {{.punkt = 1}, {.punkt = 0, .u = 0.5f}, {.punkt = 0, .u = 0.25f}},
        .dreiecke = {},
    };
    const std::vector<std::uint32_t> welche = {2, 0, 1, 0};
    EXPECT_EQ(netz.eckpunkte(welche), (std::vector<vektor::V3>{{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}}));
    EXPECT_TRUE(netz.eckpunkte({}).empty());
}

}  // namespace

}  // namespace brille_test
