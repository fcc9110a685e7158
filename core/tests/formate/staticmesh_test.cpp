/*
 * Tests for the StaticMesh reader and writer: exact byte round trips, skipping of the leading
 * property list, the errors reported for bad or cut-off data, the section hint taken from the
 * tail, the 1/2048 texture coordinate steps, and the packing of unit vectors into 32-bit words.
 * Most tests build input with kit's builders (quadrat, static_mesh, restblock) or with kopf, then
 * chain Schreiber calls for the vertex, index and wireframe lists. Each list is followed by a u32
 * word. Read failures are compared whole against MeshFehler values made by ende and format.
 */
#include "formate/staticmesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formate/rest.hpp"
#include "kit/bytes.hpp"
#include "kit/mesh.hpp"

namespace staticmesh_test {

using staticmesh::MeshFehler;
using staticmesh::StaticMesh;
using staticmesh::Vertex;

namespace {

// Expected truncation error: a read at offset o needed b bytes but found only h. The LeseFehler
// converts to MeshFehler as a Lese error.
MeshFehler ende(std::uint32_t o, std::uint32_t b, std::uint32_t h) {
    return reader::LeseFehler{reader::LeseFehler::Ende{o, b, h}};
}
// Expected Format error; anzeige prints it after "Formatabweichung: ".
MeshFehler format(std::string t) {
    return MeshFehler::Format{std::move(t)};
}

// Object data up to the vertex count, with the given property list.
kit::Schreiber kopf(kit::Bytes praefix = {0x00}, std::uint8_t gueltig = 1) {
    kit::Schreiber s;
    s.bytes(praefix);
    // Six floats, 24 bytes, so with the one-byte default prefix the validity byte lands at offset
    // 25, the byte patched later in GrenzfaelleDieGelingen.
    for (int i = 0; i < 6; ++i) s.f32(static_cast<float>(i));
    s.u8(gueltig);
    // Sixteen more bytes; the vertex count is written next, at offset kopf().groesse().
    s.f32(1).f32(2).f32(3).f32(4);
    return s;
}

TEST(StaticMesh, LiestUndSchreibtUnveraendert) {
    const auto bau = kit::quadrat();
    const auto daten = kit::static_mesh(bau, 0x1234);
    auto m = StaticMesh::lese(daten);
    ASSERT_TRUE(m.has_value()) << m.error().debug();
    EXPECT_EQ(m->praefix, kit::Bytes{0x00});
    EXPECT_EQ(m->box_max, (staticmesh::Vektor{1, 1, 0}));
    EXPECT_EQ(m->kugel_mitte, (staticmesh::Vektor{0.5f, 0.5f, 0}));
    EXPECT_EQ(m->kugel_radius, 0.75f);
    EXPECT_EQ(m->vertices, bau.vertices);
    EXPECT_EQ(m->indizes, bau.indizes);
    EXPECT_EQ(m->drahtgitter, bau.drahtgitter);
    EXPECT_EQ(m->vertex_revision, 0x11u);
    EXPECT_EQ(m->index_revision, 0x12u);
    EXPECT_EQ(m->drahtgitter_revision, 0x13u);
    EXPECT_EQ(m->restblock, kit::restblock(bau, 0x1234 + kit::restblock_start(bau)));
    EXPECT_EQ(m->section_hinweis, 1u);
    // Writing must reproduce the input byte for byte, tail included.
    EXPECT_EQ(m->schreibe(), daten);
    // The tail's jump mark counts from the start of the package file.
    auto block = rest::lese(m->restblock, true, 0x1234 + kit::restblock_start(bau));
    ASSERT_TRUE(block.has_value()) << block.error();
    EXPECT_EQ(block->nutzlast, bau.nutzlast);
}

TEST(StaticMesh, UeberspringtJedeEigenschaftsform) {
    struct Fall {
        const char* name;
        kit::Bytes praefix;
    };
    // Tags as the property list reader takes them: a struct's name index
    // stands before its size, an array element's index behind it.
    const Fall faelle[] = {
        {"leer", {0x00}},
        {"Byte", {0x05, 0x01, 0xAA, 0x00}},
        {"Ganzzahl", {0x05, 0x22, 1, 2, 3, 4, 0x00}},
        {"Objektverweis in zwei Byte", {0x05, 0x15, 0x40, 0x01, 0x00}},
        {"Struktur 12", {0x05, 0x3A, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x00}},
        {"Struktur 16", {0x05, 0x4A, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x00}},
        {"Struktur mit zweibytigem Namen", {0x05, 0x0A, 0x40, 0x01, 0xAA, 0x00}},
        {"Groessenbyte", {0x05, 0x5A, 0x09, 0x02, 0xAA, 0xBB, 0x00}},
        {"Groesse u16", {0x05, 0x6A, 0x09, 0x03, 0x00, 1, 2, 3, 0x00}},
        {"Groesse u32", {0x05, 0x7A, 0x09, 0x01, 0x00, 0x00, 0x00, 0xAA, 0x00}},
        {"Bool ohne Nutzlast", {0x05, 0x03, 0x07, 0x93, 0x00}},
        {"Bool mit Groessenbyte", {0x05, 0x53, 0x00, 0x00}},
        {"Feldelement", {0x05, 0xA2, 0x01, 1, 2, 3, 4, 0x00}},
        {"Feldelement mit zwei Byte Index", {0x05, 0xA2, 0x81, 0x00, 1, 2, 3, 4, 0x00}},
        {"Strukturfeld", {0x05, 0xDA, 0x09, 0x02, 0xC0, 0, 0, 1, 0xAA, 0xBB, 0x00}},
        {"langer Namensindex", {0x40, 0x01, 0x00, 0xAA, 0x00}},
    };
    // Each case swaps only the prefix. The reader must skip it, keep it unchanged, and still find
    // the vertices behind it.
    for (const auto& fall : faelle) {
        auto bau = kit::quadrat();
        bau.praefix = fall.praefix;
        const auto daten = kit::static_mesh(bau);
        auto m = StaticMesh::lese(daten);
        ASSERT_TRUE(m.has_value()) << fall.name << ": " << m.error().debug();
        EXPECT_EQ(m->praefix, fall.praefix) << fall.name;
        EXPECT_EQ(m->vertices, bau.vertices) << fall.name;
        EXPECT_EQ(m->schreibe(), daten) << fall.name;
    }
}

TEST(StaticMesh, MeldetFormatabweichungen) {
    // Offset of the vertex count in a kopf() stream with the one-byte prefix.
    const std::uint32_t anzahl_bei = static_cast<std::uint32_t>(kopf().groesse());
    struct Fall {
        const char* name;
        kit::Bytes daten;
        MeshFehler fehler;
    };
    // The compact counts are checked against the limits 1000000 vertices, 3000000 indices and
    // 6000000 wireframe entries, and one more fails. The count 1000000 takes 3 bytes, so the first
    // vertex read at anzahl_bei + 3 wants 4 bytes and finds 0.
    const Fall faelle[] = {
        {"leer", {}, ende(0, 1, 0)},
        {"in der Eigenschaft", {0x05, 0x22, 1, 2}, ende(2, 4, 2)},
        {"Groessenbyte fehlt", {0x05, 0x53}, ende(2, 1, 0)},
        {"Strukturname fehlt", {0x05, 0x0A}, ende(2, 1, 0)},
        {"Feldindex fehlt", {0x05, 0xA2}, ende(2, 1, 0)},
        // Without a name table a tag's name shows as its index.
        {"Groesse passt nicht zum Typ", {0x05, 0x11, 0xAA, 0xBB, 0x00},
         reader::LeseFehler::unplausibel("?5: 2 B angekuendigt, 1 B gelesen")},
        {"Box-IsValid", kopf({0x00}, 2).fertig(), format("Box-IsValid = 2")},
        {"zu viele Vertices", kopf().index(1000001).fertig(), format("Vertexanzahl 1000001")},
        {"negative Vertexzahl", kopf().index(-3).fertig(), format("Vertexanzahl -3")},
        // The limit itself passes the check; the data then runs out.
        {"Vertexgrenze", kopf().index(1000000).fertig(), ende(anzahl_bei + 3, 4, 0)},
        {"zu viele Indizes", kopf().index(0).u32(0).index(3000001).fertig(), format("Indexanzahl 3000001")},
        {"Index hinter den Vertices",
         kopf().index(1).nullen(28).u32(0).index(3).u16(0).u16(1).u16(0).u32(0).index(0).u32(0).fertig(),
         format("Index 1 verweist hinter Vertexanzahl 1")},
        {"zu viel Drahtgitter", kopf().index(0).u32(0).index(0).u32(0).index(6000001).fertig(),
         format("Drahtgitteranzahl 6000001")},
    };
    // Each case must fail with exactly the listed error, offsets and byte counts included.
    for (const auto& fall : faelle) {
        auto m = StaticMesh::lese(fall.daten);
        ASSERT_FALSE(m.has_value()) << fall.name;
        EXPECT_EQ(m.error(), fall.fehler) << fall.name << ": " << m.error().debug();
    }
}

TEST(StaticMesh, GrenzfaelleDieGelingen) {
    // A valid byte of 0 comes back as 1; empty lists and an index list with
    // wireframe entries past the vertices pass.
    auto daten = kopf({0x00}, 0).index(0).u32(0).index(0).u32(0).index(2).u16(9).u16(40000).u32(0).fertig();
    auto m = StaticMesh::lese(daten);
    ASSERT_TRUE(m.has_value()) << m.error().debug();
    EXPECT_TRUE(m->vertices.empty());
    EXPECT_EQ(m->drahtgitter, (std::vector<std::uint16_t>{9, 40000}));
    EXPECT_TRUE(m->restblock.empty());
    // Offset 1 + 24 is the validity byte. The writer emits 1 there, so the expected output is
    // patched before comparing.
    daten[1 + 24] = 1;
    EXPECT_EQ(m->schreibe(), daten);
}

TEST(StaticMesh, JederAnfangScheitertSauber) {
    const auto bau = kit::quadrat();
    const auto daten = kit::static_mesh(bau);
    const auto start = kit::restblock_start(bau);
    // Every cut length from 0 up to one byte short of the whole stream.
    for (std::uint32_t n = 0; n < daten.size(); ++n) {
        const std::span<const std::uint8_t> teil(daten.data(), n);
        auto m = StaticMesh::lese(teil);
        if (n < start) {
            ASSERT_FALSE(m.has_value()) << n;
            // Before the tail starts, each cut must fail with an Ende error. The error must point
            // inside the data, count every byte left after its offset as habe, and ask for more
            // than that.
            const auto* lese = std::get_if<MeshFehler::Lese>(&m.error().art);
            ASSERT_NE(lese, nullptr) << n << ": " << m.error().debug();
            const auto& e = std::get<reader::LeseFehler::Ende>(lese->fehler.art);
            EXPECT_LE(e.offset, n);
            EXPECT_EQ(e.habe, n - e.offset);
            EXPECT_GT(e.brauche, e.habe);
        } else {
            // Everything after the wireframe stream is the tail, however short.
            ASSERT_TRUE(m.has_value()) << n;
            // From the tail start on, the read succeeds and the tail simply holds the n - start
            // bytes present.
            EXPECT_EQ(m->restblock.size(), n - start);
        }
    }
}

TEST(StaticMesh, SectionHinweis) {
    auto drei = kit::quadrat();
    drei.sections = {{{0, 0, 3, 1, 1}, {3, 0, 3, 1, 2}, {6, 0, 3, 0, 3}}};
    auto hinweis = [](kit::Bytes rest) {
        // Three empty lists, so the given bytes become the whole tail.
        auto daten = kopf().index(0).u32(0).index(0).u32(0).index(0).u32(0).bytes(rest).fertig();
        return StaticMesh::lese(daten).value().section_hinweis;
    };
    EXPECT_EQ(hinweis(kit::restblock(kit::quadrat())), 1u);
    EXPECT_EQ(hinweis(kit::restblock(drei)), 3u);
    // The 12-byte form yields the 5 at its ninth byte. One byte shorter, or a different first
    // byte, gives no hint, so 0.
    EXPECT_EQ(hinweis({0xEA, 0x20, 0, 0, 0, 0, 0, 0, 5, 0, 0}), 0u);  // 11 bytes
    EXPECT_EQ(hinweis({0xEA, 0x20, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}), 5u);
    EXPECT_EQ(hinweis({0xEB, 0x20, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}), 0u);
}

TEST(StaticMesh, TexturkoordinatenInSchrittenVon2048tel) {
    struct Fall {
        float u;
        std::int16_t platte;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Fall faelle[] = {
        {0.5f, 1024},     {16.0f, 32767},     {-16.0f, -32768},         {100.0f, 32767},
        {0.5f / 2048, 1}, {-0.5f / 2048, -1}, {0.49f / 2048, 0},        {nan, 0},
        {inf, 32767},     {-inf, -32768},     {32767.0f / 2048, 32767}, {-1.0f / 2048, -1},
    };
    for (const auto& fall : faelle) {
        StaticMesh m;
        m.praefix = {0x00};
        // v is set to -u only so the two coordinates differ; only u is checked.
        m.vertices = {kit::ecke(0, 0, 0, fall.u, -fall.u)};
        const auto daten = m.schreibe();
        // Offset of u: prefix 1, box 24, validity byte 1, 16 more header bytes, 1 byte for the
        // vertex count 1, then the 12-byte position.
        const std::size_t u_bei = 1 + 24 + 1 + 16 + 1 + 12;
        // u is a little-endian int16 in steps of 1/2048. It rounds to nearest with halves away
        // from zero (0.5/2048 gives 1, 0.49/2048 gives 0) and clamps to the int16 range (16.0 *
        // 2048 = 32768 gives 32767). NaN gives 0.
        const auto u = static_cast<std::int16_t>(daten[u_bei] | daten[u_bei + 1] << 8);
        EXPECT_EQ(u, fall.platte) << fall.u;
        const auto gelesen = StaticMesh::lese(daten).value();
        // Reading returns the step count times 1/2048, so 0.5 comes back exactly and 100 comes
        // back as 32767/2048.
        EXPECT_EQ(gelesen.vertices[0].u, fall.platte * (1.0f / 2048)) << fall.u;
    }
}

TEST(Vertex, PacktUndEntpackt) {
    struct Fall {
        staticmesh::Vektor v;
        std::uint32_t wort;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Fall faelle[] = {
        {{1, 0, 0}, 0x00FF8080},    {{0, 1, 0}, 0x0080FF80},
        {{0, 0, -1}, 0x00808001},   {{0.5f, -0.5f, 0}, 0x00C04180},  // 191.5 -> 192, 64.5 -> 65 (halves away from zero)
        {{2, -2, nan}, 0x00FF0000},
    };
    // Each component c becomes byte c * 127 + 128: 1 gives 0xFF, 0 gives 0x80, -1 gives 0x01, and
    // 0.5 gives 191.5, rounded to 192. Bytes are clamped to 0..255, and NaN gives 0. x sits in
    // bits 16-23, y in bits 8-15 and z in bits 0-7.
    for (const auto& fall : faelle) EXPECT_EQ(staticmesh::packe(fall.v), fall.wort);
    EXPECT_EQ(staticmesh::packe({0, 0, 0}), staticmesh::kNullvektor);
    EXPECT_EQ(staticmesh::entpacke(0x00FF8001), (staticmesh::Vektor{1, 0, -1}));
    EXPECT_EQ(staticmesh::entpacke(0xAB808080), (staticmesh::Vektor{0, 0, 0}));  // byte 3 ignored
    // Unpacking is (byte - 128) / 127, so byte 0 yields slightly below -1.
    EXPECT_EQ(staticmesh::entpacke(0x00000000)[0], -128.0f / 127.0f);
}

TEST(Vertex, SetzeNormale) {
    struct Fall {
        const char* name;
        std::uint32_t tangente_vorher;
        staticmesh::Vektor n;
        std::uint32_t tangente, binormale, normale;
    };
    const Fall faelle[] = {
        // Tangent parallel to n: the axis (0, 1, 0) gives (0, 0, -1).
        {"parallel", 0x00FF8080, {1, 0, 0}, 0x00808001, 0x0080FF80, 0x00FF8080},
        {"Nullvektor, Achse x", 0x00808080, {0, 0, 1}, 0x00800180, 0x00FF8080, 0x008080FF},
        {"senkrecht bleibt", 0x00FF8080, {0, 0, 1}, 0x00FF8080, 0x0080FF80, 0x008080FF},
        {"schraeg wird begradigt", 0x00FF80FF, {0, 0, 1}, 0x00FF8080, 0x0080FF80, 0x008080FF},
    };
    // In every case the binormal equals n × tangent. A tangent parallel to n or zero is replaced
    // via a fixed axis, a perpendicular one is kept, and an oblique one loses its component along
    // n. The position is never touched.
    for (const auto& fall : faelle) {
        Vertex v = kit::ecke(1, 2, 3);
        v.tangente = fall.tangente_vorher;
        v.setze_normale(fall.n);
        EXPECT_EQ(v.tangente, fall.tangente) << fall.name;
        EXPECT_EQ(v.binormale, fall.binormale) << fall.name;
        EXPECT_EQ(v.normale, fall.normale) << fall.name;
        EXPECT_EQ(v.position, (staticmesh::Vektor{1, 2, 3})) << fall.name;
    }
}

TEST(MeshFehler, AnzeigeUndDebug) {
    // anzeige gives the readable message; debug gives a structural form with variant names and
    // quoted strings.
    const MeshFehler f = format("Box-IsValid = 2");
    EXPECT_EQ(f.anzeige(), "Formatabweichung: Box-IsValid = 2");
    EXPECT_EQ(f.debug(), "Format(\"Box-IsValid = 2\")");
    const MeshFehler l = ende(12, 4, 0);
    EXPECT_EQ(l.anzeige(), "Daten enden vorzeitig bei Offset 12 (brauche 4, habe 0)");
    EXPECT_EQ(l.debug(), "Lese(Ende { offset: 12, brauche: 4, habe: 0 })");
    const MeshFehler u = reader::LeseFehler::unplausibel("x");
    EXPECT_EQ(u.debug(), "Lese(Unplausibel(\"x\"))");
}

}  // namespace

}  // namespace staticmesh_test
