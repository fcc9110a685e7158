// PNG files for the loader's tests: every colour type and bit depth, palettes
// with transparency and Adam7 interlacing, compressed with stored deflate
// blocks, CRC and Adler computed here; the same deflated by zlib, and files
// whose image data break off.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kit/bytes.hpp"

namespace kit {

struct Png {
    std::uint32_t breite = 0;
    std::uint32_t hoehe = 0;
    std::uint8_t farbtyp = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    std::uint8_t tiefe = 8;    // bits per sample: 1, 2, 4, 8 or 16
    bool interlaced = false;   // Adam7
    // Samples row by row, as many per pixel as the colour type has channels
    // (a palette index for type 3), each below 2^tiefe.
    std::vector<std::uint16_t> proben{};
    Bytes palette{};  // PLTE: red, green, blue per entry; written when not empty
    Bytes trns{};     // tRNS chunk data; written when not empty
};

// Samples per pixel of a colour type.
int png_kanaele(std::uint8_t farbtyp);

// The whole file: signature, IHDR, PLTE, tRNS, one IDAT, IEND.
Bytes png(const Png& bild);
// The same file with its image data deflated by zlib at its default level,
// as an encoder writes them; empty where zlib fails.
Bytes png_gepackt(const Png& bild);

// The file of `kopf` without its samples (signature, IHDR, PLTE and tRNS
// where it has them, one IDAT, IEND), whose image data break off. The
// IDAT holds a deflate stream of `nullen` zero bytes (rows of filter 0 and
// samples 0) that is not final, then a block of the reserved type 3, padded
// with zeros to `laenge` bytes: enough bytes for a reader's check of the
// data's size against the picture's, which one inflated byte of 1032 from
// each packed byte passes.
Bytes png_bricht_ab(const Png& kopf, std::size_t nullen, std::size_t laenge);

// One chunk: length, type, data and CRC.
Bytes png_chunk(std::string_view typ, std::span<const std::uint8_t> daten);

// Sets the CRC of every complete chunk anew, for a test that changes chunk
// data on purpose and wants the reader to look past the checksum.
void png_pruefsummen_neu(Bytes& datei);

// A zlib stream of stored deflate blocks.
Bytes zlib_gespeichert(std::span<const std::uint8_t> daten);

inline constexpr std::uint8_t png_signatur[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace kit
