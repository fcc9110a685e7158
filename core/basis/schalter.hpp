// Developer switches: environment variables, read where they are used. A
// normal run sets none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace schalter {

// The variable's value as UTF-8 text; none when it is not set or its value
// is not valid text (on Windows: UTF-16 with a lone surrogate; elsewhere:
// bytes that are not UTF-8).
std::optional<std::string> text(const char* name);

// A switch of any value counts as set when text() finds valid text.
bool gesetzt(const char* name);

// A decimal 32-bit unsigned number with an optional leading "+" and nothing
// else; `standard` when unset, invalid, signed otherwise, empty, or above
// 4294967295.
std::uint32_t zahl(const char* name, std::uint32_t standard);

// The whole of `wort` as a 32-bit float: one optional sign ("+" or "-"), then
// a decimal number such as "0.16", ".5" or "2e-1", or "inf", "infinity" or
// "nan" in any case. None for anything else and for a number out of the
// float range.
std::optional<float> als_kommazahl(std::string_view wort);

// A finite number as als_kommazahl reads it; `standard` when unset, invalid,
// out of the float range, or "nan" and "inf", which would carry into a result.
float kommazahl(const char* name, float standard);

// The value split at every ",", each piece trimmed of white space and read by
// als_kommazahl; pieces that do not read are dropped. Infinities and NaN
// count: such a list only bounds a box or a point to compare against, where
// an infinite bound holds everything and a NaN nothing. Empty when unset.
std::vector<float> kommazahlen(const char* name);

}  // namespace schalter
