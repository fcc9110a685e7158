// Render part, render vertices, section records and the in-place point writer.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/zahl.hpp"
#include "formate/skelett.hpp"

namespace skelett {

// RenderVertex::lese and schreibe copy the struct's bytes directly with memcpy, so its in-memory
// byte order must be the little-endian order on disk.
static_assert(std::endian::native == std::endian::little, "render vertices are copied as they lie on disk");
// The struct must be exactly groesse bytes, so that one memcpy of groesse bytes fills every field
// and writes nothing past the struct.
static_assert(sizeof(RenderVertex) == RenderVertex::groesse);
// These offsets pin the disk layout: u follows the three position floats at 12, then tangente at
// 16, normale at 24, knochen at 28 and gewichte at 32. A reordered or padded struct would misread
// every vertex.
static_assert(offsetof(RenderVertex, u) == 12 && offsetof(RenderVertex, tangente) == 16 &&
              offsetof(RenderVertex, normale) == 24 && offsetof(RenderVertex, knochen) == 28 &&
              offsetof(RenderVertex, gewichte) == 32);

namespace {

using bytes::haenge_u32;
using bytes::passt;
using bytes::setze_u16;
using bytes::u16_bei;
using bytes::u32_bei;

// A compact index at `pos`, negative counting as 0; nothing when it runs past
// the data. `nach` receives the position behind it.
std::optional<std::uint64_t> zahl_bei(std::span<const std::uint8_t> daten, std::uint32_t pos, std::uint32_t& nach) {
    // `nach` is assigned only when the index could be read, so on failure the caller's value is
    // left as it was.
    reader::Leser l(daten, pos);
    auto wert = l.index();
    if (!wert) return std::nullopt;
    nach = l.position();
    return *wert < 0 ? 0 : static_cast<std::uint64_t>(*wert);
}

// b0 becomes the lowest byte of the word and b3 the highest.
std::uint32_t packe(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return std::uint32_t{b0} | (std::uint32_t{b1} << 8) | (std::uint32_t{b2} << 16) | (std::uint32_t{b3} << 24);
}

// Upper bound on a candidate vertex count in finde_render; a larger count rejects that candidate.
constexpr std::uint64_t max_rendervertices = 400000;
// Largest difference allowed on each axis between the first render vertex and the first wedge's
// point.
constexpr float render_toleranz = 0.002f;

}  // namespace

// Fails through VERSUCH when fewer than groesse bytes remain at position; otherwise copies the
// bytes into the struct as they are.
reader::Ergebnis<RenderVertex> RenderVertex::lese(std::span<const std::uint8_t> daten, std::uint32_t position) {
    reader::Leser l(daten, position);
    VERSUCH(roh, l.nimm(groesse));
    RenderVertex v;
    std::memcpy(&v, roh.data(), groesse);
    return v;
}

void RenderVertex::schreibe(std::vector<std::uint8_t>& aus) const {
    const auto* roh = reinterpret_cast<const std::uint8_t*>(this);
    aus.insert(aus.end(), roh, roh + groesse);
}

// Each component c becomes c * 127 + 128 rounded to a byte, so 1 gives 255, 0 gives 128 and -1
// gives 1. x goes to byte 0, y to byte 1, z to byte 2, and viertes becomes byte 3.
std::uint32_t RenderVertex::aus_richtung(const vektor::V3& richtung, std::uint8_t viertes) {
    return packe(zahl::byte_gerundet(richtung[0] * 127.0f + 128.0f), zahl::byte_gerundet(richtung[1] * 127.0f + 128.0f),
                 zahl::byte_gerundet(richtung[2] * 127.0f + 128.0f), viertes);
}

// The order and sign are reversed compared with aus_richtung: byte 0 comes from z and byte 2 from
// x, each 128 - 127 * c. For example, n = (0, 0, 1) packs bytes 1, 128, 128 and then viertes.
std::uint32_t RenderVertex::normale_aus_richtung(const vektor::V3& n, std::uint8_t viertes) {
    return packe(zahl::byte_gerundet(128.0f - 127.0f * n[2]), zahl::byte_gerundet(128.0f - 127.0f * n[1]),
                 zahl::byte_gerundet(128.0f - 127.0f * n[0]), viertes);
}

// The normal is changed only when n has a usable length. It is then normalized and packed, while
// the existing fourth byte (normale >> 24) is kept.
void RenderVertex::setze_normale_welt(const vektor::V3& n) {
    const float laenge = vektor::laenge(n);
    // A NaN or infinite length gives no direction either.
    if (!(laenge >= 1e-6f) || std::isinf(laenge)) return;
    normale = normale_aus_richtung({n[0] / laenge, n[1] / laenge, n[2] / laenge}, static_cast<std::uint8_t>(normale >> 24));
}

// Scans byte by byte from pos_nach_punkten for a block with this layout: a u32 of 1, a compact
// vertex count, that many RenderVertex records, another u32 of 1, a compact index count and that
// many u16 indices. The first vertex must also lie on the first wedge's point. The first candidate
// that passes every check is returned.
std::optional<Renderteil> finde_render(std::span<const std::uint8_t> daten, const SkeletalMesh& mesh) {
    // The first wedge's point is the reference that confirms a candidate. Without a wedge, or when
    // its point number is out of range, there is nothing to compare against.
    if (mesh.wedges.empty() || mesh.wedges[0].punkt >= mesh.punkte.size()) return std::nullopt;
    const vektor::V3& r = mesh.punkte[mesh.wedges[0].punkt];
    for (std::uint64_t a = mesh.pos_nach_punkten; a + 8 < daten.size(); ++a) {
        const auto pa = static_cast<std::uint32_t>(a);
        if (u32_bei(daten, pa) != 1) continue;
        std::uint32_t f = 0;
        const auto anzahl = zahl_bei(daten, pa + 4, f);
        // A count of zero or above max_rendervertices rejects this candidate, and the scan moves
        // on to the next byte.
        if (!anzahl || *anzahl < 1 || *anzahl > max_rendervertices) continue;
        // e is where the second flag must sit, directly behind the vertex array. It is computed in
        // 64 bits so that a large count cannot wrap the offset.
        const std::uint64_t e = f + RenderVertex::groesse * *anzahl;
        if (!passt(daten, e, 4) || u32_bei(daten, static_cast<std::uint32_t>(e)) != 1) continue;
        // passt has confirmed that the bytes at e exist, so the whole vertex array before e lies
        // inside the data.
        const RenderVertex erster = *RenderVertex::lese(daten, f);
        // The check is written in negated form so that a NaN position fails it as well.
        if (!(std::fabs(erster.position[0] - r[0]) < render_toleranz &&
              std::fabs(erster.position[1] - r[1]) < render_toleranz &&
              std::fabs(erster.position[2] - r[2]) < render_toleranz)) {
            continue;
        }
        std::uint32_t g = 0;
        const auto indexzahl = zahl_bei(daten, static_cast<std::uint32_t>(e + 4), g);
        // The index array must fit at 2 bytes per entry. An index count of zero passes and gives
        // an empty index list.
        if (!indexzahl || !passt(daten, g, 2 * *indexzahl)) continue;

        // start, pos_zweites_flag and ende record the extent of the block, so that schreibe_render
        // can later replace exactly these bytes.
        Renderteil teil;
        teil.start = pa;
        teil.pos_zweites_flag = static_cast<std::uint32_t>(e);
        teil.vertices.reserve(static_cast<std::size_t>(*anzahl));
        for (std::uint64_t i = 0; i < *anzahl; ++i) {
            teil.vertices.push_back(
                *RenderVertex::lese(daten, static_cast<std::uint32_t>(f + RenderVertex::groesse * i)));
        }
        teil.indizes.reserve(static_cast<std::size_t>(*indexzahl));
        for (std::uint64_t i = 0; i < *indexzahl; ++i) {
            teil.indizes.push_back(u16_bei(daten, static_cast<std::uint32_t>(g + 2 * i)));
        }
        // ende is one past the last index byte, so the bytes from ende onward follow the block.
        teil.ende = static_cast<std::uint32_t>(g + 2 * *indexzahl);
        return teil;
    }
    return std::nullopt;
}

// Builds a new buffer from the bytes before teil.start, a fresh block in the layout finde_render
// accepts, and the bytes from teil.ende onward. The new vertex and index counts may differ from
// the old ones, so every offset behind the block shifts by the size difference.
std::optional<std::vector<std::uint8_t>> schreibe_render(std::span<const std::uint8_t> daten, const Renderteil& teil,
                                                         std::span<const RenderVertex> vertices,
                                                         std::span<const std::uint16_t> indizes) {
    // Rejects a Renderteil whose range is reversed or reaches past the data.
    if (teil.start > teil.ende || teil.ende > daten.size()) return std::nullopt;
    std::vector<std::uint8_t> aus(daten.begin(), daten.begin() + teil.start);
    aus.reserve(daten.size() - (teil.ende - teil.start) + 20 + vertices.size() * RenderVertex::groesse +
                indizes.size() * 2);
    haenge_u32(aus, 1);
    reader::schreibe_index(static_cast<std::int64_t>(vertices.size()), aus);
    for (const auto& v : vertices) v.schreibe(aus);
    haenge_u32(aus, 1);
    reader::schreibe_index(static_cast<std::int64_t>(indizes.size()), aus);
    // Each index is written low byte first.
    for (const auto i : indizes) {
        aus.push_back(static_cast<std::uint8_t>(i));
        aus.push_back(static_cast<std::uint8_t>(i >> 8));
    }
    aus.insert(aus.end(), daten.begin() + teil.ende, daten.end());
    return aus;
}

// Overwrites point number `nummer` in place. It reads the point count at mesh.pos_punktzahl, and
// the points follow as 12-byte records of three floats. For example, when the count ends at byte
// 100, point 2 occupies bytes 124 to 135. Returns false when nummer is not below the count or the
// record does not fit. The data never changes size.
bool setze_rohpunkt(std::span<std::uint8_t> daten, const SkeletalMesh& mesh, std::uint32_t nummer,
                    const vektor::V3& punkt) {
    std::uint32_t nach = 0;
    const auto anzahl = zahl_bei(daten, mesh.pos_punktzahl, nach);
    if (!anzahl || nummer >= *anzahl) return false;
    const std::uint64_t pos = nach + std::uint64_t{12} * nummer;
    if (!passt(daten, pos, 12)) return false;
    std::memcpy(daten.data() + pos, punkt.data(), 12);
    return true;
}

// Turns the strip indices from erster, over a window of `fenster` triangles, into separate
// triangles. Every second triangle swaps its last two corners so that all keep one winding.
// Triangles with a repeated index are skipped but still count for the parity. For example, indices
// 0 1 2 3 with erster 0 and fenster 2 give (0,1,2) and then (1,3,2).
std::vector<std::array<std::uint16_t, 3>> band_dreiecke(std::span<const std::uint16_t> indizes, std::uint32_t erster,
                                                        std::uint32_t fenster) {
    std::vector<std::array<std::uint16_t, 3>> aus;
    // i + 2 < ende, not i < ende - 2: a list shorter than two would wrap.
    const std::uint64_t ende = std::min<std::uint64_t>(std::uint64_t{erster} + fenster + 2, indizes.size());
    for (std::uint64_t i = erster; i + 2 < ende; ++i) {
        const std::uint16_t a = indizes[i], b = indizes[i + 1], c = indizes[i + 2];
        if (a == b || b == c || a == c) continue;
        aus.push_back((i - erster) % 2 == 0 ? std::array{a, b, c} : std::array{a, c, b});
    }
    return aus;
}

// p is the position of the face count. The other fields lie at fixed offsets before it, so p must
// be at least 14, and the bytes at p - 6 and p - 4 are not stored. After the count, a byte k and k
// u16 values are skipped to reach the strip length. For example, p = 100 and k = 2 give that field
// at 107.
std::optional<Abschnitt> Abschnitt::lese(std::span<const std::uint8_t> daten, std::uint32_t p, std::uint16_t material) {
    // Once p >= 14 holds and the two bytes at p fit, every offset down to p - 14 also lies inside
    // the data.
    if (p < 14 || !passt(daten, p, 2)) return std::nullopt;
    // Value-initialization leaves pos_bandlaenge at 0, which marks a missing strip length when the
    // byte after the count is absent, k exceeds 64 or the field does not fit.
    Abschnitt a{};
    a.pos = p;
    a.erster_index = u16_bei(daten, p - 14);
    a.tiefster_vertex = u16_bei(daten, p - 12);
    a.hoechster_vertex = u16_bei(daten, p - 10);
    a.vertexzahl = u16_bei(daten, p - 8);
    a.erste_flaeche = u16_bei(daten, p - 2);
    a.flaechenzahl = u16_bei(daten, p);
    a.material = material;
    if (passt(daten, std::uint64_t{p} + 2, 1)) {
        const std::uint32_t k = daten[p + 2];
        const std::uint64_t feld = std::uint64_t{p} + 3 + 2 * k;
        if (k <= 64 && passt(daten, feld, 2)) {
            a.pos_bandlaenge = static_cast<std::uint32_t>(feld);
            a.bandlaenge = u16_bei(daten, a.pos_bandlaenge);
        }
    }
    return a;
}

// Writes the fields back to the offsets lese read them from. A pos below 14 writes only the face
// count, and the strip length is written only when lese found its field.
void Abschnitt::setze(std::span<std::uint8_t> daten) const {
    if (pos >= 14) {
        setze_u16(daten, pos - 14, erster_index);
        setze_u16(daten, pos - 12, tiefster_vertex);
        setze_u16(daten, pos - 10, hoechster_vertex);
        setze_u16(daten, pos - 8, vertexzahl);
        setze_u16(daten, pos - 2, erste_flaeche);
    }
    setze_u16(daten, pos, flaechenzahl);
    if (pos_bandlaenge != 0) setze_u16(daten, pos_bandlaenge, bandlaenge);
}

namespace {

// The record around h passes every rule of a section that follows one whose
// faces end at `erste_flaeche` and whose strip starts at `min_index`.
bool ist_abschnitt(std::span<const std::uint8_t> daten, std::uint32_t h, std::uint32_t erste_flaeche,
                   std::uint32_t min_index) {
    // The expected vertex count is hoch - tief + 1, or 1 when hoch < tief. For example, tief 10
    // and hoch 19 require 10. The two u16 values at h - 6 and h - 4 must both be 0. Callers pass h
    // >= 14.
    const std::uint32_t tief = u16_bei(daten, h - 12);
    const std::uint32_t hoch = u16_bei(daten, h - 10);
    const std::uint32_t soll_zahl = hoch < tief ? 1 : hoch - tief + 1;
    return u16_bei(daten, h - 2) == erste_flaeche && u16_bei(daten, h - 8) == soll_zahl && u16_bei(daten, h - 6) == 0 &&
           u16_bei(daten, h - 4) == 0 && u16_bei(daten, h - 14) >= min_index;
}

}  // namespace

// Counts the faces of each material and then looks for one record per material that has faces, in
// material order, each after the one before. A record is found where a u16 equals that face count
// and the record around it passes ist_abschnitt. Returns the sections found up to the first
// material whose record is missing.
std::vector<Abschnitt> finde_abschnitte(std::span<const std::uint8_t> daten, const SkeletalMesh& mesh) {
    std::vector<Abschnitt> liste;
    if (mesh.flaechen.empty()) return liste;
    std::vector<std::uint32_t> je_material(mesh.materialien.size(), 0);
    for (const auto& fl : mesh.flaechen) {
        // A face whose material number is out of range is not counted.
        if (fl.material < je_material.size()) ++je_material[fl.material];
    }
    std::uint64_t j = mesh.pos_nach_punkten;
    std::uint32_t erste_flaeche = 0;
    std::uint32_t min_index = 0;
    for (std::size_t c = 0; c < je_material.size(); ++c) {
        const std::uint32_t n = je_material[c];
        // A material without faces has no record. It is skipped without moving j or erste_flaeche.
        if (n == 0) continue;
        if (!passt(daten, j, 2)) return liste;
        std::optional<std::uint32_t> treffer;
        // Starting at 14 or above keeps h - 14 from underflowing.
        for (std::uint64_t h = std::max<std::uint64_t>(j, 14); passt(daten, h, 2); ++h) {
            const auto ph = static_cast<std::uint32_t>(h);
            if (u16_bei(daten, ph) == n && ist_abschnitt(daten, ph, erste_flaeche, min_index)) {
                treffer = ph;
                break;
            }
        }
        if (!treffer) return liste;
        // Cannot fail here, because h >= 14 and the two bytes at h have been checked.
        liste.push_back(*Abschnitt::lese(daten, *treffer, static_cast<std::uint16_t>(c)));
        // The next section's first strip index must not be lower than this one's.
        min_index = liste.back().erster_index;
        erste_flaeche += n;
        j = *treffer + 2;
    }
    return liste;
}

}  // namespace skelett
