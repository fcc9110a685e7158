// Section choice: glow classes into glow sections, the best-covering body
// section, the nearest section when nothing covers, eye triangles into an
// eye section, and the neighbour smoothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"

namespace dasam_abschnitte_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t X = 1, Y = 2, Z = 3, W = 4;

kit::Hautprobe bei(const vektor::V3& p, Bindung b) {
    return {p, {10, 0, 0, 0}, {255, 0, 0, 0}, std::move(b)};
}

struct Stand {
    upkg::Paket paket;
    std::vector<kit::Hautprobe> proben;
    dasam::DaHaut haut;
    std::vector<std::string> nutzbar;
    std::vector<std::pair<std::uint16_t, std::string>> leuchten;

    Stand(std::vector<kit::Hautprobe> p, std::vector<std::array<std::uint16_t, 4>> dreiecke,
          std::vector<std::string> n, std::vector<std::pair<std::uint16_t, std::string>> l = {})
        : proben(std::move(p)), haut(kit::probenhaut(proben)), nutzbar(std::move(n)), leuchten(std::move(l)) {
        haut.haut_dreiecke = std::move(dreiecke);
    }
    Verpflanzung zustand(const std::vector<kit::Probenabschnitt>& abschnitte) const {
        Verpflanzung v = kit::probenzustand(paket, haut, proben, {});
        v.nutzbar = nutzbar;
        v.leuchten = leuchten;
        kit::probenabschnitte(v, abschnitte);
        return v;
    }
};

// One triangle per row, its corners' bindings and the sections offered;
// the section it lands in.
TEST(Abschnittswahl, BesteDeckung) {
    const struct Fall {
        const char* warum;
        std::vector<Bindung> ecken;
        std::uint16_t klasse;
        std::vector<kit::Probenabschnitt> abschnitte;
        std::uint32_t erwartet;
        bool gelenkt;
    } faelle[] = {
        {"s1 0.95 against 0.90, within 0.1: the larger s2 (0.9667) wins",
         {{{X, 90}, {Y, 5}, {W, 5}}, {{X, 95}, {Z, 5}}, {{X, 95}, {Z, 5}}},
         0,
         {{"Rumpf", {X, Y}}, {"Arme", {X, Z}}},
         1,
         false},
        {"a full tie keeps the first",
         {{{X, 90}, {Y, 10}}, {{X, 255}}, {{X, 255}}},
         0,
         {{"Rumpf", {X}}, {"Arme", {X}}},
         0,
         false},
        {"s1 0.5 against 0, more than 0.1 ahead: wins over the larger s2 (0.524 against 0.952)",
         {{{Y, 10}}, {{X, 50}, {Z, 50}}, {{X, 50}, {Z, 50}}},
         0,
         {{"Rumpf", {X, Z}}, {"Arme", {Y, Z}}},
         1,
         false},
        {"no corner bone on any palette: the section of the nearest suit vertex",
         {{{W, 255}}, {{W, 255}}, {{W, 255}}},
         0,
         {{"Rumpf", {X}, {{0, 0, 50}}}, {"Arme", {Y}, {{0, 0, 9}, {3, 3, 3}}}},
         1,
         false},
        {"no coverage and no suit vertex: the first stays",
         {{{W, 255}}, {{W, 255}}, {{W, 255}}},
         0,
         {{"Rumpf", {X}}, {"Arme", {Y}}},
         0,
         false},
        {"no coverage, one candidate: taken anyway",
         {{}, {}, {}},
         0,
         {{"Glow", {X}, {{1, 1, 1}}}, {"Rumpf", {Y}, {{50, 50, 50}}}},
         1,
         false},
        {"a glow class goes to its glow section, however badly covered",
         {{{X, 255}}, {{X, 255}}, {{X, 255}}},
         1,
         {{"Rumpf", {X}}, {"Glow", {Y}}},
         1,
         true},
        {"a glow class no section carries falls back to the body sections",
         {{{X, 255}}, {{X, 255}}, {{X, 255}}},
         2,
         {{"Rumpf", {X}}, {"Glow", {Y}}},
         0,
         false},
    };
    for (const auto& f : faelle) {
        std::vector<kit::Hautprobe> p;
        for (int k = 0; k < 3; ++k) p.push_back(bei({float(k), float(k % 2), 0}, f.ecken[k]));
        const Stand s(p, {{0, 1, 2, f.klasse}}, {"Arme", "Beine", "Rumpf"}, {{1, "Glow"}, {2, "Glow2"}});
        Verpflanzung v = s.zustand(f.abschnitte);
        ASSERT_TRUE(dasam::abschnitte_waehlen(v)) << f.warum;
        EXPECT_EQ(v.dreieck_abschnitt, std::vector<std::uint32_t>{f.erwartet}) << f.warum;
        EXPECT_EQ(v.bericht.zeilen, f.gelenkt ? std::vector<std::string>{"  1 Dreiecke in ein Sondermaterial gelenkt"}
                                              : std::vector<std::string>{})
            << f.warum;
        EXPECT_TRUE(v.bericht.materialien.empty()) << f.warum;
    }
}

// A fan: the middle triangle (0, 1, 2) and three neighbours, one on each
// of its edges, whose outer corners hang on Y alone and so choose "Arme".
// Each row gives the middle corners' bindings (1000 in all): the middle
// triangle takes "Rumpf" and follows its neighbours when "Arme" costs at
// most 0.01 of its s1 and 0.02 of its s2; as a glow triangle it never moves.
TEST(Abschnittswahl, Nachbarn) {
    const std::vector<kit::Probenabschnitt> abschnitte = {{"Rumpf", {Z, X}}, {"Arme", {Z, Y}}, {"Glow", {Z, X}},
                                                          {"SamEye", {Z, X, W}}};
    const auto mitte = [](std::uint16_t y) {
        return Bindung{{Z, 880}, {W, static_cast<std::uint16_t>(100 - y)}, {X, 20}, {Y, y}};
    };
    const auto lauf = [&](const std::array<Bindung, 3>& m, std::uint16_t klasse) {
        const Stand s({bei({0, 0, 0}, m[0]), bei({2, 0, 0}, m[1]), bei({1, 0, 2}, m[2]),
                       bei({1, 0, -2}, {{Y, 255}}), bei({2, 0, 2}, {{Y, 255}}), bei({0, 0, 2}, {{Y, 255}})},
                      {{0, 1, 2, klasse}, {1, 0, 3, 0}, {2, 1, 4, 0}, {0, 2, 5, 0}}, {"Arme", "Rumpf"}, {{1, "Glow"}});
        Verpflanzung v = s.zustand(abschnitte);
        EXPECT_TRUE(dasam::abschnitte_waehlen(v));
        return v.dreieck_abschnitt;
    };
    // Rumpf 850 and Arme 845 on the first corner, 1000 and 980 on the others.
    const Bindung knapp{{Z, 800}, {W, 105}, {X, 50}, {Y, 45}}, voll{{Z, 980}, {X, 20}};
    const struct {
        const char* warum;
        std::array<Bindung, 3> ecken;
        std::uint16_t klasse;
        std::uint32_t mitte;
    } faelle[] = {
        {"Rumpf (0.9, 0.9), Arme (0.89, 0.89): follows", {mitte(10), mitte(10), mitte(10)}, 0, 1},
        {"Arme (0.889, 0.889): s1 too low, stays", {mitte(9), mitte(9), mitte(9)}, 0, 0},
        {"Arme (0.885, 0.895): s1 0.015 lower, stays", {mitte(5), mitte(20), mitte(20)}, 0, 0},
        {"Rumpf (0.85, 0.95), Arme (0.845, 0.935): s2 0.015 lower, follows", {knapp, voll, voll}, 0, 1},
        {"a glow triangle", {mitte(10), mitte(10), mitte(10)}, 1, 2},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(lauf(f.ecken, f.klasse), (std::vector<std::uint32_t>{f.mitte, 1, 1, 1})) << f.warum;
    }

    // An eye triangle with two "Arme" neighbours on one edge stays in the
    // eye section; unlocked it would follow them.
    const auto auge = [&](bool gesperrt) {
        const Stand s({bei({0, 0, 0}, mitte(10)), bei({2, 0, 0}, mitte(10)), bei({1, 0, 2}, mitte(10)),
                       bei({3, 0, 3}, {{Y, 255}}), bei({3, 0, 4}, {{Y, 255}})},
                      {{0, 1, 2, 0}, {2, 1, 3, 0}, {1, 2, 4, 0}}, {"Arme", "Rumpf"});
        Verpflanzung v = s.zustand(abschnitte);
        v.gesperrt[0] = gesperrt;
        for (std::size_t j = 0; j < 3; ++j) v.haut_bindung[j] = {{Z, 255}};
        EXPECT_TRUE(dasam::abschnitte_waehlen(v));
        EXPECT_EQ(v.bericht.materialien, gesperrt ? std::vector<std::string>{"SamEye"} : std::vector<std::string>{});
        return v.dreieck_abschnitt;
    };
    EXPECT_EQ(auge(true), (std::vector<std::uint32_t>{3, 1, 1}));
    EXPECT_EQ(auge(false), (std::vector<std::uint32_t>{1, 1, 1}));
}

// Eye triangles (a locked corner) go to the first section named "eye" in
// any case whose palette carries every bone of their corners; each such
// section is reported once. Refusals name the missing material or bones.
TEST(Abschnittswahl, AugenUndAblehnungen) {
    const Stand s({bei({0, 0, 0}, {{17, 200}, {3, 55}}), bei({1, 0, 0}, {{3, 255}}), bei({0, 1, 0}, {}),
                   bei({1, 1, 0}, {}), bei({2, 1, 0}, {})},
                  {{0, 1, 2, 0}, {2, 3, 4, 0}, {0, 1, 3, 0}}, {"Rumpf"});
    Verpflanzung v = s.zustand({{"Rumpf", {3, 17}}, {"Eyes_L", {3}}, {"SamEYE", {17, 3}}, {"Augen", {3, 17}}});
    v.gesperrt[0] = v.gesperrt[3] = 1;
    ASSERT_TRUE(dasam::abschnitte_waehlen(v));
    // The second triangle's corners carry nothing: the first "eye" section.
    EXPECT_EQ(v.dreieck_abschnitt, (std::vector<std::uint32_t>{2, 1, 2}));
    EXPECT_EQ(v.bericht.materialien, (std::vector<std::string>{"SamEYE", "Eyes_L"}));

    Verpflanzung ohne_auge = s.zustand({{"Rumpf", {3, 17}}, {"Eyes_L", {3}}});
    ohne_auge.gesperrt[0] = 1;
    EXPECT_EQ(dasam::abschnitte_waehlen(ohne_auge).error(), "kein Augenabschnitt traegt die Knochen [3, 17]");

    const Stand fremd({bei({0, 0, 0}, {})}, {}, {"Rumpf", "Arme"});
    Verpflanzung ohne = fremd.zustand({{"SamEye", {1}}, {"Glow", {2}}});
    EXPECT_EQ(dasam::abschnitte_waehlen(ohne).error(),
              "keiner der Abschnitte traegt ein nutzbares Material ([\"Rumpf\", \"Arme\"])");
    // No skin triangle: nothing to choose.
    Verpflanzung leer = fremd.zustand({{"Arme", {1}}});
    ASSERT_TRUE(dasam::abschnitte_waehlen(leer));
    EXPECT_TRUE(leer.dreieck_abschnitt.empty());
    EXPECT_TRUE(leer.bericht.zeilen.empty());
}

}  // namespace

}  // namespace dasam_abschnitte_test
