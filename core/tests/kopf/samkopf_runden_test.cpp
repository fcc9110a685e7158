#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "geometrie/figur.hpp"
#include "kit/kopf.hpp"
#include "kit/netz.hpp"
#include "kit/umgebung.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_runden_test {

namespace {

using vektor::V3;

skelett::RenderVertex satz(std::array<std::uint8_t, 4> knochen, std::array<std::uint8_t, 4> gewichte) {
    skelett::RenderVertex v{};
    v.knochen = knochen;
    v.gewichte = gewichte;
    return v;
}

skelett::RenderVertex an(const V3& p) {
    skelett::RenderVertex v{};
    v.position = p;
    return v;
}

std::uint32_t gepackt(const V3& n) {
    skelett::RenderVertex v{};
    v.normale = 0x7F000000u;
    v.setze_normale_welt(n);
    return v.normale;
}

TEST(KnochenMischen, Faelle) {
    struct Fall {
        const char* name;
        skelett::RenderVertex a, b;
        std::array<std::uint8_t, 4> knochen, gewichte;
    };
    const Fall faelle[] = {
        // (7, 383) and (3, 127), S = 510: 63 = 255·127/510 rounded down.
        {"gemeinsamer Knochen", satz({7, 0, 0, 0}, {255, 0, 0, 0}), satz({7, 3, 0, 0}, {128, 127, 0, 0}), {7, 3, 0, 0},
         {192, 63, 0, 0}},
        {"ohne Gewicht bleibt a", satz({1, 2, 3, 4}, {0, 0, 0, 0}), satz({5, 6, 7, 8}, {0, 0, 0, 0}), {1, 2, 3, 4},
         {0, 0, 0, 0}},
        // Equal weights: the lower bone first.
        {"Gleichstand", satz({9, 2, 5, 0}, {100, 100, 55, 0}), satz({0, 0, 0, 0}, {0, 0, 0, 0}), {2, 9, 5, 0},
         {100, 100, 55, 0}},
        // Five bones: (5, 200) (1, 155) (2, 80) (3, 50) kept, (4, 25) dropped,
        // S = 485: 81, 42, 26 and 255 - 149 = 106.
        {"vier von fuenf", satz({1, 2, 3, 4}, {100, 80, 50, 25}), satz({5, 1, 0, 0}, {200, 55, 0, 0}), {5, 1, 2, 3},
         {106, 81, 42, 26}},
    };
    for (const auto& f : faelle) {
        const auto m = samkopf::knochen_mischen(f.a, f.b);
        EXPECT_EQ(m.knochen, f.knochen) << f.name;
        EXPECT_EQ(m.gewichte, f.gewichte) << f.name;
    }
}

TEST(NormaleAus, EntpacktUndNormiert) {
    EXPECT_EQ(samkopf::normale_aus(0x00808080u), (V3{0, 0, 1}));  // no direction
    for (const V3& n : {V3{1, 0, 0}, V3{0, -1, 0}, V3{0.6f, 0, -0.8f}}) {
        const V3 m = samkopf::normale_aus(gepackt(n));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i], n[i], 0.01f);
        EXPECT_NEAR(vektor::laenge(m), 1.0f, 1e-6f);
    }
}

// A flat square of two faces, refined once everywhere: new corners between
// old ones. Its records come from the kit, one per corner.
samkopf::Umbau quadrat_umbau() {
    kit::NetzBau bau;
    const auto a = bau.punkt({0, 0, 0}), b = bau.punkt({2, 0, 0}), c = bau.punkt({2, 2, 0}), d = bau.punkt({0, 2, 0});
    bau.viereck(a, b, c, d);
    samkopf::Umbau u;
    u.netz = bau.netz;
    u.quellen = bau.quelle;
    u.mass = {2, 4, 6, 8};
    return u;
}

TEST(Gefaehrten, KantenmassKnochenUndRahmen) {
    for (const bool mischen : {true, false}) {
        samkopf::Umbau u = quadrat_umbau();
        u.quellen[0].normale = gepackt({1, 0, 0});
        u.quellen[1].normale = gepackt({0, 1, 0});
        const std::size_t alt = u.quellen.size();
        const auto alte_quellen = u.quellen;
        auto v = brille::verfeinere_zone_mit_normalen(u.netz, 179.0f, brille::uv_mittel, std::nullopt, {});
        u.netz = std::move(v.netz);
        // A value set before stays; the others are the mean of the parents.
        const std::uint32_t gesetzt = u.netz.ecken[alt + 1].punkt;
        u.mass.resize(gesetzt + 1, 0.0f);
        u.mass[gesetzt] = 9;
        samkopf::gefaehrten_nachziehen(u, v.eltern, alt, mischen);

        ASSERT_EQ(u.quellen.size(), u.netz.ecken.size());
        ASSERT_EQ(u.mass.size(), u.netz.punkte.size());
        EXPECT_TRUE(std::equal(alte_quellen.begin(), alte_quellen.end(), u.quellen.begin()));
        for (std::size_t c = alt; c < u.netz.ecken.size(); ++c) {
            const auto [a, b] = v.eltern[c];
            const auto& q = u.quellen[c];
            const std::uint32_t p = u.netz.ecken[c].punkt;
            EXPECT_EQ(q.position, u.netz.punkte[p]);
            EXPECT_EQ(q.u, 0);
            EXPECT_EQ(q.v, 0);
            EXPECT_EQ(std::accumulate(q.gewichte.begin(), q.gewichte.end(), 0), 255);
            const float erwartet = p == gesetzt ? 9.0f : (u.mass[u.netz.ecken[a].punkt] + u.mass[u.netz.ecken[b].punkt]) / 2;
            EXPECT_EQ(u.mass[p], erwartet) << c;
            if (!mischen) {
                EXPECT_EQ(q.normale, alte_quellen[a].normale);
                EXPECT_EQ(q.tangente, alte_quellen[a].tangente);
            }
            EXPECT_EQ(q.normale >> 24, alte_quellen[a].normale >> 24);
        }
        // Corner 4 sits between corners 0 and 1 (the first edge): +x and +y
        // blend to their bisector.
        ASSERT_EQ(v.eltern[alt], (std::array<std::uint32_t, 2>{0, 1}));
        if (mischen) {
            const V3 n = samkopf::normale_aus(u.quellen[alt].normale);
            EXPECT_NEAR(n[0], 0.7071f, 0.01f);
            EXPECT_NEAR(n[1], 0.7071f, 0.01f);
            EXPECT_NEAR(n[2], 0.0f, 0.01f);
        }
    }
    // Points 2 and 4 between corners with values 2 and 4: 3.
    samkopf::Umbau u = quadrat_umbau();
    auto v = brille::verfeinere_zone_mit_normalen(u.netz, 179.0f, brille::uv_mittel, std::nullopt, {});
    u.netz = std::move(v.netz);
    samkopf::gefaehrten_nachziehen(u, v.eltern, 4, true);
    EXPECT_EQ(u.mass[4], 3.0f);
}

TEST(Schieflage, FlaecheGegenGespeicherteNormalen) {
    // Twice the area 4 (sqrt 2): normals along the face's give 0, one corner
    // lying in the plane gives 90 degrees, a sliver gives 0.
    kit::NetzBau bau;
    const auto a = bau.punkt({0, 0, 0}), b = bau.punkt({2, 0, 0}), c = bau.punkt({0, 2, 0});
    bau.flaeche(a, b, c);
    const auto d = bau.punkt({4, 0, 0});
    bau.flaeche(a, b, d);
    auto q = bau.quelle;
    for (auto& r : q) r.normale = gepackt({0, 0, -1});
    EXPECT_EQ(samkopf::schieflage(bau.netz, q, 0), 0.0f);
    q[2].normale = gepackt({1, 0, 0});
    EXPECT_FLOAT_EQ(samkopf::schieflage(bau.netz, q, 0), 2.0f * 90.0f);
    EXPECT_EQ(samkopf::schieflage(bau.netz, q, 1), 0.0f);
    // A corner without its record does not count.
    q.resize(2);
    EXPECT_EQ(samkopf::schieflage(bau.netz, q, 0), 0.0f);
}

// ---- The rounds on small meshes ----

samkopf::Umbau umbau_aus(const kit::NetzBau& bau) {
    samkopf::Umbau u;
    u.netz = bau.netz;
    u.quellen = bau.quelle;
    u.mass = samkopf::kantenmass(u.netz);
    return u;
}

// The whole refinement: the uniform rounds, then those under the budget.
samkopf::Ergebnis<void> verfeinern(samkopf::Umbau& u, samkopf::Optikformen& optik, std::uint32_t runden,
                                   std::uint8_t modus, std::uint32_t budget) {
    if (auto r = samkopf::gleichmaessig_verfeinern(u, optik, runden); !r) return r;
    return samkopf::am_budget_verfeinern(u, optik, modus, budget);
}

// The most triangles on one point edge: 2 for a closed manifold.
std::size_t meiste_an_einer_kante(const brille::Netz& n) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> kanten;
    std::size_t meiste = 0;
    for (const auto& d : n.dreiecke) {
        for (int k = 0; k < 3; ++k) {
            const auto a = n.ecken[d.ecken[k]].punkt, b = n.ecken[d.ecken[(k + 1) % 3]].punkt;
            meiste = std::max(meiste, ++kanten[{std::min(a, b), std::max(a, b)}]);
        }
    }
    return meiste;
}

// The working state kept in step: one record per corner, one edge length
// per point, indices in range, weights summing to 255, no NaN.
void pruefe_stand(const samkopf::Umbau& u) {
    const auto& n = u.netz;
    ASSERT_EQ(u.quellen.size(), n.ecken.size());
    ASSERT_EQ(u.mass.size(), n.punkte.size());
    for (const auto& d : n.dreiecke) {
        for (std::uint32_t e : d.ecken) ASSERT_LT(e, n.ecken.size());
    }
    for (const auto& e : n.ecken) ASSERT_LT(e.punkt, n.punkte.size());
    for (const auto& q : u.quellen) ASSERT_EQ(std::accumulate(q.gewichte.begin(), q.gewichte.end(), 0), 255);
    for (const auto& p : n.punkte) {
        for (float x : p) ASSERT_TRUE(std::isfinite(x));
    }
    for (float m : u.mass) ASSERT_TRUE(std::isfinite(m));
}

constexpr std::uint32_t kAlle = std::numeric_limits<std::uint32_t>::max();

TEST(Runden, GleichmaessigUndAmBudget) {
    struct Fall {
        const char* name;
        std::uint8_t modus;
        std::uint32_t runden, budget;
        std::size_t dreiecke;  // 24 to start with
    };
    const Fall faelle[] = {
        {"Runde 0 teilt nichts", 0, 0, 0, 24},
        {"zwei Runden, Modus 1", 1, 2, 0, 24 * 16},
        {"Modus 2 ohne Budget: keine angepasste Runde", 2, 1, 0, 24 * 4},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto bau = kit::prisma(6);
        auto u = umbau_aus(bau);
        samkopf::Optikformen optik;
        ASSERT_TRUE(verfeinern(u, optik, f.runden, f.modus, f.budget).has_value());
        pruefe_stand(u);
        EXPECT_EQ(u.netz.dreiecke.size(), f.dreiecke);
        EXPECT_EQ(meiste_an_einer_kante(u.netz), 2u);
        EXPECT_TRUE(u.bericht.zeilen.empty());
    }
}

TEST(Runden, ZuVieleRundenSprengenDenIndexSofort) {
    // 60000 render vertices kept before the cut: the rounds stop as soon as
    // the prism's corners pass 5535 (14, 50, 194, 770, 3074, 12290: each
    // round adds one per edge).
    for (const std::uint32_t runden : {8u, kAlle}) {
        const auto bau = kit::prisma(6);
        auto u = umbau_aus(bau);
        u.schnitt.vertex = 60000;
        samkopf::Optikformen optik;
        const auto r = verfeinern(u, optik, runden, 0, 0);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), "72290 Rendervertices sprengen den u16-Index");
        EXPECT_EQ(u.netz.ecken.size(), 12290u);
    }
}

TEST(Runden, NahtZumGesichtBleibtUngeteilt) {
    // The prism's bottom ring and centre belong to the kept face: the bottom
    // cap and the wall faces on the bottom edge have a face edge and stay out
    // of the zone; the cap borders no zone triangle, so it stays as it was.
    const auto bau = kit::prisma(6);
    samkopf::Optikformen optik;
    std::vector<skelett::RenderVertex> gesicht;
    for (const auto& p : bau.netz.punkte) {
        if (p[2] == 0) gesicht.push_back(an(p));
    }
    optik.gesicht = samkopf::Gesichtsschluessel::von(gesicht);
    auto u = umbau_aus(bau);
    ASSERT_TRUE(verfeinern(u, optik, 1, 0, 0).has_value());
    pruefe_stand(u);
    EXPECT_EQ(meiste_an_einer_kante(u.netz), 2u);
    std::size_t boden = 0;
    for (const auto& d : bau.netz.dreiecke) {
        if (bau.netz.ecken[d.ecken[0]].punkt == 0) {
            boden += std::ranges::count(u.netz.dreiecke, d);
        }
    }
    EXPECT_EQ(boden, 6u);

    // Everything on the face: no round has anything to split, and even
    // 2^32 - 1 rounds end at once.
    for (const auto& p : bau.netz.punkte) gesicht.push_back(an(p));
    optik.gesicht = samkopf::Gesichtsschluessel::von(gesicht);
    auto v = umbau_aus(bau);
    ASSERT_TRUE(verfeinern(v, optik, kAlle, 1, 0).has_value());
    EXPECT_EQ(v.netz, bau.netz);
}

TEST(Runden, OhneTeilungFormtDieRundeDoch) {
    // The tube's wall ring lies 5 % off its profile and every face sits on
    // the seam to the kept face, or there is no face at all: no uniform round
    // has anything to split, yet each puts the wall onto the tube. Round 0
    // does not; the optic passes at budget 200 find nothing. Once a round
    // moves nothing, every later one would repeat its bits, so 2^32 - 1
    // rounds end as two do.
    const auto n = kit::nahtrohr();
    for (const bool flaechen : {true, false}) {
        SCOPED_TRACE(flaechen ? "alle an der Naht" : "ohne Flaechen");
        auto bau = n.bau;
        if (!flaechen) bau.netz.dreiecke.clear();
        std::vector<V3> nach_zwei;
        for (const std::uint32_t runden : {0u, 1u, 2u, kAlle}) {
            SCOPED_TRACE(runden);
            samkopf::Optikformen optik;
            optik.rohre.push_back({n.rohr, n.wand});
            optik.gesicht = samkopf::Gesichtsschluessel::von(n.gesicht);
            auto u = umbau_aus(bau);
            ASSERT_TRUE(verfeinern(u, optik, runden, 0, 200).has_value());
            EXPECT_EQ(u.netz.ecken, bau.netz.ecken);
            EXPECT_EQ(u.netz.dreiecke, bau.netz.dreiecke);
            for (std::uint32_t p = 0; p < bau.netz.punkte.size(); ++p) {
                const V3& q = u.netz.punkte[p];
                if (n.wand[p] == 0) {
                    EXPECT_EQ(q, bau.netz.punkte[p]) << p;
                    continue;
                }
                EXPECT_NEAR(vektor::laenge(V3{q[0], q[1], 0}), runden == 0 ? 1.05f : 1.0f, 1e-6f) << p;
                EXPECT_EQ(q[2], 0.0f) << p;
            }
            if (runden == 2) nach_zwei = u.netz.punkte;
            if (runden == kAlle) {
                EXPECT_EQ(u.netz.punkte, nach_zwei);
            }
        }
    }
}

// A grid of n by n unit squares in the plane z = 0, two triangles each, its
// stored normals lying in the plane: every triangle leans 90 degrees.
kit::NetzBau schiefes_gitter(std::uint32_t n) {
    kit::NetzBau bau;
    for (std::uint32_t y = 0; y <= n; ++y) {
        for (std::uint32_t x = 0; x <= n; ++x) bau.punkt({static_cast<float>(x), static_cast<float>(y), 0});
    }
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            const std::uint32_t a = y * (n + 1) + x;
            bau.viereck(a, a + 1, a + n + 2, a + n + 1);
        }
    }
    for (auto& q : bau.quelle) q.normale = gepackt({1, 0, 0});
    return bau;
}

TEST(Runden, AngepassteRundenUnterDemBudget) {
    struct Fall {
        const char* name;
        std::uint32_t budget;
        bool optik;
        std::size_t dreiecke;
    };
    // 200 triangles: with 800 left a quarter of it, 200, are split.
    const Fall faelle[] = {
        {"799 frei", 999, false, 200},
        {"800 frei", 1000, false, 800},
        {"mit Optik 9000 weniger, 799 frei", 9999, true, 200},
        {"mit Optik 9000 weniger, 800 frei", 10000, true, 800},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto u = umbau_aus(schiefes_gitter(10));
        samkopf::Optikformen optik;
        // An optic far off the grid: it only takes its share of the budget.
        if (f.optik) optik.optiken.push_back({.mitte = {0, 0, 100}, .achse = {0, 1, 0}, .groesse = 1});
        ASSERT_TRUE(verfeinern(u, optik, 0, 2, f.budget).has_value());
        pruefe_stand(u);
        EXPECT_EQ(u.netz.dreiecke.size(), f.dreiecke);
    }
}

TEST(Runden, KandidatenGrenzen) {
    // One triangle (0, 0, 0), (l, 0, 0), (0, h, 0) leaning 90 degrees, split
    // once when it is a candidate: score above 4 and first edge above 0.4.
    const auto runde = [](float l, float h) {
        kit::NetzBau bau;
        const auto a = bau.punkt({0, 0, 0}), b = bau.punkt({l, 0, 0}), c = bau.punkt({0, h, 0});
        bau.flaeche(a, b, c);
        for (auto& q : bau.quelle) q.normale = gepackt({1, 0, 0});
        auto u = umbau_aus(bau);
        samkopf::Optikformen optik;
        EXPECT_TRUE(verfeinern(u, optik, 0, 2, 100000).has_value());
        return u.netz.dreiecke.size();
    };
    EXPECT_EQ(runde(0.4f, 0.41f), 1u);
    EXPECT_EQ(runde(0.41f, 0.41f), 4u);

    // The height whose score is exactly 4 (the sliver's square root of twice
    // its area times 90 degrees), found by stepping through the floats from
    // just below (4 / 90)².
    const auto wert = [](float h) {
        const brille::Netz n{.punkte = {{0, 0, 0}, {1, 0, 0}, {0, h, 0}},
                             .ecken = {{.punkt = 0}, {.punkt = 1}, {.punkt = 2}},
                             .dreiecke = {{.ecken = {0, 1, 2}}}};
        skelett::RenderVertex q{};
        q.normale = gepackt({1, 0, 0});
        return samkopf::schieflage(n, {q, q, q}, 0);
    };
    float h = 0.00197528f;
    for (int i = 0; i < 10000 && wert(h) < 4.0f; ++i) h = std::nextafter(h, 1.0f);
    ASSERT_EQ(wert(h), 4.0f);
    EXPECT_EQ(runde(1, h), 1u);
    float mehr = h;
    while (wert(mehr) == 4.0f) mehr = std::nextafter(mehr, 1.0f);
    EXPECT_EQ(runde(1, mehr), 4u);
}

// Optics round the z axis: a tube of radius 1 for t in -1 .. 1, a bevel from
// it at t = -1 in to radius 0.5 at t = -1.5, a dome over that circle 0.1
// high. P = (1, 0, -1) lies on the wall and in the bevel band, Q on the
// dome's apex, R on nothing.
struct Optikfall {
    kit::NetzBau bau;
    samkopf::Optikformen optik;
};
Optikfall optikfall() {
    Optikfall f;
    auto& bau = f.bau;
    const auto p = bau.punkt({1, 0, -1}), q = bau.punkt({0, 0, -1.6f}), r = bau.punkt({5, 5, 5});
    bau.flaeche(p, q, r);
    const V3 o{0, 0, 0}, a{0, 0, 1};
    brille::Rohr rohr{.profil = {{-1, 1}, {1, 1}}, .ursprung = o, .achse = a, .t_von = -1.04f, .t_bis = 1.04f};
    f.optik.rohre.push_back({rohr, {1, 0, 0}});
    f.optik.fasen.push_back({.ursprung = o, .achse = a, .r_aussen = 1, .t_aussen = -1, .r_innen = 0.5f, .t_innen = -1.5f});
    f.optik.kuppeln.push_back({.winkelprofil = {}, .ursprung = o, .achse = a, .basis_t = -1.5f, .basis_r = 0.5f, .hoehe = 0.1f});
    return f;
}

TEST(Optiknormalen, RohrVorFaseVorKuppel) {
    auto f = optikfall();
    auto u = umbau_aus(f.bau);
    const V3 kegel{-0.70710677f, 0, 0.70710677f};
    // The rounds bend along the bevel's cone at P (a later shape wins) ...
    const auto n = samkopf::rundennormalen(u, f.optik);
    ASSERT_EQ(n.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[0][i], kegel[i], 1e-6f);
    EXPECT_EQ(n[1], (V3{0, 0, 1}));
    EXPECT_NEAR(vektor::laenge(n[2]), 1.0f, 1e-6f);
    // ... the written normal at P is the wall's (the first shape wins).
    const auto alt = u.quellen;
    samkopf::optiknormalen_setzen(u, f.optik);
    EXPECT_EQ(u.quellen[0].normale, (gepackt({-1, 0, 0}) & 0x00FFFFFFu) | (alt[0].normale & 0xFF000000u));
    EXPECT_EQ(u.quellen[1].normale, (gepackt({0, 0, 1}) & 0x00FFFFFFu) | (alt[1].normale & 0xFF000000u));
    EXPECT_EQ(u.quellen[2], alt[2]);
    EXPECT_EQ(u.bericht.zeilen, std::vector<std::string>{"2 Optiknormalen analytisch gesetzt"});
}

TEST(Figur, EntartetesFaelltUndDieFigurVerschiebt) {
    kit::NetzBau bau;
    const auto a = bau.punkt({0, 0, 70}), b = bau.punkt({1, 0, 70}), c = bau.punkt({0, 1, 70});
    bau.flaeche(a, b, c);
    bau.flaeche_eigen(a, b, b);  // two corners, one point
    bau.flaeche(c, b, a);
    samkopf::Optikformen optik;
    for (const float staerke : {0.0f, 1.0f}) {
        auto u = umbau_aus(bau);
        samkopf::figur_geben(u, optik, staerke);
        ASSERT_EQ(u.netz.dreiecke.size(), 2u);
        EXPECT_EQ(u.netz.dreiecke[0], bau.netz.dreiecke[0]);
        EXPECT_EQ(u.netz.dreiecke[1], bau.netz.dreiecke[2]);
        for (std::size_t p = 0; p < 3; ++p) {
            const V3& alt = bau.netz.punkte[p];
            EXPECT_EQ(u.netz.punkte[p], staerke > 0 ? vektor::plus(alt, figur::athletisch(alt, staerke)) : alt);
        }
    }
}

TEST(Proben, NurMitSchalter) {
    auto f = optikfall();
    // A point near the tube's back end, and one in the bevel band 0.15 off
    // its cone (the cone's t at radius 0.75 is -1.25).
    const auto hinten = f.bau.punkt({1.2f, 0, 1.0f}), daneben = f.bau.punkt({0.75f, 0, -1.1f});
    f.bau.flaeche(hinten, daneben, 2);
    auto u = umbau_aus(f.bau);
    {
        const kit::Umgebung horn("HORNPROBE", std::nullopt), fase("FASENPROBE", std::nullopt);
        samkopf::proben(u, f.optik, "nach Figur");
        EXPECT_TRUE(u.bericht.zeilen.empty());
    }
    const kit::Umgebung horn("HORNPROBE", "1"), fase("FASENPROBE", "ja");
    samkopf::proben(u, f.optik, "nach Figur");
    EXPECT_EQ(u.bericht.zeilen,
              (std::vector<std::string>{
                  "Hornprobe nach Figur 0: groesster Radius oben hinten 1.200 (Wand 1.000) bei [1.20 0.00 1.00]",
                  "Fasenprobe nach Figur 0: 2 Punkte, 1 daneben, max 0.1500",
              }));
}

TEST(Figur, DieProbeSiehtDieFigur) {
    // The point beside the tube's back end at x 1.2; the figure's waist pull
    // (term 5) takes it in to about 0.81, and the probe after the figure
    // reports it there.
    auto f = optikfall();
    f.bau.flaeche(f.bau.punkt({1.2f, 0, 1.0f}), 0, 2);
    auto u = umbau_aus(f.bau);
    const kit::Umgebung horn("HORNPROBE", "1"), fase("FASENPROBE", std::nullopt);
    samkopf::figur_geben(u, f.optik, 1.0f);
    EXPECT_EQ(u.bericht.zeilen,
              std::vector<std::string>{
                  "Hornprobe nach Figur 0: groesster Radius oben hinten 0.813 (Wand 1.000) bei [0.81 0.00 1.00]"});
}

TEST(Optiktest, PunktUndDreieck) {
    const auto f = optikfall();
    const auto& n = f.bau.netz;
    const auto auf = [&](std::uint32_t p) {
        return samkopf::optiktest::punkt_auf_optik(p, n.punkte[p], f.optik.rohre, f.optik.kuppeln, f.optik.fasen);
    };
    EXPECT_TRUE(auf(0));   // wall and band
    EXPECT_TRUE(auf(1));   // dome apex
    EXPECT_FALSE(auf(2));
    // Off the wall list, P is still in the bevel band.
    EXPECT_TRUE(samkopf::optiktest::punkt_auf_optik(0, n.punkte[0], {}, {}, f.optik.fasen));
    EXPECT_FALSE(samkopf::optiktest::punkt_auf_optik(0, n.punkte[0], {}, f.optik.kuppeln, {}));
    EXPECT_FALSE(samkopf::optiktest::auf_optik(n, f.optik.rohre, f.optik.kuppeln, f.optik.fasen, n.dreiecke[0]));
    const brille::Dreieck zwei_auf{{0, 1, 0}};
    EXPECT_TRUE(samkopf::optiktest::auf_optik(n, f.optik.rohre, f.optik.kuppeln, f.optik.fasen, zwei_auf));
}

TEST(Runden, OptiknachschlagAmBudget) {
    // A flat ring of 40 quads between radii 1 and 2, all of it in the band
    // of a flat bevel: 80 triangles on the optic. 319 left: 4 · 80 = 320 do
    // not fit; 320 left: one pass, then 80 left end the passes.
    kit::NetzBau bau;
    std::vector<std::uint32_t> innen, aussen;
    for (std::uint32_t i = 0; i < 40; ++i) {
        const float w = 6.2831855f * static_cast<float>(i) / 40.0f;
        innen.push_back(bau.punkt({vektor::kosinus(w), vektor::sinus(w), 0}));
        aussen.push_back(bau.punkt({2 * vektor::kosinus(w), 2 * vektor::sinus(w), 0}));
    }
    for (std::uint32_t i = 0; i < 40; ++i) bau.viereck(innen[i], aussen[i], aussen[(i + 1) % 40], innen[(i + 1) % 40]);
    samkopf::Optikformen optik;
    optik.fasen.push_back({.ursprung = {0, 0, 0}, .achse = {0, 0, 1}, .r_aussen = 2, .t_aussen = 0, .r_innen = 1, .t_innen = 0});
    for (const auto& [budget, zeilen] : std::vector<std::pair<std::uint32_t, std::vector<std::string>>>{
             {80 + 319, {}},
             {80 + 320, {"Optiknachschlag 1: 80 Dreiecke geteilt, jetzt 320 gesamt"}},
         }) {
        auto u = umbau_aus(bau);
        ASSERT_TRUE(verfeinern(u, optik, 0, 0, budget).has_value());
        pruefe_stand(u);
        EXPECT_EQ(u.bericht.zeilen, zeilen) << budget;
        // Follow-up passes copy a parent's frame unblended.
        for (std::size_t c = 80; c < u.quellen.size(); ++c) {
            const auto& q = u.quellen[c];
            EXPECT_TRUE(std::ranges::any_of(bau.quelle, [&](const skelett::RenderVertex& r) {
                return r.normale == q.normale && r.tangente == q.tangente && r.bitangente == q.bitangente;
            })) << c;
        }
    }
}

// The kit head refined: a uniform round in every mode, adaptive rounds in
// mode 2. No edge gains triangles and the state stays in step.
TEST(Runden, Kopf) {
    for (const std::uint8_t modus : {0, 1, 2}) {
        SCOPED_TRACE(int(modus));
        const auto kp = kit::kopf_paket();
        auto u = samkopf::schneiden(kp.daten, kp.paket, modus);
        ASSERT_TRUE(u.has_value()) << u.error();
        u->mass = samkopf::kantenmass(u->netz);
        auto optik = samkopf::optiken_vermessen(*u, kp.paket);
        const std::size_t vorher = u->netz.dreiecke.size();
        const std::size_t meiste = meiste_an_einer_kante(u->netz);
        ASSERT_TRUE(verfeinern(*u, optik, 1, modus, 20000).has_value());
        samkopf::optiknormalen_setzen(*u, optik);
        samkopf::figur_geben(*u, optik, 0.5f);
        pruefe_stand(*u);
        EXPECT_GE(u->netz.dreiecke.size(), 4 * vorher / 2);
        EXPECT_LE(u->netz.dreiecke.size(), 20000u);
        EXPECT_LE(meiste_an_einer_kante(u->netz), meiste);
    }
}

}  // namespace

}  // namespace samkopf_runden_test
