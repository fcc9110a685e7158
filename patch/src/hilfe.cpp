/*
 * Chooses the help text for whatever the mouse points at and wraps it into lines for the help box.
 * hilfetext matches the target id in a fixed order: rifle sub-options, outfits, the named buttons,
 * then the option ids 100-799. If none match, it falls back on the preview item. umbrechen
 * measures words in Unicode scalar values rather than bytes, using naechstes to decode and weiss
 * to find breaks. hilfe_zeilen_max wraps every catalogue and fixed help text to find the one that
 * needs the most lines.
 */
#include "hilfe.hpp"

#include <algorithm>

#include "katalog.hpp"

namespace fenster {

namespace {

// One scalar value of valid UTF-8 at i; advances i.
char32_t naechstes(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    // The lead byte gives the number of continuation bytes. For example, 0xE2 is at least 0xE0, so
    // two follow, and the lead is masked with 0x3F >> 2 = 0x0F.
    const int folge = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = folge == 0 ? b : b & (0x3F >> folge);
    // Stops at the end of the string, so a cut-off sequence yields a partial value instead of
    // reading past the end.
    for (int k = 0; k < folge && i < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

// The Unicode White_Space property.
bool weiss(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view option_hilfe(std::uint32_t r, std::uint32_t o) {
    const auto& wahlen = ZEILEN[r].wahlen;
    // The option index is clamped to the last option; for example, o = 5 in a three-option row
    // reads option 2. r must be a valid ZEILEN index.
    return wahlen[std::min<std::size_t>(o, wahlen.size() - 1)].hilfe;
}

}  // namespace

std::vector<std::string> umbrechen(std::string_view text, std::size_t n) {
    std::vector<std::string> zeilen;
    std::string zeile;
    std::size_t zeilenlaenge = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t anfang = i;
        // White space is skipped one scalar at a time, and anfang keeps the byte offset where the
        // next word starts.
        if (weiss(naechstes(text, i))) continue;
        std::size_t ende = i, laenge = 1;
        // Runs to the next white space. ende ends up as the byte just past the word's last scalar,
        // and laenge counts scalars; for "héllo " that is 5 scalars in 6 bytes.
        for (std::size_t j = i; j < text.size();) {
            if (weiss(naechstes(text, j))) break;
            ende = j;
            ++laenge;
        }
        i = ende;
        const std::string_view wort = text.substr(anfang, ende - anfang);
        // The first word of a line is always taken, even if it is longer than n, so an overlong
        // word stands uncut on its own line.
        if (zeilenlaenge == 0) {
            zeile = wort;
            zeilenlaenge = laenge;
        } else if (zeilenlaenge + 1 + laenge > n) {
            zeilen.push_back(std::move(zeile));
            zeile = wort;
            zeilenlaenge = laenge;
        } else {
            zeile += ' ';
            zeile += wort;
            zeilenlaenge += 1 + laenge;
        }
    }
    // Empty or all-white text gives no lines at all.
    if (zeilenlaenge > 0) zeilen.push_back(std::move(zeile));
    return zeilen;
}

std::string_view hilfetext(const Stand& st) {
    const std::uint32_t id = st.maus_id;
    for (const Gewehrzeile& g : GEWEHRZEILEN) {
        // Rifle sub-option ids are base plus option; for example, 1011 falls in MAGAZIN (base
        // 1010) and selects option 1.
        if (id >= g.basis && id < g.basis + g.wahlen.size()) return g.wahlen[id - g.basis].hilfe;
    }
    // Outfit ids 1030-1049 (five outfits times four suits) all share one text.
    if (id >= ANZUG_ID && id < ANZUG_ID + 20) return HILFE_ANZUG;
    switch (id) {
        case EINBAUEN:
            return HILFE_EINBAU;
        case WIEDERHERSTELLEN:
            return HILFE_WIEDERHERSTELLEN;
        case LINK_SPENDE:
            return HILFE_SPENDE;
        case GALERIE_KNOPF:
            return HILFE_GALERIE;
        case ORIGINALE_KNOPF:
            return HILFE_ORIGINALE;
        default:
            break;
    }
    // For example, 512 gives row 4 (HUD) and option 12, which option_hilfe clamps to the row's
    // last option.
    if (id >= 100 && id <= 799) return option_hilfe(id / 100 - 1, id % 100);
    // Nothing matched, so the preview item's id is used. Its row is clamped into 1..7; for
    // example, 1011 gives 10, clamped to 7, which is row 6 with option 11 clamped.
    const std::uint32_t zeile = std::clamp<std::uint32_t>(st.vorschau_id / 100, 1, 7) - 1;
    return option_hilfe(zeile, st.vorschau_id % 100);
}

std::size_t hilfe_zeilen_max(std::size_t n) {
    std::size_t most = 0;
    // Wraps each text at width n and keeps the largest line count seen.
    const auto messen = [&](std::string_view t) { most = std::max(most, umbrechen(t, n).size()); };
    for (const auto& z : ZEILEN)
        for (const auto& w : z.wahlen) messen(w.hilfe);
    for (const auto& z : GEWEHRZEILEN)
        for (const auto& w : z.wahlen) messen(w.hilfe);
    for (auto t : {HILFE_ANZUG, HILFE_SPENDE, HILFE_GALERIE, HILFE_ORIGINALE, HILFE_EINBAU, HILFE_WIEDERHERSTELLEN})
        messen(t);
    return most;
}

}  // namespace fenster
