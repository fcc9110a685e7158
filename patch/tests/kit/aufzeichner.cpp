/*
 * Records drawing calls in place of a real surface and supports the tests' text lookups. Fonts
 * from schrift_machen get 1-based handles into schriften. textbreite treats every font as
 * fixed-pitch, sized by the selected font's height, or by height 14 when none is selected.
 */
#include "kit/aufzeichner.hpp"

namespace kit {

std::int32_t zeichen(std::string_view s) {
    std::int32_t n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a multi-byte character
    // counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::int32_t Aufzeichner::textbreite(std::string_view s) {
    // Handle 0 means no font is selected. Any other handle n reads schriften[n - 1], whose stored
    // height is negative.
    const std::int32_t hoehe = gewaehlt ? -schriften.at(gewaehlt - 1).hoehe : 14;
    return zeichen(s) * ((hoehe * 55 + 50) / 100);
}

fenster::Griff Aufzeichner::schrift_machen(std::int32_t hoehe, std::int32_t gewicht) {
    schriften.push_back({hoehe, gewicht});
    return schriften.size();
}

const Text* Aufzeichner::finde(std::string_view s) const {
    for (const auto& t : texte)
        if (t.s == s) return &t;
    return nullptr;
}

std::vector<Text> Aufzeichner::beginnend(std::string_view anfang) const {
    std::vector<Text> v;
    for (const auto& t : texte)
        if (t.s.starts_with(anfang)) v.push_back(t);
    return v;
}

}  // namespace kit
