// S3TC 4x4 blocks: how this system chooses endpoints and indices, and how it
// expands them again. Works on one block of 16 RGBA pixels (row-major, pixel
// k = 4y + x); the picture-level walk is textur::packe / textur::nach_rgba.
//
// The endpoint search is defined in single precision and must give the same
// bytes in every build: keep the order of every float operation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dxt {

using Block = std::array<std::uint8_t, 64>;  // 16 pixels, RGBA each

// Colour blocks (8 bytes each: colour0, colour1, index word), always in
// four-colour mode; block i is written at aus + i * schritt.
void packe_farben(std::span<const Block> bloecke, std::uint8_t* aus, std::size_t schritt);
// DXT3 explicit alpha (8 bytes): the top four bits of every alpha.
void packe_alpha_explizit(const Block& px, std::uint8_t* aus);
// DXT5 interpolated alpha (8 bytes: alpha0, alpha1, 48 index bits).
void packe_alpha_interpoliert(const Block& px, std::uint8_t* aus);

// Decoders write every pixel's channels they define; DXT1 picks the
// three-colour mode when colour0 <= colour1, DXT3 and DXT5 never do.
void lese_farbe(const std::uint8_t* block, bool dxt1, Block& px);
void lese_alpha_explizit(const std::uint8_t* block, Block& px);
void lese_alpha_interpoliert(const std::uint8_t* block, Block& px);

}  // namespace dxt
