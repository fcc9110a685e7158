/*
 * Formats floats in shortest or fixed form, builds quoted debug and hex renderings, compares ASCII
 * without case, and converts between raw bytes, UTF-8 and UTF-16. kurz produces the shortest float
 * text that gleit_kurz and the Gleit formatter share, and gleit_feld adds sign and padding.
 * utf8_folge classifies one sequence and drives both utf8_verlustig, which replaces invalid parts,
 * and utf8_text, which rejects them.
 */
#include "basis/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace text {

namespace {
// Shortest round-trip digits, written out without an exponent: 1e20f prints
// as "100000000000000000000", not as its exact binary value.
template <class F>
std::string kurz(F wert) {
    std::array<char, 64> puffer{};
    // Scientific without a precision yields the shortest digits that read back to the value, e.g.
    // 12.5 as "1.25e+01"; the rest rewrites that without an exponent.
    auto [ende, fehler] = std::to_chars(puffer.data(), puffer.data() + puffer.size(), wert, std::chars_format::scientific);
    if (fehler != std::errc{}) return "?";
    const std::string_view roh(puffer.data(), ende);
    const auto e = roh.find('e');
    if (e == std::string_view::npos) return std::string(roh);  // inf, nan
    std::string aus;
    std::string_view mantisse = roh.substr(0, e);
    if (mantisse.starts_with('-')) {
        aus += '-';
        mantisse.remove_prefix(1);
    }
    std::string ziffern;
    for (char c : mantisse) {
        if (c != '.') ziffern += c;
    }
    int exponent = 0;
    // from_chars takes no "+", so a plus after the "e" is stepped over.
    std::from_chars(roh.data() + e + 1 + (roh[e + 1] == '+'), roh.data() + roh.size(), exponent);
    // "1.25e+01" gives ziffern "125", exponent 1 and vorkomma 2, hence "12.5"; "1e-03" gives
    // vorkomma -2, hence "0.001"; "1e+20" pads 20 zeros.
    const int vorkomma = exponent + 1;  // digits before the point
    if (vorkomma <= 0) {
        aus += "0.";
        aus.append(static_cast<std::size_t>(-vorkomma), '0');
        aus += ziffern;
    } else if (static_cast<std::size_t>(vorkomma) >= ziffern.size()) {
        aus += ziffern;
        aus.append(static_cast<std::size_t>(vorkomma) - ziffern.size(), '0');
    } else {
        aus += ziffern.substr(0, static_cast<std::size_t>(vorkomma));
        aus += '.';
        aus += ziffern.substr(static_cast<std::size_t>(vorkomma));
    }
    return aus;
}
}  // namespace

std::string gleit_kurz(float wert) { return kurz(wert); }
std::string gleit_kurz(double wert) { return kurz(wert); }

namespace {
template <class F>
std::string gleit_feld(F wert, bool plus, int breite, int stellen) {
    std::string s = stellen >= 0 ? fmt::format("{:.{}f}", wert, stellen) : kurz(wert);
    // gleit(1.5f, true, 6, 2) gives "1.50", then "+1.50", then " +1.50"; a string already as long
    // as breite is left unpadded.
    if (plus && !s.starts_with('-')) s.insert(s.begin(), '+');
    if (static_cast<int>(s.size()) < breite) s.insert(0, static_cast<std::size_t>(breite) - s.size(), ' ');
    return s;
}
}  // namespace

std::string gleit(double wert, bool plus, int breite, int stellen) { return gleit_feld(wert, plus, breite, stellen); }
std::string gleit(float wert, bool plus, int breite, int stellen) { return gleit_feld(wert, plus, breite, stellen); }

std::string formatiere(fmt::string_view muster, fmt::format_args werte) { return fmt::vformat(muster, werte); }

std::string debug(std::string_view s) {
    std::string aus = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': aus += "\\\""; break;
            case '\\': aus += "\\\\"; break;
            case '\n': aus += "\\n"; break;
            case '\r': aus += "\\r"; break;
            case '\t': aus += "\\t"; break;
            case '\0': aus += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    aus += fmt::format("\\u{{{:x}}}", c);
                } else {
                    aus += static_cast<char>(c);
                }
        }
    }
    aus += '"';
    return aus;
}

std::string druckbar_oder_hex(std::span<const std::uint8_t> bytes, Hexfolge folge) {
    // An empty span counts as printable and gives an empty string.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x20 && b <= 0x7E; })) {
        return std::string(bytes.begin(), bytes.end());
    }
    std::string aus = "0x";
    aus.reserve(2 + 2 * bytes.size());
    const auto ziffern = [&](std::uint8_t b) { aus += fmt::format("{:02X}", b); };
    // Bytes 01 00 00 00 read as 0x00000001 with WortLe and as 0x01000000 with Bytes.
    if (folge == Hexfolge::WortLe) {
        std::for_each(bytes.rbegin(), bytes.rend(), ziffern);
    } else {
        std::for_each(bytes.begin(), bytes.end(), ziffern);
    }
    return aus;
}

std::string debug_liste(std::span<const std::string> texte) {
    std::string aus = "[";
    for (std::size_t i = 0; i < texte.size(); ++i) aus += (i ? ", " : "") + debug(texte[i]);
    return aus + "]";
}

namespace {
// Only A to Z change, so the bytes of multibyte UTF-8 are never altered.
char klein_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool gleich_ohne_fall(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (klein_ascii(a[i]) != klein_ascii(b[i])) return false;
    }
    return true;
}

bool endet_ohne_fall(std::string_view s, std::string_view ende) {
    return s.size() >= ende.size() && gleich_ohne_fall(s.substr(s.size() - ende.size()), ende);
}

std::string klein(std::string_view s) {
    std::string aus(s);
    for (char& c : aus) c = klein_ascii(c);
    return aus;
}

namespace {

// The sequence starting at b[i]: how many bytes it takes (at least 1) and
// whether they are one valid UTF-8 character. Overlong forms, surrogates and
// values past U+10FFFF are invalid.
std::pair<std::size_t, bool> utf8_folge(std::span<const std::uint8_t> b, std::size_t i) {
    const std::uint8_t c = b[i];
    if (c < 0x80) return {1, true};
    // Length and the allowed range of the second byte.
    std::size_t laenge = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        laenge = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        laenge = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        laenge = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    }
    // C0, C1, F5 to FF and stray continuation bytes each count as one invalid byte.
    if (laenge == 0) return {1, false};
    std::size_t k = 1;
    for (; k < laenge && i + k < b.size(); ++k) {
        const std::uint8_t d = b[i + k];
        const bool passt = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
        if (!passt) break;
    }
    // k counts the bytes that still fit, so an invalid result spans the maximal invalid prefix: E2
    // 82 41 gives {2, false}, one U+FFFD, then "A" on its own; a sequence cut off by the end of b
    // stops k early the same way.
    return {k, k == laenge};
}

}  // namespace

std::string utf8_verlustig(std::span<const std::uint8_t> b) {
    static constexpr std::string_view ersatz = "\xEF\xBF\xBD";
    std::string aus;
    aus.reserve(b.size());
    std::size_t i = 0;
    while (i < b.size()) {
        const auto [laenge, gueltig] = utf8_folge(b, i);
        if (gueltig) {
            aus.append(reinterpret_cast<const char*>(b.data() + i), laenge);
        } else {
            aus += ersatz;
        }
        i += laenge;
    }
    return aus;
}

std::expected<std::string_view, std::string> utf8_text(std::span<const std::uint8_t> b) {
    for (std::size_t i = 0; i < b.size();) {
        // Plain ASCII, the bulk of most texts, goes eight bytes at a time.
        if (i + 8 <= b.size()) {
            std::uint64_t acht = 0;
            std::memcpy(&acht, b.data() + i, 8);
            // The mask tests the top bit of all eight bytes whatever the byte order; memcpy avoids
            // an unaligned load.
            if ((acht & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const auto [laenge, gueltig] = utf8_folge(b, i);
        // The offset reported is where the offending sequence starts.
        if (!gueltig) return std::unexpected(f("ungueltiges UTF-8 ab Byte {}", i));
        i += laenge;
    }
    // The view points into b, so it is valid only while those bytes live.
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

std::string utf16_verlustig(std::span<const std::uint16_t> roh, bool* ersetzt) {
    std::string aus;
    for (std::size_t i = 0; i < roh.size(); ++i) {
        char32_t c = roh[i];
        const bool hoch = c >= 0xD800 && c < 0xDC00;
        if (hoch && i + 1 < roh.size() && roh[i + 1] >= 0xDC00 && roh[i + 1] < 0xE000) {
            // A high then low surrogate combine: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, and ++i consumes the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (roh[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
            // *ersetzt is only ever set, never cleared, so the caller must start it at false.
            if (ersetzt) *ersetzt = true;
        }
        // c is encoded in one to four UTF-8 bytes by its range; 0x1F600 takes the four-byte
        // branch.
        if (c < 0x80) {
            aus += static_cast<char>(c);
        } else if (c < 0x800) {
            aus += static_cast<char>(0xC0 | (c >> 6));
            aus += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            aus += static_cast<char>(0xE0 | (c >> 12));
            aus += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            aus += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            aus += static_cast<char>(0xF0 | (c >> 18));
            aus += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            aus += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            aus += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return aus;
}

}  // namespace text
