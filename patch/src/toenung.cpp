#include "toenung.hpp"

#include <algorithm>
#include <cstring>

#include "formate/pngweg.hpp"

namespace fenster {

std::array<std::uint8_t, 4> phosphor(std::uint8_t gruen) {
    const std::uint32_t t = (std::max<std::uint32_t>(gruen, 26) * 255 - 6630) / 229;
    return {static_cast<std::uint8_t>(t * 76 / 255), static_cast<std::uint8_t>(t * 232 / 255),
            static_cast<std::uint8_t>(t * 56 / 255), 255};
}

namespace {

using Tafel = std::array<std::array<std::uint8_t, 4>, 256>;

// The phosphor pixels of `anzahl` greens, `schritt` bytes apart, written
// one after the other to `bgra`; in place when bgra is the greens' own
// picture, as each pixel's green is read before its bytes are written.
void toenen(const Tafel& tafel, const std::uint8_t* gruen, std::size_t schritt, std::size_t anzahl,
            std::uint8_t* bgra) {
    for (std::size_t i = 0; i < anzahl; ++i) std::memcpy(bgra + 4 * i, tafel[gruen[i * schritt]].data(), 4);
}

}  // namespace

std::optional<Vorschaupixel> vorschau_pixel(std::span<const std::uint8_t> png, std::uint32_t max_breite) {
    auto gelesen = bild::pngweg::lese_bytes(png);
    if (!gelesen) return std::nullopt;
    bild::Bild b = std::move(*gelesen);
    Tafel tafel;
    for (std::size_t g = 0; g < tafel.size(); ++g) tafel[g] = phosphor(static_cast<std::uint8_t>(g));
    if (b.breite <= max_breite) {
        toenen(tafel, b.daten.data() + 1, 4, std::size_t{b.breite} * b.hoehe, b.daten.data());
        return Vorschaupixel{b.breite, b.hoehe, std::move(b.daten)};
    }
    // The tint reads green alone, so only green is reduced, and the tinted
    // pixels go into the decoded picture's storage, which is never smaller.
    const std::uint32_t breite = max_breite, hoehe = std::max<std::uint32_t>(max_breite * b.hoehe / b.breite, 1);
    const std::vector<std::uint8_t> gruen = b.kanal_skaliert(1, breite, hoehe);
    b.daten.resize(4 * gruen.size());
    toenen(tafel, gruen.data(), 1, gruen.size(), b.daten.data());
    return Vorschaupixel{breite, hoehe, std::move(b.daten)};
}

}  // namespace fenster
