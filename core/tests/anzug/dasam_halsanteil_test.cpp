// Neck shares, the outfit's own neck and the face restore.
#include <gtest/gtest.h>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"

namespace dasam_halsanteil_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

// Suit bones at (0, 0, 10 i) up the spine; goggles and pouch beside it.
constexpr std::uint8_t PELVIS = 0, SPINE = 1, SPINE1 = 2, SPINE2 = 3, NECK = 4, HEAD = 5, GOGGLES = 6, POUCH = 7, B = 8;

Verpflanzung zustand(const upkg::Paket& paket, const dasam::DaHaut& haut, const std::vector<kit::Hautprobe>& h) {
    return kit::probenzustand(paket, haut, h,
                              {
                                  {"B Pelvis", {0, 0, 0}},
                                  {"B Spine", {0, 0, 10}},
                                  {"B Spine1", {0, 0, 20}},
                                  {"B Spine2", {0, 0, 30}},
                                  {"B Neck", {0, 0, 40}},
                                  {"B Head", {0, 0, 50}},
                                  {"B Goggles", {0, 5, 50}},
                                  {"B PouchBack", {0, -5, 10}},
                                  {"B", {0, 0, -10}},
                              });
}

kit::Hautprobe auf(const vektor::V3& p, std::uint8_t da, Bindung b) {
    return {p, {da, 0, 0, 0}, {255, 0, 0, 0}, std::move(b)};
}

// Own bone 60 carries neck shares 0.3, 0.3 and 0.4 (median 0.3): the place at
// 0.4 gets t = 0.35 and its 102 of 255 on the neck become 89. Own bone 61's
// median 0.08 counts as no neck at all: 2 of 25 become 1. Skin on the neck
// alone, goggle and locked skin stay.
TEST(Halsanteil, AufDasMass) {
    const upkg::Paket paket;
    const std::vector<kit::Hautprobe> h = {
        auf({0, 0, 0}, 60, {{SPINE, 153}, {NECK, 102}}),
        auf({1, 0, 0}, 60, {{SPINE, 7}, {NECK, 3}}),
        auf({2, 0, 0}, 60, {{SPINE, 7}, {NECK, 3}}),
        auf({0, 10, 0}, 61, {{SPINE, 23}, {NECK, 2}}),
        auf({1, 10, 0}, 61, {{SPINE, 23}, {NECK, 2}}),
        auf({2, 10, 0}, 61, {{SPINE, 23}, {NECK, 2}}),
        auf({0, 20, 0}, 61, {{NECK, 255}}),
        auf({0, 30, 0}, 61, {{SPINE, 200}, {NECK, 50}, {GOGGLES, 5}}),
        auf({0, 40, 0}, 61, {{NECK, 155}, {SPINE, 100}}),  // locked
    };
    const auto haut_h = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut_h, h);
    v.gesperrt[8] = 1;
    dasam::halsanteil_angleichen(v);
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{SPINE, 166}, {NECK, 89}}));
    for (std::size_t j = 3; j < 6; ++j) EXPECT_EQ(v.haut_bindung[j], (Bindung{{SPINE, 24}, {NECK, 1}})) << j;
    for (std::size_t j : {1, 2, 6, 7, 8}) EXPECT_EQ(v.haut_bindung[j], h[j].bindung) << j;
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  Halsanteil auf DAs Mass gebracht: 4 Punkte bei "
                                                         "x 0.0..2.0, y 0.0..10.0, z 0.0..0.0"});
}

// Own bone 70's heavy box holds "B Neck" alone, 71's holds the neck and the
// head: 70 is the one donor. A place moves the smallest donor fraction of
// its vertices' trunk weight straight to the neck, so every other entry keeps
// its weight and the total stays 255. Setting the trunk share first would
// hand the freed weight to the other entries, the neck among them, and the
// moved weight added to the neck after that would count twice: vertex 0
// would end with all 255 on the neck, vertex 11 would lose its head share.
TEST(Halsanteil, EigenerHals) {
    const upkg::Paket paket;
    const std::vector<kit::Hautprobe> h = {
        // Fraction 200 / 255 = 0.784: 150 * 0.784 = 117.6, 118 of Spine2 move.
        {{-1, -1, 38}, {70, 72, 0, 0}, {200, 55, 0, 0}, {{SPINE2, 150}, {NECK, 105}}},
        // Fraction 1: both trunk bones move wholly, the head keeps its 55.
        auf({1, 1, 42}, 70, {{SPINE2, 100}, {POUCH, 100}, {HEAD, 55}}),
        // Fraction 0.4: a trunk weight of 1 moves nothing, 100 moves 40.
        {{0, -1, 39}, {70, 72, 0, 0}, {102, 153, 0, 0}, {{NECK, 254}, {SPINE, 1}}},
        {{0, -1, 39}, {70, 72, 0, 0}, {102, 153, 0, 0}, {{NECK, 155}, {SPINE, 100}}},
        // One vertex wholly on a bone that is not a donor holds the place.
        auf({0, 1, 39}, 70, {{SPINE, 255}}),
        auf({0, 1, 39}, 72, {{SPINE, 255}}),
        // No own weight anywhere in the place: all trunk weight moves.
        {{0, 2, 41}, {0, 0, 0, 0}, {0, 0, 0, 0}, {{SPINE1, 200}, {B, 55}}},
        auf({0, 3, 41}, 70, {{SPINE, 200}, {GOGGLES, 55}}),
        auf({0, 4, 41}, 70, {{SPINE, 255}}),  // locked
        auf({-1, -1, 39}, 71, {{HEAD, 255}}),
        auf({1, 1, 51}, 71, {{HEAD, 255}}),
        // Fraction 1 beside a neck entry: the 150 join the neck's 55, the
        // head's 50 stay.
        auf({1, 0, 40}, 70, {{SPINE2, 150}, {NECK, 55}, {HEAD, 50}}),
    };
    const auto haut_h = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut_h, h);
    v.gesperrt[8] = 1;
    dasam::eigenen_hals_herstellen(v);
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{NECK, 223}, {SPINE2, 32}}));
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{NECK, 200}, {HEAD, 55}}));
    EXPECT_EQ(v.haut_bindung[2], h[2].bindung);
    EXPECT_EQ(v.haut_bindung[3], (Bindung{{NECK, 195}, {SPINE, 60}}));
    EXPECT_EQ(v.haut_bindung[6], (Bindung{{NECK, 255}}));
    EXPECT_EQ(v.haut_bindung[11], (Bindung{{NECK, 205}, {HEAD, 50}}));
    for (std::size_t j : {4, 5, 7, 8, 9, 10}) EXPECT_EQ(v.haut_bindung[j], h[j].bindung) << j;
    for (const auto& b : v.haut_bindung) EXPECT_EQ(dasam::summe(b), 255u);
    // The mean moved fraction: (118 + 200 + 40 + 255 + 150) / 255 over 5.
    EXPECT_EQ(v.bericht.zeilen,
              std::vector<std::string>{"  DAs eigener Hals wiederhergestellt (1 Spenderknochen): 5 Punkte, im Mittel "
                                       "59.84314 % Rumpf -> B Neck, bei x -1.0..1.0, y -1.0..2.0, z 38.0..42.0"});

    // Without "B Neck" nothing moves.
    Verpflanzung w = zustand(paket, haut_h, h);
    w.ct_knochen[NECK].name = "B Nacken";
    w.knochen = dasam::Knochenlisten::aus(w.ct_knochen);
    dasam::eigenen_hals_herstellen(w);
    for (std::size_t j = 0; j < h.size(); ++j) EXPECT_EQ(w.haut_bindung[j], h[j].bindung) << j;
    EXPECT_TRUE(w.bericht.zeilen.empty());
}

// The face restore puts back the bindings from before the jaw release,
// whatever came between, after keeping the current ones.
TEST(Halsanteil, GesichtZurueck) {
    const upkg::Paket paket;
    const std::vector<kit::Hautprobe> h = {auf({0, 0, 0}, 60, {{HEAD, 255}}),
                                           auf({1, 0, 0}, 60, {{HEAD, 200}, {SPINE, 55}}),
                                           auf({2, 0, 0}, 60, {{SPINE, 255}})};
    const auto haut_h = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut_h, h);
    ASSERT_TRUE(dasam::halsanteil_und_gesicht(v));
    EXPECT_TRUE(v.bericht.zeilen.empty());
    v.kiefer_rueckgabe = {{0, {{HEAD, 200}, {7, 55}}}, {2, {{1, 255}}}};
    const auto vorher = v.haut_bindung;
    ASSERT_TRUE(dasam::halsanteil_und_gesicht(v));
    EXPECT_EQ(v.haut_bindung_geloest, vorher);
    EXPECT_EQ(v.haut_bindung, (std::vector<Bindung>{{{HEAD, 200}, {7, 55}}, vorher[1], {{1, 255}}}));
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  2g fuer das bedeckte Gesicht zurueckgenommen: 2 Punkte"});
}

// Steps 10 and 11 on the kit's device suit and skin, mouth closed and open:
// the collar pass lowers the head weight of the face and hood (more of it
// with the mouth closed, where the jaw went off rigid skin), and the face
// restore takes the jaw release back vertex for vertex; locked vertices
// untouched, no binding empty, every bone a suit bone, the same bits on
// every build.
TEST(Schritte, KragenBisGesicht) {
    const kit::Anzug a(kit::gesicht_paket(kit::geraet_ct()));
    const std::vector<std::pair<std::uint16_t, std::string>> leuchten{{1, "Glow"}};
    std::uint32_t pruefsumme = 2166136261u;
    for (const bool offen : {false, true}) {
        const auto haut = kit::geraet_haut(offen);
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = a.export_daten("SamA");
        v.leuchten = leuchten;
        ASSERT_TRUE(dasam::bis_schritt(v, 9));
        const auto nach9 = v.haut_bindung;
        const auto zeilen9 = v.bericht.zeilen.size();
        ASSERT_TRUE(dasam::kragen_und_kopfschale(v));
        const auto nach10 = v.haut_bindung;
        ASSERT_TRUE(dasam::halsanteil_und_gesicht(v));

        std::vector<std::string> zeilen{
            offen ? "  Kopfanteil auf DAs Mass gebracht: 43 Punkte bei x 2.0..25.0, y 0.5..4.0, z 28.0..53.3"
                  : "  Kopfanteil auf DAs Mass gebracht: 82 Punkte bei x 2.0..25.0, y 0.5..4.0, z 28.0..53.3"};
        if (!offen) zeilen.push_back("  2g fuer das bedeckte Gesicht zurueckgenommen: 27 Punkte");
        EXPECT_EQ(std::vector(v.bericht.zeilen.begin() + static_cast<std::ptrdiff_t>(zeilen9), v.bericht.zeilen.end()),
                  zeilen);
        EXPECT_EQ(v.haut_bindung_geloest, nach10);
        for (const auto& [j, b] : v.kiefer_rueckgabe) EXPECT_EQ(v.haut_bindung[j], b) << j;
        EXPECT_EQ(kit::bindungen_pruefen(v, nach9, pruefsumme), std::nullopt);
    }
    EXPECT_EQ(pruefsumme, 453181732u);
}

}  // namespace

}  // namespace dasam_halsanteil_test
