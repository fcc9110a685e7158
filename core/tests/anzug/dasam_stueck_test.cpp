// Rigid-piece smoothing along the hem's links, and the holster shell.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_stueck_test {

namespace {

using dasam::Anteile;
using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t SPINE = 1, HEAD = 5;

Verpflanzung zustand(const upkg::Paket& paket, const dasam::DaHaut& haut, const std::vector<kit::Hautprobe>& h) {
    return kit::probenzustand(paket, haut, h, {{"B Pelvis", {}}, {"B Spine", {}}, {"B Neck", {}}, {"B Head", {}}});
}

kit::Hautprobe auf(const vektor::V3& p, Bindung b) {
    return {p, {50, 0, 0, 0}, {255, 0, 0, 0}, std::move(b)};
}

// The same bones in the same order, shares to a few units in the last place
// (the worked shares are decimal, the float steps are not).
void gleich(const Anteile& ist, const Anteile& soll) {
    ASSERT_EQ(ist.size(), soll.size());
    for (std::size_t i = 0; i < ist.size(); ++i) {
        EXPECT_EQ(ist[i].knochen, soll[i].knochen) << i;
        EXPECT_FLOAT_EQ(ist[i].anteil, soll[i].anteil) << i;
    }
}

TEST(Unterschied, HalbeSummeDerAbstaende) {
    EXPECT_EQ(dasam::unterschied({{1, 0.7f}, {2, 0.3f}}, {{1, 0.7f}, {2, 0.3f}}), 0.0f);
    EXPECT_EQ(dasam::unterschied({{1, 1.0f}}, {{2, 0.5f}, {3, 0.5f}}), 1.0f);
    EXPECT_FLOAT_EQ(dasam::unterschied({{50, 1.0f}}, {{50, 0.7f}, {51, 0.3f}}), 0.3f);
}

// Places 0 and 1 linked, their outfit references 0.3 apart, their bindings
// 0.5: L = 0.4, t = 0.1, each moves a tenth of the way to the other, and
// then they are within L (place 0: 0.95/0.05; place 1: 0.55/0.45). Place 2
// is linked to 0 too but differs within its tolerance. A vertex without
// weight in a moved place keeps its empty binding, uncounted.
struct Glaetten : testing::Test {
    const upkg::Paket paket;
    const std::vector<kit::Hautprobe> h = {
        auf({0, 0, 0}, {{HEAD, 255}}),
        auf({0, 0, 0}, {{HEAD, 100}}),
        auf({0, 0, 0}, {}),
        auf({1, 0, 0}, {{HEAD, 128}, {SPINE, 127}}),
        auf({2, 0, 0}, {{HEAD, 255}}),
    };
    const dasam::DaHaut haut = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut, h);

    Glaetten() {
        v.saum_kanten = {{0, 1, 1.0f}, {0, 2, 2.0f}};
        v.da_vorlage = {{{50, 1.0f}}, {{50, 0.7f}, {51, 0.3f}}, {{50, 1.0f}}};
        v.ort_bindung = {{{HEAD, 1.0f}}, {{HEAD, 0.5f}, {SPINE, 0.5f}}, {{HEAD, 1.0f}}};
    }
};

TEST_F(Glaetten, ZehntelDesWeges) {
    ASSERT_TRUE(dasam::stuecke_und_holster(v));
    gleich(v.ort_bindung[0], {{HEAD, 0.95f}, {SPINE, 0.05f}});
    gleich(v.ort_bindung[1], {{HEAD, 0.55f}, {SPINE, 0.45f}});
    EXPECT_EQ(v.ort_bindung[2], (Anteile{{HEAD, 1.0f}}));
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{HEAD, 242}, {SPINE, 13}}));
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{HEAD, 95}, {SPINE, 5}}));
    EXPECT_TRUE(v.haut_bindung[2].empty());
    EXPECT_EQ(v.haut_bindung[3], (Bindung{{HEAD, 140}, {SPINE, 115}}));
    EXPECT_EQ(v.haut_bindung[4], h[4].bindung);
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  Stufen im starren Stueck geglaettet: 3 Punkte bei "
                                                         "x 0.0..1.0, y 0.0..0.0, z 0.0..0.0"});
}

// Place 2 made like place 1: both links pull place 0 a tenth of the way, and
// it moves by their mean, a tenth, not by their sum.
TEST_F(Glaetten, ImMittelDerKanten) {
    v.da_vorlage[2] = v.da_vorlage[1];
    v.ort_bindung[2] = v.ort_bindung[1];
    ASSERT_TRUE(dasam::stuecke_und_holster(v));
    gleich(v.ort_bindung[0], {{HEAD, 0.95f}, {SPINE, 0.05f}});
    gleich(v.ort_bindung[1], {{HEAD, 0.55f}, {SPINE, 0.45f}});
    gleich(v.ort_bindung[2], {{HEAD, 0.55f}, {SPINE, 0.45f}});
}

// Nothing moves with "STUECK" 0, without links, or where the bindings
// differ by no more than the references (here wholly apart) plus 0.1.
TEST_F(Glaetten, Unveraendert) {
    const auto vorher = v.ort_bindung;
    const auto ohne_kanten = [](Verpflanzung& w) { w.saum_kanten.clear(); };
    const auto fern = [](Verpflanzung& w) { w.da_vorlage[1] = {{51, 1.0f}}; };
    const auto nichts = [](Verpflanzung&) {};
    const struct {
        const char* name;
        std::optional<std::string> stueck;
        void (*aendern)(Verpflanzung&);
    } faelle[] = {
        {"STUECK 0", "0", nichts}, {"ohne Kanten", std::nullopt, ohne_kanten}, {"Vorlagen fern", std::nullopt, fern}};
    for (const auto& f : faelle) {
        Verpflanzung w = zustand(paket, haut, h);
        w.saum_kanten = v.saum_kanten;
        w.da_vorlage = v.da_vorlage;
        w.ort_bindung = v.ort_bindung;
        f.aendern(w);
        const kit::Umgebung u("STUECK", f.stueck);
        ASSERT_TRUE(dasam::stuecke_und_holster(w));
        EXPECT_EQ(w.ort_bindung, vorher) << f.name;
        for (std::size_t j = 0; j < h.size(); ++j) EXPECT_EQ(w.haut_bindung[j], h[j].bindung) << f.name << j;
        EXPECT_TRUE(w.bericht.zeilen.empty()) << f.name;
    }
}

// The holster push grows from 0 at x = -17.5 to the full depth at -21; z
// above 6 is outside; "HOLSTER" 0 still reports, with 0.00; a depth that is
// not finite keeps 1, so no offset is ever NaN or infinite.
TEST(Holster, Versatz) {
    const upkg::Paket paket;
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<kit::Hautprobe> h = {
        auf({-21, 0, 0}, {}),    auf({-19.25f, 3, 6}, {}), auf({-17.5f, 0, 0}, {}), auf({-25, 0, 6.5f}, {}),
        auf({-30, -2, -40}, {}), auf({kNan, 0, 0}, {}),    auf({-20, 0, kNan}, {}), auf({0, 0, 0}, {}),
    };
    const auto haut = kit::probenhaut(h);
    const struct {
        std::optional<std::string> wert;
        float tiefe;
        const char* zeile;
    } faelle[] = {
        {std::nullopt, 1.0f,
         "  Holsterschale nach aussen: 3 Punkte, hoechstens 1.00 bei x -30.0..-19.2, y -2.0..3.0, z -40.0..6.0"},
        {"0.5", 0.5f,
         "  Holsterschale nach aussen: 3 Punkte, hoechstens 0.50 bei x -30.0..-19.2, y -2.0..3.0, z -40.0..6.0"},
        {"0", 0.0f,
         "  Holsterschale nach aussen: 3 Punkte, hoechstens 0.00 bei x -30.0..-19.2, y -2.0..3.0, z -40.0..6.0"},
        {"0.00", 0.0f,
         "  Holsterschale nach aussen: 3 Punkte, hoechstens 0.00 bei x -30.0..-19.2, y -2.0..3.0, z -40.0..6.0"},
        {"nan", 1.0f,
         "  Holsterschale nach aussen: 3 Punkte, hoechstens 1.00 bei x -30.0..-19.2, y -2.0..3.0, z -40.0..6.0"},
        {"inf", 1.0f,
         "  Holsterschale nach aussen: 3 Punkte, hoechstens 1.00 bei x -30.0..-19.2, y -2.0..3.0, z -40.0..6.0"},
        {"-inf", 1.0f,
         "  Holsterschale nach aussen: 3 Punkte, hoechstens 1.00 bei x -30.0..-19.2, y -2.0..3.0, z -40.0..6.0"},
    };
    for (const auto& f : faelle) {
        Verpflanzung v = zustand(paket, haut, h);
        const kit::Umgebung u("HOLSTER", f.wert);
        const kit::Umgebung s("STUECK", "0");
        ASSERT_TRUE(dasam::stuecke_und_holster(v));
        const std::vector<float> erwartet{-f.tiefe, -0.5f * f.tiefe, 0, 0, -f.tiefe, 0, 0, 0};
        EXPECT_EQ(v.holster_versatz, erwartet) << f.wert.value_or("-");
        for (const float x : v.holster_versatz) EXPECT_TRUE(std::isfinite(x));
        EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{f.zeile}) << f.wert.value_or("-");
    }
}

}  // namespace

}  // namespace dasam_stueck_test
