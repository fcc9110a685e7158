// The transplant's frame and weight transfer: the suit read, bindings carried
// over through the nearest suit triangle, weight steps smoothed, and the
// head-nearness of the outfit's bones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"
#include "kit/wuerfelsuche.hpp"

namespace dasam_gewichte_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;
using kit::Bytes;

constexpr std::uint8_t PELVIS = 0, SPINE = 1, SPINE1 = 2, SPINE2 = 3, NECK = 4, HEAD = 5;

using kit::Anzug;

TEST(AnteilSetzen, Beispiele) {
    const Bindung b{{3, 200}, {5, 55}};
    const Bindung nur3{{3, 255}};
    const Bindung sieben{{7, 1}};
    struct Fall {
        const char* name;
        Bindung vorher;
        std::uint32_t anteil;
        const Bindung* rueckfall;
        Bindung nachher;
    };
    const Fall faelle[] = {
        {"Rest skaliert", b, 100, nullptr, {{5, 155}, {3, 100}}},
        {"weg, Gewicht zum schwersten Rest", b, 0, nullptr, {{5, 255}}},
        {"weg, leer, ohne Rueckfall", nur3, 0, nullptr, {{0, 255}}},
        {"weg, leer, mit Rueckfall", nur3, 0, &sieben, {{7, 1}}},
        {"Rest auf den Rueckfall", nur3, 155, &sieben, {{3, 155}, {7, 100}}},
        {"Rest ohne Rueckfall verloren", nur3, 155, nullptr, {{3, 155}}},
        {"ueber der Summe", b, 300, nullptr, {{3, 255}}},
    };
    for (const auto& f : faelle) {
        auto x = f.vorher;
        dasam::anteil_setzen(x, 3, f.anteil, f.rueckfall);
        EXPECT_EQ(x, f.nachher) << f.name;
    }
}

TEST(EchteBindung, NurGewichteteSlotsInDerPalette) {
    const auto p = kit::anzugpunkt({0, 0, 0}, {1, 0, 7, 2}, {100, 0, 55, 100});
    const std::vector<std::uint8_t> palette{9, 8, 6};
    // Slot 1 carries no weight, slot 2's byte lies past the palette.
    EXPECT_EQ(dasam::echte_bindung(p, palette), (Bindung{{8, 100}, {6, 100}}));
}

// The corner weights of a point on a suit triangle. The sliver is drawn along
// b = (1/64, 12/64, 1/64) from the origin, c an eighth of the way with 1e-7
// off the line: its den lands just above 1e-12 (about 1.8e-12) and the raw
// weights of q, three quarters along, come out as (-7.5, 0.5, 8).
TEST(Eckgewichte, SplitterAufSummeEins) {
    const vektor::V3 o{0, 0, 0};
    const vektor::V3 lang{0.015625f, 0.1875f, 0.015625f};
    const vektor::V3 splitter{0.001953125f, 0.0234376f, 0.001953125f};
    const vektor::V3 q{0.01171875f, 0.140625f, 0.01171875f};
    struct Fall {
        const char* name;
        std::array<vektor::V3, 4> a_b_c_q;
        std::array<float, 3> soll;
    };
    const Fall faelle[] = {
        {"sound triangle: as they are", {{o, {1, 0, 0}, {0, 1, 0}, {0.25f, 0.25f, 0}}}, {0.5f, 0.25f, 0.25f}},
        {"no area: the first corner", {{o, {1, 0, 0}, {2, 0, 0}, {0.5f, 0, 0}}}, {1, 0, 0}},
        {"sliver: positive parts scaled to 1", {{o, lang, splitter, q}}, {0, 0.5f / 8.5f, 8.0f / 8.5f}},
    };
    for (const auto& f : faelle) {
        const auto& [a, b, c, p] = f.a_b_c_q;
        EXPECT_EQ(dasam::eckgewichte(p, a, b, c), f.soll) << f.name;
    }
    // Blended over the sliver, three single-bone corners keep 255 between
    // them instead of 128 and 2040.
    const Bindung ecke_a{{1, 255}}, ecke_b{{2, 255}}, ecke_c{{3, 255}};
    EXPECT_EQ(dasam::mischen({&ecke_a, &ecke_b, &ecke_c}, dasam::eckgewichte(q, o, lang, splitter)),
              (Bindung{{3, 240}, {2, 15}}));
}

TEST(CtLesen, DreieckeBindungUndPunkteDerAbschnitte) {
    const Anzug a(kit::anzug_paket());
    const dasam::DaHaut haut = kit::haut_beispiel();
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 1));
    ASSERT_EQ(v.ziel_dreiecke.size(), 14u);
    // The head strip 16, 18, 17, 19, 19: odd windows flip, the repeated one
    // draws nothing.
    EXPECT_EQ(v.ziel_dreiecke[12].ecken, (std::array<std::uint16_t, 3>{16, 18, 17}));
    EXPECT_EQ(v.ziel_dreiecke[13].ecken, (std::array<std::uint16_t, 3>{18, 19, 17}));
    EXPECT_EQ(v.ziel_dreiecke[13].abschnitt, 2u);
    EXPECT_EQ(v.ziel_dreiecke[1].ecken, (std::array<std::uint16_t, 3>{4, 5, 1}));
    // Vertex 7 lies in the body's and the arms' ranges: listed in both,
    // bound through the body's palette.
    EXPECT_EQ(v.abschnitt_punkte[0].back(), 7);
    EXPECT_EQ(v.abschnitt_punkte[1].front(), 7);
    EXPECT_EQ(v.ct_bindung[7], (Bindung{{PELVIS, 255}}));
    EXPECT_EQ(v.ct_bindung[8], (Bindung{{SPINE, 255}}));
    EXPECT_EQ(v.ct_bindung[16], (Bindung{{NECK, 128}, {SPINE2, 127}}));
    EXPECT_EQ(v.knochen.kopf_hals, (std::vector<std::uint8_t>{NECK, HEAD}));
    // The seam twin shares its place.
    EXPECT_EQ(v.orte.ort_index[27], v.orte.ort_index[7 * 3 + 2]);
    EXPECT_EQ(v.orte.erster.size(), haut.haut_punkte.size() - 1);
}

TEST(CtLesen, Ablehnungen) {
    const auto mit = [](auto aendern) {
        auto bau = kit::anzug_ct();
        aendern(bau);
        auto p = kit::PaketBauer::layout_b();
        p.name("None");
        for (const char* m : {"Anzug_Body", "Anzug_Arme", "SamHead"})
            bau.materialien.push_back(p.importieren("Engine", "Shader", m));
        p.objekt("SkeletalMesh", "SamCT", bau.baue(p.namen()).daten);
        return p.bauen();
    };
    struct Fall {
        Bytes paket;
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {mit([](kit::SkelettBau& b) { b.indizes[18] = 20; }), "Abschnitt 2 (SamHead): Band nennt Punkt 20 von 20"},
        {mit([](kit::SkelettBau& b) {
             for (auto& s : b.abschnitte) s.bandlaenge = 0;
         }),
         "Zielmodell hat keine Dreiecke"},
        // Only repeated windows, and a strip running past the list's end.
        {mit([](kit::SkelettBau& b) {
             b.indizes = {0, 0, 1, 1, 2, 2, 3};
             b.abschnitte[0].bandlaenge = 60;
         }),
         "Zielmodell hat keine Dreiecke"},
    };
    const dasam::DaHaut haut = kit::haut_beispiel();
    for (const auto& f : faelle) {
        const Anzug a(f.paket);
        Verpflanzung v(a.objekt, a.paket, haut);
        const auto r = dasam::bis_schritt(v, 1);
        ASSERT_FALSE(r) << f.fehler;
        EXPECT_EQ(r.error(), f.fehler);
    }
    const upkg::Paket leer;
    Verpflanzung v({}, leer, haut);
    EXPECT_FALSE(dasam::bis_schritt(v, 1));
}

TEST(Uebertragung, NaechstesDreieck) {
    const Anzug a(kit::anzug_paket());
    dasam::DaHaut haut;
    for (const vektor::V3& p : {vektor::V3{10, 0, 0}, vektor::V3{0, 0, 25}, vektor::V3{5, 2, 10}, vektor::V3{15, 3, 15},
                                vektor::V3{8, 45, 12}}) {
        haut.haut_punkte.push_back(kit::anzugpunkt(p, {0, 0, 0, 0}, {255, 0, 0, 0}));
    }
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 2));
    // On a corner: that corner's binding alone.
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{PELVIS, 255}}));
    EXPECT_EQ(v.haut_abstand[0], 0.0f);
    // Mid-edge between 16 (Neck 128, Spine2 127) and 18 (Head 170, Neck
    // 85): half of each, Neck summed, halves rounded away from zero.
    EXPECT_EQ(v.haut_bindung[1], (Bindung{{NECK, 107}, {HEAD, 85}, {SPINE2, 64}}));
    EXPECT_EQ(v.haut_dreieck[1], 12u);
    // On the line where body and arms meet, both 2 away: the body's lower
    // triangle number wins.
    EXPECT_EQ(v.haut_bindung[2], (Bindung{{PELVIS, 255}}));
    EXPECT_LT(v.haut_dreieck[2], 6u);
    EXPECT_EQ(v.haut_abstand[2], 2.0f);
    // Halfway up the arms: Spine 200 + Spine1 55 blended with Spine 255.
    EXPECT_EQ(v.haut_bindung[3], (Bindung{{SPINE, 228}, {SPINE1, 28}}));
    EXPECT_EQ(v.haut_abstand[3], 3.0f);
    // Out of the grid's reach: triangle 0 with its first corner.
    EXPECT_EQ(v.haut_dreieck[4], 0u);
    EXPECT_EQ(v.haut_bindung[4], (Bindung{{PELVIS, 255}}));
    EXPECT_EQ(v.haut_abstand[4], std::sqrt(std::numeric_limits<float>::max()));
}

// Steps 1 to 4 on the kit's skin, without smoothing.
TEST(Uebertragung, BeispielhautVollGebundenUndKopfnah) {
    const Anzug a(kit::anzug_paket());
    const dasam::DaHaut haut = kit::haut_beispiel();
    kit::Umgebung stufen("STUFEN", "0");
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 4));
    for (std::size_t j = 0; j < haut.haut_punkte.size(); ++j) {
        // Every suit vertex carries 255; blends lose at most a rounding per bone.
        const auto s = dasam::summe(v.haut_bindung[j]);
        EXPECT_GE(s, 253u) << j;
        EXPECT_LE(s, 257u) << j;
        EXPECT_LT(v.haut_dreieck[j], v.ziel_dreiecke.size());
        EXPECT_FALSE(std::isnan(v.haut_abstand[j]));
    }
    EXPECT_TRUE(v.bericht.zeilen.empty());
    // Head row, body rows, and the row between.
    ASSERT_EQ(v.kopfnah.size(), 3u);
    EXPECT_EQ(v.kopfnah.at(10), 1.0f);
    EXPECT_EQ(v.kopfnah.at(11), 0.0f);
    EXPECT_GT(v.kopfnah.at(12), 0.1f);
    EXPECT_LT(v.kopfnah.at(12), 0.9f);
}

// The shell search answers as the whole cube does, also where triangles tie
// (points on the suit's corners and edges) and far off the suit, where the
// outer rings decide.
TEST(Uebertragung, SchaleWieGanzerWuerfel) {
    const Anzug a(kit::anzug_paket());
    const dasam::DaHaut leer;
    Verpflanzung erst(a.objekt, a.paket, leer);
    ASSERT_TRUE(dasam::bis_schritt(erst, 1));
    dasam::DaHaut haut;
    std::mt19937 zufall(7);
    const auto versatz = [&](float weite) {
        return static_cast<float>(static_cast<std::int32_t>(zufall() % 2001) - 1000) / 1000.0f * weite;
    };
    for (const auto& d : erst.ziel_dreiecke) {
        const auto& p = erst.ct_punkte[d.ecken[0]].position;
        const auto& q = erst.ct_punkte[d.ecken[1]].position;
        haut.haut_punkte.push_back(kit::anzugpunkt(p, {}, {}));
        haut.haut_punkte.push_back(kit::anzugpunkt(vektor::mal(vektor::plus(p, q), 0.5f), {}, {}));
        for (const float weite : {3.0f, 12.0f, 30.0f}) {
            haut.haut_punkte.push_back(
                kit::anzugpunkt({p[0] + versatz(weite), p[1] + versatz(weite), p[2] + versatz(weite)}, {}, {}));
        }
    }
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 2));
    const auto wuerfel = kit::wuerfelsuche(v);
    ASSERT_EQ(wuerfel.size(), haut.haut_punkte.size());
    std::size_t weit = 0;
    for (std::size_t j = 0; j < wuerfel.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(v.haut_dreieck[j], wuerfel[j].dreieck);
        EXPECT_EQ(v.haut_abstand[j], std::sqrt(std::max(wuerfel[j].abstand2, 0.0f)));
        weit += v.haut_abstand[j] > 6.0f;
    }
    // The outer rings were reached.
    EXPECT_GT(weit, 10u);
}

TEST(Gitter, UnendlichesUndRiesiges) {
    const auto punkt = [](float x, float y, float z) { return kit::anzugpunkt({x, y, z}, {}, {}); };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<dasam::Zieldreieck> eins{{{0, 1, 2}, 0}};
    // Non-finite coordinates move no bound: one triangle, 13 cells along x.
    const std::vector<skelett::RenderVertex> mit_inf{punkt(0, 0, 0), punkt(inf, nan, 0), punkt(72, 0, -inf)};
    const auto g = dasam::Gitter::bauen(mit_inf, eins).value();
    EXPECT_EQ(g.nx, 13u);
    EXPECT_EQ(g.ny, 1u);
    EXPECT_EQ(g.nz, 1u);
    EXPECT_EQ(g.eintraege.size(), 13u);
    const std::vector<skelett::RenderVertex> riesig{punkt(0, 0, 0), punkt(3e38f, 0, 0), punkt(-3e38f, 1e7f, 1e7f)};
    EXPECT_EQ(dasam::Gitter::bauen(riesig, eins).error(), "Gitter von 4294967295x1666668x1666668 Zellen ist zu gross");
    const std::vector<skelett::RenderVertex> breit{punkt(0, 0, 0), punkt(6000, 0, 0), punkt(0, 6000, 0)};
    const std::vector<dasam::Zieldreieck> viele(40, {{0, 1, 2}, 0});
    EXPECT_EQ(dasam::Gitter::bauen(breit, viele).error(), "Gitter mit ueber 33554432 Eintraegen ist zu gross");
}

TEST(Gewichtsstufen, ZweiOrteTreffenSichInDerMitte) {
    // One suit triangle, all on bone 1: steepness 0 everywhere. The skin's
    // places 0 (bone 1) and 1 (bone 2, two vertices) meet at length 1.
    const upkg::Paket paket;
    dasam::DaHaut haut;
    for (const float x : {0.0f, 1.0f, 1.0f}) haut.haut_punkte.push_back(kit::anzugpunkt({x, 0, 0}, {}, {255}));
    haut.haut_dreiecke = {{0, 1, 2, 0}};
    const auto lauf = [&](std::optional<std::string> stufen) {
        kit::Umgebung u("STUFEN", stufen);
        Verpflanzung v({}, paket, haut);
        for (const float x : {0.0f, 1.0f, 0.0f}) v.ct_punkte.push_back(kit::anzugpunkt({x, x, 1}, {}, {255}));
        v.ct_bindung.assign(3, Bindung{{1, 255}});
        v.ziel_dreiecke = {{{0, 1, 2}, 0}};
        v.orte = dasam::Orte::finden(haut.haut_punkte);
        v.haut_dreieck.assign(3, 0);
        v.haut_bindung = {{{1, 255}}, {{2, 255}}, {{2, 255}}};
        EXPECT_TRUE(dasam::gewichtsstufen(v));
        return v;
    };
    const auto v = lauf(std::nullopt);
    for (const auto& b : v.haut_bindung) EXPECT_EQ(b, (Bindung{{1, 128}, {2, 128}}));
    EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"  Steile Gewichtsstufen auf CTs Strecke gebracht: 3 Punkte "
                                                         "bei x 0.0..1.0, y 0.0..0.0, z 0.0..0.0"});
    const auto aus = lauf("0");
    EXPECT_EQ(aus.haut_bindung[0], (Bindung{{1, 255}}));
    EXPECT_TRUE(aus.bericht.zeilen.empty());
}

// A suit vertex's steepness is the upper quartile of its edge values, index
// 3n/4 of them sorted; "STEIL" = "max" (exactly) takes the largest. Suit
// vertex 0 on bone 1 is the hub of fan triangles whose other corners hang on
// bone 2 at distances d along x and y: each hub edge gives 1 / d. The skin's
// two places, on bone 1 and bone 2 and 0.125 apart, lie on the first fan
// triangle, whose outer corners (the farthest) are less steep than the hub:
// limit = 0.125 s, t = (1 - limit) / 2, and one pass brings them within it.
TEST(Gewichtsstufen, SteilheitDesAnzugs) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    for (const float x : {0.0f, 0.125f, 0.125f}) haut.haut_punkte.push_back(kit::anzugpunkt({x, 0, 0}, {}, {255}));
    haut.haut_dreiecke = {{0, 1, 2, 0}};
    const Bindung eins{{1, 255}}, zwei{{2, 255}};
    // s = 4: limit 0.5, t = 0.25, shares 0.75 and 0.25 of 255.
    const std::vector<Bindung> viertel{{{1, 191}, {2, 64}}, {{2, 191}, {1, 64}}, {{2, 191}, {1, 64}}};
    const std::vector<float> vier{2, 1, 0.5f, 0.25f};
    const std::vector<float> acht{16, 8, 4, 2, 1, 0.5f, 0.25f, 0.125f};
    const struct {
        const char* warum;
        const std::vector<float>& abstaende;
        std::optional<std::string> steil;
        std::vector<Bindung> nachher;
    } faelle[] = {
        {"four values 0.5 to 4: index 3, 4", vier, std::nullopt, viertel},
        {"eight values 1/16 to 8: index 6, 4", acht, std::nullopt, viertel},
        {"\"max\": 8, limit 1, no step to smooth", acht, "max", {eins, zwei, zwei}},
        {"\"MAX\" is not \"max\": index 6, 4", acht, "MAX", viertel},
    };
    for (const auto& f : faelle) {
        const kit::Umgebung steil("STEIL", f.steil);
        Verpflanzung v({}, paket, haut);
        v.ct_punkte.push_back(kit::anzugpunkt({0, 0, 0}, {}, {255}));
        v.ct_bindung.push_back(eins);
        for (std::size_t i = 0; i < f.abstaende.size(); i += 2) {
            const auto p = static_cast<std::uint16_t>(v.ct_punkte.size());
            v.ct_punkte.push_back(kit::anzugpunkt({f.abstaende[i], 0, 0}, {}, {255}));
            v.ct_punkte.push_back(kit::anzugpunkt({0, f.abstaende[i + 1], 0}, {}, {255}));
            v.ct_bindung.insert(v.ct_bindung.end(), 2, zwei);
            v.ziel_dreiecke.push_back({{0, p, static_cast<std::uint16_t>(p + 1)}, 0});
        }
        v.orte = dasam::Orte::finden(haut.haut_punkte);
        v.haut_dreieck.assign(3, 0);
        v.haut_bindung = {eins, zwei, zwei};
        ASSERT_TRUE(dasam::gewichtsstufen(v));
        EXPECT_EQ(v.haut_bindung, f.nachher) << f.warum;
    }
}

// A place whose shares would all fall to 0.0001 or below keeps its old ones.
// One pass keeps at least half of every share, so normalised shares never get
// there: the smoothing is driven directly. (1: 0.00019) against
// (2: 0.00019) with limit 0: d = 0.00019, t = 0.5, and both would become
// (1: 0.000095, 2: 0.000095).
TEST(Gewichtsstufen, WinzigeAnteileBleiben) {
    std::vector<dasam::Anteile> anteile{{{1, 0.00019f}}, {{2, 0.00019f}}};
    const std::vector<dasam::Ortskante> kanten{{0, 1, 1.0f}};
    const std::vector<float> grenzen{0.0f};
    EXPECT_EQ(dasam::anteile_angleichen(anteile, kanten, grenzen, 1), (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(anteile, (std::vector<dasam::Anteile>{{{1, 0.00019f}}, {{2, 0.00019f}}}));
}

TEST(Gewichtsstufen, StufenZahl) {
    // The kit skin's step at z = 10 needs many passes: results tell the
    // pass counts apart.
    const Anzug a(kit::anzug_paket());
    const dasam::DaHaut haut = kit::haut_beispiel();
    const auto lauf = [&](std::optional<std::string> stufen) {
        kit::Umgebung u("STUFEN", stufen);
        Verpflanzung v(a.objekt, a.paket, haut);
        EXPECT_TRUE(dasam::bis_schritt(v, 3));
        return v.haut_bindung;
    };
    const auto vorgabe = lauf(std::nullopt);
    EXPECT_EQ(lauf("24"), vorgabe);
    EXPECT_EQ(lauf("abc"), vorgabe);
    EXPECT_EQ(lauf("-3"), vorgabe);
    const auto fuenf = lauf("5");
    EXPECT_EQ(lauf("+5"), fuenf);
    EXPECT_NE(fuenf, vorgabe);
    EXPECT_NE(lauf("4"), fuenf);
    EXPECT_NE(lauf("0"), fuenf);
}

TEST(Kopfnaehe, MedianJeKnochen) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    // Bone 1: head shares 0.95, 0.97, 0.2; bone 2: 0.05, 0.5; bone 3 only
    // on a vertex without weight.
    const std::vector<std::pair<std::uint8_t, std::uint16_t>> punkte{{1, 95}, {1, 97}, {1, 20},
                                                                     {2, 5},  {2, 50}, {3, 0}};
    Verpflanzung v({}, paket, haut);
    for (const auto& [knochen, kopf] : punkte) {
        haut.haut_punkte.push_back(kit::anzugpunkt({}, {knochen}, {255}));
        v.haut_bindung.push_back(kopf == 0 ? Bindung{} : Bindung{{HEAD, kopf}, {PELVIS, std::uint16_t(100 - kopf)}});
    }
    v.knochen.kopf_hals = {NECK, HEAD};
    ASSERT_TRUE(dasam::kopfnaehe(v));
    EXPECT_EQ(v.kopfnah, (std::map<std::uint8_t, float>{{1, 1.0f}, {2, 0.5f}}));
}

}  // namespace

}  // namespace dasam_gewichte_test
