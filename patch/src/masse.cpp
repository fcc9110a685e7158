/*
 * Computes the start-up window rectangle and design scale from the work area, frame size and DPI.
 * It also gives the scale for a resized client area.
 */
#include "masse.hpp"

#include <algorithm>

namespace fenster {

Fensterlage fensterlage(Rechteck arbeit, std::int32_t rahmen_b, std::int32_t rahmen_h, std::int32_t dpi) {
    const std::int32_t W = std::max(arbeit.rechts - arbeit.links, 640);
    const std::int32_t H = std::max(arbeit.unten - arbeit.oben, 480);
    dpi = dpi < 73 ? 72 : dpi;
    const std::int32_t dpimax = 3 * dpi / 2;
    const std::int32_t CW = std::max(W - rahmen_b, 320);
    const std::int32_t CH = H - rahmen_h;
    // Worked example: a 1920x1040 work area, a 16x39 frame and 96 dpi give a = 138, b = 207, hh =
    // 960, c = 115, so s = 115; iw = 1054, ih = 960, and the window is 1070x999 at x = 425, y =
    // max(20 - 23, 0) = 0.
    const std::int32_t a = std::clamp((2 * CW / 3) * 96 / 880, dpi, dpimax);
    const std::int32_t b = CW * 96 / 880;
    const std::int32_t hh = std::max(CH * 96 / 100, 240);
    const std::int32_t c = hh * 96 / 800;
    const std::int32_t s = std::clamp(std::min({a, b, c}), 72, 480);
    const std::int32_t iw = std::min(CW, s * 880 / 96);
    const std::int32_t ih = std::clamp(hh, s * 800 / 96, s * 940 / 96);
    const std::int32_t ow = iw + rahmen_b;
    const std::int32_t oh = ih + rahmen_h;
    const std::int32_t x = arbeit.links + (W - ow) / 2;
    // Moved up by 20.u from centre, but never above the work area's top.
    const std::int32_t y = std::max(arbeit.oben + (H - oh) / 2 - s * 20 / 96, arbeit.oben);
    return {x, y, ow, oh, iw, ih, s};
}

std::int32_t mass_fuer(std::int32_t w, std::int32_t h) { return std::clamp(std::min(h * 96 / 800, w * 96 / 880), 72, 480); }

}  // namespace fenster
