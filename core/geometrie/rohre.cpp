#include "geometrie/rohre.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>
#include <utility>

#include "basis/ergebnis.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"

namespace rohre {

namespace {

using vektor::V3;

constexpr float kPi = 3.14159265f;

void melden(const std::string& zeile) { std::fputs((zeile + "\n").c_str(), stderr); }

bool debug_an() { return schalter::text("ROHR_DEBUG").has_value(); }

// The cylinder share: ROHR_ANTEIL as a float when the whole text reads as
// one, as every switch reads it (a NaN or negative share is used and leaves
// the cylinder empty).
float anteil() {
    constexpr float kStandard = 0.1624f;
    const auto wert = schalter::text("ROHR_ANTEIL");
    return wert ? schalter::als_kommazahl(*wert).value_or(kStandard) : kStandard;
}

V3 mittel(std::span<const V3> punkte) {
    V3 summe{};
    for (const auto& p : punkte) summe = vektor::plus(summe, p);
    return punkte.empty() ? V3{} : vektor::durch(summe, static_cast<float>(punkte.size()));
}

V3 normiert_oder(const V3& v, const V3& sonst) {
    const float l = vektor::laenge(v);
    return l < 1e-9f ? sonst : vektor::durch(v, l);
}

// The triangles of a selection of T by their edges, as (edge, triangle)
// pairs sorted by both, so a lookup is a binary search and every walk over
// them runs in index order. `offen` marks the edges a walk has not expanded
// yet: expanding each edge once keeps a walk linear even when thousands of
// triangles of a broken model share one edge.
class Kanten {
public:
    Kanten(std::span<const Dreieck> t, std::span<const std::uint32_t> auswahl) {
        eintraege_.reserve(auswahl.size() * 3);
        for (const auto i : auswahl) {
            for (std::size_t k = 0; k < 3; ++k) eintraege_.push_back({schluessel(t[i][k], t[i][(k + 1) % 3]), i});
        }
        std::ranges::sort(eintraege_);
        offen_.assign(eintraege_.size(), 1);
    }

    // Calls f(triangle) for every triangle on the edge (a, b) unless the edge
    // was expanded before.
    template <class F>
    void erweitern(std::uint32_t a, std::uint32_t b, F&& f) {
        const auto k = schluessel(a, b);
        auto it = std::ranges::lower_bound(eintraege_, std::pair{k, std::uint32_t{0}});
        if (it == eintraege_.end() || it->first != k) return;
        auto& offen = offen_[static_cast<std::size_t>(it - eintraege_.begin())];
        if (!offen) return;
        offen = 0;
        for (; it != eintraege_.end() && it->first == k; ++it) f(it->second);
    }

private:
    static std::uint64_t schluessel(std::uint32_t a, std::uint32_t b) {
        return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
    }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> eintraege_;
    std::vector<std::uint8_t> offen_;
};

// The triangles of `kanten` reachable from `start` through shared edges,
// marked in `drin` (indexed by triangle of T); an explicit stack, no
// recursion.
std::vector<std::uint32_t> zusammenhang(std::span<const Dreieck> t, Kanten& kanten, std::uint32_t start,
                                        std::vector<std::uint8_t>& drin) {
    std::vector<std::uint32_t> teil{start};
    std::vector<std::uint32_t> stapel{start};
    drin[start] = 1;
    while (!stapel.empty()) {
        const auto i = stapel.back();
        stapel.pop_back();
        for (std::size_t k = 0; k < 3; ++k) {
            kanten.erweitern(t[i][k], t[i][(k + 1) % 3], [&](std::uint32_t j) {
                if (drin[j]) return;
                drin[j] = 1;
                teil.push_back(j);
                stapel.push_back(j);
            });
        }
    }
    return teil;
}

// n = (b − a) × (c − a) of a triangle.
V3 flaechennormale(std::span<const V3> p, const Dreieck& d) {
    return vektor::kreuz(vektor::minus(p[d[1]], p[d[0]]), vektor::minus(p[d[2]], p[d[0]]));
}

// ---- Axis refinement ----

using Matrix = std::array<std::array<double, 3>, 3>;

// Jacobi eigenvalue method on a symmetric matrix: at most 40 rotations, each
// zeroing the largest off-diagonal entry (the earlier pair among equals).
// Returns the eigenvectors as columns; `m` ends up (nearly) diagonal.
Matrix jacobi(Matrix& m) {
    Matrix v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    constexpr std::array<std::pair<int, int>, 3> kPaare{{{0, 1}, {0, 2}, {1, 2}}};
    for (int runde = 0; runde < 40; ++runde) {
        auto [p, q] = kPaare[0];
        for (const auto& [i, j] : kPaare) {
            if (std::fabs(m[i][j]) > std::fabs(m[p][q])) p = i, q = j;
        }
        const double apq = m[p][q];
        if (!(std::fabs(apq) >= 1e-14)) break;
        const double theta = (m[q][q] - m[p][p]) / (2.0 * apq);
        // At theta = 0 (equal diagonal entries) the rotation turns by 45
        // degrees; a sign of 0 there would leave the matrix as it is.
        const double t = (theta < 0 ? -1.0 : 1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        m[p][p] -= t * apq;
        m[q][q] += t * apq;
        m[p][q] = m[q][p] = 0;
        for (int r = 0; r < 3; ++r) {
            if (r != p && r != q) {
                const double mrp = m[r][p];
                const double mrq = m[r][q];
                m[r][p] = m[p][r] = c * mrp - s * mrq;
                m[r][q] = m[q][r] = s * mrp + c * mrq;
            }
            const double vrp = v[r][p];
            const double vrq = v[r][q];
            v[r][p] = c * vrp - s * vrq;
            v[r][q] = s * vrp + c * vrq;
        }
    }
    return v;
}

// ---- Aperture rings ----

// Algebraic circle fit x² + y² = A·x + B·y + C by the normal equations,
// solved by Gauss–Jordan elimination with partial pivoting (the last row of
// largest magnitude among equals); none when a pivot is (nearly) zero or
// the circle is not real.
std::optional<std::pair<double, double>> kreisfit(std::span<const std::array<float, 2>> q) {
    std::array<std::array<double, 4>, 3> g{};
    for (const auto& punkt : q) {
        const double x = punkt[0];
        const double y = punkt[1];
        const double s = x * x + y * y;
        const std::array<double, 3> z{x, y, 1.0};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) g[i][j] += z[i] * z[j];
            g[i][3] += z[i] * s;
        }
    }
    for (std::size_t spalte = 0; spalte < 3; ++spalte) {
        std::size_t pivot = spalte;
        for (std::size_t r = spalte; r < 3; ++r) {
            if (std::fabs(g[r][spalte]) >= std::fabs(g[pivot][spalte])) pivot = r;
        }
        std::swap(g[spalte], g[pivot]);
        const double p = g[spalte][spalte];
        if (!(std::fabs(p) >= 1e-12)) return std::nullopt;
        for (auto& e : g[spalte]) e /= p;
        for (std::size_t r = 0; r < 3; ++r) {
            if (r == spalte) continue;
            const double f = g[r][spalte];
            for (std::size_t k = 0; k < 4; ++k) g[r][k] -= f * g[spalte][k];
        }
    }
    const double cx = g[0][3] / 2.0;
    const double cy = g[1][3] / 2.0;
    if (!std::isfinite(cx) || !std::isfinite(cy) || g[2][3] + cx * cx + cy * cy < 0) return std::nullopt;
    return std::pair{cx, cy};
}

// The ring of one patch of facing triangles, or none.
std::optional<Ring> ring_aus(std::span<const V3> w, std::span<const Dreieck> t, std::span<const std::uint32_t> patch,
                             const V3& u, const V3& v, bool debug) {
    std::vector<std::uint32_t> punkte;
    punkte.reserve(patch.size() * 3);
    for (const auto i : patch) punkte.insert(punkte.end(), t[i].begin(), t[i].end());
    std::ranges::sort(punkte);
    punkte.erase(std::ranges::unique(punkte).begin(), punkte.end());
    const std::size_t m = punkte.size();
    if (m < 20) return std::nullopt;

    std::vector<std::array<float, 2>> q(m);
    std::array<float, 2> summe{};
    for (std::size_t i = 0; i < m; ++i) {
        q[i] = {vektor::punkt(u, w[punkte[i]]), vektor::punkt(v, w[punkte[i]])};
        summe = {summe[0] + q[i][0], summe[1] + q[i][1]};
    }
    const float mx = summe[0] / static_cast<float>(m);
    const float my = summe[1] / static_cast<float>(m);
    std::vector<float> abstand(m);
    for (std::size_t i = 0; i < m; ++i) {
        const float x = q[i][0] - mx;
        const float y = q[i][1] - my;
        abstand[i] = std::sqrt(x * x + y * y);
    }
    std::vector<float> sortiert = abstand;
    std::ranges::sort(sortiert);
    const float rho = sortiert[m / 2];
    std::vector<std::array<float, 2>> aussen;
    for (std::size_t i = 0; i < m; ++i) {
        if (abstand[i] >= rho) aussen.push_back(q[i]);
    }
    if (aussen.size() < 5) return std::nullopt;
    const auto kreis = kreisfit(aussen);
    if (!kreis) return std::nullopt;

    if (debug) {
        std::array<float, 2> lo = q[0];
        std::array<float, 2> hi = q[0];
        for (const auto& p : q) {
            for (std::size_t k = 0; k < 2; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        }
        melden(text::f("      Ring: {} Punkte, Kreisfit ({:.2}, {:.2}), Kasten ({:.2}, {:.2})", m, kreis->first,
                       kreis->second, (lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f));
    }
    return Ring{static_cast<float>(kreis->first), static_cast<float>(kreis->second), static_cast<std::uint32_t>(m)};
}

std::vector<Ring> blendenringe(std::span<const V3> w, std::span<const Dreieck> t, const V3& d, const V3& u,
                               const V3& v, bool debug) {
    std::vector<std::uint32_t> zugewandt;
    for (std::uint32_t i = 0; i < t.size(); ++i) {
        const V3 n = flaechennormale(w, t[i]);
        const float l = vektor::laenge(n);
        if (l > 1e-9f && std::fabs(vektor::punkt(vektor::durch(n, l), d)) > 0.9f) zugewandt.push_back(i);
    }
    Kanten kanten(t, zugewandt);
    std::vector<std::uint8_t> drin(t.size(), 0);
    std::vector<Ring> ringe;
    for (const auto i : zugewandt) {
        if (drin[i]) continue;
        const auto patch = zusammenhang(t, kanten, i, drin);
        if (auto r = ring_aus(w, t, patch, u, v, debug)) ringe.push_back(*r);
    }
    return ringe;
}

// ---- Cut-out ----

// Share of the angle sectors around the axis that the piece's points fill,
// averaged over 24 slices along it: about 1 for a closed tube wall.
float wandanteil(std::span<const float> t, std::span<const float> rho, std::span<const float> winkel) {
    const std::size_t n = t.size();
    if (n < 20) return 0;
    const auto [tmin, tmax] = std::ranges::minmax(t);
    const float spanne = tmax - tmin;
    if (!(spanne >= 1e-6f)) return 0;
    float summe = 0;
    for (int s = 0; s < 24; ++s) {
        const float lo = tmin + static_cast<float>(s) * spanne / 24.0f;
        const float hi = tmin + static_cast<float>(s + 1) * spanne / 24.0f;
        std::size_t anzahl = 0;
        float rho_max = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (lo <= t[i] && t[i] <= hi) ++anzahl, rho_max = std::max(rho_max, rho[i]);
        }
        if (anzahl < 5) continue;
        std::array<bool, 16> sektor{};
        for (std::size_t i = 0; i < n; ++i) {
            if (!(lo <= t[i] && t[i] <= hi && rho[i] > 0.75f * rho_max)) continue;
            const auto k = zahl::saettigen<std::int32_t>(std::floor((winkel[i] + kPi) / (2.0f * kPi) * 16.0f));
            sektor[static_cast<std::size_t>(std::clamp(k, 0, 15))] = true;
        }
        summe += static_cast<float>(std::ranges::count(sektor, true)) * 0.0625f;
    }
    return summe / 24.0f;
}

// A number rising with the angle of (x, y), from 0 along +x to just below 4;
// cheaper than the angle and as good for sorting by it.
double pseudowinkel(double x, double y) {
    const double p = y / (std::fabs(x) + std::fabs(y));
    return x < 0 ? 2 - p : (y < 0 ? 4 + p : p);
}

// The vote's directions (0, k, l)/|(k, l)|, k and l in -40..40, in order of
// k, then l, and their numbers sorted by the angle of (k, l): the directions
// within an arc of angles are one run of that list (or two, across angle 0).
struct Kandidaten {
    std::vector<V3> richtung;
    std::vector<std::pair<double, std::uint16_t>> nach_winkel;
};

const Kandidaten& kandidaten() {
    static const Kandidaten alle = [] {
        Kandidaten c;
        for (int k = -40; k <= 40; ++k) {
            for (int l = -40; l <= 40; ++l) {
                if (k == 0 && l == 0) continue;
                const float r = std::sqrt(static_cast<float>(k * k + l * l));
                c.nach_winkel.emplace_back(pseudowinkel(k, l), static_cast<std::uint16_t>(c.richtung.size()));
                c.richtung.push_back({0.0f, static_cast<float>(k) / r, static_cast<float>(l) / r});
            }
        }
        std::ranges::sort(c.nach_winkel);
        return c;
    }();
    return alle;
}

}  // namespace

Verschmolzen verschmelzen(std::span<const V3> punkte, std::span<const Dreieck> dreiecke) {
    using Schluessel = std::array<std::int32_t, 3>;
    // Sorting (key, index) groups equal keys with the first point in front;
    // a stable walk over the points then numbers the groups in order of
    // first appearance, no hash order involved.
    std::vector<std::pair<Schluessel, std::uint32_t>> nach_schluessel(punkte.size());
    for (std::uint32_t i = 0; i < punkte.size(); ++i) {
        Schluessel s{};
        for (std::size_t k = 0; k < 3; ++k) s[k] = zahl::gerundet<std::int32_t>(punkte[i][k] * 2048.0f);
        nach_schluessel[i] = {s, i};
    }
    std::ranges::sort(nach_schluessel);
    std::vector<std::uint32_t> erster(punkte.size());
    for (std::size_t i = 0; i < nach_schluessel.size(); ++i) {
        const bool neu = i == 0 || nach_schluessel[i].first != nach_schluessel[i - 1].first;
        erster[nach_schluessel[i].second] = neu ? nach_schluessel[i].second : erster[nach_schluessel[i - 1].second];
    }
    Verschmolzen aus;
    std::vector<std::uint32_t> neu_index(punkte.size());
    for (std::uint32_t i = 0; i < punkte.size(); ++i) {
        if (erster[i] == i) {
            neu_index[i] = static_cast<std::uint32_t>(aus.punkte.size());
            aus.punkte.push_back(punkte[i]);
        } else {
            neu_index[i] = neu_index[erster[i]];
        }
    }
    for (const auto& d : dreiecke) {
        if (d[0] >= punkte.size() || d[1] >= punkte.size() || d[2] >= punkte.size()) continue;
        const Dreieck m{neu_index[d[0]], neu_index[d[1]], neu_index[d[2]]};
        if (m[0] != m[1] && m[1] != m[2] && m[0] != m[2]) aus.dreiecke.push_back(m);
    }
    return aus;
}

std::expected<Quelle, std::string> ausschneiden(std::span<const V3> punkte, std::span<const Dreieck> dreiecke,
                                                const Achslinie& linie, const V3& mitte) {
    const auto [w, t] = verschmelzen(punkte, dreiecke);

    std::vector<float> axial(w.size());
    std::vector<float> radial(w.size());
    std::vector<float> winkel(w.size());
    V3 lo = w.empty() ? V3{} : w[0];
    V3 hi = lo;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const float x = vektor::punkt(linie.u, w[i]) - linie.a;
        const float y = vektor::punkt(linie.w, w[i]) - linie.b;
        axial[i] = vektor::punkt(linie.d, w[i]);
        radial[i] = std::sqrt(x * x + y * y);
        winkel[i] = vektor::arkustangens2(y, x);
        for (std::size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], w[i][k]), hi[k] = std::max(hi[k], w[i][k]);
    }
    const float ausdehnung = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 0.0f});
    const float r_zylinder = ausdehnung * anteil();
    const float r_weit = 1.15f * r_zylinder;
    const auto innerhalb = [&](const Dreieck& d, float r) {
        return radial[d[0]] < r && radial[d[1]] < r && radial[d[2]] < r;
    };

    std::vector<std::uint32_t> zylinder;
    std::vector<std::uint32_t> weit;
    for (std::uint32_t i = 0; i < t.size(); ++i) {
        if (innerhalb(t[i], r_zylinder)) zylinder.push_back(i);
        if (innerhalb(t[i], r_weit)) weit.push_back(i);
    }
    if (zylinder.size() < 30) return std::unexpected(text::f("nur {} Dreiecke im Rohrzylinder", zylinder.size()));

    // Seed: far along d and close to the axis, the later one among equals.
    std::uint32_t saat = zylinder[0];
    float bester = 0;
    for (std::size_t k = 0; k < zylinder.size(); ++k) {
        const auto& d = t[zylinder[k]];
        const float schluessel = (axial[d[0]] + axial[d[1]] + axial[d[2]]) / 3.0f -
                                 3.0f * ((radial[d[0]] + radial[d[1]] + radial[d[2]]) / 3.0f);
        if (k == 0 || schluessel >= bester) bester = schluessel, saat = zylinder[k];
    }

    std::vector<std::uint8_t> im_stueck(t.size(), 0);
    Kanten kanten_zylinder(t, zylinder);
    std::vector<std::uint32_t> neue = zusammenhang(t, kanten_zylinder, saat, im_stueck);
    std::vector<std::uint32_t> stueck = neue;

    float tmin = axial[t[saat][0]];
    float tmax = tmin;
    for (const auto i : stueck) {
        for (const auto e : t[i]) tmin = std::min(tmin, axial[e]), tmax = std::max(tmax, axial[e]);
    }
    const float rand = std::max(tmax - tmin, 0.001f) * 0.03f;
    const float unten = tmin - rand;
    const float oben = tmax + rand;
    const auto im_fenster = [&](const Dreieck& d) {
        return std::ranges::all_of(d, [&](std::uint32_t e) { return unten < axial[e] && axial[e] < oben; });
    };

    // Each round grows from the triangles the round before added: the edges
    // of older ones were expanded already, and what they did not admit then
    // the window keeps out for good.
    Kanten kanten_weit(t, weit);
    for (int runde = 0; runde < 6 && !neue.empty(); ++runde) {
        std::vector<std::uint32_t> dazu;
        for (const auto i : neue) {
            for (std::size_t k = 0; k < 3; ++k) {
                kanten_weit.erweitern(t[i][k], t[i][(k + 1) % 3], [&](std::uint32_t j) {
                    if (im_stueck[j] || !im_fenster(t[j])) return;
                    im_stueck[j] = 1;
                    dazu.push_back(j);
                });
            }
        }
        stueck.insert(stueck.end(), dazu.begin(), dazu.end());
        neue = std::move(dazu);
    }
    std::ranges::sort(stueck);

    Quelle q;
    std::vector<std::uint32_t> neu_index(w.size(), 0);
    std::vector<std::uint32_t> benutzt;
    for (const auto i : stueck) benutzt.insert(benutzt.end(), t[i].begin(), t[i].end());
    std::ranges::sort(benutzt);
    benutzt.erase(std::ranges::unique(benutzt).begin(), benutzt.end());
    q.punkte.reserve(benutzt.size());
    for (const auto e : benutzt) {
        neu_index[e] = static_cast<std::uint32_t>(q.punkte.size());
        q.punkte.push_back(w[e]);
    }
    q.dreiecke.reserve(stueck.size());
    for (const auto i : stueck) q.dreiecke.push_back({neu_index[t[i][0]], neu_index[t[i][1]], neu_index[t[i][2]]});

    std::vector<float> t_benutzt;
    std::vector<float> rho_benutzt;
    std::vector<float> winkel_benutzt;
    for (const auto e : benutzt) {
        t_benutzt.push_back(axial[e]);
        rho_benutzt.push_back(radial[e]);
        winkel_benutzt.push_back(winkel[e]);
    }
    if (debug_an()) {
        melden(text::f("    Achse ({:.2}, {:.2})  r {:.2}  {} Dreiecke  Wandanteil {:.3}", linie.a, linie.b, r_zylinder,
                       stueck.size(), wandanteil(t_benutzt, rho_benutzt, winkel_benutzt)));
    }

    const V3 fuss = vektor::plus(vektor::mal(linie.u, linie.a), vektor::mal(linie.w, linie.b));
    const auto [t0, t1] = std::ranges::minmax(t_benutzt);
    const float n0 = vektor::laenge(vektor::minus(vektor::plus(fuss, vektor::mal(linie.d, t0)), mitte));
    const float n1 = vektor::laenge(vektor::minus(vektor::plus(fuss, vektor::mal(linie.d, t1)), mitte));
    q.achse = n1 < n0 ? vektor::mal(linie.d, -1.0f) : linie.d;

    float vorn = vektor::punkt(q.achse, q.punkte[0]);
    float hinten = vorn;
    for (const auto& p : q.punkte) {
        const float s = vektor::punkt(q.achse, p);
        vorn = std::max(vorn, s);
        hinten = std::min(hinten, s);
    }
    q.vorne = vektor::plus(fuss, vektor::mal(q.achse, vorn));
    q.hinten = hinten - vorn;

    std::ranges::sort(rho_benutzt);
    q.radius = rho_benutzt[static_cast<std::size_t>(95 * (static_cast<std::uint64_t>(rho_benutzt.size()) - 1) / 100)];
    return q;
}

std::vector<Frontdreieck> frontdreiecke(std::span<const V3> punkte, std::span<const Dreieck> dreiecke) {
    float y_min = punkte.empty() ? 0.0f : punkte[0][1];
    float y_max = y_min;
    for (const auto& p : punkte) y_min = std::min(y_min, p[1]), y_max = std::max(y_max, p[1]);
    const float mitte = (y_min + y_max) * 0.5f;
    constexpr float kDrittel = 1.0f / 3.0f;

    std::vector<Frontdreieck> front;
    for (const auto& d : dreiecke) {
        const V3& a = punkte[d[0]];
        const V3& b = punkte[d[1]];
        const V3& c = punkte[d[2]];
        const V3 g = vektor::mal(vektor::plus(vektor::plus(a, b), c), kDrittel);
        if (g[1] > mitte) continue;
        const V3 n = flaechennormale(punkte, d);
        const float l = vektor::laenge(n);
        // Also keeps out NaN: no record of a broken triangle.
        if (!(l > 1e-9f)) continue;
        front.push_back({vektor::durch(n, l), 0.5f * l, g});
    }
    return front;
}

V3 achse_abstimmen(std::span<const Frontdreieck> front) {
    // Triangle by triangle, each direction's sum taking the areas in the
    // order of the triangles, as a sum per direction over all of them would.
    // A triangle reaches only the directions within asin(0.12 / rho) of the
    // two perpendiculars of (n1, n2), rho = |(n1, n2)|; those arcs, widened
    // by 0.01 in the sine (far more than the rounding of the test), are
    // searched in the sorted list and the test itself decides. Wide arcs
    // test every direction.
    const auto& [richtung, nach_winkel] = kandidaten();
    std::vector<float> wert(richtung.size(), 0.0f);
    for (const auto& f : front) {
        const auto pruefe = [&](std::uint16_t j) {
            if (std::fabs(vektor::punkt(f.normale, richtung[j])) < 0.12f) wert[j] += f.flaeche;
        };
        const V3& n = f.normale;
        // Otherwise every product is NaN or infinite.
        if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2])) continue;
        const double rho = std::sqrt(static_cast<double>(n[1]) * n[1] + static_cast<double>(n[2]) * n[2]);
        const double s = 0.12 / rho + 0.01;
        if (!(s < 0.7)) {
            for (std::size_t j = 0; j < richtung.size(); ++j) pruefe(static_cast<std::uint16_t>(j));
            continue;
        }
        const double c = std::sqrt(1 - s * s);
        for (const double seite : {1.0, -1.0}) {
            const double x = -seite * n[2] / rho, y = seite * n[1] / rho;  // a perpendicular
            const double von = pseudowinkel(x * c + y * s, y * c - x * s);
            const double bis = pseudowinkel(x * c - y * s, y * c + x * s);
            auto it = std::ranges::lower_bound(nach_winkel, std::pair{von, std::uint16_t{0}});
            if (von > bis) {
                for (; it != nach_winkel.end(); ++it) pruefe(it->second);
                it = nach_winkel.begin();
            }
            for (; it != nach_winkel.end() && it->first <= bis; ++it) pruefe(it->second);
        }
    }

    V3 beste{};
    float bester = 0;
    for (std::size_t j = 0; j < richtung.size(); ++j) {
        if (j == 0 || wert[j] > bester) bester = wert[j], beste = richtung[j];
    }
    return beste;
}

V3 achse_verfeinern(std::span<const Frontdreieck> front, V3 d) {
    for (int runde = 0; runde < 3; ++runde) {
        Matrix m{};
        std::size_t wand = 0;
        for (const auto& f : front) {
            if (!(std::fabs(vektor::punkt(f.normale, d)) <= 0.2f)) continue;
            ++wand;
            for (std::size_t i = 0; i < 3; ++i) {
                for (std::size_t j = 0; j < 3; ++j) m[i][j] += static_cast<double>(f.normale[i] * f.normale[j] * f.flaeche);
            }
        }
        if (wand < 50) break;
        const Matrix v = jacobi(m);
        std::size_t kleinste = 0;
        for (std::size_t i = 1; i < 3; ++i) {
            if (m[i][i] < m[kleinste][kleinste]) kleinste = i;
        }
        V3 neu = normiert_oder({static_cast<float>(v[0][kleinste]), static_cast<float>(v[1][kleinste]),
                                static_cast<float>(v[2][kleinste])},
                               {0, 0, 1});
        if (vektor::punkt(neu, d) < 0) neu = vektor::mal(neu, -1.0f);
        const float schritt = vektor::laenge(vektor::minus(neu, d));
        d = neu;
        if (schritt < 1e-5f) break;
    }
    return d;
}

std::vector<Ring> rohrachsen(std::span<const Ring> ringe) {
    std::vector<Ring> achsen;
    for (const auto& r : ringe) {
        const auto it = std::ranges::find_if(achsen, [&](const Ring& a) {
            return std::fabs(r.x - a.x) < 0.35f && std::fabs(r.y - a.y) < 0.35f;
        });
        if (it == achsen.end()) {
            achsen.push_back(r);
            continue;
        }
        if (r.punkte > it->punkte) it->x = r.x, it->y = r.y;
        it->punkte += r.punkte;
    }
    return achsen;
}

std::expected<Vorlage, std::string> Vorlage::lesen(objio::ObjDaten modell) {
    const auto& punkte = modell.positionen;
    std::vector<Dreieck> dreiecke;
    dreiecke.reserve(modell.dreiecke.size());
    for (std::size_t i = 0; i < modell.dreiecke.size(); ++i) {
        const auto& d = modell.dreiecke[i];
        for (const auto& e : d) {
            if (e.position >= punkte.size())
                return std::unexpected(text::f("Dreieck {} nennt Punkt {} von {}", i, e.position, punkte.size()));
        }
        dreiecke.push_back({d[0].position, d[1].position, d[2].position});
    }
    modell.dreiecke = {};
    if (dreiecke.size() < 200) return std::unexpected(text::f("nur {} Dreiecke -- falsches Modell?", dreiecke.size()));

    const auto front = frontdreiecke(punkte, dreiecke);
    if (front.size() < 100)
        return std::unexpected(text::f("nur {} Frontdreiecke -- falsches Modell?", front.size()));
    V3 d = achse_verfeinern(front, achse_abstimmen(front));

    // d points towards the front half.
    const V3 mitte = mittel(punkte);
    V3 schwerpunkte{};
    for (const auto& f : front) schwerpunkte = vektor::plus(schwerpunkte, f.schwerpunkt);
    const V3 c = vektor::durch(schwerpunkte, static_cast<float>(front.size()));
    if (vektor::punkt(vektor::minus(c, mitte), d) < 0) d = vektor::mal(d, -1.0f);
    const V3 h = std::fabs(d[2]) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
    const V3 u = normiert_oder(vektor::kreuz(h, d), {0, 0, 1});
    const V3 w = vektor::kreuz(d, u);
    const bool debug = debug_an();
    if (debug) {
        melden(text::f("  Achse [{:.4} {:.4} {:.4}]  u [{:.3} {:.3} {:.3}]  w [{:.3} {:.3} {:.3}]", d[0], d[1], d[2],
                       u[0], u[1], u[2], w[0], w[1], w[2]));
    }

    std::vector<Ring> ringe;
    {
        const auto geschweisst = verschmelzen(punkte, dreiecke);
        ringe = blendenringe(geschweisst.punkte, geschweisst.dreiecke, d, u, w, debug);
    }
    if (ringe.size() < 3) return std::unexpected(text::f("nur {} Blendenringe gefunden", ringe.size()));

    auto achsen = rohrachsen(ringe);
    std::ranges::stable_sort(achsen, [](const Ring& a, const Ring& b) { return a.punkte > b.punkte; });
    if (achsen.size() < 3) return std::unexpected(text::f("nur {} Rohrachsen gefunden", achsen.size()));
    achsen.resize(3);
    auto nach_naehe = achsen;
    std::ranges::stable_sort(nach_naehe, [](const Ring& a, const Ring& b) { return std::fabs(a.x) < std::fabs(b.x); });
    const Ring haupt = nach_naehe[0];
    const Ring* seite = nullptr;
    for (const auto& a : achsen) {
        if (std::fabs(a.x - haupt.x) > 0.5f && (!seite || a.x >= seite->x)) seite = &a;
    }
    if (!seite) return std::unexpected(std::string("kein Seitenrohr gefunden"));

    Vorlage v;
    VERSUCH(seitenrohr, ausschneiden(punkte, dreiecke, {seite->x, seite->y, d, u, w}, mitte));
    v.seitenrohr = std::move(seitenrohr);
    VERSUCH(hauptrohr, ausschneiden(punkte, dreiecke, {haupt.x, haupt.y, d, u, w}, mitte));
    v.hauptrohr = std::move(hauptrohr);
    return v;
}

}  // namespace rohre
