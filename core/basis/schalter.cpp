/*
 * Reads environment variables as checked UTF-8 text and parses them as unsigned integers, floats
 * or comma-separated float lists. text is the single way in: every other reader calls it first. A
 * value with a bad encoding is treated as unset rather than repaired, and each parser falls back
 * to its default, or to an empty list, on anything it rejects.
 */
#include "basis/schalter.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "basis/text.hpp"

namespace schalter {

std::optional<std::string> text(const char* name) {
#ifdef _WIN32
    // The wide call: the narrow one would hand back the value in the ANSI
    // code page.
    std::wstring weit(name, name + std::strlen(name));
    const wchar_t* wert = _wgetenv(weit.c_str());
    if (!wert) return std::nullopt;
    bool ersetzt = false;
    std::string aus = ::text::utf16_verlustig({reinterpret_cast<const std::uint16_t*>(wert), std::wcslen(wert)}, &ersetzt);
    if (ersetzt) return std::nullopt;
    return aus;
#else
    const char* wert = std::getenv(name);
    if (!wert) return std::nullopt;
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(wert), std::strlen(wert)};
    // Valid UTF-8 is exactly what the lossy conversion leaves as it was.
    std::string aus = ::text::utf8_verlustig(bytes);
    if (aus.size() != bytes.size() || std::memcmp(aus.data(), wert, bytes.size()) != 0) return std::nullopt;
    return aus;
#endif
}

bool gesetzt(const char* name) { return text(name).has_value(); }

std::uint32_t zahl(const char* name, std::uint32_t standard) {
    const auto wert = text(name);
    if (!wert) return standard;
    std::string_view ziffern = *wert;
    if (ziffern.starts_with('+')) ziffern.remove_prefix(1);
    // "+42" gives 42, while "-1", "4x" or a lone "+" give standard.
    if (ziffern.empty()) return standard;
    std::uint64_t n = 0;
    for (char c : ziffern) {
        if (c < '0' || c > '9') return standard;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked per digit, so a long run of digits cannot wrap the sum.
        if (n > 0xFFFFFFFFu) return standard;
    }
    return static_cast<std::uint32_t>(n);
}

std::optional<float> als_kommazahl(std::string_view wort) {
    // One sign at most: from_chars takes a minus itself but no plus.
    if (wort.starts_with('+')) {
        wort.remove_prefix(1);
        // "+-1" is refused here; "-+1" fails inside from_chars, which accepts only a minus before
        // the number.
        if (wort.starts_with('+') || wort.starts_with('-')) return std::nullopt;
    }
    float f = 0;
    const char* ende = wort.data() + wort.size();
    const auto [stelle, fehler] = std::from_chars(wort.data(), ende, f, std::chars_format::general);
    // An out-of-range value reports result_out_of_range, and trailing text such as "1.5x" leaves
    // stelle short of ende; both give none, as does an empty word.
    if (fehler != std::errc{} || stelle != ende) return std::nullopt;
    return f;
}

float kommazahl(const char* name, float standard) {
    const auto wert = text(name);
    if (!wert) return standard;
    const auto f = als_kommazahl(*wert);
    return f && std::isfinite(*f) ? *f : standard;
}

std::vector<float> kommazahlen(const char* name) {
    std::vector<float> aus;
    const auto wert = text(name);
    if (!wert) return aus;
    std::string_view rest = *wert;
    while (true) {
        const auto komma = rest.find(',');
        auto stueck = rest.substr(0, komma);
        while (!stueck.empty() && std::isspace(static_cast<unsigned char>(stueck.front()))) stueck.remove_prefix(1);
        while (!stueck.empty() && std::isspace(static_cast<unsigned char>(stueck.back()))) stueck.remove_suffix(1);
        // "1.5, -2,,x" yields [1.5, -2]: empty and unreadable pieces are skipped, and a trailing
        // comma only adds one empty piece.
        if (const auto f = als_kommazahl(stueck)) aus.push_back(*f);
        if (komma == std::string_view::npos) break;
        rest.remove_prefix(komma + 1);
    }
    return aus;
}

}  // namespace schalter
