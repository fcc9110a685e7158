// Rigid pieces and the holster: along the hem's links, the transplanted
// binding may differ between two places only as much as the outfit's own
// binding does there, plus a tolerance; and the skin over the holster is
// pushed outwards so the suit's holster does not show through.
#include <algorithm>

#include "anzug/dasam_schritte.hpp"
#include "basis/schalter.hpp"
#include "basis/text.hpp"

namespace dasam {

namespace {

// Transplanted bindings may differ by the outfit's own difference plus
// kSpiel.
constexpr float kSpiel = 0.1f;
// The holster region: x at or below kHolsterX, z at or below kHolsterZ;
// the push is full kHolsterBreite further out.
constexpr float kHolsterX = -17.5f;
constexpr float kHolsterZ = 6.0f;
constexpr float kHolsterBreite = 3.5f;

void stuecke_glaetten(Verpflanzung& v) {
    std::vector<float> grenzen;
    for (const auto& k : v.saum_kanten) grenzen.push_back(unterschied(v.da_vorlage[k.a], v.da_vorlage[k.b]) + kSpiel);
    const auto bewegt = anteile_angleichen(v.ort_bindung, v.saum_kanten, grenzen, schalter::zahl("STUECK", 24));
    const auto kasten = anteile_zurueck(v, v.ort_bindung, bewegt);
    if (kasten.zahl > 0)
        v.bericht.zeilen.push_back(
            text::f("  Stufen im starren Stueck geglaettet: {} Punkte bei {}", kasten.zahl, kasten.text()));
}

void holster(Verpflanzung& v) {
    // A finite depth only: the switch refuses "nan" and "inf".
    const float tiefe = schalter::kommazahl("HOLSTER", 1.0f);
    const auto& punkte = v.haut.haut_punkte;
    v.holster_versatz.assign(punkte.size(), 0.0f);
    Punktkasten kasten;
    float groesster = 0;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto& p = punkte[j].position;
        // Written so that a coordinate that is not a number stays outside.
        if (!(p[0] <= kHolsterX && p[2] <= kHolsterZ)) continue;
        const float t = std::clamp((kHolsterX - p[0]) / kHolsterBreite, 0.0f, 1.0f);
        const float s = t * t * (3.0f - 2.0f * t);
        if (!(s > 0)) continue;
        v.holster_versatz[j] = -tiefe * s;
        groesster = std::max(groesster, tiefe * s);
        kasten.dazu(p);
    }
    if (kasten.zahl > 0)
        v.bericht.zeilen.push_back(text::f("  Holsterschale nach aussen: {} Punkte, hoechstens {:.2} bei {}",
                                           kasten.zahl, groesster, kasten.text()));
}

}  // namespace

Ergebnis<void> stuecke_und_holster(Verpflanzung& v) {
    stuecke_glaetten(v);
    holster(v);
    return {};
}

}  // namespace dasam
