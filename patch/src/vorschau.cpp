/*
 * Chooses which pictures the preview panel lists for an option id, and fits a bitmap into a
 * drawing area. vorschau_liste tries the id ranges in a fixed order: weapon rows, suit ids, then
 * the catalogue rows with their special cases.
 */
#include "vorschau.hpp"

#include <algorithm>

#include "katalog.hpp"

namespace fenster {

std::vector<Vorschaueintrag> vorschau_liste(const Stand& st) {
    // A nonzero letzte_wahl_id wins over vorschau_id; zero means nothing was hovered.
    const std::uint32_t id = st.letzte_wahl_id != 0 ? st.letzte_wahl_id : st.vorschau_id;
    for (const Gewehrzeile& g : GEWEHRZEILEN) {
        if (id >= g.basis && id < g.basis + g.wahlen.size()) {
            const Katalogwahl& w = g.wahlen[id - g.basis];
            return {{w.bild, w.label}};
        }
    }
    if (id >= ANZUG_ID && id < ANZUG_ID + 20) {
        // Suit ids come in groups of four, so ANZUG_ID + 9 gives suit 2; each suit has two
        // pictures.
        const std::uint32_t v = (id - ANZUG_ID) / 4;
        return {{ANZUG_BILDER[v][0], ANZUG_TITEL[v][0]}, {ANZUG_BILDER[v][1], ANZUG_TITEL[v][1]}};
    }
    // Ids outside 100..799 fall back to the preview item; then hundreds pick the row and the last
    // two digits the option, so 315 in a four-option row gives r 2, o 3.
    const std::uint32_t c = id >= 100 && id <= 799 ? id : st.vorschau_id;
    const std::uint32_t r = std::clamp<std::uint32_t>(c / 100, 1, 7) - 1;
    const std::uint32_t o = std::min<std::uint32_t>(c % 100, static_cast<std::uint32_t>(ZEILEN[r].wahlen.size()) - 1);
    if (r == ZEILE_GEWEHR && o == 1) {
        // visier 1 and magazin 0 give picture 2.
        const std::uint32_t i = 2 * st.visier + st.magazin;
        return {{GEWEHR_DA_BILDER[i], GEWEHR_DA_TITEL[i]}};
    }
    if (r == ZEILE_SAM) {
        std::vector<Vorschaueintrag> liste;
        const auto& ansichten = SAM_ANSICHTEN[std::min<std::uint32_t>(o, 2)];
        for (std::size_t i = 0; i < 8; ++i) liste.push_back({ansichten[i], SAM_TITEL[i]});
        // A nonzero suit in slot s replaces entries 2s and 2s+1 with that suit's two pictures;
        // suits are stored 1-based.
        for (std::size_t s = 0; s < 4; ++s) {
            if (const std::uint32_t v = st.anzug[s]; v != 0) {
                liste[2 * s].bild = ANZUG_BILDER[v - 1][0];
                liste[2 * s + 1].bild = ANZUG_BILDER[v - 1][1];
            }
        }
        return liste;
    }
    return {{ZEILEN[r].wahlen[o].bild, ZEILEN[r].wahlen[o].label}};
}

Groesse einpassen(std::int32_t bw, std::int32_t bh, std::int32_t aw, std::int32_t ah) {
    // A 400 x 200 bitmap in 200 x 200 gets ratios 0.5 and 1.0, takes 0.5 and is drawn 200 x 100,
    // with truncation.
    const float f = std::clamp(std::min(static_cast<float>(aw) / static_cast<float>(bw),
                                        static_cast<float>(ah) / static_cast<float>(bh)),
                               0.05f, 3.0f);
    return {static_cast<std::int32_t>(static_cast<float>(bw) * f), static_cast<std::int32_t>(static_cast<float>(bh) * f)};
}

}  // namespace fenster
