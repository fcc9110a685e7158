// The answer of a builder that is not written yet: a plain German error that
// names it, so that a job asking for it stops with a clear text instead of
// doing nothing.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace baustelle {

// "Noch nicht gebaut: {was}"
std::string noch_nicht(std::string_view was);
// The same as the error of a builder whose errors are texts.
inline std::unexpected<std::string> fehlt(std::string_view was) { return std::unexpected(noch_nicht(was)); }

}  // namespace baustelle
