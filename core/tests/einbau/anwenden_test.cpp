// Weapon jobs applied object by object, and the jump marks of the static
// meshes behind them.
#include <gtest/gtest.h>

#include <cmath>

#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "formate/rest.hpp"
#include "formate/staticmesh.hpp"
#include "formate/upkg.hpp"
#include "kit/paket.hpp"
#include "kit/waffenpaket.hpp"

namespace anwenden_test {

using einbau::Waffenauftrag;
using staticmesh::StaticMesh;

namespace {

// The unit square moved along x; bounds fitted, so it gives no finding.
kit::MeshBau stueck(float x) {
    // Shifts every vertex, both box corners and the sphere centre by x, then sets the radius to
    // half a unit square's diagonal (about 0.7071) widened by 0.1 percent to about 0.7078, so the
    // sphere just encloses the corners.
    auto bau = kit::quadrat();
    for (auto& v : bau.vertices) v.position[0] += x;
    bau.box_min[0] += x;
    bau.box_max[0] += x;
    bau.kugel_mitte[0] += x;
    bau.kugel_radius = 0.5f * std::sqrt(2.0f) * 1.001f;
    return bau;
}

// Meshes A, B and C with a texture between A and B.
std::vector<kit::WaffenObjekt> objekte() {
    // Export order is A (index 0), the mesh-less texture "Blatt" holding five raw bytes (index 1),
    // B (index 2) and C (index 3); the x spacing of 2 keeps the unit squares from touching.
    return {{"A", stueck(0)}, {"Blatt", std::nullopt, {1, 2, 3, 4, 5}}, {"B", stueck(2)}, {"C", stueck(4)}};
}

// Pairs the name of the export to work on with the job that edits its parsed mesh.
Waffenauftrag auftrag(std::string mesh, std::function<einbau::Ergebnis<void>(StaticMesh&)> arbeit) {
    return {std::move(mesh), std::move(arbeit)};
}

// A triangle more: one vertex and one triangle appended, sections and bounds
// kept in line.
einbau::Ergebnis<void> wachsen(StaticMesh& m) {
    // Works on copies and hands vertices and indices to setze_modell together; with stueck's four
    // vertices the new corner gets index 4, so the triangle 0,4,1 takes the mesh from 4 to 5
    // vertices and 2 to 3 triangles.
    auto v = m.vertices;
    auto i = m.indizes;
    v.push_back(kit::ecke(v[0].position[0] + 0.5f, -1, 0));
    i.insert(i.end(), {0, 4, 1});
    if (auto r = m.setze_modell(std::move(v), std::move(i)); !r) return std::unexpected(r.error().debug());
    return {};
}

// A job that changes nothing, so only finding, reading and rewriting the object is exercised.
einbau::Ergebnis<void> nichts(StaticMesh&) {
    return {};
}

// value() throws if the bytes are no package, which ends the test.
upkg::Paket paket(const kit::Bytes& b) {
    return upkg::Paket::lese(b).value();
}

// Finds the export by name, takes its serialized bytes and parses them as a static mesh.
StaticMesh mesh(const kit::Bytes& b, std::string_view name) {
    const auto p = paket(b);
    return StaticMesh::lese(p.objekt_daten(b, p.finde_export(name).value()).value()).value();
}

// Expected last line of every report: old and new package size and the signed difference; the
// counts of 3 hold because objekte() has three meshes.
std::string paketzeile(const kit::Bytes& alt, const kit::Bytes& neu, std::string_view differenz) {
    return text::f("Paket {} -> {} B ({}), 3 Meshes gelesen, 3 Sprungmarken stimmen, 0 Fehler, 0 Warnungen", alt.size(),
                   neu.size(), differenz);
}

TEST(WachsendAnwenden, OhneAuftraegeGepruefteKopie) {
    const auto alt = kit::waffenpaket(objekte());
    // No jobs and a report already holding "vorher": the bytes must come back unchanged and only
    // the package line is appended.
    const auto r = einbau::wachsend_anwenden(alt, {}, {"vorher"});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->first, alt);
    EXPECT_EQ(r->second, (einbau::Bericht{"vorher", paketzeile(alt, alt, "+0")}));
}

TEST(WachsendAnwenden, WachsendesMeshVerschiebtAllesDahinter) {
    const auto alt = kit::waffenpaket(objekte());
    const auto r = einbau::wachsend_anwenden(alt, {auftrag("A", wachsen)}, {});
    ASSERT_TRUE(r.has_value()) << r.error();
    const auto p_alt = paket(alt);
    const auto p_neu = paket(r->first);
    // Growth of A's serialized data; every export behind A must move by exactly this many bytes.
    const auto delta = p_neu.exporte[0].serial_groesse - p_alt.exporte[0].serial_groesse;
    ASSERT_GT(delta, 0);
    EXPECT_EQ(r->second, (einbau::Bericht{
                             text::f("A: 4 -> 5 Vertices, 2 -> 3 Dreiecke, {} -> {} B", p_alt.exporte[0].serial_groesse,
                                     p_neu.exporte[0].serial_groesse),
                             "3 Sprungmarken nachgezogen",  // A's own tail moved as well
                             paketzeile(alt, r->first, text::f("+{}", delta)),
                         }));
    // Starts at 1 because export 0 is A itself, whose offset stays put.
    for (std::size_t i = 1; i < p_alt.exporte.size(); ++i) {
        EXPECT_EQ(p_neu.exporte[i].serial_offset, p_alt.exporte[i].serial_offset + delta) << i;
    }
    // After the move all three marks must check out with none wrong.
    EXPECT_EQ(einbau::marken_stand(r->first), (einbau::Markenstand{3, {}}));
    // The untouched meshes keep their geometry and get new marks that point
    // past their payloads at the new places.
    for (const char* name : {"B", "C"}) {
        auto neu = mesh(r->first, name);
        const auto alt_mesh = mesh(alt, name);
        EXPECT_EQ(neu.vertices, alt_mesh.vertices) << name;
        EXPECT_NE(neu.restblock, alt_mesh.restblock) << name;
        const auto i = p_neu.finde_export(name).value();
        const auto& e = p_neu.exporte[i];
        // The absolute file position where the restblock starts is the export's end minus the
        // block length; rest::lese needs it to follow the mark to its payload.
        const auto block = rest::lese(
            neu.restblock, true, static_cast<std::uint32_t>(e.serial_offset + e.serial_groesse - neu.restblock.size()));
        ASSERT_TRUE(block.has_value()) << block.error();
        EXPECT_EQ(block->nutzlast, (kit::Bytes{'L', 'A', 'Z', 'Y'}));
    }
}

TEST(WachsendAnwenden, SchrumpfenUndUnveraendert) {
    const auto alt = kit::waffenpaket(objekte());
    const auto kuerzer = [](StaticMesh& m) -> einbau::Ergebnis<void> {
        m.drahtgitter.resize(2);  // eight entries fewer: 16 bytes
        return {};
    };
    // Two jobs on B run one after another: the first reports an unchanged size, the second starts
    // from that size and reports 16 bytes less; B's and C's marks are adjusted, A's in front is
    // not.
    const auto r = einbau::wachsend_anwenden(alt, {auftrag("B", nichts), auftrag("B", kuerzer)}, {});
    ASSERT_TRUE(r.has_value()) << r.error();
    // Index 2 is B, because the texture sits at index 1.
    const auto groesse = paket(alt).exporte[2].serial_groesse;
    EXPECT_EQ(r->second, (einbau::Bericht{
                             text::f("B: 4 -> 4 Vertices, 2 -> 2 Dreiecke, {} -> {} B", groesse, groesse),
                             text::f("B: 4 -> 4 Vertices, 2 -> 2 Dreiecke, {} -> {} B", groesse, groesse - 16),
                             "2 Sprungmarken nachgezogen",
                             paketzeile(alt, r->first, "-16"),
                         }));
}

TEST(WachsendAnwenden, Abbrueche) {
    const auto alt = kit::waffenpaket(objekte());
    struct Fall {
        const char* name;
        std::vector<Waffenauftrag> auftraege;
        std::string fehler;
    };
    const auto ausserhalb = [](StaticMesh& m) -> einbau::Ergebnis<void> {
        m.vertices[1].position[0] = 7;
        return {};
    };
    const auto unlesbar = [](StaticMesh& m) -> einbau::Ergebnis<void> {
        m.indizes[0] = 9;
        return {};
    };
    // A missing name fails the whole call even after A's job ran; the texture's bytes fail to
    // parse as a mesh with the reader's error passed on; a job's error is prefixed with the mesh
    // name; index 9 points past the four vertices; x = 7 leaves the box, which the job does not
    // widen.
    const Fall faelle[] = {
        {"fehlendes Mesh", {auftrag("A", wachsen), auftrag("Z", nichts)}, "Z fehlt im Paket"},
        {"kein Mesh", {auftrag("Blatt", nichts)}, "Lese(Ende { offset: 2, brauche: 4, habe: 3 })"},
        {"Fehler des Auftrags",
         {auftrag("C", [](StaticMesh&) -> einbau::Ergebnis<void> { return std::unexpected("Ring nicht sechseckig"); })},
         "C: Ring nicht sechseckig"},
        {"Selbstpruefung", {auftrag("A", unlesbar)}, ""},
        {"Strukturpruefung", {auftrag("A", ausserhalb)}, "Strukturpruefung: 1 Fehler"},
    };
    for (const auto& f : faelle) {
        const auto r = einbau::wachsend_anwenden(alt, f.auftraege, {"vorher"});
        ASSERT_FALSE(r.has_value()) << f.name;
        // The self-check error carries the reader's detail, so only its prefix is fixed.
        if (f.fehler.empty()) {
            EXPECT_TRUE(r.error().starts_with("Selbstpruefung: Format(")) << r.error();
        } else {
            EXPECT_EQ(r.error(), f.fehler) << f.name;
        }
    }
}

TEST(WachsendAnwenden, MeshOhneAuftragVerliertGeometrie) {
    // "B" shares the data of "A": changing A changes what B reads.
    auto b = kit::PaketBauer::layout_b();
    b.name("None");
    const auto klasse = b.klasse("StaticMesh");
    b.name("A");
    b.name("B");
    const auto start = b.daten_start();
    const auto daten = kit::static_mesh(stueck(0), start);
    b.objekt("StaticMesh", "A", daten);
    // Export B gets the same offset and length as A's data, so both exports read one byte range.
    b.exportieren({.klasse = klasse,
                   .name = "B",
                   .stelle = std::pair<std::int64_t, std::int64_t>{start, static_cast<std::int64_t>(daten.size())}});
    const auto alt = b.bauen();
    const auto verschieben = [](StaticMesh& m) -> einbau::Ergebnis<void> {
        m.vertices[0].position[2] = 0.5f;
        m.box_max[2] = 0.5f;
        return {};
    };
    // Only A has a job; once A's bytes are rewritten, B's range no longer yields its geometry and
    // the call must fail.
    EXPECT_EQ(einbau::wachsend_anwenden(alt, {auftrag("A", verschieben)}, {}).error(), "B hat Geometrie verloren");
}

// ---------------------------------------------------------------------------
// Marks that were wrong before.

TEST(MarkenStand, ZaehltRichtigeUndNenntFalsche) {
    auto liste = objekte();
    // A's mark offset is far too large, B's is set to 40, and D is appended with offset 1000; only
    // C keeps a correct mark, so one is right and the wrong ones are listed in export order A, B,
    // D.
    liste[0].marke_versatz = 20000000;  // beyond any payload
    liste[2].marke_versatz = 40;
    liste.push_back({"D", stueck(6), {}, 1000});
    const auto alt = kit::waffenpaket(liste);
    const auto stand = einbau::marken_stand(alt);
    ASSERT_TRUE(stand.has_value()) << stand.error();
    EXPECT_EQ(stand->richtig, 1u);
    ASSERT_EQ(stand->falsch.size(), 3u);
    EXPECT_TRUE(stand->falsch[0].starts_with("A: Sprungmarke zeigt auf")) << stand->falsch[0];
    EXPECT_TRUE(stand->falsch[1].starts_with("B: ")) << stand->falsch[1];
    EXPECT_TRUE(stand->falsch[2].starts_with("D: ")) << stand->falsch[2];

    // A package whose marks were already wrong is refused before any work, with every wrong mark
    // joined by "; ".
    EXPECT_EQ(einbau::wachsend_anwenden(alt, {}, {}).error(),
              text::f("3 Sprungmarken zeigen daneben -- so startet das Spiel nicht: {}; {}; {}", stand->falsch[0],
                      stand->falsch[1], stand->falsch[2]));
    // Unparsable input yields the package reader's own error text.
    EXPECT_EQ(einbau::marken_stand(kit::Bytes{1, 2, 3}).error(),
              upkg::Paket::lese(kit::Bytes{1, 2, 3}).error().debug());
}

TEST(MarkenRichten, LaesstFalscheMarkeStehen) {
    auto liste = objekte();
    // C's mark is wrong before A grows, so the call fails naming C alone.
    liste[3].marke_versatz = 5;  // C, behind the growing A
    const auto alt = kit::waffenpaket(liste);
    const auto r = einbau::wachsend_anwenden(alt, {auftrag("A", wachsen)}, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(
        r.error().starts_with("1 Sprungmarken zeigen daneben -- so startet das Spiel nicht: C: Sprungmarke zeigt"))
        << r.error();

    // Directly: A's and B's tails are rewritten, C's keeps its bytes.
    auto gross = mesh(alt, "A");
    ASSERT_TRUE(wachsen(gross).has_value());
    // Puts the grown A in place of export 0 without touching any mark; the copy keeps the
    // unadjusted state for comparison.
    auto neu = paket(alt).ersetze_objekt(alt, 0, gross.schreibe()).value();
    const auto ungerichtet = neu;
    // Returns the number of marks adjusted: A's and B's, while C's wrong mark is skipped.
    EXPECT_EQ(einbau::marken_richten(alt, neu), 2u);
    EXPECT_NE(mesh(neu, "B").restblock, mesh(ungerichtet, "B").restblock);
    EXPECT_EQ(mesh(neu, "C").restblock, mesh(ungerichtet, "C").restblock);
    // With old and new the same, no export moved and nothing is adjusted.
    EXPECT_EQ(einbau::marken_richten(neu, neu), 0u);

    const kit::Bytes kein_paket = {1, 2, 3};
    // The first argument is parsed as a package too, and its reader error is returned as text.
    EXPECT_EQ(einbau::marken_richten(kein_paket, neu).error(), upkg::Paket::lese(kein_paket).error().debug());
}

}  // namespace

}  // namespace anwenden_test
