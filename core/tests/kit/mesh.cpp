/*
 * Writes the object data of a StaticMesh export byte by byte through Schreiber. vor_dem_rest emits
 * the prefix, the bounds and the vertex, index and wireframe streams. restblock emits the
 * sections, collision data, filler blocks and the jump mark ahead of the payload. static_mesh
 * joins the two; because the jump mark holds an absolute file offset, restblock must be told where
 * it starts, and restblock_start gives that offset by building the front alone. The remaining
 * helpers build MeshBau inputs and check the lighting of a mesh that was read back.
 */
#include "kit/mesh.hpp"

#include <algorithm>
#include <cmath>

#include "basis/vektor.hpp"

namespace kit {

namespace {

// Writes each component of the vector as a float32, in order.
void vektor(Schreiber& s, const staticmesh::Vektor& v) {
    for (float c : v) s.f32(c);
}

// Writes a count in the index encoding, then each number as a u16; an empty list writes only the
// count 0.
void nummern(Schreiber& s, const std::vector<std::uint16_t>& liste) {
    s.index(static_cast<std::int64_t>(liste.size()));
    for (auto n : liste) s.u16(n);
}

// Recognisable filler for the carried areas, so a shifted read shows.
void muster(Schreiber& s, std::size_t n, std::uint8_t start) {
    // Byte i is start + i, wrapping past 255.
    for (std::size_t i = 0; i < n; ++i) s.u8(static_cast<std::uint8_t>(start + i));
}

Bytes vor_dem_rest(const MeshBau& bau) {
    Schreiber s;
    s.bytes(bau.praefix);
    vektor(s, bau.box_min);
    vektor(s, bau.box_max);
    s.u8(1);
    vektor(s, bau.kugel_mitte);
    s.f32(bau.kugel_radius);
    s.index(static_cast<std::int64_t>(bau.vertices.size()));
    for (const auto& v : bau.vertices) {
        vektor(s, v.position);
        // UVs are signed 16-bit fixed point with 2048 per unit: u 0.5 writes 1024, u 1 writes
        // 2048.
        s.i16(static_cast<std::int16_t>(std::lround(v.u * 2048.0f)));
        s.i16(static_cast<std::int16_t>(std::lround(v.v * 2048.0f)));
        s.u32(v.tangente).u32(v.binormale).u32(v.normale);
    }
    s.u32(0x11);
    nummern(s, bau.indizes);
    s.u32(0x12);
    nummern(s, bau.drahtgitter);
    s.u32(0x13);
    return s.fertig();
}

}  // namespace

staticmesh::Vertex ecke(float x, float y, float z, float u, float v) {
    return {{x, y, z}, u, v, 0x00FF8080, 0x0080FF80, 0x008080FF};
}

Bytes restblock(const MeshBau& bau, std::uint32_t position) {
    Schreiber s;
    s.u32(0x20EA);
    s.u32(bau.farben ? 1 : 0);
    if (bau.farben) {
        s.index(static_cast<std::int64_t>(bau.farben->size()));
        for (auto f : *bau.farben) s.u32(f);
        s.u32(0x0F);
    }
    // The default section spans all triangles and vertices with material 1. The unit square's 6
    // indices give 2 triangles and highest vertex 3; with no vertices the highest vertex is 0.
    const auto dreiecke = static_cast<std::uint16_t>(bau.indizes.size() / 3);
    const auto hoechster = static_cast<std::uint16_t>(bau.vertices.empty() ? 0 : bau.vertices.size() - 1);
    const auto sections = bau.sections.value_or(std::vector<MeshSection>{{0, 0, hoechster, dreiecke, 1}});
    s.index(static_cast<std::int64_t>(sections.size()));
    for (const auto& sec : sections) {
        s.nullen(8);  // the section count hint needs its first three bytes zero
        s.u16(sec.erster_index).u16(sec.niedrigster_vertex).u16(sec.hoechster_vertex);
        s.u16(sec.dreiecke).u16(sec.dreiecke);
        muster(s, 4, 0x60);
        s.index(sec.material);
    }
    s.u32(0x454C1406);
    s.index(static_cast<std::int64_t>(bau.knoten.size()));
    for (const auto& k : bau.knoten) {
        nummern(s, k);
        // An empty node is followed by 8 filler bytes, any other by 25.
        muster(s, k.empty() ? 8 : 25, 0xA0);
    }
    s.index(1);
    muster(s, 12, 0x70);  // one vector
    s.index(2).index(-1).index(70);  // references
    s.index(3).u8(1).u8(2).u8(3);  // raw bytes
    s.u32(0xB0B0B0B0);
    s.index(static_cast<std::int64_t>(bau.flaechen.size()));
    for (const auto& f : bau.flaechen) {
        nummern(s, f);
        muster(s, 25, 0xC0);
    }
    s.u32(0x1DC1DC);
    // The jump mark counts its own 4 bytes and the payload, so it holds the absolute offset where
    // `rest` begins. With 100 bytes written so far, position 0 and the 4-byte default payload, it
    // is 108.
    const auto nach_nutzlast = s.groesse() + 4 + bau.nutzlast.size();
    s.u32(static_cast<std::uint32_t>(position + nach_nutzlast));
    s.bytes(bau.nutzlast);
    s.bytes(bau.rest);
    return s.fertig();
}

// Builds the whole front only to measure its size.
std::uint32_t restblock_start(const MeshBau& bau) { return static_cast<std::uint32_t>(vor_dem_rest(bau).size()); }

Bytes static_mesh(const MeshBau& bau, std::uint32_t position) {
    Bytes b = vor_dem_rest(bau);
    // The tail starts after the front, so its position is shifted by the front's size.
    const Bytes rest = restblock(bau, position + static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

MeshBau quadrat() {
    MeshBau bau;
    bau.box_min = {0, 0, 0};
    bau.box_max = {1, 1, 0};
    bau.kugel_mitte = {0.5f, 0.5f, 0};
    // The centre is the square's middle; 0.75 exceeds the half diagonal of about 0.707.
    bau.kugel_radius = 0.75f;
    bau.vertices = {ecke(0, 0, 0, 0, 0), ecke(1, 0, 0, 1, 0), ecke(1, 1, 0, 1, 1), ecke(0, 1, 0, 0, 1)};
    bau.indizes = {0, 1, 2, 0, 2, 3};
    bau.drahtgitter = {0, 1, 1, 2, 2, 0, 2, 3, 3, 0};
    // One node naming both triangles and one empty node, so both filler lengths appear.
    bau.knoten = {{dreieck(0), dreieck(1)}, {}};
    bau.flaechen = {{dreieck(1), 7}};
    return bau;
}

MeshBau kugel(std::uint32_t breiten, std::uint32_t laengen, const staticmesh::Vektor& halbachsen) {
    MeshBau bau;
    // Each row holds laengen + 1 vertices, the last repeating the first's position at u = 1. Rows
    // run from phi 0 at the +z pole to pi at the -z pole.
    const auto spalten = laengen + 1;
    for (std::uint32_t i = 0; i <= breiten; ++i) {
        const float phi = 3.1415927f * static_cast<float>(i) / static_cast<float>(breiten);
        for (std::uint32_t j = 0; j <= laengen; ++j) {
            const float lambda = 6.2831855f * static_cast<float>(j) / static_cast<float>(laengen);
            const float ring = vektor::sinus(phi);
            bau.vertices.push_back(ecke(halbachsen[0] * ring * vektor::kosinus(lambda),
                                        halbachsen[1] * ring * vektor::sinus(lambda),
                                        halbachsen[2] * vektor::kosinus(phi),
                                        static_cast<float>(j) / static_cast<float>(laengen),
                                        static_cast<float>(i) / static_cast<float>(breiten)));
        }
    }
    for (std::uint32_t i = 0; i < breiten; ++i) {
        for (std::uint32_t j = 0; j < laengen; ++j) {
            // The quad (a, a + 1) over (b, b + 1) of the next row is split into two triangles. For
            // breiten 2 and laengen 4: 5 columns, 15 vertices, 16 triangles.
            const auto a = static_cast<std::uint16_t>(i * spalten + j);
            const auto b = static_cast<std::uint16_t>(a + spalten);
            const auto a1 = static_cast<std::uint16_t>(a + 1), b1 = static_cast<std::uint16_t>(b + 1);
            bau.indizes.insert(bau.indizes.end(), {a, a1, b, a1, b1, b});
        }
    }
    bau.box_min = {-halbachsen[0], -halbachsen[1], -halbachsen[2]};
    bau.box_max = halbachsen;
    // The centre stays at the origin, and the radius is the largest half-axis.
    bau.kugel_radius = std::max({halbachsen[0], halbachsen[1], halbachsen[2]});
    return bau;
}

MeshBau quadrat_bei(float x, float y, float z) {
    auto bau = quadrat();
    for (auto& v : bau.vertices) v.position = {v.position[0] + x, v.position[1] + y, z};
    bau.box_min = {x, y, z};
    bau.box_max = {x + 1, y + 1, z};
    bau.kugel_mitte = {x + 0.5f, y + 0.5f, z};
    // Half the square's diagonal, raised by 0.1 % so the corners lie just inside.
    bau.kugel_radius = 0.5f * std::sqrt(2.0f) * 1.001f;
    return bau;
}

std::string beleuchtungsfehler(const staticmesh::StaticMesh& m, std::size_t ab) {
    using namespace vektor;
    // Steps through whole triangles; a trailing partial triangle is ignored.
    for (std::size_t t = 0; t + 3 <= m.indizes.size(); t += 3) {
        const auto* i = &m.indizes[t];
        // Triangles with any corner below `ab` are not checked.
        if (i[0] < ab || i[1] < ab || i[2] < ab) continue;
        const auto& a = m.vertices[i[0]];
        const auto& b = m.vertices[i[1]];
        const auto& c = m.vertices[i[2]];
        for (const auto* x : {&a, &b, &c}) {
            // Reports the vertex index from its offset in the array, before any face test.
            if (x->normale == staticmesh::kNullvektor) return "Vertex " + std::to_string(x - m.vertices.data()) + " ohne Normale";
        }
        const V3 flaeche = kreuz(minus(c.position, a.position), minus(b.position, a.position));
        const V3 ecken = plus(plus(staticmesh::entpacke(a.normale), staticmesh::entpacke(b.normale)),
                              staticmesh::entpacke(c.normale));
        // The negated test also reports a zero product, as from a degenerate triangle or normals
        // that cancel, and a NaN.
        if (!(punkt(flaeche, ecken) > 0)) return "Dreieck " + std::to_string(t / 3) + " von hinten beleuchtet";
    }
    return {};
}

}  // namespace kit

// Googletest prints values of this type through this overload, found by argument-dependent lookup
// in staticmesh.
void staticmesh::PrintTo(const MeshFehler& f, std::ostream* o) { *o << f.debug(); }
