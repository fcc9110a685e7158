// The bounds record that static and skeletal mesh objects both begin their
// data with: box minimum and maximum, the box's valid byte, sphere centre and
// radius.
#pragma once

#include <cstdint>

#include "basis/reader.hpp"
#include "basis/vektor.hpp"

namespace grenzen {

struct Grenzen {
    vektor::V3 box_min{};
    vektor::V3 box_max{};
    std::uint8_t box_gueltig = 1;  // as read; each mesh kind judges it itself
    vektor::V3 kugel_mitte{};
    float kugel_radius = 0;
};

reader::Ergebnis<Grenzen> lese(reader::Leser& l);
// Three floats x, y, z: a point or direction as both mesh kinds store it.
reader::Ergebnis<vektor::V3> vek3(reader::Leser& l);

}  // namespace grenzen
