// A head mesh of the game's kind for the head rebuild: x across the face,
// y toward the front, z up, centred near z 70. Sections in material order,
// each a contiguous run of render vertices strung as one strip with restart
// joins between its rows:
//
//   0 "SamHaut"        face skin, a band nearly round the head (no rigid word)
//   1 "SamEye"         two eye patches
//   2 "BrillePlastic"  goggle housing across the brow    \
//   3 "BrilleGear"     strap, a closed ring (a UV seam)   > the goggle run,
//   4 "LinseGlow"      two lenses, and a sliver whose     /  mean z above 62
//                      corners straddle a 1/512 boundary
//
// One wedge and one raw point per render vertex, bone palettes, weights
// summing to 255, faces equal to what the strips decode to. The materials are
// "Shader" imports of the given package builder.
#pragma once

#include <cstdint>

#include "kit/paket.hpp"
#include "kit/skelett.hpp"

namespace kit {

enum class KopfArt {
    normal,
    visage,                // "SamVisage" between housing and strap
    brille_ueber_haelfte,  // a small face: the goggles hold most vertices
    export_material,       // the housing's material is an export
};

SkelettBau kopf(PaketBauer& paket, KopfArt art = KopfArt::normal);

}  // namespace kit
