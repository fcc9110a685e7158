#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometrie/geometrie.hpp"
#include "geometrie/naechstes.hpp"

namespace naechstes_test {

namespace {

using V3 = vektor::V3;

// A small deterministic sequence in [0, 1).
struct Folge {
    std::uint32_t s = 12345;
    float naechste() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
};

struct Dreiecke {
    std::vector<std::array<V3, 3>> t;
    std::vector<naechstes::Kasten> k;

    void dazu(const std::array<V3, 3>& d) {
        t.push_back(d);
        naechstes::Kasten b{d[0], d[0]};
        for (const auto& e : d) {
            for (int a = 0; a < 3; ++a) {
                b.min[a] = std::min(b.min[a], e[a]);
                b.max[a] = std::max(b.max[a], e[a]);
            }
        }
        k.push_back(b);
    }
    float abstand2(const V3& p, std::uint32_t i) const {
        const V3 q = geometrie::punkt_auf_dreieck(p, t[i][0], t[i][1], t[i][2]);
        const V3 d = vektor::minus(p, q);
        return vektor::punkt(d, d);
    }
};

// The grid answers what the scan answers: for points inside, outside and
// far away, with equal distances (repeated triangles), a degenerate one and
// one that is not a number.
TEST(Naechstes, WieDieDurchsuchung) {
    Folge f;
    Dreiecke d;
    for (int i = 0; i < 600; ++i) {
        const V3 a{f.naechste() * 40 - 20, f.naechste() * 40 - 20, f.naechste() * 20 + 60};
        const V3 b = vektor::plus(a, {f.naechste() * 2, f.naechste() * 2, f.naechste()});
        const V3 c = vektor::plus(a, {f.naechste(), f.naechste() * 2, f.naechste() * 2});
        d.dazu({a, b, c});
        if (i % 50 == 0) d.dazu({a, b, c});  // ties: the lower index
    }
    d.dazu({V3{0, 0, 70}, V3{0, 0, 70}, V3{0, 0, 70}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    d.dazu({V3{nan, 0, 70}, V3{1, 0, 70}, V3{0, 1, 70}});
    const naechstes::Raster raster(d.k);
    const auto n = static_cast<std::uint32_t>(d.t.size());

    std::vector<V3> punkte{{0, 0, 70}, {500, 0, 70}, {0, -500, -500}, {d.t[7][0]}};
    for (int i = 0; i < 300; ++i)
        punkte.push_back({f.naechste() * 60 - 30, f.naechste() * 60 - 30, f.naechste() * 40 + 50});
    for (const auto& p : punkte) {
        const auto abstand = [&](std::uint32_t i) { return d.abstand2(p, i); };
        const auto soll = naechstes::durchsuche(n, abstand);
        const auto ist = raster.suche(p, abstand);
        ASSERT_TRUE(soll && ist);
        EXPECT_EQ(ist->index, soll->index) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_EQ(ist->abstand2, soll->abstand2);
    }
    EXPECT_EQ(raster.suche(V3{0, 0, 0}, [](std::uint32_t) { return std::numeric_limits<float>::quiet_NaN(); }),
              std::nullopt);
    EXPECT_EQ(naechstes::Raster({}).suche(V3{}, [](std::uint32_t) { return 0.0f; }), std::nullopt);
}

// A path 0 - 1 - 2 - 3 - 4 - 5 with seeds 0 and 4, edges of length 1 but
// 2 - 3 of length 0.5, and node 5 behind a step that is not a number.
TEST(Naechstes, NaechsteSaatLaengsDerKanten) {
    const std::vector<float> kante{1, 1, 0.5f, 1, std::numeric_limits<float>::quiet_NaN()};  // i to i + 1
    const auto nachbarn = [](std::uint32_t i, auto&& besuche) {
        if (i > 0) besuche(i - 1);
        if (i < 5) besuche(i + 1);
    };
    const auto laenge = [&](std::uint32_t i, std::uint32_t j) { return kante[std::min(i, j)]; };
    const auto saat = [](std::uint32_t i) { return i == 0 || i == 4; };
    constexpr auto kKeine = naechstes::Saatwege::kKeine;

    const auto w = naechstes::naechste_saat(6, std::numeric_limits<float>::max(), saat, nachbarn, laenge);
    // Node 2 lies 2 from seed 0 and 1.5 from seed 4.
    EXPECT_EQ(w.quelle, (std::vector<std::uint32_t>{0, 0, 4, 4, 4, kKeine}));
    EXPECT_EQ(w.weg, (std::vector<float>{0, 1, 1.5f, 1, 0, std::numeric_limits<float>::max()}));

    // All edges 1: node 2 is 2 from both seeds and takes the lower one;
    // under a bound of 1.5 it has none.
    const auto eins = [](std::uint32_t, std::uint32_t) { return 1.0f; };
    const auto gleich = naechstes::naechste_saat(6, std::numeric_limits<float>::max(), saat, nachbarn, eins);
    EXPECT_EQ(gleich.quelle, (std::vector<std::uint32_t>{0, 0, 0, 4, 4, 4}));
    EXPECT_EQ(gleich.weg, (std::vector<float>{0, 1, 2, 1, 0, 1}));
    const auto kurz = naechstes::naechste_saat(6, 1.5f, saat, nachbarn, eins);
    EXPECT_EQ(kurz.quelle, (std::vector<std::uint32_t>{0, 0, kKeine, 4, 4, 4}));
    EXPECT_EQ(kurz.weg, (std::vector<float>{0, 1, 1.5f, 1, 0, 1}));
}

}  // namespace

}  // namespace naechstes_test
