// The weight transfer of the outfit transplant on a suit of 10,000 triangles
// (a closed cylinder, 6-unit cells) and 20,000 skin vertices, a third of them
// 10 to 30 units off the suit: the shell search (each ring visits only its
// new cells, a stamp skips triangles met before) against the whole-cube form
// of the test kit (every ring tests its whole cube again). Target: shell at
// most 0.7 of the cube's time. The answers must agree bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "anzug/dasam_schritte.hpp"
#include "basis/vektor.hpp"
#include "kit/wuerfelsuche.hpp"
#include "zeit.hpp"

namespace {

constexpr std::uint32_t kRund = 50, kHoch = 100;  // 2 * 50 * 100 triangles
constexpr float kRadius = 15.0f, kHoehe = 180.0f;
constexpr std::size_t kHaut = 20000;
constexpr int kLaeufe = 3;

skelett::RenderVertex punkt(const vektor::V3& p) {
    skelett::RenderVertex r{};
    r.position = p;
    return r;
}

vektor::V3 mantel(float winkel, float hoehe, float radius) {
    return {radius * vektor::kosinus(winkel), radius * vektor::sinus(winkel), hoehe};
}

// The suit: points, triangles and a binding per point.
void anzug(dasam::Verpflanzung& v) {
    for (std::uint32_t j = 0; j <= kHoch; ++j) {
        for (std::uint32_t i = 0; i < kRund; ++i) {
            const float w = 6.2831855f * static_cast<float>(i) / kRund;
            v.ct_punkte.push_back(punkt(mantel(w, kHoehe * static_cast<float>(j) / kHoch, kRadius)));
            v.ct_bindung.push_back({{static_cast<std::uint8_t>(j / 10), 255}});
        }
    }
    const auto ecke = [](std::uint32_t i, std::uint32_t j) {
        return static_cast<std::uint16_t>(j * kRund + i % kRund);
    };
    for (std::uint32_t j = 0; j < kHoch; ++j) {
        for (std::uint32_t i = 0; i < kRund; ++i) {
            v.ziel_dreiecke.push_back({{ecke(i, j), ecke(i + 1, j), ecke(i + 1, j + 1)}, 0});
            v.ziel_dreiecke.push_back({{ecke(i, j), ecke(i + 1, j + 1), ecke(i, j + 1)}, 0});
        }
    }
}

dasam::DaHaut haut() {
    dasam::DaHaut h;
    std::mt19937 zufall(2025);
    const auto anteil = [&zufall] { return static_cast<float>(zufall() >> 8) / 16777216.0f; };
    for (std::size_t k = 0; k < kHaut; ++k) {
        const float ab = k % 3 == 2 ? 10.0f + 20.0f * anteil() : 2.0f * anteil();
        h.haut_punkte.push_back(punkt(mantel(6.2831855f * anteil(), kHoehe * anteil(), kRadius + ab)));
    }
    return h;
}

}  // namespace

int main() {
    const upkg::Paket paket;
    const dasam::DaHaut h = haut();
    dasam::Verpflanzung v({}, paket, h);
    anzug(v);

    bool ok = true;
    const double schale = bench::beste_zeit(kLaeufe, [&] { ok = ok && dasam::gewichte_uebertragen(v).has_value(); });
    std::vector<kit::Naechstes> wuerfel;
    const double ganz = bench::beste_zeit(kLaeufe, [&] {
        v.gitter = dasam::Gitter::bauen(v.ct_punkte, v.ziel_dreiecke).value();
        wuerfel = kit::wuerfelsuche(v);
    });
    std::size_t abweichend = 0;
    for (std::size_t j = 0; j < wuerfel.size(); ++j) {
        abweichend += v.haut_dreieck[j] != wuerfel[j].dreieck ||
                      v.haut_abstand[j] != std::sqrt(std::max(wuerfel[j].abstand2, 0.0f));
    }
    std::printf("%zu Dreiecke, %zu Hautpunkte: Schale %.1f ms, ganzer Wuerfel %.1f ms, Verhaeltnis %.2f (Ziel <= 0.7), "
                "%zu abweichend%s\n",
                v.ziel_dreiecke.size(), h.haut_punkte.size(), schale * 1e3, ganz * 1e3, schale / ganz, abweichend,
                ok ? "" : ", Fehler");
    return ok && abweichend == 0 ? 0 : 1;
}
