// The one RGBA picture type of the system and the few image operations the
// pipeline and the builders need.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace bild {

// Red, green, blue, alpha.
using Pixel = std::array<std::uint8_t, 4>;

// A point in texture space: u runs 0 … 1 across the width, v 0 … 1 down the
// height.
using UvPunkt = std::array<float, 2>;
using UvDreieck = std::array<UvPunkt, 3>;

struct Bedeckung {
    double mittel;           // mean of (red + green + blue) / 3
    std::uint64_t anzahl;    // pixels counted, each once
    bool operator==(const Bedeckung&) const = default;
};

// Rows top to bottom, each row left to right, no padding. Invariant: `daten`
// holds exactly 4 × breite × hoehe bytes.
struct Bild {
    std::vector<std::uint8_t> daten;
    std::uint32_t breite = 0;
    std::uint32_t hoehe = 0;

    // A zero-filled (transparent black) picture.
    static Bild neu(std::uint32_t breite, std::uint32_t hoehe);

    bool leer() const { return breite == 0 || hoehe == 0; }

    // Reads past the right or bottom edge return the edge pixel; an empty
    // picture reads as transparent black.
    Pixel hole(std::uint32_t x, std::uint32_t y) const;
    // Writes outside the picture are ignored.
    void setze(std::uint32_t x, std::uint32_t y, Pixel p);

    // Bilinear resampling with pixel centres aligned; an empty source gives a
    // zero-filled picture of the asked size.
    Bild skaliert(std::uint32_t neue_breite, std::uint32_t neue_hoehe) const;
    // One channel (0 red … 3 alpha) of skaliert's result, the same bytes,
    // one per pixel; zeros for an empty source or a channel past 3.
    std::vector<std::uint8_t> kanal_skaliert(std::size_t kanal, std::uint32_t neue_breite,
                                             std::uint32_t neue_hoehe) const;
    // 2×2 averages for mip chains; a side of 1 stays 1.
    Bild halbiert() const;
    // Softens the 4×4 block seams DXT compression leaves where the two sides
    // differ by at most `schwelle` in every colour channel.
    Bild entblockt(std::uint8_t schwelle) const;
    // Renormalises every pixel as a normal vector; alpha stays.
    void normalen_richten();
    // Mean brightness of the pixels whose centres lie in any of the triangles.
    Bedeckung helligkeit_bedeckt(std::span<const UvDreieck> dreiecke) const;

    bool operator==(const Bild&) const = default;
};

}  // namespace bild
