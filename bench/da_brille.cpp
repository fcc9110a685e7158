// The two nearest searches of the Double Agent goggle fitting on a head of
// 40,000 triangles above z 55 and a part of 2,000 vertices from 0 to 1.5 off
// it (the seat's largest push) and 1,500 old goggle vertices: each part vertex
// looks for its nearest head triangle (the strap seat) and its nearest old
// goggle vertex (its skin). The grid the fitting searches (naechstes::Raster,
// built anew per search as the fitting does) against the plain scan over all
// items in index order, kept here as the baseline; both must choose the same
// item at the same squared distance for every part vertex.
//
//   bench_da_brille [runs = 3]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "basis/vektor.hpp"
#include "geometrie/geometrie.hpp"
#include "geometrie/naechstes.hpp"
#include "zeit.hpp"

namespace {

using vektor::V3;
using Dreieck = std::array<V3, 3>;

constexpr int kRund = 200, kHoch = 100;  // 2 * 200 * 100 head triangles
constexpr std::size_t kTeil = 2000, kAlt = 1500;
const V3 kMitte{0, 0, 68};

V3 kugelpunkt(float r, float polar, float azimut) {
    const float s = vektor::sinus(polar);
    return vektor::plus(kMitte, V3{r * s * vektor::kosinus(azimut), r * s * vektor::sinus(azimut),
                                   r * vektor::kosinus(polar)});
}

// The head's crown: polar angles 0 to 100 degrees round z, radius 10.
std::vector<Dreieck> kopf() {
    constexpr float grad = 3.14159265f / 180.0f;
    const auto p = [](int i, int j) {
        return kugelpunkt(10.0f, 100.0f * grad * static_cast<float>(j) / kHoch,
                          360.0f * grad * static_cast<float>(i) / kRund);
    };
    std::vector<Dreieck> d;
    d.reserve(2 * kRund * kHoch);
    for (int j = 0; j < kHoch; ++j) {
        for (int i = 0; i < kRund; ++i) {
            d.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
            d.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
        }
    }
    return d;
}

// Points spread over the upper half at radii r0..r1.
std::vector<V3> schale(std::size_t n, float r0, float r1, unsigned saat) {
    std::mt19937 zufall(saat);
    std::uniform_real_distribution<float> radius(r0, r1), polar(0.0f, 1.7f), azimut(0.0f, 6.2831853f);
    std::vector<V3> p(n);
    for (auto& q : p) q = kugelpunkt(radius(zufall), polar(zufall), azimut(zufall));
    return p;
}

float dreieck_abstand2(const V3& p, const Dreieck& t) {
    const V3 d = vektor::minus(p, geometrie::punkt_auf_dreieck(p, t[0], t[1], t[2]));
    return vektor::punkt(d, d);
}

float punkt_abstand2(const V3& p, const V3& q) {
    const V3 d = vektor::minus(p, q);
    return vektor::punkt(d, d);
}

naechstes::Kasten kasten(const Dreieck& t) {
    naechstes::Kasten k{t[0], t[0]};
    for (const auto& e : t) {
        for (int a = 0; a < 3; ++a) {
            k.min[a] = std::min(k.min[a], e[a]);
            k.max[a] = std::max(k.max[a], e[a]);
        }
    }
    return k;
}

using Wahlen = std::vector<std::optional<naechstes::Wahl>>;

bool gleich(const Wahlen& a, const Wahlen& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].has_value() != b[i].has_value()) return false;
        if (a[i] && (a[i]->index != b[i]->index || a[i]->abstand2 != b[i]->abstand2)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int laeufe = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const auto dreiecke = kopf();
    const auto teil = schale(kTeil, 10.0f, 11.5f, 7);
    const auto alt = schale(kAlt, 11.0f, 11.4f, 11);
    std::printf("%zu Kopfdreiecke, %zu Teilpunkte, %zu alte Brillenpunkte\n", dreiecke.size(), teil.size(), alt.size());

    Wahlen raster_dreieck, scan_dreieck, raster_punkt, scan_punkt;
    const double t_raster = bench::beste_zeit(laeufe, [&] {
        std::vector<naechstes::Kasten> k;
        k.reserve(dreiecke.size());
        for (const auto& t : dreiecke) k.push_back(kasten(t));
        const naechstes::Raster r(k);
        raster_dreieck.clear();
        for (const auto& p : teil) {
            raster_dreieck.push_back(r.suche(p, [&](std::uint32_t i) { return dreieck_abstand2(p, dreiecke[i]); }));
        }
    });
    const double t_scan = bench::beste_zeit(laeufe, [&] {
        scan_dreieck.clear();
        for (const auto& p : teil) {
            scan_dreieck.push_back(naechstes::durchsuche(static_cast<std::uint32_t>(dreiecke.size()),
                                                         [&](std::uint32_t i) { return dreieck_abstand2(p, dreiecke[i]); }));
        }
    });
    const double p_raster = bench::beste_zeit(laeufe, [&] {
        std::vector<naechstes::Kasten> k;
        k.reserve(alt.size());
        for (const auto& q : alt) k.push_back({q, q});
        const naechstes::Raster r(k);
        raster_punkt.clear();
        for (const auto& p : teil) {
            raster_punkt.push_back(r.suche(p, [&](std::uint32_t i) { return punkt_abstand2(p, alt[i]); }));
        }
    });
    const double p_scan = bench::beste_zeit(laeufe, [&] {
        scan_punkt.clear();
        for (const auto& p : teil) {
            scan_punkt.push_back(naechstes::durchsuche(static_cast<std::uint32_t>(alt.size()),
                                                       [&](std::uint32_t i) { return punkt_abstand2(p, alt[i]); }));
        }
    });
    if (!gleich(raster_dreieck, scan_dreieck) || !gleich(raster_punkt, scan_punkt)) {
        std::fprintf(stderr, "Raster und Durchsicht waehlen verschieden\n");
        return 1;
    }
    std::printf("naechstes Kopfdreieck: Raster %.2f ms, Durchsicht %.2f ms, Verhaeltnis %.4f\n", t_raster * 1e3,
                t_scan * 1e3, t_raster / t_scan);
    std::printf("naechster alter Punkt: Raster %.2f ms, Durchsicht %.2f ms, Verhaeltnis %.4f\n", p_raster * 1e3,
                p_scan * 1e3, p_raster / p_scan);
    const double gesamt = (t_raster + p_raster) / (t_scan + p_scan);
    std::printf("beide Suchen: Verhaeltnis %.4f (Ziel hoechstens 0.1)\n", gesamt);
    return 0;
}
