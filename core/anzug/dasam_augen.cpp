// Eyes: the outfit's eyeballs are little closed spheres on bones of their
// own, which the nearest-triangle transfer binds like the face around them.
// Each is rebound as the suit binds its eye (an iris cap on the eye bone, a
// blend ring, the rest on the eye bone's parent) and locked; skin that the
// transfer hung on an eye bone farther out than any suit vertex it moves
// loses that bone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"

namespace dasam {

namespace {

// An eyeball's vertex count must reach this, its box stay within kAusdehnung
// and its centre within kAugennaehe of the suit's eye bone.
constexpr std::size_t kMindestpunkte = 8;
constexpr float kAusdehnung = 8.0f;
constexpr float kAugennaehe = 2.0f;

// Each coordinate divided before adding, so the sum stays in range.
vektor::V3 mittelpunkt(std::span<const vektor::V3> punkte) {
    vektor::V3 m{};
    const auto n = static_cast<float>(punkte.size());
    for (const auto& p : punkte) {
        for (int k = 0; k < 3; ++k) m[k] += p[k] / n;
    }
    return m;
}

// The angle between w and the unit vector g; not a number for a NaN input.
float winkel(const vektor::V3& w, const vektor::V3& g) {
    const float c = vektor::punkt(w, g) / std::max(vektor::laenge(w), 1e-6f);
    // NaN passes both tests and stays NaN.
    return vektor::arkuskosinus(c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c);
}

float abstand(const vektor::V3& a, const vektor::V3& b) {
    return vektor::laenge(vektor::minus(a, b));
}

void paare_zeigen(const Verpflanzung& v) {
    if (!schalter::gesetzt("PAARE")) return;
    for (const auto& [k, m] : v.kopfnah) std::fputs(text::f("KOPFNAH DA Nr{:3} -> {:.2}\n", unsigned{k}, m).c_str(), stdout);
}

}  // namespace

std::optional<Kugel> kugelmitte(std::span<const vektor::V3> punkte) {
    if (punkte.size() <= 3) return std::nullopt;
    // Normal equations of |p|^2 = 2 p.c + (r^2 - |c|^2), as one 4x5 matrix.
    std::array<std::array<double, 5>, 4> m{};
    for (const auto& p : punkte) {
        const std::array<double, 4> a{2.0 * p[0], 2.0 * p[1], 2.0 * p[2], 1.0};
        const double s = static_cast<double>(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k) m[i][k] += a[i] * a[k];
            m[i][4] += a[i] * s;
        }
    }
    // Gauss-Jordan with partial pivoting; of equal pivots the upper row
    // stays. Coplanar points leave a pivot near 0.
    for (int k = 0; k < 4; ++k) {
        int zeile = k;
        for (int i = k + 1; i < 4; ++i) {
            if (std::fabs(m[i][k]) > std::fabs(m[zeile][k])) zeile = i;
        }
        if (!(std::fabs(m[zeile][k]) >= 1e-9)) return std::nullopt;
        std::swap(m[k], m[zeile]);
        for (int i = 0; i < 4; ++i) {
            if (i == k) continue;
            const double f = m[i][k] / m[k][k];
            m[i][k] = 0;
            for (int c = k + 1; c < 5; ++c) m[i][c] -= f * m[k][c];
        }
    }
    std::array<double, 4> u{};
    for (int i = 0; i < 4; ++i) u[i] = m[i][4] / m[i][i];
    const double r2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2] + u[3];
    if (!(r2 > 0 && std::isfinite(r2))) return std::nullopt;
    Kugel k{{static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])},
            std::sqrt(static_cast<float>(r2)), 0.0f};
    for (const auto& p : punkte) {
        const float f = std::fabs(abstand(p, k.mitte) - k.radius);
        if (f > k.fehler) k.fehler = f;
    }
    return k;
}

Ergebnis<void> augen(Verpflanzung& v) {
    paare_zeigen(v);
    const auto& punkte = v.haut.haut_punkte;
    const std::size_t n = punkte.size();
    v.gesperrt.assign(n, 0);

    const auto& knochen = v.ct_knochen;
    const auto welt = skelett::knochen_welt(knochen);
    std::vector<std::uint32_t> augenknochen;
    for (std::size_t i = 0; i < knochen.size(); ++i) {
        if (knochen[i].name.ends_with(" Eye")) augenknochen.push_back(static_cast<std::uint32_t>(i));
    }

    // Rigid groups: vertices wholly on one own bone, per bone, ascending.
    std::array<std::vector<std::uint32_t>, 256> starr;
    std::array<bool, 256> gemischt{};
    for (std::size_t j = 0; j < n; ++j) {
        const auto& p = punkte[j];
        int slots = 0, slot = 0;
        for (int k = 0; k < 4; ++k) {
            if (p.gewichte[k] != 0) ++slots, slot = k;
        }
        if (slots == 1 && p.gewichte[slot] == 255) {
            starr[p.knochen[slot]].push_back(static_cast<std::uint32_t>(j));
        } else {
            for (int k = 0; k < 4; ++k) {
                if (p.gewichte[k] != 0) gemischt[p.knochen[k]] = true;
            }
        }
    }

    // Per eyeball vertex: 0 not in the group, 1 rest, 2 iris, 3 ring.
    std::vector<std::uint8_t> rolle;
    for (std::size_t b = 0; b < starr.size(); ++b) {
        const auto& gruppe = starr[b];
        if (gemischt[b] || gruppe.size() < kMindestpunkte) continue;
        std::vector<vektor::V3> lage;
        lage.reserve(gruppe.size());
        for (const auto j : gruppe) lage.push_back(punkte[j].position);
        const auto mitte = mittelpunkt(lage);
        float ausdehnung = 0;
        for (int k = 0; k < 3; ++k) {
            const auto [lo, hi] = std::ranges::minmax(lage, {}, [k](const vektor::V3& p) { return p[k]; });
            ausdehnung = std::max(ausdehnung, hi[k] - lo[k]);
        }
        if (!(ausdehnung <= kAusdehnung) || augenknochen.empty()) continue;
        std::uint32_t e = augenknochen[0];
        float naehe = abstand(welt[e].position, mitte);
        for (const auto a : augenknochen) {
            const float d = abstand(welt[a].position, mitte);
            if (d < naehe) e = a, naehe = d;
        }
        // Bones are bytes in a binding: an eye bone or parent past 255
        // would wrap onto another bone.
        const std::uint32_t eltern_nr = knochen[e].eltern;
        if (!(naehe <= kAugennaehe) || e > 255 || eltern_nr > 255) continue;
        const auto auge = static_cast<std::uint8_t>(e);
        const auto eltern = static_cast<std::uint8_t>(eltern_nr);
        const auto& augpunkt = welt[e].position;

        // The suit's eyeball (vertices wholly on the eye bone) and the reach
        // of the eye bone over the lid vertices that blend it.
        std::vector<vektor::V3> ct_auge;
        float reichweite = 0;
        for (const auto& z : v.ziel_abschnitte) {
            if (v.ct_punkte.empty()) break;
            const auto hoch = std::min<std::uint32_t>(z.abschnitt.hoechster_vertex,
                                                      static_cast<std::uint32_t>(v.ct_punkte.size() - 1));
            for (std::uint32_t p = z.abschnitt.tiefster_vertex; p <= hoch; ++p) {
                const auto bindung = echte_bindung(v.ct_punkte[p], z.palette);
                const auto& pos = v.ct_punkte[p].position;
                if (bindung.size() == 1 && bindung[0] == Gewicht{auge, 255}) {
                    ct_auge.push_back(pos);
                } else if (std::ranges::find(bindung, auge, &Gewicht::knochen) != bindung.end()) {
                    reichweite = std::max(reichweite, abstand(pos, augpunkt));
                }
            }
        }
        if (ct_auge.size() < 4) continue;
        auto blick = vektor::minus(mittelpunkt(ct_auge), augpunkt);
        blick = vektor::mal(blick, 1.0f / std::max(vektor::laenge(blick), 1e-6f));
        const auto ct_kugel = kugelmitte(ct_auge);
        const auto ct_mitte = ct_kugel ? ct_kugel->mitte : mittelpunkt(ct_auge);
        float kegel = 0;
        for (const auto& x : ct_auge) {
            const float w = winkel(vektor::minus(x, ct_mitte), blick);
            if (w > kegel) kegel = w;
        }
        const auto da_kugel = kugelmitte(lage);
        const auto da_mitte = da_kugel ? da_kugel->mitte : mittelpunkt(lage);

        rolle.assign(n, 0);
        for (const auto j : gruppe) {
            v.gesperrt[j] = 1;
            rolle[j] = winkel(vektor::minus(punkte[j].position, da_mitte), blick) <= kegel ? 2 : 1;
        }
        for (const auto& t : v.haut.haut_dreiecke) {
            if (t[0] >= n || t[1] >= n || t[2] >= n || !rolle[t[0]] || !rolle[t[1]] || !rolle[t[2]]) continue;
            for (int k = 0; k < 3; ++k) {
                const auto a = t[k], c = t[(k + 1) % 3];
                if ((rolle[a] == 2) == (rolle[c] == 2)) continue;
                rolle[rolle[a] == 2 ? c : a] = 3;
            }
        }
        std::uint32_t iris = 0, ring = 0;
        for (const auto j : gruppe) {
            if (rolle[j] == 2) {
                v.haut_bindung[j] = {{auge, 255}};
                ++iris;
            } else if (rolle[j] == 3) {
                v.haut_bindung[j] = {{auge, 128}, {eltern, 127}};
                ++ring;
            } else {
                v.haut_bindung[j] = {{eltern, 255}};
            }
        }

        std::uint32_t umgehaengt = 0;
        const std::uint8_t nur_auge[] = {auge};
        for (std::size_t j = 0; j < n; ++j) {
            auto& bindung = v.haut_bindung[j];
            if (v.gesperrt[j] || std::ranges::find(bindung, auge, &Gewicht::knochen) == bindung.end()) continue;
            if (abstand(punkte[j].position, augpunkt) <= reichweite) continue;
            abnehmen(bindung, nur_auge, eltern);
            ++umgehaengt;
        }
        v.bericht.zeilen.push_back(
            text::f("  Augapfel ({} Punkte) an Knochen {} ({}): Iriskappe {} Punkte im {:.0}-Grad-Kegel, Mischring {}, "
                    "Rest am Kopf {}; {} Hautpunkte jenseits {:.2} umgehaengt",
                    gruppe.size(), e, knochen[e].name, iris, kegel * 57.29578f, ring, unsigned{eltern}, umgehaengt,
                    reichweite));
    }
    return {};
}

}  // namespace dasam
