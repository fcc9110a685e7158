// textur::packe and textur::nach_rgba: the picture walk around the blocks,
// the per-pixel formats, and the format table.
#include <gtest/gtest.h>

#include "formate/textur.hpp"
#include "kit/bytes.hpp"

namespace textur_pixel_test {

namespace {

using textur::Format;
using Bytes = std::vector<std::uint8_t>;

// Builds a w x h picture by calling f once per pixel, rows top to bottom and each row left to
// right. probebild's f draws from a random generator, so this fixed order is what makes the same
// picture come out on every run.
bild::Bild bild_aus(std::uint32_t w, std::uint32_t h, const std::function<bild::Pixel(std::uint32_t, std::uint32_t)>& f) {
    bild::Bild b = bild::Bild::neu(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) b.setze(x, y, f(x, y));
    }
    return b;
}

// Wraps raw bytes as a texture with palette reference 0 and a single mip of w x h whose mark is 0.
// The texture's own sides equal the mip's, so nach_rgba(…, 0) decodes exactly these bytes.
textur::Textur eine_mip(Format f, Bytes daten, std::uint32_t w, std::uint32_t h) {
    return {0, {{std::move(daten), w, h, 0}}, w, h, f};
}

// Blocks of many kinds, so that the endpoint search meets every branch:
// noise, gradients, flat blocks, two colours of equal sum, few colours.
bild::Bild probebild(std::uint32_t w, std::uint32_t h) {
    // Fixed seed for a 32-bit xorshift with shifts 13, 17 and 5. Each call returns the low byte of
    // the new state, so the sequence, and with it every fingerprint below, is the same on every
    // platform.
    std::uint32_t zustand = 12345;
    auto zufall = [&] {
        zustand ^= zustand << 13;
        zustand ^= zustand >> 17;
        zustand ^= zustand << 5;
        return static_cast<std::uint8_t>(zustand);
    };
    return bild_aus(w, h, [&](std::uint32_t x, std::uint32_t y) -> bild::Pixel {
        // Alpha is drawn before the switch, so every pixel advances the generator at least once,
        // whichever case is taken.
        const std::uint8_t a = zufall();
        // The case is chosen per 4 x 4 block: block column plus three times block row, mod 7. For
        // example, pixel (5, 9) gives 1 + 3 * 2 = 7, so case 0, noise.
        switch ((x / 4 + 3 * (y / 4)) % 7) {
            case 0: return {zufall(), zufall(), zufall(), a};
            // Channels wrap through the byte cast. For example, x = 20 gives 16 * 20 = 320, stored
            // as 64.
            case 1: return {static_cast<std::uint8_t>(16 * x), static_cast<std::uint8_t>(9 * y), static_cast<std::uint8_t>(x * y), 200};
            case 2: return {90, 60, 30, 255};
            // Checkerboard of two colours whose channels both sum to 255 (200 + 10 + 45).
            case 3: return (x + y) % 2 ? bild::Pixel{200, 10, 45, a} : bild::Pixel{10, 200, 45, a};
            case 4: return {static_cast<std::uint8_t>(x % 3 * 100), 50, static_cast<std::uint8_t>(y % 2 * 200), 17};
            // Few colours close together: red 128..135, green 64..67, blue fixed.
            case 5: return {static_cast<std::uint8_t>(128 + zufall() % 8), static_cast<std::uint8_t>(64 + zufall() % 4), 32, a};
            default: return {static_cast<std::uint8_t>(255 - 7 * x), static_cast<std::uint8_t>(3 * x + 5 * y), 128, a};
        }
    });
}

// The encoder is defined in single precision: these sums hold for the Linux
// and the Windows build alike, whatever the compiler makes of the code.
TEST(Packe, GleicheBytesInJedemBau) {
    // 64 x 48 is whole blocks (16 x 12). 37 x 29 leaves partial blocks on the right and bottom
    // edges.
    const bild::Bild b = probebild(64, 48), krumm = probebild(37, 29);
    struct Fall {
        const bild::Bild& bild;
        Format format;
        std::uint64_t summe;
    };
    const Fall faelle[] = {
        {b, Format::DXT1, 0x0bfecb2fd4d3368dULL},     {b, Format::DXT3, 0x285f6ff85a1f2d93ULL},
        {b, Format::DXT5, 0x0fa3694fb74a6634ULL},     {krumm, Format::DXT1, 0x5dd2498bf1d1c173ULL},
        {krumm, Format::DXT5, 0xcb36e1844bddc46fULL},
    };
    // On a mismatch, the message prints the format, the width and the actual fingerprint in hex.
    for (const auto& fall : faelle) {
        const Bytes daten = textur::packe(fall.bild, fall.format).value();
        EXPECT_EQ(kit::fingerabdruck(daten), fall.summe) << fall.format.name() << " " << fall.bild.breite << std::hex << " 0x" << kit::fingerabdruck(daten);
    }
}

TEST(Format, NamenUndGroessen) {
    struct Fall {
        Format format;
        const char* name;
        std::optional<std::uint64_t> bytes_5x3;
    };
    // Per-pixel sizes are 15 pixels times bytes per pixel: 15, 30, 45 or 60. DXT rounds 5 x 3 up
    // to 2 x 1 blocks, which gives 16 bytes at 8 per block for DXT1 and 32 at 16 per block for
    // DXT3/DXT5. Formats without a fixed size give no value.
    const Fall faelle[] = {
        {Format::P8, "P8", 15},          {Format::RGBA7, "RGBA7", 30},         {Format::RGB16, "RGB16", 30},
        {Format::DXT1, "DXT1", 16},      {Format::RGB8, "RGB8", 45},           {Format::RGBA8, "RGBA8", 60},
        {Format::NODATA, "NODATA", {}},  {Format::DXT3, "DXT3", 32},           {Format::DXT5, "DXT5", 32},
        {Format::L8, "L8", 15},          {Format::G16, "G16", 30},             {Format::RRRGGGBBB, "RRRGGGBBB", {}},
        {Format::V8U8, "V8U8", 30},      {Format::aus_byte(14), "Format 14", {}},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(fall.format.name(), fall.name);
        EXPECT_EQ(fall.format.bytes(5, 3), fall.bytes_5x3) << fall.name;
    }
    EXPECT_EQ(Format::aus_byte(5), Format::RGBA8);
    // An unknown byte reports Unbekannt as its code but keeps its raw value for byte().
    EXPECT_EQ(Format::aus_byte(200).code(), Format::Unbekannt);
    EXPECT_EQ(Format::aus_byte(200).byte(), 200);
    EXPECT_EQ(Format(Format::DXT1).bytes(0, 0), 8u);  // sides taken as at least 1
    // 0xFFFFFFFF squared times 4 exceeds 64 bits, so the size saturates at the maximum instead of
    // wrapping.
    EXPECT_EQ(Format(Format::RGBA8).bytes(0xFFFFFFFF, 0xFFFFFFFF), std::numeric_limits<std::uint64_t>::max());
}

TEST(Packe, BlockWegUndRaender) {
    // A 2 x 2 picture is one block of its four pixels repeated to the edge:
    // rows W B B B, B W W W, B W W W, B W W W.
    const bild::Bild klein = bild_aus(2, 2, [](std::uint32_t x, std::uint32_t y) {
        return (x + y) % 2 ? bild::Pixel{0, 0, 0, 255} : bild::Pixel{255, 255, 255, 255};
    });
    // Colour 0 is 0xFFFF (white in RGB565) and colour 1 is 0x0000 (black). Then come four index
    // rows, one byte each, 2 bits per pixel, first pixel in the low bits. Row W B B B gives 0 +
    // 1·4 + 1·16 + 1·64 = 0x54, and row B W W W gives 0x01.
    EXPECT_EQ(textur::packe(klein, Format::DXT1).value(), (Bytes{0xFF, 0xFF, 0, 0, 0x54, 0x01, 0x01, 0x01}));
    const bild::Bild fuenf = probebild(5, 5);
    // 5 x 5 needs 2 x 2 blocks: 4 · 8 = 32 bytes for DXT1 and 4 · 16 = 64 for DXT5.
    EXPECT_EQ(textur::packe(fuenf, Format::DXT1).value().size(), 32u);
    EXPECT_EQ(textur::packe(fuenf, Format::DXT5).value().size(), 64u);
    // A zero side gives no blocks, which is an empty result and not an error.
    EXPECT_TRUE(textur::packe(bild::Bild::neu(0, 4), Format::DXT5).value().empty());
}

TEST(Packe, ProPixelFormate) {
    const bild::Bild b = bild_aus(2, 1, [](std::uint32_t x, std::uint32_t) {
        return x ? bild::Pixel{10, 20, 31, 40} : bild::Pixel{255, 255, 254, 0};
    });
    // RGBA8 is stored as B, G, R, A: pixel {255, 255, 254, 0} becomes 254, 255, 255, 0.
    EXPECT_EQ(textur::packe(b, Format::RGBA8).value(), (Bytes{254, 255, 255, 0, 31, 20, 10, 40}));
    // The expected values are the truncated mean of R, G and B: (255 + 255 + 254) / 3 = 254 and
    // (10 + 20 + 31) / 3 = 20.
    EXPECT_EQ(textur::packe(b, Format::L8).value(), (Bytes{254, 20}));
    // Formats without an encoder fail with a message naming the format, unknown bytes included.
    EXPECT_EQ(textur::packe(b, Format::P8).error(), "P8 kann ich noch nicht packen");
    EXPECT_EQ(textur::packe(b, Format::aus_byte(77)).error(), "Format 77 kann ich noch nicht packen");
}

TEST(NachRgba, DxtZurueck) {
    // Every block one colour that RGB565 holds exactly, alpha a multiple of 17.
    const bild::Pixel farben[] = {{255, 0, 0, 0}, {0, 255, 0, 34}, {0, 0, 255, 136}, {255, 255, 255, 255}};
    // Block index x/4 + 2·(y/4) picks one of the four colours. The lower block row covers only
    // rows 4 and 5 of the 6.
    const bild::Bild b = bild_aus(8, 6, [&](std::uint32_t x, std::uint32_t y) { return farben[x / 4 + 2 * (y / 4)]; });
    for (Format f : {Format::DXT1, Format::DXT3, Format::DXT5}) {
        const auto zurueck = textur::nach_rgba(eine_mip(f, textur::packe(b, f).value(), 8, 6), 0).value();
        bild::Bild erwartet = b;
        // DXT1 output here carries no alpha, so every decoded alpha is 255.
        if (f == Format::DXT1) {
            for (std::size_t i = 3; i < erwartet.daten.size(); i += 4) erwartet.daten[i] = 255;
        }
        EXPECT_EQ(zurueck, erwartet) << f.name();
    }
}

TEST(NachRgba, KurzeDatenLassenNullen) {
    // 8 x 4 DXT1 needs two blocks; only the first (opaque white) is there.
    const auto t = eine_mip(Format::DXT1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xAA}, 8, 4);
    const auto b = textur::nach_rgba(t, 0).value();
    EXPECT_EQ(b.hole(3, 3), (bild::Pixel{255, 255, 255, 255}));
    // Pixels of the block that is not there stay all zero, alpha included.
    EXPECT_EQ(b.hole(4, 0), (bild::Pixel{0, 0, 0, 0}));
    EXPECT_EQ(b.hole(7, 3), (bild::Pixel{0, 0, 0, 0}));
    // A 1 x 1 RGB8 mip with surplus bytes; a 2 x 1 one with one pixel's bytes.
    EXPECT_EQ(textur::nach_rgba(eine_mip(Format::RGB8, {1, 2, 3, 4, 5}, 1, 1), 0)->daten, (Bytes{3, 2, 1, 255}));
    // A height of 0 still yields one row of two pixels. The second pixel has no bytes and stays
    // zero.
    EXPECT_EQ(textur::nach_rgba(eine_mip(Format::RGB8, {1, 2, 3, 4}, 2, 0), 0)->daten, (Bytes{3, 2, 1, 255, 0, 0, 0, 0}));
}

TEST(NachRgba, ProPixelFormate) {
    struct Fall {
        Format format;
        Bytes daten;
        bild::Pixel erwartet;
    };
    const Fall faelle[] = {
        {Format::RGBA8, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {Format::L8, {77}, {77, 77, 77, 255}},
        // x = 127/127 = 1, y = 0: red 255, green 127, blue 127.
        {Format::V8U8, {127, 0}, {255, 127, 127, 255}},
        // x = -128/127: below -1, limited to 0; blue from 1 - min(x^2, 1) = 0.
        {Format::V8U8, {0x80, 0}, {0, 127, 127, 255}},
        {Format::V8U8, {0, 0}, {127, 127, 255, 255}},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(textur::nach_rgba(eine_mip(fall.format, fall.daten, 1, 1), 0)->hole(0, 0), fall.erwartet) << fall.format.name();
    }
}

TEST(NachRgba, P8MitPalette) {
    textur::Palette palette(16);
    palette[3] = {9, 8, 7, 6};
    const auto t = eine_mip(Format::P8, {3, 200}, 2, 1);
    const auto b = textur::nach_rgba(t, 0, palette).value();
    EXPECT_EQ(b.hole(0, 0), (bild::Pixel{9, 8, 7, 6}));
    // Index 200 lies beyond the 16 palette entries and comes out magenta, not as an error.
    EXPECT_EQ(b.hole(1, 0), (bild::Pixel{255, 0, 255, 255}));
    // P8 without a palette cannot be decoded.
    EXPECT_FALSE(textur::nach_rgba(t, 0).has_value());
}

TEST(NachRgba, AbgelehntOhneSpeicherHunger) {
    const Format ohne[] = {Format::RGBA7, Format::RGB16, Format::NODATA, Format::G16, Format::RRRGGGBBB, Format::aus_byte(13)};
    // Formats without a decoder are refused, whatever bytes they hold.
    for (Format f : ohne) EXPECT_FALSE(textur::nach_rgba(eine_mip(f, Bytes(8), 1, 1), 0).has_value()) << f.name();
    // The texture has only mip 0, so asking for mip 1 fails.
    EXPECT_FALSE(textur::nach_rgba(eine_mip(Format::DXT1, Bytes(8), 4, 4), 1).has_value());
    // Stored sizes of a corrupt file: refused before any allocation.
    EXPECT_FALSE(textur::nach_rgba(eine_mip(Format::DXT5, Bytes(16), 0xFFFFFFFF, 0xFFFFFFFF), 0).has_value());
    EXPECT_FALSE(textur::nach_rgba(eine_mip(Format::RGBA8, Bytes(16), 8193, 1), 0).has_value());
    // Both mips hold only 16 bytes, yet 8192 passes and 8193 fails. The limit is on the stored
    // side, checked before the data length matters.
    EXPECT_TRUE(textur::nach_rgba(eine_mip(Format::RGBA8, Bytes(16), 8192, 1), 0).has_value());
}

TEST(Mipkette, GroessenUndGrenzen) {
    const bild::Bild b = probebild(256, 64);
    struct Fall {
        std::uint32_t min_seite;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> groessen;
    };
    const Fall faelle[] = {
        {1, {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}}},
        {4, {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}}},
        {256, {{256, 64}}},
    };
    for (const auto& fall : faelle) {
        // The chain halves both sides and ends after the first mip whose smaller side is at most
        // the minimum. With minimum 4, 16 x 4 is the last mip; with 256, the first mip already
        // qualifies (64 ≤ 256).
        const auto mips = textur::mipkette(b, Format::DXT1, fall.min_seite).value();
        ASSERT_EQ(mips.size(), fall.groessen.size()) << fall.min_seite;
        for (std::size_t i = 0; i < mips.size(); ++i) {
            EXPECT_EQ(std::pair(mips[i].breite, mips[i].hoehe), fall.groessen[i]);
            EXPECT_EQ(mips[i].marke, 0u);
            EXPECT_EQ(mips[i].daten.size(), Format(Format::DXT1).bytes(mips[i].breite, mips[i].hoehe));
        }
    }
    // Minimum side 0 still ends, at 1 x 1.
    const auto bis_eins = textur::mipkette(probebild(4, 4), Format::RGBA8, 0).value();
    ASSERT_EQ(bis_eins.size(), 3u);
    EXPECT_EQ(std::pair(bis_eins[2].breite, bis_eins[2].hoehe), std::pair(1u, 1u));
    // A format that packe refuses makes the whole chain fail with the same message.
    EXPECT_EQ(textur::mipkette(b, Format::RGB8, 1).error(), "RGB8 kann ich noch nicht packen");
}

TEST(AusBild, Zweierpotenzen) {
    // 8 x 4 with minimum 0 stops at 2 x 1, whose smaller side is 1: 8 x 4, 4 x 2, 2 x 1.
    const auto t = textur::aus_bild(probebild(8, 4), Format::DXT5, 0).value();
    EXPECT_EQ(t.palette, 0);
    EXPECT_EQ(t.format, Format::DXT5);
    EXPECT_EQ(std::pair(t.usize, t.vsize), std::pair(8u, 4u));
    EXPECT_EQ(t.mips.size(), 3u);
    EXPECT_EQ(textur::aus_bild(probebild(12, 4), Format::DXT5, 1).error(), "12x4 ist keine Zweierpotenz");
    // A zero side counts as not a power of two.
    EXPECT_EQ(textur::aus_bild(bild::Bild::neu(0, 4), Format::DXT5, 1).error(), "0x4 ist keine Zweierpotenz");
}

}  // namespace

}  // namespace textur_pixel_test
