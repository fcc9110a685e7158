// The hem: places the outfit binds rigidly to one bone (buckles, pads,
// plates) and the rings around them, the links along which the rigid-piece
// smoothing evens the transplanted binding out, and rigid pieces whose head
// chain lags far behind what their outfit bone typically carries.
#include <algorithm>
#include <cmath>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/zahl.hpp"

namespace dasam {

namespace {

// A place is rigid when each vertex carries this share of its own weight on
// one slot, always the same bone.
constexpr float kStarr = 0.95f;
// Links shorter than this join what is one point for the smoothing; the
// proximity links reach this far.
constexpr float kKurz = 0.001f;
constexpr float kNah = 1.2f;
// A rigid piece lags when its head chain is this far below its bone's
// typical share.
constexpr float kRueckstand = 0.15f;

struct Starr {
    bool besucht = false;
    bool starr = false;
    std::uint8_t knochen = 0;
};

bool nach_paar(const Ortskante& x, const Ortskante& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
}

float abstand(const vektor::V3& a, const vektor::V3& b) {
    return vektor::laenge(vektor::minus(a, b));
}

Anteile eigene_anteile(const skelett::RenderVertex& p, std::uint32_t s) {
    Anteile a;
    for (int k = 0; k < 4; ++k) {
        if (p.gewichte[k] > 0) a.push_back({p.knochen[k], static_cast<float>(p.gewichte[k]) / static_cast<float>(s)});
    }
    std::ranges::stable_sort(a, [](const Knochenanteil& x, const Knochenanteil& y) {
        return x.anteil != y.anteil ? x.anteil > y.anteil : x.knochen < y.knochen;
    });
    return a;
}

// Hem places and the unlocked places within kNah that no edge of the hem
// joins them to, found through cells of kNah.
std::vector<Ortskante> naehe(std::span<const vektor::V3> lage, std::span<const std::uint8_t> sperre,
                             std::span<const std::uint8_t> im_saum, std::span<const Ortskante> kanten) {
    using Zelle = std::array<std::int64_t, 3>;
    const auto zelle = [](const vektor::V3& p) {
        Zelle z;
        for (int k = 0; k < 3; ++k) z[k] = zahl::saettigen<std::int32_t>(std::floor(p[k] / kNah));
        return z;
    };
    // Places sorted by their cell: a cell is a range found by binary search.
    std::vector<std::pair<Zelle, std::uint32_t>> nach_zelle;
    nach_zelle.reserve(lage.size());
    for (std::uint32_t o = 0; o < lage.size(); ++o) nach_zelle.push_back({zelle(lage[o]), o});
    std::ranges::sort(nach_zelle);

    std::vector<Ortskante> nah;
    for (std::uint32_t a = 0; a < lage.size(); ++a) {
        if (!im_saum[a] || sperre[a]) continue;
        // In 64 bits: the cell beside a saturated one lies past the 32-bit
        // range and holds nothing.
        const Zelle z = zelle(lage[a]);
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    const Zelle n{z[0] + dx, z[1] + dy, z[2] + dz};
                    auto it = std::ranges::lower_bound(nach_zelle, std::pair{n, std::uint32_t{0}});
                    for (; it != nach_zelle.end() && it->first == n; ++it) {
                        const auto b = it->second;
                        if (b == a || sperre[b]) continue;
                        const Ortskante k{std::min(a, b), std::max(a, b), 0};
                        if (std::ranges::binary_search(kanten, k, nach_paar)) continue;
                        const float d = abstand(lage[a], lage[b]);
                        if (kKurz <= d && d <= kNah) nah.push_back({k.a, k.b, d});
                    }
                }
            }
        }
    }
    std::ranges::sort(nah, nach_paar);
    nah.erase(std::ranges::unique(nah, [](const Ortskante& x, const Ortskante& y) { return x.a == y.a && x.b == y.b; })
                  .begin(),
              nah.end());
    return nah;
}

// Rigid pieces whose head chain lags more than kRueckstand behind the
// median over their outfit bone's skin are lifted to that median less
// kRueckstand, the rest scaled to the remainder.
void kette_angleichen(Verpflanzung& v, std::span<const Starr> starr, std::span<const std::uint8_t> sperre) {
    const auto& punkte = v.haut.haut_punkte;
    const auto& kette = v.knochen.kopfkette;
    std::array<std::vector<float>, 256> listen;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (v.gesperrt[j] || v.haut_bindung[j].empty()) continue;
        const float x = anteil(v.haut_bindung[j], kette);
        for (int k = 0; k < 4; ++k) {
            if (punkte[j].gewichte[k] > 0) listen[punkte[j].knochen[k]].push_back(x);
        }
    }
    std::array<std::optional<float>, 256> typisch;
    for (std::size_t k = 0; k < 256; ++k) {
        auto& l = listen[k];
        if (l.empty()) continue;
        // Shares are finite quotients in 0..1: a plain sort is total here.
        std::ranges::sort(l);
        typisch[k] = l[l.size() / 2];
    }
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.haut_bindung[j];
        const auto o = v.orte.ort_index[j];
        if (v.gesperrt[j] || b.empty() || sperre[o] || !starr[o].starr || !typisch[starr[o].knochen]) continue;
        const float m = *typisch[starr[o].knochen];
        const float eigen = anteil(b, kette);
        if (!(eigen < m - kRueckstand)) continue;
        const float t = std::clamp(m - kRueckstand, 0.0f, 1.0f);
        const auto gesamt = static_cast<float>(summe(b));
        if (!(eigen > 0.0001f) || !(gesamt > 0)) continue;
        std::vector<float> neu;
        float s = 0;
        for (const auto& e : b) {
            const float w = static_cast<float>(e.gewicht) / gesamt;
            neu.push_back(std::ranges::find(kette, e.knochen) != kette.end()
                              ? w * t / eigen
                              : w * (1.0f - t) / std::max(1.0f - eigen, 0.000001f));
            s += neu.back();
        }
        if (!(s > 0.000001f)) s = 0.000001f;
        Bindung n;
        for (std::size_t i = 0; i < b.size(); ++i)
            n.push_back({b[i].knochen, zahl::gerundet<std::uint16_t>(neu[i] / s * gesamt)});
        sortieren(n);
        if (!n.empty()) b = std::move(n);
    }
}

}  // namespace

Ergebnis<void> saum(Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const auto& orte = v.orte;
    const std::size_t zahl = orte.erster.size();

    std::vector<Starr> starr(zahl);
    v.da_vorlage.assign(zahl, {});
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& p = punkte[j];
        const auto o = orte.ort_index[j];
        const std::uint32_t s = std::uint32_t{p.gewichte[0]} + p.gewichte[1] + p.gewichte[2] + p.gewichte[3];
        auto& st = starr[o];
        if (s == 0) {
            st.besucht = true;
            st.starr = false;
            continue;
        }
        if (v.da_vorlage[o].empty()) v.da_vorlage[o] = eigene_anteile(p, s);
        int f = 0;
        for (int k = 1; k < 4; ++k) {
            if (p.gewichte[k] > p.gewichte[f]) f = k;
        }
        const bool fest = static_cast<float>(p.gewichte[f]) / static_cast<float>(s) >= kStarr;
        if (!st.besucht) {
            st = {true, fest, p.knochen[f]};
        } else if (!fest || p.knochen[f] != st.knochen) {
            st.starr = false;
        }
    }

    std::vector<vektor::V3> lage(zahl);
    std::vector<std::uint8_t> sperre(zahl, 0);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto o = orte.ort_index[j];
        lage[o] = punkte[j].position;
        if (v.gesperrt[j] || mit_brille(v, v.haut_bindung[j])) sperre[o] = 1;
    }

    std::vector<std::uint8_t> im_saum(zahl);
    for (std::size_t o = 0; o < zahl; ++o) im_saum[o] = starr[o].starr;
    const auto nachbarn = ort_nachbarn(orte, v.haut.haut_dreiecke);
    // Each ring adds at least one place, so the places bound the rings too.
    std::vector<std::uint32_t> neu;
    for (std::uint32_t ring = schalter::zahl("SAUM", 1); ring > 0; --ring) {
        neu.clear();
        for (std::uint32_t o = 0; o < zahl; ++o) {
            if (!im_saum[o] && std::ranges::any_of(nachbarn[o], [&](std::uint32_t n) { return im_saum[n] != 0; }))
                neu.push_back(o);
        }
        if (neu.empty()) break;
        for (const auto o : neu) im_saum[o] = 1;
    }

    auto kanten = ortskanten(
        v, [&](std::uint32_t a, std::uint32_t b) { return !sperre[a] && !sperre[b] && (im_saum[a] || im_saum[b]); });
    const auto nah = naehe(lage, sperre, im_saum, kanten);
    kanten.insert(kanten.end(), nah.begin(), nah.end());
    std::ranges::sort(kanten, nach_paar);
    v.saum_kanten = std::move(kanten);

    kette_angleichen(v, starr, sperre);

    v.ort_bindung.assign(zahl, {});
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.ort_bindung[orte.ort_index[j]];
        if (b.empty()) b = anteile_von(v.haut_bindung[j]);
    }
    return {};
}

}  // namespace dasam
