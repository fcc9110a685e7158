// Texts with placeholders, the debug form of errors, and the small string
// helpers every module shares.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

namespace text {

// A float as the messages print it. `{}` is the shortest decimal that reads
// back to the same value, never with an exponent ("1", "0.1", "-0.25");
// `{:.N}` is N fixed decimals; `+` forces a sign and a width pads on the left.
template <std::floating_point F>
struct Gleit {
    F wert;
};

std::string gleit_kurz(float wert);
std::string gleit_kurz(double wert);
// A float with the format fields `{:+W.N}` already read; N < 0 is the shortest
// form.
std::string gleit(double wert, bool plus, int breite, int stellen);
std::string gleit(float wert, bool plus, int breite, int stellen);

namespace detail {
template <class T>
decltype(auto) einpacken(T&& wert) {
    if constexpr (std::is_floating_point_v<std::remove_cvref_t<T>>) {
        return Gleit<std::remove_cvref_t<T>>{wert};
    } else {
        return std::forward<T>(wert);
    }
}
template <class T>
using eingepackt_t = std::remove_cvref_t<decltype(einpacken(std::declval<T>()))>;
}  // namespace detail

// fmt::format with the float rules above; every message of the system goes
// through here.
std::string formatiere(fmt::string_view muster, fmt::format_args werte);

template <class... A>
std::string f(fmt::format_string<detail::eingepackt_t<A>...> muster, A&&... werte) {
    return formatiere(fmt::string_view(muster), fmt::make_format_args(detail::einpacken(std::forward<A>(werte))...));
}

// Debug form of a text: in double quotes, with quotes, backslashes and
// control characters escaped.
std::string debug(std::string_view s);
// Debug form of a list of texts: ["a", "b"].
std::string debug_liste(std::span<const std::string> texte);

// Bytes from a file for a message: as they stand when every one is printable
// ASCII (0x20 to 0x7E), else "0x" and their hex digits, so the text stays
// readable and valid UTF-8 whatever the bytes are. The digits follow the
// bytes in order, or from the last byte to the first where the field is a
// little-endian word (a format number stored in a FourCC field then reads as
// that number).
enum class Hexfolge { Bytes, WortLe };
std::string druckbar_oder_hex(std::span<const std::uint8_t> bytes, Hexfolge folge = Hexfolge::Bytes);
inline std::span<const std::uint8_t> als_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// ASCII letters compared without regard to case; other bytes must match.
bool gleich_ohne_fall(std::string_view a, std::string_view b);
bool endet_ohne_fall(std::string_view s, std::string_view ende);
std::string klein(std::string_view s);

// Bytes as UTF-8 text; invalid sequences become U+FFFD, one per maximal
// invalid subpart.
std::string utf8_verlustig(std::span<const std::uint8_t> bytes);
// The bytes themselves as text when they are valid UTF-8, else "ungueltiges
// UTF-8 ab Byte {offset}".
std::expected<std::string_view, std::string> utf8_text(std::span<const std::uint8_t> bytes);
// UTF-16 (as Windows keeps names and environment values) as UTF-8; a lone
// surrogate becomes U+FFFD and sets *ersetzt when given.
std::string utf16_verlustig(std::span<const std::uint16_t> einheiten, bool* ersetzt = nullptr);

}  // namespace text

template <std::floating_point F>
struct fmt::formatter<text::Gleit<F>> {
    bool plus = false;
    int breite = 0;
    int stellen = -1;

    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto it = ctx.begin();
        auto ende = ctx.end();
        if (it != ende && *it == '+') {
            plus = true;
            ++it;
        }
        while (it != ende && *it >= '0' && *it <= '9') breite = breite * 10 + (*it++ - '0');
        if (it != ende && *it == '.') {
            ++it;
            stellen = 0;
            while (it != ende && *it >= '0' && *it <= '9') stellen = stellen * 10 + (*it++ - '0');
        }
        if (it != ende && *it != '}') throw fmt::format_error("Gleitzahl: unbekanntes Format");
        return it;
    }

    // The formatting itself is compiled once, in text.cpp, not in every
    // file that writes a message.
    template <class Ctx>
    auto format(const text::Gleit<F>& g, Ctx& ctx) const {
        const std::string s = text::gleit(g.wert, plus, breite, stellen);
        return std::copy(s.begin(), s.end(), ctx.out());
    }
};
