// Product name and version as the window shows them.
#pragma once

#include <string>
#include <string_view>

namespace fenster {

inline constexpr std::string_view PRODUKT = "Kerv Vantrel";
inline constexpr std::string_view VERSION = "1.10.0";

// "v1.10": "v" and the version with a trailing ".0" cut.
std::string versionstext(std::string_view version = VERSION);

// "Kerv Vantrel v1.10".
std::string fenstertitel();

}  // namespace fenster
