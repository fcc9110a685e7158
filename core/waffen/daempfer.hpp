// The suppressor fitted to the Double Agent rifle frame.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "formate/dagent.hpp"

namespace daempfer {

// What the fitting measured and did. Positions in the part's units, x along
// the barrel towards the muzzle.
struct Bericht {
    std::string material;  // of the section whose material the suppressor takes
    float achse_y = 0;     // the barrel axis, parallel to x
    float achse_z = 0;
    float muendung_x = 0;  // largest x of the part
    float x_von = 0;       // the suppressor's back and front
    float x_bis = 0;
    float radius = 0;  // of its body
    std::uint32_t vertices_neu = 0;
    std::uint32_t dreiecke_neu = 0;
    // Largest distance by which an old vertex between back and front still
    // sticks out of the suppressor after the pull.
    float rest_ueberstand = 0;
    // The barrel's region of the texture, which the suppressor is mapped onto.
    float u_min = 0;
    float u_max = 0;
    float v_min = 0;
    float v_max = 0;
    std::uint32_t eingezogen = 0;       // barrel points pulled in
    float groesster_zug = 0;            // their largest move (0 when none)
    std::uint32_t stehengeblieben = 0;  // stuck out too far to be pulled in

    // The report line the pipeline shows; muzzle, overshoot and texture
    // rectangle are left out.
    std::string anzeige() const;
    bool operator==(const Bericht&) const = default;
};

// Fits a closed suppressor of 24 sides (a cone at the back, a cylinder of
// radius 1.92 and a taper at the front) to the part's muzzle: pulls the barrel
// points that would stick out of it onto its surface, appends its 202
// vertices and 192 triangles as a new last section with the material of the
// section holding most of the barrel, and reports what it measured.
//
// Refuses, with the part unchanged, a part without sections, one whose
// vertices plus the new ones would not fit 16-bit indices, one without a
// vertex farther than 2.42 from the barrel axis (nothing marks where the gun
// body ends and the suppressor begins), and one whose measurements are not
// finite.
std::expected<Bericht, std::string> anbauen(dagent::Teil& teil);

}  // namespace daempfer
