// Mesh geometry toolkit: the edge bevel of static meshes.
#pragma once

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

// Bevels the edges whose faces meet at more than `knickwinkel` degrees with
// bands `breite` wide in `segmente` steps, leaves geometry inside the `tabu`
// boxes untouched and recomputes the normals of what it changed.
staticmesh::Ergebnis<> fase_mit_tabu(staticmesh::StaticMesh& mesh, float breite, std::uint32_t segmente,
                                     float knickwinkel, std::span<const Kasten> tabu);

}  // namespace geometrie
