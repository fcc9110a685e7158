#include "geometrie/naehe.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basis/vektor.hpp"
#include "basis/zahl.hpp"

namespace naehe {

namespace {

using vektor::minus;

// How far a query looks, in rings of cells around the point's own.
constexpr std::int64_t kRinge = 11;
// Below this the nearest triangle has no usable normal.
constexpr float kOhneFlaeche = 1e-9f;

std::int32_t achse(float wert, float zellgroesse) {
    return zahl::saettigen<std::int32_t>(std::floor(wert / zellgroesse));
}

bool endlich(const Dreieck& d) {
    for (const Vektor& p : d) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
    }
    return true;
}

std::size_t streuwert(const Zelle& z) {
    std::uint32_t h = static_cast<std::uint32_t>(z.x) * 73856093u ^ static_cast<std::uint32_t>(z.y) * 19349663u ^
                      static_cast<std::uint32_t>(z.z) * 83492791u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}

}  // namespace

Vektor Flaeche::aussen(const Vektor& n, const Vektor& ort) const {
    return vektor::punkt(minus(ort, mitte_), n) < 0.0f ? Vektor{-n[0], -n[1], -n[2]} : n;
}

Zelle Flaeche::zelle_von(const Vektor& p) const {
    return {achse(p[0], zellgroesse_), achse(p[1], zellgroesse_), achse(p[2], zellgroesse_)};
}

std::span<const std::uint32_t> Flaeche::liste(const Zelle& zelle) const {
    if (tafel_.empty()) return {};
    const std::size_t maske = tafel_.size() - 1;
    for (std::size_t i = streuwert(zelle) & maske;; i = (i + 1) & maske) {
        const Eintrag& e = tafel_[i];
        if (e.anzahl == 0) return {};
        if (e.zelle == zelle) return {listen_.data() + e.start, e.anzahl};
    }
}

Flaeche Flaeche::neu(std::vector<Dreieck> dreiecke, float zellgroesse) {
    Flaeche f;
    f.dreiecke_ = std::move(dreiecke);
    f.zellgroesse_ = zellgroesse;
    const auto n = static_cast<std::uint32_t>(f.dreiecke_.size());
    if (n == 0) return f;

    const auto teiler = static_cast<float>(3 * std::uint64_t{n});
    for (const Dreieck& d : f.dreiecke_) {
        for (std::size_t k = 0; k < 3; ++k) f.mitte_[k] += d[0][k] / teiler + d[1][k] / teiler + d[2][k] / teiler;
    }

    // Each triangle's cell box; the registered ones go into the table in
    // two passes (count, then fill in index order), the big ones to the
    // side list.
    std::vector<Zellkasten> kaesten;
    kaesten.reserve(n);
    for (std::uint32_t t = 0; t < n; ++t) {
        const Dreieck& d = f.dreiecke_[t];
        if (!endlich(d)) continue;
        std::int32_t unten[3], oben[3];
        std::uint64_t zellen = 1;
        for (std::size_t a = 0; a < 3; ++a) {
            unten[a] = achse(std::min({d[0][a], d[1][a], d[2][a]}), zellgroesse);
            oben[a] = achse(std::max({d[0][a], d[1][a], d[2][a]}), zellgroesse);
            // Each factor is at most 2^32 and the product so far at most
            // kGrosseBox, so the product never overflows 64 bits.
            if (zellen <= kGrosseBox) zellen *= static_cast<std::uint64_t>(std::int64_t{oben[a]} - unten[a] + 1);
        }
        const Zellkasten k{t, {unten[0], unten[1], unten[2]}, {oben[0], oben[1], oben[2]}};
        (zellen > kGrosseBox ? f.gross_ : kaesten).push_back(k);
    }

    auto platz = [&f](const Zelle& z) {
        const std::size_t maske = f.tafel_.size() - 1;
        std::size_t i = streuwert(z) & maske;
        while (f.tafel_[i].anzahl != 0 && !(f.tafel_[i].zelle == z)) i = (i + 1) & maske;
        return i;
    };
    auto je_zelle = [](const Zellkasten& k, auto&& tu) {
        for (std::int64_t x = k.min.x; x <= k.max.x; ++x) {
            for (std::int64_t y = k.min.y; y <= k.max.y; ++y) {
                for (std::int64_t z = k.min.z; z <= k.max.z; ++z) {
                    tu(Zelle{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z)});
                }
            }
        }
    };
    f.tafel_.assign(16, Eintrag{});
    std::size_t belegt = 0;
    std::uint64_t eintraege = 0;
    for (const Zellkasten& k : kaesten) {
        je_zelle(k, [&](const Zelle& z) {
            std::size_t i = platz(z);
            if (f.tafel_[i].anzahl == 0) {
                // Keep the table at most half full.
                if (2 * (belegt + 1) > f.tafel_.size()) {
                    std::vector<Eintrag> alt(2 * f.tafel_.size());
                    alt.swap(f.tafel_);
                    for (const Eintrag& e : alt) {
                        if (e.anzahl != 0) f.tafel_[platz(e.zelle)] = e;
                    }
                    i = platz(z);
                }
                f.tafel_[i].zelle = z;
                ++belegt;
            }
            ++f.tafel_[i].anzahl;
            ++eintraege;
        });
    }
    f.listen_.resize(static_cast<std::size_t>(eintraege));
    std::vector<std::size_t> naechster(f.tafel_.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < f.tafel_.size(); ++i) {
        f.tafel_[i].start = start;
        naechster[i] = start;
        start += f.tafel_[i].anzahl;
    }
    for (const Zellkasten& k : kaesten) {
        je_zelle(k, [&](const Zelle& z) { f.listen_[naechster[platz(z)]++] = k.dreieck; });
    }
    return f;
}

std::optional<Abstand> Flaeche::abstand(const Vektor& p) const {
    if (dreiecke_.empty()) return std::nullopt;
    const Zelle heim = zelle_von(p);
    float bester = std::numeric_limits<float>::max();
    std::uint32_t sieger = 0;
    // Strictly nearer only: the first triangle reached keeps a tie, and one
    // met again in a later cell cannot win a second time.
    auto pruefe = [&](std::uint32_t t) {
        const Dreieck& d = dreiecke_[t];
        const Vektor k = naechster_auf_dreieck(p, d[0], d[1], d[2]);
        const float abstand = vektor::laenge(minus(k, p));
        if (abstand < bester) {
            bester = abstand;
            sieger = t;
        }
    };
    // Ring 1 is the 3 x 3 x 3 block around the point's cell, every later
    // ring g only the cells at Chebyshev distance g: everything inside was
    // seen already and cannot win again. The cells of a ring go in x, y, z
    // order, so answers match a search over the whole block of each ring.
    // Counting in 64 bits lets a ring reach past a saturated cell; the
    // cells beyond the i32 range hold nothing and are left out.
    constexpr std::int64_t kUnten = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kOben = std::numeric_limits<std::int32_t>::max();
    for (std::int64_t g = 1; g <= kRinge; ++g) {
        const std::int64_t x0 = heim.x - g, x1 = heim.x + g, y0 = heim.y - g, y1 = heim.y + g;
        const std::int64_t z0 = heim.z - g, z1 = heim.z + g;
        for (std::int64_t x = std::max(x0, kUnten); x <= std::min(x1, kOben); ++x) {
            const bool rand_x = x == x0 || x == x1;
            for (std::int64_t y = std::max(y0, kUnten); y <= std::min(y1, kOben); ++y) {
                // Inside the shell's x and y faces only the two z faces.
                const std::int64_t schritt = g == 1 || rand_x || y == y0 || y == y1 ? 1 : 2 * g;
                for (std::int64_t z = z0; z <= z1; z += schritt) {
                    if (z < kUnten || z > kOben) continue;
                    je_dreieck(Zelle{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                     static_cast<std::int32_t>(z)},
                               pruefe);
                }
            }
        }
        if (bester <= static_cast<float>(g) * zellgroesse_) break;
    }
    if (bester == std::numeric_limits<float>::max()) return std::nullopt;
    return antwort(sieger, p);
}

std::optional<Abstand> Flaeche::antwort(std::uint32_t dreieck, const Vektor& p) const {
    const Dreieck& d = dreiecke_[dreieck];
    const Vektor q = naechster_auf_dreieck(p, d[0], d[1], d[2]);
    Vektor n = vektor::kreuz(minus(d[1], d[0]), minus(d[2], d[0]));
    const float laenge = vektor::laenge(n);
    // Corrupt far corners can overflow the length to infinity (or NaN),
    // which leaves no usable direction either.
    if (!(laenge >= kOhneFlaeche && laenge <= std::numeric_limits<float>::max())) return std::nullopt;
    n = aussen(vektor::durch(n, laenge), q);
    return Abstand{vektor::punkt(minus(p, q), n), n, vektor::laenge(minus(p, q)), q, dreieck};
}

}  // namespace naehe
