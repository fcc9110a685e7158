#include "hilfe.hpp"

#include <gtest/gtest.h>

#include "katalog.hpp"

namespace hilfe_test {

using namespace fenster;
using Zeilen = std::vector<std::string>;

TEST(Umbrechen, Gierig) {
    struct Fall {
        std::string_view text;
        std::size_t n;
        Zeilen zeilen;
    };
    const Fall faelle[] = {
        {"Keeps the reflex sight in that slot.", 20, {"Keeps the reflex", "sight in that slot."}},
        // "aaa bbb" is 7: it fits exactly at 7, one less moves the word.
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
        {"  aaa  \n\t bbb\r\n", 7, {"aaa bbb"}},
        // No-break space, ideographic space and line separator are white space too.
        {"aaa\u00A0bbb\u3000ccc\u2028ddd", 40, {"aaa bbb ccc ddd"}},
        // Lengths count characters, not bytes: "\u00e9" is one.
        {"\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9", 7, {"\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9"}},
        {"a SplinterCell3.exe; b", 10, {"a", "SplinterCell3.exe;", "b"}},
        {"", 10, {}},
        {" \t\n ", 10, {}},
    };
    for (const auto& f : faelle) EXPECT_EQ(umbrechen(f.text, f.n), f.zeilen) << f.text << " @" << f.n;
}

TEST(Umbrechen, AnzugtextIstDerLaengste) {
    EXPECT_EQ(umbrechen(HILFE_ANZUG, 40).size(), 9u);
    EXPECT_EQ(hilfe_zeilen_max(40), 9u);
    EXPECT_EQ(umbrechen(HILFE_ANZUG, 60).size(), 6u);
    EXPECT_EQ(hilfe_zeilen_max(60), 6u);
}

TEST(Hilfetext, NachMaus) {
    struct Fall {
        std::uint32_t maus_id;
        std::string_view text;
    };
    const Fall faelle[] = {
        {1001, katalog_daten::VISIER[1].hilfe},
        {1021, katalog_daten::DAEMPFER[1].hilfe},
        {1052, katalog_daten::ANSTRICH[2].hilfe},
        {1030, HILFE_ANZUG},
        {1049, HILFE_ANZUG},
        {900, HILFE_EINBAU},
        {901, HILFE_WIEDERHERSTELLEN},
        {902, HILFE_SPENDE},
        {810, HILFE_GALERIE},
        {830, HILFE_ORIGINALE},
        {501, katalog_daten::HUD[1].hilfe},
        {602, katalog_daten::KARTEN[1].hilfe},  // beyond the row: its last option
        // Everything else falls back to the preview item (402).
        {0, katalog_daten::SAM[2].hilfe},
        {951, katalog_daten::SAM[2].hilfe},
        {800, katalog_daten::SAM[2].hilfe},
        {903, katalog_daten::SAM[2].hilfe},
        {1054, katalog_daten::SAM[2].hilfe},
    };
    for (const auto& f : faelle) {
        Stand s;
        s.maus_id = f.maus_id;
        s.letzte_wahl_id = 201;  // the help box ignores the remembered option
        EXPECT_EQ(hilfetext(s), f.text) << f.maus_id;
    }
    Stand s;
    s.vorschau_id = 50;  // row clamped to 0, option clamped to its last
    EXPECT_EQ(hilfetext(s), katalog_daten::PISTOLE[2].hilfe);
}

}  // namespace hilfe_test
