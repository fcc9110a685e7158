// The suppressor on the Double Agent rifle frame, fitted to the kit's frame
// part (kit::da_gewehrrahmen: axis y 0.5, z 5.5, muzzle x 30, so the
// suppressor runs from 20.35 to 32.08).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "basis/vektor.hpp"
#include "basis/zahl.hpp"
#include "kit/dagent.hpp"
#include "waffen/daempfer.hpp"

namespace daempfer_test {

namespace {

using staticmesh::Vektor;

constexpr float kAchseY = 0.5f;
constexpr float kAchseZ = 5.5f;
constexpr std::size_t kAlt = 24;  // vertices of the kit's frame

float abstand(const Vektor& p) {
    const float dy = p[1] - kAchseY;
    const float dz = p[2] - kAchseZ;
    return std::sqrt(dy * dy + dz * dz);
}

// The suppressor's radius at x: cone, body, taper; outside it nothing sticks out.
float profil(float x, float s, float e) {
    if (x >= s && x < s + 0.4f) return 0.8f + (x - s) * (1.92f - 0.8f) / 0.4f;
    if (x >= s + 0.4f && x <= e - 0.28f) return 1.92f;
    if (x > e - 0.28f && x <= e) return 1.92f + (x - (e - 0.28f)) * (1.45f - 1.92f) / 0.28f;
    return std::numeric_limits<float>::max();
}

// The frame with its four test points (20 to 23) moved back into the body's
// length, where no suppressor reaches them.
dagent::Teil ruhiger_rahmen() {
    auto t = kit::da_gewehrrahmen();
    for (std::size_t i = 20; i < kAlt; ++i) t.vertices[i].position[0] = 10;
    return t;
}

TEST(Daempfer, RahmenWieImSpiel) {
    const auto alt = kit::da_gewehrrahmen();
    auto teil = alt;
    const auto b = daempfer::anbauen(teil);
    ASSERT_TRUE(b.has_value()) << b.error();
    EXPECT_EQ(b->material, "FN2000a");  // the barrel's section
    EXPECT_EQ(b->achse_y, kAchseY);
    EXPECT_EQ(b->achse_z, kAchseZ);
    EXPECT_EQ(b->muendung_x, 30.0f);
    EXPECT_EQ(b->x_von, 20.35f);
    EXPECT_EQ(b->x_bis, 32.08f);  // the muzzle + 0.5 would end short of it
    EXPECT_EQ(b->radius, 1.92f);
    EXPECT_EQ(b->vertices_neu, 202u);
    EXPECT_EQ(b->dreiecke_neu, 192u);
    // The eight vertices of the two front barrel rings.
    EXPECT_EQ((std::array{b->u_min, b->u_max, b->v_min, b->v_max}), (std::array{0.5f, 0.75f, 0.25f, 0.5f}));
    // The twins and the cone point are pulled in, the point 2.4 out stays:
    // it is what still sticks out, 2.4 - 1.92.
    EXPECT_EQ(b->eingezogen, 3u);
    EXPECT_EQ(b->stehengeblieben, 1u);
    EXPECT_NEAR(b->groesster_zug, 2.2f - 1.8f, 1e-5f);
    EXPECT_NEAR(b->rest_ueberstand, 2.4f - 1.92f, 1e-5f);
    EXPECT_EQ(b->anzeige(),
              "Schalldaempfer: x 20.35..32.08, r 1.92 um y 0.50 z 5.50, 24 Seiten, +202 Vertices / +192 Dreiecke auf "
              "FN2000a; 3 Punkte eingezogen (hoechstens 0.40), 1 stehengeblieben");

    // Pulled straight towards the axis: the cone point halfway up the cone
    // (radius 1.36) to 1.24, the twins in the body (1.92) to 1.8, together.
    const auto& v = teil.vertices;
    EXPECT_NEAR(abstand(v[20].position), 1.24f, 4e-6f);
    EXPECT_EQ(v[20].position[2], 0x1.af5c1cp+2f);  // see EinziehenJeZone
    EXPECT_EQ(v[21].position[2], 7.3f);
    EXPECT_EQ(v[21].position, v[22].position);
    EXPECT_EQ(v[23], alt.vertices[23]);
    for (std::size_t i : {20, 21, 22}) {
        EXPECT_EQ(v[i].position[0], alt.vertices[i].position[0]);
        EXPECT_EQ(v[i].position[1], kAchseY);
    }
}

// The fitted suppressor is a closed, outward-facing solid appended behind
// what was there; old vertices either fit inside it afterwards or are counted.
TEST(Daempfer, GeschlossenNachAussenUndAngehaengt) {
    const auto alt = kit::da_gewehrrahmen();
    auto teil = alt;
    const auto b = daempfer::anbauen(teil);
    ASSERT_TRUE(b.has_value()) << b.error();

    ASSERT_EQ(teil.vertices.size(), kAlt + 202);
    ASSERT_EQ(teil.indizes.size(), alt.indizes.size() + 3 * 192);
    EXPECT_TRUE(std::equal(alt.indizes.begin(), alt.indizes.end(), teil.indizes.begin()));
    auto sections = alt.sections;
    sections.emplace_back(192, "FN2000a");
    EXPECT_EQ(teil.sections, sections);
    for (std::size_t i = 0; i < kAlt; ++i) {
        auto v = teil.vertices[i];
        v.position = alt.vertices[i].position;
        EXPECT_EQ(v, alt.vertices[i]) << i;  // only positions move
    }
    for (auto i : teil.indizes) ASSERT_LT(i, teil.vertices.size());
    for (const auto& v : teil.vertices) {
        for (float c : {v.position[0], v.position[1], v.position[2], v.u, v.v}) ASSERT_TRUE(std::isfinite(c));
    }

    std::uint32_t draussen = 0;
    for (std::size_t i = 0; i < kAlt; ++i) {
        const auto& p = teil.vertices[i].position;
        if (p[0] >= b->x_von && p[0] <= b->x_bis && abstand(p) > profil(p[0], b->x_von, b->x_bis)) ++draussen;
    }
    EXPECT_EQ(draussen, b->stehengeblieben);

    // Outward: the suppressor is convex, so every face normal points away
    // from a point on the axis inside it.
    const Vektor innen{(b->x_von + b->x_bis) / 2, kAchseY, kAchseZ};
    using Schluessel = std::array<std::int64_t, 3>;
    const auto schluessel = [&](std::uint16_t i) {
        const auto& p = teil.vertices[i].position;
        return Schluessel{zahl::gerundet<std::int64_t>(p[0] * 2048), zahl::gerundet<std::int64_t>(p[1] * 2048),
                          zahl::gerundet<std::int64_t>(p[2] * 2048)};
    };
    std::map<std::pair<Schluessel, Schluessel>, int> kanten;
    for (std::size_t d = alt.indizes.size() / 3; d < teil.indizes.size() / 3; ++d) {
        const std::array<std::uint16_t, 3> e{teil.indizes[3 * d], teil.indizes[3 * d + 1], teil.indizes[3 * d + 2]};
        const auto& p0 = teil.vertices[e[0]].position;
        const auto& p1 = teil.vertices[e[1]].position;
        const auto& p2 = teil.vertices[e[2]].position;
        const auto n = vektor::kreuz(vektor::minus(p2, p0), vektor::minus(p1, p0));
        const auto mitte = vektor::durch(vektor::plus(vektor::plus(p0, p1), p2), 3);
        EXPECT_GT(vektor::punkt(n, vektor::minus(mitte, innen)), 0) << d;
        for (int k = 0; k < 3; ++k) ++kanten[{schluessel(e[k]), schluessel(e[(k + 1) % 3])}];
    }
    // Closed: every edge is walked once each way.
    for (const auto& [kante, anzahl] : kanten) {
        const auto gegen = kanten.find({kante.second, kante.first});
        ASSERT_NE(gegen, kanten.end());
        EXPECT_EQ(anzahl, 1);
        EXPECT_EQ(gegen->second, 1);
    }
    EXPECT_EQ(kanten.size(), 3u * 192);
}

// The new vertices' normals, ring by ring from the back: the back cap along
// -x, the cone (slope 2.8) leaning back, the body straight out, the taper
// (slope 0.47 / 0.28) leaning forward, the front cap along +x; the centres
// as their caps. Point 0 of a ring lies at theta 0 (+y), point 6 at theta
// 90 degrees (+z). Packed in bytes, each component is good to 0.5 / 127.
TEST(Daempfer, NormalenDerRinge) {
    auto teil = kit::da_gewehrrahmen();
    ASSERT_TRUE(daempfer::anbauen(teil).has_value());
    struct Fall {
        const char* name;
        std::size_t vertex;  // among the new ones
        Vektor normale;
    };
    const Fall faelle[] = {
        {"Ring 0", 0, {-1, 0, 0}},
        {"Ring 1, Kegel", 25, {-0.94174f, 0.33633643f, 0}},
        {"Ring 2, Kegel, oben", 50 + 6, {-0.94174f, 0, 0.33633643f}},
        {"Ring 3", 75 + 6, {0, 0, 1}},
        {"Ring 4", 100, {0, 1, 0}},
        {"Ring 5, Verjuengung, oben", 125 + 6, {0.8591015f, 0, 0.51180524f}},
        {"Ring 6, Verjuengung", 150, {0.8591015f, 0.51180524f, 0}},
        {"Ring 7", 175 + 6, {1, 0, 0}},
        {"hintere Mitte", 200, {-1, 0, 0}},
        {"vordere Mitte", 201, {1, 0, 0}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Vektor n = staticmesh::entpacke(teil.vertices[kAlt + f.vertex].normale);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(n[a], f.normale[a], 0.5f / 127 + 1e-6f) << a;
    }
}

// One point added to the quiet frame (test points out of reach) at x, `vorher`
// above the axis. No point can lie in the taper: it starts beyond the muzzle.
TEST(Daempfer, EinziehenJeZone) {
    struct Fall {
        const char* name;
        float x;
        float vorher;
        float nachher;  // distance from the axis afterwards, in round numbers
        float z;        // and the bits of the point's z that every build computes
        std::uint32_t eingezogen;
        std::uint32_t stehengeblieben;
        const char* zeilenende;
    };
    const Fall faelle[] = {
        // Body: radius 1.92, pulled to 1.8 unless it sticks out more than 0.5 beyond that.
        {"Koerper, innen", 24, 1.9f, 1.9f, 7.4f, 0, 0, "0 Punkte eingezogen (hoechstens 0.00), 0 stehengeblieben"},
        {"Koerper, 0.4 drueber", 24, 2.2f, 1.8f, 7.3f, 1, 0,
         "1 Punkte eingezogen (hoechstens 0.40), 0 stehengeblieben"},
        {"Koerper, 0.6 drueber", 24, 2.4f, 2.4f, 7.9f, 0, 1,
         "0 Punkte eingezogen (hoechstens 0.00), 1 stehengeblieben"},
        // Halfway up the cone from 20.35: radius 1.36, target 1.24. 20.55 - 20.35
        // is 0.2 only to 2e-6 in floats, so z ends 3 units in the last place
        // below 6.74.
        {"Kegel", 20.55f, 1.5f, 1.24f, 0x1.af5c1cp+2f, 1, 0,
         "1 Punkte eingezogen (hoechstens 0.26), 0 stehengeblieben"},
        {"vor dem Daempfer", 20.3f, 2.2f, 2.2f, 7.7f, 0, 0, "0 Punkte eingezogen (hoechstens 0.00), 0 stehengeblieben"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto teil = ruhiger_rahmen();
        teil.vertices.push_back(kit::ecke(f.x, kAchseY, kAchseZ + f.vorher));
        const auto b = daempfer::anbauen(teil);
        ASSERT_TRUE(b.has_value()) << b.error();
        EXPECT_NEAR(teil.vertices[kAlt].position[2] - kAchseZ, f.nachher, 4e-6f);
        EXPECT_EQ(teil.vertices[kAlt].position[2], f.z);
        EXPECT_EQ(teil.vertices[kAlt].position[1], kAchseY);
        EXPECT_EQ(b->eingezogen, f.eingezogen);
        EXPECT_EQ(b->stehengeblieben, f.stehengeblieben);
        EXPECT_TRUE(b->anzeige().ends_with(f.zeilenende)) << b->anzeige();
    }
}

TEST(Daempfer, EndeUndTexturbereich) {
    struct Fall {
        const char* name;
        std::function<void(dagent::Teil&)> aendern;
        float bis;
        std::array<float, 4> textur;  // u min, u max, v min, v max
    };
    const Fall faelle[] = {
        {"Muendung bei 30", [](dagent::Teil&) {}, 32.08f, {0.5f, 0.75f, 0.25f, 0.5f}},
        // The tip moves on the axis; within 5 of it only four barrel
        // vertices remain, so the whole part's rectangle is taken.
        {"Muendung bei 33", [](dagent::Teil& t) { t.vertices.push_back(kit::ecke(33, kAchseY, kAchseZ, 0.5f, 0.5f)); },
         33.5f, {0, 1, 0, 1}},
        {"sieben Laufpunkte", [](dagent::Teil& t) { t.vertices[12].position[0] = 25; }, 32.08f, {0, 1, 0, 1}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto teil = kit::da_gewehrrahmen();
        f.aendern(teil);
        const std::size_t alt = teil.vertices.size();
        const auto b = daempfer::anbauen(teil);
        ASSERT_TRUE(b.has_value()) << b.error();
        EXPECT_EQ(b->x_bis, f.bis);
        EXPECT_EQ(b->x_von, 20.35f);
        EXPECT_EQ((std::array{b->u_min, b->u_max, b->v_min, b->v_max}), f.textur);
        // Ring 0 starts at the rectangle's corner, the last ring ends at the
        // opposite one; the front centre sits at the front, mid-way in u.
        const auto& v = teil.vertices;
        EXPECT_EQ((std::array{v[alt].u, v[alt].v}), (std::array{f.textur[0], f.textur[2]}));
        EXPECT_EQ((std::array{v[alt + 199].u, v[alt + 199].v}), (std::array{f.textur[1], f.textur[3]}));
        EXPECT_EQ(v[alt + 201].position, (Vektor{f.bis, kAchseY, kAchseZ}));
        EXPECT_EQ(v[alt + 201].u, (f.textur[0] + f.textur[1]) / 2);
    }
}

TEST(Daempfer, Zielsection) {
    using Sections = std::vector<std::pair<std::uint32_t, std::string>>;
    struct Fall {
        const char* name;
        std::size_t dreiecke;  // the frame's first triangles kept
        Sections sections;
        const char* ziel;
    };
    const auto rahmen = kit::da_gewehrrahmen();
    const Fall faelle[] = {
        {"der Lauf in der zweiten", 32, {{14, "K"}, {18, "L"}}, "L"},
        // The barrel's triangles again behind it: ten in each, the first wins.
        {"Gleichstand", 50, {{14, "K"}, {18, "L"}, {18, "M"}}, "L"},
        // Without the barrel: the last of the largest.
        {"ohne Lauf, gleich gross", 14, {{7, "K"}, {7, "L"}}, "L"},
        {"ohne Lauf, die groessere", 14, {{8, "K"}, {6, "L"}}, "K"},
        {"eine ohne Lauf", 14, {{14, "K"}}, "K"},
        // Triangles beyond the sections belong to none.
        {"Lauf hinter den Sections", 32, {{10, "K"}, {4, "L"}}, "K"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto teil = rahmen;
        teil.indizes.resize(std::min<std::size_t>(f.dreiecke, 32) * 3);
        if (f.dreiecke > 32) {
            teil.indizes.insert(teil.indizes.end(), rahmen.indizes.begin() + 3 * 14, rahmen.indizes.end());
        }
        teil.sections = f.sections;
        const auto b = daempfer::anbauen(teil);
        ASSERT_TRUE(b.has_value()) << b.error();
        EXPECT_EQ(b->material, f.ziel);
        EXPECT_EQ(teil.sections.back(), (std::pair<std::uint32_t, std::string>{192, f.ziel}));
    }
}

TEST(Daempfer, AblehnungenLassenDasTeil) {
    struct Fall {
        const char* name;
        std::function<void(dagent::Teil&)> aendern;
        std::string fehler;
    };
    const float unendlich = std::numeric_limits<float>::infinity();
    const Fall faelle[] = {
        {"ohne Section", [](dagent::Teil& t) { t.sections.clear(); }, "Schalldaempfer: das Teil hat keine Section"},
        {"65335 Vertices", [](dagent::Teil& t) { t.vertices.resize(65535 - 201 + 1, t.vertices[0]); },
         "Schalldaempfer: 65335 Vertices und 202 neue passen nicht in 16-Bit-Indizes (hoechstens 65536)"},
        {"ohne Koerper",
         [](dagent::Teil& t) {
             for (std::size_t i = 0; i < 8; ++i) t.vertices[i].position = {t.vertices[i].position[0], 0, 5};
         },
         "Schalldaempfer: kein Vertex weiter als 2.42 von der Laufachse (y 0.5 z 5.5), also kein Anfang"},
        {"ohne Vertices", [](dagent::Teil& t) { t.vertices.clear(); },
         "Schalldaempfer: kein Vertex weiter als 2.42 von der Laufachse (y 0 z 0), also kein Anfang"},
        {"Spitze unendlich", [&](dagent::Teil& t) { t.vertices[16].position[1] = unendlich; },
         "Schalldaempfer: Laufachse (y inf z 5.5), x 30.35..32.08 oder Texturbereich nicht endlich"},
        {"Textur unendlich", [&](dagent::Teil& t) { t.vertices[12].u = unendlich; },
         "Schalldaempfer: Laufachse (y 0.5 z 5.5), x 20.35..32.08 oder Texturbereich nicht endlich"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto teil = kit::da_gewehrrahmen();
        f.aendern(teil);
        const auto vorher = teil;
        const auto b = daempfer::anbauen(teil);
        ASSERT_FALSE(b.has_value());
        EXPECT_EQ(b.error(), f.fehler);
        EXPECT_EQ(teil, vorher);
    }

    // One vertex fewer fits: the last new index is 65535.
    auto teil = kit::da_gewehrrahmen();
    teil.vertices.resize(65535 - 201, teil.vertices[0]);
    ASSERT_TRUE(daempfer::anbauen(teil).has_value());
    EXPECT_EQ(teil.vertices.size(), 65536u);
    EXPECT_EQ(*std::max_element(teil.indizes.begin(), teil.indizes.end()), 65535);  // the front centre
}

// A digest over every bit of the fitted frame: each build computes the same.
TEST(Daempfer, JedeBauartRechnetGleich) {
    auto teil = kit::da_gewehrrahmen();
    ASSERT_TRUE(daempfer::anbauen(teil).has_value());
    std::uint32_t pruefsumme = 2166136261u;
    const auto nimm = [&](std::uint32_t wort) { pruefsumme = (pruefsumme ^ wort) * 16777619u; };
    for (const auto& v : teil.vertices) {
        for (float c : {v.position[0], v.position[1], v.position[2], v.u, v.v}) nimm(std::bit_cast<std::uint32_t>(c));
        for (std::uint32_t wort : {v.tangente, v.binormale, v.normale}) nimm(wort);
    }
    for (auto i : teil.indizes) nimm(i);
    EXPECT_EQ(pruefsumme, 2376191868u);
}

TEST(Daempfer, BerichtAlsZeile) {
    const daempfer::Bericht b{.material = "FN2000_SAM_Frame",
                              .achse_y = 0.0042f,
                              .achse_z = 5.5f,
                              .muendung_x = 18,
                              .x_von = 12.5f,
                              .x_bis = 18.25f,
                              .radius = 0.8f,
                              .vertices_neu = 98,
                              .dreiecke_neu = 192,
                              .rest_ueberstand = 0.1f,
                              .u_min = 0.25f,
                              .eingezogen = 17,
                              .groesster_zug = 0.25f,
                              .stehengeblieben = 3};
    EXPECT_EQ(b.anzeige(),
              "Schalldaempfer: x 12.50..18.25, r 0.80 um y 0.00 z 5.50, 24 Seiten, +98 Vertices / +192 Dreiecke auf "
              "FN2000_SAM_Frame; 17 Punkte eingezogen (hoechstens 0.25), 3 stehengeblieben");
}

}  // namespace

}  // namespace daempfer_test
