/*
 * Checks a package without changing it and returns its findings as text with a level. pruefe_paket
 * reports version and counts as a hint, checks that the name, import and export tables come in
 * that order, and checks that object data ends before the import table. It then parses each
 * StaticMesh export that has data, runs pruefe_mesh on it, and compares the mesh's rewrite with
 * the original bytes. pruefe_mesh checks index ranges, the section record in the mesh's trailing
 * block, and the bounds. All findings gather in one vector in check order, and zusammenfassung
 * counts its errors and warnings.
 */
#include "einbau/pruefung.hpp"

#include <algorithm>
#include <cmath>

#include "basis/bytes.hpp"
#include "basis/text.hpp"
#include "formate/upkg.hpp"

namespace pruefung {

namespace {

// The first section record of a tail without colours starts here, behind
// the two leading words and a one-byte section count.
constexpr std::size_t kSectionSatz = 9;
// The section record holds three u16 fields: maxVertex at byte 21, and the triangle count and its
// repeat at bytes 23 and 25.
constexpr std::size_t kHoechsterVertex = kSectionSatz + 12;
constexpr std::size_t kDreiecke = kSectionSatz + 14;
constexpr std::size_t kDreieckeWieder = kSectionSatz + 16;

// Slack in world units between a vertex coordinate and a box face, so float rounding does not flag
// vertices that lie on the box.
constexpr float kBoxSpiel = 0.001f;

// End of the object data: the largest serial end of the exports that carry
// data.
std::int64_t daten_ende(const upkg::Paket& paket) {
    // Exports whose size is zero or negative are ignored; with none left the end stays 0. Example:
    // data at 100 with size 50 and at 300 with size 20 gives 320.
    std::int64_t ende = 0;
    for (const auto& e : paket.exporte) {
        if (e.serial_groesse >= 1) ende = std::max(ende, e.serial_offset + e.serial_groesse);
    }
    return ende;
}

void pruefe_section(const staticmesh::StaticMesh& mesh, std::string_view name, std::vector<Befund>& aus) {
    const auto& tail = mesh.restblock;
    // Only meshes with section hint 1 are checked, and the tail must hold at least 27 bytes so the
    // u16 at bytes 25 and 26 can be read.
    if (mesh.section_hinweis != 1 || tail.size() <= kDreieckeWieder + 1) return;
    const auto v = mesh.vertices.size();
    // maxVertex must be the last vertex index, so 120 vertices expect 119. An empty mesh expects 0
    // rather than wrapping around.
    const std::size_t erwartet = v == 0 ? 0 : v - 1;
    const auto hoechster = bytes::u16_bei(tail, kHoechsterVertex);
    if (hoechster != erwartet) {
        aus.push_back({text::f("{}: Section meldet maxVertex {} statt {}", name, hoechster, erwartet), kFehler});
    }
    const auto dreiecke = bytes::u16_bei(tail, kDreiecke);
    const auto wieder = bytes::u16_bei(tail, kDreieckeWieder);
    // Both copies must equal the index count divided by three, rounded down: 300 indices give 100
    // triangles.
    const auto soll = mesh.indizes.size() / 3;
    if (dreiecke != soll || wieder != soll) {
        aus.push_back(
            {text::f("{}: Section meldet {} bzw. {} Dreiecke statt {}", name, dreiecke, wieder, soll), kFehler});
    }
}

void pruefe_huelle(const staticmesh::StaticMesh& mesh, std::string_view name, std::vector<Befund>& aus) {
    const auto& lo = mesh.box_min;
    const auto& hi = mesh.box_max;
    // A vertex counts as outside as soon as any one of its coordinates passes a face by more than
    // kBoxSpiel.
    const auto draussen = std::count_if(mesh.vertices.begin(), mesh.vertices.end(), [&](const auto& vertex) {
        for (int k = 0; k < 3; ++k) {
            const float c = vertex.position[k];
            if (c < lo[k] - kBoxSpiel || c > hi[k] + kBoxSpiel) return true;
        }
        return false;
    });
    if (draussen > 0) {
        aus.push_back({text::f("{}: {} Vertices liegen ausserhalb der Bounding Box", name, draussen), kFehler});
    }

    const float dx = hi[0] - lo[0];
    const float dy = hi[1] - lo[1];
    const float dz = hi[2] - lo[2];
    const float diagonale = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The expected radius is half the box diagonal plus 0.1 %; a 2×2×1 box gives 3 × 0.5 × 1.001 =
    // 1.5015. The radius may deviate by 1 % of that plus 0.001, here about 0.016.
    const float erwartet = diagonale * 0.5f * 1.001f;
    // Too small a radius makes the game cull the object; too large one is
    // reported as well, since it also means the bounds were not rebuilt.
    if (std::abs(mesh.kugel_radius - erwartet) > erwartet * 0.01f + 0.001f) {
        aus.push_back({text::f("{}: Kugelradius {:.3} statt {:.3} — zu klein laesst das Objekt im Spiel verschwinden",
                               name, mesh.kugel_radius, erwartet),
                       kWarnung});
    }
}

}  // namespace

std::vector<Befund> pruefe_mesh(const staticmesh::StaticMesh& mesh, std::string_view name) {
    std::vector<Befund> aus;
    const auto v = mesh.vertices.size();
    const auto& indizes = mesh.indizes;
    // max_element on an empty list returns end, which must not be dereferenced, so empty lists
    // skip these checks.
    if (!indizes.empty()) {
        const auto groesster = *std::max_element(indizes.begin(), indizes.end());
        if (groesster >= v) aus.push_back({text::f("{}: Index {} bei nur {} Vertices", name, groesster, v), kFehler});
        if (indizes.size() % 3 != 0) {
            aus.push_back({text::f("{}: {} Indizes sind nicht durch 3 teilbar", name, indizes.size()), kFehler});
        }
    }
    const auto& draht = mesh.drahtgitter;
    if (!draht.empty()) {
        const auto groesster = *std::max_element(draht.begin(), draht.end());
        if (groesster >= v) {
            aus.push_back(
                {text::f("{}: Drahtgitter verweist auf Vertex {}, es gibt nur {}", name, groesster, v), kFehler});
        }
    }
    // The section check runs on every mesh, but the bounds check is skipped for a mesh without
    // vertices.
    pruefe_section(mesh, name, aus);
    if (v != 0) pruefe_huelle(mesh, name, aus);
    return aus;
}

std::vector<Befund> pruefe_paket(std::span<const std::uint8_t> bytes, std::string_view name) {
    const auto paket = upkg::Paket::lese(bytes);
    // A package that does not parse ends the check with one error finding and nothing else.
    if (!paket) return {{text::f("{}: {}", name, paket.error().anzeige()), kFehler}};

    std::vector<Befund> aus;
    aus.push_back({text::f("{}: Version {}/{}, {} Namen, {} Objekte", name, paket->version, paket->lizenz_version,
                           paket->name_anzahl, paket->export_anzahl),
                   kHinweis});
    // The offsets must rise strictly; equal offsets also count as wrong order.
    if (!(paket->name_offset < paket->import_offset && paket->import_offset < paket->export_offset)) {
        aus.push_back({"Tabellenreihenfolge weicht ab (erwartet: Namen, Importe, Exporte)", kFehler});
    }
    const auto ende = daten_ende(*paket);
    // If no export carries data, the end is 0 and this finding cannot occur.
    if (paket->import_offset < static_cast<std::uint32_t>(ende)) {
        aus.push_back(
            {text::f("Objektdaten enden bei {}, Importtabelle beginnt aber schon bei {}", ende, paket->import_offset),
             kFehler});
    }

    std::uint32_t meshes = 0;
    for (const auto& e : paket->exporte) {
        if (e.klassen_name != "StaticMesh" || e.serial_groesse == 0) continue;
        // Offset and size are taken as unsigned 32-bit values and added in 64 bits, so the end
        // cannot wrap around. An end past 32 bits or past the buffer is reported and that export
        // skipped.
        const std::uint64_t von = static_cast<std::uint32_t>(e.serial_offset);
        const std::uint64_t bis = von + static_cast<std::uint32_t>(e.serial_groesse);
        if (bis > 0xFFFFFFFFu || bis > bytes.size()) {
            aus.push_back({text::f("{}: Objektdaten liegen ausserhalb der Datei", e.objekt_name), kFehler});
            continue;
        }
        const auto daten = bytes.subspan(von, bis - von);
        const auto mesh = staticmesh::StaticMesh::lese(daten);
        if (!mesh) {
            aus.push_back({text::f("{}: {}", e.objekt_name, mesh.error().anzeige()), kFehler});
            continue;
        }
        ++meshes;
        const auto befunde = pruefe_mesh(*mesh, e.objekt_name);
        aus.insert(aus.end(), befunde.begin(), befunde.end());
        const auto zurueck = mesh->schreibe();
        // Length and content must both match. A mismatch is only a warning, since the mesh itself
        // parsed.
        if (!std::equal(zurueck.begin(), zurueck.end(), daten.begin(), daten.end())) {
            aus.push_back({text::f("{}: laesst sich nicht bytegleich zurueckschreiben", e.objekt_name), kWarnung});
        }
    }
    // Only meshes that parsed are counted.
    aus.push_back({text::f("{} StaticMeshes geprueft", meshes), kHinweis});
    return aus;
}

Zahlen zusammenfassung(std::span<const Befund> befunde) {
    Zahlen z;
    for (const auto& b : befunde) {
        if (b.stufe == kFehler) ++z.fehler;
        if (b.stufe == kWarnung) ++z.warnungen;
    }
    return z;
}

}  // namespace pruefung
