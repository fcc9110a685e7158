// Helpers shared by the Win32 files of the window.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "auftrag.hpp"
#include "masse.hpp"
#include "stand.hpp"

namespace fenster {

// The worker posts this after it sent its result.
inline constexpr UINT WM_ARBEIT_FERTIG = WM_APP + 7;

// The open-file dialog: the chosen path, or nothing when cancelled.
std::optional<std::filesystem::path> dialog(HWND besitzer, std::string_view titel,
                                            std::span<const std::pair<std::string_view, std::string_view>> filter);

// Starts an install or restore job: the snapshot, the dialog, the busy mark
// and the worker; nothing happens while a job runs or when the dialog is
// cancelled.
void arbeiten(HWND fenster, Modus modus);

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
