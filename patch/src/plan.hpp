// The build plan: what INSTALL is about to do with the current selection,
// line by line, for the plan panel and the confirmation box.
#pragma once

#include <string>
#include <vector>

#include "flaeche.hpp"
#include "stand.hpp"

namespace fenster {

struct Planzeile {
    std::string text;
    Farbe farbe;
    bool operator==(const Planzeile&) const = default;
};

// A `wahl` value outside its row, `daempfer` above 1 or `anstrich` above 3
// is a program error and aborts.
std::vector<Planzeile> planzeilen(const Stand& st);

}  // namespace fenster
