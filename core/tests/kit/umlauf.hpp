// The winding of a mesh as the game draws it, checked on the triangles its
// strips decode to: the faults that a wrongly wound builder or fixture
// leaves are edges that two triangles run in the same direction (a fold or
// a piece turned inside out), faces turned the wrong way and neighbours
// folded flat onto each other.
//
//   const auto lagen = kit::band_lagen(abschnitt, render);
//   EXPECT_EQ(kit::gleichlaeufig(lagen), 0u);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/skelett.hpp"

namespace kit {

using Lagedreieck = std::array<vektor::V3, 3>;

// The corner positions of the triangles a section's strip draws (its own
// length, the game's decoding), in strip order.
std::vector<Lagedreieck> band_lagen(const skelett::Abschnitt& abschnitt, const skelett::Renderteil& render);

// How many directed edges more than one triangle runs in the same
// direction. Corners are welded as the head rebuild welds them (1/512
// grid), so a texture seam joins; a triangle with two corners on one
// welded point has no direction and is left out.
std::uint32_t gleichlaeufig(std::span<const Lagedreieck> dreiecke);

// How many triangles turn their drawn side to `mitte`. The game draws the
// side from which the corners run clockwise, where (p1 - p0) x (p2 - p0)
// points away from the viewer; a triangle faces `mitte` when that vector
// points away from it (seen from its centroid).
std::uint32_t zugewandt(std::span<const Lagedreieck> dreiecke, const vektor::V3& mitte);

// How many pairs of triangles that share an edge (welded as above, either
// direction) lie folded flat onto each other: the cosine of their normals
// below -0.99, where a renderer shows slivers of their back sides. A
// triangle without area is left out.
std::uint32_t gefaltet(std::span<const Lagedreieck> dreiecke);

// Checks a skeletal mesh object as a fixture must hold it: every section's
// face count equals the triangles its strip decodes to, and the whole mesh
// runs no edge twice in one direction. The first broken rule as a complaint.
std::optional<std::string> baender_pruefen(std::span<const std::uint8_t> daten,
                                           std::span<const std::string> namen);

}  // namespace kit
