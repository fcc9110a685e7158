// Head chain: skin standing off the body on wide outfit bones loses its
// head and neck weight; full losers take the binding of the nearest anchored
// place along the skin's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_kette_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t PELVIS = 0, SPINE = 1, SPINE1 = 2, NECK = 4, HEAD = 5, JAW = 6;

struct Punkt {
    vektor::V3 lage;
    double oertlich;
    float abstand;
    Bindung bindung;
};

// Far-reaching outfit bones and a large inheritance distance: selected.
constexpr double kWeit = 20;
constexpr float kFern = 3;

struct Haut {
    dasam::DaHaut haut;
    std::vector<Punkt> punkte;
};

Verpflanzung zustand(const upkg::Paket& paket, Haut& h) {
    for (const auto& p : h.punkte) h.haut.haut_punkte.push_back(kit::anzugpunkt(p.lage, {}, {}));
    Verpflanzung v({}, paket, h.haut);
    for (const auto& p : h.punkte) {
        v.oertlich.push_back(p.oertlich);
        v.haut_abstand.push_back(p.abstand);
        v.haut_bindung.push_back(p.bindung);
    }
    v.gesperrt.assign(h.punkte.size(), 0);
    v.orte = dasam::Orte::finden(h.haut.haut_punkte);
    for (const char* n : {"B Pelvis", "B Spine", "B Spine1", "B Spine2", "B Neck", "B Head", "BF Jaw"})
        v.ct_knochen.push_back({n, {0, 0, 0, 1}, {}, 0, 0, 0});
    v.knochen = dasam::Knochenlisten::aus(v.ct_knochen);
    return v;
}

// An edge between two vertices as a triangle with a repeated corner.
std::array<std::uint16_t, 4> kante(std::uint16_t a, std::uint16_t b) {
    return {a, b, b, 0};
}

TEST(Kopfkette, AuswahlUndUmhaengen) {
    const upkg::Paket paket;
    Haut h;
    h.punkte = {
        {{0, 0, 0}, kWeit, kFern, {{HEAD, 200}, {SPINE, 55}}},
        {{1, 0, 0}, kWeit, kFern, {{SPINE, 150}, {SPINE1, 100}, {JAW, 5}}},
        {{2, 0, 0}, kWeit, kFern, {{SPINE, 125}, {SPINE1, 125}, {JAW, 5}}},
        // Not selected: at exactly the limits, or without head chain weight.
        {{3, 0, 0}, 12.0, kFern, {{HEAD, 255}}},
        {{4, 0, 0}, kWeit, 2.5f, {{HEAD, 255}}},
        {{5, 0, 0}, kWeit, kFern, {{SPINE, 255}}},
        // Locked.
        {{6, 0, 0}, kWeit, kFern, {{NECK, 255}}},
    };
    Verpflanzung v = zustand(paket, h);
    v.gesperrt[6] = 1;
    ASSERT_TRUE(dasam::kopfkette_abhaengen(v));
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{SPINE, 255}}));
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{SPINE, 155}, {SPINE1, 100}}));
    // The last of the equal heaviest takes the weight; nothing is re-sorted.
    EXPECT_EQ(v.haut_bindung[2], (Bindung{{SPINE, 125}, {SPINE1, 130}}));
    for (std::size_t j = 3; j < h.punkte.size(); ++j) EXPECT_EQ(v.haut_bindung[j], h.punkte[j].bindung) << j;
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  Kopfkette umgehaengt: 3 Punkte (davon 0 Vollverlierer) "
                                                         "bei x 0.0..2.0, y 0.0..0.0, z 0.0..0.0, Erbdistanz 3.0..3.0"});
}

// Full losers: the source of their place along the edges lends its anchor's
// binding; seeds compete by path length, not straight distance; an island
// without a seed keeps the weight on bone 0.
TEST(Kopfkette, VollverliererNehmenDenNaechstenAnker) {
    const upkg::Paket paket;
    Haut h;
    h.punkte = {
        {{0, 0, 0}, 1, 0.5f, {{SPINE, 255}}},               // 0: seed A
        {{1, 0, 0}, 1, 1.5f, {{SPINE1, 255}}},              // 1: bridge, no seed
        {{2, 0, 0}, kWeit, kFern, {{NECK, 255}}},           // 2: A by 2 along the edges
        {{3, 0, 0}, kWeit, kFern, {{HEAD, 200}, {NECK, 55}}},  // 3: A by 3; B is 2 away but 10.4 along
        {{5, 0, 0}, 1, 0.2f, {{PELVIS, 255}}},              // 4: seed B
        {{5, 5, 0}, 1, 1.5f, {{PELVIS, 255}}},              // 5: B's detour
        {{100, 0, 0}, kWeit, kFern, {{HEAD, 100}}},         // 6: island
        {{101, 0, 0}, kWeit, kFern, {{NECK, 55}}},          // 7: island
    };
    h.haut.haut_dreiecke = {kante(0, 1), kante(1, 2), kante(2, 3), kante(4, 5), kante(5, 3), kante(6, 7)};
    Verpflanzung v = zustand(paket, h);
    ASSERT_TRUE(dasam::kopfkette_abhaengen(v));
    EXPECT_EQ(v.haut_bindung[2], (Bindung{{SPINE, 255}}));
    EXPECT_EQ(v.haut_bindung[3], (Bindung{{SPINE, 255}}));
    EXPECT_EQ(v.haut_bindung[6], (Bindung{{0, 100}}));
    EXPECT_EQ(v.haut_bindung[7], (Bindung{{0, 55}}));
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  Kopfkette umgehaengt: 4 Punkte (davon 4 Vollverlierer) "
                                                         "bei x 2.0..101.0, y 0.0..0.0, z 0.0..0.0, Erbdistanz 3.0..3.0"});
}

// A place anchored within 1.0 of the suit seeds, at exactly 1.0 too; one a
// hair further does not: its loser, reached from no seed, keeps the weight
// on bone 0.
TEST(Kopfkette, AnkerBisEinsSaet) {
    const upkg::Paket paket;
    Haut h;
    h.punkte = {
        {{0, 0, 0}, 1, 1.0f, {{SPINE1, 255}}},                        // 0: seed
        {{1, 0, 0}, kWeit, kFern, {{NECK, 255}}},                     // 1: reaches 0
        {{10, 0, 0}, 1, std::nextafter(1.0f, 2.0f), {{SPINE, 255}}},  // 2: no seed
        {{11, 0, 0}, kWeit, kFern, {{NECK, 255}}},                    // 3: reaches only 2
    };
    h.haut.haut_dreiecke = {kante(0, 1), kante(2, 3)};
    Verpflanzung v = zustand(paket, h);
    ASSERT_TRUE(dasam::kopfkette_abhaengen(v));
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{SPINE1, 255}}));
    EXPECT_EQ(v.haut_bindung[3], (Bindung{{0, 255}}));
}

TEST(Kopfkette, Ausgaben) {
    const upkg::Paket paket;
    Haut h;
    h.punkte = {
        {{0.5f, 0.5f, 0.5f}, kWeit, kFern, {{HEAD, 200}, {SPINE, 55}}},
        {{1, 1, 1}, 1.5, 0.25f, {{SPINE, 255}}},
        {{2, 0, 0}, kWeit, kFern, {{NECK, 255}}},
        {{0, 0, 0}, kWeit, 0.5f, {{SPINE1, 128}, {200, 127}}},
    };
    const auto lauf = [&](std::optional<std::string> kasten, std::optional<std::string> kette) {
        Haut kopie = h;
        Verpflanzung v = zustand(paket, kopie);
        kit::Umgebung k1("KETTE_KASTEN", kasten);
        kit::Umgebung k2("KETTE", kette);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(dasam::kopfkette_abhaengen(v));
        return testing::internal::GetCapturedStdout();
    };
    // Inside the unit box, selected or not, with the weights before the change.
    EXPECT_EQ(lauf("0, 0, 0, 1, 1,1", std::nullopt),
              "ZEUGEN (  0.5,  0.5,  0.5) lokal  20.0 dist  3.0 ->2f [B Head:78%, B Spine:22%]\n"
              "ZEUGEN (  1.0,  1.0,  1.0) lokal   1.5 dist  0.2      [B Spine:100%]\n"
              "ZEUGEN (  0.0,  0.0,  0.0) lokal  20.0 dist  0.5      [B Spine1:50%, ?:50%]\n");
    // Infinite bounds read as numbers: the box holds every skin vertex.
    EXPECT_EQ(lauf("-inf,-inf,-inf,inf,inf,+inf", std::nullopt),
              "ZEUGEN (  0.5,  0.5,  0.5) lokal  20.0 dist  3.0 ->2f [B Head:78%, B Spine:22%]\n"
              "ZEUGEN (  1.0,  1.0,  1.0) lokal   1.5 dist  0.2      [B Spine:100%]\n"
              "ZEUGEN (  2.0,  0.0,  0.0) lokal  20.0 dist  3.0 ->2f [B Neck:100%]\n"
              "ZEUGEN (  0.0,  0.0,  0.0) lokal  20.0 dist  0.5      [B Spine1:50%, ?:50%]\n");
    EXPECT_EQ(lauf("0,0,0,1,1", std::nullopt), "");
    EXPECT_EQ(lauf("0,0,0,1,1,1,1", std::nullopt), "");
    EXPECT_EQ(lauf(std::nullopt, "1"),
              "KETTE (0.5,0.5,0.5) lokal 20.0 dist 3.0 [B Head:200, B Spine:55]\n"
              "KETTE (2.0,0.0,0.0) lokal 20.0 dist 3.0 [B Neck:255]\n");
}

// Steps 1 to 9 on the face suit with devices, mouth closed and open: the
// gadget dropped, the goggles paired, the chin off the jaw and the hood off
// the head chain; locked vertices untouched, no binding empty, every bone a
// suit bone, the same bits on every build.
TEST(Schritte, BisZurKopfkette) {
    const kit::Anzug a(kit::gesicht_paket(kit::geraet_ct()));
    const std::vector<std::pair<std::uint16_t, std::string>> leuchten{{1, "Glow"}};
    // Unsmoothed, the skin under the gadget stays wholly on it.
    kit::Umgebung stufen("STUFEN", "0");
    const std::vector<std::string> gemeinsam{
        "  Geraeteknochen [13] B Gadget abgeworfen: CT-Streuung 2.8, DA dort nur globale Knochen (Streumass 17.3)",
        "  9 Vollverlierer an den naechsten unbeteiligten Nachbarn umgehaengt",
        "  Starres Geraet [14] BF NVGoggles <-> DA Nr 80: 5 Punkte auf DAs Anteil gesetzt, 1 vom Streugewicht befreit",
        "  Nachbarschaft [14] BF NVGoggles: 1 Punkte gingen als einzige nicht mit, jetzt auf dem Median der "
        "Nachbarschaft"};
    const std::string kette =
        "  Kopfkette umgehaengt: 16 Punkte (davon 16 Vollverlierer) bei x 2.0..42.0, y 4.0..4.0, z 30.0..33.0, "
        "Erbdistanz 4.0..13.0";
    constexpr std::uint32_t kHuefte = 108, kZwilling = 135;
    std::uint32_t pruefsumme = 2166136261u;
    for (const bool offen : {false, true}) {
        const auto haut = kit::geraet_haut(offen);
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = a.export_daten("SamA");
        v.leuchten = leuchten;
        ASSERT_TRUE(dasam::bis_schritt(v, 6));
        const auto nach6 = v.haut_bindung;
        const auto zeilen6 = v.bericht.zeilen.size();
        ASSERT_TRUE(dasam::knochenstreuung(v));
        const auto nach7 = v.haut_bindung;
        ASSERT_TRUE(dasam::geraete(v));
        ASSERT_TRUE(dasam::kopfkette_abhaengen(v));

        auto zeilen = gemeinsam;
        zeilen.push_back(offen ? "  Steife Teile vom Kiefer geloest: 21 Punkte bei x 5.0..25.0, y 4.0..4.0, z 36.0..40.0"
                               : "  Steife Teile vom Kiefer geloest: 27 Punkte bei x 5.0..25.0, y 4.0..4.0, z 36.0..41.5");
        zeilen.push_back(kette);
        EXPECT_EQ(std::vector(v.bericht.zeilen.begin() + static_cast<std::ptrdiff_t>(zeilen6), v.bericht.zeilen.end()),
                  zeilen);
        EXPECT_EQ(v.vertreter[kZwilling], kHuefte);
        EXPECT_EQ(v.vertreter[kHuefte], kHuefte);
        // Closed: each released vertex once, with the binding it had.
        std::vector<std::uint8_t> gesehen(haut.haut_punkte.size(), 0);
        for (const auto& [j, b] : v.kiefer_rueckgabe) {
            EXPECT_FALSE(gesehen[j]) << j;
            gesehen[j] = 1;
            EXPECT_EQ(b, nach7[j]) << j;
            EXPECT_NE(v.haut_bindung[j], b) << j;
        }
        EXPECT_EQ(v.kiefer_rueckgabe.size(), offen ? 0u : 27u);
        EXPECT_EQ(kit::bindungen_pruefen(v, nach6, pruefsumme), std::nullopt);
    }
    EXPECT_EQ(pruefsumme, 3688669279u);
}

}  // namespace

}  // namespace dasam_kette_test
