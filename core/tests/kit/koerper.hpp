// Closed bodies as static meshes, for the bevel: a box, a field of separate
// boxes and a prism over a comb, each face with its own vertices (split for
// its UVs), wound so the face normal (P2 - P0) x (P1 - P0) points outwards.
//
//   auto m = staticmesh::StaticMesh::lese(kit::static_mesh(kit::kasten())).value();
#pragma once

#include <cstdint>

#include "formate/staticmesh.hpp"
#include "kit/mesh.hpp"

namespace kit {

// A box of 12 triangles and 24 vertices (4 per face, UVs (0,0) (1,0) (1,1)
// (0,1)): one section, collision naming its triangles.
MeshBau kasten(staticmesh::Vektor mitte = {0, 0, 0}, staticmesh::Vektor halb = {0.5f, 0.5f, 0.5f});

// `anzahl` unit boxes in rows of 8, 2 units apart, from the origin along +x
// and +y (z from 0 to 1).
MeshBau kastenfeld(std::uint32_t anzahl);

// A prism 1 unit thick (z 0 .. 1) over a comb of `zaehne` teeth: a bar 1
// high along x, teeth 1 wide and 2 high with gaps of 1, a margin of 1 at
// both ends. Its outline turns 90 degrees at every point, so every point of
// the top and bottom face is a corner. Starts at x = `x`.
MeshBau kamm(std::uint32_t zaehne, float x = 0);

// Both in one mesh: the field from the origin, the comb behind it along +y.
MeshBau fasenfeld(std::uint32_t kaesten, std::uint32_t zaehne);

}  // namespace kit
