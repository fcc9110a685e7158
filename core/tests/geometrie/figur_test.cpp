#include "geometrie/figur.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using vektor::V3;

std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

TEST(Athletisch, BeispielpunkteUngefaehr) {
    struct Fall {
        const char* grund;
        V3 punkt;
        float staerke;
        V3 erwartet;
    };
    const Fall faelle[] = {
        {"origin: only the waist pulls in", {0, 0, 0}, 1.0f, {-0.26f, 0, 0}},
        {"chest front: only the chest term", {0, 4, 44}, 1.0f, {0, 1.12f, 0}},
        {"left shoulder ball", {-20, -2, 50}, 1.0f, {-2.39f, 0.04f, 0.08f}},
        {"right shoulder: x mirrored", {20, -2, 50}, 1.0f, {2.39f, 0.04f, 0.08f}},
        {"beside the leg axis", {12, 3, -20}, 0.3f, {0.18f, 0.37f, 0}},
    };
    for (const auto& f : faelle) {
        const V3 d = figur::athletisch(f.punkt, f.staerke);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], f.erwartet[i], 0.005f) << f.grund << " axis " << i;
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
