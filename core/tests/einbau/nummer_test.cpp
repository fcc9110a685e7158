/*
 * Checks that nummer::nummer puts "v" in front and drops one trailing ".0": "1.10.0" becomes
 * "v1.10", while "2.1" and "3.00" keep their text.
 */
#include "einbau/nummer.hpp"

#include <gtest/gtest.h>

namespace nummer_test {

namespace {

TEST(Nummer, SchneidetEinNachgestelltesNullAb) {
    const std::pair<const char*, const char*> faelle[] = {
        {"1.10.0", "v1.10"}, {"1.0.0", "v1.0"}, {"", "v"}, {"0", "v0"}, {".0", "v"}, {"2.1", "v2.1"}, {"3.00", "v3.00"},
    };
    for (const auto& [version, erwartet] : faelle) EXPECT_EQ(nummer::nummer(version), erwartet) << version;
}

}  // namespace

}  // namespace nummer_test
