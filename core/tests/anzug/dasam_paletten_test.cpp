// Section palettes: free slots take the missing bones heaviest group
// first, mirrored pairs together; the gaze give-up for the mouth; added
// halves without their partner taken out again.
#include <gtest/gtest.h>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"

namespace dasam_paletten_test {

namespace {

using dasam::Bindung;
using dasam::Palettenwechsel;
using dasam::Verpflanzung;

constexpr std::uint8_t PELVIS = 0, HEAD = 1, L_THIGH = 2, R_THIGH = 3, SPINE = 4, L_EYE = 5, R_EYE = 6, L_MOUTH = 7,
                       HAND = 8, L_CALF = 9, UP_MOUTH = 10, R_MOUTH = 11;

const std::vector<std::pair<std::string, vektor::V3>> kKnochen = {
    {"B Pelvis", {}},  {"B Head", {}},     {"B L Thigh", {}},  {"B R Thigh", {}},
    {"B Spine", {}},   {"BF L Eye", {}},   {"BF R Eye", {}},   {"BF L Mouth", {}},
    {"B Hand", {}},    {"B L Calf", {}},   {"BF UpMouth", {}}, {"BF R Mouth", {}},
};

// Skin vertices on the given bindings, and triangles.
kit::Probenstand stand(const std::vector<Bindung>& bindungen, std::vector<std::array<std::uint16_t, 4>> dreiecke) {
    std::vector<kit::Hautprobe> proben;
    for (std::size_t j = 0; j < bindungen.size(); ++j)
        proben.push_back({{float(j), 0, 0}, {10, 0, 0, 0}, {255, 0, 0, 0}, bindungen[j]});
    return {std::move(proben), std::move(dreiecke), kKnochen};
}

// Missing: the thigh pair (900 + 800) and the hand (1000). With three free
// slots the pair comes first and the hand takes the third; with two and the
// hand at 2000 the hand comes first and the pair no longer fits.
TEST(Paletten, SchwersteGruppeZuerst) {
    const struct Fall {
        const char* warum;
        std::uint16_t hand;
        std::vector<std::uint8_t> palette, danach;
        std::vector<std::string> zeilen;
    } faelle[] = {
        {"three free slots",
         1000,
         {PELVIS, SPINE, HEAD, L_CALF},
         {PELVIS, L_THIGH, R_THIGH, HAND},
         {"  Palette Rumpf nachgezogen: B L Thigh statt B Spine, B R Thigh statt B Head, B Hand statt B L Calf"}},
        {"two free slots", 2000, {PELVIS, SPINE, HEAD}, {PELVIS, HAND, HEAD},
         {"  Palette Rumpf nachgezogen: B Hand statt B Spine"}},
        {"nothing missing", 0, {PELVIS, L_THIGH, SPINE, R_THIGH, HAND}, {PELVIS, L_THIGH, SPINE, R_THIGH, HAND}, {}},
        {"no free slot", 1000, {PELVIS, L_THIGH}, {PELVIS, L_THIGH}, {}},
    };
    for (const auto& f : faelle) {
        const auto s =
            stand({{{PELVIS, 100}, {L_THIGH, 900}}, {{R_THIGH, 800}, {PELVIS, 10}}, {{HAND, f.hand}}, {{SPINE, 255}}},
                  {{0, 1, 2, 0}, {1, 2, 3, 0}});
        Verpflanzung v = s.zustand({{"Rumpf", f.palette}, {"Arme", {SPINE}}}, {0, 1});
        ASSERT_TRUE(dasam::paletten_nachziehen(v)) << f.warum;
        EXPECT_EQ(v.ziel_abschnitte[0].palette, f.danach) << f.warum;
        EXPECT_EQ(v.ziel_abschnitte[1].palette, std::vector<std::uint8_t>{SPINE}) << f.warum;
        EXPECT_EQ(v.alte_paletten, (std::vector<std::vector<std::uint8_t>>{f.palette, {SPINE}})) << f.warum;
        std::vector<Palettenwechsel> wechsel;
        for (std::uint32_t i = 0; i < f.palette.size(); ++i) {
            if (f.palette[i] != f.danach[i]) wechsel.push_back({100, i, f.danach[i]});
        }
        EXPECT_EQ(v.palettenwechsel, wechsel) << f.warum;
        EXPECT_EQ(v.bericht.zeilen, f.zeilen) << f.warum;
    }
}

// The face section lacks two mouth bones (one only in a noted lip binding)
// and has no free slot: its unlocked skin gives up the eye bones, which
// frees the left eye's slot (the locked vertex keeps the right eye's) for
// the heavier mouth bone. With two more free slots nothing is given up.
TEST(Paletten, BlickfolgeFuerDieLippen) {
    const auto s = stand({{{L_EYE, 255}},
                          {{HEAD, 255}},
                          {{UP_MOUTH, 100}, {HEAD, 100}, {R_EYE, 55}},
                          {{R_EYE, 255}},
                          {{PELVIS, 255}},
                          {{L_EYE, 40000}, {R_EYE, 40000}}},
                         {{0, 1, 2, 0}, {0, 2, 3, 0}, {4, 4, 4, 0}, {0, 2, 5, 0}});
    const auto lauf = [&](std::vector<std::uint8_t> palette) {
        Verpflanzung v = s.zustand({{"Gesicht", std::move(palette)}, {"Rumpf", {PELVIS, R_MOUTH}}}, {0, 0, 1, 0});
        v.gesperrt[3] = 1;
        v.lippen_vorgemerkt[1] = Bindung{{L_MOUTH, 200}, {L_EYE, 55}};
        EXPECT_TRUE(dasam::paletten_nachziehen(v));
        return v;
    };
    const auto v = lauf({HEAD, L_EYE, R_EYE});
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{HEAD, 255}}));
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{HEAD, 255}}));
    // The last of the heaviest takes the gaze weight; the order stays.
    EXPECT_EQ(v.haut_bindung[2], (Bindung{{UP_MOUTH, 100}, {HEAD, 155}}));
    EXPECT_EQ(v.haut_bindung[3], (Bindung{{R_EYE, 255}}));
    // Gaze weight summed past 16 bits stays whole, within 16 bits.
    EXPECT_EQ(v.haut_bindung[5], (Bindung{{HEAD, 65535}}));
    EXPECT_EQ(v.lippen_vorgemerkt[1], (Bindung{{L_MOUTH, 255}}));
    EXPECT_EQ(v.ziel_abschnitte[0].palette, (std::vector<std::uint8_t>{HEAD, L_MOUTH, R_EYE}));
    EXPECT_EQ(v.palettenwechsel, (std::vector<Palettenwechsel>{{100, 1, L_MOUTH}}));
    EXPECT_EQ(v.bericht.zeilen,
              (std::vector<std::string>{"  3 Hautpunkte in Gesicht geben die Blickfolge fuer die Lippen ab",
                                        "  Palette Gesicht nachgezogen: BF L Mouth statt BF L Eye"}));

    const auto genug = lauf({HEAD, L_EYE, R_EYE, PELVIS, SPINE});
    EXPECT_EQ(genug.haut_bindung, genug.haut_bindung_geloest);
    EXPECT_EQ(genug.ziel_abschnitte[0].palette, (std::vector<std::uint8_t>{HEAD, L_EYE, R_EYE, L_MOUTH, UP_MOUTH}));
    EXPECT_EQ(genug.bericht.zeilen,
              std::vector<std::string>{"  Palette Gesicht nachgezogen: BF L Mouth statt B Pelvis, BF UpMouth statt B Spine"});

    // Short of slots but no mouth bone missing: nothing given up either.
    const auto ohne_mund = stand({{{L_EYE, 255}}, {{HAND, 255}}, {{SPINE, 255}}}, {{0, 1, 2, 0}});
    Verpflanzung w = ohne_mund.zustand({{"Gesicht", {L_EYE}}}, {0});
    ASSERT_TRUE(dasam::paletten_nachziehen(w));
    EXPECT_EQ(w.haut_bindung, w.haut_bindung_geloest);
    EXPECT_TRUE(w.palettenwechsel.empty());
    EXPECT_TRUE(w.bericht.zeilen.empty());
}

// The left calf goes into two palettes, the right one into none: both are
// taken out again and their slots get their old bones back; the hand,
// which has no side, stays. A section without triangles is left alone.
TEST(Paletten, VerwaistePaarhaelften) {
    const auto s =
        stand({{{L_CALF, 500}}, {{HAND, 100}}, {{PELVIS, 50}}, {{L_CALF, 255}}, {{SPINE, 255}}, {{SPINE, 9}}},
              {{0, 1, 2, 0}, {3, 4, 5, 0}});
    Verpflanzung v = s.zustand({{"Rumpf", {PELVIS, SPINE, HEAD}}, {"Arme", {SPINE, HEAD}}, {"Leer", {HEAD}}}, {0, 1});
    ASSERT_TRUE(dasam::paletten_nachziehen(v));
    EXPECT_EQ(v.ziel_abschnitte[0].palette, (std::vector<std::uint8_t>{PELVIS, SPINE, HAND}));
    EXPECT_EQ(v.ziel_abschnitte[1].palette, (std::vector<std::uint8_t>{SPINE, HEAD}));
    EXPECT_EQ(v.palettenwechsel, (std::vector<Palettenwechsel>{{100, 2, HAND}}));
    EXPECT_EQ(v.bericht.zeilen,
              (std::vector<std::string>{"  Palette Rumpf nachgezogen: B L Calf statt B Spine, B Hand statt B Head",
                                        "  Palette Arme nachgezogen: B L Calf statt B Head",
                                        "  2 verwaiste Paarhaelften wieder ausgebaut"}));
}

}  // namespace

}  // namespace dasam_paletten_test
