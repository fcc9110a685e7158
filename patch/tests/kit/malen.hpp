// Paints a state onto the recorder and looks up what came out.
#pragma once

#include <optional>

#include "kit/aufzeichner.hpp"
#include "zeichnen.hpp"

namespace kit {

// A fresh recorder knows no fonts yet, so the state's are dropped first.
inline Aufzeichner malen(fenster::Stand& st, std::int32_t w = 880, std::int32_t h = 800) {
    Aufzeichner a;
    st.schriften = {};
    fenster::zeichnen(a, w, h, st);
    return a;
}

inline std::optional<fenster::Trefferfeld> ziel(const fenster::Stand& st, std::uint32_t id) {
    for (const auto& t : st.treffer)
        if (t.id == id) return t;
    return std::nullopt;
}

// Whether a fill of exactly this rectangle in this colour was made.
inline bool gefuellt(const Aufzeichner& a, fenster::Rechteck r, fenster::Farbe f) {
    for (const auto& x : a.fuellungen)
        if (x.r == r && x.f == f) return true;
    return false;
}

}  // namespace kit
