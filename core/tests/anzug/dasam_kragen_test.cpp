// Collar and head shell: inherited head and neck weight brought down to the
// outfit's own head share plus the margin; rigid head parts off the trunk.
#include <gtest/gtest.h>

#include <cmath>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_kragen_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t SPINE = 1, SPINE1 = 2, NECK = 4, HEAD = 5, JAW = 6, GOGGLES = 7;
// Outfit bones and their head-nearness: 40 and 46 measured, 50 not.
constexpr std::uint8_t DA40 = 40, DA46 = 41, DA0 = 42, DA_HELM = 50, DA_REST = 51;

Verpflanzung zustand(const upkg::Paket& paket, const dasam::DaHaut& haut, const std::vector<kit::Hautprobe>& h) {
    Verpflanzung v = kit::probenzustand(paket, haut, h,
                                        {{"B Pelvis", {}},
                                         {"B Spine", {}},
                                         {"B Spine1", {}},
                                         {"B Spine2", {}},
                                         {"B Neck", {}},
                                         {"B Head", {}},
                                         {"BF Jaw", {}},
                                         {"B Goggles", {}}});
    v.kopfnah = {{DA40, 0.4f}, {DA46, 0.46f}, {DA0, 0.0f}};
    v.mundmitte = {0, 0, 100};
    return v;
}

kit::Hautprobe auf(const vektor::V3& p, std::uint8_t da, Bindung b) {
    return {p, {da, 0, 0, 0}, {255, 0, 0, 0}, std::move(b)};
}

std::string zeile(std::string_view was, int zahl, std::string_view kasten) {
    return "  " + std::string(was) + ": " + std::to_string(zahl) + " Punkte bei " + std::string(kasten);
}

// Targets: mean inherited 0.50 over the place against the outfit's 0.40
// gives 0.45 (200/55 to 115/140; 55/200 stays, its head weight already below
// 115); against 0.46 none. Locked, mouth-near and goggle skin is left alone.
TEST(Kragen, ZielUndAnwendung) {
    const upkg::Paket paket;
    const std::vector<kit::Hautprobe> h = {
        auf({0, 0, 0}, DA40, {{HEAD, 200}, {SPINE, 55}}),
        auf({0, 0, 0}, DA40, {{SPINE, 200}, {HEAD, 55}}),
        auf({5, 0, 0}, DA46, {{HEAD, 200}, {SPINE, 55}}),
        auf({5, 0, 0}, DA46, {{SPINE, 200}, {HEAD, 55}}),
        auf({9, 0, 0}, DA40, {{HEAD, 200}, {SPINE, 55}}),                // locked
        auf({0, 0, 96}, DA40, {{HEAD, 200}, {SPINE, 55}}),               // 4 from the mouth
        auf({9, 9, 0}, DA40, {{HEAD, 200}, {SPINE, 55}, {GOGGLES, 1}}),  // goggles
        // Outfit bone without head-nearness: no target.
        {{9, 0, 9}, {DA40, 60, 0, 0}, {200, 55, 0, 0}, {{HEAD, 255}}},
    };
    const auto haut_h = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut_h, h);
    v.gesperrt[4] = 1;
    ASSERT_TRUE(dasam::kragen_und_kopfschale(v));
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{SPINE, 140}, {HEAD, 115}}));
    for (std::size_t j = 1; j < h.size(); ++j) EXPECT_EQ(v.haut_bindung[j], h[j].bindung) << j;
    EXPECT_EQ(v.bericht.zeilen,
              std::vector{zeile("Kopfanteil auf DAs Mass gebracht", 1, "x 0.0..0.0, y 0.0..0.0, z 0.0..0.0")});
}

// The margin: a blank before the number does not parse, nor does a value
// that is not finite; "0.1" lifts the target to 0.5 (200/55 to 128/127).
TEST(Kragen, Rand) {
    const upkg::Paket paket;
    const struct {
        std::optional<std::string> wert;
        Bindung erwartet;
    } faelle[] = {
        {std::nullopt, {{SPINE, 140}, {HEAD, 115}}},
        {" 0.1", {{SPINE, 140}, {HEAD, 115}}},
        {"nan", {{SPINE, 140}, {HEAD, 115}}},
        {"0.1", {{HEAD, 128}, {SPINE, 127}}},
    };
    for (const auto& f : faelle) {
        const std::vector<kit::Hautprobe> h = {auf({0, 0, 0}, DA40, {{HEAD, 200}, {SPINE, 55}})};
        const auto haut_h = kit::probenhaut(h);
        Verpflanzung v = zustand(paket, haut_h, h);
        kit::Umgebung k("KRAGEN", f.wert);
        ASSERT_TRUE(dasam::kragen_und_kopfschale(v));
        EXPECT_EQ(v.haut_bindung[0], f.erwartet) << f.wert.value_or("-");
    }
}

// Skin on the neck alone takes the freed weight as the nearest unlocked
// vertex off the head binds (the locked and the goggle one are nearer);
// without such a donor it keeps its lowered neck weight, uncounted.
TEST(Kragen, Spender) {
    const upkg::Paket paket;
    const std::vector<kit::Hautprobe> h = {
        auf({0, 0, 0}, DA0, {{NECK, 255}}),
        auf({1, 0, 0}, DA0, {{SPINE, 255}}),                // locked
        auf({0, 1, 0}, DA0, {{SPINE, 250}, {GOGGLES, 5}}),  // goggles
        auf({0, 0, 2}, DA0, {{SPINE, 200}, {SPINE1, 55}}),  // the donor
        auf({0, 2, 0}, DA0, {{SPINE, 255}}),                // equally far, later
        auf({0, 0, 5}, DA0, {{SPINE, 243}, {NECK, 12}}),    // 0.047 head and neck: a donor
    };
    const auto haut_h = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut_h, h);
    v.gesperrt[1] = 1;
    ASSERT_TRUE(dasam::kragen_und_kopfschale(v));
    // 0.05 of 255 is 13; the donor's 200 and 55 give 189 and 52 of the 242.
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{SPINE, 189}, {SPINE1, 52}, {NECK, 13}}));
    EXPECT_EQ(v.bericht.zeilen.size(), 1u);

    const std::vector<kit::Hautprobe> allein = {auf({0, 0, 0}, DA0, {{HEAD, 130}, {NECK, 125}}),
                                                auf({0, 0, 1}, DA0, {{HEAD, 255}})};
    const auto haut_allein = kit::probenhaut(allein);
    Verpflanzung w = zustand(paket, haut_allein, allein);
    ASSERT_TRUE(dasam::kragen_und_kopfschale(w));
    // 13 of 255 kept in the bones' proportion (rounded down), neither sorted
    // nor counted.
    EXPECT_EQ(w.haut_bindung[0], (Bindung{{HEAD, 6}, {NECK, 6}}));
    EXPECT_EQ(w.haut_bindung[1], (Bindung{{HEAD, 13}}));
    EXPECT_TRUE(w.bericht.zeilen.empty());
}

// The dump names the first vertex of each changed place only.
TEST(Kragen, Zeigen) {
    const upkg::Paket paket;
    const std::vector<kit::Hautprobe> h = {
        auf({1, 2, 3}, DA40, {{HEAD, 200}, {SPINE, 55}}),
        auf({1, 2, 3}, DA40, {{HEAD, 180}, {SPINE1, 75}}),
        auf({1, 2, 3}, DA40, {{SPINE, 200}, {NECK, 55}}),
    };
    const auto haut_h = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut_h, h);
    kit::Umgebung k("KRAGENZEIG", "1");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(dasam::kragen_und_kopfschale(v));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "KRAGEN (  1.0,  2.0,  3.0) DA-Kopf 0.40 geerbt 0.78 dist  1.5 | [B Head:78, B Spine:22] -> "
              "[B Spine:55, B Head:45]\n");
    EXPECT_EQ(v.bericht.zeilen,
              std::vector{zeile("Kopfanteil auf DAs Mass gebracht", 2, "x 1.0..1.0, y 2.0..2.0, z 3.0..3.0")});
}

// A helmet the outfit binds rigidly to one bone (243/12 counts, 242/13 does
// not) whose places all inherited 0.7 head chain drops the spine; a place
// with one vertex at 0.55 keeps it in all its vertices; goggle skin and
// skin near the mouth keep theirs.
TEST(Kopfschale, StarrerHelm) {
    const upkg::Paket paket;
    const Bindung helm{{HEAD, 150}, {SPINE, 76}, {JAW, 29}};  // 0.70 head chain
    const std::vector<kit::Hautprobe> h = {
        {{0, 0, 0}, {DA_HELM, DA_REST, 0, 0}, {243, 12, 0, 0}, helm},
        {{0, 0, 0}, {DA_HELM, 0, 0, 0}, {255, 0, 0, 0}, {{NECK, 255}}},
        {{1, 0, 0}, {DA_HELM, DA_REST, 0, 0}, {242, 13, 0, 0}, helm},
        {{2, 0, 0}, {DA_HELM, 0, 0, 0}, {255, 0, 0, 0}, helm},
        {{2, 0, 0}, {DA_HELM, 0, 0, 0}, {255, 0, 0, 0}, {{HEAD, 140}, {SPINE, 115}}},  // 0.55
        {{3, 0, 0}, {DA_HELM, 0, 0, 0}, {255, 0, 0, 0}, {{HEAD, 178}, {SPINE, 76}, {GOGGLES, 1}}},
        {{0, 0, 97}, {DA_HELM, 0, 0, 0}, {255, 0, 0, 0}, helm},  // 3 from the mouth
        {{4, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, helm},           // no own weight
    };
    const auto haut_h = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut_h, h);
    ASSERT_TRUE(dasam::kragen_und_kopfschale(v));
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{HEAD, 226}, {JAW, 29}}));
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{NECK, 255}}));
    for (std::size_t j = 2; j < h.size(); ++j) EXPECT_EQ(v.haut_bindung[j], h[j].bindung) << j;
    EXPECT_EQ(v.bericht.zeilen,
              std::vector{zeile("Steife Kopfschale vom Rumpf geloest", 1, "x 0.0..0.0, y 0.0..0.0, z 0.0..0.0")});
}

}  // namespace

}  // namespace dasam_kragen_test
