// Fixtures of the HUD and picture steps: DDS entries as the container keeps
// them, MAGMA layouts and PNG pictures of exact sizes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formate/bild.hpp"
#include "formate/umd.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"

namespace kit {

// A DDS file: "DDS ", a 124-byte header and `stufen` levels of patterned
// data, largest first. `fourcc` is "DXT1", "DXT3" or "DXT5", or empty for
// 32-bit data.
Bytes dds(std::uint32_t breite, std::uint32_t hoehe, std::string_view fourcc = "DXT1", std::uint32_t stufen = 1);

// An 8-bit RGBA PNG filled with one colour.
Bytes png_flaeche(std::uint32_t breite, std::uint32_t hoehe, bild::Pixel farbe);
// The same picture deflated by zlib, small enough to carry hundreds of large
// ones in an asset folder.
Bytes png_flaeche_gepackt(std::uint32_t breite, std::uint32_t hoehe, bild::Pixel farbe);

struct MagmaBlatt {
    std::string name;
    std::uint16_t breite;
    std::uint16_t hoehe;
};

// A MAGMA layout: the magic, filler, the table start at 14, the sheet table
// at `tabelle` (at least 18), then eight bytes of trailer. Every byte the
// reader does not interpret is filler that differs from its neighbours, so a
// stray write shows.
Bytes magma(const std::vector<MagmaBlatt>& blaetter, std::uint32_t tabelle = 40);

// Where the width field of sheet `i` of magma(blaetter, tabelle) stands.
std::uint32_t magma_mass_offset(const std::vector<MagmaBlatt>& blaetter, std::size_t i, std::uint32_t tabelle = 40);

// Writes the container to `pfad` and opens it.
umd::UmdContainer container_ablegen(const std::filesystem::path& pfad, const UmdBau& bau);

}  // namespace kit
