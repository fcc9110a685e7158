// Weapon rebuilds of the game's own meshes: round tubes, the rounded sight
// hoop, detail geometry, the bevel's taboo boxes and the tests whether a mesh
// still looks as shipped. Every function edits the mesh it is handed in place
// and refuses a mesh it does not recognise.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formate/staticmesh.hpp"
#include "geometrie/geometrie.hpp"

namespace waffen {

// What a rounding did: vertices, triangles and sides (hoop segments) before
// and after.
struct Umbauzahlen {
    std::uint32_t vertices_vorher = 0;
    std::uint32_t vertices_nachher = 0;
    std::uint32_t dreiecke_vorher = 0;
    std::uint32_t dreiecke_nachher = 0;
    std::uint32_t seiten_vorher = 0;
    std::uint32_t seiten_nachher = 0;
    bool operator==(const Umbauzahlen&) const = default;
};

// The tube roundings make the shipped six-sided tube round with `seiten`
// sides (a multiple of 6 from 12 to 96). Nothing the mesh has moves: the six
// shipped vertices of a ring become every (seiten/6)-th of the new ring, the
// first new triangles overwrite the shipped tube triangles and the rest are
// appended, so section and collision records stay valid. A mesh that does not
// look as shipped (also one already rounded) is refused unchanged with a
// Format error; the sides are counted on ring A before and after.

// "FN2000_SAM_Frame": the muzzle tube, capped by a fan around its tip.
staticmesh::Ergebnis<Umbauzahlen> runde_muendung_schonend(staticmesh::StaticMesh& mesh, std::uint32_t seiten);
// "FN57_SAM_Frame": the suppressor tube with a cap at either end.
staticmesh::Ergebnis<Umbauzahlen> runde_pistole(staticmesh::StaticMesh& mesh, std::uint32_t seiten);

// Checks that entry i of the ring (vertex indices in `vertices`, which the
// caller guarantees) sits within 1 degree of its slot at 180 - 360 i / m
// degrees around (cy, cz), m the ring's length; the first entry off its slot
// is a Format error naming the ring.
staticmesh::Ergebnis<> ring_pruefen(std::string_view name, std::span<const std::uint32_t> ring,
                                    std::span<const staticmesh::Vertex> vertices, float cy, float cz);

// Blends the packed tangent, binormal and normal of a towards those of b by
// t: each vector turns about the x axis (and its x part and its length across
// x change linearly) instead of averaging components, so a vector half-way
// between two slots of a tube keeps its length. Byte 3 is a's.
std::array<std::uint32_t, 3> basis_misch(const std::array<std::uint32_t, 3>& a, const std::array<std::uint32_t, 3>& b,
                                         float t);

// The angle in degrees (-180 .. 180) of the vertex around the rifle axis
// (y 0, z 5.415), and around (cy, cz); both NaN for a NaN position.
float grad(const staticmesh::Vertex& v);
float grad_um(const staticmesh::Vertex& v, float cy, float cz);

// Detail geometry: closed boxes, wedges and collar rings lofted onto the mesh
// at fixed places (geometrie::anbau), one loft after the other. Each returns
// the number of triangles added; the first failing loft's error is returned
// and the lofts before it stay in the mesh.

// "FN57_SAM_Frame": side plates and a collar on the suppressor.
staticmesh::Ergebnis<std::uint32_t> pistole_rahmen_details(staticmesh::StaticMesh& mesh);
// The same and five more blocks.
staticmesh::Ergebnis<std::uint32_t> pistole_rahmen_v2(staticmesh::StaticMesh& mesh);
// "FN57_SAM_Slide": `rillen` grooves a side (more than 24 are refused before
// anything is added), two bars on top and, when asked, a block at the front.
staticmesh::Ergebnis<std::uint32_t> pistole_schlitten_details_mit(staticmesh::StaticMesh& mesh, std::uint32_t rillen,
                                                                  bool frontblock);
// Nine grooves with the front block, then six more grooves a side further
// forward and two small blocks on top.
staticmesh::Ergebnis<std::uint32_t> pistole_schlitten_v2(staticmesh::StaticMesh& mesh);
// "FN2000_SAM_Frame": `rippen` ribs along the top (more than 40 are refused
// before anything is added) and a collar at the muzzle.
staticmesh::Ergebnis<std::uint32_t> gewehr_frame_details(staticmesh::StaticMesh& mesh, std::uint32_t rippen);
// "FN2000_SAM_Grip": a fin below and two side plates.
staticmesh::Ergebnis<std::uint32_t> gewehr_grip_details(staticmesh::StaticMesh& mesh);

// Boxes the edge bevel must leave alone on the mesh of exactly that name;
// none for every other name.
std::vector<geometrie::Kasten> fasen_tabu(std::string_view mesh_name);

// The side counts: the number of distinct angles, in quarter degrees, of the
// vertices within 0.01 of the plane x, so a seam twin counts once. Vertices
// whose angle is not finite count nowhere.
// Around the rifle axis (y 0, z 5.415), leaving out the vertices closer than
// 0.05 to it (the tip and cap centres).
std::uint32_t seiten_am_ring(const staticmesh::StaticMesh& mesh, float x);
// Around (y, z), counting the vertices within 0.02 of `radius` from it.
std::uint32_t seiten_am_ring_um(const staticmesh::StaticMesh& mesh, float x, float y, float z, float radius);
// The pistol suppressor's sides at its ring A.
std::uint32_t pistole_seiten(const staticmesh::StaticMesh& mesh);
// Both muzzle rings of "FN2000_SAM_Frame" still six-sided.
bool muendung_ist_original(const staticmesh::StaticMesh& mesh);
// Both suppressor rings of "FN57_SAM_Frame" still six-sided.
bool pistole_ist_original(const staticmesh::StaticMesh& mesh);

// The rounded sight hoop of "FN2000_SAM_ReflexSight".

// The hoop's four faces and the four edges of its rectangular cross-section;
// face F lies between edge F and edge (F + 1) mod 4.
enum class Flanke : std::uint8_t { Aussen = 0, Vorn = 1, Innen = 2, Hinten = 3 };
enum class Kante : std::uint8_t { HintenAussen = 0, VornAussen = 1, VornInnen = 2, HintenInnen = 3 };

// A support point of an edge: its angle about the hoop centre in degrees
// (-90 .. 270, so the arch over the top is continuous) and its x.
struct Stuetze {
    float winkel = 0;
    float x = 0;
    bool operator==(const Stuetze&) const = default;
};

// The arc an edge becomes: constant radius about (cy, cz) in the (y, z)
// plane over the angle range of its support points (sorted by angle), its x
// following theirs.
struct Bogen {
    std::vector<Stuetze> stuetzen;
    float radius = 0;
    float cy = 0;
    float cz = 0;

    // The point at t (0 .. 1) of the way from the first support angle to the
    // last: x by a uniform Catmull-Rom curve through the supports' x (the
    // ends continued straight), so t = 0 and t = 1 give the first and last
    // support's x. One support gives its x throughout; an arc without
    // supports the point at angle 0 with x 0.
    staticmesh::Vektor punkt(float t) const;
};

// Rebuilds the shipped hoop (32 triangles above z 2.13 within x 4.4 .. 6.4,
// four faces of four segments) as a smooth arch of `segmente` (8 .. 160)
// segments: each edge becomes an arc through the measured centre, its x
// following the shipped edge, each face a strip of 2 segmente triangles
// between its two arcs, with its own 2 (segmente + 1) new vertices taking
// texture coordinates and tangent bases from the face's shipped vertices.
// The feet where the hoop stands on the body (at or below z 2.18), and every
// vertex at their places, move onto the arcs' ends; nothing else that the
// mesh has changes. The first 32 new triangles overwrite the shipped hoop's,
// the rest are appended. A mesh that does not look as shipped (also one
// already rounded) is refused unchanged with a Format error. The counts'
// sides are the segments: 4 before, `segmente` after.
staticmesh::Ergebnis<Umbauzahlen> runde_buegel(staticmesh::StaticMesh& mesh, std::uint32_t segmente);

}  // namespace waffen
