// Sam's package ESam.ukx for the head package driver, in export order:
//
//   "SamA"      a head with goggles (kit::kopf; KopfArt::da_brille for
//               KoepfeArt::da_brille)
//   "SamB"      a head with goggles and a "SamVisage" section
//   "SamNackt"  a skeletal mesh without goggles (kit::skelett_beispiel)
//   "SamLeer"   a skeletal mesh with serial size 0
//   "SamShader" a shader, no mesh
//
// The materials are "Shader" imports.
#pragma once

#include <cstddef>

#include "kit/bytes.hpp"

namespace kit {

enum class KoepfeArt {
    normal,
    // A second export "SamA", the same head, behind "SamB".
    doppelt,
    // SamA's face section padded by unused render vertices up to 65536 in
    // all: no rebuild of it fits 16-bit indices.
    gepolstert,
    // SamA's face section padded by kPolsterKnapp unused render vertices:
    // rebuilt with 2 rounds in goggle mode 0 the budgets down to 23000
    // overflow 16-bit indices and 20000 fits; with 1 round in mode 2 those
    // down to 31000 overflow and 29000 fits.
    knapp_gepolstert,
    // SamA's goggles fit for the Double Agent goggles; SamB's are not.
    da_brille,
};

inline constexpr std::size_t kPolsterKnapp = 58000;

Bytes sam_koepfe(KoepfeArt art = KoepfeArt::normal);

}  // namespace kit
