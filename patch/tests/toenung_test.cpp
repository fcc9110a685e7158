#include "toenung.hpp"

#include <gtest/gtest.h>

#include <array>

#include "ablage.hpp"
#include "katalog.hpp"
#include "kit/bytes.hpp"
#include "kit/png.hpp"

namespace toenung_test {

using namespace fenster;

namespace {

kit::Bytes grau_png(std::uint32_t w, std::uint32_t h, std::uint16_t grau) {
    kit::Png p;
    p.breite = w;
    p.hoehe = h;
    p.farbtyp = 0;
    p.proben.assign(static_cast<std::size_t>(w) * h, grau);
    return kit::png(p);
}

}  // namespace

TEST(Toenung, Phosphor) {
    using P = std::array<std::uint8_t, 4>;
    EXPECT_EQ(phosphor(0), (P{0, 0, 0, 255}));
    EXPECT_EQ(phosphor(26), (P{0, 0, 0, 255}));
    EXPECT_EQ(phosphor(30), (P{1, 3, 0, 255}));  // t = 4
    EXPECT_EQ(phosphor(128), (P{33, 102, 24, 255}));
    EXPECT_EQ(phosphor(255), (P{76, 232, 56, 255}));
}

TEST(Toenung, NurGruenZaehlt) {
    kit::Png p;
    p.breite = 2;
    p.hoehe = 1;
    p.farbtyp = 2;
    p.proben = {255, 0, 255, 0, 255, 0};
    auto v = vorschau_pixel(kit::png(p), 840);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->bgra, (std::vector<std::uint8_t>{0, 0, 0, 255, 76, 232, 56, 255}));
}

TEST(Toenung, BreiteBilderWerdenVerkleinert) {
    struct Fall {
        std::uint32_t w, h, bw, bh;
    };
    for (const Fall f : {Fall{1000, 500, 840, 420}, Fall{2000, 1, 840, 1}, Fall{840, 10, 840, 10}, Fall{3, 7, 3, 7}}) {
        auto v = vorschau_pixel(grau_png(f.w, f.h, 255), 840);
        ASSERT_TRUE(v.has_value()) << f.w;
        EXPECT_EQ(std::make_pair(v->breite, v->hoehe), std::make_pair(f.bw, f.bh)) << f.w;
        EXPECT_EQ(v->bgra.size(), 4u * f.bw * f.bh);
        EXPECT_EQ(v->bgra[1], 232);
    }
}

// A reduced picture is tinted from its green channel too: green 128 beside
// red and blue 0 and alpha 255 gives phosphor(128), where any other channel
// gives black or the full tint.
TEST(Toenung, VerkleinertesBildToentNachGruen) {
    kit::Png p;
    p.breite = 1000;
    p.hoehe = 2;
    p.farbtyp = 2;
    for (std::uint32_t i = 0; i < p.breite * p.hoehe; ++i) p.proben.insert(p.proben.end(), {0, 128, 0});
    const auto v = vorschau_pixel(kit::png(p), 840);
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(std::make_pair(v->breite, v->hoehe), std::make_pair(840u, 1u));
    for (std::size_t i = 0; i < v->bgra.size(); i += 4) {
        ASSERT_EQ((std::array{v->bgra[i], v->bgra[i + 1], v->bgra[i + 2], v->bgra[i + 3]}),
                  (std::array<std::uint8_t, 4>{33, 102, 24, 255}))
            << i / 4;
    }
}

TEST(Toenung, KaputtesPngFaelltWeg) {
    auto png = grau_png(4, 4, 100);
    png.resize(png.size() / 2);
    EXPECT_FALSE(vorschau_pixel(png, 840).has_value());
    EXPECT_FALSE(vorschau_pixel({}, 840).has_value());
}

// The 116 preview cards of the built blob, as the window decodes, scales and
// tints them at start-up: the same bits on every build, and the same as the
// road they took before (decoder, copy, pixel-wise scale), which gave this
// digest. A change of the cards themselves moves it too.
TEST(Toenung, VorschaukartenGebenDieselbenBits) {
    const auto blob = kit::lies_datei(KV_ABLAGE);
    const auto ablage = Ablage::lese(blob);
    ASSERT_TRUE(ablage.has_value()) << ablage.error().debug();
    kit::Bytes alle;
    for (auto schluessel : VORSCHAU_SCHLUESSEL) {
        const auto png = ablage->finde(schluessel);
        ASSERT_TRUE(png.has_value()) << schluessel;
        const auto v = vorschau_pixel(*png, 840);
        ASSERT_TRUE(v.has_value()) << schluessel;
        EXPECT_LE(v->breite, 840u) << schluessel;
        for (std::uint32_t wert : {v->breite, v->hoehe, static_cast<std::uint32_t>(kit::fingerabdruck(v->bgra))}) {
            for (int s = 0; s < 32; s += 8) alle.push_back(static_cast<std::uint8_t>(wert >> s));
        }
    }
    EXPECT_EQ(kit::fingerabdruck(alle), 0x1f89921f3ad1d73eull);
}

}  // namespace toenung_test
