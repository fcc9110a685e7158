/*
 * Checks how the preview panel picks and lays out its pictures. vorschau_liste derives image keys
 * and captions from a Stand: the last chosen option wins when it names one, and otherwise the
 * preview item vorschau_id is used. einpassen scales a bitmap into an area within fixed limits.
 * malen, in both the side panel and the full gallery view, places pictures, captions, counters and
 * buttons, and writes their click targets into s.treffer. The expected coordinates are worked out
 * again here from the window's layout numbers.
 */
#include "vorschau.hpp"

#include <gtest/gtest.h>

#include "hilfe.hpp"
#include "katalog.hpp"
#include "kit/malen.hpp"
#include "maler.hpp"

namespace vorschau_test {

using namespace fenster;
using kit::malen;
using kit::ziel;
using E = Vorschaueintrag;

TEST(VorschauListe, JeNachGezeigtemEintrag) {
    Stand s;
    // Preview item 402: the eight DA goggle views.
    auto l = vorschau_liste(s);
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], (E{"sam_da_A_v", "SamA -- front"}));
    EXPECT_EQ(l[7], (E{"sam_da_D_h", "SamD -- back"}));
    // An outfit on suit A replaces its two views, captions stay.
    s.anzug = {5, 0, 0, 0};
    // Outfit 5 on suit A swaps in only the first two image keys. Suit B's entries stay DA views.
    l = vorschau_liste(s);
    EXPECT_EQ(l[0], (E{"sam_cozumel_v", "SamA -- front"}));
    EXPECT_EQ(l[1], (E{"sam_cozumel_h", "SamA -- back"}));
    EXPECT_EQ(l[2], (E{"sam_da_B_v", "SamB -- front"}));

    s.letzte_wahl_id = 1035;  // dark on suit B
    EXPECT_EQ(vorschau_liste(s),
              (std::vector<E>{{"sam_taucher_dark_v", "dark \u2014 front"}, {"sam_taucher_dark_h", "dark \u2014 back"}}));
    s.letzte_wahl_id = 1047;
    EXPECT_EQ(vorschau_liste(s)[1], (E{"sam_cozumel_h", "cozumel \u2014 back"}));
    s.letzte_wahl_id = 1053;
    EXPECT_EQ(vorschau_liste(s), (std::vector<E>{{"blatt_white", "WHITE"}}));
    s.letzte_wahl_id = 1010;
    EXPECT_EQ(vorschau_liste(s), (std::vector<E>{{"mag_lang", "STANDARD"}}));
    s.letzte_wahl_id = 201;
    s.visier = 1;
    s.magazin = 1;
    EXPECT_EQ(vorschau_liste(s), (std::vector<E>{{"gewehr_da_mk2_kurz", "scope MK2, short magazine"}}));
    s.letzte_wahl_id = 400;
    // Item 400 still reflects anzug[0] = 5 from above, so suit A shows cozumel while suit B falls
    // back to its original views.
    l = vorschau_liste(s);
    EXPECT_EQ(l[0].bild, "sam_cozumel_v");
    EXPECT_EQ(l[2].bild, "sam_orig_B_v");
    s.letzte_wahl_id = 502;
    EXPECT_EQ(vorschau_liste(s), (std::vector<E>{{"hud_modern", "MODERNIZED"}}));
    // Not an option (a tab remembered by accident, 1054): the preview item.
    s.letzte_wahl_id = 1054;
    s.vorschau_id = 701;
    // An id that is no option falls through to vorschau_id, here item 701.
    EXPECT_EQ(vorschau_liste(s), (std::vector<E>{{"genload_verbessert", "IMPROVED"}}));
    s.letzte_wahl_id = 0;
    s.vorschau_id = 903;  // row clamped to the last, option to its last
    EXPECT_EQ(vorschau_liste(s), (std::vector<E>{{"genload_verbessert", "IMPROVED"}}));
}

TEST(VorschauListe, Einpassen) {
    struct Fall {
        std::int32_t bw, bh, aw, ah;
        Groesse g;
    };
    // The scale factor is the smaller of area/width and area/height, held between 0.05 and 3, with
    // results rounded down. For 640x400 into 402x315 the factor is min(0.628, 0.7875) = 0.628,
    // which gives 402x251.
    const Fall faelle[] = {
        {400, 200, 200, 200, {200, 100}},
        {10, 10, 400, 400, {30, 30}},        // enlarged at most three times
        {10000, 100, 100, 100, {500, 5}},    // reduced to 5 % at least, even if it overflows
        {100, 100, -5, 50, {5, 5}},          // a negative area gives 5 %
        {640, 400, 402, 315, {402, 251}},
    };
    for (const auto& f : faelle) EXPECT_EQ(einpassen(f.bw, f.bh, f.aw, f.ah), f.g) << f.bw << "x" << f.bh;
}

TEST(VorschauTafel, BildTitelUndPfeile) {
    Stand s;
    s.reiter = 2;
    s.bild_index = 2;
    s.vorschaubilder = {{"sam_da_B_v", 77, 420, 640}};
    auto a = malen(s);
    // The help box at 880 x 800 wraps to (866 - 442 - 16) / 8 = 51 characters
    // and ends 14 above the support box; the preview ends 14 above it.
    const auto L = static_cast<std::int32_t>(std::min<std::size_t>(hilfe_zeilen_max(51), 8));
    // S = 800 - 124 - 14 - 141 = 521 is the support box top. B is the preview bottom, lifted above
    // the help box, which is at least 80 high or 22 plus 16 per line.
    const std::int32_t S = 800 - 124 - 14 - 141, B = S - 14 - std::max(80, 22 + L * 16) - 14;
    const auto* box = a.finde(" WHAT IT IS ");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->y, B + 14 - 8);
    ASSERT_EQ(a.bilder.size(), 1u);
    // The picture is fitted into the 408-wide column between x 442 and 866 and centred in it.
    // Vertically it is centred between y 96 and B - 14.
    const Groesse g = einpassen(420, 640, 866 - 442 - 16, B - 96 - 30);
    EXPECT_EQ(a.bilder[0].bitmap, 77u);
    EXPECT_EQ(a.bilder[0].ziel, (Rechteck{(866 + 442 - g.breite) / 2, (96 + B - 14 - g.hoehe) / 2,
                                          (866 + 442 - g.breite) / 2 + g.breite, (96 + B - 14 - g.hoehe) / 2 + g.hoehe}));
    const auto* titel = a.finde("SamB -- front");
    ASSERT_NE(titel, nullptr);
    EXPECT_EQ(std::tie(titel->x, titel->y), std::make_tuple(452, B - 20));
    const auto* zaehler = a.finde("3/8");
    ASSERT_NE(zaehler, nullptr);
    // Placed from the right edge: next at 866 - 10 - 24 = 832, the counter 40 left of it at 792,
    // and previous 40 further at 752.
    const std::int32_t xn = 866 - 10 - 24, xk = xn - (24 + 16), xp = xk - 40;
    EXPECT_EQ(zaehler->x, xk);
    EXPECT_EQ(a.finde("[<]")->x, xp);
    // The arrow targets reach 2 px beyond the arrow text on each side, from B - 22 to B - 3.
    EXPECT_EQ(ziel(s, 800), (Trefferfeld{xp - 2, B - 22, xp + 24 + 2, B - 3, 800}));
    EXPECT_EQ(ziel(s, 801), (Trefferfeld{xn - 2, B - 22, 866 - 10 + 2, B - 3, 801}));
    const std::int32_t gx = 866 - 88 - 10;
    EXPECT_EQ(ziel(s, 810), (Trefferfeld{gx - 2, 87, gx + 88 + 2, 106, 810}));
    EXPECT_EQ(a.finde("[ GALLERY ]")->y, 88);

    // One entry: no arrows; an index beyond the list goes back to 0.
    s.letzte_wahl_id = 1001;
    a = malen(s);
    // malen writes back into s, so an index past a one-entry list is reset to 0 while drawing.
    EXPECT_EQ(s.bild_index, 0u);
    EXPECT_EQ(a.finde("[<]"), nullptr);
    EXPECT_FALSE(ziel(s, 800).has_value());
    EXPECT_TRUE(a.bilder.empty()) << "no bitmap for the key, the caption stays";
    EXPECT_NE(a.finde("SCOPE MK2"), nullptr);
}

TEST(Galerie, AnsichtUndKnoepfe) {
    Stand s;
    // 70 is past the end, and the counter shows 52/52, so malen clamps galerie to the last of 52
    // pictures.
    s.galerie = 70;  // clamped to the last picture
    s.vorschaubilder = {{"gal_suit_cozumel_gh", 5, 840, 630}};
    auto a = malen(s);
    const std::int32_t G = 800 - 30;
    const Groesse g = einpassen(840, 630, 866 - 14 - 16, G - 96 - 34);
    ASSERT_EQ(a.bilder.size(), 1u);
    // In the gallery the picture is centred across the full 880 width instead of the right column.
    EXPECT_EQ(a.bilder[0].ziel.links, (880 - g.breite) / 2);
    EXPECT_EQ(a.bilder[0].ziel.oben, (96 + G - 20 - g.hoehe) / 2);
    const auto* titel = a.finde("DA COZUMEL \u2014 full model, back");
    ASSERT_NE(titel, nullptr);
    EXPECT_EQ(std::tie(titel->x, titel->y), std::make_tuple(24, G - 22));
    // Right to left: close at 866 - 72 - 10 = 784, next 38 further at 746, the counter 56 left of
    // that at 690, and previous 40 further at 650.
    const std::int32_t xc = 866 - 72 - 10, xn = xc - 24 - 14, xk = xn - (40 + 16), xp = xk - 40;
    EXPECT_EQ(a.finde("52/52")->x, xk);
    ASSERT_EQ(s.treffer.size(), 8u);  // five tabs, then the three buttons
    // Gallery targets follow the five tab targets in the order previous 813, next 812, close 811.
    // Each reaches 2 px left of its text.
    EXPECT_EQ(s.treffer[5], (Trefferfeld{xp - 2, G - 24, xp + 26, G - 22 + 17, 813}));
    EXPECT_EQ(s.treffer[6], (Trefferfeld{xn - 2, G - 24, xn + 26, G - 22 + 17, 812}));
    EXPECT_EQ(s.treffer[7], (Trefferfeld{xc - 2, G - 24, xc + 74, G - 22 + 17, 811}));
    EXPECT_EQ(a.finde("[ CLOSE ]")->f, farbe::BERNSTEIN);
}

}  // namespace vorschau_test
