// Head chain: outfit parts standing off the body (a hood flap, a collar) that
// the outfit binds only to wide bones but that inherited head or neck weight
// from the nearest suit surface would turn with the head. They lose the head
// chain; a vertex left with nothing takes the binding of the nearest
// well-anchored place along the skin's edges.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "geometrie/naechstes.hpp"

namespace dasam {

namespace {

// Wider than this, the outfit's own bones reach far; farther than kAbstand
// from the suit, the inherited weight is a guess; within kAnker, it holds.
constexpr double kWeit = 12.0;
constexpr float kAbstand = 2.5f;
constexpr float kAnker = 1.0f;
constexpr std::uint32_t kKeiner = std::numeric_limits<std::uint32_t>::max();

std::string eintraege(const Verpflanzung& v, const Bindung& b, bool prozent) {
    std::string s;
    for (const auto& e : b) {
        if (!s.empty()) s += ", ";
        const auto name = knochenname(v.ct_knochen, e.knochen);
        s += prozent ? text::f("{}:{:.0}%", name, static_cast<float>(e.gewicht) / 2.55f)
                     : text::f("{}:{}", name, e.gewicht);
    }
    return s;
}

void kasten_zeigen(const Verpflanzung& v, std::span<const std::uint8_t> gewaehlt) {
    const auto z = schalter::kommazahlen("KETTE_KASTEN");
    if (z.size() != 6) return;
    const auto& punkte = v.haut.haut_punkte;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& p = punkte[j].position;
        if (!(z[0] <= p[0] && p[0] <= z[3] && z[1] <= p[1] && p[1] <= z[4] && z[2] <= p[2] && p[2] <= z[5])) continue;
        std::fputs(text::f("ZEUGEN ({:5.1},{:5.1},{:5.1}) lokal {:5.1} dist {:4.1} {} [{}]\n", p[0], p[1], p[2],
                           v.oertlich[j], v.haut_abstand[j], gewaehlt[j] ? "->2f" : "    ",
                           eintraege(v, v.haut_bindung[j], true))
                       .c_str(),
                   stdout);
    }
}

}  // namespace

Ergebnis<void> kopfkette_abhaengen(Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const auto& kette = v.knochen.kopfkette;
    std::array<bool, 256> in_kette{};
    for (const auto k : kette) in_kette[k] = true;

    std::vector<std::uint8_t> gewaehlt(punkte.size(), 0);
    std::vector<std::uint32_t> auswahl;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (v.gesperrt[j] || !(v.oertlich[j] > kWeit) || !(v.haut_abstand[j] > kAbstand)) continue;
        if (std::ranges::none_of(v.haut_bindung[j], [&](const Gewicht& e) { return e.gewicht > 0 && in_kette[e.knochen]; }))
            continue;
        gewaehlt[j] = 1;
        auswahl.push_back(static_cast<std::uint32_t>(j));
    }
    kasten_zeigen(v, gewaehlt);
    if (auswahl.empty()) return {};
    if (schalter::gesetzt("KETTE")) {
        for (const auto j : auswahl) {
            const auto& p = punkte[j].position;
            std::fputs(text::f("KETTE ({:.1},{:.1},{:.1}) lokal {:.1} dist {:.1} [{}]\n", p[0], p[1], p[2],
                               v.oertlich[j], v.haut_abstand[j], eintraege(v, v.haut_bindung[j], false))
                           .c_str(),
                       stdout);
        }
    }
    vektor::V3 lo = punkte[auswahl[0]].position, hi = lo;
    float erb_lo = v.haut_abstand[auswahl[0]], erb_hi = erb_lo;
    for (const auto j : auswahl) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], punkte[j].position[k]);
            hi[k] = std::max(hi[k], punkte[j].position[k]);
        }
        erb_lo = std::min(erb_lo, v.haut_abstand[j]);
        erb_hi = std::max(erb_hi, v.haut_abstand[j]);
    }

    // Places, their anchors (the unlocked bound vertex nearest the suit,
    // the lowest of equals), and per place the nearest seed along the edges.
    const auto& orte = v.orte;
    const std::size_t zahl = orte.erster.size();
    const auto nachbarn = ort_nachbarn(orte, v.haut.haut_dreiecke);
    std::vector<std::uint32_t> anker(zahl, kKeiner);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (v.gesperrt[j] || v.haut_bindung[j].empty()) continue;
        auto& a = anker[orte.ort_index[j]];
        if (a == kKeiner || v.haut_abstand[j] < v.haut_abstand[a]) a = static_cast<std::uint32_t>(j);
    }
    const auto wege = naechstes::naechste_saat(
        static_cast<std::uint32_t>(zahl), std::numeric_limits<float>::max(),
        [&](std::uint32_t o) {
            const auto a = anker[o];
            return a != kKeiner && v.haut_abstand[a] <= kAnker && !gewaehlt[a];
        },
        [&](std::uint32_t o, auto&& besuche) {
            for (const auto n : nachbarn[o]) besuche(n);
        },
        [&](std::uint32_t o, std::uint32_t n) {
            return vektor::laenge(vektor::minus(punkte[orte.erster[n]].position, punkte[orte.erster[o]].position));
        });

    std::uint32_t verlierer = 0;
    for (const auto j : auswahl) {
        auto& b = v.haut_bindung[j];
        const bool voll = std::ranges::all_of(b, [&](const Gewicht& e) { return in_kette[e.knochen]; });
        abnehmen(b, kette, 0);
        if (!voll) continue;
        const auto s = wege.quelle[orte.ort_index[j]];
        if (s != naechstes::Saatwege::kKeine && anker[s] != kKeiner) b = v.haut_bindung[anker[s]];
        ++verlierer;
    }
    v.bericht.zeilen.push_back(
        text::f("  Kopfkette umgehaengt: {} Punkte (davon {} Vollverlierer) bei x {:.1}..{:.1}, y {:.1}..{:.1}, "
                "z {:.1}..{:.1}, Erbdistanz {:.1}..{:.1}",
                auswahl.size(), verlierer, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2], erb_lo, erb_hi));
    return {};
}

}  // namespace dasam
