// The peak-memory helper of the test kit, which the builders' tests use to
// show they stay within the 32-bit program's memory.
#include "kit/speicher.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace speicher_test {

namespace {

TEST(Spitzenspeicher, WaechstMitEinerGrossenAnforderung) {
    const std::uint64_t vorher = kit::spitzenspeicher();
    constexpr std::size_t groesse = 48u << 20;
    {
        const std::unique_ptr<unsigned char[]> block(new unsigned char[groesse]);
        std::memset(block.get(), 1, groesse);  // touched, so it is resident too
        EXPECT_EQ(block[groesse - 1], 1);
    }
    EXPECT_GE(kit::spitzenspeicher(), vorher + groesse / 2);
}

}  // namespace

}  // namespace speicher_test
