#include "geometrie/geometrie.hpp"

#include <cmath>

#include "basis/baustelle.hpp"
#include "basis/vektor.hpp"

namespace geometrie {

namespace {

using staticmesh::Vektor;
using vektor::minus;
using vektor::plus;
using vektor::punkt;

constexpr float kFlaechenlos = 0.00048828125f;  // 2^-11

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

// The degenerate case: the nearest of the three edges' closest points, the
// earlier edge (ab, bc, ca) on a tie.
Vektor auf_kanten(const Vektor& p, const Vektor& a, const Vektor& b, const Vektor& c) {
    const Vektor kandidaten[3] = {auf_strecke(p, a, b), auf_strecke(p, b, c), auf_strecke(p, c, a)};
    std::size_t beste = 0;
    float bester = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
        const Vektor d = minus(p, kandidaten[i]);
        const float q = punkt(d, d);
        if (i == 0 || q < bester) {
            beste = i;
            bester = q;
        }
    }
    return kandidaten[beste];
}

// a + d * (zaehler / nenner), or none when the quotient is not finite.
bool entlang(const Vektor& a, const Vektor& d, float zaehler, float nenner, Vektor& aus) {
    if (nenner == 0.0f) return false;
    aus = plus(a, vektor::mal(d, zaehler / nenner));
    return endlich(aus);
}

}  // namespace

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

staticmesh::Ergebnis<> fase_mit_tabu(staticmesh::StaticMesh&, float, std::uint32_t, float, std::span<const Kasten>) {
    return staticmesh::format_fehler(baustelle::noch_nicht("Kantenfase (geometrie::fase_mit_tabu)"));
}

}  // namespace geometrie
