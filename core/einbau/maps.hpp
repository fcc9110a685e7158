// Mission pictures and loading screens: redrawn pictures written as DDS
// entries in the shipped format, one folder of the container at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "einbau/einbau.hpp"
#include "einbau/hud.hpp"
#include "formate/umd.hpp"

namespace maps {

// One replaced picture: its name, its folder under Textures, and the size the
// redrawn picture must have.
struct Bildzeile {
    // The picture's stem. It must appear as "maps/<name>.png" in the bundle, and it names the DDS
    // entry that is replaced.
    std::string_view name;
    // Either "Maps" or "GenLoadings". ersatz keeps a row only when this folder is among the
    // folders it was asked to rebuild, so one call can handle one kind of picture without touching
    // the other.
    std::string_view ordner;
    // The exact width in pixels the redrawn PNG must have. A picture of any other size fails the
    // whole build with both sizes in the message.
    std::uint32_t breite;
    // The exact height in pixels, checked together with the width. The new size must also keep the
    // shipped sheet's aspect ratio, which is checked against the container's DDS.
    std::uint32_t hoehe;

    // "Data\Magma\DataPC\Textures\{ordner}\{name}.dds"
    std::string eintrag() const;
};

// There are 36 GenLoadings rows, two per level (1024x1024 and 256x1024), and 33 Maps rows, three
// kinds for 11 maps (512x512, 512x512 and 512x256). The order of the rows is the order of the
// replacements and the report lines. A new row needs the array size raised to match. A bundle PNG
// whose name is in no row makes the name check fail, even when its folder is not being rebuilt.
inline constexpr std::array<Bildzeile, 69> ERSETZT{{
    {"00_training_COOP_loading_1", "GenLoadings", 1024, 1024},
    {"00_training_COOP_loading_2", "GenLoadings", 256, 1024},
    {"01_Lighthouse_loading_1", "GenLoadings", 1024, 1024},
    {"01_Lighthouse_loading_2", "GenLoadings", 256, 1024},
    {"01_Panama_loading_1", "GenLoadings", 1024, 1024},
    {"01_Panama_loading_2", "GenLoadings", 256, 1024},
    {"02_CargoShip_loading_1", "GenLoadings", 1024, 1024},
    {"02_CargoShip_loading_2", "GenLoadings", 256, 1024},
    {"02_seoulthree_loading_1", "GenLoadings", 1024, 1024},
    {"02_seoulthree_loading_2", "GenLoadings", 256, 1024},
    {"03_ChemBunker_loading_1", "GenLoadings", 1024, 1024},
    {"03_ChemBunker_loading_2", "GenLoadings", 256, 1024},
    {"03_bank_loading_1", "GenLoadings", 1024, 1024},
    {"03_bank_loading_2", "GenLoadings", 256, 1024},
    {"04_gcs_loading_1", "GenLoadings", 1024, 1024},
    {"04_gcs_loading_2", "GenLoadings", 256, 1024},
    {"04_penthouse_loading_1", "GenLoadings", 1024, 1024},
    {"04_penthouse_loading_2", "GenLoadings", 256, 1024},
    {"05_NuclearPlant_loading_1", "GenLoadings", 1024, 1024},
    {"05_NuclearPlant_loading_2", "GenLoadings", 256, 1024},
    {"05_displace01_loading_1", "GenLoadings", 1024, 1024},
    {"05_displace01_loading_2", "GenLoadings", 256, 1024},
    {"06_hokkaido_loading_1", "GenLoadings", 1024, 1024},
    {"06_hokkaido_loading_2", "GenLoadings", 256, 1024},
    {"07_UNhq_loading_1", "GenLoadings", 1024, 1024},
    {"07_UNhq_loading_2", "GenLoadings", 256, 1024},
    {"07_battery_loading_1", "GenLoadings", 1024, 1024},
    {"07_battery_loading_2", "GenLoadings", 256, 1024},
    {"08_SeoulOne_loading_1", "GenLoadings", 1024, 1024},
    {"08_SeoulOne_loading_2", "GenLoadings", 256, 1024},
    {"09_SeoulTwo_loading_1", "GenLoadings", 1024, 1024},
    {"09_SeoulTwo_loading_2", "GenLoadings", 256, 1024},
    {"10_Bathhouse_loading_1", "GenLoadings", 1024, 1024},
    {"10_Bathhouse_loading_2", "GenLoadings", 256, 1024},
    {"11_KokuboSosho_loading_1", "GenLoadings", 1024, 1024},
    {"11_KokuboSosho_loading_2", "GenLoadings", 256, 1024},
    {"load_map_bank", "Maps", 512, 512},
    {"load_map_bathhouse", "Maps", 512, 512},
    {"load_map_battery", "Maps", 512, 512},
    {"load_map_cargo", "Maps", 512, 512},
    {"load_map_displace", "Maps", 512, 512},
    {"load_map_hokkaido", "Maps", 512, 512},
    {"load_map_kokubososho", "Maps", 512, 512},
    {"load_map_lighthouse", "Maps", 512, 512},
    {"load_map_penthouse", "Maps", 512, 512},
    {"load_map_seoul1", "Maps", 512, 512},
    {"load_map_seoul2", "Maps", 512, 512},
    {"loadings_map_bank", "Maps", 512, 512},
    {"loadings_map_bathhouse", "Maps", 512, 512},
    {"loadings_map_battery", "Maps", 512, 512},
    {"loadings_map_cargo", "Maps", 512, 512},
    {"loadings_map_displace", "Maps", 512, 512},
    {"loadings_map_hokkaido", "Maps", 512, 512},
    {"loadings_map_kokubososho", "Maps", 512, 512},
    {"loadings_map_lighthouse", "Maps", 512, 512},
    {"loadings_map_penthouse", "Maps", 512, 512},
    {"loadings_map_seoul1", "Maps", 512, 512},
    {"loadings_map_seoul2", "Maps", 512, 512},
    {"map_bank", "Maps", 512, 256},
    {"map_bathhouse", "Maps", 512, 256},
    {"map_battery", "Maps", 512, 256},
    {"map_cargo", "Maps", 512, 256},
    {"map_displace", "Maps", 512, 256},
    {"map_hokkaido", "Maps", 512, 256},
    {"map_kokubososho", "Maps", 512, 256},
    {"map_lighthouse", "Maps", 512, 256},
    {"map_penthouse", "Maps", 512, 256},
    {"map_seoul1", "Maps", 512, 256},
    {"map_seoul2", "Maps", 512, 256},
}};

// Rebuilds the pictures of the named folders ("Maps", "GenLoadings") from the
// bundle's "maps/" entries; the names of every entry are checked, whatever
// folder it belongs to.
einbau::Ergebnis<hud::Ersatz> ersatz(const umd::UmdContainer& container, std::span<const einbau::Eintrag> buendel,
                                     std::span<const std::string_view> ordner);

}  // namespace maps
