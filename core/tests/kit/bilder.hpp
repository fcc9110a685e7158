// Pictures for tests, written pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "formate/bild.hpp"

namespace kit {

// A picture from its pixels, row by row; missing pixels stay zero.
bild::Bild bild_aus(std::uint32_t breite, std::uint32_t hoehe, const std::vector<bild::Pixel>& pixel);

}  // namespace kit
