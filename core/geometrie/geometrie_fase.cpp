// The bevel of static meshes: the analysis (weld points, flat patches, their
// outlines, sharp edges and corners) and the construction on it (insets,
// curved strips along the sharp edges, caps over the corners).
//
// Every table is a flat list sorted by its key and built by sorting on
// integer keys, so each build walks them in the same order; nothing is ever
// visited in a hash container's order.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/vektor.hpp"
#include "basis/zahl.hpp"
#include "geometrie/geometrie.hpp"

namespace geometrie {

namespace {

using staticmesh::Vektor;
using staticmesh::Vertex;
using vektor::durch;
using vektor::kreuz;
using vektor::laenge;
using vektor::mal;
using vektor::minus;
using vektor::plus;
using vektor::punkt;
using Eintrag = Fasenanalyse::Eintrag;

constexpr std::uint32_t kKeiner = Fasenanalyse::kKeiner;
// Weld keys in 1/2048 steps, the same grid as the degenerate-triangle test.
constexpr float kSchweissraster = 2048.0f;
constexpr float kFlaechenlos = 0.00048828125f;  // 2^-11
// One plane: normals within about 1.8 degrees and offsets within 0.002 units.
constexpr float kGleicheRichtung = 0.9995f;
constexpr float kGleicheEbene = 0.002f;
// Taboo boxes are widened a little so points on their faces stay for sure.
constexpr float kTabuRand = 0.0001f;
// More patches around one point than any real corner has; bounds the walk.
constexpr std::size_t kMaxRing = 64;
constexpr float kGrad = 0.017453292f;
constexpr float kWinzig = 1e-9f;
// An inset leaves a sharp corner at most 1 / 0.15 widths deep, and takes at
// most 0.45 of its shorter edge, so the insets from both ends never cross.
constexpr float kMinHalbsinus = 0.15f;
constexpr float kMaxAnteil = 0.45f;
constexpr std::size_t kMaxVertices = 65535;

using Schluessel = std::array<std::int32_t, 3>;

Schluessel schluessel(const Vektor& p) {
    return {zahl::gerundet<std::int32_t>(p[0] * kSchweissraster), zahl::gerundet<std::int32_t>(p[1] * kSchweissraster),
            zahl::gerundet<std::int32_t>(p[2] * kSchweissraster)};
}

bool endlich(const Vektor& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Weld ids in order of first appearance: sorting by key (ties by index)
// puts every group's first vertex at its front.
void schweissen(const std::vector<Vertex>& vertices, Fasenanalyse& a) {
    const auto n = static_cast<std::uint32_t>(vertices.size());
    std::vector<Schluessel> k(n);
    for (std::uint32_t i = 0; i < n; ++i) k[i] = schluessel(vertices[i].position);
    std::vector<std::uint32_t> folge(n);
    std::iota(folge.begin(), folge.end(), 0u);
    std::sort(folge.begin(), folge.end(),
              [&](std::uint32_t x, std::uint32_t y) { return std::tie(k[x], x) < std::tie(k[y], y); });
    std::vector<std::uint32_t> erster(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t x = folge[i];
        erster[x] = i > 0 && k[folge[i - 1]] == k[x] ? erster[folge[i - 1]] : x;
    }
    a.schweiss_id.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (erster[i] == i) {
            a.schweiss_id[i] = static_cast<std::uint32_t>(a.punkte.size());
            a.punkte.push_back(vertices[i].position);
        } else {
            a.schweiss_id[i] = a.schweiss_id[erster[i]];
        }
    }
}

struct Ebene {
    Vektor n;
    float d;
};

// The face normal (P2 - P0) x (P1 - P0), unit length; a triangle without
// area gets +z.
Ebene ebene(const Vektor& p0, const Vektor& p1, const Vektor& p2) {
    Vektor n = kreuz(minus(p2, p0), minus(p1, p0));
    const float l = laenge(n);
    n = l > kWinzig ? durch(n, l) : Vektor{0, 0, 1};
    return {n, punkt(n, p0)};
}

// Patches by union and find. The edges are visited in order of first
// appearance (triangle by triangle, corner by corner), which fixes each
// patch's representative and so the patch order and normals.
void flaechen_bilden(const std::vector<std::uint16_t>& indizes, const std::vector<Ebene>& ebenen, Fasenanalyse& a) {
    const auto dreiecke = static_cast<std::uint32_t>(ebenen.size());
    struct Nutzung {
        std::uint32_t lo, hi, folge;  // folge: 3 * triangle + corner
    };
    std::vector<Nutzung> nutzungen;
    nutzungen.reserve(indizes.size());
    for (std::uint32_t f = 0; f < 3 * dreiecke; ++f) {
        const std::uint32_t x = a.schweiss_id[indizes[f]];
        const std::uint32_t y = a.schweiss_id[indizes[f % 3 == 2 ? f - 2 : f + 1]];
        if (x != y) nutzungen.push_back({std::min(x, y), std::max(x, y), f});
    }
    std::sort(nutzungen.begin(), nutzungen.end(), [](const Nutzung& x, const Nutzung& y) {
        return std::tie(x.lo, x.hi, x.folge) < std::tie(y.lo, y.hi, y.folge);
    });
    std::vector<std::uint32_t> anfaenge;
    for (std::size_t i = 0; i < nutzungen.size(); ++i) {
        if (i == 0 || nutzungen[i].lo != nutzungen[i - 1].lo || nutzungen[i].hi != nutzungen[i - 1].hi) {
            anfaenge.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::vector<std::uint32_t> kanten(anfaenge.size());
    std::iota(kanten.begin(), kanten.end(), 0u);
    std::sort(kanten.begin(), kanten.end(), [&](std::uint32_t x, std::uint32_t y) {
        return nutzungen[anfaenge[x]].folge < nutzungen[anfaenge[y]].folge;
    });
    anfaenge.push_back(static_cast<std::uint32_t>(nutzungen.size()));

    std::vector<std::uint32_t> eltern(dreiecke);
    std::iota(eltern.begin(), eltern.end(), 0u);
    const auto wurzel = [&eltern](std::uint32_t x) {
        while (eltern[x] != x) {
            eltern[x] = eltern[eltern[x]];
            x = eltern[x];
        }
        return x;
    };
    for (const std::uint32_t k : kanten) {
        for (std::uint32_t i = anfaenge[k]; i < anfaenge[k + 1]; ++i) {
            for (std::uint32_t j = i + 1; j < anfaenge[k + 1]; ++j) {
                const Ebene& s = ebenen[nutzungen[i].folge / 3];
                const Ebene& t = ebenen[nutzungen[j].folge / 3];
                if (!(punkt(s.n, t.n) > kGleicheRichtung && std::fabs(s.d - t.d) < kGleicheEbene)) continue;
                const std::uint32_t ws = wurzel(nutzungen[i].folge / 3);
                const std::uint32_t wt = wurzel(nutzungen[j].folge / 3);
                if (ws != wt) eltern[ws] = wt;
            }
        }
    }
    std::vector<std::uint32_t> nummer(dreiecke, kKeiner);
    for (std::uint32_t t = 0; t < dreiecke; ++t) {
        if (wurzel(t) != t) continue;
        nummer[t] = static_cast<std::uint32_t>(a.flaechen.size());
        a.flaechen.push_back({{}, ebenen[t].n});
    }
    for (std::uint32_t t = 0; t < dreiecke; ++t) a.flaechen[nummer[wurzel(t)]].dreiecke.push_back(t);
}

// Range starts of a list sorted by group, from each entry's group.
std::vector<std::uint32_t> anfaenge_nach(const std::vector<std::uint32_t>& gruppe, std::size_t gruppen) {
    std::vector<std::uint32_t> start(gruppen + 1, 0);
    for (const auto g : gruppe) ++start[g + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    return start;
}

// Per patch: the vertex map (the last corner seen at a weld point wins) and
// the outline from the counters of directed edges: interior edges cancel,
// and of several positive successors of one point the largest wins.
void karten_und_umrisse(const std::vector<std::uint16_t>& indizes, Fasenanalyse& a) {
    struct Ecke {
        std::uint32_t flaeche, punkt, folge, vertex;
    };
    struct Zug {
        std::uint32_t flaeche, von, nach;
        std::int32_t zahl;
    };
    std::vector<Ecke> ecken;
    std::vector<Zug> zuege;
    ecken.reserve(indizes.size());
    zuege.reserve(2 * indizes.size());
    for (std::uint32_t f = 0; f < a.flaechen.size(); ++f) {
        for (const std::uint32_t t : a.flaechen[f].dreiecke) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint16_t v = indizes[3 * t + k];
                const std::uint32_t von = a.schweiss_id[v];
                const std::uint32_t nach = a.schweiss_id[indizes[3 * t + (k + 1) % 3]];
                ecken.push_back({f, von, 3 * t + k, v});
                if (von == nach) continue;
                zuege.push_back({f, von, nach, 1});
                zuege.push_back({f, nach, von, -1});
            }
        }
    }
    std::sort(ecken.begin(), ecken.end(), [](const Ecke& x, const Ecke& y) {
        return std::tie(x.flaeche, x.punkt, x.folge) < std::tie(y.flaeche, y.punkt, y.folge);
    });
    std::vector<std::uint32_t> gruppe;
    for (std::size_t i = 0; i < ecken.size(); ++i) {
        const bool letzte =
            i + 1 == ecken.size() || ecken[i + 1].flaeche != ecken[i].flaeche || ecken[i + 1].punkt != ecken[i].punkt;
        if (!letzte) continue;
        a.karten.push_back({ecken[i].punkt, ecken[i].vertex});
        gruppe.push_back(ecken[i].flaeche);
    }
    a.karte_start = anfaenge_nach(gruppe, a.flaechen.size());

    std::sort(zuege.begin(), zuege.end(), [](const Zug& x, const Zug& y) {
        return std::tie(x.flaeche, x.von, x.nach) < std::tie(y.flaeche, y.von, y.nach);
    });
    gruppe.clear();
    for (std::size_t i = 0; i < zuege.size();) {
        const Zug& z = zuege[i];
        std::int32_t summe = 0;
        for (; i < zuege.size() && zuege[i].flaeche == z.flaeche && zuege[i].von == z.von && zuege[i].nach == z.nach;
             ++i) {
            summe += zuege[i].zahl;
        }
        if (summe <= 0) continue;
        if (!gruppe.empty() && gruppe.back() == z.flaeche && a.umrisse.back().punkt == z.von) {
            a.umrisse.back().wert = z.nach;
        } else {
            a.umrisse.push_back({z.von, z.nach});
            gruppe.push_back(z.flaeche);
        }
    }
    a.umriss_start = anfaenge_nach(gruppe, a.flaechen.size());

    // The inverse outline: successor -> smallest weld id, per patch.
    gruppe.clear();
    for (std::uint32_t f = 0; f < a.flaechen.size(); ++f) {
        std::vector<Eintrag> rueck;
        for (std::uint32_t i = a.umriss_start[f]; i < a.umriss_start[f + 1]; ++i) {
            rueck.push_back({a.umrisse[i].wert, a.umrisse[i].punkt});
        }
        std::sort(rueck.begin(), rueck.end(), [](const Eintrag& x, const Eintrag& y) {
            return std::tie(x.punkt, x.wert) < std::tie(y.punkt, y.wert);
        });
        for (std::size_t i = 0; i < rueck.size(); ++i) {
            if (i > 0 && rueck[i].punkt == rueck[i - 1].punkt) continue;
            a.rueck.push_back(rueck[i]);
            gruppe.push_back(f);
        }
    }
    a.rueck_start = anfaenge_nach(gruppe, a.flaechen.size());
}

// The outline edges with their patches, then the edges per point.
void kanten_tabellen(Fasenanalyse& a, float knickgrenze) {
    struct Nutzung {
        std::uint32_t lo, hi, flaeche;
    };
    std::vector<Nutzung> nutzungen;
    nutzungen.reserve(a.umrisse.size());
    for (std::uint32_t f = 0; f < a.flaechen.size(); ++f) {
        for (std::uint32_t i = a.umriss_start[f]; i < a.umriss_start[f + 1]; ++i) {
            const auto [p, s] = a.umrisse[i];
            nutzungen.push_back({std::min(p, s), std::max(p, s), f});
        }
    }
    std::sort(nutzungen.begin(), nutzungen.end(), [](const Nutzung& x, const Nutzung& y) {
        return std::tie(x.lo, x.hi, x.flaeche) < std::tie(y.lo, y.hi, y.flaeche);
    });
    for (std::size_t i = 0; i < nutzungen.size(); ++i) {
        const Nutzung& n = nutzungen[i];
        if (i > 0 && nutzungen[i - 1].lo == n.lo && nutzungen[i - 1].hi == n.hi) {
            auto& k = a.kanten.back();
            if (nutzungen[i - 1].flaeche == n.flaeche) continue;
            if (k.anzahl < 2) k.flaeche[k.anzahl] = n.flaeche;
            ++k.anzahl;
        } else {
            a.kanten.push_back({n.lo, n.hi, 1, {n.flaeche, 0}});
        }
    }
    for (auto& k : a.kanten) {
        k.scharf =
            k.anzahl == 2 && punkt(a.flaechen[k.flaeche[0]].normale, a.flaechen[k.flaeche[1]].normale) < knickgrenze;
    }

    a.punkt_start.assign(a.punkte.size() + 1, 0);
    for (const auto& k : a.kanten) {
        ++a.punkt_start[k.a + 1];
        ++a.punkt_start[k.b + 1];
    }
    std::partial_sum(a.punkt_start.begin(), a.punkt_start.end(), a.punkt_start.begin());
    a.punkt_kanten.resize(a.punkt_start.back());
    std::vector<std::uint32_t> frei(a.punkt_start.begin(), a.punkt_start.end() - 1);
    for (std::uint32_t i = 0; i < a.kanten.size(); ++i) {
        a.punkt_kanten[frei[a.kanten[i].a]++] = i;
        a.punkt_kanten[frei[a.kanten[i].b]++] = i;
    }
}

bool im_tabu(const Vektor& p, std::span<const Kasten> tabu) {
    return std::any_of(tabu.begin(), tabu.end(), [&p](const Kasten& k) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (!(k.min[i] - kTabuRand <= p[i] && p[i] <= k.max[i] + kTabuRand)) return false;
        }
        return true;
    });
}

// The patches around P in the outlines' winding, or none when P is to stay.
std::optional<std::vector<std::uint32_t>> ring_um(const Fasenanalyse& a, std::uint32_t p) {
    const std::uint32_t kanten = a.punkt_start[p + 1] - a.punkt_start[p];
    if (kanten == 0) return std::nullopt;
    for (std::uint32_t i = a.punkt_start[p]; i < a.punkt_start[p + 1]; ++i) {
        if (!a.kanten[a.punkt_kanten[i]].scharf) return std::nullopt;
    }
    const std::uint32_t start = a.startflaeche(p);
    if (start == kKeiner) return std::nullopt;
    std::vector<std::uint32_t> ring;
    for (std::uint32_t f = start;;) {
        if (ring.size() == kMaxRing) return std::nullopt;
        const std::uint32_t s = a.nachfolger(f, p);
        if (s == kKeiner) return std::nullopt;
        const std::uint32_t k = a.kante(p, s);
        if (k == kKeiner || a.kanten[k].anzahl != 2) return std::nullopt;
        ring.push_back(f);
        f = a.kanten[k].flaeche[0] == f ? a.kanten[k].flaeche[1] : a.kanten[k].flaeche[0];
        if (f == start) break;
    }
    if (ring.size() < 3 || ring.size() != kanten) return std::nullopt;
    return ring;
}

// The index of `punkt` in one sorted range of entries, or none.
std::uint32_t suche(const std::vector<Eintrag>& liste, std::uint32_t von, std::uint32_t bis, std::uint32_t punkt) {
    const auto anfang = liste.begin() + von;
    const auto ende = liste.begin() + bis;
    const auto it =
        std::lower_bound(anfang, ende, punkt, [](const Eintrag& e, std::uint32_t p) { return e.punkt < p; });
    return it != ende && it->punkt == punkt ? static_cast<std::uint32_t>(it - liste.begin()) : kKeiner;
}

// A cap mended where its fan folds: the centre's new place and the
// triangles, their corners outline positions or kMitte for the centre.
struct Entfaltet {
    static constexpr std::uint32_t kMitte = 0xFFFFFFFF;
    Vektor mitte;
    std::vector<std::array<std::uint32_t, 3>> dreiecke;
};

using Punkt2 = std::array<float, 2>;

// Twice the signed area of (a, b, c): above zero when c lies left of a -> b.
float links(const Punkt2& a, const Punkt2& b, const Punkt2& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// A point from which every edge of the polygon (positions into q, in
// order) is seen from its left, so a fan from it folds nowhere: the mean of
// the corners of the region left of all edges, cut from the square of half
// side `weite`; none when that region is empty or the mean lies on an edge.
std::optional<Punkt2> kernpunkt(const std::vector<Punkt2>& q, const std::vector<std::uint32_t>& ecken, float weite) {
    std::vector<Punkt2> kern = {{-weite, -weite}, {weite, -weite}, {weite, weite}, {-weite, weite}};
    std::vector<Punkt2> rest;
    const std::size_t n = ecken.size();
    for (std::size_t k = 0; k < n && !kern.empty(); ++k) {
        const Punkt2& a = q[ecken[k]];
        const Punkt2& b = q[ecken[(k + 1) % n]];
        rest.clear();
        for (std::size_t i = 0; i < kern.size(); ++i) {
            const Punkt2& p = kern[i];
            const Punkt2& r = kern[(i + 1) % kern.size()];
            const float sp = links(a, b, p);
            const float sr = links(a, b, r);
            if (sp >= 0) rest.push_back(p);
            if ((sp > 0 && sr < 0) || (sp < 0 && sr > 0)) {
                const float t = sp / (sp - sr);
                rest.push_back({p[0] + (r[0] - p[0]) * t, p[1] + (r[1] - p[1]) * t});
            }
        }
        std::swap(kern, rest);
    }
    if (kern.empty()) return std::nullopt;
    Punkt2 c{0, 0};
    for (const Punkt2& p : kern) c = {c[0] + p[0], c[1] + p[1]};
    c = {c[0] / static_cast<float>(kern.size()), c[1] / static_cast<float>(kern.size())};
    for (std::size_t k = 0; k < n; ++k) {
        if (!(links(q[ecken[k]], q[ecken[(k + 1) % n]], c) > 0)) return std::nullopt;
    }
    return c;
}

// The corner of `ecken` at position i is an ear: convex, and no other
// corner lies in or on its triangle.
bool ist_ohr(const std::vector<Punkt2>& q, const std::vector<std::uint32_t>& ecken, std::size_t i) {
    const std::size_t n = ecken.size();
    const Punkt2& a = q[ecken[(i + n - 1) % n]];
    const Punkt2& b = q[ecken[i]];
    const Punkt2& c = q[ecken[(i + 1) % n]];
    if (!(links(a, b, c) > 0)) return false;
    for (std::size_t j = 0; j < n; ++j) {
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        const Punkt2& p = q[ecken[j]];
        if (links(a, b, p) >= 0 && links(b, c, p) >= 0 && links(c, a, p) >= 0) return false;
    }
    return true;
}

// A cap is a fan from its outline's mean. At the acute end of a thin wedge
// an inset cut to 0.45 of a short edge lies far out on its face; the
// outline runs out to it and back in a narrow spike, no point sees every
// outline edge from inside, and some fan triangles face into the solid
// (small horns). Such a cap is triangulated instead, in the plane across
// its area vector: the sharpest ear (the spike's tip) is cut off until the
// rest has a point that sees all its edges, and the centre moves to that
// point, at the mean's height, for the fan over the rest. Ears and fan make
// one triangle per outline vertex, as the fan does, and the centre keeps its
// vertex. None for a cap whose fan folds nowhere (it stays as it is), whose
// fan drops a triangle without area (the count would change), or whose
// outline cannot be cut so (it crosses itself in the plane).
std::optional<Entfaltet> entfalten(const std::vector<Vertex>& v, const std::vector<std::uint32_t>& umriss,
                                   const Vertex& mitte) {
    const std::size_t n = umriss.size();
    const auto ort = [&](std::size_t k) { return minus(v[umriss[k % n]].position, mitte.position); };
    Vektor flaeche{0, 0, 0};
    for (std::size_t k = 0; k < n; ++k) flaeche = plus(flaeche, kreuz(ort(k), ort(k + 1)));
    bool gefaltet = false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::array<Vertex, 3> ecken = {mitte, v[umriss[k]], v[umriss[(k + 1) % n]]};
        if (flaechenlos({0, 1, 2}, ecken)) return std::nullopt;
        gefaltet = gefaltet || punkt(kreuz(ort(k), ort(k + 1)), flaeche) < 0;
    }
    const float groesse = laenge(flaeche);
    if (!gefaltet || !(groesse > kWinzig)) return std::nullopt;

    // A plane basis (u, w) with u x w along the area vector, so a triangle
    // turning left in the plane faces with the cap.
    const Vektor nz = durch(flaeche, groesse);
    const float ax = std::fabs(nz[0]), ay = std::fabs(nz[1]), az = std::fabs(nz[2]);
    const Vektor achse = ax <= ay && ax <= az ? Vektor{1, 0, 0} : (ay <= az ? Vektor{0, 1, 0} : Vektor{0, 0, 1});
    Vektor u = kreuz(nz, achse);
    u = durch(u, laenge(u));
    const Vektor w = kreuz(nz, u);
    std::vector<Punkt2> q(n);
    float weite = 0;
    for (std::size_t k = 0; k < n; ++k) {
        q[k] = {punkt(ort(k), u), punkt(ort(k), w)};
        weite = std::max({weite, std::fabs(q[k][0]), std::fabs(q[k][1])});
    }

    Entfaltet aus;
    std::vector<std::uint32_t> ecken(n);
    std::iota(ecken.begin(), ecken.end(), 0u);
    std::optional<Punkt2> kern = kernpunkt(q, ecken, 2 * weite);
    while (!kern) {
        // The sharpest ear: the largest cosine at its tip, the first on a tie.
        std::size_t ohr = ecken.size();
        float schaerfe = 0;
        for (std::size_t i = 0; i < ecken.size(); ++i) {
            if (!ist_ohr(q, ecken, i)) continue;
            const Punkt2& a = q[ecken[(i + ecken.size() - 1) % ecken.size()]];
            const Punkt2& b = q[ecken[i]];
            const Punkt2& c = q[ecken[(i + 1) % ecken.size()]];
            const Punkt2 zu_a{a[0] - b[0], a[1] - b[1]};
            const Punkt2 zu_c{c[0] - b[0], c[1] - b[1]};
            const float cosinus =
                (zu_a[0] * zu_c[0] + zu_a[1] * zu_c[1]) /
                (std::sqrt(zu_a[0] * zu_a[0] + zu_a[1] * zu_a[1]) * std::sqrt(zu_c[0] * zu_c[0] + zu_c[1] * zu_c[1]));
            if (ohr == ecken.size() || cosinus > schaerfe) {
                ohr = i;
                schaerfe = cosinus;
            }
        }
        // A triangle that is left always has a kernel; no ear means the
        // outline crosses itself in the plane.
        if (ohr == ecken.size()) return std::nullopt;
        aus.dreiecke.push_back(
            {ecken[(ohr + ecken.size() - 1) % ecken.size()], ecken[ohr], ecken[(ohr + 1) % ecken.size()]});
        ecken.erase(ecken.begin() + static_cast<std::ptrdiff_t>(ohr));
        kern = kernpunkt(q, ecken, 2 * weite);
    }
    Vertex neue_mitte = mitte;
    neue_mitte.position = plus(mitte.position, plus(mal(u, (*kern)[0]), mal(w, (*kern)[1])));
    for (std::size_t k = 0; k < ecken.size(); ++k) {
        aus.dreiecke.push_back({Entfaltet::kMitte, ecken[k], ecken[(k + 1) % ecken.size()]});
    }
    const auto ecke = [&](std::uint32_t k) -> const Vertex& {
        return k == Entfaltet::kMitte ? neue_mitte : v[umriss[k]];
    };
    for (const auto& d : aus.dreiecke) {
        if (flaechenlos({0, 1, 2}, std::array<Vertex, 3>{ecke(d[0]), ecke(d[1]), ecke(d[2])})) return std::nullopt;
    }
    aus.mitte = neue_mitte.position;
    return aus;
}

// The construction on an analysis, into a working copy of the vertex list.
// Vertex numbers are 32 bits wide here: the count may pass 65535 before the
// topology update refuses it.
struct Bau {
    const Fasenanalyse& a;
    std::vector<Vertex> v;
    std::uint32_t segmente;
    std::vector<std::uint32_t> inset;     // per entry of a.karten
    std::vector<std::uint32_t> streifen;  // per entry of a.karten: the strips' copy
    std::map<std::array<std::uint32_t, 3>, std::vector<std::uint32_t>> kurven;
    std::vector<std::uint32_t> neu;  // new triangles

    std::uint32_t anhaengen(const Vertex& x) {
        v.push_back(x);
        return static_cast<std::uint32_t>(v.size() - 1);
    }

    void insets(float breite);
    std::uint32_t streifenvertex(std::uint32_t f, std::uint32_t p);
    std::optional<std::vector<std::uint32_t>> querschnitt(std::uint32_t fa, std::uint32_t fb, std::uint32_t p);
    std::uint32_t streifen_bauen();
    std::uint32_t kappen_bauen();

    // Appends the triangle unless two corners lie closer than 2^-11.
    void dreieck(std::uint32_t i, std::uint32_t j, std::uint32_t k) {
        const std::array<Vertex, 3> ecken = {v[i], v[j], v[k]};
        if (!flaechenlos({0, 1, 2}, ecken)) neu.insert(neu.end(), {i, j, k});
    }
};

// Every corner of every patch moves inwards along its bisector, by the
// width measured across both edges; its UV moves with it.
void Bau::insets(float breite) {
    inset.assign(a.karten.size(), kKeiner);
    for (std::uint32_t f = 0; f < a.flaechen.size(); ++f) {
        for (std::uint32_t j = a.karte_start[f]; j < a.karte_start[f + 1]; ++j) {
            const std::uint32_t pid = a.karten[j].punkt;
            if (a.gehalten[pid]) continue;
            const std::uint32_t sid = a.nachfolger(f, pid);
            const std::uint32_t rid = a.vorgaenger(f, pid);
            if (sid == kKeiner || rid == kKeiner) continue;
            const Vektor& p = a.punkte[pid];
            const Vektor zu_r = minus(a.punkte[rid], p);
            const Vektor zu_s = minus(a.punkte[sid], p);
            const float lr = laenge(zu_r);
            const float ls = laenge(zu_s);
            if (!(lr > kWinzig && ls > kWinzig)) continue;
            const Vektor dr = durch(zu_r, lr);
            const Vektor ds = durch(zu_s, ls);
            Vektor b = plus(dr, ds);
            const float lb = laenge(b);
            if (!(lb > kWinzig)) continue;  // a straight outline: nothing to cut
            b = durch(b, lb);
            const float halbsinus = std::max(laenge(kreuz(ds, b)), kMinHalbsinus);
            Vektor o = durch(mal(b, breite), halbsinus);
            const float grenze = kMaxAnteil * std::min(lr, ls);
            const float lo = laenge(o);
            if (lo > grenze) o = mal(lo > kWinzig ? durch(o, lo) : b, grenze);

            Vertex x = v[a.karten[j].wert];
            x.position = plus(p, o);
            const std::uint32_t jr = a.karte_index(f, rid);
            const std::uint32_t js = a.karte_index(f, sid);
            if (jr != kKeiner && js != kKeiner) {
                const Vertex& vr = v[a.karten[jr].wert];
                const Vertex& vs = v[a.karten[js].wert];
                const float kr = punkt(dr, o) / std::max(lr, 1e-6f);
                const float ks = punkt(ds, o) / std::max(ls, 1e-6f);
                const float u = x.u;
                const float w = x.v;
                x.u = u + kr * (vr.u - u) + ks * (vs.u - u);
                x.v = w + kr * (vr.v - w) + ks * (vs.v - w);
            }
            inset[j] = anhaengen(x);
        }
    }
}

// The strips' and caps' own copy of a patch's vertex at a point (its inset
// where it has one), so the patch keeps its flat normals.
std::uint32_t Bau::streifenvertex(std::uint32_t f, std::uint32_t p) {
    const std::uint32_t j = a.karte_index(f, p);
    if (j == kKeiner) return kKeiner;
    if (streifen[j] == kKeiner) {
        const Vertex quelle = v[inset[j] != kKeiner ? inset[j] : a.karten[j].wert];
        streifen[j] = anhaengen(quelle);
    }
    return streifen[j];
}

// The curve from patch fa's side to fb's side at point p: a quadratic
// Bezier through the unbevelled corner, shared by both strips and the cap.
std::optional<std::vector<std::uint32_t>> Bau::querschnitt(std::uint32_t fa, std::uint32_t fb, std::uint32_t p) {
    if (const auto it = kurven.find({fa, fb, p}); it != kurven.end()) return it->second;
    if (const auto it = kurven.find({fb, fa, p}); it != kurven.end()) {
        return std::vector<std::uint32_t>(it->second.rbegin(), it->second.rend());
    }
    const std::uint32_t va = streifenvertex(fa, p);
    const std::uint32_t vb = streifenvertex(fb, p);
    if (va == kKeiner || vb == kKeiner) return std::nullopt;
    const Vertex anfang = v[va];
    const Vertex ende = v[vb];
    if (va == vb || laenge(minus(ende.position, anfang.position)) < kFlaechenlos) {
        return std::vector<std::uint32_t>{va};
    }
    const Vektor& c = a.punkte[p];
    std::vector<std::uint32_t> liste{va};
    for (std::uint32_t j = 1; j < segmente; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(segmente);
        const float s = 1.0f - t;
        Vertex x = anfang;
        x.position = plus(plus(mal(anfang.position, s * s), mal(c, 2.0f * t * s)), mal(ende.position, t * t));
        x.u = s * anfang.u + t * ende.u;
        x.v = s * anfang.v + t * ende.v;
        liste.push_back(anhaengen(x));
    }
    liste.push_back(vb);
    kurven.emplace(std::array{fa, fb, p}, liste);
    return liste;
}

// One strip per sharp edge, between its cross-sections at both ends, wound
// like the first patch.
std::uint32_t Bau::streifen_bauen() {
    std::uint32_t zahl = 0;
    for (const auto& k : a.kanten) {
        if (!k.scharf) continue;
        const std::uint32_t fa = k.flaeche[0];
        const std::uint32_t fb = k.flaeche[1];
        const bool vorwaerts = a.nachfolger(fa, k.a) == k.b;
        const auto ls = querschnitt(fa, fb, vorwaerts ? k.a : k.b);
        const auto le = querschnitt(fa, fb, vorwaerts ? k.b : k.a);
        if (!ls || !le) continue;
        const std::size_t ns = ls->size();
        const std::size_t ne = le->size();
        for (std::size_t i = 1; i < std::max(ns, ne); ++i) {
            const std::uint32_t s0 = (*ls)[std::min(i - 1, ns - 1)];
            const std::uint32_t s1 = (*ls)[std::min(i, ns - 1)];
            const std::uint32_t e0 = (*le)[std::min(i - 1, ne - 1)];
            const std::uint32_t e1 = (*le)[std::min(i, ne - 1)];
            dreieck(e0, s0, s1);
            dreieck(e0, s1, e1);
        }
        ++zahl;
    }
    return zahl;
}

// One fan per corner over the cross-sections between its ring's patches.
std::uint32_t Bau::kappen_bauen() {
    std::uint32_t zahl = 0;
    for (const auto& ecke : a.ecken) {
        const auto& ring = ecke.ring;
        std::vector<std::uint32_t> umriss;
        bool ganz = true;
        for (std::size_t k = ring.size(); k >= 1 && ganz; --k) {
            const auto teil = querschnitt(ring[k - 1], ring[k % ring.size()], ecke.punkt);
            ganz = teil.has_value();
            if (ganz) umriss.insert(umriss.end(), teil->rbegin(), teil->rend() - 1);
        }
        if (!ganz || umriss.size() < 3) continue;
        Vektor summe{0, 0, 0};
        float su = 0;
        float sv = 0;
        for (const auto i : umriss) {
            summe = plus(summe, v[i].position);
            su += v[i].u;
            sv += v[i].v;
        }
        const auto n = static_cast<float>(umriss.size());
        Vertex mitte = v[umriss[0]];
        mitte.position = durch(summe, n);
        mitte.u = su / n;
        mitte.v = sv / n;
        const auto entfaltet = entfalten(v, umriss, mitte);
        if (entfaltet) mitte.position = entfaltet->mitte;
        const std::uint32_t m = anhaengen(mitte);
        if (entfaltet) {
            const auto ecke = [&](std::uint32_t k) { return k == Entfaltet::kMitte ? m : umriss[k]; };
            for (const auto& d : entfaltet->dreiecke) dreieck(ecke(d[0]), ecke(d[1]), ecke(d[2]));
        } else {
            for (std::size_t k = 0; k < umriss.size(); ++k) dreieck(m, umriss[k], umriss[(k + 1) % umriss.size()]);
        }
        ++zahl;
    }
    return zahl;
}

}  // namespace

std::uint32_t Fasenanalyse::karte_index(std::uint32_t flaeche, std::uint32_t punkt) const {
    return suche(karten, karte_start[flaeche], karte_start[flaeche + 1], punkt);
}

std::uint32_t Fasenanalyse::nachfolger(std::uint32_t flaeche, std::uint32_t punkt) const {
    const std::uint32_t i = suche(umrisse, umriss_start[flaeche], umriss_start[flaeche + 1], punkt);
    return i == kKeiner ? kKeiner : umrisse[i].wert;
}

std::uint32_t Fasenanalyse::vorgaenger(std::uint32_t flaeche, std::uint32_t punkt) const {
    const std::uint32_t i = suche(rueck, rueck_start[flaeche], rueck_start[flaeche + 1], punkt);
    return i == kKeiner ? kKeiner : rueck[i].wert;
}

// The point's edge list is in key order, so its first edge with two patches
// is the first such edge of the whole table that touches the point.
std::uint32_t Fasenanalyse::startflaeche(std::uint32_t punkt) const {
    for (std::uint32_t i = punkt_start[punkt]; i < punkt_start[punkt + 1]; ++i) {
        const Kante& k = kanten[punkt_kanten[i]];
        if (k.anzahl == 2) return k.flaeche[0];
    }
    return kKeiner;
}

std::uint32_t Fasenanalyse::kante(std::uint32_t a, std::uint32_t b) const {
    const auto schluessel = std::pair{std::min(a, b), std::max(a, b)};
    const auto it = std::lower_bound(kanten.begin(), kanten.end(), schluessel, [](const Kante& k, const auto& s) {
        return std::pair{k.a, k.b} < s;
    });
    return it != kanten.end() && it->a == schluessel.first && it->b == schluessel.second
               ? static_cast<std::uint32_t>(it - kanten.begin())
               : kKeiner;
}

staticmesh::Ergebnis<Fasenanalyse> fase_analysieren(const staticmesh::StaticMesh& mesh, float knickwinkel,
                                                    std::span<const Kasten> tabu) {
    const auto& vertices = mesh.vertices;
    const auto& indizes = mesh.indizes;
    if (indizes.size() % 3 != 0) {
        return staticmesh::format_fehler("Indexzahl nicht durch 3 teilbar");
    }
    for (const auto i : indizes) {
        if (i >= vertices.size()) {
            return staticmesh::format_fehler(text::f("Index {} verweist hinter Vertexanzahl {}", i, vertices.size()));
        }
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!endlich(vertices[i].position)) {
            return staticmesh::format_fehler(text::f("Vertex {} liegt nicht im Endlichen", i));
        }
    }

    Fasenanalyse a;
    schweissen(vertices, a);
    std::vector<Ebene> ebenen(indizes.size() / 3);
    for (std::size_t t = 0; t < ebenen.size(); ++t) {
        ebenen[t] = ebene(vertices[indizes[3 * t]].position, vertices[indizes[3 * t + 1]].position,
                          vertices[indizes[3 * t + 2]].position);
    }
    flaechen_bilden(indizes, ebenen, a);
    karten_und_umrisse(indizes, a);
    kanten_tabellen(a, vektor::kosinus(knickwinkel * kGrad));

    a.gehalten.assign(a.punkte.size(), true);
    for (std::uint32_t p = 0; p < a.punkte.size(); ++p) {
        if (im_tabu(a.punkte[p], tabu)) continue;
        auto ring = ring_um(a, p);
        if (!ring) continue;
        a.gehalten[p] = false;
        a.ecken.push_back({p, std::move(*ring)});
    }
    return a;
}

staticmesh::Ergebnis<Fasenzahlen> fase_mit_tabu(staticmesh::StaticMesh& mesh, float breite, std::uint32_t segmente,
                                                float knickwinkel, std::span<const Kasten> tabu) {
    // Written so that NaN fails.
    if (!(breite >= 0.001f && breite <= 1.0f)) {
        return staticmesh::format_fehler(text::f("Fasenbreite {} ist unsinnig", breite));
    }
    if (segmente < 1 || segmente > 6) return staticmesh::format_fehler(text::f("{} Segmente sind unsinnig", segmente));
    VERSUCH(analyse, fase_analysieren(mesh, knickwinkel, tabu));

    Bau bau{analyse, mesh.vertices, segmente, {}, std::vector<std::uint32_t>(analyse.karten.size(), kKeiner), {}, {}};
    bau.insets(breite);
    // The patches take their inset vertices.
    std::vector<std::uint32_t> dreiecke(mesh.indizes.begin(), mesh.indizes.end());
    for (std::uint32_t f = 0; f < analyse.flaechen.size(); ++f) {
        for (const std::uint32_t t : analyse.flaechen[f].dreiecke) {
            for (std::uint32_t k = 3 * t; k < 3 * t + 3; ++k) {
                const std::uint32_t j = analyse.karte_index(f, analyse.schweiss_id[mesh.indizes[k]]);
                if (bau.inset[j] != kKeiner) dreiecke[k] = bau.inset[j];
            }
        }
    }
    Fasenzahlen zahlen;
    zahlen.flaechen = static_cast<std::uint32_t>(analyse.flaechen.size());
    zahlen.streifen = bau.streifen_bauen();
    zahlen.kappen = bau.kappen_bauen();
    zahlen.gehalten = static_cast<std::uint32_t>(std::count(analyse.gehalten.begin(), analyse.gehalten.end(), true));
    zahlen.vertices_vorher = static_cast<std::uint32_t>(mesh.vertices.size());
    zahlen.dreiecke_vorher = static_cast<std::uint32_t>(mesh.indizes.size() / 3);
    zahlen.vertices_nachher = static_cast<std::uint32_t>(bau.v.size());
    dreiecke.insert(dreiecke.end(), bau.neu.begin(), bau.neu.end());
    zahlen.dreiecke_nachher = static_cast<std::uint32_t>(dreiecke.size() / 3);

    // Past 65535 vertices the update refuses on the count alone, before it
    // reads an index; the 16-bit list is only made when every index fits.
    std::vector<std::uint16_t> indizes = mesh.indizes;
    if (bau.v.size() <= kMaxVertices) {
        indizes.resize(dreiecke.size());
        std::transform(dreiecke.begin(), dreiecke.end(), indizes.begin(),
                       [](std::uint32_t i) { return static_cast<std::uint16_t>(i); });
    }
    PRUEFE(mesh.setze_topologie_schonend(std::move(bau.v), std::move(indizes)));
    // The loft leaves normals to whoever comes after it. A lofted point the
    // bevel leaves in place (held: a bend too shallow to be an edge, or a
    // taboo box) keeps its vertex, so it gets its normal here with the new
    // vertices; recomputing is per vertex, so the new ones come out alike.
    std::vector<bool> benutzt(zahlen.vertices_vorher, false);
    for (const auto i : mesh.indizes) {
        if (i < zahlen.vertices_vorher) benutzt[i] = true;
    }
    std::vector<std::uint32_t> nummern;
    for (std::uint32_t i = 0; i < zahlen.vertices_vorher; ++i) {
        const Vertex& x = mesh.vertices[i];
        if (benutzt[i] && x.normale == staticmesh::kNullvektor && x.tangente == staticmesh::kNullvektor &&
            x.binormale == staticmesh::kNullvektor) {
            nummern.push_back(i);
        }
    }
    for (std::uint32_t i = zahlen.vertices_vorher; i < zahlen.vertices_nachher; ++i) nummern.push_back(i);
    mesh.normalen_neu_berechnen_nur(nummern);
    return zahlen;
}

}  // namespace geometrie
