// Mesh geometry toolkit: small building blocks for static meshes and the
// edge bevel of static meshes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// Point rings and the capped loft that turns them into triangles of a static
// mesh. A ring is a closed polygon (its last point connects to the first).
using Ring = std::vector<staticmesh::Vektor>;
using Ringe = std::vector<Ring>;

// Two rings of four corners bounding a box across `achse` (0, 1 or 2; the
// caller's obligation): the first in the plane mitte[achse] - halb[achse],
// the second at + halb[achse]. With u and w the next two axes after `achse`,
// both list the corners at (-u, -w), (+u, -w), (+u, +w), (-u, +w), so
// corresponding corners differ only along `achse`.
Ringe quader(const staticmesh::Vektor& mitte, const staticmesh::Vektor& halb, std::size_t achse);
// The box rings with the second ring drawn towards the box axis by
// `verjuengung` on the two cross axes: 1 keeps the box, 0 collapses the ring
// onto the point where the axis meets its face.
Ringe keil(const staticmesh::Vektor& mitte, const staticmesh::Vektor& halb, std::size_t achse, float verjuengung);
// Two rings of `seiten` points on a circle around an axis parallel to x, at
// x0 and x1: point i at the angle i * 2pi / seiten (in single precision)
// from +y towards +z. Every point becomes a vertex when lofted, and a mesh
// holds at most 65535; 0 gives two empty rings.
Ringe rohrring(float x0, float x1, float mitte_y, float mitte_z, float radius, std::uint32_t seiten);

// Lofts the rings onto the mesh: every point becomes a new vertex (UV from
// uv_an against the mesh as handed in, packed words all zero vectors), never
// welded to an existing one; consecutive rings are joined by two triangles
// per side and the first and last ring capped by fans. A triangle with two
// corners closer than 2^-11 is dropped; every other one is wound so that its
// face normal (P2 - P0) x (P1 - P0) does not point towards the centroid of
// all ring points. Old vertices and triangles stay in front (append-only
// commit, sections and collision kept in line). Returns the number of
// triangles appended. Refuses fewer than two rings, a first ring of fewer
// than three points or rings of different sizes with the mesh unchanged;
// an error of the commit is passed on as it is.
staticmesh::Ergebnis<std::uint32_t> anbau(staticmesh::StaticMesh& mesh, const Ringe& ringe);
// The texture coordinates at `ort`, from the triangle whose centroid is
// nearest (the earlier one on a tie): the barycentric weights of the point's
// projection onto its plane, extrapolated beyond its edges, u and v each
// clamped to -16 .. 16. A triangle without area gives its first corner's UV;
// a mesh without triangles (0, 0). Triangles naming a vertex past the list
// are skipped.
std::array<float, 2> uv_an(const staticmesh::StaticMesh& mesh, const staticmesh::Vektor& ort);

// Bevels the edges whose faces meet at more than `knickwinkel` degrees with
// bands `breite` wide in `segmente` steps, leaves geometry inside the `tabu`
// boxes untouched and recomputes the normals of what it changed.
staticmesh::Ergebnis<> fase_mit_tabu(staticmesh::StaticMesh& mesh, float breite, std::uint32_t segmente,
                                     float knickwinkel, std::span<const Kasten> tabu);

}  // namespace geometrie
