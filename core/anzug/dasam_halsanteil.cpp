// Neck shares and the face restore: inherited neck weight brought down to
// what the outfit's own bones carry elsewhere; the outfit's own neck bones
// hand their share of the trunk weight to the suit's neck; a covered face
// follows the jaw again.
#include <algorithm>
#include <array>
#include <map>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"

namespace dasam {

namespace {

// Below this an outfit bone's median neck share is noise; a place keeps this
// much neck weight above what its outfit bones expect.
constexpr float kRauschen = 0.1f;
constexpr float kSpiel = 0.05f;

std::uint32_t da_summe(const skelett::RenderVertex& p) {
    return std::uint32_t{p.gewichte[0]} + p.gewichte[1] + p.gewichte[2] + p.gewichte[3];
}

std::uint32_t auf(const Bindung& b, std::uint8_t knochen) {
    std::uint32_t w = 0;
    for (const auto& e : b) {
        if (e.knochen == knochen) w += e.gewicht;
    }
    return w;
}

}  // namespace

void halsanteil_angleichen(Verpflanzung& v) {
    const auto& hals = v.knochen.hals_knochen;
    if (hals.empty()) return;
    const auto& punkte = v.haut.haut_punkte;
    std::map<std::uint8_t, std::vector<float>> geerbt;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        if (v.gesperrt[j] || v.haut_bindung[j].empty()) continue;
        const float c = anteil(v.haut_bindung[j], hals);
        for (int k = 0; k < 4; ++k) {
            if (punkte[j].gewichte[k] > 0) geerbt[punkte[j].knochen[k]].push_back(c);
        }
    }
    std::array<float, 256> erwartet;
    erwartet.fill(1.0f);
    for (auto& [k, liste] : geerbt) {
        std::ranges::sort(liste);
        const float m = liste[liste.size() / 2];
        erwartet[k] = m < kRauschen ? 0.0f : m;
    }

    const std::size_t orte = v.orte.erster.size();
    std::vector<float> kleinster(orte, 1.0f), groesster(orte, 0.0f);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto l = da_summe(punkte[j]);
        if (v.gesperrt[j] || v.haut_bindung[j].empty() || l == 0) continue;
        float e = 0;
        for (int k = 0; k < 4; ++k) {
            if (punkte[j].gewichte[k] > 0)
                e += static_cast<float>(punkte[j].gewichte[k]) * erwartet[punkte[j].knochen[k]];
        }
        e /= static_cast<float>(l);
        const auto o = v.orte.ort_index[j];
        kleinster[o] = std::min(kleinster[o], e);
        groesster[o] = std::max(groesster[o], anteil(v.haut_bindung[j], hals));
    }

    Punktkasten kasten;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || b.empty() || mit_brille(v, b)) continue;
        const auto o = v.orte.ort_index[j];
        const float d = groesster[o] - kleinster[o];
        if (!(d > kSpiel)) continue;
        const float t = std::clamp(groesster[o] - (d - kSpiel), 0.0f, 1.0f);
        const auto gesamt = summe(b);
        std::vector<std::uint8_t> halseintraege;
        for (const auto& e : b) {
            if (std::ranges::find(hals, e.knochen) != hals.end()) halseintraege.push_back(e.knochen);
        }
        if (gesamt == 0 || halseintraege.empty() || halseintraege.size() == b.size()) continue;
        const float g = static_cast<float>(gesamt);
        for (const auto k : halseintraege) {
            const float w = static_cast<float>(auf(b, k));
            anteil_setzen(b, k, zahl::gerundet<std::uint32_t>(w / g * t / std::max(groesster[o], 0.000001f) * g));
        }
        kasten.dazu(punkte[j].position);
    }
    if (kasten.zahl > 0)
        v.bericht.zeilen.push_back(
            text::f("  Halsanteil auf DAs Mass gebracht: {} Punkte bei {}", kasten.zahl, kasten.text()));
}

namespace {

bool rumpf(std::string_view name) {
    return name == "B" || name == "B Pelvis" || name == "B Spine" || name == "B Spine1" || name == "B Spine2" ||
           name.starts_with("B Pouch");
}

}  // namespace

std::array<std::optional<Kasten>, 256> da_kaesten(std::span<const skelett::RenderVertex> punkte) {
    std::array<std::optional<Kasten>, 256> kaesten;
    for (const auto& p : punkte) {
        for (int k = 0; k < 4; ++k) {
            if (p.gewichte[k] < 128) continue;
            auto& kasten = kaesten[p.knochen[k]];
            if (!kasten) kasten = Kasten{p.position, p.position};
            for (int c = 0; c < 3; ++c) {
                kasten->lo[c] = std::min(kasten->lo[c], p.position[c]);
                kasten->hi[c] = std::max(kasten->hi[c], p.position[c]);
            }
        }
    }
    return kaesten;
}

Kasteninhalt im_kasten(const Kasten& k, std::span<const skelett::KnochenWelt> welt) {
    Kasteninhalt in;
    for (std::size_t i = 0; i < welt.size(); ++i) {
        const auto& p = welt[i].position;
        if (k.lo[0] <= p[0] && p[0] <= k.hi[0] && k.lo[1] <= p[1] && p[1] <= k.hi[1] && k.lo[2] <= p[2] &&
            p[2] <= k.hi[2]) {
            ++in.zahl;
            in.knochen = i;
        }
    }
    return in;
}

void eigenen_hals_herstellen(Verpflanzung& v) {
    const auto& punkte = v.haut.haut_punkte;
    const auto kaesten = da_kaesten(punkte);
    const auto hals = knochen_nr(v.ct_knochen, "B Neck");
    if (!hals) return;
    const auto welt = skelett::knochen_welt(v.ct_knochen);
    std::array<bool, 256> spender{};
    std::uint32_t spenderzahl = 0;
    for (std::size_t d = 0; d < 256; ++d) {
        if (!kaesten[d]) continue;
        const auto in = im_kasten(*kaesten[d], welt);
        if (in.zahl == 1 && in.knochen == *hals) {
            spender[d] = true;
            ++spenderzahl;
        }
    }
    if (spenderzahl == 0) return;

    // A place moves the share of the trunk weight that all its vertices
    // give their donor bones at the least.
    std::vector<float> kleinster(v.orte.erster.size(), 1.0f);
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        const auto l = da_summe(punkte[j]);
        if (l == 0) continue;
        std::uint32_t s = 0;
        for (int k = 0; k < 4; ++k) {
            if (spender[punkte[j].knochen[k]]) s += punkte[j].gewichte[k];
        }
        auto& m = kleinster[v.orte.ort_index[j]];
        m = std::min(m, static_cast<float>(s) / static_cast<float>(l));
    }
    std::array<bool, 256> ist_rumpf{};
    for (std::size_t i = 0; i < v.ct_knochen.size() && i < 256; ++i) ist_rumpf[i] = rumpf(v.ct_knochen[i].name);

    Punktkasten kasten;
    float mittel = 0;
    for (std::size_t j = 0; j < punkte.size(); ++j) {
        auto& b = v.haut_bindung[j];
        if (v.gesperrt[j] || b.empty() || mit_brille(v, b)) continue;
        const float f = kleinster[v.orte.ort_index[j]];
        const auto gesamt = summe(b);
        if (!(f > 0) || gesamt == 0) continue;
        // Straight from each trunk bone to the neck: the total stays. Setting
        // a trunk bone's share instead would rescale the others, the neck
        // among them, and adding the moved weight to the neck after that
        // would count it twice: Spine2 150 and Neck 105 at 0.784 would end
        // with all 255 on the neck, and a head share of 50 beside the neck
        // (Spine2 150, Neck 55) would vanish when the whole trunk moves.
        std::uint32_t bewegt = 0;
        for (auto& e : b) {
            if (!ist_rumpf[e.knochen]) continue;
            const auto m =
                std::min<std::uint32_t>(zahl::gerundet<std::uint32_t>(static_cast<float>(e.gewicht) * f), e.gewicht);
            e.gewicht = static_cast<std::uint16_t>(e.gewicht - m);
            bewegt += m;
        }
        if (bewegt == 0) continue;
        const auto it = std::ranges::find(b, *hals, &Gewicht::knochen);
        if (it != b.end())
            it->gewicht = static_cast<std::uint16_t>(std::min<std::uint32_t>(it->gewicht + bewegt, 65535));
        else
            b.push_back({*hals, static_cast<std::uint16_t>(std::min<std::uint32_t>(bewegt, 65535))});
        sortieren(b);
        mittel += static_cast<float>(bewegt) / static_cast<float>(gesamt);
        kasten.dazu(punkte[j].position);
    }
    if (kasten.zahl > 0)
        v.bericht.zeilen.push_back(
            text::f("  DAs eigener Hals wiederhergestellt ({} Spenderknochen): {} Punkte, im Mittel {} % Rumpf -> "
                    "B Neck, bei {}",
                    spenderzahl, kasten.zahl, mittel * 100.0f / static_cast<float>(kasten.zahl), kasten.text()));
}

Ergebnis<void> halsanteil_und_gesicht(Verpflanzung& v) {
    halsanteil_angleichen(v);
    eigenen_hals_herstellen(v);
    v.haut_bindung_geloest = v.haut_bindung;
    for (const auto& [j, b] : v.kiefer_rueckgabe) {
        if (j < v.haut_bindung.size()) v.haut_bindung[j] = b;
    }
    if (!v.kiefer_rueckgabe.empty())
        v.bericht.zeilen.push_back(
            text::f("  2g fuer das bedeckte Gesicht zurueckgenommen: {} Punkte", v.kiefer_rueckgabe.size()));
    return {};
}

}  // namespace dasam
