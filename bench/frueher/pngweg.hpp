// The PNG reader as it stood before its picture's memory followed the rows
// its data fill, as the PNG bench's baseline: the same texts and pictures as
// bild::pngweg::lese_bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "formate/bild.hpp"

namespace bild::pngweg_frueher {

std::expected<Bild, std::string> lese_bytes(std::span<const std::uint8_t> png);

}  // namespace bild::pngweg_frueher
