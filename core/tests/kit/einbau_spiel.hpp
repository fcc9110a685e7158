// A shipped game for the install tests: the four packages, two HUD icons with
// the layout that records their sizes, a mission picture and a loading
// screen, and the bundle groups with the redrawn pictures for them.
//
//   kit::Spiel spiel(kit::einbau_container());
//   auswahl.wunsch.hud_buendel = kit::hud_gruppe();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "einbau/einbau.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"
#include "kit/spiel.hpp"

namespace kit {

inline constexpr std::string_view ALARM_DDS = "Data\\Magma\\DataPC\\Textures\\HUD\\alarm.dds";
inline constexpr std::string_view QI_DDS = "Data\\Magma\\DataPC\\Textures\\HUD\\QI_share_icon.dds";
inline constexpr std::string_view KARTE_DDS = "Data\\Magma\\DataPC\\Textures\\Maps\\map_bank.dds";
inline constexpr std::string_view LADEN_DDS = "Data\\Magma\\DataPC\\Textures\\GenLoadings\\01_Panama_loading_2.dds";

// Sam's package with the skeletal mesh `name`; `zusatz` render vertices more
// make it read as a rebuilt head.
Bytes sam_paket(std::size_t zusatz = 0, std::string_view name = "SamA");

// The shipped container (see above), the package entries named as in
// kit/spiel.hpp.
UmdBau einbau_container();
// That container with Sam's package `sam` and, when given, his texture
// package `sam_tex`.
UmdBau sam_container(const Bytes& sam, const std::optional<Bytes>& sam_tex = std::nullopt);

// "hud/alarm.png" (512 × 512) and "hud/QI_share_icon.png" (128 × 128).
einbau::Buendel hud_gruppe();
// "maps/map_bank.png" and "maps/01_Panama_loading_2.png" (256 × 1024); the
// mission picture's size is given, 512 × 256 is the right one.
einbau::Buendel bilder_gruppe(std::uint32_t karte_breite = 512, std::uint32_t karte_hoehe = 256);

}  // namespace kit
