// Mip bytes to pixels, the DXT block decoders among them. The input starts
// with the format byte, width and height (u16 each, cut to 0..127), a palette
// size (0 for none) and that many RGBA colours; the rest is the mip's data.
#include "eingabe.hpp"
#include "textur.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 6) return 0;
    const auto seite = [&](std::size_t i) { return static_cast<std::uint32_t>(daten[i] | daten[i + 1] << 8) % 128; };
    textur::Textur t;
    t.format = textur::Format::aus_byte(daten[0]);
    t.usize = seite(1);
    t.vsize = seite(3);
    std::size_t pos = 6;
    std::optional<textur::Palette> palette;
    if (daten[5] != 0) {
        palette.emplace();
        for (std::size_t i = 0; i < daten[5] && pos + 4 <= groesse; ++i, pos += 4) {
            palette->push_back({daten[pos], daten[pos + 1], daten[pos + 2], daten[pos + 3]});
        }
    }
    t.mips.push_back({std::vector<std::uint8_t>(daten + pos, daten + groesse), t.usize, t.vsize, 0});
    const auto bild = textur::nach_rgba(t, 0, palette);
    if (bild) {
        fuzz::zusage(bild->breite == std::max<std::uint32_t>(t.usize, 1) && bild->hoehe == std::max<std::uint32_t>(t.vsize, 1),
                     "Bild in der Groesse der Mip");
    }
    fuzz::zusage(!textur::nach_rgba(t, 1, palette), "keine zweite Mip");
    return 0;
}
