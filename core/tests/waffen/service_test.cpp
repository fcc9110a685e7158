// The weapon part reader, the piece finder, the welding insert and the atlas
// steps both pistols share.
#include <gtest/gtest.h>

#include <cmath>

#include "formate/staticmesh.hpp"
#include "kit/bilder.hpp"
#include "kit/mesh.hpp"
#include "kit/obj.hpp"
#include "waffen/service.hpp"

namespace service_test {

using service::Dreieck;
using service::Ecke;
using service::Eckindizes;
using staticmesh::StaticMesh;
using vektor::V3;

namespace {

// Three positions (0, 0, 0), (1, 0, 0), (0, 1, 0) and a fourth at (1, 1, 0).
std::string vier_punkte() { return kit::Obj().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).v(1, 1, 0).text(); }

// Appends the face lines to the four positions, reads the text and returns its triangles. Each
// corner is a zero-based (position, uv, normal) index triple. A failed read records a test failure
// and yields no triangles, so the comparison that follows also fails.
std::vector<std::array<Eckindizes, 3>> dreiecke_von(std::string_view flaechen) {
    const auto roh = service::obj_lesen(vier_punkte() + std::string(flaechen));
    EXPECT_TRUE(roh) << roh.error();
    return roh ? roh->dreiecke : std::vector<std::array<Eckindizes, 3>>{};
}

TEST(ObjLesen, EckformenUndFaecher) {
    using D = std::array<Eckindizes, 3>;
    struct Fall {
        const char* name;
        std::string_view flaechen;
        std::vector<D> dreiecke;
    };
    // Worked examples of corner forms. The quad 1 2 4 3 fans around its first corner into (0, 1,
    // 3) and (0, 3, 2). A missing uv or normal takes the position index, so 1//3 gives {0, 0, 2}
    // and 1/4 gives {0, 3, 0}. Empty or unreadable pieces ("x", "", "-") also fall back to the
    // position. 4294967298 is 2^32 + 2: its lower 32 bits give 2, which is index 1.
    const std::vector<Fall> faelle{
        {"Viereck wird Faecher um die erste Ecke", "f 1 2 4 3\n",
         {D{{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}}, D{{{0, 0, 0}, {3, 3, 3}, {2, 2, 2}}}}},
        {"p//n: uv von der Position", "f 1//3 2//3 3//3\n", {D{{{0, 0, 2}, {1, 1, 2}, {2, 2, 2}}}}},
        {"p/t und p/t/n", "f 1/4 2/5/6 3/1/2\n", {D{{{0, 3, 0}, {1, 4, 5}, {2, 0, 1}}}}},
        {"leere und unlesbare Stuecke nehmen die Position", "f 1/x/ 2/ 3/-/7\n",
         {D{{{0, 0, 0}, {1, 1, 1}, {2, 2, 6}}}}},
        {"Zahl in den unteren 32 Bit", "f 1/4294967298 2 3\n", {D{{{0, 1, 0}, {1, 1, 1}, {2, 2, 2}}}}},
        {"weitere Woerter der v-Zeile zaehlen nicht", "v 5 5 5 1 extra\nf 1 2 5\n",
         {D{{{0, 0, 0}, {1, 1, 1}, {4, 4, 4}}}}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(dreiecke_von(f.flaechen), f.dreiecke);
    }
}

// The faces are resolved after the last line: positions written after the
// faces that name them read as if they came first.
TEST(ObjLesen, FlaechenVorIhrenPositionen) {
    // Both orders must give equal positions and triangles, so faces are resolved against the whole
    // file rather than against the positions read so far.
    const std::string flaechen = "f 1 2 3\nf 4 3 2\n";
    const auto vorn = service::obj_lesen(flaechen + vier_punkte());
    ASSERT_TRUE(vorn) << vorn.error();
    const auto hinten = service::obj_lesen(vier_punkte() + flaechen).value();
    EXPECT_EQ(vorn->positionen, hinten.positionen);
    EXPECT_EQ(vorn->dreiecke, hinten.dreiecke);
    EXPECT_EQ(vorn->dreiecke.size(), 2u);
}

TEST(ObjLesen, ListenUndZeilenenden) {
    // Covers CRLF endings, a comment line, a blank line and a group line, none of which add data.
    // It also covers a leading plus sign, an exponent, and a vt with a third number, of which only
    // the first two are kept.
    const std::string text =
        "# kommentar\r\nv 1 2 3\r\nv -1.5e1 +2 0\r\nv 0 0 1\r\n\r\nvt 0.25 0.75 9\r\nvn 0 0 1\r\ng x\r\nf 1 2 3\r\n";
    const auto roh = service::obj_lesen(text).value();
    EXPECT_EQ(roh.positionen, (std::vector<V3>{{1, 2, 3}, {-15, 2, 0}, {0, 0, 1}}));
    EXPECT_EQ(roh.uvs, (std::vector<std::array<float, 2>>{{0.25f, 0.75f}}));
    EXPECT_EQ(roh.normalen, (std::vector<V3>{{0, 0, 1}}));
    EXPECT_EQ(roh.dreiecke.size(), 1u);
}

TEST(ObjLesen, Ablehnungen) {
    const std::string drei = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Fall {
        std::string text;
        std::string fehler;
    };
    // Messages count lines from 1 and name the corner as written. A NaN, a value overflowing float
    // (1e39) or trailing junk (1x) makes a v line incomplete. A control byte is shown in hex. Text
    // that leaves no usable triangle, including text with only degenerate ones, gives the same
    // "OBJ ohne Geometrie" error.
    const std::vector<Fall> faelle{
        {"v 0 0 0\nv 1 2\nf 1 2 3\n", "Zeile 2: v unvollstaendig"},
        {"v 0 0 0\r\nv 1 2\r\n", "Zeile 2: v unvollstaendig"},
        {"v 0 0 nan\n", "Zeile 1: v unvollstaendig"},
        {"v 0 0 1e39\n", "Zeile 1: v unvollstaendig"},
        {"v 0 0 1x\n", "Zeile 1: v unvollstaendig"},
        {drei + "vt 1\n", "Zeile 4: vt unvollstaendig"},
        {drei + "vn 1 0 inf\n", "Zeile 4: vn unvollstaendig"},
        {drei + "f 1 2\n", "Zeile 4: f mit 2 Ecken"},
        {drei + "f\n", "Zeile 4: f mit 0 Ecken"},
        // The first failing line ends reading.
        {drei + "f 1 2\nv 1\n", "Zeile 4: f mit 2 Ecken"},
        {drei + "f 1 2 4\n", "Zeile 4: Ecke 4 nennt keine gelesene Position"},
        {drei + "f 0 1 2\n", "Zeile 4: Ecke 0 nennt keine gelesene Position"},
        {drei + "f -1 -2 -3\n", "Zeile 4: Ecke -1 nennt keine gelesene Position"},
        {drei + "f x/1 2 3\n", "Zeile 4: Ecke x/1 nennt keine gelesene Position"},
        // Faces may name positions written after them: a corner fails once
        // no position of the whole file answers it, the first in file order;
        // a reading error of a later line comes first.
        {"f 1 2 3\nf 1 9 2\nf 8 2 3\n" + drei, "Zeile 2: Ecke 9 nennt keine gelesene Position"},
        {"f 1 2 9\nv 1\n", "Zeile 2: v unvollstaendig"},
        {drei + "f 1 2 \x01", "Zeile 4: Ecke 0x01 nennt keine gelesene Position"},
        {"", "OBJ ohne Geometrie"},
        {drei, "OBJ ohne Geometrie"},
        // Equal coordinates under different indices are as degenerate as a
        // repeated index.
        {drei + "v 0 0 0\nf 1 2 4\nf 1 1 2\n", "OBJ ohne Geometrie"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        const auto r = service::obj_lesen(f.text);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fehler);
    }
}

// Triangle 2 only touches triangle 1 through equal coordinates, so it forms its own island.
// Islands are listed by their first triangle, each with its triangle numbers ascending. The bounds
// cover only that island's positions: island 1 spans (1, 1, 0) to (3, 3, 5).
TEST(Inseln, NurGemeinsameIndizesVerbinden) {
    //  Triangle 0 and 1 share position 2; triangle 2 touches triangle 1 only
    //  through position 5, a copy of position 3's coordinates; triangle 3
    //  shares index 4 with triangle 1 and comes after triangle 2.
    kit::Obj o;
    o.v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).v(1, 1, 0).v(2, 0, 0).v(1, 1, 0).v(2, 2, 0).v(3, 3, 5);
    o.f("1 2 3").f("2 4 3").f("6 7 8").f("4 5 2");
    const auto roh = service::obj_lesen(o.text()).value();
    const auto inseln = service::inseln(roh);
    ASSERT_EQ(inseln.size(), 2u);
    EXPECT_EQ(inseln[0].dreiecke, (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(inseln[0].min, (V3{0, 0, 0}));
    EXPECT_EQ(inseln[0].max, (V3{2, 1, 0}));
    EXPECT_EQ(inseln[1].dreiecke, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(inseln[1].min, (V3{1, 1, 0}));
    EXPECT_EQ(inseln[1].max, (V3{3, 3, 5}));
}

// ---------------------------------------------------------------------------
// The insert.

Ecke ecke(V3 p, float u = 0, float v = 0, V3 n = {0, 0, 1}) { return {u, v, p, n}; }

// One triangle, so no new model is filled up to the old counts.
StaticMesh leeres_mesh() {
    // Trims the kit quad to three vertices and one triangle. The wireframe pairs list that
    // triangle's three edges. The result is written and read back through StaticMesh::lese, so the
    // tests start from a parsed mesh.
    auto bau = kit::quadrat();
    bau.vertices.resize(3);
    bau.indizes = {0, 1, 2};
    bau.drahtgitter = {0, 1, 1, 2, 2, 0};
    bau.knoten = {{kit::dreieck(0)}, {}};
    bau.flaechen = {{kit::dreieck(0), 7}};
    return StaticMesh::lese(kit::static_mesh(bau)).value();
}

// Indices name vertices, the counts fit 16 bits, nothing is NaN.
void pruefe_modell(const StaticMesh& m) {
    // Indices are 16-bit, so at most 65535 vertices can be addressed.
    ASSERT_LE(m.vertices.size(), 65535u);
    ASSERT_EQ(m.indizes.size() % 3, 0u);
    for (const auto i : m.indizes) ASSERT_LT(i, m.vertices.size());
    for (const auto& v : m.vertices) {
        for (const float c : v.position) ASSERT_TRUE(std::isfinite(c));
        ASSERT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
    }
}

// The twelve triangles of the unit cube, counter-clockwise seen from
// outside (positive volume).
std::vector<Dreieck> wuerfel() {
    // Every corner gets uv 0 and normal +z, so corners with equal positions are fully alike and
    // can be welded.
    kit::Obj o;
    o.quader({0, 0, 0}, {1, 1, 1});
    const auto roh = service::obj_lesen(o.text()).value();
    std::vector<Dreieck> aus;
    for (const auto& d : roh.dreiecke) {
        aus.push_back({ecke(roh.positionen[d[0][0]]), ecke(roh.positionen[d[1][0]]), ecke(roh.positionen[d[2][0]])});
    }
    return aus;
}

std::vector<V3> positionen_der_dreiecke(const StaticMesh& m, std::size_t anzahl) {
    std::vector<V3> aus;
    // Collects the positions of the first anzahl triangles in index order, three per triangle.
    for (std::size_t i = 0; i < anzahl * 3; ++i) aus.push_back(m.vertices[m.indizes[i]].position);
    return aus;
}

TEST(Einsetzen, WicklungNachVolumen) {
    const auto aussen = wuerfel();
    std::vector<Dreieck> innen;
    // The inward cube is the outward one with its last two corners swapped.
    for (const auto& d : aussen) innen.push_back({d[0], d[2], d[1]});
    std::vector<V3> aussen_gedreht, innen_wie_gegeben;
    for (const auto& d : aussen) aussen_gedreht.insert(aussen_gedreht.end(), {d[0].position, d[2].position, d[1].position});
    for (const auto& d : innen) innen_wie_gegeben.insert(innen_wie_gegeben.end(), {d[0].position, d[1].position, d[2].position});

    // Both windings must come out the same. The outward list, with positive volume, is stored with
    // its last two corners swapped, and the inward list is kept as given.
    for (const auto& [liste, erwartet] : {std::pair{aussen, aussen_gedreht}, std::pair{innen, innen_wie_gegeben}}) {
        auto m = leeres_mesh();
        ASSERT_TRUE(service::einsetzen(m, liste));
        pruefe_modell(m);
        EXPECT_EQ(m.vertices.size(), 8u);  // the cube stays closed: every corner welded once
        EXPECT_EQ(positionen_der_dreiecke(m, 12), erwartet);
    }
}

// The first corner of the second triangle is varied against corner a. A position welds within
// under 1/20000 but not at 1/10000. A uv welds under 1/32768 but not at 1/16384. A normal welds
// within under 1/2000.
TEST(Einsetzen, SchweisstInnerhalbDerRaster) {
    const V3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    struct Fall {
        const char* name;
        Ecke zweite;  // a second triangle's first corner, compared with (a, uv 0, normal +z)
        std::size_t vertices;
    };
    const std::vector<Fall> faelle{
        {"gleich", ecke(a), 3},
        {"Position unter 1/20000 daneben", ecke({0.00004f, -0.00004f, 0}), 3},
        {"Position 1/10000 daneben", ecke({0.0001f, 0, 0}), 4},
        {"uv unter 1/32768 daneben", ecke(a, 0.00003f, -0.00003f), 3},
        {"uv 1/16384 daneben", ecke(a, 1.0f / 16384, 0), 4},
        {"Normale unter 1/2000 daneben", ecke(a, 0, 0, {0.0004f, -0.0004f, 0.9999f}), 3},
        {"andere Normale", ecke(a, 0, 0, {0, 1, 0}), 4},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto m = leeres_mesh();
        const std::vector<Dreieck> d{{ecke(a), ecke(b), ecke(c)}, {f.zweite, ecke(b), ecke(c)}};
        ASSERT_TRUE(service::einsetzen(m, d));
        EXPECT_EQ(m.vertices.size(), f.vertices);
        // b and c always weld to vertices 1 and 2. An unwelded first corner becomes the appended
        // vertex 3. The indices start at 0 because the insert replaces the mesh's old triangle
        // instead of appending to it.
        const std::uint16_t erste = f.vertices == 3 ? 0 : 3;
        EXPECT_EQ(m.indizes, (std::vector<std::uint16_t>{0, 1, 2, erste, 1, 2}));
    }
}

TEST(Einsetzen, TangentenUndIhreAusweichen) {
    using staticmesh::packe;
    struct Fall {
        const char* name;
        Dreieck dreieck;
        V3 tangente, binormale, normale;  // of the first vertex
    };
    const V3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    // Traced through the cross products. With normal +z, (1, 0, 0) x (0, 0, 1) is (0, -1, 0), and
    // N x T is (1, 0, 0). With normal (2, 0, 0), N becomes (1, 0, 0), (0, 1, 0) x N is (0, 0, -1),
    // and N x T is (0, 1, 0). A zero normal ends up as +z with the same frame as the degenerate-uv
    // case.
    const std::vector<Fall> faelle{
        // u along x, v along y: T = +x, the binormal sum +y reversed.
        {"uv-Gefaelle", {ecke(a, 0, 0), ecke(b, 1, 0), ecke(c, 0, 1)}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        // Degenerate uv: T = (1, 0, 0) x N, B = N x T.
        {"uv entartet", {ecke(a), ecke(b), ecke(c)}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        // N close to x: the helper axis is y; the normal is made unit length.
        {"Normale entlang x", {ecke(a, 0, 0, {2, 0, 0}), ecke(b), ecke(c)}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"keine Normale", {ecke(a, 0, 0, {0, 0, 0}), ecke(b), ecke(c)}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto m = leeres_mesh();
        ASSERT_TRUE(service::einsetzen(m, std::vector<Dreieck>{f.dreieck}));
        const auto& v = m.vertices[0];
        // Compared as packed words, so the expected vectors are packed with the same packe.
        EXPECT_EQ(v.tangente, packe(f.tangente));
        EXPECT_EQ(v.binormale, packe(f.binormale));
        EXPECT_EQ(v.normale, packe(f.normale));
        EXPECT_EQ(v.position, a);
    }
}

TEST(Einsetzen, AblehnungenLassenDasMeshStehen) {
    // 21,846 separate triangles: 65,538 vertices.
    std::vector<Dreieck> zu_viele;
    // 21846 unwelded triangles of three vertices give 65538 vertices, three past the 16-bit limit.
    for (int i = 0; i < 21846; ++i) {
        const float x = static_cast<float>(i);
        zu_viele.push_back({ecke({x, 0, 0}), ecke({x, 1, 0}), ecke({x, 0, 1})});
    }
    const float nan = std::nanf("");
    struct Fall {
        const char* name;
        std::vector<Dreieck> dreiecke;
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {"zu viele Vertices", zu_viele, "65538 Vertices — mehr als u16 traegt"},
        {"NaN", {{ecke({0, 0, 0}), ecke({1, 0, 0}), ecke({0, nan, 0})}}, "Dreieck 0: Ecke mit unendlichem Wert"},
        {"leer", {}, staticmesh::MeshFehler(staticmesh::MeshFehler::Format{"Modell ist leer"}).debug()},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto m = leeres_mesh();
        const auto vorher = m;
        const auto r = service::einsetzen(m, f.dreiecke);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fehler);
        // On every refusal the mesh must still equal its copy from before the call.
        EXPECT_EQ(m, vorher);
    }
}

// ---------------------------------------------------------------------------
// Atlas steps.

TEST(AtlasSchritte, AufKante) {
    // Halved while larger, then enlarged: 3000 -> 1500 -> 750 -> 1024.
    bild::Bild gross = bild::Bild::neu(3000, 3000);
    // A varied byte pattern keeps the halving and scaling steps from matching by accident. 1500 is
    // still over 1024 and halves to 750, which is then scaled up to 1024.
    for (std::size_t i = 0; i < gross.daten.size(); ++i) gross.daten[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const auto erwartet = gross.halbiert().halbiert().skaliert(1024, 1024);
    EXPECT_EQ(service::atlas::auf_kante(std::move(gross), 1024).value(), erwartet);

    const auto klein = kit::bild_aus(2, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    // An image already at the edge comes back unchanged, and a smaller square image is scaled up.
    EXPECT_EQ(service::atlas::auf_kante(klein, 2).value(), klein);
    EXPECT_EQ(service::atlas::auf_kante(klein, 4).value(), klein.skaliert(4, 4));
    EXPECT_EQ(service::atlas::auf_kante(bild::Bild::neu(1024, 512), 1024).error(), "1024x512: nicht quadratisch");
}

// Only the first channel of each input matters here, since the others are filler (9 and 1). The
// output repeats the specular value in red, green and blue, with alpha 255.
TEST(AtlasSchritte, PixelRegeln) {
    // Specular: metallic 255 / roughness 0 -> 255, 0 / 255 -> 24, 0 / 0 -> 81.
    const auto metall = kit::bild_aus(3, 1, {{255, 9, 9, 9}, {0, 9, 9, 9}, {0, 9, 9, 9}});
    const auto rauheit = kit::bild_aus(3, 1, {{0, 1, 1, 1}, {255, 1, 1, 1}, {0, 1, 1, 1}});
    EXPECT_EQ(service::atlas::glanz(metall, rauheit),
              kit::bild_aus(3, 1, {{255, 255, 255, 255}, {24, 24, 24, 255}, {81, 81, 81, 255}}));

    auto normalen = kit::bild_aus(1, 1, {{128, 200, 255, 7}});
    service::atlas::gruen_wenden(normalen);
    // Green becomes 255 - 200 = 55, while red, blue and alpha are kept.
    EXPECT_EQ(normalen.hole(0, 0), (bild::Pixel{128, 55, 255, 7}));

    const auto voll = service::atlas::gefuellt(5, {20, 21, 22, 255});
    EXPECT_EQ(voll, kit::bild_aus(5, 5, std::vector<bild::Pixel>(25, {20, 21, 22, 255})));

    // A copy is clipped by its limit and by the atlas's edge.
    auto atlas = bild::Bild::neu(4, 4);
    // Places the 3x3 square at (2, 1) with limit 2. The result covers only x 2 to 3 and y 1 to 2:
    // the 4-pixel edge cuts x at 4 and the limit cuts y at 3. Every other pixel stays 0.
    service::atlas::kopiere(atlas, service::atlas::gefuellt(3, {1, 1, 1, 1}), 2, 1, 2);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const bool drin = x >= 2 && y >= 1 && y < 3;
            EXPECT_EQ(atlas.hole(x, y)[0], drin ? 1 : 0) << x << "," << y;
        }
    }
}

}  // namespace

}  // namespace service_test
