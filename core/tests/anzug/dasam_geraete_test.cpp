// Device bones: suit gadget bones dropped from skin on wide outfit bones,
// bone statistics and device candidates, representatives of glow-only
// vertices, rigid devices paired, lagging neighbours lifted and rigid skin
// released from the jaw. Each on a small working state drawn per test.
#include <gtest/gtest.h>

#include <algorithm>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_geraete_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

std::vector<skelett::KnochenSatz> knochen(std::initializer_list<const char*> namen) {
    std::vector<skelett::KnochenSatz> k;
    for (const char* n : namen) k.push_back({n, {0, 0, 0, 1}, {}, 0, 0, 0});
    return k;
}

skelett::RenderVertex punkt(vektor::V3 p, std::array<std::uint8_t, 4> knochen = {},
                            std::array<std::uint8_t, 4> gewichte = {}) {
    return kit::anzugpunkt(p, knochen, gewichte);
}

// A working state over `haut` with every vertex unlocked, far from the mouth.
Verpflanzung zustand(const upkg::Paket& paket, const dasam::DaHaut& haut, std::vector<Bindung> bindung) {
    Verpflanzung v({}, paket, haut);
    v.haut_bindung = std::move(bindung);
    v.gesperrt.assign(haut.haut_punkte.size(), 0);
    v.orte = dasam::Orte::finden(haut.haut_punkte);
    v.mundmitte = {1000, 1000, 1000};
    return v;
}

constexpr std::uint8_t GERAET = 3, ANDERER = 1, OUTFIT_WEIT = 50;

// The suit bone 3 on two suit vertices `halb` either side of 0 (spread
// `halb`); five skin vertices' worth of it on outfit bone 50 of spread `m`.
struct Abwurf {
    const char* name;
    float halb;
    double m;
    const char* knochenname;
    bool teilweise;  // one vertex 0.9 on it, the rest elsewhere
    bool abgeworfen;
};

TEST(Knochenstreuung, GeraeteknochenAbwerfen) {
    const Abwurf faelle[] = {
        {"abgeworfen", 7.9f, 12.5, "BF Geraet", false, true},
        {"nur 4.9 Punkte", 7.9f, 12.5, "BF Geraet", true, false},
        {"CT-Streuung 8.0", 8.0f, 12.5, "BF Geraet", false, false},
        {"DA-Streumass 12.0", 7.9f, 12.0, "BF Geraet", false, false},
        {"Auge", 7.9f, 12.5, "BF L Eye", false, false},
    };
    const upkg::Paket paket;
    for (const auto& f : faelle) {
        dasam::DaHaut haut;
        std::vector<Bindung> b;
        for (int i = 0; i < 5; ++i) {
            haut.haut_punkte.push_back(punkt({float(i), 10, 0}, {OUTFIT_WEIT}, {255}));
            b.push_back(f.teilweise && i == 0 ? Bindung{{GERAET, 90}, {ANDERER, 10}} : Bindung{{GERAET, 255}});
        }
        // Without own weight: no outfit bone to judge by, left out.
        for (int i = 0; i < 2; ++i) {
            haut.haut_punkte.push_back(punkt({float(i), 20, 0}));
            b.push_back({{GERAET, 255}});
        }
        Verpflanzung v = zustand(paket, haut, b);
        v.ct_knochen = knochen({"B Pelvis", "B Spine", "B Head", f.knochenname});
        v.ct_punkte = {punkt({-f.halb, 0, 0}, {0}, {255}), punkt({f.halb, 0, 0}, {0}, {255})};
        v.ct_bindung.assign(2, {{GERAET, 255}});
        v.ziel_abschnitte = {{{GERAET}, "", {}}};
        v.ziel_abschnitte[0].abschnitt.hoechster_vertex = 1;
        v.da_streumass = {{OUTFIT_WEIT, f.m}};
        ASSERT_TRUE(dasam::knochenstreuung(v));
        const std::vector<std::string> zeilen{
            "  Geraeteknochen [3] BF Geraet abgeworfen: CT-Streuung 7.9, DA dort nur globale Knochen (Streumass 12.5)",
            "  7 Vollverlierer an den naechsten unbeteiligten Nachbarn umgehaengt"};
        EXPECT_EQ(v.bericht.zeilen, f.abgeworfen ? zeilen : std::vector<std::string>{}) << f.name;
        // No vertex is uninvolved: the full losers keep the weight on bone 0.
        if (f.abgeworfen) {
            for (const auto& x : v.haut_bindung) EXPECT_EQ(x, (Bindung{{0, 255}})) << f.name;
        }
    }
}

TEST(Knochenstreuung, UmhaengenNachDemAbwurf) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    std::vector<Bindung> b;
    for (int i = 0; i < 6; ++i) {
        haut.haut_punkte.push_back(punkt({float(i), 0, 0}, {OUTFIT_WEIT}, {255}));
        b.push_back({{GERAET, 255}});
    }
    // Vertex 0: 200 on the gadget, 55 on bone 1; vertex 6 uninvolved, nearer
    // to vertex 5 than vertex 7; vertex 8 locked.
    b[0] = {{GERAET, 200}, {ANDERER, 55}};
    for (const vektor::V3 p : {vektor::V3{5, 1, 0}, vektor::V3{5, 3, 0}, vektor::V3{5, 0.5f, 0}}) {
        haut.haut_punkte.push_back(punkt(p, {OUTFIT_WEIT}, {255}));
    }
    b.push_back({{ANDERER, 100}, {2, 155}});
    b.push_back({{2, 255}});
    b.push_back({{GERAET, 255}});
    Verpflanzung v = zustand(paket, haut, b);
    v.gesperrt[8] = 1;
    v.ct_knochen = knochen({"B Pelvis", "B Spine", "B Head", "BF Geraet"});
    v.ct_punkte = {punkt({0, 0, 0}, {0}, {255}), punkt({1, 0, 0}, {0}, {255})};
    v.ct_bindung.assign(2, {{GERAET, 255}});
    v.ziel_abschnitte = {{{GERAET}, "", {}}};
    v.ziel_abschnitte[0].abschnitt.hoechster_vertex = 1;
    v.da_streumass = {{OUTFIT_WEIT, 20.0}};
    ASSERT_TRUE(dasam::knochenstreuung(v));
    EXPECT_EQ(v.bericht.zeilen.back(), "  5 Vollverlierer an den naechsten unbeteiligten Nachbarn umgehaengt");
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{ANDERER, 255}}));
    EXPECT_EQ(v.haut_bindung[5], b[6]);
    EXPECT_EQ(v.haut_bindung[1], b[6]);
    EXPECT_EQ(v.haut_bindung[8], b[8]);
}

TEST(Knochenstreuung, GeraetKandidaten) {
    struct Fall {
        const char* name;
        int zahl, fest;
        float halb;
        bool kandidat;
    };
    const Fall faelle[] = {
        {"20, 12 fest, 7.0", 20, 12, 7.0f, true},
        {"11 fest", 20, 11, 7.0f, false},
        {"19 Einfluesse", 19, 12, 7.0f, false},
        {"Streuung 8.0", 20, 12, 8.0f, false},
    };
    const upkg::Paket paket;
    for (const auto& f : faelle) {
        dasam::DaHaut haut;
        for (int i = 0; i < f.zahl; ++i) {
            const vektor::V3 p{i % 2 ? f.halb : -f.halb, 0, 0};
            haut.haut_punkte.push_back(i < f.fest ? punkt(p, {60}, {255}) : punkt(p, {60, 61}, {200, 55}));
        }
        Verpflanzung v = zustand(paket, haut, std::vector<Bindung>(haut.haut_punkte.size()));
        ASSERT_TRUE(dasam::knochenstreuung(v));
        const auto& s = v.da_streuung.at(60);
        EXPECT_EQ(s.anzahl, std::uint32_t(f.zahl)) << f.name;
        EXPECT_EQ(s.fest, std::uint32_t(f.fest)) << f.name;
        // Even counts sit half on either side: the spread is the half width.
        EXPECT_TRUE(f.zahl % 2 != 0 || s.streuung == f.halb) << f.name;
        EXPECT_EQ(v.geraet_kandidaten, f.kandidat ? std::vector<std::uint8_t>{60} : std::vector<std::uint8_t>{})
            << f.name;
    }
}

TEST(Knochenstreuung, VertreterGlimmenderPunkte) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    // Places (0, 0, 0): 0 glow-only, 1 normal; (1, 0, 0): 2 normal, 3
    // glow-only; (0, 1, 0): 4 glow-only alone.
    for (const vektor::V3 p : {vektor::V3{0, 0, 0}, vektor::V3{0, 0, 0}, vektor::V3{1, 0, 0}, vektor::V3{1, 0, 0},
                               vektor::V3{0, 1, 0}, vektor::V3{1, 1, 0}}) {
        haut.haut_punkte.push_back(punkt(p));
    }
    haut.haut_dreiecke = {{0, 3, 4, 7}, {1, 2, 5, 0}};
    const std::vector<std::pair<std::uint16_t, std::string>> leuchten{{7, "Glow"}};
    Verpflanzung v = zustand(paket, haut, std::vector<Bindung>(6));
    v.leuchten = leuchten;
    ASSERT_TRUE(dasam::knochenstreuung(v));
    EXPECT_EQ(v.vertreter, (std::vector<std::uint32_t>{1, 1, 2, 2, 4, 5}));
    // Without a glow list every triangle counts as normal.
    v.leuchten = {};
    ASSERT_TRUE(dasam::knochenstreuung(v));
    EXPECT_EQ(v.vertreter, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

// Rigid devices: suit bone 3 "BF NVGoggles" (25 tight influences) and its
// outfit partner at 2.0; the vertices' own bytes name outfit bones 60 and 61.
constexpr std::uint8_t BRILLE = 3, KIEFER = 4, DA_BRILLE = 60, DA_ANDERS = 61;

void geraet_anlegen(Verpflanzung& v, std::initializer_list<const char*> namen = {"B Pelvis", "B Spine", "B Head",
                                                                                  "BF NVGoggles", "BF Jaw"}) {
    v.ct_knochen = knochen(namen);
    dasam::Knochenstreuung eng{{0, 0, 0}, 1.0, 25, 25};
    v.ct_streuung = {{BRILLE, eng}};
    v.da_streuung = {{DA_BRILLE, {{0, 2, 0}, 1.0, 25, 25}}, {DA_ANDERS, {{0, -2, 0}, 1.0, 25, 25}}};
    v.geraet_kandidaten = {DA_BRILLE, DA_ANDERS};
    v.vertreter.resize(v.haut.haut_punkte.size());
    for (std::size_t j = 0; j < v.vertreter.size(); ++j) v.vertreter[j] = static_cast<std::uint32_t>(j);
}

TEST(Geraete, PaarungUndAnteile) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    // 0: DA share 128/255 and 126 inherited (2 off, stays); 1: 125 (3 off,
    // set to 128); 2: only on the device, DA share 0: freed, takes the
    // binding of donor 3 (nearer than 4); 5: own bytes 200 and 100 both on
    // the partner, 300 of 300: the whole vertex goes to the device (a partner
    // sum cut at 255 would give 217 of 255).
    for (const vektor::V3 p : {vektor::V3{0, 0, 0}, vektor::V3{1, 0, 0}, vektor::V3{2, 0, 0}, vektor::V3{2, 1, 0},
                               vektor::V3{2, 3, 0}, vektor::V3{0, -5, 0}}) {
        haut.haut_punkte.push_back(punkt(p, {DA_BRILLE, DA_ANDERS}, {128, 127}));
    }
    haut.haut_punkte[2].gewichte = {0, 255};
    // The donors carry no own weight: left alone.
    haut.haut_punkte[3].gewichte = haut.haut_punkte[4].gewichte = {0, 0};
    haut.haut_punkte[5].knochen = {DA_BRILLE, DA_BRILLE};
    haut.haut_punkte[5].gewichte = {200, 100};
    const std::vector<Bindung> b{{{BRILLE, 126}, {0, 129}}, {{0, 130}, {BRILLE, 125}}, {{BRILLE, 255}},
                                 {{1, 200}, {2, 55}},      {{2, 255}},                 {{0, 155}, {BRILLE, 100}}};
    Verpflanzung v = zustand(paket, haut, b);
    geraet_anlegen(v);
    ASSERT_TRUE(dasam::geraete(v));
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  Starres Geraet [3] BF NVGoggles <-> DA Nr 60: 2 Punkte auf "
                                                         "DAs Anteil gesetzt, 1 vom Streugewicht befreit"});
    EXPECT_EQ(v.geraet_kandidaten, std::vector<std::uint8_t>{DA_ANDERS});
    EXPECT_EQ(v.haut_bindung[0], b[0]);
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{BRILLE, 128}, {0, 127}}));
    EXPECT_EQ(v.haut_bindung[2], b[3]);
    EXPECT_EQ(v.haut_bindung[3], b[3]);
    EXPECT_EQ(v.haut_bindung[5], (Bindung{{BRILLE, 255}}));
}

TEST(Geraete, WerPartnerWird) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    haut.haut_punkte.push_back(punkt({0, 0, 0}, {DA_BRILLE}, {255}));
    struct Fall {
        const char* name;
        const char* geraet;
        bool zweites;  // a second tight "BF" bone (5) at the same place
        std::vector<std::uint8_t> kandidaten, bleiben;
        std::size_t zeilen;
    };
    const Fall faelle[] = {
        // Both partners 2.0 away: the one first in the list.
        {"gleich weit", "BF NVGoggles", false, {DA_BRILLE, DA_ANDERS}, {DA_ANDERS}, 1},
        // A paired outfit bone is not offered again.
        {"zweites geht leer aus", "BF NVGoggles", true, {DA_BRILLE}, {}, 1},
        {"Auge", "BF L Eye", false, {DA_BRILLE, DA_ANDERS}, {DA_BRILLE, DA_ANDERS}, 0},
        {"nicht BF", "B Goggles", false, {DA_BRILLE, DA_ANDERS}, {DA_BRILLE, DA_ANDERS}, 0},
    };
    for (const auto& f : faelle) {
        Verpflanzung v = zustand(paket, haut, {{{BRILLE, 128}, {0, 127}}});
        geraet_anlegen(v, {"B Pelvis", "B Spine", "B Head", f.geraet, "BF Jaw", "BF Mount"});
        if (f.zweites) v.ct_streuung[5] = v.ct_streuung[BRILLE];
        v.geraet_kandidaten = f.kandidaten;
        ASSERT_TRUE(dasam::geraete(v));
        EXPECT_EQ(v.geraet_kandidaten, f.bleiben) << f.name;
        EXPECT_EQ(v.bericht.zeilen.size(), f.zeilen) << f.name;
    }
}

// A centre place among four neighbour places on the device: lifted when
// they agree at 0.8, not at 0.55 nor with three of them.
TEST(Geraete, Nachbarschaft) {
    struct Fall {
        const char* name;
        std::uint16_t nachbarn;
        std::uint16_t nachbar_gewicht;
        bool gehoben;
    };
    const Fall faelle[] = {
        {"vier bei 0.8", 4, 204, true},
        {"vier bei 0.55", 4, 140, false},
        {"drei bei 0.8", 3, 204, false},
    };
    const upkg::Paket paket;
    for (const auto& f : faelle) {
        dasam::DaHaut haut;
        haut.haut_punkte.push_back(punkt({0, 0, 0}));
        std::vector<Bindung> b{{{0, 230}, {BRILLE, 25}}};
        const float rx[] = {1, 0, -1, 0}, ry[] = {0, 1, 0, -1};
        for (std::uint16_t i = 0; i < f.nachbarn; ++i) {
            haut.haut_punkte.push_back(punkt({rx[i], ry[i], 0}));
            b.push_back({{BRILLE, f.nachbar_gewicht}, {2, static_cast<std::uint16_t>(255 - f.nachbar_gewicht)}});
            haut.haut_dreiecke.push_back({0, static_cast<std::uint16_t>(1 + i), static_cast<std::uint16_t>(1 + (i + 1) % f.nachbarn), 0});
        }
        Verpflanzung v = zustand(paket, haut, b);
        geraet_anlegen(v);
        kit::Umgebung zeig("GERAET", "0, 0,0 ");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(dasam::geraete(v));
        const auto fehler = testing::internal::GetCapturedStderr();
        if (f.gehoben) {
            EXPECT_EQ(v.haut_bindung[0], (Bindung{{BRILLE, 204}, {0, 51}})) << f.name;
            EXPECT_EQ(v.bericht.zeilen.back(), "  Nachbarschaft [3] BF NVGoggles: 1 Punkte gingen als einzige nicht "
                                               "mit, jetzt auf dem Median der Nachbarschaft");
            EXPECT_EQ(fehler, "NACHBAR V0 (0.00,0.00,0.00) selbst 0.10 med 0.80 einig 1.00 n 4\n");
        } else {
            EXPECT_EQ(v.haut_bindung[0], b[0]) << f.name;
        }
    }
}

TEST(Geraete, ZeigepunktNurMitDreiZahlen) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    haut.haut_punkte.push_back(punkt({1, 2, 3}, {DA_BRILLE, DA_ANDERS}, {128, 127}));
    const std::vector<Bindung> b{{{0, 130}, {BRILLE, 125}}};
    for (const auto& [wert, zeile] : std::initializer_list<std::pair<const char*, const char*>>{
             {"1.1,2,2.9", "GERAET V0 (1.00,2.00,3.00) am_da 128/255 am_ct 125/255 bindung [(0, 130), (3, 125)]\n"},
             {" 1 , 2 ,x, 3", "GERAET V0 (1.00,2.00,3.00) am_da 128/255 am_ct 125/255 bindung [(0, 130), (3, 125)]\n"},
             {"1,2", ""},
             {"1,2,3,4", ""},
             {"1,2,inf,3", ""},  // four numbers: the infinity counts
             {"1,2,3.4", ""}}) {
        Verpflanzung v = zustand(paket, haut, b);
        geraet_anlegen(v);
        kit::Umgebung zeig("GERAET", wert);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(dasam::geraete(v));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), zeile) << wert;
    }
}

// Rigid outfit places where the jaw pulls: the place maximum counts, a
// goggle entry or no jaw entry keeps a vertex, a closed mouth logs each
// release once with the binding it had.
TEST(Geraete, SteifeTeileVomKiefer) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    const std::vector<std::pair<vektor::V3, Bindung>> punkte{
        {{0, 0, 0}, {{1, 192}, {KIEFER, 64}}},            // 0: jaw 0.25
        {{0, 0, 0}, {{1, 225}, {KIEFER, 25}}},            // 1: jaw 0.1 at the same place
        {{0, 0, 0}, {{1, 100}, {BRILLE, 100}, {KIEFER, 55}}},  // 2: with a goggle entry
        {{0, 0, 0}, {{2, 255}}},                          // 3: no jaw entry
        {{3, 0, 0}, {{KIEFER, 255}}},                     // 4: only the jaw: nearest without jaw
        {{3, 0, 0}, {{2, 200}, {KIEFER, 55}}},            // 5
        {{9, 0, 0}, {{1, 194}, {KIEFER, 61}}},            // 6: a place below 0.25
    };
    for (const auto& [p, b] : punkte) haut.haut_punkte.push_back(punkt(p, {70}, {255}));
    std::vector<Bindung> b;
    for (const auto& x : punkte) b.push_back(x.second);
    for (const bool zu : {false, true}) {
        Verpflanzung v = zustand(paket, haut, b);
        geraet_anlegen(v);
        v.ct_streuung.clear();
        v.mund_zu = zu;
        ASSERT_TRUE(dasam::geraete(v));
        EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  Steife Teile vom Kiefer geloest: 4 Punkte bei x "
                                                             "0.0..3.0, y 0.0..0.0, z 0.0..0.0"});
        EXPECT_EQ(v.haut_bindung[0], (Bindung{{1, 255}}));
        EXPECT_EQ(v.haut_bindung[1], (Bindung{{1, 250}}));
        EXPECT_EQ(v.haut_bindung[2], b[2]);
        EXPECT_EQ(v.haut_bindung[4], b[3]);
        EXPECT_EQ(v.haut_bindung[5], (Bindung{{2, 255}}));
        EXPECT_EQ(v.haut_bindung[6], b[6]);
        const std::vector<std::pair<std::uint32_t, Bindung>> rueckgabe{{0, b[0]}, {1, b[1]}, {4, b[4]}, {5, b[5]}};
        EXPECT_EQ(v.kiefer_rueckgabe, zu ? rueckgabe : decltype(rueckgabe){});
    }
}

}  // namespace

}  // namespace dasam_geraete_test
