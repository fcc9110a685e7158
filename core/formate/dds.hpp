// DirectDraw Surface files: the HUD icons, mission pictures and loading
// screens of the container. DXT1, DXT3, DXT5 and 32-bit BGRA data only.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "formate/textur.hpp"

namespace dds {

// The levels whose bytes are present, largest first, each with its own size;
// the stored mip count is never trusted.
std::expected<textur::Textur, std::string> lese(std::span<const std::uint8_t> daten);

// A complete file with a new header.
std::expected<std::vector<std::uint8_t>, std::string> schreibe(const textur::Textur& textur);

// The first 128 bytes of `vorlage` (the file being replaced) with size, mip
// and format fields set for `textur`, then its mips. A template that is no
// DDS file, and every format but DXT, fall back to schreibe.
std::expected<std::vector<std::uint8_t>, std::string> schreibe_wie(std::span<const std::uint8_t> vorlage,
                                                                   const textur::Textur& textur);

}  // namespace dds
