// A synthetic goggle model as OBJ text: a housing block at the back (large
// y) and tubes pointing to -y, each a closed wall of rings with a flat front
// annulus, the shape the goggle-tube template is cut from.
//
//        z
//        |   (side)   (main)    (side)       housing: x ±1.3, y 1..1.6, z ±0.5
//        |    ( o )    ( o )    ( o )        tubes:   y 0 (front) .. 1
//        +-------------------------- x       front annulus at y = 0
//
// Every field moves one feature of the model across a threshold of the
// template builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct Brillenrohr {
    float x = 0;
    float z = 0;
    float radius = 0.2f;
    std::uint32_t segmente = 16;  // points of every wall ring and of the annulus's outer ring
    std::uint32_t ringe = 4;      // wall rings from y = 0 to y = 1; 1: no wall, the annulus alone
    std::uint32_t innen = 16;     // points of the annulus's inner ring (radius 0.6 × radius)
};

struct Brillenmodell {
    std::vector<Brillenrohr> rohre;
    bool gehaeuse = true;  // its side faces in a grid, which moves the mean point back
    // Loose small triangles, each of three points of its own: `vorne` at
    // y = 0, `flach` at y = 0 with zero area, `mitte` at y = 0.5 and
    // `hinten` at y = 1; without tubes and housing they span the y range
    // 0 .. 1, so `mitte` lies exactly at the middle.
    std::uint32_t vorne = 0;
    std::uint32_t flach = 0;
    std::uint32_t mitte = 0;
    std::uint32_t hinten = 0;
};

// The housing and three tubes: the main one at x = 0, side tubes at x = ±0.8.
Brillenmodell brillenmodell();

std::string brillen_obj(const Brillenmodell& modell);

}  // namespace kit
