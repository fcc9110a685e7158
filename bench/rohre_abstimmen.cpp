// The axis vote of the goggle-tube template: rohre::achse_abstimmen (each
// triangle tests only the directions near its two perpendiculars) against
// the loop it replaced, kept here (every direction sums over every
// triangle). Run on the front triangles of the test kit's goggle model and
// on fronts of random normals, unit and not, a few of them NaN; both must
// give the same direction bit for bit.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "formate/objio.hpp"
#include "geometrie/rohre.hpp"
#include "kit/brillenmodell.hpp"
#include "zeit.hpp"

namespace {

using vektor::V3;

constexpr int kLaeufe = 5;
constexpr int kZufallsfronten = 200;

V3 je_richtung(std::span<const rohre::Frontdreieck> front) {
    V3 beste{};
    float bester = 0;
    bool erster = true;
    for (int k = -40; k <= 40; ++k) {
        for (int l = -40; l <= 40; ++l) {
            if (k == 0 && l == 0) continue;
            const float r = std::sqrt(static_cast<float>(k * k + l * l));
            const V3 d{0.0f, static_cast<float>(k) / r, static_cast<float>(l) / r};
            float wert = 0;
            for (const auto& f : front) {
                if (std::fabs(vektor::punkt(f.normale, d)) < 0.12f) wert += f.flaeche;
            }
            if (erster || wert > bester) bester = wert, beste = d, erster = false;
        }
    }
    return beste;
}

bool gleich(const V3& a, const V3& b) { return std::memcmp(a.data(), b.data(), sizeof(V3)) == 0; }

std::vector<rohre::Frontdreieck> modellfront() {
    const auto modell = objio::lese_obj(kit::brillen_obj(kit::brillenmodell())).value();
    std::vector<rohre::Dreieck> dreiecke;
    for (const auto& d : modell.dreiecke) dreiecke.push_back({d[0].position, d[1].position, d[2].position});
    return rohre::frontdreiecke(modell.positionen, dreiecke);
}

std::vector<rohre::Frontdreieck> zufallsfront(std::mt19937& zufall) {
    std::uniform_real_distribution<float> w(-1.0f, 1.0f);
    std::vector<rohre::Frontdreieck> front(300);
    for (std::size_t i = 0; i < front.size(); ++i) {
        V3 n{w(zufall), w(zufall), w(zufall)};
        if (i % 3 == 0) n = vektor::durch(n, vektor::laenge(n));
        if (i % 97 == 0) n[1] = std::nanf("");
        front[i] = {n, 0.5f + w(zufall), {}};
    }
    return front;
}

}  // namespace

int main() {
    const auto front = modellfront();
    V3 alt{}, neu{};
    const double t_alt = bench::beste_zeit(kLaeufe, [&] { alt = je_richtung(front); });
    const double t_neu = bench::beste_zeit(kLaeufe, [&] { neu = rohre::achse_abstimmen(front); });
    std::printf("%zu Frontdreiecke: je Richtung %.2f ms, je Dreieck %.2f ms, %.1fx%s\n", front.size(), t_alt * 1e3,
                t_neu * 1e3, t_alt / t_neu, gleich(alt, neu) ? "" : "  ABWEICHUNG");

    std::mt19937 zufall(2026);
    int abweichend = 0;
    for (int i = 0; i < kZufallsfronten; ++i) {
        const auto f = zufallsfront(zufall);
        abweichend += !gleich(je_richtung(f), rohre::achse_abstimmen(f));
    }
    std::printf("%d Zufallsfronten: %d abweichend\n", kZufallsfronten, abweichend);
    return gleich(alt, neu) && abweichend == 0 ? 0 : 1;
}
