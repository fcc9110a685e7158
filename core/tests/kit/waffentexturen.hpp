// The game's weapon texture package for the tests of the texture package
// builder: "Texture" exports with their mip chains, each built at its place
// so every jump mark points right, and a shader object behind the first one
// so that replacing it moves everything after.
//
//   kit::Bytes paket = kit::waffentexturen({kit::blatt("FN57_SAM_D", {255, 0, 0, 255}, 16, 16)});
#pragma once

#include "formate/bild.hpp"
#include <cstdint>
#include <string>
#include "formate/textur.hpp"
#include <vector>

#include "kit/bytes.hpp"
#include "kit/textur.hpp"

namespace kit {

struct Blatt {
    std::string name;
    textur::Format format;
    std::vector<MipRoh> mips;  // largest first; USize and VSize from the first, 0 without
};

// The picture encoded by the texture module, halved until a side reaches
// `min_seite`.
std::vector<MipRoh> mips_aus(const bild::Bild& bild, textur::Format format, std::uint32_t min_seite);

// A sheet of one colour with its chain.
Blatt blatt(std::string name, bild::Pixel farbe, std::uint32_t breite, std::uint32_t hoehe,
            textur::Format format = textur::Format::DXT1, std::uint32_t min_seite = 4);

// Layout B.
Bytes waffentexturen(const std::vector<Blatt>& blaetter);

}  // namespace kit
