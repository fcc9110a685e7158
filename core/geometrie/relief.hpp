// Height fields raised from tangent-space normal maps: the head rebuild
// samples them to put the fine relief of a texture into the mesh.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace relief {

// A height field, read-only once built. Heights are in the units of the
// slopes (texels times slope), centred around zero, row by row, row 0 first.
// Invariant of a map from `aus_normalkarte`: `hoehen` holds breite × zeilen
// values.
struct Hoehenkarte {
    std::vector<float> hoehen;
    std::uint32_t breite = 0;
    std::uint32_t zeilen = 0;  // the height in texels

    // Integrates the slopes of a normal map (RGBA bytes, red first, row by
    // row, alpha unread) coarse to fine and keeps the band of detail between
    // a blur of radius `fein` (0: none) and a further blur of radius `grob`.
    // `gruen_kippen` reads green as pointing down the texture instead of up.
    // Fewer than 4 × breite × zeilen bytes give an empty map (0 × 0).
    static Hoehenkarte aus_normalkarte(std::span<const std::uint8_t> rgba, std::uint32_t breite, std::uint32_t zeilen,
                                       bool gruen_kippen, std::uint32_t grob, std::uint32_t fein);

    // The height at texture coordinate (u, v), both wrapped into [0, 1) so the
    // texture repeats, bilinear between texel centres at (i + 0.5) / breite.
    // An empty map and a non-finite u or v give 0: no relief rather than a
    // NaN in the caller's mesh.
    float hoehe(float u, float v) const;
};

// The heights whose forward differences best match the slopes,
// gx[y][x] ≈ h[y][x + 1] − h[y][x] and gy[y][x] ≈ h[y + 1][x] − h[y][x]:
// a solve of the Poisson equation coarse to fine, each level starting from
// the next coarser one's heights doubled and relaxed by six Gauss-Seidel
// sweeps. The sweeps do not converge, so broad features come out larger than
// the slopes say (two to three times at 33 texels); the band-pass of
// `aus_normalkarte` keeps the detail. Border texels keep what the coarser
// level gave them. A side of 4 or less gives zeros; slope lists of other than
// breite × zeilen values give an empty list.
std::vector<float> loese(std::span<const float> gx, std::span<const float> gy, std::uint32_t breite,
                         std::uint32_t zeilen);

// Twice a horizontal then a vertical box blur of the given radius, each
// window cut at the border and divided by the samples inside it. Radius 0
// copies; a list of other than breite × zeilen values gives an empty list.
std::vector<float> glaetten(std::span<const float> werte, std::uint32_t breite, std::uint32_t zeilen,
                            std::uint32_t radius);

}  // namespace relief
