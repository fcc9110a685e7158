#include "geometrie/kantenfase.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basis/text.hpp"
#include "kit/netz.hpp"
#include "kit/umgebung.hpp"

namespace kantenfase {
void PrintTo(const Bericht& b, std::ostream* o) {
    *o << text::f("{{gruppen {}, fasenkanten {}, falten {}, materialgrenzen {}, eingerueckt {}, festgehalten {}, "
                  "baender {}, faecher {}, neue_dreiecke {}, entartet {}, aufgerissen {}, offen {} -> {}}}",
                  b.gruppen, b.fasenkanten, b.falten, b.materialgrenzen, b.eingerueckt, b.festgehalten, b.baender,
                  b.faecher, b.neue_dreiecke, b.entartet, b.aufgerissen, b.offen_vorher, b.offen_nachher);
}
}  // namespace kantenfase

namespace kantenfase_test {

namespace {

using kantenfase::Bericht;
using vektor::V3;

const brille::Flaechenfilter alle = [](std::uint32_t, std::uint16_t) { return true; };

brille::Flaechenfilter unter(std::uint32_t grenze) {
    return [grenze](std::uint32_t f, std::uint16_t) { return f < grenze; };
}

struct Fall {
    std::string name;
    kit::NetzBau bau;
    brille::Flaechenfilter filter = alle;
    float breite = 0.16f;
    float knick = 38;
    Bericht erwartet{};
    bool geschlossen = false;  // every edge of the allowed and new faces twice, once each way
};

kit::NetzBau ohne_letzte(kit::NetzBau bau, std::size_t n) {
    bau.netz.dreiecke.resize(bau.netz.dreiecke.size() - n);
    return bau;
}

// Two faces on the edge from (0, 0, 0) to (1, 0, 0), both running it from
// its first point to its second.
kit::NetzBau gleich_gewickelt() {
    kit::NetzBau bau;
    const std::uint32_t a = bau.punkt({0, 0, 0}), b = bau.punkt({1, 0, 0});
    bau.flaeche(a, b, bau.punkt({0, 1, 0}));
    bau.flaeche(a, b, bau.punkt({0, -1, 0}));
    return bau;
}

kit::NetzBau mit_groesserem_stueck() {
    kit::NetzBau bau = kit::wuerfel();
    kit::wuerfel(bau, {5, 0, 0}, 3);
    return bau;
}

const Bericht kWuerfel{.gruppen = 6, .fasenkanten = 12, .eingerueckt = 24, .baender = 12, .faecher = 8,
                       .neue_dreiecke = 32};

// Every example a row: the report, and below the checks that hold on all.
std::vector<Fall> faelle() {
    std::vector<Fall> f;
    f.push_back({.name = "leeres Netz", .bau = {}});
    f.push_back({.name = "Filter lehnt alles ab",
                 .bau = kit::wuerfel(),
                 .filter = [](std::uint32_t, std::uint16_t) { return false; }});
    // At 95 degrees the cube's right angles are smooth.
    f.push_back({.name = "glatt und geschlossen", .bau = kit::wuerfel(), .knick = 95, .geschlossen = true});
    f.push_back({.name = "glatt mit offenem Rand",
                 .bau = ohne_letzte(kit::wuerfel(), 2),
                 .knick = 95,
                 .erwartet = {.offen_vorher = 4}});
    f.push_back({.name = "Wuerfel", .bau = kit::wuerfel(), .erwartet = kWuerfel, .geschlossen = true});
    f.push_back({.name = "Wuerfel, Breite 1", .bau = kit::wuerfel(), .breite = 1, .erwartet = kWuerfel,
                 .geschlossen = true});
    // No copy can be placed, so no point moves.
    for (const float breite : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        f.push_back({.name = text::f("Wuerfel, Breite {}", breite),
                     .bau = kit::wuerfel(),
                     .breite = breite,
                     .erwartet = {.gruppen = 6, .fasenkanten = 12},
                     .geschlossen = true});
    }
    f.push_back({.name = "Wuerfel mit Nahtecken", .bau = kit::wuerfel({.eigene_ecken = true}), .erwartet = kWuerfel,
                 .geschlossen = true});
    // Seen from inside, every corner turns in: the copies' sum points to
    // the viewer, and a fan wound by it alone would run its bands' sides
    // again in their own direction.
    f.push_back({.name = "Wuerfel von innen", .bau = kit::wuerfel({.von_innen = true}), .erwartet = kWuerfel,
                 .geschlossen = true});
    f.push_back({.name = "sechs Materialien",
                 .bau = kit::wuerfel({.je_seite_material = true}),
                 .erwartet = {.gruppen = 6, .materialgrenzen = 12},
                 .geschlossen = true});
    f.push_back({.name = "Falte 170 Grad",
                 .bau = kit::falte(170),
                 .erwartet = {.gruppen = 2, .falten = 1, .offen_vorher = 4, .offen_nachher = 4}});
    // Two faces running their shared edge the same way do not close it:
    // their normals turn 180 degrees, a fold, and the edge counts open.
    f.push_back({.name = "gleich gewickelte Nachbarn",
                 .bau = gleich_gewickelt(),
                 .erwartet = {.gruppen = 2, .falten = 1, .offen_vorher = 5, .offen_nachher = 5}});
    f.push_back({.name = "verlaufender Knick",
                 .bau = kit::verlaufender_knick(),
                 .erwartet = {.gruppen = 1, .offen_vorher = 8, .offen_nachher = 8}});
    f.push_back({.name = "groesseres Stueck abgelehnt",
                 .bau = mit_groesserem_stueck(),
                 .filter = unter(12),
                 .erwartet = kWuerfel,
                 .geschlossen = true});
    // Without its -z side the bottom rim is open and held: the four upright
    // bands keep one triangle each, and the rim stays as open as it was.
    f.push_back({.name = "Band mit festem Ende",
                 .bau = kit::wuerfel(),
                 .filter = [](std::uint32_t flaeche, std::uint16_t) { return flaeche >= 2; },
                 .erwartet = {.gruppen = 5, .fasenkanten = 8, .eingerueckt = 12, .baender = 8, .faecher = 4,
                              .neue_dreiecke = 16, .entartet = 4, .offen_vorher = 4, .offen_nachher = 4}});
    f.push_back({.name = "Sattel",
                 .bau = kit::sattel(),
                 .erwartet = {.gruppen = 3, .fasenkanten = 4, .offen_vorher = 17, .offen_nachher = 17}});
    f.push_back({.name = "Pyramide",
                 .bau = kit::pyramide(),
                 .breite = 0.1f,
                 .erwartet = {.gruppen = 5, .fasenkanten = 8, .eingerueckt = 16, .baender = 8, .faecher = 5,
                              .neue_dreiecke = 22},
                 .geschlossen = true});
    f.push_back({.name = "Prisma mit 16 Seiten",
                 .bau = kit::prisma(16),
                 .erwartet = {.gruppen = 3, .fasenkanten = 32, .eingerueckt = 64, .baender = 32, .neue_dreiecke = 64},
                 .geschlossen = true});
    return f;
}

Bericht fase(kit::NetzBau& bau, const Fall& fall) {
    return kantenfase::fasen(bau.netz, bau.quelle, fall.filter, fall.breite, fall.knick, 150);
}

bool ist_zahl(const V3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// What the bevel promises on any mesh: the old lists unchanged but for the
// corners of allowed faces, every index in range, each new record its
// source's with the new position, no NaN.
void pruefe_vertrag(const Fall& fall, const kit::NetzBau& vorher, const kit::NetzBau& nachher) {
    const auto& alt = vorher.netz;
    const auto& neu = nachher.netz;
    ASSERT_GE(neu.punkte.size(), alt.punkte.size());
    ASSERT_GE(neu.ecken.size(), alt.ecken.size());
    ASSERT_GE(neu.dreiecke.size(), alt.dreiecke.size());
    EXPECT_TRUE(std::equal(alt.punkte.begin(), alt.punkte.end(), neu.punkte.begin()));
    EXPECT_TRUE(std::equal(alt.ecken.begin(), alt.ecken.end(), neu.ecken.begin()));
    EXPECT_TRUE(std::equal(vorher.quelle.begin(), vorher.quelle.end(), nachher.quelle.begin()));
    EXPECT_EQ(nachher.quelle.size(), neu.ecken.size());
    for (std::uint32_t f = 0; f < alt.dreiecke.size(); ++f) {
        EXPECT_EQ(neu.dreiecke[f].material, alt.dreiecke[f].material);
        if (!fall.filter(f, alt.dreiecke[f].material)) {
            EXPECT_EQ(neu.dreiecke[f], alt.dreiecke[f]);
        }
    }
    for (const V3& p : neu.punkte) EXPECT_TRUE(ist_zahl(p));
    for (const brille::Ecke& e : neu.ecken) EXPECT_LT(e.punkt, neu.punkte.size());
    for (std::size_t f = 0; f < neu.dreiecke.size(); ++f) {
        const auto& c = neu.dreiecke[f].ecken;
        for (std::uint32_t e : c) EXPECT_LT(e, neu.ecken.size());
        if (f >= alt.dreiecke.size()) {
            EXPECT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]);
        }
    }
    for (std::size_t n = alt.ecken.size(); n < neu.ecken.size(); ++n) {
        const auto& satz = nachher.quelle[n];
        EXPECT_EQ(satz.position, neu.punkte[neu.ecken[n].punkt]);
        const auto quelle = std::find_if(vorher.quelle.begin(), vorher.quelle.end(), [&](skelett::RenderVertex s) {
            s.position = satz.position;
            return s == satz;
        });
        ASSERT_NE(quelle, vorher.quelle.end()) << "Ecke " << n;
        const auto& q = alt.ecken[static_cast<std::size_t>(quelle - vorher.quelle.begin())];
        EXPECT_EQ(neu.ecken[n].u, q.u);
        EXPECT_EQ(neu.ecken[n].v, q.v);
        EXPECT_GE(neu.ecken[n].punkt, alt.punkte.size());
    }
}

// Closed and consistently wound: every directed edge of the allowed and the
// new faces once, and its reverse once.
void pruefe_geschlossen(const Fall& fall, const kit::NetzBau& vorher, const brille::Netz& netz) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> kanten;
    for (std::uint32_t f = 0; f < netz.dreiecke.size(); ++f) {
        if (f < vorher.netz.dreiecke.size() && !fall.filter(f, netz.dreiecke[f].material)) continue;
        const auto& c = netz.dreiecke[f].ecken;
        for (int s = 0; s < 3; ++s) ++kanten[{netz.ecken[c[s]].punkt, netz.ecken[c[(s + 1) % 3]].punkt}];
    }
    for (const auto& [k, n] : kanten) {
        EXPECT_EQ(n, 1) << k.first << " -> " << k.second;
        const auto gegen = kanten.find({k.second, k.first});
        EXPECT_TRUE(gegen != kanten.end() && gegen->second == 1) << k.first << " -> " << k.second;
    }
}

TEST(Fasen, BeispieleUndVertrag) {
    const kit::Umgebung still("FASENDEBUG", std::nullopt);
    for (const Fall& fall : faelle()) {
        SCOPED_TRACE(fall.name);
        kit::NetzBau bau = fall.bau;
        const Bericht b = fase(bau, fall);
        EXPECT_EQ(b, fall.erwartet);
        pruefe_vertrag(fall, fall.bau, bau);
        if (fall.geschlossen) pruefe_geschlossen(fall, fall.bau, bau.netz);
        if (b.eingerueckt == 0) {
            EXPECT_EQ(bau.netz, fall.bau.netz);
        }
        EXPECT_EQ(bau.netz.punkte.size() - fall.bau.netz.punkte.size(), b.eingerueckt);
        EXPECT_EQ(bau.netz.dreiecke.size() - fall.bau.netz.dreiecke.size(), b.neue_dreiecke);
    }
}

// The cube's copies of a corner P lie at P + w (t0 + t1), t0 and t1 the unit
// directions along the side's two edges away from P; a width of 1 would move
// them sqrt 2, so they stop at 0.4 along the side's diagonal.
TEST(Fasen, WuerfelEckenEingerueckt) {
    for (const float breite : {0.16f, 1.0f}) {
        SCOPED_TRACE(breite);
        kit::NetzBau bau = kit::wuerfel();
        kantenfase::fasen(bau.netz, bau.quelle, alle, breite, 38, 150);
        std::multiset<std::vector<float>> erwartet;
        for (int p = 0; p < 8; ++p) {
            const V3 P = {static_cast<float>(p & 1), static_cast<float>((p >> 1) & 1), static_cast<float>((p >> 2) & 1)};
            for (int achse = 0; achse < 3; ++achse) {  // the side normal to this axis
                V3 o{};
                for (int i = 0; i < 3; ++i) {
                    if (i == achse) continue;
                    const float t = P[i] == 0 ? 1.0f : -1.0f;
                    o[i] = breite == 1.0f ? t / std::sqrt(2.0f) * 0.4f : 0.16f * t;
                }
                erwartet.insert({P[0] + o[0], P[1] + o[1], P[2] + o[2]});
            }
        }
        std::multiset<std::vector<float>> neu;
        for (std::size_t i = 8; i < bau.netz.punkte.size(); ++i) {
            const V3& q = bau.netz.punkte[i];
            neu.insert({q[0], q[1], q[2]});
        }
        EXPECT_EQ(neu, erwartet);
    }
}

// A crease point whose faces on one side are narrower (0.05) than the bevel
// is wide: its copy stops short of the faces' far corner, so no face turns
// over, and where the faces are wide enough it moves the full width.
TEST(Fasen, SchmaleFlaecheKipptNicht) {
    for (const float hoehe : {0.05f, 1.0f}) {
        SCOPED_TRACE(hoehe);
        kit::NetzBau bau;
        const std::uint32_t a = bau.punkt({0, 0, 0}), m = bau.punkt({1, 0, 0}), b = bau.punkt({2, 0, 0});
        const std::uint32_t flach = bau.punkt({1, hoehe, 0}), steil = bau.punkt({1, 0, 1});
        bau.flaeche(a, m, flach);
        bau.flaeche(m, b, flach);
        bau.flaeche(m, a, steil);
        bau.flaeche(b, m, steil);
        const auto vorher = bau.netz;
        const auto bericht = kantenfase::fasen(bau.netz, bau.quelle, alle, 0.16f, 38, 150);
        EXPECT_EQ(bericht.eingerueckt, 2u);
        EXPECT_EQ(bericht.aufgerissen, 0u);
        for (std::size_t f = 0; f < vorher.dreiecke.size(); ++f) {
            const auto alt = vorher.eckpunkte(vorher.dreiecke[f].ecken), neu = bau.netz.eckpunkte(bau.netz.dreiecke[f].ecken);
            const V3 n_alt = vektor::kreuz(vektor::minus(alt[1], alt[0]), vektor::minus(alt[2], alt[0]));
            const V3 n_neu = vektor::kreuz(vektor::minus(neu[1], neu[0]), vektor::minus(neu[2], neu[0]));
            EXPECT_GT(vektor::punkt(n_alt, n_neu), 0.0f) << "Flaeche " << f;
        }
        // The flat side's copy of the middle point: the full width where
        // there is room, else three quarters of the way to the far corner.
        const float erwartet = hoehe > 0.16f ? 0.16f : 0.75f * hoehe;
        EXPECT_TRUE(std::ranges::any_of(bau.netz.punkte, [&](const V3& q) {
            return q[0] == 1.0f && q[2] == 0.0f && std::fabs(q[1] - erwartet) < 1e-6f;
        }));
    }
}

// Two points in the middle of a crease (x 0 to 3 between a flat side, z 0,
// and a steep one, y 0) whose flat side holds a sliver between them: its
// apex C lies 0.05 off the crease. Each copy alone may move three quarters
// of the way to C's height, 0.075, keeping a quarter of the sliver; both
// together would carry its base past C and turn it over. They stop where
// the sliver keeps a sixteenth, the base 15/16 of the way up.
//
//   D0 --------- E --------- D3      flat side, seen from +z
//    |  \      / | \       / |
//    |   \    /  C  \     /  |
//   P0 --- A ------- B --- P3        the crease
TEST(Fasen, SplitterZwischenZweiKopienKipptNicht) {
    kit::NetzBau bau;
    const auto p0 = bau.punkt({0, 0, 0}), a = bau.punkt({1, 0, 0}), b = bau.punkt({2, 0, 0}), p3 = bau.punkt({3, 0, 0});
    const auto c = bau.punkt({1.5f, 0.05f, 0}), d0 = bau.punkt({0, 1, 0}), e = bau.punkt({1.5f, 1, 0}),
               d3 = bau.punkt({3, 1, 0});
    bau.flaeche(a, b, c);  // the sliver
    bau.flaeche(p0, a, d0);
    bau.flaeche(a, e, d0);
    bau.flaeche(a, c, e);
    bau.flaeche(c, b, e);
    bau.flaeche(b, d3, e);
    bau.flaeche(b, p3, d3);
    std::array<std::uint32_t, 4> unten{};
    for (std::uint32_t i = 0; i < 4; ++i) unten[i] = bau.punkt({static_cast<float>(i), 0, -1});
    const std::array<std::uint32_t, 4> kante{p0, a, b, p3};
    for (std::uint32_t i = 0; i < 3; ++i) {
        bau.flaeche(kante[i + 1], kante[i], unten[i]);
        bau.flaeche(kante[i + 1], unten[i], unten[i + 1]);
    }
    const auto vorher = bau.netz;
    const auto bericht = kantenfase::fasen(bau.netz, bau.quelle, alle, 0.16f, 38, 150);
    EXPECT_EQ(bericht.eingerueckt, 4u);
    EXPECT_EQ(bericht.aufgerissen, 0u);
    for (std::size_t f = 0; f < vorher.dreiecke.size(); ++f) {
        const auto alt = vorher.eckpunkte(vorher.dreiecke[f].ecken),
                   neu = bau.netz.eckpunkte(bau.netz.dreiecke[f].ecken);
        const V3 n_alt = vektor::kreuz(vektor::minus(alt[1], alt[0]), vektor::minus(alt[2], alt[0]));
        const V3 n_neu = vektor::kreuz(vektor::minus(neu[1], neu[0]), vektor::minus(neu[2], neu[0]));
        EXPECT_GT(vektor::punkt(n_alt, n_neu), 0.0f) << "Flaeche " << f;
    }
    const auto splitter = bau.netz.eckpunkte(bau.netz.dreiecke[0].ecken);
    EXPECT_NEAR(splitter[0][1], 0.05f * 15 / 16, 1e-6f);
    EXPECT_NEAR(splitter[1][1], 0.05f * 15 / 16, 1e-6f);
}

// A tetrahedron over the right triangle O X Y whose apex A stands low, 2
// above it: its face opposite O is wide and flat, 128 degrees at A and 26 at
// X and Y, the radius of its inscribed circle 1.64, less than the bevel is
// wide. Every edge is a crease (the faces' normals turn 46 to 146 degrees),
// so each face gets copies of all three corners. Moved in full, any one of
// them leaves that face at least a quarter and any two at least 0.09, but all
// three together only 0.025: they stop where it keeps a sixteenth.
//
//   Y (0, 10, 0)
//   |  `.
//   |    A (3, 3, 2)      seen from +z
//   |       `.
//   O --------- X (10, 0, 0)
TEST(Fasen, DreiKopienLassenDerFlaecheEinSechzehntel) {
    const Fall fall{.name = "flacher Tetraeder",
                    .bau = kit::tetraeder({{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {3, 3, 2}}}),
                    .breite = 3,
                    .erwartet = {.gruppen = 4, .fasenkanten = 6, .eingerueckt = 12, .baender = 6, .faecher = 4,
                                 .neue_dreiecke = 16}};
    kit::NetzBau bau = fall.bau;
    EXPECT_EQ(fase(bau, fall), fall.erwartet);
    pruefe_vertrag(fall, fall.bau, bau);
    pruefe_geschlossen(fall, fall.bau, bau.netz);
    const auto& vorher = fall.bau.netz;
    for (std::uint32_t f = 0; f < vorher.dreiecke.size(); ++f) {
        // Signed along the old normal: a face turned over has less than none.
        const auto n = kantenfase::flaechennormale(vorher, f);
        ASSERT_TRUE(n) << "Flaeche " << f;
        const auto flaeche = [&](const brille::Netz& netz) {
            const auto p = netz.eckpunkte(netz.dreiecke[f].ecken);
            return vektor::punkt(vektor::kreuz(vektor::minus(p[1], p[0]), vektor::minus(p[2], p[0])), *n);
        };
        const float anteil = flaeche(bau.netz) / flaeche(vorher);
        EXPECT_GE(flaeche(bau.netz), flaeche(vorher) / 16.0f) << "Flaeche " << f << " behaelt " << anteil;
        // Face 0, opposite O, ends at the limit, to the halving's precision.
        if (f == 0) {
            EXPECT_NEAR(anteil, 1.0f / 16.0f, 1e-6f);
        }
    }
}

// Corners that differ only in texture coordinates stay two corners on their
// group's one new point.
TEST(Fasen, NahtBleibtAufGemeinsamemPunkt) {
    kit::NetzBau geteilt = kit::wuerfel();
    kit::NetzBau naht = kit::wuerfel({.eigene_ecken = true});
    kantenfase::fasen(geteilt.netz, geteilt.quelle, alle, 0.16f, 38, 150);
    kantenfase::fasen(naht.netz, naht.quelle, alle, 0.16f, 38, 150);
    EXPECT_EQ(naht.netz.punkte, geteilt.netz.punkte);
    // Each side's two faces: four corners on the shared corner points, six
    // with corners of their own.
    EXPECT_EQ(geteilt.netz.ecken.size() - 8, 24u);
    EXPECT_EQ(naht.netz.ecken.size() - 36, 36u);
}

std::uint32_t fnv(std::uint32_t h, std::uint32_t wort) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((wort >> (8 * i)) & 0xFF)) * 16777619u;
    return h;
}

// Every build appends the same points, corners, records and triangles in
// the same order.
TEST(Fasen, JedeBauartRechnetGleich) {
    const kit::Umgebung still("FASENDEBUG", std::nullopt);
    std::uint32_t h = 2166136261u;
    for (const Fall& fall : faelle()) {
        kit::NetzBau bau = fall.bau;
        fase(bau, fall);
        for (const V3& p : bau.netz.punkte) {
            for (float x : p) h = fnv(h, std::bit_cast<std::uint32_t>(x));
        }
        for (const auto& e : bau.netz.ecken) {
            h = fnv(fnv(fnv(h, e.punkt), std::bit_cast<std::uint32_t>(e.u)), std::bit_cast<std::uint32_t>(e.v));
        }
        for (const auto& d : bau.netz.dreiecke) {
            h = fnv(fnv(fnv(fnv(h, d.ecken[0]), d.ecken[1]), d.ecken[2]), d.material);
        }
        for (const auto& s : bau.quelle) {
            std::vector<std::uint8_t> bytes;
            s.schreibe(bytes);
            for (std::uint8_t b : bytes) h = fnv(h, b);
        }
    }
    EXPECT_EQ(h, 2353069497u);
}

std::vector<std::string> zeilen(const std::string& text) {
    std::vector<std::string> aus;
    std::size_t anfang = 0;
    for (std::size_t ende; (ende = text.find('\n', anfang)) != std::string::npos; anfang = ende + 1) {
        aus.push_back(text.substr(anfang, ende - anfang));
    }
    EXPECT_EQ(anfang, text.size()) << "letzte Zeile ohne Umbruch";
    return aus;
}

std::size_t beginnend(const std::vector<std::string>& z, const std::string& anfang) {
    return static_cast<std::size_t>(
        std::count_if(z.begin(), z.end(), [&](const std::string& s) { return s.starts_with(anfang); }));
}

std::string ausgabe_von(kit::NetzBau bau, const brille::Flaechenfilter& filter, Bericht* bericht = nullptr) {
    testing::internal::CaptureStderr();
    const Bericht b = kantenfase::fasen(bau.netz, bau.quelle, filter, 0.16f, 38, 150);
    if (bericht != nullptr) *bericht = b;
    return testing::internal::GetCapturedStderr();
}

TEST(Fasendebug, NurAufWunsch) {
    const auto ohne_unterseite = [](std::uint32_t f, std::uint16_t) { return f >= 2; };
    {
        const kit::Umgebung aus("FASENDEBUG", std::nullopt);
        EXPECT_EQ(ausgabe_von(kit::wuerfel(), ohne_unterseite), "");
        EXPECT_EQ(ausgabe_von(kit::platte(2e-9f), alle), "");
    }
    const kit::Umgebung an("FASENDEBUG", "1");
    // Each upright band ends on the held rim: one line each, nothing torn.
    EXPECT_EQ(zeilen(ausgabe_von(kit::wuerfel(), ohne_unterseite)),
              (std::vector<std::string>{
                  "   entartetes Band: Knick 90.0 Grad, Ort [0, 0, 0], Randnachbarn [4] / [4]",
                  "   entartetes Band: Knick 90.0 Grad, Ort [1, 0, 0], Randnachbarn [5] / [5]",
                  "   entartetes Band: Knick 90.0 Grad, Ort [1, 1, 0], Randnachbarn [7] / [7]",
                  "   entartetes Band: Knick 90.0 Grad, Ort [0, 1, 0], Randnachbarn [6] / [6]",
              }));
}

// A plate a few 1e-9 thick: the copies of its corners on the narrow sides
// collapse onto the corner, so the corner fans and the upright bands come
// out degenerate, are dropped, and the surface tears.
TEST(Fasendebug, RissWirdBeschrieben) {
    const kit::Umgebung an("FASENDEBUG", "ja");
    Bericht b;
    const auto z = zeilen(ausgabe_von(kit::platte(2e-9f), alle, &b));
    EXPECT_EQ(b.faecher, 8u);
    EXPECT_GT(b.aufgerissen, 10u);
    EXPECT_EQ(b.aufgerissen, b.offen_nachher);
    EXPECT_EQ(beginnend(z, "   entartetes Band: "), 4u);
    EXPECT_EQ(beginnend(z, "   offen: "), 10u);  // at most ten per call
    ASSERT_EQ(z.size(), 14u);
    EXPECT_EQ(z[0],
              "   entartetes Band: Knick 90.0 Grad, Ort [0.00000000056568544, 0, 0.00000000056568544], "
              "Randnachbarn [1, 4] / [2, 4]");
    EXPECT_EQ(z[4],
              "   offen: Gruppe 5 an Punkt 0 (3 Flaechen, 3 Fasenkanten, Ring true) <-> Gruppe 5 an Punkt 4 "
              "(3 Flaechen, 3 Fasenkanten, Ring true)  gleicher Punkt: false");
    EXPECT_EQ(z[12],
              "   offen: Gruppe 1 an Punkt 0 (3 Flaechen, 3 Fasenkanten, Ring true) <-> Gruppe 5 an Punkt 0 "
              "(3 Flaechen, 3 Fasenkanten, Ring true)  gleicher Punkt: true");
}

}  // namespace

}  // namespace kantenfase_test
