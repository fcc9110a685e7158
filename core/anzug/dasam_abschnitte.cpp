// Section choice: every skin triangle goes into one of the suit's sections,
// whose material and bone palette it then takes. Glow classes go to their
// glow sections, eye triangles to an eye section carrying their bones, the
// rest to the body section whose palette covers them best; a triangle then
// follows its edge neighbours where that costs almost no coverage.
#include <algorithm>
#include <array>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"

namespace dasam {

namespace {

// Coverage within this of the best counts as a tie, decided by the whole
// weight; a neighbour's section may cost this much of either measure.
constexpr float kGleichauf = 0.1f;
constexpr float kNachbarS1 = 0.01f, kNachbarS2 = 0.02f;
constexpr int kGlaettungen = 2;

using Tafel = std::array<bool, 256>;

Tafel tafel(std::span<const std::uint8_t> knochen) {
    Tafel t{};
    for (const auto k : knochen) t[k] = true;
    return t;
}

Abdeckung abdeckung_mit(const Verpflanzung& v, const std::array<std::uint16_t, 4>& d, const Tafel& palette) {
    float s1 = std::numeric_limits<float>::max();
    std::uint64_t gedeckt_alle = 0, gesamt_alle = 0;
    for (int k = 0; k < 3; ++k) {
        std::uint32_t gedeckt = 0, gesamt = 0;
        for (const auto& e : v.haut_bindung_geloest[d[k]]) {
            gesamt += e.gewicht;
            if (palette[e.knochen]) gedeckt += e.gewicht;
        }
        s1 = std::min(s1, gesamt == 0 ? 0.0f : static_cast<float>(gedeckt) / static_cast<float>(gesamt));
        gedeckt_alle += gedeckt;
        gesamt_alle += gesamt;
    }
    const float s2 = gesamt_alle == 0 ? 0.0f : static_cast<float>(gedeckt_alle) / static_cast<float>(gesamt_alle);
    return {s1, s2};
}

vektor::V3 schwerpunkt(const Verpflanzung& v, const std::array<std::uint16_t, 4>& d) {
    const auto& p = v.haut.haut_punkte;
    vektor::V3 m;
    for (int c = 0; c < 3; ++c) m[c] = (p[d[0]].position[c] + p[d[1]].position[c] + p[d[2]].position[c]) / 3.0f;
    return m;
}

// The candidate owning the suit vertex nearest to `p` (a strictly nearer
// one replaces the current); none when no candidate has a vertex.
std::optional<std::uint32_t> naechster_abschnitt(const Verpflanzung& v, std::span<const std::uint32_t> kandidaten,
                                                 const vektor::V3& p) {
    std::optional<std::uint32_t> bester;
    float best = 0;
    for (const auto s : kandidaten) {
        for (const auto i : v.abschnitt_punkte[s]) {
            const auto d = vektor::minus(v.ct_punkte[i].position, p);
            const float q = vektor::punkt(d, d);
            // A distance that is not a number never wins.
            if (q == q && (!bester || q < best)) {
                bester = s;
                best = q;
            }
        }
    }
    return bester;
}

bool ist_leuchtklasse(const Verpflanzung& v, std::uint16_t klasse) {
    return std::ranges::any_of(v.leuchten, [&](const auto& l) { return l.first == klasse; });
}

}  // namespace

Abdeckung abdeckung(const Verpflanzung& v, const std::array<std::uint16_t, 4>& dreieck, std::uint32_t abschnitt) {
    return abdeckung_mit(v, dreieck, tafel(v.ziel_abschnitte[abschnitt].palette));
}

Ergebnis<void> abschnitte_waehlen(Verpflanzung& v) {
    const auto& abschnitte = v.ziel_abschnitte;
    std::vector<std::uint32_t> nutzbar;
    for (std::uint32_t s = 0; s < abschnitte.size(); ++s) {
        if (std::ranges::find(v.nutzbar, abschnitte[s].material) != v.nutzbar.end()) nutzbar.push_back(s);
    }
    if (nutzbar.empty())
        return std::unexpected(
            text::f("keiner der Abschnitte traegt ein nutzbares Material ({})", text::debug_liste(v.nutzbar)));

    const auto& dreiecke = v.haut.haut_dreiecke;
    v.dreieck_abschnitt.assign(dreiecke.size(), 0);
    if (dreiecke.empty()) return {};
    std::vector<Tafel> paletten;
    paletten.reserve(abschnitte.size());
    for (const auto& a : abschnitte) paletten.push_back(tafel(a.palette));

    std::uint32_t gelenkt = 0;
    std::vector<std::uint32_t> sonder;
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        const auto& d = dreiecke[t];
        sonder.clear();
        for (std::uint32_t s = 0; s < abschnitte.size(); ++s) {
            if (std::ranges::any_of(v.leuchten, [&](const auto& l) {
                    return l.first == d[3] && l.second == abschnitte[s].material;
                }))
                sonder.push_back(s);
        }
        if (!sonder.empty()) ++gelenkt;
        const std::span<const std::uint32_t> kandidaten = sonder.empty() ? nutzbar : sonder;

        std::uint32_t bester = kandidaten[0];
        Abdeckung best{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
        for (const auto s : kandidaten) {
            const auto a = abdeckung_mit(v, d, paletten[s]);
            const float abstand = std::fabs(a.s1 - best.s1);
            if ((abstand > kGleichauf && a.s1 > best.s1) || (abstand <= kGleichauf && a.s2 > best.s2)) {
                bester = s;
                best = a;
            }
        }
        // No corner bone on any palette: the section under the triangle.
        if (!(best.s2 > 0) && kandidaten.size() >= 2) {
            if (const auto n = naechster_abschnitt(v, kandidaten, schwerpunkt(v, d))) bester = *n;
        }
        v.dreieck_abschnitt[t] = bester;
    }
    if (gelenkt > 0) v.bericht.zeilen.push_back(text::f("  {} Dreiecke in ein Sondermaterial gelenkt", gelenkt));

    std::vector<std::uint8_t> fest(dreiecke.size(), 0);
    std::vector<std::uint8_t> augen_knochen;
    std::vector<std::uint8_t> gemeldet(abschnitte.size(), 0);
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        const auto& d = dreiecke[t];
        if (!v.gesperrt[d[0]] && !v.gesperrt[d[1]] && !v.gesperrt[d[2]]) continue;
        Tafel gebraucht{};
        for (int k = 0; k < 3; ++k) {
            for (const auto& e : v.haut_bindung[d[k]]) gebraucht[e.knochen] = true;
        }
        augen_knochen.clear();
        for (std::size_t k = 0; k < 256; ++k) {
            if (gebraucht[k]) augen_knochen.push_back(static_cast<std::uint8_t>(k));
        }
        std::optional<std::uint32_t> auge;
        for (std::uint32_t s = 0; s < abschnitte.size() && !auge; ++s) {
            if (!text::klein(abschnitte[s].material).contains("eye")) continue;
            if (std::ranges::all_of(augen_knochen, [&](std::uint8_t k) { return paletten[s][k]; })) auge = s;
        }
        if (!auge)
            return std::unexpected(text::f("kein Augenabschnitt traegt die Knochen {}", zahlenliste(augen_knochen)));
        v.dreieck_abschnitt[t] = *auge;
        fest[t] = 1;
        if (!gemeldet[*auge]) {
            gemeldet[*auge] = 1;
            v.bericht.materialien.push_back(abschnitte[*auge].material);
        }
    }

    // Edges as (smaller corner, larger corner, triangle), sorted: the
    // triangles of one edge lie side by side.
    struct Kante {
        std::uint16_t a, b;
        std::uint32_t dreieck;
        auto operator<=>(const Kante&) const = default;
    };
    std::vector<Kante> kanten;
    kanten.reserve(dreiecke.size() * 3);
    const auto kante = [](std::uint16_t x, std::uint16_t y, std::uint32_t t) {
        return Kante{std::min(x, y), std::max(x, y), t};
    };
    for (std::uint32_t t = 0; t < dreiecke.size(); ++t) {
        const auto& d = dreiecke[t];
        for (int k = 0; k < 3; ++k) kanten.push_back(kante(d[k], d[(k + 1) % 3], t));
    }
    std::ranges::sort(kanten);
    std::vector<std::uint32_t> stimmen(abschnitte.size(), 0);
    for (int lauf = 0; lauf < kGlaettungen; ++lauf) {
        bool geaendert = false;
        for (std::uint32_t t = 0; t < dreiecke.size(); ++t) {
            const auto& d = dreiecke[t];
            if (fest[t] || ist_leuchtklasse(v, d[3])) continue;
            std::ranges::fill(stimmen, 0);
            for (int k = 0; k < 3; ++k) {
                const auto schluessel = kante(d[k], d[(k + 1) % 3], 0);
                auto it = std::ranges::lower_bound(kanten, schluessel);
                for (; it != kanten.end() && it->a == schluessel.a && it->b == schluessel.b; ++it) {
                    if (it->dreieck != t) ++stimmen[v.dreieck_abschnitt[it->dreieck]];
                }
            }
            // The first of the most votes: the lower section wins a tie.
            const auto kandidat = static_cast<std::uint32_t>(std::ranges::max_element(stimmen) - stimmen.begin());
            const auto jetzt = v.dreieck_abschnitt[t];
            if (stimmen[kandidat] < 2 || kandidat == jetzt) continue;
            const auto c = abdeckung_mit(v, d, paletten[kandidat]);
            const auto u = abdeckung_mit(v, d, paletten[jetzt]);
            if (c.s1 >= u.s1 - kNachbarS1 && c.s2 >= u.s2 - kNachbarS2) {
                v.dreieck_abschnitt[t] = kandidat;
                geaendert = true;
            }
        }
        if (!geaendert) break;
    }
    return {};
}

}  // namespace dasam
