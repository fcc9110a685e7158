// Preview pictures as the window shows them: decoded, reduced to a maximum
// width and tinted as green phosphor, in the byte order of a 32-bit DIB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fenster {

// Blue, green, red, alpha of the phosphor pixel for a source green value:
// black up to 26, RGB(56, 232, 76) at 255.
std::array<std::uint8_t, 4> phosphor(std::uint8_t gruen);

struct Vorschaupixel {
    std::uint32_t breite, hoehe;
    std::vector<std::uint8_t> bgra;  // top-down rows
};

// Nothing when the PNG does not decode (the reason is dropped).
std::optional<Vorschaupixel> vorschau_pixel(std::span<const std::uint8_t> png, std::uint32_t max_breite);

}  // namespace fenster
