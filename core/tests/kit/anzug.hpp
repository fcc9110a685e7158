// The outfit transplant's fixtures: "DAHT" skin records, a small suit mesh in
// a package beside the mouth model "SamA", and a skin over that suit.
//
// The suit stands in the plane y = 0 (x across, z up), three sections of
// quads on bones "B Pelvis", "B Spine", "B Spine1", "B Spine2", "B Neck",
// "B Head" (numbers 0 to 5):
//
//   z 30  18 ------------- 19      head: Head 170 + Neck 85
//         |  head section   |
//   z 20  16/12 - 13 - 14 - 17/15  Neck 128 + Spine2 127 (16, 17); Spine 200 + Spine1 55
//         |   arms section  |
//   z 10  8..11 (Spine 255) and 4..7 (Pelvis 255) at the same places
//         |   body section  |
//   z  0  0 --- 1 --- 2 --- 3      Pelvis 255
//         x 0   10    20    30
//
// The body and arms sections meet at z = 10 with a step from Pelvis to Spine;
// vertex 7 lies in the vertex ranges of both; the head strip ends in a
// window with a repeated index.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anzug/dasam.hpp"
#include "kit/bytes.hpp"
#include "kit/skelett.hpp"

namespace kit {

// A "DAHT" record with the given counts, which may differ from the lists.
Bytes daht_roh(std::uint32_t n, const std::vector<skelett::RenderVertex>& punkte, std::uint32_t m,
               const std::vector<std::array<std::uint16_t, 4>>& dreiecke);
Bytes daht(const dasam::DaHaut& haut);

// A render vertex at `p` on up to four (bone byte, weight) pairs.
skelett::RenderVertex anzugpunkt(const vektor::V3& p, std::array<std::uint8_t, 4> knochen,
                                 std::array<std::uint8_t, 4> gewichte);

// The suit mesh drawn above; its three material references are left to the
// caller.
SkelettBau anzug_ct();

// A package with the suit "SamCT" (its sections' materials named by
// `materialien`, "Shader" imports; an empty name gives reference 0) and the
// mouth model "SamA" on "SamA_Body" and "SamHead".
Bytes anzug_paket(const std::vector<std::string>& materialien = {"Anzug_Body", "Anzug_Arme", "SamHead"});

// A skin over the suit: a grid 2 in front of it (finer around the step at
// z = 10) with a UV seam at (14, 2, 26), three vertices 15 and 25 in front,
// and one 45 in front, out of the grid's reach. Outfit bones: 10 on the
// top row (z 29), 11 on the body rows (z 18 and below and the ones in
// front), 12 on the row z 26.
dasam::DaHaut haut_beispiel();

}  // namespace kit
