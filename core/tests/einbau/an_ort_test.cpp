// The same-size weapon package builder and the install at the package's own
// position in the container, with the tube roundings behind the seam faked
// (and once real).
#include "einbau/an_ort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "basis/text.hpp"
#include "formate/rest.hpp"
#include "formate/umd.hpp"
#include "formate/upkg.hpp"
#include "kit/bytes.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/spiel.hpp"
#include "kit/waffenmeshes.hpp"
#include "kit/waffenpaket.hpp"

namespace an_ort_test {

namespace {

namespace fs = std::filesystem;
using einbau::Baustellen;
using einbau::Bericht;
using einbau::Ergebnis;
using einbau::Lage;
using einbau::Wunsch;
using staticmesh::StaticMesh;

// A unit square at x in fitted bounds, with a wireframe of ten edges (40
// bytes) to give up.
kit::MeshBau teil(float x) {
    // Shifts the square by x and fits box and sphere to it; the radius is half the diagonal times
    // 1.001, so it is no smaller than the corners' distance from the centre.
    auto bau = kit::quadrat();
    for (auto& v : bau.vertices) v.position[0] += x;
    bau.box_min = {x, 0, 0};
    bau.box_max = {x + 1, 1, 0};
    bau.kugel_mitte = {x + 0.5f, 0.5f, 0};
    bau.kugel_radius = 0.5f * std::sqrt(2.0f) * 1.001f;
    bau.drahtgitter.insert(bau.drahtgitter.end(), bau.drahtgitter.begin(), bau.drahtgitter.end());
    return bau;
}

// The shipped weapon package: both frames, the sight, and a texture between
// them; `vorher` names one mesh that already has a fifth vertex.
kit::Bytes waffenpaket(std::string_view vorher = {}, std::string_view rahmen = "FN2000_SAM_Frame") {
    // The named mesh gets a copy of corner 2 as a fifth vertex, which the fake original check of
    // exactly four vertices rejects and the fake side count reads as seven.
    auto mit = [&](std::string_view name, float x) {
        auto bau = teil(x);
        if (name == vorher) bau.vertices.push_back(bau.vertices[2]);
        return kit::WaffenObjekt{std::string(name), bau};
    };
    // Rifle frame, an object with four raw bytes and no mesh, pistol frame and sight, the meshes
    // shifted apart so their bytes differ.
    return kit::waffenpaket({mit(rahmen, 0),
                             {"FN2000_SAM_Blatt", std::nullopt, {9, 8, 7, 6}},
                             mit("FN57_SAM_Frame", 2),
                             mit("FN2000_SAM_ReflexSight", 4)});
}

// A rounding stand-in that only appends, as the real ones do: `vertices`
// copies of the corners and `dreiecke` triangles over them.
staticmesh::Ergebnis<waffen::Umbauzahlen> anhaengen(StaticMesh& m, std::uint32_t seiten, std::uint32_t vertices,
                                                std::uint32_t dreiecke) {
    // The before counts are the mesh's current vertices and triangles with six sides; the
    // requested sides go in as the after count, and the after vertex and triangle counts are
    // filled once the topology is set.
    waffen::Umbauzahlen r{static_cast<std::uint32_t>(m.vertices.size()),
                      0,
                      static_cast<std::uint32_t>(m.indizes.size() / 3),
                      0,
                      6,
                      seiten};
    auto v = m.vertices;
    auto i = m.indizes;
    // Appended vertices cycle through the existing ones, so the mesh must have at least one; every
    // appended triangle reuses corners 0, 1 and 2.
    for (std::uint32_t k = 0; k < vertices; ++k) v.push_back(m.vertices[k % m.vertices.size()]);
    for (std::uint32_t k = 0; k < dreiecke; ++k) i.insert(i.end(), {0, 1, 2});
    // The new topology goes through the mesh's own setter, and its error is passed on unchanged.
    if (auto ok = m.setze_topologie_schonend(std::move(v), std::move(i)); !ok) return std::unexpected(ok.error());
    r.vertices_nachher = static_cast<std::uint32_t>(m.vertices.size());
    r.dreiecke_nachher = static_cast<std::uint32_t>(m.indizes.size() / 3);
    return r;
}

// Sides of a fake tube: six as shipped, one more per appended vertex.
std::uint32_t seiten(const StaticMesh& m) {
    // Four vertices as shipped give 6 sides, a fifth gives 7.
    return static_cast<std::uint32_t>(m.vertices.size()) + 2;
}

// The seam with the weapon rebuilds faked: a tube of n sides appends n - 6
// vertices and triangles (34 bytes each), so 7 sides fit into the ten
// wireframe edges and 8 do not. Each call is noted.
struct Attrappe {
    // Every hook call in order with its arguments, for tests that check which hooks ran.
    std::vector<std::string> log;
    Baustellen b;

    Attrappe() {
        // The hooks hold a pointer to this object's log, so a copy's hooks would still write here;
        // copying is deleted below, which also rules out an implicit move.
        auto* l = &log;
        // Original means exactly four vertices, for the muzzle and the pistol alike.
        const auto original = [](const StaticMesh& m) -> Ergebnis<bool> { return m.vertices.size() == 4; };
        b.muendung_ist_original = original;
        b.pistole_ist_original = original;
        b.seiten_am_ring = [l](const StaticMesh& m, float x) -> Ergebnis<std::uint32_t> {
            l->push_back(text::f("seiten_am_ring {}", x));
            return seiten(m);
        };
        b.seiten_am_ring_um = [l](const StaticMesh& m, float x, float y, float z, float r) -> Ergebnis<std::uint32_t> {
            l->push_back(text::f("seiten_am_ring_um {} {} {} {}", x, y, z, r));
            return seiten(m);
        };
        // Both rounding hooks append s - 6 vertices and s - 6 triangles, which assumes s is at
        // least 6.
        b.runde_muendung_schonend = [l](StaticMesh& m, std::uint32_t s) {
            l->push_back(text::f("runde_muendung_schonend {}", s));
            return anhaengen(m, s, s - 6, s - 6);
        };
        b.runde_pistole = [l](StaticMesh& m, std::uint32_t s) {
            l->push_back(text::f("runde_pistole {}", s));
            return anhaengen(m, s, s - 6, s - 6);
        };
    }
    Attrappe(const Attrappe&) = delete;
    Attrappe& operator=(const Attrappe&) = delete;
};

// Both side counts are 7, the one count that fits the ten wireframe edges of teil.
Wunsch wunsch(std::uint8_t stufe, bool gewehr, bool pistole) {
    Wunsch w;
    w.modellstufe = stufe;
    w.gewehr = gewehr;
    w.pistole = pistole;
    w.gewehr_seitenzahl = 7;
    w.pistole_seitenzahl = 7;
    return w;
}

// value() throws when the bytes are no package, so the test fails right there.
upkg::Paket lies(const kit::Bytes& bytes) {
    return upkg::Paket::lese(bytes).value();
}

// Finds the named export, cuts its object bytes from the package and parses them as a mesh.
StaticMesh mesh(const kit::Bytes& bytes, std::string_view name) {
    const auto p = lies(bytes);
    return StaticMesh::lese(p.objekt_daten(bytes, p.finde_export(name).value()).value()).value();
}

// The payload behind the mark of a mesh, read at the mesh's place.
kit::Bytes nutzlast(const kit::Bytes& bytes, std::string_view name) {
    const auto p = lies(bytes);
    const auto& e = p.exporte[p.finde_export(name).value()];
    const auto m = mesh(bytes, name);
    // The tail block is the last part of the export's serial data, so its absolute position is
    // where that data ends minus the block's length.
    const auto position = static_cast<std::uint32_t>(e.serial_offset + e.serial_groesse - m.restblock.size());
    return rest::lese(m.restblock, true, position).value().nutzlast;
}

// ---------------------------------------------------------------------------
// One object within its bytes.

TEST(ObjektUmbauen, GibtSoWenigDrahtgitterAufWieNoetig) {
    const kit::Bytes daten = kit::static_mesh(teil(0));
    const auto original = StaticMesh::lese(daten).value();
    struct Fall {
        std::uint32_t vertices, dreiecke;
        std::optional<std::uint32_t> kanten;  // none: does not fit
    };
    // A vertex takes 28 bytes, a triangle 6 and an edge 4, and edges are dropped whole: 34 bytes
    // need nine edges (36 bytes) because eight give only 32, leaving one, and 46 bytes exceed all
    // ten.
    const std::vector<Fall> faelle{
        {0, 0, 10},           // fits as it is
        {1, 0, 3},            // 28 bytes: seven edges go
        {1, 1, 1},            // 34 bytes: nine edges go
        {1, 2, 0},            // 40 bytes: the whole wireframe goes
        {1, 3, std::nullopt}  // 46 bytes: more than the wireframe holds
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(text::f("+{} Vertices, +{} Dreiecke", f.vertices, f.dreiecke));
        // The side count 9 is only passed through: it shows up in the error text and as the after
        // sides of the counts.
        const auto r = einbau::objekt_umbauen(
            daten, 9, [&](StaticMesh& m, std::uint32_t s) { return anhaengen(m, s, f.vertices, f.dreiecke); });
        if (!f.kanten) {
            EXPECT_EQ(r.error(), text::f("9 Seiten passen nicht in {} B, auch nicht ohne Drahtgitter", daten.size()));
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->drahtgitter_kanten, *f.kanten);
        // The counts start from teil's four vertices and two triangles with six sides.
        EXPECT_EQ(r->rundung, (waffen::Umbauzahlen{4, 4 + f.vertices, 2, 2 + f.dreiecke, 6, 9}));
        // The object keeps its exact byte size whether or not the wireframe shrank.
        ASSERT_EQ(r->daten.size(), daten.size());
        // The rounded mesh, its wireframe cut from the end, then zero bytes.
        auto soll = original;
        ASSERT_TRUE(anhaengen(soll, 9, f.vertices, f.dreiecke));
        // Each edge is two entries of the wireframe list.
        soll.drahtgitter.resize(2 * *f.kanten);
        const auto geschrieben = soll.schreibe();
        ASSERT_LE(geschrieben.size(), daten.size());
        EXPECT_TRUE(std::equal(geschrieben.begin(), geschrieben.end(), r->daten.begin()));
        EXPECT_TRUE(std::all_of(r->daten.begin() + static_cast<std::ptrdiff_t>(geschrieben.size()), r->daten.end(),
                                [](std::uint8_t b) { return b == 0; }));
        // One edge more would not have fitted.
        if (*f.kanten < 10) {
            // Rebuilt from the original wireframe's first kanten + 1 edges on top of the rounded
            // topology still held in soll.
            soll.drahtgitter =
                std::vector(original.drahtgitter.begin(), original.drahtgitter.begin() + 2 * (*f.kanten + 1));
            EXPECT_GT(soll.schreibe().size(), daten.size());
        }
    }
}

TEST(ObjektUmbauen, FehlerInDebugForm) {
    const kit::Bytes daten = kit::static_mesh(teil(0));
    const auto rundung = [](StaticMesh& m, std::uint32_t s) { return anhaengen(m, s, 0, 0); };
    // Twenty bytes are too few for a mesh, so the mesh reader's error comes back in its debug form
    // before any rounding.
    const kit::Bytes kurz(daten.begin(), daten.begin() + 20);
    EXPECT_EQ(einbau::objekt_umbauen(kurz, 7, rundung).error(), StaticMesh::lese(kurz).error().debug());

    // An error from the rounding hook is passed on in its debug form as well.
    const staticmesh::MeshFehler fremd(staticmesh::MeshFehler::Format{"Muendung sieht fremd aus"});
    const auto r = einbau::objekt_umbauen(
        daten, 7,
        [&](StaticMesh&, std::uint32_t) -> staticmesh::Ergebnis<waffen::Umbauzahlen> { return std::unexpected(fremd); });
    EXPECT_EQ(r.error(), fremd.debug());
}

// ---------------------------------------------------------------------------
// The package.

TEST(GleicheGroesse, WasSieAblehnt) {
    // Applies one change to a copy of a wish.
    const auto mit = [](Wunsch w, auto aendern) {
        aendern(w);
        return w;
    };
    struct Fall {
        kit::Bytes paket;
        Wunsch wunsch;
        std::string fehler;
    };
    const kit::Bytes kein_paket = {1, 2, 3};
    // Stage 0 with only weapons chosen counts as nothing, as does stage 1 with no weapon; the
    // fifth vertex makes the fake count read 7, equal to the wish; eight pistol sides append 68
    // bytes, more than the 40 of its wireframe, so the pistol mesh's size appears in the text.
    const std::vector<Fall> faelle{
        {kein_paket, wunsch(1, true, true), upkg::Paket::lese(kein_paket).error().debug()},
        {waffenpaket(), wunsch(0, true, true), "Nichts ausgewaehlt"},
        {waffenpaket(), wunsch(1, false, false), "Nichts ausgewaehlt"},
        {waffenpaket(), wunsch(2, true, false), "Diese Modellstufe braucht den Containerneubau"},
        {waffenpaket(), mit(wunsch(2, false, false), [](Wunsch& w) { w.sam_umbau = true; }),
         "Diese Modellstufe braucht den Containerneubau"},
        {waffenpaket("FN2000_SAM_Frame"), wunsch(1, true, true), "Das Gewehr hat schon 7 Seiten -- nichts geaendert."},
        {waffenpaket("FN57_SAM_Frame"), wunsch(1, true, true), "Die Pistole hat schon 7 Seiten -- nichts geaendert."},
        {waffenpaket({}, "FN2000_SAM_Frome"), wunsch(1, true, false), "FN2000_SAM_Frame fehlt"},
        {waffenpaket(), mit(wunsch(1, false, true), [](Wunsch& w) { w.pistole_seitenzahl = 8; }),
         text::f("8 Seiten passen nicht in {} B, auch nicht ohne Drahtgitter", kit::static_mesh(teil(2)).size())},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        // A fresh fake for each case, so no log carries over.
        const Attrappe a;
        EXPECT_EQ(einbau::baue_paket_gleicher_groesse(f.paket, f.wunsch, a.b).error(), f.fehler);
    }
}

TEST(GleicheGroesse, StufeNullGibtDasPaketGeprueftZurueck) {
    const Attrappe a;
    const auto paket = waffenpaket();
    auto w = wunsch(0, true, true);
    // Stage 0 with only a texture mode returns the package unchanged and calls no hook; the report
    // counts all four objects as unchanged.
    w.textur_modus = 2;
    const auto r = einbau::baue_paket_gleicher_groesse(paket, w, a.b);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->first, paket);
    EXPECT_EQ(r->second, (Bericht{"Geprueft: 0 Fehler, 0 Warnungen, 4 andere Objekte bytegleich und an derselben "
                                  "Stelle, 3 Sprungmarken stimmen"}));
    EXPECT_TRUE(a.log.empty());
}

TEST(GleicheGroesse, RundetNurDieGewaehltenWaffenAnIhrerStelle) {
    struct Fall {
        bool gewehr, pistole;
        std::vector<std::string> log;
        Bericht bericht;
    };
    const std::string gewehr = "SC-20K (FN2000_SAM_Frame): Rohr 6 -> 7 Seiten, 4 -> 5 Vertices, Drahtgitter 627 -> 1";
    const std::string pistole =
        "SC-Pistole (FN57_SAM_Frame): Rohr 6 -> 7 Seiten, 4 -> 5 Vertices, Drahtgitter 514 -> 1";
    // The number of untouched objects is four minus the rounded weapons.
    const auto geprueft = [](int gleich) {
        return text::f(
            "Geprueft: 0 Fehler, 0 Warnungen, {} andere Objekte bytegleich und an derselben Stelle, 3 "
            "Sprungmarken stimmen",
            gleich);
    };
    const std::vector<Fall> faelle{
        {true, false, {"runde_muendung_schonend 7"}, {gewehr, geprueft(3)}},
        {false, true, {"runde_pistole 7"}, {pistole, geprueft(3)}},
        {true, true, {"runde_muendung_schonend 7", "runde_pistole 7"}, {gewehr, pistole, geprueft(2)}},
    };
    const auto paket = waffenpaket();
    const auto vorher = lies(paket);
    for (const auto& f : faelle) {
        SCOPED_TRACE(text::f("Gewehr {}, Pistole {}", f.gewehr, f.pistole));
        const Attrappe a;
        const auto r = einbau::baue_paket_gleicher_groesse(paket, wunsch(1, f.gewehr, f.pistole), a.b);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(a.log, f.log);
        EXPECT_EQ(r->second, f.bericht);
        ASSERT_EQ(r->first.size(), paket.size());
        const auto nachher = lies(r->first);
        // The export table, every offset and size included, is the same, so each rounded mesh fits
        // its old range.
        EXPECT_EQ(nachher.exporte, vorher.exporte);
        for (std::size_t i = 0; i < vorher.exporte.size(); ++i) {
            const auto& name = vorher.exporte[i].objekt_name;
            const bool gerundet = (name == "FN2000_SAM_Frame" && f.gewehr) || (name == "FN57_SAM_Frame" && f.pistole);
            const auto alt = vorher.objekt_daten(paket, i).value();
            const auto neu = nachher.objekt_daten(r->first, i).value();
            // Only the chosen meshes change bytes, and each of them now has the fifth vertex from
            // its rounding.
            EXPECT_EQ(std::ranges::equal(alt, neu), !gerundet) << name;
            if (!gerundet) continue;
            EXPECT_EQ(mesh(r->first, name).vertices.size(), 5u);
            // The tail block moved forward inside the object; its mark
            // still ends exactly at its own payload.
            EXPECT_EQ(nutzlast(r->first, name), nutzlast(paket, name));
        }
    }
}

// ---------------------------------------------------------------------------
// The install.

kit::UmdBau container(const kit::Bytes& paket = waffenpaket()) {
    // The test kit's install container with its first part replaced by the given package.
    auto bau = kit::einbau_container();
    bau.teile[0].daten = paket;
    return bau;
}

// The window's restore road.
void wiederherstellen(const Lage& lage) {
    // Restore as the window runs it: out of the container, undo the test state, then remove; each
    // step must succeed.
    ASSERT_TRUE(einbau::ausbauen_aus_container(lage));
    ASSERT_TRUE(einbau::test_zuruecknehmen(lage));
    ASSERT_TRUE(einbau::ausbauen(lage));
}

// The weapon package is the container's first entry, the part that container() replaced.
umd::UmdEintrag waffeneintrag(const kit::Spiel& spiel) {
    const auto c = umd::UmdContainer::oeffnen(spiel.umd()).value();
    return c.eintraege[0];
}

// The backup as the install writes it: the 64-bit position as two 32-bit halves, low half first,
// then the package bytes that were there.
kit::Bytes bak(std::uint64_t position, const kit::Bytes& bytes) {
    kit::Schreiber s;
    s.u32(static_cast<std::uint32_t>(position)).u32(static_cast<std::uint32_t>(position >> 32)).bytes(bytes);
    return s.fertig();
}

fs::path paket_bak(const Lage& lage) {
    return lage.systemordner / "paket.bak";
}

TEST(EinbauenAnOrt, SchreibtDasPaketAnSeineStelleUndRestoreGibtAllesZurueck) {
    kit::Spiel spiel(container());
    const Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();
    const auto vorher = umd::UmdContainer::oeffnen(spiel.umd()).value();
    const auto altes_paket = spiel.eintrag(kit::WAFFENPAKET);
    const auto position = waffeneintrag(spiel).offset;
    // A loose file in the mesh search path, which the install must remove so that only the
    // container counts.
    fs::create_directories(lage.staticmeshes_ordner);
    kit::schreib_datei(lage.lose_datei, kit::Bytes{1, 2});
    const Attrappe a;
    // The same build run on its own, so the install's report lines can be compared with its lines.
    const auto neu = einbau::baue_paket_gleicher_groesse(altes_paket, wunsch(1, true, false), a.b).value();

    // The one-wish road takes this way for a stage-1 rifle that fits.
    const auto bericht = einbau::einbauen_komplett_mit(lage, wunsch(1, true, false), a.b);
    ASSERT_TRUE(bericht) << bericht.error();
    EXPECT_EQ(*bericht, (Bericht{
                            "Spiel: " + datei::pfadtext(lage.spielordner),
                            neu.second[0],
                            neu.second[1],
                            text::f("Container: {} B an Offset {} ersetzt, Datei unveraendert {} B", altes_paket.size(),
                                    position, ausgeliefert.size()),
                            "Lose Datei im Suchpfad entfernt -- es wird nur der Container geaendert",
                            "Kontrolle aus dem Container: Gewehr 7 Seiten",
                        }));

    // Same directory, same length; the package's range holds the new one,
    // every other byte is as shipped.
    const auto nachher = umd::UmdContainer::oeffnen(spiel.umd()).value();
    EXPECT_EQ(nachher.eintraege, vorher.eintraege);
    const auto jetzt = spiel.container();
    ASSERT_EQ(jetzt.size(), ausgeliefert.size());
    // The new package sits at the old offset, and putting the old one back must give the shipped
    // file, so no other byte changed.
    EXPECT_TRUE(std::equal(neu.first.begin(), neu.first.end(), jetzt.begin() + position));
    kit::Bytes ohne = jetzt;
    std::copy(altes_paket.begin(), altes_paket.end(), ohne.begin() + position);
    EXPECT_EQ(ohne, ausgeliefert);
    // The backup holds the offset and the shipped package; the install mark is set, and neither
    // the loose file nor a rebuild file is left.
    EXPECT_EQ(kit::lies_datei(paket_bak(lage)), bak(position, altes_paket));
    EXPECT_TRUE(fs::exists(lage.marke()));
    EXPECT_FALSE(fs::exists(lage.lose_datei));
    EXPECT_FALSE(fs::exists(lage.neubau()));

    // Restoring writes the shipped bytes back and removes both backup and mark.
    wiederherstellen(lage);
    EXPECT_EQ(spiel.container(), ausgeliefert);
    EXPECT_FALSE(fs::exists(paket_bak(lage)));
    EXPECT_FALSE(fs::exists(lage.marke()));
}

TEST(EinbauenAnOrt, EchteRundungenMitZwoelfSeiten) {
    // The shipped-like frames through the real roundings: both tubes get 12
    // sides within the meshes' bytes, the check reads them back from the
    // container, and the restore brings the shipped container back.
    const auto paket = kit::waffenpaket({{"FN2000_SAM_Frame", kit::gewehrrahmen()},
                                         {"FN2000_SAM_Blatt", std::nullopt, {9, 8, 7, 6}},
                                         {"FN57_SAM_Frame", kit::pistolenrahmen()},
                                         {"FN2000_SAM_ReflexSight", teil(4)}});
    kit::Spiel spiel(container(paket));
    const auto ausgeliefert = spiel.container();
    auto w = wunsch(1, true, true);
    w.gewehr_seitenzahl = 12;
    w.pistole_seitenzahl = 12;
    // Default hooks, which run the real roundings.
    const Baustellen b;

    const auto bericht = einbau::einbauen_komplett_mit(spiel.lage(), w, b);
    ASSERT_TRUE(bericht) << bericht.error();
    // Counts report lines with a given start, so each weapon's line must appear exactly once
    // whatever follows its vertex counts.
    const auto zeile = [&](std::string_view anfang) {
        return std::count_if(bericht->begin(), bericht->end(), [&](const auto& z) { return z.starts_with(anfang); });
    };
    EXPECT_EQ(zeile("SC-20K (FN2000_SAM_Frame): Rohr 6 -> 12 Seiten, 30 -> 48 Vertices"), 1);
    EXPECT_EQ(zeile("SC-Pistole (FN57_SAM_Frame): Rohr 6 -> 12 Seiten, 34 -> 58 Vertices"), 1);
    EXPECT_EQ(bericht->back(), "Kontrolle aus dem Container: Gewehr 12 Seiten, Pistole 12 Seiten");

    wiederherstellen(spiel.lage());
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

TEST(EinbauenAnOrt, NimmtEinenFrueherenNeubauVorherZurueck) {
    kit::Spiel spiel(container());
    const Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();
    const auto altes_paket = spiel.eintrag(kit::WAFFENPAKET);
    const auto position = waffeneintrag(spiel).offset;
    // An earlier rebuild: a longer package and the shipped one backed up.
    spiel.container_aendern({{kit::WAFFENPAKET, kit::Bytes(altes_paket.size() + 100, 0x55)}});
    kit::schreib_datei(lage.original_paket(), altes_paket);

    const Attrappe a;
    // The earlier rebuild is undone first and reported as the second line; afterwards the saved
    // original is gone and the backup holds the shipped package at the shipped offset.
    const auto bericht = einbau::einbauen_an_ort(lage, wunsch(1, true, true), a.b);
    ASSERT_TRUE(bericht) << bericht.error();
    EXPECT_EQ((*bericht)[1], "Frueheren Containerneubau zuruecknehmen\u2026");
    EXPECT_EQ(bericht->back(), "Kontrolle aus dem Container: Gewehr 7 Seiten, Pistole 7 Seiten");
    EXPECT_FALSE(fs::exists(lage.original_paket()));
    EXPECT_EQ(kit::lies_datei(paket_bak(lage)), bak(position, altes_paket));

    wiederherstellen(lage);
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

TEST(EinbauenAnOrt, LehntAbWasNurDerNeubauKann) {
    const auto mit = [](auto aendern) {
        Wunsch w = wunsch(1, true, false);
        aendern(w);
        return w;
    };
    // An empty bundle is enough to ask for a feature.
    const einbau::Buendel leer({});
    // Each wish asks for something only the rebuild can do, and the fast path refuses it as a
    // program error.
    const std::vector<std::pair<Wunsch, std::string>> faelle{
        {mit([&](Wunsch& w) {
             w.hud_buendel = leer;
             w.taucher = {{einbau::Tauchziel::A, einbau::Tauchanzug::Swat}};
         }),
         "Der schnelle Weg kann das HUD nicht -- das ist ein Fehler im Programm"},
        {mit([&](Wunsch& w) { w.missionsbilder = leer; }),
         "Der schnelle Weg kann die Missionsbilder nicht -- das ist ein Fehler im Programm"},
        {mit([&](Wunsch& w) { w.ladebilder = leer; }),
         "Der schnelle Weg kann die Ladebilder nicht -- das ist ein Fehler im Programm"},
        {mit([&](Wunsch& w) {
             w.taucher = {{einbau::Tauchziel::B, einbau::Tauchanzug::Hell}};
         }),
         "Der schnelle Weg kann den Anzug nicht -- das ist ein Fehler im Programm"},
        {mit([&](Wunsch& w) { w.da_brille = true; }),
         "Der schnelle Weg kann die DA-Brille nicht -- das ist ein Fehler im Programm"},
    };
    kit::Spiel spiel(container());
    const auto ausgeliefert = spiel.container();
    const Attrappe a;
    for (const auto& [w, fehler] : faelle) {
        EXPECT_EQ(einbau::einbauen_an_ort(spiel.lage(), w, a.b).error(), fehler);
    }
    // None of them wrote to the container or left a backup.
    EXPECT_EQ(spiel.container(), ausgeliefert);
    EXPECT_FALSE(fs::exists(paket_bak(spiel.lage())));
}

TEST(EinbauenAnOrt, KontrolleAusDemContainerVorDerMarke) {
    struct Fall {
        Wunsch wunsch;
        std::optional<kit::Bytes> gebaut;  // what the faked builder returns; none: the package as shipped
        std::string ende;                  // last report line, or the error
        bool fehler;
    };
    const auto mit = [](Wunsch w, auto aendern) {
        aendern(w);
        return w;
    };
    const auto pistole_6 = mit(wunsch(1, false, true), [](Wunsch& w) { w.pistole_seitenzahl = 6; });
    // Stage 0 checks nothing and passes with an empty list; an unchanged package leaves the rifle
    // at 6 sides against a wish of 7 but passes a pistol wish of 6; stage 2 also checks the sight
    // and stage 3 the service pistol, both still at four vertices; a renamed frame fails the
    // check.
    const std::vector<Fall> faelle{
        {mit(wunsch(0, true, true), [](Wunsch& w) { w.textur_modus = 1; }), {}, "Kontrolle aus dem Container: ", false},
        {wunsch(1, true, false), {}, "Kontrolle Gewehr: 6 statt 7 Seiten", true},
        {wunsch(1, false, true), {}, "Kontrolle Pistole: 6 Seiten", true},
        {pistole_6, {}, "Kontrolle aus dem Container: Pistole 6 Seiten", false},
        {mit(wunsch(2, true, false), [](Wunsch& w) { w.gewehr_seitenzahl = 6; }),
         {},
         "Kontrolle Visier: nur 4 Vertices",
         true},
        {wunsch(3, false, true), {}, "Kontrolle Service-Pistole: nur 4 Vertices", true},
        {wunsch(1, true, false), waffenpaket({}, "FN2000_SAM_Frome"), "Kontrolle", true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.ende);
        kit::Spiel spiel(container());
        const Lage lage = spiel.lage();
        const auto altes_paket = spiel.eintrag(kit::WAFFENPAKET);
        Attrappe a;
        // The faked builder returns the chosen bytes, or the package as it came in, so the check
        // reads back exactly what was written.
        a.b.baue_paket_gleicher_groesse = [&](std::span<const std::uint8_t> paket, Wunsch, const Baustellen&) {
            return Ergebnis<einbau::Neubau>({f.gebaut.value_or(kit::Bytes(paket.begin(), paket.end())), {}});
        };
        const auto r = einbau::einbauen_an_ort(lage, f.wunsch, a.b);
        EXPECT_EQ(r ? r->back() : r.error(), f.ende);
        EXPECT_EQ(r.has_value(), !f.fehler);
        // Checked from the container after it was written; only a passed
        // check is marked as installed.
        EXPECT_EQ(spiel.eintrag(kit::WAFFENPAKET), f.gebaut.value_or(altes_paket));
        // The backup is written in every case, whether the check passed or not.
        EXPECT_EQ(kit::lies_datei(paket_bak(lage)), bak(waffeneintrag(spiel).offset, altes_paket));
        EXPECT_EQ(fs::exists(lage.marke()), !f.fehler);
    }
}

TEST(EinbauenAnOrt, FalscheGroesseSchreibtNichts) {
    kit::Spiel spiel(container());
    const auto ausgeliefert = spiel.container();
    Attrappe a;
    // One byte too many: the size check refuses before the container or a backup is touched.
    a.b.baue_paket_gleicher_groesse = [](std::span<const std::uint8_t> paket, Wunsch, const Baustellen&) {
        kit::Bytes mehr(paket.begin(), paket.end());
        mehr.push_back(0);
        return Ergebnis<einbau::Neubau>({mehr, {}});
    };
    EXPECT_EQ(einbau::einbauen_an_ort(spiel.lage(), wunsch(1, true, false), a.b).error(),
              "Groesse stimmt nicht -- abgebrochen");
    EXPECT_EQ(spiel.container(), ausgeliefert);
    EXPECT_FALSE(fs::exists(paket_bak(spiel.lage())));
}

// Whenever the write stops, the game keeps the shipped container; the backup
// already on disk only writes the same bytes back.
TEST(EinbauenAnOrt, AbbruchLaesstDenContainerGanz) {
    using einbau::Schritt;
    // A full-disk error to inject at one step.
    const datei::IoFehler voll{112, datei::Art::StorageFull, "Nicht genuegend Speicher"};
    struct Fall {
        Schritt schritt;
        bool verdirbt;  // changes a byte of the copy instead of failing
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {Schritt::Schreiben, false, "Neubau: " + voll.anzeige()},
        {Schritt::Vergleichen, false, "Nachpruefung fehlgeschlagen, nichts getauscht: " + voll.anzeige()},
        {Schritt::Vergleichen, true,
         "Nachpruefung fehlgeschlagen, nichts getauscht: Bytes ausserhalb des Bereichs an Offset *"},
        {Schritt::AufPlatte, false, "Neubau: " + voll.anzeige()},
        {Schritt::Umbenennen, false, "Umbenennen: " + voll.anzeige()},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        kit::Spiel spiel(container());
        const Lage lage = spiel.lage();
        const auto ausgeliefert = spiel.container();
        const Attrappe a;
        // Called at each step; returning an error makes that step fail, while the corrupting case
        // flips the last byte of the rebuild copy and lets the step go on.
        const einbau::Stoerung stoerung = [&](Schritt s) -> std::optional<datei::IoFehler> {
            if (s != f.schritt) return std::nullopt;
            if (!f.verdirbt) return voll;
            auto kopie = kit::lies_datei(lage.neubau());
            kopie[kopie.size() - 1] ^= 0xFF;  // in the footer
            kit::schreib_datei(lage.neubau(), kopie);
            return std::nullopt;
        };
        const auto r = einbau::einbauen_an_ort(lage, wunsch(1, true, false), a.b, stoerung);
        ASSERT_FALSE(r);
        // A trailing star asks for a prefix match, since the message ends with an offset not
        // pinned here.
        if (f.fehler.ends_with('*')) {
            EXPECT_TRUE(r.error().starts_with(f.fehler.substr(0, f.fehler.size() - 1))) << r.error();
        } else {
            EXPECT_EQ(r.error(), f.fehler);
        }
        // Whatever step failed, the container is as shipped, no rebuild file or mark is left, the
        // backup matches the current entry and the restore still works.
        EXPECT_EQ(spiel.container(), ausgeliefert);
        EXPECT_FALSE(fs::exists(lage.neubau()));
        EXPECT_FALSE(fs::exists(lage.marke()));
        EXPECT_EQ(kit::lies_datei(paket_bak(lage)), bak(waffeneintrag(spiel).offset, spiel.eintrag(kit::WAFFENPAKET)));
        wiederherstellen(lage);
        EXPECT_EQ(spiel.container(), ausgeliefert);
    }
}

TEST(EinbauenKomplettMit, StufeEinsGehtAnOrtNurWennDasPaketPasst) {
    Attrappe a;
    // The growing builder is faked to fail, so reaching it shows up as this error.
    a.b.baue_paket_wachsend = [](std::span<const std::uint8_t>, Wunsch, const Baustellen&) {
        return Ergebnis<einbau::Neubau>(std::unexpected("gewachsen"));
    };
    kit::Spiel spiel(container());
    auto w = wunsch(1, true, false);
    w.gewehr_seitenzahl = 8;
    // Eight sides do not fit the wireframe, so the full path takes the growing builder and returns
    // its error without writing a backup.
    EXPECT_EQ(einbau::einbauen_komplett_mit(spiel.lage(), w, a.b).error(), "gewachsen");
    EXPECT_FALSE(fs::exists(paket_bak(spiel.lage())));

    // Seven sides fit, so the install goes in place and writes the backup.
    w.gewehr_seitenzahl = 7;
    const auto r = einbau::einbauen_komplett_mit(spiel.lage(), w, a.b);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(fs::exists(paket_bak(spiel.lage())));
}

}  // namespace

}  // namespace an_ort_test
