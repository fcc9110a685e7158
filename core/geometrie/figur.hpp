// Athletic shaping of Sam's body: a fixed displacement field in the mesh's
// own frame (x across the body, z up), mirror-symmetric in x.
#pragma once

#include "basis/vektor.hpp"

namespace figur {

// The displacement (dx, dy, dz) of point p: a sum of smooth bumps on chest,
// waist, shoulders, arms, neck and legs, each proportional to `staerke`
// (0 gives zeros, the field scales linearly). Mirroring x mirrors dx and
// keeps dy and dz bit for bit; x = 0 and −0 count as the positive side.
// Finite points give finite displacements. Allocates nothing.
vektor::V3 athletisch(const vektor::V3& p, float staerke);

}  // namespace figur
