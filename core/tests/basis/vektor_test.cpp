#include "basis/vektor.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

std::int64_t ulp_abstand(float a, float b) {
    auto ordnung = [](float f) {
        const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(f));
        return bits & 0x80000000 ? 0x80000000 - bits : bits;
    };
    return std::llabs(ordnung(a) - ordnung(b));
}

TEST(Arkuskosinus, HoechstensEinUlpNebenDemGenauenWert) {
    std::int64_t schlimmster = 0;
    for (std::uint32_t bits = 0; bits <= 0x3F800000u; bits += 331) {
        for (const float x : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
            const auto genau = static_cast<float>(std::acos(static_cast<double>(x)));
            schlimmster = std::max(schlimmster, ulp_abstand(vektor::arkuskosinus(x), genau));
        }
    }
    EXPECT_LE(schlimmster, 1);
}

TEST(Arkuskosinus, RaenderUndFesteBits) {
    EXPECT_EQ(vektor::arkuskosinus(1.0f), 0.0f);
    EXPECT_EQ(vektor::arkuskosinus(0.0f), 1.5707962513f);
    EXPECT_EQ(vektor::arkuskosinus(-1.0f), 3.1415925026f);
    EXPECT_TRUE(std::isnan(vektor::arkuskosinus(1.0000001f)));
    EXPECT_TRUE(std::isnan(vektor::arkuskosinus(std::numeric_limits<float>::quiet_NaN())));
    // Fixed bits: every build must produce exactly these.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::arkuskosinus(0.3f)), 0x3FA20FAFu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::arkuskosinus(-0.7f)), 0x4016280Au);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::arkuskosinus(0.999f)), 0x3D37315Au);
}

}  // namespace
