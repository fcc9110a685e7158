// The bevel of static meshes: its analysis (weld points, patches, sharp
// edges, corners) and what it builds (insets, strips, caps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometrie/geometrie.hpp"
#include "kit/koerper.hpp"
#include "kit/mesh.hpp"

namespace geometrie_fase_test {

namespace {

using geometrie::Fasenanalyse;
using geometrie::Fasenzahlen;
using geometrie::Kasten;
using staticmesh::StaticMesh;
using staticmesh::Vektor;
using staticmesh::Vertex;

constexpr float kBreite = 0.045f;
constexpr float kKnick = 18.0f;
constexpr std::uint32_t kKeiner = Fasenanalyse::kKeiner;
// 0.5 - 0.045 as the bevel computes it: the offset o = b * 0.045 / |ds x b|
// comes out one step above 0.045, so the inset lands one step below 0.455f.
constexpr float kInnen = 0x1.d1eb84p-2f;

StaticMesh mesh(const kit::MeshBau& bau) {
    return StaticMesh::lese(kit::static_mesh(bau)).value();
}

// Loose triangles; the analysis needs no tail.
StaticMesh lose(const std::vector<Vektor>& punkte, std::vector<std::uint16_t> indizes) {
    StaticMesh m;
    for (const auto& p : punkte) m.vertices.push_back(kit::ecke(p[0], p[1], p[2]));
    m.indizes = std::move(indizes);
    return m;
}

Fasenanalyse analyse(const StaticMesh& m, std::vector<Kasten> tabu = {}) {
    auto a = geometrie::fase_analysieren(m, kKnick, tabu);
    EXPECT_TRUE(a.has_value()) << a.error().debug();
    return a.value_or(Fasenanalyse{});
}

std::size_t gehalten(const Fasenanalyse& a) {
    return std::count(a.gehalten.begin(), a.gehalten.end(), true);
}

std::uint32_t fnv(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t h = 2166136261u;
    for (auto b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

using Schluessel = std::array<long long, 3>;
Schluessel schluessel(const Vektor& p) {
    return {std::llround(p[0] * 2048.0f), std::llround(p[1] * 2048.0f), std::llround(p[2] * 2048.0f)};
}

// Closed and consistently wound by weld keys: every welded edge is used
// exactly twice, once each way, and no triangle has two corners on one key.
testing::AssertionResult geschlossen(const StaticMesh& m) {
    std::map<std::pair<Schluessel, Schluessel>, int> zuege;
    for (std::size_t t = 0; t + 2 < m.indizes.size(); t += 3) {
        Schluessel k[3];
        for (std::size_t i = 0; i < 3; ++i) k[i] = schluessel(m.vertices[m.indizes[t + i]].position);
        if (k[0] == k[1] || k[1] == k[2] || k[2] == k[0]) {
            return testing::AssertionFailure() << "Dreieck " << t / 3 << " hat zwei Ecken auf einem Schluessel";
        }
        for (std::size_t i = 0; i < 3; ++i) ++zuege[{k[i], k[(i + 1) % 3]}];
    }
    for (const auto& [zug, zahl] : zuege) {
        const auto gegen = zuege.find({zug.second, zug.first});
        if (zahl != 1 || gegen == zuege.end() || gegen->second != 1) {
            return testing::AssertionFailure()
                   << "Kante (" << zug.first[0] << "," << zug.first[1] << "," << zug.first[2] << ") nach ("
                   << zug.second[0] << "," << zug.second[1] << "," << zug.second[2] << ") " << zahl << "-mal";
        }
    }
    return testing::AssertionSuccess();
}

// Old vertices byte for byte, old triangles only re-pointed, indices in
// range, nothing that is not finite.
void bleibt_heil(const StaticMesh& vorher, const StaticMesh& nachher) {
    ASSERT_GE(nachher.vertices.size(), vorher.vertices.size());
    ASSERT_GE(nachher.indizes.size(), vorher.indizes.size());
    EXPECT_EQ(std::memcmp(vorher.vertices.data(), nachher.vertices.data(), vorher.vertices.size() * sizeof(Vertex)), 0);
    for (auto i : nachher.indizes) ASSERT_LT(i, nachher.vertices.size());
    for (const auto& v : nachher.vertices) {
        ASSERT_TRUE(std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]) &&
                    std::isfinite(v.u) && std::isfinite(v.v));
    }
    EXPECT_TRUE(nachher.kollision_pruefen().has_value());
}

// ---------------------------------------------------------------------------
// Arguments.

TEST(FaseMitTabu, UnsinnigesAbgelehntUndDasMeshBleibt) {
    struct Fall {
        const char* name;
        float breite;
        std::uint32_t segmente;
        std::function<void(StaticMesh&)> aendern;
        std::string text;
    };
    const Fall faelle[] = {
        {"zu breit", 2.0f, 2, {}, "Fasenbreite 2 ist unsinnig"},
        {"zu schmal", 0.0005f, 2, {}, "Fasenbreite 0.0005 ist unsinnig"},
        // NaN would otherwise pass both bounds and reach every new vertex.
        {"keine Zahl", std::numeric_limits<float>::quiet_NaN(), 2, {}, "Fasenbreite nan ist unsinnig"},
        {"null Segmente", kBreite, 0, {}, "0 Segmente sind unsinnig"},
        {"sieben Segmente", kBreite, 7, {}, "7 Segmente sind unsinnig"},
        {"Index dahinter", kBreite, 2, [](StaticMesh& m) { m.indizes[4] = 24; },
         "Index 24 verweist hinter Vertexanzahl 24"},
        {"halbes Dreieck", kBreite, 2, [](StaticMesh& m) { m.indizes.push_back(0); },
         "Indexzahl nicht durch 3 teilbar"},
        {"Vertex im Unendlichen", kBreite, 2,
         [](StaticMesh& m) { m.vertices[5].position[1] = std::numeric_limits<float>::infinity(); },
         "Vertex 5 liegt nicht im Endlichen"},
    };
    for (const auto& f : faelle) {
        auto vorher = mesh(kit::kasten());
        if (f.aendern) f.aendern(vorher);
        auto m = vorher;
        const auto r = geometrie::fase_mit_tabu(m, f.breite, f.segmente, kKnick, {});
        ASSERT_FALSE(r.has_value()) << f.name;
        EXPECT_EQ(r.error(), staticmesh::MeshFehler(staticmesh::MeshFehler::Format{f.text})) << f.name;
        EXPECT_EQ(m, vorher) << f.name;
    }
    for (const auto& [breite, segmente] : {std::pair{0.001f, 1u}, {1.0f, 6u}}) {
        auto m = mesh(kit::kasten());
        EXPECT_TRUE(geometrie::fase_mit_tabu(m, breite, segmente, kKnick, {}).has_value()) << breite;
    }
}

// ---------------------------------------------------------------------------
// The analysis.

TEST(FaseAnalysieren, Wuerfel) {
    const auto a = analyse(mesh(kit::kasten()));
    EXPECT_EQ(a.punkte.size(), 8u);
    ASSERT_EQ(a.flaechen.size(), 6u);
    std::set<Vektor> normalen;
    for (const auto& f : a.flaechen) {
        EXPECT_EQ(f.dreiecke.size(), 2u);
        normalen.insert(f.normale);
    }
    EXPECT_EQ(normalen, (std::set<Vektor>{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}));
    ASSERT_EQ(a.kanten.size(), 12u);
    for (const auto& k : a.kanten) {
        EXPECT_EQ(k.anzahl, 2u);
        EXPECT_TRUE(k.scharf);
    }
    ASSERT_EQ(a.ecken.size(), 8u);
    for (std::uint32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(a.ecken[p].punkt, p);
        EXPECT_EQ(a.ecken[p].ring.size(), 3u);
    }
    EXPECT_EQ(gehalten(a), 0u);
}

TEST(FaseAnalysieren, WasGehaltenWird) {
    // Two triangles over the edge (0,0,0)-(1,0,0), the second folded by
    // `grad` degrees about it; far out along y when `weit`.
    const auto knick = [](float grad, float weit) {
        const float w = grad * 0.017453292f;
        return lose({{0, weit, 0}, {1, weit, 0}, {0.5f, weit + 1, 0}, {0.5f, weit - std::cos(w), -std::sin(w)}},
                    {0, 2, 1, 0, 1, 3});
    };
    // Edges 0-1, 0-2, 1-2 carry three triangles above, below and behind.
    const auto drei =
        lose({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, 0, 1}, {0.5f, -0.7f, -0.7f}}, {0, 2, 1, 0, 1, 3, 1, 0, 4});
    struct Fall {
        const char* name;
        StaticMesh m;
        std::size_t flaechen;
        std::size_t scharf;
        std::size_t gehalten;
    };
    const Fall faelle[] = {
        // 2 degrees: dot 0.99939 is not above 0.9995, yet far from the crease.
        {"2 Grad", knick(2, 0), 2, 0, 4},
        {"1 Grad", knick(1, 0), 1, 0, 4},
        // 1 degree far out: the normals agree, the plane offsets do not.
        {"1 Grad weit draussen", knick(1, 1000), 2, 0, 4},
        {"offener Rand", mesh(kit::quadrat()), 1, 0, 4},
        {"drei Flaechen an einer Kante", drei, 3, 0, 5},
    };
    for (const auto& f : faelle) {
        const auto a = analyse(f.m);
        EXPECT_EQ(a.flaechen.size(), f.flaechen) << f.name;
        const auto scharf = std::count_if(a.kanten.begin(), a.kanten.end(), [](const auto& k) { return k.scharf; });
        EXPECT_EQ(static_cast<std::size_t>(scharf), f.scharf) << f.name;
        EXPECT_EQ(gehalten(a), f.gehalten) << f.name;
        EXPECT_TRUE(a.ecken.empty()) << f.name;
    }
    const auto a = analyse(drei);
    const auto k = a.kanten[a.kante(0, 1)];
    EXPECT_EQ(k.anzahl, 3u);
}

TEST(FaseAnalysieren, SchweisstNachSchluesselNichtNachAbstand) {
    // Each pair lies 0.0002 apart; only the first has a rounding boundary
    // of 1/2048 (at 0.000244) between its two.
    const auto m = lose({{0.0001f, 0, 0}, {0.0003f, 0, 0}, {0.0003f, 1, 0}, {0.0005f, 1, 0}, {1, 1, 0}}, {});
    const auto a = analyse(m);
    EXPECT_EQ(a.schweiss_id, (std::vector<std::uint32_t>{0, 1, 2, 2, 3}));
    EXPECT_EQ(a.punkte[2], (Vektor{0.0003f, 1, 0}));  // the first vertex's position
}

TEST(FaseAnalysieren, TabuKastenEtwasWeiter) {
    // The cube's top corners at z = 0.5; a box starting 0.00005 above them
    // still holds them, one 0.0002 above does not.
    const auto m = mesh(kit::kasten());
    EXPECT_EQ(gehalten(analyse(m, {{{-1, -1, 0.50005f}, {1, 1, 1}}})), 4u);
    EXPECT_EQ(gehalten(analyse(m, {{{-1, -1, 0.5002f}, {1, 1, 1}}})), 0u);
    EXPECT_EQ(gehalten(analyse(m, {{{-1, -1, 0.5002f}, {1, 1, 1}}, {{0.4f, 0.4f, -1}, {1, 1, 1}}})), 2u);
}

TEST(FaseAnalysieren, NachschlagenWieWoertlichGelesen) {
    // The start patch and the predecessor come from the point's edge list
    // and the inverse outline; read literally, they scan the whole edge
    // table and the whole outline. Both give the same on every point.
    auto bau = kit::fasenfeld(12, 6);
    const auto a = analyse(mesh(bau), {{{-1, 6, -1}, {7, 20, 2}}});
    std::size_t geprueft = 0;
    for (std::uint32_t p = 0; p < a.punkte.size(); ++p) {
        std::uint32_t start = kKeiner;
        for (const auto& k : a.kanten) {
            if ((k.a == p || k.b == p) && k.anzahl == 2) {
                start = k.flaeche[0];
                break;
            }
        }
        EXPECT_EQ(a.startflaeche(p), start) << p;
    }
    for (std::uint32_t f = 0; f < a.flaechen.size(); ++f) {
        for (std::uint32_t j = a.karte_start[f]; j < a.karte_start[f + 1]; ++j) {
            const std::uint32_t p = a.karten[j].punkt;
            std::uint32_t vor = kKeiner;
            for (std::uint32_t i = a.umriss_start[f]; i < a.umriss_start[f + 1]; ++i) {
                if (a.umrisse[i].wert == p) {
                    vor = a.umrisse[i].punkt;
                    break;
                }
            }
            EXPECT_EQ(a.vorgaenger(f, p), vor) << f << " " << p;
            geprueft += vor != kKeiner;
        }
    }
    EXPECT_EQ(geprueft, a.umrisse.size());
}

// ---------------------------------------------------------------------------
// The construction.

TEST(FaseMitTabu, Wuerfel) {
    const auto vorher = mesh(kit::kasten());
    auto m = vorher;
    const auto z = geometrie::fase_mit_tabu(m, kBreite, 2, kKnick, {});
    ASSERT_TRUE(z.has_value()) << z.error().debug();
    EXPECT_EQ(*z, (Fasenzahlen{6, 12, 8, 24, 104, 12, 108, 0}));
    bleibt_heil(vorher, m);
    EXPECT_TRUE(geschlossen(m));

    // 24 insets first: on a face plane, 0.045 in from both edges (0.0636
    // along the diagonal), their UVs moved along, their normals the face's.
    std::set<Vektor> insets;
    for (std::size_t i = 24; i < 48; ++i) {
        const auto& v = m.vertices[i];
        std::size_t auf_flaeche = 0;
        Vektor normale{0, 0, 0};
        for (std::size_t k = 0; k < 3; ++k) {
            const float c = std::fabs(v.position[k]);
            if (c == 0.5f) {
                ++auf_flaeche;
                normale[k] = v.position[k] * 2;
            } else {
                EXPECT_EQ(c, kInnen) << i;
            }
        }
        EXPECT_EQ(auf_flaeche, 1u) << i;
        EXPECT_EQ(v.normale, staticmesh::packe(normale)) << i;
        for (float uv : {v.u, v.v}) EXPECT_NEAR(std::min(uv, 1 - uv), 0.045f, 1e-6f) << i;
        insets.insert(v.position);
    }
    EXPECT_EQ(insets.size(), 24u);
    // The old triangles now use only the insets.
    for (std::size_t i = 0; i < 36; ++i) EXPECT_TRUE(m.indizes[i] >= 24 && m.indizes[i] < 48) << i;

    // Then strips: 24 copies of the insets and 24 inner curve vertices,
    // 0.25 pA + 0.5 C + 0.25 pB between two insets at a corner C.
    std::size_t kopien = 0;
    for (std::size_t i = 48; i < 96; ++i) {
        const auto& p = m.vertices[i].position;
        if (insets.count(p)) {
            ++kopien;
            continue;
        }
        std::array<float, 3> betrag = {std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])};
        std::sort(betrag.begin(), betrag.end());
        EXPECT_NEAR(betrag[0], 0.5f * kInnen + 0.25f, 1e-6f) << i;
        EXPECT_NEAR(betrag[1], 0.25f * kInnen + 0.375f, 1e-6f) << i;
        EXPECT_NEAR(betrag[2], 0.25f * kInnen + 0.375f, 1e-6f) << i;
    }
    EXPECT_EQ(kopien, 24u);
    // Then the 8 cap centres, on the corners' diagonals.
    for (std::size_t i = 96; i < 104; ++i) {
        const auto& p = m.vertices[i].position;
        EXPECT_NEAR(std::fabs(p[0]), std::fabs(p[1]), 1e-6f) << i;
        EXPECT_NEAR(std::fabs(p[0]), std::fabs(p[2]), 1e-6f) << i;
        EXPECT_LT(std::fabs(p[0]), 0.5f) << i;
    }
    // The same bytes on every build.
    EXPECT_EQ(fnv(m.schreibe()), 3382637907u);
}

TEST(FaseMitTabu, SegmenteUndGehalteneEnden) {
    struct Fall {
        const char* name;
        std::uint32_t segmente;
        std::vector<Kasten> tabu;
        Fasenzahlen zahlen;
    };
    const Fall faelle[] = {
        // Cross-sections of two vertices: one row of two triangles per
        // strip, a fan over 3 outline vertices per cap.
        {"1 Segment", 1, {}, {6, 12, 8, 24, 80, 12, 60, 0}},
        {"6 Segmente", 6, {}, {6, 12, 8, 24, 24 + 24 + 24 + 5 * 24 + 8, 12, 12 + 12 * 12 + 8 * 18, 0}},
        // The top corners held: the top keeps its vertices, the four top
        // edges get single-vertex cross-sections at both ends and add no
        // triangle, yet count as strips; their copies stay appended.
        {"Deckel tabu", 2, {{{-1, -1, 0.50005f}, {1, 1, 1}}}, {6, 12, 4, 24, 24 + 12 + 24 + 12 + 4, 12, 60, 4}},
        {"alles tabu", 2, {{{-1, -1, -1}, {1, 1, 1}}}, {6, 12, 0, 24, 48, 12, 12, 8}},
    };
    for (const auto& f : faelle) {
        const auto vorher = mesh(kit::kasten());
        auto m = vorher;
        const auto z = geometrie::fase_mit_tabu(m, kBreite, f.segmente, kKnick, f.tabu);
        ASSERT_TRUE(z.has_value()) << f.name << z.error().debug();
        EXPECT_EQ(*z, f.zahlen) << f.name;
        bleibt_heil(vorher, m);
        EXPECT_TRUE(geschlossen(m)) << f.name;
    }
}

TEST(FaseMitTabu, DuenneFlaecheNimmtHoechstens045IhrerKante) {
    // 1 x 1 x 0.05: the side faces' corners may move only 0.45 * 0.05
    // along the bisector, so the insets from top and bottom never cross.
    const auto vorher = mesh(kit::kasten({0, 0, 0}, {0.5f, 0.5f, 0.025f}));
    auto m = vorher;
    ASSERT_TRUE(geometrie::fase_mit_tabu(m, kBreite, 2, kKnick, {}).has_value());
    bleibt_heil(vorher, m);
    EXPECT_TRUE(geschlossen(m));
    std::size_t seitlich = 0;
    for (std::size_t i = 24; i < 48; ++i) {
        const auto& p = m.vertices[i].position;
        if (std::fabs(p[2]) == 0.025f) continue;  // on the top or bottom face
        ++seitlich;
        const float weg = std::fabs(p[2]) - 0.025f;
        EXPECT_LT(std::fabs(p[2]), 0.025f) << i;
        // Along the bisector of a right angle: as far along z as along the
        // face's long edge, 0.0225 in all.
        EXPECT_NEAR(std::sqrt(2 * weg * weg), 0.0225f, 1e-6f) << i;
    }
    EXPECT_EQ(seitlich, 16u);
}

TEST(FaseMitTabu, GeraderEckpunktOhneInset) {
    // A top face A M B C D whose outline runs straight through M; below it
    // four faces meet at M: the front-left wall, a wedge in the plane
    // x = 1, and the front-right wall leaning out by 45 degrees.
    //
    //   D ------- C      (y = 2, z = 1)
    //   |         |
    //   A -- M -- B      (y = 0, z = 1)
    const Vektor a{0, 0, 1}, m{1, 0, 1}, b{2, 0, 1}, c{2, 2, 1}, d{0, 2, 1};
    const Vektor a0{0, 0, 0}, m0{1, 0, 0}, m1{1, -1, 0}, b1{2, -1, 0};
    const auto vorher = lose({a, m, b, c, d, a, m, m0, a0, m, m0, m1, m, b, b1, m1},
                             {4, 1, 0, 4, 2, 1, 4, 3, 2, 8, 6, 7, 8, 5, 6, 9, 11, 10, 15, 13, 14, 15, 12, 13});
    const auto an = analyse(vorher);
    ASSERT_EQ(an.ecken.size(), 1u);
    EXPECT_EQ(an.ecken[0].punkt, an.schweiss_id[1]);
    EXPECT_EQ(an.ecken[0].ring.size(), 4u);

    auto neu = vorher;
    neu.restblock = kit::restblock(kit::quadrat());
    neu.section_hinweis = 1;
    auto alt = neu;
    const auto z = geometrie::fase_mit_tabu(neu, kBreite, 2, kKnick, {});
    ASSERT_TRUE(z.has_value()) << z.error().debug();
    bleibt_heil(alt, neu);
    // Only the three walls got an inset at M; the top keeps vertex 1 there.
    EXPECT_EQ(neu.indizes[1], 1);
    EXPECT_EQ(neu.indizes[5], 1);
    const auto insets = z->vertices_nachher - z->vertices_vorher;
    EXPECT_GE(insets, 3u);
    std::size_t an_m = 0;
    for (std::size_t i = 16; i < neu.vertices.size(); ++i) an_m += neu.vertices[i].position == m;
    // The strips along A-M and M-B end on copies of the top's own vertex.
    EXPECT_EQ(an_m, 1u);
}

TEST(FaseMitTabu, FelderBleibenGeschlossen) {
    // A field of boxes and a comb whose top outline is all corners, free
    // and with a taboo box over a part of both.
    const std::vector<Kasten> teil = {{{-1, -1, -1}, {3.5f, 30, 2}}};
    struct Fall {
        const char* name;
        kit::MeshBau bau;
        std::vector<Kasten> tabu;
        std::uint32_t gehalten;
        std::uint32_t pruefsumme;
    };
    const Fall faelle[] = {
        {"Kastenfeld", kit::kastenfeld(10), {}, 0, 2878915642u},
        {"Feld und Kamm", kit::fasenfeld(10, 6), {}, 0, 1925505011u},
        // 4 boxes and the comb's first 8 points on both faces.
        {"Feld und Kamm mit Tabu", kit::fasenfeld(10, 6), teil, 32 + 16, 4232232842u},
    };
    for (const auto& f : faelle) {
        const auto vorher = mesh(f.bau);
        auto m = vorher;
        const auto z = geometrie::fase_mit_tabu(m, kBreite, 2, kKnick, f.tabu);
        ASSERT_TRUE(z.has_value()) << f.name << z.error().debug();
        EXPECT_EQ(z->gehalten, f.gehalten) << f.name;
        EXPECT_EQ(z->kappen + z->gehalten, analyse(vorher).punkte.size()) << f.name;
        bleibt_heil(vorher, m);
        EXPECT_TRUE(geschlossen(m)) << f.name;
        EXPECT_EQ(fnv(m.schreibe()), f.pruefsumme) << f.name;
    }
}

TEST(FaseMitTabu, GelofteteKoerperOhneHoernerUndOhneNullnormalen) {
    // Lofted onto a box, beside it: their vertices carry no normals yet.
    struct Fall {
        const char* name;
        geometrie::Ringe ringe;
        Fasenzahlen zahlen;
        std::uint32_t pruefsumme;
    };
    const Fall faelle[] = {
        // A groove of the pistol slide: its outer face 0.26 x 1.3, 0.1 deep
        // and shrunk to 0.55 inwards. Top and bottom meet the outer face at
        // 19 degrees, and there the narrow side faces have corners of 22
        // degrees, whose insets are cut to 0.45 of their 0.31 long slanted
        // edge and lie far out: at the outer face's four corners a cap's
        // fan from its outline's mean folds into the groove.
        {"Rille",
         geometrie::keil({-7.0555553f, -1.2315f, 4.23f}, {0.13f, 0.05f, 0.65f}, 1, 0.55f),
         {12, 24, 16, 32, 32 + 2 * 80, 24, 24 + 24 * 4 + 16 * 6, 0},
         237942428u},
        // The rifle grip's fin: its middle ring bends the walls by less than
        // the crease angle, so its four points stay where the loft put them,
        // on their lofted vertices; the eight vertical strips end on them in
        // single-vertex cross-sections.
        {"Finne",
         {{{-1.15f, -0.11f, -0.65f}, {-0.75f, -0.11f, -0.65f}, {-0.75f, 0.11f, -0.65f}, {-1.15f, 0.11f, -0.65f}},
          {{-1.35f, -0.1f, -1.45f}, {-1.0f, -0.1f, -1.45f}, {-1.0f, 0.1f, -1.45f}, {-1.35f, 0.1f, -1.45f}},
          {{-1.6f, -0.08f, -2.05f}, {-1.38f, -0.08f, -2.05f}, {-1.38f, 0.08f, -2.05f}, {-1.6f, 0.08f, -2.05f}}},
         {16, 28, 16, 36, 212, 32, 224, 4},
         2955347751u},
    };
    for (const auto& f : faelle) {
        auto vorher = mesh(kit::kasten());
        ASSERT_TRUE(geometrie::anbau(vorher, f.ringe).has_value()) << f.name;
        auto m = vorher;
        const auto z = geometrie::fase_mit_tabu(m, kBreite, 2, kKnick, {});
        ASSERT_TRUE(z.has_value()) << f.name << z.error().debug();
        EXPECT_EQ(*z, f.zahlen) << f.name;
        EXPECT_TRUE(geschlossen(m)) << f.name;
        EXPECT_EQ(kit::beleuchtungsfehler(m, 24), "") << f.name;
        EXPECT_EQ(fnv(m.schreibe()), f.pruefsumme) << f.name;  // the same bytes on every build
    }
}

TEST(FaseMitTabu, UeberDieIndexgrenzeAbgelehnt) {
    auto bau = kit::kasten();
    bau.vertices.resize(65535, bau.vertices[0]);
    const auto vorher = mesh(bau);
    auto m = vorher;
    const auto r = geometrie::fase_mit_tabu(m, kBreite, 2, kKnick, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), staticmesh::MeshFehler(staticmesh::MeshFehler::Format{
                             "65615 Vertices — das u16-Indexformat traegt maximal 65535"}));
    EXPECT_EQ(m, vorher);
}

}  // namespace

}  // namespace geometrie_fase_test
