// Everything the window knows: one record, owned by the window thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kanal.hpp"

namespace fenster {

// A GDI object (font, bitmap) as the portable code passes it around; 0 = none.
using Griff = std::uintptr_t;

// A hit target of the last paint; (x, y) hits when left <= x < right and
// top <= y < bottom.
struct Trefferfeld {
    std::int32_t links, oben, rechts, unten;
    std::uint32_t id;
    bool operator==(const Trefferfeld&) const = default;
};

// The first target containing the point wins; 0 when none does.
std::uint32_t treffer_bei(const std::vector<Trefferfeld>& treffer, std::int32_t x, std::int32_t y);

// A decoded preview picture; `schluessel` is a key of the preview table.
struct Vorschaubild {
    std::string_view schluessel;
    Griff bitmap;
    std::int32_t breite, hoehe;
};

enum Schriftart : std::size_t { NORMAL, KLEIN, TITEL };

struct Stand {
    std::optional<std::uint32_t> galerie;  // open at that picture, or closed
    std::optional<Empfaenger> empfaenger;  // the running or last job's result
    std::vector<Trefferfeld> treffer;
    std::vector<Vorschaubild> vorschaubilder;
    std::string status;
    std::array<std::uint32_t, 7> wahl{1, 1, 0, 2, 0, 0, 0};  // option per catalogue row
    std::uint32_t reiter = 0;
    std::uint32_t visier = 0;
    std::uint32_t magazin = 0;
    std::uint32_t daempfer = 0;
    std::uint32_t anstrich = 0;
    std::array<std::uint32_t, 4> anzug{};  // outfit of suits A..D, 0 = none
    std::uint32_t bild_index = 0;
    std::uint32_t vorschau_id = 402;
    std::uint32_t letzte_wahl_id = 0;
    std::uint32_t maus_id = 0;
    std::uint32_t takt = 0;
    std::array<Griff, 3> schriften{};  // indexed by Schriftart
    std::uint32_t schrift_mass = 96;   // 0 forces new fonts on the next paint
    bool plan_offen = false;
    bool status_fehler = false;
    bool beschaeftigt = false;

    // Any row off ORIGINAL or any outfit assigned; sub-options and tab do not
    // count.
    bool etwas_gewaehlt() const;
};

// The window thread's record, made with the defaults on first use. `f` gets
// it for one handler step; an access nested in another of the same thread
// is a program error and aborts.
namespace detail {
Stand& stand_slot();
struct StandSperre {
    StandSperre();
    ~StandSperre();
    StandSperre(const StandSperre&) = delete;
    StandSperre& operator=(const StandSperre&) = delete;
};
}  // namespace detail

template <class F>
decltype(auto) mit_stand(F&& f) {
    detail::StandSperre sperre;
    return f(detail::stand_slot());
}

}  // namespace fenster
