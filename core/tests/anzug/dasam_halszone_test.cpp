// The neck zone: the outfit's own binding taken over at the neck, its bones
// matched to the suit's, and the chin hung on the jaw.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"

namespace dasam_halszone_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t PELVIS = 0, SPINE = 1, SPINE2 = 2, NECK = 3, HEAD = 4, L_CLAV = 5, R_CLAV = 6, JAW = 7,
                       GOGGLES = 8;

TEST(Halszone, Gewicht) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const vektor::V3 mund{0, 20, 64};
    const struct {
        vektor::V3 p;
        float gewicht;
    } faelle[] = {
        {{0, 0, 64}, 1.0f},                              // 20 from the mouth
        {{0, 0, 56}, 0.259259284f},                      // S(1/3) = 7/27 as single precision computes it
        {{0, 0, 56.5f}, 0.5f},                           // S(1/2)
        {{9.5f, 0, 64}, 0.0f},                           // the side
        {{-9.4f, 0, 64}, 1.0f},     {{0, 0, 55}, 0.0f},  // the bottom
        {{0, 0, 71}, 0.0f},                              // the top
        {{0, 15, 64}, 0.0f},                             // 5 from the mouth
        {{0, 12, 64}, 1.0f},                             // 8 from it
        {{0, -10, 56}, 0.0f},                            // in front, below z 58
        {{0, -10, 61}, 1.0f},                            // in front, from z 61
        {{0, -8, 64}, 1.0f},        {{kNan, 0, 64}, 0.0f}, {{0, kNan, 64}, 0.0f}, {{0, 0, kNan}, 0.0f},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(dasam::halsgewicht(f.p, mund), f.gewicht) << f.p[0] << " " << f.p[1] << " " << f.p[2];
    }
}

// The suit's joints along the spine, the clavicles not mirrored (the right
// one lower), the jaw in front of the neck. The mouth is far above.
//
// Outfit bones and how each finds its suit bone:
//   60  box (x -2..2, y 0, z 56.5..61) holds "B Neck" alone: the neck, and
//       the gate;
//   61  box holds no joint, votes 86 % "B Head";
//   62  box holds none, votes 50/50 "B Pelvis" (far) and "B Spine2" (near);
//   63  box holds none, votes split between two near bones; its box is the
//       mirror of 64's, which holds "B L Clavicle": "B R Clavicle";
//   65  55 of one vertex, no box, votes tied: unmatched, 1.5 % of the mass;
//   66  the jaw (box holds "BF Jaw"); its chin vertex below the zone.
struct Hals : testing::Test {
    const upkg::Paket paket;
    std::vector<kit::Hautprobe> h = {
        auf({-2, 0, 59}, 60, {{SPINE2, 200}, {NECK, 55}}),                                      // 0
        auf({2, 0, 61}, 60, {{SPINE2, 200}, {NECK, 55}}),                                       // 1
        auf({0, 0, 56.5f}, 60, {{SPINE, 255}}),                                                 // 2: h = 0.5
        auf({0, -3, 66}, 61, {{HEAD, 200}, {NECK, 55}}),                                        // 3
        auf({0, -3, 67}, 61, {{HEAD, 200}, {NECK, 55}}),                                        // 4
        auf({3, 0, 56}, 62, {{PELVIS, 128}, {SPINE2, 127}}),                                    // 5: h = 0.259
        auf({4, 0, 57}, 62, {{PELVIS, 128}, {SPINE2, 127}}),                                    // 6
        auf({-6, 0, 55}, 63, {{SPINE2, 128}, {NECK, 127}}),                                     // 7: h = 0
        auf({-4, 0, 56}, 63, {{SPINE2, 128}, {NECK, 127}}),                                     // 8
        auf({4, 0, 55}, 64, {{SPINE2, 255}}),                                                   // 9
        auf({6, 0, 56}, 64, {{SPINE2, 255}}),                                                   // 10
        {{1, 0, 60}, {60, 65, 0, 0}, {200, 55, 0, 0}, {{PELVIS, 100}, {SPINE, 100}}},           // 11
        auf({0, 0, 60.5f}, 60, {{NECK, 200}, {GOGGLES, 55}}),                                   // 12: goggles
        auf({0, 0, 59.5f}, 60, {{SPINE, 255}}),                                                 // 13: locked
        {{0, -3, 66.5f}, {60, 61, 0, 0}, {255, 255, 0, 0}, {{HEAD, 255}}},                      // 14: 510 own
        auf({-1, 5, 63}, 66, {{NECK, 100}, {HEAD, 155}}),                                       // 15
        auf({1, 5, 65}, 66, {{NECK, 100}, {HEAD, 155}}),                                        // 16
        {{0, 5, 54}, {66, 60, 0, 0}, {253, 2, 0, 0}, {{NECK, 150}, {SPINE2, 50}, {HEAD, 55}}},  // 17: chin
        {{0, 5, 53}, {66, 61, 0, 0}, {240, 15, 0, 0}, {{NECK, 255}}},                           // 18: 0.94 jaw
    };

    static kit::Hautprobe auf(const vektor::V3& p, std::uint8_t da, Bindung b) {
        return {p, {da, 0, 0, 0}, {255, 0, 0, 0}, std::move(b)};
    }

    Verpflanzung zustand(const dasam::DaHaut& haut) const {
        Verpflanzung v = kit::probenzustand(paket, haut, h,
                                            {{"B Pelvis", {0, 0, 0}},
                                             {"B Spine", {0, 0, 30}},
                                             {"B Spine2", {0, 0, 50}},
                                             {"B Neck", {0, 0, 60}},
                                             {"B Head", {0, 0, 68}},
                                             {"B L Clavicle", {5, 0, 55}},
                                             {"B R Clavicle", {-5, 0, 53}},
                                             {"BF Jaw", {0, 5, 64}},
                                             {"B Goggles", {0, 20, 90}}});
        v.mundmitte = {0, 30, 80};
        v.gesperrt[13] = 1;
        v.lippen_vorgemerkt.assign(h.size(), std::nullopt);
        v.lippen_vorgemerkt[17] = Bindung{{JAW, 155}, {NECK, 100}};
        return v;
    }
};

TEST_F(Hals, Uebernahme) {
    const auto haut = kit::probenhaut(h);
    Verpflanzung v = zustand(haut);
    ASSERT_TRUE(dasam::halszone(v));
    const std::vector<Bindung> erwartet = {
        {{NECK, 255}},
        {{NECK, 255}},
        {{SPINE, 127}, {NECK, 128}},  // 127.5 each: the first of equals corrected to 255
        {{HEAD, 255}},
        {{HEAD, 255}},
        {{SPINE2, 160}, {PELVIS, 95}},
        {{SPINE2, 222}, {PELVIS, 33}},
        h[7].bindung,  // no zone weight at z 55
        {{SPINE2, 95}, {NECK, 94}, {R_CLAV, 66}},
        h[9].bindung,
        {{SPINE2, 189}, {L_CLAV, 66}},
        h[11].bindung,  // an unmatched outfit bone
        h[12].bindung,
        h[13].bindung,
        {{NECK, 1}, {HEAD, 255}},  // own weights above 255: the first held at 1
        {{JAW, 255}},
        {{JAW, 255}},
        {{JAW, 200}, {HEAD, 55}},  // the chin: neck and trunk to the jaw
        h[18].bindung,
    };
    for (std::size_t j = 0; j < h.size(); ++j) EXPECT_EQ(v.haut_bindung[j], erwartet[j]) << j;
    EXPECT_EQ(v.lippen_vorgemerkt[17], (Bindung{{JAW, 255}}));
    EXPECT_EQ(v.bericht.zeilen,
              (std::vector<std::string>{
                  "  Halsgebiet aus DAs eigener Bindung uebernommen: 7 Punkte ganz, 5 am Rand gemischt, bei x "
                  "-4.0..6.0, y -3.0..5.0, z 56.0..67.0 [Nr60->B Neck, Nr61->B Head, Nr62->B Spine2, "
                  "Nr63->B R Clavicle, Nr64->B L Clavicle, Nr66->BF Jaw]",
                  "  Kinn folgt dem Kiefer: 1 Punkte (DA starr am Mundboden) von Hals/Rumpf befreit, im Mittel 78 % "
                  "umgehaengt, bei x 0.0..0.0, y 5.0..5.0, z 54.0..54.0"}));
}

// More than 3 % of the zone's outfit mass without a suit bone: only the
// "NICHT" line, no binding changes; tied votes are noted lower bone first.
TEST_F(Hals, NichtUebernommen) {
    h[11] = auf({1, 0, 60}, 65, {{PELVIS, 100}, {SPINE, 100}});
    const auto haut = kit::probenhaut(h);
    Verpflanzung v = zustand(haut);
    ASSERT_TRUE(dasam::halszone(v));
    for (std::size_t j = 0; j < h.size(); ++j) EXPECT_EQ(v.haut_bindung[j], h[j].bindung) << j;
    EXPECT_EQ(v.lippen_vorgemerkt[17], (Bindung{{JAW, 155}, {NECK, 100}}));
    EXPECT_EQ(v.bericht.zeilen,
              std::vector<std::string>{"  Halsgebiet NICHT uebernommen: 6.7 % der Spendermasse ohne eindeutigen "
                                       "Knochen (Nummern [65]; Stimmen Nr65: [B Pelvis 50 %, B Spine 50 %])"});
}

// Without an outfit neck (bone 60's box holds the head too) nothing changes.
TEST_F(Hals, OhneEigenenHals) {
    h[1].lage = {2, 0, 68};
    const auto haut = kit::probenhaut(h);
    Verpflanzung v = zustand(haut);
    ASSERT_TRUE(dasam::halszone(v));
    for (std::size_t j = 0; j < h.size(); ++j) EXPECT_EQ(v.haut_bindung[j], h[j].bindung) << j;
    EXPECT_TRUE(v.bericht.zeilen.empty());
}

// Steps 11 to 14 on the kit's suit with a neck and its skin, mouth closed
// and open: the neck share (the face and the outfit neck's second row), the
// outfit's own neck (its lowest row, Spine2 122, Neck 111, Head 21 of 254,
// moves the 122 to the neck and keeps the head's 21: 48 % of 254), the face
// restore (mouth closed), the rigid-piece smoothing, the holster shell, the
// neck take-over and (mouth closed) the chin each write their line; locked
// vertices untouched, no binding empty, every bone a suit bone, offsets
// finite, the same bits on every build; the step list runs them in this
// order.
TEST(Schritte, SaumBisHalszone) {
    const kit::Anzug a(kit::gesicht_paket(kit::hals_ct()));
    const std::vector<std::pair<std::uint16_t, std::string>> leuchten{{1, "Glow"}};
    std::uint32_t pruefsumme = 2166136261u;
    auto mische = [&](std::uint32_t w) { pruefsumme = (pruefsumme ^ w) * 16777619u; };
    for (const bool offen : {false, true}) {
        const auto haut = kit::hals_haut(offen);
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = a.export_daten("SamA");
        v.leuchten = leuchten;
        ASSERT_TRUE(dasam::bis_schritt(v, 10));
        const auto zeilen10 = v.bericht.zeilen.size();
        ASSERT_TRUE(dasam::halsanteil_und_gesicht(v));
        const auto nach11 = v.haut_bindung;
        const auto zeilen11 = v.bericht.zeilen.size();
        ASSERT_TRUE(dasam::saum(v));
        EXPECT_EQ(v.bericht.zeilen.size(), zeilen11);
        ASSERT_TRUE(dasam::stuecke_und_holster(v));
        ASSERT_TRUE(dasam::halszone(v));

        std::vector<std::string> zeilen{
            "  Halsanteil auf DAs Mass gebracht: 11 Punkte bei x -4.0..10.0, y 1.0..4.0, z 44.0..60.0",
            "  DAs eigener Hals wiederhergestellt (1 Spenderknochen): 5 Punkte, im Mittel 48.031498 % Rumpf -> B "
            "Neck, bei x -4.0..4.0, y 1.0..1.0, z 58.0..58.0"};
        if (!offen) zeilen.push_back("  2g fuer das bedeckte Gesicht zurueckgenommen: 48 Punkte");
        zeilen.insert(zeilen.end(), {
            offen ? "  Stufen im starren Stueck geglaettet: 71 Punkte bei x 5.0..25.0, y 4.0..4.0, z 36.0..48.0"
                  : "  Stufen im starren Stueck geglaettet: 63 Punkte bei x 5.0..25.0, y 4.0..4.0, z 36.0..48.0",
            "  Holsterschale nach aussen: 12 Punkte, hoechstens 1.00 bei x -21.5..-18.5, y 2.0..2.0, z 2.0..6.0",
            std::string("  Halsgebiet aus DAs eigener Bindung uebernommen: 25 Punkte ganz, 5 am Rand gemischt, bei x "
                        "-4.0..4.0, y 1.0..5.0, z 56.0..66.0 [Nr90->B Neck, Nr91->") +
                (offen ? "BF BtmMouth]" : "BF Jaw]")});
        // With the mouth open the chin's own bone is matched to "BF BtmMouth":
        // no skin is rigid on the jaw.
        if (!offen)
            zeilen.push_back(
                "  Kinn folgt dem Kiefer: 15 Punkte (DA starr am Mundboden) von Hals/Rumpf befreit, im Mittel "
                "20 % umgehaengt, bei x -4.0..4.0, y 5.0..5.0, z 52.0..56.0");
        EXPECT_EQ(std::vector(v.bericht.zeilen.begin() + static_cast<std::ptrdiff_t>(zeilen10), v.bericht.zeilen.end()),
                  zeilen);
        ASSERT_EQ(v.holster_versatz.size(), haut.haut_punkte.size());
        ASSERT_EQ(v.ort_bindung.size(), v.orte.erster.size());
        ASSERT_EQ(v.da_vorlage.size(), v.orte.erster.size());
        for (std::size_t j = 0; j < haut.haut_punkte.size(); ++j) {
            EXPECT_TRUE(!v.gesperrt[j] || v.haut_bindung[j] == nach11[j]) << j;
            EXPECT_FALSE(v.haut_bindung[j].empty()) << j;
            EXPECT_TRUE(std::isfinite(v.holster_versatz[j])) << j;
            mische(std::bit_cast<std::uint32_t>(v.holster_versatz[j]));
            mische(static_cast<std::uint32_t>(v.haut_bindung[j].size()));
            for (const auto& e : v.haut_bindung[j]) {
                EXPECT_LT(e.knochen, v.ct_knochen.size()) << j;
                mische(std::uint32_t{e.knochen} << 16 | e.gewicht);
            }
        }
        for (const auto& k : v.saum_kanten) {
            EXPECT_LT(k.a, k.b);
            EXPECT_LT(k.b, v.orte.erster.size());
        }

        Verpflanzung w(a.objekt, a.paket, haut);
        w.mund = v.mund;
        w.leuchten = leuchten;
        ASSERT_TRUE(dasam::bis_schritt(w, 14));
        EXPECT_EQ(w.haut_bindung, v.haut_bindung);
        EXPECT_EQ(w.bericht.zeilen, v.bericht.zeilen);
    }
    EXPECT_EQ(pruefsumme, 827458463u);
}

}  // namespace

}  // namespace dasam_halszone_test
