// PNG data to RGBA pictures. Every form the decoder expands to 8-bit grey with
// alpha or to 8- or 16-bit RGBA loads; 16-bit grey is refused.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "formate/bild.hpp"

namespace bild::pngweg {

// Errors are our texts, most with the English word of the fault in
// parentheses behind ("PNG-Bild zu gross (too large)", "PNG-Bilddaten:
// Deflate-Block mit dem reservierten Typ 3 (invalid block type)"). Chunk
// CRCs, the stream's Adler-32, its end and the palette indices are checked.
// The header alone refuses a picture above the size limits, a pair of bit
// depth and colour type that PNG does not have, and the form the picture
// cannot hold, 16-bit grey ("PNG-Form {}/{} kann ich nicht lesen").
// Memory follows what the data fill: the picture's storage grows with the
// rows decoded into it (to less than four times what they fill, with a
// quarter of the whole beside it while it takes its last step), and an
// interlaced picture is taken once its first five passes, a quarter of its
// pixels, are inflated. Beside it are only those passes' rows until then, a
// block of rows (64 KiB, or one row where longer), the row above it and
// zlib's window.
std::expected<Bild, std::string> lese_bytes(std::span<const std::uint8_t> png);
// Reads the whole file; a failed read gives "{path}: {system error}".
std::expected<Bild, std::string> lese(const std::filesystem::path& pfad);

}  // namespace bild::pngweg

namespace bild {

inline std::expected<Bild, std::string> lese_png_bytes(std::span<const std::uint8_t> png) {
    return pngweg::lese_bytes(png);
}

inline std::expected<Bild, std::string> lese_png(const std::filesystem::path& pfad) { return pngweg::lese(pfad); }

}  // namespace bild
