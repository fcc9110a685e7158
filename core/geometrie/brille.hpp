// The indexed working mesh of the head rebuild, which the bevel and tube code
// of the geometry toolkit edits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/skelett.hpp"

namespace brille {

struct Ecke {
    std::uint32_t punkt = 0;  // index into Netz::punkte
    float u = 0;
    float v = 0;
    bool operator==(const Ecke&) const = default;
};

struct Dreieck {
    std::array<std::uint32_t, 3> ecken{};  // indices into Netz::ecken
    std::uint16_t material = 0;            // material index of the source section
    bool operator==(const Dreieck&) const = default;
};

// Every corner's point and every triangle's corners index their lists.
struct Netz {
    std::vector<vektor::V3> punkte;
    std::vector<Ecke> ecken;
    std::vector<Dreieck> dreiecke;

    // The positions of the points that the given corners name, in the
    // corners' order. Every index must lie in its list (the caller's
    // contract, not checked).
    std::vector<vektor::V3> eckpunkte(std::span<const std::uint32_t> welche) const;

    bool operator==(const Netz&) const = default;
};

// The render vertex each corner came from, one record per corner in corner
// order: whoever appends a corner appends its record. At write time a record
// gives the corner's packed frame, bones and weights; its position and
// texture coordinates are taken from the corner instead.
using Eckenquelle = std::vector<skelett::RenderVertex>;

// Whether a face may be changed (bevelled), asked with the face's index into
// Netz::dreiecke and its material index. It only reads what it was built
// over.
using Flaechenfilter = std::function<bool(std::uint32_t flaeche, std::uint16_t material)>;

}  // namespace brille
