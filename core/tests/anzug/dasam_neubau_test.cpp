// The rebuilt render part: bindings written in the section palettes, the
// fallback to the nearest suit vertex, stilled sections, the 16-bit limits,
// the suit's records refused behind the render part, and the whole
// transplant read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_neubau_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzt;
using dasam::Verpflanzung;
using kit::Bytes;

using kit::Anzug;

// A function-local static, so the kit's suit package is built on first use and shared, read-only,
// by every test here; each `Verpflanzung` starts from its `objekt` and `paket`.
const Anzug& kit_anzug() {
    static const Anzug a(kit::anzug_paket());
    return a;
}

// A skin with its working bindings and each triangle's section.
struct Probe {
    // Filled only through `punkt` and `dreieck`, so its points and triangles stay in step with the
    // two vectors below.
    dasam::DaHaut haut;
    // One binding per skin point, at the same index as `haut.haut_punkte`.
    std::vector<Bindung> bindung;
    // One section per skin triangle, at the same index as `haut.haut_dreiecke`.
    std::vector<std::uint32_t> abschnitt;

    // Pushes the triangle with a fourth field of 0 and its section together, so `abschnitt` always
    // has one entry per triangle when `neu_bauen` copies both into the state.
    void dreieck(std::array<std::uint16_t, 3> d, std::uint32_t s) {
        haut.haut_dreiecke.push_back({d[0], d[1], d[2], 0});
        abschnitt.push_back(s);
    }
    // Returns the new point's index, so callers can build triangles straight from the returned
    // values: the first call returns 0, the next 1.
    std::uint16_t punkt(const vektor::V3& p, Bindung b) {
        haut.haut_punkte.push_back(kit::anzugpunkt(p, {}, {}));
        bindung.push_back(std::move(b));
        return static_cast<std::uint16_t>(haut.haut_punkte.size() - 1);
    }
};

// The rebuild on the kit's suit (body palette Pelvis, Spine; arms Spine,
// Spine1; head Spine2, Neck, Head) after reading it, with the probe's
// bindings and sections and the palettes as the suit has them; `anpassen`
// changes the state before.
dasam::Ergebnis<Verpflanzt> neu_bauen(const Probe& p, const std::function<void(Verpflanzung&)>& anpassen = {}) {
    const auto& a = kit_anzug();
    Verpflanzung v(a.objekt, a.paket, p.haut);
    // Runs the steps up to step 1 on the real suit; any error there is passed out unchanged, and
    // the rebuild is never reached.
    if (auto r = dasam::bis_schritt(v, 1); !r) return std::unexpected(r.error());
    // The probe's hand-set bindings and sections replace whatever the state holds, so the rebuild
    // sees exactly the test's values.
    v.haut_bindung = p.bindung;
    v.dreieck_abschnitt = p.abschnitt;
    // The old palettes start as copies of the target palettes, so nothing counts as a palette
    // change unless `anpassen` sets the two apart.
    for (const auto& z : v.ziel_abschnitte) v.alte_paletten.push_back(z.palette);
    // Runs last, after every default is in place, so it can override any of them.
    if (anpassen) anpassen(v);
    if (auto r = dasam::renderteil_bauen(v); !r) return std::unexpected(r.error());
    // The report lines move into the result, so tests check them on the returned `Verpflanzt`.
    v.ergebnis.bericht = std::move(v.bericht);
    return std::move(v.ergebnis);
}

struct Gelesen {
    skelett::SkeletalMesh mesh;
    skelett::Renderteil teil;
};
// Reads the mesh from the written bytes with the package's names, then finds the render part in
// the same bytes from that mesh.
Gelesen zurueck(std::span<const std::uint8_t> daten, const upkg::Paket& paket) {
    Gelesen g{skelett::lese_mit_namen(daten, paket.namen).value(), {}};
    g.teil = skelett::finde_render(daten, g.mesh).value();
    return g;
}

// A triangle turned to start at its smallest corner, winding kept.
std::array<std::uint16_t, 3> gedreht(std::array<std::uint16_t, 3> d) {
    // For example, {5, 2, 9} becomes {2, 9, 5}. Triangles that start at different corners compare
    // equal, but the same corners in the other winding still differ.
    std::ranges::rotate(d, std::ranges::min_element(d));
    return d;
}

// The four slot bytes and four weight bytes expected on one rendered vertex.
struct Bytes4 {
    std::array<std::uint8_t, 4> knochen, gewichte;
};

// Worked cases in the palette 9, 3, 5, 7: weights are scaled to 255 and floored, and the rest goes
// to the heaviest. For 300:100 that gives 191 + 63 = 254, so 192, 63. For five bones, 40 lies
// outside the palette; 50, 40, 30, 20 of 140 floor to 91, 72, 54, 36 = 253, so the first gets 93.
// Equal weights sort by palette slot.
TEST(Neubau, BindungInDerPalette) {
    // Body palette 9, 3, 5, 7 (set by hand; the bones need not exist).
    const struct {
        const char* name;
        Bindung bindung;
        Bytes4 soll;
        bool mager;
    } faelle[] = {
        {"zwei Knochen", {{5, 200}, {9, 55}}, {{2, 0, 0, 0}, {200, 55, 0, 0}}, false},
        {"drei gleiche, Gleichstand nach Palettenplatz",
         {{5, 100}, {9, 100}, {7, 100}},
         {{0, 2, 3, 0}, {85, 85, 85, 0}},
         false},
        {"drei winzige", {{5, 1}, {9, 1}, {7, 1}}, {{0, 2, 3, 0}, {85, 85, 85, 0}}, false},
        {"Rest zum ersten", {{5, 300}, {9, 100}}, {{2, 0, 0, 0}, {192, 63, 0, 0}}, false},
        {"drei volle 16 Bit", {{5, 65535}, {9, 65535}, {7, 65535}}, {{0, 2, 3, 0}, {85, 85, 85, 0}}, false},
        // 30000 of 70000: a 16-bit sum would wrap to 4464 and see no gap.
        {"Summe ueber 16 Bit", {{5, 30000}, {40, 40000}}, {{2, 0, 0, 0}, {255, 0, 0, 0}}, true},
        {"fuenf Knochen, vier bleiben",
         {{3, 50}, {5, 40}, {7, 30}, {9, 20}, {40, 10}},
         {{1, 2, 3, 0}, {93, 72, 54, 36}},
         false},
    };
    // Each case gets its own triangle in the body section, spaced 2 apart in z, so case f owns
    // vertices 3f to 3f + 2.
    Probe p;
    for (std::size_t f = 0; f < std::size(faelle); ++f) {
        const float z = 2.0f * static_cast<float>(f);
        const auto a = p.punkt({0, 2, z}, faelle[f].bindung), b = p.punkt({1, 2, z}, faelle[f].bindung),
                   c = p.punkt({0, 2, z + 1}, faelle[f].bindung);
        p.dreieck({a, b, c}, 0);
    }
    // Setting both the target and the old palette keeps this from counting as a palette change.
    const auto r = neu_bauen(p, [](Verpflanzung& v) {
        v.ziel_abschnitte[0].palette = {9, 3, 5, 7};
        v.alte_paletten[0] = v.ziel_abschnitte[0].palette;
    });
    ASSERT_TRUE(r) << r.error();
    const auto g = zurueck(r->daten, kit_anzug().paket);
    std::uint32_t mager = 0;
    for (std::size_t f = 0; f < std::size(faelle); ++f) {
        SCOPED_TRACE(faelle[f].name);
        // Lean is counted per vertex, so each lean case adds 3. Here bone 40 is outside the
        // palette and only 30000 of 70000 is carried.
        mager += faelle[f].mager ? 3 : 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Relies on the body's vertices coming first, in the order the triangles were given.
            const auto& n = g.teil.vertices[3 * f + k];
            EXPECT_EQ(n.knochen, faelle[f].soll.knochen);
            EXPECT_EQ(n.gewichte, faelle[f].soll.gewichte);
        }
    }
    EXPECT_EQ(r->mager, mager);
    EXPECT_EQ(r->rueckfall, 0u);
    // Arms and head get no triangles here, so both are stilled.
    EXPECT_EQ(r->stillgelegt, 2u);
}

TEST(Neubau, RueckfallAufDenNaechstenCtPunkt) {
    // Arms section: vertex 12 at (0, 0, 20) is nearest, slots (0, 200),
    // (1, 55) in the palette Spine, Spine1 as the suit has it.
    const struct {
        const char* name;
        std::vector<std::uint8_t> alt, neu;
        bool ohne_ct_punkte;
        Bytes4 soll;
    } faelle[] = {
        {"Palette unveraendert", {1, 2}, {1, 2}, false, {{0, 1, 0, 0}, {200, 55, 0, 0}}},
        // Byte 1 lies past the one-slot palette: passed over as when the
        // palette changed.
        {"Byte hinter der Palette", {1}, {1}, false, {{0, 0, 0, 0}, {255, 0, 0, 0}}},
        {"Palette umgestellt", {1, 2}, {2, 1}, false, {{1, 0, 0, 0}, {200, 55, 0, 0}}},
        {"Knochen nicht mehr in der Palette", {1, 2}, {2}, false, {{0, 0, 0, 0}, {255, 0, 0, 0}}},
        {"leere Palette", {1, 2}, {}, false, {{0, 0, 0, 0}, {255, 0, 0, 0}}},
        {"keine CT-Punkte", {1, 2}, {1, 2}, true, {{0, 0, 0, 0}, {255, 0, 0, 0}}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Probe p;
        // Bone 40 is in no palette, so every vertex of the triangle has to fall back to the
        // nearest suit vertex.
        const Bindung fremd{{40, 255}};
        p.dreieck({p.punkt({0, 2, 20}, fremd), p.punkt({1, 2, 20}, fremd), p.punkt({0, 2, 21}, fremd)}, 1);
        const auto r = neu_bauen(p, [&](Verpflanzung& v) {
            // The suit vertex's slot bytes are read against `alt` and mapped by bone into `neu`.
            // When this mapping fails, the whole weight goes to slot 0. For example, {1, 2} turned
            // to {2, 1} moves bone 1 from slot 0 to slot 1, which gives {1, 0} with 200, 55.
            v.alte_paletten[1] = f.alt;
            v.ziel_abschnitte[1].palette = f.neu;
            // Leaves the arms section no suit vertex to fall back to.
            if (f.ohne_ct_punkte) v.abschnitt_punkte[1].clear();
        });
        ASSERT_TRUE(r) << r.error();
        // All three vertices fall back and all three count as lean, whatever the case.
        EXPECT_EQ(r->rueckfall, 3u);
        EXPECT_EQ(r->mager, 3u);
        EXPECT_EQ(r->deckung, 0.0f);
        const auto g = zurueck(r->daten, kit_anzug().paket);
        // The stilled body section comes first.
        for (std::size_t k = 1; k < 4; ++k) {
            EXPECT_EQ(g.teil.vertices[k].knochen, f.soll.knochen);
            EXPECT_EQ(g.teil.vertices[k].gewichte, f.soll.gewichte);
        }
    }
}

// Body skin vertices map to 0 to 3 and arms to 4 to 6, in first-use order 0, 3, 4; the stilled
// head adds vertex 7, for 8 in all.
TEST(Neubau, AbschnitteGeteiltStillgelegtUndZurueckgeschrieben) {
    // Body: (0, 1, 2), (0, 2, 3); arms: (0, 3, 4), sharing skin vertices 0
    // and 3 with the body; head: stilled. Skin vertex 4 lies in the holster
    // shift; the arms map their texture through a glow spot.
    Probe p;
    const Bindung spine{{1, 255}};
    for (const vektor::V3& q :
         {vektor::V3{0, 2, 8}, vektor::V3{4, 2, 8}, vektor::V3{4, 2, 12}, vektor::V3{0, 2, 12}, vektor::V3{-4, 2, 12}})
        p.punkt(q, spine);
    // With every v at 10, the skin's glow box has u 0 to 100 and no height.
    p.haut.haut_punkte[0].u = 50;
    p.haut.haut_punkte[3].u = 100;
    p.haut.haut_punkte[4].u = 0;
    for (auto& q : p.haut.haut_punkte) q.v = 10;
    p.dreieck({0, 1, 2}, 0);
    p.dreieck({0, 2, 3}, 0);
    p.dreieck({0, 3, 4}, 1);
    const auto& a = kit_anzug();
    const auto alt =
        dasam::zielabschnitte_lesen(a.objekt, skelett::lese_mit_namen(a.objekt, a.paket.namen).value(), a.paket);
    const auto r = neu_bauen(p, [&](Verpflanzung& v) {
        // Only skin vertex 4 is shifted: x goes from -4 to -2.5.
        v.holster_versatz.assign(p.haut.haut_punkte.size(), 0.0f);
        v.holster_versatz[4] = 1.5f;
        // `da` spans u 0 to 100 at v 10, and `ct` spans u 1000 to 2000 and v 300 to 500.
        dasam::UvKasten da, ct;
        da.dazu(0, 10);
        da.dazu(100, 10);
        ct.dazu(1000, 300);
        ct.dazu(2000, 500);
        v.leuchtfleck[1] = {da, ct};
        // Arms slot 1 to Neck; a change outside the data is passed over.
        v.palettenwechsel = {{alt[1].abschnitt.pos, 1, 4}, {0xFFFFFFF0u, 0, 9}};
    });
    ASSERT_TRUE(r) << r.error();
    // Skin vertices 0 and 3 are written twice, once for each section that uses them, which gives 4
    // + 3 + 1 = 8.
    EXPECT_EQ(r->dreiecke, 3u);
    EXPECT_EQ(r->punkte, 8u);
    EXPECT_EQ(r->stillgelegt, 1u);
    EXPECT_EQ(r->deckung, 1.0f);
    EXPECT_EQ(r->bericht.zeilen,
              (std::vector<std::string>{"  Anzug_Body                 2 Dreiecke,     4 Punkte, Palette  2",
                                        "  Anzug_Arme                 1 Dreiecke,     3 Punkte, Palette  2"}));

    const auto g = zurueck(r->daten, a.paket);
    EXPECT_EQ(g.teil.vertices.size(), r->punkte);
    EXPECT_EQ(g.teil.indizes.size(), r->band);
    std::vector<skelett::Abschnitt> neu;
    // Each section record is read again at its old position in the new bytes.
    for (const auto& z : alt)
        neu.push_back(skelett::Abschnitt::lese(r->daten, z.abschnitt.pos, z.abschnitt.material).value());
    // Expected triangles per section in the new numbering, with the stilled head empty.
    const std::vector<std::vector<std::array<std::uint16_t, 3>>> soll{{{0, 1, 2}, {0, 2, 3}}, {{4, 5, 6}}, {}};
    for (std::size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        std::vector<std::array<std::uint16_t, 3>> gelesen;
        for (const auto& d : skelett::band_dreiecke(g.teil.indizes, neu[s].erster_index, neu[s].bandlaenge))
            gelesen.push_back(gedreht(d));
        std::ranges::sort(gelesen);
        EXPECT_EQ(gelesen, soll[s]);
    }
    // The stilled head: one vertex, skin vertex 0 on slot 0, one strip
    // triangle that draws nothing.
    EXPECT_EQ(neu[2].tiefster_vertex, 7u);
    EXPECT_EQ(neu[2].hoechster_vertex, 7u);
    EXPECT_EQ(neu[2].vertexzahl, 1u);
    EXPECT_EQ(neu[2].erste_flaeche, 3u);
    EXPECT_EQ(neu[2].flaechenzahl, 0u);
    EXPECT_EQ(neu[2].bandlaenge, 1u);
    EXPECT_EQ(std::vector(g.teil.indizes.begin() + neu[2].erster_index, g.teil.indizes.end()),
              (std::vector<std::uint16_t>{7, 7, 7}));
    // The stilled vertex is skin vertex 0 with its whole weight on slot 0.
    auto platzhalter = p.haut.haut_punkte[0];
    platzhalter.knochen = {0, 0, 0, 0};
    platzhalter.gewichte = {255, 0, 0, 0};
    EXPECT_EQ(g.teil.vertices[7], platzhalter);

    // Arms: u from 0..100 into 1000..2000, v of no height to the middle of
    // 300..500; skin vertex 4 shifted; Spine is arms slot 0.
    EXPECT_EQ(g.teil.vertices[4].u, 1500);
    EXPECT_EQ(g.teil.vertices[5].u, 2000);
    EXPECT_EQ(g.teil.vertices[6].u, 1000);
    EXPECT_EQ(g.teil.vertices[6].v, 400);
    EXPECT_EQ(g.teil.vertices[6].position, (vektor::V3{-2.5f, 2, 12}));
    EXPECT_EQ(g.teil.vertices[3].position, (vektor::V3{0, 2, 12}));
    EXPECT_EQ(g.teil.vertices[6].knochen, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    // Spine sits in body slot 1, after Pelvis.
    EXPECT_EQ(g.teil.vertices[1].knochen, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));

    // Palette bytes at the records' old positions.
    const auto palette = [&](std::size_t s) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < alt[s].palette.size(); ++i)
            bytes.push_back(r->daten[alt[s].abschnitt.pos + 3 + 2 * i]);
        return bytes;
    };
    EXPECT_EQ(palette(0), alt[0].palette);
    // Arms slot 1 now holds bone 4. The change at 0xFFFFFFF0 left nothing behind.
    EXPECT_EQ(palette(1), (std::vector<std::uint8_t>{1, 4}));
    // The mesh's point data must agree with the rebuilt render part at the first wedge.
    EXPECT_EQ(g.mesh.punkte[g.mesh.wedges[0].punkt], g.teil.vertices[0].position);
}

TEST(Neubau, MagerZeile) {
    Probe p;
    // Only bone 1 lies in the arms palette, so 100 of 255, about 0.39, is carried, and bones 40
    // and 41 are reported missing.
    const Bindung halb{{1, 100}, {40, 120}, {41, 35}};
    p.dreieck({p.punkt({0, 2, 20}, halb), p.punkt({1, 2, 20}, halb), p.punkt({0, 2, 21}, halb)}, 1);
    // With MAGER set, lean vertices are reported on stderr; only the first line is compared.
    kit::Umgebung mager("MAGER", "1");
    testing::internal::CaptureStderr();
    const auto r = neu_bauen(p);
    const auto zeilen = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->mager, 3u);
    EXPECT_EQ(r->rueckfall, 0u);
    EXPECT_EQ(zeilen.substr(0, zeilen.find('\n') + 1),
              "    mager 0.39 bei 0.0,2.0,20.0 in Anzug_Arme (si 1, Vertex 0) -- fehlende Knochen [40, 41]\n");
}

// Each case breaks either the probe or the state, and the rebuild must refuse with the given text
// instead of writing anything.
TEST(Neubau, Ablehnungen) {
    const struct {
        const char* name;
        std::function<void(Probe&)> probe;
        std::function<void(Verpflanzung&)> anpassen;
        std::string text;
    } faelle[] = {
        {"Renderteil ausserhalb der Daten",
         {},
         [](Verpflanzung& v) { v.renderteil.ende = 1u << 30; },
         "Renderteil liegt nicht in den Objektdaten und ist nicht zu ersetzen"},
        {"Hautpunkt ohne Zahl",
         [](Probe& p) { p.haut.haut_punkte[2].position[1] = std::nanf(""); },
         {},
         "Punkt 2 hat keine endliche Lage"},
        {"Holsterversatz unendlich",
         {},
         [](Verpflanzung& v) {
             // The shift vector may be shorter than the points, but an infinite shift still makes
             // point 1's position non-finite.
             v.holster_versatz = {0, std::numeric_limits<float>::infinity()};
         },
         "Punkt 1 hat keine endliche Lage"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Probe p;
        p.dreieck({p.punkt({0, 2, 2}, {{0, 255}}), p.punkt({1, 2, 2}, {{0, 255}}), p.punkt({0, 2, 3}, {{0, 255}})}, 0);
        if (f.probe) f.probe(p);
        const auto r = neu_bauen(p, f.anpassen);
        ASSERT_FALSE(r) << "angenommen statt abgelehnt";
        EXPECT_EQ(r.error(), f.text);
    }
}

TEST(Neubau, SechzehnBitGrenzen) {
    // A ribbon of t triangles in section s weaves into t + 2 indices on
    // t + 2 vertices; the two stilled sections add 3 indices and 1 vertex
    // each.
    const auto band = [](std::uint32_t t, std::uint32_t s = 0) {
        Probe p;
        const Bindung pelvis{{0, 255}};
        for (std::uint32_t i = 0; i < t / 2 + 2; ++i) {
            p.punkt({static_cast<float>(i), 2, 0}, pelvis);
            p.punkt({static_cast<float>(i), 2, 1}, pelvis);
        }
        for (std::uint32_t k = 0; k < t; ++k) {
            // Each pair of triangles fills one quad: k = 0 gives (0, 1, 2) and k = 1 gives (1, 3,
            // 2), which shares the edge 1, 2 with matching winding.
            const auto i = static_cast<std::uint16_t>(2 * (k / 2));
            p.dreieck(k % 2 == 0 ? std::array<std::uint16_t, 3>{i, static_cast<std::uint16_t>(i + 1),
                                                                static_cast<std::uint16_t>(i + 2)}
                                 : std::array<std::uint16_t, 3>{static_cast<std::uint16_t>(i + 1),
                                                                static_cast<std::uint16_t>(i + 3),
                                                                static_cast<std::uint16_t>(i + 2)},
                      s);
        }
        return neu_bauen(p);
    };
    // 10 triangles weave into 12 indices, plus 6 for the stilled sections, which gives 18.
    const auto klein = band(10);
    ASSERT_TRUE(klein) << klein.error();
    EXPECT_EQ(klein->band, 18u);
    // 65527 triangles give 65529 + 6 = 65535 indices, the largest that fits; one more triangle
    // reaches 65536 and is refused.
    const auto passt = band(65535 - 8);
    ASSERT_TRUE(passt) << passt.error();
    EXPECT_EQ(passt->band, 65535u);
    const auto zu_lang = band(65536 - 8);
    ASSERT_FALSE(zu_lang) << "65536 Indizes angenommen";
    EXPECT_EQ(zu_lang.error(), "Band mit 65536 Indizes sprengt den u16-Index");
    // 65536 vertices still have 16-bit numbers: the strip is woven, and its
    // 65532 + 2 + 6 indices overflow. The last vertex is the stilled head's
    // (ribbon in the body) or a triangle's (ribbon in the head, behind the
    // stilled body and arms).
    for (const std::uint32_t s : {0u, 2u}) {
        const auto r = band(65532, s);
        ASSERT_FALSE(r) << "65540 Indizes angenommen, Band in Abschnitt " << s;
        EXPECT_EQ(r.error(), "Band mit 65540 Indizes sprengt den u16-Index") << s;
    }

    // Separate triangles: 21845 of them and the two stilled sections make
    // 65537 vertices, the last numbered past 16 bits.
    Probe p;
    // 21845 triangles times 3 separate points is 65535, and the two stilled vertices bring the
    // count to 65537.
    for (std::uint16_t k = 0; k < 21845; ++k) {
        const float x = static_cast<float>(k);
        p.dreieck(
            {p.punkt({x, 2, 0}, {{0, 255}}), p.punkt({x, 2, 1}, {{0, 255}}), p.punkt({x + 0.5f, 2, 0}, {{0, 255}})}, 0);
    }
    const auto zu_viele = neu_bauen(p);
    ASSERT_FALSE(zu_viele) << "65537 Punkte angenommen";
    EXPECT_EQ(zu_viele.error(), "65537 Punkte sprengen den u16-Index");
}

TEST(Neubau, AbschnittHinterDemRenderteilAbgelehnt) {
    // The head record's first strip index lies below the arms', so the scan
    // passes it and finds a copy in the strip list behind the real strips.
    auto ct = kit::anzug_ct();
    // With first index 0, the head record's scan lands on the ten indices appended behind the real
    // strips.
    ct.abschnitte[2].erster_index = 0;
    ct.indizes.insert(ct.indizes.end(), {16, 16, 19, 4, 0, 0, 12, 2, 0, 0});
    const Anzug a(kit::gesicht_paket(ct, {}));
    const auto mesh = skelett::lese_mit_namen(a.objekt, a.paket.namen).value();
    const auto start = skelett::finde_render(a.objekt, mesh).value().start;
    const auto abschnitte = skelett::finde_abschnitte(a.objekt, mesh);
    ASSERT_EQ(abschnitte.size(), 3u);
    // The test needs the head record to lie past the render part's start, or the rejection under
    // test would not arise.
    ASSERT_GT(abschnitte[2].pos, start);
    const dasam::DaHaut haut = kit::haut_beispiel();
    Verpflanzung v(a.objekt, a.paket, haut);
    const auto r = dasam::ct_lesen(v);
    ASSERT_FALSE(r) << "Abschnitt hinter dem Renderteil angenommen";
    EXPECT_EQ(r.error(),
              text::f("Abschnitt 2 (SamHead) reicht bis {}, hinter den Anfang des Renderteils bei {}",
                      abschnitte[2].pos + 5, start));
}

// The whole transplant on the device suit with its glow section and the
// device skin, read back at the suit's section positions.
TEST(Verpflanzen, GanzerLaufLiestSichZurueck) {
    const Anzug a(kit::gesicht_paket(kit::leucht_ct()));
    const auto mund = *a.paket.objekt_daten(a.bytes, *a.paket.finde_export("SamA"));
    const std::vector<std::pair<std::uint16_t, std::string>> leuchten{{1, "Glow"}};
    const std::vector<std::string> nutzbar{"Anzug_Arme", "Anzug_Body", "Geraet", "SamFace", "SamHead"};
    // Runs once with each form of the device skin, `offen` false and true.
    for (const bool offen : {false, true}) {
        SCOPED_TRACE(offen);
        const auto haut = kit::geraet_haut(offen);
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = mund;
        v.leuchten = leuchten;
        v.nutzbar = nutzbar;
        // Builds a reference state from the same inputs through step 18; its sections, triangle
        // sections, shifts and palette changes are what the bytes from `verpflanzen` are checked
        // against.
        ASSERT_TRUE(dasam::bis_schritt(v, 18));
        const auto r = dasam::verpflanzen(a.objekt, a.paket, haut, nutzbar, leuchten, mund);
        ASSERT_TRUE(r) << r.error();
        const auto g = zurueck(r->daten, a.paket);
        const auto& punkte = g.teil.vertices;

        std::uint32_t still = 0, flaechen = 0;
        for (std::size_t s = 0; s < v.ziel_abschnitte.size(); ++s) {
            SCOPED_TRACE(s);
            const auto& z = v.ziel_abschnitte[s];
            const auto neu = skelett::Abschnitt::lese(r->daten, z.abschnitt.pos, z.abschnitt.material).value();
            ASSERT_LE(neu.hoechster_vertex, punkte.size() - 1);
            // The skin triangles in the new numbering: first use, from the
            // section's lowest vertex on.
            std::map<std::uint16_t, std::uint16_t> nummer;
            std::vector<std::array<std::uint16_t, 3>> soll;
            for (std::size_t t = 0; t < haut.haut_dreiecke.size(); ++t) {
                if (v.dreieck_abschnitt[t] != s) continue;
                std::array<std::uint16_t, 3> d{};
                for (int k = 0; k < 3; ++k) {
                    const auto j = haut.haut_dreiecke[t][k];
                    const auto [it, neu_da] =
                        nummer.emplace(j, static_cast<std::uint16_t>(neu.tiefster_vertex + nummer.size()));
                    d[k] = it->second;
                    auto p = haut.haut_punkte[j].position;
                    // A shift applies only where the shift vector covers the skin vertex.
                    if (j < v.holster_versatz.size()) p[0] += v.holster_versatz[j];
                    EXPECT_EQ(punkte[d[k]].position, p);
                }
                // No rendered triangle may be degenerate.
                EXPECT_TRUE(d[0] != d[1] && d[1] != d[2] && d[0] != d[2]);
                soll.push_back(gedreht(d));
            }
            std::vector<std::array<std::uint16_t, 3>> gelesen;
            for (const auto& d : skelett::band_dreiecke(g.teil.indizes, neu.erster_index, neu.bandlaenge))
                gelesen.push_back(gedreht(d));
            std::ranges::sort(soll);
            std::ranges::sort(gelesen);
            EXPECT_EQ(gelesen, soll);
            EXPECT_EQ(neu.flaechenzahl, soll.size());
            // A section with no skin triangles counts as stilled.
            still += soll.empty() ? 1 : 0;
            flaechen += neu.flaechenzahl;

            // Palette bytes: the suit's, with the rewrites in their order.
            auto palette = v.alte_paletten[s];
            // Changes apply in their order, so a later change to the same slot wins, and a slot
            // past the palette is skipped.
            for (const auto& w : v.palettenwechsel) {
                if (w.pos == z.abschnitt.pos && w.slot < palette.size()) palette[w.slot] = w.knochen;
            }
            std::vector<std::uint8_t> bytes;
            for (std::size_t i = 0; i < palette.size(); ++i) bytes.push_back(r->daten[z.abschnitt.pos + 3 + 2 * i]);
            EXPECT_EQ(bytes, palette);
            for (auto i = neu.tiefster_vertex; i <= neu.hoechster_vertex; ++i) {
                const auto& q = punkte[i];
                // Every vertex in the section must carry exactly 255 in total.
                EXPECT_EQ(q.gewichte[0] + q.gewichte[1] + q.gewichte[2] + q.gewichte[3], 255) << i;
                for (int k = 0; k < 4; ++k) {
                    if (q.gewichte[k] > 0) {
                        // Only slots that carry weight must lie within the palette; an empty
                        // slot's byte is not checked.
                        EXPECT_LT(q.knochen[k], palette.size()) << i;
                    }
                }
            }
        }
        for (const auto& q : punkte) EXPECT_TRUE(std::isfinite(q.position[0] + q.position[1] + q.position[2]));
        EXPECT_EQ(g.mesh.punkte[g.mesh.wedges[0].punkt], punkte[0].position);
        EXPECT_EQ(r->dreiecke, haut.haut_dreiecke.size());
        EXPECT_EQ(flaechen, r->dreiecke);
        EXPECT_EQ(r->punkte, punkte.size());
        EXPECT_EQ(r->band, g.teil.indizes.size());
        EXPECT_EQ(r->stillgelegt, still);
        // Coverage must lie above one half and may reach at most 1.
        EXPECT_GT(r->deckung, 0.5f);
        EXPECT_LE(r->deckung, 1.0f);
    }
}

TEST(Verpflanzen, LeereOderFalscheHaut) {
    const auto& a = kit_anzug();
    const std::vector<std::string> nutzbar{"Anzug_Body"};
    // A skin with no points is refused before the suit is used.
    const auto leer = dasam::verpflanzen(a.objekt, a.paket, {}, nutzbar, {}, std::nullopt);
    ASSERT_FALSE(leer) << "Haut ohne Punkte angenommen";
    EXPECT_EQ(leer.error(), "Haut ohne Punkte");
    auto haut = kit::haut_beispiel();
    // Index equal to the point count is one past the last point, and the error names the triangle,
    // that index and the count.
    haut.haut_dreiecke.push_back({0, 1, static_cast<std::uint16_t>(haut.haut_punkte.size()), 0});
    const auto falsch = dasam::verpflanzen(a.objekt, a.paket, haut, nutzbar, {}, std::nullopt);
    ASSERT_FALSE(falsch) << "Hautdreieck ueber die Punkte hinaus angenommen";
    EXPECT_EQ(falsch.error(),
              text::f("Hautdreieck {} nennt Punkt {} von {}", haut.haut_dreiecke.size() - 1, haut.haut_punkte.size(),
                      haut.haut_punkte.size()));
}

}  // namespace

}  // namespace dasam_neubau_test
