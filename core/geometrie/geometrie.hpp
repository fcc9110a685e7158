// Mesh geometry toolkit: small building blocks for static meshes and the
// edge bevel of static meshes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
// nearest of the closest points on its three edges. So does a step that
// overflows (coordinates beyond about 1.8e19): the nearest edge point is then
// found on coordinates scaled down by 2^-66. With finite corners the answer
// is always finite; a non-finite p gets a corner.
staticmesh::Vektor punkt_auf_dreieck(const staticmesh::Vektor& p, const staticmesh::Vektor& a,
                                     const staticmesh::Vektor& b, const staticmesh::Vektor& c);

// The weights (u, v, w), u = 1 - v - w, that blend a, b and c into the
// point of the triangle's plane nearest q: unclamped, so a point beyond an
// edge gets a negative weight. None when the triangle has too little area
// for them to mean anything: when its edges' Gram determinant
// (b - a)^2 (c - a)^2 - ((b - a) . (c - a))^2, the square of twice its
// area, is 1e-12 or less, or not a number.
std::optional<std::array<float, 3>> baryzentrisch(const staticmesh::Vektor& q, const staticmesh::Vektor& a,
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
// uv_an against the mesh as handed in, its tangent, binormal and normal all
// staticmesh::kNullvektor: the loft computes no normals), never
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

// ---------------------------------------------------------------------------
// The bevel of static meshes.
//
// Vertices whose positions round to the same key (round(c * 2048) per axis)
// are one weld point; weld ids count in order of first appearance. Flat
// patches are edge-connected triangles in one plane; an outline edge between
// two patches is sharp when their normals meet beyond the crease angle. A
// weld point where every outline edge is sharp and at least three patches
// meet in one closed ring is a corner; every other point is held in place.

// A flat patch: its triangles (ascending) and the face normal of its
// representative triangle.
struct Flaeche {
    std::vector<std::uint32_t> dreiecke;
    staticmesh::Vektor normale{};
    bool operator==(const Flaeche&) const = default;
};

// What a bevel did.
struct Fasenzahlen {
    std::uint32_t flaechen = 0;
    std::uint32_t streifen = 0;  // sharp edges that got both cross-sections
    std::uint32_t kappen = 0;    // corners closed by a cap
    std::uint32_t vertices_vorher = 0;
    std::uint32_t vertices_nachher = 0;
    std::uint32_t dreiecke_vorher = 0;
    std::uint32_t dreiecke_nachher = 0;
    std::uint32_t gehalten = 0;  // weld points left where they are
    bool operator==(const Fasenzahlen&) const = default;
};

// The analysis of a mesh that the bevel builds on. Maps from a weld id are
// lists sorted by that id; `*_start` holds each patch's or point's range.
struct Fasenanalyse {
    std::vector<std::uint32_t> schweiss_id;  // per vertex
    std::vector<staticmesh::Vektor> punkte;  // per weld id: its first vertex's position
    std::vector<Flaeche> flaechen;           // by ascending representative
    struct Eintrag {
        std::uint32_t punkt = 0;
        std::uint32_t wert = 0;
    };
    // Per patch: weld id -> the last vertex of the patch there, and the
    // outline, weld id -> successor in the patch's winding.
    std::vector<std::uint32_t> karte_start;
    std::vector<Eintrag> karten;
    std::vector<std::uint32_t> umriss_start;
    std::vector<Eintrag> umrisse;
    // Per patch: successor -> the smallest weld id leading to it.
    std::vector<std::uint32_t> rueck_start;
    std::vector<Eintrag> rueck;
    // Outline edges (a < b) in key order with the patches that have them:
    // `anzahl` patches, the lowest two in `flaeche`.
    struct Kante {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::uint32_t anzahl = 0;
        std::array<std::uint32_t, 2> flaeche{};
        bool scharf = false;  // two patches meeting beyond the crease angle
    };
    std::vector<Kante> kanten;
    // Per weld id: the indices of the outline edges touching it, in key order.
    std::vector<std::uint32_t> punkt_start;
    std::vector<std::uint32_t> punkt_kanten;
    // The corners in ascending weld id, each with its ring of patches.
    struct Ecke {
        std::uint32_t punkt = 0;
        std::vector<std::uint32_t> ring;
    };
    std::vector<Ecke> ecken;
    std::vector<bool> gehalten;  // per weld id

    // The index in `karten` of `flaeche`'s vertex at weld point `punkt`, the
    // successor and the predecessor in its outline (none: `kKeiner`).
    std::uint32_t karte_index(std::uint32_t flaeche, std::uint32_t punkt) const;
    std::uint32_t nachfolger(std::uint32_t flaeche, std::uint32_t punkt) const;
    std::uint32_t vorgaenger(std::uint32_t flaeche, std::uint32_t punkt) const;
    // The lower patch of the first outline edge of `punkt`, in key order,
    // that has exactly two patches.
    std::uint32_t startflaeche(std::uint32_t punkt) const;
    // The index of the outline edge (a, b), either way round.
    std::uint32_t kante(std::uint32_t a, std::uint32_t b) const;

    static constexpr std::uint32_t kKeiner = 0xFFFFFFFF;
};

// Welds, splits into patches and classifies every weld point; `knickwinkel`
// in degrees. Refuses an index list that is no whole triangles or names a
// vertex past the list, and a vertex position that is not finite.
staticmesh::Ergebnis<Fasenanalyse> fase_analysieren(const staticmesh::StaticMesh& mesh, float knickwinkel,
                                                    std::span<const Kasten> tabu);

// Rounds the sharp edges: every patch shrinks by `breite` (mesh units) at its
// corners, each sharp edge gets a curved strip of `segmente` rows, each
// corner a cap. Points inside a `tabu` box (widened by 1e-4) stay. Only
// appends: triangles of the patches are re-pointed to the new inset
// vertices, the new vertices get recomputed normals, and so does every old
// vertex still in use that carries the loft's mark (staticmesh::kNullvektor in all three
// packed words), which would otherwise shade black; every other old vertex
// keeps its bytes. A cap whose fan from its outline's mean would fold over
// is triangulated so that none of its triangles does (same vertices, same
// count of triangles). A width outside 0.001 .. 1 (or NaN), a segment count
// outside 1 .. 6, what the analysis refuses and a result past 65535
// vertices leave the mesh unchanged; the mesh changes only in one
// StaticMesh::setze_topologie_schonend, whose errors are returned as they are.
staticmesh::Ergebnis<Fasenzahlen> fase_mit_tabu(staticmesh::StaticMesh& mesh, float breite, std::uint32_t segmente,
                                                float knickwinkel, std::span<const Kasten> tabu);

}  // namespace geometrie
