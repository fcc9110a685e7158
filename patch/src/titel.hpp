// Product name and version as the window shows them.
#pragma once

#include <string>

namespace fenster {

inline constexpr const char* PRODUKT = "Kerv Vantrel";
inline constexpr const char* VERSION = "1.10.0";

// "Kerv Vantrel v1.10": the version with a trailing ".0" cut.
std::string fenstertitel();

}  // namespace fenster
