/*
 * Assembles byte fixtures for the dagent tests. LinBauer appends file records to one stream: a
 * size marker, the UTF-16 path padded with zeros, a second marker, four filler bytes, then the
 * content as pieces. Static meshes come from static_mesh with their rest block of sections
 * replaced. da_paket exports each distinct material name once as a Shader, then writes one
 * StaticMesh per part whose sections point at those exports. Texture packages, raw part records
 * for einbau entries, a gun frame mesh and a set of one-quad parts complete the set.
 */
#include "kit/dagent.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "formate/textur.hpp"
#include "kit/props.hpp"
#include "kit/textur.hpp"

namespace kit {

namespace {

constexpr std::uint8_t kX = 'X';
constexpr std::uint8_t kTypArray = 9;

// A marker is six bytes: 'X', the size as u32, 'X'.
void marke(Schreiber& s, std::uint32_t groesse) { s.u8(kX).u32(groesse).u8(kX); }

}  // namespace

// Each char becomes two bytes, itself and then zero, so "ab" gives 61 00 62 00.
Bytes utf16(std::string_view s) {
    Bytes aus;
    for (char c : s) {
        aus.push_back(static_cast<std::uint8_t>(c));
        aus.push_back(0);
    }
    return aus;
}

LinBauer& LinBauer::datei(const LinDatei& d) {
    // An explicit size lets the markers disagree with the real content length.
    const auto groesse = d.groesse.value_or(static_cast<std::uint32_t>(d.inhalt.size()));
    const Bytes pfad = utf16(d.ordner + d.name);
    // By default the path is followed by 8 zero bytes; a 6-byte path gives a spacing of 14.
    const std::size_t abstand = d.marken_abstand ? d.marken_abstand : pfad.size() + 8;
    // The spacing must cover the path, because the remainder is filled with zeros by subtraction.
    assert(abstand >= pfad.size());

    marke(s_, groesse);
    s_.bytes(pfad).nullen(abstand - pfad.size());
    marke(s_, groesse);
    s_.u8(0x47).u8(0x41).u8(0x50).u8(0x21);  // the gap nobody reads
    // Without explicit pieces, one piece covers the whole content.
    const auto stuecke = d.stuecke.value_or(
        std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, static_cast<std::uint32_t>(d.inhalt.size())}});
    for (const auto& [von, bis] : stuecke) {
        // Each piece writes its start and end, then bytes von to bis. Positions past the content
        // become 0xEE, so piece {2, 6} over 4 bytes writes bytes 2 and 3 and then two 0xEE.
        s_.u32(von).u8(kX).u32(bis).u8(kX);
        for (std::uint32_t i = von; i < bis; ++i) s_.u8(i < d.inhalt.size() ? d.inhalt[i] : 0xEE);
    }
    // Ten zero bytes close every file record.
    s_.nullen(10);
    return *this;
}

LinBauer& LinBauer::roh(std::span<const std::uint8_t> bytes) {
    s_.bytes(bytes);
    return *this;
}

Bytes da_restblock(const std::vector<DaSection>& sections) {
    Schreiber s;
    // Layout: a fixed word, the section count as an index, one record per section, then two 0xEF
    // bytes.
    s.u32(0x0A0B0C0D);
    s.index(static_cast<std::int64_t>(sections.size()));
    for (const auto& sec : sections) {
        s.u32(0x51515151).u16(sec.erster_index).u16(0x1111).u16(0x2222);
        // The triangle count is stored twice; `dreiecke_wieder` lets the second copy differ.
        s.u16(sec.dreiecke).u16(sec.dreiecke_wieder.value_or(sec.dreiecke));
        s.u32(0x52525252).index(sec.material).u32(0x53535353);
    }
    s.u8(0xEF).u8(0xEF);
    return s.fertig();
}

Bytes da_static_mesh(const MeshBau& mesh, std::span<const std::uint8_t> restblock) {
    Bytes b = static_mesh(mesh);
    // Everything static_mesh wrote from the rest block start on is dropped and replaced.
    b.resize(restblock_start(mesh));
    b.insert(b.end(), restblock.begin(), restblock.end());
    return b;
}

Bytes materials_elemente(Namen& namen, const std::vector<std::int64_t>& materialien) {
    Schreiber elemente;
    // The element count is stored in a single byte.
    elemente.u8(static_cast<std::uint8_t>(materialien.size()));
    for (const auto m : materialien) {
        Tags element(namen);
        // Material 0 leaves the element without a Material property.
        if (m != 0) element.objekt("Material", m);
        element.ganz("Flags", 3);  // a second property the reader passes over
        elemente.bytes(element.fertig());
    }
    return elemente.fertig();
}

Bytes materials_eigenschaften(Namen& namen, const std::vector<std::int64_t>& materialien) {
    // Materials is stored as an array-type property whose payload is the elements.
    return Tags(namen).roh("Materials", kTypArray, materials_elemente(namen, materialien)).fertig();
}

Bytes da_paket(const std::vector<std::pair<std::string, dagent::Teil>>& teile) {
    auto b = PaketBauer::layout_b();
    b.name("None");  // name 0: the mesh's empty property list is a single zero byte
    std::vector<std::pair<std::string, std::int64_t>> materialien;
    for (const auto& [name, teil] : teile) {
        for (const auto& [dreiecke, material] : teil.sections) {
            // First pass: each material name is exported once, in order of first appearance, so
            // parts that share a material share its export.
            const auto da = std::find_if(materialien.begin(), materialien.end(),
                                         [&](const auto& m) { return m.first == material; });
            if (da != materialien.end()) continue;
            materialien.emplace_back(material, b.exportieren({.klasse = b.klasse("Shader"), .name = material}));
        }
    }
    for (const auto& [name, teil] : teile) {
        MeshBau mesh;
        mesh.vertices = teil.vertices;
        mesh.indizes = teil.indizes;
        std::vector<DaSection> sections;
        std::uint16_t erster = 0;
        for (const auto& [dreiecke, material] : teil.sections) {
            // The first pass added every section's material, so this lookup always finds one.
            const auto ref = std::find_if(materialien.begin(), materialien.end(),
                                          [&](const auto& m) { return m.first == material; })->second;
            sections.push_back({erster, static_cast<std::uint16_t>(dreiecke), std::nullopt, ref});
            // Sections cover consecutive index ranges, three indices per triangle; counts 14 and
            // 18 start at 0 and 42.
            erster = static_cast<std::uint16_t>(erster + 3 * dreiecke);
        }
        b.objekt("StaticMesh", name, da_static_mesh(mesh, da_restblock(sections)));
    }
    return b.bauen();
}

std::int64_t textur_export(PaketBauer& bauer, std::string_view name, const bild::Bild& bild) {
    const Bytes tags = Tags(bauer.namen())
                           .byte("Format", textur::Format::RGBA8)
                           .ganz("USize", static_cast<std::int32_t>(bild.breite))
                           .ganz("VSize", static_cast<std::int32_t>(bild.hoehe))
                           .fertig();
    const MipRoh mip{textur::packe(bild, textur::Format::RGBA8).value(), bild.breite, bild.hoehe};
    // [=] copies tags and mip into the callback, so it does not depend on this function's locals.
    return bauer.exportieren({.klasse = bauer.klasse("Texture"),
                              .name = std::string(name),
                              .daten = [=](std::uint32_t o) { return textur_objekt(tags, {mip}, o); }});
}

Bytes texturpaket(const std::vector<std::pair<std::string, bild::Bild>>& texturen) {
    auto b = PaketBauer::layout_b();
    b.name("None");
    // The returned references are not needed; textures are identified by name.
    for (const auto& [name, bild] : texturen) textur_export(b, name, bild);
    return b.bauen();
}

Bytes teil_satz(const dagent::Teil& teil) {
    Schreiber s;
    // Record: vertex count and vertices (position, u, v, three packed words), index count and u16
    // indices, then section count and sections.
    s.u32(static_cast<std::uint32_t>(teil.vertices.size()));
    for (const auto& v : teil.vertices) {
        for (float c : v.position) s.f32(c);
        s.f32(v.u).f32(v.v).u32(v.tangente).u32(v.binormale).u32(v.normale);
    }
    s.u32(static_cast<std::uint32_t>(teil.indizes.size()));
    for (auto i : teil.indizes) s.u16(i);
    s.u32(static_cast<std::uint32_t>(teil.sections.size()));
    for (const auto& [dreiecke, material] : teil.sections) {
        // Each section's material name is prefixed by its length in one byte.
        s.u32(dreiecke).u8(static_cast<std::uint8_t>(material.size())).text(material);
    }
    return s.fertig();
}

einbau::Eintrag teil_eintrag(std::string_view name, const dagent::Teil& teil) {
    return {"teil/" + std::string(name), teil_satz(teil)};
}

dagent::Teil da_gewehrrahmen() {
    dagent::Teil t;
    // Splits quad a, b, c, d into triangles a-b-c and a-c-d.
    const auto viereck = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        t.indizes.insert(t.indizes.end(), {a, b, c, a, c, d});
    };
    // Body box: vertex i + 2j + 4k at x 20 i, y -2.5 + 6 j, z 2.5 + 6 k.
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                // The texture coordinates are i and k, so the box corners map onto the corners of
                // the UV square.
                t.vertices.push_back(ecke(20.0f * static_cast<float>(i), -2.5f + 6.0f * static_cast<float>(j),
                                          2.5f + 6.0f * static_cast<float>(k), static_cast<float>(i),
                                          static_cast<float>(k)));
            }
        }
    }
    // Barrel: corners counter-clockwise around the axis seen from the muzzle.
    constexpr std::array<std::array<float, 2>, 4> kEcken{{{-0.5f, 4.5f}, {1.5f, 4.5f}, {1.5f, 6.5f}, {-0.5f, 6.5f}}};
    // Three barrel rings along x, at 21, 26 and 30, each with its own v; they give vertices 8 to
    // 19.
    constexpr std::array<std::array<float, 2>, 3> kRinge{{{21, 0.125f}, {26, 0.25f}, {30, 0.5f}}};
    for (const auto& [x, v] : kRinge) {
        for (std::size_t j = 0; j < kEcken.size(); ++j) {
            // u is 0.5 for the first corner, 0.75 for the last and 0.625 for the middle two.
            const float u = j == 0 ? 0.5f : j == 3 ? 0.75f : 0.625f;
            t.vertices.push_back(ecke(x, kEcken[j][0], kEcken[j][1], u, v));
        }
    }
    // Vertices 20 to 23; 21 and 22 share a position but differ in u.
    t.vertices.push_back(ecke(20.55f, 0.5f, 7.0f, 0.25f, 0.75f));
    t.vertices.push_back(ecke(24, 0.5f, 7.7f, 0.25f, 0.875f));
    t.vertices.push_back(ecke(24, 0.5f, 7.7f, 0.375f, 0.875f));
    t.vertices.push_back(ecke(24, -1.9f, 5.5f, 0.375f, 0.75f));

    viereck(0, 2, 6, 4);
    viereck(1, 5, 7, 3);
    viereck(0, 4, 5, 1);
    viereck(2, 3, 7, 6);
    viereck(0, 1, 3, 2);
    viereck(4, 6, 7, 5);
    // Two loose triangles, 20-21-23 and 22-23-20.
    t.indizes.insert(t.indizes.end(), {20, 21, 23, 22, 23, 20});
    // Joins corner j of ring r to the next corner and to the same corners on ring r + 1 (index +
    // 4): two gaps times four sides give 8 quads, or 16 triangles.
    for (std::uint16_t r = 0; r < 2; ++r) {
        for (std::uint16_t j = 0; j < 4; ++j) {
            const auto a = static_cast<std::uint16_t>(8 + 4 * r + j);
            const auto b = static_cast<std::uint16_t>(8 + 4 * r + (j + 1) % 4);
            viereck(a, b, static_cast<std::uint16_t>(b + 4), static_cast<std::uint16_t>(a + 4));
        }
    }
    // This quad closes the last ring at x = 30.
    viereck(16, 17, 18, 19);
    // The box's 12 triangles plus the 2 loose ones give 14; the barrel's 16 plus the cap's 2 give
    // 18. Together that is 32 triangles, matching the 96 indices.
    t.sections = {{14, "FN2000new"}, {18, "FN2000a"}};
    return t;
}

dagent::Teil da_teil(float x, std::vector<std::pair<std::uint32_t, std::string>> sections) {
    dagent::Teil t;
    // A unit quad from x to x + 1, slanting from y 0, z 1 to y 1, z 2, drawn as two triangles.
    t.vertices = {ecke(x, 0, 1, 0, 0), ecke(x + 1, 0, 1, 1, 0), ecke(x + 1, 1, 2, 1, 0.5f), ecke(x, 1, 2, 0, 0.5f)};
    t.indizes = {0, 1, 2, 0, 2, 3};
    t.sections = std::move(sections);
    return t;
}

std::vector<std::pair<std::string, dagent::Teil>> da_teile() {
    // The quads sit 2 apart in x from 100, so none overlap. Each part's section counts add up to
    // its two triangles; the frame gives one triangle to each of two materials.
    return {
        {"FN2000_SAM_Frame", da_teil(100, {{1, "FN2000new"}, {1, "FN2000a"}})},
        {"FN2000_SAM_Stock", da_teil(102, {{2, "FN2000new"}})},
        {"FN2000_SAM_Mag", da_teil(104, {{2, "FN2000new"}})},
        {"FN2000_SAM_ReflexSight", da_teil(106, {{2, "FN2000a"}})},
        {"FN2000_SAM_Launcher", da_teil(108, {{2, "FN2000new"}})},
        {"FN2000_SAM_FCS", da_teil(110, {{2, "FN2000a"}})},
        {"FN2000_SAM_Grip", da_teil(112, {{2, "FN2000new"}})},
        {"FN2000_SAM_Sniper", da_teil(114, {{2, "FN2000new"}})},
        {"FN2000_SAM_Shotgun", da_teil(116, {{2, "FN2000new"}})},
        {"FN2000_SAM_Scope_MK2", da_teil(118, {{2, "FN2000b"}})},
        {"FN57_SAM_Frame", da_teil(120, {{2, "FN57_SAM"}})},
        {"FN57_SAM_Slide", da_teil(122, {{2, "FN57_SAM"}})},
        {"FN57_SAM_Mag", da_teil(124, {{2, "FN57_SAM"}})},
        {"FN57_SAM_Glow", da_teil(126, {{2, "GlowWhite4_SC4"}})},
        {"Knife_SAM_01", da_teil(128, {{2, "KnifeNew_SC4"}})},
    };
}

}  // namespace kit
