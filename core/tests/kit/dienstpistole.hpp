// The service pistol's folder for the part builder, atlas and install tests.
//
// model_1.obj, the body, in model axes (x across, y up, muzzle towards +z);
// the seam between slide and frame lies between y -0.0117 and -0.0093:
//
//   piece            box (min .. max)                                 sorted as
//   slide            (-0.012, -0.005, -0.08) .. (0.012, 0.03, 0.12)    slide
//   rail foot        (-0.01, -0.025, 0.065) .. (0.01, -0.02, 0.095)    frame, under the rail
//   grip             (-0.012, -0.1, -0.06) .. (0.012, -0.012, 0)       frame
//   across, high     (0.02, -0.012, -0.1) .. (0.03, -0.005, -0.09)     slide (centre y -0.0085)
//   across, low      (0.02, -0.012, -0.12) .. (0.03, -0.0092, -0.11)   frame (centre y -0.0106)
//
// model_0.obj, the magazine model:
//
//   piece            box (min .. max)                                 sorted as
//   magazine         (-0.01, -0.12, -0.08) .. (0.01, -0.02, -0.03)     magazine
//   round, kept      (-0.003, -0.04, -0.06) .. (0.003, -0.035, -0.05)  magazine (visible)
//   round, hidden    (-0.003, -0.1, -0.06) .. (0.003, -0.095, -0.05)   dropped
//   suppressor       (-0.01, -0.005, 0.13) .. (0.01, 0.015, 0.3)       frame, squeezed
//   slide piece      (-0.005, 0.01, 0) .. (0.005, 0.02, 0.05)          slide
//   off centre       (0.015, -0.01, 0.03) .. (0.025, 0, 0.07)          frame, whole
//   central          (-0.005, -0.005, 0) .. (0.005, 0.005, 0.1)        frame, only its front (2 triangles)
//
// Every box is 12 triangles with one uv and one normal. Only the rail foot
// has frame corners under the rail (game x 8..12.5, |y| <= 1.2, z below 2.6).
#pragma once

#include <array>
#include <filesystem>

#include "formate/bild.hpp"
#include "kit/obj.hpp"

namespace kit {

// The pictures' colours by set (Body, Magazine) and kind (BaseColor,
// Emission, Normal, Metallic, Roughness). The magazine has no emission
// picture.
inline constexpr std::array<std::array<bild::Pixel, 5>, 2> DIENSTPISTOLE_FARBEN{{
    {{{200, 100, 50, 255}, {255, 0, 100, 255}, {128, 200, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}}},
    {{{90, 80, 70, 255}, {0, 0, 0, 0}, {10, 20, 30, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}}},
}};

// model_1 and model_0 as above, still open for more lines.
Obj dienstpistole_koerper();
Obj dienstpistole_magazin();

// Writes model_1.obj, model_0.obj and the nine pictures
// "ServicePistol_{set}_{kind}.png" (one colour each, 32² to 128²) into the
// folder.
void dienstpistole(const std::filesystem::path& ordner);

}  // namespace kit
