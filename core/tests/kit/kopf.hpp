// A head mesh of the game's kind for the head rebuild: x across the face,
// y toward the front, z up, centred near z 70. Sections in material order,
// each a contiguous run of render vertices strung as one strip with restart
// joins between its rows:
//
//   0 "SamHaut"        face skin, a band nearly round the head (no rigid word)
//   1 "SamEye"         two eye patches
//   2 "BrillePlastic"  goggle housing across the brow
//   3 "BrilleGear"     strap, a closed ring (a UV seam)
//   4 "LinseGlow"      two lenses, and a sliver whose corners straddle a
//                      1/512 boundary
//
// Sections 2 to 4 are the goggle run: each has a mean z above 62, and
// together they hold less than half of the render vertices.
//
// One wedge and one raw point per render vertex, bone palettes, weights
// summing to 255, faces equal to what the strips decode to. The materials are
// "Shader" imports of the given package builder.
#pragma once

#include <cstdint>
#include <functional>

#include "kit/paket.hpp"
#include "kit/skelett.hpp"

#include "formate/upkg.hpp"

namespace kit {

enum class KopfArt {
    normal,
    visage,                // "SamVisage" between housing and strap
    brille_ueber_haelfte,  // a small face: the goggles hold most vertices
    export_material,       // the housing's material is an export
};

SkelettBau kopf(PaketBauer& paket, KopfArt art = KopfArt::normal);

// The head, changed by `aendern` before it is built, as the export "SamKopf"
// of a package of its own: the package's bytes, parsed, and the object data.
struct KopfPaket {
    Bytes bytes;
    upkg::Paket paket;
    Bytes daten;
};
KopfPaket kopf_paket(KopfArt art = KopfArt::normal, const std::function<void(SkelettBau&)>& aendern = {});

}  // namespace kit
