// The nearest of many items (points, triangles) to a point, through a
// uniform grid searched ring by ring, with the same answer a scan over all
// items in index order gives: the smallest squared distance, the lowest
// index of equal ones, items whose distance is not a number never.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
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
