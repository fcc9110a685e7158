// The nearest of many items (points, triangles) to a point, through a
// uniform grid searched ring by ring, with the same answer a scan over all
// items in index order gives: the smallest squared distance, the lowest
// index of equal ones, items whose distance is not a number never.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <queue>
#include <span>
#include <tuple>
#include <vector>

#include "basis/vektor.hpp"

namespace naechstes {

// An item's bounding box; the distance function must never answer less than
// the squared distance from the point to this box.
struct Kasten {
    vektor::V3 min{};
    vektor::V3 max{};
};

struct Wahl {
    float abstand2 = 0;
    std::uint32_t index = 0;
};

// The scan itself: item i at squared distance abstand2(i).
template <class F>
std::optional<Wahl> durchsuche(std::uint32_t zahl, F&& abstand2) {
    std::optional<Wahl> best;
    for (std::uint32_t i = 0; i < zahl; ++i) {
        const float d = abstand2(i);
        if (d != d) continue;
        if (!best || d < best->abstand2) best = Wahl{d, i};
    }
    return best;
}

// Per node the nearest seed along the edges of a graph, and how far it is.
struct Saatwege {
    static constexpr std::uint32_t kKeine = 0xFFFFFFFF;
    std::vector<float> weg;             // grenze where no seed is nearer
    std::vector<std::uint32_t> quelle;  // the seed, kKeine where none is nearer than grenze
};

// Nodes 0 .. zahl-1; ist_saat(i) says whether i is a seed (distance 0);
// nachbarn(i, besuche) calls besuche(j) for every node j a path may step to
// from i; laenge(i, j) is that step's length. Each node is settled once, in
// order of distance, then node, then seed, so the answer does not depend on
// how the queue breaks ties; a length that is not a number goes nowhere.
template <class Saat, class Nachbarn, class Laenge>
Saatwege naechste_saat(std::uint32_t zahl, float grenze, Saat&& ist_saat, Nachbarn&& nachbarn, Laenge&& laenge) {
    Saatwege w{std::vector<float>(zahl, grenze), std::vector<std::uint32_t>(zahl, Saatwege::kKeine)};
    using Eintrag = std::tuple<float, std::uint32_t, std::uint32_t>;  // distance, node, seed
    std::priority_queue<Eintrag, std::vector<Eintrag>, std::greater<>> schlange;
    for (std::uint32_t i = 0; i < zahl; ++i) {
        if (!ist_saat(i)) continue;
        w.weg[i] = 0;
        w.quelle[i] = i;
        schlange.emplace(0.0f, i, i);
    }
    while (!schlange.empty()) {
        const auto [d, i, s] = schlange.top();
        schlange.pop();
        if (d > w.weg[i] || w.quelle[i] != s) continue;
        nachbarn(i, [&](std::uint32_t j) {
            const float nd = d + laenge(i, j);
            if (nd < w.weg[j]) {
                w.weg[j] = nd;
                w.quelle[j] = s;
                schlange.emplace(nd, j, s);
            }
        });
    }
    return w;
}

class Raster {
public:
    // Items with a box that is not a number anywhere are never found.
    explicit Raster(std::span<const Kasten> kaesten);

    template <class F>
    std::optional<Wahl> suche(const vektor::V3& p, F&& abstand2) const {
        std::optional<Wahl> best;
        if (anfang_.empty()) return best;
        std::array<int, 3> c{};
        for (int a = 0; a < 3; ++a) c[a] = zelle(p[a], a);
        for (int r = 0;; ++r) {
            const std::array<int, 3> lo{std::max(c[0] - r, 0), std::max(c[1] - r, 0), std::max(c[2] - r, 0)};
            const std::array<int, 3> hi{std::min(c[0] + r, n_[0] - 1), std::min(c[1] + r, n_[1] - 1),
                                        std::min(c[2] + r, n_[2] - 1)};
            for (int z = lo[2]; z <= hi[2]; ++z) {
                for (int y = lo[1]; y <= hi[1]; ++y) {
                    for (int x = lo[0]; x <= hi[0]; ++x) {
                        // Only the shell of this ring; the inside was searched.
                        if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != r) continue;
                        const std::size_t k = index(x, y, z);
                        for (std::uint32_t e = anfang_[k]; e < anfang_[k + 1]; ++e) {
                            const std::uint32_t i = eintraege_[e];
                            const float d = abstand2(i);
                            if (d != d) continue;
                            if (!best || d < best->abstand2 || (d == best->abstand2 && i < best->index))
                                best = Wahl{d, i};
                        }
                    }
                }
            }
            const float grenze = schranke(p, lo, hi);
            if (grenze < 0) return best;  // the whole grid is searched
            if (best && grenze * grenze > best->abstand2) return best;
        }
    }

private:
    int zelle(float x, int achse) const;
    std::size_t index(int x, int y, int z) const {
        return (static_cast<std::size_t>(z) * static_cast<std::size_t>(n_[1]) + static_cast<std::size_t>(y)) *
                   static_cast<std::size_t>(n_[0]) +
               static_cast<std::size_t>(x);
    }
    // The distance from p to the nearest face of the searched block that has
    // cells behind it, made a little smaller against rounding; -1 when no
    // face has.
    float schranke(const vektor::V3& p, const std::array<int, 3>& lo, const std::array<int, 3>& hi) const;

    vektor::V3 ursprung_{};
    vektor::V3 groesse_{};  // of one cell
    std::array<int, 3> n_{};
    std::vector<std::uint32_t> anfang_;  // per cell, and one past the last
    std::vector<std::uint32_t> eintraege_;
};

}  // namespace naechstes
