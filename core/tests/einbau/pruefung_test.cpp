/*
 * Tests the mesh and package checks. Each case builds a square mesh or a synthetic package with
 * the kit, changes one detail, and compares the full list of findings, text and severity, with the
 * expected list. Mesh cases run pruefe_mesh on a StaticMesh read back from kit bytes. Package
 * cases run pruefe_paket on raw bytes and expect the findings between an opening info line
 * (version and table sizes) and a closing info line (number of meshes checked). zusammenfassung is
 * checked to count errors and warnings but not infos.
 */
#include "einbau/pruefung.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "basis/text.hpp"
#include "formate/upkg.hpp"
#include "kit/mesh.hpp"
#include "kit/paket.hpp"

using pruefung::Befund;
using pruefung::kFehler;
using pruefung::kHinweis;
using pruefung::kWarnung;

namespace pruefung {
// gtest looks for PrintTo in the namespace of Befund, so a failing EXPECT_EQ on finding lists
// prints each entry as its severity number and quoted text.
void PrintTo(const Befund& b, std::ostream* os) {
    *os << int{b.stufe} << " \"" << b.text << "\"";
}
}  // namespace pruefung

namespace pruefung_test {

namespace {

// Package name that prefixes each package-level finding and the opening info line.
constexpr const char* kName = "Ingredients_Obj.usx";

// The radius the check expects for a box of this diagonal.
float passender_radius(float diagonale) {
    // Half the diagonal plus 0.1 %. For the unit square's diagonal sqrt 2 this gives 1.41421 *
    // 0.5005 = 0.70781, shown as 0.708 in the "zu kleiner Radius" case.
    return diagonale * 0.5f * 1.001f;
}

// The square with bounds that fit it: no finding at all.
kit::MeshBau quadrat() {
    // The kit square's box runs from the origin to 1,1, so its diagonal is sqrt 2.
    auto bau = kit::quadrat();
    // With this radius the unchanged square yields no finding, which the "passend" case relies on
    // as the baseline.
    bau.kugel_radius = passender_radius(std::numbers::sqrt2_v<float>);
    return bau;
}

staticmesh::StaticMesh lies(const kit::MeshBau& bau) {
    // Writes the mesh with the kit and reads it back through StaticMesh::lese. value() throws if
    // reading fails, which ends the test.
    return staticmesh::StaticMesh::lese(kit::static_mesh(bau)).value();
}

// Turns each text into an error-level finding. The strings are moved out of the by-value
// parameter.
std::vector<Befund> fehler(std::vector<std::string> texte) {
    std::vector<Befund> aus;
    for (auto& t : texte) aus.push_back({std::move(t), kFehler});
    return aus;
}

// One table row: a name shown on failure, a change applied to a freshly read square, and the exact
// findings expected afterwards.
struct MeshFall {
    const char* name;
    std::function<void(staticmesh::StaticMesh&)> aendern;
    std::vector<Befund> befunde;
};

TEST(PruefeMesh, FindetJedeUnstimmigkeit) {
    // Inverts passender_radius and the diagonal: the edge of a square whose box gives expected
    // radius e. For e = 100: 100 / 0.5005 = 199.80, and / 1.41421 = about 141.3.
    const auto kante = [](float e) { return e / (0.5f * 1.001f) / std::numbers::sqrt2_v<float>; };
    // Square and box scaled to an edge whose box gives the expected radius e.
    const auto skaliert = [](float seite, float radius) {
        // Scales x and y of every vertex and zeroes z, moves box_max to match, then sets the
        // radius freely. The check then compares that radius with the one expected for the new
        // edge.
        return [=](staticmesh::StaticMesh& m) {
            for (auto& v : m.vertices) v.position = {v.position[0] * seite, v.position[1] * seite, 0};
            m.box_max = {seite, seite, 0};
            m.kugel_radius = radius;
        };
    };
    // The square has 4 vertices and 6 indices. A pushed index gives 7. Index 4 equals the vertex
    // count and is rejected, while 3 is accepted. For a radius expected at 100, 100.5 passes but
    // 102 warns; 0.0115 against 0.01 also warns.
    const MeshFall faelle[] = {
        {"passend", [](auto&) {}, {}},
        {"sieben Indizes", [](auto& m) { m.indizes.push_back(0); },
         fehler({"Rohr: 7 Indizes sind nicht durch 3 teilbar"})},
        {"Index gleich Vertexzahl", [](auto& m) { m.indizes[5] = 4; }, fehler({"Rohr: Index 4 bei nur 4 Vertices"})},
        {"groesster gueltiger Index", [](auto& m) { m.indizes = {3, 3, 3, 0, 1, 2}; }, {}},
        {"keine Indizes", [](auto& m) { m.indizes.clear(); },
         fehler({"Rohr: Section meldet 2 bzw. 2 Dreiecke statt 0"})},
        {"Drahtgitter", [](auto& m) { m.drahtgitter.push_back(9); },
         fehler({"Rohr: Drahtgitter verweist auf Vertex 9, es gibt nur 4"})},
        {"Section hinter den Vertices", [](auto& m) { m.vertices.push_back(kit::ecke(0.5f, 0.5f, 0)); },
         fehler({"Rohr: Section meldet maxVertex 3 statt 4"})},
        {"knapp in der Box",
         [](auto& m) {
             // Out of the box by 0.0005 in x and in z, yet no finding is expected, so the box test
             // allows a small margin. 1.002 in the next case lies beyond it.
             m.vertices[2].position = {1.0005f, 1, -0.0005f};
         },
         {}},
        {"ausserhalb der Box",
         [](auto& m) {
             m.vertices[2].position = {1.002f, 1, 0};
         },
         fehler({"Rohr: 1 Vertices liegen ausserhalb der Bounding Box"})},
        {"Radius 102 bei 100",
         skaliert(kante(100), 102),
         {{"Rohr: Kugelradius 102.000 statt 100.000 — zu klein laesst das Objekt im Spiel verschwinden", kWarnung}}},
        {"Radius 100.5 bei 100", skaliert(kante(100), 100.5f), {}},
        {"Radius 0.0115 bei 0.01",
         skaliert(kante(0.01f), 0.0115f),
         {{"Rohr: Kugelradius 0.012 statt 0.010 — zu klein laesst das Objekt im Spiel verschwinden", kWarnung}}},
        {"zu kleiner Radius",
         [](auto& m) { m.kugel_radius = 0.1f; },
         {{"Rohr: Kugelradius 0.100 statt 0.708 — zu klein laesst das Objekt im Spiel verschwinden", kWarnung}}},
    };
    // Every case starts from a freshly read square, so the changes never pile up across rows.
    for (const auto& fall : faelle) {
        auto mesh = lies(quadrat());
        fall.aendern(mesh);
        // fall.name is streamed onto the failure message to identify the row.
        EXPECT_EQ(pruefung::pruefe_mesh(mesh, "Rohr"), fall.befunde) << fall.name;
    }
}

// An emptied mesh only gets the section mismatches, which still describe the square's 4 vertices
// and 2 triangles. The off radius of 50 draws no warning, so box and radius are not judged without
// vertices.
TEST(PruefeMesh, OhneVerticesKeinePruefungDerHuelle) {
    auto mesh = lies(quadrat());
    mesh.vertices.clear();
    mesh.indizes.clear();
    mesh.drahtgitter.clear();
    // Deliberately far from anything an empty box could justify, to show the radius check is
    // skipped.
    mesh.kugel_radius = 50;
    EXPECT_EQ(pruefung::pruefe_mesh(mesh, "Leer"),
              fehler({"Leer: Section meldet maxVertex 3 statt 0", "Leer: Section meldet 2 bzw. 2 Dreiecke statt 0"}));
}

// ---------------------------------------------------------------------------
// Whole packages.

std::vector<Befund> hinweise_um(const kit::Bytes& bytes, std::vector<Befund> mitte, std::uint32_t meshes) {
    // Reads the header again so the expected opening line carries the same version, license
    // version, name count and export count that the check reports.
    const auto p = upkg::Paket::lese(bytes).value();
    std::vector<Befund> aus{{text::f("{}: Version {}/{}, {} Namen, {} Objekte", kName, p.version, p.lizenz_version,
                                     p.namen.size(), p.exporte.size()),
                             kHinweis}};
    // The case-specific findings sit between the two info lines.
    aus.insert(aus.end(), mitte.begin(), mitte.end());
    aus.push_back({text::f("{} StaticMeshes geprueft", meshes), kHinweis});
    return aus;
}

TEST(PruefePaket, KeinPaketIstEinFehler) {
    // Ten ASCII bytes that do not form a package. The only expected finding is the reader's own
    // error display behind the package name, with no info lines.
    const kit::Bytes bytes = {'k', 'e', 'i', 'n', ' ', 'P', 'a', 'k', 'e', 't'};
    const auto erwartet = text::f("{}: {}", kName, upkg::Paket::lese(bytes).error().anzeige());
    EXPECT_EQ(pruefung::pruefe_paket(bytes, kName), fehler({erwartet}));
}

TEST(PruefePaket, StimmigesPaketGibtNurHinweise) {
    auto b = kit::PaketBauer::layout_b();
    b.name("None");
    b.objekt("Texture", "Blatt", {1, 2, 3, 4});
    // The data-less export is skipped, so only A and B are counted in the closing line.
    b.exportieren({.klasse = b.klasse("StaticMesh"), .name = "Leer"});  // no data: skipped, not counted
    b.exportieren({.klasse = b.klasse("StaticMesh"), .name = "A", .daten = [](std::uint32_t o) {
                       return kit::static_mesh(quadrat(), o);
                   }});
    b.exportieren({.klasse = b.klasse("StaticMesh"), .name = "B", .daten = [](std::uint32_t o) {
                       return kit::static_mesh(quadrat(), o);
                   }});
    const auto bytes = b.bauen();
    const auto befunde = pruefung::pruefe_paket(bytes, kName);
    EXPECT_EQ(befunde, hinweise_um(bytes, {}, 2));
    // Only info lines were produced, so both counts are zero.
    EXPECT_EQ(pruefung::zusammenfassung(befunde), (pruefung::Zahlen{0, 0}));
}

TEST(PruefePaket, MeshBefundeMitObjektnamen) {
    auto kaputt_bau = quadrat();
    // x = 3 puts a vertex outside the square's box, and wireframe vertex 5 exceeds the 4 vertices.
    // The two errors are expected wireframe first.
    kaputt_bau.vertices[2].position = {3, 1, 0};
    kaputt_bau.drahtgitter.push_back(5);
    auto b = kit::PaketBauer::layout_b();
    b.name("None");
    b.objekt("StaticMesh", "Kaputt", kit::static_mesh(kaputt_bau));
    // Two bytes that StaticMesh::lese rejects. The finding is that reader's error text, and the
    // mesh is not counted.
    b.objekt("StaticMesh", "Muell", {0x00, 0x01});
    // The box's valid flag 0: the writer always writes 1.
    auto flagge = kit::static_mesh(quadrat());
    // Offset 1 + 24 is the flag named in the comment above. With it at 0 the mesh still reads, but
    // rewriting it gives different bytes, so the expected finding is a warning.
    flagge.at(1 + 24) = 0;
    b.objekt("StaticMesh", "Flagge", flagge);
    const auto bytes = b.bauen();

    const auto p = upkg::Paket::lese(bytes).value();
    // Export 1 is Muell, the second object added. Its expected finding is computed from the reader
    // itself.
    const auto muell = staticmesh::StaticMesh::lese(p.objekt_daten(bytes, 1).value()).error().anzeige();
    // Kaputt and Flagge read and are counted (2); Muell does not read and is not counted.
    EXPECT_EQ(pruefung::pruefe_paket(bytes, kName),
              hinweise_um(bytes,
                          {{"Kaputt: Drahtgitter verweist auf Vertex 5, es gibt nur 4", kFehler},
                           {"Kaputt: 1 Vertices liegen ausserhalb der Bounding Box", kFehler},
                           {"Muell: " + muell, kFehler},
                           {"Flagge: laesst sich nicht bytegleich zurueckschreiben", kWarnung}},
                          2));
}

// Each explicit pair adds up to an end of 100040 and 100050. The package error quotes the larger
// one against the import table. Draussen, a StaticMesh, also gets a per-object error; the Texture
// Weit gets none.
TEST(PruefePaket, ObjektdatenHinterDerImporttabelle) {
    auto b = kit::PaketBauer::layout_b();
    b.name("None");
    b.objekt("StaticMesh", "A", kit::static_mesh(quadrat()));
    b.exportieren(
        {.klasse = b.klasse("Texture"), .name = "Weit", .stelle = std::pair<std::int64_t, std::int64_t>{40, 100000}});
    b.exportieren({.klasse = b.klasse("StaticMesh"),
                   .name = "Draussen",
                   .stelle = std::pair<std::int64_t, std::int64_t>{50, 100000}});
    const auto bytes = b.bauen();
    // Taken from the built bytes so the expected message matches wherever the kit placed the
    // imports.
    const auto import_offset = upkg::Paket::lese(bytes).value().import_offset;
    EXPECT_EQ(
        pruefung::pruefe_paket(bytes, kName),
        hinweise_um(
            bytes,
            fehler({text::f("Objektdaten enden bei 100050, Importtabelle beginnt aber schon bei {}", import_offset),
                    "Draussen: Objektdaten liegen ausserhalb der Datei"}),
            1));
}

TEST(PruefePaket, ExporteVorDenImporten) {
    auto b = kit::PaketBauer::layout_a();
    b.name("None");
    b.objekt("StaticMesh", "A", kit::static_mesh(quadrat()));
    auto bytes = b.bauen();
    const auto p = upkg::Paket::lese(bytes).value();
    // The kit writes imports, then exports, up to the end: swap the tables
    // and their offsets (layout A: ExportOffset at 24, ImportOffset at 32).
    const kit::Bytes importe(bytes.begin() + p.import_offset, bytes.begin() + p.export_offset);
    const kit::Bytes exporte(bytes.begin() + p.export_offset, bytes.end());
    // Cuts the file at the start of the imports and appends exports, then imports, so the exports
    // now come first.
    bytes.resize(p.import_offset);
    bytes.insert(bytes.end(), exporte.begin(), exporte.end());
    bytes.insert(bytes.end(), importe.begin(), importe.end());
    kit::Schreiber kopf;
    // Word one is the new export offset and word three the new import offset. The middle zero only
    // fills the buffer: only bytes 0 to 4 and 8 to 12 are copied into the header.
    kopf.u32(p.import_offset).u32(0).u32(static_cast<std::uint32_t>(p.import_offset + exporte.size()));
    std::copy(kopf.daten().begin() + 0, kopf.daten().begin() + 4, bytes.begin() + 24);
    std::copy(kopf.daten().begin() + 8, kopf.daten().end(), bytes.begin() + 32);

    // The swapped package still reads, its mesh is still counted, and the only error is the table
    // order.
    EXPECT_EQ(pruefung::pruefe_paket(bytes, kName),
              hinweise_um(bytes, fehler({"Tabellenreihenfolge weicht ab (erwartet: Namen, Importe, Exporte)"}), 1));
}

TEST(Zusammenfassung, ZaehltFehlerUndWarnungen) {
    // An empty list gives zero errors and zero warnings.
    EXPECT_EQ(pruefung::zusammenfassung({}), (pruefung::Zahlen{0, 0}));
    const std::vector<Befund> befunde = {{"a", kFehler}, {"b", kHinweis}, {"c", kWarnung}, {"d", kFehler}};
    // Two errors and one warning; the info entry b is not counted.
    EXPECT_EQ(pruefung::zusammenfassung(befunde), (pruefung::Zahlen{2, 1}));
}

}  // namespace

}  // namespace pruefung_test
