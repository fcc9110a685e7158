#include "geometrie/relief.hpp"

#include <algorithm>
#include <cmath>

#include "basis/zahl.hpp"

namespace relief {

namespace {

// One box pass over the samples of `ein`, written to aus[i × schritt]. The
// running sum gains the sample entering the window before it loses the one
// leaving it, so every build adds in the same order; its rounding drift over
// a line is far below the detail the relief keeps.
void kastenpass(std::span<const float> ein, float* aus, std::size_t schritt, std::uint64_t radius) {
    const std::uint64_t n = ein.size();
    float summe = 0;
    std::uint64_t anzahl = 0;
    for (std::uint64_t j = 0; j <= std::min(radius, n - 1); ++j) {
        summe += ein[j];
        ++anzahl;
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        aus[i * schritt] = summe / static_cast<float>(anzahl);
        if (i + radius + 1 < n) {
            summe += ein[i + radius + 1];
            ++anzahl;
        }
        if (i >= radius) {
            summe -= ein[i - radius];
            --anzahl;
        }
    }
}

}  // namespace

std::vector<float> glaetten(std::span<const float> werte, std::uint32_t breite, std::uint32_t zeilen,
                            std::uint32_t radius) {
    if (werte.size() != std::uint64_t{breite} * zeilen) return {};
    std::vector<float> aus(werte.begin(), werte.end());
    // A running sum with radius 0 would add and take away each sample again,
    // which need not give it back bit for bit.
    if (radius == 0 || aus.empty()) return aus;
    std::vector<float> linie(std::max(breite, zeilen));
    for (int runde = 0; runde < 2; ++runde) {
        for (std::size_t y = 0; y < zeilen; ++y) {
            float* zeile = aus.data() + y * breite;
            std::copy(zeile, zeile + breite, linie.begin());
            kastenpass(std::span(linie.data(), breite), zeile, 1, radius);
        }
        for (std::size_t x = 0; x < breite; ++x) {
            for (std::size_t y = 0; y < zeilen; ++y) linie[y] = aus[y * breite + x];
            kastenpass(std::span(linie.data(), zeilen), aus.data() + x, breite, radius);
        }
    }
    return aus;
}

std::vector<float> loese(std::span<const float> gx, std::span<const float> gy, std::uint32_t breite,
                         std::uint32_t zeilen) {
    const std::uint64_t n = std::uint64_t{breite} * zeilen;
    if (gx.size() != n || gy.size() != n) return {};
    if (breite <= 4 || zeilen <= 4) return std::vector<float>(gx.size(), 0.0f);

    // Half resolution: the mean slope of each 2 × 2 block, doubled because a
    // coarse texel spans two fine ones. The coarse slopes are dropped before
    // the fine heights are allocated.
    const std::uint32_t b2 = breite / 2;
    const std::uint32_t z2 = zeilen / 2;
    std::vector<float> grob;
    {
        std::vector<float> gx2(std::size_t{b2} * z2);
        std::vector<float> gy2(gx2.size());
        for (std::size_t j = 0; j < z2; ++j) {
            for (std::size_t i = 0; i < b2; ++i) {
                const std::size_t o = 2 * j * breite + 2 * i;
                const std::size_t u = o + breite;
                gx2[j * b2 + i] = (gx[o] + gx[o + 1] + gx[u] + gx[u + 1]) * 0.25f * 2.0f;
                gy2[j * b2 + i] = (gy[o] + gy[o + 1] + gy[u] + gy[u + 1]) * 0.25f * 2.0f;
            }
        }
        grob = loese(gx2, gy2, b2, z2);
    }

    // Nearest coarse value, doubled like the slopes; the clamp gives the last
    // row or column of an odd size the one before it.
    std::vector<float> h(gx.size());
    for (std::size_t y = 0; y < zeilen; ++y) {
        const std::size_t cy = std::min<std::size_t>(y / 2, z2 - 1);
        for (std::size_t x = 0; x < breite; ++x) {
            const std::size_t cx = std::min<std::size_t>(x / 2, b2 - 1);
            h[y * breite + x] = grob[cy * b2 + cx] * 2.0f;
        }
    }
    std::vector<float>().swap(grob);

    for (int runde = 0; runde < 6; ++runde) {
        for (std::size_t y = 1; y + 1 < zeilen; ++y) {
            for (std::size_t x = 1; x + 1 < breite; ++x) {
                const std::size_t i = y * breite + x;
                h[i] =
                    (h[i - 1] + h[i + 1] + h[i - breite] + h[i + breite] + gx[i - 1] - gx[i] + gy[i - breite] - gy[i]) *
                    0.25f;
            }
        }
    }
    return h;
}

Hoehenkarte Hoehenkarte::aus_normalkarte(std::span<const std::uint8_t> rgba, std::uint32_t breite, std::uint32_t zeilen,
                                         bool gruen_kippen, std::uint32_t grob, std::uint32_t fein) {
    const std::uint64_t n = std::uint64_t{breite} * zeilen;
    if (rgba.size() / 4 < n) return {};

    // Slopes of the surface the normals belong to. nz is held at 0.2 (blue
    // 153 or less, a normal tilted by 78° or more), so the slopes stay within
    // ±5 before the clamp to ±4.
    std::vector<float> gx(n);
    std::vector<float> gy(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float nx = static_cast<float>(rgba[4 * i]) / 255.0f * 2.0f - 1.0f;
        const float ny = static_cast<float>(rgba[4 * i + 1]) / 255.0f * 2.0f - 1.0f;
        const float nz = std::max(static_cast<float>(rgba[4 * i + 2]) / 255.0f * 2.0f - 1.0f, 0.2f);
        gx[i] = std::clamp(-nx / nz, -4.0f, 4.0f);
        gy[i] = std::clamp(gruen_kippen ? ny / nz : -ny / nz, -4.0f, 4.0f);
    }

    std::vector<float> h = loese(gx, gy, breite, zeilen);
    std::vector<float>().swap(gx);
    std::vector<float>().swap(gy);
    if (fein > 0) h = glaetten(h, breite, zeilen, fein);
    const std::vector<float> unscharf = glaetten(h, breite, zeilen, grob);
    for (std::size_t i = 0; i < h.size(); ++i) h[i] -= unscharf[i];
    return {std::move(h), breite, zeilen};
}

float Hoehenkarte::hoehe(float u, float v) const {
    if (!(std::isfinite(u) && std::isfinite(v))) return 0;
    if (breite == 0 || zeilen == 0 || hoehen.size() != std::uint64_t{breite} * zeilen) return 0;

    // fmod is exact; a tiny negative remainder plus 1 may round to 1, which
    // the wrap below takes back to column 0.
    auto gewickelt = [](float t) {
        const float f = std::fmod(t, 1.0f);
        return f < 0 ? f + 1.0f : f;
    };
    const float x = static_cast<float>(breite) * gewickelt(u) - 0.5f;
    const float y = static_cast<float>(zeilen) * gewickelt(v) - 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float tx = x - fx;
    const float ty = y - fy;
    auto rest = [](std::int64_t i, std::uint32_t n) -> std::size_t {
        const std::int64_t r = i % n;
        return static_cast<std::size_t>(r < 0 ? r + n : r);
    };
    const std::int64_t x0 = zahl::saettigen<std::int64_t>(fx);
    const std::int64_t y0 = zahl::saettigen<std::int64_t>(fy);
    const std::size_t s0 = rest(x0, breite);
    const std::size_t s1 = rest(x0 + 1, breite);
    const std::size_t z0 = rest(y0, zeilen) * breite;
    const std::size_t z1 = rest(y0 + 1, zeilen) * breite;
    return (1 - ty) * (hoehen[z0 + s0] * (1 - tx) + hoehen[z0 + s1] * tx) +
           ty * (hoehen[z1 + s0] * (1 - tx) + hoehen[z1 + s1] * tx);
}

}  // namespace relief
