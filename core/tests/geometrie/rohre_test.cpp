// Goggle-tube templates: the weld, the cut-out on a drawn tube, the steps of
// the template builder, and the builder on the synthetic goggle model.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "basis/text.hpp"
#include "basis/vektor.hpp"
#include "geometrie/rohre.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/umgebung.hpp"

namespace rohre_test {

namespace {

using rohre::Dreieck;
using vektor::V3;

// Every triangle names points of its own list, and no coordinate is NaN.
void pruefe_netz(const rohre::Quelle& q) {
    for (const auto& d : q.dreiecke) {
        for (const auto e : d) EXPECT_LT(e, q.punkte.size());
    }
    for (const auto& p : q.punkte) {
        for (const float c : p) EXPECT_TRUE(std::isfinite(c));
    }
}

// ---- Weld ----

TEST(Verschmelzen, SchluesselRundenUndDreieckeFallen) {
    constexpr float kViertel = 1.0f / 4096.0f;  // half a weld cell
    struct Fall {
        std::string name;
        std::vector<V3> punkte;
        std::vector<Dreieck> dreiecke;
        std::vector<V3> erwartet_punkte;
        std::vector<Dreieck> erwartet_dreiecke;
    };
    const std::vector<Fall> faelle{
        {"first coordinates kept, whatever lies between",
         {{0.0001f, 0, 0}, {1, 0, 0}, {0, 0.0002f, 0}, {0, 1, 0}},
         {{0, 1, 3}, {2, 1, 3}},
         {{0.0001f, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{0, 1, 2}, {0, 1, 2}}},
        // x·2048 = 0.5 rounds away from zero to 1, like x·2048 = 1; 1.5 to 2.
        {"1/4096 apart across a boundary and inside a cell",
         {{kViertel, 0, 0}, {2 * kViertel, 0, 0}, {3 * kViertel, 0, 0}, {0, 0, 0}, {-kViertel, 0, 0}},
         {},
         {{kViertel, 0, 0}, {3 * kViertel, 0, 0}, {0, 0, 0}, {-kViertel, 0, 0}},
         {}},
        {"collapsed triangles and corners past the list dropped, order kept",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.0001f, 0, 0}},
         {{0, 1, 2}, {0, 3, 1}, {2, 1, 0}, {0, 1, 4}, {1, 2, 3}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}}},
        {"beyond 32 bits the keys saturate",
         {{1e10f, 0, 0}, {3e10f, 0, 0}, {-1e10f, 0, 0}},
         {},
         {{1e10f, 0, 0}, {-1e10f, 0, 0}},
         {}},
        {"empty", {}, {}, {}, {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto v = rohre::verschmelzen(f.punkte, f.dreiecke);
        EXPECT_EQ(v.punkte, f.erwartet_punkte);
        EXPECT_EQ(v.dreiecke, f.erwartet_dreiecke);
    }
}

// ---- Cut-out on a drawn tube ----

// A tube along z of radius 0.5 from z = 0 to z = 1: 15 segments, two rings,
// 30 wall triangles, of which `weglassen` are left out at the end. Two loose
// points at x = ±2 make the largest extent 4, so a share of 0.25 gives a
// cylinder of radius exactly 1. A lug can hang off the top ring's first
// segment with its third corner at (lasche_x, 0, lasche_z): its distance
// from the axis is lasche_x exactly.
//
//      lug ·
//          |\            z = 1  ring 1 (points 15..29)
//   ring 1 o--o--o ...
//          |\ |\ |
//   ring 0 o--o--o ...   z = 0  ring 0 (points 0..14)
struct Rohrstueck {
    std::vector<V3> punkte;
    std::vector<Dreieck> dreiecke;
};

Rohrstueck rohrstueck(std::uint32_t weglassen = 0, std::optional<std::pair<float, float>> lasche = std::nullopt) {
    constexpr std::uint32_t n = 15;
    Rohrstueck r;
    for (std::uint32_t k = 0; k < 2; ++k) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const float w = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
            r.punkte.push_back({0.5f * vektor::kosinus(w), 0.5f * vektor::sinus(w), static_cast<float>(k)});
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        r.dreiecke.push_back({i, j, n + j});
        r.dreiecke.push_back({i, n + j, n + i});
    }
    r.dreiecke.resize(r.dreiecke.size() - weglassen);
    r.punkte.push_back({-2, 0, 0.5f});
    r.punkte.push_back({2, 0, 0.5f});
    if (lasche) {
        r.punkte.push_back({lasche->first, 0, lasche->second});
        r.dreiecke.push_back({n, n + 1, static_cast<std::uint32_t>(r.punkte.size() - 1)});
    }
    return r;
}

const rohre::Achslinie kAchseZ{0, 0, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

TEST(Ausschneiden, ZylinderFensterUndWachstum) {
    kit::Umgebung anteil("ROHR_ANTEIL", "0.25");  // cylinder radius 1, wide neighbourhood 1.15
    const float fenster_oben = 1.0f + 1.0f * 0.03f;
    struct Fall {
        std::string name;
        Rohrstueck rohr;
        std::variant<std::size_t, std::string> erwartet;  // triangles of the piece, or the error
    };
    const std::vector<Fall> faelle{
        {"30 inside", rohrstueck(), std::size_t{30}},
        {"29 inside", rohrstueck(1), "nur 29 Dreiecke im Rohrzylinder"},
        {"a lug just inside makes 30", rohrstueck(1, {{0.999f, 1}}), std::size_t{30}},
        {"a corner at the radius stays out", rohrstueck(1, {{1, 1}}), "nur 29 Dreiecke im Rohrzylinder"},
        {"grown from the wide neighbourhood", rohrstueck(0, {{1, 1}}), std::size_t{31}},
        {"a corner at 1.15 times the radius stays out", rohrstueck(0, {{1.15f, 1}}), std::size_t{30}},
        {"grown inside the axial window", rohrstueck(0, {{1.1f, 1.02f}}), std::size_t{31}},
        {"the window is open at its ends", rohrstueck(0, {{1.1f, fenster_oben}}), std::size_t{30}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto q = rohre::ausschneiden(f.rohr.punkte, f.rohr.dreiecke, kAchseZ, {0, 0, 0});
        if (const auto* fehler = std::get_if<std::string>(&f.erwartet)) {
            ASSERT_FALSE(q);
            EXPECT_EQ(q.error(), *fehler);
            continue;
        }
        ASSERT_TRUE(q) << q.error();
        EXPECT_EQ(q->dreiecke.size(), std::get<std::size_t>(f.erwartet));
        pruefe_netz(*q);
    }
}

TEST(Ausschneiden, RichtungVorneHintenUndRadius) {
    const auto rohr = rohrstueck();
    struct Fall {
        std::string name;
        V3 mitte;
        V3 achse;
        V3 vorne;
    };
    const std::vector<Fall> faelle{
        {"both ends equally near: d", {0, 0, 0.5f}, {0, 0, 1}, {0, 0, 1}},
        {"back end nearer", {0, 0, 0.2f}, {0, 0, 1}, {0, 0, 1}},
        {"front end nearer", {0, 0, 0.8f}, {0, 0, -1}, {0, 0, 0}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto q = rohre::ausschneiden(rohr.punkte, rohr.dreiecke, kAchseZ, f.mitte);
        ASSERT_TRUE(q) << q.error();
        EXPECT_EQ(q->achse, f.achse);
        EXPECT_EQ(q->vorne, f.vorne);
        EXPECT_EQ(q->hinten, -1.0f);
        EXPECT_NEAR(q->radius, 0.5f, 1e-6f);
        // The cut-out keeps its points in welded order: the loose ones are not used.
        EXPECT_EQ(q->punkte, std::vector<V3>(rohr.punkte.begin(), rohr.punkte.begin() + 30));
        EXPECT_EQ(q->dreiecke, rohr.dreiecke);
    }
}

TEST(Ausschneiden, AnteilAusDerUmgebung) {
    const auto rohr = rohrstueck();
    const std::string wand = "30 Dreiecke  Wandanteil 0.078\n";
    struct Fall {
        std::optional<std::string> anteil;
        std::string ausgabe;  // on standard error, or the error text
    };
    const std::vector<Fall> faelle{
        {std::nullopt, "    Achse (0.00, 0.00)  r 0.65  " + wand},
        {"abc", "    Achse (0.00, 0.00)  r 0.65  " + wand},
        {" 0.2", "    Achse (0.00, 0.00)  r 0.65  " + wand},
        {"0.2", "    Achse (0.00, 0.00)  r 0.80  " + wand},
        {"+0.2", "    Achse (0.00, 0.00)  r 0.80  " + wand},  // a leading plus as in every switch
        {"0.2 ", "    Achse (0.00, 0.00)  r 0.65  " + wand},
        {"1e99", "    Achse (0.00, 0.00)  r 0.65  " + wand},
        {"nan", "nur 0 Dreiecke im Rohrzylinder"},
        {"-1", "nur 0 Dreiecke im Rohrzylinder"},
        {"0", "nur 0 Dreiecke im Rohrzylinder"},
    };
    kit::Umgebung debug("ROHR_DEBUG", "1");
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.anteil.value_or("(unset)"));
        kit::Umgebung anteil("ROHR_ANTEIL", f.anteil);
        testing::internal::CaptureStderr();
        const auto q = rohre::ausschneiden(rohr.punkte, rohr.dreiecke, kAchseZ, {0, 0, 0});
        const std::string ausgabe = testing::internal::GetCapturedStderr();
        EXPECT_EQ(q ? ausgabe : q.error(), f.ausgabe);
        if (!q) {
            EXPECT_EQ(ausgabe, "");
        }
    }
}

// ---- Steps of the template builder ----

V3 richtung(int k, int l) {
    const float r = std::sqrt(static_cast<float>(k * k + l * l));
    return {0.0f, static_cast<float>(k) / r, static_cast<float>(l) / r};
}

TEST(Abstimmen, ErsterBesterKandidat) {
    const float nan = std::nanf("");
    struct Fall {
        std::string name;
        std::vector<rohre::Frontdreieck> front;
        V3 erwartet;
    };
    const std::vector<Fall> faelle{
        {"no front triangles: the first candidate", {}, richtung(-40, -40)},
        {"no normal across any candidate", {{{nan, nan, nan}, 1, {}}}, richtung(-40, -40)},
        // |l| / r < 0.12 ties them all; (-40, -4) comes first.
        {"normal along z", {{{0, 0, 1}, 1, {}}}, richtung(-40, -4)},
        {"normal along y", {{{0, 1, 0}, 1, {}}}, richtung(-4, -40)},
        {"the larger area wins", {{{0, 0, 1}, 1, {}}, {{0, 1, 0}, 2, {}}}, richtung(-4, -40)},
        {"ties across normals: the first in order", {{{0, 1, 0}, 1, {}}, {{0, 0, 1}, 1, {}}}, richtung(-40, -4)},
        // Along the exact direction (-40, 7) / |(-40, 7)| this normal's
        // product is 0.120000003, in single precision 0.11999999: the
        // rounded product decides, and (-40, 7) is the first it admits.
        {"at 0.12 the rounded product decides", {{{0.8661f, -0.20184347f, -0.457256138f}, 1, {}}},
         richtung(-40, 7)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(rohre::achse_abstimmen(f.front), f.erwartet);
    }
}

// The vote as its rule reads: every candidate in order of k, then l, its
// score the areas of the records across it summed in record order, and a
// strictly higher score taking the place of the best.
V3 woertlich_abgestimmt(const std::vector<rohre::Frontdreieck>& front) {
    V3 beste = richtung(-40, -40);
    float bester = -1;
    for (int k = -40; k <= 40; ++k) {
        for (int l = -40; l <= 40; ++l) {
            if (k == 0 && l == 0) continue;
            const V3 d = richtung(k, l);
            float wert = 0;
            for (const auto& f : front) {
                if (std::fabs(vektor::punkt(f.normale, d)) < 0.12f) wert += f.flaeche;
            }
            if (wert > bester) bester = wert, beste = d;
        }
    }
    return beste;
}

// Fronts of fixed pseudo-random records, few and many: unit normals in any
// direction, normals along x that are across every candidate, and normals
// made to lie 0.12 along a candidate, where the rounding of the product
// decides. The fast vote must pick what the scan picks, bit for bit.
TEST(Abstimmen, WieDieWoertlicheSuche) {
    std::uint32_t zustand = 2026;
    const auto zufall = [&zustand] {
        zustand ^= zustand << 13;
        zustand ^= zustand >> 17;
        zustand ^= zustand << 5;
        return static_cast<float>(zustand & 0xFFFFFF) / 16777216.0f;
    };
    const auto record = [&](std::size_t i) {
        V3 n;
        if (i % 3 == 0) {
            const int k = static_cast<int>(zufall() * 81) - 40;
            const int l = static_cast<int>(zufall() * 81) - 40;
            const V3 d = richtung(k == 0 && l == 0 ? 1 : k, l);
            const float w = zufall() * 6.2831855f;
            const float quer = std::sqrt(1.0f - 0.12f * 0.12f);
            const float vorzeichen = zufall() < 0.5f ? -1.0f : 1.0f;
            n = {quer * vektor::kosinus(w), vorzeichen * 0.12f * d[1] - quer * vektor::sinus(w) * d[2],
                 vorzeichen * 0.12f * d[2] + quer * vektor::sinus(w) * d[1]};
        } else if (i % 7 == 1) {
            n = {zufall() < 0.5f ? -1.0f : 1.0f, 0.05f * (zufall() - 0.5f), 0.05f * (zufall() - 0.5f)};
        } else {
            n = {zufall() - 0.5f, zufall() - 0.5f, zufall() - 0.5f};
        }
        return rohre::Frontdreieck{vektor::durch(n, vektor::laenge(n)), 0.5f + zufall(), {}};
    };
    for (const std::size_t anzahl : {1u, 1u, 2u, 3u, 5u, 1u, 2u, 40u, 300u, 1u, 3u, 300u}) {
        std::vector<rohre::Frontdreieck> front;
        for (std::size_t i = 0; i < anzahl; ++i) front.push_back(record(i));
        EXPECT_EQ(rohre::achse_abstimmen(front), woertlich_abgestimmt(front)) << anzahl << " records";
    }
}

TEST(Verfeinern, WandnormalenGebenDieRohrrichtung) {
    const V3 gewaehlt = richtung(-40, -4);
    // Wall normals across y, alternating x and z: the least covered
    // direction is y, turned to agree with the voted one.
    const auto wand = [](std::size_t n) {
        std::vector<rohre::Frontdreieck> f;
        for (std::size_t i = 0; i < n; ++i) f.push_back({i % 2 ? V3{1, 0, 0} : V3{0, 0, 1}, 0.5f, {}});
        return f;
    };
    EXPECT_EQ(rohre::achse_verfeinern(wand(49), gewaehlt), gewaehlt);
    EXPECT_EQ(rohre::achse_verfeinern(wand(50), gewaehlt), (V3{0, -1, 0}));

    // A tube along a tilted direction a: the wall normals of 16 segments
    // around it give a back from a neighbour of it.
    const V3 a = vektor::durch(V3{0, -1, -0.05f}, vektor::laenge(V3{0, -1, -0.05f}));
    const V3 e1{1, 0, 0};
    const V3 e2 = vektor::kreuz(a, e1);
    std::vector<rohre::Frontdreieck> rohr;
    for (int i = 0; i < 64; ++i) {
        const float w = 6.2831855f * static_cast<float>(i % 16) / 16.0f;
        rohr.push_back({vektor::plus(vektor::mal(e1, vektor::kosinus(w)), vektor::mal(e2, vektor::sinus(w))), 0.1f, {}});
    }
    const V3 d = rohre::achse_verfeinern(rohr, gewaehlt);
    EXPECT_NEAR(vektor::punkt(d, a), 1.0f, 1e-6f);

    // Equal diagonal entries with an off-diagonal one between them: the
    // rotation still turns, so the diagonal direction comes out.
    const float s = std::sqrt(0.5f);
    std::vector<rohre::Frontdreieck> schraeg;
    for (int i = 0; i < 50; ++i) schraeg.push_back({i % 2 ? V3{s, s, 0} : V3{0, 0, 1}, 1, {}});
    const V3 diagonal{s, -s, 0};
    EXPECT_NEAR(vektor::punkt(rohre::achse_verfeinern(schraeg, diagonal), diagonal), 1.0f, 1e-6f);
}

TEST(Rohrachsen, RingeSammeln) {
    using rohre::Ring;
    struct Fall {
        std::string name;
        std::vector<Ring> ringe;
        std::vector<Ring> achsen;
    };
    const std::vector<Fall> faelle{
        {"0.349 apart in both: merged, the centre of the ring with more points",
         {{0, 0, 10}, {0.349f, 0.349f, 12}},
         {{0.349f, 0.349f, 22}}},
        {"the first ring keeps its centre when it has more", {{0, 0, 12}, {0.349f, -0.349f, 10}}, {{0, 0, 22}}},
        {"equal counts keep the centre so far", {{0, 0, 10}, {0.1f, 0.1f, 10}}, {{0, 0, 20}}},
        {"0.35 apart in x", {{0, 0, 10}, {0.35f, 0, 12}}, {{0, 0, 10}, {0.35f, 0, 12}}},
        {"0.35 apart in y", {{0, 0, 10}, {0, -0.35f, 10}}, {{0, 0, 10}, {0, -0.35f, 10}}},
        {"a ring joins the first axis near it",
         {{0, 0, 5}, {0.6f, 0, 5}, {0.3f, 0, 5}},
         {{0, 0, 10}, {0.6f, 0, 5}}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(rohre::rohrachsen(f.ringe), f.achsen);
    }
}

// ---- The template builder on the synthetic goggle model ----

objio::ObjDaten modell(const kit::Brillenmodell& m) {
    auto obj = objio::lese_obj(kit::brillen_obj(m));
    EXPECT_TRUE(obj) << obj.error().anzeige();
    return std::move(*obj);
}

kit::Brillenmodell ohne_rohre(std::uint32_t vorne, std::uint32_t flach, std::uint32_t mitte, std::uint32_t hinten) {
    return {.rohre = {}, .gehaeuse = false, .vorne = vorne, .flach = flach, .mitte = mitte, .hinten = hinten};
}

kit::Brillenmodell mit_rohren(std::vector<kit::Brillenrohr> rohre) {
    auto m = kit::brillenmodell();
    m.rohre = std::move(rohre);
    return m;
}

// The three tubes of the standard model, each changed by `aendern`.
template <class F>
kit::Brillenmodell jedes_rohr(F aendern) {
    auto m = kit::brillenmodell();
    for (auto& r : m.rohre) aendern(r);
    return m;
}

TEST(Vorlage, SchwellenDesModells) {
    struct Fall {
        std::string name;
        kit::Brillenmodell modell;
        std::string fehler;  // empty: a template
    };
    const std::vector<Fall> faelle{
        {"199 triangles", ohne_rohre(0, 0, 0, 199), "nur 199 Dreiecke -- falsches Modell?"},
        {"200 triangles, 99 in front", ohne_rohre(99, 0, 0, 101), "nur 99 Frontdreiecke -- falsches Modell?"},
        {"zero-area triangles in front do not count", ohne_rohre(99, 20, 0, 81),
         "nur 99 Frontdreiecke -- falsches Modell?"},
        {"a centroid exactly at the middle counts", ohne_rohre(99, 0, 1, 100), "nur 0 Blendenringe gefunden"},
        {"front rings of 19 points", jedes_rohr([](auto& r) { r.innen = 3; }), "nur 0 Blendenringe gefunden"},
        {"front rings of 20 points", jedes_rohr([](auto& r) { r.innen = 4; }), ""},
        {"a third tube 0.349 off the main one",
         mit_rohren({{}, {.x = 0.8f}, {.x = -0.349f, .z = 0.349f, .radius = 0.1f}}), "nur 2 Rohrachsen gefunden"},
        {"a third tube 0.35 off the main one", mit_rohren({{}, {.x = 0.8f}, {.x = -0.35f, .z = 0.35f, .radius = 0.1f}}),
         ""},
        {"no tube more than 0.5 beside the main one",
         mit_rohren({{.radius = 0.15f}, {.x = 0.45f, .radius = 0.15f}, {.x = -0.45f, .radius = 0.15f}}),
         "kein Seitenrohr gefunden"},
        {"a side tube of 29 triangles", mit_rohren({{}, {.x = 0.8f, .ringe = 1, .innen = 13}, {.x = -0.8f}}),
         "nur 29 Dreiecke im Rohrzylinder"},
        {"a side tube of 30 triangles", mit_rohren({{}, {.x = 0.8f, .ringe = 1, .innen = 14}, {.x = -0.8f}}), ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto v = rohre::Vorlage::lesen(modell(f.modell));
        EXPECT_EQ(v ? std::string() : v.error(), f.fehler);
    }
}

TEST(Vorlage, DreieckAusserhalbDerPunkteAbgelehnt) {
    auto obj = modell(kit::brillenmodell());
    const auto anzahl = obj.positionen.size();
    obj.dreiecke[5][2].position = static_cast<std::uint32_t>(anzahl);
    EXPECT_EQ(rohre::Vorlage::lesen(obj).error(), text::f("Dreieck 5 nennt Punkt {} von {}", anzahl, anzahl));
}

TEST(Vorlage, BeideRohreDesSynthetischenModells) {
    const auto v = rohre::Vorlage::lesen(modell(kit::brillenmodell()));
    ASSERT_TRUE(v) << v.error();
    struct Fall {
        std::string name;
        const rohre::Quelle& rohr;
        float x;
    };
    for (const Fall& f : {Fall{"side tube", v->seitenrohr, 0.8f}, Fall{"main tube", v->hauptrohr, 0.0f}}) {
        SCOPED_TRACE(f.name);
        // The tube points to -y, away from the housing; its front annulus
        // lies at y = 0, the wall reaches the housing at y = 1.
        EXPECT_GT(-f.rohr.achse[1], 0.99999f);
        EXPECT_NEAR(f.rohr.radius, 0.2f, 1e-5f);
        EXPECT_NEAR(f.rohr.vorne[0], f.x, 1e-5f);
        EXPECT_NEAR(f.rohr.vorne[1], 0.0f, 1e-5f);
        EXPECT_NEAR(f.rohr.vorne[2], 0.0f, 1e-5f);
        EXPECT_NEAR(f.rohr.hinten, -1.0f, 1e-5f);
        // Four wall rings and the inner ring; 3 wall bands and the annulus.
        EXPECT_EQ(f.rohr.punkte.size(), 5u * 16);
        EXPECT_EQ(f.rohr.dreiecke.size(), 3u * 32 + 32);
        pruefe_netz(f.rohr);
    }
}

TEST(Vorlage, DiagnoseNurMitSchalter) {
    const auto obj = modell(kit::brillenmodell());
    {
        kit::Umgebung aus("ROHR_DEBUG", std::nullopt);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(rohre::Vorlage::lesen(obj));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    kit::Umgebung an("ROHR_DEBUG", "1");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(rohre::Vorlage::lesen(obj));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "  Achse [-0.0000 -1.0000 -0.0000]  u [1.000 0.000 0.000]  w [0.000 0.000 1.000]\n"
              "      Ring: 32 Punkte, Kreisfit (-0.00, -0.00), Kasten (0.00, 0.00)\n"
              "      Ring: 32 Punkte, Kreisfit (0.80, -0.00), Kasten (0.80, 0.00)\n"
              "      Ring: 32 Punkte, Kreisfit (-0.80, -0.00), Kasten (-0.80, 0.00)\n"
              "    Achse (0.80, -0.00)  r 0.42  128 Dreiecke  Wandanteil 0.167\n"
              "    Achse (-0.00, -0.00)  r 0.42  128 Dreiecke  Wandanteil 0.167\n");

    // A 19-point ring prints nothing; the direction points to the front
    // half, here turned round when the back half lies farther along x.
    struct Fall {
        kit::Brillenmodell modell;
        std::string ausgabe;
    };
    const std::vector<Fall> faelle{
        {jedes_rohr([](auto& r) { r.innen = 3; }),
         "  Achse [-0.0000 -1.0000 -0.0000]  u [1.000 0.000 0.000]  w [0.000 0.000 1.000]\n"},
        {ohne_rohre(100, 0, 0, 150),
         "  Achse [-1.0000 -0.0000 -0.0000]  u [0.000 -1.000 0.000]  w [-0.000 0.000 1.000]\n"},
        {ohne_rohre(150, 0, 0, 100),
         "  Achse [1.0000 0.0000 0.0000]  u [0.000 1.000 0.000]  w [0.000 0.000 1.000]\n"},
    };
    for (const auto& f : faelle) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(rohre::Vorlage::lesen(modell(f.modell)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.ausgabe);
    }
}

TEST(Vorlage, WandanteilZwischenNullUndEins) {
    kit::Umgebung an("ROHR_DEBUG", "1");
    // With 26 wall rings every one of the 24 slices along the tube holds a
    // full ring: a closed wall gives 1.
    for (const std::uint32_t ringe : {2u, 26u}) {
        SCOPED_TRACE(ringe);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(rohre::Vorlage::lesen(modell(jedes_rohr([&](auto& r) { r.ringe = ringe; }))));
        const std::string ausgabe = testing::internal::GetCapturedStderr();
        std::size_t zeilen = 0;
        for (auto pos = ausgabe.find("Wandanteil "); pos != std::string::npos;
             pos = ausgabe.find("Wandanteil ", pos + 1)) {
            const float anteil = std::stof(ausgabe.substr(pos + 11, 5));
            EXPECT_GE(anteil, 0.0f);
            EXPECT_LE(anteil, 1.0f);
            if (ringe == 26) {
                EXPECT_EQ(anteil, 1.0f);
            }
            ++zeilen;
        }
        EXPECT_EQ(zeilen, 2u);
    }
}

}  // namespace

}  // namespace rohre_test
