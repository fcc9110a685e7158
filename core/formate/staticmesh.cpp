/*
 * Reads and writes the serialized static mesh in this order: a property prefix kept verbatim, the
 * bounds, the vertex stream with a revision word, the index and wireframe u16 lists each followed
 * by a revision word, and the remaining bytes kept as an opaque tail. lese checks counts against
 * fixed limits and every index against the vertex count, and reports failures as MeshFehler.
 * schreibe writes the same fields in the same order through Ausgabe, except that the box valid
 * flag is always 1. The file also holds the packing of unit vectors into bytes and the rebuilding
 * of a vertex's tangent frame around a new normal.
 */
#include "formate/staticmesh.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/vektor.hpp"
#include "basis/zahl.hpp"
#include "formate/grenzen.hpp"
#include "formate/props.hpp"

namespace staticmesh {

namespace {

constexpr std::int64_t kMaxVertices = 1000000;
constexpr std::int64_t kMaxIndizes = 3000000;
constexpr std::int64_t kMaxDrahtgitter = 6000000;
// Bytes per vertex on disk: 12 for the position, 2 + 2 for UV and 3 * 4 for the packed words. This
// is used only to bound reservations.
constexpr std::uint32_t kDiskVertex = 28;
// Marker the tail must start with before its word at offset 8 is taken as the section hint.
constexpr std::uint32_t kKennungSections = 0x20EA;
// UVs are stored as signed 16-bit values in steps of 1/2048. For example, u = 0.5 is stored as
// 1024.
constexpr float kUvSchritte = 2048.0f;

std::uint8_t packe_komponente(float c) { return zahl::byte_gerundet(c * 127.0f + 128.0f); }

std::int16_t uv_auf_platte(float wert) { return zahl::gerundet<std::int16_t>(wert * kUvSchritte); }

// The limit keeps every accepted count within u32. The error message names the field and the value
// read.
Ergebnis<std::uint32_t> lese_anzahl(reader::Leser& l, std::int64_t grenze, const char* name) {
    VERSUCH(n, l.index());
    if (n < 0 || n > grenze) return format_fehler(text::f("{} {}", name, n));
    return static_cast<std::uint32_t>(n);
}

// Reserves no more than the bytes left could hold, so a truncated object
// with a plausible count allocates nothing large.
template <class T>
void reserviere(std::vector<T>& v, std::uint32_t anzahl, const reader::Leser& l, std::uint32_t groesse) {
    // Caps the reservation at the whole elements the remaining bytes could hold. For example, 100
    // bytes left at 28 per vertex reserve 3. The inner min keeps a position past the end from
    // wrapping the subtraction.
    v.reserve(std::min(anzahl, (l.laenge() - std::min(l.position(), l.laenge())) / groesse));
}

// Reads the count, then the values one by one, and stops at the first read that runs short.
Ergebnis<std::vector<std::uint16_t>> lese_u16_liste(reader::Leser& l, std::int64_t grenze, const char* name) {
    VERSUCH(n, lese_anzahl(l, grenze, name));
    std::vector<std::uint16_t> liste;
    reserviere(liste, n, l, 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        VERSUCH(wert, l.u16());
        liste.push_back(wert);
    }
    return liste;
}

// Fields are read in disk order before any is stored, so a failing read returns without a partial
// vertex.
Ergebnis<Vertex> lese_vertex(reader::Leser& l) {
    Vertex v;
    VERSUCH(position, grenzen::vek3(l));
    VERSUCH(u, l.i16());
    VERSUCH(vv, l.i16());
    VERSUCH(tangente, l.u32());
    VERSUCH(binormale, l.u32());
    VERSUCH(normale, l.u32());
    v.position = position;
    // For example, a stored -2048 becomes -1.0.
    v.u = static_cast<float>(u) * (1.0f / kUvSchritte);
    v.v = static_cast<float>(vv) * (1.0f / kUvSchritte);
    v.tangente = tangente;
    v.binormale = binormale;
    v.normale = normale;
    return v;
}

using bytes::u32_bei;

// Collects little-endian bytes. fertig moves the buffer out, so it is called once, at the end.
class Ausgabe {
public:
    void u8(std::uint8_t v) { b_.push_back(v); }
    void u16(std::uint16_t v) { roh(v, 2); }
    void u32(std::uint32_t v) { roh(v, 4); }
    // Writes the float's raw IEEE bits.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void vektor(const Vektor& v) {
        for (float c : v) f32(c);
    }
    void index(std::int64_t v) { reader::schreibe_index(v, b_); }
    void bytes(std::span<const std::uint8_t> v) { b_.insert(b_.end(), v.begin(), v.end()); }
    void u16_liste(const std::vector<std::uint16_t>& liste) {
        index(static_cast<std::int64_t>(liste.size()));
        for (auto w : liste) u16(w);
    }
    std::vector<std::uint8_t> fertig() { return std::move(b_); }

private:
    // Writes the n lowest bytes of v, lowest first.
    void roh(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> b_;
};

}  // namespace

// A Format error gets a prefix, while a read error forwards the text of its LeseFehler.
std::string MeshFehler::anzeige() const {
    if (const auto* f = std::get_if<Format>(&art)) return text::f("Formatabweichung: {}", f->text);
    return std::get<Lese>(art).fehler.anzeige();
}

std::string MeshFehler::debug() const {
    if (const auto* f = std::get_if<Format>(&art)) return text::f("Format({})", text::debug(f->text));
    return text::f("Lese({})", std::get<Lese>(art).fehler.debug());
}

// For example, (1, 0, -1) packs z as 1, y as 128 and x as 255, which gives 0x00FF8001.
std::uint32_t packe(const Vektor& v) {
    return std::uint32_t{packe_komponente(v[2])} | std::uint32_t{packe_komponente(v[1])} << 8 |
           std::uint32_t{packe_komponente(v[0])} << 16;
}

// 128 becomes 0 and 255 becomes 1, while 0 becomes -128/127, slightly below -1.
Vektor entpacke(std::uint32_t wort) {
    auto komponente = [&](int byte) { return (static_cast<float>((wort >> (8 * byte)) & 0xFF) - 128.0f) / 127.0f; };
    return {komponente(2), komponente(1), komponente(0)};
}

// Removes the part along n from the old tangent and normalizes the rest. Without a usable rest, it
// builds the tangent from an axis instead. All three words are then repacked, so their fourth byte
// becomes 0.
void Vertex::setze_normale(const Vektor& n) {
    using namespace vektor;
    const V3 t = entpacke(tangente);
    const V3 rest = minus(t, mal(n, punkt(t, n)));
    const float rest_laenge = laenge(rest);
    V3 neu;
    if (rest_laenge > 1e-12f) {
        neu = durch(rest, rest_laenge);
    } else {
        // The old tangent is parallel to n (or zero): take one from an axis
        // that is not.
        const V3 achse = std::fabs(n[0]) < 0.9f ? V3{1, 0, 0} : V3{0, 1, 0};
        const V3 c = kreuz(achse, n);
        const float c_laenge = laenge(c);
        // Used when even the cross product is too short to normalize.
        neu = c_laenge > 1e-12f ? durch(c, c_laenge) : V3{1, 0, 0};
    }
    tangente = packe(neu);
    binormale = packe(kreuz(n, neu));
    normale = packe(n);
}

Ergebnis<StaticMesh> StaticMesh::lese(std::span<const std::uint8_t> daten) {
    // The prefix is skipped by the property rules (struct names and array
    // indices included); the mesh reader has no name table, so the name
    // index 0 ends it.
    VERSUCH(praefix_laenge, props::ende_ohne_namen(daten));
    reader::Leser l(daten, praefix_laenge);
    StaticMesh m;
    // The prefix is kept as read so that schreibe reproduces it.
    m.praefix.assign(daten.begin(), daten.begin() + praefix_laenge);

    VERSUCH(g, grenzen::lese(l));
    // Only 0 and 1 are accepted; schreibe writes 1 either way.
    if (g.box_gueltig >= 2) return format_fehler(text::f("Box-IsValid = {}", g.box_gueltig));
    m.box_min = g.box_min;
    m.box_max = g.box_max;
    m.kugel_mitte = g.kugel_mitte;
    m.kugel_radius = g.kugel_radius;

    VERSUCH(vertexzahl, lese_anzahl(l, kMaxVertices, "Vertexanzahl"));
    reserviere(m.vertices, vertexzahl, l, kDiskVertex);
    for (std::uint32_t i = 0; i < vertexzahl; ++i) {
        VERSUCH(v, lese_vertex(l));
        m.vertices.push_back(v);
    }
    VERSUCH(vertex_revision, l.u32());
    m.vertex_revision = vertex_revision;

    VERSUCH(indizes, lese_u16_liste(l, kMaxIndizes, "Indexanzahl"));
    m.indizes = std::move(indizes);
    if (!m.indizes.empty()) {
        const auto groesster = *std::max_element(m.indizes.begin(), m.indizes.end());
        // Every index must name an existing vertex; one maximum check covers the whole list.
        if (groesster >= m.vertices.size()) {
            return format_fehler(text::f("Index {} verweist hinter Vertexanzahl {}", groesster, m.vertices.size()));
        }
    }
    VERSUCH(index_revision, l.u32());
    m.index_revision = index_revision;

    VERSUCH(drahtgitter, lese_u16_liste(l, kMaxDrahtgitter, "Drahtgitteranzahl"));
    m.drahtgitter = std::move(drahtgitter);
    VERSUCH(drahtgitter_revision, l.u32());
    m.drahtgitter_revision = drahtgitter_revision;

    // Everything after the wireframe revision is kept as raw tail bytes. section_hinweis is read
    // only when the tail has at least 12 bytes and starts with the marker.
    m.restblock.assign(daten.begin() + l.position(), daten.end());
    if (m.restblock.size() >= 12 && u32_bei(m.restblock, 0) == kKennungSections) {
        m.section_hinweis = u32_bei(m.restblock, 8);
    }
    return m;
}

std::vector<std::uint8_t> StaticMesh::schreibe() const {
    Ausgabe a;
    a.bytes(praefix);
    a.vektor(box_min);
    a.vektor(box_max);
    a.u8(1);
    a.vektor(kugel_mitte);
    a.f32(kugel_radius);
    a.index(static_cast<std::int64_t>(vertices.size()));
    for (const auto& v : vertices) {
        a.vektor(v.position);
        // The cast to u16 keeps the two's-complement bits of the i16 step value.
        a.u16(static_cast<std::uint16_t>(uv_auf_platte(v.u)));
        a.u16(static_cast<std::uint16_t>(uv_auf_platte(v.v)));
        a.u32(v.tangente);
        a.u32(v.binormale);
        a.u32(v.normale);
    }
    a.u32(vertex_revision);
    a.u16_liste(indizes);
    a.u32(index_revision);
    a.u16_liste(drahtgitter);
    a.u32(drahtgitter_revision);
    a.bytes(restblock);
    return a.fertig();
}

}  // namespace staticmesh
