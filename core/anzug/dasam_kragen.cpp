// Collar and head shell: the head and neck weight the skin inherited is
// brought down to what the outfit's own bones say plus a margin, and rigid
// head parts (a helmet, a mask) that inherited mostly head chain move with
// the head chain alone.
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <optional>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"

namespace dasam {

namespace {

// Same squared radius as the mouth step uses; collar places near the mouth are left to that step.
constexpr float kMundnah2 = 25.0f;
// A donor for skin bound to head and neck alone carries at most this much of
// them; a head shell's places inherited at least kSchale head chain.
constexpr float kSpender = 0.05f;
constexpr float kSchale = 0.6f;
// Marks that no vertex was found, in erster and in spender's result.
constexpr std::uint32_t kKeiner = std::numeric_limits<std::uint32_t>::max();

bool mundnah(const Verpflanzung& v, const vektor::V3& p) {
    const auto d = vektor::minus(p, v.mundmitte);
    return vektor::punkt(d, d) <= kMundnah2;
}

// With nur_gewicht, entries of zero weight do not count. mit_brille sets it, while kopfschale does
// not, so there even a zero-weight goggles entry excludes the vertex.
bool auf_liste(const Bindung& b, std::span<const std::uint8_t> liste, bool nur_gewicht) {
    return std::ranges::any_of(b, [&](const Gewicht& e) {
        return (!nur_gewicht || e.gewicht > 0) && std::ranges::find(liste, e.knochen) != liste.end();
    });
}

// The place's head share by the outfit: its first vertex's own bones'
// head-nearness, weighted; none without weight or with a bone not measured.
std::optional<float> da_kopfanteil(const Verpflanzung& v, const skelett::RenderVertex& p) {
    // Weighted mean of kopfnah over the own weight bytes. For example, 200 on a bone of nearness 1
    // and 55 on one of 0 give 200 / 255 ≈ 0.78.
    std::uint32_t l = 0;
    for (const auto g : p.gewichte) l += g;
    if (l == 0) return std::nullopt;
    float s = 0;
    for (int k = 0; k < 4; ++k) {
        if (p.gewichte[k] == 0) continue;
        const auto n = v.kopfnah.find(p.knochen[k]);
        if (n == v.kopfnah.end()) return std::nullopt;
        s += static_cast<float>(p.gewichte[k]) * n->second;
    }
    return s / static_cast<float>(l);
}

std::string eintraege(const Verpflanzung& v, const Bindung& b) {
    std::string s;
    for (const auto& e : b) {
        if (!s.empty()) s += ", ";
        s += text::f("{}:{:.0}", knochenname(v.ct_knochen, e.knochen), static_cast<float>(e.gewicht) / 2.55f);
    }
    return s;
}

void melden(Bericht& b, const Punktkasten& k, std::string_view was) {
    if (k.zahl > 0) b.zeilen.push_back(text::f("  {}: {} Punkte bei {}", was, k.zahl, k.text()));
}

// The unlocked vertex nearest `p` whose snapshot binding carries at most
// kSpender head and neck and no goggles; the lowest of equals.
std::uint32_t spender(const Verpflanzung& v, const std::vector<Bindung>& vorher, const vektor::V3& p) {
    // Linear scan over every vertex; because the comparison is strict, the lowest index wins among
    // equal distances.
    std::uint32_t beste = kKeiner;
    float best = 0;
    for (std::size_t j = 0; j < vorher.size(); ++j) {
        const auto& b = vorher[j];
        if (b.empty() || v.gesperrt[j] || !(anteil(b, v.knochen.kopf_hals) <= kSpender) || mit_brille(v, b)) continue;
        const auto d = vektor::minus(v.haut.haut_punkte[j].position, p);
        const float q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (beste == kKeiner || q < best) {
            beste = static_cast<std::uint32_t>(j);
            best = q;
        }
    }
    return beste;
}

std::uint16_t gewicht16(std::uint64_t w) {
    // Clamps a widened sum to the 16-bit weight range.
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(w, 65535));
}

// In the first pass, each place gets the mean head and neck share inherited by its unlocked
// vertices away from the mouth, and the outfit's share at its first such vertex. A target of that
// share plus the margin is set only where the mean is above it. For example, outfit 0.3, margin
// 0.05 and mean 0.5 give a target of 0.35.
void kragen(Verpflanzung& v) {
    const float rand = schalter::kommazahl("KRAGEN", 0.05f);
    const auto& punkte = v.haut.haut_punkte;
    const auto& kh = v.knochen.kopf_hals;
    // Snapshot taken before any change, so a donor's binding does not depend on which vertices
    // were already reduced.
    const std::vector<Bindung> vorher = v.haut_bindung;
    const std::size_t orte = v.orte.erster.size();

    std::vector<std::uint32_t> erster(orte, kKeiner);
    std::vector<std::optional<float>> da(orte);
    std::vector<float> summe_geerbt(orte, 0.0f);
    std::vector<std::uint32_t> zahl(orte, 0);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || mundnah(v, punkte[j].position) || b.empty() || mit_brille(v, b)) continue;
        const auto o = v.orte.ort_index[j];
        if (erster[o] == kKeiner) {
            erster[o] = static_cast<std::uint32_t>(j);
            da[o] = da_kopfanteil(v, punkte[j]);
        }
        summe_geerbt[o] += anteil(b, kh);
        ++zahl[o];
    }
    std::vector<std::optional<float>> ziel(orte);
    for (std::size_t o = 0; o < orte; ++o) {
        if (zahl[o] == 0 || !da[o]) continue;
        const float m = summe_geerbt[o] / static_cast<float>(zahl[o]);
        if (m - *da[o] - rand > 0) ziel[o] = std::clamp(*da[o] + rand, 0.0f, 1.0f);
    }

    Punktkasten kasten;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto o = v.orte.ort_index[j];
        auto& b = v.haut_bindung[j];
        if (!ziel[o] || b.empty() || v.gesperrt[j] || mit_brille(v, b)) continue;
        const float geerbt = anteil(b, kh);
        const std::uint64_t gesamt = summe(b);
        std::uint64_t kopf = 0;
        for (const auto& e : b) {
            if (std::ranges::find(kh, e.knochen) != kh.end()) kopf += e.gewicht;
        }
        if (kopf == 0) continue;
        // Head weight is scaled down to the target share of the whole. For example, a total of
        // 1000 with 600 on head and neck and a target of 0.35 gives 350, freeing 250. The 400 on
        // other bones then gains in proportion, each entry getting e × 250 / 400.
        const auto neu = zahl::gerundet<std::uint32_t>(*ziel[o] * static_cast<float>(gesamt));
        // Head weight is only ever lowered here, never raised.
        if (!(neu < kopf)) continue;
        const std::uint64_t frei = kopf - neu;
        for (auto& e : b) {
            if (std::ranges::find(kh, e.knochen) != kh.end())
                e.gewicht = gewicht16(std::uint64_t{e.gewicht} * neu / kopf);
        }
        if (gesamt != kopf) {
            for (auto& e : b) {
                if (std::ranges::find(kh, e.knochen) == kh.end())
                    e.gewicht = gewicht16(e.gewicht + e.gewicht * frei / (gesamt - kopf));
            }
        } else {
            // Nothing but head and neck: the freed weight goes as the nearest
            // vertex off the head binds.
            const auto s = spender(v, vorher, punkte[j].position);
            if (s == kKeiner) continue;
            // The floor of 1 keeps an all-zero donor binding from dividing by zero.
            const std::uint64_t dt = std::max<std::uint32_t>(summe(vorher[s]), 1);
            for (const auto& e : vorher[s]) {
                const std::uint64_t dazu = e.gewicht * frei / dt;
                if (dazu == 0) continue;
                const auto it = std::ranges::find(b, e.knochen, &Gewicht::knochen);
                if (it != b.end())
                    it->gewicht = gewicht16(it->gewicht + dazu);
                else
                    b.push_back({e.knochen, gewicht16(dazu)});
            }
        }
        sortieren(b);
        // Printed only for the first measured vertex of each place.
        if (erster[o] == j && schalter::gesetzt("KRAGENZEIG")) {
            const auto& p = punkte[j].position;
            std::fputs(
                text::f("KRAGEN ({:5.1},{:5.1},{:5.1}) DA-Kopf {:.2} geerbt {:.2} dist {:4.1} | [{}] -> [{}]\n", p[0],
                        p[1], p[2], *da[o], geerbt, v.haut_abstand[j], eintraege(v, vorher[j]), eintraege(v, b))
                    .c_str(),
                stdout);
        }
        kasten.dazu(punkte[j].position);
    }
    melden(v.bericht, kasten, "Kopfanteil auf DAs Mass gebracht");
}

// A place counts as a rigid shell when every unlocked, bound vertex has at least 0.6 of its weight
// on the head chain, the place has own weight, and at each vertex the largest own byte is at least
// 95% of the sum. In such places, every bone off the chain is set to zero.
void kopfschale(Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const auto& kette = v.knochen.kopfkette;
    const std::size_t orte = v.orte.erster.size();
    std::vector<float> kleinster(orte, 1.0f);
    std::vector<std::uint8_t> eigen(orte, 0), starr(orte, 1);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || b.empty()) continue;
        const auto o = v.orte.ort_index[j];
        if (summe(b) > 0) kleinster[o] = std::min(kleinster[o], anteil(b, kette));
        std::uint32_t s = 0;
        std::uint8_t m = 0;
        for (const auto g : punkte[j].gewichte) {
            s += g;
            m = std::max(m, g);
        }
        if (s > 0) eigen[o] = 1;
        // For example, 250 of 255 is about 0.98, which is rigid, while 200 of 255 is not. A vertex
        // without own weight never clears starr.
        if (static_cast<float>(m) < 0.95f * static_cast<float>(s)) starr[o] = 0;
    }
    Punktkasten kasten;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.haut_bindung[j];
        const auto o = v.orte.ort_index[j];
        if (v.gesperrt[j] || b.empty() || mundnah(v, punkte[j].position) || !eigen[o] || !starr[o] ||
            !(kleinster[o] >= kSchale) || auf_liste(b, v.knochen.brillen_knochen, false))
            continue;
        // The bones are collected first, because anteil_setzen rewrites b while the loop would
        // still be reading it.
        std::vector<std::uint8_t> fremd;
        for (const auto& e : b) {
            if (std::ranges::find(kette, e.knochen) == kette.end()) fremd.push_back(e.knochen);
        }
        for (const auto k : fremd) anteil_setzen(b, k, 0);
        if (!fremd.empty()) kasten.dazu(punkte[j].position);
    }
    melden(v.bericht, kasten, "Steife Kopfschale vom Rumpf geloest");
}

}  // namespace

bool mit_brille(const Verpflanzung& v, const Bindung& b) {
    // Only goggles entries that carry weight count.
    return auf_liste(b, v.knochen.brillen_knochen, true);
}

void Punktkasten::dazu(const vektor::V3& p) {
    // The first point sets both corners, so the bounds never start from arbitrary values.
    if (zahl++ == 0) lo = hi = p;
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
    }
}

std::string Punktkasten::text() const {
    return text::f("x {:.1}..{:.1}, y {:.1}..{:.1}, z {:.1}..{:.1}", lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
}

Ergebnis<void> kragen_und_kopfschale(Verpflanzung& v) {
    // kragen runs first, so the shell test measures head-chain shares after the collar reduction.
    kragen(v);
    kopfschale(v);
    return {};
}

}  // namespace dasam
