// Lips, trimming and seams on hand-made states: noted lips set where every
// palette at the place carries half their weight, bones no palette carries
// cut out, seam places brought onto one binding.
#include <gtest/gtest.h>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_naht_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t A = 1, B = 2, C = 3, JAW = 4, TONGUE = 5, FREMD = 9;

const std::vector<std::pair<std::string, vektor::V3>> kKnochen = {
    {"B Pelvis", {}}, {"B Spine", {}}, {"B Spine1", {}}, {"B Spine2", {}}, {"BF Jaw", {}}, {"BF Tongue", {}},
};

struct Punkt {
    vektor::V3 lage;
    Bindung bindung;
    std::uint8_t eigen = 10;  // own bone, 255
};

// Skin vertices (the same position makes a place) and triangles.
kit::Probenstand stand(const std::vector<Punkt>& punkte, std::vector<std::array<std::uint16_t, 4>> dreiecke) {
    std::vector<kit::Hautprobe> proben;
    for (const auto& p : punkte) proben.push_back({p.lage, {p.eigen, 0, 0, 0}, {255, 0, 0, 0}, p.bindung});
    return {std::move(proben), std::move(dreiecke), kKnochen};
}

// Place (0, 0, 0): a noted vertex and one without, on "Kinn" (JAW) and
// "Mund" (JAW, TONGUE): exactly half on "Kinn" is enough, and only the
// noted vertex changes (their own bones differ, so the seams leave them). Place (5, 0, 0), only on "Kinn", keeps its binding:
// 55 of 255 is short of half.
TEST(Naht, Lippen) {
    const auto s = stand({{{0, 0, 0}, {{A, 255}}},
                          {{0, 0, 0}, {{A, 255}}, 11},
                          {{1, 0, 0}, {{A, 255}}},
                          {{5, 0, 0}, {{A, 255}}},
                          {{6, 0, 0}, {{A, 255}}},
                          {{5, 1, 0}, {{A, 255}}}},
                         {{0, 2, 3, 0}, {1, 2, 5, 0}, {3, 4, 5, 0}});
    Verpflanzung v = s.zustand({{"Kinn", {A, JAW}}, {"Mund", {A, JAW, TONGUE}}}, {0, 1, 0});
    v.lippen_vorgemerkt[0] = Bindung{{TONGUE, 100}, {JAW, 100}};
    v.lippen_vorgemerkt[3] = Bindung{{TONGUE, 200}, {JAW, 55}};
    const kit::Umgebung lippen("LIPPEN", "1");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(dasam::lippen_und_naehte(v));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "    Lippen verweigert bei 5.0,0.0,0.0: Abschnitte [0], Bindung Some([(5, 200), (4, 55)])\n");
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{TONGUE, 100}, {JAW, 100}}));
    for (std::size_t j = 1; j < 6; ++j) EXPECT_EQ(v.haut_bindung[j], (Bindung{{A, 255}})) << j;
    EXPECT_EQ(v.bericht.zeilen,
              std::vector<std::string>{
                  "  Lippen gesetzt an 1 Punkten, 1 Orte behalten die geerbte Bindung (Palette der Nachbarn)"});
}

// Bones no palette carries come off every binding, locked ones included;
// the rest keep their weights. A binding left empty goes to "BF Jaw" with
// the whole weight, within 16 bits.
TEST(Naht, Beschneiden) {
    const struct Fall {
        const char* warum;
        Bindung vorher, nachher;
        bool zaehlt;
    } faelle[] = {
        {"all on one foreign bone: to the jaw, same length", {{FREMD, 255}}, {{JAW, 255}}, false},
        {"two foreign bones: to the jaw, shorter", {{FREMD, 200}, {7, 55}}, {{JAW, 255}}, true},
        {"a foreign part: the rest unscaled", {{A, 200}, {FREMD, 55}}, {{A, 200}}, true},
        {"a weight from a sum stays within 16 bits", {{FREMD, 40000}, {7, 40000}}, {{JAW, 65535}}, true},
        {"all carried", {{A, 200}, {B, 55}}, {{A, 200}, {B, 55}}, false},
        {"empty stays empty", {}, {}, false},
    };
    std::vector<Punkt> punkte;
    for (const auto& f : faelle) punkte.push_back({{float(punkte.size()), 0, 0}, f.vorher});
    const auto s = stand(punkte, {});
    Verpflanzung v = s.zustand({{"Rumpf", {A}}, {"Arme", {B}}}, {});
    v.gesperrt[0] = 1;
    ASSERT_TRUE(dasam::lippen_und_naehte(v));
    std::uint32_t zahl = 0;
    for (std::size_t j = 0; j < std::size(faelle); ++j) {
        EXPECT_EQ(v.haut_bindung[j], faelle[j].nachher) << faelle[j].warum;
        zahl += faelle[j].zaehlt;
    }
    EXPECT_EQ(v.bericht.zeilen,
              std::vector<std::string>{
                  text::f("  {} Punkte um Knochen beschnitten, die keine Palette dieses Modells traegt", zahl)});
    // Without "BF Jaw" bone 6 takes it.
    Verpflanzung w = s.zustand({{"Rumpf", {A}}}, {});
    w.ct_knochen[JAW].name = "BF Kiefer";
    ASSERT_TRUE(dasam::lippen_und_naehte(w));
    EXPECT_EQ(w.haut_bindung[0], (Bindung{{6, 255}}));
}

// Two vertices at one place, one in a triangle of each section.
TEST(Naht, GemeinsameBindung) {
    const struct Fall {
        const char* warum;
        Bindung erste, zweite;
        std::uint8_t zweiter_eigen;
        std::vector<std::uint8_t> palette0, palette1;
        Bindung erwartet0, erwartet1;
        const char* zeile;
    } faelle[] = {
        {"equal totals: the later vertex is the reference; all of it is common",
         {{A, 200}, {B, 55}}, {{A, 150}, {C, 105}}, 10, {A, B, C}, {A, C},
         {{A, 150}, {C, 105}}, {{A, 150}, {C, 105}},
         "  1 Nahtpunkte auf eine gemeinsame Bindung gebracht, 0 Orte ohne gemeinsame Palette"},
        {"one common bone: both end on it at its old weight",
         {{A, 100}, {B, 55}}, {{A, 150}, {C, 105}}, 10, {A, B}, {A, C},
         {{A, 150}}, {{A, 150}},
         "  2 Nahtpunkte auf eine gemeinsame Bindung gebracht, 0 Orte ohne gemeinsame Palette"},
        {"no common bone: both keep theirs",
         {{B, 255}}, {{B, 200}}, 10, {A, B}, {A, C},
         {{B, 255}}, {{B, 200}},
         "  0 Nahtpunkte auf eine gemeinsame Bindung gebracht, 1 Orte ohne gemeinsame Palette"},
        {"different own bones: left alone",
         {{A, 200}, {B, 55}}, {{A, 150}, {C, 105}}, 11, {A, B, C}, {A, C},
         {{A, 200}, {B, 55}}, {{A, 150}, {C, 105}},
         nullptr},
    };
    for (const auto& f : faelle) {
        const auto s = stand({{{0, 0, 0}, f.erste},
                              {{0, 0, 0}, f.zweite, f.zweiter_eigen},
                              {{1, 0, 0}, {{A, 255}}},
                              {{0, 1, 0}, {{A, 255}}}},
                             {{0, 2, 3, 0}, {1, 3, 2, 0}});
        Verpflanzung v = s.zustand({{"Rumpf", f.palette0}, {"Arme", f.palette1}}, {0, 1});
        const kit::Umgebung naht("NAHT", "1");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(dasam::lippen_und_naehte(v)) << f.warum;
        const auto fehler = testing::internal::GetCapturedStderr();
        EXPECT_EQ(v.haut_bindung[0], f.erwartet0) << f.warum;
        EXPECT_EQ(v.haut_bindung[1], f.erwartet1) << f.warum;
        // The places of (1, 0, 0) and (0, 1, 0) lie on both sections too,
        // one vertex each: they are seams of one binding already.
        EXPECT_EQ(v.bericht.zeilen, f.zeile ? std::vector<std::string>{f.zeile} : std::vector<std::string>{})
            << f.warum;
        EXPECT_EQ(fehler, f.erwartet0 == (Bindung{{B, 255}})
                              ? "    Naht ohne gemeinsame Palette bei 0.0,0.0,0.0: Bindung [(2, 255)] -- Rumpf | Arme\n"
                              : "")
            << f.warum;
    }

    // A locked vertex keeps its place out of the seams.
    const auto s = stand({{{0, 0, 0}, {{A, 200}, {B, 55}}},
                          {{0, 0, 0}, {{A, 150}, {C, 105}}},
                          {{1, 0, 0}, {{A, 255}}},
                          {{0, 1, 0}, {{A, 255}}}},
                         {{0, 2, 3, 0}, {1, 3, 2, 0}});
    Verpflanzung v = s.zustand({{"Rumpf", {A, B, C}}, {"Arme", {A, C}}}, {0, 1});
    v.gesperrt[1] = 1;
    ASSERT_TRUE(dasam::lippen_und_naehte(v));
    EXPECT_EQ(v.haut_bindung, v.haut_bindung_geloest);
}

}  // namespace

}  // namespace dasam_naht_test
