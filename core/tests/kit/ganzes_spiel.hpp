// A shipped game that every install group and every builder installs into,
// and the asset folder for it: the container of kit/volles_spiel.hpp (every
// redrawn HUD icon and replaceable picture) whose weapon package holds every
// mesh a weapon job names (kit::alle_waffen), whose weapon texture package
// holds every sheet the texture pass rebuilds, and whose Sam packages hold
// the head SamA with goggles fit for the Double Agent goggles (kit::kopf)
// and the suit SamB of kit/taucher.hpp, with textures for the goggle
// housing and the suit.
//
//   kit::Spiel spiel(kit::ganzes_spiel_container());
//   for (const einbau::Eintrag& e : kit::assetordner()) ...  // e.name: path in the folder
#pragma once

#include <vector>

#include "basis/wunsch.hpp"
#include "kit/container.hpp"

namespace kit {

UmdBau ganzes_spiel_container();

// Every file of the five install groups under the name the window looks it
// up by: the weapon sheets; kit::fiveseven_gruppe with the bullets' AO;
// kit::da_teile with the real rifle frame and goggle part, the Double Agent
// sheets, outfit skins (each kit::hals_haut with the mouth closed, which
// fits SamB: the goggle head SamA has no mouth to model an open one on) and
// sheets; every picture of maps::ERSETZT and both
// pictures of every icon of hud::VERBESSERT at the size the pipeline checks.
// Pictures are one colour each, every one its own.
std::vector<einbau::Eintrag> assetordner();

}  // namespace kit
