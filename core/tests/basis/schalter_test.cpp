#include "basis/schalter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/umgebung.hpp"

namespace schalter_test {

namespace {

TEST(Schalter, TextNurWennGesetztUndGueltig) {
    {
        const kit::Umgebung u("KV_SCHALTER_PROBE", std::nullopt);
        EXPECT_FALSE(schalter::text("KV_SCHALTER_PROBE"));
    }
    for (const char* wert : {" 0.2", "abc", "gr\xC3\xBC\xC3\x9F"}) {
        const kit::Umgebung u("KV_SCHALTER_PROBE", wert);
        EXPECT_EQ(schalter::text("KV_SCHALTER_PROBE"), wert);
    }
#ifndef _WIN32
    const kit::Umgebung u("KV_SCHALTER_PROBE", "ab\xFF");
    EXPECT_FALSE(schalter::text("KV_SCHALTER_PROBE"));
#endif
}

TEST(Schalter, ZahlNurAusReinenZiffern) {
    struct Fall {
        std::optional<std::string> wert;
        std::uint32_t erwartet;
    };
    const Fall faelle[] = {
        {std::nullopt, 7},      // unset: the default
        {"0", 0},               // zero is a value, not "unset"
        {"+12", 12},            // one leading plus
        {"0042", 42},           // leading zeros
        {"4294967295", 4294967295u},
        {"4294967296", 7},      // one past the range
        {"99999999999999999999999", 7},
        {"-1", 7},              // no sign but plus
        {"++1", 7},
        {"+", 7},
        {"12a", 7},             // trailing letter
        {" 12", 7},             // no blanks
        {"12 ", 7},
    };
    for (const auto& f : faelle) {
        const kit::Umgebung u("KV_SCHALTER_PROBE", f.wert);
        EXPECT_EQ(schalter::zahl("KV_SCHALTER_PROBE", 7), f.erwartet) << f.wert.value_or("(nicht gesetzt)");
        EXPECT_EQ(schalter::gesetzt("KV_SCHALTER_PROBE"), f.wert.has_value());
    }
}

TEST(Schalter, KommazahlNurEndlichUndGanz) {
    struct Fall {
        std::optional<std::string> wert;
        float erwartet;
    };
    const Fall faelle[] = {
        {std::nullopt, 0.16f},
        {"0", 0.0f},
        {"-1", -1.0f},
        {"0.3", 0.3f},
        {"+2.5", 2.5f},
        {"2e-1", 0.2f},
        {".5", 0.5f},
        {"nan", 0.16f},    // a NaN width would pass every "0 or below" test
        {"-inf", 0.16f},
        {"infinity", 0.16f},
        {"1e99", 0.16f},   // beyond the float range
        {"abc", 0.16f},
        {" 0.2", 0.16f},   // no blanks
        {"0.2 ", 0.16f},
        {"0,2", 0.16f},
        {"+-1", 0.16f},
        {"++1", 0.16f},
        {"+", 0.16f},
        {"", 0.16f},
        {"0x10", 0.16f},
    };
    for (const auto& f : faelle) {
        const kit::Umgebung u("KV_SCHALTER_PROBE", f.wert);
        EXPECT_EQ(schalter::kommazahl("KV_SCHALTER_PROBE", 0.16f), f.erwartet) << f.wert.value_or("(nicht gesetzt)");
    }
}

// The number lists of the box and point switches: pieces trimmed, a piece
// that is not one number dropped, infinities and NaN kept as numbers.
TEST(Schalter, KommazahlenStueckFuerStueck) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Fall {
        std::optional<std::string> wert;
        std::vector<float> erwartet;
    };
    const Fall faelle[] = {
        {std::nullopt, {}},
        {"", {}},
        {" 1 ,\t-2.5, +3 ", {1, -2.5f, 3}},
        {"-inf,+INF,infinity", {-inf, inf, inf}},
        {"1,,x,2 3,1e99,++1,0x10,4", {1, 4}},  // empty, word, two numbers, out of range, two signs, hex
        {"1,2,", {1, 2}},
    };
    for (const auto& f : faelle) {
        const kit::Umgebung u("KV_SCHALTER_PROBE", f.wert);
        EXPECT_EQ(schalter::kommazahlen("KV_SCHALTER_PROBE"), f.erwartet) << f.wert.value_or("(nicht gesetzt)");
    }
    const kit::Umgebung u("KV_SCHALTER_PROBE", "nan, 1");
    const auto z = schalter::kommazahlen("KV_SCHALTER_PROBE");
    ASSERT_EQ(z.size(), 2u);
    EXPECT_TRUE(std::isnan(z[0]));
}

}  // namespace

}  // namespace schalter_test
