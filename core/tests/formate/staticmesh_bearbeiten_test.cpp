/*
 * Tests the static mesh editing operations. `setze_modell`, `setze_topologie_schonend` and
 * `setze_modell_sections` replace geometry and rewrite the section records in the tail block. Each
 * refuses bad input with a fixed message, checked in a fixed order, and leaves the mesh exactly as
 * it was. Helpers parse the tail with `rest::lese` and read the little-endian u16 fields of each
 * section record, so results are compared field by field. Further tests cover normal recomputation
 * for chosen vertices, bounds, the lower-level section patches and the collision reference check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "basis/text.hpp"
#include "formate/rest.hpp"
#include "formate/staticmesh.hpp"
#include "kit/bytes.hpp"
#include "kit/mesh.hpp"

namespace staticmesh_bearbeiten_test {

using staticmesh::MeshFehler;
using staticmesh::StaticMesh;
using staticmesh::Vertex;

namespace {

// Every refusal tested here is a `Format` error carrying its message text.
MeshFehler format(std::string t) {
    return MeshFehler::Format{std::move(t)};
}

// Builds bytes with the kit and parses them; `.value()` throws if they do not parse, which fails
// the test.
StaticMesh mesh(const kit::MeshBau& bau) {
    return StaticMesh::lese(kit::static_mesh(bau)).value();
}

// A tail that does not parse records a test failure and returns an empty block, so the calling
// test can continue.
rest::Restblock block(const StaticMesh& m) {
    auto b = rest::lese(m.restblock, false, 0);
    EXPECT_TRUE(b.has_value()) << b.error();
    return b.value_or(rest::Restblock{});
}

// Fields of one section record: first index, lowest and highest vertex index, triangle count and
// its second copy, and material.
struct SectionFelder {
    std::uint16_t erster, niedrigster, hoechster, dreiecke, kopie;
    std::int64_t material;
    bool operator==(const SectionFelder&) const = default;
};

// Lets gtest print mismatching sections readably.
std::ostream& operator<<(std::ostream& o, const SectionFelder& s) {
    return o << "{" << s.erster << ", " << s.niedrigster << ", " << s.hoechster << ", " << s.dreiecke << "/" << s.kopie
             << ", material " << s.material << "}";
}

std::vector<SectionFelder> sections(const StaticMesh& m) {
    std::vector<SectionFelder> aus;
    for (const auto& s : block(m).sections) {
        // Each field is a little-endian u16 at byte 8, 10, 12, 14 or 16 of the record.
        auto u16 = [&](int o) { return static_cast<std::uint16_t>(s.bytes[o] | s.bytes[o + 1] << 8); };
        aus.push_back({u16(8), u16(10), u16(12), u16(14), u16(16), s.material});
    }
    return aus;
}

// The square with three sections (materials 300, 5 and 70000: compact
// indices of two, one and three bytes) and no collision data.
kit::MeshBau drei_sections() {
    auto bau = kit::quadrat();
    // Triangle counts 1, 1 and 0, starting at indices 0, 3 and 6.
    bau.sections = {{{0, 0, 3, 1, 300}, {3, 0, 3, 1, 5}, {6, 0, 3, 0, 70000}}};
    // Clearing the collision data keeps the collision check from refusing topology changes.
    bau.knoten.clear();
    bau.flaechen.clear();
    return bau;
}

std::vector<Vertex> ecken(std::size_t n) {
    std::vector<Vertex> v;
    // Vertex i sits at (i, i % 3, 1).
    for (std::size_t i = 0; i < n; ++i) v.push_back(kit::ecke(static_cast<float>(i), static_cast<float>(i % 3), 1));
    return v;
}

// The square plus one vertex and one triangle.
std::vector<Vertex> quadrat_plus_ecke() {
    auto v = kit::quadrat().vertices;
    v.push_back(kit::ecke(2, 0.5f, -1));
    return v;
}
// The square's two triangles plus one that uses the new vertex 4.
const std::vector<std::uint16_t> kQuadratPlusDreieck = {0, 1, 2, 0, 2, 3, 1, 4, 2};

struct Ablehnung {
    const char* name;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indizes;
    std::string text;
};

// Each case fails on the first check it breaks: no vertices beats any index problem, and two
// indices (less than a triangle) count as empty before divisibility is tested.
TEST(SetzeModell, LehntInDieserReihenfolgeAb) {
    const Ablehnung faelle[] = {
        {"keine Vertices", {}, {0, 0, 0}, "Modell ist leer"},
        {"zwei Indizes", ecken(3), {0, 1}, "Modell ist leer"},
        {"nicht durch 3", ecken(3), {0, 1, 2, 9}, "Indexzahl nicht durch 3 teilbar"},
        {"Index dahinter", ecken(3), {0, 1, 3}, "Index 3 verweist hinter Vertexanzahl 3"},
    };
    const auto vorher = mesh(kit::quadrat());
    for (const auto& fall : faelle) {
        auto m = vorher;
        EXPECT_EQ(m.setze_modell(fall.vertices, fall.indizes).error(), format(fall.text)) << fall.name;
        // A refusal must leave the whole mesh unchanged.
        EXPECT_EQ(m, vorher) << fall.name;
    }
}

// The square has 4 vertices and 6 indices. Three new vertices are padded to 4 by repeating the
// first, and one triangle is padded to two with a degenerate (0, 0, 0).
TEST(SetzeModell, FuelltAufDieAltenZahlenAuf) {
    auto m = mesh(kit::quadrat());
    const auto v = std::vector<Vertex>{kit::ecke(-1, 0, 0), kit::ecke(0, 2, 0), kit::ecke(0, 0, 3)};
    ASSERT_TRUE(m.setze_modell(v, {0, 1, 2}).has_value());
    EXPECT_EQ(m.vertices, (std::vector<Vertex>{v[0], v[1], v[2], v[0]}));
    EXPECT_EQ(m.indizes, (std::vector<std::uint16_t>{0, 1, 2, 0, 0, 0}));
    // The section keeps two triangles; the highest vertex index is 3, the padded count minus one.
    EXPECT_EQ(sections(m), (std::vector<SectionFelder>{{0, 0, 3, 2, 2, 1}}));
    EXPECT_EQ(m.box_min, (staticmesh::Vektor{-1, 0, 0}));
    EXPECT_EQ(m.box_max, (staticmesh::Vektor{0, 2, 3}));
    // Only the section record changed in the tail.
    auto erwartet = kit::quadrat();
    erwartet.vertices = m.vertices;
    erwartet.indizes = m.indizes;
    // The expected tail is rebuilt from the padded geometry, with the square's original start.
    EXPECT_EQ(m.restblock, kit::restblock(erwartet, kit::restblock_start(kit::quadrat())));
}

TEST(SetzeModell, DerFuellerHaeltDieVertexzahl) {
    auto gross = mesh(kit::quadrat());
    // Padding keeps the old count, and 65536 vertices leave no u16 index for the last one.
    gross.vertices.resize(65536, kit::ecke(0, 0, 0));
    auto m = gross;
    EXPECT_EQ(m.setze_modell(ecken(600), {0, 1, 599}).error(),
              format("65536 Vertices — das u16-Indexformat traegt maximal 65535"));
    EXPECT_EQ(m, gross);

    gross.vertices.resize(65000);
    // Padded to 65000 vertices, the highest index becomes 64999.
    ASSERT_TRUE(gross.setze_modell(ecken(600), {0, 1, 599}).has_value());
    EXPECT_EQ(gross.vertices.size(), 65000u);
    EXPECT_EQ(sections(gross)[0].hoechster, 64999);
}

TEST(SetzeModell, KollisionMussAufVorhandeneDreieckeZeigen) {
    auto bau = kit::quadrat();
    // The collision refers to triangle 10, so at least 11 triangles are needed.
    bau.flaechen = {{kit::dreieck(10)}};
    auto m = mesh(bau);
    // 30 indices are 10 triangles, numbered 0 to 9, so triangle 10 is missing.
    std::vector<std::uint16_t> zehn(30, 0);
    EXPECT_EQ(m.setze_modell(ecken(3), zehn).error(),
              format("Die Kollision verweist auf ein Dreieck, das es bei 10 Dreiecken nicht gibt"));
    // 33 indices are 11 triangles, so triangle 10 now exists.
    zehn.resize(33, 0);
    auto m2 = mesh(bau);
    EXPECT_TRUE(m2.setze_modell(ecken(3), zehn).has_value());
}

TEST(SetzeModell, MehrereSections) {
    // More triangles: one new section with the first section's material.
    auto m = mesh(drei_sections());
    ASSERT_EQ(m.section_hinweis, 3u);
    // Four triangles where the old sections held two (1 + 1 + 0).
    std::vector<std::uint16_t> indizes = {0, 1, 2, 0, 2, 3, 1, 4, 2, 4, 5, 2};
    ASSERT_TRUE(m.setze_modell(ecken(6), indizes).has_value());
    // The old sections keep their triangles and get the new highest index 5. The two extra
    // triangles form a fourth section at index 6.
    EXPECT_EQ(sections(m),
              (std::vector<SectionFelder>{
                  {0, 0, 5, 1, 1, 300}, {3, 0, 5, 1, 1, 5}, {6, 0, 5, 0, 0, 70000}, {6, 0, 5, 2, 2, 300}}));
    EXPECT_EQ(m.section_hinweis, 4u);
    // The new section count survives a write and a fresh parse.
    EXPECT_EQ(StaticMesh::lese(m.schreibe()).value().section_hinweis, 4u);

    // The same triangle count: only the highest vertex index moves.
    auto gleich = mesh(drei_sections());
    // Two triangles as before, so no section is added.
    ASSERT_TRUE(gleich.setze_modell(ecken(7), {0, 1, 2, 6, 5, 4}).has_value());
    EXPECT_EQ(sections(gleich),
              (std::vector<SectionFelder>{{0, 0, 6, 1, 1, 300}, {3, 0, 6, 1, 1, 5}, {6, 0, 6, 0, 0, 70000}}));
}

TEST(SetzeTopologieSchonend, LehntInDieserReihenfolgeAb) {
    // One triangle, one fewer than the square's two.
    auto drei_weniger = kQuadratPlusDreieck;
    drei_weniger.resize(3);
    const Ablehnung faelle[] = {
        {"ein Vertex weniger", ecken(3), kQuadratPlusDreieck,
         "Schonender Umbau darf Vertices nur anhaengen, nicht entfernen"},
        {"ein Dreieck weniger", ecken(4), drei_weniger,
         "Schonender Umbau darf Dreiecke nur anhaengen, nicht entfernen"},
        {"zu viele Vertices",
         ecken(65536),
         {0, 1, 2, 0, 2, 3, 0},
         "65536 Vertices — das u16-Indexformat traegt maximal 65535"},
        {"nicht durch 3", ecken(5), {0, 1, 2, 0, 2, 3, 4}, "Indexzahl nicht durch 3 teilbar"},
        {"Index dahinter", ecken(5), {0, 1, 2, 0, 2, 5}, "Index 5 verweist hinter Vertexanzahl 5"},
    };
    const auto vorher = mesh(kit::quadrat());
    for (const auto& fall : faelle) {
        auto m = vorher;
        EXPECT_EQ(m.setze_topologie_schonend(fall.vertices, fall.indizes).error(), format(fall.text)) << fall.name;
        EXPECT_EQ(m, vorher) << fall.name;
    }
}

TEST(SetzeTopologieSchonend, HaengtAnUndLaesstDasAlteStehen) {
    const auto bau = kit::quadrat();
    const auto alt = kit::static_mesh(bau);
    auto m = mesh(bau);
    ASSERT_TRUE(m.setze_topologie_schonend(quadrat_plus_ecke(), kQuadratPlusDreieck).has_value());
    const auto neu = m.schreibe();

    // Property list, vertex count byte and the four old vertices come first in
    // both; the new vertex follows the old ones.
    const std::size_t vertices_bei = 1 + 24 + 1 + 16;
    // Four old vertices of 28 bytes each follow the count byte.
    const std::size_t alte_vertices_ende = vertices_bei + 1 + 4 * 28;
    EXPECT_EQ(neu[vertices_bei], 5);
    // The old vertex bytes are copied through unchanged.
    EXPECT_TRUE(
        std::equal(alt.begin() + vertices_bei + 1, alt.begin() + alte_vertices_ende, neu.begin() + vertices_bei + 1));
    const auto gelesen = StaticMesh::lese(neu).value();
    EXPECT_EQ(gelesen.indizes, kQuadratPlusDreieck);
    EXPECT_EQ(gelesen.vertices, quadrat_plus_ecke());

    // One section now holds three triangles and reaches vertex 4.
    EXPECT_EQ(sections(gelesen), (std::vector<SectionFelder>{{0, 0, 4, 3, 3, 1}}));
    // Bounds of the five vertices. The centre is the box midpoint, and the radius is half the
    // diagonal: sqrt(2² + 1² + 1²) / 2 = sqrt(6) / 2, widened by a factor of 1.001.
    EXPECT_EQ(gelesen.box_min, (staticmesh::Vektor{0, 0, -1}));
    EXPECT_EQ(gelesen.box_max, (staticmesh::Vektor{2, 1, 0}));
    EXPECT_EQ(gelesen.kugel_mitte, (staticmesh::Vektor{1, 0.5f, -0.5f}));
    EXPECT_EQ(gelesen.kugel_radius, 0.5f * std::sqrt(6.0f) * 1.001f);
    // The jump mark and its payload ride along unchanged (the package writer
    // moves marks).
    EXPECT_EQ(block(gelesen).rest, block(mesh(bau)).rest);
}

// One added triangle gives a fourth section at index 6, using the first section's material 300.
TEST(SetzeTopologieSchonend, MehrereSectionsBekommenEineNeue) {
    auto m = mesh(drei_sections());
    ASSERT_TRUE(m.setze_topologie_schonend(quadrat_plus_ecke(), kQuadratPlusDreieck).has_value());
    EXPECT_EQ(sections(m),
              (std::vector<SectionFelder>{
                  {0, 0, 4, 1, 1, 300}, {3, 0, 4, 1, 1, 5}, {6, 0, 4, 0, 0, 70000}, {6, 0, 4, 1, 1, 300}}));
}

// The patches write at fixed offsets; a tail laid out otherwise is refused
// before anything in it changes.
TEST(SetzeTopologieSchonend, FremdeSectionLageBleibtUnberuehrt) {
    auto mit_farben = [](std::vector<std::uint32_t> farben) {
        auto bau = kit::quadrat();
        bau.farben = farben;
        return bau;
    };
    auto mit_sections = [](std::size_t n) {
        auto bau = drei_sections();
        // Every section starts as {0, 0, 3, 0, 1}; the first holds both triangles.
        bau.sections = std::vector<kit::MeshSection>(n, {0, 0, 3, 0, 1});
        (*bau.sections)[0].dreiecke = 2;
        return bau;
    };
    struct Fall {
        const char* name;
        kit::MeshBau bau;
        std::uint32_t hinweis;
        std::string text;
    };
    // One message for any tail whose color stream is set.
    const std::string farbstrom =
        "Restblock mit Farbstrom (Feld 0xB4 = 1) — die Sections liegen nicht an festen Stellen";
    const Fall faelle[] = {
        {"eine Section hinter einem Farbstrom", mit_farben({0}), 1, farbstrom},
        {"zwei hinter einem Farbstrom", mit_farben({0, 0}), 2, farbstrom},
        {"eine 64. Section", mit_sections(63), 63, "64 Sections passen nicht in das Zaehlbyte des Restblocks"},
    };
    for (const auto& fall : faelle) {
        auto m = mesh(fall.bau);
        ASSERT_EQ(m.section_hinweis, fall.hinweis) << fall.name;
        const auto rest_vorher = m.restblock;
        EXPECT_EQ(m.setze_topologie_schonend(quadrat_plus_ecke(), kQuadratPlusDreieck).error(), format(fall.text))
            << fall.name;
        // The tail is compared byte for byte, so a refused patch must not have written anything.
        EXPECT_EQ(m.restblock, rest_vorher) << fall.name;
    }

    // 63 sections without a new one pass.
    auto m = mesh(mit_sections(63));
    auto v = quadrat_plus_ecke();
    // Two triangles as before, so no section is added and the 63 records are patched in place.
    ASSERT_TRUE(m.setze_topologie_schonend(v, {0, 1, 2, 0, 2, 4}).has_value());
    EXPECT_EQ(sections(m).size(), 63u);
    EXPECT_EQ(sections(m)[62].hoechster, 4);

    // After a rebuild with 64 sections the count takes two bytes.
    std::vector<staticmesh::SectionVorgabe> vorgaben(64, {0, 1});
    vorgaben[0].dreiecke = 2;
    auto m64 = mesh(kit::quadrat());
    ASSERT_TRUE(m64.setze_modell_sections(kit::quadrat().vertices, kit::quadrat().indizes, vorgaben).has_value());
    EXPECT_EQ(m64.section_hinweis, 64u);
    const auto rest_vorher = m64.restblock;
    EXPECT_EQ(m64.setze_topologie_schonend(quadrat_plus_ecke(), kQuadratPlusDreieck).error(),
              format(text::f("Sections nicht lesbar (64 Stueck, Restblock {} B)", rest_vorher.size())));
    EXPECT_EQ(m64.restblock, rest_vorher);
}

TEST(SetzeModellSections, LehntInDieserReihenfolgeAb) {
    struct Fall {
        const char* name;
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indizes;
        std::vector<staticmesh::SectionVorgabe> sections;
        std::string text;
    };
    // Checks run in this order: empty input, divisibility, coverage, index range, u16 limits.
    const Fall faelle[] = {
        {"keine Vertices", {}, {0, 0, 0}, {{1, 1}}, "Modell oder Sections leer"},
        {"keine Sections", ecken(3), {0, 1, 2}, {}, "Modell oder Sections leer"},
        {"nicht durch 3", ecken(3), {0, 1, 2, 2}, {{1, 1}}, "Indexzahl nicht durch 3 teilbar"},
        {"falsche Abdeckung",
         ecken(3),
         {0, 1, 9, 0, 1, 9},
         {{1, 1}, {2, 1}},
         "Sections decken 3 Dreiecke, Modell hat 2"},
        {"Index dahinter", ecken(3), {0, 1, 9}, {{1, 1}}, "Index 9 verweist hinter Vertexanzahl 3"},
        {"dritte Section beginnt bei 120000",
         ecken(3),
         std::vector<std::uint16_t>(180000, 0),
         {{20000, 1}, {20000, 2}, {20000, 3}},
         "zu gross fuer die u16-Felder"},
        {"zu viele Dreiecke",
         ecken(3),
         std::vector<std::uint16_t>(196608, 0),
         {{65536, 1}},
         "zu gross fuer die u16-Felder"},
    };
    const auto vorher = mesh(kit::quadrat());
    for (const auto& fall : faelle) {
        auto m = vorher;
        EXPECT_EQ(m.setze_modell_sections(fall.vertices, fall.indizes, fall.sections).error(), format(fall.text))
            << fall.name;
        EXPECT_EQ(m, vorher) << fall.name;
    }
    auto kaputt = vorher;
    // A three-byte tail fails while it is read, and the reader's message is passed on.
    kaputt.restblock = {0xEA, 0x20, 0};
    EXPECT_EQ(kaputt.setze_modell_sections(ecken(3), {0, 1, 2}, {{1, 1}}).error(),
              format("Kennung 0x20EA: braucht 4 Byte bei 0, hat 3"));
}

TEST(SetzeModellSections, BautDieSectionListeNeu) {
    auto m = mesh(kit::quadrat());
    const auto block_vorher = block(m);
    // 63000 indices are 21000 triangles, split 20000 + 1000.
    std::vector<std::uint16_t> indizes(63000, 0);
    for (std::size_t i = 0; i < indizes.size(); ++i) indizes[i] = static_cast<std::uint16_t>(i % 5);
    ASSERT_TRUE(m.setze_modell_sections(ecken(5), indizes, {{20000, 7}, {1000, -3}}).has_value());
    // The second section begins at index 60000 (20000 × 3). Indices cycle through 0 to 4, so the
    // highest is 4.
    EXPECT_EQ(sections(m), (std::vector<SectionFelder>{{0, 0, 4, 20000, 20000, 7}, {60000, 0, 4, 1000, 1000, -3}}));
    EXPECT_EQ(m.section_hinweis, 2u);
    EXPECT_EQ(m.indizes, indizes);
    // Everything but the sections stays, the jump mark with its payload too.
    auto block_nachher = block(m);
    // Only the sections differ, so copying them back must make the two blocks equal.
    block_nachher.sections = block_vorher.sections;
    EXPECT_EQ(block_nachher, block_vorher);

    // Filler triangles go to the last section.
    auto gross = mesh(kit::quadrat());
    // The old mesh has 12 indices (4 triangles) and 4 vertices, so the new single triangle is
    // padded to both counts.
    gross.indizes.resize(12, 0);
    ASSERT_TRUE(gross.setze_modell_sections(ecken(3), {0, 1, 2}, {{1, 9}}).has_value());
    EXPECT_EQ(gross.indizes, (std::vector<std::uint16_t>{0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(gross.vertices.size(), 4u);
    // The three degenerate filler triangles join the only section, giving 4.
    EXPECT_EQ(sections(gross), (std::vector<SectionFelder>{{0, 0, 3, 4, 4, 9}}));
}

TEST(Normalen, WinkelGewichtetNurDieGewaehlten) {
    // Vertex 0 has a right angle in the xy plane and 45 degrees in the xz
    // plane; both triangles have the same area, so only angle weighting
    // leans 2:1 towards the first face.
    StaticMesh m;
    m.vertices = {kit::ecke(0, 0, 0), kit::ecke(1, 0, 0), kit::ecke(0, 1, 0), kit::ecke(1, 0, 1)};
    m.indizes = {0, 1, 2, 0, 1, 3};
    const auto vorher = m.vertices;
    // Index 99 is past the vertex list and is skipped.
    const std::uint32_t gewaehlt[] = {0, 99};
    m.normalen_neu_berechnen_nur(gewaehlt);
    // The expected normal (0, w, -2w) has length 1 for w = 1/sqrt(5).
    const float w = 1 / std::sqrt(5.0f);
    EXPECT_EQ(m.vertices[0].normale, staticmesh::packe({0, w, -2 * w}));
    EXPECT_EQ(m.vertices[0].normale, 0x0080B90Eu);
    EXPECT_EQ(m.vertices[0].tangente, 0x00FF8080u);
    EXPECT_EQ(m.vertices[0].binormale, staticmesh::packe({0, -2 * w, -w}));
    // Only vertex 0 was chosen, so the others stay untouched.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(m.vertices[i], vorher[i]) << i;

    auto leer = m;
    // No chosen vertices: nothing changes.
    leer.normalen_neu_berechnen_nur({});
    EXPECT_EQ(leer, m);
}

TEST(Normalen, EntarteteUndUnvollstaendigeDreieckeZaehlenNicht) {
    StaticMesh m;
    m.vertices = {kit::ecke(0, 0, 0), kit::ecke(1, 0, 0), kit::ecke(1, 1, 0), kit::ecke(2, 0, 0), kit::ecke(5, 5, 5)};
    // A marker normal that must survive, because vertex 4 gets no contribution.
    m.vertices[4].normale = 0x12345678;
    // Vertex 4 only sits in a triangle whose corners coincide.
    m.indizes = {0, 1, 2, 4, 4, 4};
    const std::uint32_t alle[] = {0, 1, 2, 3, 4};
    auto erwartet = m;
    erwartet.normalen_neu_berechnen_nur(alle);
    EXPECT_EQ(erwartet.vertices[4], m.vertices[4]);
    EXPECT_EQ(erwartet.vertices[0].normale, 0x00808001u);  // (c - a) x (b - a) points down

    // A collinear triangle, one past the vertex list and a trailing partial
    // one change nothing.
    auto schief = m;
    // (0, 1, 3) lies on the x axis, (0, 2, 7) refers past the five vertices, and (2, 0) is an
    // incomplete triangle.
    schief.indizes.insert(schief.indizes.end(), {0, 1, 3, 0, 2, 7, 2, 0});
    schief.normalen_neu_berechnen_nur(alle);
    EXPECT_EQ(schief.vertices, erwartet.vertices);
}

// A bumpy grid: the packed words must come out bit for bit the same in the
// Linux and the Windows build.
TEST(Normalen, JedeBauartRechnetGleich) {
    StaticMesh m;
    constexpr int kSeite = 24;
    for (int i = 0; i < kSeite; ++i) {
        for (int j = 0; j < kSeite; ++j) {
            // Heights cycle through 17 steps, giving an uneven surface.
            const float hoehe = static_cast<float>((i * 7 + j * 13) % 17) / 17.0f;
            m.vertices.push_back(kit::ecke(static_cast<float>(i) * 0.3f, static_cast<float>(j) * 0.7f, hoehe));
        }
    }
    for (int i = 0; i + 1 < kSeite; ++i) {
        for (int j = 0; j + 1 < kSeite; ++j) {
            // Two triangles for each grid cell, with corners a and b in neighbouring rows.
            const auto a = static_cast<std::uint16_t>(i * kSeite + j);
            const auto b = static_cast<std::uint16_t>(a + kSeite);
            m.indizes.insert(m.indizes.end(),
                             {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                              static_cast<std::uint16_t>(b + 1)});
        }
    }
    std::vector<std::uint32_t> alle(m.vertices.size());
    for (std::uint32_t i = 0; i < alle.size(); ++i) alle[i] = i;
    m.normalen_neu_berechnen_nur(alle);
    // FNV-1a-style hash over the 32-bit packed words of every vertex.
    std::uint32_t pruefsumme = 2166136261u;
    for (const auto& v : m.vertices) {
        for (std::uint32_t wort : {v.tangente, v.binormale, v.normale}) pruefsumme = (pruefsumme ^ wort) * 16777619u;
    }
    EXPECT_EQ(pruefsumme, 1275511209u);
}

TEST(ErsetzeGeometrie, GleicheTopologie) {
    const auto vorher = mesh(kit::quadrat());
    const std::vector<staticmesh::Vektor> drei = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    auto m = vorher;
    // A different vertex count is refused.
    EXPECT_EQ(m.ersetze_geometrie_gleicher_topologie(drei, std::nullopt).error(),
              format("Vertexanzahl 3 != Original 4 — fuer neue Topologie den Topologie-Import benutzen"));
    const std::vector<staticmesh::Vektor> vier = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {-1, 2, 0}};
    // The UV list must be as long as the vertex list.
    EXPECT_EQ(m.ersetze_geometrie_gleicher_topologie(vier, std::vector<std::array<float, 2>>(3)).error(),
              format("UV-Anzahl 3 != Vertexanzahl 4"));
    EXPECT_EQ(m, vorher);

    ASSERT_TRUE(m.ersetze_geometrie_gleicher_topologie(vier, std::nullopt).has_value());
    // Only the position changes; normals, UVs and other fields stay.
    for (std::size_t i = 0; i < 4; ++i) {
        auto erwartet = vorher.vertices[i];
        erwartet.position = vier[i];
        EXPECT_EQ(m.vertices[i], erwartet) << i;
    }
    // Bounds follow the new positions.
    EXPECT_EQ(m.box_min, (staticmesh::Vektor{-1, 0, 0}));
    EXPECT_EQ(m.box_max, (staticmesh::Vektor{2, 2, 1}));
    EXPECT_EQ(m.restblock, vorher.restblock);
    EXPECT_EQ(m.indizes, vorher.indizes);

    const std::vector<std::array<float, 2>> uv = {{0.5f, 1}, {1, 1}, {1, 0}, {0, 0}};
    // With UVs given, u and v are replaced too, but normals still stay.
    ASSERT_TRUE(m.ersetze_geometrie_gleicher_topologie(vier, uv).has_value());
    EXPECT_EQ(m.vertices[0].u, 0.5f);
    EXPECT_EQ(m.vertices[0].v, 1.0f);
    EXPECT_EQ(m.vertices[0].normale, vorher.vertices[0].normale);
}

TEST(BerechneHuelle, KastenUndKugel) {
    StaticMesh m;
    m.box_min = {7, 7, 7};
    m.berechne_huelle();  // no vertices: nothing changes
    EXPECT_EQ(m.box_min, (staticmesh::Vektor{7, 7, 7}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN coordinates are skipped axis by axis: x from -1 and 3, y from 0 and 4, z from 2, -2 and
    // 0.
    m.vertices = {kit::ecke(-1, 0, 2), kit::ecke(3, nan, -2), kit::ecke(nan, 4, 0)};
    m.berechne_huelle();
    EXPECT_EQ(m.box_min, (staticmesh::Vektor{-1, 0, -2}));
    EXPECT_EQ(m.box_max, (staticmesh::Vektor{3, 4, 2}));
    EXPECT_EQ(m.kugel_mitte, (staticmesh::Vektor{1, 2, 0}));
    // Half the box diagonal, sqrt(4² + 4² + 4²) / 2 = sqrt(48) / 2, widened by a factor of 1.001.
    EXPECT_EQ(m.kugel_radius, 0.5f * std::sqrt(48.0f) * 1.001f);
}

// Each refusal leaves the tail as it was.
TEST(PatcheSections, Ablehnungen) {
    struct Fall {
        const char* name;
        bool mehrteilig;
        std::uint32_t hinweis;
        std::size_t restlaenge;
        std::size_t vertices;
        std::size_t indizes;
        std::string text;
    };
    const Fall faelle[] = {
        {"drei Sections", false, 3, 100, 4, 6,
         "3 Sections — Topologie-Import ist nur bei genau einer Section moeglich"},
        {"Block zu kurz", false, 1, 26, 4, 6, "Sections-Block zu kurz (26 B, brauche 27)"},
        {"zu viele Vertices", false, 1, 27, 65536, 6,
         "65536 Vertices / 2 Dreiecke sprengen die u16-Zaehlfelder der Section"},
        {"zu viele Dreiecke", false, 1, 27, 4, 3 * 65536,
         "4 Vertices / 65536 Dreiecke sprengen die u16-Zaehlfelder der Section"},
        {"keine Section", true, 0, 100, 4, 6, "Sections nicht lesbar (0 Stueck, Restblock 100 B)"},
        {"65 Sections", true, 65, 100, 4, 6, "Sections nicht lesbar (65 Stueck, Restblock 100 B)"},
        {"Block unter 12 Byte", true, 3, 11, 4, 6, "Sections nicht lesbar (3 Stueck, Restblock 11 B)"},
        // The third record's material byte is missing.
        {"dritter Satz abgeschnitten", true, 3, 9 + 24 + 23 + 22, 4, 6,
         "Sections nicht lesbar (3 Stueck, Restblock 78 B)"},
        {"65538 Indizes", true, 3, 100, 4, 65538, "zu gross fuer die u16-Felder"},
    };
    for (const auto& fall : faelle) {
        auto m = mesh(fall.mehrteilig ? drei_sections() : kit::quadrat());
        // Hint, tail length and geometry are forced directly, without a consistent rebuild.
        m.section_hinweis = fall.hinweis;
        m.restblock.resize(fall.restlaenge);
        m.vertices.resize(fall.vertices);
        m.indizes.resize(fall.indizes, 0);
        const auto rest = m.restblock;
        const auto ergebnis = fall.mehrteilig ? m.patche_sections_mehrteilig(2) : m.patche_sections();
        EXPECT_EQ(ergebnis.error(), format(fall.text)) << fall.name;
        EXPECT_EQ(m.restblock, rest) << fall.name;
    }
}

TEST(PatcheSections, GrenzenDieNochPassen) {
    auto m = mesh(kit::quadrat());
    // 65535 vertices and 65535 triangles are the largest values the u16 fields hold; the highest
    // index is 65534.
    m.indizes.resize(3 * 65535, 0);
    m.vertices.resize(65535, kit::ecke(0, 0, 0));
    ASSERT_TRUE(m.patche_sections().has_value());
    EXPECT_EQ(sections(m), (std::vector<SectionFelder>{{0, 0, 65534, 65535, 65535, 1}}));

    // 65,537 indices pass the multi-section patch; no section is added when
    // the triangle count does not grow.
    auto mehr = mesh(drei_sections());
    // 65537 indices hold 21845 whole triangles, the same number passed in, so the triangle count
    // does not grow.
    mehr.indizes.resize(65537, 0);
    ASSERT_TRUE(mehr.patche_sections_mehrteilig(21845).has_value());
    EXPECT_EQ(sections(mehr).size(), 3u);
}

TEST(Kollision, GueltigUndPruefen) {
    auto bau = kit::quadrat();
    // The collision node refers to triangle 1.
    bau.knoten = {{kit::dreieck(1), 0x7FFF}};
    auto m = mesh(bau);
    EXPECT_EQ(m.kollision_gueltig().value(), true);
    EXPECT_TRUE(m.kollision_pruefen().has_value());
    // One triangle left, so triangle 1 no longer exists.
    m.indizes.resize(3);
    EXPECT_EQ(m.kollision_gueltig().value(), false);
    EXPECT_EQ(m.kollision_pruefen().error(),
              format("Die Kollision verweist auf ein Dreieck, das es bei 1 Dreiecken nicht gibt"));
    // An unreadable tail is an error for the question, not for the check.
    m.restblock.resize(8);
    EXPECT_EQ(m.kollision_gueltig().error(), format("Sectionzahl: Ende bei 8"));
    EXPECT_TRUE(m.kollision_pruefen().has_value());
}

}  // namespace

}  // namespace staticmesh_bearbeiten_test
