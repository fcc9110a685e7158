// The version as the window title shows it.
#pragma once

#include <string>
#include <string_view>

namespace nummer {

// "v" and the version with one trailing ".0" cut: "1.10.0" gives "v1.10",
// "1.0.0" gives "v1.0"; texts shorter than two bytes are kept whole.
std::string nummer(std::string_view version);

}  // namespace nummer
