// Window sizing at start-up and the paint's design scale: an 880 x 800 unit
// canvas scaled by s / 96, every division truncating toward zero.
#pragma once

#include <cstdint>

namespace fenster {

struct Rechteck {
    std::int32_t links, oben, rechts, unten;
    bool operator==(const Rechteck&) const = default;
};

struct Fensterlage {
    std::int32_t x, y, breite, hoehe;  // outer rectangle
    std::int32_t innen_breite, innen_hoehe;
    std::int32_t s;
    bool operator==(const Fensterlage&) const = default;
};

// `arbeit` is the work area, `rahmen_b`/`rahmen_h` what the frame adds to a
// client rectangle, `dpi` the screen's horizontal pixels per inch.
Fensterlage fensterlage(Rechteck arbeit, std::int32_t rahmen_b, std::int32_t rahmen_h, std::int32_t dpi);

// The paint's scale for a client area: the tighter direction, 72..480.
std::int32_t mass_fuer(std::int32_t w, std::int32_t h);

// A design length in pixels at scale s: k.u = trunc(k * s / 96).
struct Einheit {
    std::int32_t s;
    constexpr std::int32_t operator()(std::int32_t k) const { return k * s / 96; }
};

}  // namespace fenster
