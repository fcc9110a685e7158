// Glow spot: the outfit's glow triangles land in the suit's glow sections,
// whose texture has its glow where the suit's own light sits. This measures
// that spot on the suit (near the outfit's light where it can) and the
// outfit's glow rectangle, so the rebuild can map the one into the other.
#include <algorithm>
#include <limits>
#include <map>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"

namespace dasam {

namespace {

// The outfit's light may sit this far from where the suit has its spot.
constexpr float kLeuchtRand = 6.0f;

struct Lichtraum {
    vektor::V3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max()};
    vektor::V3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max()};

    // A coordinate that is not a number moves no bound.
    void dazu(const vektor::V3& p) {
        for (int c = 0; c < 3; ++c) {
            if (p[c] < lo[c]) lo[c] = p[c];
            if (p[c] > hi[c]) hi[c] = p[c];
        }
    }
    bool drin(const vektor::V3& p) const {
        return lo[0] <= p[0] && p[0] <= hi[0] && lo[1] <= p[1] && p[1] <= hi[1] && lo[2] <= p[2] && p[2] <= hi[2];
    }
};

const std::pair<std::uint16_t, std::string>* leuchte(const Verpflanzung& v, std::uint16_t klasse) {
    const auto it = std::ranges::find(v.leuchten, klasse, &std::pair<std::uint16_t, std::string>::first);
    return it == v.leuchten.end() ? nullptr : &*it;
}

}  // namespace

void UvKasten::dazu(std::uint16_t u, std::uint16_t v) {
    const auto fu = static_cast<float>(u), fv = static_cast<float>(v);
    u_lo = std::min(u_lo, fu);
    u_hi = std::max(u_hi, fu);
    v_lo = std::min(v_lo, fv);
    v_hi = std::max(v_hi, fv);
}

Ergebnis<void> leuchtfleck_messen(Verpflanzung& v) {
    v.leuchtfleck.clear();
    if (v.leuchten.empty()) return {};
    const auto& punkte = v.haut.haut_punkte;
    const auto& dreiecke = v.haut.haut_dreiecke;

    Lichtraum licht;
    bool hat_licht = false;
    for (const auto& d : dreiecke) {
        if (!leuchte(v, d[3])) continue;
        for (int k = 0; k < 3; ++k) licht.dazu(punkte[d[k]].position);
        hat_licht = true;
    }
    if (hat_licht) {
        for (int c = 0; c < 3; ++c) {
            licht.lo[c] -= kLeuchtRand;
            licht.hi[c] += kLeuchtRand;
        }
    }

    // Per glow material the suit's rectangle, first near the outfit's
    // light, then, where nothing lies there, over the whole section.
    std::map<std::string, UvKasten> flecken;
    for (const bool nah : {true, false}) {
        flecken.clear();
        for (const auto& a : v.ziel_abschnitte) {
            if (std::ranges::none_of(v.leuchten, [&](const auto& l) { return l.second == a.material; })) continue;
            if (v.ct_punkte.empty()) continue;
            const auto bis = std::min<std::uint32_t>(a.abschnitt.hoechster_vertex,
                                                     static_cast<std::uint32_t>(v.ct_punkte.size() - 1));
            for (std::uint32_t i = a.abschnitt.tiefster_vertex; i <= bis; ++i) {
                const auto& p = v.ct_punkte[i];
                if (nah && !licht.drin(p.position)) continue;
                flecken[a.material].dazu(p.u, p.v);
            }
        }
        if (flecken.empty()) continue;
        if (nah) v.bericht.zeilen.push_back("  Leuchtfleck an der Lage der DA-Leuchte gemessen");
        break;
    }

    std::map<std::uint16_t, UvKasten> da;
    for (const auto& d : dreiecke) {
        if (!leuchte(v, d[3])) continue;
        auto& r = da[d[3]];
        for (int k = 0; k < 3; ++k) r.dazu(punkte[d[k]].u, punkte[d[k]].v);
    }
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        const auto* l = leuchte(v, dreiecke[t][3]);
        if (!l) continue;
        const auto r = da.find(l->first);
        const auto f = flecken.find(l->second);
        if (r != da.end() && f != flecken.end()) v.leuchtfleck[v.dreieck_abschnitt[t]] = {r->second, f->second};
    }
    if (!v.leuchtfleck.empty())
        v.bericht.zeilen.push_back(text::f("  {} Abschnitt(e) auf CTs Leuchtfleck abgebildet", v.leuchtfleck.size()));
    return {};
}

}  // namespace dasam
