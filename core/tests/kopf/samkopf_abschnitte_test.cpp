/*
 * Checks how goggle sections in a head mesh are recognised. Section names are classified as rigid
 * or on top. Material references are turned into import names. brille_ab picks the section where
 * the goggles begin, over kit heads whose import names or vertices are changed. hat_brille must
 * agree with whether brille_ab finds a cut. It must also fail when the data cannot be read as a
 * mesh with matching sections.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "kit/kopf.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_abschnitte_test {

namespace {

TEST(Brillenabschnitte, Namen) {
    struct Fall {
        const char* name;
        bool starr, oben;
    };
    const Fall faelle[] = {
        {"BrilleGLOW", true, true},   // any case
        {"SamHair", true, true},      // hair sits on top
        {"Binocular", true, true},    {"RadioPack", true, true},  {"Equipment", true, true},
        {"BrillePlastic", true, true}, {"gear", true, true},
        {"SamEye", true, false},      // eyes are rigid, not on top
        {"GlowEYEs", true, false},    // an eye word outweighs the glow
        {"SamHaut", false, false},    {"", false, false},
    };
    for (const auto& f : faelle) {
        // Both predicates take the bare name, and the empty name is neither rigid nor on top.
        EXPECT_EQ(samkopf::ist_starr(f.name), f.starr) << f.name;
        EXPECT_EQ(samkopf::liegt_oben(f.name), f.oben) << f.name;
    }
}

TEST(Brillenabschnitte, MaterialName) {
    const std::vector<upkg::ImportEintrag> importe{{"Engine", "Shader", "Haut"}, {"Engine", "Shader", "Brille"}};
    // A negative reference m names import -m-1: -2 gives importe[1], "Brille", and -1 gives
    // importe[0]. Zero or positive references, -3 past the two imports, and the int64 minimum all
    // give an empty name.
    const std::vector<std::int64_t> materialien{-2, -1, 1, 0, -3, std::numeric_limits<std::int64_t>::min()};
    const std::string erwartet[] = {"Brille", "Haut", "", "", "", ""};  // export, nothing, import 2, far out
    for (std::uint16_t m = 0; m < materialien.size(); ++m) {
        EXPECT_EQ(samkopf::material_name(importe, materialien, m), erwartet[m]) << m;
    }
    // A material index past the end of the list also yields an empty name.
    EXPECT_EQ(samkopf::material_name(importe, materialien, 6), "");
}

// A built kit head with its parsed parts. render stays empty when no render part is found.
struct Kopf {
    upkg::Paket paket;
    kit::Bytes daten;
    skelett::SkeletalMesh mesh;
    skelett::Renderteil render;
    std::vector<skelett::Abschnitt> abschnitte;
};

// aendern edits the builder before the package is written, so the parsed mesh already shows the
// change.
Kopf kopf(kit::KopfArt art, const std::function<void(kit::SkelettBau&)>& aendern = {}) {
    auto kp = kit::kopf_paket(art, aendern);
    Kopf k{std::move(kp.paket), std::move(kp.daten), {}, {}, {}};
    k.mesh = *skelett::lese_mit_namen(k.daten, k.paket.namen);
    if (auto r = skelett::finde_render(k.daten, k.mesh)) k.render = std::move(*r);
    k.abschnitte = skelett::finde_abschnitte(k.daten, k.mesh);
    return k;
}

// Every goggle section starts at the vertex behind its predecessor.
void hebe_linsen(kit::SkelettBau& b, float z) {
    // From the last section's lowest vertex to the end lie the lens vertices. All of them get the
    // same z, which sets their mean z. The cases expect no cut at exactly 62 and a cut at 62.01.
    const std::uint16_t von = b.abschnitte.back().tiefster_vertex;
    for (std::size_t i = von; i < b.vertices.size(); ++i) b.vertices[i].position[2] = z;
}

TEST(Brillenabschnitte, Schnitt) {
    using kit::KopfArt;
    struct Fall {
        const char* name;
        KopfArt art;
        std::uint8_t modus;
        std::map<std::string, std::string> umbenannt;  // import names changed before the search
        std::function<void(kit::SkelettBau&)> aendern;
        // The index of the first goggle section brille_ab should return, or nullopt when it must
        // find none.
        std::optional<std::uint32_t> k;
    };
    const Fall faelle[] = {
        {"Gehaeuse, Riemen, Linsen", KopfArt::normal, 0, {}, {}, 2},
        {"Modus 1 ohne Visage", KopfArt::normal, 1, {}, {}, 2},
        {"Modus 2 schneidet bei 0", KopfArt::normal, 2, {}, {}, 0},
        {"Gross geschrieben", KopfArt::normal, 0, {{"BrilleGear", "BRILLEGEAR"}}, {}, 2},
        {"Linsen als Auge beenden den Lauf", KopfArt::normal, 0, {{"LinseGlow", "LinseEye"}}, {}, std::nullopt},
        {"Haar sitzt oben", KopfArt::normal, 0, {{"BrillePlastic", "SamHair"}}, {}, 2},
        {"Mittel z genau 62", KopfArt::normal, 0, {}, [](auto& b) { hebe_linsen(b, 62.0f); }, std::nullopt},
        {"Mittel z knapp ueber 62", KopfArt::normal, 0, {}, [](auto& b) { hebe_linsen(b, 62.01f); }, 2},
        {"letzter Abschnitt endet vor dem letzten Vertex", KopfArt::normal, 2, {},
         [](auto& b) { b.abschnitte.back().hoechster_vertex--; }, std::nullopt},
        {"Visage haelt in Modus 0 an", KopfArt::visage, 0, {}, {}, 4},
        {"Visage gehoert in Modus 1 dazu", KopfArt::visage, 1, {}, {}, 2},
        {"visage klein geschrieben nicht", KopfArt::visage, 1, {{"SamVisage", "Samvisage"}}, {}, 4},
        {"nur Visage ohne Brille", KopfArt::normal, 1,
         {{"BrillePlastic", "Stirn"}, {"BrilleGear", "RiemenVisage"}, {"LinseGlow", "LinseVisage"}}, {}, std::nullopt},
        {"Brille ueber der Haelfte", KopfArt::brille_ueber_haelfte, 0, {}, {}, std::nullopt},
        {"Brille ueber der Haelfte, Modus 1", KopfArt::brille_ueber_haelfte, 1, {}, {}, std::nullopt},
        {"Brille ueber der Haelfte, Modus 2", KopfArt::brille_ueber_haelfte, 2, {}, {}, 0},
        {"Gehaeuse als Export", KopfArt::export_material, 0, {}, {}, 3},
    };
    for (const auto& f : faelle) {
        auto k = kopf(f.art, f.aendern);
        // Renaming happens after building, so the object bytes stay the same while the name lookup
        // sees the new import names.
        for (auto& i : k.paket.importe) {
            if (const auto it = f.umbenannt.find(i.objekt_name); it != f.umbenannt.end()) i.objekt_name = it->second;
        }
        EXPECT_EQ(samkopf::brille_ab(k.paket.importe, k.mesh.materialien, k.render.vertices, k.abschnitte, f.modus),
                  f.k)
            << f.name;
        // hat_brille reads the raw data itself, so it must reach the same verdict from the renamed
        // package.
        EXPECT_EQ(samkopf::hat_brille(k.daten, k.paket, f.modus), f.k.has_value()) << f.name;
    }
}

TEST(Brillenabschnitte, HatBrilleOhneLesbaresNetz) {
    const auto k = kopf(kit::KopfArt::normal);
    EXPECT_TRUE(samkopf::hat_brille(k.daten, k.paket, 0));
    // Cut short, no render part found, or a material without its section.
    EXPECT_FALSE(samkopf::hat_brille(std::span(k.daten).first(k.daten.size() / 2), k.paket, 0));
    // Moving raw point 0 away from render vertex 0 keeps the render part from being found.
    const auto ohne_render = kopf(kit::KopfArt::normal, [](auto& b) { b.punkte[0] = {99, 99, 99}; });
    EXPECT_FALSE(samkopf::hat_brille(ohne_render.daten, ohne_render.paket, 0));
    // An extra material with no section behind it makes the section count fall short.
    const auto mehr_materialien = kopf(kit::KopfArt::normal, [](auto& b) { b.materialien.push_back(-1); });
    EXPECT_FALSE(samkopf::hat_brille(mehr_materialien.daten, mehr_materialien.paket, 2));
    // With no sections at all, brille_ab finds no cut even in mode 2.
    EXPECT_FALSE(samkopf::brille_ab(k.paket.importe, k.mesh.materialien, k.render.vertices, {}, 2));
}

}  // namespace

}  // namespace samkopf_abschnitte_test
