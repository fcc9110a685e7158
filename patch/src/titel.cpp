#include "titel.hpp"

#include <string_view>

namespace fenster {

std::string fenstertitel() {
    std::string_view v = VERSION;
    if (v.ends_with(".0")) v.remove_suffix(2);
    return std::string(PRODUKT) + " v" + std::string(v);
}

}  // namespace fenster
