// Bone spread and device-bone screening: suit bones that move a tight
// gadget cluster are dropped from skin that the outfit binds only to wide
// bones (the gadget is not there); the bone statistics of suit and outfit,
// the outfit's device candidates, and the twins that speak for vertices
// only glow triangles use.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"

namespace dasam {

namespace {

// A suit bone this tight, under skin whose own bones average wider than
// kGlobal over at least kMindestgewicht vertices' worth of it, is a gadget.
constexpr double kEng = 8.0;
constexpr double kGlobal = 12.0;
constexpr double kMindestgewicht = 5.0;
// A device bone: this many influences, six in ten of them dominant, tight.
constexpr std::uint32_t kGeraetEinfluesse = 20;

struct Einfluss {
    std::uint8_t knochen;
    std::uint32_t gewicht, gesamt;
    vektor::V3 lage;
};

// Two passes over the influences: count, dominant count and mean; then the
// spread around the mean.
std::map<std::uint8_t, Knochenstreuung> statistik(std::span<const Einfluss> einfluesse) {
    std::map<std::uint8_t, Knochenstreuung> m;
    std::map<std::uint8_t, std::array<double, 3>> summe;
    for (const auto& e : einfluesse) {
        auto& s = m[e.knochen];
        ++s.anzahl;
        if (std::uint64_t{10} * e.gewicht >= std::uint64_t{9} * e.gesamt) ++s.fest;
        auto& p = summe[e.knochen];
        for (int c = 0; c < 3; ++c) p[c] += static_cast<double>(e.lage[c]);
    }
    for (auto& [k, s] : m) {
        for (int c = 0; c < 3; ++c) s.mitte[c] = summe[k][c] / s.anzahl;
    }
    std::map<std::uint8_t, double> quadrate;
    for (const auto& e : einfluesse) {
        const auto& mitte = m[e.knochen].mitte;
        double q = 0;
        for (int c = 0; c < 3; ++c) {
            const double d = static_cast<double>(e.lage[c]) - mitte[c];
            q += d * d;
        }
        quadrate[e.knochen] += q;
    }
    for (auto& [k, s] : m) s.streuung = std::sqrt(quadrate[k] / s.anzahl);
    return m;
}

bool ist_auge(std::span<const skelett::KnochenSatz> knochen, std::uint8_t b) {
    return b < knochen.size() && knochen[b].name.ends_with(" Eye");
}

// The suit bones spread per the suit's sections (a vertex in two ranges
// counts twice).
std::map<std::uint8_t, double> ct_streumass(const Verpflanzung& v) {
    std::vector<Einfluss> einfluesse;
    if (!v.ct_punkte.empty()) {
        for (const auto& z : v.ziel_abschnitte) {
            const auto hoch = std::min<std::uint32_t>(z.abschnitt.hoechster_vertex,
                                                      static_cast<std::uint32_t>(v.ct_punkte.size() - 1));
            for (std::uint32_t p = z.abschnitt.tiefster_vertex; p <= hoch; ++p) {
                for (const auto& e : echte_bindung(v.ct_punkte[p], z.palette))
                    einfluesse.push_back({e.knochen, e.gewicht, 0, v.ct_punkte[p].position});
            }
        }
    }
    std::map<std::uint8_t, double> aus;
    for (const auto& [k, s] : statistik(einfluesse)) aus[k] = s.streuung;
    return aus;
}

void geraeteknochen_abwerfen(Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const auto ct_streu = ct_streumass(v);
    // Per suit bone: the outfit spread its skin weight sits on, and that
    // weight in vertices' worth.
    std::map<std::uint8_t, std::array<double, 2>> summen;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || b.empty()) continue;
        double m = std::numeric_limits<double>::max();
        bool eigen = false;
        for (int k = 0; k < 4; ++k) {
            if (punkte[j].gewichte[k] == 0) continue;
            eigen = true;
            const auto it = v.da_streumass.find(punkte[j].knochen[k]);
            if (it != v.da_streumass.end() && it->second < m) m = it->second;
        }
        // A vertex without own weight has no outfit bone to judge by; its
        // "largest finite" spread would swamp the sums.
        if (!eigen) continue;
        const double t = std::max(static_cast<double>(summe(b)), 1.0);
        for (const auto& e : b) {
            auto& s = summen[e.knochen];
            s[0] += m * e.gewicht / t;
            s[1] += e.gewicht / t;
        }
    }
    std::vector<std::uint8_t> ab;
    for (const auto& [b, s] : summen) {
        const auto streu = ct_streu.find(b);
        if (!(s[1] >= kMindestgewicht) || ist_auge(v.ct_knochen, b) || streu == ct_streu.end() ||
            !(streu->second < kEng) || !(s[0] / s[1] > kGlobal))
            continue;
        ab.push_back(b);
        v.bericht.zeilen.push_back(
            text::f("  Geraeteknochen [{}] {} abgeworfen: CT-Streuung {:.1}, DA dort nur globale Knochen (Streumass {:.1})",
                    unsigned{b}, b < v.ct_knochen.size() ? v.ct_knochen[b].name : "?", streu->second, s[0] / s[1]));
    }
    if (ab.empty()) return;

    const auto betroffen = [&](const Bindung& b) {
        return std::ranges::any_of(b, [&](const Gewicht& e) { return std::ranges::find(ab, e.knochen) != ab.end(); });
    };
    std::vector<std::uint32_t> unbeteiligt;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (!v.gesperrt[j] && !v.haut_bindung[j].empty() && !betroffen(v.haut_bindung[j]))
            unbeteiligt.push_back(static_cast<std::uint32_t>(j));
    }
    std::uint32_t verlierer = 0;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || b.empty() || !betroffen(b)) continue;
        const bool voll = std::ranges::all_of(b, [&](const Gewicht& e) { return std::ranges::find(ab, e.knochen) != ab.end(); });
        abnehmen(b, ab, 0);
        if (!voll) continue;
        // The nearest uninvolved vertex lends its binding; none leaves the
        // weight on bone 0.
        const std::uint32_t* naechster = nullptr;
        double bester = std::numeric_limits<double>::infinity();
        for (const auto& k : unbeteiligt) {
            const double d = quadratabstand(punkte[k].position, punkte[j].position);
            if (d < bester) bester = d, naechster = &k;
        }
        if (naechster) b = v.haut_bindung[*naechster];
        ++verlierer;
    }
    if (verlierer > 0)
        v.bericht.zeilen.push_back(text::f("  {} Vollverlierer an den naechsten unbeteiligten Nachbarn umgehaengt", verlierer));
}

// Per skin vertex the vertex at its place that is used by a triangle that
// does not glow: vertices only glow triangles use speak through it.
std::vector<std::uint32_t> vertreter_finden(const Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const std::size_t n = punkte.size();
    std::vector<std::uint8_t> nur_glut(n, 1);
    for (const auto& t : v.haut.haut_dreiecke) {
        if (std::ranges::any_of(v.leuchten, [&](const auto& l) { return l.first == t[3]; })) continue;
        for (int k = 0; k < 3; ++k) {
            if (t[k] < n) nur_glut[t[k]] = 0;
        }
    }
    std::vector<std::uint32_t> ort_vertreter(v.orte.erster.size(), 0);
    std::vector<std::uint8_t> gesehen(v.orte.erster.size(), 0);
    for (std::size_t j = 0; j < n; ++j) {
        const auto o = v.orte.ort_index[j];
        if (!gesehen[o] || (nur_glut[ort_vertreter[o]] && !nur_glut[j])) ort_vertreter[o] = static_cast<std::uint32_t>(j);
        gesehen[o] = 1;
    }
    std::vector<std::uint32_t> aus(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto r = ort_vertreter[v.orte.ort_index[j]];
        aus[j] = nur_glut[j] && !nur_glut[r] ? r : static_cast<std::uint32_t>(j);
    }
    return aus;
}

}  // namespace

double quadratabstand(const vektor::V3& a, const vektor::V3& b) {
    double s = 0;
    for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(a[c]) - static_cast<double>(b[c]);
        s += d * d;
    }
    return s;
}

Ergebnis<void> knochenstreuung(Verpflanzung& v) {
    geraeteknochen_abwerfen(v);

    std::vector<Einfluss> ct, da;
    for (std::size_t i = 0; i < v.ct_punkte.size(); ++i) {
        const auto t = summe(v.ct_bindung[i]);
        if (t == 0) continue;
        for (const auto& e : v.ct_bindung[i]) {
            if (e.gewicht != 0) ct.push_back({e.knochen, e.gewicht, t, v.ct_punkte[i].position});
        }
    }
    for (const auto& p : v.haut.haut_punkte) {
        std::uint32_t t = 0;
        for (const auto w : p.gewichte) t += w;
        if (t == 0) continue;
        for (int k = 0; k < 4; ++k) {
            if (p.gewichte[k] != 0) da.push_back({p.knochen[k], p.gewichte[k], t, p.position});
        }
    }
    v.ct_streuung = statistik(ct);
    v.da_streuung = statistik(da);
    v.geraet_kandidaten.clear();
    for (const auto& [k, s] : v.da_streuung) {
        if (s.anzahl >= kGeraetEinfluesse && std::uint64_t{s.fest} * 10 >= std::uint64_t{s.anzahl} * 6 &&
            s.streuung < kEng)
            v.geraet_kandidaten.push_back(k);
    }
    v.vertreter = vertreter_finden(v);
    return {};
}

}  // namespace dasam
