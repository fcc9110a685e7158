// Helpers shared by the Win32 files of the window.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "masse.hpp"
#include "stand.hpp"

namespace fenster {

// UTF-8 to UTF-16 for the wide Win32 calls.
std::wstring breit(std::string_view s);

// Decoded, reduced to width m and tinted into a top-down 32-bit DIB section;
// nothing when the PNG does not decode or the bitmap cannot be made.
std::optional<Vorschaubild> bitmap_aus_png(std::span<const std::uint8_t> png, std::uint32_t m);

// Where the window goes and how large, from the work area, the frame of a
// WS_OVERLAPPEDWINDOW and the screen's DPI.
Fensterlage lage_bestimmen();

// The asset blob carried as resource 2 (RCDATA); empty when it is missing.
std::span<const std::uint8_t> ablage_blob();

}  // namespace fenster
