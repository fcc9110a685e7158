/*
 * Serialises a SkelettBau into SkeletalMesh object bytes in one Schreiber pass: a front part with
 * bounds, material lists, faces, wedges and points, then the filler runs with the bone, section
 * and render parts between them. While writing, baue records the byte offsets of the points, the
 * bones, each section's face count and the render part, so tests can find them. Bone names are
 * interned into the given Namen in bone order, and the no-argument baue uses a fresh table that
 * starts with "None". skelett_beispiel fills a builder with a small two-material mesh, and the
 * free record writers also serve for decoys.
 */
#include "kit/skelett.hpp"

#include <algorithm>

namespace kit {

// Each bone record holds the name index, the flags, four rotation and three position floats, 20
// zero bytes and then the parent index.
Bytes knochensatz(std::uint32_t name, const skelett::Quat& rotation, const vektor::V3& position, std::uint32_t eltern,
                  std::uint32_t flags) {
    Schreiber s;
    s.index(name).u32(flags);
    for (float c : rotation) s.f32(c);
    for (float c : position) s.f32(c);
    s.nullen(20).u32(eltern);
    return s.fertig();
}

Bytes abschnittsatz(const AbschnittBau& a, std::uint16_t erste_flaeche, std::uint16_t flaechenzahl) {
    // An inverted vertex range is written with a count of 1; otherwise the count is inclusive, so
    // 4 to 7 gives 4.
    const int vertexzahl = a.hoechster_vertex < a.tiefster_vertex ? 1 : a.hoechster_vertex - a.tiefster_vertex + 1;
    Schreiber s;
    s.u16(a.erster_index).u16(a.tiefster_vertex).u16(a.hoechster_vertex).u16(static_cast<std::uint16_t>(vertexzahl));
    s.u16(0).u16(0).u16(erste_flaeche).u16(flaechenzahl);
    // The palette count is narrowed to one byte.
    s.u8(static_cast<std::uint8_t>(a.palette.size()));
    for (auto k : a.palette) s.u16(k);
    s.u16(a.bandlaenge);
    return s.fertig();
}

Bytes renderteil(const std::vector<skelett::RenderVertex>& vertices, const std::vector<std::uint16_t>& indizes) {
    // The render part holds a 1, the vertex count and the vertices, which RenderVertex::schreibe
    // writes straight into the buffer, then a 1, the index count and the 16-bit indices.
    Bytes aus = Schreiber().u32(1).index(static_cast<std::int64_t>(vertices.size())).fertig();
    for (const auto& v : vertices) v.schreibe(aus);
    Schreiber rest;
    rest.u32(1).index(static_cast<std::int64_t>(indizes.size()));
    for (auto i : indizes) rest.u16(i);
    const auto r = rest.fertig();
    aus.insert(aus.end(), r.begin(), r.end());
    return aus;
}

SkelettObjekt SkelettBau::baue() const {
    Namen namen;
    namen.index("None");
    return baue(namen);
}

SkelettObjekt SkelettBau::baue(Namen& namen) const {
    SkelettObjekt o;
    const auto n = static_cast<std::uint32_t>(punkte.size());
    const auto f = static_cast<std::uint32_t>(flaechen.size());

    // Bounding box over all points; with no points both corners stay at zero.
    vektor::V3 lo{}, hi{};
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = i == 0 ? punkte[i][k] : std::min(lo[k], punkte[i][k]);
            hi[k] = i == 0 ? punkte[i][k] : std::max(hi[k], punkte[i][k]);
        }
    }

    Schreiber s;
    s.bytes(eigenschaften);
    for (float c : lo) s.f32(c);
    for (float c : hi) s.f32(c);
    // After the box come a 1 byte, the box centre and the sum of its three edge lengths; the
    // example's points span 3, 4 and 5, which gives 12 with the centre at (11.5, 4, 52.5).
    s.u8(1);
    for (int k = 0; k < 3; ++k) s.f32((lo[k] + hi[k]) / 2);
    s.f32(hi[0] - lo[0] + hi[1] - lo[1] + hi[2] - lo[2]);
    s.u32(0).u32(n).u16(0);
    s.index(static_cast<std::int64_t>(materialien.size()));
    for (auto m : materialien) s.index(m);
    s.index(static_cast<std::int64_t>(ersatzmaterialien.size()));
    for (auto m : ersatzmaterialien) s.index(m);
    s.nullen(36);
    s.index(n);
    // The point and face index lists are simply 0 to n-1 and 0 to f-1, narrowed to 16 bits.
    for (std::uint32_t i = 0; i < n; ++i) s.u16(static_cast<std::uint16_t>(i));
    s.index(f);
    for (std::uint32_t i = 0; i < f; ++i) s.u16(static_cast<std::uint16_t>(i));
    s.index(f);
    // Each face is written as three wedge indices and its material index, 16 bits each.
    for (const auto& fl : flaechen) s.u16(fl.wedge[0]).u16(fl.wedge[1]).u16(fl.wedge[2]).u16(fl.material);
    s.index(static_cast<std::int64_t>(wedges.size())).u16(0);
    // The luecke bytes sit between the wedge count with its 16-bit zero and the wedge records.
    s.bytes(luecke);
    for (const auto& w : wedges) s.u16(w.punkt).f32(w.u).f32(w.v);
    s.index(static_cast<std::int64_t>(materialien.size()));
    // One pair of 32-bit words per material: a 0, then the material's position.
    for (std::uint32_t k = 0; k < materialien.size(); ++k) s.u32(0).u32(k);
    s.nullen(28);
    s.index(n);
    // The offset is taken after the point count, so it marks the first coordinate byte.
    o.pos_punkte = static_cast<std::uint32_t>(s.groesse());
    for (const auto& p : punkte) s.f32(p[0]).f32(p[1]).f32(p[2]);

    s.bytes(vor_knochen);
    s.index(static_cast<std::int64_t>(knochen.size()));
    o.pos_knochen = static_cast<std::uint32_t>(s.groesse());
    for (const auto& k : knochen) {
        s.bytes(knochensatz(static_cast<std::uint32_t>(namen.index(k.name)), k.rotation, k.position, k.eltern));
    }

    s.bytes(vor_abschnitten);
    s.index(static_cast<std::int64_t>(abschnitte.size()));
    // Counts the faces per material; a face whose material index lies outside the material list is
    // counted nowhere and gets no section.
    std::vector<std::uint16_t> je_material(materialien.size(), 0);
    for (const auto& fl : flaechen) {
        if (fl.material < je_material.size()) ++je_material[fl.material];
    }
    std::uint16_t erste_flaeche = 0;
    std::size_t naechster = 0;
    // Sections go out in material order to materials with at least one face. Surplus section
    // builders are dropped, and if too few are given, later materials get none. In the example,
    // counts of 2 and 2 give first faces 0 and 2, each with a count of 2.
    for (std::size_t c = 0; c < je_material.size() && naechster < abschnitte.size(); ++c) {
        if (je_material[c] == 0) continue;
        // The offset points 14 bytes into the record, past seven 16-bit fields, which is the face
        // count field.
        o.pos_abschnitte.push_back(static_cast<std::uint32_t>(s.groesse() + 14));
        s.bytes(abschnittsatz(abschnitte[naechster++], erste_flaeche, je_material[c]));
        erste_flaeche = static_cast<std::uint16_t>(erste_flaeche + je_material[c]);
    }

    s.bytes(vor_render);
    // pos_render and pos_render_ende bracket exactly the render part, leaving out the fillers on
    // either side.
    o.pos_render = static_cast<std::uint32_t>(s.groesse());
    s.bytes(renderteil(vertices, indizes));
    o.pos_render_ende = static_cast<std::uint32_t>(s.groesse());
    s.bytes(nach_render);

    o.daten = s.fertig();
    // The list holds the table after this build, including names the caller added earlier.
    o.namen = namen.liste();
    return o;
}

SkelettBau skelett_beispiel() {
    SkelettBau b;
    // These references are placeholders; sam_modelle and anziehen clear the material list and
    // replace it with imports of their own package.
    b.materialien = {-1, -2};
    b.ersatzmaterialien = {-3};
    b.punkte = {{10, 2, 50}, {12, 2, 50}, {10, 4, 52}, {12, 4, 52}, {11, 6, 55}, {13, 6, 55}};
    for (std::uint16_t i = 0; i < 8; ++i) {
        // Wedge i has u = (i+1)/8 and v = 0.5 + i/16 on point i mod 6, so wedges 6 and 7 reuse
        // points 0 and 1.
        b.wedges.push_back({0.125f * static_cast<float>(i + 1), 0.5f + 0.0625f * static_cast<float>(i),
                            static_cast<std::uint16_t>(i % 6)});
    }
    // Faces 0 and 1 use wedges 0 to 3 with material 0, and faces 2 and 3 use wedges 4 to 7 with
    // material 1.
    b.flaechen = {{{0, 1, 2}, 0}, {{2, 1, 3}, 0}, {{4, 5, 6}, 1}, {{6, 5, 7}, 1}};
    b.luecke = {0xAB, 0xCD};
    b.knochen = {
        {"B Root", {0, 0, 0, 1}, {0, 0, 0}, 0},  {"B Pelvis", {0, 0, 0.70710677f, 0.70710677f}, {0, 0, 40}, 0},
        {"B Spine", {0, 0, 0, 1}, {5, 0, 0}, 1}, {"B Neck", {0.5f, 0.5f, 0.5f, 0.5f}, {8, 0, 0}, 2},
        {"B Head", {0, 0, 0, 1}, {3, 0, 0}, 3},
    };
    for (std::uint16_t i = 0; i < 8; ++i) {
        const auto& w = b.wedges[i];
        skelett::RenderVertex v{};
        v.position = b.punkte[w.punkt];
        // UVs are scaled by 2048 and truncated: wedge 0's u of 0.125 becomes 256 and its v of 0.5
        // becomes 1024.
        v.u = static_cast<std::uint16_t>(w.u * 2048);
        v.v = static_cast<std::uint16_t>(w.v * 2048);
        v.tangente = skelett::RenderVertex::aus_richtung({1, 0, 0}, 0);
        v.bitangente = skelett::RenderVertex::aus_richtung({0, 1, 0}, 0);
        v.normale = 0xFF808001;
        v.setze_normale_welt({0, 0, 1});
        v.knochen = {0, 1, 0, 0};
        // Weights 200 and 55 add up to 255, shared between bones 0 and 1.
        v.gewichte = {200, 55, 0, 0};
        b.vertices.push_back(v);
    }
    b.indizes = {0, 1, 2, 3, 4, 5, 6, 7};
    // The section ranges match the faces: vertices 0 to 3 for material 0 and 4 to 7 for material
    // 1, with palettes {1, 2} and {3, 4}.
    b.abschnitte = {{0, 0, 3, {1, 2}, 2}, {4, 4, 7, {3, 4}, 2}};
    // Each gap holds bytes of its own values, so the gaps can be told apart.
    b.vor_knochen = {0x11, 0x22, 0x33};
    b.vor_abschnitten = {0x44};
    b.vor_render = {0x55, 0x66};
    b.nach_render = {0x77, 0x88, 0x99};
    return b;
}

}  // namespace kit
