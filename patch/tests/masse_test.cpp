#include "masse.hpp"

#include <gtest/gtest.h>

#include "titel.hpp"

namespace masse_test {

using namespace fenster;

TEST(Masse, Fensterlage) {
    struct Fall {
        Rechteck arbeit;
        std::int32_t dpi;
        Fensterlage lage;
    };
    const Fall faelle[] = {
        {{0, 0, 1920, 1040}, 96, {425, 0, 1070, 999, 1054, 960, 115}},
        // The higher DPI raises a, but the height still limits s.
        {{0, 0, 1920, 1040}, 144, {425, 0, 1070, 999, 1054, 960, 115}},
        // Small screen: s = 72, the height is raised to the minimum for it.
        {{0, 0, 800, 560}, 96, {62, 0, 676, 639, 660, 600, 72}},
        // A DPI below 73 counts as 72 and then limits s (a = 3 * 72 / 2); the
        // work area's offset carries over.
        {{100, 50, 2020, 1250}, 60, {557, 80, 1006, 1096, 990, 1057, 108}},
    };
    for (const auto& f : faelle) EXPECT_EQ(fensterlage(f.arbeit, 16, 39, f.dpi), f.lage) << f.dpi;
}

TEST(Masse, ZeichenmassFolgtDerEngerenRichtung) {
    EXPECT_EQ(mass_fuer(880, 800), 96);
    EXPECT_EQ(mass_fuer(1760, 1600), 192);
    EXPECT_EQ(mass_fuer(1760, 800), 96);
    EXPECT_EQ(mass_fuer(880, 1600), 96);
    EXPECT_EQ(mass_fuer(100, 100), 72);
    EXPECT_EQ(mass_fuer(100000, 100000), 480);
}

TEST(Masse, EinheitSchneidetJedeLaengeAb) {
    const Einheit u{115};
    EXPECT_EQ(u(15), 17);  // 17.96 -> 17
    EXPECT_EQ(14 * u(15), 238);
    EXPECT_EQ(u(210), 251);
    EXPECT_EQ(u(-9), -10);  // toward zero: -10.78 -> -10
}

TEST(Titel, VersionOhneNullAmEnde) {
    EXPECT_EQ(fenstertitel(), "Kerv Vantrel v1.10");
    EXPECT_EQ(versionstext("1.10.0"), "v1.10");
    EXPECT_EQ(versionstext("1.10.2"), "v1.10.2");
    EXPECT_EQ(versionstext("2.0.0"), "v2.0");
}

}  // namespace masse_test
