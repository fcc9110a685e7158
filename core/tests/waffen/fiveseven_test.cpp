// The Five-seveN: its parts from the OBJ models, the inserts, the atlases and
// the lamp.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "basis/datei.hpp"
#include "basis/text.hpp"
#include "formate/pngweg.hpp"
#include "kit/bilder.hpp"
#include "kit/fiveseven.hpp"
#include "kit/hud.hpp"
#include "kit/mesh.hpp"
#include "kit/obj.hpp"
#include "kit/png.hpp"
#include "waffen/fiveseven.hpp"

namespace fiveseven_test {

namespace fs = std::filesystem;
using fiveseven::Bauteile;
using fiveseven::Fassung;
using service::Dreieck;
using staticmesh::StaticMesh;
using vektor::V3;

namespace {

// A file source over the group, as the pipeline makes one.
fiveseven::Dateiquelle quelle_aus(const einbau::Buendel& gruppe) {
    return [gruppe](std::string_view name) -> fiveseven::Ergebnis<std::vector<std::uint8_t>> {
        const auto* e = gruppe.finde(name);
        if (!e) return std::unexpected(text::f("{} nicht eingebettet", name));
        return e->bytes;
    };
}

// Made once: its pictures take a while to write.
const einbau::Buendel& gruppe() {
    static const einbau::Buendel g = kit::fiveseven_gruppe();
    return g;
}

void ablegen(const fs::path& ordner) {
    for (const auto& e : gruppe().eintraege()) kit::schreib_datei(ordner / e.name, e.bytes);
}

// The kit group with some of its entries replaced (or added).
einbau::Buendel gruppe_mit(const std::vector<einbau::Eintrag>& ersatz) {
    std::vector<einbau::Eintrag> e(ersatz);
    for (const auto& alt : gruppe().eintraege()) {
        if (std::ranges::none_of(ersatz, [&](const auto& n) { return n.name == alt.name; })) e.push_back(alt);
    }
    return einbau::Buendel(std::move(e));
}

// The kit group without one of its entries.
einbau::Buendel gruppe_ohne(std::string_view name) {
    std::vector<einbau::Eintrag> e;
    for (const auto& alt : gruppe().eintraege()) {
        if (alt.name != name) e.push_back(alt);
    }
    return einbau::Buendel(std::move(e));
}

einbau::Eintrag text_eintrag(std::string name, const std::string& text) {
    return {std::move(name), std::vector<std::uint8_t>(text.begin(), text.end())};
}

Bauteile teile(Fassung f, const einbau::Buendel& g = gruppe()) {
    auto r = fiveseven::zerlegen_aus(quelle_aus(g), f);
    EXPECT_TRUE(r) << r.error();
    return r ? std::move(*r) : Bauteile{};
}

// Whether a corner's uv lies in the quarter starting at (ou, ov).
bool im_quadrant(const service::Ecke& e, float ou, float ov) {
    return e.u >= ou && e.u <= ou + 0.497f && e.v >= ov && e.v <= ov + 0.497f;
}

// The box of the corners whose uv lies in that quarter.
service::Insel kasten(const std::vector<Dreieck>& liste, float ou, float ov) {
    service::Insel k;
    for (const auto& d : liste) {
        for (const auto& e : d) {
            if (im_quadrant(e, ou, ov)) k.umfasse(e.position);
        }
    }
    return k;
}

// ---------------------------------------------------------------------------
// The parts.

TEST(Zerlegen, BewaehrtBerichtUndListen) {
    const auto t = teile(Fassung::Bewaehrt);
    EXPECT_EQ(t.bericht, (std::vector<std::string>{
                             "Daempfer nativ: Modell z -2.000..-0.500, Spitze bei x 35.4 (gestaucht waere 32, "
                             "Faktor 0.832)",
                             "Schlitten faehrt 0.3353 nach vorn (Ausgangslage)",
                             "Fassung: Bewaehrt",
                             "Visierfuss-Fuellblock: 12 Dreiecke",
                             "6 Kanteninseln: 2 Magazin, 1 Schlitten, 3 Rahmen",
                             "Lasermodul in den OCP-Kasten gesetzt (Skalierung 1.71/2.22/3.07)",
                             "Dreiecke: Schlitten 24, Rahmen 40, Magazin 22, Laser 12",
                         }));

    // The squeezed suppressor ends at game x 32, its rear stays.
    const auto daempfer = kasten(t.rahmen, 0.5015f, 0.5015f);
    EXPECT_FLOAT_EQ(daempfer.max[0], 32.0f);
    EXPECT_EQ(daempfer.min[0], 8.42f - 13.4874f * -0.5f);

    // The laser fills the rail accessory's box.
    const auto laser = kasten(t.laser, 0.5015f, 0.0015f);
    EXPECT_EQ(laser.min, (V3{7.62f, -1.5f, -3.32f}));
    EXPECT_FLOAT_EQ(laser.max[0], 16.82f);
    EXPECT_FLOAT_EQ(laser.max[1], 1.5f);
    EXPECT_FLOAT_EQ(laser.max[2], 0.82f);
    for (const auto& d : t.laser) {
        for (const auto& e : d) EXPECT_NEAR(vektor::laenge(e.normale), 1.0f, 1e-6f);
    }
}

TEST(Zerlegen, GenauLaesstAllesAmModellierten) {
    const auto genau = teile(Fassung::Genau);
    const auto bewaehrt = teile(Fassung::Bewaehrt);
    ASSERT_EQ(genau.bericht.size(), 5u);
    EXPECT_EQ(genau.bericht[2], "Fassung: Genau");
    EXPECT_EQ(genau.bericht[3], "6 Kanteninseln: 2 Magazin, 1 Schlitten, 3 Rahmen");
    EXPECT_EQ(genau.bericht[4], "Dreiecke: Schlitten 12, Rahmen 40, Magazin 22, Laser 12");
    EXPECT_EQ(bewaehrt.schlitten.size(), genau.schlitten.size() + 12);
    // Slide and magazine are the same in both; the filler follows the slide.
    EXPECT_TRUE(std::equal(genau.schlitten.begin(), genau.schlitten.end(), bewaehrt.schlitten.begin()));
    EXPECT_EQ(genau.magazin, bewaehrt.magazin);

    const auto daempfer = kasten(genau.rahmen, 0.5015f, 0.5015f);
    EXPECT_EQ(daempfer.max[0], 8.42f - 13.4874f * -2.0f);
    EXPECT_EQ(daempfer.min[0], 8.42f - 13.4874f * -0.5f);
    // Model box (-0.05, -0.1, -0.3) .. (0.05, 0, 0.1) in game axes.
    const auto laser = kasten(genau.laser, 0.5015f, 0.0015f);
    EXPECT_EQ(laser.min, (V3{8.42f - 13.4874f * 0.1f, 0.0042f - 13.4874f * 0.05f, 13.4874f * -0.1f - 1.9972f}));
}

TEST(Zerlegen, StueckeUndEcken) {
    const auto t = teile(Fassung::Genau);
    // The magazine is cut at model y 0.2: game z 13.4874 * 0.2 - 1.9972.
    const float oben = 13.4874f * 0.2f - 1.9972f;
    for (const auto& d : t.magazin) {
        for (const auto& e : d) EXPECT_LE(e.position[2], oben);
    }
    // Its corners name a normal past the list: model (0, 1, 0), game +z; the
    // well's name a uv past the list: (0, 0) at the quarter's lower left.
    EXPECT_EQ(t.magazin[0][0].normale, (V3{0, 0, 1}));
    EXPECT_EQ(t.magazin.back()[0].u, 0.0015f);
    EXPECT_EQ(t.magazin.back()[0].v, 0.0015f + 0.497f);

    // The slide moved 0.3353 towards the muzzle: its rear face (model z 0.5)
    // lies at game x 8.42 - 13.4874 * (0.5 - 0.3353).
    const auto schlitten = kasten(std::vector<Dreieck>(t.schlitten.begin(), t.schlitten.begin() + 12), 0, 0);
    EXPECT_EQ(schlitten.min[0], 8.42f - 13.4874f * (0.5f - 0.3353f));

    // The lamp plate keeps its uv: u 0.2 -> 0.0015 + 0.497 * 0.2, and model
    // normal -x becomes game +y.
    const auto& platte = t.rahmen[12];
    EXPECT_EQ(platte[0].u, 0.0015f + 0.497f * 0.2f);
    EXPECT_EQ(platte[0].v, 0.0015f + 0.497f * (1.0f - 0.8f));
    EXPECT_EQ(platte[0].normale, (V3{0, 1, 0}));
    EXPECT_EQ(platte[0].position, (V3{8.42f - 13.4874f * -0.14f, 0.0042f - 13.4874f * -0.12f, 13.4874f * 0.315f - 1.9972f}));
}

// A body model of the kit's with one more box; which list its 12 triangles
// join.
TEST(Zerlegen, Stueckschwellen) {
    struct Fall {
        const char* name;
        kit::Obj::P min, max;
        std::size_t schlitten, rahmen, magazin;  // triangles added to each list
    };
    const std::vector<Fall> faelle{
        {"Schlitten an allen Schwellen", {0.5f, 0.31f, -0.7f}, {0.6f, 0.373f, 0.0f}, 12, 0, 0},
        {"vorn zu weit: Rahmen", {0.5f, 0.31f, -0.71f}, {0.6f, 0.373f, 0.0f}, 0, 12, 0},
        {"zu flach: Rahmen", {0.5f, 0.31f, -0.7f}, {0.6f, 0.3729f, 0.0f}, 0, 12, 0},
        // Reaching down to -0.6 makes a magazine even up to y 0.5; only the
        // triangles reaching y 0.2 or below are kept (the top's two are not).
        {"tief: Magazin", {0.5f, -0.6f, -0.7f}, {0.6f, 0.5f, 0.0f}, 0, 0, 10},
        {"im Schacht: Magazin", {-0.08f, -0.57f, 0.3f}, {0.08f, 0.48f, 1.0f}, 0, 0, 10},
        {"breiter als der Schacht: Rahmen", {-0.081f, -0.55f, 0.3f}, {0.08f, 0.48f, 1.0f}, 0, 12, 0},
    };
    const auto grund = teile(Fassung::Genau);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto koerper = kit::fiveseven_koerper();
        koerper.quader(f.min, f.max);
        const auto t = teile(Fassung::Genau, gruppe_mit({text_eintrag("model_0.obj", koerper.text())}));
        EXPECT_EQ(t.schlitten.size() - grund.schlitten.size(), f.schlitten);
        EXPECT_EQ(t.rahmen.size() - grund.rahmen.size(), f.rahmen);
        EXPECT_EQ(t.magazin.size() - grund.magazin.size(), f.magazin);
    }
}

TEST(Zerlegen, Ablehnungen) {
    const std::string flach = kit::Obj().v(0, 0, -1).v(1, 0, -1).v(0, 1, -1).f("1 2 3").text();
    // Already ending beyond game x 32: f <= 0.
    const std::string zu_lang = kit::Obj().quader({0, 0, -3}, {1, 1, -1.8f}).text();
    struct Fall {
        const char* name;
        einbau::Buendel gruppe;
        Fassung fassung;
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {"Datei fehlt", einbau::Buendel({}), Fassung::Bewaehrt, "model_0.obj nicht eingebettet"},
        {"kein UTF-8", gruppe_mit({{"model_1.obj", {'v', ' ', 0xC3, 0x28}}}), Fassung::Genau,
         "model_1.obj: kein Text (ungueltiges UTF-8 ab Byte 2)"},
        {"Lesefehler", gruppe_mit({text_eintrag("model_2.obj", "v 1 2\n")}), Fassung::Genau,
         "Zeile 1: v unvollstaendig"},
        {"flacher Daempfer", gruppe_mit({text_eintrag("model_3.obj", flach)}), Fassung::Bewaehrt,
         "model_3: Daempfer von z -1.0000 bis -1.0000 laesst sich nicht bis x 32 stauchen"},
        {"Daempfer schon zu lang", gruppe_mit({text_eintrag("model_3.obj", zu_lang)}), Fassung::Bewaehrt,
         "model_3: Daempfer von z -3.0000 bis -1.8000 laesst sich nicht bis x 32 stauchen"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto r = fiveseven::zerlegen_aus(quelle_aus(f.gruppe), f.fassung);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fehler);
    }
    // Genau does not squeeze, so a flat suppressor is fine there.
    EXPECT_TRUE(fiveseven::zerlegen_aus(quelle_aus(gruppe_mit({text_eintrag("model_3.obj", flach)})), Fassung::Genau));
}

TEST(Zerlegen, AusDemOrdnerWieAusDerQuelle) {
    const kit::TempOrdner ordner;
    ablegen(ordner.pfad());
    const auto aus_ordner = fiveseven::zerlegen(ordner.pfad(), Fassung::Bewaehrt).value();
    const auto aus_quelle = teile(Fassung::Bewaehrt);
    EXPECT_EQ(aus_ordner.schlitten, aus_quelle.schlitten);
    EXPECT_EQ(aus_ordner.rahmen, aus_quelle.rahmen);
    EXPECT_EQ(aus_ordner.magazin, aus_quelle.magazin);
    EXPECT_EQ(aus_ordner.laser, aus_quelle.laser);
    EXPECT_EQ(aus_ordner.bericht, aus_quelle.bericht);

    fs::remove(ordner.pfad() / "model_2.obj");
    const auto fehlt = fiveseven::zerlegen(ordner.pfad(), Fassung::Bewaehrt);
    ASSERT_FALSE(fehlt);
    EXPECT_TRUE(fehlt.error().starts_with(datei::pfadtext(ordner.pfad() / "model_2.obj") + ": ")) << fehlt.error();
}

// ---------------------------------------------------------------------------
// The inserts.

void pruefe_modell(const StaticMesh& m) {
    ASSERT_LE(m.vertices.size(), 65535u);
    for (const auto i : m.indizes) ASSERT_LT(i, m.vertices.size());
    for (const auto& v : m.vertices) {
        for (const float c : v.position) ASSERT_TRUE(std::isfinite(c));
        ASSERT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
    }
}

TEST(Einsetzen, JedeListeInIhrMesh) {
    auto t = teile(Fassung::Bewaehrt);
    const auto leer = StaticMesh::lese(kit::static_mesh(kit::quadrat())).value();
    using Einsatz = einbau::Ergebnis<void> (Bauteile::*)(StaticMesh&) const;
    const std::vector<std::pair<Einsatz, std::vector<Dreieck>>> faelle{
        {&Bauteile::schlitten_einsetzen, t.schlitten},
        {&Bauteile::rahmen_einsetzen, t.rahmen},
        {&Bauteile::magazin_einsetzen, t.magazin},
    };
    for (const auto& [einsatz, liste] : faelle) {
        auto m = leer;
        ASSERT_TRUE((t.*einsatz)(m));
        pruefe_modell(m);
        EXPECT_EQ(m.indizes.size(), liste.size() * 3);
        auto direkt = leer;
        ASSERT_TRUE(service::einsetzen(direkt, liste));
        EXPECT_EQ(m, direkt);
    }

    auto mit_laser = leer;
    ASSERT_TRUE(t.rahmen_einsetzen_mit_laser(mit_laser));
    pruefe_modell(mit_laser);
    EXPECT_EQ(mit_laser.indizes.size(), (t.rahmen.size() + t.laser.size()) * 3);

    // Without laser triangles it welds exactly what the frame insert welds.
    t.laser.clear();
    auto ohne = leer, rahmen = leer;
    ASSERT_TRUE(t.rahmen_einsetzen_mit_laser(ohne));
    ASSERT_TRUE(t.rahmen_einsetzen(rahmen));
    EXPECT_EQ(ohne, rahmen);
}

// ---------------------------------------------------------------------------
// The lamp.

constexpr bild::Pixel kLampe{96, 14, 16, 255};
constexpr bild::Pixel kRand{52, 8, 10, 255};

TEST(LedMalen, NurImLampenfenster) {
    const auto t = teile(Fassung::Bewaehrt);
    const bild::Pixel grund{1, 2, 3, 4};
    auto atlas = service::atlas::gefuellt(512, grund);
    t.led_malen(atlas);

    // The lamp plate: atlas u = 0.0015 + 0.497 * (0.2 .. 0.4) for model z
    // -0.14 .. -0.10, v = 0.0015 + 0.497 * (0.2 .. 0.4) for model y 0.315 ..
    // 0.37. Every painted pixel's centre lies in the window (game x 9.86 ..
    // 10.26, z 2.32 .. 2.92); the rim is the outer 0.07 in x, 0.08 in z.
    std::size_t lampe = 0, rand = 0;
    for (std::uint32_t j = 0; j < 512; ++j) {
        for (std::uint32_t i = 0; i < 512; ++i) {
            const auto p = atlas.hole(i, j);
            if (p == grund) continue;
            ASSERT_TRUE(p == kLampe || p == kRand) << i << "," << j;
            const float u = ((static_cast<float>(i) + 0.5f) / 512 - 0.0015f) / 0.497f;
            const float v = 1 - ((static_cast<float>(j) + 0.5f) / 512 - 0.0015f) / 0.497f;
            const float x = 8.42f - 13.4874f * (-0.14f + (u - 0.2f) * 0.2f);
            const float z = 13.4874f * (0.315f + (0.8f - v) * 0.275f) - 1.9972f;
            EXPECT_TRUE(x >= 9.86f - 1e-3f && x <= 10.26f + 1e-3f && z >= 2.32f - 1e-3f && z <= 2.92f + 1e-3f)
                << i << "," << j;
            const bool innen = x - 9.86f > 0.07f + 1e-3f && 10.26f - x > 0.07f + 1e-3f && z - 2.32f > 0.08f + 1e-3f &&
                               2.92f - z > 0.08f + 1e-3f;
            if (innen) {
                EXPECT_EQ(p, kLampe) << i << "," << j;
            }
            ++(p == kLampe ? lampe : rand);
        }
    }
    EXPECT_EQ(lampe, 720u);
    EXPECT_EQ(rand, 876u);
}

TEST(LedMalen, GleicheUvMaltNichts) {
    auto t = teile(Fassung::Bewaehrt);
    for (auto& d : t.rahmen) {
        for (auto& e : d) {
            e.u = 0.1f;
            e.v = 0.1f;
        }
    }
    const auto vorher = service::atlas::gefuellt(512, {1, 2, 3, 4});
    auto atlas = vorher;
    t.led_malen(atlas);
    EXPECT_EQ(atlas, vorher);
}

// ---------------------------------------------------------------------------
// The atlases.

// The pixel at the middle of quarter (spalte, zeile).
bild::Pixel mitte(const bild::Bild& b, std::uint32_t spalte, std::uint32_t zeile) {
    const std::uint32_t h = b.breite / 2;
    return b.hole(spalte * h + h / 2, zeile * h + h / 2);
}

TEST(Atlas, VierSaetzeInIhrenVierteln) {
    struct Fall {
        bool grau, toenen;
        bild::Pixel fiveseven, suppressor;
    };
    const std::vector<Fall> faelle{
        {false, false, {200, 40, 30, 255}, {255, 255, 255, 255}},
        // Grey finish: L = 86, k = 36; tint: 255 -> (100, 98, 95).
        {true, true, {34, 36, 38, 255}, {100, 98, 95, 255}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.grau);
        const auto a = fiveseven::atlas::bauen_aus(quelle_aus(gruppe()), f.grau, f.toenen, 512);
        ASSERT_TRUE(a) << a.error();
        const auto& [diffus, normalen, glanz] = *a;
        for (const auto* b : {&diffus, &normalen, &glanz}) {
            EXPECT_EQ(b->breite, 512u);
            EXPECT_EQ(b->hoehe, 512u);
        }
        // FiveSeven from 512 halved, beamshot from 128 enlarged (its AO red
        // 128 halves the albedo), bullets without AO.
        EXPECT_EQ(mitte(diffus, 0, 0), f.fiveseven);
        EXPECT_EQ(mitte(diffus, 1, 0), (bild::Pixel{50, 50, 50, 255}));
        EXPECT_EQ(mitte(diffus, 0, 1), (bild::Pixel{90, 80, 70, 255}));
        EXPECT_EQ(mitte(diffus, 1, 1), f.suppressor);
        EXPECT_EQ(mitte(normalen, 0, 0), (bild::Pixel{128, 55, 255, 255}));
        EXPECT_EQ(mitte(normalen, 0, 1), (bild::Pixel{10, 235, 30, 255}));
        EXPECT_EQ(mitte(glanz, 0, 0), (bild::Pixel{255, 255, 255, 255}));
        EXPECT_EQ(mitte(glanz, 1, 0), (bild::Pixel{24, 24, 24, 255}));
        EXPECT_EQ(mitte(glanz, 0, 1), (bild::Pixel{81, 81, 81, 255}));
    }

    const kit::TempOrdner ordner;
    ablegen(ordner.pfad());
    EXPECT_EQ(fiveseven::atlas::bauen(ordner.pfad(), true, false, 512).value(),
              fiveseven::atlas::bauen_aus(quelle_aus(gruppe()), true, false, 512).value());
}

// The grey finish takes a pixel only where green < red, blue < green,
// red > 59 and red - blue > 19: with L = (299 r + 587 g + 114 b) / 1000 and
// k = 35 L / 100 + 6 it becomes (96 k / 100, k, 108 k / 100), every division
// rounding down. The FiveSeven albedo here holds one case a band of 32 rows,
// at the quarter's own edge so that nothing is resampled, and its AO is
// white.
TEST(Atlas, GrauNurFuerRoetliches) {
    struct Fall {
        const char* warum;
        bild::Pixel vorher, nachher;
    };
    const Fall faelle[] = {
        {"L 86, k 36", {200, 40, 30, 255}, {34, 36, 38, 255}},
        {"every rule just holds: L 51, k 23", {60, 50, 40, 255}, {22, 23, 24, 255}},
        {"green not below red", {200, 200, 30, 255}, {200, 200, 30, 255}},
        {"blue not below green", {200, 40, 40, 255}, {200, 40, 40, 255}},
        {"red not above 59", {50, 40, 30, 255}, {50, 40, 30, 255}},
        {"red 59", {59, 50, 30, 255}, {59, 50, 30, 255}},
        {"red - blue only 19", {60, 50, 41, 255}, {60, 50, 41, 255}},
    };
    constexpr std::uint32_t kKante = 256;
    kit::Png albedo{.breite = kKante, .hoehe = kKante};
    for (std::uint32_t y = 0; y < kKante; ++y) {
        const auto& farbe = faelle[std::min<std::size_t>(y / 32, std::size(faelle) - 1)].vorher;
        for (std::uint32_t x = 0; x < kKante; ++x) albedo.proben.insert(albedo.proben.end(), farbe.begin(), farbe.end());
    }
    const auto a = fiveseven::atlas::bauen_aus(quelle_aus(gruppe_mit({{"FiveSeven_albedo.png", kit::png(albedo)}})),
                                               true, false, 2 * kKante);
    ASSERT_TRUE(a) << a.error();
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        EXPECT_EQ((*a)[0].hole(kKante / 2, static_cast<std::uint32_t>(32 * i + 16)), faelle[i].nachher) << faelle[i].warum;
    }
}

TEST(Atlas, Ablehnungen) {
    const auto kaputt = kit::png_flaeche(8, 8, {1, 2, 3, 255});
    const kit::Bytes abgeschnitten(kaputt.begin(), kaputt.begin() + 40);
    const auto gelesen = bild::pngweg::lese_bytes(abgeschnitten);
    ASSERT_FALSE(gelesen);
    const std::string decoderfehler = gelesen.error();
    struct Fall {
        const char* name;
        einbau::Buendel gruppe;
        std::uint32_t kante;
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {"Kante 1000", gruppe(), 1000, "Atlaskante 1000 ist keine brauchbare Zweierpotenz"},
        {"Kante 256", gruppe(), 256, "Atlaskante 256 ist keine brauchbare Zweierpotenz"},
        {"leere Gruppe", einbau::Buendel({}), 512, "FiveSeven_albedo.png nicht eingebettet"},
        // Unlike the AO picture, the normal picture must be there.
        {"Normalen fehlen", gruppe_ohne("beamshot_normal.png"), 512, "beamshot_normal.png nicht eingebettet"},
        {"nicht quadratisch", gruppe_mit({{"bullets_normal.png", kit::png_flaeche(64, 32, {1, 1, 1, 255})}}), 512,
         "64x32: nicht quadratisch"},
        {"nicht lesbar", gruppe_mit({{"suppressor_roughness.png", abgeschnitten}}), 512,
         "suppressor_roughness.png: " + decoderfehler},
        {"AO nicht quadratisch", gruppe_mit({{"beamshot_AO.png", kit::png_flaeche(64, 32, {1, 1, 1, 255})}}), 512,
         "64x32: nicht quadratisch"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto r = fiveseven::atlas::bauen_aus(quelle_aus(f.gruppe), false, false, f.kante);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fehler);
    }
    // An AO picture that does not decode is passed over.
    EXPECT_TRUE(fiveseven::atlas::bauen_aus(quelle_aus(gruppe_mit({{"FiveSeven_AO.png", abgeschnitten}})), false,
                                            false, 512));
}

}  // namespace

}  // namespace fiveseven_test
