// The colour table, the two small drawing routines and the button looks that
// every panel of the paint uses.
#pragma once

#include <string_view>

#include "flaeche.hpp"

namespace fenster {

namespace farbe {
inline constexpr Farbe GRUND{6, 10, 7};
inline constexpr Farbe SCAN{10, 20, 13};
inline constexpr Farbe RAHMEN{26, 78, 44};
inline constexpr Farbe MATT{74, 140, 92};
inline constexpr Farbe TEXT{120, 220, 140};
inline constexpr Farbe HELL{190, 255, 200};
inline constexpr Farbe BERNSTEIN{255, 190, 60};
inline constexpr Farbe FUELLUNG{14, 46, 26};
inline constexpr Farbe SCHWEBEN{11, 32, 19};
inline constexpr Farbe FEHLER{255, 96, 84};
inline constexpr Farbe PAPIER{198, 246, 210};
inline constexpr Farbe TINTE{6, 18, 10};
}  // namespace farbe

struct Maler {
    Flaeche& dc;
    std::int32_t cw;     // width of "M" in the normal font, at least 1
    std::int32_t zeile;  // line unit, 16.u

    // Outline as four one-pixel lines inside the rectangle.
    static void rahmen(Flaeche& dc, Rechteck r, Farbe f);
    // Framed panel with its title in amber across the top edge.
    void kasten(Rechteck r, std::string_view titel) const;
};

// Text centred in a button: x = (left + right - width) / 2,
// y = (top + bottom) / 2 - 8.u.
void mittig(Flaeche& dc, Rechteck r, std::string_view label, Farbe f, Einheit u);

// The look shared by the link and box buttons: under the mouse filled, bright
// outline and label; otherwise a dim outline and an amber label.
void linkknopf(Flaeche& dc, Rechteck r, std::string_view label, bool schwebend, Einheit u);

}  // namespace fenster
