// One subdivision step of the head rebuild: split the edges touching a zone,
// put the new points on a smooth surface and cut the triangles so that the
// zone's border stays closed.
#include <unordered_map>

#include "geometrie/brille.hpp"

namespace brille {

namespace {

using vektor::V3;

constexpr std::uint32_t kKeiner = 0xFFFFFFFFu;

// An undirected pair of indices as one key, the smaller first.
std::uint64_t paar(std::uint32_t a, std::uint32_t b) {
    return a < b ? (static_cast<std::uint64_t>(a) << 32) | b : (static_cast<std::uint64_t>(b) << 32) | a;
}

// The point edges of the triangles, numbered by first appearance (triangles in
// order, edges c0-c1, c1-c2, c2-c0), with the triangles of each edge in
// triangle order as count, prefix sum, fill. A triangle that has an edge twice
// (a degenerate one) is listed twice, as its edges are.
struct Kanten {
    std::unordered_map<std::uint64_t, std::uint32_t> nummer;
    std::vector<std::uint64_t> schluessel;  // per edge
    std::vector<std::uint32_t> von;         // per triangle edge, 3 per triangle
    std::vector<std::uint32_t> anfang;      // per edge, plus one
    std::vector<std::uint32_t> dreiecke;

    explicit Kanten(std::span<const std::array<std::uint32_t, 3>> punkte) {
        von.reserve(punkte.size() * 3);
        nummer.reserve(punkte.size() * 2);
        for (const auto& p : punkte) {
            for (int k = 0; k < 3; ++k) {
                const std::uint64_t s = paar(p[k], p[(k + 1) % 3]);
                const auto [it, neu] = nummer.try_emplace(s, static_cast<std::uint32_t>(schluessel.size()));
                if (neu) schluessel.push_back(s);
                von.push_back(it->second);
            }
        }
        anfang.assign(schluessel.size() + 1, 0);
        for (std::uint32_t e : von) ++anfang[e + 1];
        for (std::size_t e = 0; e < schluessel.size(); ++e) anfang[e + 1] += anfang[e];
        dreiecke.resize(von.size());
        std::vector<std::uint32_t> frei(anfang.begin(), anfang.end() - 1);
        for (std::size_t i = 0; i < von.size(); ++i) dreiecke[frei[von[i]]++] = static_cast<std::uint32_t>(i / 3);
    }

    std::span<const std::uint32_t> von_kante(std::uint32_t e) const {
        return std::span(dreiecke).subspan(anfang[e], anfang[e + 1] - anfang[e]);
    }
    // The triangles of the edge between points a and b; none when no triangle
    // has it.
    std::span<const std::uint32_t> zwischen(std::uint32_t a, std::uint32_t b) const {
        const auto it = nummer.find(paar(a, b));
        return it == nummer.end() ? std::span<const std::uint32_t>{} : von_kante(it->second);
    }
};

// The first point of the triangle that is neither x nor y.
std::optional<std::uint32_t> gegenueber(const std::array<std::uint32_t, 3>& p, std::uint32_t x, std::uint32_t y) {
    for (std::uint32_t q : p) {
        if (q != x && q != y) return q;
    }
    return std::nullopt;
}

}  // namespace

std::array<float, 2> uv_mittel(std::uint32_t, std::uint32_t, std::array<float, 2> uv_a, std::array<float, 2> uv_b) {
    return {(uv_a[0] + uv_b[0]) / 2.0f, (uv_a[1] + uv_b[1]) / 2.0f};
}

V3 flaechennormale(const V3& p0, const V3& p1, const V3& p2) {
    const V3 c = vektor::kreuz(vektor::minus(p1, p0), vektor::minus(p2, p0));
    const float l = vektor::laenge(c);
    return l < 1e-12f ? c : vektor::durch(c, l);
}

Verfeinerung verfeinere_zone_mit_normalen(Netz netz, float knick_grad, const UvMitte& uv_mitte,
                                         std::optional<std::span<const std::uint8_t>> zone,
                                         std::span<const V3> normalen) {
    const auto& punkte = netz.punkte;
    const std::size_t n_dreiecke = netz.dreiecke.size();
    std::vector<std::array<std::uint32_t, 3>> dp(n_dreiecke);
    std::vector<V3> flaeche(n_dreiecke);
    for (std::size_t t = 0; t < n_dreiecke; ++t) {
        const auto& c = netz.dreiecke[t].ecken;
        dp[t] = {netz.ecken[c[0]].punkt, netz.ecken[c[1]].punkt, netz.ecken[c[2]].punkt};
        flaeche[t] = flaechennormale(punkte[dp[t][0]], punkte[dp[t][1]], punkte[dp[t][2]]);
    }
    const Kanten kanten(dp);
    const float cos_knick = vektor::kosinus(knick_grad * 0.017453292f);
    const auto in_zone = [&](std::uint32_t t) { return !zone || (t < zone->size() && (*zone)[t] == 1); };
    // A normal to bend along: present and at least half a unit long (NaN fails).
    const auto normale = [&](std::uint32_t p) -> const V3* {
        return p < normalen.size() && vektor::laenge(normalen[p]) >= 0.5f ? &normalen[p] : nullptr;
    };

    Verfeinerung aus;
    auto& neu = aus.netz;
    std::vector<V3> neue_punkte;
    std::vector<std::uint32_t> neuer_punkt(kanten.schluessel.size(), kKeiner);
    for (std::uint32_t e = 0; e < kanten.schluessel.size(); ++e) {
        const auto a = static_cast<std::uint32_t>(kanten.schluessel[e] >> 32);
        const auto b = static_cast<std::uint32_t>(kanten.schluessel[e]);
        const auto ts = kanten.von_kante(e);
        bool geteilt = !zone, alle_drin = true;
        for (std::uint32_t t : ts) {
            geteilt = geteilt || in_zone(t);
            alle_drin = alle_drin && in_zone(t);
        }
        if (!geteilt) continue;
        const V3& pa = punkte[a];
        const V3& pb = punkte[b];
        const bool glatt = alle_drin && ts.size() == 2 && cos_knick < vektor::punkt(flaeche[ts[0]], flaeche[ts[1]]);
        const V3 m = {(pa[0] + pb[0]) / 2.0f, (pa[1] + pb[1]) / 2.0f, (pa[2] + pb[2]) / 2.0f};
        V3 q = m;
        const V3 *na = normale(a), *nb = normale(b);
        if (glatt && na && nb) {
            // The midpoint of the cubic whose end tangents are perpendicular
            // to the two normals.
            const V3 biegung = vektor::plus(vektor::mal(*na, vektor::punkt(*na, vektor::minus(pb, pa))),
                                            vektor::mal(*nb, vektor::punkt(*nb, vektor::minus(pa, pb))));
            q = vektor::minus(m, vektor::durch(biegung, 8.0f));
        } else if (glatt) {
            // Butterfly: the two opposite points and the four wings beyond.
            const auto o0 = gegenueber(dp[ts[0]], a, b), o1 = gegenueber(dp[ts[1]], a, b);
            if (o0 && o1) {
                const auto fluegel = [&](std::uint32_t t, std::uint32_t x, std::uint32_t o) {
                    const auto nachbar = kanten.zwischen(x, o);
                    if (nachbar.size() != 2) return m;
                    const std::uint32_t andere = nachbar[0] != t ? nachbar[0] : nachbar[1];
                    const auto w = gegenueber(dp[andere], x, o);
                    return w ? punkte[*w] : m;
                };
                const V3 w1 = fluegel(ts[0], a, *o0), w2 = fluegel(ts[0], b, *o0);
                const V3 w3 = fluegel(ts[1], a, *o1), w4 = fluegel(ts[1], b, *o1);
                const V3& q0 = punkte[*o0];
                const V3& q1 = punkte[*o1];
                for (int i = 0; i < 3; ++i) {
                    q[i] = m[i] + (q0[i] + q1[i]) / 8.0f - (w1[i] + w2[i] + w3[i] + w4[i]) / 16.0f;
                }
            }
        }
        // A bulge beyond a sixth of the edge is cut back to a sixth.
        const V3 versatz = vektor::minus(q, m);
        const float l = vektor::laenge(vektor::minus(pb, pa)) / 6.0f;
        const float d = vektor::laenge(versatz);
        if (d > l && d > 1e-9f) q = vektor::plus(m, vektor::mal(versatz, l / d));
        neuer_punkt[e] = static_cast<std::uint32_t>(punkte.size() + neue_punkte.size());
        neue_punkte.push_back(q);
    }

    // The old points and corners stay where they are: the lists move on
    // and grow at their ends.
    const std::size_t alte_ecken = netz.ecken.size();
    neu.punkte = std::move(netz.punkte);
    neu.punkte.insert(neu.punkte.end(), neue_punkte.begin(), neue_punkte.end());
    neu.ecken = std::move(netz.ecken);
    // At most one new corner per split triangle side.
    std::size_t seiten = 0;
    for (const std::uint32_t e : kanten.von) seiten += neuer_punkt[e] != kKeiner ? 1 : 0;
    aus.eltern.reserve(alte_ecken + seiten);
    for (std::uint32_t i = 0; i < alte_ecken; ++i) aus.eltern.push_back({i, i});
    std::unordered_map<std::uint64_t, std::uint32_t> ecke_zwischen;
    neu.dreiecke.reserve(n_dreiecke * 2);
    for (std::size_t t = 0; t < n_dreiecke; ++t) {
        const auto& d = netz.dreiecke[t];
        const auto& c = d.ecken;
        std::array<std::uint32_t, 3> m{kKeiner, kKeiner, kKeiner};
        int geteilt = 0;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t p = neuer_punkt[kanten.von[3 * t + k]];
            if (p == kKeiner) continue;
            ++geteilt;
            const std::uint32_t x = c[k], y = c[(k + 1) % 3];
            const auto [it, frisch] = ecke_zwischen.try_emplace(paar(x, y), static_cast<std::uint32_t>(neu.ecken.size()));
            if (frisch) {
                const Ecke ex = neu.ecken[x];
                const Ecke ey = neu.ecken[y];
                const auto uv = uv_mitte(ex.punkt, ey.punkt, {ex.u, ex.v}, {ey.u, ey.v});
                neu.ecken.push_back({p, uv[0], uv[1]});
                aus.eltern.push_back({x, y});
            }
            m[k] = it->second;
        }
        const auto dazu = [&](std::uint32_t a, std::uint32_t b, std::uint32_t e) {
            neu.dreiecke.push_back({{a, b, e}, d.material});
        };
        if (geteilt == 0) {
            neu.dreiecke.push_back(d);
        } else if (geteilt == 3) {
            dazu(c[0], m[0], m[2]);
            dazu(m[0], c[1], m[1]);
            dazu(m[2], m[1], c[2]);
            dazu(m[0], m[1], m[2]);
        } else if (geteilt == 1) {
            const int k = m[0] != kKeiner ? 0 : m[1] != kKeiner ? 1 : 2;
            dazu(c[k], m[k], c[(k + 2) % 3]);
            dazu(m[k], c[(k + 1) % 3], c[(k + 2) % 3]);
        } else {
            // The corner between the two split edges is cut off; the quad left
            // is divided from the start of the unsplit edge.
            const int h = m[0] == kKeiner ? 0 : m[1] == kKeiner ? 1 : 2;
            const int n = (h + 1) % 3, v = (h + 2) % 3;
            dazu(c[h], c[n], m[n]);
            dazu(c[h], m[n], m[v]);
            dazu(m[v], m[n], c[v]);
        }
    }
    return aus;
}

}  // namespace brille
