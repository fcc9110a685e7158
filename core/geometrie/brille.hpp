// The indexed working mesh of the head rebuild, which the bevel and tube code
// of the geometry toolkit edits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "basis/vektor.hpp"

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
    bool operator==(const Netz&) const = default;
};

}  // namespace brille
