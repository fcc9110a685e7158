/*
 * Checks dagent::Teil, a mesh part of vertices, 16-bit indices and sections of triangle count and
 * material name, as read from a DA package through Quelle::teil and from a bundle through
 * teil_aus_buendel and teil_lesen. Parts are built with teil_aus and written through the kit
 * helpers, then compared field for field after reading back. MeshPaket builds one StaticMesh
 * export per case to drive the section and material checks, whose error texts are matched exactly.
 * material_namen and the fixed mapping ct_material are checked on their own.
 */
#include "formate/dagent.hpp"

#include <gtest/gtest.h>

#include "basis/text.hpp"
#include "kit/dagent.hpp"
#include "kit/mesh.hpp"
#include "kit/paket.hpp"
#include "kit/props.hpp"

namespace dagent_teil_test {

using dagent::Teil;

namespace {

// A part with the given sections over `vertexzahl` vertices; u and v are
// whole 1/2048 steps so a package round trip keeps them exactly.
Teil teil_aus(std::vector<std::pair<std::uint32_t, std::string>> sections, std::uint16_t vertexzahl = 8) {
    Teil t;
    for (std::uint16_t i = 0; i < vertexzahl; ++i) {
        // Vertex i sits at (i, 0.5 i, -1.25) with u = i/2048 and v = 3/2048, and its normal
        // 0x00102030 + i is distinct per vertex, so a reordering shows up.
        auto v = kit::ecke(static_cast<float>(i), 0.5f * i, -1.25f, static_cast<float>(i) / 2048.0f, 3.0f / 2048.0f);
        v.normale = 0x00102030u + i;
        t.vertices.push_back(v);
    }
    std::uint32_t dreiecke = 0;
    for (const auto& s : sections) dreiecke += s.first;
    // Three indices per triangle over all sections, stepping by 5 modulo the vertex count; with 8
    // vertices this gives 0, 5, 2, 7, 4, 1, 6, 3, 0, and every index stays below vertexzahl.
    for (std::uint32_t i = 0; i < 3 * dreiecke; ++i) t.indizes.push_back(static_cast<std::uint16_t>((i * 5) % vertexzahl));
    t.sections = std::move(sections);
    return t;
}

// The same two parts go once through a package inside a lin stream and once through a bundle, and
// both paths must give back equal Teil values, including the repeated material "FN2000new".
TEST(Teil, PaketUndBuendelStimmenUeberein) {
    const Teil lauf = teil_aus({{10, "FN2000new"}, {20, "FN2000Glass"}, {1, "FN2000new"}});
    const Teil messer = teil_aus({{4, "KnifeNew_SC4"}}, 5);
    const auto paket = kit::da_paket({{"FN2000_Lauf", lauf}, {"Knife_DA", messer}});
    const auto strom = kit::LinBauer().datei({.name = "Ingredients_obj.usx", .inhalt = paket}).fertig();
    const einbau::Buendel buendel({kit::teil_eintrag("FN2000_Lauf", lauf), kit::teil_eintrag("Knife_DA", messer)});

    const auto quelle = dagent::Quelle::neu(strom);
    ASSERT_TRUE(quelle.has_value()) << quelle.error();
    for (const auto& [name, teil] : {std::pair{"FN2000_Lauf", lauf}, std::pair{"Knife_DA", messer}}) {
        const auto aus_paket = quelle->teil(name);
        ASSERT_TRUE(aus_paket.has_value()) << aus_paket.error();
        EXPECT_EQ(*aus_paket, teil) << name;
        EXPECT_EQ(dagent::teil_aus_buendel(buendel, name).value(), teil) << name;
    }
    // A missing part has a different error text for each source.
    EXPECT_EQ(quelle->teil("FN2000_Griff").error(), "FN2000_Griff fehlt im DA-Paket");
    EXPECT_EQ(dagent::teil_aus_buendel(buendel, "FN2000_Griff").error(), "teil/FN2000_Griff nicht im Buendel");
}

// One StaticMesh export "E" with a second-game tail block and the materials
// "MatA" (reference 1) and "MatB" (reference 2).
struct MeshPaket {
    // Builder shared by the constructor and teil(); mat_a and mat_b hold the export references of
    // the two Shader exports.
    kit::PaketBauer bauer = kit::PaketBauer::layout_b();
    std::int64_t mat_a = 0, mat_b = 0;

    MeshPaket() {
        bauer.name("None");
        mat_a = bauer.exportieren({.klasse = bauer.klasse("Shader"), .name = "MatA"});
        mat_b = bauer.exportieren({.klasse = bauer.klasse("Shader"), .name = "MatB"});
    }

    // Adds StaticMesh "E" with the eight vertices of teil_aus, indexzahl indices cycling 0..7, the
    // given rest block and prefix, and reads it back through Quelle::neu and teil("E"); each case
    // uses a fresh MeshPaket, so only one "E" is ever added.
    dagent::Ergebnis<Teil> teil(std::uint16_t indexzahl, const kit::Bytes& restblock, kit::Bytes praefix = {0x00}) {
        kit::MeshBau mesh;
        mesh.praefix = std::move(praefix);
        mesh.vertices = teil_aus({}).vertices;
        for (std::uint16_t i = 0; i < indexzahl; ++i) mesh.indizes.push_back(i % 8);
        bauer.objekt("StaticMesh", "E", kit::da_static_mesh(mesh, restblock));
        return dagent::Quelle::neu(bauer.bauen()).value().teil("E");
    }
};

// Sections must follow one another without gaps and cover all indices exactly: for {0,10},{30,20},
// section 1 has to start at 0 + 3*10 = 30 and the two cover 30 + 60 = 90 indices.
TEST(Teil, SectionsAusDemPaket) {
    struct Fall {
        const char* was;
        std::vector<kit::DaSection> sections;
        std::uint16_t indexzahl;
        std::string erwartet;  // error text, or empty for the part
    };
    const std::int64_t a = 1, b = 2;  // MatA, MatB
    // Sixty-five sections are rejected by the count check before any start or coverage is looked
    // at, just like zero sections.
    const std::vector<kit::DaSection> fuenf_und_sechzig(65, kit::DaSection{0, 0, std::nullopt, a});
    const Fall faelle[] = {
        {"zwei Sections", {{0, 10, {}, a}, {30, 20, {}, b}}, 90, ""},
        {"Luecke", {{0, 10, {}, a}, {31, 20, {}, b}}, 93, "E: Section 1 beginnt bei 31, erwartet 30"},
        {"nicht alles gedeckt", {{0, 10, {}, a}, {30, 20, {}, b}}, 96, "E: Sections decken 90 von 96 Indizes"},
        {"zu viel gedeckt", {{0, 10, {}, a}}, 27, "E: Sections decken 30 von 27 Indizes"},
        {"keine Section", {}, 0, "E: 0 Sections sind nicht plausibel"},
        {"65 Sections", fuenf_und_sechzig, 0, "E: 65 Sections sind nicht plausibel"},
        {"Zahlen ungleich", {{0, 10, 11, a}}, 30, "E: Section 0: nt 10 != 11"},
        {"ohne Material", {{0, 1, {}, a}, {3, 1, {}, 99}}, 6, "E: Section 1 ohne Material"},
    };
    for (const auto& fall : faelle) {
        const auto teil = MeshPaket().teil(fall.indexzahl, kit::da_restblock(fall.sections));
        if (fall.erwartet.empty()) {
            ASSERT_TRUE(teil.has_value()) << fall.was << ": " << teil.error();
            // The material references 1 and 2 come back as the names of the Shader exports.
            EXPECT_EQ(teil->sections, (std::vector<std::pair<std::uint32_t, std::string>>{{10, "MatA"}, {20, "MatB"}}));
            EXPECT_EQ(teil->indizes.size(), 90u);
        } else {
            EXPECT_EQ(teil.error(), fall.erwartet) << fall.was;
        }
    }
}

TEST(Teil, AbgeschnittenerSectionblock) {
    // A complete block with two sections, cut to different lengths below.
    const auto ganz = kit::da_restblock({{0, 1, {}, 1}, {3, 1, {}, 1}});
    // Layout: 4 bytes, count (1 byte), records of 18 + 1 + 4 bytes.
    struct Fall {
        kit::Bytes rest;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {{1, 2, 3, 4}, "E: Sectionzahl fehlt"},
        {{1, 2, 3, 4, 0x40}, "E: Sectionzahl fehlt"},  // the index goes on past the end
        {kit::Bytes(ganz.begin(), ganz.begin() + 5 + 23 + 17), "E: Section 1: Satz zu kurz"},
        {kit::Bytes(ganz.begin(), ganz.begin() + 5 + 23 + 18), "E: Material fehlt"},
    };
    for (const auto& fall : faelle) EXPECT_EQ(MeshPaket().teil(6, fall.rest).error(), fall.erwartet) << fall.erwartet;
}

// Section 0's reference 99 resolves to nothing, so it takes list entry 0 (MatB); section 1 keeps
// its own MatA although the list says MatB there.
TEST(Teil, MaterialAusDerMaterialsListe) {
    // A section's own reference wins; one that does not resolve takes the
    // list's entry at its position.
    MeshPaket p;
    const auto praefix = kit::materials_eigenschaften(p.bauer.namen(), {p.mat_b, p.mat_b});
    const auto teil = p.teil(6, kit::da_restblock({{0, 1, {}, 99}, {3, 1, {}, p.mat_a}}), praefix);
    ASSERT_TRUE(teil.has_value()) << teil.error();
    EXPECT_EQ(teil->sections, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "MatB"}, {1, "MatA"}}));

    MeshPaket q;
    // Here section 1 falls back to list entry 1, which is 0 and names no material, so the call
    // fails at section 1 even before section 2 is reached.
    const auto kurz = kit::materials_eigenschaften(q.bauer.namen(), {q.mat_b, 0});
    const auto rest = kit::da_restblock({{0, 1, {}, 99}, {3, 1, {}, 99}, {6, 1, {}, 0}});
    EXPECT_EQ(q.teil(9, rest, kurz).error(), "E: Section 1 ohne Material");
}

// An all-zero object and an empty object are both treated as not carried by the stream, an export
// whose data offset lies at 100000 is reported as outside, and undecodable bytes pass on
// StaticMesh::lese's error behind the export name.
TEST(Teil, ObjektFehler) {
    auto b = kit::PaketBauer::layout_b();
    b.objekt("StaticMesh", "Null", kit::Bytes(100, 0));
    b.objekt("StaticMesh", "Leer", {});
    b.exportieren({.klasse = b.klasse("StaticMesh"), .name = "Draussen", .stelle = std::pair{100000, 10}});
    const kit::Bytes kaputt = {0x05, 0x01};
    b.objekt("StaticMesh", "Kaputt", kaputt);
    const auto quelle = dagent::Quelle::neu(b.bauen()).value();

    EXPECT_EQ(quelle.teil("Null").error(), "Null steckt nicht in Common.lin");
    EXPECT_EQ(quelle.teil("Leer").error(), "Leer steckt nicht in Common.lin");
    EXPECT_EQ(quelle.teil("Draussen").error(), "Draussen: Daten ausserhalb");
    EXPECT_EQ(quelle.teil("Kaputt").error(), "Kaputt: " + staticmesh::StaticMesh::lese(kaputt).error().debug());
}

// material_namen gives one entry per list element and keeps order across properties: references 0
// and 99 give nullopt, the import gives its object name, the whole-number Materials property adds
// nothing, and the broken third property contributes only its first element "A".
TEST(MaterialNamen, EinEintragJeElement) {
    auto b = kit::PaketBauer::layout_b();
    b.name("None");
    const auto a = b.exportieren({.klasse = b.klasse("Shader"), .name = "A"});
    const auto im = b.importieren("Engine", "Shader", "Importiert");
    kit::Bytes abgebrochen = kit::materials_elemente(b.namen(), {a});
    abgebrochen[0] = 3;  // announces three elements; the second breaks off
    abgebrochen.push_back(0x7F);
    const auto eigenschaften = kit::Tags(b.namen())
                                   .roh("Materials", 9, kit::materials_elemente(b.namen(), {a, 0, 99, im}))
                                   .ganz("Materials", 5)  // not raw bytes: passed over
                                   .roh("Materials", 9, abgebrochen)
                                   .fertig();
    const auto p = upkg::Paket::lese(b.bauen()).value();

    EXPECT_EQ(dagent::material_namen(p, eigenschaften),
              (std::vector<std::optional<std::string>>{"A", std::nullopt, std::nullopt, "Importiert", "A"}));
    // Input made of that one byte alone gives an empty list.
    EXPECT_EQ(dagent::material_namen(p, kit::Bytes{0x7F}), (std::vector<std::optional<std::string>>{}));
}

TEST(TeilLesen, AbgeschnitteneUndKaputteSaetze) {
    const Teil teil = teil_aus({{1, "Ab"}, {1, "Cde"}}, 3);
    // With 3 vertices the record is 4 + 3*32 bytes up to the index count at 100, then 6 indices of
    // 2 bytes up to the section count at 116.
    const kit::Bytes satz = kit::teil_satz(teil);
    // Offsets: vertices from 4, index count at 100, indices from 104, section
    // count at 116, first section from 120 (count, length, "Ab"), second from 127.
    const auto bis = [&](std::size_t n) { return kit::Bytes(satz.begin(), satz.begin() + static_cast<std::ptrdiff_t>(n)); };
    kit::Bytes kaputter_name = satz;
    kaputter_name[125] = 0xC3;  // a lead byte followed by "b" instead of a continuation byte
    struct Fall {
        kit::Bytes bytes;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {bis(3), "Buendel zu kurz"},
        {bis(50), "kurz"},                // inside a vertex
        {bis(100), "Buendel zu kurz"},    // no index count
        {bis(110), "kurz"},               // inside the indices
        {bis(116), "Buendel zu kurz"},    // no section count
        {bis(127), "Buendel zu kurz"},    // no triangle count of the second section
        {bis(131), "kurz"},               // no name length
        {bis(133), "kurz"},               // the name breaks off
        {kaputter_name, "Sectionname kaputt"},
        {kit::Schreiber().u32(0x7FFFFFFF).fertig(), "kurz"},  // nothing reserved for the count
        {kit::Schreiber().u32(0).u32(0).u32(0xFFFFFFFF).fertig(), "Buendel zu kurz"},
    };
    for (const auto& fall : faelle) {
        const auto aus = dagent::teil_lesen(fall.bytes);
        EXPECT_EQ(aus.error(), fall.erwartet) << fall.bytes.size();
    }

    kit::Bytes mit_rest = satz;
    // Extra bytes after a complete record are left unread, and a part with vertices but no indices
    // or sections reads back unchanged.
    mit_rest.insert(mit_rest.end(), {1, 2, 3});  // ignored
    EXPECT_EQ(dagent::teil_lesen(mit_rest).value(), teil);
    EXPECT_EQ(dagent::teil_lesen(kit::teil_satz(Teil{teil.vertices, {}, {}})).value(), (Teil{teil.vertices, {}, {}}));
}

TEST(TeilLesen, IndizesUndSectionsMuessenPassen) {
    // Two triangles make 6 indices over 4 vertices; index 4 (20 % 4 = 0 before the change) points
    // one past the last vertex.
    Teil hinaus = teil_aus({{2, "A"}}, 4);
    hinaus.indizes[4] = 4;
    Teil ungedeckt = teil_aus({{2, "A"}}, 4);
    ungedeckt.sections = {{1, "A"}};
    Teil ohne_sections = teil_aus({{2, "A"}}, 4);
    ohne_sections.sections.clear();
    EXPECT_EQ(dagent::teil_lesen(kit::teil_satz(hinaus)).error(), "Index 4 verweist hinter Vertexanzahl 4");
    // One triangle covers 3 of the 6 indices, and no section covers 0; both are rejected just like
    // too much coverage.
    EXPECT_EQ(dagent::teil_lesen(kit::teil_satz(ungedeckt)).error(), "Sections decken 3 von 6 Indizes");
    EXPECT_EQ(dagent::teil_lesen(kit::teil_satz(ohne_sections)).error(), "Sections decken 0 von 6 Indizes");
}

// ct_material maps only the listed DA names, compared in full and case-sensitively; a lowercase
// spelling, a longer name or an empty string gives nullopt.
TEST(CtMaterial, NurGanzeNamenInGenauerSchreibung) {
    const std::pair<const char*, const char*> tafel[] = {
        {"FN2000new", "FN2000_SAM_Frame"},          {"FN2000new2", "FN2000_SAM_Launcher"},
        {"FN2000new3", "FN2000_SAM_Sniper"},        {"FN2000Glass", "FN2000_SAM_Reflex_Glass"},
        {"FN2000a", "FN2000_SAM_FCS"},              {"FN2000b", "FN2000_SAM_Scope_MK2"},
        {"GlowWhite4_SC4", "FN57_SAM_Glow_ON"},     {"FN57_SAM", "FN57_SAM"},
        {"SCX_Led_Red_T", "SCX_Led_Red_ON"},        {"KnifeNew_SC4", "Knife_SAM"},
    };
    for (const auto& [da, ct] : tafel) EXPECT_EQ(dagent::ct_material(da), ct) << da;
    EXPECT_EQ(dagent::ct_material("fn2000new"), std::nullopt);
    EXPECT_EQ(dagent::ct_material("FN2000newer"), std::nullopt);
    EXPECT_EQ(dagent::ct_material(""), std::nullopt);
}

}  // namespace

}  // namespace dagent_teil_test
