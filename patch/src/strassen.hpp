// The install and restore roads the worker runs: the only place where the
// window meets the pipeline. Both end in one short English status text.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "ablage.hpp"
#include "auftrag.hpp"
#include "einbau/einbau.hpp"
#include "gruppen.hpp"

namespace fenster {

inline constexpr std::string_view KEIN_SPIEL = "That file does not belong to a Chaos Theory install.";
inline constexpr std::string_view KEIN_ZUGRIFF = "no write access - start the tool as administrator.";

// The groups one install hands on; each made at most once and shared by
// every wish the pipeline derives.
struct Gruppen {
    std::optional<einbau::Buendel> blaetter, fiveseven, double_agent, bilder, hud;
};

// The group from the bundle the executable carries; an error text when the
// build lacks one of its entries.
std::expected<einbau::Buendel, std::string> gruppe_machen(const Ablage& ablage, Gruppe g);

// The groups the snapshot needs, in the order weapon sheets (with the
// Five-seveN group inside), Double Agent, pictures, HUD.
std::expected<Gruppen, std::string> gruppen_machen(const Ablage& ablage, const Bauauftrag& auftrag);

// The install request for the snapshot; the groups it does not need are
// left out whatever `gruppen` holds.
einbau::Auswahl anfrage(const Bauauftrag& auftrag, const Gruppen& gruppen);

// An error text that speaks of missing rights becomes KEIN_ZUGRIFF.
std::string zugriff(std::string fehler);

// "done{} - start the game and enjoy." with the HUD confirmation of the
// report, if any.
std::string erfolgstext(std::span<const std::string> bericht);

using Einbauer = std::function<einbau::Ergebnis<einbau::Bericht>(const einbau::Lage&, const einbau::Auswahl&)>;
using Rueckschritt = std::function<einbau::Ergebnis<einbau::Bericht>(const einbau::Lage&)>;

// The game is looked for first: a file outside an install gets KEIN_SPIEL
// whatever the asset blob holds; a blob that does not read gives its error.
Ergebnis einbauen(const std::filesystem::path& pfad, const Bauauftrag& auftrag, std::span<const std::uint8_t> blob,
                  const Einbauer& einbauer);
// With the pipeline's install.
Ergebnis einbauen(const std::filesystem::path& pfad, const Bauauftrag& auftrag, std::span<const std::uint8_t> blob);
// The three restore steps in order; the first error ends the road.
Ergebnis wiederherstellen(const std::filesystem::path& pfad, std::span<const Rueckschritt> schritte);
Ergebnis wiederherstellen(const std::filesystem::path& pfad);

}  // namespace fenster
