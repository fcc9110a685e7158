#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "basis/text.hpp"
#include "formate/staticmesh.hpp"
#include "kit/bytes.hpp"
#include "kit/kopf.hpp"
#include "kit/umgebung.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_dabrille_test {

namespace {

using samkopf::DaGoogle;
using samkopf::Dreieck16;
using V3 = vektor::V3;

// A triangle turned to start at its smallest corner: the weaver may start a
// triangle at any corner, keeping its winding.
Dreieck16 gedreht(Dreieck16 d) {
    std::rotate(d.begin(), std::min_element(d.begin(), d.end()), d.end());
    return d;
}

DaGoogle google() { return *samkopf::da_google_vorbereiten(kit::google_sc4()); }

using kit::lies;

// The sets of the mesh before its rebuild, as the package driver keeps them.
struct Sets {
    std::unordered_set<std::uint16_t> brille, rest;
};
Sets sets(const kit::KopfPaket& kp) {
    const auto g = lies(kp.daten, kp.paket);
    const auto p = samkopf::brille_punkte(g.abschnitte, kp.daten, kp.paket);
    return {{p.brille.begin(), p.brille.end()}, {p.rest.begin(), p.rest.end()}};
}

using Ergebnis = samkopf::Ergebnis<std::pair<std::vector<std::uint8_t>, std::string>>;

Ergebnis einsetzen(const kit::KopfPaket& kp, const DaGoogle& g, const std::optional<std::array<float, 4>>& insel,
                   const Sets& s) {
    const auto gelesen = lies(kp.daten, kp.paket);
    return samkopf::brille_da_einsetzen(kp.daten, kp.paket, g, gelesen.abschnitte, insel, s.brille, s.rest);
}

// ---- Preparation ----

TEST(DaGoogleVorbereiten, LageUvUndBasis) {
    dagent::Teil t;
    staticmesh::Vertex v;
    v.position = {1, 2, 3};
    v.u = 0.5f;
    v.v = 1.5f / 2048.0f;  // a half step rounds away from zero
    v.tangente = staticmesh::packe({1, 0, 0});
    v.binormale = staticmesh::packe({0, 1, 0});
    v.normale = staticmesh::packe({0, 0, 1});
    t.vertices = {v, v, v};
    t.vertices[1].u = 32.0f;  // past 65535 / 2048
    t.vertices[1].v = -1.0f;
    t.vertices[2].tangente = 0x00808080;  // no direction: divided by 1e-9, not by 0
    t.indizes = {0, 1, 2, 2, 1, 0};
    t.sections = {{1, "SC4_Goggles"}, {1, "SC4_GOGGLESLIGHT"}};
    const auto g = samkopf::da_google_vorbereiten(t);
    ASSERT_TRUE(g.has_value()) << g.error();

    // 0.986 (R (1, 2, 3)) + t, worked by hand.
    EXPECT_NEAR(g->punkte[0][0], -1.11515f, 2e-5f);
    EXPECT_NEAR(g->punkte[0][1], -3.69060f, 2e-5f);
    EXPECT_NEAR(g->punkte[0][2], 79.94725f, 2e-5f);
    EXPECT_EQ(g->uv[0], (std::array<std::uint16_t, 2>{1024, 2}));
    EXPECT_EQ(g->uv[1], (std::array<std::uint16_t, 2>{65535, 0}));
    // R's columns, made unit; the third negated.
    const auto& b = g->basis[0];
    EXPECT_NEAR(b[0], -0.99993f, 1e-4f);
    EXPECT_NEAR(b[1], 0.00764f, 1e-4f);
    EXPECT_NEAR(b[4], -0.97107f, 1e-4f);
    EXPECT_NEAR(b[8], -0.97107f, 1e-4f);
    EXPECT_EQ(g->basis[2][0], 0.0f);
    EXPECT_EQ(g->haupt, (std::vector<Dreieck16>{{0, 1, 2}}));
    EXPECT_EQ(g->leuchte, (std::vector<Dreieck16>{{2, 1, 0}}));
}

TEST(DaGoogleVorbereiten, Ablehnungen) {
    struct Fall {
        const char* name;
        std::vector<std::uint16_t> indizes;
        std::vector<std::pair<std::uint32_t, std::string>> sections;
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {"no light section", {0, 1, 2}, {{1, "SC4_Goggles"}}, "google_SC4: Haupt- oder Gluehteil fehlt"},
        {"only light sections", {0, 1, 2}, {{1, "SC4_Light"}}, "google_SC4: Haupt- oder Gluehteil fehlt"},
        {"more triangles than indices",
         {0, 1, 2},
         {{1, "a"}, {1, "light"}},
         "google_SC4: die Abschnitte nennen 2 Dreiecke, die Indexliste haelt 1"},
        {"an index past the vertices",
         {0, 1, 2, 0, 1, 3},
         {{1, "a"}, {1, "light"}},
         "google_SC4: Dreieck 1 nennt Vertex 3 von 3"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        dagent::Teil t;
        t.vertices.resize(3);
        t.indizes = f.indizes;
        t.sections = f.sections;
        EXPECT_EQ(samkopf::da_google_vorbereiten(t).error(), f.fehler);
    }
}

// ---- Fitting on the kit head ----

// The head after its rebuild gets the Double Agent goggles: the object reads
// back, its strips give the woven triangles, the old goggles are gone, the
// new vertices carry sound skin weights and UVs inside the plan's island.
TEST(BrilleDaEinsetzen, KitKopfNachDemUmbau) {
    const auto kp = kit::kopf_paket(kit::KopfArt::da_brille);
    const Sets s = sets(kp);
    const auto plaene = samkopf::brille_plan(kp.bytes).value();
    const auto insel = plaene.at(0).insel;
    const auto gebaut = samkopf::baue(kp.daten, kp.paket, 0, 0, 0, nullptr, 0, nullptr);
    ASSERT_TRUE(gebaut.has_value()) << gebaut.error();
    const auto& daten = gebaut->first;
    const auto vorher = lies(daten, kp.paket);
    const auto alt = samkopf::brille_zerlegen(vorher.abschnitte, kp.paket.importe, vorher.mesh.materialien, vorher.render);

    const DaGoogle g = google();
    const auto r = samkopf::brille_da_einsetzen(daten, kp.paket, g, vorher.abschnitte, insel, s.brille, s.rest);
    ASSERT_TRUE(r.has_value()) << r.error();
    const auto& [neu, zeile] = *r;
    const std::size_t n_alt = vorher.render.vertices.size();
    const std::size_t n = g.punkte.size();
    EXPECT_EQ(zeile.substr(0, 86),
              text::f("DA-Brille in BrillePlastic + LinseGlow (72 + 24 alte Dreiecke ersetzt), Vertices {} -> {}", n_alt,
                      n_alt + n)
                  .substr(0, 86));
    EXPECT_NE(zeile.find("Riemenpunkte aus der Haut"), std::string::npos);

    // Section records are found by the mesh's own face counts, which the
    // fitting leaves alone: they are read again where they were.
    kit::KopfGelesen nachher;
    nachher.mesh = skelett::lese_mit_namen(neu, kp.paket.namen).value();
    nachher.render = skelett::finde_render(neu, nachher.mesh).value();
    for (const auto& a : vorher.abschnitte) nachher.abschnitte.push_back(*skelett::Abschnitt::lese(neu, a.pos, a.material));
    // Everything in front of the render part stays, but for the section
    // records.
    EXPECT_EQ(nachher.render.vertices.size(), n_alt + n);
    EXPECT_TRUE(std::equal(vorher.render.vertices.begin(), vorher.render.vertices.end(), nachher.render.vertices.begin()));
    std::vector<std::uint8_t> kopf_vorher(daten.begin(), daten.begin() + vorher.render.start);
    std::vector<std::uint8_t> kopf_nachher(neu.begin(), neu.begin() + vorher.render.start);
    for (const auto& a : vorher.abschnitte) {
        for (std::uint32_t p = a.pos - 14; p < a.pos + 2; ++p) kopf_vorher[p] = kopf_nachher[p] = 0;
        if (a.pos_bandlaenge) kopf_vorher[a.pos_bandlaenge] = kopf_nachher[a.pos_bandlaenge] = 0;
        if (a.pos_bandlaenge) kopf_vorher[a.pos_bandlaenge + 1] = kopf_nachher[a.pos_bandlaenge + 1] = 0;
    }
    EXPECT_EQ(kopf_vorher, kopf_nachher);

    // Strips decode to exactly the rest plus the new part, in sections whose
    // records fit their triangles; no old goggle triangle is left.
    std::set<Dreieck16> alte_brille;
    for (const auto& z : alt) {
        for (const auto& d : z.brillendreiecke) alte_brille.insert(gedreht(d));
    }
    std::uint32_t flaeche = 0;
    std::size_t neue_dreiecke = 0;
    for (std::size_t i = 0; i < nachher.abschnitte.size(); ++i) {
        const auto& a = nachher.abschnitte[i];
        const auto d = samkopf::abschnitt_dreiecke(a, nachher.render);
        EXPECT_EQ(d.size(), a.flaechenzahl);
        EXPECT_EQ(a.erste_flaeche, flaeche);
        flaeche += a.flaechenzahl;
        std::multiset<Dreieck16> erwartet;
        for (const auto& t : alt[i].restdreiecke) erwartet.insert(gedreht(t));
        for (const auto& roh : d) {
            const Dreieck16 t = gedreht(roh);
            EXPECT_FALSE(alte_brille.contains(t));
            for (std::uint16_t e : t) {
                EXPECT_GE(e, a.tiefster_vertex);
                EXPECT_LE(e, a.hoechster_vertex);
            }
            if (t[0] >= n_alt) {
                ++neue_dreiecke;
                continue;
            }
            EXPECT_EQ(erwartet.count(t), 1u);
        }
    }
    EXPECT_EQ(neue_dreiecke, g.haupt.size() + g.leuchte.size());

    // New vertices: weights sum to 255, bones within the palette of the
    // section they are drawn in (housing and lenses both have two entries),
    // finite, housing UVs inside the island.
    const auto& [u0, u1, v0, v1] = insel.value();
    std::vector<std::uint8_t> glueht(n, 0);
    for (const auto& d : g.leuchte) {
        for (auto e : d) glueht[e] = 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto& v = nachher.render.vertices[n_alt + i];
        EXPECT_EQ(v.gewichte[0] + v.gewichte[1] + v.gewichte[2] + v.gewichte[3], 255);
        for (int k = 0; k < 4; ++k) EXPECT_LT(v.knochen[k], 2);
        for (float c : v.position) EXPECT_TRUE(std::isfinite(c));
        if (glueht[i]) continue;
        EXPECT_GE(v.u, u0 * 2048.0f);
        EXPECT_LE(v.u, u1 * 2048.0f);
        EXPECT_GE(v.v, v0 * 2048.0f);
        EXPECT_LE(v.v, v1 * 2048.0f);
    }
}

// On the head as built (no rebuild stage in between): the report line and
// the same bits on every build.
TEST(BrilleDaEinsetzen, BerichtUndGleicheBits) {
    const auto kp = kit::kopf_paket(kit::KopfArt::da_brille);
    const auto r = einsetzen(kp, google(), samkopf::brille_plan(kp.bytes).value().at(0).insel, sets(kp));
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->second,
              "DA-Brille in BrillePlastic + LinseGlow (72 + 24 alte Dreiecke ersetzt), Vertices 310 -> 391, Band 626 -> "
              "487, 40 Riemenpunkte aus der Haut");
    EXPECT_EQ(kit::fingerabdruck(r->first), 0x5ca488cab227f7a7ull) << std::hex << kit::fingerabdruck(r->first);
}

// ---- Seat and UVs on a small mesh ----
//
// Old housing triangle (vertices 0-2) and old lens triangle (3-5) high up,
// far from the part; one head triangle (6-8), flat at height `kopf_z`,
// facing up. The part: a lens triangle (0-2, also its main triangle) round
// (50, 1, 80), and loose vertices from 3 on, each without neighbours, so
// their pushes are not smoothed.
kit::KopfPaket kleiner_kopf(float kopf_z = 70) {
    using Dreieck = std::array<V3, 3>;
    const Dreieck gehaeuse{V3{100, 0, 79}, V3{101, 0, 79}, V3{100, 1, 79}};
    const Dreieck linse{V3{103, 0, 79}, V3{104, 0, 79}, V3{103, 1, 79}};
    const Dreieck kopf{V3{-100, -100, kopf_z}, V3{100, -100, kopf_z}, V3{0, 100, kopf_z}};
    return kit::lose_dreiecke({{"BrillePlastic", {gehaeuse}},
                               {"LinseGlow", {linse}, {{{{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}}}}},
                               {"SamHaut", {kopf}}});
}
const Sets kKleineSets{{0, 1, 2, 3, 4, 5}, {6, 7, 8}};

DaGoogle kleines_teil(const std::vector<V3>& lose, std::array<std::uint16_t, 2> lose_uv = {0, 0}) {
    DaGoogle g;
    g.punkte = {{47, 0, 80}, {53, 0, 80}, {50, 3, 80}};
    g.uv = {{100, 200}, {300, 200}, {100, 400}};
    for (const auto& p : lose) {
        g.punkte.push_back(p);
        g.uv.push_back(lose_uv);
    }
    g.basis.assign(g.punkte.size(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    g.haupt = {{0, 1, 2}};
    g.leuchte = {{0, 1, 2}};
    return g;
}

// The new vertices as written.
std::vector<skelett::RenderVertex> neue(const Ergebnis& r, const upkg::Paket& paket, std::size_t alt = 9) {
    EXPECT_TRUE(r.has_value()) << r.error();
    if (!r) return {};
    const auto mesh = skelett::lese_mit_namen(r->first, paket.namen).value();
    const auto render = skelett::finde_render(r->first, mesh).value();
    return {render.vertices.begin() + static_cast<std::ptrdiff_t>(alt), render.vertices.end()};
}

TEST(BrilleDaEinsetzen, Riemensitz) {
    struct Fall {
        const char* name;
        std::optional<std::string> sitz;
        float kopf_z;
        V3 vorher;
        float z_nachher;
    };
    const std::vector<Fall> faelle{
        {"2.0 outside moves in by at most 1.0", {}, 70, {0, 0, 72}, 71},
        {"2.0 inside moves out by at most 1.5", {}, 70, {0, 0, 68}, 69.5f},
        {"4.0 inside ends 0.6 inside", {}, 70, {0, 0, 66}, 69.4f},
        {"exactly 6.0 from the lens centre is seated", {}, 70, {50, 1, 74}, 73},
        {"5.99 from the lens centre stays", {}, 70, {50, 1, 74.01f}, 74.01f},
        {"no head triangle above 55", {}, 50, {0, 0, 72}, 72},
        {"clearance 0.1", {}, 70, {0, 0, 70.5f}, 70.1f},
        {"BRILLE_SITZ abc", "abc", 70, {0, 0, 70.5f}, 70.1f},
        {"BRILLE_SITZ nan", "nan", 70, {0, 0, 70.5f}, 70.1f},
        {"BRILLE_SITZ -0.2", "-0.2", 70, {0, 0, 70.5f}, 69.8f},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const kit::Umgebung sitz("BRILLE_SITZ", f.sitz);
        const auto kp = kleiner_kopf(f.kopf_z);
        const auto v = neue(einsetzen(kp, kleines_teil({f.vorher}), std::nullopt, kKleineSets), kp.paket);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[3].position[0], f.vorher[0]);
        EXPECT_EQ(v[3].position[1], f.vorher[1]);
        EXPECT_NEAR(v[3].position[2], f.z_nachher, 2e-5f);
    }
}

TEST(BrilleDaEinsetzen, UvsUndHaut) {
    const auto kp = kleiner_kopf();
    // Lens: the new box u 100..300, v 200..400 onto the old one, u 512..1024,
    // v 1024..1536. Main part: the loose vertices' box onto the island.
    const auto mit_insel = neue(einsetzen(kp, kleines_teil({{0, 0, 90}, {0, 1, 90}}, {1000, 2000}),
                                          std::array{0.5f, 0.75f, 0.25f, 0.5f}, kKleineSets),
                                kp.paket);
    ASSERT_EQ(mit_insel.size(), 5u);
    EXPECT_EQ((std::array{mit_insel[0].u, mit_insel[0].v}), (std::array<std::uint16_t, 2>{512, 1024}));
    EXPECT_EQ((std::array{mit_insel[1].u, mit_insel[1].v}), (std::array<std::uint16_t, 2>{1024, 1024}));
    EXPECT_EQ((std::array{mit_insel[2].u, mit_insel[2].v}), (std::array<std::uint16_t, 2>{512, 1536}));
    // A flat main box maps to the island's middle.
    EXPECT_EQ((std::array{mit_insel[3].u, mit_insel[3].v}), (std::array<std::uint16_t, 2>{1280, 768}));
    // Skin from the nearest old vertex: lens vertices from the old lens,
    // the others from the old housing.
    const auto alt = lies(kp.daten, kp.paket).render.vertices;
    EXPECT_EQ(mit_insel[0].gewichte, alt[3].gewichte);
    EXPECT_EQ(mit_insel[3].gewichte, alt[0].gewichte);
    EXPECT_EQ(mit_insel[3].knochen, alt[0].knochen);
    // The basis: the third vector to the first further word, the first to
    // the second, the second to the normal word, each 128 - 127 c.
    EXPECT_EQ(mit_insel[3].tangente & 0xFFFFFF, 0x808001u);
    EXPECT_EQ(mit_insel[3].bitangente & 0xFFFFFF, 0x018080u);
    EXPECT_EQ(mit_insel[3].normale & 0xFFFFFF, 0x800180u);

    const auto ohne_insel =
        neue(einsetzen(kp, kleines_teil({{0, 0, 90}}, {1000, 2000}), std::nullopt, kKleineSets), kp.paket);
    EXPECT_EQ((std::array{ohne_insel[3].u, ohne_insel[3].v}), (std::array<std::uint16_t, 2>{1000, 2000}));

    auto ein_u = kleines_teil({});
    for (auto& uv : ein_u.uv) uv[0] = 100;
    const auto mitte = neue(einsetzen(kp, ein_u, std::nullopt, kKleineSets), kp.paket);
    for (const auto& v : mitte) EXPECT_EQ(v.u, 768);
}

TEST(BrilleDaEinsetzen, Ablehnungen) {
    const auto kp = kleiner_kopf();
    const auto da = kit::kopf_paket(kit::KopfArt::da_brille);
    const auto g = lies(da.daten, da.paket);
    // Every goggle section's vertex counted as goggles: the strap keeps no
    // rest triangle and is neither housing nor lens.
    Sets alles_brille;
    for (std::size_t i = 0; i < g.render.vertices.size(); ++i) {
        auto& ziel = i >= g.abschnitte[2].tiefster_vertex ? alles_brille.brille : alles_brille.rest;
        ziel.insert(static_cast<std::uint16_t>(i));
    }
    const auto gross = kit::lose_dreiecke(
        {{"BrillePlastic", {{V3{100, 0, 79}, V3{101, 0, 79}, V3{100, 1, 79}}}},
         {"LinseGlow", {{V3{103, 0, 79}, V3{104, 0, 79}, V3{103, 1, 79}}}}},
        [](kit::SkelettBau& b) { b.vertices.resize(64000, b.vertices.back()); });
    auto gross_teil = google();
    gross_teil.punkte.resize(1600, gross_teil.punkte.back());
    gross_teil.uv.resize(1600);
    gross_teil.basis.resize(1600);

    struct Fall {
        const char* name;
        Ergebnis ergebnis;
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {"no goggle lens", einsetzen(kp, kleines_teil({}), std::nullopt, {{0, 1, 2}, {6, 7, 8}}),
         "kein Leuchtabschnitt mit Brillendreiecken"},
        {"no goggle housing", einsetzen(kp, kleines_teil({}), std::nullopt, {{3, 4, 5}, {6, 7, 8}}),
         "kein Gehaeuseabschnitt mit Brillendreiecken"},
        {"a section left empty", einsetzen(da, google(), std::nullopt, alles_brille),
         "Abschnitt 3 (BrilleGear) bliebe leer"},
        {"64,000 + 1,600 vertices", einsetzen(gross, gross_teil, std::nullopt, {{0, 1, 2, 3, 4, 5}, {}}),
         "65600 Rendervertices sprengen den u16-Index"},
        {"no sections",
         samkopf::brille_da_einsetzen(kp.daten, kp.paket, kleines_teil({}), {}, std::nullopt, kKleineSets.brille,
                                      kKleineSets.rest),
         "keine Abschnitte gefunden"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.ergebnis.has_value());
        EXPECT_EQ(f.ergebnis.error(), f.fehler);
        // Only a strip overflow lets the driver try a smaller budget.
        EXPECT_EQ(f.ergebnis.error().find("sprengt"), std::string::npos);
    }
    const std::vector<std::uint8_t> kaputt(kp.daten.begin(), kp.daten.begin() + 20);
    const auto r = samkopf::brille_da_einsetzen(kaputt, kp.paket, kleines_teil({}), lies(kp.daten, kp.paket).abschnitte,
                                                std::nullopt, kKleineSets.brille, kKleineSets.rest);
    EXPECT_EQ(r.error().substr(0, 9), "Skelett: ");
}

// The housing part goes to the record on the plan's material, though the
// strap carries more goggle triangles; without a plan material, or with one
// no goggle record has, to the record with the most. Each goggle section
// keeps one rest triangle far below, so neither is left empty.
TEST(BrilleDaEinsetzen, GehaeuseNachDemPlan) {
    const auto flach = [](float x, float z) { return std::array<V3, 3>{V3{x, 0, z}, V3{x + 1, 0, z}, V3{x, 1, z}}; };
    const auto kp = kit::lose_dreiecke({{"BrillePlastic", {flach(100, 79), flach(100, 0)}},
                                        {"LinseGlow", {flach(103, 79)}},
                                        {"BrilleGear", {flach(106, 79), flach(108, 79), flach(106, 0)}},
                                        {"SamHaut", {{V3{-100, -100, 70}, V3{100, -100, 70}, V3{0, 100, 70}}}}});
    const Sets s{{0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {3, 4, 5, 15, 16, 17, 18, 19, 20}};
    const auto gelesen = lies(kp.daten, kp.paket);
    struct Fall {
        std::string_view material;
        std::string zeile;
    };
    const std::vector<Fall> faelle{
        {"BrillePlastic", "DA-Brille in BrillePlastic + LinseGlow (1 + 1 alte Dreiecke ersetzt)"},
        {"brilleplastic", "DA-Brille in BrillePlastic + LinseGlow (1 + 1 alte Dreiecke ersetzt)"},
        {"", "DA-Brille in BrilleGear + LinseGlow (2 + 1 alte Dreiecke ersetzt)"},
        {"LinseGlow", "DA-Brille in BrilleGear + LinseGlow (2 + 1 alte Dreiecke ersetzt)"},
        {"Fremd", "DA-Brille in BrilleGear + LinseGlow (2 + 1 alte Dreiecke ersetzt)"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.material);
        const auto r = samkopf::brille_da_einsetzen(kp.daten, kp.paket, kleines_teil({}), gelesen.abschnitte,
                                                    std::nullopt, s.brille, s.rest, f.material);
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(r->second.substr(0, f.zeile.size()), f.zeile);
    }
}

// The strip past 16-bit positions is the one error on which the driver tries
// a smaller budget. The rest: two sections of loose triangles, low under the
// head, each woven at three indices and five more for every further one; the
// housing and the lens get the part's one triangle each, three indices.
TEST(BrilleDaEinsetzen, BandSprengtDenU16Index) {
    const auto lose = [](float y) {
        std::vector<std::array<V3, 3>> d(6554);
        for (std::size_t i = 0; i < d.size(); ++i) {
            const auto x = static_cast<float>(i);
            d[i] = {V3{x, y, 0}, V3{x + 0.5f, y, 0}, V3{x, y + 0.5f, 0}};
        }
        return d;
    };
    const auto kp = kit::lose_dreiecke({{"BrillePlastic", {{V3{100, 0, 79}, V3{101, 0, 79}, V3{100, 1, 79}}}},
                                        {"LinseGlow", {{V3{103, 0, 79}, V3{104, 0, 79}, V3{103, 1, 79}}}},
                                        {"SamHaut", lose(0)},
                                        {"SamEye", lose(1)}});
    const auto r = einsetzen(kp, kleines_teil({}), std::nullopt, {{0, 1, 2, 3, 4, 5}, {}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), text::f("Band mit {} Indizes sprengt den u16-Index", 3 + 3 + 2 * (3 + 5 * 6553)));
}

TEST(BrilleDaEinsetzen, ProbeZeilen) {
    const kit::Umgebung probe("BRILLEPROBE", "ja");
    const auto kp = kleiner_kopf();
    testing::internal::CaptureStderr();
    const auto r = einsetzen(kp, kleines_teil({{0, 0, 72}, {0, 0, 68}, {0, 0, 71}}), std::nullopt, kKleineSets);
    const std::string zeilen = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.has_value()) << r.error();
    const std::string uebertragen =
        "      uebertragen: 6 Brillenpunkte, 3 Restpunkte, 0 unbestimmt                      (Vorgabe 6 / 3)\n";
    EXPECT_EQ(zeilen,
              uebertragen + uebertragen + uebertragen +
                  "    Lochschutz: 0 Dreiecke bleiben stehen, danach 0 Lochkanten              offen (davon 0 hinten, y "
                  "340282346638528859811704183484516925440.0..-340282346638528859811704183484516925440.0)\n"
                  "    [ 0] BrillePlastic            Brille     1 D, bleibt     0 D  <== angefasst\n"
                  "    [ 1] LinseGlow                Brille     1 D, bleibt     0 D  <== angefasst\n"
                  "    [ 2] SamHaut                  Brille     0 D, bleibt     1 D\n"
                  // Distances 2, -2 and 1; seated at 1, -0.5 and 0.1.
                  "    Riemensitz vorher : tiefster -2.00, Median 1.00, hoechster 2.00, 1 von 3 im Kopf\n"
                  "    Riemensitz nachher: tiefster -0.50, Median 0.10, hoechster 1.00, 1 von 3 im Kopf\n");
}

}  // namespace

}  // namespace samkopf_dabrille_test
