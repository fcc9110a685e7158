/*
 * Tests three lookups in packages built with kit::PaketBauer and parsed by upkg::Paket::lese.
 * material::pfad turns an object reference into a Verweis of name, class, outermost package and
 * the groups in between, and material::finde maps such a Verweis back to an export index.
 * material::kanaele reads a material export's property list and picks texture exports for its
 * diffuse, normal and specular slots. A positive reference is an export index plus 1, a negative
 * one an import, and 0 means none. The tests expect an empty result, not an error, for references
 * out of range or data that cannot be read.
 */
#include "formate/material.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "basis/text.hpp"
#include "kit/paket.hpp"
#include "kit/props.hpp"

namespace material_test {

using material::Kanaele;
using material::Verweis;

namespace {

// .value() throws if the built bytes do not parse, which fails the test.
upkg::Paket lese(const kit::Bytes& bytes) { return upkg::Paket::lese(bytes).value(); }

// An export inside the outer given by aussen_ref; the class 0 reads back as the class "Class".
kit::PaketBauer::Export aussen(std::string name, std::int64_t aussen_ref, std::int64_t klasse = 0) {
    return {.klasse = klasse, .name = std::move(name), .paket = static_cast<std::int32_t>(aussen_ref)};
}

TEST(Pfad, ImporteUndExporte) {
    auto b = kit::PaketBauer::layout_b();
    const auto esam = b.importieren("Core", "Package", "ESam_TEX");
    const auto sam = b.importieren("Core", "Package", "Sam", static_cast<std::int32_t>(esam));
    const auto mat = b.importieren("Engine", "Shader", "Mat", static_cast<std::int32_t>(sam));
    const auto oben = b.objekt("StaticMesh", "Oben", {1});
    const auto gruppe = b.exportieren(aussen("Gruppe", 0));
    const auto innen = b.exportieren(aussen("Innen", gruppe, b.klasse("Texture")));
    const auto gemischt = b.exportieren(aussen("Gemischt", sam));
    const auto kaputt = b.exportieren(aussen("Kaputt", 99));
    const auto p = lese(b.bauen());

    // The outermost outer becomes the package and the outers below it become the groups. For the
    // export under Gruppe, Gruppe itself is the package and there are no groups. An export whose
    // outer is an import follows the import chain the same way.
    EXPECT_EQ(material::pfad(p, mat), (Verweis{"Mat", "Shader", "ESam_TEX", {"Sam"}}));
    EXPECT_EQ(material::pfad(p, esam), (Verweis{"ESam_TEX", "Package", "", {}}));
    EXPECT_EQ(material::pfad(p, oben), (Verweis{"Oben", "StaticMesh", "", {}}));
    EXPECT_EQ(material::pfad(p, innen), (Verweis{"Innen", "Texture", "Gruppe", {}}));
    EXPECT_EQ(material::pfad(p, gemischt), (Verweis{"Gemischt", "Class", "ESam_TEX", {"Sam"}}));
    // Reference 0, one past the last export, one past the last import, and an export whose outer
    // 99 does not exist all give no path.
    EXPECT_EQ(material::pfad(p, 0), std::nullopt);
    EXPECT_EQ(material::pfad(p, kaputt + 1), std::nullopt);
    EXPECT_EQ(material::pfad(p, -static_cast<std::int64_t>(p.importe.size()) - 1), std::nullopt);
    EXPECT_EQ(material::pfad(p, kaputt), std::nullopt);  // its outer does not exist
}

// At most eight outers are followed. For Mat under A9..A0, A9 down to A3 become groups and the
// eighth outer, A2, becomes the package.
TEST(Pfad, HoechstensAchtAeussere) {
    auto b = kit::PaketBauer::layout_b();
    std::int64_t vorher = 0;
    for (int i = 0; i < 10; ++i) vorher = b.exportieren(aussen(text::f("A{}", i), vorher));
    const auto mat = b.exportieren(aussen("Mat", vorher));
    // An export reference is its index plus 1, so mat + 1 is Z's own reference.
    const auto zyklus = b.exportieren(aussen("Z", mat + 1));  // its own outer: ends after eight steps too
    const auto p = lese(b.bauen());

    EXPECT_EQ(material::pfad(p, mat), (Verweis{"Mat", "Class", "A2", {"A3", "A4", "A5", "A6", "A7", "A8", "A9"}}));
    EXPECT_EQ(material::pfad(p, zyklus), (Verweis{"Z", "Class", "Z", {"Z", "Z", "Z", "Z", "Z", "Z", "Z"}}));
}

// With several exports named Mat, the one whose groups match the query wins, and without a match
// the first one wins. The query's class and package decide nothing here, and names compare
// case-sensitively.
TEST(Finde, GruppenEntscheidenUnterGleichnamigen) {
    auto b = kit::PaketBauer::layout_b();
    const auto paket = b.exportieren(aussen("Oben", 0));
    const auto a = b.exportieren(aussen("A", paket));
    const auto gb = b.exportieren(aussen("B", paket));
    const auto erstes = b.exportieren(aussen("Mat", a));
    const auto zweites = b.exportieren(aussen("Mat", gb));
    b.exportieren(aussen("Einzeln", a));
    const auto p = lese(b.bauen());

    // Turns an export reference into its export index.
    const auto index = [](std::int64_t ref) { return static_cast<std::uint32_t>(ref - 1); };
    EXPECT_EQ(material::finde(p, {"Mat", "Shader", "ESam_TEX", {"B"}}), index(zweites));
    EXPECT_EQ(material::finde(p, {"Mat", "Shader", "ESam_TEX", {"A"}}), index(erstes));
    EXPECT_EQ(material::finde(p, {"Mat", "", "", {"C"}}), index(erstes));
    EXPECT_EQ(material::finde(p, {"Einzeln", "", "", {"C"}}), 5u);  // one candidate: groups not asked
    EXPECT_EQ(material::finde(p, {"mat", "", "", {"A"}}), std::nullopt);
}

// A material export whose property list the test gives, among sixteen
// texture exports (references 1 to 16).
struct Material {
    kit::Bytes bytes;
    upkg::Paket paket;
    std::uint32_t index;
};

// The exports T0..T15 take references 1 to 16, the import Fremd takes -1 and the material takes
// 17. A reference of 18 or more therefore points past the exports.
Material material_mit(const std::function<void(kit::Tags&)>& eigenschaften) {
    auto b = kit::PaketBauer::layout_b();
    for (int i = 0; i < 16; ++i) b.objekt("Texture", text::f("T{}", i), {0});
    b.importieren("Engine", "Texture", "Fremd");
    kit::Tags tags(b.namen());
    eigenschaften(tags);
    const auto ref = b.objekt("Shader", "Mat", tags.fertig());
    Material m{b.bauen(), {}, static_cast<std::uint32_t>(ref - 1)};
    m.paket = lese(m.bytes);
    return m;
}

TEST(Kanaele, ReihenfolgeDerNamen) {
    struct Fall {
        const char* was;
        std::function<void(kit::Tags&)> eigenschaften;
        Kanaele erwartet;
    };
    // Glow is taken over Texture, and SpecularMask over Specular. A reference that is 0, an import
    // or past the exports is skipped in favour of the next name. If the first property of a name
    // is not an object reference, the slot stays empty. The expected values are export indices,
    // that is references minus 1.
    const Fall faelle[] = {
        {"alle drei",
         [](kit::Tags& t) { t.objekt("Specular", 3).objekt("Normal", 2).objekt("Base", 1); },
         {0, 1, 2}},
        {"Base auf Import, Diffuse auf Export 12",
         [](kit::Tags& t) { t.objekt("Base", -1).objekt("Diffuse", 13); },
         {12, {}, {}}},
        {"Glow vor Texture", [](kit::Tags& t) { t.objekt("Texture", 5).objekt("Glow", 6); }, {5, {}, {}}},
        {"Texture zuletzt", [](kit::Tags& t) { t.objekt("Texture", 5).objekt("Diffuse", 0); }, {4, {}, {}}},
        {"SpecularMask vor Specular",
         [](kit::Tags& t) { t.objekt("Specular", 7).objekt("SpecularMask", 8); },
         {{}, {}, 7}},
        {"erstes Specular ist ein Byte", [](kit::Tags& t) { t.byte("Specular", 3).objekt("Specular", 4); }, {}},
        {"Normal auf Import", [](kit::Tags& t) { t.objekt("Normal", -1); }, {}},
        {"Verweis hinter die Exporte",
         [](kit::Tags& t) { t.objekt("Base", 99).objekt("Diffuse", 18).objekt("Glow", 9).objekt("Normal", 18); },
         {8, {}, {}}},
        {"leere Liste", [](kit::Tags&) {}, {}},
    };
    for (const auto& fall : faelle) {
        const auto m = material_mit(fall.eigenschaften);
        EXPECT_EQ(material::kanaele(m.paket, m.bytes, m.index), fall.erwartet) << fall.was;
    }
}

// The first check makes sure the material reads. Each empty result below then comes from the one
// change made: an index with no export, bytes that end one short of the export's data, or a size
// that cuts the data off.
TEST(Kanaele, UnlesbaresGibtNichts) {
    const auto m = material_mit([](kit::Tags& t) { t.objekt("Base", 1); });
    ASSERT_EQ(material::kanaele(m.paket, m.bytes, m.index).diffus, 0u);
    EXPECT_EQ(material::kanaele(m.paket, m.bytes, m.index + 1), Kanaele{});
    const auto& e = m.paket.exporte[m.index];
    // The end of the material's serialised data within the package bytes.
    const auto ende = static_cast<std::size_t>(e.serial_offset + e.serial_groesse);
    EXPECT_EQ(material::kanaele(m.paket, std::span(m.bytes).first(ende - 1), m.index), Kanaele{});
    // Data that is no property list (no "None" before its end).
    auto kaputt = m.paket;
    kaputt.exporte[m.index].serial_groesse -= 1;
    EXPECT_EQ(material::kanaele(kaputt, m.bytes, m.index), Kanaele{});
    kaputt.exporte[m.index].serial_groesse = 0;
    EXPECT_EQ(material::kanaele(kaputt, m.bytes, m.index), Kanaele{});
}

}  // namespace

}  // namespace material_test
