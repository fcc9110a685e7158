// Mip bytes to pixels, the DXT block decoders among them. The input starts
// with the format byte, width and height (u16 each, cut to 0..127), a palette
// size (0 for none) and that many RGBA colours; the rest is the mip's data.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 6) return 0;
    const auto seite = [&](std::size_t i) { return static_cast<std::uint32_t>(daten[i] | daten[i + 1] << 8) % 128; };
    std::size_t pos = 6;
    std::optional<textur::Palette> palette;
    if (daten[5] != 0) {
        palette.emplace();
        for (std::size_t i = 0; i < daten[5] && pos + 4 <= groesse; ++i, pos += 4) {
            palette->push_back({daten[pos], daten[pos + 1], daten[pos + 2], daten[pos + 3]});
        }
    }
    fuzz::melde(kit::probe::mip(textur::Format::aus_byte(daten[0]), seite(1), seite(3), palette,
                                std::span(daten + pos, groesse - pos)));
    return 0;
}
