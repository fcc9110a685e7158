/*
 * Pins the catalogue tables that painting, input and the job read: the seven option rows with
 * their id bases, the rifle sub-option rows, the five tabs, the outfit ids, the 52 gallery
 * pictures and the preview key table. The last test ties them together by requiring every picture
 * an option names to be a key of the preview table.
 */
#include "katalog.hpp"

#include <gtest/gtest.h>

#include <set>

namespace katalog_test {

using namespace fenster;

TEST(Katalog, ZeilenUndIds) {
    const std::size_t anzahl[] = {3, 2, 2, 3, 3, 2, 2};
    ASSERT_EQ(std::size(ZEILEN), 7u);
    for (std::size_t r = 0; r < 7; ++r) {
        EXPECT_EQ(ZEILEN[r].wahlen.size(), anzahl[r]) << r;
        // Row r owns ids from 100 * (r + 1), so option k of row 3 is 400 + k.
        EXPECT_EQ(ZEILEN[r].basis, 100 * (r + 1)) << r;
    }
    EXPECT_EQ(ZEILEN[6].titel, "LOADING SCREENS");
    EXPECT_EQ(ZEILEN[3].wahlen[2].label, "MODERNIZED + DA GOGGLES");
    EXPECT_EQ(ZEILEN[3].wahlen[2].bild, "sam_da_A_v");
    // The skin row's base is 1050, matching the skin clicks 1050 to 1053.
    EXPECT_EQ(GEWEHRZEILEN[3].basis, 1050u);
    EXPECT_EQ(GEWEHRZEILEN[3].wahlen[1].label, "CAMO");
    EXPECT_EQ(GEWEHRZEILEN[0].wahlen[0].hilfe, "Keeps the reflex sight in that slot.");
}

TEST(Katalog, ReiterZeigenIhreZeilen) {
    ASSERT_EQ(std::size(REITER), 5u);
    EXPECT_EQ(REITER[0].titel, "START");
    EXPECT_TRUE(REITER[0].zeilen.empty());
    EXPECT_TRUE(REITER[4].zeilen.empty());
    EXPECT_EQ(REITER[1].titel, "WEAPONS & GEAR");
    EXPECT_EQ(std::vector<std::uint32_t>(REITER[3].zeilen.begin(), REITER[3].zeilen.end()),
              (std::vector<std::uint32_t>{4, 5, 6}));
}

TEST(Katalog, AnzugIds) {
    EXPECT_EQ(anzug_id(1, 0), 1030u);
    EXPECT_EQ(anzug_id(1, 3), 1033u);
    EXPECT_EQ(anzug_id(5, 0), 1046u);
    EXPECT_EQ(anzug_id(5, 2), 1048u);
    EXPECT_EQ(anzug_id(5, 3), 1049u);
}

TEST(Katalog, Galerie) {
    ASSERT_EQ(std::size(GALERIE), 52u);
    EXPECT_EQ(GALERIE[0].bild, "gal_orig_A_ov");
    EXPECT_EQ(GALERIE[0].titel, "ORIGINAL SAM A \u2014 upper body, front");
    EXPECT_EQ(GALERIE[32].bild, "gal_suit_light_ov");
    EXPECT_EQ(GALERIE[32].titel, "DA LIGHT SUIT \u2014 upper body, front");
    EXPECT_EQ(GALERIE[51].bild, "gal_suit_cozumel_gh");
    EXPECT_EQ(GALERIE[51].titel, "DA COZUMEL \u2014 full model, back");
}

TEST(Katalog, VorschautabelleInIhrerOrdnung) {
    const auto& k = VORSCHAU_SCHLUESSEL;
    // There are 116 distinct keys. Their order matters, because the asset file's entries must
    // follow it one for one.
    EXPECT_EQ(std::set<std::string_view>(k.begin(), k.end()).size(), 116u);
    EXPECT_EQ(k[0], "pistole_original");
    EXPECT_EQ(k[12], "mag_kurz");
    EXPECT_EQ(k[13], "sam_orig_A_v");
    EXPECT_EQ(k[14], "sam_orig_A_h");
    EXPECT_EQ(k[36], "sam_da_D_h");
    EXPECT_EQ(k[37], "sam_taucher_v");
    EXPECT_EQ(k[46], "sam_cozumel_h");
    EXPECT_EQ(k[47], "gal_orig_A_ov");
    EXPECT_EQ(k[98], "gal_suit_cozumel_gh");
    EXPECT_EQ(k[99], "gewehr_da_reflex_lang");
    EXPECT_EQ(k[103], "blatt_standard");
    EXPECT_EQ(k[113], "hud_modern");
    EXPECT_EQ(k[115], "daempfer_mit");
    // Every picture an option names is in the table.
    const std::set<std::string_view> alle(k.begin(), k.end());
    for (const auto& z : ZEILEN)
        for (const auto& w : z.wahlen) EXPECT_TRUE(alle.contains(w.bild)) << w.bild;
    for (const auto& z : GEWEHRZEILEN)
        for (const auto& w : z.wahlen) EXPECT_TRUE(alle.contains(w.bild)) << w.bild;
}

}  // namespace katalog_test
