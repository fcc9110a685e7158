// Steep weight steps: where the nearest-triangle transfer gives neighbouring
// skin places bindings that change faster than the suit's own binding does
// there, both ends are pulled towards each other over a few passes. The
// passes serve the rigid pieces' smoothing too, with limits of their own.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"

namespace dasam {

namespace {

// Length of the difference vector, used both for target-mesh edge lengths and for the distance
// between two places' first skin points.
float abstand(const vektor::V3& a, const vektor::V3& b) {
    return vektor::laenge(vektor::minus(a, b));
}

// The smaller of two steepnesses, where one that is not a number yields.
float kleinere(float a, float b) {
    // Only a NaN compares unequal to itself, so a NaN steepness gives way to the other one; when
    // both are NaN the result is NaN.
    if (a != a) return b;
    if (b != b) return a;
    return std::min(a, b);
}

// Per suit vertex: how fast its binding changes per unit of length along
// the target triangles' edges at it, as one value.
std::vector<float> steilheiten(const Verpflanzung& v) {
    // Each target-triangle edge adds its gradient, share difference divided by length, to the
    // lists of both corners, so an edge shared by two triangles is counted once per triangle;
    // corners without a usable edge keep steepness 0.
    const std::size_t n = v.ct_punkte.size();
    std::vector<Anteile> anteile(n);
    for (std::size_t i = 0; i < n; ++i) anteile[i] = anteile_von(v.ct_bindung[i]);
    std::vector<std::vector<float>> gefaelle(n);
    for (const auto& d : v.ziel_dreiecke) {
        for (int k = 0; k < 3; ++k) {
            const auto p = d.ecken[k], q = d.ecken[(k + 1) % 3];
            // Empty shares come from a binding whose weights sum to zero or less; such corners
            // contribute no gradient.
            if (anteile[p].empty() || anteile[q].empty()) continue;
            const float l = abstand(v.ct_punkte[p].position, v.ct_punkte[q].position);
            // Also keeps NaN lengths out, so the lists sort.
            if (!(l >= 0.001f)) continue;
            const float g = unterschied(anteile[p], anteile[q]) / l;
            gefaelle[p].push_back(g);
            gefaelle[q].push_back(g);
        }
    }
    // Switch STEIL set to "max" takes each vertex's largest gradient; any other value takes the
    // upper quartile of its sorted list.
    const bool groesste = schalter::text("STEIL") == "max";
    std::vector<float> steil(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        auto& l = gefaelle[i];
        if (l.empty()) continue;
        if (groesste) {
            steil[i] = std::max(0.0f, *std::ranges::max_element(l));
        } else {
            std::ranges::sort(l);
            // Index 3n/4 picks the upper quartile with integer division: n=4 gives index 3 (the
            // largest), n=3 gives index 2, n=1 gives index 0.
            steil[i] = l[3 * l.size() / 4];
        }
    }
    return steil;
}


}  // namespace

// Turns integer weights into fractions of their sum. Example: weights 300 and 100 become 0.75 and
// 0.25. A binding summing to zero or less, or to NaN, gives an empty list, which callers treat as
// "no shares".
Anteile anteile_von(const Bindung& b) {
    float s = 0;
    for (const auto& e : b) s += static_cast<float>(e.gewicht);
    Anteile a;
    if (!(s > 0)) return a;
    for (const auto& e : b) a.push_back({e.knochen, static_cast<float>(e.gewicht) / s});
    return a;
}

// Half the summed absolute share differences, with a bone missing on one side counted as 0. For
// normalised lists the result runs from 0 (identical) to 1 (no common bone). Example: {1:0.75,
// 2:0.25} against {1:0.25, 3:0.75} gives (0.5 + 0.25 + 0.75) / 2 = 0.75.
float unterschied(const Anteile& a, const Anteile& b) {
    const auto in = [](const Anteile& l, std::uint8_t k) -> const Knochenanteil* {
        const auto it = std::ranges::find(l, k, &Knochenanteil::knochen);
        return it == l.end() ? nullptr : &*it;
    };
    float s = 0;
    for (const auto& e : a) {
        const auto* t = in(b, e.knochen);
        s += std::fabs(e.anteil - (t ? t->anteil : 0.0f));
    }
    for (const auto& e : b) {
        if (!in(a, e.knochen)) s += e.anteil;
    }
    return s * 0.5f;
}

// Collects each unordered pair of places joined by a skin-triangle edge once, keeping only pairs
// the filter accepts. The length is measured between the first skin point of each place; pairs
// 0.001 apart or less are dropped. Sorting by (a, b) makes the order independent of hash-set
// iteration.
std::vector<Ortskante> ortskanten(const Verpflanzung& v,
                                  const std::function<bool(std::uint32_t, std::uint32_t)>& nimm) {
    const auto& orte = v.orte;
    const auto& punkte = v.haut.haut_punkte;
    std::vector<Ortskante> kanten;
    std::unordered_set<std::uint64_t> gesehen;
    for (const auto& t : v.haut.haut_dreiecke) {
        for (int k = 0; k < 3; ++k) {
            const auto x = t[k], y = t[(k + 1) % 3];
            // Skin vertex indices beyond the place table are skipped rather than read.
            if (x >= orte.ort_index.size() || y >= orte.ort_index.size()) continue;
            const auto ga = orte.ort_index[x], gb = orte.ort_index[y];
            if (ga == gb) continue;
            const auto lo = std::min(ga, gb), hi = std::max(ga, gb);
            // The smaller place index fills the high 32 bits of the key, so (a, b) and (b, a)
            // share one entry.
            if (!nimm(lo, hi) || !gesehen.insert(std::uint64_t{lo} << 32 | hi).second) continue;
            const float l = abstand(punkte[orte.erster[lo]].position, punkte[orte.erster[hi]].position);
            if (l > 0.001f) kanten.push_back({lo, hi, l});
        }
    }
    std::ranges::sort(kanten, [](const Ortskante& x, const Ortskante& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    return kanten;
}

// Relaxes shares over at most `paesse` passes; grenzen[i] is the limit for kanten[i]. Within a
// pass every violating edge pulls both ends toward each other by fraction t, and the pulls are
// averaged per place and applied only after all edges are read, so edge order does not matter.
// Example: d=0.6, limit 0.2 gives t=1/3, and mixing scales the difference by 1−2t, leaving exactly
// 0.2. The result flags each place that was moved.
std::vector<std::uint8_t> anteile_angleichen(std::vector<Anteile>& anteile, std::span<const Ortskante> kanten,
                                             std::span<const float> grenzen, std::uint32_t paesse) {
    const std::size_t zahl = anteile.size();
    std::vector<std::uint8_t> bewegt(zahl, 0);
    std::vector<std::map<std::uint8_t, float>> delta(zahl);
    std::vector<std::uint32_t> zaehler(zahl, 0);
    for (std::uint32_t pass = 0; pass < paesse && !kanten.empty(); ++pass) {
        for (auto& d : delta) d.clear();
        std::ranges::fill(zaehler, 0);
        bool verletzt = false;
        for (std::size_t i = 0; i < kanten.size(); ++i) {
            const auto& k = kanten[i];
            const auto& a = anteile[k.a];
            const auto& b = anteile[k.b];
            if (a.empty() || b.empty()) continue;
            const float d = unterschied(a, b);
            const float grenze = grenzen[i];
            // A NaN limit makes this comparison false, so such an edge is never constrained.
            if (!(d > grenze + 0.0001f)) continue;
            verletzt = true;
            // The clamp caps t at 0.5, the midpoint, which a negative limit would otherwise
            // exceed.
            const float t = std::clamp((d - grenze) / d * 0.5f, 0.0f, 0.5f);
            for (const auto& e : b) delta[k.a][e.knochen] += t * e.anteil;
            for (const auto& e : a) delta[k.a][e.knochen] -= t * e.anteil;
            ++zaehler[k.a];
            for (const auto& e : a) delta[k.b][e.knochen] += t * e.anteil;
            for (const auto& e : b) delta[k.b][e.knochen] -= t * e.anteil;
            ++zaehler[k.b];
        }
        // Stops early once a whole pass finds no edge over its limit.
        if (!verletzt) break;
        for (std::size_t g = 0; g < zahl; ++g) {
            if (zaehler[g] == 0 || anteile[g].empty()) continue;
            bewegt[g] = 1;
            std::map<std::uint8_t, float> neu;
            for (const auto& e : anteile[g]) neu[e.knochen] += e.anteil;
            // Each place's summed pull is divided by the number of violating edges it lies on, so
            // a place on many edges does not overshoot.
            for (const auto& [k, d] : delta[g]) neu[k] += d / static_cast<float>(zaehler[g]);
            Anteile behalten;
            float s = 0;
            for (const auto& [k, a] : neu) {
                // Shares at or below 0.0001, or NaN, are dropped, and the rest renormalised to sum
                // to 1.
                if (!(a > 0.0001f)) continue;
                behalten.push_back({k, a});
                s += a;
            }
            // If nothing survives, the place keeps its previous shares.
            if (!(s > 0)) continue;
            for (auto& e : behalten) e.anteil = e.anteil / s;
            // Ascending by bone from the map: equal shares stay so.
            std::ranges::stable_sort(behalten,
                                     [](const Knochenanteil& x, const Knochenanteil& y) { return x.anteil > y.anteil; });
            anteile[g] = std::move(behalten);
        }
    }
    return bewegt;
}

// Writes moved shares back onto every skin point of a moved place, scaled by that point's own
// weight total. Example: total 1000 with shares 2/3 and 1/3 gives 667 and 333. Rounded weights can
// differ slightly from the total. Points with empty bindings, or whose shares all round to 0, are
// left alone. Every skin point must have an entry in ort_index. The returned box holds the changed
// points.
Punktkasten anteile_zurueck(Verpflanzung& v, std::span<const Anteile> anteile, std::span<const std::uint8_t> bewegt) {
    const auto& punkte = v.haut.haut_punkte;
    Punktkasten kasten;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto g = v.orte.ort_index[j];
        auto& bindung = v.haut_bindung[j];
        if (g >= bewegt.size() || !bewegt[g] || bindung.empty()) continue;
        const auto t = static_cast<float>(summe(bindung));
        Bindung neu;
        for (const auto& e : anteile[g]) {
            const auto w = zahl::gerundet<std::uint16_t>(e.anteil * t);
            if (w != 0) neu.push_back({e.knochen, w});
        }
        if (neu.empty()) continue;
        sortieren(neu);
        bindung = std::move(neu);
        kasten.dazu(punkte[j].position);
    }
    return kasten;
}

// Runs the relaxation with per-edge limits taken from the suit's own steepness, so a transferred
// step may be no steeper than the suit's binding there. The switch STUFEN sets the pass count, 24
// by default.
Ergebnis<void> gewichtsstufen(Verpflanzung& v) {
    const std::uint32_t stufen = schalter::zahl("STUFEN", 24);
    const auto& punkte = v.haut.haut_punkte;
    const auto& orte = v.orte;
    const std::size_t zahl = orte.erster.size();

    const auto steil = steilheiten(v);
    std::vector<float> ort_steil(zahl, std::numeric_limits<float>::quiet_NaN());
    std::vector<Anteile> anteile(zahl);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto g = orte.ort_index[j];
        const auto& d = v.ziel_dreiecke[v.haut_dreieck[j]].ecken;
        // A skin point takes the largest steepness among the three corners of its nearest target
        // triangle, never below 0.
        const float s = std::max({0.0f, steil[d[0]], steil[d[1]], steil[d[2]]});
        // A place starts at NaN and keeps the smallest finite value over its skin points; its
        // shares come from the first of them whose binding gives non-empty shares.
        if (s == s && (ort_steil[g] != ort_steil[g] || s < ort_steil[g])) ort_steil[g] = s;
        if (anteile[g].empty()) anteile[g] = anteile_von(v.haut_bindung[j]);
    }

    const auto kanten = ortskanten(v, [](std::uint32_t, std::uint32_t) { return true; });
    std::vector<float> grenzen;
    // Limit = edge length × smaller steepness of the two places. Example: length 0.5 with
    // steepness 0.4 and 0.8 gives a limit of 0.2.
    for (const auto& k : kanten) grenzen.push_back(k.laenge * kleinere(ort_steil[k.a], ort_steil[k.b]));
    const auto bewegt = anteile_angleichen(anteile, kanten, grenzen, stufen);
    const auto kasten = anteile_zurueck(v, anteile, bewegt);
    if (kasten.zahl > 0) {
        v.bericht.zeilen.push_back(
            text::f("  Steile Gewichtsstufen auf CTs Strecke gebracht: {} Punkte bei {}", kasten.zahl, kasten.text()));
    }
    return {};
}

}  // namespace dasam
