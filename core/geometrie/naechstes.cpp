/*
 * Builds and answers the grid behind Raster: the constructor sizes cells from the finite item
 * boxes, then stores each cell's item indices in one flat array addressed by prefix-summed starts.
 * zelle maps a coordinate to a clamped cell, and schranke gives the bound that suche checks after
 * each ring to decide whether farther cells can still hold a nearer item.
 */
#include "geometrie/naechstes.hpp"

#include <cmath>

#include "basis/zahl.hpp"

namespace naechstes {

namespace {

// About one item per cell, at most this many cells along an axis.
constexpr int kHoechstens = 64;

// Only finite boxes set the grid's extent, so one infinite box cannot stretch every cell.
bool endlich(const Kasten& k) {
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(k.min[a]) || !std::isfinite(k.max[a])) return false;
    }
    return true;
}

// Infinite boxes still get registered (saturation puts them in border cells); only NaN keeps a box
// out.
bool zahlhaft(const Kasten& k) {
    for (int a = 0; a < 3; ++a) {
        if (std::isnan(k.min[a]) || std::isnan(k.max[a])) return false;
    }
    return true;
}

}  // namespace

Raster::Raster(std::span<const Kasten> kaesten) {
    vektor::V3 lo{}, hi{};
    bool irgendein = false;
    for (const auto& k : kaesten) {
        if (!endlich(k)) continue;
        for (int a = 0; a < 3; ++a) {
            lo[a] = irgendein ? std::min(lo[a], k.min[a]) : k.min[a];
            hi[a] = irgendein ? std::max(hi[a], k.max[a]) : k.max[a];
        }
        irgendein = true;
    }
    if (!irgendein) return;
    // Cells per axis are ceil(cbrt(item count)), clamped to 1..64; for example, 100 items give
    // cbrt 4.64, so 5 per axis and 125 cells.
    const double wurzel = std::cbrt(static_cast<double>(kaesten.size()));
    const int n = std::clamp(zahl::saettigen<int>(std::ceil(wurzel)), 1, kHoechstens);
    ursprung_ = lo;
    for (int a = 0; a < 3; ++a) {
        const float weite = hi[a] - lo[a];
        // A flat axis gets a single cell of size 1, so the division in zelle never divides by
        // zero.
        n_[a] = weite > 0 ? n : 1;
        groesse_[a] = weite > 0 ? weite / static_cast<float>(n_[a]) : 1.0f;
    }

    // Cells as count, prefix sum, fill.
    const std::size_t zellen = static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) *
                               static_cast<std::size_t>(n_[2]);
    // First anfang_[c + 1] counts the entries of cell c; the prefix sum then turns these counts
    // into start offsets, with anfang_[zellen] the total.
    anfang_.assign(zellen + 1, 0);
    const auto jede_zelle = [&](const Kasten& k, auto&& f) {
        const std::array<int, 3> a{zelle(k.min[0], 0), zelle(k.min[1], 1), zelle(k.min[2], 2)};
        const std::array<int, 3> b{zelle(k.max[0], 0), zelle(k.max[1], 1), zelle(k.max[2], 2)};
        for (int z = a[2]; z <= b[2]; ++z) {
            for (int y = a[1]; y <= b[1]; ++y) {
                for (int x = a[0]; x <= b[0]; ++x) f(index(x, y, z));
            }
        }
    };
    for (const auto& k : kaesten) {
        if (zahlhaft(k)) jede_zelle(k, [&](std::size_t c) { ++anfang_[c + 1]; });
    }
    for (std::size_t c = 0; c < zellen; ++c) anfang_[c + 1] += anfang_[c];
    eintraege_.resize(anfang_[zellen]);
    // frei holds each cell's next free slot; filling in ascending i keeps every cell's list in
    // index order.
    std::vector<std::uint32_t> frei(anfang_.begin(), anfang_.end() - 1);
    for (std::size_t i = 0; i < kaesten.size(); ++i) {
        if (zahlhaft(kaesten[i]))
            jede_zelle(kaesten[i], [&](std::size_t c) { eintraege_[frei[c]++] = static_cast<std::uint32_t>(i); });
    }
}

int Raster::zelle(float x, int achse) const {
    // Saturating: a point far outside, or infinite, lands in the border cell.
    const int c = zahl::saettigen<int>(std::floor((x - ursprung_[achse]) / groesse_[achse]));
    return std::clamp(c, 0, n_[achse] - 1);
}

float Raster::schranke(const vektor::V3& p, const std::array<int, 3>& lo, const std::array<int, 3>& hi) const {
    float grenze = -1;
    for (int a = 0; a < 3; ++a) {
        const auto weiter = [&](float abstand) {
            // A thousandth of a cell covers the rounding of the cell bounds.
            const float d = std::max(abstand - 1e-3f * groesse_[a], 0.0f);
            grenze = grenze < 0 ? d : std::min(grenze, d);
        };
        // A face on the grid border is skipped, since clamping put every item into some cell
        // inside the grid.
        if (lo[a] > 0) weiter(p[a] - (ursprung_[a] + static_cast<float>(lo[a]) * groesse_[a]));
        if (hi[a] < n_[a] - 1) weiter(ursprung_[a] + static_cast<float>(hi[a] + 1) * groesse_[a] - p[a]);
    }
    return grenze;
}

}  // namespace naechstes
