#include "basis/zahl.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Zahl, SaettigtUndNanGibtNull) {
    struct Fall {
        const char* warum;
        double wert;
        std::int64_t i32, u8, i16;
    };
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
    EXPECT_EQ(zahl::byte_gerundet(254.5f), 255);
    EXPECT_EQ(zahl::byte_gerundet(-0.4f), 0);
    EXPECT_EQ(zahl::byte_gerundet(kNan), 0);
}

}  // namespace
