#include "formate/bild.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "basis/zahl.hpp"
#include "kit/bilder.hpp"

namespace bild_test {

using bild::Bild;
using bild::Pixel;
using bild::UvDreieck;

namespace {

Bild einfarbig(std::uint32_t breite, std::uint32_t hoehe, Pixel p) {
    return kit::bild_aus(breite, hoehe, std::vector<Pixel>(std::size_t{breite} * hoehe, p));
}

TEST(Bild, HoleKlemmtAnDenRandUndSetzeIgnoriertAussen) {
    Bild b = kit::bild_aus(2, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    EXPECT_EQ(b.hole(1, 0), (Pixel{5, 6, 7, 8}));
    EXPECT_EQ(b.hole(7, 0), (Pixel{5, 6, 7, 8}));
    EXPECT_EQ(b.hole(0, 9), (Pixel{9, 10, 11, 12}));
    EXPECT_EQ(b.hole(0xFFFFFFFF, 0xFFFFFFFF), (Pixel{13, 14, 15, 16}));

    const Bild vorher = b;
    b.setze(2, 0, {99, 99, 99, 99});
    b.setze(0, 2, {99, 99, 99, 99});
    EXPECT_EQ(b, vorher);
    EXPECT_EQ(b.daten.size(), 16u);
}

TEST(Bild, LeeresBildLiestSchwarzUndSkaliertZuNullen) {
    for (const Bild& leer : {Bild{}, Bild::neu(0, 3), Bild::neu(3, 0)}) {
        EXPECT_EQ(leer.hole(0, 0), (Pixel{0, 0, 0, 0}));
        const Bild s = leer.skaliert(3, 2);
        EXPECT_EQ(s, Bild::neu(3, 2));
        EXPECT_EQ(s.daten.size(), 24u);
    }
}

TEST(Skaliert, ZweiMalZweiAufVierMalVier) {
    const Pixel a{200, 0, 10, 0}, b{0, 200, 4, 0}, c{0, 0, 4, 0}, d{0, 0, 8, 8};
    const Bild q = kit::bild_aus(2, 2, {a, b, c, d});
    const Bild s = q.skaliert(4, 4);
    ASSERT_EQ(s.breite, 4u);
    ASSERT_EQ(s.hoehe, 4u);
    // (0, 0) extrapolates: 1.5625 A - 0.3125 B - 0.3125 C + 0.0625 D, i.e.
    // 312.5 -> 255, -62.5 -> 0, 13.625 -> 14 and 0.5 -> 1 (half away from zero).
    EXPECT_EQ(s.hole(0, 0), (Pixel{255, 0, 14, 1}));
    // (1, 1): 0.5625 A + 0.1875 B + 0.1875 C + 0.0625 D.
    EXPECT_EQ(s.hole(1, 1), (Pixel{113, 38, 8, 1}));
    // (3, 3) lies past D's centre: both neighbours are D.
    EXPECT_EQ(s.hole(3, 3), d);
}

TEST(Skaliert, GleicheGroesseUndLeeresZiel) {
    std::vector<Pixel> pixel;
    for (std::uint8_t i = 0; i < 15; ++i) pixel.push_back({static_cast<std::uint8_t>(i * 17), i, 255, static_cast<std::uint8_t>(255 - i)});
    const Bild q = kit::bild_aus(5, 3, pixel);
    EXPECT_EQ(q.skaliert(5, 3), q);
    EXPECT_EQ(q.skaliert(0, 7), Bild::neu(0, 7));
    EXPECT_EQ(q.skaliert(7, 0), Bild::neu(7, 0));
    // Halving the width by scaling lands on the middle between two columns.
    const Bild zeile = kit::bild_aus(4, 1, {{10, 0, 0, 0}, {21, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(zeile.skaliert(2, 1).hole(0, 0), (Pixel{16, 0, 0, 0}));
}

// The scale mixes whole rows from gathered source rows, kept while the next
// output row reads them again: every shape must give the bytes of the
// per-pixel formula through hole(), and one channel alone the same bytes.
TEST(Skaliert, WieDerPixelweiseWegUndJeKanal) {
    std::vector<Pixel> pixel;
    for (std::uint32_t i = 0; i < 7 * 5; ++i) {
        const auto w = [&](std::uint32_t k) { return static_cast<std::uint8_t>((i * 2654435761u) >> (8 * k)); };
        pixel.push_back({w(0), w(1), w(2), w(3)});
    }
    const Bild q = kit::bild_aus(7, 5, pixel);
    struct Fall {
        const char* warum;
        std::uint32_t breite, hoehe;
    };
    const Fall faelle[] = {
        {"kleiner, Zeilen teils geteilt", 5, 4},
        {"groesser, jede Quellzeile mehrmals", 17, 13},
        {"eine Zeile: immer die mittlere Quellzeile", 3, 1},
        {"eine Spalte, hoeher", 1, 11},
        {"breiter und niedriger", 16, 2},
        {"gleich gross", 7, 5},
    };
    for (const Fall& f : faelle) {
        const Bild s = q.skaliert(f.breite, f.hoehe);
        ASSERT_EQ(s.daten.size(), 4u * f.breite * f.hoehe) << f.warum;
        const auto achse = [](std::uint32_t ziel, std::uint32_t quelle, std::uint32_t n) {
            const float t = (static_cast<float>(ziel) + 0.5f) * static_cast<float>(quelle) / static_cast<float>(n) - 0.5f;
            const float unten = std::max(std::floor(t), 0.0f);
            return std::pair{static_cast<std::uint32_t>(unten), t - unten};
        };
        for (std::uint32_t j = 0; j < f.hoehe; ++j) {
            const auto [y0, fy] = achse(j, q.hoehe, f.hoehe);
            for (std::uint32_t i = 0; i < f.breite; ++i) {
                const auto [x0, fx] = achse(i, q.breite, f.breite);
                // hole() clamps x0 + 1 and y0 + 1 to the last column and row.
                const Pixel a = q.hole(x0, y0), b = q.hole(x0 + 1, y0), c = q.hole(x0, y0 + 1), d = q.hole(x0 + 1, y0 + 1);
                for (std::size_t k = 0; k < 4; ++k) {
                    const float wert = ((static_cast<float>(a[k]) * (1.0f - fy) * (1.0f - fx) +
                                         static_cast<float>(b[k]) * (1.0f - fy) * fx) +
                                        static_cast<float>(c[k]) * fy * (1.0f - fx)) +
                                       static_cast<float>(d[k]) * fx * fy;
                    ASSERT_EQ(s.hole(i, j)[k], zahl::gerundet<std::uint8_t>(wert)) << f.warum << " " << i << "," << j;
                }
            }
        }
        for (std::size_t k = 0; k < 4; ++k) {
            const auto kanal = q.kanal_skaliert(k, f.breite, f.hoehe);
            ASSERT_EQ(kanal.size(), std::size_t{f.breite} * f.hoehe) << f.warum;
            for (std::size_t p = 0; p < kanal.size(); ++p) ASSERT_EQ(kanal[p], s.daten[4 * p + k]) << f.warum << " " << k;
        }
    }
    EXPECT_EQ(q.kanal_skaliert(4, 2, 2), std::vector<std::uint8_t>(4));
    EXPECT_EQ(Bild{}.kanal_skaliert(1, 3, 2), std::vector<std::uint8_t>(6));
}

TEST(Halbiert, GroessenUndRundungNachUnten) {
    struct Fall {
        std::uint32_t b, h, nb, nh;
    };
    for (const Fall f : {Fall{1, 1, 1, 1}, Fall{5, 1, 2, 1}, Fall{3, 3, 1, 1}, Fall{1, 4, 1, 2}, Fall{8, 6, 4, 3}}) {
        const Bild h = Bild::neu(f.b, f.h).halbiert();
        EXPECT_EQ(h.breite, f.nb) << f.b << "x" << f.h;
        EXPECT_EQ(h.hoehe, f.nh) << f.b << "x" << f.h;
        EXPECT_EQ(h.daten.size(), 4u * f.nb * f.nh);
    }

    const Bild einzeln = kit::bild_aus(1, 1, {{7, 8, 9, 10}});
    EXPECT_EQ(einzeln.halbiert(), einzeln);

    // Pixel 1 of a 5-wide row averages columns 2 and 3, each taken twice;
    // column 4 is not read.
    const Bild zeile = kit::bild_aus(5, 1, {{0, 0, 0, 0}, {3, 0, 0, 0}, {10, 1, 0, 255}, {13, 2, 3, 254}, {200, 200, 200, 200}});
    const Bild h = zeile.halbiert();
    EXPECT_EQ(h.hole(0, 0), (Pixel{1, 0, 0, 0}));
    EXPECT_EQ(h.hole(1, 0), (Pixel{11, 1, 1, 254}));

    // A 3×3 picture averages its top left 2×2 block.
    const Bild q = kit::bild_aus(3, 3, {{4, 0, 0, 0}, {8, 0, 0, 0}, {99, 0, 0, 0},
                                     {1, 0, 0, 0}, {2, 0, 0, 0}, {99, 0, 0, 0},
                                     {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}});
    EXPECT_EQ(q.halbiert().hole(0, 0), (Pixel{3, 0, 0, 0}));
}

TEST(Entblockt, NahtPaareUndSchwelle) {
    const Pixel grund{100, 100, 100, 200};
    // A 4-wide picture has no vertical seam.
    Bild schmal = einfarbig(4, 1, grund);
    schmal.setze(3, 0, {110, 110, 110, 200});
    EXPECT_EQ(schmal.entblockt(22), schmal);

    struct Fall {
        Pixel rechts;
        Pixel links_nachher, rechts_nachher;
    };
    const Fall faelle[] = {
        // m = 105: each side moves a quarter of the way.
        {{110, 110, 110, 200}, {102, 102, 102, 200}, {107, 107, 107, 200}},
        // Exactly the threshold still counts as a seam; alpha is averaged too.
        {{122, 100, 78, 0}, {105, 100, 94, 150}, {116, 100, 83, 50}},
        // 23 in green is a real edge.
        {{100, 123, 100, 200}, grund, {100, 123, 100, 200}},
    };
    for (const Fall& f : faelle) {
        Bild b = einfarbig(5, 1, grund);
        b.setze(4, 0, f.rechts);
        const Bild e = b.entblockt(22);
        EXPECT_EQ(e.hole(3, 0), f.links_nachher);
        EXPECT_EQ(e.hole(4, 0), f.rechts_nachher);
        EXPECT_EQ(e.hole(2, 0), grund);
    }
}

TEST(Entblockt, WaagrechteNahtGewinntAmKreuz) {
    Bild b = einfarbig(5, 5, {100, 100, 100, 255});
    b.setze(4, 3, {110, 110, 110, 255});
    b.setze(3, 4, {120, 120, 120, 255});
    const Bild e = b.entblockt(22);
    // The vertical pair alone gives (3, 3) 102; the horizontal pair with
    // (3, 4), read from the unchanged source, gives 105 and wins.
    EXPECT_EQ(e.hole(3, 3), (Pixel{105, 105, 105, 255}));
    EXPECT_EQ(e.hole(3, 4), (Pixel{115, 115, 115, 255}));
    // Only pixels next to a seam change.
    EXPECT_EQ(e.hole(1, 1), (Pixel{100, 100, 100, 255}));
    EXPECT_EQ(Bild{}.entblockt(22), Bild{});
}

TEST(NormalenRichten, GespeicherteWerte) {
    Bild b = kit::bild_aus(3, 1, {{128, 128, 255, 9}, {127, 127, 127, 7}, {255, 128, 128, 0}});
    b.normalen_richten();
    EXPECT_EQ(b.hole(0, 0), (Pixel{128, 128, 255, 9}));
    // Length about 0.0068: stretched to a unit vector.
    EXPECT_EQ(b.hole(1, 0), (Pixel{54, 54, 54, 7}));
    EXPECT_EQ(b.hole(2, 0), (Pixel{255, 128, 128, 0}));
}

TEST(Helligkeit, GanzesQuadratZaehltJedesPixelEinmal) {
    // Brightness (r + g + b) / 3 of the four pixels: 10, 20, 30, 41.
    const Bild b = kit::bild_aus(2, 2, {{30, 0, 0, 0}, {20, 20, 20, 0}, {90, 0, 0, 9}, {41, 41, 41, 0}});
    const std::vector<UvDreieck> quadrat{
        UvDreieck{{{0, 0}, {1, 0}, {1, 1}}},
        UvDreieck{{{0, 0}, {1, 1}, {0, 1}}},
    };
    const auto m = b.helligkeit_bedeckt(quadrat);
    EXPECT_EQ(m.anzahl, 4u);
    EXPECT_DOUBLE_EQ(m.mittel, 25.25);
}

TEST(Helligkeit, TeilflaechenUndLeereFaelle) {
    const Bild b = einfarbig(4, 4, {30, 60, 90, 255});
    // Centres with x + y <= 3 lie in the lower left half of the square.
    const std::vector<UvDreieck> halb{UvDreieck{{{0, 0}, {1, 0}, {0, 1}}}};
    EXPECT_EQ(b.helligkeit_bedeckt(halb), (bild::Bedeckung{60.0, 10}));

    EXPECT_EQ(b.helligkeit_bedeckt({}), (bild::Bedeckung{0.0, 0}));
    EXPECT_EQ(Bild{}.helligkeit_bedeckt(halb), (bild::Bedeckung{0.0, 0}));
    // Degenerate: all corners on one line.
    const std::vector<UvDreieck> linie{UvDreieck{{{0, 0}, {0.5f, 0.5f}, {1, 1}}}};
    EXPECT_EQ(b.helligkeit_bedeckt(linie), (bild::Bedeckung{0.0, 0}));
    // Entirely right of the picture.
    const std::vector<UvDreieck> rechts{UvDreieck{{{2, 0}, {3, 0}, {2, 1}}}};
    EXPECT_EQ(b.helligkeit_bedeckt(rechts), (bild::Bedeckung{0.0, 0}));
}

TEST(Helligkeit, NichtEndlicheUndRiesigeKoordinaten) {
    const Bild b = einfarbig(3, 2, {30, 60, 90, 255});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float riesig = 1e30f;
    const std::vector<UvDreieck> kaputt{
        UvDreieck{{{nan, 0}, {1, 0}, {0, 1}}},
        UvDreieck{{{0, nan}, {nan, nan}, {0, 1}}},
        UvDreieck{{{inf, 0}, {0, 0}, {0, 1}}},
        UvDreieck{{{-inf, -inf}, {inf, -inf}, {-inf, inf}}},
    };
    EXPECT_EQ(b.helligkeit_bedeckt(kaputt), (bild::Bedeckung{0.0, 0}));
    // A huge but finite triangle covers the whole picture.
    const std::vector<UvDreieck> gross{UvDreieck{{{-riesig, -riesig}, {riesig, -riesig}, {-riesig, riesig}}}};
    EXPECT_EQ(b.helligkeit_bedeckt(gross), (bild::Bedeckung{60.0, 6}));
}

}  // namespace

}  // namespace bild_test
