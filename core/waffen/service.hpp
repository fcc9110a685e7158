// The redesigned service pistol: its parts read from OBJ models, welded into
// the game's meshes, the rail mount fitted to it, and its texture atlases.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/bild.hpp"
#include "formate/staticmesh.hpp"

namespace service {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// A corner of a weapon part triangle; it becomes a staticmesh::Vertex only
// when the part is welded into a mesh.
struct Ecke {
    float u = 0;
    float v = 0;
    vektor::V3 position{};
    vektor::V3 normale{};  // unit length
    bool operator==(const Ecke&) const = default;
};

using Dreieck = std::array<Ecke, 3>;

struct Bauteile {
    std::vector<Dreieck> schlitten;
    std::vector<Dreieck> rahmen;
    std::vector<Dreieck> magazin;
    std::vector<std::string> bericht;
};

// Reads "model_1.obj" and "model_0.obj" of the folder.
Ergebnis<Bauteile> zerlegen(const std::filesystem::path& ordner);

// Welds the triangles into a new model of the mesh, replacing its vertices
// and indices; more than 65,535 vertices are refused.
Ergebnis<void> einsetzen(staticmesh::StaticMesh& mesh, std::span<const Dreieck> dreiecke);

// Moves "FN57_SAM_OCPMK2" by the height offset (limited to -1..1) onto the
// service pistol's rail.
staticmesh::Ergebnis<> ocp_anpassen(staticmesh::StaticMesh& mesh, float hoehe);

namespace atlas {

// Albedo, normal and specular atlas of 2048 × 2048: the game's sheets
// "FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S" (in this order) reduced into one
// quarter, the service pistol's pictures of the folder in the rest.
Ergebnis<std::array<bild::Bild, 3>> bauen(const std::filesystem::path& ordner,
                                          const std::array<bild::Bild, 3>& spielblaetter);

}  // namespace atlas

}  // namespace service
