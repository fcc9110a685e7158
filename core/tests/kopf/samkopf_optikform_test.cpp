#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/kopf.hpp"
#include "kit/netz.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_optikform_test {

namespace {

using vektor::V3;

constexpr float kGrad = 3.14159265f / 180.0f;

// On the unit circle round the z axis at `grad` degrees, radius r, height z.
V3 kreis(float grad, float r, float z) {
    return {r * vektor::kosinus(grad * kGrad), r * vektor::sinus(grad * kGrad), z};
}

TEST(Optikform, NeuerPunktZwischenWandUndLinseBleibt) {
    // W0, W1 on the wall of a tube of radius 1 round the z axis (30 degrees
    // apart), L inside it, 0.98 out, on no wall. Refined once: the point on
    // W0-W1 (a chord, 0.966 out) goes onto the wall; those on W0-L and W1-L
    // are no wall points and stay on their chords.
    kit::NetzBau bau;
    const auto w0 = bau.punkt(kreis(0, 1, 0)), w1 = bau.punkt(kreis(30, 1, 0)), l = bau.punkt(kreis(15, 0.98f, -0.3f));
    bau.flaeche(w0, w1, l);
    samkopf::Umbau u;
    samkopf::Optikformen o;
    const brille::Rohr rohr{{{-1, 1}, {1, 1}}, {0, 0, 0}, {0, 0, 1}, -1.04f, 1.04f, 0.15f};
    o.rohre.push_back({rohr, {1, 1, 0}});
    auto v = brille::verfeinere_zone_mit_normalen(bau.netz, 179.0f, brille::uv_mittel, std::nullopt, {});
    u.netz = v.netz;
    samkopf::optiken_formen(u, o, v.eltern);

    ASSERT_EQ(o.rohre[0].wand.size(), u.netz.punkte.size());
    for (std::size_t c = 3; c < u.netz.ecken.size(); ++c) {
        const auto [a, b] = v.eltern[c];
        const std::uint32_t p = u.netz.ecken[c].punkt;
        const bool wand = v.netz.ecken[a].punkt != l && v.netz.ecken[b].punkt != l;
        EXPECT_EQ(o.rohre[0].wand[p], wand ? 1 : 0) << c;
        if (wand) {
            EXPECT_NEAR(std::hypot(u.netz.punkte[p][0], u.netz.punkte[p][1]), 1.0f, 1e-6f);
            EXPECT_EQ(u.netz.punkte[p][2], v.netz.punkte[p][2]);
        } else {
            EXPECT_EQ(u.netz.punkte[p], v.netz.punkte[p]) << c;
        }
    }
}

TEST(Optikform, FaseLaesstDieWandIhremRohr) {
    // A wall point 5 % outside a tube of radius 1 round the z axis, 0.05
    // behind the front circle (z -1) of a bevel in to radius 0.5 at z -1.5.
    // The tube puts it onto its radius; the bevel would put it onto its outer
    // circle (z -1), but leaves the wall of a tube whose origin lies closer
    // than 0.5 to its own.
    for (const float versatz : {0.49f, 0.5f}) {
        kit::NetzBau bau;
        const auto p = bau.punkt({1.05f, 0, -0.95f}), q = bau.punkt({5, 5, 5}), r = bau.punkt({5, 6, 5});
        bau.flaeche(p, q, r);
        samkopf::Umbau u;
        u.netz = bau.netz;
        samkopf::Optikformen o;
        // The same wall seen from an origin `versatz` further along the axis.
        const brille::Rohr rohr{{{-1 - versatz, 1}, {1 - versatz, 1}}, {0, 0, versatz}, {0, 0, 1},
                                -1.04f - versatz, 1.04f - versatz, 0.15f};
        o.rohre.push_back({rohr, {1, 0, 0}});
        o.fasen.push_back({{0, 0, 0}, {0, 0, 1}, 1.0f, -1.0f, 0.5f, -1.5f});
        const std::vector<std::array<std::uint32_t, 2>> eltern{{0, 0}, {1, 1}, {2, 2}};
        samkopf::optiken_formen(u, o, eltern);
        const V3& x = u.netz.punkte[p];
        EXPECT_NEAR(std::hypot(x[0], x[1]), 1.0f, 1e-6f) << versatz;
        EXPECT_NEAR(x[2], versatz < 0.5f ? -0.95f : -1.0f, 1e-6f) << versatz;
        EXPECT_EQ(o.rohre[0].wand, (std::vector<std::uint8_t>{1, 0, 0}));
    }
}

// The kit head, cut, measured and refined as the rebuild does it.
struct Kopf {
    kit::KopfPaket kp = kit::kopf_paket();
    samkopf::Umbau u;
    samkopf::Optikformen optik;
    brille::Netz vorher;  // after the measurement

    explicit Kopf(std::uint8_t modus) {
        u = samkopf::schneiden(kp.daten, kp.paket, modus).value();
        u.mass = samkopf::kantenmass(u.netz);
        optik = samkopf::optiken_vermessen(u, kp.paket);
        vorher = u.netz;
    }
};

TEST(Optikform, RundeNullRundetDenKragenDerDrittenLinse) {
    // Round 0 refines nothing; its cross-section step finds, round the third
    // lens (no tube), its six housing points of radii 0.66 to 0.75 at t 0.25
    // and 0.35 in one slice and puts them at their median, the fourth
    // smallest (0.72). The lens's own points are glow, the two tubed lenses
    // are left to the snaps: nothing else moves.
    for (const std::uint8_t modus : {0, 2}) {
        Kopf k(modus);
        ASSERT_EQ(k.optik.optiken.size(), 3u);
        ASSERT_EQ(k.optik.rohre.size(), 2u);
        const auto& dritte = k.optik.optiken[2];
        ASSERT_TRUE(samkopf::gleichmaessig_verfeinern(k.u, k.optik, 0).has_value());
        ASSERT_TRUE(samkopf::am_budget_verfeinern(k.u, k.optik, modus, 0).has_value());
        const auto& netz = k.u.netz;
        ASSERT_EQ(netz.punkte.size(), k.vorher.punkte.size());
        std::vector<float> radien;
        std::vector<std::uint32_t> kragen;
        for (std::uint32_t p = 0; p < netz.punkte.size(); ++p) {
            const auto x = brille::axial(dritte.mitte, dritte.achse, k.vorher.punkte[p]);
            if (x.r > 0.6f && x.r < 0.8f && x.t > 0 && x.t < 0.5f) {
                kragen.push_back(p);
                radien.push_back(x.r);
            }
        }
        ASSERT_EQ(kragen.size(), 6u);
        std::ranges::sort(radien);
        EXPECT_NEAR(radien[3], 0.72f, 1e-5f);
        std::uint32_t bewegt = 0;
        for (std::uint32_t p = 0; p < netz.punkte.size(); ++p) {
            const bool anders = netz.punkte[p] != k.vorher.punkte[p];
            bewegt += anders;
            if (std::ranges::find(kragen, p) == kragen.end()) {
                EXPECT_FALSE(anders) << p;
                continue;
            }
            const auto x = brille::axial(dritte.mitte, dritte.achse, netz.punkte[p]);
            const auto x0 = brille::axial(dritte.mitte, dritte.achse, k.vorher.punkte[p]);
            EXPECT_NEAR(x.r, radien[3], 1e-5f) << p;
            EXPECT_NEAR(x.t, x0.t, 1e-5f) << p;
            EXPECT_NEAR(vektor::laenge(vektor::minus(vektor::durch(x.radial, x.r), vektor::durch(x0.radial, x0.r))),
                        0, 1e-5f)
                << p;
        }
        EXPECT_EQ(bewegt, 5u);
    }
}

TEST(Optikform, KopfBleibtNachDenRundenRund) {
    // After the uniform round, the adaptive rounds of mode 2 and the optic
    // passes, every tube wall point lies on the profile radius, every lens
    // point of a dome on its cap and every other point in a bevel's band on
    // its cone, to float precision. Without the snaps the new points would
    // sit on chords, up to 2 % inside.
    for (const std::uint8_t modus : {0, 1, 2}) {
        SCOPED_TRACE(int{modus});
        Kopf k(modus);
        ASSERT_TRUE(samkopf::gleichmaessig_verfeinern(k.u, k.optik, 1).has_value());
        ASSERT_TRUE(samkopf::am_budget_verfeinern(k.u, k.optik, modus, 20000).has_value());
        const auto& netz = k.u.netz;
        for (const auto& p : netz.punkte) {
            for (const float c : p) ASSERT_TRUE(std::isfinite(c));
        }
        for (const auto& d : netz.dreiecke) {
            for (const auto e : d.ecken) ASSERT_LT(e, netz.ecken.size());
        }

        std::vector<std::uint8_t> an_wand(netz.punkte.size(), 0);
        std::size_t wandpunkte = 0;
        for (const auto& e : k.optik.rohre) {
            ASSERT_EQ(e.wand.size(), netz.punkte.size());
            for (std::uint32_t p = 0; p < netz.punkte.size(); ++p) {
                if (e.wand[p] != 1) continue;
                an_wand[p] = 1;
                const auto x = brille::axial(e.rohr.ursprung, brille::einheit(e.rohr.achse), netz.punkte[p]);
                if (x.t < e.rohr.t_von || x.t > e.rohr.t_bis) continue;
                ++wandpunkte;
                EXPECT_NEAR(x.r, e.rohr.radius_bei(x.t), 1e-5f) << p;
            }
        }
        // Four rings of 16 per tube, and new points between them.
        EXPECT_GT(wandpunkte, 2u * 64u);

        std::size_t linse = 0, kegel = 0;
        for (const auto& kuppel : k.optik.kuppeln) {
            for (const auto& d : netz.dreiecke) {
                if (!k.optik.leuchten(d.material)) continue;
                for (const auto e : d.ecken) {
                    const auto x = brille::axial(kuppel.ursprung, kuppel.achse, netz.punkte[netz.ecken[e].punkt]);
                    if (x.r > 1.02f * kuppel.basis_r) continue;
                    ++linse;
                    EXPECT_NEAR(x.t, kuppel.kappe_t(std::min(x.r, kuppel.basis_r)), 1e-5f);
                }
            }
        }
        EXPECT_GT(linse, 0u);
        for (const auto& f : k.optik.fasen) {
            for (std::uint32_t p = 0; p < netz.punkte.size(); ++p) {
                const auto x = brille::axial(f.ursprung, f.achse, netz.punkte[p]);
                if (an_wand[p] || !f.im_band(x)) continue;
                ++kegel;
                EXPECT_NEAR(x.t, f.t_bei(x.r), 1e-5f) << p;
            }
        }
        EXPECT_GT(kegel, 0u);
    }
}

}  // namespace

}  // namespace samkopf_optikform_test
