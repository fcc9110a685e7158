// The paint of the whole window, immediate mode: everything again on every
// paint, from the state and the catalogue, rebuilding the hit targets.
#pragma once

#include <cstdint>

#include "flaeche.hpp"
#include "stand.hpp"

namespace fenster {

// Paints a client area of w x h pixels; may remake the fonts and writes
// `treffer`, `schriften`, `schrift_mass` and an out-of-range `bild_index`.
void zeichnen(Flaeche& dc, std::int32_t w, std::int32_t h, Stand& st);

inline constexpr std::string_view TICKER =
    "   *** KERV VANTREL ***   no, this is not a keygen - there is nothing to generate here, the game is already "
    "yours   ...   nothing here is copy-pasted: every mesh is rebuilt, rebound and re-textured for Chaos Theory   "
    "...   and no, the scrolling text does not make it install any faster   ...   pick one line per weapon, hit "
    "install, play   ...   restore puts the original game back, byte for byte   ...   work in progress - found "
    "something odd? a screenshot helps, feedback is very welcome   ...   greetz to everyone still sneaking through "
    "Chaos Theory   ...   ";

}  // namespace fenster
