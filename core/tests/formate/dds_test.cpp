/*
 * Exercises dds::lese, which turns a 128-byte DDS header plus pixel data into a textur::Textur,
 * and the two writers: dds::schreibe builds a fresh header, while dds::schreibe_wie copies a
 * template's header and rewrites only some fields. kopf builds headers whose unread words carry a
 * recognisable pattern, and mit_daten appends pixel bytes after them. kette builds a texture with
 * a full or partial mip chain. The writer tests read their output back with dds::lese and expect
 * the same texture, so the reader and the writers must agree on every field they touch.
 */
#include "formate/dds.hpp"

#include <gtest/gtest.h>

#include "kit/bytes.hpp"

namespace dds_test {

namespace {

using textur::Format;
using kit::Bytes;

// Little-endian word at pos. The fourth byte is widened to 32 bits before its shift by 24, since a
// byte promoted to int and shifted that far could overflow the int.
std::uint32_t u32_bei(const Bytes& d, std::size_t pos) {
    return d[pos] | (d[pos + 1] << 8) | (d[pos + 2] << 16) | (std::uint32_t{d[pos + 3]} << 24);
}

// The defaults describe a 256 x 128 DXT1 header whose pixel format sets only the FourCC flag 0x4
// and which has no mip count. Cases change single fields with designated initialisers.
struct Kopf {
    std::uint32_t breite = 256;
    std::uint32_t hoehe = 128;
    std::uint32_t mips = 0;
    std::uint32_t pf_flags = 0x4;
    std::string fourcc = "DXT1";  // four bytes
    std::uint32_t bits = 0;
};

// A header as older writers leave it: only what the reader looks at is set,
// the rest carries a pattern that a template copy must keep.
Bytes kopf(const Kopf& k) {
    kit::Schreiber s;
    // Offsets: magic 0, size 4, flags 8, height 12, width 16, linear size 20, depth 24, mip count
    // 28. Height comes before width.
    s.text("DDS ").u32(124).u32(0x1007).u32(k.hoehe).u32(k.breite).u32(0).u32(0).u32(k.mips);
    // Eleven reserved words at offsets 32 to 75, numbered from 0xA0 upward, so a copied template
    // shows whether they survived.
    for (std::uint32_t i = 0; i < 11; ++i) s.u32(0xA0 + i);
    // The pixel format starts at offset 76: its size, flags at 80, FourCC at 84 and bit count at
    // 88, then four masks at 92 to 104 set to 1..4. The caps follow at 108.
    s.u32(32).u32(k.pf_flags).text(k.fourcc).u32(k.bits).u32(1).u32(2).u32(3).u32(4).u32(0x1000);
    // Four more words bring the header to 128 bytes; a header one byte shorter is read as no DDS
    // file.
    s.u32(0xC2).u32(0xC3).u32(0xC4).u32(0xC5);
    return s.fertig();
}

// Byte i is i * 7 truncated to 8 bits, so the pixel bytes start 0, 7, 14, which shows where the
// first level's data were taken from.
Bytes mit_daten(Bytes kopf, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) kopf.push_back(static_cast<std::uint8_t>(i * 7));
    return kopf;
}

// Bytes of a DXT1 chain from 256 x 128 down to 1 x 1: 16384 + 4096 + 1024 +
// 256 + 64 + 16 + 8 + 8 + 8.
constexpr std::size_t kDxt1Kette = 21864;

// The number of levels read is the header's mip count, with 0 counting as 1. It is cut at the 1 x
// 1 level and at the last level the data hold whole. For DXT5 at 256 x 128 the levels take 32768,
// 8192 and 2048 bytes, so 1024 bytes of the third level leave two levels.
TEST(DdsLese, StufenNurSoweitDatenDa) {
    struct Fall {
        const char* name;
        Kopf k;
        std::size_t daten;
        std::size_t stufen;
    };
    const Fall faelle[] = {
        {"Mipzahl 0", {.mips = 0}, kDxt1Kette, 1},
        {"Mipzahl 9", {.mips = 9}, kDxt1Kette, 9},
        {"Mipzahl 12 endet bei 1x1", {.mips = 12}, kDxt1Kette + 100, 9},
        {"Mipzahl 9, eine Stufe fehlt", {.mips = 9}, kDxt1Kette - 8, 8},
        // 16384 + 4096 bytes, then half of the third level.
        {"DXT5 bricht in Stufe 3 ab", {.mips = 9, .fourcc = "DXT5"}, 32768 + 8192 + 1024, 2},
    };
    for (const auto& fall : faelle) {
        const auto t = dds::lese(mit_daten(kopf(fall.k), fall.daten));
        ASSERT_TRUE(t.has_value()) << fall.name << ": " << t.error();
        ASSERT_EQ(t->mips.size(), fall.stufen) << fall.name;
        EXPECT_EQ(t->usize, 256u);
        EXPECT_EQ(t->vsize, 128u);
        EXPECT_EQ(t->palette, 0);
        const auto& letzte = t->mips.back();
        const std::size_t n = fall.stufen - 1;
        // After n halvings each side is clamped to 1. With nine levels n is 8, so the width is 256
        // >> 8 = 1 and the height 128 >> 8 = 0, which reads as 1.
        EXPECT_EQ(letzte.breite, std::max<std::uint32_t>(256u >> n, 1)) << fall.name;
        EXPECT_EQ(letzte.hoehe, std::max<std::uint32_t>(128u >> n, 1)) << fall.name;
        // A level is kept only with all of its bytes, so the last level's size equals what
        // format.bytes gives for its dimensions.
        EXPECT_EQ(letzte.daten.size(), *t->format.bytes(letzte.breite, letzte.hoehe)) << fall.name;
    }
    const auto t = dds::lese(mit_daten(kopf({}), kDxt1Kette)).value();
    EXPECT_EQ(t.format, Format::DXT1);
    EXPECT_EQ(t.mips[0].daten.size(), 16384u);
    EXPECT_EQ(t.mips[0].daten[1], 7);  // the pixel data start at 128
}

TEST(DdsLese, FormateUndNullGroessen) {
    struct Fall {
        Kopf k;
        Format format;
    };
    const Fall faelle[] = {
        {{.fourcc = "DXT3"}, Format::DXT3},
        {{.fourcc = "DXT5"}, Format::DXT5},
        // No FourCC flag: 32-bit data whatever the FourCC field holds.
        {{.pf_flags = 0x41, .fourcc = "DXT1", .bits = 32}, Format::RGBA8},
    };
    // 1 << 17 = 131072 bytes are exactly the first level of a 256 x 128 RGBA8 picture, and more
    // than the block formats need.
    for (const auto& fall : faelle) EXPECT_EQ(dds::lese(mit_daten(kopf(fall.k), 1 << 17)).value().format, fall.format);
    // Width and height 0 read as 1.
    const auto t = dds::lese(mit_daten(kopf({.breite = 0, .hoehe = 0, .pf_flags = 0x41, .bits = 32}), 4)).value();
    // Four bytes hold the single 1 x 1 RGBA8 pixel, so exactly one level is read.
    EXPECT_EQ(std::pair(t.usize, t.vsize), std::pair(1u, 1u));
    EXPECT_EQ(t.mips.size(), 1u);
}

TEST(DdsLese, Fehler) {
    struct Fall {
        const char* name;
        Bytes daten;
        std::string text;
    };
    Bytes falsche_magie = mit_daten(kopf({}), 64);
    // Index 3 is the space of the magic "DDS ".
    falsche_magie[3] = 'X';
    Bytes kurz = kopf({});
    // One byte short of the 128-byte header.
    kurz.pop_back();
    // A DXT1 first level of 256 x 128 takes 16384 bytes, so 16383 bytes give no image data.
    const Fall faelle[] = {
        {"kurz", kurz, "keine DDS-Datei"},
        {"Magie", falsche_magie, "keine DDS-Datei"},
        {"24 Bit", kopf({.pf_flags = 0x40, .bits = 24}), "24 Bit pro Pixel kann ich nicht lesen"},
        {"ATI2", kopf({.fourcc = "ATI2"}), "unbekanntes FourCC ATI2"},
        // Bytes that are not printable text show as the stored word in hex.
        {"kaputtes FourCC", kopf({.fourcc = "DX\xFF" "1"}), "unbekanntes FourCC 0x31FF5844"},
        {"Formatnummer", kopf({.fourcc = std::string("q\0\0\0", 4)}), "unbekanntes FourCC 0x00000071"},
        {"Steuerzeichen", kopf({.fourcc = "DX\nT"}), "unbekanntes FourCC 0x540A5844"},
        {"DXT2", kopf({.fourcc = "DXT2"}), "unbekanntes FourCC DXT2"},
        {"ohne Daten", mit_daten(kopf({}), 16383), "keine Bilddaten"},
        // Sizes of a corrupt header: checked against the data in 64 bits.
        {"riesig", mit_daten(kopf({.breite = 0xFFFFFFFF, .hoehe = 0xFFFFFFFF, .mips = 40, .fourcc = "DXT5"}), 64),
         "keine Bilddaten"},
        {"riesig RGBA", mit_daten(kopf({.breite = 0xFFFFFFFF, .hoehe = 0xFFFFFFFF, .pf_flags = 0, .bits = 32}), 64),
         "keine Bilddaten"},
    };
    for (const auto& fall : faelle) EXPECT_EQ(dds::lese(fall.daten).error(), fall.text) << fall.name;
}

// Level i is (w >> i) x (h >> i), each side clamped to 1. Byte j of level i is j + i, so the
// levels differ from each other and a swapped or shifted level fails the comparison.
textur::Textur kette(Format f, std::uint32_t w, std::uint32_t h, std::size_t mips) {
    textur::Textur t{0, {}, w, h, f};
    for (std::size_t i = 0; i < mips; ++i) {
        const std::uint32_t mw = std::max<std::uint32_t>(w >> i, 1), mh = std::max<std::uint32_t>(h >> i, 1);
        Bytes daten(*f.bytes(mw, mh));
        for (std::size_t j = 0; j < daten.size(); ++j) daten[j] = static_cast<std::uint8_t>(j + i);
        t.mips.push_back({std::move(daten), mw, mh, 0});
    }
    return t;
}

TEST(DdsSchreibe, KopfFelder) {
    struct Fall {
        textur::Textur t;
        std::uint32_t flags, mips, caps, linear, pf_flags, fourcc, bits;
    };
    // The flags are 0x1007 plus 0x80000, and 0x20000 is added only with more than one level; only
    // then is the mip count written and the caps extended from 0x1000 to 0x401008. The linear size
    // is the first level's byte count. DXT1 512 x 256 is 128 x 64 blocks of 8 bytes = 65536, DXT5
    // 8 x 8 is 4 blocks of 16 = 64, and RGBA8 4 x 2 is 8 pixels of 4 = 32.
    const Fall faelle[] = {
        {kette(Format::DXT1, 512, 256, 1), 0x81007, 0, 0x1000, 65536, 0x4, u32_bei(Bytes{'D', 'X', 'T', '1'}, 0), 0},
        {kette(Format::DXT1, 512, 256, 10), 0xA1007, 10, 0x401008, 65536, 0x4, u32_bei(Bytes{'D', 'X', 'T', '1'}, 0), 0},
        {kette(Format::DXT5, 8, 8, 4), 0xA1007, 4, 0x401008, 64, 0x4, u32_bei(Bytes{'D', 'X', 'T', '5'}, 0), 0},
        {kette(Format::RGBA8, 4, 2, 1), 0x81007, 0, 0x1000, 32, 0x41, 0, 32},
    };
    for (const auto& fall : faelle) {
        const Bytes d = dds::schreibe(fall.t).value();
        const std::string name = fall.t.format.name() + " " + std::to_string(fall.t.mips.size());
        // The magic "DDS " read as a little-endian word.
        EXPECT_EQ(u32_bei(d, 0), 0x20534444u);
        EXPECT_EQ(u32_bei(d, 4), 124u);
        EXPECT_EQ(u32_bei(d, 8), fall.flags) << name;
        EXPECT_EQ(u32_bei(d, 12), fall.t.vsize);
        EXPECT_EQ(u32_bei(d, 16), fall.t.usize);
        EXPECT_EQ(u32_bei(d, 20), fall.linear) << name;
        EXPECT_EQ(u32_bei(d, 28), fall.mips) << name;
        EXPECT_EQ(u32_bei(d, 76), 32u);
        EXPECT_EQ(u32_bei(d, 80), fall.pf_flags) << name;
        EXPECT_EQ(u32_bei(d, 84), fall.fourcc) << name;
        EXPECT_EQ(u32_bei(d, 88), fall.bits) << name;
        EXPECT_EQ(u32_bei(d, 108), fall.caps) << name;
        const bool rgba = fall.t.format == Format::RGBA8;
        // Only the red mask at 92 and the alpha mask at 104 are checked; the block formats leave
        // the masks 0.
        EXPECT_EQ(u32_bei(d, 92), rgba ? 0x00FF0000u : 0u);
        EXPECT_EQ(u32_bei(d, 104), rgba ? 0xFF000000u : 0u);
        // Written files read back as the same texture.
        EXPECT_EQ(dds::lese(d).value(), fall.t) << name;
    }
}

TEST(DdsSchreibe, FormateOhneDds) {
    struct Fall {
        Format format;
        std::string text;
    };
    const Fall faelle[] = {
        {Format::NODATA, "NODATA kenne ich nicht"},
        {Format::RRRGGGBBB, "RRRGGGBBB kenne ich nicht"},
        {Format::aus_byte(14), "Format 14 kenne ich nicht"},
        {Format::L8, "L8 kann ich nicht als DDS schreiben"},
        {Format::P8, "P8 kann ich nicht als DDS schreiben"},
    };
    const Bytes vorlage = mit_daten(kopf({}), 16384);
    for (const auto& fall : faelle) {
        // One 4 x 4 level of 16 bytes. The error comes from the format alone, and schreibe_wie
        // gives the same text even though its template is usable.
        const textur::Textur t{0, {{Bytes(16), 4, 4, 0}}, 4, 4, fall.format};
        EXPECT_EQ(dds::schreibe(t).error(), fall.text);
        EXPECT_EQ(dds::schreibe_wie(vorlage, t).error(), fall.text);
    }
}

// The template is DXT1 with nine levels. Writing a one-level 64 x 32 DXT5 texture keeps every
// other header byte, including the pattern words and the masks 1..4. Only height, width, linear
// size, mip count and FourCC change. 64 x 32 DXT5 is 16 x 8 blocks of 16 bytes = 2048 bytes.
TEST(DdsSchreibeWie, BehaeltDieVorlage) {
    const Bytes vorlage = mit_daten(kopf({.mips = 9}), kDxt1Kette);
    const textur::Textur t = kette(Format::DXT5, 64, 32, 1);
    const Bytes d = dds::schreibe_wie(vorlage, t).value();
    ASSERT_EQ(d.size(), 128u + 2048u);
    Bytes erwartet(vorlage.begin(), vorlage.begin() + 128);
    // Writes v little-endian into the expected header at pos.
    auto setze = [&](std::size_t pos, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) erwartet[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    setze(12, 32);
    setze(16, 64);
    setze(20, 2048);
    // The mip count is 0 for a single level, though the template said 9.
    setze(28, 0);
    erwartet[84 + 3] = '5';  // the FourCC changes, the flags become 0x4 (they were)
    erwartet.insert(erwartet.end(), t.mips[0].daten.begin(), t.mips[0].daten.end());
    EXPECT_EQ(d, erwartet);
    EXPECT_EQ(dds::lese(d).value(), t);
}

TEST(DdsSchreibeWie, MipFlaggenUndCaps) {
    // A template whose flags say mip count and whose caps say chain, its
    // pixel-format flags odd; same FourCC, so those flags stay.
    Bytes vorlage = mit_daten(kopf({.pf_flags = 0x5}), 16384);
    // Byte 10 holds bits 16..23 of the flags word, so 0x02 there sets 0x20000.
    vorlage[8 + 2] = 0x02;           // flags |= 0x20000
    // Byte 109 already holds 0x10 from caps 0x1000; bytes 108 and 110 add 0x8 and 0x400000.
    vorlage[108 + 1] |= 0x10;        // caps 0x1000 | 0x401008
    vorlage[108] = 0x08;
    vorlage[108 + 2] = 0x40;
    struct Fall {
        std::size_t mips;
        std::uint32_t flags, caps;
    };
    // One level clears the template's 0x20000 flag and its chain caps, while three levels keep
    // them. The pixel-format flags 0x5 come through unchanged because the FourCC stays DXT1.
    for (const Fall fall : {Fall{1, 0x1007, 0x1000}, Fall{3, 0x21007, 0x401008}}) {
        const Bytes d = dds::schreibe_wie(vorlage, kette(Format::DXT1, 16, 16, fall.mips)).value();
        EXPECT_EQ(u32_bei(d, 8), fall.flags) << fall.mips;
        EXPECT_EQ(u32_bei(d, 108), fall.caps) << fall.mips;
        EXPECT_EQ(u32_bei(d, 80), 0x5u);
    }
    // Old flags without the caps bits: with a chain the caps bits are added.
    const Bytes flach = mit_daten(kopf({}), 16384);
    EXPECT_EQ(u32_bei(dds::schreibe_wie(flach, kette(Format::DXT1, 16, 16, 2)).value(), 108), 0x401008u);
}

// A 127-byte template is no header, and a DXT1 template is not used for an RGBA8 texture. In both
// cases the result equals a fresh schreibe.
TEST(DdsSchreibeWie, OhneVorlageNeuerKopf) {
    const textur::Textur dxt = kette(Format::DXT1, 16, 16, 2), rgba = kette(Format::RGBA8, 4, 4, 1);
    const Bytes vorlage = mit_daten(kopf({}), 16384);
    EXPECT_EQ(dds::schreibe_wie(Bytes(vorlage.begin(), vorlage.begin() + 127), dxt).value(), dds::schreibe(dxt).value());
    EXPECT_EQ(dds::schreibe_wie(vorlage, rgba).value(), dds::schreibe(rgba).value());
}

}  // namespace

}  // namespace dds_test
