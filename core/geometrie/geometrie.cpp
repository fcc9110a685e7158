#include "geometrie/geometrie.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "basis/ergebnis.hpp"
#include "basis/vektor.hpp"

namespace geometrie {

namespace {

using staticmesh::Vektor;
using vektor::minus;
using vektor::plus;
using vektor::punkt;

constexpr float kFlaechenlos = 0.00048828125f;  // 2^-11
constexpr float kZweiPi = 6.2831855f;
// Extrapolated texture coordinates stay within a few repeats of the texture;
// 16 also keeps them inside the file's signed 16-bit 1/2048 steps.
constexpr float kUvGrenze = 16.0f;
// Below this squared normal length a triangle has no usable plane for the
// weights (an area of about 1e-6 square units).
constexpr float kUvOhneFlaeche = 1e-12f;

bool endlich(const Vektor& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The closest point of the segment u..v; a zero-length segment is its start.
Vektor auf_strecke(const Vektor& p, const Vektor& u, const Vektor& v) {
    const Vektor uv = minus(v, u);
    const float nenner = punkt(uv, uv);
    if (!(nenner > 0.0f)) return u;
    float t = punkt(minus(p, u), uv) / nenner;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return plus(u, vektor::mal(uv, t));
}

// The nearest of the three edges' closest points, the earlier edge (ab, bc,
// ca) on a tie; none when a point or a squared distance is not finite.
std::optional<Vektor> naechste_kante(const Vektor& p, const Vektor& a, const Vektor& b, const Vektor& c) {
    const Vektor kandidaten[3] = {auf_strecke(p, a, b), auf_strecke(p, b, c), auf_strecke(p, c, a)};
    std::size_t beste = 0;
    float bester = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
        const Vektor d = minus(p, kandidaten[i]);
        const float q = punkt(d, d);
        if (!endlich(kandidaten[i]) || !std::isfinite(q)) return std::nullopt;
        if (i == 0 || q < bester) {
            beste = i;
            bester = q;
        }
    }
    return kandidaten[beste];
}

// The degenerate case, and every step whose quotient overflowed: the nearest
// edge point. Beyond about 1.8e19 a squared length overflows (t = inf/inf is
// NaN); scaled by 2^-66, a finite coordinate stays below 2^62 and a squared
// distance below 3 * 2^126, so the search runs in range. The scaling is
// exact except for coordinates that fall to subnormals, which are nothing
// next to the ones that overflowed. Ordinary coordinates never take it, so
// their bits stay as they were. A non-finite p has no nearest point: a.
Vektor auf_kanten(const Vektor& p, const Vektor& a, const Vektor& b, const Vektor& c) {
    if (const auto k = naechste_kante(p, a, b, c)) return *k;
    constexpr float kKlein = 0x1p-66f, kGross = 0x1p66f;
    const auto m = [&](const Vektor& v) { return vektor::mal(v, kKlein); };
    if (const auto k = naechste_kante(m(p), m(a), m(b), m(c))) {
        // Rounding can carry a point next to +-FLT_MAX past it.
        const Vektor zurueck = vektor::mal(*k, kGross);
        if (endlich(zurueck)) return zurueck;
    }
    return a;
}

// a + d * (zaehler / nenner), or none when the quotient is not finite.
bool entlang(const Vektor& a, const Vektor& d, float zaehler, float nenner, Vektor& aus) {
    if (nenner == 0.0f) return false;
    aus = plus(a, vektor::mal(d, zaehler / nenner));
    return endlich(aus);
}

Vektor schwerpunkt(const Vektor& p0, const Vektor& p1, const Vektor& p2) {
    return vektor::durch(plus(plus(p0, p1), p2), 3.0f);
}

// NaN (only from overflowing coordinates) gives 0.
float uv_geklemmt(float wert) {
    if (wert > kUvGrenze) return kUvGrenze;
    if (wert < -kUvGrenze) return -kUvGrenze;
    return wert == wert ? wert : 0.0f;
}

}  // namespace

Ringe quader(const Vektor& mitte, const Vektor& halb, std::size_t achse) {
    const std::size_t u = (achse + 1) % 3;
    const std::size_t w = (achse + 2) % 3;
    const float unten_u = mitte[u] - halb[u], oben_u = mitte[u] + halb[u];
    const float unten_w = mitte[w] - halb[w], oben_w = mitte[w] + halb[w];
    Ringe ringe;
    for (const float ebene : {mitte[achse] - halb[achse], mitte[achse] + halb[achse]}) {
        Ring ring(4);
        const float eu[4] = {unten_u, oben_u, oben_u, unten_u};
        const float ew[4] = {unten_w, unten_w, oben_w, oben_w};
        for (std::size_t i = 0; i < 4; ++i) {
            ring[i][achse] = ebene;
            ring[i][u] = eu[i];
            ring[i][w] = ew[i];
        }
        ringe.push_back(std::move(ring));
    }
    return ringe;
}

Ringe keil(const Vektor& mitte, const Vektor& halb, std::size_t achse, float verjuengung) {
    Ringe ringe = quader(mitte, halb, achse);
    for (Vektor& p : ringe[1]) {
        for (const std::size_t q : {(achse + 1) % 3, (achse + 2) % 3}) p[q] = mitte[q] + (p[q] - mitte[q]) * verjuengung;
    }
    return ringe;
}

Ringe rohrring(float x0, float x1, float mitte_y, float mitte_z, float radius, std::uint32_t seiten) {
    Ring kreis(seiten);
    for (std::uint32_t i = 0; i < seiten; ++i) {
        const float winkel = (static_cast<float>(i) * kZweiPi) / static_cast<float>(seiten);
        kreis[i] = {x0, mitte_y + radius * vektor::kosinus(winkel), mitte_z + radius * vektor::sinus(winkel)};
    }
    Ring zweiter = kreis;
    for (Vektor& p : zweiter) p[0] = x1;
    return {std::move(kreis), std::move(zweiter)};
}

std::array<float, 2> uv_an(const staticmesh::StaticMesh& mesh, const Vektor& ort) {
    const auto& v = mesh.vertices;
    const std::size_t dreiecke = mesh.indizes.size() / 3;
    // Strictly nearer only: the first of equally near triangles wins, and a
    // NaN distance never does.
    float bester = std::numeric_limits<float>::max();
    std::size_t gewaehlt = dreiecke;
    for (std::size_t t = 0; t < dreiecke; ++t) {
        const std::uint16_t* i = &mesh.indizes[3 * t];
        if (i[0] >= v.size() || i[1] >= v.size() || i[2] >= v.size()) continue;
        const float d = vektor::laenge(minus(ort, schwerpunkt(v[i[0]].position, v[i[1]].position, v[i[2]].position)));
        if (d < bester) {
            bester = d;
            gewaehlt = t;
        }
    }
    if (gewaehlt == dreiecke) return {0.0f, 0.0f};

    const std::uint16_t* i = &mesh.indizes[3 * gewaehlt];
    const staticmesh::Vertex &t0 = v[i[0]], &t1 = v[i[1]], &t2 = v[i[2]];
    const Vektor e1 = minus(t1.position, t0.position);
    const Vektor e2 = minus(t2.position, t0.position);
    const Vektor n = vektor::kreuz(e1, e2);
    const float nn = punkt(n, n);
    if (nn < kUvOhneFlaeche) return {t0.u, t0.v};
    const Vektor d = minus(ort, t0.position);
    const float w1 = punkt(n, vektor::kreuz(d, e2)) / nn;
    const float w2 = punkt(n, vektor::kreuz(e1, d)) / nn;
    const float w0 = 1.0f - w1 - w2;
    return {uv_geklemmt(w0 * t0.u + w1 * t1.u + w2 * t2.u), uv_geklemmt(w0 * t0.v + w1 * t1.v + w2 * t2.v)};
}

staticmesh::Ergebnis<std::uint32_t> anbau(staticmesh::StaticMesh& mesh, const Ringe& ringe) {
    if (ringe.size() < 2 || ringe[0].size() < 3) {
        return staticmesh::format_fehler("Anbau braucht mindestens zwei Ringe");
    }
    const std::size_t n = ringe[0].size();
    for (const Ring& ring : ringe) {
        if (ring.size() != n) return staticmesh::format_fehler("alle Ringe brauchen gleich viele Ecken");
    }

    Vektor summe{0.0f, 0.0f, 0.0f};
    for (const Ring& ring : ringe) {
        for (const Vektor& p : ring) summe = plus(summe, p);
    }
    const Vektor mitte = vektor::durch(summe, static_cast<float>(ringe.size() * n));

    std::vector<staticmesh::Vertex> vertices = mesh.vertices;
    std::vector<std::uint16_t> indizes = mesh.indizes;
    const std::size_t alte_dreiecke = indizes.size() / 3;
    // Ring k's point i becomes vertex erster + k * n + i. Past 65535 vertices
    // the 16-bit numbers wrap, but the commit then refuses the whole list
    // before any of them reaches the mesh.
    const std::size_t erster = vertices.size();
    vertices.reserve(erster + ringe.size() * n);
    for (const Ring& ring : ringe) {
        for (const Vektor& p : ring) {
            const auto [u, v] = uv_an(mesh, p);
            vertices.push_back({p, u, v, staticmesh::kNullvektor, staticmesh::kNullvektor, staticmesh::kNullvektor});
        }
    }
    auto nummer = [&](std::size_t k, std::size_t i) { return static_cast<std::uint16_t>(erster + k * n + i); };

    // Kept triangles are wound so that (P1 - P0) x (P2 - P0) does not point
    // away from the loft's centroid, which makes the mesh's own face normal
    // point outwards.
    auto ausgeben = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        if (flaechenlos({a, b, c}, vertices)) return;
        const Vektor &p0 = vertices[a].position, &p1 = vertices[b].position, &p2 = vertices[c].position;
        const Vektor normale = vektor::kreuz(minus(p1, p0), minus(p2, p0));
        if (punkt(normale, minus(schwerpunkt(p0, p1, p2), mitte)) > 0.0f) {
            indizes.insert(indizes.end(), {a, c, b});
        } else {
            indizes.insert(indizes.end(), {a, b, c});
        }
    };
    for (std::size_t k = 0; k + 1 < ringe.size(); ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = i + 1 == n ? 0 : i + 1;
            ausgeben(nummer(k, i), nummer(k, j), nummer(k + 1, j));
            ausgeben(nummer(k, i), nummer(k + 1, j), nummer(k + 1, i));
        }
    }
    for (const std::size_t k : {std::size_t{0}, ringe.size() - 1}) {
        for (std::size_t m = 2; m < n; ++m) ausgeben(nummer(k, 0), nummer(k, m - 1), nummer(k, m));
    }

    const std::size_t neue_dreiecke = indizes.size() / 3;
    PRUEFE(mesh.setze_topologie_schonend(std::move(vertices), std::move(indizes)));
    return static_cast<std::uint32_t>(neue_dreiecke - alte_dreiecke);
}

bool flaechenlos(const std::array<std::uint16_t, 3>& dreieck, std::span<const staticmesh::Vertex> vertices) {
    const Vektor& p0 = vertices[dreieck[0]].position;
    const Vektor& p1 = vertices[dreieck[1]].position;
    const Vektor& p2 = vertices[dreieck[2]].position;
    return vektor::laenge(minus(p1, p0)) < kFlaechenlos || vektor::laenge(minus(p2, p1)) < kFlaechenlos ||
           vektor::laenge(minus(p0, p2)) < kFlaechenlos;
}

Vektor punkt_auf_dreieck(const Vektor& p, const Vektor& a, const Vektor& b, const Vektor& c) {
    const Vektor ab = minus(b, a);
    const Vektor ac = minus(c, a);
    const Vektor ap = minus(p, a);
    const float d1 = punkt(ab, ap);
    const float d2 = punkt(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vektor bp = minus(p, b);
    const float d3 = punkt(ab, bp);
    const float d4 = punkt(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    Vektor aus;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return entlang(a, ab, d1, d1 - d3, aus) ? aus : auf_kanten(p, a, b, c);
    const Vektor cp = minus(p, c);
    const float d5 = punkt(ab, cp);
    const float d6 = punkt(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return entlang(a, ac, d2, d2 - d6, aus) ? aus : auf_kanten(p, a, b, c);
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        return entlang(b, minus(c, b), d4 - d3, (d4 - d3) + (d5 - d6), aus) ? aus : auf_kanten(p, a, b, c);
    }
    const float summe = va + vb + vc;
    if (summe == 0.0f) return auf_kanten(p, a, b, c);
    const float s = 1.0f / summe;
    aus = plus(plus(a, vektor::mal(ab, vb * s)), vektor::mal(ac, vc * s));
    return endlich(aus) ? aus : auf_kanten(p, a, b, c);
}

std::optional<std::array<float, 3>> baryzentrisch(const Vektor& q, const Vektor& a, const Vektor& b, const Vektor& c) {
    const Vektor e0 = minus(b, a), e1 = minus(c, a), e2 = minus(q, a);
    const float d00 = punkt(e0, e0), d01 = punkt(e0, e1), d11 = punkt(e1, e1);
    const float d20 = punkt(e2, e0), d21 = punkt(e2, e1);
    const float nenner = d00 * d11 - d01 * d01;
    if (!(nenner > 1e-12f)) return std::nullopt;
    const float v = (d11 * d20 - d01 * d21) / nenner;
    const float w = (d00 * d21 - d01 * d20) / nenner;
    return std::array{1.0f - v - w, v, w};
}

}  // namespace geometrie
