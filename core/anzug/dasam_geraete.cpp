// Rigid devices off the jaw: a compact suit face bone (a goggle mount) gets
// on each skin vertex exactly the share its compact outfit partner has
// there; a vertex lagging alone behind a unanimous neighbourhood is lifted
// to it; and skin the outfit holds rigidly where the suit's jaw pulls at it
// loses the jaw, so it does not open with the mouth.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"

namespace dasam {

namespace {

// The limit is a squared distance, so mundnah compares without a square root: a point within 5
// units of v.mundmitte counts as near the mouth, since 5 * 5 = 25.
constexpr float kMundnah2 = 25.0f;
// A suit device bone: this many influences, six in ten dominant, tight; its
// outfit partner's centre at most kPartner away.
constexpr std::uint32_t kGeraetEinfluesse = 20;
// Spreads must be strictly below kEng. kPartner is a plain distance, because the partner search
// takes the square root before comparing.
constexpr double kEng = 8.0;
constexpr double kPartner = 2.5;
// Shares within this difference count as one, differences of fewer weight
// units are rounding.
constexpr float kEinig = 0.15f;
// A vertex whose weight on the bone differs from the target by at most 2 units is left as it is.
// For example, am_ct 40 is kept for a target of 42 and rewritten for a target of 43.
constexpr std::int64_t kSpiel = 3;

// Every pass in this file skips vertices for which this is true, so skin at the mouth keeps the
// binding it already has.
bool mundnah(const Verpflanzung& v, const vektor::V3& p) {
    const auto d = vektor::minus(p, v.mundmitte);
    return vektor::punkt(d, d) <= kMundnah2;
}

// All entries naming the bone are added, so duplicate entries count together. An empty binding or
// an absent bone gives 0.
std::uint32_t auf(const Bindung& b, std::uint8_t knochen) {
    std::uint32_t w = 0;
    for (const auto& e : b) {
        if (e.knochen == knochen) w += e.gewicht;
    }
    return w;
}

bool hat(const Bindung& b, std::uint8_t knochen) {
    return std::ranges::find(b, knochen, &Gewicht::knochen) != b.end();
}

// This is also true for an empty binding, because all_of of nothing is true. Every caller has
// already skipped empty bindings.
bool nur(const Bindung& b, std::uint8_t knochen) {
    return std::ranges::all_of(b, [&](const Gewicht& e) { return e.knochen == knochen; });
}

// Only a GERAET switch holding exactly three numbers gives a probe point. Without one, none of the
// trace prints below fire.
std::optional<vektor::V3> geraet_punkt() {
    const auto z = schalter::kommazahlen("GERAET");
    if (z.size() != 3) return std::nullopt;
    return vektor::V3{z[0], z[1], z[2]};
}

// The test is a box of half-width 0.4 on each axis, with strict bounds. It is always false when
// there is no probe point.
bool am_punkt(const std::optional<vektor::V3>& d, const vektor::V3& p) {
    return d && std::fabs(p[0] - (*d)[0]) < 0.4f && std::fabs(p[1] - (*d)[1]) < 0.4f &&
           std::fabs(p[2] - (*d)[2]) < 0.4f;
}

// Uncapped, like da_summe: the partner's share is this over that, so bytes of
// a skin that sum above 255 still give the partner all of a vertex it holds
// alone.
std::uint32_t da_gewicht(const skelett::RenderVertex& p, std::uint8_t knochen) {
    std::uint32_t w = 0;
    for (int k = 0; k < 4; ++k) {
        if (p.knochen[k] == knochen) w += p.gewichte[k];
    }
    return w;
}

// The first slot is widened to 32 bits before adding, so four full bytes sum to 1020 rather than
// wrapping.
std::uint32_t da_summe(const skelett::RenderVertex& p) {
    return std::uint32_t{p.gewichte[0]} + p.gewichte[1] + p.gewichte[2] + p.gewichte[3];
}

// The nearest vertex (squared distance, the first of equals) among those
// `nimm` accepts, or none.
template <class F>
std::optional<std::size_t> naechster(std::span<const skelett::RenderVertex> punkte, const vektor::V3& p, F nimm) {
    // This scans every vertex once per call. It gives none when punkte is empty or when nimm
    // rejects every index.
    std::optional<std::size_t> bester;
    double d_best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < punkte.size(); ++k) {
        if (!nimm(k)) continue;
        const double d = quadratabstand(punkte[k].position, p);
        if (d < d_best) d_best = d, bester = k;
    }
    return bester;
}

// Returns the suit bones that found a partner, in ct_streuung order. For each such bone, the
// vertices' weight on it is rewritten to the partner's share from the representative vertex.
std::vector<std::uint8_t> starre_geraete(Verpflanzung& v, const std::optional<vektor::V3>& zeig) {
    const auto& punkte = v.haut.haut_punkte;
    std::vector<std::uint8_t> gepaart;
    for (const auto& [g, s] : v.ct_streuung) {
        const std::string_view name = knochenname(v.ct_knochen, g);
        // Both counts are multiplied in 64 bits. For example, anzahl 20 with fest 12 passes, since
        // 120 >= 120, but fest 11 fails.
        if (!(s.anzahl >= kGeraetEinfluesse && std::uint64_t{s.fest} * 10 >= std::uint64_t{s.anzahl} * 6 &&
              s.streuung < kEng && name.starts_with("BF") && !name.ends_with(" Eye")))
            continue;
        std::optional<std::size_t> partner;
        double naehe = 0;
        // This picks the nearest candidate within kPartner. The strict < keeps the earlier
        // candidate on ties, and .at throws if a candidate has no da_streuung entry.
        for (std::size_t i = 0; i < v.geraet_kandidaten.size(); ++i) {
            const auto& m = v.da_streuung.at(v.geraet_kandidaten[i]).mitte;
            double d = 0;
            for (int c = 0; c < 3; ++c) d += (m[c] - s.mitte[c]) * (m[c] - s.mitte[c]);
            d = std::sqrt(d);
            if (d <= kPartner && (!partner || d < naehe)) partner = i, naehe = d;
        }
        if (!partner) continue;
        const auto d = v.geraet_kandidaten[*partner];
        // The partner is consumed, so a later device bone cannot pair with the same outfit bone.
        v.geraet_kandidaten.erase(v.geraet_kandidaten.begin() + static_cast<std::ptrdiff_t>(*partner));
        gepaart.push_back(g);
        // Donors are fixed before this bone's rewrite loop: unlocked vertices with a non-empty
        // binding that lacks g. Replacement bones therefore come from bindings this pass has not
        // touched.
        std::vector<std::uint8_t> spender(punkte.size(), 0);
        std::vector<Bindung> spender_bindung(punkte.size());
        for (std::size_t j = 0; j < punkte.size(); ++j) {
            if (v.gesperrt[j] || v.haut_bindung[j].empty() || hat(v.haut_bindung[j], g)) continue;
            spender[j] = 1;
            spender_bindung[j] = v.haut_bindung[j];
        }

        std::uint32_t gesetzt = 0, befreit = 0;
        for (std::size_t j = 0; j < punkte.size(); ++j) {
            auto& b = v.haut_bindung[j];
            const auto& p = punkte[j].position;
            if (v.gesperrt[j] || b.empty() || mundnah(v, p)) continue;
            // The outfit side is read from the vertex's representative. A representative with zero
            // total weight gives no share, so the vertex is skipped.
            const auto& r = punkte[v.vertreter[j]];
            const std::uint32_t da_gesamt = da_summe(r);
            if (da_gesamt == 0) continue;
            const std::uint32_t am_da = da_gewicht(r, d), am_ct = auf(b, g), ct_gesamt = summe(b);
            if (am_punkt(zeig, p)) {
                std::fputs(text::f("GERAET V{} ({:.2},{:.2},{:.2}) am_da {}/{} am_ct {}/{} bindung {}\n", j, p[0], p[1],
                                   p[2], am_da, da_gesamt, am_ct, ct_gesamt, bindung_text(b))
                               .c_str(),
                           stderr);
            }
            // When neither side has the bone, there is nothing to align.
            if (am_ct == 0 && am_da == 0) continue;
            // For example, am_da 128 of 255 with ct_gesamt 200 gives 100.39, so the target rounds
            // to 100. A partner holding the vertex alone gives the whole ct_gesamt.
            const auto ziel = zahl::gerundet<std::uint32_t>(static_cast<double>(am_da) / da_gesamt * ct_gesamt);
            if (std::llabs(std::int64_t{am_ct} - std::int64_t{ziel}) < kSpiel) continue;
            std::optional<std::size_t> quelle;
            // If g is the vertex's only bone, dropping it would leave nothing. The nearest donor's
            // binding then supplies the bones that take the freed weight.
            if (nur(b, g)) quelle = naechster(punkte, p, [&](std::size_t k) { return spender[k] != 0; });
            anteil_setzen(b, g, ziel, quelle ? &spender_bindung[*quelle] : nullptr);
            // A target of zero counts as freed, and any other target counts as set.
            ++(ziel == 0 ? befreit : gesetzt);
        }
        if (gesetzt + befreit > 0) {
            v.bericht.zeilen.push_back(
                text::f("  Starres Geraet [{}] {} <-> DA Nr {}: {} Punkte auf DAs Anteil gesetzt, {} vom Streugewicht "
                        "befreit",
                        unsigned{g}, name, unsigned{d}, gesetzt, befreit));
        }
    }
    return gepaart;
}

// One neighbour position: its share of the current bone, its first vertex, and its squared
// distance to the vertex under test.
struct Nachbar {
    float anteil;
    std::uint32_t punkt;
    float abstand2;
};

// For each paired bone, this lifts a vertex whose share trails a neighbourhood that nearly all
// agrees. Shares come from a copy taken before the bone's pass, so a lift never feeds into another
// vertex's median in the same pass.
void nachbarschaft(Verpflanzung& v, std::span<const std::uint8_t> geraete, const std::optional<vektor::V3>& zeig) {
    if (geraete.empty()) return;
    const auto& punkte = v.haut.haut_punkte;
    const auto nachbarn = ort_nachbarn(v.orte, v.haut.haut_dreiecke);
    std::vector<float> anteil(punkte.size());
    std::vector<std::uint8_t> hat_anteil(punkte.size());
    std::vector<Nachbar> eintraege;
    for (const auto g : geraete) {
        // The copy also supplies the fallback binding for each lift.
        const auto vorher = v.haut_bindung;
        for (std::size_t j = 0; j < punkte.size(); ++j) {
            const auto t = summe(vorher[j]);
            hat_anteil[j] = t != 0;
            anteil[j] = t == 0 ? 0.0f : static_cast<float>(auf(vorher[j], g)) / static_cast<float>(t);
        }
        std::uint32_t gehoben = 0;
        for (std::size_t j = 0; j < punkte.size(); ++j) {
            const auto& p = punkte[j].position;
            if (!hat_anteil[j] || v.gesperrt[j] || mundnah(v, p)) continue;
            eintraege.clear();
            // Neighbours are positions, not vertices. Each position is judged by its first
            // vertex's lock and share.
            for (const auto o : nachbarn[v.orte.ort_index[j]]) {
                const auto n = v.orte.erster[o];
                if (v.gesperrt[n] || !hat_anteil[n]) continue;
                const auto dv = vektor::minus(punkte[n].position, p);
                eintraege.push_back({anteil[n], n, vektor::punkt(dv, dv)});
            }
            // Fewer than four usable neighbours are too few to call them unanimous.
            if (eintraege.size() < 4) continue;
            // Shares are finite quotients; equal ones stay in place order.
            std::ranges::stable_sort(eintraege, {}, &Nachbar::anteil);
            // For an even count this takes the upper median. With four entries it is index 2.
            const float med = eintraege[eintraege.size() / 2].anteil;
            const auto einig_zahl =
                std::ranges::count_if(eintraege, [&](const Nachbar& e) { return std::fabs(e.anteil - med) <= kEinig; });
            const float einig = static_cast<float>(einig_zahl) / static_cast<float>(eintraege.size());
            if (am_punkt(zeig, p)) {
                std::fputs(text::f("NACHBAR V{} ({:.2},{:.2},{:.2}) selbst {:.2} med {:.2} einig {:.2} n {}\n", j, p[0],
                                   p[1], p[2], anteil[j], med, einig, eintraege.size())
                               .c_str(),
                           stderr);
            }
            // For example, five neighbours of which four lie within 0.15 of a median of 0.9 give
            // einig 0.8. A vertex at 0.3 trails by 0.6 and is lifted.
            if (!(einig >= 0.8f && med - anteil[j] > 0.5f)) continue;
            // This is never null at the use below, because the median entry itself agrees with the
            // median.
            const Nachbar* bester = nullptr;
            for (const auto& e : eintraege) {
                if (std::fabs(e.anteil - med) <= kEinig && (!bester || e.abstand2 < bester->abstand2)) bester = &e;
            }
            // The target is the vertex's current total times the median. For example, a total of
            // 200 and a median of 0.9 give 180.
            const auto ziel = zahl::gerundet<std::uint32_t>(static_cast<double>(summe(v.haut_bindung[j])) * med);
            anteil_setzen(v.haut_bindung[j], g, ziel, &vorher[bester->punkt]);
            ++gehoben;
        }
        if (gehoben > 0) {
            v.bericht.zeilen.push_back(
                text::f("  Nachbarschaft [{}] {}: {} Punkte gingen als einzige nicht mit, jetzt auf dem Median der "
                        "Nachbarschaft",
                        unsigned{g}, knochenname(v.ct_knochen, g), gehoben));
        }
    }
}

// The first loop collects, per position: the largest jaw share of any vertex there, whether any
// vertex there has outfit weights, and whether every such vertex is rigid. The second loop removes
// the jaw from vertices that meet all of these.
void kiefer_loesen(Verpflanzung& v) {
    const auto kiefer = knochen_nr(v.ct_knochen, "BF Jaw");
    if (!kiefer) return;
    const auto brille = knochen_nr(v.ct_knochen, "BF NVGoggles");
    const auto& punkte = v.haut.haut_punkte;
    const std::size_t orte = v.orte.erster.size();
    std::vector<float> kiefer_max(orte, 0.0f);
    // starr starts true and is cleared by any non-rigid vertex at the position. eigen records that
    // at least one vertex was checked.
    std::vector<std::uint8_t> starr(orte, 1), eigen(orte, 0);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || b.empty()) continue;
        const auto o = v.orte.ort_index[j];
        if (const auto t = summe(b); t > 0)
            kiefer_max[o] = std::max(kiefer_max[o], static_cast<float>(auf(b, *kiefer)) / static_cast<float>(t));
        const auto& r = punkte[v.vertreter[j]];
        const auto s = da_summe(r);
        if (s == 0) continue;
        eigen[o] = 1;
        // A vertex counts as rigid when one slot carries at least 95% of its sum. For example,
        // slots 250 and 5 give 250 >= 242.25 and are rigid, while 200 and 55 are not.
        if (*std::ranges::max_element(r.gewichte) < 0.95 * s) starr[o] = 0;
    }
    const auto vorher = v.haut_bindung;
    std::uint32_t geloest = 0;
    vektor::V3 lo{}, hi{};
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.haut_bindung[j];
        const auto& p = punkte[j].position;
        const auto o = v.orte.ort_index[j];
        if (v.gesperrt[j] || b.empty() || mundnah(v, p) || !eigen[o] || !starr[o] || !(kiefer_max[o] >= 0.25f))
            continue;
        // Skin that also carries the goggle bone keeps its jaw weight. This check applies only
        // when that bone exists.
        if (!hat(b, *kiefer) || (brille && hat(b, *brille))) continue;
        std::optional<std::size_t> quelle;
        // A vertex bound to the jaw alone takes the bones of the nearest unlocked vertex whose
        // pre-pass binding has no jaw.
        if (nur(b, *kiefer)) {
            quelle = naechster(punkte, p, [&](std::size_t k) {
                return !v.gesperrt[k] && !vorher[k].empty() && !hat(vorher[k], *kiefer);
            });
        }
        // The binding is recorded with its vertex index before the jaw leaves it, but only when
        // mund_zu is set.
        if (v.mund_zu) v.kiefer_rueckgabe.emplace_back(static_cast<std::uint32_t>(j), b);
        anteil_setzen(b, *kiefer, 0, quelle ? &vorher[*quelle] : nullptr);
        // This grows a box over the freed vertices for the report. The first freed vertex seeds
        // both corners.
        for (int k = 0; k < 3; ++k) {
            lo[k] = geloest == 0 ? p[k] : std::min(lo[k], p[k]);
            hi[k] = geloest == 0 ? p[k] : std::max(hi[k], p[k]);
        }
        ++geloest;
    }
    if (geloest > 0) {
        v.bericht.zeilen.push_back(text::f("  Steife Teile vom Kiefer geloest: {} Punkte bei x {:.1}..{:.1}, y {:.1}..{:.1}, "
                                           "z {:.1}..{:.1}",
                                           geloest, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]));
    }
}

}  // namespace

// For example, entries (3, 200) and (7, 55) print as "[(3, 200), (7, 55)]". The separator is added
// only once something follows the bracket.
std::string bindung_text(const Bindung& b) {
    std::string s = "[";
    for (const auto& e : b) s += text::f("{}({}, {})", s.size() > 1 ? ", " : "", unsigned{e.knochen}, e.gewicht);
    return s + "]";
}

// Only the first three indices of each triangle form edges. Edges with an index outside the
// position map, or with both ends at one position, are skipped.
std::vector<std::vector<std::uint32_t>> ort_nachbarn(const Orte& orte,
                                                     std::span<const std::array<std::uint16_t, 4>> dreiecke) {
    std::vector<std::vector<std::uint32_t>> n(orte.erster.size());
    for (const auto& t : dreiecke) {
        for (int k = 0; k < 3; ++k) {
            const auto a = t[k], b = t[(k + 1) % 3];
            if (a >= orte.ort_index.size() || b >= orte.ort_index.size()) continue;
            const auto oa = orte.ort_index[a], ob = orte.ort_index[b];
            if (oa == ob) continue;
            n[oa].push_back(ob);
            n[ob].push_back(oa);
        }
    }
    // Each triangle adds an edge once per side, so shared edges repeat. Sorting and then unique
    // leave each neighbour once, in ascending order.
    for (auto& l : n) {
        std::ranges::sort(l);
        l.erase(std::ranges::unique(l).begin(), l.end());
    }
    return n;
}

// The neighbourhood pass sees the device pass's result and only its paired bones. The jaw pass
// runs last on the lifted bindings. The function always reports success.
Ergebnis<void> geraete(Verpflanzung& v) {
    const auto zeig = geraet_punkt();
    const auto gepaart = starre_geraete(v, zeig);
    nachbarschaft(v, gepaart, zeig);
    kiefer_loesen(v);
    return {};
}

}  // namespace dasam
