/*
 * Joins the product name and the version into the window title, cutting one trailing ".0", so
 * "1.0.0" gives "v1.0".
 */
#include "titel.hpp"

namespace fenster {

std::string versionstext(std::string_view version) {
    if (version.ends_with(".0")) version.remove_suffix(2);
    return std::string("v").append(version);
}

std::string fenstertitel() { return std::string(PRODUKT) + " " + versionstext(); }

}  // namespace fenster
