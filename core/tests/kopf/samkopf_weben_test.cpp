#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "kit/umgebung.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_weben_test {

namespace {

using samkopf::Dreieck16;

std::vector<Dreieck16> entschluesselt(const std::vector<std::uint16_t>& liste, std::size_t start) {
    std::vector<Dreieck16> aus;
    for (std::size_t i = start; i + 2 < liste.size(); ++i) {
        const auto a = liste[i], b = liste[i + 1], c = liste[i + 2];
        if (a == b || b == c || a == c) continue;
        aus.push_back((i - start) % 2 == 0 ? Dreieck16{a, b, c} : Dreieck16{a, c, b});
    }
    return aus;
}

// The rotation that starts with the smallest index: equal for the same
// triangle in the same winding.
Dreieck16 kanonisch(const Dreieck16& d) {
    const int k = d[0] <= d[1] && d[0] <= d[2] ? 0 : d[1] <= d[2] ? 1 : 2;
    return {d[k], d[(k + 1) % 3], d[(k + 2) % 3]};
}

std::vector<Dreieck16> sortiert_kanonisch(std::vector<Dreieck16> d) {
    for (auto& t : d) t = kanonisch(t);
    std::sort(d.begin(), d.end());
    return d;
}

// w x h quads, two triangles each, counter-clockwise seen from +z.
std::vector<Dreieck16> gitter(std::uint16_t w, std::uint16_t h) {
    std::vector<Dreieck16> d;
    const auto p = [&](int x, int y) { return static_cast<std::uint16_t>(y * (w + 1) + x); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            d.push_back({p(x, y), p(x + 1, y), p(x + 1, y + 1)});
            d.push_back({p(x, y), p(x + 1, y + 1), p(x, y + 1)});
        }
    }
    return d;
}

// w x h quads with diagonals either way and every fifth quad or so left
// out, drawn by a fixed pseudo-random sequence: strips here sometimes do
// better by turning than by going straight on.
std::vector<Dreieck16> flickengitter(std::uint16_t w, std::uint16_t h) {
    std::vector<Dreieck16> d;
    const auto p = [&](int x, int y) { return static_cast<std::uint16_t>(y * (w + 1) + x); };
    std::uint32_t z = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            z = z * 1103515245u + 12345u;
            if ((z >> 20) % 5 == 0) continue;
            if ((z >> 16) & 1) {
                d.push_back({p(x, y), p(x + 1, y), p(x + 1, y + 1)});
                d.push_back({p(x, y), p(x + 1, y + 1), p(x, y + 1)});
            } else {
                d.push_back({p(x, y), p(x + 1, y), p(x, y + 1)});
                d.push_back({p(x + 1, y), p(x + 1, y + 1), p(x, y + 1)});
            }
        }
    }
    return d;
}

// A closed latitude-longitude sphere: poles 0 and 1, rings of `n` points.
std::vector<Dreieck16> kugel(int ringe, int n) {
    std::vector<Dreieck16> d;
    const auto p = [&](int r, int k) { return static_cast<std::uint16_t>(2 + r * n + (k % n)); };
    for (int k = 0; k < n; ++k) {
        d.push_back({0, p(0, k + 1), p(0, k)});
        d.push_back({1, p(ringe - 1, k), p(ringe - 1, k + 1)});
        for (int r = 0; r + 1 < ringe; ++r) {
            d.push_back({p(r, k), p(r, k + 1), p(r + 1, k + 1)});
            d.push_back({p(r, k), p(r + 1, k + 1), p(r + 1, k)});
        }
    }
    return d;
}

TEST(Weben, HandGerechneteBaender) {
    struct Fall {
        const char* name;
        std::vector<Dreieck16> dreiecke;
        std::vector<std::uint16_t> indizes;
        std::vector<Dreieck16> gewoben;
    };
    const std::vector<Fall> faelle = {
        {"ein Dreieck", {{4, 5, 6}}, {4, 5, 6}, {{4, 5, 6}}},
        // Both are candidates, (2, 1, 3) first from the end of bucket 1; its
        // rotation (3, 2, 1) first reaches the best score -2, and the
        // extension adds 0.
        {"gemeinsame Kante", {{0, 1, 2}, {2, 1, 3}}, {3, 2, 1, 0}, {{3, 2, 1}, {2, 0, 1}}},
        // No common edge: a seed of 3 and one of 5.
        {"getrennt", {{0, 1, 2}, {3, 4, 5}}, {3, 4, 5, 5, 0, 0, 2, 1}, {{3, 4, 5}, {0, 1, 2}}},
        // The edge (0, 1) in the same direction twice: not neighbours.
        {"gleiche Richtung", {{0, 1, 2}, {0, 1, 3}}, {0, 1, 3, 3, 0, 0, 2, 1}, {{0, 1, 3}, {0, 1, 2}}},
    };
    for (const auto& f : faelle) {
        std::vector<std::uint16_t> liste;
        const auto gewoben = samkopf::webe_band(liste, 0, f.dreiecke);
        EXPECT_EQ(liste, f.indizes) << f.name;
        EXPECT_EQ(gewoben, f.gewoben) << f.name;
        EXPECT_EQ(entschluesselt(liste, 0), gewoben) << f.name;
    }
}

TEST(Weben, LegeInUndStreifenanfang) {
    // An empty strip takes the triangle as it is; a later piece costs five
    // indices, and the order of its last two follows the parity from the
    // strip start, not from the list's start.
    std::vector<std::uint16_t> liste{9, 9, 9};
    EXPECT_EQ(samkopf::lege_in(liste, 3, {0, 1, 2}), (Dreieck16{0, 1, 2}));
    EXPECT_EQ(liste, (std::vector<std::uint16_t>{9, 9, 9, 0, 1, 2}));
    samkopf::lege_in(liste, 3, {3, 4, 5});
    EXPECT_EQ(liste, (std::vector<std::uint16_t>{9, 9, 9, 0, 1, 2, 2, 3, 3, 5, 4}));
    EXPECT_EQ(entschluesselt(liste, 3), (std::vector<Dreieck16>{{0, 1, 2}, {3, 4, 5}}));
    samkopf::lege_in(liste, 3, {6, 7, 8});
    EXPECT_EQ(entschluesselt(liste, 3), (std::vector<Dreieck16>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));

    // Behind an odd number of earlier indices a section weaves the same
    // strip as on its own.
    const auto d = gitter(3, 2);
    std::vector<std::uint16_t> allein;
    const auto gewoben_allein = samkopf::webe_band(allein, 0, d);
    std::vector<std::uint16_t> dahinter{7, 8, 7, 8, 7};
    const auto gewoben = samkopf::webe_band(dahinter, 5, d);
    EXPECT_EQ(gewoben, gewoben_allein);
    EXPECT_EQ(std::vector<std::uint16_t>(dahinter.begin() + 5, dahinter.end()), allein);
    EXPECT_EQ(entschluesselt(dahinter, 5), gewoben);
}

TEST(Weben, JedesDreieckEinmalInSeinemUmlauf) {
    std::vector<Dreieck16> nicht_mannigfaltig = gitter(2, 2);
    // A fin: three triangles on the edge (0, 1), and a fan around point 4
    // that closes on itself.
    for (std::uint16_t z : {20, 21}) nicht_mannigfaltig.push_back({1, 0, z});
    std::vector<Dreieck16> doppelt = gitter(3, 1);
    doppelt.push_back(doppelt[2]);
    doppelt.push_back(doppelt[2]);
    doppelt.push_back({doppelt[3][0], doppelt[3][2], doppelt[3][1]});  // its reverse twin
    struct Netzfall {
        const char* name;
        std::vector<Dreieck16> dreiecke;
    };
    const std::vector<Netzfall> netze = {
        {"Gitter", gitter(12, 9)},
        {"Kugel", kugel(7, 11)},
        {"Flickengitter", flickengitter(11, 8)},
        {"nicht mannigfaltig", nicht_mannigfaltig},
        {"doppelte Dreiecke", doppelt},
        {"leer", {}},
    };
    struct Einstellung {
        std::optional<std::string> tiefe, saat;
    };
    for (const auto& e : {Einstellung{}, Einstellung{"0", std::nullopt}, Einstellung{std::nullopt, "0"},
                          Einstellung{"3", "2"}}) {
        const kit::Umgebung t("WEBETIEFE", e.tiefe), s("WEBESAAT", e.saat);
        for (const auto& n : netze) {
            std::vector<std::uint16_t> liste{1, 2};
            const auto gewoben = samkopf::webe_band(liste, 2, n.dreiecke);
            const std::string was = std::string(n.name) + " tiefe " + e.tiefe.value_or("-") + " saat " +
                                    e.saat.value_or("-");
            EXPECT_EQ(entschluesselt(liste, 2), gewoben) << was;
            EXPECT_EQ(sortiert_kanonisch(gewoben), sortiert_kanonisch(n.dreiecke)) << was;
            if (n.dreiecke.empty()) {
                EXPECT_EQ(liste.size(), 2u);
            }
        }
    }
}

TEST(Weben, Schalter) {
    const auto d = flickengitter(11, 8);
    const auto webe = [&] {
        std::vector<std::uint16_t> liste;
        samkopf::webe_band(liste, 0, d);
        return liste;
    };
    const auto standard = webe();
    // Values that do not parse keep the defaults.
    for (const char* schlecht : {"-1", "24x", "4294967296", "abc"}) {
        const kit::Umgebung t("WEBETIEFE", schlecht), s("WEBESAAT", schlecht);
        EXPECT_EQ(webe(), standard) << schlecht;
    }
    {
        const kit::Umgebung t("WEBETIEFE", "+24"), s("WEBESAAT", "128");
        EXPECT_EQ(webe(), standard);
    }
    {
        // Plain greedy: without trial runs this mesh takes more indices.
        const kit::Umgebung t("WEBETIEFE", "0");
        EXPECT_GT(webe().size(), standard.size());
    }
    // Without seed candidates the first triangle not yet woven starts, as
    // given.
    const kit::Umgebung s("WEBESAAT", "0");
    std::vector<std::uint16_t> liste;
    EXPECT_EQ(samkopf::webe_band(liste, 0, std::vector<Dreieck16>{{0, 1, 2}, {2, 1, 3}}),
              (std::vector<Dreieck16>{{0, 1, 2}, {1, 3, 2}}));
    EXPECT_EQ(liste, (std::vector<std::uint16_t>{0, 1, 2, 3}));
}

TEST(Weben, ProbezeileErstUeber1000Dreiecken) {
    const kit::Umgebung probe("WEBEPROBE", "ja");
    for (const auto& [quads, zeile] : {std::pair{500, false}, std::pair{501, true}}) {
        auto d = gitter(static_cast<std::uint16_t>(quads), 1);
        if (zeile) d.pop_back();  // 1001 triangles
        testing::internal::CaptureStderr();
        std::vector<std::uint16_t> liste;
        samkopf::webe_band(liste, 0, d);
        const std::string aus = testing::internal::GetCapturedStderr();
        if (!zeile) {
            EXPECT_EQ(aus, "");
            continue;
        }
        const std::string anfang = "  weben: 1001 Dreiecke -> " + std::to_string(liste.size()) + " Indizes (";
        EXPECT_TRUE(aus.starts_with(anfang)) << aus;
        EXPECT_TRUE(aus.ends_with("]\n")) << aus;
        EXPECT_EQ(std::count(aus.begin(), aus.end(), '\n'), 1) << aus;
    }
}

// The line's figures on an open fan of 1001 triangles (0, i, i + 1), i = 1
// to 1001, "triangle i", and one triangle apart. Around one vertex a strip
// extends at most twice in a row; then it must turn. The first seed is
// triangle 999, given as (1000, 0, 999), turned twice to (999, 1000, 0):
// with the two above it, 3 + 2 indices for 3 triangles, no trial scores
// better. The strip stops at the top; the second seed, after 5 indices, is
// triangle 998 turned twice, (999, 0, 998), whose trial runs down: two
// extensions, then a turn and an extension by turns. So it runs to the
// bottom, turning onto triangles 995, 993, ..., 1: 498 turns. The triangle
// apart comes last, as given: 3 + 2 + 5 + 2 + 497 + 3 * 498 + 5 = 2008
// indices.
TEST(Weben, ProbezeileZaehltAnsaetzeAbbiegerUndDrehungen) {
    const kit::Umgebung probe("WEBEPROBE", "ja"), saat("WEBESAAT", std::nullopt), tiefe("WEBETIEFE", std::nullopt);
    std::vector<Dreieck16> d;
    for (std::uint16_t i = 1; i <= 1001; ++i) d.push_back({0, i, static_cast<std::uint16_t>(i + 1)});
    d[998] = {1000, 0, 999};
    d.push_back({2000, 2001, 2002});
    testing::internal::CaptureStderr();
    std::vector<std::uint16_t> liste;
    samkopf::webe_band(liste, 0, d);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "  weben: 1002 Dreiecke -> 2008 Indizes (2.004/Dreieck), 3 Ansaetze (je 4 Aufschlag), 498 Abbieger "
              "(je 2), Streifen im Mittel 2.0 Dreiecke, Drehung [1, 0, 2]\n");
}

}  // namespace

}  // namespace samkopf_weben_test
