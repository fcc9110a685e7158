// Applying weapon jobs object by object and keeping the jump marks of the
// static meshes pointing where the game looks for their payloads.
#include <algorithm>
#include <unordered_set>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "einbau/pruefung.hpp"
#include "formate/rest.hpp"
#include "formate/staticmesh.hpp"
#include "formate/upkg.hpp"

namespace einbau {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The name the structure check is given for the rebuilt bytes, whatever file they came from.
constexpr std::string_view kPaketname = "Ingredients_Obj.usx";

// Turns a parse failure into its debug text so VERSUCH can hand it on as this module's string
// error.
Ergebnis<upkg::Paket> paket_lesen(std::span<const std::uint8_t> bytes) {
    auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(paket.error().debug());
    return std::move(*paket);
}

// A static mesh of a package: an export with data inside the bytes that
// parses as one. No class name is consulted.
struct MeshObjekt {
    staticmesh::StaticMesh mesh;
    std::uint32_t rest_position = 0;  // file position of the tail block
};

// Nullopt for an export with no data, data outside the bytes, or data that does not read as a
// static mesh; callers skip such exports.
std::optional<MeshObjekt> mesh_objekt(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, std::size_t i) {
    if (paket.exporte[i].serial_groesse <= 0) return std::nullopt;
    const auto daten = paket.objekt_daten(bytes, i);
    if (!daten) return std::nullopt;
    auto mesh = staticmesh::StaticMesh::lese(*daten);
    if (!mesh) return std::nullopt;
    const auto& e = paket.exporte[i];
    // The tail block ends the object's serial data, so it starts at offset plus size minus its
    // length: offset 1000, size 500 and a 40-byte tail give 1460.
    const auto position = static_cast<std::uint32_t>(e.serial_offset + e.serial_groesse) -
                          static_cast<std::uint32_t>(mesh->restblock.size());
    return MeshObjekt{std::move(*mesh), position};
}

// Succeeds only when the tail block reads with its marks checked against its file position;
// marken_stand counts a failure as a misplaced mark.
rest::Ergebnis<rest::Restblock> mit_marke(const MeshObjekt& m) {
    return rest::lese(m.mesh.restblock, true, m.rest_position);
}

// One job: read the mesh, run the job, write it back into the package and
// move the marks behind it.
Ergebnis<void> anwenden(Bytes& aktuell, const Waffenauftrag& auftrag, Bericht& bericht) {
    // The package is read again from the current bytes for every job, because an earlier job may
    // have changed sizes and offsets.
    VERSUCH(paket, paket_lesen(aktuell));
    const auto index = paket.finde_export(auftrag.mesh);
    if (!index) return std::unexpected(text::f("{} fehlt im Paket", auftrag.mesh));
    const auto daten = paket.objekt_daten(aktuell, *index);
    if (!daten) return std::unexpected(std::string("Objektdaten ausserhalb des Pakets"));
    auto mesh = staticmesh::StaticMesh::lese(*daten);
    if (!mesh) return std::unexpected(mesh.error().debug());
    const auto vertices_vorher = mesh->vertices.size();
    const auto dreiecke_vorher = mesh->indizes.size() / 3;

    if (auto r = auftrag.arbeit(*mesh); !r) return std::unexpected(text::f("{}: {}", auftrag.mesh, r.error()));

    // The written mesh must read back before it goes into the package, so a bad write fails with
    // the package bytes untouched.
    const auto neu = mesh->schreibe();
    if (auto zurueck = staticmesh::StaticMesh::lese(neu); !zurueck) {
        return std::unexpected(text::f("Selbstpruefung: {}", zurueck.error().debug()));
    }
    bericht.push_back(text::f("{}: {} -> {} Vertices, {} -> {} Dreiecke, {} -> {} B", auftrag.mesh, vertices_vorher,
                              mesh->vertices.size(), dreiecke_vorher, mesh->indizes.size() / 3, daten->size(),
                              neu.size()));

    // The bytes from before the replacement are kept, because marken_richten reads each payload
    // length from the old tail blocks.
    const Bytes alt = aktuell;
    auto ersetzt = paket.ersetze_objekt(alt, *index, neu);
    if (!ersetzt) return std::unexpected(ersetzt.error().debug());
    aktuell = std::move(*ersetzt);
    // A replacement that changes the object's size moves the objects after it, so their marks are
    // recomputed at their new positions; the count is reported only when it is nonzero.
    VERSUCH(gerichtet, marken_richten(alt, aktuell));
    if (gerichtet > 0) bericht.push_back(text::f("{} Sprungmarken nachgezogen", gerichtet));
    return {};
}

// Every static mesh of the input that no job names must have kept its
// vertices and indices; returns the number of meshes read.
Ergebnis<std::size_t> unberuehrt_pruefen(std::span<const std::uint8_t> vorher, std::span<const std::uint8_t> nachher,
                                         const std::unordered_set<std::string>& namen) {
    VERSUCH(alt, paket_lesen(vorher));
    VERSUCH(neu, paket_lesen(nachher));
    // Exports are matched index by index, so the export list must have kept its length.
    if (alt.exporte.size() != neu.exporte.size()) return std::unexpected(std::string("Objektzahl hat sich geaendert"));
    std::size_t gelesen = 0;
    for (std::size_t i = 0; i < alt.exporte.size(); ++i) {
        const auto urbild = mesh_objekt(alt, vorher, i);
        // Exports that were not readable meshes before are neither checked nor counted.
        if (!urbild) continue;
        const auto& name = alt.exporte[i].objekt_name;
        // Every old mesh, named or not, must still lie inside and read in the new package; only
        // meshes outside the job set must match exactly.
        const auto daten = neu.objekt_daten(nachher, i);
        if (!daten) return std::unexpected(text::f("{} liegt ausserhalb", name));
        const auto mesh = staticmesh::StaticMesh::lese(*daten);
        if (!mesh) return std::unexpected(text::f("{} unlesbar", name));
        // Float comparison: a coordinate that is not a number never matches.
        if (!namen.contains(name) &&
            (mesh->vertices != urbild->mesh.vertices || mesh->indizes != urbild->mesh.indizes)) {
            return std::unexpected(text::f("{} hat Geometrie verloren", name));
        }
        ++gelesen;
    }
    return gelesen;
}

}  // namespace

// Names are gathered before any job runs, so the untouched check exempts each job's mesh. The jobs
// run in order on one buffer, and the first failure ends the build with no package.
Ergebnis<Neubau> wachsend_anwenden(std::span<const std::uint8_t> paket, std::vector<Waffenauftrag> auftraege,
                                   Bericht bericht) {
    Bytes aktuell(paket.begin(), paket.end());
    std::unordered_set<std::string> namen;
    for (const auto& a : auftraege) namen.insert(a.mesh);
    for (const auto& a : auftraege) PRUEFE(anwenden(aktuell, a, bericht));

    VERSUCH(gelesen, unberuehrt_pruefen(paket, aktuell, namen));
    // Structure errors refuse the package; warnings only go into the report.
    const auto zahlen = pruefung::zusammenfassung(pruefung::pruefe_paket(aktuell, kPaketname));
    if (zahlen.fehler > 0) return std::unexpected(text::f("Strukturpruefung: {} Fehler", zahlen.fehler));
    VERSUCH(stand, marken_stand(aktuell));
    if (!stand.falsch.empty()) {
        return std::unexpected(text::f("{} Sprungmarken zeigen daneben -- so startet das Spiel nicht: {}",
                                       stand.falsch.size(), fmt::join(stand.falsch, "; ")));
    }
    // Signed, so a shrinking package shows a negative difference: 1000 to 1200 bytes prints +200,
    // and 1200 to 1000 prints -200.
    const auto differenz = static_cast<std::int64_t>(aktuell.size()) - static_cast<std::int64_t>(paket.size());
    bericht.push_back(
        text::f("Paket {} -> {} B ({:+}), {} Meshes gelesen, {} Sprungmarken stimmen, 0 Fehler, {} Warnungen",
                paket.size(), aktuell.size(), differenz, gelesen, stand.richtig, zahlen.warnungen));
    return Neubau{std::move(aktuell), std::move(bericht)};
}

// For each index that is a mesh in both packages, it takes the payload length from the old tail
// block and sets it as a mark for the new position in a copy of the new block. It returns how many
// blocks changed.
Ergebnis<std::size_t> marken_richten(std::span<const std::uint8_t> vorher, Bytes& nachher) {
    VERSUCH(alt, paket_lesen(vorher));
    VERSUCH(neu, paket_lesen(nachher));
    if (alt.exporte.size() != neu.exporte.size()) return std::unexpected(std::string("Objektzahl hat sich geaendert"));
    std::vector<std::pair<std::uint32_t, Bytes>> patches;
    for (std::size_t i = 0; i < alt.exporte.size(); ++i) {
        const auto a = mesh_objekt(alt, vorher, i);
        const auto n = a ? mesh_objekt(neu, nachher, i) : std::nullopt;
        if (!n) continue;
        // An old mark that was already wrong tells no payload length.
        const auto alter_rest = mit_marke(*a);
        if (!alter_rest) continue;
        Bytes kopie = n->mesh.restblock;
        const auto nutzlast = static_cast<std::uint32_t>(alter_rest->nutzlast.size());
        // A mark that cannot be set leaves this block unchanged and uncounted.
        if (!rest::marke_setzen(kopie, n->rest_position, nutzlast)) continue;
        if (kopie != n->mesh.restblock) patches.emplace_back(n->rest_position, std::move(kopie));
    }
    // The changed blocks are copied in only after the loop has finished reading nachher.
    for (const auto& [position, block] : patches) std::copy(block.begin(), block.end(), nachher.begin() + position);
    return patches.size();
}

// Each mesh export whose tail block reads with its marks counts as right; for each one that does
// not, its name and error are listed. Other exports count in neither.
Ergebnis<Markenstand> marken_stand(std::span<const std::uint8_t> bytes) {
    VERSUCH(paket, paket_lesen(bytes));
    Markenstand stand;
    for (std::size_t i = 0; i < paket.exporte.size(); ++i) {
        const auto m = mesh_objekt(paket, bytes, i);
        if (!m) continue;
        if (const auto r = mit_marke(*m); r) {
            ++stand.richtig;
        } else {
            stand.falsch.push_back(text::f("{}: {}", paket.exporte[i].objekt_name, r.error()));
        }
    }
    return stand;
}

}  // namespace einbau
