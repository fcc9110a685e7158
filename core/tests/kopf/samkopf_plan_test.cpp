#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kopf.hpp"
#include "kit/paket.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_plan_test {

namespace {

using V3 = vektor::V3;
using Dreieck = std::array<V3, 3>;
using Uv = std::array<std::array<float, 2>, 3>;

// Loose seeds on top of the head, all with UV (0, 0).
kit::LoserAbschnitt saaten(const char* material, int zahl, float y, float z) {
    kit::LoserAbschnitt a{material, {}};
    for (int i = 0; i < zahl; ++i) {
        const float x = 3.0f * static_cast<float>(i);
        a.dreiecke.push_back({V3{x, y, z}, V3{x + 1, y, z}, V3{x, y + 1, z}});
    }
    return a;
}
kit::LoserAbschnitt gehaeuse() { return saaten("BrillePlastic", 50, 0, 79); }
kit::LoserAbschnitt linsen() { return saaten("LinseGlow", 10, 5, 80); }

// A rest triangle far below the goggles whose UV box, grown by the one-cell
// margin, covers exactly columns c0..c1 and rows r0..r1 (each span at least
// three cells).
void belegt(kit::LoserAbschnitt& a, int c0, int c1, int r0, int r1) {
    const float y = static_cast<float>(a.dreiecke.size());
    a.dreiecke.push_back({V3{0, y, 0}, V3{1, y, 0}, V3{0, y + 0.5f, 0}});
    const float u0 = static_cast<float>(c0 + 1) / 64, u1 = static_cast<float>(c1 - 1) / 64;
    const float v0 = static_cast<float>(r0 + 1) / 64, v1 = static_cast<float>(r1 - 1) / 64;
    a.uv.resize(a.dreiecke.size() - 1);
    a.uv.push_back(Uv{{{u0, v0}, {u1, v0}, {u0, v1}}});
}

// Everything taken but the given free rectangles (columns, rows; inclusive),
// as bands above, between and below them and pieces beside them.
struct Loch {
    int c0, c1, r0, r1;
};
kit::LoserAbschnitt mit_loechern(const std::vector<Loch>& loecher) {
    kit::LoserAbschnitt a = gehaeuse();
    int zeile = 0;
    for (const auto& l : loecher) {  // sorted by rows, none sharing a row
        if (l.r0 > zeile) belegt(a, 0, 63, zeile, l.r0 - 1);
        if (l.c0 > 0) belegt(a, 0, l.c0 - 1, l.r0, l.r1);
        if (l.c1 < 63) belegt(a, l.c1 + 1, 63, l.r0, l.r1);
        zeile = l.r1 + 1;
    }
    if (zeile <= 63) belegt(a, 0, 63, zeile, 63);
    return a;
}

std::string fehler(const kit::LoserAbschnitt& a) {
    const auto kp = kit::lose_dreiecke({a, linsen()});
    const auto r = samkopf::brille_plan(kp.bytes);
    return r ? std::string() : r.error();
}

std::array<float, 4> insel(const kit::LoserAbschnitt& a) {
    const auto kp = kit::lose_dreiecke({a, linsen()});
    const auto r = samkopf::brille_plan(kp.bytes);
    EXPECT_TRUE(r.has_value()) << r.error();
    if (!r || r->size() != 1 || !r->front().insel) return {};
    return *r->front().insel;
}

constexpr float z(int zellen) { return static_cast<float>(zellen) / 64.0f; }

TEST(BrillePlan, FreieInsel) {
    struct Fall {
        const char* name;
        std::vector<Loch> loecher;
        std::array<float, 4> insel;  // smallest u, largest u, smallest v, largest v
    };
    const std::vector<Fall> faelle{
        {"exactly 8 x 8", {{20, 27, 30, 37}}, {z(20), z(28), z(30), z(38)}},
        {"at the last row and column", {{56, 63, 56, 63}}, {z(56), z(64), z(56), z(64)}},
        // Both 8 x 8: the one whose last row comes first wins.
        {"a tie of areas", {{40, 47, 10, 17}, {3, 10, 40, 47}}, {z(40), z(48), z(10), z(18)}},
        {"the larger of two", {{40, 47, 10, 17}, {3, 11, 40, 47}}, {z(3), z(12), z(40), z(48)}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(insel(mit_loechern(f.loecher)), f.insel);
    }
}

TEST(BrillePlan, Ablehnungen) {
    const auto kp_normal = kit::kopf_paket();
    const auto kaputt = [] {
        auto kp = kit::kopf_paket(kit::KopfArt::da_brille);
        kp.bytes.resize(kp.bytes.size() / 2);
        return kp.bytes;
    }();
    struct Fall {
        const char* name;
        std::string fehler;
        std::string erwartet;
    };
    const std::vector<Fall> faelle{
        {"7 wide", fehler(mit_loechern({{20, 26, 30, 37}})), "SamKopf: freie Insel auf BrillePlastic zu klein (7x8 Kaestchen)"},
        {"7 high", fehler(mit_loechern({{20, 27, 30, 36}})), "SamKopf: freie Insel auf BrillePlastic zu klein (8x7 Kaestchen)"},
        {"all taken", fehler(mit_loechern({})), "SamKopf: keine freie Insel auf BrillePlastic"},
        {"no swappable goggles", samkopf::brille_plan(kp_normal.bytes).error(), "kein Modell mit tauschbarer Brille"},
        {"no package", samkopf::brille_plan(kaputt).error().substr(0, 7), "Paket: "},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.fehler, f.erwartet);
    }
}

// Without rest triangles on the goggle material there is no island, but the
// old goggles' UVs are still collected.
TEST(BrillePlan, OhneRestKeineInsel) {
    auto a = gehaeuse();
    a.uv.assign(a.dreiecke.size(), Uv{{{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1.0f}}});
    const auto kp = kit::lose_dreiecke({a, linsen()});
    const auto plaene = samkopf::brille_plan(kp.bytes);
    ASSERT_TRUE(plaene.has_value()) << plaene.error();
    ASSERT_EQ(plaene->size(), 1u);
    const auto& p = plaene->front();
    EXPECT_FALSE(p.insel.has_value());
    EXPECT_EQ(p.restzahl, 0u);
    ASSERT_EQ(p.brillen_uv.size(), 50u);
    EXPECT_EQ(p.brillen_uv[7], (bild::UvDreieck{{{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1.0f}}}));
}

// The kit head wearing its goggles: one plan, whose island holds no UV of
// the old goggles.
TEST(BrillePlan, KitKopf) {
    const auto kp = kit::kopf_paket(kit::KopfArt::da_brille);
    const auto plaene = samkopf::brille_plan(kp.bytes);
    ASSERT_TRUE(plaene.has_value()) << plaene.error();
    ASSERT_EQ(plaene->size(), 1u);
    const auto& p = plaene->front();
    EXPECT_EQ(p.export_name, "SamKopf");
    EXPECT_EQ(p.material, "BrillePlastic");
    EXPECT_EQ(p.restzahl, 4u);
    ASSERT_TRUE(p.insel.has_value());
    // The housing's UVs take u and v up to 0.375 and their margin: the free
    // columns to the right and the free rows below tie, and the columns close
    // first.
    EXPECT_EQ(*p.insel, (std::array{z(26), 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(p.brillen_uv.size(), 72u);
    const auto [u0, u1, v0, v1] = *p.insel;
    for (const auto& d : p.brillen_uv) {
        for (const auto& [u, v] : d) EXPECT_FALSE(u >= u0 && u <= u1 && v >= v0 && v <= v1) << u << " " << v;
    }
}

}  // namespace

}  // namespace samkopf_plan_test
