/*
 * Builds "v" plus the version, with one trailing ".0" removed.
 */
#include "einbau/nummer.hpp"

namespace nummer {

std::string nummer(std::string_view version) {
    if (version.size() >= 2 && version.ends_with(".0")) version.remove_suffix(2);
    std::string aus = "v";
    aus.append(version);
    return aus;
}

}  // namespace nummer
