#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/kopf.hpp"
#include "kit/umgebung.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_zerlegen_test {

namespace {

using samkopf::Zerlegt;
using V3 = vektor::V3;
using Dreieck = std::array<V3, 3>;

struct Gelesen : kit::KopfGelesen {
    kit::KopfPaket kp;

    explicit Gelesen(kit::KopfPaket k) : kit::KopfGelesen(kit::lies(k.daten, k.paket)), kp(std::move(k)) {}
    std::vector<Zerlegt> zerlegen(const samkopf::Vorgabe* vorgabe = nullptr) const {
        return samkopf::brille_zerlegen(abschnitte, kp.paket.importe, mesh.materialien, render, vorgabe);
    }
};

std::vector<std::uint32_t> zahlen(const std::vector<Zerlegt>& teile) {
    std::vector<std::uint32_t> z;
    for (const auto& t : teile) z.push_back(t.brillenzahl);
    return z;
}

// A flat unit triangle at height z from (x, 0).
Dreieck flach(float x, float z) { return {V3{x, 0, z}, V3{x + 1, 0, z}, V3{x, 1, z}}; }

// Two triangles sharing the edge (0,0)-(1,0) at height z: the first lies
// flat, the second leaves the edge towards (0.5, neigung_y, z + neigung_z).
std::pair<Dreieck, Dreieck> geknickt(float z, float neigung_y, float neigung_z) {
    return {Dreieck{V3{0, 0, z}, V3{1, 0, z}, V3{0, 1, z}},
            Dreieck{V3{0, 0, z}, V3{1, 0, z}, V3{0.5f, neigung_y, z + neigung_z}}};
}

// Seeds, growth and blocking, one rigid section each unless said.
TEST(BrilleZerlegen, SaatWachstumUndSperre) {
    struct Fall {
        const char* name;
        std::vector<kit::LoserAbschnitt> abschnitte;
        std::vector<std::uint32_t> brillenzahl;
    };
    // A triangle at height z beside the flat one at 79, sharing its edge
    // (1,0)-(0,1), its third corner out at (1,1).
    const auto nachbar = [](float z_hoch, float z_tief) {
        return Dreieck{V3{1, 0, z_hoch}, V3{0, 1, z_hoch}, V3{1, 1, z_tief}};
    };
    const std::vector<Fall> faelle{
        {"lowest corner exactly 78.5: no seed", {{"BrillePlastic", {flach(0, 78.5f)}}}, {0}},
        {"above 78.5: a seed", {{"BrillePlastic", {flach(0, 78.51f)}}}, {1}},
        {"a neighbour reaching exactly 62 grows in",
         {{"BrillePlastic", {flach(0, 79), nachbar(79, 62)}}}, {2}},
        {"not in a section without a rigid word", {{"SamHaut", {flach(0, 79)}}}, {0}},
        {"eye, radio and hair are no goggles here",
         {{"SamEye", {flach(0, 79)}},
          {"SamRadio", {flach(3, 79)}},
          {"SamHair", {flach(6, 79)}},
          {"Binoculars", {flach(9, 79)}},
          {"Equipment", {flach(12, 79)}}},
         {0, 0, 0, 1, 1}},
        {"growth stays in its section",
         {{"BrillePlastic", {flach(0, 79)}}, {"BrilleGear", {nachbar(79, 70)}}}, {1, 0}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Gelesen g(kit::lose_dreiecke(f.abschnitte));
        EXPECT_EQ(zahlen(g.zerlegen()), f.brillenzahl);
    }
}

// A high triangle reached only through one that dips below 62 stays rest;
// the dipping one meets the seed at a right angle, so the seed stays goggles.
TEST(BrilleZerlegen, EinTiefesDreieckSperrt) {
    const Dreieck saat = flach(0, 79);
    const Dreieck tief{V3{1, 0, 79}, V3{0, 1, 79}, V3{0.5f, 0.5f, 61.9f}};  // hangs straight down
    const Dreieck dahinter{V3{0, 1, 79}, V3{0.5f, 0.5f, 61.9f}, V3{0, 1, 70}};
    const Dreieck hoch{V3{0, 1, 79}, V3{0, 1, 70}, V3{-1, 1, 79}};  // behind, wholly above 62
    const Gelesen g(kit::lose_dreiecke({{"BrillePlastic", {saat, tief, dahinter, hoch}}}));
    const auto teile = g.zerlegen();
    ASSERT_EQ(teile.size(), 1u);
    EXPECT_EQ(teile[0].brillenzahl, 1u);
    EXPECT_EQ(teile[0].restdreiecke.size(), 3u);
    EXPECT_EQ(teile[0].brillenpunkte, (std::vector<std::uint16_t>{0, 1, 2}));
}

// Goggle triangles against a rest neighbour in another section (split
// copies at the same places): flat ones go back, steep ones stay, and a move
// opens the next edge for the next round.
TEST(BrilleZerlegen, Lochschutz) {
    struct Fall {
        const char* name;
        std::vector<kit::LoserAbschnitt> abschnitte;
        std::vector<std::uint32_t> brillenzahl;
        std::vector<std::size_t> restzahl;
    };
    const auto [flach_a, flach_b] = geknickt(79, -1, 0);   // the rest continues the plane
    const auto [steil_a, steil_b] = geknickt(79, 0, -1);   // the rest hangs down
    const auto [flacher_a, flacher_b] = geknickt(79, -1, -1.15f);  // 49.0 degrees
    const auto [steiler_a, steiler_b] = geknickt(79, -1, -1.25f);  // 51.3 degrees
    // Two goggle triangles in a row and a flat rest beyond the second.
    const Dreieck kette1{V3{0, 2, 79}, V3{1, 2, 79}, V3{0, 1, 79}};
    const Dreieck kette2{V3{1, 2, 79}, V3{0, 1, 79}, V3{1, 1, 79}};
    const Dreieck kette_rest{V3{0, 1, 79}, V3{1, 1, 79}, V3{0.5f, 0, 79}};
    const std::vector<Fall> faelle{
        {"flat neighbour", {{"BrillePlastic", {flach_a}}, {"SamHaut", {flach_b}}}, {0, 0}, {1, 1}},
        {"right angle", {{"BrillePlastic", {steil_a}}, {"SamHaut", {steil_b}}}, {1, 0}, {0, 1}},
        {"49 degrees", {{"BrillePlastic", {flacher_a}}, {"SamHaut", {flacher_b}}}, {0, 0}, {1, 1}},
        {"51.3 degrees", {{"BrillePlastic", {steiler_a}}, {"SamHaut", {steiler_b}}}, {1, 0}, {0, 1}},
        {"a move opens the next edge",
         {{"BrillePlastic", {kette1, kette2}}, {"SamHaut", {kette_rest}}}, {0, 0}, {2, 1}},
        {"no rest at all", {{"BrillePlastic", {kette1, kette2}}}, {2}, {0}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Gelesen g(kit::lose_dreiecke(f.abschnitte));
        const auto teile = g.zerlegen();
        EXPECT_EQ(zahlen(teile), f.brillenzahl);
        std::vector<std::size_t> rest;
        for (const auto& t : teile) {
            rest.push_back(t.restdreiecke.size());
            EXPECT_EQ(t.brillenpunkte.empty(), t.brillenzahl == 0);
        }
        EXPECT_EQ(rest, f.restzahl);
    }
}

TEST(BrilleZerlegen, ProbeZeilen) {
    const kit::Umgebung probe("BRILLEPROBE", "1");
    const auto [a, b] = geknickt(79, -1, 0);
    const Gelesen g(kit::lose_dreiecke({{"BrillePlastic", {a}}, {"SamHaut", {b, flach(5, 79)}}}));
    testing::internal::CaptureStderr();
    g.zerlegen();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "    Lochschutz: 1 Dreiecke bleiben stehen, danach 0 Lochkanten              offen (davon 0 hinten, y "
              "340282346638528859811704183484516925440.0..-340282346638528859811704183484516925440.0)\n");

    const std::unordered_set<std::uint16_t> brille{0, 1, 2, 3}, rest{5};
    const samkopf::Vorgabe vorgabe{brille, rest};
    testing::internal::CaptureStderr();
    g.zerlegen(&vorgabe);
    const std::string zeilen = testing::internal::GetCapturedStderr();
    EXPECT_NE(zeilen.find("      uebertragen: 4 Brillenpunkte, 1 Restpunkte, 4 unbestimmt                      "
                          "(Vorgabe 4 / 1)\n"),
              std::string::npos)
        << zeilen;
}

// Carried-over labels: a vertex in both sets is goggles, a triangle with a
// goggle and a rest corner passes nothing on, an unreached vertex keeps its
// triangles in the rest.
TEST(BrilleZerlegen, Uebertragen) {
    // Section 0: triangles 0 (0,1,2), 1 (3,4,5), 2 (6,7,8), 3 (9,10,11), all
    // loose; labels are given per vertex.
    const Gelesen g(kit::lose_dreiecke({{"SamHaut", {flach(0, 10), flach(3, 10), flach(6, 10), flach(9, 10)}}}));
    const std::unordered_set<std::uint16_t> brille{0, 3, 6};
    const std::unordered_set<std::uint16_t> rest{0, 1, 2, 7};
    const samkopf::Vorgabe vorgabe{brille, rest};
    const auto teile = g.zerlegen(&vorgabe);
    ASSERT_EQ(teile.size(), 1u);
    // 0: vertex 0 is goggles (both sets), 1 and 2 rest: a mixed triangle.
    // 1: 3 goggles spreads to 4 and 5. 2: 6 goggles, 7 rest: mixed, 8 stays
    // undecided. 3: nothing labelled: rest.
    EXPECT_EQ(teile[0].brillendreiecke, (std::vector<samkopf::Dreieck16>{{3, 4, 5}}));
    EXPECT_EQ(teile[0].restdreiecke.size(), 3u);
}

// A strip index past the render vertices drops its triangle: it would be
// read past the list, and a dropped triangle must not count as goggles.
TEST(BrilleZerlegen, IndexHinterDenVertices) {
    Gelesen g(kit::lose_dreiecke({{"BrillePlastic", {flach(0, 79), flach(3, 79)}}}));
    g.render.indizes.back() = 200;
    const auto teile = g.zerlegen();
    EXPECT_EQ(teile[0].brillenzahl, 1u);
    EXPECT_TRUE(teile[0].restdreiecke.empty());
}

// The package driver's questions on the kit heads.
TEST(BrilleDaPasst, KitKoepfeUndGrenzen) {
    const auto sitzend = kit::kopf_paket(kit::KopfArt::da_brille);
    EXPECT_TRUE(samkopf::brille_da_passt(sitzend.daten, sitzend.paket));
    const auto normal = kit::kopf_paket();
    EXPECT_FALSE(samkopf::brille_da_passt(normal.daten, normal.paket));
    const std::vector<std::uint8_t> kaputt(normal.daten.begin(), normal.daten.begin() + 40);
    EXPECT_FALSE(samkopf::brille_da_passt(kaputt, normal.paket));

    const auto lose = [](int gehaeuse, int linsen) {
        std::vector<Dreieck> g, l;
        for (int i = 0; i < gehaeuse; ++i) g.push_back(flach(3.0f * static_cast<float>(i), 79));
        for (int i = 0; i < linsen; ++i) l.push_back(flach(3.0f * static_cast<float>(i), 80));
        return kit::lose_dreiecke({{"BrillePlastic", g}, {"LinseGlow", l}});
    };
    for (const auto& [gehaeuse, linsen, passt] :
         std::vector<std::tuple<int, int, bool>>{{50, 10, true}, {49, 40, false}, {80, 9, false}}) {
        SCOPED_TRACE(testing::Message() << gehaeuse << " + " << linsen);
        const auto k = lose(gehaeuse, linsen);
        EXPECT_EQ(samkopf::brille_da_passt(k.daten, k.paket), passt);
    }
}

TEST(BrilleZerlegen, KitKopfMitSitzenderBrille) {
    const Gelesen g(kit::kopf_paket(kit::KopfArt::da_brille));
    const auto teile = g.zerlegen();
    // Skin, eyes, housing, strap, lenses. The strap's clip goes back to the
    // rest: a housing-material triangle continues it in its plane.
    EXPECT_EQ(zahlen(teile), (std::vector<std::uint32_t>{0, 0, 72, 60, 24}));
    EXPECT_EQ(teile[2].restdreiecke.size(), 4u);
    EXPECT_EQ(teile[3].restdreiecke.size(), 1u);
    EXPECT_TRUE(teile[4].leuchtend);
    EXPECT_FALSE(teile[3].leuchtend);

    const auto p = samkopf::brille_punkte(g.abschnitte, g.kp.daten, g.kp.paket);
    EXPECT_TRUE(std::ranges::is_sorted(p.brille));
    EXPECT_TRUE(std::ranges::adjacent_find(p.rest) == p.rest.end());
    std::vector<std::uint16_t> alle;
    for (const auto& t : teile) {
        EXPECT_EQ(t.brillenzahl, t.brillendreiecke.size());
        alle.insert(alle.end(), t.brillenpunkte.begin(), t.brillenpunkte.end());
    }
    std::ranges::sort(alle);
    EXPECT_EQ(p.brille, alle);
    EXPECT_EQ(p.brille.size() + p.rest.size(), g.render.vertices.size());

    const auto leer = samkopf::brille_punkte(g.abschnitte, std::vector<std::uint8_t>(10), g.kp.paket);
    EXPECT_TRUE(leer.brille.empty() && leer.rest.empty());
}

}  // namespace

}  // namespace samkopf_zerlegen_test
