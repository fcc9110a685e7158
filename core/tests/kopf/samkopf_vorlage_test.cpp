/*
 * Tests the head rebuild's choice of faces to bevel, the edge bevel and its FASENBREITE switch,
 * the choice of a side tube among the optics, and the rebuild of tubes from a template. Each test
 * builds a mesh with the kit and wraps it in a samkopf::Umbau via umbau, whose material slots
 * point into the imports made by kopfpaket. It then runs one samkopf stage and checks the mesh,
 * the report lines or the returned counts. kit::Umgebung values set a switch, or clear it with
 * nullopt, around the calls.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/kopfrohr.hpp"
#include "kit/netz.hpp"
#include "kit/umgebung.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_vorlage_test {

namespace {

using vektor::V3;

// Material i of the hand-made head is import i + 1.
const std::vector<std::string> kNamen = {"BrillePlastic", "SamHAIR", "EyeLeft", "LinseGlow",
                                         "SamVisage",     "BinocGear"};

upkg::Paket kopfpaket() {
    upkg::Paket p;
    p.importe = {{"Core", "Package", "Engine", 0}};
    for (const auto& n : kNamen) p.importe.push_back({"Engine", "Shader", n, -1});
    return p;
}

samkopf::Umbau umbau(const kit::NetzBau& bau) {
    samkopf::Eingang e;
    // Slot i holds -2 - i, the reference to import i + 1. For example, slot 5 gets -7, which is
    // import 6, BinocGear.
    for (std::size_t i = 0; i < kNamen.size(); ++i) e.mesh.materialien.push_back(-2 - static_cast<std::int64_t>(i));
    samkopf::Umbau u;
    u.eingang = std::make_shared<const samkopf::Eingang>(std::move(e));
    u.netz = bau.netz;
    u.quellen = bau.quelle;
    return u;
}

// Appends `teil`, moved by `versatz`, as a piece of its own.
void anhaengen(kit::NetzBau& bau, const kit::NetzBau& teil, const V3& versatz) {
    // Counts are taken before appending, so the piece's corner and triangle indices can be shifted
    // past the existing ones. If bau has 10 points, a corner of teil on point 0 moves to point 10.
    const auto punkte = static_cast<std::uint32_t>(bau.netz.punkte.size());
    const auto ecken = static_cast<std::uint32_t>(bau.netz.ecken.size());
    for (const auto& p : teil.netz.punkte) bau.netz.punkte.push_back(vektor::plus(p, versatz));
    for (auto e : teil.netz.ecken) {
        e.punkt += punkte;
        bau.netz.ecken.push_back(e);
    }
    // Sources are appended in corner order, so quelle keeps one entry per corner, as the last tube
    // test checks.
    bau.quelle.insert(bau.quelle.end(), teil.quelle.begin(), teil.quelle.end());
    for (auto d : teil.netz.dreiecke) {
        for (auto& e : d.ecken) e += ecken;
        bau.netz.dreiecke.push_back(d);
    }
}

// The head: a closed prism of 48 faces, the largest piece; and a box of
// side 3 beside it, faces 48 to 59, whose first face has the centroid
// (22, 1, 0).
kit::NetzBau kopf_mit_kasten(std::uint16_t kastenmaterial = 0) {
    kit::NetzBau bau = kit::prisma(12);
    const auto erste = bau.netz.dreiecke.size();
    kit::wuerfel(bau, {20, 0, 0}, 3);
    // Only the box faces get the chosen material; the prism keeps material 0.
    for (std::size_t t = erste; t < bau.netz.dreiecke.size(); ++t) bau.netz.dreiecke[t].material = kastenmaterial;
    return bau;
}

TEST(Fasenwahl, SchontKopfNamenUndOptiken) {
    {
        const auto u = umbau(kopf_mit_kasten());
        ASSERT_EQ(u.netz.dreiecke.size(), 60u);
        const auto wahl = samkopf::fasenwahl(u, kopfpaket(), {});
        // With material 0, only the box faces 48 to 59 are chosen; the largest piece, the head,
        // never is.
        for (std::size_t t = 0; t < 60; ++t) EXPECT_EQ(wahl[t], t >= 48) << "Flaeche " << t;
    }
    struct Fall {
        std::uint16_t material;
        bool gefast;
    };
    // Hair, eye, glow and visage in any case stay; "binoc" alone does not.
    const Fall faelle[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true}};
    for (const auto& f : faelle) {
        const auto u = umbau(kopf_mit_kasten(f.material));
        EXPECT_EQ(samkopf::fasenwahl(u, kopfpaket(), {})[48], f.gefast) << kNamen[f.material];
    }
    const auto u = umbau(kopf_mit_kasten());
    const auto& d = u.netz.dreiecke[48];
    V3 mitte{};
    for (const auto e : d.ecken) mitte = vektor::plus(mitte, u.netz.punkte[u.netz.ecken[e].punkt]);
    // The centroid fixes where the optics below stand relative to face 48.
    ASSERT_EQ(vektor::durch(mitte, 3.0f), (V3{22, 1, 0}));
    // The optic sits on the face's axis at z = -abstand. At 5.99 the face is spared, at 6.0 it is
    // beveled, so the boundary lies between them.
    for (const auto& [abstand, gefast] : {std::pair{5.99f, false}, std::pair{6.0f, true}}) {
        const V3 optik{22, 1, -abstand};
        EXPECT_EQ(samkopf::fasenwahl(u, kopfpaket(), std::span(&optik, 1))[48], gefast) << abstand;
    }
}

TEST(Kantenfase, BreiteAusDemSchalter) {
    const auto fasen = [](const std::optional<std::string>& breite) {
        const kit::Umgebung b("FASENBREITE", breite);
        // FASENKNICK is cleared, so only the width varies between runs.
        const kit::Umgebung k("FASENKNICK", std::nullopt);
        auto u = umbau(kopf_mit_kasten());
        EXPECT_TRUE(samkopf::kanten_fasen(u, kopfpaket(), {}).has_value());
        return u;
    };
    const auto standard = fasen(std::nullopt);
    ASSERT_EQ(standard.bericht.zeilen.size(), 1u);
    // The default run writes exactly one report line, and its counts describe the box: 6 groups
    // and 12 bevel edges.
    EXPECT_TRUE(standard.bericht.zeilen[0].starts_with("Fasen: 6 Gruppen, 12 Fasenkanten, ")) << standard.bericht.zeilen[0];
    EXPECT_GT(standard.netz.dreiecke.size(), 60u);
    // A zero or negative width turns the bevel off: there is no report line and the mesh keeps its
    // 60 faces.
    for (const char* aus : {"0", "-1", "-0.5"}) {
        const auto u = fasen(aus);
        EXPECT_TRUE(u.bericht.zeilen.empty()) << aus;
        EXPECT_EQ(u.netz.dreiecke.size(), 60u) << aus;
    }
    // Anything but a whole finite number bevels 0.16 wide.
    for (const char* falsch : {"abc", " 0.2", "0.2 ", "nan", "inf", "-inf"}) {
        const auto u = fasen(falsch);
        EXPECT_EQ(u.netz, standard.netz) << falsch;
        EXPECT_EQ(u.bericht.zeilen, standard.bericht.zeilen) << falsch;
    }
    const auto breiter = fasen("0.3");
    // A wider bevel moves points but keeps the same triangles.
    EXPECT_NE(breiter.netz.punkte, standard.netz.punkte);
    EXPECT_EQ(breiter.netz.dreiecke, standard.netz.dreiecke);
}

TEST(Kantenfase, RissIstEinFehler) {
    // A plate a few 1e-9 thick beside the head: its bevel tears open.
    kit::NetzBau bau = kit::prisma(12);
    // The plate sits 20 away from the head, as a separate piece.
    anhaengen(bau, kit::platte(2e-9f), {20, 0, 0});
    const kit::Umgebung b("FASENBREITE", std::nullopt);
    auto u = umbau(bau);
    const auto r = samkopf::kanten_fasen(u, kopfpaket(), {});
    ASSERT_FALSE(r.has_value());
    ASSERT_FALSE(u.bericht.zeilen.empty());
    const auto& zeile = u.bericht.zeilen.back();
    EXPECT_TRUE(zeile.starts_with("Fasen: ")) << zeile;
    // The failing line must report a nonzero torn count.
    EXPECT_EQ(zeile.find("(aufgerissen 0)"), std::string::npos) << zeile;
    // The error text is the last report line behind a fixed prefix.
    EXPECT_EQ(r.error(), "Fase misslungen -- " + zeile);
}

// ---- Tube template ----

TEST(Rohrvorlage, Seitenrohr) {
    struct Fall {
        const char* name;
        std::vector<samkopf::Optik> optiken;
        std::optional<std::size_t> wahl;
    };
    // Each optic stands at height 10 and looks down -y, with x as the offset from the mid-plane
    // and z as the height used for ranking.
    const auto optik = [](float x, float z) { return samkopf::Optik{{x, 10, z}, {0, -1, 0}, 1}; };
    const Fall faelle[] = {
        {"keine nahe der Mitte", {optik(-3, 72), optik(3, 72)}, std::nullopt},
        {"die hoechste nahe der Mitte", {optik(-3, 72), optik(1.4f, 74), optik(-1.4f, 73)}, 1},
        {"gleich hoch: die spaetere", {optik(1, 74), optik(-1, 74), optik(3, 75)}, 1},
        {"1.5 ist zu weit", {optik(1.5f, 74), optik(-1.5f, 74)}, std::nullopt},
    };
    // Only optics with |x| below 1.5 qualify. The highest z wins, and on a tie the later index
    // wins.
    for (const auto& f : faelle) EXPECT_EQ(samkopf::seitenrohr(f.optiken), f.wahl) << f.name;
}

TEST(Rohrvorlage, BautJedesRohrNachSeinerVorlage) {
    // Two tubes: one at x 0.3 near the mid-plane takes the side tube, one at
    // x -4 the mirrored main tube. The parts differ in segments, so their
    // counts tell them apart.
    const kit::KopfrohrArt mitte{}, links{.ursprung = {-4, 1, 1.5f}};
    rohre::Vorlage vorlage;
    vorlage.seitenrohr = kit::vorlagenrohr({.segmente = 12});
    vorlage.hauptrohr = kit::vorlagenrohr({.segmente = 8});
    // allein rebuilds one tube on its own mesh copy and returns its tube faces plus caps. The sum
    // of both is what the combined run must report.
    const auto allein = [](const kit::Kopfrohr& k, const rohre::Quelle& teil, bool spiegeln) {
        auto netz = k.bau.netz;
        auto quelle = k.bau.quelle;
        const auto platz = rohre::platz_messen(k.ursprung, k.achse, 1.0f, k.bau.netz.punkte);
        const auto z = rohre::umbauen(netz, quelle, *platz, teil, spiegeln, 0, 1, k.umgebung, k.optik);
        return z->rohrflaechen + z->kappen;
    };
    const auto a = kit::kopfrohr(mitte), b = kit::kopfrohr(links);
    const std::uint32_t erwartet = allein(a, vorlage.seitenrohr, false) + allein(b, vorlage.hauptrohr, true);

    kit::NetzBau bau = a.bau;
    anhaengen(bau, b.bau, {0, 0, 0});
    const std::vector<samkopf::Optik> optiken = {{a.ursprung, a.achse, 1}, {b.ursprung, b.achse, 1}};
    // Materials 0 (walls and skin) and 3 (the lens disks): tube and glow.
    for (auto& d : bau.netz.dreiecke) d.material = d.material == 1 ? 3 : 0;
    {
        auto u = umbau(bau);
        // With no template, or with only one optic, nothing is rebuilt: the count is 0 and the
        // mesh is left unchanged.
        EXPECT_EQ(samkopf::rohre_umbauen(u, kopfpaket(), optiken, nullptr), 0u) << "no template";
        EXPECT_EQ(samkopf::rohre_umbauen(u, kopfpaket(), std::span(optiken).first(1), &vorlage), 0u) << "one optic";
        EXPECT_EQ(u.netz, bau.netz);
    }
    auto u = umbau(bau);
    EXPECT_EQ(samkopf::rohre_umbauen(u, kopfpaket(), optiken, &vorlage), erwartet);
    EXPECT_EQ(u.bericht.rohre, erwartet);
    EXPECT_GT(u.netz.dreiecke.size(), bau.netz.dreiecke.size());
    // The rebuild keeps one source entry per corner.
    EXPECT_EQ(u.quellen.size(), u.netz.ecken.size());
}

}  // namespace

}  // namespace samkopf_vorlage_test
