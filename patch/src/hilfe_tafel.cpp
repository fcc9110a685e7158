// The WHAT IT IS box between the preview panel and the support box.
#include <algorithm>

#include "hilfe.hpp"
#include "leinwand.hpp"

namespace fenster {

std::int32_t hilfe_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    constexpr std::size_t HOECHSTENS = 8;
    const auto n = static_cast<std::size_t>(std::max((l.R() - u(442) - u(16)) / l.cw, 10));
    const auto zeilen = umbrechen(hilfetext(l.st), n);
    const auto L = static_cast<std::int32_t>(std::min(hilfe_zeilen_max(n), HOECHSTENS));
    const std::int32_t hb = std::max(u(80), u(22) + L * u(16));
    const std::int32_t unten = l.S() - u(14), oben = unten - hb;
    l.maler().kasten({u(442), oben, l.R(), unten}, "WHAT IT IS");
    for (std::size_t i = 0; i < std::min(zeilen.size(), HOECHSTENS); ++i) {
        l.dc.text(u(442) + u(8), oben + u(10) + static_cast<std::int32_t>(i) * u(16), zeilen[i], farbe::TEXT);
    }
    return oben;
}

}  // namespace fenster
