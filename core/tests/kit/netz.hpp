// Working meshes of the head rebuild for the geometry tests: points, faces on
// them and one source record per corner, whose bytes differ from corner to
// corner so a wrongly copied record shows.
//
//   kit::NetzBau bau;
//   const auto a = bau.punkt({0, 0, 0}), b = bau.punkt({1, 0, 0}), c = bau.punkt({0, 1, 0});
//   bau.flaeche(a, b, c);          // through the points' shared corners
//   bau.flaeche_eigen(a, c, b, 1); // corners of its own: a texture seam
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometrie/brille.hpp"

namespace kit {

// The shapes wind their faces as the game does: clockwise seen from outside,
// so that (p1 - p0) x (p2 - p0) points inward.
struct NetzBau {
    brille::Netz netz;
    brille::Eckenquelle quelle;

    std::uint32_t punkt(const vektor::V3& ort);
    // A face through the shared corner of each point, made at its first use
    // with u, v = the point's x, y.
    void flaeche(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint16_t material = 0);
    // A face with three corners of its own, u shifted by 0.5 against the
    // shared corners.
    void flaeche_eigen(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint16_t material = 0);
    // The faces (a, b, c) and (a, c, d).
    void viereck(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint16_t material = 0,
                 bool eigene_ecken = false);

private:
    std::uint32_t ecke(std::uint32_t punkt, float u_versatz);
    std::vector<std::uint32_t> geteilt_;  // per point: its shared corner + 1, 0 while none
};

// The source record of corner `nummer` on `ort`: every packed word and byte
// derived from the number.
skelett::RenderVertex eckensatz(std::uint32_t nummer, const vektor::V3& ort);

struct WuerfelArt {
    bool je_seite_material = false;  // side i in material i
    bool eigene_ecken = false;       // every face with corners of its own
    bool von_innen = false;          // wound for a viewer inside: every corner an inner corner
};
// An axis-aligned box with its minimum corner at `ecke` and edges `masse`
// along x, y and z, each side two faces on shared points, wound outward; its
// sides in the order -z, +z, -y, +y, -x, +x (faces 2i and 2i + 1).
void quader(NetzBau& bau, const vektor::V3& ecke, const vektor::V3& masse, WuerfelArt art = {});
// An axis-aligned cube: a box with equal edges.
void wuerfel(NetzBau& bau, const vektor::V3& ecke, float seite, WuerfelArt art = {});
// The unit cube at the origin.
NetzBau wuerfel(WuerfelArt art = {});

// Base corners (+-1, +-1, 0), apex (0, 0, 1), the base two faces; closed.
NetzBau pyramide();
// A tetrahedron on four corners not in one plane, points 0 to 3: face i
// lies opposite point i, on the other three in ascending order but for a
// swap that turns its normal (p1 - p0) x (p2 - p0) inward, toward point i;
// closed.
NetzBau tetraeder(const std::array<vektor::V3, 4>& ecken);
// Two faces on the edge from (0, 0, 0) to (1, 0, 0), their normals `grad`
// degrees apart.
NetzBau falte(float grad);
// A closed prism around the z axis, radius 1, height 1: `seiten` wall quads
// and each cap a fan around its centre.
NetzBau prisma(std::uint32_t seiten);
// A fan of eight faces around the origin, one rim point raised, so that one
// spoke is a crease that the patch joins around: an open disc.
NetzBau verlaufender_knick();
// A saddle point at the origin: flat quarters at 0..90 and 180..270 degrees
// joined by a flat skirt outside, two raised quarters between them, each a
// smooth fan of six faces. Groups around the origin: A, B, A, C.
NetzBau sattel();
// A box of 1 x 1 x `dicke`: with a thickness of a few 1e-9 its side copies
// collapse onto the corners, so the bevel's fans and upright bands degenerate.
NetzBau platte(float dicke);

// A goggle tube on the seam to the kept face: the tube of radius 1 round the
// z axis (profile from t -1 to 1), six wall points w on a ring at height 0
// lying 5 % off it (radius 1.05), each the tip of one face whose base joins
// two points g of the kept face on a ring at height -2, below the tube.
// Every face has a face edge, so no uniform round has anything to split.
//
//      w0      w1      w2  ...   wall, z 0
//     /  \    /  \    /  \      one face each
//   g0 -- g1 g1 -- g2 g2 -- g3   face, z -2
struct Nahtrohr {
    NetzBau bau;
    brille::Rohr rohr;
    std::vector<std::uint8_t> wand;              // per point: 1 on the wall ring
    std::vector<skelett::RenderVertex> gesicht;  // the kept face, one vertex per point g
};
Nahtrohr nahtrohr();

}  // namespace kit
