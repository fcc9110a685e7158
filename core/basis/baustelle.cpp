/*
 * Formats the not-yet-built message that fehlt wraps as an error.
 */
#include "basis/baustelle.hpp"

#include "basis/text.hpp"

namespace baustelle {

std::string noch_nicht(std::string_view was) { return text::f("Noch nicht gebaut: {}", was); }

}  // namespace baustelle
