// The drawing surface the painter works on: GDI in the program, a recorder in
// the tests. Texts are UTF-8 and drawn with a transparent background at their
// top-left point.
#pragma once

#include <cstdint>
#include <string_view>

#include "masse.hpp"
#include "stand.hpp"

namespace fenster {

struct Farbe {
    std::uint8_t r, g, b;
    bool operator==(const Farbe&) const = default;
};

class Flaeche {
public:
    virtual ~Flaeche() = default;

    virtual void fuellen(Rechteck r, Farbe f) = 0;
    // A one-pixel solid line; the end point is not drawn.
    virtual void linie(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Farbe f) = 0;
    virtual void text(std::int32_t x, std::int32_t y, std::string_view s, Farbe f) = 0;
    // Width in pixels of the text in the selected font.
    virtual std::int32_t textbreite(std::string_view s) = 0;

    // Fixed-pitch font of the given height (negative = character height) and
    // weight; 0 when it cannot be made.
    virtual Griff schrift_machen(std::int32_t hoehe, std::int32_t gewicht) = 0;
    virtual void schrift_loeschen(Griff schrift) = 0;
    virtual void schrift_waehlen(Griff schrift) = 0;

    // The whole bitmap of bw x bh pixels stretched onto `ziel` (halftone).
    virtual void bild(Griff bitmap, std::int32_t bw, std::int32_t bh, Rechteck ziel) = 0;

    virtual void beschneiden(Rechteck r) = 0;
    virtual void beschneiden_aus() = 0;
};

}  // namespace fenster
