#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "basis/text.hpp"
#include "formate/objio.hpp"
#include "formate/skelett.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/bytes.hpp"
#include "kit/kopf.hpp"
#include "kit/sam.hpp"
#include "kit/umgebung.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_baue_test {

namespace {

using samkopf::Dreieck16;
using kit::KopfArt;

struct Gelesen {
    skelett::SkeletalMesh mesh;
    skelett::Renderteil render;
    std::vector<skelett::Abschnitt> abschnitte;
};

Gelesen lies(std::span<const std::uint8_t> daten, const upkg::Paket& paket) {
    Gelesen g;
    auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    EXPECT_TRUE(mesh.has_value());
    if (!mesh) return g;
    g.mesh = std::move(*mesh);
    auto render = skelett::finde_render(daten, g.mesh);
    EXPECT_TRUE(render.has_value());
    if (render) g.render = std::move(*render);
    g.abschnitte = skelett::finde_abschnitte(daten, g.mesh);
    EXPECT_EQ(g.abschnitte.size(), g.mesh.materialien.size());
    return g;
}

// A section's triangles as the game draws them, each rotated to start at its
// smallest index, sorted: equal for the same triangles in the same windings.
std::vector<Dreieck16> dreiecke(const Gelesen& g, const skelett::Abschnitt& a) {
    std::vector<Dreieck16> aus;
    const auto& l = g.render.indizes;
    for (std::size_t i = a.erster_index; i + 2 < l.size() && aus.size() < a.flaechenzahl; ++i) {
        const auto x = l[i], y = l[i + 1], z = l[i + 2];
        if (x == y || y == z || x == z) continue;
        Dreieck16 d = (i - a.erster_index) % 2 == 0 ? Dreieck16{x, y, z} : Dreieck16{x, z, y};
        std::rotate(d.begin(), std::min_element(d.begin(), d.end()), d.end());
        aus.push_back(d);
    }
    std::sort(aus.begin(), aus.end());
    return aus;
}

TEST(Baue, SchneidetSchweisstUndSchreibtZurueck) {
    struct Fall {
        const char* name;
        KopfArt art;
        std::uint8_t modus;
        std::uint32_t k;
        std::uint64_t digest;  // the same bits on every build
        bool geschoben;        // the goggles pushed out in front of the visage skin
        bool schichten;        // layer separation ran and held the optics
    };
    const Fall faelle[] = {
        {"Brille", KopfArt::normal, 0, 2, 12996819774439570797ull, false, false},
        {"Brille, Modus 1", KopfArt::normal, 1, 2, 12996819774439570797ull, false, false},
        {"ganzes Netz", KopfArt::normal, 2, 0, 6870934322015163600ull, false, true},
        {"mit Visage", KopfArt::visage, 1, 2, 15841570940398135815ull, true, true},
    };
    for (const auto& f : faelle) {
        const auto kp = kit::kopf_paket(f.art);
        const auto alt = lies(kp.daten, kp.paket);
        const auto r = samkopf::baue(kp.daten, kp.paket, 0, f.modus, 0, nullptr, 0, nullptr);
        ASSERT_TRUE(r.has_value()) << f.name << ": " << r.error();
        const auto& [neu_daten, bericht] = *r;
        const auto neu = lies(neu_daten, kp.paket);

        // Everything before the first rebuilt section's record stays.
        const auto& schnitt = alt.abschnitte[f.k];
        ASSERT_GE(neu_daten.size(), schnitt.pos - 14);
        EXPECT_TRUE(std::equal(kp.daten.begin(), kp.daten.begin() + schnitt.pos - 14, neu_daten.begin())) << f.name;
        EXPECT_TRUE(std::equal(alt.abschnitte.begin(), alt.abschnitte.begin() + f.k, neu.abschnitte.begin()));
        EXPECT_TRUE(std::equal(alt.render.indizes.begin(), alt.render.indizes.begin() + schnitt.erster_index,
                               neu.render.indizes.begin()));
        // Without relief and figure, and with nothing to bevel, every corner
        // comes back as the render vertex it was made from, moved at most
        // onto the point it was welded to, near the nose back in y by the
        // snout pull-back, round the third lens's axis (x 0, z 74.5) onto
        // the median radius of its collar (0.72), or out in front of the
        // skin, and every section draws the same triangles.
        ASSERT_EQ(neu.render.vertices.size(), alt.render.vertices.size());
        std::size_t anders = 0, geschweisst = 0, zurueck = 0, normalen = 0, kragen = 0;
        std::vector<std::array<std::int32_t, 3>> zurueck_punkte;  // a lens rim point has two vertices
        for (std::size_t i = 0; i < alt.render.vertices.size(); ++i) {
            auto v = neu.render.vertices[i];
            const auto& w = alt.render.vertices[i];
            const auto& p = v.position;
            const auto& q = w.position;
            if (p[0] == q[0] && p[2] == q[2] && p[1] < q[1] && p[1] >= q[1] - 0.55f) {
                ++zurueck;
                zurueck_punkte.push_back(brille::Punktschluessel::von(q).k);
            } else if (p != q && std::fabs(p[1] - q[1]) < 1e-5f && std::fabs(std::hypot(p[0], p[2] - 74.5f) - 0.72f) < 1e-4f) {
                ++kragen;
            } else if (!f.geschoben) {
                geschweisst += p != q;
                anders += brille::Punktschluessel::von(p) != brille::Punktschluessel::von(q);
            }
            v.position = w.position;
            normalen += v.normale != w.normale;
            v.normale = w.normale;
            anders += v != w;
        }
        EXPECT_EQ(anders, 0u) << f.name;
        EXPECT_LE(geschweisst, 2u) << f.name;  // the strap's seam
        EXPECT_EQ(kragen, 5u) << f.name;       // six points, one on the median
        // The two tubed lenses' tube, dome and bevel lines first; their
        // outlines are round already, so they do not move. Then the corners
        // on the optics, which alone take new normals. Where the skin is
        // rebuilt, the layer separation holds the optics' points: both
        // tubes' 65 wall points and both lenses' centre and rim of 12.
        ASSERT_EQ(bericht.zeilen.size(), f.schichten ? 10u : 9u) << f.name;
        if (f.schichten) {
            EXPECT_EQ(bericht.zeilen[8], "Schichtentrennung: 156 Optikpunkte festgehalten");
        }
        EXPECT_TRUE(bericht.zeilen[1].ends_with(" 0 Scheibenpunkte rundgezogen")) << bericht.zeilen[1];
        std::size_t gesetzt = 0;
        ASSERT_EQ(std::sscanf(bericht.zeilen[6].c_str(), "%zu Optiknormalen analytisch gesetzt", &gesetzt), 1);
        EXPECT_GT(normalen, 0u) << f.name;
        EXPECT_LE(normalen, gesetzt) << f.name;
        if (!f.geschoben) {
            std::ranges::sort(zurueck_punkte);
            const auto punkte = std::unique(zurueck_punkte.begin(), zurueck_punkte.end()) - zurueck_punkte.begin();
            EXPECT_EQ(bericht.zeilen[7], text::f("Schnauze: {} Punkte zurueckgenommen", punkte)) << f.name;
        }
        EXPECT_TRUE(bericht.zeilen.back().starts_with("Fasen: 0 Gruppen, 0 Fasenkanten,")) << bericht.zeilen.back();
        EXPECT_GT(zurueck, 0u) << f.name;  // the lenses' inner rims and the sliver
        std::uint32_t flaechen = 0;
        for (std::size_t s = f.k; s < alt.abschnitte.size(); ++s) {
            const auto& a = alt.abschnitte[s];
            const auto& b = neu.abschnitte[s];
            EXPECT_EQ(dreiecke(neu, b), dreiecke(alt, a)) << f.name << " Abschnitt " << s;
            EXPECT_EQ(b.erste_flaeche, a.erste_flaeche);
            EXPECT_EQ(b.flaechenzahl, a.flaechenzahl);
            EXPECT_EQ(b.tiefster_vertex, a.tiefster_vertex);
            EXPECT_EQ(b.hoechster_vertex, a.hoechster_vertex);
            EXPECT_LE(static_cast<std::size_t>(b.erster_index) + b.bandlaenge + 2, neu.render.indizes.size());
            flaechen += a.flaechenzahl;
        }
        EXPECT_TRUE(samkopf::hat_brille(neu_daten, kp.paket, f.modus)) << f.name;

        EXPECT_EQ(bericht.sections, alt.abschnitte.size());
        EXPECT_EQ(bericht.erster_umbau, f.k);
        EXPECT_EQ(bericht.dreiecke_vorher, flaechen);
        EXPECT_EQ(bericht.dreiecke_nachher, flaechen);
        EXPECT_EQ(bericht.rendervertices_vorher, alt.render.vertices.size());
        EXPECT_EQ(bericht.rendervertices_nachher, neu.render.vertices.size());
        EXPECT_EQ(bericht.bandindizes_vorher, alt.render.indizes.size());
        EXPECT_EQ(bericht.bandindizes_nachher, neu.render.indizes.size());
        EXPECT_EQ(bericht.bytes_vorher, kp.daten.size());
        EXPECT_EQ(bericht.bytes_nachher, neu_daten.size());
        EXPECT_TRUE(bericht.bandpruefung);
        EXPECT_EQ(kit::fingerabdruck(neu_daten), f.digest) << f.name;
    }
}

TEST(Baue, Schweissnaht) {
    const auto kp = kit::kopf_paket();
    const auto u = samkopf::schneiden(kp.daten, kp.paket, 0);
    ASSERT_TRUE(u.has_value()) << u.error();
    const auto& netz = u->netz;
    const std::uint32_t schnitt = u->schnitt.vertex;
    const auto n = static_cast<std::uint32_t>(u->render().vertices.size());
    ASSERT_EQ(netz.ecken.size(), n - schnitt);
    ASSERT_EQ(u->quellen.size(), netz.ecken.size());
    EXPECT_EQ(u->quellen.front(), u->render().vertices[schnitt]);
    // The strap's ring closes on itself: at its first and last columns two
    // corners share a point but not their texture coordinate. The lens rims
    // come again in the housing, as the bevels' inner edges (2 x 12) and the
    // third lens's collar (4), on the lenses' points. Nothing else welds; the
    // sliver's first two corners straddle a grid boundary.
    const std::uint32_t riemen = u->abschnitte()[3].tiefster_vertex - schnitt;
    for (std::uint32_t reihe = 0; reihe < 2; ++reihe) {
        const auto& a = netz.ecken[riemen + reihe * 13];
        const auto& b = netz.ecken[riemen + reihe * 13 + 12];
        EXPECT_EQ(a.punkt, b.punkt);
        EXPECT_EQ(a.u, 0.0f);
        EXPECT_EQ(b.u, 1.0f);
    }
    EXPECT_EQ(netz.punkte.size(), netz.ecken.size() - 2 - 28);
    const auto& s0 = netz.ecken[n - 3 - schnitt];
    const auto& s1 = netz.ecken[n - 2 - schnitt];
    EXPECT_NE(s0.punkt, s1.punkt);
    EXPECT_LT(vektor::laenge(vektor::minus(netz.punkte[s1.punkt], netz.punkte[s0.punkt])), 1.0f / 512.0f);
    // Restart joins give no triangles; every corner is in range.
    std::uint32_t flaechen = 0;
    for (std::size_t s = 2; s < u->abschnitte().size(); ++s) flaechen += u->abschnitte()[s].flaechenzahl;
    EXPECT_EQ(netz.dreiecke.size(), flaechen);
    for (const auto& d : netz.dreiecke) {
        for (auto e : d.ecken) EXPECT_LT(e, netz.ecken.size());
    }
    EXPECT_EQ(u->mass.size(), 0u);  // the target edge lengths are baue's
    EXPECT_EQ(samkopf::kantenmass(netz).size(), netz.punkte.size());
}

TEST(Baue, Kantenmass) {
    // p1
    // |  \      an isosceles right triangle of legs 2, and p3 on no edge
    // p0--p2
    brille::Netz netz;
    netz.punkte = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {5, 5, 5}};
    for (std::uint32_t p = 0; p < 4; ++p) netz.ecken.push_back({p, 0, 0});
    netz.dreiecke.push_back({{0, 2, 1}, 0});
    // Medians 2, 2.83 (upper), 2.83, then twice half own plus half the
    // neighbours' mean.
    const auto m = samkopf::kantenmass(netz);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_NEAR(m[0], 2.5178f, 1e-4f);
    EXPECT_NEAR(m[1], 2.5695f, 1e-4f);
    EXPECT_NEAR(m[2], 2.5695f, 1e-4f);
    EXPECT_EQ(m[3], 0.0f);
}

TEST(Baue, Ablehnungen) {
    const auto normal = kit::kopf_paket();
    const auto mesh = lies(normal.daten, normal.paket);
    const std::uint32_t linsen = mesh.abschnitte[4].erster_index;
    const auto n = mesh.render.vertices.size();
    const auto schnitt = mesh.abschnitte[2].tiefster_vertex;
    const auto mit = [&](std::function<void(kit::SkelettBau&)> f, KopfArt art = KopfArt::normal) {
        return kit::kopf_paket(art, std::move(f));
    };
    struct Fall {
        const char* name;
        kit::KopfPaket kopf;
        std::uint8_t modus;
        std::string fehler;
    };
    const Fall faelle[] = {
        {"kein Renderteil", mit([](auto& b) { b.punkte[0] = {99, 99, 99}; }), 0, "kein Renderteil"},
        {"Material ohne Abschnitt", mit([](auto& b) { b.materialien.push_back(-1); }), 0,
         "nur 5 von 6 Abschnitten gefunden"},
        {"Brille zu gross", mit({}, KopfArt::brille_ueber_haelfte), 0, "kein Brillenabschnitt am Schluss"},
        {"Bandindex vor dem Schnitt", mit([&](auto& b) { b.indizes[linsen] = 0; }), 0,
         text::f("Abschnitt LinseGlow: Bandindex {} nennt Rendervertex 0 ausserhalb von {} bis {}", linsen, schnitt,
                 n - 1)},
        {"Bandindex hinter dem letzten Vertex", mit([&](auto& b) { b.indizes[linsen + 1] = 300; }), 0,
         text::f("Abschnitt LinseGlow: Bandindex {} nennt Rendervertex 300 ausserhalb von {} bis {}", linsen,
                 schnitt, n - 1)},
    };
    for (const auto& f : faelle) {
        const auto r = samkopf::baue(f.kopf.daten, f.kopf.paket, 0, f.modus, 0, nullptr, 0, nullptr);
        ASSERT_FALSE(r.has_value()) << f.name;
        EXPECT_EQ(r.error(), f.fehler) << f.name;
    }
    const auto kurz = samkopf::baue(std::span(normal.daten).first(60), normal.paket, 0, 0, 0, nullptr, 0, nullptr);
    ASSERT_FALSE(kurz.has_value());
    EXPECT_TRUE(kurz.error().starts_with("Skelett: ")) << kurz.error();
}

TEST(Baue, Zurueckschreiben) {
    const auto kp = kit::kopf_paket();
    const auto schreibe = [&](std::uint8_t modus, const std::function<void(samkopf::Umbau&)>& aendern) {
        auto u = samkopf::schneiden(kp.daten, kp.paket, modus);
        EXPECT_TRUE(u.has_value());
        aendern(*u);
        return samkopf::zurueckschreiben(kp.daten, kp.paket, *u, 0);
    };

    // A section that lost every triangle.
    const auto leer = schreibe(0, [](samkopf::Umbau& u) {
        std::erase_if(u.netz.dreiecke, [](const brille::Dreieck& d) { return d.material == 3; });
    });
    ASSERT_FALSE(leer.has_value());
    EXPECT_EQ(leer.error(), "Abschnitt BrilleGear bleibt leer");

    // Corners that no triangle uses still become render vertices: up to the
    // last 16-bit index.
    const auto auffuellen = [](std::uint32_t bis) {
        return [bis](samkopf::Umbau& u) {
            while (u.schnitt.vertex + u.netz.ecken.size() < bis) {
                u.netz.ecken.push_back(u.netz.ecken.back());
                u.quellen.push_back(u.quellen.back());
            }
        };
    };
    const auto voll = schreibe(0, auffuellen(65535));
    ASSERT_TRUE(voll.has_value()) << voll.error();
    EXPECT_EQ(lies(*voll, kp.paket).render.vertices.size(), 65535u);
    const auto zu_voll = schreibe(0, auffuellen(65536));
    ASSERT_FALSE(zu_voll.has_value());
    EXPECT_EQ(zu_voll.error(), "65536 Rendervertices sprengen den u16-Index");

    // Every rebuilt section's triangles replaced by triangles on corners of
    // their own: one in each section but the first, and in the first k
    // alone and q pairs sharing an edge. A section's strip starts with 3
    // indices, every further piece costs 5 and an extension 1, so the list
    // holds the indices before the cut, 3 for each other section and
    // 5 (k + q) - 2 + q; k and q are chosen to make `zahl` of them.
    const auto band_von = [](std::uint32_t zahl) {
        return [zahl](samkopf::Umbau& u) {
            auto& netz = u.netz;
            std::vector<std::uint16_t> materialien;
            for (std::size_t s = u.schnitt.abschnitt; s < u.abschnitte().size(); ++s) {
                materialien.push_back(u.abschnitte()[s].material);
            }
            const auto sonst = static_cast<std::uint32_t>(u.schnitt.index + 3 * (materialien.size() - 1) - 2);
            const std::uint32_t q = (zahl - sonst) % 5, k = (zahl - sonst - 6 * q) / 5;
            const auto ecke = [&] {
                netz.ecken.push_back(netz.ecken.back());
                u.quellen.push_back(u.quellen.back());
                return static_cast<std::uint32_t>(netz.ecken.size() - 1);
            };
            netz.dreiecke.clear();
            for (std::uint32_t i = 0; i < k; ++i) {
                const auto a = ecke(), b = ecke(), c = ecke();
                netz.dreiecke.push_back({{a, b, c}, materialien[0]});
            }
            for (std::uint32_t i = 0; i < q; ++i) {
                const auto a = ecke(), b = ecke(), c = ecke(), d = ecke();
                netz.dreiecke.push_back({{a, b, c}, materialien[0]});
                netz.dreiecke.push_back({{c, b, d}, materialien[0]});
            }
            for (std::size_t s = 1; s < materialien.size(); ++s) {
                const auto a = ecke(), b = ecke(), c = ecke();
                netz.dreiecke.push_back({{a, b, c}, materialien[s]});
            }
        };
    };
    {
        // The costs hold whichever triangle seeds a piece: one seed
        // candidate keeps the thirteen thousand seeds quick.
        const kit::Umgebung saat("WEBESAAT", "1");
        const auto band_voll = schreibe(0, band_von(65535));
        ASSERT_TRUE(band_voll.has_value()) << band_voll.error();
        // The sections' face counts changed: only the render part reads back.
        const auto mesh = skelett::lese_mit_namen(*band_voll, kp.paket.namen);
        ASSERT_TRUE(mesh.has_value());
        EXPECT_EQ(skelett::finde_render(*band_voll, *mesh)->indizes.size(), 65535u);
        const auto band_zu_voll = schreibe(0, band_von(65536));
        ASSERT_FALSE(band_zu_voll.has_value());
        EXPECT_EQ(band_zu_voll.error(), "Band mit 65536 Indizes sprengt den u16-Index (weniger Runden waehlen)");
    }

    // A render part that does not lie in the data is an error, not a
    // skipped write.
    const auto daneben = schreibe(0, [&](samkopf::Umbau& u) {
        auto e = *u.eingang;
        e.render.ende = static_cast<std::uint32_t>(kp.daten.size() + 1);
        u.eingang = std::make_shared<const samkopf::Eingang>(std::move(e));
    });
    ASSERT_FALSE(daneben.has_value());
    EXPECT_EQ(daneben.error(), "Renderteil liegt nicht in den Objektdaten und ist nicht zu ersetzen");

    // Cut at 0 and render vertex 0 moved without the figure: the raw point
    // of wedge 0 follows, so the render part is found again.
    const auto bewegt = schreibe(2, [](samkopf::Umbau& u) { u.netz.punkte[u.netz.ecken[0].punkt][2] += 1.0f; });
    ASSERT_TRUE(bewegt.has_value()) << bewegt.error();
    const auto g = lies(*bewegt, kp.paket);
    ASSERT_FALSE(g.render.vertices.empty());
    EXPECT_EQ(g.render.vertices[0].position[2], lies(kp.daten, kp.paket).render.vertices[0].position[2] + 1.0f);
    EXPECT_EQ(g.mesh.punkte[g.mesh.wedges[0].punkt], g.render.vertices[0].position);
}

// The render part of a rebuilt object, read alone: the bevel adds faces to
// sections, which the section finder, counting the raw faces, no longer
// matches. Its counts, indices, positions and weights checked.
std::optional<skelett::Renderteil> gelesener_render(std::span<const std::uint8_t> daten, const upkg::Paket& paket,
                                                    const samkopf::Bericht& bericht) {
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    if (!mesh) return std::nullopt;
    auto render = skelett::finde_render(daten, *mesh);
    if (!render) return std::nullopt;
    EXPECT_EQ(render->vertices.size(), bericht.rendervertices_nachher);
    for (const auto i : render->indizes) EXPECT_LT(i, render->vertices.size());
    for (const auto& v : render->vertices) {
        for (const float c : v.position) EXPECT_TRUE(std::isfinite(c));
        EXPECT_EQ(v.gewichte[0] + v.gewichte[1] + v.gewichte[2] + v.gewichte[3], 255);
    }
    return render;
}

TEST(Baue, MitReliefUndAllenStufen) {
    // The relief head through every stage built so far, in each goggle mode,
    // with one relief source and one tube template for the three rebuilds:
    // the normal map is decoded once. Mode 0 rebuilds the goggles only, so no skin takes relief.
    const auto kp = kit::kopf_paket(KopfArt::relief);
    const auto kp_abschnitte = lies(kp.daten, kp.paket).abschnitte;
    kit::SamTexBauer tex;
    tex.normalkarte("SamHaut", 64);
    const auto tex_bytes = tex.bauen();
    const auto tex_paket = *upkg::Paket::lese(tex_bytes);
    auto relief = samkopf::Relief::neu(tex_paket, tex_bytes, 1.75f);
    // The tube template from the synthetic goggle model.
    const auto vorlage = rohre::Vorlage::lesen(*objio::lese_obj(kit::brillen_obj(kit::brillenmodell())));
    ASSERT_TRUE(vorlage.has_value()) << vorlage.error();
    const kit::Umgebung breite("FASENBREITE", std::nullopt);
    const kit::Umgebung knick("FASENKNICK", std::nullopt);
    struct Fall {
        std::uint8_t modus;
        std::vector<std::string> zeilen;  // up to the first blank
        std::uint32_t draussen;           // strap vertices 9.8 or more from the head's centre
        std::uint64_t digest;
    };
    // The optic normals' line starts with its count; with the skin rebuilt
    // (mode 2) the layer separation holds the optics' points.
    const std::vector<std::string> relief_zeilen = {
        "Rohr",    "Kuppel",  "Rohr",    "Kuppel",  "Stirnfase:", "Stirnfase:", "182",
        "Relief:", "Relief:", "Relief:", "Relief:", "Relief:",    "Relief:",    "Relief:",
        "Schnauze:", "Schichtentrennung:", "Fasen:"};
    const Fall faelle[] = {
        // The buckle's 24 vertices are out there from the start; without skin
        // in the rebuild the strap ring stays 0.3 behind it.
        {0, {"Rohr", "Kuppel", "Rohr", "Kuppel", "Stirnfase:", "Stirnfase:", "176", "Schnauze:", "Fasen:"}, 24,
         6431389038972172419ull},
        {1, {"Rohr", "Kuppel", "Rohr", "Kuppel", "Stirnfase:", "Stirnfase:", "176", "Schnauze:", "Fasen:"}, 24,
         6431389038972172419ull},
        {2, relief_zeilen, 40, 15479450673926050707ull},
    };
    for (const auto& f : faelle) {
        const auto r = samkopf::baue(kp.daten, kp.paket, 0, f.modus, 0, &relief, 0, &*vorlage);
        ASSERT_TRUE(r.has_value()) << int{f.modus} << ": " << r.error();
        const auto& [daten, bericht] = *r;
        EXPECT_EQ(bericht.rohre, 288u) << int{f.modus};  // both tubes rebuilt from the template
        std::vector<std::string> woerter;
        for (const auto& z : bericht.zeilen) woerter.push_back(z.substr(0, z.find(' ')));
        EXPECT_EQ(woerter, f.zeilen) << int{f.modus};
        for (const auto& z : bericht.zeilen) {
            if (z.starts_with("Fasen:")) {
                EXPECT_NE(z.find("(aufgerissen 0)"), std::string::npos) << z;
            }
        }
        const auto render = gelesener_render(daten, kp.paket, bericht);
        ASSERT_TRUE(render.has_value());
        // In mode 2 the strap, 0.3 behind the skin, comes out in front of it,
        // but for its stretch within 4.5 of a lens, which pushes nothing, and
        // where it crosses the skin's gap at the back of the head.
        const auto& riemen = kp_abschnitte[3];
        std::uint32_t draussen = 0;
        for (std::uint32_t i = riemen.tiefster_vertex; i <= riemen.hoechster_vertex; ++i) {
            const auto& p = render->vertices[i].position;
            draussen += std::hypot(p[0], p[1], p[2] - 68.0f) > 9.8f;
        }
        EXPECT_EQ(draussen, f.draussen) << int{f.modus};
        EXPECT_EQ(kit::fingerabdruck(daten), f.digest) << int{f.modus};
    }
    EXPECT_EQ(relief.karten.size(), 1u);
}

// The probes after the refinement, the figure, the relief, the layer
// separation, its guard and the tube template, the horn probe's line for
// each tube and then the bevel probe's for each bevel, among the stages'
// own lines in goggle mode 2: the optics' measurement finds two tubes and
// two bevels, the optic normals are set, the relief takes the snout back,
// the layer separation holds the optics' points, the bevel bevels the
// edges.
TEST(Baue, ProbenZwischenDenStufen) {
    const auto kp = kit::kopf_paket();
    const kit::Umgebung breite("FASENBREITE", std::nullopt), knick("FASENKNICK", std::nullopt);
    const kit::Umgebung horn("HORNPROBE", "1"), fase("FASENPROBE", "1");
    const auto r = samkopf::baue(kp.daten, kp.paket, 0, 2, 0, nullptr, 0, nullptr);
    ASSERT_TRUE(r.has_value()) << r.error();
    // The probe lines up to their colon, the others' first word after a
    // leading count.
    std::vector<std::string> anfaenge;
    for (const auto& z : r->second.zeilen) {
        if (z.starts_with("Hornprobe ") || z.starts_with("Fasenprobe ")) {
            anfaenge.push_back(z.substr(0, z.find(':')));
            continue;
        }
        const std::size_t a = std::isdigit(static_cast<unsigned char>(z[0])) ? z.find(' ') + 1 : 0;
        anfaenge.push_back(z.substr(a, z.find(' ', a) - a));
    }
    std::vector<std::string> erwartet{"Rohr", "Kuppel", "Rohr", "Kuppel", "Stirnfase:", "Stirnfase:"};
    const auto proben = [&](std::string_view marke) {
        for (const char* art : {"Hornprobe", "Fasenprobe"}) {
            for (int i = 0; i < 2; ++i) erwartet.push_back(text::f("{} {} {}", art, marke, i));
        }
    };
    proben("nach Nachschlag");
    erwartet.push_back("Optiknormalen");
    proben("nach Figur");
    erwartet.push_back("Schnauze:");
    proben("nach Relief");
    erwartet.push_back("Schichtentrennung:");
    for (const char* marke : {"nach Schichten", "nach Trennschutz", "vor dem Schreiben"}) proben(marke);
    erwartet.push_back("Fasen:");
    EXPECT_EQ(anfaenge, erwartet);
}

// The kit head refined under a budget in each goggle mode (adaptive rounds
// in mode 2) and given the figure: written, checked, and the same bits on
// every build.
TEST(Baue, MitRundenUndFigur) {
    struct Fall {
        std::uint8_t modus;
        std::uint64_t digest;
    };
    // Mode 1 cuts the kit head where mode 0 does.
    const Fall faelle[] = {{0, 2178857371161511127ull}, {2, 7219638696268016073ull}};
    for (const auto& f : faelle) {
        const auto kp = kit::kopf_paket();
        const auto r = samkopf::baue(kp.daten, kp.paket, 1, f.modus, 10000, nullptr, 0.5f, nullptr);
        ASSERT_TRUE(r.has_value()) << int{f.modus} << ": " << r.error();
        const auto& [daten, bericht] = *r;
        EXPECT_TRUE(bericht.bandpruefung);
        EXPECT_GE(bericht.dreiecke_nachher, 4 * bericht.dreiecke_vorher / 2) << int{f.modus};
        EXPECT_LE(bericht.dreiecke_nachher, 10000u) << int{f.modus};
        ASSERT_TRUE(gelesener_render(daten, kp.paket, bericht).has_value());
        EXPECT_EQ(kit::fingerabdruck(daten), f.digest) << int{f.modus};
    }
}

}  // namespace

}  // namespace samkopf_baue_test
