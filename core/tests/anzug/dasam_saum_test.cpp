// The hem: rigid places, the rings around them, the smoothing's links and
// the head chain of lagging rigid pieces.
#include <gtest/gtest.h>

#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_saum_test {

namespace {

using dasam::Bindung;
using dasam::Ortskante;
using dasam::Verpflanzung;

constexpr std::uint8_t SPINE = 1, HEAD = 5, GOGGLES = 6;
// Outfit bones: 50 the rigid pieces', 51 and 52 the soft skin's.
constexpr std::uint8_t DA = 50;

Verpflanzung zustand(const upkg::Paket& paket, const dasam::DaHaut& haut, const std::vector<kit::Hautprobe>& h) {
    return kit::probenzustand(paket, haut, h,
                              {{"B Pelvis", {}},
                               {"B Spine", {}},
                               {"B Spine1", {}},
                               {"B Spine2", {}},
                               {"B Neck", {}},
                               {"B Head", {}},
                               {"B Goggles", {}}});
}

kit::Hautprobe starr(const vektor::V3& p, Bindung b = {{SPINE, 255}}) {
    return {p, {DA, 0, 0, 0}, {255, 0, 0, 0}, std::move(b)};
}
kit::Hautprobe weich(const vektor::V3& p, Bindung b = {{SPINE, 255}}) {
    return {p, {51, 52, 0, 0}, {128, 127, 0, 0}, std::move(b)};
}

// Triangles (i, j, j): one edge from vertex i to vertex j.
void kante(dasam::DaHaut& haut, std::uint16_t i, std::uint16_t j) {
    haut.haut_dreiecke.push_back({i, j, j, 0});
}

// A chain of places 2 apart, the first rigid: "SAUM" rings grow the hem
// along it, and the links are the edges that touch the hem. "+2" is two
// rings, "2.0" no number; the largest count stops when nothing grows.
TEST(Saum, Ringe) {
    const upkg::Paket paket;
    std::vector<kit::Hautprobe> h = {starr({0, 0, 0})};
    for (int i = 1; i < 6; ++i) h.push_back(weich({2.0f * static_cast<float>(i), 0, 0}));
    auto haut = kit::probenhaut(h);
    for (std::uint16_t i = 0; i + 1 < 6; ++i) kante(haut, i, static_cast<std::uint16_t>(i + 1));
    const auto glied = [](std::uint32_t a) { return Ortskante{a, a + 1, 2.0f}; };
    const struct {
        std::optional<std::string> wert;
        std::uint32_t glieder;
    } faelle[] = {{"0", 1}, {std::nullopt, 2}, {"+2", 3}, {"2.0", 2}, {"4294967295", 5}};
    for (const auto& f : faelle) {
        Verpflanzung v = zustand(paket, haut, h);
        const kit::Umgebung u("SAUM", f.wert);
        ASSERT_TRUE(dasam::saum(v));
        std::vector<Ortskante> erwartet;
        for (std::uint32_t a = 0; a < f.glieder; ++a) erwartet.push_back(glied(a));
        EXPECT_EQ(v.saum_kanten, erwartet) << f.wert.value_or("-");
    }
}

// A place is rigid when each of its vertices carries at least 0.95 of its
// own weight on one bone, always the same; locked or goggle skin takes no
// link. Seen through the links of the hem without rings.
TEST(Saum, StarreOrte) {
    const upkg::Paket paket;
    using Eigen = std::pair<std::array<std::uint8_t, 4>, std::array<std::uint8_t, 4>>;
    const struct {
        const char* name;
        std::vector<Eigen> eigen;  // the vertices of place 0
        bool gesperrt = false;     // its last vertex locked
        bool brille = false;       // place 1 on goggles
        bool verbunden;
    } faelle[] = {
        {"243/12", {{{DA, 51, 0, 0}, {243, 12, 0, 0}}}, false, false, true},
        {"242/13", {{{DA, 51, 0, 0}, {242, 13, 0, 0}}}, false, false, false},
        {"zwei Knochen", {{{DA, 51, 0, 0}, {247, 8, 0, 0}}, {{51, DA, 0, 0}, {245, 10, 0, 0}}}, false, false, false},
        {"ein Knochen", {{{DA, 0, 0, 0}, {255, 0, 0, 0}}, {{51, DA, 0, 0}, {12, 243, 0, 0}}}, false, false, true},
        {"dann ohne Gewicht", {{{DA, 0, 0, 0}, {255, 0, 0, 0}}, {{DA, 0, 0, 0}, {0, 0, 0, 0}}}, false, false, false},
        {"erst ohne Gewicht", {{{DA, 0, 0, 0}, {0, 0, 0, 0}}, {{DA, 0, 0, 0}, {255, 0, 0, 0}}}, false, false, false},
        {"gesperrt", {{{DA, 0, 0, 0}, {255, 0, 0, 0}}, {{DA, 0, 0, 0}, {255, 0, 0, 0}}}, true, false, false},
        {"Brille", {{{DA, 0, 0, 0}, {255, 0, 0, 0}}}, false, true, false},
    };
    for (const auto& f : faelle) {
        std::vector<kit::Hautprobe> h;
        for (const auto& [k, g] : f.eigen) h.push_back({{0, 0, 0}, k, g, {{SPINE, 255}}});
        h.push_back(weich({2, 0, 0}, f.brille ? Bindung{{SPINE, 250}, {GOGGLES, 5}} : Bindung{{SPINE, 255}}));
        auto haut = kit::probenhaut(h);
        kante(haut, 0, static_cast<std::uint16_t>(h.size() - 1));
        Verpflanzung v = zustand(paket, haut, h);
        if (f.gesperrt) v.gesperrt[h.size() - 2] = 1;
        const kit::Umgebung u("SAUM", "0");
        ASSERT_TRUE(dasam::saum(v));
        const std::vector<Ortskante> erwartet =
            f.verbunden ? std::vector<Ortskante>{{0, 1, 2.0f}} : std::vector<Ortskante>{};
        EXPECT_EQ(v.saum_kanten, erwartet) << f.name;
    }
}

// Hem places reach unjoined places within 1.2: at 1.2 linked, at 1.21 not,
// 0.0005 never (not along an edge either). Places far out in saturated
// cells and a place that is not a number find no partner and break nothing.
TEST(Saum, Naehe) {
    const upkg::Paket paket;
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<kit::Hautprobe> h = {
        starr({0, 0, 0}),
        weich({0, 0, 1.2f}),
        weich({0, 1.21f, 0}),
        weich({0.0005f, 0, 0}),
        weich({0, -1, 0}),  // locked
        weich({5, 5, 5}),
        weich({5, 5, 5.5f}),  // near 5, neither in the hem
        weich({kNan, 0, 0}),
        starr({3e38f, 3e38f, 3e38f}),
        starr({-3e38f, -3e38f, -3e38f}),
        weich({std::nextafter(3e38f, 0.0f), 3e38f, 3e38f}),
    };
    auto haut = kit::probenhaut(h);
    kante(haut, 0, 3);
    Verpflanzung v = zustand(paket, haut, h);
    v.gesperrt[4] = 1;
    const kit::Umgebung u("SAUM", "0");
    ASSERT_TRUE(dasam::saum(v));
    EXPECT_EQ(v.saum_kanten, (std::vector<Ortskante>{{0, 1, 1.2f}}));
}

// Single places 2 apart (no links). A rigid piece whose outfit bone
// typically carries 0.9 head chain, at 0.7 itself (178 on "B Head", 77 on "B Spine"), is lifted to t = 0.75: 191 and
// 64. Pieces at the typical share, without head chain, soft, or sharing
// their place with a locked vertex stay; each place's shares are taken
// after the lift.
TEST(Saum, KetteAngleichen) {
    const upkg::Paket paket;
    const Bindung zurueck{{HEAD, 178}, {SPINE, 77}}, typisch{{HEAD, 9}, {SPINE, 1}};
    const std::vector<kit::Hautprobe> h = {
        starr({0, 0, 0}, zurueck),  starr({2, 0, 0}, typisch),  starr({4, 0, 0}, typisch),
        starr({6, 0, 0}, typisch),  starr({8, 0, 0}, typisch),  starr({10, 0, 0}, {{SPINE, 255}}),
        starr({12, 0, 0}, zurueck), starr({12, 0, 0}, zurueck),  // locked
        weich({14, 0, 0}, zurueck),
    };
    const auto haut = kit::probenhaut(h);
    Verpflanzung v = zustand(paket, haut, h);
    v.gesperrt[7] = 1;
    ASSERT_TRUE(dasam::saum(v));
    EXPECT_EQ(v.haut_bindung[0], (Bindung{{HEAD, 191}, {SPINE, 64}}));
    for (std::size_t j = 1; j < h.size(); ++j) EXPECT_EQ(v.haut_bindung[j], h[j].bindung) << j;
    ASSERT_EQ(v.ort_bindung.size(), 8u);
    EXPECT_EQ(v.ort_bindung[0], (dasam::Anteile{{HEAD, 191.0f / 255.0f}, {SPINE, 64.0f / 255.0f}}));
    EXPECT_EQ(v.ort_bindung[1], (dasam::Anteile{{HEAD, 0.9f}, {SPINE, 0.1f}}));
    EXPECT_EQ(v.da_vorlage[0], (dasam::Anteile{{DA, 1.0f}}));
    EXPECT_EQ(v.da_vorlage[7], (dasam::Anteile{{51, 128.0f / 255.0f}, {52, 127.0f / 255.0f}}));
    EXPECT_TRUE(v.saum_kanten.empty());
    EXPECT_TRUE(v.bericht.zeilen.empty());
}

}  // namespace

}  // namespace dasam_saum_test
