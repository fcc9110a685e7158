#include "toenung.hpp"

#include <algorithm>

#include "formate/pngweg.hpp"

namespace fenster {

std::array<std::uint8_t, 4> phosphor(std::uint8_t gruen) {
    const std::uint32_t t = (std::max<std::uint32_t>(gruen, 26) * 255 - 6630) / 229;
    return {static_cast<std::uint8_t>(t * 76 / 255), static_cast<std::uint8_t>(t * 232 / 255),
            static_cast<std::uint8_t>(t * 56 / 255), 255};
}

std::optional<Vorschaupixel> vorschau_pixel(std::span<const std::uint8_t> png, std::uint32_t max_breite) {
    auto gelesen = bild::pngweg::lese_bytes(png);
    if (!gelesen) return std::nullopt;
    bild::Bild b = std::move(*gelesen);
    if (b.breite > max_breite) b = b.skaliert(max_breite, std::max<std::uint32_t>(max_breite * b.hoehe / b.breite, 1));
    // Tinted in the picture's own storage, through a table of the 256 greens.
    std::array<std::array<std::uint8_t, 4>, 256> tafel;
    for (std::size_t g = 0; g < tafel.size(); ++g) tafel[g] = phosphor(static_cast<std::uint8_t>(g));
    for (std::size_t i = 0; i + 3 < b.daten.size(); i += 4) {
        const auto& p = tafel[b.daten[i + 1]];
        std::copy(p.begin(), p.end(), b.daten.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return Vorschaupixel{b.breite, b.hoehe, std::move(b.daten)};
}

}  // namespace fenster
