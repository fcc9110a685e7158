// Weapon rebuilds of the game's own meshes: round tubes, the rounded sight
// hoop, detail geometry, the bevel's taboo boxes and the tests whether a mesh
// still looks as shipped. Every function edits the mesh it is handed in place
// and refuses a mesh it does not recognise.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "formate/staticmesh.hpp"
#include "geometrie/geometrie.hpp"

namespace waffen {

// What a tube rounding did.
struct Rundung {
    std::uint32_t vertices_vorher = 0;
    std::uint32_t vertices_nachher = 0;
    std::uint32_t dreiecke_vorher = 0;
    std::uint32_t dreiecke_nachher = 0;
    std::uint32_t seiten_vorher = 0;
    std::uint32_t seiten_nachher = 0;
    bool operator==(const Rundung&) const = default;
};

// "FN2000_SAM_Frame": the six-sided muzzle tube made round, only appending.
staticmesh::Ergebnis<Rundung> runde_muendung_schonend(staticmesh::StaticMesh& mesh, std::uint32_t seiten);
// "FN57_SAM_Frame": the six-sided suppressor tube made round.
staticmesh::Ergebnis<Rundung> runde_pistole(staticmesh::StaticMesh& mesh, std::uint32_t seiten);
// "FN2000_SAM_ReflexSight": the hoop rebuilt rounded.
staticmesh::Ergebnis<> runde_buegel(staticmesh::StaticMesh& mesh, std::uint32_t segmente);

// Detail geometry; each returns the number of triangles added.
staticmesh::Ergebnis<std::uint32_t> gewehr_frame_details(staticmesh::StaticMesh& mesh, std::uint32_t rippen);
staticmesh::Ergebnis<std::uint32_t> gewehr_grip_details(staticmesh::StaticMesh& mesh);
staticmesh::Ergebnis<std::uint32_t> pistole_rahmen_v2(staticmesh::StaticMesh& mesh);
staticmesh::Ergebnis<std::uint32_t> pistole_schlitten_v2(staticmesh::StaticMesh& mesh);

// The functions below cannot fail. They are defined when the weapon rebuilds
// land; until then the pipeline reaches them only through its builder seam
// (einbau::Baustellen), which answers that they are not built.

// Boxes the edge bevel must leave alone on the named game mesh.
std::vector<geometrie::Kasten> fasen_tabu(std::string_view mesh_name);
// Both muzzle rings of "FN2000_SAM_Frame" still six-sided.
bool muendung_ist_original(const staticmesh::StaticMesh& mesh);
// Both suppressor rings of "FN57_SAM_Frame" still six-sided.
bool pistole_ist_original(const staticmesh::StaticMesh& mesh);
// Distinct quarter-degree angles of the vertices in the plane x around the
// rifle axis (y = 0, z = 5.415).
std::uint32_t seiten_am_ring(const staticmesh::StaticMesh& mesh, float x);
// The same around the axis (y, z), counting vertices at `radius` from it.
std::uint32_t seiten_am_ring_um(const staticmesh::StaticMesh& mesh, float x, float y, float z, float radius);

}  // namespace waffen
