/*
 * Pins the text helpers byte for byte: float formatting as the messages print it, debug quoting of
 * strings and lists, case folding of ASCII letters only, lossy UTF-8 repair, and strict UTF-8
 * checking that names the offset of the first bad byte.
 */
#include "basis/text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

namespace text_test {

namespace {

TEST(Text, GleitzahlenWieDieMeldungenSieZeigen) {
    // Floats print in the shortest digits that read back the same, never with an exponent, so
    // 1e20f spells out every digit.
    EXPECT_EQ(text::f("{}", 1.0f), "1");
    EXPECT_EQ(text::f("{}", 0.1f), "0.1");
    EXPECT_EQ(text::f("{}", -0.25f), "-0.25");
    EXPECT_EQ(text::f("{}", 1e20f), "100000000000000000000");
    EXPECT_EQ(text::f("{}", 1e-7f), "0.0000001");
    EXPECT_EQ(text::f("{}", 0.1), "0.1");
    // 16777217 has no float, so the literal is already 16777216 before any formatting.
    EXPECT_EQ(text::f("{}", 16777217.0f), "16777216");
    EXPECT_EQ(text::f("{:.2}", 3.14159f), "3.14");
    // A precision counts digits after the point; 2.5 with none gives 2 and the exact 12.25 with
    // one gives 12.2, so exact halves round to even, and a negative value that rounds to zero
    // keeps its sign.
    EXPECT_EQ(text::f("{:.0}", 2.5f), "2");
    EXPECT_EQ(text::f("{:.1}", -0.04f), "-0.0");
    EXPECT_EQ(text::f("{:+.2}", 0.5f), "+0.50");
    EXPECT_EQ(text::f("{:+}", -1.5), "-1.5");
    EXPECT_EQ(text::f("{:6.2}|{:5.1}", 1.0f, 12.25f), "  1.00| 12.2");
    EXPECT_EQ(text::f("{:+} {:08X} {:>5}", 0, 0x9FE3C5A3u, 7), "+0 9FE3C5A3     7");
}

TEST(Text, DebugFormVonTexten) {
    EXPECT_EQ(text::debug("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
    EXPECT_EQ(text::debug("\x01"), "\"\\u{1}\"");
    EXPECT_EQ(text::debug_liste(std::vector<std::string>{"a", "b\""}), "[\"a\", \"b\\\"\"]");
    EXPECT_EQ(text::debug_liste({}), "[]");
}

TEST(Text, GrossKleinOhneFall) {
    EXPECT_TRUE(text::gleich_ohne_fall("ESam.UKX", "esam.ukx"));
    EXPECT_FALSE(text::gleich_ohne_fall("ESam.ukx", "Sam.ukx"));
    EXPECT_FALSE(text::gleich_ohne_fall("\xC3\x84", "\xC3\xA4"));  // only ASCII letters fold
    EXPECT_TRUE(text::endet_ohne_fall("Data\\ESam.ukx", "esam.UKX"));
    EXPECT_EQ(text::klein("AbC.Dds"), "abc.dds");
}

TEST(Text, Utf8Verlustig) {
    auto u = [](std::initializer_list<std::uint8_t> b) {
        std::vector<std::uint8_t> v(b);
        return text::utf8_verlustig(v);
    };
    EXPECT_EQ(u({'a', 0xC3, 0xA4}), "a\xC3\xA4");
    // EF BF BD is the replacement character; the literal is split so that b is not read as part of
    // the hex escape.
    EXPECT_EQ(u({'a', 0xFF, 'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(u({0xE2, 0x82}), "\xEF\xBF\xBD");  // truncated sequence: one replacement
    EXPECT_EQ(u({0xC0, 0xAF}), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
    EXPECT_EQ(u({0xED, 0xA0, 0x80}), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

// The first bad byte is named wherever it lies: in or after runs of ASCII
// long enough to be checked eight bytes at a time, and in a character that
// straddles such a run's end.
TEST(Text, Utf8TextNenntDasErsteFalscheByte) {
    // Seventeen ASCII bytes fill two eight-byte blocks and one more, so a bad byte at offset 17
    // sits just after a checked run.
    const std::string ascii(17, 'a');
    const auto pruefe = [](const std::string& s) {
        return text::utf8_text(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    };
    EXPECT_EQ(pruefe(ascii).value(), ascii);
    EXPECT_EQ(pruefe(ascii + "\xC3\xA4" + ascii).value(), ascii + "\xC3\xA4" + ascii);
    // 7 + 3 + 17 = 27 bytes; the three-byte character occupies offsets 7 to 9 and so straddles the
    // first eight-byte boundary.
    EXPECT_EQ(pruefe(std::string(7, 'a') + "\xE2\x82\xAC" + ascii).value().size(), 27u);
    EXPECT_EQ(pruefe(ascii + "\xFF" + ascii).error(), "ungueltiges UTF-8 ab Byte 17");
    // A cut-off sequence is reported at its first byte, 7, not where the following letter breaks
    // it.
    EXPECT_EQ(pruefe(std::string(7, 'a') + "\xE2\x82" + ascii).error(), "ungueltiges UTF-8 ab Byte 7");
    EXPECT_EQ(pruefe(ascii + "\xC3").error(), "ungueltiges UTF-8 ab Byte 17");
}

}  // namespace

}  // namespace text_test
