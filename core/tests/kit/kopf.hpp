// A head mesh of the game's kind for the head rebuild: x across the face,
// y toward the front, z up, centred near z 70. Sections in material order,
// each a contiguous run of render vertices strung as one strip with restart
// joins between its rows:
//
//   0 "SamHaut"        face skin, a band nearly round the head (no rigid word)
//   1 "SamEye"         two eye patches
//   2 "BrillePlastic"  goggle housing across the brow; round each of the
//                      two side lenses a tube wall (radius 1.25, rings of
//                      16 at t -0.2, 0.5, 1.5, 2.5 along the axis (0, -1, 0))
//                      and the front bevel from its first ring to the lens
//                      rim; round the third lens six points of uneven radius
//   3 "BrilleGear"     strap, a closed ring (a UV seam)
//   4 "LinseGlow"      lenses as fans: two at (+-2.6, 10, 71.5), each a
//                      centre 0.15 in front of a rim of 12 (radius 1); a third at (0, 10.5, 74.5) of a centre
//                      and 4 rim points (radius 0.5, no tube, no dome); and a
//                      sliver whose corners straddle a 1/512 boundary
//
// Sections 2 to 4 are the goggle run: each has a mean z above 62, and
// together they hold less than half of the render vertices.
//
// One wedge and one raw point per render vertex, bone palettes, weights
// summing to 255, faces equal to what the strips decode to. The materials are
// "Shader" imports of the given package builder.
#pragma once

#include <cstdint>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kit/paket.hpp"
#include "kit/skelett.hpp"

#include "formate/dagent.hpp"
#include "formate/upkg.hpp"

namespace kit {

enum class KopfArt {
    normal,
    visage,                // "SamVisage" between housing and strap
    brille_ueber_haelfte,  // a small face: the goggles hold most vertices
    export_material,       // the housing's material is an export
    // A face of 25 x 9 points with a nose in the snout box and an inner lip
    // facing it 0.5 in front of the mouth; the strap 0.3 behind the skin
    // with a buckle, a closed box, on it at the back of the head.
    relief,
    da_brille,  // goggles on top of the head, fit for the Double Agent goggles (below)
};

// KopfArt::da_brille, radius 11.2 round the head's centre; angles a across
// (out of the y-z plane) and p round the x axis (0 front, 90 top, 180 back):
//
//   2 "BrillePlastic"  housing: two halves, a 8..32 either side, p 60..120,
//                      72 triangles, UVs u, v 0..0.375; and rest pieces
//                      hanging below the strap's end (see 3)
//   3 "BrilleGear"     strap over the top, a -8..8, p 60..210, down to z
//                      62.4 at the back; its columns a = +-8 are split copies
//                      of the housing's; UVs u 0.375..0.5, v 0..0.25
//   4 "LinseGlow"      two lenses at radius 11.6, 24 triangles
//
// Every goggle section reaches above z 78.5 (its seeds). At the strap's end:
// on the edge a 0..8 a housing-material triangle folds out at a right angle
// and dips below z 62, with two more behind it (the last wholly above 62);
// on the edge a -8..0 a strap clip folds out at a right angle, and a
// housing-material triangle continues the clip in its plane below z 62. The
// free UV rectangle of the housing material is u 26/64..1, v 0..1.
// The skin covers the top of the head below the goggles.

// The centre the heads are built round: their skin and goggles lie on
// spheres about it.
inline constexpr vektor::V3 kKopfmitte{0, 0, 68};

SkelettBau kopf(PaketBauer& paket, KopfArt art = KopfArt::normal);

// The head, changed by `aendern` before it is built, as the export "SamKopf"
// of a package of its own: the package's bytes, parsed, and the object data.
struct KopfPaket {
    Bytes bytes;
    upkg::Paket paket;
    Bytes daten;
};
KopfPaket kopf_paket(KopfArt art = KopfArt::normal, const std::function<void(SkelettBau&)>& aendern = {});

// A skeletal mesh of loose triangles, three render vertices each, one section
// per entry, in order, each its own material import; as the export
// "SamKopf" of a package of its own. UVs default to 0.
struct LoserAbschnitt {
    std::string material;
    std::vector<std::array<vektor::V3, 3>> dreiecke;
    std::vector<std::array<std::array<float, 2>, 3>> uv{};  // per triangle, when given
};
KopfPaket lose_dreiecke(const std::vector<LoserAbschnitt>& abschnitte,
                        const std::function<void(SkelettBau&)>& aendern = {});

// The smallest mesh the Double Agent goggles fit, loose triangles with UV
// (0, 0): 50 housing triangles ("BrillePlastic", z 79) and 10 lens
// triangles ("LinseGlow", z 80) on top of the head, a housing-material
// triangle far below (z 0), and a skin triangle ("SamHaut") across the head
// at z 70 for the strap to sit on.
KopfPaket kleinste_da_brille();

// A skeletal mesh object read back: the mesh, its render part and its
// sections (found by the mesh's face counts, so only while those still match).
struct KopfGelesen {
    skelett::SkeletalMesh mesh;
    skelett::Renderteil render;
    std::vector<skelett::Abschnitt> abschnitte;
};
KopfGelesen lies(std::span<const std::uint8_t> daten, const upkg::Paket& paket);

// The Double Agent goggle part, made in the head space of KopfArt::da_brille
// and mapped back through the inverse of the fitting's transform: section
// "SC4_Goggles" (housing over the top at radius 11.8, strap down the back at
// 11.4) and "SC4_GogglesLight" (two lenses at 12.2); UVs in 0..1, the lenses
// at u 0.7..0.9, v 0..0.2.
dagent::Teil google_sc4();

}  // namespace kit
