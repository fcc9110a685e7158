// Little-endian words at positions: the byte order, and that a word past the
// end, also at a position near the top of 64 bits, is neither read nor
// written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "basis/bytes.hpp"

namespace bytes_test {

namespace {

TEST(Bytes, WorteInDerByteReihenfolge) {
    std::vector<std::uint8_t> b;
    bytes::haenge_u16(b, 0x0201);
    bytes::haenge_u32(b, 0x06050403);
    EXPECT_EQ(b, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bytes::u16_bei(b, 0), 0x0201);
    EXPECT_EQ(bytes::u32_bei(b, 2), 0x06050403u);
    bytes::setze_u16(b, 4, 0xBBAA);
    bytes::setze_u32(b, 0, 0x44332211);
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB}));
}

TEST(Bytes, UeberDasEndeNichts) {
    std::vector<std::uint8_t> b{1, 2, 3, 4, 5};
    const auto alt = b;
    constexpr auto weit = std::numeric_limits<std::uint64_t>::max() - 1;
    for (const std::uint64_t pos : {std::uint64_t{2}, std::uint64_t{5}, std::uint64_t{6}, weit}) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(bytes::u32_bei(b, pos), 0u);
        bytes::setze_u32(b, pos, 0xFFFFFFFF);
    }
    for (const std::uint64_t pos : {std::uint64_t{4}, std::uint64_t{5}, weit}) {
        EXPECT_EQ(bytes::u16_bei(b, pos), 0u);
        bytes::setze_u16(b, pos, 0xFFFF);
    }
    EXPECT_EQ(b, alt);
    EXPECT_EQ(bytes::u32_bei(b, 1), 0x05040302u);
}

}  // namespace

}  // namespace bytes_test
