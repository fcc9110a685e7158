/*
 * Checks the float-to-integer conversions: saturating truncation with NaN giving zero, rounding
 * with halves away from zero, and a byte rounding that must match the general rounding at every
 * float near each half and integer up to 256.
 */
#include "basis/zahl.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zahl_test {

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Zahl, SaettigtUndNanGibtNull) {
    struct Fall {
        const char* warum;
        double wert;
        // The expected value for each target type, held as 64-bit so that -2^31 fits.
        std::int64_t i32, u8, i16;
    };
    // 2147483520 is 2^31 - 128, the largest float below 2^31; it still fits an int32, while 2^31
    // itself saturates to the maximum.
    const Fall faelle[] = {
        {"NaN", kNan, 0, 0, 0},
        {"+inf", kInf, 2147483647, 255, 32767},
        {"-inf", -kInf, -2147483648LL, 0, -32768},
        {"truncated toward zero", -2.9, -2, 0, -2},
        {"just below 2^31", 2147483520.0, 2147483520, 255, 32767},
        {"2^31 exactly", 2147483648.0, 2147483647, 255, 32767},
        {"-2^31 exactly", -2147483648.0, -2147483648LL, 0, -32768},
        {"255.9 keeps 255", 255.9, 255, 255, 255},
        {"256 saturates a byte", 256.0, 256, 255, 256},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(zahl::saettigen<std::int32_t>(f.wert), f.i32) << f.warum;
        EXPECT_EQ(zahl::saettigen<std::uint8_t>(f.wert), f.u8) << f.warum;
        EXPECT_EQ(zahl::saettigen<std::int16_t>(f.wert), f.i16) << f.warum;
    }
    EXPECT_EQ(zahl::saettigen<std::int64_t>(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(zahl::saettigen<std::int64_t>(kNan), 0);
}

TEST(Zahl, RundetHalbeVonNullWeg) {
    EXPECT_EQ(zahl::gerundet<std::int32_t>(2.5f), 3);
    EXPECT_EQ(zahl::gerundet<std::int32_t>(-2.5f), -3);
    // 254.5 rounds up to 255, -0.4 clamps to zero and NaN gives zero.
    EXPECT_EQ(zahl::byte_gerundet(254.5f), 255);
    EXPECT_EQ(zahl::byte_gerundet(-0.4f), 0);
    EXPECT_EQ(zahl::byte_gerundet(kNan), 0);
}

// The byte rounding takes no library call; it must agree with the general
// one everywhere, above all at the floats next to every half and every
// integer up to 256, where adding one half could round wrongly.
TEST(Zahl, ByteRundungWieDieAllgemeine) {
    const auto gleich = [](float w) { return zahl::byte_gerundet(w) == zahl::gerundet<std::uint8_t>(w); };
    // 0.49999997f is the float just below one half, where adding 0.5 in float arithmetic would
    // give 1; the infinities, extremes and denormal check the clamping.
    for (float w : {kNan, -kNan, kInf, -kInf, 0.0f, -0.0f, 0.49999997f, 0.5f, 255.49998f, 255.5f, 1e30f, -1e30f,
                    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()}) {
        EXPECT_TRUE(gleich(w)) << w;
    }
    // Every half from -2 to 260; around each, the 300 floats below it, the half itself and the 299
    // above are compared.
    for (int halbe = -4; halbe <= 520; ++halbe) {
        float w = static_cast<float>(halbe) / 2.0f;
        for (int i = 0; i < 300; ++i) w = std::nextafter(w, -kInf);
        for (int i = 0; i < 600; ++i, w = std::nextafter(w, kInf)) ASSERT_TRUE(gleich(w)) << w;
    }
}

}  // namespace

}  // namespace zahl_test
