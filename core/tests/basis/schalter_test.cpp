#include "basis/schalter.hpp"

#include <gtest/gtest.h>

#include "kit/umgebung.hpp"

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

}  // namespace
