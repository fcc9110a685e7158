// The Five-seveN's bundle group for the part builder, atlas and install
// tests, and a shipped game that holds the pistol's meshes and sheets.
//
// model_0.obj, the body, in model axes (x across, y up, muzzle towards -z):
//
//   piece                      box (min .. max)                            sorted as
//   slide                      (-0.1, 0.31, -0.7) .. (0.1, 0.4, 0.5)       slide
//   grip                       (-0.1, -0.5, 0.2) .. (0.1, 0.3, 0.9)        frame
//   lamp plate (quad at x -0.12, y 0.315..0.37, z -0.14..-0.10, uv 0.2..0.4, normal -x)
//                                                                          frame
//   magazine                   (-0.06, -0.6, 0.35) .. (0.06, 0.3, 0.6)     magazine (low)
//   magazine well              (-0.05, -0.3, 0.4) .. (0.05, 0.1, 0.9)      magazine (box rule)
//   pair joined only through corners written twice (0.4 / 0.4000001)       frame
//   a triangle that welds to two corners                                   none
//
// The pieces use every corner form (p, p/t, p//n, p/t/n) and quads; the
// magazine's corners name uv and normal indices past their lists.
// model_1.obj (rounds) is a small box, model_2.obj (laser) a box with extent
// on every axis, written with CRLF line ends, model_3.obj (suppressor) a box
// from z -2.0 to -0.5.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "basis/wunsch.hpp"
#include "formate/bild.hpp"
#include "kit/container.hpp"
#include "kit/obj.hpp"

namespace kit {

// The colours of the texture sets' pictures, by set (FiveSeven, beamshot,
// bullets, suppressor) and kind (albedo, AO, normal, metallic, roughness).
// bullets has no AO picture.
inline constexpr std::array<std::array<bild::Pixel, 5>, 4> FIVESEVEN_FARBEN{{
    {{{200, 40, 30, 255}, {255, 255, 255, 255}, {128, 200, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}}},
    {{{100, 100, 100, 255}, {128, 0, 0, 255}, {128, 128, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}}},
    {{{90, 80, 70, 255}, {0, 0, 0, 0}, {10, 20, 30, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}},
    {{{255, 255, 255, 255}, {255, 255, 255, 255}, {128, 128, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}}},
}};

// model_0 to model_3 as above.
std::array<std::string, 4> fiveseven_modelle();
// model_0 still open for more lines.
Obj fiveseven_koerper();

// The four models and 19 pictures "{set}_{kind}.png", one colour each:
// FiveSeven's albedo 512², beamshot's 128², all others 256².
einbau::Buendel fiveseven_gruppe();

// The install container of kit/einbau_spiel.hpp whose weapon package holds
// "FN57_SAM_Frame", "_Slide", "_Mag", "_OCPMK2" and "_Glow" and whose weapon
// texture package holds "FN57_SAM_D", "_N" and "_S" (64², DXT1).
UmdBau fiveseven_spiel();

// USize and VSize of "FN57_SAM_D", "_N" and "_S" in a weapon texture
// package; (0, 0) for one missing or unreadable.
std::array<std::pair<std::uint32_t, std::uint32_t>, 3> pistolenblatt_kanten(std::span<const std::uint8_t> paket);

}  // namespace kit
