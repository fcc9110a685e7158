/*
 * Parses OBJ text line by line into positions, flipped texture coordinates and fan-split
 * triangles. naechste_zeile cuts lines, and Woerter splits each line into words. The first word
 * picks the statement, and every other statement is skipped. Face corners are resolved by ecke
 * against the positions and uvs read so far, so indices can refer only to earlier lines. The first
 * malformed line stops the parse with an ObjFehler that carries its 1-based line number.
 */
#include "formate/objio.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace objio {

std::string ObjFehler::anzeige() const { return text::f("OBJ: {}", text); }

std::string ObjFehler::debug() const { return text::f("ObjFehler({})", text::debug(text)); }

std::optional<std::string_view> Woerter::naechstes() {
    // Leading white space is skipped, so a line that is blank or all white space yields no word.
    const auto anfang = rest_.find_first_not_of(leer);
    if (anfang == std::string_view::npos) return std::nullopt;
    rest_.remove_prefix(anfang);
    // With no white space left, find_first_of gives npos, and the min makes the word run to the
    // end of the line.
    const auto ende = std::min(rest_.find_first_of(leer), rest_.size());
    const std::string_view wort = rest_.substr(0, ende);
    rest_.remove_prefix(ende);
    return wort;
}

std::string_view naechste_zeile(std::string_view& text) {
    const auto ende = std::min(text.find('\n'), text.size());
    std::string_view inhalt = text.substr(0, ende);
    // The line feed itself is consumed too. On the last line without a feed, ende equals the size
    // and the min keeps remove_prefix in range.
    text.remove_prefix(std::min(ende + 1, text.size()));
    if (inhalt.ends_with('\r')) inhalt.remove_suffix(1);
    return inhalt;
}

namespace {

template <class T>
std::optional<T> ganz_gelesen(std::string_view w) {
    // from_chars takes no leading plus; a second sign after it must still fail.
    if (w.size() > 1 && w[0] == '+' && w[1] != '-' && w[1] != '+') w.remove_prefix(1);
    T wert{};
    const auto [ende, fehler] = std::from_chars(w.data(), w.data() + w.size(), wert);
    // The whole word must be consumed, so "12abc" and "1.5x" are refused rather than read as 12
    // and 1.5.
    if (fehler != std::errc{} || ende != w.data() + w.size()) return std::nullopt;
    return wert;
}

// A missing word and an unreadable one both give nullopt, so the caller reports both the same way.
std::optional<float> zahl(std::optional<std::string_view> w) {
    if (!w) return std::nullopt;
    return objio::zahl(*w);
}

std::unexpected<ObjFehler> fehler(std::string text) { return std::unexpected(ObjFehler{std::move(text)}); }

// An index (n > 0 counts from 1, n < 0 back from the last entry) against the
// entries read so far; a refusal shows it as written, sign and zeros kept.
std::expected<std::uint32_t, ObjFehler> aufgeloest(std::int64_t n, std::string_view geschrieben, std::size_t anzahl,
                                                   std::size_t zeile) {
    // Worked example with anzahl 5: n 5 gives 4, n -1 gives 5-1-0 = 4 (the last entry), n -5 gives
    // 0, and n -6 and n 0 are refused.
    if (n > 0 && static_cast<std::uint64_t>(n) <= anzahl) return static_cast<std::uint32_t>(n - 1);
    // -(n + 1) cannot overflow, even for the smallest int64.
    if (n < 0 && static_cast<std::uint64_t>(-(n + 1)) < anzahl) {
        return static_cast<std::uint32_t>(anzahl - 1 - static_cast<std::uint64_t>(-(n + 1)));
    }
    return fehler(text::f("Zeile {}: Index {} ausserhalb (1..={})", zeile, geschrieben, anzahl));
}

// "p", "p/t", "p//n" or "p/t/n"; a missing, empty or non-numeric t means the
// corner has no texture coordinate. A word without a readable p can hold any
// byte: the refusal quotes it printable as it stands, else in hex.
std::expected<Ecke, ObjFehler> ecke(std::string_view wort, const ObjDaten& d, std::size_t zeile) {
    const auto strich = wort.find('/');
    // Without a slash, strich is npos and substr takes the whole word.
    const std::string_view p_wort = wort.substr(0, strich);
    const auto p = ganz_gelesen<std::int64_t>(p_wort);
    if (!p) {
        return fehler(
            text::f("Zeile {}: kaputter Face-Eintrag '{}'", zeile, text::druckbar_oder_hex(text::als_bytes(wort))));
    }
    VERSUCH(position, aufgeloest(*p, p_wort, d.positionen.size(), zeile));
    Ecke e{position, KEINE_UV};
    if (strich == std::string_view::npos) return e;
    const std::string_view rest = wort.substr(strich + 1);
    // For "3//7" the t word is empty, so the corner gets no uv.
    const std::string_view t_wort = rest.substr(0, rest.find('/'));
    const auto t = ganz_gelesen<std::int64_t>(t_wort);
    // A non-numeric t is silently dropped, but a numeric one out of range still refuses the face.
    if (!t) return e;
    VERSUCH(uv, aufgeloest(*t, t_wort, d.uvs.size(), zeile));
    e.uv = uv;
    return e;
}

}  // namespace

std::optional<float> zahl(std::string_view wort) {
    const auto wert = ganz_gelesen<float>(wort);
    // from_chars accepts "inf" and "nan", so isfinite rejects them here. An out-of-range value
    // already fails inside ganz_gelesen.
    if (!wert || !std::isfinite(*wert)) return std::nullopt;
    return wert;
}

std::optional<std::int64_t> ganzzahl(std::string_view wort) { return ganz_gelesen<std::int64_t>(wort); }

std::expected<ObjDaten, ObjFehler> lese_obj(std::string_view text) {
    ObjDaten d;
    std::vector<Ecke> ecken;
    std::size_t zeile = 0;
    while (!text.empty()) {
        const std::string_view inhalt = naechste_zeile(text);
        // Counted before parsing, so messages name lines from 1.
        ++zeile;

        Woerter w(inhalt);
        const auto art = w.naechstes();
        // An empty line gives no art, and the comparison with "v" is then false, so the line is
        // skipped.
        if (art == "v") {
            std::array<float, 3> punkt{};
            for (std::size_t k = 0; k < 3; ++k) {
                const auto z = zahl(w.naechstes());
                if (!z) return fehler(text::f("Zeile {}: v braucht 3 Zahlen (Komponente {})", zeile, k + 1));
                punkt[k] = *z;
            }
            d.positionen.push_back(punkt);
        } else if (art == "vt") {
            const auto u = zahl(w.naechstes());
            if (!u) return fehler(text::f("Zeile {}: vt braucht Zahlen", zeile));
            // A missing or unreadable v counts as 0 and is stored as 1. "vt 0.25 0.75" gives
            // {0.25, 0.25}.
            d.uvs.push_back({*u, 1.0f - zahl(w.naechstes()).value_or(0.0f)});
        } else if (art == "f") {
            // Kept across faces so that its storage is reused.
            ecken.clear();
            while (const auto wort = w.naechstes()) {
                // The first bad corner ends the parse. Later corners are not looked at.
                VERSUCH(e, ecke(*wort, d, zeile));
                ecken.push_back(e);
            }
            if (ecken.size() < 3) return fehler(text::f("Zeile {}: Face mit {} Ecken", zeile, ecken.size()));
            // Corners a b c d e give (a,b,c), (a,c,d) and (a,d,e).
            for (std::size_t i = 2; i < ecken.size(); ++i) d.dreiecke.push_back({ecken[0], ecken[i - 1], ecken[i]});
        }
    }
    // Text with no v line is refused, even when it is empty or holds only other statements.
    if (d.positionen.empty()) return fehler("keine Vertices gefunden");
    return d;
}

}  // namespace objio
