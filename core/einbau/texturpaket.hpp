// The weapon texture package Ingredients_Tex.utx: its weapon sheets replaced
// by finished pictures or rebuilt, each with a full mip chain in its own
// format, and the atlases of the new pistol designs that come in as such
// finished pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "formate/dagent.hpp"

namespace einbau {

// Rebuilds the weapon sheets of the texture package. `blaetter` are finished
// pictures by texture name (names outside the weapon sheet table allowed,
// each must have its texture in the package). Mode 0 handles only those;
// any other mode also rebuilds every table sheet, mode 2 from "{name}.png"
// in `gruppe` or, without a group, in `ordner`, else (and in mode 1) from
// the package's own texture with its block seams softened. At the end every
// texture's jump marks are moved to its place and checked.
Ergebnis<Neubau> texturpaket_bauen_voll(std::span<const std::uint8_t> paket, std::uint8_t modus,
                                        const std::optional<std::filesystem::path>& ordner,
                                        const dagent::Blaetter& blaetter, const std::optional<Buendel>& gruppe);
Ergebnis<Neubau> texturpaket_bauen_mit(std::span<const std::uint8_t> paket, std::uint8_t modus,
                                       const std::optional<std::filesystem::path>& ordner,
                                       const dagent::Blaetter& blaetter);

// The new pistol design's atlases "FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S",
// in this order: the Five-seveN's (model stage 4) from its bundle group or
// the service folder, the service pistol's (any other stage) from the service
// folder and the game's three pistol sheets. The atlas builders are reached
// through the seam.
Ergebnis<dagent::Blaetter> service_atlas(const Wunsch& wunsch, std::span<const std::uint8_t> texturpaket,
                                         const Baustellen& b);

}  // namespace einbau
