/*
 * Builds weapon texture packages. blatt fills an image with one colour and turns it into a mip
 * chain through textur::mipkette. waffentexturen exports each Blatt as a Texture whose tags hold
 * its format and top mip size, with the body written by textur_objekt at the offset the builder
 * supplies.
 */
#include "kit/waffentexturen.hpp"

#include "kit/paket.hpp"
#include "kit/props.hpp"

namespace kit {

std::vector<MipRoh> mips_aus(const bild::Bild& bild, textur::Format format, std::uint32_t min_seite) {
    auto kette = textur::mipkette(bild, format, min_seite).value();
    std::vector<MipRoh> mips;
    // The pixel data is moved out of the chain rather than copied.
    for (auto& m : kette) mips.push_back({std::move(m.daten), m.breite, m.hoehe});
    return mips;
}

Blatt blatt(std::string name, bild::Pixel farbe, std::uint32_t breite, std::uint32_t hoehe, textur::Format format,
            std::uint32_t min_seite) {
    auto bild = bild::Bild::neu(breite, hoehe);
    for (std::uint32_t y = 0; y < hoehe; ++y) {
        for (std::uint32_t x = 0; x < breite; ++x) bild.setze(x, y, farbe);
    }
    return {std::move(name), format, mips_aus(bild, format, min_seite)};
}

Bytes waffentexturen(const std::vector<Blatt>& blaetter) {
    auto p = PaketBauer::layout_b();
    p.name("None");
    const auto textur_klasse = p.klasse("Texture");
    for (std::size_t i = 0; i < blaetter.size(); ++i) {
        const auto& b = blaetter[i];
        // A Blatt without mips gets width and height 0 in its tags.
        const auto breite = b.mips.empty() ? 0 : b.mips[0].breite;
        const auto hoehe = b.mips.empty() ? 0 : b.mips[0].hoehe;
        const Bytes tags = Tags(p.namen())
                               .byte("Format", b.format.byte())
                               .ganz("USize", static_cast<std::int32_t>(breite))
                               .ganz("VSize", static_cast<std::int32_t>(hoehe))
                               .ganz("UClamp", static_cast<std::int32_t>(breite))
                               .fertig();
        // tags and mips are captured by value because the body is built later, when the builder
        // assigns the offset.
        p.exportieren({.klasse = textur_klasse, .name = b.name, .daten = [tags, mips = b.mips](std::uint32_t o) {
                           return textur_objekt(tags, mips, o);
                       }});
        // After the first texture comes a Shader object with seven raw bytes, so the textures are
        // not contiguous in the package.
        if (i == 0) p.objekt("Shader", "Waffenglanz", {1, 2, 3, 4, 5, 6, 7});
    }
    return p.bauen();
}

}  // namespace kit
