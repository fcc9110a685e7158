// The indexed working mesh of the head rebuild, which the bevel and tube code
// of the geometry toolkit edits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "basis/vektor.hpp"
#include "basis/zahl.hpp"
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

// The target edge length at each point, one value per point.
using Kantenmass = std::vector<float>;

// Where the rebuild cuts a mesh: its first rebuilt section and, of that
// section, the lowest render vertex, the first face and the first strip index.
struct Schnitt {
    std::uint32_t abschnitt = 0;
    std::uint32_t vertex = 0;
    std::uint32_t flaeche = 0;
    std::uint32_t index = 0;
    bool operator==(const Schnitt&) const = default;
};

// The weld key of a position: each coordinate on a 1/512 grid, rounded half
// away from zero, saturated, NaN as 0. Render vertices with equal keys share
// a point; positions either side of a rounding boundary stay apart however
// close they are.
struct Punktschluessel {
    std::array<std::int32_t, 3> k{};

    static Punktschluessel von(const vektor::V3& p) {
        return {{zahl::gerundet<std::int32_t>(p[0] * 512.0f), zahl::gerundet<std::int32_t>(p[1] * 512.0f),
                 zahl::gerundet<std::int32_t>(p[2] * 512.0f)}};
    }
    bool operator==(const Punktschluessel&) const = default;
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
