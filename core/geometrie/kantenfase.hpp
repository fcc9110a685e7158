// Edge bevel of the head rebuild's working mesh: where two smooth patches of
// one material meet at a crease, each patch gets its own copy of the crease's
// points, set a little way into the patch, and a band of two triangles per
// crease edge fills the gap; where three or more creases meet, a small fan
// closes the corner.
#pragma once

#include <cstdint>
#include <optional>

#include "basis/vektor.hpp"
#include "geometrie/brille.hpp"

namespace kantenfase {

// What one bevel did. The head rebuild fails the mesh when `aufgerissen` is
// above 0.
struct Bericht {
    std::uint32_t gruppen = 0;          // smooth groups among the allowed faces
    std::uint32_t fasenkanten = 0;      // crease edges bevelled
    std::uint32_t falten = 0;           // creases turning back beyond the fold angle, held
    std::uint32_t materialgrenzen = 0;  // creases between two materials, held
    std::uint32_t eingerueckt = 0;      // inset positions, one per (group, moved point)
    std::uint32_t festgehalten = 0;     // kept for the report line's layout; always 0
    std::uint32_t baender = 0;          // bands along bevelled edges
    std::uint32_t faecher = 0;          // fans at points where three or more creases meet
    std::uint32_t neue_dreiecke = 0;    // new triangles appended
    std::uint32_t entartet = 0;         // new triangles dropped as degenerate
    std::uint32_t aufgerissen = 0;      // open edges the bevel added
    std::uint32_t offen_vorher = 0;     // open edges among the allowed faces before
    std::uint32_t offen_nachher = 0;    // open edges among them and the new triangles after
    bool operator==(const Bericht&) const = default;
};

// The unit normal (p1 - p0) x (p2 - p0) of a triangle's corner positions in
// winding order, in single precision; none when its length is 1e-9 or less
// (collinear or coinciding corners). `dreieck` must index netz.dreiecke.
std::optional<vektor::V3> flaechennormale(const brille::Netz& netz, std::uint32_t dreieck);

// Bevels the creases between the faces that `filter` allows (asked once per
// triangle, in ascending order, before anything changes): two neighbouring
// faces meet at a crease when their normals are more than `knickwinkel`
// degrees apart, and a crease turning more than `faltwinkel` degrees is a
// fold and stays. Crease points move `breite` into each side, at most 0.4 of
// their shortest crease edge, and only so far that every face keeps a quarter
// of its area with one of its corners moved and a sixteenth with any of them
// moved together, so no face turns over; a point whose copy would land at an
// infinite or NaN position (an infinite or NaN width) stays.
//
// The mesh only grows: points, corners and triangles are appended, one
// record per new corner is appended to `quelle` (a copy of its source
// corner's record with the new position), and allowed triangles may get new
// corner indices. No point moves, nothing is removed or reordered, no
// material changes. Orders are fixed (first appearance), so every build
// appends the same triangles.
//
// Contract: the mesh is consistent (every index in its list) and `quelle`
// holds one record per corner. With FASENDEBUG set, degenerate bands and
// newly opened edges are described on standard error.
Bericht fasen(brille::Netz& netz, brille::Eckenquelle& quelle, const brille::Flaechenfilter& filter, float breite,
              float knickwinkel, float faltwinkel);

}  // namespace kantenfase
