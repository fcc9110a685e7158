#include "geometrie/relief.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "basis/zahl.hpp"

namespace relief_test {

namespace {

using relief::Hoehenkarte;

using Pixel = std::array<std::uint8_t, 3>;

std::vector<std::uint8_t> rgba(const std::vector<Pixel>& pixel) {
    std::vector<std::uint8_t> aus;
    for (const auto& p : pixel) aus.insert(aus.end(), {p[0], p[1], p[2], 255});
    return aus;
}

// The band the map keeps, from heights solved elsewhere.
std::vector<float> band(const std::vector<float>& h0, std::uint32_t b, std::uint32_t z, std::uint32_t grob,
                        std::uint32_t fein) {
    std::vector<float> h1 = relief::glaetten(h0, b, z, fein);
    const std::vector<float> h2 = relief::glaetten(h1, b, z, grob);
    for (std::size_t i = 0; i < h1.size(); ++i) h1[i] -= h2[i];
    return h1;
}

// A round bump of height 6 and radius 5 texels at (cx, cy), as a normal map:
// n = (-dh/dx, -dh/dy, 1) normalised, rows running down the texture.
std::vector<std::uint8_t> beulenkarte(std::uint32_t b, std::uint32_t z, float cx, float cy) {
    std::vector<Pixel> pixel;
    for (std::uint32_t y = 0; y < z; ++y) {
        for (std::uint32_t x = 0; x < b; ++x) {
            const float dx = static_cast<float>(x) - cx;
            const float dy = static_cast<float>(y) - cy;
            const float s = 1.0f - (dx * dx + dy * dy) / 25.0f;
            // h = 6 s², so dh/dx = 24 s · (-2 dx / 25).
            const float hx = s > 0 ? 24.0f * s * (-2.0f * dx / 25.0f) : 0.0f;
            const float hy = s > 0 ? 24.0f * s * (-2.0f * dy / 25.0f) : 0.0f;
            const float l = std::sqrt(hx * hx + hy * hy + 1.0f);
            auto byte = [](float n) { return zahl::byte_gerundet((n + 1.0f) * 0.5f * 255.0f); };
            pixel.push_back({byte(-hx / l), byte(-hy / l), byte(1.0f / l)});
        }
    }
    return rgba(pixel);
}

TEST(Glaetten, LaufendeSummenVonHand) {
    struct Fall {
        const char* grund;
        std::vector<float> werte;
        std::uint32_t breite, zeilen, radius;
        std::vector<float> erwartet;
    };
    // A row of 1 to 6, radius 1: the first pass gives 1.5 2 3 4 5 5.5 (two
    // samples at each end), the second the same windows over those.
    const std::vector<float> reihe = {1, 2, 3, 4, 5, 6};
    const std::vector<float> reihe_glatt = {1.75f, 6.5f / 3.0f, 3, 4, 14.5f / 3.0f, 5.25f};
    std::vector<float> fuenf(25);
    for (int i = 0; i < 25; ++i) fuenf[i] = static_cast<float>(i);
    const Fall faelle[] = {
        {"a row", reihe, 6, 1, 1, reihe_glatt},
        {"a column", reihe, 1, 6, 1, reihe_glatt},
        // Radius 10 on 5 x 5: the first pass gives each row its mean 5r + 2,
        // the second every value the mean of all 25, exactly 12.
        {"5 x 5, radius beyond the map", fuenf, 5, 5, 10, std::vector<float>(25, 12.0f)},
        // A running sum would lose the 1 beside 1e8.
        {"radius 0 copies", {1e8f, 1, -3, 0.25f}, 2, 2, 0, {1e8f, 1, -3, 0.25f}},
        {"values not matching the size", {1, 2, 3}, 2, 2, 1, {}},
        {"empty", {}, 0, 5, 3, {}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(relief::glaetten(f.werte, f.breite, f.zeilen, f.radius), f.erwartet) << f.grund;
    }
}

TEST(Loese, KleineUndFalscheGroessen) {
    struct Fall {
        std::uint32_t breite, zeilen;
        std::size_t werte;
        std::size_t erwartet;
    };
    const Fall faelle[] = {{4, 9, 36, 36}, {9, 4, 36, 36}, {1, 1, 1, 1}, {0, 7, 0, 0}, {9, 9, 80, 0}};
    for (const auto& f : faelle) {
        const std::vector<float> g(f.werte, 1.5f);
        const auto h = relief::loese(g, g, f.breite, f.zeilen);
        EXPECT_EQ(h, std::vector<float>(f.erwartet, 0.0f)) << f.breite << " x " << f.zeilen;
    }
}

// Slopes from a known field h: gx = h(x + 1) - h(x), gy = h(y + 1) - h(y).
// A ramp has no curvature and solves to exact zeros (the border holds 0);
// a bump of height 10 comes back as a bump on the same spot, taller for the
// doubled coarse levels.
TEST(Loese, FindetDieHoeheZuDenNeigungen) {
    constexpr std::uint32_t kS = 33;
    const std::vector<float> rampe(kS * kS, 0.75f);
    EXPECT_EQ(relief::loese(rampe, rampe, kS, kS), std::vector<float>(kS * kS, 0.0f));

    std::vector<float> h(kS * kS, 0.0f);
    for (std::uint32_t y = 0; y < kS; ++y) {
        for (std::uint32_t x = 0; x < kS; ++x) {
            const float dx = static_cast<float>(x) - 16.0f;
            const float dy = static_cast<float>(y) - 16.0f;
            const float s = std::max(1.0f - (dx * dx + dy * dy) / 121.0f, 0.0f);
            h[y * kS + x] = 10.0f * s * s;
        }
    }
    std::vector<float> gx(kS * kS, 0.0f);
    std::vector<float> gy(kS * kS, 0.0f);
    for (std::uint32_t y = 0; y < kS; ++y) {
        for (std::uint32_t x = 0; x < kS; ++x) {
            if (x + 1 < kS) gx[y * kS + x] = h[y * kS + x + 1] - h[y * kS + x];
            if (y + 1 < kS) gy[y * kS + x] = h[(y + 1) * kS + x] - h[y * kS + x];
        }
    }
    const auto geloest = relief::loese(gx, gy, kS, kS);
    ASSERT_EQ(geloest.size(), h.size());
    const auto spitze = std::max_element(geloest.begin(), geloest.end()) - geloest.begin();
    EXPECT_LE(std::abs(spitze / std::ptrdiff_t{kS} - 16), 1);
    EXPECT_LE(std::abs(spitze % std::ptrdiff_t{kS} - 16), 1);
    EXPECT_GT(geloest[spitze], 10.0f);
    EXPECT_LT(geloest[0], 1.0f);
}

// Each pixel's slopes checked through the whole map: the map must equal the
// band of the heights solved from the slopes worked out by hand.
TEST(AusNormalkarte, NeigungenJePixel) {
    struct Fall {
        const char* grund;
        Pixel pixel;
        float gx, gy;  // without the green flip; the flip negates gy
    };
    const Fall faelle[] = {
        {"flat: 128 / 255 x 2 - 1 is not 0", {128, 128, 255}, -0.003921628f, -0.003921628f},
        // nz held at 0.2: the slopes of 5 saturate at 4.
        {"blue 100 saturates", {0, 255, 100}, 4.0f, -4.0f},
        {"blue 153 saturates", {255, 0, 153}, -4.0f, 4.0f},
        // 153 gives nz = 0.20000005 in single precision, just above the floor
        // of 0.2 that blue 0 gets: the last bits differ.
        {"blue 153 tilted", {166, 90, 153}, -1.50980377f, 1.47058785f},
        {"blue 0 tilted", {166, 90, 0}, -1.50980413f, 1.47058809f},
        {"an ordinary normal", {64, 200, 230}, 0.619512141f, -0.707317114f},
    };
    constexpr std::uint32_t kB = 8, kZ = 6;
    std::vector<Pixel> pixel;
    std::vector<float> gx, gy, gy_gekippt;
    for (std::uint32_t i = 0; i < kB * kZ; ++i) {
        const Fall& f = faelle[(i * 5 + i / kB) % std::size(faelle)];
        pixel.push_back(f.pixel);
        gx.push_back(f.gx);
        gy.push_back(f.gy);
        gy_gekippt.push_back(-f.gy);
    }
    const auto daten = rgba(pixel);
    for (const bool kippen : {false, true}) {
        const auto karte = Hoehenkarte::aus_normalkarte(daten, kB, kZ, kippen, 2, 1);
        EXPECT_EQ(karte.breite, kB);
        EXPECT_EQ(karte.zeilen, kZ);
        const auto h0 = relief::loese(gx, kippen ? gy_gekippt : gy, kB, kZ);
        EXPECT_GT(std::ranges::count_if(h0, [](float h) { return h != 0; }), 20);
        EXPECT_EQ(karte.hoehen, band(h0, kB, kZ, 2, 1)) << "green flip " << kippen;
    }
}

TEST(AusNormalkarte, FlachKurzUndBeule) {
    // Flat: every slope the same -0.0039, which has no curvature to raise.
    const auto flach =
        Hoehenkarte::aus_normalkarte(rgba(std::vector<Pixel>(24 * 20, {128, 128, 255})), 24, 20, false, 10, 3);
    EXPECT_EQ(flach.hoehen, std::vector<float>(24 * 20, 0.0f));

    // Fewer bytes than the size needs: an empty map that samples as 0.
    auto kurz = rgba(std::vector<Pixel>(24 * 20, {128, 128, 255}));
    kurz.pop_back();
    const auto leer = Hoehenkarte::aus_normalkarte(kurz, 24, 20, false, 10, 3);
    EXPECT_TRUE(leer.hoehen.empty() && leer.breite == 0 && leer.zeilen == 0);
    EXPECT_EQ(leer.hoehe(0.5f, 0.5f), 0.0f);
    EXPECT_TRUE(Hoehenkarte::aus_normalkarte(kurz, 0xFFFFFFFFu, 0xFFFFFFFFu, false, 10, 3).hoehen.empty());

    // A bump rises where it is, and the band-pass centres the map on zero.
    constexpr std::uint32_t kS = 48;
    const auto beule = Hoehenkarte::aus_normalkarte(beulenkarte(kS, kS, 20, 27), kS, kS, false, 10, 1);
    ASSERT_EQ(beule.hoehen.size(), kS * kS);
    const auto hoechste = std::max_element(beule.hoehen.begin(), beule.hoehen.end()) - beule.hoehen.begin();
    EXPECT_EQ(hoechste, 27 * kS + 20);
    EXPECT_GT(beule.hoehen[hoechste], 1.0f);
}

TEST(Hoehe, WickeltUndBlendet) {
    // Columns 0 to 3, rows 0 and 1; powers of two keep every blend exact.
    const Hoehenkarte karte{{1, 2, 4, 8, 16, 32, 64, 128}, 4, 2};
    // The texel centres give the texels.
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 4.0f;
            const float v = (static_cast<float>(y) + 0.5f) / 2.0f;
            EXPECT_EQ(karte.hoehe(u, v), karte.hoehen[y * 4 + x]) << x << " " << y;
        }
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Fall {
        const char* grund;
        float u, v, erwartet;
    };
    const Fall faelle[] = {
        {"(0, 0) blends the four corner texels", 0, 0, (1 + 8 + 16 + 128) / 4.0f},
        {"between columns 0 and 1 of row 0", 0.25f, 0.25f, 1.5f},
        {"wrapped by whole turns", 1.25f, -0.75f, 1.5f},
        // -1e-9 + 1 rounds to 1: column 4 wraps back to 0.
        {"a tiny negative u", -1e-9f, 0, (1 + 8 + 16 + 128) / 4.0f},
        {"a large u", 3e9f, 0.25f, 4.5f},
        {"NaN", nan, 0.25f, 0},
        {"infinite", 0.25f, -inf, 0},
    };
    for (const auto& f : faelle) EXPECT_EQ(karte.hoehe(f.u, f.v), f.erwartet) << f.grund;
    EXPECT_EQ(karte.hoehe(1.25f, -0.75f), karte.hoehe(0.25f, 0.25f));
    EXPECT_EQ((Hoehenkarte{{1, 2, 3}, 2, 2}.hoehe(0.5f, 0.5f)), 0.0f);  // heights short of the size
}

// A noisy normal map of odd size (the prolongation clamps its last row and
// column) through the head rebuild's settings and with the green flip: the
// digest pins the bits of every build.
TEST(AusNormalkarte, GleicheBitsJeBauart) {
    constexpr std::uint32_t kB = 37, kZ = 29;
    std::uint32_t zustand = 2463534242u;
    std::vector<std::uint8_t> daten(4 * kB * kZ);
    for (auto& b : daten) {
        zustand ^= zustand << 13;
        zustand ^= zustand >> 17;
        zustand ^= zustand << 5;
        b = static_cast<std::uint8_t>(zustand >> 24);
    }
    std::uint32_t pruefsumme = 2166136261u;
    auto mische = [&](float f) {
        ASSERT_TRUE(std::isfinite(f));
        pruefsumme = (pruefsumme ^ std::bit_cast<std::uint32_t>(f)) * 16777619u;
    };
    for (const bool kippen : {false, true}) {
        const auto karte = Hoehenkarte::aus_normalkarte(daten, kB, kZ, kippen, 10, 3);
        ASSERT_EQ(karte.hoehen.size(), kB * kZ);
        for (float h : karte.hoehen) mische(h);
        for (int i = 0; i < 50; ++i)
            mische(karte.hoehe(static_cast<float>(i) * 0.137f - 2.0f, static_cast<float>(i) * 0.071f));
    }
    EXPECT_EQ(pruefsumme, 0xC9B7F471u) << std::hex << "0x" << pruefsumme;
}

}  // namespace

}  // namespace relief_test
