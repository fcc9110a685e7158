// Mouse, keys and clicks turned into state changes. What needs the system
// (repaint, job start, shell, closing) is returned for the window procedure.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "stand.hpp"

namespace fenster {

enum class Folge {
    Nichts,
    NeuZeichnen,
    // Repaint, then start the install job.
    Einbauen,
    // Start the restore job (which repaints itself).
    Wiederherstellen,
    // Hand `link_ziel(id)` to the shell.
    Link,
    Schliessen,
};

Folge anklicken(Stand& st, std::uint32_t id);

// The pointer moved over target id: true when the paint must follow.
bool maus_bewegt(Stand& st, std::uint32_t id);

// Enter opens the build plan when something is chosen; Esc closes the
// window, also during a job.
Folge taste(Stand& st, std::uint32_t virtuelle_taste);

// The worker's message arrived: takes its result into the status line; true
// when there was a job to report on (the paint must follow).
bool arbeit_fertig(Stand& st);

// The link targets of the ids 902, 903 and 905.
std::optional<std::string_view> link_ziel(std::uint32_t id);

}  // namespace fenster
