/*
 * Tests the skeletal mesh reader's tools for the render data that follows the parsed mesh. It
 * covers the 36-byte RenderVertex and its packing of directions into four bytes, and the search
 * for the render part, which must reject bait copies placed in front of it. It also checks
 * rewriting that part with other vertices and indices, setting raw points in place, reading and
 * writing section records, and turning index strips into triangles. Most tests build a sample
 * object with kit, parse it with lese_mit_namen, and pass that mesh and the raw bytes together to
 * the function under test, which locates its data from both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "formate/skelett.hpp"
#include "kit/bytes.hpp"
#include "kit/skelett.hpp"

namespace skelett_render_test {

using skelett::Abschnitt;
using skelett::RenderVertex;

namespace {

// Parse errors count as test failures but still return an empty mesh, so the caller can carry on.
skelett::SkeletalMesh lies(const kit::SkelettObjekt& o) {
    auto m = skelett::lese_mit_namen(o.daten, o.namen);
    EXPECT_TRUE(m.has_value()) << m.error().anzeige();
    return m.value_or(skelett::SkeletalMesh{});
}

// Splits a word into its four bytes, lowest first, matching the little-endian order of the packed
// directions.
std::array<std::uint8_t, 4> bytes_von(std::uint32_t wort) {
    return {static_cast<std::uint8_t>(wort), static_cast<std::uint8_t>(wort >> 8),
            static_cast<std::uint8_t>(wort >> 16), static_cast<std::uint8_t>(wort >> 24)};
}

// ---- Render vertices ----

TEST(RenderVertex, LiegtImSpeicherWieAufDerPlatte) {
    RenderVertex v{};
    v.position = {1.5f, -2, 3};
    v.u = 0x1234;
    v.v = 0x5678;
    v.tangente = 0x11223344;
    v.bitangente = 0x55667788;
    v.normale = 0x99AABBCC;
    v.knochen = {1, 2, 3, 4};
    v.gewichte = {100, 100, 55, 0};
    kit::Bytes aus{0xEE};  // appends behind what is there
    // schreibe appends, so the leading 0xEE must stay in front of the 36 vertex bytes.
    v.schreibe(aus);
    const auto soll = kit::Schreiber()
                          .u8(0xEE)
                          .f32(1.5f)
                          .f32(-2)
                          .f32(3)
                          .u16(0x1234)
                          .u16(0x5678)
                          .u32(0x11223344)
                          .u32(0x55667788)
                          .u32(0x99AABBCC)
                          .u8(1)
                          .u8(2)
                          .u8(3)
                          .u8(4)
                          .u8(100)
                          .u8(100)
                          .u8(55)
                          .u8(0)
                          .fertig();
    EXPECT_EQ(aus, soll);
    EXPECT_EQ(RenderVertex::lese(aus, 1).value(), v);
    // With the vertex written behind one lead byte the buffer holds 37 bytes. From offset 2 a
    // vertex needs 36 bytes and 35 remain, and from 100 none remain.
    EXPECT_EQ(RenderVertex::lese(aus, 2).error(), (reader::LeseFehler{reader::LeseFehler::Ende{2, 36, 35}}));
    EXPECT_EQ(RenderVertex::lese(aus, 100).error(), (reader::LeseFehler{reader::LeseFehler::Ende{100, 36, 0}}));
}

TEST(RenderVertex, RichtungPacken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        vektor::V3 r;
        std::uint8_t viertes;
        std::array<std::uint8_t, 4> soll;
    } faelle[] = {
        {{1, 0, -1}, 7, {255, 128, 1, 7}},
        {{2, -2, 0.5f}, 0, {255, 0, 192, 0}},   // saturated; 191.5 rounds away from zero
        {{nan, -0.5f, 0}, 9, {0, 65, 128, 9}},  // 64.5 rounds up
    };
    // The cases fit 128 + 127·c per component, clamped to 0..255, with NaN giving 0: x lands in
    // the lowest byte, and the fourth argument lands in the highest.
    for (const auto& f : faelle) EXPECT_EQ(bytes_von(RenderVertex::aus_richtung(f.r, f.viertes)), f.soll);
}

// Bytes z, y, x as 128 - 127 c, the direction taken as it is.
TEST(RenderVertex, NormalePacken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        vektor::V3 n;
        std::uint8_t viertes;
        std::array<std::uint8_t, 4> soll;
    } faelle[] = {
        {{1, 0, -1}, 7, {255, 128, 1, 7}},
        {{0.5f, -2, 0}, 0, {128, 255, 65, 0}},  // not made unit: saturated; 64.5 rounds away from zero
        {{nan, 0, 3}, 9, {0, 128, 0, 9}},
    };
    // NaN again gives 0, and 128 - 127·3 clamps to 0.
    for (const auto& f : faelle) EXPECT_EQ(bytes_von(RenderVertex::normale_aus_richtung(f.n, f.viertes)), f.soll);
}

TEST(RenderVertex, WeltnormaleSetzen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        vektor::V3 n;
        std::array<std::uint8_t, 4> soll;
    } faelle[] = {
        {{0, 0, 2}, {1, 128, 128, 0xAB}}, {{-3, 0, 0}, {128, 128, 255, 0xAB}},
        {{0, 0, 0}, {1, 2, 3, 0xAB}},  // no direction: unchanged
        {{0, 0, 5e-7f}, {1, 2, 3, 0xAB}}, {{nan, 0, 1}, {1, 2, 3, 0xAB}},
    };
    // The normal is made unit length first: {0, 0, 2} becomes z = 1, whose byte is 128 - 127 = 1,
    // and {-3, 0, 0} puts 255 in the x byte. A zero, tiny or NaN vector leaves the packed normal
    // untouched, and the top byte 0xAB is kept in every case.
    for (const auto& f : faelle) {
        RenderVertex v{};
        v.normale = 0xAB030201;
        v.setze_normale_welt(f.n);
        EXPECT_EQ(bytes_von(v.normale), f.soll) << f.n[0] << " " << f.n[1] << " " << f.n[2];
    }
}

// ---- Render part ----

TEST(Renderteil, FindetUndLiest) {
    const auto bau = kit::skelett_beispiel();
    const auto o = bau.baue();
    const auto teil = skelett::finde_render(o.daten, lies(o));
    ASSERT_TRUE(teil.has_value());
    EXPECT_EQ(teil->vertices, bau.vertices);
    EXPECT_EQ(teil->indizes, bau.indizes);
    EXPECT_EQ(teil->start, o.pos_render);
    // In the sample the second flag sits 5 bytes into the part, behind 8 vertices of 36 bytes.
    EXPECT_EQ(teil->pos_zweites_flag, o.pos_render + 5 + 8 * 36);
    EXPECT_EQ(teil->ende, o.pos_render_ende);
}

TEST(Renderteil, KoederUndFehlendeAnker) {
    const auto bau = kit::skelett_beispiel();
    const auto erster = bau.vertices[0];
    auto verschoben = [&](int achse, float um) {
        auto v = erster;
        v.position[achse] += um;
        return kit::renderteil({v, v}, {0, 1});
    };
    const struct {
        const char* name;
        kit::Bytes koeder;
        bool koeder_gilt;
    } faelle[] = {
        {"gleicher Punkt", kit::renderteil({erster}, {0}), true},
        {"knapp daneben", verschoben(2, 0.0015f), true},
        {"zu weit auf y", verschoben(1, 0.01f), false},
        {"zweites Flag 2",
         [&] {
             auto k = kit::renderteil({erster}, {0});
             k[5 + 36] = 2;
             return k;
         }(),
         false},
        {"Indizes passen nicht",
         [&] {
             auto k = kit::renderteil({erster}, {});
             k.pop_back();  // the count 0, replaced by a strip far longer than the data
             return kit::Schreiber().bytes(k).index(100000).fertig();
         }(),
         false},
        {"keine Vertices", kit::renderteil({}, {}), false},
    };
    // Each bait render part is placed right in front of the real one. finde_render must start at
    // the bait only when its vertex matches the anchor point closely enough and its flag, index
    // strip and vertex count make sense; otherwise it must skip on to the real part.
    for (const auto& f : faelle) {
        auto b = bau;
        b.vor_render = f.koeder;
        const auto o = b.baue();
        const auto teil = skelett::finde_render(o.daten, lies(o));
        ASSERT_TRUE(teil.has_value()) << f.name;
        const auto koeder_start = o.pos_render - static_cast<std::uint32_t>(f.koeder.size());
        EXPECT_EQ(teil->start, f.koeder_gilt ? koeder_start : o.pos_render) << f.name;
    }

    const auto o = bau.baue();
    auto m = lies(o);
    auto ohne_wedges = m;
    ohne_wedges.wedges.clear();
    // Without wedges, with a first wedge pointing at point 6, or with the data one byte short of
    // the part's end, no render part is found at all.
    EXPECT_FALSE(skelett::finde_render(o.daten, ohne_wedges));
    auto wedge_daneben = m;
    wedge_daneben.wedges[0].punkt = 6;
    EXPECT_FALSE(skelett::finde_render(o.daten, wedge_daneben));
    EXPECT_FALSE(skelett::finde_render(std::span(o.daten).first(o.pos_render_ende - 1), m));
}

TEST(Renderteil, ToleranzAufEinerAchse) {
    // A reference at 0 makes the distance exactly 0.002 in single precision.
    auto bau = kit::skelett_beispiel();
    bau.punkte[0] = {0, 2, 50};
    bau.vertices[0].position = bau.punkte[0];
    bau.vertices[6].position = bau.punkte[0];
    auto v = bau.vertices[0];
    v.position[0] = 0.002f;
    bau.vor_render = kit::renderteil({v}, {});
    auto o = bau.baue();
    // 0.002 exactly is rejected as bait, while -0.0019 is accepted, so the tolerance per axis is
    // strictly below 0.002.
    EXPECT_EQ(skelett::finde_render(o.daten, lies(o))->start, o.pos_render);
    v.position[0] = -0.0019f;
    bau.vor_render = kit::renderteil({v}, {});
    o = bau.baue();
    EXPECT_EQ(skelett::finde_render(o.daten, lies(o))->start, o.pos_render - bau.vor_render.size());
}

TEST(Renderteil, HoechstensVierhunderttausendVertices) {
    const auto bau = kit::skelett_beispiel();
    // 400000 vertices is the largest part still accepted as bait. One more makes the search fall
    // back to the real part.
    for (const std::uint32_t anzahl : {400000u, 400001u}) {
        auto b = bau;
        b.vor_render = kit::renderteil(std::vector<RenderVertex>(anzahl, bau.vertices[0]), {});
        const auto o = b.baue();
        const auto teil = skelett::finde_render(o.daten, lies(o));
        ASSERT_TRUE(teil.has_value());
        if (anzahl == 400000) {
            EXPECT_EQ(teil->vertices.size(), anzahl);
        } else {
            EXPECT_EQ(teil->start, o.pos_render);
        }
    }
}

TEST(Renderteil, SchreibenUndZuruecklesen) {
    const auto o = kit::skelett_beispiel().baue();
    const auto m = lies(o);
    const auto teil = *skelett::finde_render(o.daten, m);

    // Writing the part back unchanged must reproduce the data exactly.
    EXPECT_EQ(skelett::schreibe_render(o.daten, teil, teil.vertices, teil.indizes), o.daten);

    // More vertices and a longer strip: everything in front stays in place,
    // everything behind moves by the growth.
    auto vertices = teil.vertices;
    for (int i = 0; i < 70; ++i) vertices.push_back(teil.vertices[3]);
    std::vector<std::uint16_t> indizes(100, 7);
    const auto neu = skelett::schreibe_render(o.daten, teil, vertices, indizes).value();
    // The original part has 8 indices, so 100 indices add 92 · 2 bytes, the 70 vertices add 36
    // bytes each, and both counts grow by one byte.
    const auto wachstum = 70 * 36 + 1 + 92 * 2 + 1;  // two count bytes more
    ASSERT_EQ(neu.size(), o.daten.size() + wachstum);
    EXPECT_TRUE(std::equal(o.daten.begin(), o.daten.begin() + teil.start, neu.begin()));
    EXPECT_TRUE(std::equal(o.daten.begin() + teil.ende, o.daten.end(), neu.begin() + teil.ende + wachstum));
    const auto m2 = skelett::lese_mit_namen(neu, o.namen);
    ASSERT_TRUE(m2.has_value());
    const auto teil2 = skelett::finde_render(neu, *m2);
    ASSERT_TRUE(teil2.has_value());
    EXPECT_EQ(teil2->vertices, vertices);
    EXPECT_EQ(teil2->indizes, indizes);
    // Section records behind the part are found again at their shifted places with equal contents.
    EXPECT_EQ(skelett::finde_abschnitte(neu, *m2), skelett::finde_abschnitte(o.daten, m));

    auto fremd = teil;
    fremd.ende = static_cast<std::uint32_t>(o.daten.size() + 1);
    // An end past the data, or a start behind the end, makes the write return nothing.
    EXPECT_FALSE(skelett::schreibe_render(o.daten, fremd, vertices, indizes));
    fremd = teil;
    fremd.start = fremd.ende + 1;
    EXPECT_FALSE(skelett::schreibe_render(o.daten, fremd, vertices, indizes));
}

// ---- Points ----

TEST(Rohpunkt, SetztNurImBereich) {
    auto o = kit::skelett_beispiel().baue();
    const auto m = lies(o);
    // Point 5 is the last of six: it is written in place and read back. Index 6, a point count
    // position at the data's end, and data one byte short of six 12-byte points are all refused,
    // and none of these failures changes the data.
    EXPECT_TRUE(skelett::setze_rohpunkt(o.daten, m, 5, {7, 8, 9}));
    EXPECT_EQ(lies(o).punkte[5], (vektor::V3{7, 8, 9}));

    const auto vorher = o.daten;
    EXPECT_FALSE(skelett::setze_rohpunkt(o.daten, m, 6, {1, 1, 1}));
    auto ausserhalb = m;
    ausserhalb.pos_punktzahl = static_cast<std::uint32_t>(o.daten.size());
    EXPECT_FALSE(skelett::setze_rohpunkt(o.daten, ausserhalb, 0, {1, 1, 1}));
    EXPECT_FALSE(skelett::setze_rohpunkt(std::span(o.daten).first(o.pos_punkte + 71), m, 5, {1, 1, 1}));
    EXPECT_EQ(o.daten, vorher);
}

// ---- Sections ----

TEST(Abschnitte, FindetJeMaterialEinen) {
    const auto bau = kit::skelett_beispiel();
    const auto o = bau.baue();
    const auto liste = skelett::finde_abschnitte(o.daten, lies(o));
    ASSERT_EQ(liste.size(), 2u);
    // Fields in order: position, first index, lowest and highest vertex, vertex count, first face,
    // face count, strip length position, strip length, material. The position is that of the face
    // count, and with two palette entries the strip length lies 3 + 4 bytes further on.
    const Abschnitt erster{o.pos_abschnitte[0], 0, 0, 3, 4, 0, 2, o.pos_abschnitte[0] + 3 + 4, 2, 0};
    const Abschnitt zweiter{o.pos_abschnitte[1], 4, 4, 7, 4, 2, 2, o.pos_abschnitte[1] + 3 + 4, 2, 1};
    EXPECT_EQ(liste[0], erster);
    EXPECT_EQ(liste[1], zweiter);

    // Strips run forward: a section whose strip starts before the previous
    // one's is not taken.
    auto rueckwaerts = bau;
    rueckwaerts.abschnitte[0].erster_index = 5;
    const auto r = rueckwaerts.baue();
    // The first section's strip now starts at 5, behind the second's 4, so only one section is
    // taken.
    EXPECT_EQ(skelett::finde_abschnitte(r.daten, lies(r)).size(), 1u);
}

TEST(Abschnitte, MaterialOhneFlaechenUndKoeder) {
    auto bau = kit::skelett_beispiel();
    bau.materialien = {-1, -2, -3};
    for (auto& f : bau.flaechen) {
        if (f.material == 1) f.material = 2;
    }
    // Face count 2 with a first face of 0 but a zero word that is not, and
    // one whose first face is not the running value 0.
    kit::AbschnittBau koeder{0, 0, 3, {}, 0};
    bau.vor_abschnitten = kit::abschnittsatz(koeder, 0, 2);
    bau.vor_abschnitten[8] = 1;
    const auto zweiter_koeder = kit::abschnittsatz(koeder, 1, 2);
    bau.vor_abschnitten.insert(bau.vor_abschnitten.end(), zweiter_koeder.begin(), zweiter_koeder.end());
    const auto o = bau.baue();
    const auto liste = skelett::finde_abschnitte(o.daten, lies(o));
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].pos, o.pos_abschnitte[0]);
    EXPECT_EQ(liste[1].pos, o.pos_abschnitte[1]);
    // Material 1 keeps no faces and gets no section. The second section found is material 2,
    // starting at face 2, and neither bait record in front is taken.
    EXPECT_EQ(liste[1].material, 2);
    EXPECT_EQ(liste[1].erste_flaeche, 2u);
}

TEST(Abschnitte, ListeEndetMitDenDaten) {
    const auto o = kit::skelett_beispiel().baue();
    const auto m = lies(o);
    // A section is found only if its record lies within the data. Cutting one byte past the second
    // section's position drops that section, and cutting one byte past the first's drops both.
    EXPECT_EQ(skelett::finde_abschnitte(std::span(o.daten).first(o.pos_abschnitte[1] + 1), m).size(), 1u);
    EXPECT_EQ(skelett::finde_abschnitte(std::span(o.daten).first(o.pos_abschnitte[0] + 1), m).size(), 0u);
    auto ohne_flaechen = m;
    ohne_flaechen.flaechen.clear();
    // Without parsed faces nothing is searched for.
    EXPECT_TRUE(skelett::finde_abschnitte(o.daten, ohne_flaechen).empty());
}

TEST(Abschnitt, LesenAmRand) {
    // Fourteen bytes of fields, the face count, a palette of k entries and the
    // strip length; the data is cut behind `laenge` bytes.
    const auto satz = [](std::uint8_t k, std::size_t laenge) {
        kit::Schreiber s;
        s.u16(1).u16(2).u16(3).u16(2).u16(0).u16(0).u16(5).u16(6).u8(k);
        for (int i = 0; i < k; ++i) s.u16(static_cast<std::uint16_t>(i));
        s.u16(9);
        auto d = s.fertig();
        d.resize(std::min(d.size(), laenge));
        return d;
    };
    const struct {
        const char* name;
        kit::Bytes daten;
        std::uint32_t pos_band;
        std::uint32_t band;
    } faelle[] = {
        {"mit Bandlaenge", satz(2, 100), 14 + 3 + 4, 9}, {"64 Eintraege", satz(64, 1000), 14 + 3 + 128, 9},
        {"65 Eintraege", satz(65, 1000), 0, 0},          {"Bandlaenge halb", satz(2, 14 + 3 + 4 + 1), 0, 0},
        {"ohne Zaehlbyte", satz(2, 16), 0, 0},
    };
    // Every case reads the same fixed fields. Only the strip length depends on the tail: it needs
    // the palette count to be at most 64 and both of its bytes present. Otherwise position and
    // value stay 0, and the record still counts as read.
    for (const auto& f : faelle) {
        const auto a = Abschnitt::lese(f.daten, 14, 3);
        ASSERT_TRUE(a.has_value()) << f.name;
        EXPECT_EQ(a->erster_index, 1u);
        EXPECT_EQ(a->tiefster_vertex, 2u);
        EXPECT_EQ(a->hoechster_vertex, 3u);
        EXPECT_EQ(a->vertexzahl, 2u);
        EXPECT_EQ(a->erste_flaeche, 5u);
        EXPECT_EQ(a->flaechenzahl, 6u);
        EXPECT_EQ(a->material, 3);
        EXPECT_EQ(a->pos_bandlaenge, f.pos_band) << f.name;
        EXPECT_EQ(a->bandlaenge, f.band) << f.name;
    }
    // The 14 field bytes in front of the position must exist, and the face count at the position
    // must be complete.
    EXPECT_FALSE(Abschnitt::lese(satz(2, 100), 13, 0));
    EXPECT_FALSE(Abschnitt::lese(satz(2, 15), 14, 0));
}

TEST(Abschnitt, SetzenSchreibtNurSeineFelder) {
    Abschnitt a{14, 0x101, 0x202, 0x303, 0x404, 0x505, 0x606, 0, 0x707, 0};
    const auto voll = kit::Schreiber().nullen(14).u16(0).u8(65).nullen(140).fertig();
    auto d = voll;
    // The two words at offsets 8 and 11 are not written and keep their zeros.
    a.setze(d);  // no strip length field: only the six fixed values
    auto soll =
        kit::Schreiber().u16(0x101).u16(0x202).u16(0x303).u16(0x404).u16(0).u16(0).u16(0x505).u16(0x606).fertig();
    soll.insert(soll.end(), voll.begin() + 16, voll.end());
    EXPECT_EQ(d, soll);

    a.pos_bandlaenge = 20;
    a.setze(d);
    EXPECT_EQ(d[20], 0x07);
    EXPECT_EQ(d[21], 0x07);

    // Data that ends inside the record: what lies outside is not written.
    kit::Bytes kurz(15, 0xEE);
    // Each field is written only if it lies wholly inside the data. Here the fields fit but the
    // face count at 14 would not.
    a.setze(kurz);
    EXPECT_EQ(kurz[0], 0x01);
    EXPECT_EQ(kurz[12], 0x05);
    EXPECT_EQ(kurz[14], 0xEE);
    Abschnitt vorne = a;
    vorne.pos = 3;
    vorne.pos_bandlaenge = 0;
    kit::Bytes klein(6, 0xEE);
    // With the position at 3 the fields in front would start before the data, so only the face
    // count 0x0606 at 3 and 4 is written.
    vorne.setze(klein);
    EXPECT_EQ(klein, (kit::Bytes{0xEE, 0xEE, 0xEE, 0x06, 0x06, 0xEE}));
}

TEST(Abschnitt, ZurueckgeschriebenWiederGelesen) {
    auto o = kit::skelett_beispiel().baue();
    auto liste = skelett::finde_abschnitte(o.daten, lies(o));
    ASSERT_EQ(liste.size(), 2u);
    auto a = liste[1];
    a.erster_index = 10;
    a.hoechster_vertex = 30;
    a.vertexzahl = 27;
    a.bandlaenge = 40;
    a.setze(o.daten);
    // Edited values written with setze must read back as an equal record, given the same material
    // 1.
    EXPECT_EQ(Abschnitt::lese(o.daten, a.pos, 1), a);
}

// ---- Every prefix ----

TEST(SkeletalMesh, JederAnfangLiestSauberOderScheitert) {
    const auto o = kit::skelett_beispiel().baue();
    std::size_t gelesen = 0;
    // Every function is run on every prefix, and all of them must return without crashing whether
    // or not the parse succeeds. When a render part is found, writing it back unchanged must keep
    // the prefix's length.
    for (std::size_t laenge = 0; laenge <= o.daten.size(); ++laenge) {
        const std::span<const std::uint8_t> d(o.daten.data(), laenge);
        skelett::knochen(d, o.namen);
        const auto m = skelett::lese_mit_namen(d, o.namen);
        if (!m) continue;
        ++gelesen;
        const auto teil = skelett::finde_render(d, *m);
        skelett::finde_abschnitte(d, *m);
        if (teil) {
            EXPECT_EQ(skelett::schreibe_render(d, *teil, teil->vertices, teil->indizes)->size(), laenge);
        }
        std::vector<std::uint8_t> kopie(d.begin(), d.end());
        skelett::setze_rohpunkt(kopie, *m, 0, {0, 0, 0});
    }
    // Parsing succeeds exactly for prefixes that reach 72 bytes past the start of the points, and
    // for every longer one.
    EXPECT_EQ(gelesen, o.daten.size() + 1 - o.pos_punkte - 72);
}

TEST(BandDreiecke, FensterParitaetUndEnde) {
    using D = std::array<std::uint16_t, 3>;
    struct Fall {
        const char* name;
        std::vector<std::uint16_t> indizes;
        std::uint32_t erster, fenster;
        std::vector<D> dreiecke;
    };
    const std::vector<Fall> faelle{
        {"zwei Fenster", {0, 1, 2, 3}, 0, 2, {{0, 1, 2}, {1, 3, 2}}},
        {"wiederholter Index zeichnet nichts", {0, 1, 1, 2, 3}, 0, 3, {{1, 2, 3}}},
        {"Paritaet ab dem Anfang des Bands", {9, 9, 0, 1, 2, 3}, 2, 2, {{0, 1, 2}, {1, 3, 2}}},
        {"am Listenende abgeschnitten", {0, 1, 2, 3}, 0, 50, {{0, 1, 2}, {1, 3, 2}}},
        {"Liste kuerzer als ein Fenster", {0}, 0, 5, {}},
        {"Anfang hinter der Liste", {0, 1, 2}, 7, 1, {}},
    };
    // Triangles come from windows of three indices starting at `erster`. A window at an odd
    // distance from `erster` swaps its last two indices, windows with a repeated index are skipped
    // but still count for parity, and windows running past the list are dropped.
    for (const auto& f : faelle) EXPECT_EQ(skelett::band_dreiecke(f.indizes, f.erster, f.fenster), f.dreiecke) << f.name;
}

}  // namespace

}  // namespace skelett_render_test
