#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "geometrie/relief.hpp"
#include "kit/netz.hpp"
#include "kit/sam.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_relief_test {

namespace {

using vektor::V3;

// Materials of the hand-made head: 0 the face skin with its normal map,
// 1 a skin without one (lips of their own), 2 rigid goggle plastic.
constexpr std::uint16_t kHaut = 0, kLippe = 1, kPlastik = 2;

upkg::Paket kopfpaket() {
    upkg::Paket p;
    p.importe = {{"Core", "Package", "Engine", 0},
                 {"Engine", "Shader", "SamHaut", -1},
                 {"Engine", "Shader", "SamLippe", -1},
                 {"Engine", "Shader", "BrillePlastic", -1}};
    return p;
}

// A texture package whose "SamHaut" has a normal map, and the relief source
// over it with the given strength.
struct Quelle {
    kit::Bytes bytes;
    upkg::Paket paket;
    std::uint32_t normal = 0;  // export index of the normal texture
    samkopf::Relief relief;

    explicit Quelle(float staerke) {
        kit::SamTexBauer tex;
        normal = static_cast<std::uint32_t>(tex.normalkarte("SamHaut", 32) - 1);
        bytes = tex.bauen();
        paket = *upkg::Paket::lese(bytes);
        relief = samkopf::Relief::neu(paket, bytes, staerke);
    }
    // Heights known by hand instead of the decoded texture: column x has
    // height x, so inside the map h(u, v) = 16 u - 0.5.
    void rampe() {
        relief::Hoehenkarte k;
        k.breite = 16;
        k.zeilen = 16;
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) k.hoehen.push_back(static_cast<float>(x));
        }
        relief.karten[normal] = std::make_shared<const relief::Hoehenkarte>(std::move(k));
    }
    void flach() {
        relief.karten[normal] =
            std::make_shared<const relief::Hoehenkarte>(relief::Hoehenkarte{std::vector<float>(16, 2.0f), 4, 4});
    }
};

// A flat sheet of w x h points `abstand` apart in the plane z = hoehe, facing up,
// in material `material`, its texture coordinates spread over 0.1 .. 0.9.
// Far from the snout, which only the pull-back test visits.
void blatt(kit::NetzBau& bau, std::uint32_t w, std::uint32_t h, float hoehe, std::uint16_t material,
           bool oben = true, float abstand = 0.5f) {
    const auto erster = static_cast<std::uint32_t>(bau.netz.punkte.size());
    for (std::uint32_t j = 0; j < h; ++j) {
        for (std::uint32_t i = 0; i < w; ++i) bau.punkt({abstand * static_cast<float>(i), abstand * static_cast<float>(j), hoehe});
    }
    const auto p = [&](std::uint32_t i, std::uint32_t j) { return erster + j * w + i; };
    for (std::uint32_t j = 0; j + 1 < h; ++j) {
        for (std::uint32_t i = 0; i + 1 < w; ++i) {
            if (oben) {
                bau.viereck(p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1), material);
            } else {
                bau.viereck(p(i, j), p(i, j + 1), p(i + 1, j + 1), p(i + 1, j), material);
            }
        }
    }
    for (std::size_t c = 0; c < bau.netz.ecken.size(); ++c) {
        auto& e = bau.netz.ecken[c];
        if (e.punkt < erster) continue;
        const auto k = e.punkt - erster;
        e.u = 0.1f + 0.8f * static_cast<float>(k % w) / static_cast<float>(std::max(w - 1, 1u));
        e.v = 0.1f + 0.8f * static_cast<float>(k / w) / static_cast<float>(std::max(h - 1, 1u));
        bau.quelle[c].setze_normale_welt({0, 0, oben ? 1.0f : -1.0f});
    }
}

samkopf::Umbau umbau(const kit::NetzBau& bau) {
    samkopf::Eingang e;
    e.mesh.materialien = {-2, -3, -4};
    samkopf::Umbau u;
    u.eingang = std::make_shared<const samkopf::Eingang>(std::move(e));
    u.netz = bau.netz;
    u.quellen = bau.quelle;
    u.mass = samkopf::kantenmass(u.netz);
    return u;
}

std::vector<std::string> relief_zeilen(const samkopf::Umbau& u) {
    std::vector<std::string> aus;
    for (const auto& z : u.bericht.zeilen) aus.push_back(z.substr(0, z.find(':')));
    return aus;
}

TEST(Relief, SchnauzeOhneRelief) {
    // Points round the snout; the pull-back takes y back by
    // S((y - 9.8) 2) S((2.4 - |x|) / 1.4) 0.55 S((73.4 - z) / 1.4) S((z - 69.6) / 1.1).
    struct Fall {
        const char* name;
        V3 p;
        float y_danach;
    };
    const Fall faelle[] = {
        {"mitten in der Schnauze", {0, 10.8f, 71.5f}, 10.25f},
        {"halb zur Seite: S(0.5) = 0.5", {1.7f, 10.8f, 71.5f}, 10.8f - 0.275f},
        {"links wie rechts", {-1.7f, 10.8f, 71.5f}, 10.8f - 0.275f},
        {"zu weit hinten", {0, 9.8f, 71.5f}, 9.8f},
        {"zu tief", {0, 10.8f, 69.6f}, 10.8f},
        {"zu hoch", {0, 10.8f, 73.4f}, 10.8f},
        {"zu weit aussen", {2.4f, 10.8f, 71.5f}, 10.8f},
    };
    kit::NetzBau bau;
    for (const auto& f : faelle) bau.punkt(f.p);
    bau.flaeche(0, 1, 2, kHaut);
    auto u = umbau(bau);
    samkopf::relief_heben(u, kopfpaket(), nullptr);
    EXPECT_EQ(u.bericht.zeilen, std::vector<std::string>{"Schnauze: 3 Punkte zurueckgenommen"});
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const auto& f = faelle[i];
        const auto& p = u.netz.punkte[i];
        EXPECT_EQ(p[0], f.p[0]) << f.name;
        EXPECT_FLOAT_EQ(p[1], f.y_danach) << f.name;
        EXPECT_EQ(p[2], f.p[2]) << f.name;
    }
}

TEST(Relief, LaeuftAbHundertundeinemPunkt) {
    // 10 x 10 sampled points give no relief; one more point on a further
    // face gives all seven relief lines in step order.
    const std::vector<std::string> ohne = {"Schnauze"};
    const std::vector<std::string> mit = {"Relief", "Relief", "Relief", "Relief", "Relief", "Relief", "Relief",
                                          "Schnauze"};
    for (const bool einer_mehr : {false, true}) {
        kit::NetzBau bau;
        blatt(bau, 10, 10, 0, kHaut);
        if (einer_mehr) {
            bau.flaeche(9, bau.punkt({5, 0, 0}), 19, kHaut);
            bau.quelle.back().setze_normale_welt({0, 0, 1});
        }
        Quelle q(1.75f);
        q.rampe();
        auto u = umbau(bau);
        const auto vorher = u.netz.punkte;
        samkopf::relief_heben(u, kopfpaket(), &q.relief);
        EXPECT_EQ(relief_zeilen(u), einer_mehr ? mit : ohne);
        if (!einer_mehr) {
            EXPECT_EQ(u.netz.punkte, vorher);
            continue;
        }
        EXPECT_EQ(u.bericht.zeilen[0], "Relief: 100 von 100 Punkten unter halber Spanne (Merkmal)");
        // Moves only along the normal (z here), never past the strength.
        std::size_t bewegt = 0;
        for (std::size_t i = 0; i < vorher.size(); ++i) {
            const auto& p = u.netz.punkte[i];
            EXPECT_EQ(p[0], vorher[i][0]);
            EXPECT_EQ(p[1], vorher[i][1]);
            EXPECT_TRUE(std::isfinite(p[2]));
            EXPECT_LE(std::fabs(p[2]), 1.75f);
            bewegt += p[2] != 0;
        }
        EXPECT_GT(bewegt, 50u);
        EXPECT_EQ(u.netz.punkte[0], vorher[0]) << "the anchor";
    }
}

TEST(Relief, GleicheHoehenHebenNichts) {
    kit::NetzBau bau;
    blatt(bau, 11, 10, 0, kHaut);
    Quelle q(1.75f);
    q.flach();
    auto u = umbau(bau);
    const auto vorher = u.netz.punkte;
    samkopf::relief_heben(u, kopfpaket(), &q.relief);
    EXPECT_EQ(relief_zeilen(u).size(), 8u);
    EXPECT_EQ(u.netz.punkte, vorher);
}

TEST(Relief, StarreUndAnkerBleiben) {
    // Point 60 lies on skin and on a rigid face; point 0 is the anchor.
    kit::NetzBau bau;
    blatt(bau, 11, 10, 0, kHaut);
    bau.flaeche(60, bau.punkt({3, 3, 1}), bau.punkt({3.5f, 3, 1}), kPlastik);
    Quelle q(1.75f);
    q.rampe();
    auto u = umbau(bau);
    const auto vorher = u.netz.punkte;
    samkopf::relief_heben(u, kopfpaket(), &q.relief);
    ASSERT_EQ(relief_zeilen(u).size(), 8u);
    EXPECT_EQ(u.netz.punkte[0], vorher[0]);
    EXPECT_EQ(u.netz.punkte[60], vorher[60]);
    EXPECT_EQ(u.netz.punkte[110], vorher[110]);
    EXPECT_NE(u.netz.punkte[59], vorher[59]);
    EXPECT_NE(u.netz.punkte[10], vorher[10]);
}

TEST(Relief, HangbremseHaeltNachbarnBeieinander) {
    // Edges of 6 take the full span (w = 1); a strength of 100 would raise
    // neighbouring columns about 10 apart, the brake allows half an edge.
    // The rigid point 60 stays at 0, so its neighbours end near it.
    kit::NetzBau bau;
    blatt(bau, 11, 10, 0, kHaut, true, 6.0f);
    bau.flaeche(60, bau.punkt({3, 3, 1}), bau.punkt({3.5f, 3, 1}), kPlastik);
    Quelle q(100.0f);
    q.rampe();
    auto u = umbau(bau);
    samkopf::relief_heben(u, kopfpaket(), &q.relief);
    EXPECT_EQ(u.bericht.zeilen[0], "Relief: 0 von 108 Punkten unter halber Spanne (Merkmal)");
    EXPECT_NE(u.bericht.zeilen[2], "Relief: 0 Kanten steiler als die Bremse");
    const auto& p = u.netz.punkte;
    float steilste = 0;
    for (const auto& d : u.netz.dreiecke) {
        for (int k = 0; k < 3; ++k) {
            const auto& a = p[u.netz.ecken[d.ecken[k]].punkt];
            const auto& b = p[u.netz.ecken[d.ecken[(k + 1) % 3]].punkt];
            const float l = std::hypot(a[0] - b[0], a[1] - b[1]);
            if (l > 1) steilste = std::max(steilste, std::fabs(a[2] - b[2]) / l);
        }
    }
    // Within what the brake's last round leaves (it stops below 1 %
    // excess per round, after at most 32 rounds), far below the 1.7 unbraked.
    EXPECT_GT(steilste, 0.45f);
    EXPECT_LT(steilste, 0.6f);
    EXPECT_EQ(p[60][2], 0.0f);
    EXPECT_NEAR(p[59][2], -3.0f, 1e-4f);  // half an edge below its fixed neighbour
    for (const auto& q : p) EXPECT_TRUE(std::isfinite(q[2]));
}

TEST(Relief, LippenRuhenUndIhreRingeGestuft) {
    // A skin of 12 x 10 points facing up and, 1.0 above its first two rows,
    // a lip facing down: a slit. Rows 0 to 2 lie within 1.2 of the lip and
    // keep none of their relief; rows 3, 4, 5 keep 0.15, 0.4 and 0.75 of it;
    // the rest all of it. The lip has no map, so the skin's heights, spread
    // and brakes stay what they are without it.
    const auto heben = [](bool mit_lippe) {
        kit::NetzBau bau;
        blatt(bau, 12, 10, 0, kHaut);
        if (mit_lippe) blatt(bau, 12, 2, 1.0f, kLippe, false);
        Quelle q(1.75f);
        q.rampe();
        auto u = umbau(bau);
        samkopf::relief_heben(u, kopfpaket(), &q.relief);
        return u;
    };
    const auto ohne = heben(false);
    const auto mit = heben(true);
    EXPECT_EQ(ohne.bericht.zeilen[3], "Relief: 0 Punkte am Spaltrand beruhigt");
    EXPECT_EQ(mit.bericht.zeilen[5], "Relief: 36 Spaltpaare gefunden, 0 zugehalten");
    constexpr float kFaktor[] = {0, 0, 0, 0.15f, 0.4f, 0.75f, 1, 1, 1, 1};
    std::size_t verglichen = 0;
    for (std::uint32_t i = 0; i < 120; ++i) {
        const float a = ohne.netz.punkte[i][2];
        const float b = mit.netz.punkte[i][2];
        if (std::fabs(a) < 1e-3f) continue;
        EXPECT_FLOAT_EQ(b, a * kFaktor[i / 12]) << "Punkt " << i;
        ++verglichen;
    }
    EXPECT_GT(verglichen, 60u);
    for (std::uint32_t i = 120; i < 144; ++i) EXPECT_EQ(mit.netz.punkte[i][2], 1.0f);
}

TEST(Spaltpaare, LippeUeberDerHaut) {
    // The slit of the test above: skin points 0 to 119 in rows of 12, 0.5
    // apart, and the lip 1.0 above rows 0 and 1 (points 120 to 143), not
    // joined to it. Rows 0 and 1 pair with the lip point straight above,
    // row 2 with the lip's row 1, sqrt(1.25) away; row 3 is 1.41 away from
    // it. Inside each sheet every point within 1.2 lies within five rings.
    kit::NetzBau bau;
    blatt(bau, 12, 10, 0, kHaut);
    blatt(bau, 12, 2, 1.0f, kLippe, false);
    const auto paare = samkopf::spaltpaare(bau.netz, samkopf::Nachbarn(bau.netz));
    ASSERT_EQ(paare.size(), 36u);
    for (std::uint32_t k = 0; k < 36; ++k) {
        const std::uint32_t reihe = k / 12, spalte = k % 12;
        EXPECT_EQ(paare[k].a, k);
        EXPECT_EQ(paare[k].b, 120 + std::min(reihe, 1u) * 12 + spalte) << k;
        EXPECT_FLOAT_EQ(paare[k].laenge, reihe < 2 ? 1.0f : std::sqrt(1.25f)) << k;
    }
}

TEST(Relief, NormalkarteEinmalGelesen) {
    // The decoded bump map of "SamHaut" serves every mesh of a run; other
    // materials have none.
    Quelle q(1.75f);
    const auto kopf = kopfpaket();
    const std::vector<std::int64_t> materialien = {-2, -3, -4};
    EXPECT_FALSE(samkopf::hoehenkarte(q.relief, kopf, materialien, kLippe)) << "not in the texture package";
    EXPECT_FALSE(samkopf::hoehenkarte(q.relief, kopf, materialien, kPlastik)) << "rigid";
    EXPECT_FALSE(samkopf::hoehenkarte(q.relief, kopf, materialien, 3)) << "past the list";
    EXPECT_TRUE(q.relief.karten.empty());
    const auto karte = samkopf::hoehenkarte(q.relief, kopf, materialien, kHaut);
    ASSERT_TRUE(karte);
    EXPECT_EQ(karte->breite, 32u);
    EXPECT_EQ(karte->zeilen, 32u);

    for (int mesh = 0; mesh < 2; ++mesh) {
        kit::NetzBau bau;
        blatt(bau, 11, 10, 0, kHaut);
        auto u = umbau(bau);
        const auto vorher = u.netz.punkte;
        samkopf::relief_heben(u, kopf, &q.relief);
        EXPECT_NE(u.netz.punkte, vorher);
        ASSERT_EQ(q.relief.karten.size(), 1u);
        EXPECT_EQ(q.relief.karten.at(q.normal), karte);
    }
}

}  // namespace

}  // namespace samkopf_relief_test
