// Goggle tubes of a synthetic head for the tube rebuild: an open cylinder of
// radius 1 around an axis, standing in a patch of skin, with a flat lens
// disk at its front whose texture coordinates run on a circle around its
// centre; and hand-built template tubes.
//
//         lens disk (optic corners), radius 0.9, at height 0.2
//        ___________
//       |           |  wall rings at heights 0.2, 0, -0.5, -1, radius 1
//       |           |
//  _____|           |_____  skin annulus at height -1, radius 1 .. 3
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometrie/rohre.hpp"
#include "kit/netz.hpp"

namespace kit {

struct KopfrohrArt {
    vektor::V3 achse{0, -0.96f, 0.28f};  // unit; off z
    vektor::V3 ursprung{0.3f, 1.0f, 1.5f};
    std::uint32_t segmente = 24;
    bool uv_gespiegelt = false;  // v turns against the azimuth
    bool ohne_linse = false;
};

struct Kopfrohr {
    NetzBau bau;
    std::vector<std::uint32_t> umgebung;  // wall and skin corners
    std::vector<std::uint32_t> optik;     // lens disk corners
    vektor::V3 ursprung{};
    vektor::V3 achse{};
    vektor::V3 q1{};  // the fixture's own cross axes
    vektor::V3 q2{};
    bool uv_gespiegelt = false;

    // The lens disk's texture coordinates at a point near it: 0.5 ± 0.2
    // at its rim (radius 0.9), turning with the azimuth about q1, q2.
    std::array<float, 2> uv_bei(const vektor::V3& p) const;
};

Kopfrohr kopfrohr(const KopfrohrArt& art = {});

struct VorlagenArt {
    std::uint32_t segmente = 8;
    bool ring = true;   // the front annulus and two wall bands around the lens fan
    float schief = 0;   // the back rim's heights vary by ±schief around it
};

// A template tube along +z with its front at the origin and radius 1: a
// lens fan of radius 0.6 (`segmente` faces), then, with `ring`, an annulus
// out to 1 and wall rings at -0.5 and -1 (open at the back), wound so that
// the wall faces' (p1 - p0) x (p2 - p0) points away from the axis.
rohre::Quelle vorlagenrohr(const VorlagenArt& art = {});

// A drawn template on a head tube along +z at the origin, radius 1, whose
// front lies at height 0 (one face of the head there marks it); the
// template's radius 1.06 scales by exactly 1, so every template point is
// placed on its own coordinates and the frames come out exactly.
//
//   lens fan: a square of radius 0.5 around the origin in eight faces;
//   tent: apex (2, 0, -1) over the edges x = 1, z = -2 and x = 1, z = 0,
//     its two faces mirror images across z = -1, facing up and down;
//   octahedron: radius 1 around (-3, 0, -1), closed;
//   two flat bow-ties at z = -0.5, pairs of faces meeting in one point:
//     around (0, -3.5) listed with the meeting point third, around (0, 3.5)
//     with it first.
//
//                    y
//   bow-tie 2  |><|  ^
//   octahedron <>  [] lens  |> tent --> x
//   bow-tie 1  |><|
//
// Donor corners: optic ones on the ray (0, -r, 0) with u = 0.5 + r / 2 and
// v = 0.5, so the texture turns neither with nor against the azimuth; a
// surround corner on each tent point (u 1 at the apex, 0 on the base, v
// across the base) and one at the octahedron's centre, which all of its
// corners borrow, so its texture coordinates coincide.
struct Rohrzeichnung {
    NetzBau bau;
    std::vector<std::uint32_t> umgebung;
    std::vector<std::uint32_t> optik;
    rohre::Platz platz;
    rohre::Quelle vorlage;
    vektor::V3 spitze{2, 0, -1};      // the tent's apex
    vektor::V3 oktaeder{-3, 0, -1};   // the octahedron's centre
    std::uint32_t spitze_spender = 0;    // the surround corner on the apex
    std::uint32_t oktaeder_spender = 0;  // the one at the centre
    // The bow-ties' points, in template order.
    std::array<vektor::V3, 5> schleife_mitte{};  // meeting point third
    std::array<vektor::V3, 5> schleife_vorn{};   // meeting point first
};

Rohrzeichnung rohrzeichnung();

}  // namespace kit
