// Developer switches: environment variables, read where they are used. A
// normal run sets none.
#pragma once

#include <optional>
#include <string>

namespace schalter {

// The variable's value as UTF-8 text; none when it is not set or its value
// is not valid text (on Windows: UTF-16 with a lone surrogate; elsewhere:
// bytes that are not UTF-8).
std::optional<std::string> text(const char* name);

}  // namespace schalter
