#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "kit/kopf.hpp"
#include "kit/netz.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_optik_test {

namespace {

using vektor::V3;

constexpr float kVoll = 6.2831855f;
const brille::Leuchttest kLeuchten{{0, 1}};

// A glow fan (material 1) facing +y at `mitte`: a centre and n rim points of
// radius r in the plane y = mitte.y.
void faecher(kit::NetzBau& bau, const V3& mitte, float r, std::uint32_t n, std::uint16_t material = 1) {
    const auto c = bau.punkt(mitte);
    std::vector<std::uint32_t> rand;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float w = kVoll * static_cast<float>(i) / static_cast<float>(n);
        rand.push_back(bau.punkt({mitte[0] + r * vektor::kosinus(w), mitte[1], mitte[2] + r * vektor::sinus(w)}));
    }
    for (std::uint32_t i = 0; i < n; ++i) bau.flaeche(c, rand[(i + 1) % n], rand[i], material);
}

TEST(Optiken, Messen) {
    const V3 m{1, 10, 70};
    struct Fall {
        const char* name;
        std::function<void(kit::NetzBau&)> bauen;
        std::vector<float> groessen;  // of the optics found, in order
    };
    const Fall faelle[] = {
        {"ein Faecher", [&](auto& b) { faecher(b, m, 0.5f, 6); }, {0.5f}},
        {"zwei Dreiecke", [&](auto& b) { faecher(b, m, 0.5f, 2); }, {}},
        {"nicht leuchtend", [&](auto& b) { faecher(b, m, 0.5f, 6, 0); }, {}},
        {"zu weit hinten",
         [&](auto& b) {
             faecher(b, {1, 4, 70}, 0.5f, 6);
         },
         {}},
        {"zu tief",
         [&](auto& b) {
             faecher(b, {1, 10, 64}, 0.5f, 6);
         },
         {}},
        // The 90th percentile is the rim radius: exactly 0.3 is too small.
        {"Groesse genau 0.3",
         [&](auto& b) {
             // Rim points 0.3 off along x, 0.29 along z: the 90th percentile
             // is an x one, exactly 0.3.
             const auto c = b.punkt({0, 10, 70});
             const std::array r{b.punkt({0.3f, 10, 70}), b.punkt({0, 10, 70.29f}), b.punkt({-0.3f, 10, 70}),
                                b.punkt({0, 10, 69.71f})};
             for (std::size_t i = 0; i < 4; ++i) b.flaeche(c, r[(i + 1) % 4], r[i], 1);
         },
         {}},
        {"Groesse 0.31",
         [&](auto& b) {
             faecher(b, {0, 10, 70}, 0.31f, 4);
         },
         {0.31f}},
        // Each triangle right after its twin of the other winding, so the
        // sum comes back to 0 exactly.
        {"Normalen heben sich auf",
         [&](auto& b) {
             faecher(b, m, 0.5f, 6);
             std::vector<brille::Dreieck> beide;
             for (auto d : b.netz.dreiecke) {
                 beide.push_back(d);
                 std::swap(d.ecken[1], d.ecken[2]);
                 beide.push_back(d);
             }
             b.netz.dreiecke = beide;
         },
         {}},
        // Centroids 1.4 apart chain two fans into one optic; 5 apart they
        // stay two, in the order of their first triangles.
        {"verkettet",
         [&](auto& b) {
             faecher(b, m, 0.5f, 6);
             faecher(b, {2.4f, 10, 70}, 0.5f, 6);
         },
         {1.044f}},
        {"getrennt",
         [&](auto& b) {
             faecher(b, m, 0.5f, 6);
             faecher(b, {6, 10, 70}, 0.6f, 6);
         },
         {0.5f, 0.6f}},
    };
    for (const auto& f : faelle) {
        kit::NetzBau bau;
        f.bauen(bau);
        const auto optiken = samkopf::optiken_messen(bau.netz, kLeuchten);
        ASSERT_EQ(optiken.size(), f.groessen.size()) << f.name;
        for (std::size_t i = 0; i < optiken.size(); ++i) {
            const auto& o = optiken[i];
            EXPECT_NEAR(o.groesse, f.groessen[i], 2e-3f) << f.name;
            // From the lens into the head, which lies behind it (-y).
            EXPECT_NEAR(o.achse[1], -1, 1e-6f) << f.name;
            EXPECT_NEAR(o.mitte[1], 10, 1e-5f) << f.name;
        }
    }
    // A triangle naming a corner past the list is skipped, not read.
    kit::NetzBau bau;
    faecher(bau, m, 0.5f, 6);
    bau.netz.dreiecke.push_back({{0, 1, 999}, 1});
    EXPECT_EQ(samkopf::optiken_messen(bau.netz, kLeuchten).size(), 1u);
}

TEST(Optiken, Leuchttest) {
    kit::PaketBauer p = kit::PaketBauer::layout_b();
    const std::vector<std::int64_t> materialien{p.importieren("Engine", "Shader", "LinseGLOW"),
                                                p.importieren("Engine", "Shader", "Gehaeuse"),
                                                p.objekt("Shader", "GlowExport", {})};
    const auto paket = *upkg::Paket::lese(p.bauen());
    const auto l = samkopf::leuchttest(paket.importe, materialien);
    EXPECT_TRUE(l(0));
    EXPECT_FALSE(l(1));
    EXPECT_FALSE(l(2));  // an export has no name here
    EXPECT_FALSE(l(3));  // beyond the materials
}

// The optics measured on the kit's head: both side lenses have a tube of
// radius 1.25 (rings from t -0.2 to 2.5), a dome of base 1 and the bevel
// between; the third lens has none.
TEST(Optiken, KopfVermessen) {
    const std::vector<std::string> zeilen = {
        "Rohr bei [-2.6 10.0 71.5]: t -0.24..+2.54, Radius 1.250..1.250, 64 Wandpunkte",
        "Kuppel bei [-2.6 10.0 71.5]: Basis 1.000, Hoehe 0.180, Kugelradius 2.87, 0 Scheibenpunkte rundgezogen",
        "Rohr bei [2.6 10.0 71.5]: t -0.24..+2.54, Radius 1.250..1.250, 64 Wandpunkte",
        "Kuppel bei [2.6 10.0 71.5]: Basis 1.000, Hoehe 0.180, Kugelradius 2.87, 0 Scheibenpunkte rundgezogen",
        "Stirnfase: aussen R 1.250 bei t -0.200, innen R 1.000 bei t +0.050 (Ringbreite 0.250, 45.0 Grad gegen die "
        "Stirnebene)",
        "Stirnfase: aussen R 1.250 bei t -0.200, innen R 1.000 bei t +0.050 (Ringbreite 0.250, 45.0 Grad gegen die "
        "Stirnebene)",
    };
    for (const std::uint8_t modus : {0, 1, 2}) {
        const auto kp = kit::kopf_paket();
        auto u = samkopf::schneiden(kp.daten, kp.paket, modus);
        ASSERT_TRUE(u.has_value()) << u.error();
        const auto punkte_vorher = u->netz.punkte.size();
        const auto f = samkopf::optiken_vermessen(*u, kp.paket);
        const auto& netz = u->netz;
        EXPECT_EQ(netz.punkte.size(), punkte_vorher);
        EXPECT_EQ(u->bericht.optiken, 3u);
        ASSERT_EQ(f.optiken.size(), 3u);
        EXPECT_NEAR(f.optiken[2].groesse, 0.5f, 1e-5f);
        ASSERT_EQ(f.rohre.size(), 2u);
        ASSERT_EQ(f.kuppeln.size(), 2u);
        ASSERT_EQ(f.fasen.size(), 2u);
        if (modus < 2) {
            EXPECT_EQ(u->bericht.zeilen, zeilen);
        } else {
            // The whole head is rebuilt: one face point lies on each wall.
            ASSERT_EQ(u->bericht.zeilen.size(), zeilen.size());
            EXPECT_EQ(u->bericht.zeilen[0],
                      "Rohr bei [-2.6 10.0 71.5]: t -0.24..+2.54, Radius 1.250..1.250, 65 Wandpunkte");
        }

        // The wall: the tube's 64 ring points, and in mode 2 one face point
        // within the tolerance.
        for (const auto& e : f.rohre) {
            ASSERT_EQ(e.wand.size(), netz.punkte.size());
            std::size_t auf_dem_ring = 0;
            for (std::size_t i = 0; i < netz.punkte.size(); ++i) {
                if (e.wand[i] == 0) continue;
                const auto x = brille::axial(e.rohr.ursprung, e.rohr.achse, netz.punkte[i]);
                EXPECT_LE(std::fabs(x.r - 1.25f), 0.15f * 1.25f) << i;
                auf_dem_ring += std::fabs(x.r - 1.25f) < 1e-4f;
            }
            EXPECT_EQ(auf_dem_ring, 64u);
        }
        // Every lens rim point on the base circle.
        for (const auto& k : f.kuppeln) {
            std::size_t am_rand = 0;
            for (const auto& p : netz.punkte) {
                const auto x = brille::axial(k.ursprung, k.achse, p);
                if (std::fabs(x.t - k.basis_t) < 0.01f && x.r > 0.9f && x.r < 1.1f) {
                    EXPECT_NEAR(x.r, k.basis_r, 1e-5f);
                    ++am_rand;
                }
            }
            EXPECT_EQ(am_rand, 12u);
        }
        for (const auto& p : netz.punkte) {
            for (float c : p) ASSERT_FALSE(std::isnan(c));
        }
        // The face's weld keys: everything before the cut.
        const auto& vor_dem_schnitt = std::span(u->render().vertices).first(u->schnitt.vertex);
        for (const auto& v : vor_dem_schnitt) EXPECT_TRUE(f.gesicht.enthaelt(brille::Punktschluessel::von(v.position)));
        EXPECT_EQ(f.gesicht.schluessel.empty(), modus == 2);
        const auto wand = std::ranges::find(f.rohre[0].wand, 1) - f.rohre[0].wand.begin();
        EXPECT_FALSE(f.gesicht.enthaelt(brille::Punktschluessel::von(netz.punkte[static_cast<std::size_t>(wand)])));
    }
}

// A head without glow has no optics and no lines.
TEST(Optiken, OhneLeuchten) {
    const auto kp = kit::kopf_paket(kit::KopfArt::normal, [](kit::SkelettBau& b) {
        // The lens section's material becomes the housing's.
        b.materialien.back() = b.materialien[2];
    });
    auto u = samkopf::schneiden(kp.daten, kp.paket, 0);
    ASSERT_TRUE(u.has_value()) << u.error();
    const auto f = samkopf::optiken_vermessen(*u, kp.paket);
    EXPECT_TRUE(f.optiken.empty());
    EXPECT_TRUE(u->bericht.zeilen.empty());
    EXPECT_EQ(u->bericht.optiken, 0u);
}

}  // namespace

}  // namespace samkopf_optik_test
