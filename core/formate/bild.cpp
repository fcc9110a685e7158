#include "formate/bild.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Bilinear resampling of `m` bytes per pixel (all four, or one channel from
// `kanal` on) into `ziel`, rows of m × neue_breite bytes. An output row is
// mixed byte by byte from four rows of bytes: the two source rows' bytes at
// every column's first and second index. Each byte carries its column's
// weights, so the mixing loop runs over plain arrays and vectorises; every
// byte's sum keeps the order of the per-pixel formula,
// ((a·gy·gx + b·gy·fx) + c·fy·gx) + d·fx·fy. Scratch: two gathered source
// rows and the weights, 12 bytes per output byte of one row.
template <std::size_t m>
void skalieren(const Bild& q, std::uint32_t neue_breite, std::uint32_t neue_hoehe, std::size_t kanal,
               std::uint8_t* ziel) {
    const std::size_t n = m * std::size_t{neue_breite};
    std::vector<Achse> spalten(neue_breite);
    std::vector<float> gewichte(2 * n);
    float* const fx = gewichte.data();
    float* const gx = fx + n;
    for (std::uint32_t i = 0; i < neue_breite; ++i) {
        spalten[i] = achse(i, q.breite, neue_breite);
        std::fill_n(fx + m * i, m, spalten[i].f);
        std::fill_n(gx + m * i, m, 1.0f - spalten[i].f);
    }
    // Two gathered source rows, each as its bytes at the first indices and
    // then at the second; a downscale shares most rows with the row before.
    std::vector<std::uint8_t> gesammelt(4 * n);
    const std::array<std::uint8_t*, 2> platz{gesammelt.data(), gesammelt.data() + 2 * n};
    std::array<std::uint32_t, 2> zeile_in{q.hoehe, q.hoehe};  // none yet
    const auto holen = [&](std::uint32_t y, std::size_t frei) -> const std::uint8_t* {
        for (std::size_t k = 0; k < 2; ++k) {
            if (zeile_in[k] == y) return platz[k];
        }
        const std::uint8_t* quelle = q.daten.data() + stelle(q, 0, y) + kanal;
        std::uint8_t* z = platz[frei];
        for (std::uint32_t i = 0; i < neue_breite; ++i) {
            std::memcpy(z + m * i, quelle + 4 * std::size_t{spalten[i].i0}, m);
            std::memcpy(z + n + m * i, quelle + 4 * std::size_t{spalten[i].i1}, m);
        }
        zeile_in[frei] = y;
        return z;
    };
    for (std::uint32_t j = 0; j < neue_hoehe; ++j, ziel += n) {
        const Achse y = achse(j, q.hoehe, neue_hoehe);
        // The upper row into the slot the lower one does not hold, and the
        // lower one into the slot the upper one does not.
        const std::uint8_t* const oben = holen(y.i0, zeile_in[0] == y.i1 ? 1 : 0);
        const std::uint8_t* const unten = holen(y.i1, zeile_in[0] == y.i0 ? 1 : 0);
        const std::uint8_t *a = oben, *b = oben + n, *c = unten, *d = unten + n;
        const float fy = y.f, gy = 1.0f - y.f;
        for (std::size_t e = 0; e < n; ++e) {
            const float wert = ((static_cast<float>(a[e]) * gy * gx[e] + static_cast<float>(b[e]) * gy * fx[e]) +
                                static_cast<float>(c[e]) * fy * gx[e]) +
                               static_cast<float>(d[e]) * fx[e] * fy;
            ziel[e] = zahl::byte_gerundet(wert);
        }
    }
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
    if (!leer()) skalieren<4>(*this, neue_breite, neue_hoehe, 0, aus.daten.data());
    return aus;
}

std::vector<std::uint8_t> Bild::kanal_skaliert(std::size_t kanal, std::uint32_t neue_breite,
                                               std::uint32_t neue_hoehe) const {
    std::vector<std::uint8_t> aus(std::size_t{neue_breite} * neue_hoehe);
    if (!leer() && kanal < 4) skalieren<1>(*this, neue_breite, neue_hoehe, kanal, aus.data());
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
