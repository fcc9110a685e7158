// Section palettes: a section's palette keeps its number of slots, but
// slots whose bones its skin no longer uses take the bones it misses,
// heaviest first and mirrored pairs together. Where the mouth needs room,
// the section's skin first gives up its eye-following bones. An added bone
// whose mirror partner ended up in no palette is taken out again.
#include <algorithm>
#include <array>
#include <map>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"

namespace dasam {

namespace {

struct Fehlend {
    std::uint8_t knochen;
    std::uint64_t masse;
};

// Per bone the weight on it over the section's distinct corner vertices.
std::array<std::uint64_t, 256> masse(const Verpflanzung& v, std::span<const Bindung> quelle, std::uint32_t s,
                                     std::vector<std::uint8_t>& gesehen) {
    std::array<std::uint64_t, 256> m{};
    std::ranges::fill(gesehen, 0);
    const auto& dreiecke = v.haut.haut_dreiecke;
    for (std::size_t t = 0; t < dreiecke.size(); ++t) {
        if (v.dreieck_abschnitt[t] != s) continue;
        for (int k = 0; k < 3; ++k) {
            const auto j = dreiecke[t][k];
            if (gesehen[j]) continue;
            gesehen[j] = 1;
            for (const auto& e : quelle[j]) m[e.knochen] += e.gewicht;
        }
    }
    return m;
}

// Bones with mass the palette lacks, heaviest first (ties by bone), and the
// slots whose bone has no mass, ascending.
void fehlend_und_frei(const std::array<std::uint64_t, 256>& m, std::span<const std::uint8_t> palette,
                      std::vector<Fehlend>& fehlend, std::vector<std::uint32_t>& frei) {
    std::array<bool, 256> drin{};
    for (const auto k : palette) drin[k] = true;
    fehlend.clear();
    for (std::size_t k = 0; k < 256; ++k) {
        if (m[k] > 0 && !drin[k]) fehlend.push_back({static_cast<std::uint8_t>(k), m[k]});
    }
    std::ranges::sort(fehlend, [](const Fehlend& a, const Fehlend& b) {
        return a.masse != b.masse ? a.masse > b.masse : a.knochen < b.knochen;
    });
    frei.clear();
    for (std::uint32_t i = 0; i < palette.size(); ++i) {
        if (m[palette[i]] == 0) frei.push_back(i);
    }
}

// The gaze bones' weight goes to the heaviest other bone, or, with no
// other bone, to the head. Whether `b` changed.
bool blick_abgeben(Bindung& b, std::span<const std::uint8_t> blick, std::uint8_t kopf) {
    if (std::ranges::none_of(b, [&](const Gewicht& e) {
            return e.gewicht > 0 && std::ranges::find(blick, e.knochen) != blick.end();
        }))
        return false;
    abnehmen(b, blick, kopf);
    return true;
}

// A mirrored pair's shared key: " R " and " L " each made a blank.
std::string paarschluessel(std::string_view name) {
    std::string s(name);
    for (const std::string_view seite : {" R ", " L "}) {
        for (auto p = s.find(seite); p != std::string::npos; p = s.find(seite, p + 1)) s.replace(p, 3, " ");
    }
    return s;
}

// The partner's name of a mirrored bone: every " R " turned into " L ", or
// without one every " L " into " R "; none for a bone of neither side.
std::optional<std::string> spiegelname(std::string_view name) {
    const bool rechts = name.contains(" R ");
    if (!rechts && !name.contains(" L ")) return std::nullopt;
    std::string s(name);
    const std::string_view von = rechts ? " R " : " L ", nach = rechts ? " L " : " R ";
    for (auto p = s.find(von); p != std::string::npos; p = s.find(von, p + 3)) s.replace(p, 3, nach);
    return s;
}

}  // namespace

Ergebnis<void> paletten_nachziehen(Verpflanzung& v) {
    const auto& knochen = v.ct_knochen;
    std::vector<std::uint8_t> blick;
    for (std::size_t k = 0; k < knochen.size() && k < 256; ++k) {
        if (knochen[k].name.ends_with(" Eye")) blick.push_back(static_cast<std::uint8_t>(k));
    }
    const std::uint8_t kopf = knochen_nr(knochen, "B Head").value_or(6);

    std::vector<Bindung> quelle;
    quelle.reserve(v.haut_bindung.size());
    for (std::size_t j = 0; j < v.haut_bindung.size(); ++j)
        quelle.push_back(v.lippen_vorgemerkt.size() > j && v.lippen_vorgemerkt[j] ? *v.lippen_vorgemerkt[j]
                                                                                  : v.haut_bindung[j]);
    v.alte_paletten.clear();
    for (const auto& a : v.ziel_abschnitte) v.alte_paletten.push_back(a.palette);
    v.palettenwechsel.clear();

    const auto& dreiecke = v.haut.haut_dreiecke;
    std::vector<std::uint8_t> gesehen(v.haut.haut_punkte.size());
    std::vector<Fehlend> fehlend;
    std::vector<std::uint32_t> frei;
    for (std::uint32_t s = 0; s < v.ziel_abschnitte.size(); ++s) {
        auto& abschnitt = v.ziel_abschnitte[s];
        auto m = masse(v, quelle, s, gesehen);
        if (std::ranges::all_of(m, [](std::uint64_t x) { return x == 0; })) continue;
        fehlend_und_frei(m, abschnitt.palette, fehlend, frei);

        const bool mund = std::ranges::any_of(
            fehlend, [&](const Fehlend& f) { return knochenname(knochen, f.knochen).contains("Mouth"); });
        if (frei.size() < fehlend.size() && mund) {
            std::uint32_t abgegeben = 0;
            for (std::size_t t = 0; t < dreiecke.size(); ++t) {
                if (v.dreieck_abschnitt[t] != s) continue;
                for (int k = 0; k < 3; ++k) {
                    const auto j = dreiecke[t][k];
                    if (v.gesperrt[j]) continue;
                    if (blick_abgeben(v.haut_bindung[j], blick, kopf)) ++abgegeben;
                    blick_abgeben(quelle[j], blick, kopf);
                    if (j < v.lippen_vorgemerkt.size() && v.lippen_vorgemerkt[j])
                        blick_abgeben(*v.lippen_vorgemerkt[j], blick, kopf);
                }
            }
            if (abgegeben > 0) {
                v.bericht.zeilen.push_back(text::f("  {} Hautpunkte in {} geben die Blickfolge fuer die Lippen ab",
                                                   abgegeben, abschnitt.material));
                m = masse(v, quelle, s, gesehen);
                fehlend_und_frei(m, abschnitt.palette, fehlend, frei);
            }
        }
        if (fehlend.empty() || frei.empty()) continue;

        // Groups of one pair key in the order they first appear, heaviest
        // group first (a stable sort keeps equal ones in that order).
        struct Gruppe {
            std::string schluessel;
            std::vector<std::uint8_t> knochen;
            std::uint64_t masse = 0;
        };
        std::vector<Gruppe> gruppen;
        for (const auto& f : fehlend) {
            auto schluessel = paarschluessel(knochenname(knochen, f.knochen));
            auto it = std::ranges::find(gruppen, schluessel, &Gruppe::schluessel);
            if (it == gruppen.end()) {
                gruppen.push_back({std::move(schluessel), {}, 0});
                it = gruppen.end() - 1;
            }
            it->knochen.push_back(f.knochen);
            it->masse += f.masse;
        }
        std::ranges::stable_sort(gruppen, std::ranges::greater{}, &Gruppe::masse);
        std::vector<std::uint8_t> genommen;
        for (const auto& g : gruppen) {
            if (genommen.size() + g.knochen.size() <= frei.size())
                genommen.insert(genommen.end(), g.knochen.begin(), g.knochen.end());
        }
        std::string notizen;
        for (std::size_t i = 0; i < genommen.size(); ++i) {
            const auto slot = frei[i];
            v.palettenwechsel.push_back({abschnitt.abschnitt.pos, slot, genommen[i]});
            notizen += text::f("{}{} statt {}", i > 0 ? ", " : "", knochenname(knochen, genommen[i]),
                               knochenname(knochen, abschnitt.palette[slot]));
            abschnitt.palette[slot] = genommen[i];
        }
        if (!genommen.empty())
            v.bericht.zeilen.push_back(text::f("  Palette {} nachgezogen: {}", abschnitt.material, notizen));
    }

    // Added halves of a mirrored pair whose partner no palette carries.
    std::array<bool, 256> ueberall{};
    for (const auto& a : v.ziel_abschnitte) {
        for (const auto k : a.palette) ueberall[k] = true;
    }
    std::array<bool, 256> verwaist{};
    std::uint32_t verwaiste = 0;
    for (const auto& w : v.palettenwechsel) {
        const auto spiegel = spiegelname(knochenname(knochen, w.knochen));
        if (!spiegel) continue;
        bool da = false;
        for (std::size_t k = 0; k < 256 && !da; ++k) da = ueberall[k] && knochenname(knochen, k) == *spiegel;
        if (!da) {
            verwaist[w.knochen] = true;
            ++verwaiste;
        }
    }
    if (verwaiste == 0) return {};
    for (std::size_t s = 0; s < v.ziel_abschnitte.size(); ++s) {
        auto& palette = v.ziel_abschnitte[s].palette;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (verwaist[palette[i]]) palette[i] = v.alte_paletten[s][i];
        }
    }
    std::erase_if(v.palettenwechsel, [&](const Palettenwechsel& w) { return verwaist[w.knochen]; });
    v.bericht.zeilen.push_back(text::f("  {} verwaiste Paarhaelften wieder ausgebaut", verwaiste));
    return {};
}

}  // namespace dasam
