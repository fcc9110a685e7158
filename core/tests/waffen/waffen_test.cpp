// The tube and hoop roundings, side counts and taboo boxes on the kit's
// shipped-like weapon meshes, and the detail geometry.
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
#include <tuple>
#include <vector>

#include "basis/vektor.hpp"
#include "basis/zahl.hpp"
#include "kit/waffenmeshes.hpp"
#include "waffen/waffen.hpp"

namespace waffen_test {

namespace {

using staticmesh::StaticMesh;
using staticmesh::Vektor;

// One of the two tubes: its mesh, its rounding and where it lies.
struct Rohrfall {
    const char* name;
    StaticMesh (*mesh)();
    staticmesh::Ergebnis<waffen::Umbauzahlen> (*runden)(StaticMesh&, std::uint32_t);
    float cy, cz, x_a, x_b;
    std::uint32_t rohrdreiecke;
};

StaticMesh pistole() { return kit::als_mesh(kit::pistolenrahmen()); }
StaticMesh muendung() { return kit::als_mesh(kit::gewehrrahmen()); }

const Rohrfall kPistole{"Pistole", pistole, waffen::runde_pistole, 0.0042f, 4.5661f, 14.658f, 28.796f, 20};
const Rohrfall kMuendung{"Muendung", muendung, waffen::runde_muendung_schonend, 0.0f, 5.415f, 20.039f, 31.828f, 18};

// The text of a Format error; another error shows as its debug form.
std::string fehlertext(const staticmesh::Ergebnis<waffen::Umbauzahlen>& r) {
    if (r) return {};
    const auto* format = std::get_if<staticmesh::MeshFehler::Format>(&r.error().art);
    return format ? format->text : r.error().debug();
}

// Indices in range, positions and texture coordinates finite.
void heil(const StaticMesh& m) {
    for (auto i : m.indizes) ASSERT_LT(i, m.vertices.size());
    for (const auto& v : m.vertices) {
        for (float c : {v.position[0], v.position[1], v.position[2], v.u, v.v}) ASSERT_TRUE(std::isfinite(c));
    }
}

// The triangles that changed or came since `alt`.
std::vector<std::size_t> neue_dreiecke(const StaticMesh& alt, const StaticMesh& m) {
    std::vector<std::size_t> aus;
    for (std::size_t d = 0; d < m.indizes.size() / 3; ++d) {
        if (d >= alt.indizes.size() / 3 ||
            !std::equal(m.indizes.begin() + 3 * d, m.indizes.begin() + 3 * d + 3, alt.indizes.begin() + 3 * d)) {
            aus.push_back(d);
        }
    }
    return aus;
}

// A triangle's face normal (P2 - P0) x (P1 - P0) and its centre.
struct Flaeche {
    Vektor normale;
    Vektor mitte;
};
Flaeche flaeche(const StaticMesh& m, std::size_t d) {
    const auto& p0 = m.vertices[m.indizes[3 * d]].position;
    const auto& p1 = m.vertices[m.indizes[3 * d + 1]].position;
    const auto& p2 = m.vertices[m.indizes[3 * d + 2]].position;
    return {vektor::kreuz(vektor::minus(p2, p0), vektor::minus(p1, p0)),
            vektor::durch(vektor::plus(vektor::plus(p0, p1), p2), 3)};
}

// How often each directed edge of the triangles is walked, its ends keyed by
// round(c * 2048).
using Schluessel = std::array<std::int64_t, 3>;
using Kanten = std::map<std::pair<Schluessel, Schluessel>, int>;
Kanten kanten(const StaticMesh& m, const std::vector<std::size_t>& dreiecke) {
    const auto schluessel = [&](std::uint16_t i) {
        Schluessel s;
        for (int a = 0; a < 3; ++a) s[a] = zahl::gerundet<std::int64_t>(m.vertices[i].position[a] * 2048);
        return s;
    };
    Kanten aus;
    for (auto d : dreiecke) {
        for (int k = 0; k < 3; ++k)
            ++aus[{schluessel(m.indizes[3 * d + k]), schluessel(m.indizes[3 * d + (k + 1) % 3])}];
    }
    return aus;
}

TEST(Rohrrundung, SeitenzahlVorDemMesh) {
    for (std::uint32_t n : {0u, 6u, 15u, 102u}) {
        StaticMesh leer;
        EXPECT_EQ(fehlertext(waffen::runde_pistole(leer, n)),
                  std::to_string(n) + " Seiten: muss ein Vielfaches von 6 zwischen 12 und 96 sein");
        EXPECT_EQ(fehlertext(waffen::runde_muendung_schonend(leer, n)),
                  std::to_string(n) +
                      " Seiten: beim schonenden Umbau muss die Seitenzahl ein Vielfaches von 6 zwischen 12 und 96 sein");
    }
}

// Growth: the pistol gains 4n - 24 vertices and triangles, the muzzle 3n - 18.
TEST(Rohrrundung, Wachstum) {
    struct Fall {
        const Rohrfall* rohr;
        std::uint32_t n;
        std::uint32_t dazu;
    };
    const Fall faelle[] = {{&kPistole, 12, 24}, {&kPistole, 36, 120}, {&kPistole, 96, 360},
                           {&kMuendung, 12, 18}, {&kMuendung, 36, 90}, {&kMuendung, 96, 270}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.rohr->name << " " << f.n);
        auto m = f.rohr->mesh();
        const auto v = static_cast<std::uint32_t>(m.vertices.size());
        const auto d = static_cast<std::uint32_t>(m.indizes.size() / 3);
        const auto r = f.rohr->runden(m, f.n);
        ASSERT_TRUE(r.has_value()) << r.error().anzeige();
        EXPECT_EQ(*r, (waffen::Umbauzahlen{v, v + f.dazu, d, d + f.dazu, 6, f.n}));
    }
}

// After a rounding to 12 sides: old vertices keep index and data, the first
// new triangles sit in the shipped tube triangles' places, every new wall
// triangle faces away from the axis and every cap along x, nothing is NaN,
// the pistol's tube is closed, and a second rounding is refused.
TEST(Rohrrundung, NachDerRundung) {
    for (const auto* rohr : {&kPistole, &kMuendung}) {
        SCOPED_TRACE(rohr->name);
        const auto alt = rohr->mesh();
        auto m = alt;
        ASSERT_TRUE(rohr->runden(m, 12).has_value());

        ASSERT_GE(m.vertices.size(), alt.vertices.size());
        EXPECT_TRUE(std::equal(alt.vertices.begin(), alt.vertices.end(), m.vertices.begin()));
        heil(m);

        // The triangles that changed or came: the tube's.
        const auto rohrdreiecke = neue_dreiecke(alt, m);
        EXPECT_EQ(rohrdreiecke.size(), m.indizes.size() / 3 - alt.indizes.size() / 3 + rohr->rohrdreiecke);
        for (auto d : rohrdreiecke) {
            const auto [n, mitte] = flaeche(m, d);
            const auto& p0 = m.vertices[m.indizes[3 * d]].position;
            if (n[1] == 0 && n[2] == 0) {
                EXPECT_GT(n[0] * (p0[0] == rohr->x_a ? -1.0f : 1.0f), 0) << "Deckel " << d;
            } else {
                EXPECT_GT(n[1] * (mitte[1] - rohr->cy) + n[2] * (mitte[2] - rohr->cz), 0) << "Wand " << d;
            }
        }
        if (rohr == &kPistole) {
            const auto k = kanten(m, rohrdreiecke);
            for (const auto& [kante, anzahl] : k) {
                EXPECT_EQ(anzahl, 1);
                EXPECT_EQ(k.count({kante.second, kante.first}), 1u);
            }
        }
    }

    auto m = pistole();
    ASSERT_TRUE(waffen::runde_pistole(m, 12).has_value());
    EXPECT_FALSE(waffen::pistole_ist_original(m));
    EXPECT_EQ(waffen::seiten_am_ring_um(m, 28.796f, 0.0042f, 4.5661f, 1.5909f), 12u);
    const auto vorher = m;
    EXPECT_EQ(fehlertext(waffen::runde_pistole(m, 36)),
              "Pistolendaempfer sieht nicht aus wie erwartet (Wand A 13, Wand B 13, Deckel A 12, Deckel B 12)");
    EXPECT_EQ(m, vorher);

    auto g = muendung();
    ASSERT_TRUE(waffen::runde_muendung_schonend(g, 12).has_value());
    EXPECT_FALSE(waffen::muendung_ist_original(g));
    EXPECT_EQ(waffen::seiten_am_ring(g, 31.828f), 12u);
    EXPECT_EQ(fehlertext(waffen::runde_muendung_schonend(g, 12)),
              "Muendung sieht nicht aus wie erwartet (Ring A 13, Ring B 13, Deckel 12)");
}

// Rounded to 12 sides (k = 2), the new corners take the odd slots j at
// theta = 180 - 30 j degrees: the pistol appends six each to wall A, wall B,
// cap A and cap B, the muzzle six each to wall A, wall B and its cap. A wall
// corner has u = u0 + du j / 12 and its ring's wall v; a cap corner the
// point at phi = theta + 90 on the cap's disc in the texture.
TEST(Rohrrundung, NeueEckenAufKreisUndScheibe) {
    struct Fall {
        const char* name;
        const Rohrfall* rohr;
        std::size_t neu;  // among the appended vertices
        Vektor position;
        float u, v;
    };
    const Fall faelle[] = {
        // theta 150: (0.0042 - 1.5909 * 0.8660254, 4.5661 + 1.5909 / 2); u = 0.651855 + 0.347655 / 12.
        {"Pistole, Wand A, j = 1", &kPistole, 0, {14.658f, -1.3735598f, 5.36155f}, 0.68082625f, 0.99951f},
        // theta -150; u = 0.651855 + 11 * 0.347655 / 12.
        {"Pistole, Wand B, j = 11", &kPistole, 11, {28.796f, -1.3735598f, 3.77065f}, 0.97053875f, 0.5f},
        // phi 240: (0.573893 - 0.085405 / 2, 0.734049 - 0.085405 * 0.8660254).
        {"Pistole, Deckel A, j = 1", &kPistole, 12, {14.658f, -1.3735598f, 5.36155f}, 0.5311905f, 0.6600861f},
        // theta -90, phi 0: (0.573893 + 0.085405, 0.734049).
        {"Pistole, Deckel A, j = 9", &kPistole, 16, {14.658f, 0.0042f, 2.9752f}, 0.659298f, 0.734049f},
        // theta 30, phi 120: (0.573893 - 0.085405 / 2, 0.734049 + 0.085405 * 0.8660254).
        {"Pistole, Deckel B, j = 5", &kPistole, 20, {28.796f, 1.3819598f, 5.36155f}, 0.5311905f, 0.8080119f},
        // theta -30: (1.918 * 0.8660254, 5.415 - 1.918 / 2); u = 0.166015 + 7 * 0.17627001 / 12.
        {"Muendung, Wand B, j = 7", &kMuendung, 9, {31.828f, 1.6610367f, 4.456f}, 0.26883917f, 0.847655f},
        // theta 150, phi 240: (0.03467 - 0.02895 / 2, 0.623045 - 0.02895 * 0.8660254).
        {"Muendung, Deckel, j = 1", &kMuendung, 12, {31.828f, -1.6610367f, 6.374f}, 0.020195f, 0.5979736f},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto m = f.rohr->mesh();
        const auto alt = m.vertices.size();
        ASSERT_TRUE(f.rohr->runden(m, 12).has_value());
        const auto& v = m.vertices[alt + f.neu];
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(v.position[a], f.position[a], 1e-5f) << a;
        EXPECT_NEAR(v.u, f.u, 1e-6f);
        EXPECT_NEAR(v.v, f.v, 1e-6f);
    }
}

// Every refusal leaves the mesh as it was.
TEST(Rohrrundung, Ablehnungen) {
    struct Fall {
        const Rohrfall* rohr;
        const char* name;
        std::function<void(StaticMesh&)> aendern;
        std::string fehler;
    };
    // The pistol's wall vertices at x, by rising u: slot 0 first.
    const auto wand = [](StaticMesh& m, float x) {
        std::vector<staticmesh::Vertex*> aus;
        for (auto& v : m.vertices) {
            if (v.position[0] == x && (v.v == 0.5f || v.v > 0.99f)) aus.push_back(&v);
        }
        std::sort(aus.begin(), aus.end(), [](const auto* a, const auto* b) { return a->u < b->u; });
        return aus;
    };
    const Fall faelle[] = {
        {&kPistole, "Wand A zu kurz",
         [&](StaticMesh& m) { wand(m, 14.658f)[0]->position[0] = 14.7f; },
         "Pistolendaempfer sieht nicht aus wie erwartet (Wand A 6, Wand B 7, Deckel A 6, Deckel B 6)"},
        // Slots 1 and 2 swap their u: sorted by u, slot 1 holds the vertex at 60 degrees.
        {&kPistole, "u falsch herum",
         [&](StaticMesh& m) {
             const auto w = wand(m, 28.796f);
             std::swap(w[1]->u, w[2]->u);
         },
         "Wand B: Platz 1 sitzt bei 60.0 statt 120.0 Grad -- der Ring ist falsch sortiert"},
        // The kit stores slot 0 of wall A as vertex 9.
        {&kPistole, "u nicht endlich",
         [&](StaticMesh& m) { wand(m, 14.658f)[0]->u = std::numeric_limits<float>::quiet_NaN(); },
         "Wand A: Vertex 9 hat kein endliches u"},
        {&kPistole, "Rahmen an der Wand",
         [](StaticMesh& m) { m.indizes[0] = 9; },
         "Dreieck 0 mischt Daempfer und Rahmen"},
        {&kPistole, "ein Rohrdreieck weniger",
         [](StaticMesh& m) { m.indizes.erase(m.indizes.begin() + 18, m.indizes.begin() + 21); },
         "19 Daempferdreiecke statt 20"},
        {&kMuendung, "ohne Spitze",
         [](StaticMesh& m) {
             for (auto& v : m.vertices) {
                 if (v.position[0] == 32.076f) v.position[0] = 33;
             }
         },
         "Spitze fehlt"},
        {&kMuendung, "Deckel zu kurz", [&](StaticMesh& m) { m.vertices.back().position[0] = 31.828f; },
         "Muendung sieht nicht aus wie erwartet (Ring A 7, Ring B 7, Deckel 7)"},
        {&kMuendung, "Rahmen am Ring", [](StaticMesh& m) { m.indizes.back() = 10; },
         "Dreieck 29 mischt Rohr und uebrigen Rahmen"},
        {&kMuendung, "ein Rohrdreieck weniger",
         [](StaticMesh& m) { m.indizes.erase(m.indizes.begin() + 18, m.indizes.begin() + 21); },
         "17 Rohrdreiecke statt 18"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto m = f.rohr->mesh();
        f.aendern(m);
        const auto vorher = m.schreibe();  // bytes, as NaN is unequal to itself
        EXPECT_EQ(fehlertext(f.rohr->runden(m, 12)), f.fehler);
        EXPECT_EQ(m.schreibe(), vorher);
    }
}

// Every bit of the mesh's vertices and indices into an FNV-1a digest.
void einrechnen(std::uint32_t& pruefsumme, const StaticMesh& m) {
    const auto nimm = [&](std::uint32_t wort) { pruefsumme = (pruefsumme ^ wort) * 16777619u; };
    for (const auto& v : m.vertices) {
        for (float c : {v.position[0], v.position[1], v.position[2], v.u, v.v}) nimm(std::bit_cast<std::uint32_t>(c));
        for (std::uint32_t wort : {v.tangente, v.binormale, v.normale}) nimm(wort);
    }
    for (auto i : m.indizes) nimm(i);
}

// A digest over every bit of the rounded meshes: each build computes the same.
TEST(Rohrrundung, JedeBauartRechnetGleich) {
    std::uint32_t pruefsumme = 2166136261u;
    for (const auto* rohr : {&kPistole, &kMuendung}) {
        auto m = rohr->mesh();
        ASSERT_TRUE(rohr->runden(m, 36).has_value());
        einrechnen(pruefsumme, m);
    }
    EXPECT_EQ(pruefsumme, 214602764u);
}

TEST(Seiten, ZaehlenJeViertelgrad) {
    const auto p = pistole();
    const auto g = muendung();
    EXPECT_EQ(waffen::seiten_am_ring(g, 20.039f), 6u);  // seven vertices, one seam twin
    EXPECT_EQ(waffen::seiten_am_ring(g, 31.828f), 6u);  // wall and cap vertices share angles
    EXPECT_EQ(waffen::pistole_seiten(p), 6u);
    EXPECT_TRUE(waffen::pistole_ist_original(p));
    EXPECT_TRUE(waffen::muendung_ist_original(g));
    EXPECT_FALSE(waffen::pistole_ist_original(g));
    EXPECT_FALSE(waffen::muendung_ist_original(p));

    // A vertex with a NaN position has no angle and counts nowhere.
    auto kaputt = g;
    kaputt.vertices.push_back(kit::ecke(20.039f, std::numeric_limits<float>::quiet_NaN(), 7));
    EXPECT_EQ(waffen::seiten_am_ring(kaputt, 20.039f), 6u);
    kaputt.vertices.push_back(kit::ecke(20.039f, 0.0042f + 1.5909f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(waffen::seiten_am_ring_um(kaputt, 20.039f, 0.0042f, 5.415f, 1.918f), 6u);
    // Angles closer than a quarter degree count once.
    kaputt.vertices.push_back(kit::ecke(20.039f, -1.918f, 5.415f + 0.004f));
    EXPECT_EQ(waffen::seiten_am_ring(kaputt, 20.039f), 6u);
    kaputt.vertices.push_back(kit::ecke(20.039f, -1.918f, 5.415f - 0.02f));
    EXPECT_EQ(waffen::seiten_am_ring(kaputt, 20.039f), 7u);
}

TEST(Seiten, Grad) {
    EXPECT_EQ(waffen::grad(kit::ecke(0, 0, 6.415f)), 90.0f);
    EXPECT_EQ(waffen::grad(kit::ecke(0, -1, 5.415f)), 180.0f);
    EXPECT_EQ(waffen::grad_um(kit::ecke(0, 1, 1), 0, 0), 45.0f);
}

// Words with byte 3 set, so its keeping shows.
std::array<std::uint32_t, 3> woerter(Vektor t, Vektor b, Vektor n) {
    return {staticmesh::packe(t) | 0x7F000000u, staticmesh::packe(b) | 0x7F000000u, staticmesh::packe(n) | 0x7F000000u};
}

TEST(BasisMisch, DrehtUmX) {
    const auto a = woerter({0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    const auto b = woerter({0, 1, 0}, {0, 0, -1}, {0.6f, 0.8f, 0});
    EXPECT_EQ(waffen::basis_misch(a, b, 0), a);
    const auto ende = waffen::basis_misch(a, b, 1);
    for (int w = 0; w < 3; ++w) EXPECT_EQ(ende[w], (b[w] & 0x00FFFFFFu) | 0x7F000000u) << w;
    // Half-way between +z and +y: 45 degrees, still of length 1.
    const auto halb = waffen::basis_misch(a, b, 0.5f);
    EXPECT_EQ(halb[0], staticmesh::packe({0, 0.70710677f, 0.70710677f}) | 0x7F000000u);

    // 170 and -170 degrees from +z towards +y: half-way is 180 (-z), not 0.
    const float w170 = 170.0f * 0.017453292f;
    const auto c = woerter({0, vektor::sinus(w170), vektor::kosinus(w170)}, {0, 0, 1}, {0, 0, 1});
    const auto d = woerter({0, -vektor::sinus(w170), vektor::kosinus(w170)}, {0, 0, 1}, {0, 0, 1});
    EXPECT_EQ(waffen::basis_misch(c, d, 0.5f)[0], staticmesh::packe({0, 0, -1}) | 0x7F000000u);
}

// Details on a unit square: the counts come from 12 triangles a box or wedge
// and 60 a 16-sided collar ring.
TEST(Details, DreieckeJeBauteil) {
    using Fn = std::function<staticmesh::Ergebnis<std::uint32_t>(StaticMesh&)>;
    const std::vector<std::tuple<const char*, Fn, std::uint32_t>> faelle = {
        {"Pistolenrahmen v2", waffen::pistole_rahmen_v2, 144},
        {"Schlitten v2", waffen::pistole_schlitten_v2, 420},
        {"Gewehrrahmen, 18 Rippen", [](StaticMesh& m) { return waffen::gewehr_frame_details(m, 18); }, 276},
        {"Griff", waffen::gewehr_grip_details, 44},
        {"Gewehrrahmen, 0 Rippen", [](StaticMesh& m) { return waffen::gewehr_frame_details(m, 0); }, 60},
        {"Gewehrrahmen, 40 Rippen", [](StaticMesh& m) { return waffen::gewehr_frame_details(m, 40); }, 540},
        {"Schlitten, 0 Rillen", [](StaticMesh& m) { return waffen::pistole_schlitten_details_mit(m, 0, false); }, 24},
        {"Schlitten, 0 Rillen, Block", [](StaticMesh& m) { return waffen::pistole_schlitten_details_mit(m, 0, true); },
         36},
        {"Schlitten, 24 Rillen", [](StaticMesh& m) { return waffen::pistole_schlitten_details_mit(m, 24, false); },
         600},
    };
    std::uint32_t pruefsumme = 2166136261u;
    for (const auto& [name, bauen, dreiecke] : faelle) {
        SCOPED_TRACE(name);
        auto m = kit::als_mesh(kit::quadrat());
        const auto alt = m.indizes.size() / 3;
        const auto r = bauen(m);
        ASSERT_TRUE(r.has_value()) << r.error().debug();
        EXPECT_EQ(*r, dreiecke);
        EXPECT_EQ(m.indizes.size() / 3, alt + dreiecke);
        for (auto i : m.indizes) ASSERT_LT(i, m.vertices.size());
        for (const auto& v : m.vertices) {
            for (float c : v.position) {
                ASSERT_TRUE(std::isfinite(c));
                pruefsumme = (pruefsumme ^ std::bit_cast<std::uint32_t>(c)) * 16777619u;
            }
        }
    }
    EXPECT_EQ(pruefsumme, 3389811309u);  // every build places the details alike
}

// The bounds of one ring of a loft's rings, and how many points it has.
struct Ringkasten {
    std::size_t punkte;
    Vektor min, max;
};
using Ringkaesten = std::vector<Ringkasten>;

// A box (factor 1) or a wedge along axis k about centre c with half
// extents h: its first ring in the plane c[k] - h[k], its second in
// c[k] + h[k], shrunk towards the box axis by the factor across k.
void klotz(Ringkaesten& aus, Vektor c, Vektor h, std::size_t k, float faktor = 1) {
    Ringkasten vorn{4, vektor::minus(c, h), vektor::plus(c, h)};
    Ringkasten hinten{4, c, c};
    for (std::size_t a = 0; a < 3; ++a) hinten.min[a] = c[a] - h[a] * faktor, hinten.max[a] = c[a] + h[a] * faktor;
    vorn.max[k] = vorn.min[k];
    hinten.min[k] = hinten.max[k] = c[k] + h[k];
    aus.insert(aus.end(), {vorn, hinten});
}
// The same wedge at -y, then at +y.
void paar(Ringkaesten& aus, Vektor c, Vektor h, std::size_t k, float faktor) {
    klotz(aus, {c[0], -c[1], c[2]}, h, k, faktor);
    klotz(aus, c, h, k, faktor);
}
// A 16-sided tube ring around an axis along x.
void rohrring(Ringkaesten& aus, float x0, float x1, float cy, float cz, float r) {
    for (float x : {x0, x1}) aus.push_back({16, {x, cy - r, cz - r}, {x, cy + r, cz + r}});
}

// The details where their tables put them: every ring of every loft, in the
// order lofted, spans the bounds its centre, half extents and factor give.
TEST(Details, AnIhrenPlaetzen) {
    constexpr std::size_t kY = 1, kZ = 2;
    Ringkaesten rahmen;
    paar(rahmen, {2.15f, 1.2385f, 1.7f}, {1.25f, 0.057f, 0.25f}, kY, 0.75f);
    rohrring(rahmen, 14.358f, 15.378f, 0.0042f, 4.5661f, 1.7308999f);
    paar(rahmen, {-0.55f, 1.25f, -0.35f}, {0.28f, 0.09f, 0.28f}, kY, 0.7f);
    klotz(rahmen, {1.95f, 0.0f, -0.75f}, {0.16f, 0.09f, 0.55f}, kZ, 0.85f);
    paar(rahmen, {0.9f, 1.243f, 1.05f}, {0.35f, 0.068f, 0.16f}, kY, 0.8f);

    // Nine grooves of pitch 3.5 / 9, their half width capped at 0.13.
    Ringkaesten schlitten;
    for (int i = 0; i < 9; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * (3.5f / 9.0f) - 7.25f;
        paar(schlitten, {x, 1.2315f, 4.23f}, {0.13f, 0.05f, 0.65f}, kY, 0.55f);
    }
    for (float y : {-0.245f, 0.245f}) klotz(schlitten, {-5.25f, y, 6.0200005f}, {0.6999998f, 0.115f, 0.31999993f}, kZ);
    klotz(schlitten, {13.25f, 0.0f, 5.9f}, {0.3000002f, 0.1f, 0.44000006f}, kZ, 0.7f);
    for (int i = 0; i < 6; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * 0.33333334f + 9.0f;
        paar(schlitten, {x, 1.072f, 4.35f}, {0.11f, 0.046f, 0.55f}, kY, 0.55f);
    }
    for (float x : {2.64f, 6.61f}) klotz(schlitten, {x, 0.575f, 5.51f}, {0.06f, 0.075f, 0.2099998f}, kZ, 0.8f);

    // 18 ribs of pitch 20.31 / 18, their half width capped at 0.3.
    Ringkaesten gewehr;
    for (int i = 0; i < 18; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * (20.31f / 18.0f) - 6.11f;
        klotz(gewehr, {x, 0.0f, 9.365f}, {0.3f, 0.67f, 0.125f}, kZ, 0.8f);
    }
    rohrring(gewehr, 19.739f, 20.889f, 0.0f, 5.415f, 2.068f);

    // The fin's three rings as drawn, then the side plates.
    Ringkaesten griff{{4, {-1.15f, -0.11f, -0.65f}, {-0.75f, 0.11f, -0.65f}},
                      {4, {-1.35f, -0.1f, -1.45f}, {-1.0f, 0.1f, -1.45f}},
                      {4, {-1.6f, -0.08f, -2.05f}, {-1.38f, 0.08f, -2.05f}}};
    paar(griff, {-2.15f, 1.366f, -0.85f}, {0.3f, 0.054f, 0.3f}, kY, 0.7f);

    using Fn = std::function<staticmesh::Ergebnis<std::uint32_t>(StaticMesh&)>;
    const std::vector<std::tuple<const char*, Fn, const Ringkaesten*>> faelle = {
        {"Pistolenrahmen v2", waffen::pistole_rahmen_v2, &rahmen},
        {"Schlitten v2", waffen::pistole_schlitten_v2, &schlitten},
        {"Gewehrrahmen, 18 Rippen", [](StaticMesh& m) { return waffen::gewehr_frame_details(m, 18); }, &gewehr},
        {"Griff", waffen::gewehr_grip_details, &griff},
    };
    for (const auto& [name, bauen, ringe] : faelle) {
        SCOPED_TRACE(name);
        auto m = kit::als_mesh(kit::quadrat());
        std::size_t i = m.vertices.size();
        ASSERT_TRUE(bauen(m).has_value());
        for (std::size_t r = 0; r < ringe->size(); ++r) {
            const auto& soll = (*ringe)[r];
            ASSERT_LE(i + soll.punkte, m.vertices.size()) << "ring " << r;
            Vektor lo = m.vertices[i].position, hi = lo;
            for (std::size_t p = i; p < i + soll.punkte; ++p) {
                for (std::size_t a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], m.vertices[p].position[a]);
                    hi[a] = std::max(hi[a], m.vertices[p].position[a]);
                }
            }
            for (std::size_t a = 0; a < 3; ++a) {
                EXPECT_NEAR(lo[a], soll.min[a], 1e-5f) << "ring " << r << " axis " << a;
                EXPECT_NEAR(hi[a], soll.max[a], 1e-5f) << "ring " << r << " axis " << a;
            }
            i += soll.punkte;
        }
        EXPECT_EQ(i, m.vertices.size());
    }
}

TEST(Details, RippenbreiteUndAblehnungen) {
    // The first rib spans 2 w in x: 0.42 * 20.31 / 40 with 40 ribs, the cap
    // 0.3 with 18.
    for (const auto& [rippen, breite] : {std::pair{40u, 0.42f * (20.31f / 40.0f)}, std::pair{18u, 0.3f}}) {
        auto m = kit::als_mesh(kit::quadrat());
        const auto alt = m.vertices.size();
        ASSERT_TRUE(waffen::gewehr_frame_details(m, rippen).has_value());
        float von = m.vertices[alt].position[0];
        float bis = von;
        for (std::size_t i = alt; i < alt + 8; ++i) {
            von = std::min(von, m.vertices[i].position[0]);
            bis = std::max(bis, m.vertices[i].position[0]);
        }
        EXPECT_NEAR(bis - von, 2 * breite, 1e-5f) << rippen;
    }

    auto m = kit::als_mesh(kit::quadrat());
    const auto vorher = m;
    EXPECT_EQ(waffen::pistole_schlitten_details_mit(m, 25, true).error(),
              staticmesh::MeshFehler(staticmesh::MeshFehler::Format{"25 Rillen sind unsinnig"}));
    EXPECT_EQ(waffen::gewehr_frame_details(m, 41).error(),
              staticmesh::MeshFehler(staticmesh::MeshFehler::Format{"41 Rippen sind unsinnig"}));
    EXPECT_EQ(m, vorher);
}

TEST(FasenTabu, NurDieGenanntenMeshes) {
    using K = geometrie::Kasten;
    const K schiene{{-8.2f, -1.35f, 3.375f}, {15.0f, 1.35f, 3.425f}};
    const K halter{{7.5f, -1.15f, -3.0f}, {12.6f, 1.15f, 1.1f}};
    const std::vector<std::pair<const char*, std::vector<K>>> faelle = {
        {"FN57_SAM_Slide", {schiene}},
        {"FN57_SAM_Frame", {schiene, halter}},
        {"FN57_SAM_OCPMK2", {halter}},
        {"FN2000_SAM_Scope_MK2", {K{{-13.0f, -3.3f, -2.0f}, {15.3f, 3.3f, -1.8f}}}},
        {"FN57_SAM_Mag", {}},
        {"FN2000_SAM_Frame", {}},
        {"FN2000_SAM_Grip", {}},
        {"FN2000_SAM_Stock", {}},
        {"FN57_SAM_Slide2", {}},  // starts with a listed name
        {"FN57_SAM_Slid", {}},
    };
    for (const auto& [name, kaesten] : faelle) EXPECT_EQ(waffen::fasen_tabu(name), kaesten) << name;
}

// ---------------------------------------------------------------------------
// The sight hoop.

StaticMesh visier() { return kit::als_mesh(kit::reflexvisier()); }

std::uint32_t anzahl(std::size_t n) { return static_cast<std::uint32_t>(n); }

TEST(Bogen, CatmullRomDurchDieStuetzen) {
    const waffen::Bogen b{{{0, 4.5f}, {90, 5.0f}, {180, 4.5f}}, 2.0f, 0.5f, 3.0f};
    EXPECT_EQ(b.punkt(0.5f), (Vektor{5.0f, 0.5f + 2.0f * vektor::kosinus(90 * 0.017453292f), 5.0f}));
    EXPECT_EQ(b.punkt(0)[0], 4.5f);
    EXPECT_EQ(b.punkt(1)[0], 4.5f);
    EXPECT_EQ(b.punkt(0), (Vektor{4.5f, 2.5f, 3.0f}));
    // A quarter of the way from 0 to 90 degrees, the end continued straight
    // (p0 = 4): 0.5 (9 + 1 / 4 + 1 / 16 - 1 / 64).
    EXPECT_EQ(b.punkt(0.125f)[0], 4.6484375f);
    // Supports sharing an angle give the first one's x, no NaN.
    const waffen::Bogen zwei{{{10, 5.0f}, {10, 6.0f}}, 1.0f, 0, 0};
    EXPECT_EQ(zwei.punkt(0.5f)[0], 5.0f);
}

// 8, 48 (the pipeline's default) and 64 segments: 8n + 8 new vertices, 8n
// new triangles of which 32 take the shipped hoop's places.
TEST(Buegel, Wachstum) {
    for (std::uint32_t n : {8u, 48u, 64u}) {
        auto m = visier();
        const auto v = anzahl(m.vertices.size());
        const auto d = anzahl(m.indizes.size() / 3);
        const auto r = waffen::runde_buegel(m, n);
        ASSERT_TRUE(r.has_value()) << r.error().debug();
        EXPECT_EQ(*r, (waffen::Umbauzahlen{v, v + 8 * n + 8, d, d + 8 * n - 32, 4, n})) << n;
    }
}

// After the rounding: old vertices keep index and data but the feet (and the
// body vertex on one), which now sit on new hoop vertices; the triangles that
// changed are the hoop's; the new hoop is a band closed but at its two ends,
// every triangle facing out of the hoop's cross-section; nothing is NaN (the
// outer face's seam twins share the angle where its arcs start); and a
// second rounding is refused.
TEST(Buegel, NachDerRundung) {
    for (std::uint32_t n : {8u, 64u}) {
        SCOPED_TRACE(n);
        const auto alt = visier();
        auto m = alt;
        ASSERT_TRUE(waffen::runde_buegel(m, n).has_value());
        heil(m);

        const auto an_neuem = [&](const Vektor& p) {
            return std::any_of(m.vertices.begin() + static_cast<std::ptrdiff_t>(alt.vertices.size()), m.vertices.end(),
                               [&](const auto& v) { return v.position == p; });
        };
        std::size_t bewegt = 0;
        for (std::size_t i = 0; i < alt.vertices.size(); ++i) {
            auto vorher = alt.vertices[i];
            const auto& jetzt = m.vertices[i];
            if (vorher.position == jetzt.position) {
                EXPECT_EQ(jetzt, vorher) << i;
                continue;
            }
            ++bewegt;
            EXPECT_LE(vorher.position[2], 2.18f) << i;
            EXPECT_TRUE(an_neuem(jetzt.position)) << i;
            vorher.position = jetzt.position;
            EXPECT_EQ(jetzt, vorher) << i;
        }
        // Four feet at each end, each on two faces, the outer face's two seam
        // twins and the body vertex.
        EXPECT_EQ(bewegt, 2u * 4 * 2 + 2 + 1);

        const auto buegel = neue_dreiecke(alt, m);
        EXPECT_EQ(buegel.size(), 8u * n);
        for (auto d : buegel) {
            const auto [normale, mitte] = flaeche(m, d);
            // The middle of the kit's cross-section at that angle.
            const float a = vektor::arkustangens2(mitte[2] - 1.9f, mitte[1]);
            const Vektor kern{5.35f + 0.025f * vektor::sinus(a), vektor::kosinus(a), 1.9f + vektor::sinus(a)};
            EXPECT_GT(vektor::punkt(normale, vektor::minus(mitte, kern)), 0) << d;
        }
        const auto k = kanten(m, buegel);
        std::size_t offen = 0;
        for (const auto& [kante, anzahl] : k) {
            EXPECT_EQ(anzahl, 1);
            if (k.count({kante.second, kante.first}) == 0) ++offen;
        }
        EXPECT_EQ(offen, 8u);  // the four edges of the cross-section at either end
    }

    auto m = visier();
    ASSERT_TRUE(waffen::runde_buegel(m, 8).has_value());
    const auto vorher = m;
    EXPECT_EQ(fehlertext(waffen::runde_buegel(m, 8)), "Buegel hat 64 statt 32 Dreiecke -- Modell nicht wie erwartet");
    EXPECT_EQ(m, vorher);
}

// With its feet on the circles the hoop's arcs end where its feet stand,
// nearer than 1e-5, so no foot moves, nor the body vertex on one. Each
// edge's supports lie one step apart from foot to foot; with 8 segments
// the new vertex s of a ring sits at s half steps, and its texture v,
// interpolated between the face's samples a step apart at v 0.125 j, is
// s / 16. The front face builds the third and fourth ring: its outer edge
// at u 0.25, then its inner one at u 0.375.
TEST(Buegel, AufDenKreisenBleibenDieFuesseUndVLaeuftMit) {
    const auto alt = kit::als_mesh(kit::reflexvisier(0));
    auto m = alt;
    ASSERT_TRUE(waffen::runde_buegel(m, 8).has_value());
    EXPECT_TRUE(std::equal(alt.vertices.begin(), alt.vertices.end(), m.vertices.begin()));
    for (const auto& [ring, u] : {std::pair{2u, 0.25f}, std::pair{3u, 0.375f}}) {
        for (std::uint32_t s = 0; s <= 8; ++s) {
            const auto& v = m.vertices[alt.vertices.size() + 9 * ring + s];
            EXPECT_EQ(v.u, u) << ring << " " << s;
            EXPECT_NEAR(v.v, static_cast<float>(s) / 16.0f, 1e-5f) << ring << " " << s;
        }
    }
}

// A vertex half-way in x between the front and the rear vertices at its
// angle is a rear one. The outer face's rear vertex at the top (vertex 13,
// the first there in index order) moved to x 5.375, half-way between the
// rear 4.75 and the front 6.0, gives the rear outer arc its x there: with 8
// segments the middle of both rings along that arc (the outer face's first,
// the rear face's second) lies at the top, while the front outer arc keeps
// 6.0.
TEST(Buegel, HalbwegsInXIstHinten) {
    auto m = visier();
    ASSERT_EQ(m.vertices[13].position[0], 4.75f);
    ASSERT_EQ(m.vertices[14].position[0], 6.0f);
    ASSERT_NEAR(m.vertices[13].position[2], 3.0f, 1e-6f);
    m.vertices[13].position[0] = 5.375f;
    const auto alt = m.vertices.size();
    ASSERT_TRUE(waffen::runde_buegel(m, 8).has_value());
    EXPECT_NEAR(m.vertices[alt + 4].position[0], 5.375f, 1e-4f);
    EXPECT_NEAR(m.vertices[alt + 9 * 7 + 4].position[0], 5.375f, 1e-4f);
    EXPECT_NEAR(m.vertices[alt + 9 + 4].position[0], 6.0f, 1e-4f);
}

// Every refusal leaves the mesh as it was.
TEST(Buegel, Ablehnungen) {
    // The kit stores half the box (6 triangles), then the faces' eight
    // triangles each: outer, front, inner, rear.
    const auto flanke = [](int f) { return 6u + 8u * static_cast<std::uint32_t>(f); };
    const auto wenden = [](StaticMesh& m, std::uint32_t d) { std::swap(m.indizes[3 * d + 1], m.indizes[3 * d + 2]); };
    // The inner vertices of a face (by its quarter of u) where `wo` says,
    // pushed out to radius 1.08 about the hoop centre; a foot keeps its height.
    const auto nach_aussen = [](StaticMesh& m, int f, auto wo) {
        for (auto& v : m.vertices) {
            auto& p = v.position;
            const float dz = p[2] - 1.9f;
            const float r = std::sqrt(p[1] * p[1] + dz * dz);
            if (p[2] < 2.13f || r > 1.0f || v.u < 0.25f * f || v.u >= 0.25f * (f + 1) || !wo(p)) continue;
            if (p[2] <= 2.18f) {
                p[1] = std::copysign(std::sqrt(1.08f * 1.08f - dz * dz), p[1]);
            } else {
                p = {p[0], p[1] * 1.08f / r, 1.9f + dz * 1.08f / r};
            }
        }
    };
    // The inner edges bared to their feet as in "innere Kante mitten nach
    // aussen", then the inner face's own feet at +y turned up along their
    // circle: the rear one (39) by 0.45 degree, the front one (38) by
    // `grad`. The front face's foot there (21) comes first in index order,
    // so 38 is dropped as a support within half a degree of it; 39 is the
    // first rear support there and drops the rear face's foot. Seen from the
    // centre the rounding measures, about 0.08 above the one turned about,
    // the turns come out 2 % larger.
    const auto neben_den_fuessen = [&](float grad) {
        return [&, grad](StaticMesh& m) {
            for (int f = 1; f < 4; ++f) nach_aussen(m, f, [](const Vektor& p) { return p[2] > 2.2f; });
            const auto drehen = [](Vektor& p, float g) {
                const float c = vektor::kosinus(g * 0.017453292f);
                const float s = vektor::sinus(g * 0.017453292f);
                const float dz = p[2] - 1.9f;
                p = {p[0], p[1] * c - dz * s, 1.9f + p[1] * s + dz * c};
            };
            drehen(m.vertices[38].position, grad);
            drehen(m.vertices[39].position, 0.45f);
        };
    };
    struct Fall {
        const char* name;
        std::uint32_t n;
        std::function<void(StaticMesh&)> aendern;
        std::string fehler;
    };
    const Fall faelle[] = {
        {"Stuetze 0.4 Grad neben der vorigen", 8, neben_den_fuessen(0.4f), "Kante VornInnen hat nur 2 Stuetzstellen"},
        {"Stuetze 0.55 Grad neben der vorigen", 8, neben_den_fuessen(0.55f),
         "Kante HintenInnen hat nur 2 Stuetzstellen"},
        {"7 Segmente", 7, [](StaticMesh& m) { m = StaticMesh(); }, "7 Segmente: der Buegel braucht zwischen 8 und 160"},
        {"161 Segmente", 161, [](StaticMesh& m) { m = StaticMesh(); },
         "161 Segmente: der Buegel braucht zwischen 8 und 160"},
        {"ein Dreieck weniger", 8,
         [](StaticMesh& m) { m.indizes.erase(m.indizes.begin() + 18, m.indizes.begin() + 21); },
         "Buegel hat 31 statt 32 Dreiecke -- Modell nicht wie erwartet"},
        // Vertex 12 is the outer face's front vertex at the end of its first segment.
        {"Koerper oben am Buegel", 8,
         [](StaticMesh& m) {
             m.indizes.insert(m.indizes.end(), {12, 0, 1});
         },
         "Vertex 12 haengt am Buegel und an Dreieck 53"},
        {"nicht endlich", 8, [](StaticMesh& m) { m.vertices[12].position[1] = std::numeric_limits<float>::infinity(); },
         "Vertex 12 des Buegels liegt nicht im Endlichen"},
        {"innere Flanke umgedreht", 8,
         [&](StaticMesh& m) {
             for (std::uint32_t d = flanke(2); d < flanke(3); ++d) wenden(m, d);
         },
         "Flanke Innen ist leer"},
        {"innere Kante mitten nach aussen", 8,
         [&](StaticMesh& m) {
             for (int f = 1; f < 4; ++f) nach_aussen(m, f, [](const Vektor& p) { return p[2] > 2.2f; });
         },
         "Kante VornInnen hat nur 2 Stuetzstellen"},
        {"Vorderflanke ganz aussen", 8, [&](StaticMesh& m) { nach_aussen(m, 1, [](const Vektor&) { return true; }); },
         "Flanke Vorn liefert 1 Kanten statt 2"},
        // One front triangle keeps its way, with one inner corner; the others
        // now look backwards.
        {"eine Vorderflanke", 8,
         [&](StaticMesh& m) {
             for (std::uint32_t d = flanke(1) + 1; d < flanke(2); ++d) wenden(m, d);
         },
         "Flanke Vorn hat an Kante VornInnen nur 1 Vertex"},
        {"u nicht endlich", 8, [](StaticMesh& m) { m.vertices[12].u = std::numeric_limits<float>::quiet_NaN(); },
         "Buegel ergibt Vertex 60 nicht im Endlichen"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto m = visier();
        f.aendern(m);
        const auto vorher = m.schreibe();
        EXPECT_EQ(fehlertext(waffen::runde_buegel(m, f.n)), f.fehler);
        EXPECT_EQ(m.schreibe(), vorher);
    }
}

// A hoop flat at one height (all of it feet) has no curve to fit: the
// centre search walks off a step a round, and only its bound ends it.
TEST(Buegel, FlacherBuegelEndet) {
    auto m = visier();
    for (auto& v : m.vertices) {
        if (v.position[2] >= 2.13f) v.position[2] = 2.15f;
    }
    const auto vorher = m;
    EXPECT_EQ(fehlertext(waffen::runde_buegel(m, 8)), "Flanke Vorn ist leer");
    EXPECT_EQ(m, vorher);
}

// A digest over every bit of the rounded hoops: each build computes the same.
TEST(Buegel, JedeBauartRechnetGleich) {
    std::uint32_t pruefsumme = 2166136261u;
    for (std::uint32_t n : {8u, 64u}) {
        auto m = visier();
        ASSERT_TRUE(waffen::runde_buegel(m, n).has_value());
        einrechnen(pruefsumme, m);
    }
    EXPECT_EQ(pruefsumme, 1756698482u);
}

}  // namespace

}  // namespace waffen_test
