// Static mesh objects for the tests: the object data of a StaticMesh export
// (property list, bounds, vertex, index and wireframe streams, tail block with
// sections, collision data and the jump mark in front of the lazy payload),
// built from a few vertices and triangles.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formate/staticmesh.hpp"
#include "kit/bytes.hpp"

namespace kit {

struct MeshSection {
    std::uint16_t erster_index = 0;
    std::uint16_t niedrigster_vertex = 0;
    std::uint16_t hoechster_vertex = 0;
    std::uint16_t dreiecke = 0;
    std::int64_t material = 1;
};

struct MeshBau {
    Bytes praefix = {0x00};  // property list up to and including the name index 0
    staticmesh::Vektor box_min{};
    staticmesh::Vektor box_max{};
    staticmesh::Vektor kugel_mitte{};
    float kugel_radius = 0;
    std::vector<staticmesh::Vertex> vertices;
    std::vector<std::uint16_t> indizes;
    std::vector<std::uint16_t> drahtgitter;

    // Tail block. Colours set "Feld 0xB4" to 1 and add the colour stream.
    std::optional<std::vector<std::uint32_t>> farben;
    // Unset: one section over the whole model with material 1.
    std::optional<std::vector<MeshSection>> sections;
    std::vector<std::vector<std::uint16_t>> knoten;    // collision node numbers
    std::vector<std::vector<std::uint16_t>> flaechen;  // collision face numbers
    Bytes nutzlast = {'L', 'A', 'Z', 'Y'};             // behind the jump mark
    Bytes rest = {0xEE, 0xEF};                         // after the payload
};

// A collision number that names triangle t.
constexpr std::uint16_t dreieck(std::uint16_t t) { return static_cast<std::uint16_t>(0x8000 | t); }

// A vertex with tangent (1, 0, 0), binormal (0, 1, 0) and normal (0, 0, 1).
staticmesh::Vertex ecke(float x, float y, float z, float u = 0, float v = 0);

// `position` is the absolute file offset of the first byte built, which the
// jump mark counts from.
Bytes restblock(const MeshBau& bau, std::uint32_t position = 0);
Bytes static_mesh(const MeshBau& bau, std::uint32_t position = 0);
// Offset of the tail block inside the object data.
std::uint32_t restblock_start(const MeshBau& bau);

// A unit square of two triangles in the xy plane: one section, a collision
// node and face naming both triangles.
MeshBau quadrat();
// That square moved to (x, y) at height z, in its fitted bounds.
MeshBau quadrat_bei(float x, float y, float z);

// A closed ellipsoid around the origin as a texture-mapped sphere: `breiten`
// latitude bands from +z to -z, `laengen` steps around z, the seam and pole
// vertices repeated per step with their own UV (so each pole band holds
// `laengen` triangles with two equal corners). Face normals point outwards;
// one section, no collision data. Needs (breiten + 1) * (laengen + 1) <= 65535.
MeshBau kugel(std::uint32_t breiten, std::uint32_t laengen, const staticmesh::Vektor& halbachsen);

// What shows wrong in the game's lighting of the triangles whose corners are
// all vertices from `ab` on, empty when nothing: a triangle whose face normal
// (P2 - P0) x (P1 - P0) points against the sum of its corners' normals (it
// is shaded from its back), or a vertex a triangle uses whose normal is the
// packed zero vector (it shades black).
std::string beleuchtungsfehler(const staticmesh::StaticMesh& m, std::size_t ab);

}  // namespace kit

namespace staticmesh {
// Test failures show mesh errors in their debug form.
void PrintTo(const MeshFehler& f, std::ostream* o);
}  // namespace staticmesh
