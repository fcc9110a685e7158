// The window's fullest selection and the blob of the test kit's asset
// folder, for the installs into the kit's whole game
// (kit/ganzes_spiel.hpp). Header only: the benchmark builds without the
// test libraries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ablage_bau.hpp"
#include "auftrag.hpp"
#include "kit/ganzes_spiel.hpp"

namespace kit {

// Every row at its fullest: pistol and rifle DOUBLE AGENT with SCOPE MK2,
// SHORT, SUPPRESSOR and CAMO, the knife, Sam MODERNIZED + DA GOGGLES, suit B
// (the one the kit's game holds) in SWAT, HUD MODERNIZED, map images and
// loading screens IMPROVED.
inline fenster::Bauauftrag voller_auftrag() {
    return {.taucher = {{1, 2}},
            .da_zielfernrohr = true,
            .da_kurzes_magazin = true,
            .da_daempfer = true,
            .messer = true,
            .sam_umbau = true,
            .da_brille = true,
            .hud = true,
            .mit_missionsbildern = true,
            .mit_ladebildern = true,
            .modernes_hud = true,
            .gewehr_anstrich = 1,
            .pistole_stufe = 5,
            .gewehr_stufe = 5};
}

// The asset blob of a build that embeds kit::assetordner.
inline std::vector<std::uint8_t> ganzer_blob() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> dateien;
    for (auto& e : assetordner()) dateien.emplace_back(std::move(e.name), std::move(e.bytes));
    return fenster::ablage_bauen(dateien);
}

}  // namespace kit
