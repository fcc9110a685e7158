// The goggle tube rebuild: the placement measurement, and the rebuild of a
// synthetic head tube from hand-built and generated template tubes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geometrie/rohre.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/kopfrohr.hpp"
#include "kit/umgebung.hpp"

namespace rohre_umbau_test {

namespace {

using vektor::V3;

// ---- Placement ----

// Points at distance delta from the z axis, at height s.
std::vector<V3> wandpunkte(const std::vector<std::pair<float, float>>& delta_s) {
    std::vector<V3> p;
    for (const auto& [delta, s] : delta_s) p.push_back({delta, 0, s});
    return p;
}

std::vector<std::pair<float, float>> reihe(std::size_t n, float erster = 0.5f) {
    std::vector<std::pair<float, float>> r;
    for (std::size_t i = 0; i < n; ++i) r.push_back({erster + 0.1f * static_cast<float>(i), 0.5f});
    return r;
}

TEST(Platz, PerzentilUndGrenzen) {
    const auto mit = [](std::vector<std::pair<float, float>> r, std::vector<std::pair<float, float>> dazu) {
        r.insert(r.begin(), dazu.begin(), dazu.end());
        return r;
    };
    struct Fall {
        std::string name;
        std::vector<std::pair<float, float>> punkte;
        std::optional<float> radius;
    };
    const std::vector<Fall> faelle{
        {"6 wall points: position 4", reihe(6), reihe(6)[4].first},
        {"5 wall points: none", reihe(5), std::nullopt},
        {"10: position 8", reihe(10), reihe(10)[8].first},
        {"11: position 9", reihe(11), reihe(11)[9].first},
        {"bounds are open", mit(reihe(5), {{0.7f, 2.0f}, {0.7f, -0.3f}, {1.6f, 0.5f}, {0.05f, 0.5f}}), std::nullopt},
        {"just inside them", mit(reihe(5), {{0.7f, 1.999f}}), reihe(5)[3].first},
        {"a radius of 0.3", std::vector<std::pair<float, float>>(6, {0.3f, 0}), 0.3f},
        {"a radius of 0.2999", std::vector<std::pair<float, float>>(6, {0.2999f, 0}), std::nullopt},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto punkte = wandpunkte(f.punkte);
        const auto p = rohre::platz_messen({0, 0, 0}, {0, 0, 2}, 1.0f, punkte);
        ASSERT_EQ(p.has_value(), f.radius.has_value());
        if (!p) continue;
        EXPECT_EQ(p->radius, *f.radius);
        EXPECT_EQ(p->versatz, -0.5f * *f.radius);
        EXPECT_EQ(p->achse, (V3{0, 0, 1}));
        // The order of the points does not matter.
        std::ranges::reverse(punkte);
        EXPECT_EQ(rohre::platz_messen({0, 0, 0}, {0, 0, 2}, 1.0f, punkte)->radius, p->radius);
    }
    const auto ohne_richtung = rohre::platz_messen({0, 0, 0}, {0, 0, 0}, 1.0f, wandpunkte(reihe(6)));
    ASSERT_TRUE(ohne_richtung);
    EXPECT_EQ(ohne_richtung->achse, (V3{0, 0, 1}));
    EXPECT_EQ(ohne_richtung->radius, reihe(6)[4].first);
}

// ---- Rebuild ----

constexpr std::uint16_t kRohr = 7;
constexpr std::uint16_t kLinse = 9;

rohre::Platz platz_von(const kit::Kopfrohr& k) {
    const auto p = rohre::platz_messen(k.ursprung, k.achse, 1.0f, k.bau.netz.punkte);
    EXPECT_TRUE(p);
    return *p;
}

float abstand(const V3& ursprung, const V3& achse, const V3& p) {
    const V3 d = vektor::minus(p, ursprung);
    return vektor::laenge(vektor::minus(d, vektor::mal(achse, vektor::punkt(d, achse))));
}

// A packed word's bytes 0..2 back as a direction.
V3 ausgepackt(std::uint32_t wort, bool normale) {
    V3 v{};
    for (std::size_t i = 0; i < 3; ++i) {
        const float b = static_cast<float>((wort >> (8 * i)) & 0xFF);
        v[normale ? 2 - i : i] = normale ? (128.0f - b) / 127.0f : (b - 128.0f) / 127.0f;
    }
    return v;
}

// What holds after every rebuild on a tube of radius 1: the old mesh and
// records a prefix, one record per corner, every new index in range, no NaN,
// the counts equal to the faces added, lens faces along +a, plain walls
// facing away from the axis, and no cap face running a rim side the way a
// tube face runs it.
void pruefe_umbau(const kit::NetzBau& vorher, const V3& ursprung, const V3& achse, const brille::Netz& netz,
                  const brille::Eckenquelle& daten, const rohre::Umbauzahlen& zahlen) {
    const auto& alt = vorher.netz;
    ASSERT_GE(netz.punkte.size(), alt.punkte.size());
    EXPECT_TRUE(std::equal(alt.punkte.begin(), alt.punkte.end(), netz.punkte.begin()));
    EXPECT_TRUE(std::equal(alt.ecken.begin(), alt.ecken.end(), netz.ecken.begin()));
    EXPECT_TRUE(std::equal(alt.dreiecke.begin(), alt.dreiecke.end(), netz.dreiecke.begin()));
    EXPECT_TRUE(std::equal(vorher.quelle.begin(), vorher.quelle.end(), daten.begin()));
    EXPECT_EQ(daten.size(), netz.ecken.size());
    EXPECT_EQ(netz.dreiecke.size() - alt.dreiecke.size(), zahlen.rohrflaechen + zahlen.kappen);
    for (const auto& p : netz.punkte) {
        for (const float c : p) ASSERT_TRUE(std::isfinite(c));
    }
    for (std::size_t e = alt.ecken.size(); e < netz.ecken.size(); ++e) {
        ASSERT_LT(netz.ecken[e].punkt, netz.punkte.size());
        EXPECT_TRUE(std::isfinite(netz.ecken[e].u) && std::isfinite(netz.ecken[e].v));
        EXPECT_EQ(daten[e].position, netz.punkte[netz.ecken[e].punkt]);
    }
    const std::size_t kappen_ab = alt.dreiecke.size() + zahlen.rohrflaechen;
    std::set<std::pair<std::uint32_t, std::uint32_t>> rohrseiten;
    for (std::size_t t = alt.dreiecke.size(); t < netz.dreiecke.size(); ++t) {
        const auto& d = netz.dreiecke[t];
        for (const auto e : d.ecken) ASSERT_TRUE(e >= alt.ecken.size() && e < netz.ecken.size());
        const auto& c = d.ecken;
        if (t < kappen_ab) {
            for (std::size_t j = 0; j < 3; ++j) rohrseiten.insert({c[j], c[(j + 1) % 3]});
        } else {
            EXPECT_FALSE(rohrseiten.contains({c[0], c[1]})) << "cap face " << t;
        }
        const auto p = netz.eckpunkte(c);
        const V3 n = vektor::kreuz(vektor::minus(p[1], p[0]), vektor::minus(p[2], p[0]));
        if (d.material == kLinse) {
            EXPECT_GT(vektor::punkt(n, achse), 0.0f);
        }
        // A wall face: all three corners on the wall, off the axis.
        const bool wand = std::ranges::all_of(p, [&](const V3& x) { return abstand(ursprung, achse, x) > 1.0f; });
        if (d.material == kRohr && wand && t < kappen_ab) {
            const V3 g = vektor::mal(vektor::plus(vektor::plus(p[0], p[1]), p[2]), 1.0f / 3.0f);
            const V3 gd = vektor::minus(g, ursprung);
            const V3 radial = vektor::minus(gd, vektor::mal(achse, vektor::punkt(gd, achse)));
            if (std::fabs(vektor::punkt(vektor::durch(n, vektor::laenge(n)), achse)) < 0.5f) {
                EXPECT_GT(vektor::punkt(n, radial), 0.0f);
            }
        }
    }
}

void pruefe_umbau(const kit::Kopfrohr& vorher, const brille::Netz& netz, const brille::Eckenquelle& daten,
                  const rohre::Umbauzahlen& zahlen) {
    pruefe_umbau(vorher.bau, vorher.ursprung, vorher.achse, netz, daten, zahlen);
}

struct Umbau {
    brille::Netz netz;
    brille::Eckenquelle daten;
    std::optional<rohre::Umbauzahlen> zahlen;
};

Umbau umbauen(const kit::Kopfrohr& k, const rohre::Quelle& q, bool spiegeln, bool mit_optik = true,
              bool mit_umgebung = true) {
    Umbau u{k.bau.netz, k.bau.quelle, std::nullopt};
    const std::vector<std::uint32_t> leer;
    u.zahlen = rohre::umbauen(u.netz, u.daten, platz_von(k), q, spiegeln, kRohr, kLinse,
                              mit_umgebung ? k.umgebung : leer, mit_optik ? k.optik : leer);
    return u;
}

TEST(Umbau, InvariantenAufJederVorlage) {
    struct Fall {
        std::string name;
        kit::KopfrohrArt kopf;
        kit::VorlagenArt vorlage;
        bool spiegeln;
        rohre::Umbauzahlen zahlen;
    };
    // 8 lens faces, 16 annulus and 32 wall faces; the back rim of 8 capped
    // when it is flat.
    const std::vector<Fall> faelle{
        {"axis off z", {}, {}, false, {56, 8}},
        {"mirrored", {}, {}, true, {56, 8}},
        {"axis near z", {.achse = {0.28f, 0, 0.96f}}, {}, false, {56, 8}},
        {"axis near z, mirrored", {.achse = {0.28f, 0, 0.96f}}, {}, true, {56, 8}},
        {"mirrored texture", {.uv_gespiegelt = true}, {}, false, {56, 8}},
        {"a back rim across more than 0.25 R stays open", {}, {.schief = 0.3f}, false, {56, 0}},
        {"no lens disk", {.ohne_linse = true}, {}, false, {56, 8}},
        {"20 template faces kept", {}, {.segmente = 20, .ring = false}, false, {20, 20}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto k = kit::kopfrohr(f.kopf);
        const auto u = umbauen(k, kit::vorlagenrohr(f.vorlage), f.spiegeln);
        ASSERT_TRUE(u.zahlen);
        EXPECT_EQ(*u.zahlen, f.zahlen);
        pruefe_umbau(k, u.netz, u.daten, *u.zahlen);
    }
}

TEST(Umbau, NichtsUndDasNetzUnberuehrt) {
    const auto k = kit::kopfrohr();
    auto ohne_radius = kit::vorlagenrohr();
    ohne_radius.radius = 0;
    auto fremder_punkt = kit::vorlagenrohr();
    fremder_punkt.dreiecke[3][1] = static_cast<std::uint32_t>(fremder_punkt.punkte.size());
    struct Fall {
        std::string name;
        Umbau umbau;
    };
    const std::vector<Fall> faelle{
        {"19 template faces kept", umbauen(k, kit::vorlagenrohr({.segmente = 19, .ring = false}), false)},
        {"a template of radius 0", umbauen(k, ohne_radius, false)},
        {"a template face past its points", umbauen(k, fremder_punkt, false)},
        // The lens faces come first and find their donors; the first plain
        // face finds none, and what was appended goes again.
        {"no surround corners", umbauen(k, kit::vorlagenrohr(), false, true, false)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(f.umbau.zahlen);
        EXPECT_EQ(f.umbau.netz, k.bau.netz);
        EXPECT_EQ(f.umbau.daten, k.bau.quelle);
    }
}

TEST(Umbau, LinseMitAbgebildetenTexturkoordinaten) {
    for (const bool gespiegelt : {false, true}) {
        SCOPED_TRACE(gespiegelt);
        const auto k = kit::kopfrohr({.uv_gespiegelt = gespiegelt});
        const auto u = umbauen(k, kit::vorlagenrohr(), false);
        ASSERT_TRUE(u.zahlen);
        std::size_t linsenecken = 0;
        std::vector<std::uint32_t> ecken_je_punkt(u.netz.punkte.size(), 0);
        for (std::size_t t = k.bau.netz.dreiecke.size(); t < u.netz.dreiecke.size(); ++t) {
            if (u.netz.dreiecke[t].material != kLinse) continue;
            for (const auto e : u.netz.dreiecke[t].ecken) {
                // The mapping measured on the lens disk gives its texture back.
                const auto& ecke = u.netz.ecken[e];
                const auto soll = k.uv_bei(u.netz.punkte[ecke.punkt]);
                EXPECT_NEAR(ecke.u, soll[0], 1e-4f);
                EXPECT_NEAR(ecke.v, soll[1], 1e-4f);
                // Every lens corner faces along +a: all its faces do.
                const V3 n = ausgepackt(u.daten[e].normale, true);
                EXPECT_GT(vektor::punkt(n, k.achse), 0.98f);
                ++linsenecken;
            }
        }
        EXPECT_EQ(linsenecken, 3u * 8);
        // The lens fan's rim points carry a lens corner and a plain one.
        for (std::size_t e = k.bau.netz.ecken.size(); e < u.netz.ecken.size(); ++e) ++ecken_je_punkt[u.netz.ecken[e].punkt];
        EXPECT_EQ(std::ranges::count(ecken_je_punkt, 2u), 8);
    }
}

TEST(Umbau, KappenmitteUndRahmen) {
    const auto k = kit::kopfrohr();
    const auto u = umbauen(k, kit::vorlagenrohr(), false);
    ASSERT_TRUE(u.zahlen);
    // The cap centre is the last point and corner made: its normal is the
    // sum of its flat fan's normals, along the axis.
    const auto mitte = static_cast<std::uint32_t>(u.netz.ecken.size() - 1);
    ASSERT_EQ(u.netz.ecken[mitte].punkt, u.netz.punkte.size() - 1);
    EXPECT_GT(std::fabs(vektor::punkt(ausgepackt(u.daten[mitte].normale, true), k.achse)), 0.98f);
    // Every new corner's frame: a unit tangent across its normal.
    for (std::size_t e = k.bau.netz.ecken.size(); e < u.netz.ecken.size(); ++e) {
        const V3 n = ausgepackt(u.daten[e].normale, true);
        const V3 t = ausgepackt(u.daten[e].tangente, false);
        EXPECT_NEAR(vektor::laenge(t), 1.0f, 0.02f);
        EXPECT_NEAR(vektor::punkt(n, t), 0.0f, 0.03f);
    }
}

TEST(Umbau, OhneOptikAusDerUmgebung) {
    const auto k = kit::kopfrohr();
    const auto u = umbauen(k, kit::vorlagenrohr(), false, false);
    ASSERT_TRUE(u.zahlen);
    EXPECT_EQ(*u.zahlen, (rohre::Umbauzahlen{56, 8}));
    pruefe_umbau(k, u.netz, u.daten, *u.zahlen);
    // Without optic samples there is no mapping: every new corner carries
    // texture coordinates of a surround corner.
    for (std::size_t e = k.bau.netz.ecken.size(); e < u.netz.ecken.size(); ++e) {
        const auto& ecke = u.netz.ecken[e];
        EXPECT_TRUE(std::ranges::any_of(k.umgebung, [&](std::uint32_t s) {
            return k.bau.netz.ecken[s].u == ecke.u && k.bau.netz.ecken[s].v == ecke.v;
        }));
    }
}

TEST(Umbau, DiagnoseNurMitSchalter) {
    const auto k = kit::kopfrohr();
    {
        kit::Umgebung aus("ROHR_DEBUG", std::nullopt);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(umbauen(k, kit::vorlagenrohr(), false).zahlen);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    kit::Umgebung an("ROHR_DEBUG", "1");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(umbauen(k, kit::vorlagenrohr(), false).zahlen);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "  Optik [  0.30  1.00  1.50] Fass 1.00 front 0.20 | Skala 1.060, 56 von 56 Dreiecken, Sams Scheibe 0 "
              "Dreiecke weg\n"
              "      Linse: 8 von 24 flachen Dreiecken (Radius unter 0.69)\n");
}

// ---- A drawn template, placed as drawn ----

struct Gezeichnet {
    kit::Rohrzeichnung z = kit::rohrzeichnung();
    brille::Netz netz = z.bau.netz;
    brille::Eckenquelle daten = z.bau.quelle;
    std::optional<rohre::Umbauzahlen> zahlen =
        rohre::umbauen(netz, daten, z.platz, z.vorlage, false, kRohr, kLinse, z.umgebung, z.optik);

    // The one new corner on the point at `ort`.
    std::uint32_t neue_ecke_bei(const V3& ort) const {
        std::vector<std::uint32_t> gefunden;
        for (auto e = static_cast<std::uint32_t>(z.bau.netz.ecken.size()); e < netz.ecken.size(); ++e) {
            if (netz.punkte[netz.ecken[e].punkt] == ort) gefunden.push_back(e);
        }
        EXPECT_EQ(gefunden.size(), 1u);
        return gefunden.empty() ? 0 : gefunden[0];
    }
};

TEST(Gezeichnet, ZahlenUndInvarianten) {
    const Gezeichnet g;
    ASSERT_TRUE(g.zahlen);
    // 8 lens, 2 tent, 8 octahedron and 4 bow-tie faces; caps on the lens
    // square's rim (8) and on the bow-ties' chains of 5 and 3.
    EXPECT_EQ(*g.zahlen, (rohre::Umbauzahlen{22, 16}));
    pruefe_umbau(g.z.bau, g.z.platz.ursprung, g.z.platz.achse, g.netz, g.daten, *g.zahlen);
}

// The optic samples all lie at azimuth 0 with their texture offsets along
// +u, so the two sum vectors agree to the bit and the sense stays +1: the
// lens corners get (0.5, 0.5) + 0.5 (d · e1, d · e2) with e1 = -y, e2 = x.
// Turned against the azimuth, v would run as -x / 2.
TEST(Gezeichnet, GleichstandDrehtMitDemAzimut) {
    const Gezeichnet g;
    ASSERT_TRUE(g.zahlen);
    std::size_t linsenecken = 0;
    for (std::size_t t = g.z.bau.netz.dreiecke.size(); t < g.netz.dreiecke.size(); ++t) {
        if (g.netz.dreiecke[t].material != kLinse) continue;
        for (const auto e : g.netz.dreiecke[t].ecken) {
            const auto& ecke = g.netz.ecken[e];
            const V3& p = g.netz.punkte[ecke.punkt];
            EXPECT_NEAR(ecke.u, 0.5f - 0.5f * p[1], 1e-6f);
            EXPECT_NEAR(ecke.v, 0.5f + 0.5f * p[0], 1e-6f);
            ++linsenecken;
        }
    }
    EXPECT_EQ(linsenecken, 3u * 8);
}

// Exact frames where the sums leave nothing to round: the packed words of
// the new corner written out, byte 3 the donor's. The render vertex's
// direction words hold x, y, z in bytes 0 to 2 as round(127 c + 128), its
// normal word z, y, x as round(128 - 127 c): a component 1 gives 255 and 1,
// -1 gives 1 and 255, 0 gives 128 in both.
TEST(Gezeichnet, RahmenUndIhreWorte) {
    const Gezeichnet g;
    ASSERT_TRUE(g.zahlen);
    const V3& k = g.z.oktaeder;
    struct Fall {
        std::string name;
        V3 ort;
        std::uint32_t spender;
        std::uint32_t normale, tangente, bitangente;  // bytes 0 to 2
    };
    const std::vector<Fall> faelle{
        // All texture coordinates alike: the tangent a x n, the bitangent n x t.
        // Normal (1, 0, 0), tangent (0, 1, 0), bitangent (0, 0, 1).
        {"octahedron tip +x", {k[0] + 1, k[1], k[2]}, g.z.oktaeder_spender, 0x018080, 0x80FF80, 0xFF8080},
        // Normal (0, -1, 0), tangent (1, 0, 0), bitangent (0, 0, 1).
        {"octahedron tip -y", {k[0], k[1] - 1, k[2]}, g.z.oktaeder_spender, 0x80FF80, 0x8080FF, 0xFF8080},
        // The normal along the axis: a x n vanishes, so does n x t; all (0, 0, 1).
        {"octahedron tip +z", {k[0], k[1], k[2] + 1}, g.z.oktaeder_spender, 0x808001, 0xFF8080, 0xFF8080},
        // The tent's tangents (1, 0, 1) and (1, 0, -1) sum along the normal:
        // normal (1, 0, 0), tangent (0, 0, 1), bitangent (0, 1, 0).
        {"tent apex", g.z.spitze, g.z.spitze_spender, 0x018080, 0xFF8080, 0x80FF80},
    };
    const auto viertes = [](std::uint32_t wort) { return wort & 0xFF000000u; };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto& satz = g.daten[g.neue_ecke_bei(f.ort)];
        const auto& spender = g.daten[f.spender];
        EXPECT_EQ(satz.normale, viertes(spender.normale) | f.normale);
        EXPECT_EQ(satz.tangente, viertes(spender.tangente) | f.tangente);
        EXPECT_EQ(satz.bitangente, viertes(spender.bitangente) | f.bitangente);
    }
}

// The rim walk at a point with four boundary neighbours: from the bow-tie
// listed with its meeting point third the walk runs through that point into
// the other face's rim, one chain of five; from the one listed with it
// first it closes the first face's rim, and the two points left make a
// chain that is dropped.
TEST(Gezeichnet, VerzweigterRandlauf) {
    const Gezeichnet g;
    ASSERT_TRUE(g.zahlen);
    using Seite = std::pair<V3, V3>;
    const auto seite = [](const V3& a, const V3& b) { return a < b ? Seite{a, b} : Seite{b, a}; };
    // The rim sides of every cap, the caps told apart by their centre.
    std::vector<std::set<Seite>> kappen;
    std::uint32_t mitte = 0;
    for (std::size_t t = g.z.bau.netz.dreiecke.size() + g.zahlen->rohrflaechen; t < g.netz.dreiecke.size(); ++t) {
        const auto& c = g.netz.dreiecke[t].ecken;
        if (kappen.empty() || c[2] != mitte) kappen.emplace_back(), mitte = c[2];
        kappen.back().insert(seite(g.netz.punkte[g.netz.ecken[c[0]].punkt], g.netz.punkte[g.netz.ecken[c[1]].punkt]));
    }
    ASSERT_EQ(kappen.size(), 3u);
    EXPECT_EQ(kappen[0].size(), 8u);  // the lens square's rim
    const auto& m = g.z.schleife_mitte;
    const auto& v = g.z.schleife_vorn;
    EXPECT_EQ(kappen[1], (std::set<Seite>{seite(m[0], m[1]), seite(m[1], m[2]), seite(m[2], m[3]), seite(m[3], m[4]),
                                          seite(m[4], m[0])}));
    EXPECT_EQ(kappen[2], (std::set<Seite>{seite(v[0], v[1]), seite(v[1], v[2]), seite(v[2], v[0])}));
}

// The template builder on the generated goggle model, the placement on the
// head tube, and the rebuild from both of its tubes.
TEST(Umbau, KetteVomBrillenmodell) {
    const auto obj = objio::lese_obj(kit::brillen_obj(kit::brillenmodell()));
    ASSERT_TRUE(obj);
    const auto vorlage = rohre::Vorlage::lesen(*obj);
    ASSERT_TRUE(vorlage) << vorlage.error();
    const auto k = kit::kopfrohr();
    for (const auto& [quelle, spiegeln] : {std::pair{&vorlage->hauptrohr, false}, {&vorlage->seitenrohr, true}}) {
        SCOPED_TRACE(spiegeln);
        const auto u = umbauen(k, *quelle, spiegeln);
        ASSERT_TRUE(u.zahlen);
        // The annulus and the first wall band lie within 2.2 R of the front;
        // the annulus's hole and the band's back rim are capped.
        EXPECT_EQ(*u.zahlen, (rohre::Umbauzahlen{64, 32}));
        pruefe_umbau(k, u.netz, u.daten, *u.zahlen);
    }
}

}  // namespace

}  // namespace rohre_umbau_test
