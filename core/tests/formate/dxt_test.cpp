/*
 * Tests the DXT block codec against hand-computed bytes. A dxt::Block holds a 4 x 4 tile as 16
 * RGBA pixels of four bytes, pixel k at bytes 4k..4k+3. It is packed to and read from 8-byte
 * colour blocks, explicit 4-bit alpha blocks and interpolated alpha blocks. block and pixel
 * convert between a per-pixel function and a Block, and farbe packs one Block's colour half.
 */
#include "formate/dxt.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dxt_test {

namespace {

using Acht = std::vector<std::uint8_t>;
using Pixel = std::array<std::uint8_t, 4>;

dxt::Block block(const std::function<Pixel(int k)>& pixel) {
    dxt::Block b{};
    for (int k = 0; k < 16; ++k) {
        const Pixel p = pixel(k);
        for (int c = 0; c < 4; ++c) b[4 * k + c] = p[c];
    }
    return b;
}

Pixel pixel(const dxt::Block& b, int k) { return {b[4 * k], b[4 * k + 1], b[4 * k + 2], b[4 * k + 3]}; }

Acht farbe(const dxt::Block& b) {
    Acht aus(8);
    dxt::packe_farben(std::span(&b, 1), aus.data(), 8);
    return aus;
}

// True where the column k % 4 plus the row k / 4 is even, so pixel 0 always gets the first of the
// two checkerboard colours.
bool schach(int k) { return (k % 4 + k / 4) % 2 == 0; }

struct FarbFall {
    const char* name;
    dxt::Block px;
    Acht erwartet;
};

TEST(Farbblock, HandGerechneteBloecke) {
    // The output is two little-endian 565 colours, then 2-bit indices with pixel 0 in the lowest
    // bits. In each case the first colour is the larger 16-bit value, so a DXT1 reader stays in
    // four-colour mode; alpha, even 0 or 9, does not change the colour block. In the checkerboards
    // 0x44 gives pixels 0..3 the indices 0, 1, 0, 1, and 0x11 gives the next row 1, 0, 1, 0.
    const FarbFall faelle[] = {
        // (200, 100, 50) quantises to 24/25/6 = 0xC326; one colour, index word 0.
        {"eine Farbe", block([](int) { return Pixel{200, 100, 50, 255}; }), {0x26, 0xC3, 0x26, 0xC3, 0, 0, 0, 0}},
        // The first white pixel is the high end, the first black one the low end.
        {"schwarz-weiss", block([](int k) { return schach(k) ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255}; }),
         {0xFF, 0xFF, 0x00, 0x00, 0x44, 0x11, 0x44, 0x11}},
        // Every pixel has r + g + b = 255: both colours must survive.
        {"rot-gruen", block([](int k) { return schach(k) ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255}; }),
         {0x00, 0xF8, 0xE0, 0x07, 0x44, 0x11, 0x44, 0x11}},
        {"blau-gelb", block([](int k) { return schach(k) ? Pixel{0, 0, 255, 9} : Pixel{255, 255, 0, 200}; }),
         {0xE0, 0xFF, 0x1F, 0x00, 0x11, 0x44, 0x11, 0x44}},
        // Grey steps 0, 85, 170, 255 in every row hit the palette entries 1, 3, 2, 0.
        {"graustufen", block([](int k) { auto g = static_cast<std::uint8_t>(85 * (k % 4)); return Pixel{g, g, g, 0}; }),
         {0xFF, 0xFF, 0x00, 0x00, 0x2D, 0x2D, 0x2D, 0x2D}},
    };
    for (const auto& fall : faelle) EXPECT_EQ(farbe(fall.px), fall.erwartet) << fall.name;
}

// Pure red and pure green are exact in 565, so reading the packed block gives the same pixels
// back.
TEST(Farbblock, ZweiFarbenKommenZurueck) {
    const auto rg = block([](int k) { return schach(k) ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255}; });
    dxt::Block zurueck{};
    dxt::lese_farbe(farbe(rg).data(), true, zurueck);
    EXPECT_EQ(zurueck, rg);
}

TEST(Farbblock, LesenVierUndDreiFarben) {
    // colour0 > colour1: four colours, entries 2 and 3 at thirds.
    const Acht vier{0xFF, 0xFF, 0x00, 0x00, 0x1B, 0, 0, 0};  // pixels 0..3: index 3, 2, 1, 0
    // colour0 = blue <= colour1 = red: DXT1 three-colour mode.
    const Acht drei{0x1F, 0x00, 0x00, 0xF8, 0x1B, 0, 0, 0};
    struct Fall {
        const Acht& b;
        bool dxt1;
        std::array<Pixel, 4> erwartet;
    };
    // For DXT1 with colour0 <= colour1, index 2 is the midpoint rounded down (127) and index 3 is
    // transparent black. Without DXT1, index 2 is two thirds of colour0 plus one third of colour1:
    // (85, 0, 170) for blue and red. Bytes 5..7 are zero, so pixels 4..15 take index 0.
    const Fall faelle[] = {
        {vier, true, {{{85, 85, 85, 255}, {170, 170, 170, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}}},
        {drei, true, {{{0, 0, 0, 0}, {127, 0, 127, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}}}},
        // DXT3 and DXT5 colour blocks never use the three-colour mode.
        {drei, false, {{{170, 0, 85, 255}, {85, 0, 170, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}}}},
    };
    for (const auto& fall : faelle) {
        dxt::Block px{};
        dxt::lese_farbe(fall.b.data(), fall.dxt1, px);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(pixel(px, k), fall.erwartet[k]) << k;
        EXPECT_EQ(pixel(px, 15), fall.erwartet[3]);  // index 0
    }
}

// Each pixel keeps the top four bits of its alpha, pixel 0 in the low nibble, so 0x9C and 0x3F
// give 0x39. Reading repeats the nibble: 9 becomes 153 and 3 becomes 0x33.
TEST(Alphablock, ExplizitNimmtDieOberenVierBits) {
    const auto px = block([](int k) { return Pixel{0, 0, 0, static_cast<std::uint8_t>(k == 0 ? 0x9C : k == 1 ? 0x3F : 0xFF)}; });
    Acht aus(8);
    dxt::packe_alpha_explizit(px, aus.data());
    EXPECT_EQ(aus, (Acht{0x39, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    dxt::Block zurueck{};
    dxt::lese_alpha_explizit(aus.data(), zurueck);
    EXPECT_EQ(zurueck[3], 153);
    EXPECT_EQ(zurueck[7], 0x33);
    EXPECT_EQ(zurueck[63], 255);
}

TEST(Alphablock, InterpoliertHandGerechnet) {
    struct Fall {
        const char* name;
        std::function<std::uint8_t(int)> alpha;
        Acht erwartet;
    };
    // The indices pack 3 bits per pixel from bit 16 on. The indices 1, 0, 7, 5 for pixels 0..3
    // make 1 + 0 + (7 << 6) + (5 << 9) = 0xBC1, the bytes 0xC1 0x0B. Equal endpoints leave every
    // index at 0.
    const Fall faelle[] = {
        {"alle 128", [](int) -> std::uint8_t { return 128; }, {128, 128, 0, 0, 0, 0, 0, 0}},
        // Table 255, 0, 218, 182, 145, 109, 72, 36: 0 -> 1, 255 -> 0, 36 -> 7, 100 -> 5 (109).
        {"0 bis 255", [](int k) -> std::uint8_t { return k == 0 ? 0 : k == 2 ? 36 : k == 3 ? 100 : 255; },
         {255, 0, 0xC1, 0x0B, 0, 0, 0, 0}},
    };
    for (const auto& fall : faelle) {
        const auto px = block([&](int k) { return Pixel{1, 2, 3, fall.alpha(k)}; });
        Acht aus(8);
        dxt::packe_alpha_interpoliert(px, aus.data());
        EXPECT_EQ(aus, fall.erwartet) << fall.name;
    }
}

// With alpha0 > alpha1, six values lie between the two ends. With 10 <= 60, four steps 20..50 lie
// between, and indices 6 and 7 mean 0 and 255. Pixels 8..15 have index 0 and read as alpha0.
TEST(Alphablock, InterpoliertLesenBeideTabellen) {
    struct Fall {
        Acht b;
        std::array<std::uint8_t, 8> erwartet;  // pixels 0..7 carry the indices 0..7
    };
    // Indices 0..7 in the 48 bits: 0b111'110'101'100'011'010'001'000 = 0xFAC688.
    const Fall faelle[] = {
        {{255, 0, 0x88, 0xC6, 0xFA, 0, 0, 0}, {255, 0, 218, 182, 145, 109, 72, 36}},
        {{10, 60, 0x88, 0xC6, 0xFA, 0, 0, 0}, {10, 60, 20, 30, 40, 50, 0, 255}},
    };
    for (const auto& fall : faelle) {
        dxt::Block px{};
        dxt::lese_alpha_interpoliert(fall.b.data(), px);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(px[4 * k + 3], fall.erwartet[k]) << k;
        EXPECT_EQ(px[4 * 15 + 3], fall.erwartet[0]);
    }
}

}  // namespace

}  // namespace dxt_test
