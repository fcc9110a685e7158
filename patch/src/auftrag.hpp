// A job of the window: the selection snapshot it works from, the start that
// marks the window busy, and the worker that reports exactly once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kanal.hpp"
#include "stand.hpp"

namespace fenster {

// The selection at the moment of the click, owned by the worker once started.
struct Bauauftrag {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> taucher{};  // (suit 0..3, outfit 0..4)
    bool da_zielfernrohr = false;
    bool da_kurzes_magazin = false;
    bool da_daempfer = false;
    bool messer = false;
    bool sam_umbau = false;
    bool da_brille = false;
    bool hud = false;
    bool mit_missionsbildern = false;
    bool mit_ladebildern = false;
    bool modernes_hud = false;
    std::uint8_t gewehr_anstrich = 0;
    std::uint8_t pistole_stufe = 0;  // 0, 4 or 5
    std::uint8_t gewehr_stufe = 0;   // 0 or 5
    bool operator==(const Bauauftrag&) const = default;
};

Bauauftrag bauauftrag(const Stand& st);

enum class Modus : std::uint8_t { Einbauen, Wiederherstellen };

// What a worker runs: the road for its mode, ending in one status text.
using Strasse = std::function<Ergebnis(Modus, const std::filesystem::path&, const Bauauftrag&)>;
// Starts a detached thread running the task; throws std::system_error when
// no thread can be made.
using Fadenstart = std::function<void(std::function<void()>)>;

void faden_starten(std::function<void()> aufgabe);

// The worker body: runs the road, turning anything it throws into an error
// text, sends that one result and then calls `melden` (the post to the
// window), so the window never stays busy.
void arbeiter(Modus modus, Sender sender, const std::filesystem::path& pfad, const Bauauftrag& auftrag,
              const Strasse& strasse, const std::function<void()>& melden);

// Marks the window busy with an empty status, keeps a new channel's
// receiving end and starts the worker. A thread that cannot be made clears
// the busy mark again and puts the error in the status line.
void starten(Stand& st, Modus modus, std::filesystem::path pfad, Bauauftrag auftrag, Strasse strasse,
             std::function<void()> melden, const Fadenstart& faden = faden_starten);

}  // namespace fenster
