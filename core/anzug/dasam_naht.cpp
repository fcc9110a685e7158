// Lips, trimming and seams, once every palette is final: the noted lip
// bindings are set where the palettes meeting at a place carry them; bones
// no palette carries are cut out of every binding; and the vertices of a
// place on the border of two sections share one binding every palette there
// can express, so the seam does not tear when the game skins it.
#include <algorithm>
#include <array>
#include <cstdio>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"

namespace dasam {

namespace {

using Tafel = std::array<bool, 256>;

// Per place its vertices ascending, and per vertex the sections of the
// triangles that use it.
struct Ortsliste {
    std::vector<std::uint32_t> anfang;  // per place its first entry, then the end
    std::vector<std::uint32_t> punkte;
    std::vector<std::vector<std::uint32_t>> abschnitte;  // per skin vertex, in triangle order

    std::span<const std::uint32_t> ort(std::size_t o) const {
        return std::span(punkte).subspan(anfang[o], anfang[o + 1] - anfang[o]);
    }
    // The union of the place's vertices' sections, ascending, each once.
    std::vector<std::uint32_t> ortsabschnitte(std::size_t o) const {
        std::vector<std::uint32_t> s;
        for (const auto j : ort(o)) s.insert(s.end(), abschnitte[j].begin(), abschnitte[j].end());
        std::ranges::sort(s);
        s.erase(std::unique(s.begin(), s.end()), s.end());
        return s;
    }
};

Ortsliste ortsliste(const Verpflanzung& v) {
    Ortsliste l;
    const auto& index = v.orte.ort_index;
    l.anfang.assign(v.orte.erster.size() + 1, 0);
    for (const auto o : index) ++l.anfang[o + 1];
    for (std::size_t o = 1; o < l.anfang.size(); ++o) l.anfang[o] += l.anfang[o - 1];
    l.punkte.resize(index.size());
    auto frei = l.anfang;
    for (std::uint32_t j = 0; j < index.size(); ++j) l.punkte[frei[index[j]]++] = j;
    l.abschnitte.assign(index.size(), {});
    const auto& dreiecke = v.haut.haut_dreiecke;
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        for (int k = 0; k < 3; ++k) l.abschnitte[dreiecke[t][k]].push_back(v.dreieck_abschnitt[t]);
    }
    return l;
}

Tafel tafel(std::span<const std::uint8_t> knochen) {
    Tafel t{};
    for (const auto k : knochen) t[k] = true;
    return t;
}

std::uint32_t auf_tafel(const Bindung& b, const Tafel& t) {
    std::uint32_t w = 0;
    for (const auto& e : b) {
        if (t[e.knochen]) w += e.gewicht;
    }
    return w;
}

void lippen_setzen(Verpflanzung& v, const Ortsliste& l, std::span<const Tafel> paletten) {
    const auto& punkte = v.haut.haut_punkte;
    std::uint32_t gesetzt = 0, behalten = 0;
    for (std::size_t o = 0; o + 1 < l.anfang.size(); ++o) {
        const auto ort = l.ort(o);
        const auto erster =
            std::ranges::find_if(ort, [&](std::uint32_t j) { return v.lippen_vorgemerkt[j].has_value(); });
        if (erster == ort.end()) continue;
        const auto abschnitte = l.ortsabschnitte(o);
        // At least half of every noted binding's weight on every palette
        // that meets here.
        const bool passt = std::ranges::all_of(ort, [&](std::uint32_t j) {
            const auto& b = v.lippen_vorgemerkt[j];
            if (!b || b->empty()) return true;
            const auto gesamt = std::uint64_t{summe(*b)};
            return std::ranges::all_of(abschnitte, [&](std::uint32_t s) {
                return 2 * std::uint64_t{auf_tafel(*b, paletten[s])} >= gesamt;
            });
        });
        if (passt) {
            for (const auto j : ort) {
                if (!v.lippen_vorgemerkt[j]) continue;
                v.haut_bindung[j] = *v.lippen_vorgemerkt[j];
                ++gesetzt;
            }
            continue;
        }
        ++behalten;
        if (schalter::gesetzt("LIPPEN")) {
            const auto& p = punkte[*erster].position;
            std::fputs(text::f("    Lippen verweigert bei {:.1},{:.1},{:.1}: Abschnitte {}, Bindung Some({})\n", p[0],
                               p[1], p[2], zahlenliste(abschnitte), bindung_text(*v.lippen_vorgemerkt[*erster]))
                           .c_str(),
                       stderr);
        }
    }
    if (gesetzt + behalten > 0)
        v.bericht.zeilen.push_back(text::f(
            "  Lippen gesetzt an {} Punkten, {} Orte behalten die geerbte Bindung (Palette der Nachbarn)", gesetzt,
            behalten));
}

void beschneiden(Verpflanzung& v, const Tafel& ueberall) {
    const std::uint8_t kiefer = knochen_nr(v.ct_knochen, "BF Jaw").value_or(6);
    std::uint32_t beschnitten = 0;
    for (auto& b : v.haut_bindung) {
        const auto vorher = b.size();
        std::uint32_t schnitt = 0;
        std::erase_if(b, [&](const Gewicht& e) {
            if (ueberall[e.knochen]) return false;
            schnitt += e.gewicht;
            return true;
        });
        // A weight made from a sum stays within 16 bits.
        if (schnitt > 0 && b.empty()) b = {{kiefer, static_cast<std::uint16_t>(std::min<std::uint32_t>(schnitt, 65535))}};
        if (b.size() < vorher) ++beschnitten;
    }
    if (beschnitten > 0)
        v.bericht.zeilen.push_back(
            text::f("  {} Punkte um Knochen beschnitten, die keine Palette dieses Modells traegt", beschnitten));
}

// The bone of the vertex's own slot with the largest weight byte, the lower
// bone of equal ones; 0 without own weight.
std::uint8_t eigener_knochen(const skelett::RenderVertex& p) {
    std::uint8_t k = 0, w = 0;
    for (int i = 0; i < 4; ++i) {
        if (p.gewichte[i] > w || (p.gewichte[i] == w && w > 0 && p.knochen[i] < k)) {
            k = p.knochen[i];
            w = p.gewichte[i];
        }
    }
    return k;
}

void naehte(Verpflanzung& v, const Ortsliste& l, std::span<const Tafel> paletten) {
    const auto& punkte = v.haut.haut_punkte;
    std::uint32_t angeglichen = 0, ohne = 0;
    for (std::size_t o = 0; o + 1 < l.anfang.size(); ++o) {
        const auto ort = l.ort(o);
        if (std::ranges::any_of(ort, [&](std::uint32_t j) { return v.gesperrt[j] != 0; })) continue;
        const auto eigen = eigener_knochen(punkte[ort[0]]);
        if (std::ranges::any_of(ort, [&](std::uint32_t j) { return eigener_knochen(punkte[j]) != eigen; })) continue;
        const auto abschnitte = l.ortsabschnitte(o);
        if (abschnitte.size() < 2) continue;
        std::uint32_t bezug = ort[0];
        for (const auto j : ort) {
            if (summe(v.haut_bindung[j]) >= summe(v.haut_bindung[bezug])) bezug = j;
        }
        Bindung gemeinsam;
        for (const auto& e : v.haut_bindung[bezug]) {
            if (std::ranges::all_of(abschnitte, [&](std::uint32_t s) { return paletten[s][e.knochen]; }))
                gemeinsam.push_back(e);
        }
        if (!gemeinsam.empty()) {
            for (const auto j : ort) {
                if (v.haut_bindung[j] != gemeinsam) ++angeglichen;
                v.haut_bindung[j] = gemeinsam;
            }
            continue;
        }
        ++ohne;
        if (schalter::gesetzt("NAHT")) {
            const auto& p = punkte[bezug].position;
            std::string materialien;
            for (const auto s : abschnitte)
                materialien += text::f("{}{}", materialien.empty() ? "" : " | ", v.ziel_abschnitte[s].material);
            std::fputs(text::f("    Naht ohne gemeinsame Palette bei {:.1},{:.1},{:.1}: Bindung {} -- {}\n", p[0], p[1],
                               p[2], bindung_text(v.haut_bindung[bezug]), materialien)
                           .c_str(),
                       stderr);
        }
    }
    if (angeglichen + ohne > 0)
        v.bericht.zeilen.push_back(text::f(
            "  {} Nahtpunkte auf eine gemeinsame Bindung gebracht, {} Orte ohne gemeinsame Palette", angeglichen, ohne));
}

}  // namespace

Ergebnis<void> lippen_und_naehte(Verpflanzung& v) {
    std::vector<Tafel> paletten;
    Tafel ueberall{};
    for (const auto& a : v.ziel_abschnitte) {
        paletten.push_back(tafel(a.palette));
        for (const auto k : a.palette) ueberall[k] = true;
    }
    const auto l = ortsliste(v);
    lippen_setzen(v, l, paletten);
    beschneiden(v, ueberall);
    naehte(v, l, paletten);
    return {};
}

}  // namespace dasam
