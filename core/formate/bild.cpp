#include "formate/bild.hpp"

#include <algorithm>
#include <cmath>

#include "basis/zahl.hpp"

namespace bild {

namespace {

std::size_t stelle(const Bild& b, std::uint32_t x, std::uint32_t y) {
    return 4 * (std::size_t{y} * b.breite + x);
}

// One axis of the bilinear sampling: the two source indices and the weight of
// the second. The lower index is limited before the weight is taken, so the
// first half pixel extrapolates from indices 0 and 1 (weight below 0).
struct Achse {
    std::uint32_t i0;
    std::uint32_t i1;
    float f;
};

Achse achse(std::uint32_t ziel, std::uint32_t quelle, std::uint32_t neu) {
    const float s = (static_cast<float>(ziel) + 0.5f) * static_cast<float>(quelle) / static_cast<float>(neu) - 0.5f;
    const float unten = std::max(std::floor(s), 0.0f);
    const auto i0 = static_cast<std::uint32_t>(unten);
    return {std::min(i0, quelle - 1), std::min(i0 + 1, quelle - 1), s - unten};
}

// The pair (a, b) of a block seam, read from `quelle` and written to `ziel`:
// each moves a quarter of the way towards the other unless the colours differ
// like a real edge.
void naht_glaetten(const Bild& quelle, Bild& ziel, std::uint32_t ax, std::uint32_t ay, std::uint32_t bx,
                   std::uint32_t by, int schwelle) {
    const Pixel a = quelle.hole(ax, ay);
    const Pixel b = quelle.hole(bx, by);
    for (int k = 0; k < 3; ++k) {
        if (std::abs(a[k] - b[k]) > schwelle) return;
    }
    Pixel na{}, nb{};
    for (int k = 0; k < 4; ++k) {
        const int m = (a[k] + b[k]) / 2;
        na[k] = static_cast<std::uint8_t>((a[k] + m) / 2);
        nb[k] = static_cast<std::uint8_t>((b[k] + m) / 2);
    }
    ziel.setze(ax, ay, na);
    ziel.setze(bx, by, nb);
}

// Limits a pixel-space bound before it becomes an integer: NaN and values
// far outside the picture would make that conversion undefined.
std::int64_t begrenzt(double wert, std::int64_t lo, std::int64_t hi) {
    if (!(wert > static_cast<double>(lo))) return lo;
    if (!(wert < static_cast<double>(hi))) return hi;
    return static_cast<std::int64_t>(wert);
}

}  // namespace

Bild Bild::neu(std::uint32_t breite, std::uint32_t hoehe) {
    return {std::vector<std::uint8_t>(4 * std::size_t{breite} * hoehe), breite, hoehe};
}

Pixel Bild::hole(std::uint32_t x, std::uint32_t y) const {
    if (leer()) return {};
    const std::size_t i = stelle(*this, std::min(x, breite - 1), std::min(y, hoehe - 1));
    return {daten[i], daten[i + 1], daten[i + 2], daten[i + 3]};
}

void Bild::setze(std::uint32_t x, std::uint32_t y, Pixel p) {
    if (x >= breite || y >= hoehe) return;
    std::copy(p.begin(), p.end(), daten.begin() + static_cast<std::ptrdiff_t>(stelle(*this, x, y)));
}

Bild Bild::skaliert(std::uint32_t neue_breite, std::uint32_t neue_hoehe) const {
    Bild aus = neu(neue_breite, neue_hoehe);
    if (leer()) return aus;
    // The columns' sampling is the same for every row: computed once.
    std::vector<Achse> spalten(neue_breite);
    for (std::uint32_t i = 0; i < neue_breite; ++i) spalten[i] = achse(i, breite, neue_breite);
    std::uint8_t* ziel = aus.daten.data();
    for (std::uint32_t j = 0; j < neue_hoehe; ++j) {
        const Achse y = achse(j, hoehe, neue_hoehe);
        const std::uint8_t* oben = daten.data() + stelle(*this, 0, y.i0);
        const std::uint8_t* unten = daten.data() + stelle(*this, 0, y.i1);
        const float gy = 1.0f - y.f;
        for (const Achse& x : spalten) {
            const std::uint8_t *a = oben + 4 * std::size_t{x.i0}, *b = oben + 4 * std::size_t{x.i1},
                               *c = unten + 4 * std::size_t{x.i0}, *d = unten + 4 * std::size_t{x.i1};
            const float gx = 1.0f - x.f;
            for (int k = 0; k < 4; ++k) {
                const float wert = ((static_cast<float>(a[k]) * gy * gx + static_cast<float>(b[k]) * gy * x.f) +
                                    static_cast<float>(c[k]) * y.f * gx) +
                                   static_cast<float>(d[k]) * x.f * y.f;
                ziel[k] = zahl::byte_gerundet(wert);
            }
            ziel += 4;
        }
    }
    return aus;
}

Bild Bild::halbiert() const {
    Bild aus = neu(std::max(breite / 2, 1u), std::max(hoehe / 2, 1u));
    for (std::uint32_t j = 0; j < aus.hoehe; ++j) {
        for (std::uint32_t i = 0; i < aus.breite; ++i) {
            // hole() clamps 2i + 1 and 2j + 1 to the last column and row.
            const Pixel a = hole(2 * i, 2 * j), b = hole(2 * i + 1, 2 * j), c = hole(2 * i, 2 * j + 1),
                        d = hole(2 * i + 1, 2 * j + 1);
            Pixel p;
            for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k]) / 4);
            aus.setze(i, j, p);
        }
    }
    return aus;
}

Bild Bild::entblockt(std::uint8_t schwelle) const {
    Bild aus = *this;
    if (hoehe != 0 && breite > 4) {
        for (std::uint32_t y = 0; y < hoehe; ++y) {
            for (std::uint32_t c = 4; c < breite; c += 4) naht_glaetten(*this, aus, c - 1, y, c, y, schwelle);
        }
    }
    // Second, so that pixels on both kinds of seam keep this pass's result.
    if (breite != 0 && hoehe > 4) {
        for (std::uint32_t r = 4; r < hoehe; r += 4) {
            for (std::uint32_t x = 0; x < breite; ++x) naht_glaetten(*this, aus, x, r - 1, x, r, schwelle);
        }
    }
    return aus;
}

void Bild::normalen_richten() {
    for (std::size_t i = 0; i + 4 <= daten.size(); i += 4) {
        const float x = static_cast<float>(daten[i]) / 127.5f - 1.0f;
        const float y = static_cast<float>(daten[i + 1]) / 127.5f - 1.0f;
        const float z = static_cast<float>(daten[i + 2]) / 127.5f - 1.0f;
        // Never 0: no byte maps to exactly 0.
        const float l = std::sqrt(z * z + (y * y + x * x));
        daten[i] = zahl::byte_gerundet((x / l * 0.5f + 0.5f) * 255.0f);
        daten[i + 1] = zahl::byte_gerundet((y / l * 0.5f + 0.5f) * 255.0f);
        daten[i + 2] = zahl::byte_gerundet((z / l * 0.5f + 0.5f) * 255.0f);
    }
}

Bedeckung Bild::helligkeit_bedeckt(std::span<const UvDreieck> dreiecke) const {
    if (leer()) return {0.0, 0};
    const double w = breite, h = hoehe;
    std::vector<std::uint8_t> markiert(std::size_t{breite} * hoehe);
    for (const UvDreieck& t : dreiecke) {
        const double ax = t[0][0] * w, ay = t[0][1] * h;
        const double bx = t[1][0] * w, by = t[1][1] * h;
        const double cx = t[2][0] * w, cy = t[2][1] * h;
        const double flaeche2 = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (std::abs(flaeche2) < 1e-9) continue;
        // A box starting past the last column or row stays empty (x0 > x1).
        const std::int64_t x0 = begrenzt(std::floor(std::min({ax, bx, cx})), 0, breite);
        const std::int64_t x1 = begrenzt(std::ceil(std::max({ax, bx, cx})), -1, breite - std::int64_t{1});
        const std::int64_t y0 = begrenzt(std::floor(std::min({ay, by, cy})), 0, hoehe);
        const std::int64_t y1 = begrenzt(std::ceil(std::max({ay, by, cy})), -1, hoehe - std::int64_t{1});
        for (std::int64_t y = y0; y <= y1; ++y) {
            for (std::int64_t x = x0; x <= x1; ++x) {
                const double px = static_cast<double>(x) + 0.5, py = static_cast<double>(y) + 0.5;
                const double lb = ((px - ax) * (cy - ay) - (py - ay) * (cx - ax)) / flaeche2;
                const double lc = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / flaeche2;
                if (lb >= -0.001 && lc >= -0.001 && lb + lc <= 1.001) {
                    markiert[static_cast<std::size_t>(y) * breite + static_cast<std::size_t>(x)] = 1;
                }
            }
        }
    }
    double summe = 0.0;
    std::uint64_t anzahl = 0;
    for (std::size_t i = 0; i < markiert.size(); ++i) {
        if (!markiert[i]) continue;
        summe += (static_cast<double>(daten[4 * i]) + daten[4 * i + 1] + daten[4 * i + 2]) / 3.0;
        ++anzahl;
    }
    if (anzahl == 0) return {0.0, 0};
    return {summe / static_cast<double>(anzahl), anzahl};
}

}  // namespace bild
