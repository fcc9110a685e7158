// Developer switches: environment variables, read where they are used. A
// normal run sets none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// A finite decimal number such as "0.16", "-1" or "2e-1", with an optional
// leading "+" and nothing else; `standard` when unset, invalid, out of the
// float range, or "nan" and "inf", which would carry into a result.
float kommazahl(const char* name, float standard);

}  // namespace schalter
