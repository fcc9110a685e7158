// Texture and palette object data as the engine stores them, for packages
// built with kit::PaketBauer. The marks are computed here on their own, so
// tests can hold the module's writer against them.
//
//   const kit::Bytes tags = kit::Tags(bauer.namen()).byte("Format", 3).ganz("USize", 8).ganz("VSize", 8).fertig();
//   bauer.exportieren({.klasse = bauer.klasse("Texture"), .name = "Holz",
//                      .daten = [=](std::uint32_t o) { return kit::textur_objekt(tags, mips, o); }});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kit/bytes.hpp"

namespace kit {

struct MipRoh {
    Bytes daten;
    std::uint32_t breite;
    std::uint32_t hoehe;
};

// `tags`: a property list closed with "None"; `offset`: where the object
// data stands in the package file.
Bytes textur_objekt(const Bytes& tags, const std::vector<MipRoh>& mips, std::uint32_t offset);

Bytes palette_objekt(const Bytes& tags, const std::vector<std::array<std::uint8_t, 4>>& farben);

}  // namespace kit
