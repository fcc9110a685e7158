// The WHAT IT IS box between the preview panel and the support box.
#include <algorithm>

#include "hilfe.hpp"
#include "leinwand.hpp"

namespace fenster {

// The line length n is the box's inner width divided by the character width cw, but at least 10.
// The box is tall enough for the wordiest help text, capped at HOECHSTENS lines, never less than
// u(80), and it ends u(14) above S.
Hilfebox hilfe_setzen(const Leinwand& l) {
    const Einheit u = l.u;
    const auto n = static_cast<std::size_t>(std::max((l.R() - u(442) - u(16)) / l.cw, 10));
    const auto L = static_cast<std::int32_t>(std::min(hilfe_zeilen_max(n), Hilfebox::HOECHSTENS));
    const std::int32_t hb = std::max(u(80), u(22) + L * u(16));
    return {umbrechen(hilfetext(l.st), n), l.S() - u(14) - hb};
}

void hilfe_zeichnen(const Leinwand& l, const Hilfebox& h) {
    const Einheit u = l.u;
    l.maler().kasten({u(442), h.oben, l.R(), l.S() - u(14)}, "WHAT IT IS");
    // Lines beyond HOECHSTENS are not drawn.
    for (std::size_t i = 0; i < std::min(h.zeilen.size(), Hilfebox::HOECHSTENS); ++i) {
        l.dc.text(u(442) + u(8), h.oben + u(10) + static_cast<std::int32_t>(i) * u(16), h.zeilen[i], farbe::TEXT);
    }
}

}  // namespace fenster
