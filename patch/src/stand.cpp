/*
 * Provides hit testing over the last paint's targets, the "anything selected" check, and the
 * window thread's single state record. A thread-local flag guards that record so that mit_stand
 * calls cannot nest.
 */
#include "stand.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fenster {

std::uint32_t treffer_bei(const std::vector<Trefferfeld>& treffer, std::int32_t x, std::int32_t y) {
    for (const auto& t : treffer) {
        if (t.links <= x && x < t.rechts && t.oben <= y && y < t.unten) return t.id;
    }
    return 0;
}

bool Stand::etwas_gewaehlt() const {
    const auto nicht_null = [](std::uint32_t v) { return v != 0; };
    return std::ranges::any_of(wahl, nicht_null) || std::ranges::any_of(anzug, nicht_null);
}

namespace detail {

namespace {
// Set while a StandSperre exists and cleared by its destructor, so calls made one after another
// work and a nested call aborts.
thread_local bool belegt = false;
}

Stand& stand_slot() {
    thread_local Stand stand;
    return stand;
}

StandSperre::StandSperre() {
    if (belegt) {
        std::fputs("fenster::mit_stand: state taken twice on one thread\n", stderr);
        std::abort();
    }
    belegt = true;
}

StandSperre::~StandSperre() { belegt = false; }

}  // namespace detail

}  // namespace fenster
