#include "geometrie/figur.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace figur_test {

namespace {

using vektor::V3;

std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// The first rows are the round numbers of the field's description; the
// others put the terms it is least obvious about on the slopes of their
// windows (W(1/2) = S(1/2) = 1/2 where a coordinate allows), worked from the
// terms to four places. Terms are numbered in the order they are added.
TEST(Athletisch, BeispielpunkteUngefaehr) {
    struct Fall {
        const char* grund;
        V3 punkt;
        float staerke;
        V3 erwartet;
        float genau = 0.005f;
    };
    const Fall faelle[] = {
        {"origin: only the waist pulls in", {0, 0, 0}, 1.0f, {-0.26f, 0, 0}},
        {"chest front: only the chest term", {0, 4, 44}, 1.0f, {0, 1.12f, 0}},
        {"left shoulder ball", {-20, -2, 50}, 1.0f, {-2.39f, 0.04f, 0.08f}},
        {"right shoulder: x mirrored", {20, -2, 50}, 1.0f, {2.39f, 0.04f, 0.08f}},
        {"beside the leg axis", {12, 3, -20}, 0.3f, {0.18f, 0.37f, 0}},
        // zs = 42.3; sx, sf and W((42 - 40.1) / 3.8) all 1/2: -1.3 / 8.
        {"2 alone: below the chest line", {16, 2.5f, 42}, 1.0f, {0, -0.1625f, 0}, 1e-4f},
        // W((36 - 30) / 12) = sb = 1/2: -0.7 / 4; 5 with sf = 0: 2.6 / 2.
        {"3: the back out, with 5", {0, -2.5f, 36}, 1.0f, {1.3f, -0.175f, 0}, 1e-4f},
        // W((29 - 22) / 14) = sf = 1/2: -0.7 / 4; 5: 2.6 W(-1/12) (1 - 0.75 / 2).
        {"4: the belly in, with 5", {0, 2.5f, 29}, 1.0f, {1.5973f, -0.175f, 0}, 1e-4f},
        // theta = atan2(4, 3): g = 0.5 W(1/2) + 2.2 W(theta / 1.5) W(1/2), along (0.6, 0.8).
        {"7 alone, in front of the arm axis", {41.5f, -2.5f, 51}, 1.0f, {0, 0.3603f, 0.4803f}, 1e-4f},
        // theta = atan2(3, -4): g = 0.5 W(5/17) + 1.8 W((theta - pi) / 1.6) W(1/2), along (-0.8, 0.6).
        {"7 alone, behind the arm axis", {38, -9.5f, 50}, 1.0f, {0, -0.7894f, 0.5921f}, 1e-4f},
        // 7: 0.6 W((theta - pi) / 1.6) W(1/2); 16: 0.55 W(-5.5 / 12); both along (-0.8, 0.6).
        {"7 far out behind, with 16", {50.5f, -9.5f, 50}, 1.0f, {0, -0.405f, 0.3038f}, 1e-4f},
        // 7 has no window open at theta 0 there: 0.55 W(-1/2) along +y.
        {"16 alone", {50, -1.5f, 47}, 1.0f, {0, 0.275f, 0}, 1e-4f},
        // u = W(1/2) W(1/2), sb = 1/2: dz = (0.6 + 0.2) 1.5 u, dy = -0.9 u sb.
        {"8 alone", {17, -2.5f, 60.5f}, 1.0f, {0, -0.1125f, 0.3f}, 1e-4f},
        // f = 0.95 W(1/2) S(1/2) (1 - 0.6 S(1/2)) along (9.5, 9) / |.|; 8: 0.9 W(2/3) W(-1/8).
        {"9, with 8", {9.5f, 7, 62}, 1.0f, {0.1207f, 0.1143f, 0.2164f}, 1e-4f},
        // -1.1 S(1/2) S(1/2) W(1/2); 9: 0.95 W(7/8) S(1/2) along +x.
        {"10, with 9", {9.5f, -2, 65}, 1.0f, {0.0181f, -0.1375f, 0}, 1e-4f},
        // 1.373 from the middle of the front groove: -0.85 W(0.528); 1: 1.1594; 8: dz 0.2083.
        {"11, with 1 and 8", {15.4f, 9.25f, 50.5f}, 1.0f, {0, 0.7718f, 0.2083f}, 1e-4f},
        // 0.6128 from the back groove: 0.6 sb W(0.6128 / 2.4) = 0.5011 in y; 6 and 8 besides.
        {"12, with 6 and 8", {14.5f, -5.5f, 51}, 1.0f, {-0.0911f, 0.1426f, 0.5138f}, 1e-4f},
        // 1.5 from the flank groove: dx -0.55 W(1.5 / 2.8) = -0.2442; 4: -0.6804; 5: 0.0282.
        {"13, with 4 and 5", {12, 6, 20.5f}, 1.0f, {-0.216f, -0.6804f, 0}, 1e-4f},
        // theta = atan2(10, -3): 14 takes 0.55 W(1/2) W(0.53) inward from the 0.3084 of 7, along (-0.287, 0.958).
        {"14 against 7 above the arm axis", {41, -8.5f, 57}, 1.0f, {0, -0.0528f, 0.1761f}, 1e-4f},
    };
    for (const auto& f : faelle) {
        const V3 d = figur::athletisch(f.punkt, f.staerke);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], f.erwartet[i], f.genau) << f.grund << " axis " << i;
    }
}

// Points on the axes the radial terms divide by (arm, legs, neck, the
// shoulder ball's centre) skip those terms; far points stay finite too.
TEST(Athletisch, AufDenAchsenEndlich) {
    const V3 punkte[] = {{30, -5.5f, 47}, {-30, -5.5f, 47}, {10.5f, 0, -10},  {-10.5f, 0, -40},
                         {0, -2, 60},     {19.5f, -2, 50},  {-19.5f, -2, 50}, {1e6f, -3e5f, 2e6f}};
    for (const auto& p : punkte) {
        const V3 d = figur::athletisch(p, 1.0f);
        for (float c : d) EXPECT_TRUE(std::isfinite(c)) << p[0] << " " << p[1] << " " << p[2];
    }
}

// Over a grid across body, arms and legs: mirroring x mirrors dx and keeps
// dy, dz bit for bit; doubling the strength doubles every bit exactly (each
// term carries it as a factor); strength 0 gives zeros. The digest pins the
// bits of every build.
TEST(Athletisch, SpiegelStaerkeUndGleicheBits) {
    std::uint32_t pruefsumme = 2166136261u;
    std::uint32_t bewegt = 0;
    for (int i = 1; i <= 40; ++i) {
        const float x = static_cast<float>(i) * 1.5f;  // hits 10.5, 19.5, 30, 48, 56
        for (float y = -14.5f; y <= 14.5f; y += 1.0f) {
            for (float z = -70.0f; z <= 74.0f; z += 1.5f) {
                const V3 d = figur::athletisch({x, y, z}, 0.3f);
                const V3 m = figur::athletisch({-x, y, z}, 0.3f);
                ASSERT_EQ(bits(m[0]), bits(-d[0])) << x << " " << y << " " << z;
                ASSERT_EQ(bits(m[1]), bits(d[1])) << x << " " << y << " " << z;
                ASSERT_EQ(bits(m[2]), bits(d[2])) << x << " " << y << " " << z;
                const V3 doppelt = figur::athletisch({x, y, z}, 0.6f);
                for (int a = 0; a < 3; ++a) ASSERT_EQ(bits(doppelt[a]), bits(d[a] * 2.0f)) << x << " " << y << " " << z;
                const V3 null = figur::athletisch({x, y, z}, 0.0f);
                ASSERT_TRUE(null[0] == 0 && null[1] == 0 && null[2] == 0) << x << " " << y << " " << z;
                for (float c : d) {
                    ASSERT_TRUE(std::isfinite(c));
                    pruefsumme = (pruefsumme ^ bits(c)) * 16777619u;
                }
                bewegt += d[0] != 0 || d[1] != 0 || d[2] != 0;
            }
        }
    }
    EXPECT_GT(bewegt, 40000u);  // the grid reaches the field, not only its zeros
    EXPECT_EQ(pruefsumme, 0xF9B8265Du) << std::hex << "0x" << pruefsumme;
}

}  // namespace

}  // namespace figur_test
