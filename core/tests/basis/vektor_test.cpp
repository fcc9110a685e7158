/*
 * Checks the float trigonometry kernels against libm's double results rounded to float, allowing
 * at most one unit in the last place over dense sweeps, and pins edge cases and exact result bits
 * that every build must reproduce. ulp_abstand turns float bit patterns into integers ordered like
 * the floats, so their difference counts representable steps.
 */
#include "basis/vektor.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vektor_test {

namespace {

// Positive floats keep their bits; a negative one maps to 0x80000000 minus its bits, so -0.0f and
// +0.0f both map to 0 and larger negative magnitudes go further below zero. 64-bit arithmetic
// keeps the difference from overflowing.
std::int64_t ulp_abstand(float a, float b) {
    auto ordnung = [](float f) {
        const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(f));
        return bits & 0x80000000 ? 0x80000000 - bits : bits;
    };
    return std::llabs(ordnung(a) - ordnung(b));
}

TEST(Arkuskosinus, HoechstensEinUlpNebenDemGenauenWert) {
    std::int64_t schlimmster = 0;
    // Takes every 331st bit pattern from +0 up to 0x3F800000, the pattern of 1.0f, and tests each
    // with both signs, covering the domain from -1 to 1.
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
    // The ends are pinned to these floats; at 0 and -1 they lie one float step below the pi/2 and
    // pi that arkustangens2 returns further down.
    EXPECT_EQ(vektor::arkuskosinus(0.0f), 1.5707962513f);
    EXPECT_EQ(vektor::arkuskosinus(-1.0f), 3.1415925026f);
    // Just outside the domain, and for NaN, the result is NaN.
    EXPECT_TRUE(std::isnan(vektor::arkuskosinus(1.0000001f)));
    EXPECT_TRUE(std::isnan(vektor::arkuskosinus(std::numeric_limits<float>::quiet_NaN())));
    // Fixed bits: every build must produce exactly these.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::arkuskosinus(0.3f)), 0x3FA20FAFu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::arkuskosinus(-0.7f)), 0x4016280Au);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::arkuskosinus(0.999f)), 0x3D37315Au);
}

// The double-precision kernels round once to float: against libm's double
// results they may differ only where the exact value lies next to a float
// rounding boundary.
TEST(Trigonometrie, HoechstensEinUlpNebenDemGenauenWert) {
    std::int64_t schlimmster = 0;
    std::uint32_t zaehler = 0;
    // About 80 / 0.000731, some 109000 points; the count check makes sure the float loop really
    // ran that far despite accumulated rounding.
    for (float x = -40.0f; x < 40.0f; x += 0.000731f) {
        const double d = x;
        schlimmster = std::max(schlimmster, ulp_abstand(vektor::sinus(x), static_cast<float>(std::sin(d))));
        schlimmster = std::max(schlimmster, ulp_abstand(vektor::kosinus(x), static_cast<float>(std::cos(d))));
        schlimmster = std::max(schlimmster, ulp_abstand(vektor::arkustangens(x), static_cast<float>(std::atan(d))));
        // y spans roughly -17.8 to 11.8 while x changes sign, so atan2 is sampled in all four
        // quadrants.
        const float y = x * 0.37f - 3.0f;
        schlimmster =
            std::max(schlimmster, ulp_abstand(vektor::arkustangens2(y, x), static_cast<float>(std::atan2(y, d))));
        ++zaehler;
    }
    EXPECT_GT(zaehler, 100000u);
    EXPECT_LE(schlimmster, 1);
}

TEST(Trigonometrie, SonderwerteUndFesteBits) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(vektor::sinus(0.0f), 0.0f);
    EXPECT_EQ(vektor::kosinus(0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(vektor::sinus(inf)));
    EXPECT_TRUE(std::isnan(vektor::kosinus(nan)));
    // On the negative x axis the sign of a zero y picks +pi or -pi; on the positive axis a
    // negative zero y gives a negative zero.
    EXPECT_EQ(vektor::arkustangens2(0.0f, -1.0f), 3.14159274f);
    EXPECT_EQ(vektor::arkustangens2(-0.0f, -1.0f), -3.14159274f);
    EXPECT_TRUE(std::signbit(vektor::arkustangens2(-0.0f, 1.0f)));
    EXPECT_EQ(vektor::arkustangens2(1.0f, 0.0f), 1.57079637f);
    // Infinite arguments give exact angles: 3pi/4 for (inf, -inf), and negative zero for a finite
    // negative y over +inf.
    EXPECT_EQ(vektor::arkustangens2(inf, -inf), 2.3561945f);
    EXPECT_EQ(vektor::arkustangens2(-2.0f, inf), -0.0f);
    EXPECT_TRUE(std::isnan(vektor::arkustangens2(nan, 1.0f)));
    EXPECT_EQ(vektor::arkustangens(inf), 1.57079637f);
    // Fixed bits: every build must produce exactly these.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::sinus(1.0f)), 0x3F576AA4u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::kosinus(2.5f)), 0xBF4D17BFu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vektor::arkustangens2(0.3f, -0.7f)), 0x402F261Bu);
}

}  // namespace

}  // namespace vektor_test
