// Wavefront OBJ text to positions, texture coordinates and triangles; all
// other statements are passed over.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objio {

inline constexpr std::uint32_t KEINE_UV = 0xFFFFFFFF;

struct Ecke {
    std::uint32_t position;  // 0-based
    std::uint32_t uv;        // 0-based, KEINE_UV when the corner names none
    bool operator==(const Ecke&) const = default;
};

using Dreieck = std::array<Ecke, 3>;

struct ObjDaten {
    std::vector<std::array<float, 3>> positionen;
    std::vector<std::array<float, 2>> uvs;  // v stored flipped: 1 − v of the file
    std::vector<Dreieck> dreiecke;          // polygons split into fans around the first corner
};

struct ObjFehler {
    std::string text;

    std::string anzeige() const;  // "OBJ: {text}"
    std::string debug() const;
    bool operator==(const ObjFehler&) const = default;
};

// The words of a line, split at runs of white space (space, tab, CR, VT, FF).
class Woerter {
public:
    explicit Woerter(std::string_view zeile) : rest_(zeile) {}
    std::optional<std::string_view> naechstes();

private:
    static constexpr std::string_view leer = " \t\r\v\f";
    std::string_view rest_;
};

// The line up to the next line feed, without a carriage return right before
// it; `text` keeps what follows.
std::string_view naechste_zeile(std::string_view& text);

// A whole word as a decimal number (sign, digits, point, exponent) that fits
// the type; "inf", "nan", out-of-range values and trailing characters are not
// numbers.
std::optional<float> zahl(std::string_view wort);
std::optional<std::int64_t> ganzzahl(std::string_view wort);

// Numbers are decimal (sign, digits, point, exponent) and must fit a 32-bit
// float; "inf", "nan" and out-of-range values are not numbers.
std::expected<ObjDaten, ObjFehler> lese_obj(std::string_view text);

}  // namespace objio
