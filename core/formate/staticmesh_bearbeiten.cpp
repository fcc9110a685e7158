// The edits of a static mesh: new streams, and the section records, bounds
// and collision references kept in line with them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/vektor.hpp"
#include "formate/rest.hpp"
#include "formate/staticmesh.hpp"

namespace staticmesh {

namespace {

// Index list and section fields are unsigned 16-bit.
constexpr std::size_t kMaxVertices = 65535;

// Where the edits find the sections in a tail without colour stream and with
// fewer than 64 sections: the one-byte count at 8, the first record at 9.
constexpr std::size_t kZahlBei = 8;
// The first record follows directly on the count byte at offset 8.
constexpr std::size_t kErsteSection = 9;
// Fixed bytes of a record, followed by a compact index whose length index_laenge_bei measures.
constexpr std::size_t kSectionSatz = 22;
// The one-byte count with these offsets is used only below 64 sections.
constexpr std::size_t kMaxSectionsAnOrt = 64;
// Offsets inside a section record.
constexpr std::size_t kErsterIndex = 8;
constexpr std::size_t kNiedrigster = 10;
constexpr std::size_t kHoechster = 12;
constexpr std::size_t kDreiecke = 14;
// Second copy of the triangle count; every write sets both copies to the same value.
constexpr std::size_t kDreieckeKopie = 16;

constexpr float kWinzig = 1e-12f;

std::string zu_viele_vertices(std::size_t anzahl) {
    return text::f("{} Vertices — das u16-Indexformat traegt maximal 65535", anzahl);
}

Ergebnis<> pruefe_durch_drei(const std::vector<std::uint16_t>& indizes) {
    if (indizes.size() % 3 != 0) return format_fehler("Indexzahl nicht durch 3 teilbar");
    return {};
}

Ergebnis<> pruefe_groesster_index(const std::vector<std::uint16_t>& indizes, std::size_t vertexzahl) {
    if (indizes.empty()) return {};
    const auto groesster = *std::max_element(indizes.begin(), indizes.end());
    if (groesster >= vertexzahl) {
        return format_fehler(text::f("Index {} verweist hinter Vertexanzahl {}", groesster, vertexzahl));
    }
    return {};
}

// Fills the new lists up to the old counts, so the mesh never loses
// vertices or index entries; returns the number of filler triangles.
std::size_t auffuellen(std::vector<Vertex>& vertices, std::vector<std::uint16_t>& indizes, std::size_t alte_vertices,
                       std::size_t alte_indizes) {
    while (vertices.size() < alte_vertices) vertices.push_back(vertices.front());
    // For example, an old list of 12 indices and a new one of 6 add two (0, 0, 0) triangles and
    // return 2. Callers reject an empty vertex list first, because vertices.front() is the copy
    // used for filling.
    std::size_t fueller = 0;
    while (indizes.size() < alte_indizes) {
        indizes.insert(indizes.end(), {0, 0, 0});
        ++fueller;
    }
    return fueller;
}

// 0 vertices give 0; otherwise this is the count minus 1.
std::uint16_t hoechster_vertex(std::size_t vertexzahl) {
    return static_cast<std::uint16_t>(vertexzahl == 0 ? 0 : vertexzahl - 1);
}

using bytes::setze_u16;
using bytes::setze_u32;
using bytes::u32_bei;

// A colour stream ("Feld 0xB4" not 0) moves the sections away from the
// fixed offsets the in-place patches write to.
Ergebnis<> pruefe_ohne_farbstrom(const std::vector<std::uint8_t>& rest) {
    const std::uint32_t feld_b4 = u32_bei(rest, 4);
    if (feld_b4 != 0) {
        return format_fehler(
            text::f("Restblock mit Farbstrom (Feld 0xB4 = {}) — die Sections liegen nicht an festen Stellen", feld_b4));
    }
    return {};
}

// Length of the compact index at pos: one byte, or with bit 6 set the next
// byte and further ones while bit 7 of the one before is set (at most four
// more), never past the end.
std::size_t index_laenge_bei(const std::vector<std::uint8_t>& b, std::size_t pos) {
    // pos must lie inside b. For example, bytes 0x41 0x85 0x02 give 3: bit 6 of the first byte
    // continues, 0x85 has bit 7 set, and 0x02 ends the index.
    std::size_t n = 1;
    if (!(b[pos] & 0x40)) return n;
    while (n < 5 && pos + n < b.size()) {
        const bool weiter = b[pos + n] & 0x80;
        ++n;
        if (!weiter) break;
    }
    return n;
}

// Replaces the streams, then brings sections, bounds and collision in line.
Ergebnis<> uebernehmen(StaticMesh& m, std::vector<Vertex> vertices, std::vector<std::uint16_t> indizes) {
    // The old triangle count is taken before the swap, so that patche_sections_mehrteilig can tell
    // which triangles were appended.
    const auto alte_dreiecke = static_cast<std::uint32_t>(m.indizes.size() / 3);
    m.vertices = std::move(vertices);
    m.indizes = std::move(indizes);
    // A single section is patched at its fixed offsets; any other hint goes through the record
    // walk of the multi-section patch.
    if (m.section_hinweis == 1) {
        PRUEFE(m.patche_sections());
    } else {
        PRUEFE(m.patche_sections_mehrteilig(alte_dreiecke));
    }
    m.berechne_huelle();
    return m.kollision_pruefen();
}

}  // namespace

// All checks before uebernehmen leave the mesh as it was. The vertex limit is checked after
// filling, because filling only raises the count.
Ergebnis<> StaticMesh::setze_modell(std::vector<Vertex> neue_vertices, std::vector<std::uint16_t> neue_indizes) {
    if (neue_vertices.empty() || neue_indizes.size() < 3) return format_fehler("Modell ist leer");
    PRUEFE(pruefe_durch_drei(neue_indizes));
    PRUEFE(pruefe_groesster_index(neue_indizes, neue_vertices.size()));
    auffuellen(neue_vertices, neue_indizes, vertices.size(), indizes.size());
    if (neue_vertices.size() > kMaxVertices) return format_fehler(zu_viele_vertices(neue_vertices.size()));

    return uebernehmen(*this, std::move(neue_vertices), std::move(neue_indizes));
}

Ergebnis<> StaticMesh::setze_topologie_schonend(std::vector<Vertex> neue_vertices,
                                                std::vector<std::uint16_t> neue_indizes) {
    if (neue_vertices.size() < vertices.size()) {
        return format_fehler("Schonender Umbau darf Vertices nur anhaengen, nicht entfernen");
    }
    if (neue_indizes.size() < indizes.size()) {
        return format_fehler("Schonender Umbau darf Dreiecke nur anhaengen, nicht entfernen");
    }
    // The limit is checked before the index checks, so a list that is too large fails with this
    // message.
    if (neue_vertices.size() > kMaxVertices) return format_fehler(zu_viele_vertices(neue_vertices.size()));
    PRUEFE(pruefe_durch_drei(neue_indizes));
    PRUEFE(pruefe_groesster_index(neue_indizes, neue_vertices.size()));

    return uebernehmen(*this, std::move(neue_vertices), std::move(neue_indizes));
}

// Rebuilds the whole section list through rest::lese and schreibe instead of patching fixed
// offsets, so a colour stream or any number of sections is accepted here.
Ergebnis<> StaticMesh::setze_modell_sections(std::vector<Vertex> neue_vertices, std::vector<std::uint16_t> neue_indizes,
                                             const std::vector<SectionVorgabe>& sections) {
    if (neue_vertices.empty() || neue_indizes.size() < 3 || sections.empty()) {
        return format_fehler("Modell oder Sections leer");
    }
    PRUEFE(pruefe_durch_drei(neue_indizes));
    std::uint64_t gedeckt = 0;
    for (const auto& s : sections) gedeckt += s.dreiecke;
    // For example, sections of 4 and 6 triangles require exactly 30 indices.
    if (gedeckt * 3 != neue_indizes.size()) {
        return format_fehler(text::f("Sections decken {} Dreiecke, Modell hat {}", gedeckt, neue_indizes.size() / 3));
    }
    PRUEFE(pruefe_groesster_index(neue_indizes, neue_vertices.size()));
    // Filler triangles are added to the last section's count, because the filled list ends with
    // them.
    const std::size_t fueller = auffuellen(neue_vertices, neue_indizes, vertices.size(), indizes.size());

    // First index of the last section. For example, sections of 4 and 6 give 12. It has to fit the
    // u16 field.
    std::uint64_t letzter_start = gedeckt * 3 - std::uint64_t{sections.back().dreiecke} * 3;
    if (neue_vertices.size() > kMaxVertices || neue_indizes.size() > 3 * kMaxVertices + 2 || letzter_start > 0xFFFF) {
        return format_fehler("zu gross fuer die u16-Felder");
    }

    auto block = rest::lese(restblock, false, 0);
    if (!block) return format_fehler(block.error());
    block->sections.clear();
    std::uint16_t start = 0;
    const std::uint16_t hoechster = hoechster_vertex(neue_vertices.size());
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const bool letzte = k + 1 == sections.size();
        // The fillers count toward the last section's triangles.
        const auto dreiecke = static_cast<std::uint16_t>(sections[k].dreiecke + (letzte ? fueller : 0));
        rest::Section s;
        s.material = sections[k].material;
        setze_u16(s.bytes, kErsterIndex, start);
        setze_u16(s.bytes, kNiedrigster, 0);
        setze_u16(s.bytes, kHoechster, hoechster);
        setze_u16(s.bytes, kDreiecke, dreiecke);
        setze_u16(s.bytes, kDreieckeKopie, dreiecke);
        block->sections.push_back(s);
        // start advances only by the requested triangles; fillers come after the last start and
        // never move it.
        start = static_cast<std::uint16_t>(start + 3 * sections[k].dreiecke);
    }
    restblock = block->schreibe();
    // The hint is set to the new count, so a later edit picks the single-section or multi-section
    // patch to match.
    section_hinweis = static_cast<std::uint32_t>(sections.size());
    vertices = std::move(neue_vertices);
    indizes = std::move(neue_indizes);
    berechne_huelle();
    return kollision_pruefen();
}

// Sums, for each chosen vertex, the unit normals of its triangles, each weighted by the vertex's
// corner angle in radians; a right angle adds π/2 times the normal. The direction follows (c - a)
// x (b - a). A vertex whose sum is too short keeps its old words.
void StaticMesh::normalen_neu_berechnen_nur(std::span<const std::uint32_t> nummern) {
    using namespace vektor;
    const std::size_t anzahl = vertices.size();
    std::vector<bool> gewaehlt(anzahl, false);
    bool irgendeiner = false;
    for (auto n : nummern) {
        // Numbers out of range are skipped; if none is valid, nothing changes.
        if (n < anzahl) gewaehlt[n] = irgendeiner = true;
    }
    if (!irgendeiner) return;

    std::vector<V3> summe(anzahl, V3{0, 0, 0});
    // Whole triangles only, and only those whose corners all exist.
    for (std::size_t t = 0; t + 3 <= indizes.size(); t += 3) {
        const std::array<std::size_t, 3> ecke = {indizes[t], indizes[t + 1], indizes[t + 2]};
        if (ecke[0] >= anzahl || ecke[1] >= anzahl || ecke[2] >= anzahl) continue;
        const V3& a = vertices[ecke[0]].position;
        const V3& b = vertices[ecke[1]].position;
        const V3& c = vertices[ecke[2]].position;
        V3 n = kreuz(minus(c, a), minus(b, a));
        const float n_laenge = laenge(n);
        // The negated form also skips a NaN length, so degenerate triangles add nothing.
        if (!(n_laenge > kWinzig)) continue;
        n = durch(n, n_laenge);
        for (std::size_t k = 0; k < 3; ++k) {
            if (!gewaehlt[ecke[k]]) continue;
            const V3& p = vertices[ecke[k]].position;
            const V3 zur_naechsten = minus(vertices[ecke[(k + 1) % 3]].position, p);
            const V3 zur_vorigen = minus(vertices[ecke[(k + 2) % 3]].position, p);
            const float l1 = laenge(zur_naechsten);
            const float l2 = laenge(zur_vorigen);
            if (!(l1 > kWinzig && l2 > kWinzig)) continue;
            // Rounding can push the dot product slightly past ±1, so it is clamped before the
            // arccosine.
            const float cosinus = std::clamp(punkt(durch(zur_naechsten, l1), durch(zur_vorigen, l2)), -1.0f, 1.0f);
            summe[ecke[k]] = plus(summe[ecke[k]], mal(n, arkuskosinus(cosinus)));
        }
    }
    for (std::size_t i = 0; i < anzahl; ++i) {
        if (!gewaehlt[i]) continue;
        const float l = laenge(summe[i]);
        // setze_normale rebuilds the tangent and binormal around the new normal.
        if (l > kWinzig) vertices[i].setze_normale(durch(summe[i], l));
    }
}

// Positions are replaced one for one. The packed words, indices, sections and collision data stay,
// and only the bounds are recomputed.
Ergebnis<> StaticMesh::ersetze_geometrie_gleicher_topologie(
    const std::vector<Vektor>& positionen, const std::optional<std::vector<std::array<float, 2>>>& uv) {
    if (positionen.size() != vertices.size()) {
        return format_fehler(
            text::f("Vertexanzahl {} != Original {} — fuer neue Topologie den Topologie-Import benutzen",
                    positionen.size(), vertices.size()));
    }
    if (uv && uv->size() != positionen.size()) {
        return format_fehler(text::f("UV-Anzahl {} != Vertexanzahl {}", uv->size(), positionen.size()));
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = positionen[i];
        if (uv) {
            vertices[i].u = (*uv)[i][0];
            vertices[i].v = (*uv)[i][1];
        }
    }
    berechne_huelle();
    return {};
}

// The box comes from all position components that are not NaN. The sphere centre is the middle of
// the box, and the radius is half the diagonal enlarged by 0.1%. For example, a box from (0,0,0)
// to (2,2,1) has diagonal 3 and radius 1.5015.
void StaticMesh::berechne_huelle() {
    using namespace vektor;
    if (vertices.empty()) return;
    constexpr float kGross = std::numeric_limits<float>::max();
    V3 klein{kGross, kGross, kGross};
    V3 gross{-kGross, -kGross, -kGross};
    for (const auto& v : vertices) {
        for (std::size_t k = 0; k < 3; ++k) {
            const float c = v.position[k];
            if (std::isnan(c)) continue;
            klein[k] = std::min(klein[k], c);
            gross[k] = std::max(gross[k], c);
        }
    }
    box_min = klein;
    box_max = gross;
    kugel_mitte = mal(plus(klein, gross), 0.5f);
    kugel_radius = 0.5f * laenge(minus(gross, klein)) * 1.001f;
}

Ergebnis<> StaticMesh::patche_sections() {
    if (section_hinweis != 1) {
        return format_fehler(
            text::f("{} Sections — Topologie-Import ist nur bei genau einer Section moeglich", section_hinweis));
    }
    // 9 + 16 + 2 = 27 bytes are needed to reach the end of the record's second triangle count.
    if (restblock.size() < kErsteSection + kDreieckeKopie + 2) {
        return format_fehler(text::f("Sections-Block zu kurz ({} B, brauche 27)", restblock.size()));
    }
    PRUEFE(pruefe_ohne_farbstrom(restblock));
    if (vertices.size() > kMaxVertices || indizes.size() >= 3 * (kMaxVertices + 1)) {
        return format_fehler(text::f("{} Vertices / {} Dreiecke sprengen die u16-Zaehlfelder der Section",
                                     vertices.size(), indizes.size() / 3));
    }
    const auto dreiecke = static_cast<std::uint16_t>(indizes.size() / 3);
    // Only the highest vertex and the two triangle counts are rewritten; the first index and
    // lowest vertex stay.
    setze_u16(restblock, kErsteSection + kHoechster, hoechster_vertex(vertices.size()));
    setze_u16(restblock, kErsteSection + kDreiecke, dreiecke);
    setze_u16(restblock, kErsteSection + kDreieckeKopie, dreiecke);
    return {};
}

Ergebnis<> StaticMesh::patche_sections_mehrteilig(std::uint32_t alte_dreiecke) {
    auto nicht_lesbar = [&] {
        return format_fehler(
            text::f("Sections nicht lesbar ({} Stueck, Restblock {} B)", section_hinweis, restblock.size()));
    };
    // 64 sections no longer fit the one-byte count the offsets rely on.
    if (section_hinweis == 0 || section_hinweis >= kMaxSectionsAnOrt || restblock.size() < 12) return nicht_lesbar();
    PRUEFE(pruefe_ohne_farbstrom(restblock));

    std::vector<std::size_t> saetze;
    std::size_t pos = kErsteSection;
    // Walks the records, each 22 bytes plus its compact index, collecting their starts. pos ends
    // behind the last record.
    for (std::uint32_t k = 0; k < section_hinweis; ++k) {
        if (pos + kSectionSatz + 1 > restblock.size()) return nicht_lesbar();
        saetze.push_back(pos);
        pos += kSectionSatz + index_laenge_bei(restblock, pos + kSectionSatz);
    }
    // 65,537 indices still pass: the first index of an appended section,
    // 3 * alte_dreiecke, then stays within 16 bits.
    if (vertices.size() > kMaxVertices || indizes.size() >= 65538) {
        return format_fehler("zu gross fuer die u16-Felder");
    }
    const auto neue_dreiecke = static_cast<std::uint32_t>(indizes.size() / 3);
    const bool anhaengen = neue_dreiecke > alte_dreiecke;
    // After appending, the count must still stay below 64.
    if (anhaengen && section_hinweis + 1 >= kMaxSectionsAnOrt) {
        return format_fehler(text::f("{} Sections passen nicht in das Zaehlbyte des Restblocks", section_hinweis + 1));
    }

    const std::uint16_t hoechster = hoechster_vertex(vertices.size());
    // Every record gets the new highest vertex, even when no section is appended.
    for (auto satz : saetze) setze_u16(restblock, satz + kHoechster, hoechster);
    if (!anhaengen) return {};

    // The appended triangles form one new section with the first section's
    // material.
    const std::size_t erste_ende = saetze.size() > 1 ? saetze[1] : pos;
    std::vector<std::uint8_t> neu(restblock.begin() + static_cast<std::ptrdiff_t>(saetze[0]),
                                  restblock.begin() + static_cast<std::ptrdiff_t>(erste_ende));
    const auto dreiecke = static_cast<std::uint16_t>(neue_dreiecke - alte_dreiecke);
    // For example, 100 old and 120 new triangles give a section that starts at index 300 and holds
    // 20 triangles.
    setze_u16(neu, kErsterIndex, static_cast<std::uint16_t>(3 * alte_dreiecke));
    setze_u16(neu, kNiedrigster, 0);
    setze_u16(neu, kHoechster, hoechster);
    setze_u16(neu, kDreiecke, dreiecke);
    setze_u16(neu, kDreieckeKopie, dreiecke);
    // Inserted behind the last record, which shifts every byte after it.
    restblock.insert(restblock.begin() + static_cast<std::ptrdiff_t>(pos), neu.begin(), neu.end());
    ++section_hinweis;
    // The count byte and the first record's three zero bytes after it.
    setze_u32(restblock, kZahlBei, section_hinweis);
    return {};
}

Ergebnis<bool> StaticMesh::kollision_gueltig() const {
    auto block = rest::lese(restblock, false, 0);
    if (!block) return format_fehler(block.error());
    // The references are checked against the current triangle count, so this must run after the
    // streams are replaced.
    return block->verweise_gueltig(static_cast<std::uint32_t>(indizes.size() / 3));
}

Ergebnis<> StaticMesh::kollision_pruefen() const {
    auto gueltig = kollision_gueltig();
    // An unreadable tail passes here; only a readable tail with a bad reference fails.
    if (!gueltig || *gueltig) return {};
    return format_fehler(
        text::f("Die Kollision verweist auf ein Dreieck, das es bei {} Dreiecken nicht gibt", indizes.size() / 3));
}

}  // namespace staticmesh
