// Mesh geometry toolkit: small building blocks for static meshes and the
// edge bevel of static meshes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "formate/staticmesh.hpp"

namespace geometrie {

// An axis-aligned box: minimum and maximum corner.
struct Kasten {
    staticmesh::Vektor min{};
    staticmesh::Vektor max{};
    bool operator==(const Kasten&) const = default;
};

// True when two corners of the triangle lie closer than 2^-11 to each other.
// The indices must lie within `vertices` (the caller's obligation).
bool flaechenlos(const std::array<std::uint16_t, 3>& dreieck, std::span<const staticmesh::Vertex> vertices);

// The point of the triangle (a, b, c) closest to p. A degenerate triangle
// (two corners equal, or all three on a line) still yields a point on it: the
// nearest of the closest points on its three edges.
staticmesh::Vektor punkt_auf_dreieck(const staticmesh::Vektor& p, const staticmesh::Vektor& a,
                                     const staticmesh::Vektor& b, const staticmesh::Vektor& c);

// Bevels the edges whose faces meet at more than `knickwinkel` degrees with
// bands `breite` wide in `segmente` steps, leaves geometry inside the `tabu`
// boxes untouched and recomputes the normals of what it changed.
staticmesh::Ergebnis<> fase_mit_tabu(staticmesh::StaticMesh& mesh, float breite, std::uint32_t segmente,
                                     float knickwinkel, std::span<const Kasten> tabu);

}  // namespace geometrie
