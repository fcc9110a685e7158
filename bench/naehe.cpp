// Nearest-surface queries on a torus of 50,000 triangles in cells of 4.0, at
// 100,000 points from 0 to 44 units off it, by distance band, one thread:
// naehe::Flaeche::abstand (each ring after the first visits only its shell)
// against the whole-cube form kept here (every ring visits its whole block
// again), and against a scan of all triangles on a share of the points.
// The shell and whole-cube answers must agree bit for bit.
#include "geometrie/naehe.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "basis/vektor.hpp"

namespace {

using naehe::Abstand;
using naehe::Flaeche;
using naehe::Vektor;

constexpr float kZelle = 4.0f;
constexpr std::uint32_t kRund = 200, kQuer = 125;  // 2 * 200 * 125 triangles
constexpr float kGross = 60.0f, kKlein = 20.0f;
constexpr std::size_t kPunkte = 100000;
constexpr std::size_t kScanJeBand = 300;
constexpr int kLaeufe = 3;

struct Band {
    const char* name;
    float von, bis;
};
constexpr Band kBaender[] = {{"0-4", 0, 4}, {"4-30", 4, 30}, {"30-44", 30, 44.0001f}};

Vektor torus(float u, float v, float ab) {
    const float r = kKlein + ab;
    const float ring = kGross + r * vektor::kosinus(v);
    return {ring * vektor::kosinus(u), ring * vektor::sinus(u), r * vektor::sinus(v)};
}

std::vector<naehe::Dreieck> flaeche() {
    std::vector<naehe::Dreieck> aus;
    auto ecke = [](std::uint32_t i, std::uint32_t j) {
        return torus(6.2831855f * static_cast<float>(i % kRund) / kRund, 6.2831855f * static_cast<float>(j % kQuer) / kQuer,
                     0.0f);
    };
    for (std::uint32_t i = 0; i < kRund; ++i) {
        for (std::uint32_t j = 0; j < kQuer; ++j) {
            aus.push_back({ecke(i, j), ecke(i + 1, j), ecke(i + 1, j + 1)});
            aus.push_back({ecke(i, j), ecke(i + 1, j + 1), ecke(i, j + 1)});
        }
    }
    return aus;
}

// Points off the outside of the tube, sorted into the distance bands.
std::vector<std::vector<Vektor>> punkte() {
    std::vector<std::vector<Vektor>> aus(std::size(kBaender));
    std::mt19937 zufall(2024);
    auto anteil = [&zufall] { return static_cast<float>(zufall() >> 8) / 16777216.0f; };
    for (std::size_t i = 0; i < kPunkte; ++i) {
        const float u = anteil() * 6.2831855f, v = anteil() * 6.2831855f, ab = anteil() * 44.0f;
        const Vektor p = torus(u, v, ab);
        for (std::size_t b = 0; b < std::size(kBaender); ++b) {
            if (ab >= kBaender[b].von && ab < kBaender[b].bis) aus[b].push_back(p);
        }
    }
    return aus;
}

// The query as it was: ring g visits every cell of the block g around the
// point's cell, the inner ones again.
std::optional<Abstand> ganzer_wuerfel(const Flaeche& f, const Vektor& p) {
    const naehe::Zelle heim = f.zelle_von(p);
    float bester = std::numeric_limits<float>::max();
    std::uint32_t sieger = 0;
    auto pruefe = [&](std::uint32_t t) {
        const auto& d = f.dreiecke()[t];
        const float ab = vektor::laenge(vektor::minus(naehe::naechster_auf_dreieck(p, d[0], d[1], d[2]), p));
        if (ab < bester) {
            bester = ab;
            sieger = t;
        }
    };
    for (std::int32_t g = 1; g <= 11; ++g) {
        for (std::int32_t x = heim.x - g; x <= heim.x + g; ++x) {
            for (std::int32_t y = heim.y - g; y <= heim.y + g; ++y) {
                for (std::int32_t z = heim.z - g; z <= heim.z + g; ++z) f.je_dreieck({x, y, z}, pruefe);
            }
        }
        if (bester <= static_cast<float>(g) * f.zellgroesse()) break;
    }
    if (bester == std::numeric_limits<float>::max()) return std::nullopt;
    return f.antwort(sieger, p);
}

std::optional<Abstand> alle(const Flaeche& f, const Vektor& p) {
    float bester = std::numeric_limits<float>::max();
    std::uint32_t sieger = 0;
    for (std::uint32_t t = 0; t < f.dreiecke().size(); ++t) {
        const auto& d = f.dreiecke()[t];
        const float ab = vektor::laenge(vektor::minus(naehe::naechster_auf_dreieck(p, d[0], d[1], d[2]), p));
        if (ab < bester) {
            bester = ab;
            sieger = t;
        }
    }
    if (bester == std::numeric_limits<float>::max()) return std::nullopt;
    return f.antwort(sieger, p);
}

using Frage = std::function<std::optional<Abstand>(const Vektor&)>;

struct Lauf {
    double sekunden = 1e30;  // best of kLaeufe
    std::vector<std::optional<Abstand>> antworten;
};

// Both forms over the same points, kLaeufe times, taking turns at going
// first so that a busy machine hurts neither more.
std::pair<Lauf, Lauf> vergleiche(const std::vector<Vektor>& punkte, const Frage& a, const Frage& b) {
    std::pair<Lauf, Lauf> aus;
    auto miss = [&](const Frage& frage, Lauf& lauf) {
        lauf.antworten.clear();
        const auto start = std::chrono::steady_clock::now();
        for (const Vektor& p : punkte) lauf.antworten.push_back(frage(p));
        const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - start;
        lauf.sekunden = std::min(lauf.sekunden, dauer.count());
    };
    for (int i = 0; i < kLaeufe; ++i) {
        if (i % 2 == 0) {
            miss(a, aus.first);
            miss(b, aus.second);
        } else {
            miss(b, aus.second);
            miss(a, aus.first);
        }
    }
    return aus;
}

bool gleich(const std::optional<Abstand>& a, const std::optional<Abstand>& b) {
    if (!a || !b) return !a && !b;
    return std::memcmp(&*a, &*b, sizeof(Abstand)) == 0;
}

}  // namespace

int main() {
    const auto start = std::chrono::steady_clock::now();
    const Flaeche f = Flaeche::neu(flaeche(), kZelle);
    const std::chrono::duration<double> aufbau = std::chrono::steady_clock::now() - start;
    std::printf("%zu triangles, cell %.1f, built in %.1f ms\n", f.dreiecke().size(), kZelle, aufbau.count() * 1e3);
    std::printf("%-6s %7s %12s %12s %10s %10s %10s %8s\n", "band", "points", "shell us/q", "cube us/q", "cube/shell",
                "scan us/q", "scan/grid", "differ");

    const auto baender = punkte();
    for (std::size_t b = 0; b < baender.size(); ++b) {
        const auto& alle_punkte = baender[b];
        const Frage schale = [&](const Vektor& p) { return f.abstand(p); };
        const auto [neu, alt] = vergleiche(alle_punkte, schale, [&](const Vektor& p) { return ganzer_wuerfel(f, p); });
        std::size_t abweichend = 0;
        for (std::size_t i = 0; i < neu.antworten.size(); ++i) abweichend += !gleich(neu.antworten[i], alt.antworten[i]);

        const std::vector<Vektor> teil(alle_punkte.begin(),
                                       alle_punkte.begin() + std::min(kScanJeBand, alle_punkte.size()));
        const auto [gitter, scan] = vergleiche(teil, schale, [&](const Vektor& p) { return alle(f, p); });

        const auto n = static_cast<double>(alle_punkte.size());
        const auto m = static_cast<double>(teil.size());
        std::printf("%-6s %7zu %12.2f %12.2f %9.2fx %10.1f %9.1fx %8zu\n", kBaender[b].name, alle_punkte.size(),
                    neu.sekunden / n * 1e6, alt.sekunden / n * 1e6, alt.sekunden / neu.sekunden,
                    scan.sekunden / m * 1e6, scan.sekunden / gitter.sekunden, abweichend);
    }
}
