// The five asset groups an install can hand the pipeline, by their exact
// entry names. Header only: the build tool that embeds the asset folder
// checks the folder against the same lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "einbau/hud.hpp"
#include "einbau/maps.hpp"

namespace fenster {

// The order of the enumerators is the order of GRUPPEN, which lets code loop over every group.
enum class Gruppe : std::uint8_t { Blaetter, FiveSeven, DoubleAgent, Bilder, Hud };
inline constexpr std::array<Gruppe, 5> GRUPPEN = {Gruppe::Blaetter, Gruppe::FiveSeven, Gruppe::DoubleAgent,
                                                  Gruppe::Bilder, Gruppe::Hud};

// One entry a group must hold; pictures the pipeline checks by size carry it.
struct Gruppeneintrag {
    std::string name;
    // Only Bilder and Hud entries set this, taking the size from maps::ERSETZT and
    // hud::VERBESSERT. The three name-only groups leave it empty.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> groesse;  // width, height
};

namespace gruppen_daten {

// These names are copied unchanged into Gruppeneintrag.name, so each one must match the asset's
// entry name exactly, case and extension included.
inline constexpr std::string_view BLAETTER[] = {
    "FN2000_SAM_Frame_D.png",  "FN2000_SAM_Frame_N.png",     "FN2000_SAM_Frame_S.png",     "FN2000_SAM_Grip_D.png",
    "FN2000_SAM_Grip_N.png",   "FN2000_SAM_Grip_S.png",      "FN2000_SAM_Reflex_D.png",    "FN2000_SAM_Reflex_N.png",
    "FN2000_SAM_Scope_MK2_D.png", "FN2000_SAM_Scope_MK2_N.png", "FN2000_SAM_Scope_MK2_S.png", "FN57_SAM_D.png",
    "FN57_SAM_N.png",          "FN57_SAM_S.png",
};

// Twenty texture maps, five for each of four parts, followed by four .obj models.
inline constexpr std::string_view FIVESEVEN[] = {
    "FiveSeven_AO.png",    "FiveSeven_albedo.png",    "FiveSeven_metallic.png",    "FiveSeven_normal.png",
    "FiveSeven_roughness.png", "beamshot_AO.png",     "beamshot_albedo.png",       "beamshot_metallic.png",
    "beamshot_normal.png", "beamshot_roughness.png",  "bullets_AO.png",            "bullets_albedo.png",
    "bullets_metallic.png", "bullets_normal.png",     "bullets_roughness.png",     "suppressor_AO.png",
    "suppressor_albedo.png", "suppressor_metallic.png", "suppressor_normal.png",   "suppressor_roughness.png",
    "model_0.obj",         "model_1.obj",             "model_2.obj",               "model_3.obj",
};

// Each entry starts with a subfolder prefix. The teil/ and haut/ entries carry no file extension;
// the blatt/, brille/ and hautblatt/ entries are .png files.
inline constexpr std::string_view DOUBLE_AGENT[] = {
    "teil/FN2000_SAM_FCS", "teil/FN2000_SAM_Frame", "teil/FN2000_SAM_Grip", "teil/FN2000_SAM_Launcher",
    "teil/FN2000_SAM_Mag", "teil/FN2000_SAM_ReflexSight", "teil/FN2000_SAM_Scope_MK2", "teil/FN2000_SAM_Shotgun",
    "teil/FN2000_SAM_Sniper", "teil/FN2000_SAM_Stock", "teil/FN57_SAM_Frame", "teil/FN57_SAM_Glow",
    "teil/FN57_SAM_Mag", "teil/FN57_SAM_Slide", "teil/Knife_SAM_01", "teil/google_SC4",
    "blatt/FN2000_SAM_FCS_D.png", "blatt/FN2000_SAM_FCS_N.png", "blatt/FN2000_SAM_FCS_S.png",
    "blatt/FN2000_SAM_Frame_D.arctic.png", "blatt/FN2000_SAM_Frame_D.camo.png", "blatt/FN2000_SAM_Frame_D.png",
    "blatt/FN2000_SAM_Frame_D.white.png", "blatt/FN2000_SAM_Frame_N.png", "blatt/FN2000_SAM_Frame_S.png",
    "blatt/FN2000_SAM_Launcher_D.arctic.png", "blatt/FN2000_SAM_Launcher_D.camo.png",
    "blatt/FN2000_SAM_Launcher_D.png", "blatt/FN2000_SAM_Launcher_D.white.png", "blatt/FN2000_SAM_Launcher_N.png",
    "blatt/FN2000_SAM_Launcher_S.png", "blatt/FN2000_SAM_Reflex_D.png", "blatt/FN2000_SAM_Reflex_N.png",
    "blatt/FN2000_SAM_Scope_MK2_D.png", "blatt/FN2000_SAM_Scope_MK2_N.png", "blatt/FN2000_SAM_Scope_MK2_S.png",
    "blatt/FN2000_SAM_Sniper_D.png", "blatt/FN2000_SAM_Sniper_N.png", "blatt/FN2000_SAM_Sniper_S.png",
    "blatt/FN57_SAM_D.png", "blatt/FN57_SAM_N.png", "blatt/FN57_SAM_S.png", "blatt/Knife_SAM_D.png",
    "blatt/Knife_SAM_N.png", "blatt/Knife_SAM_S.png",
    "brille/gogo_d.png", "brille/gogo_n.png", "brille/gogo_s.png",
    "haut/SamCuzumel", "haut/SamDiving_B", "haut/SamShanghai", "haut/SamSwat",
    "hautblatt/SamCuzumel_d.png", "hautblatt/SamCuzumel_n.png", "hautblatt/SamCuzumel_s.png",
    "hautblatt/SamDiving_A_d.png", "hautblatt/SamDiving_A_s.png", "hautblatt/SamDiving_B_d.png",
    "hautblatt/SamDiving_B_s.png", "hautblatt/SamShanghai_d.png", "hautblatt/SamShanghai_n.png",
    "hautblatt/SamShanghai_s.png", "hautblatt/SamSwat_d.png", "hautblatt/SamSwat_n.png", "hautblatt/SamSwat_s.png",
    "hautblatt/gemeinsam_n.png",
};

}  // namespace gruppen_daten

// The group's name in messages.
inline std::string_view gruppenname(Gruppe g) {
    // Each enumerator returns its own label, so a new group needs a case here as well as in
    // gruppeneintraege.
    switch (g) {
        case Gruppe::Blaetter: return "weapon sheet";
        case Gruppe::FiveSeven: return "Five-seveN";
        case Gruppe::DoubleAgent: return "Double Agent";
        case Gruppe::Bilder: return "picture";
        case Gruppe::Hud: return "HUD";
    }
    // Reached only for a value outside the enumerators, which then gets an empty name.
    return {};
}

// Every entry of the group, in a fixed order.
inline std::vector<Gruppeneintrag> gruppeneintraege(Gruppe g) {
    std::vector<Gruppeneintrag> e;
    // Used by the three name-only groups: each listed name becomes one entry with no size.
    const auto namen = [&](std::span<const std::string_view> liste) {
        for (auto n : liste) e.push_back({std::string(n), std::nullopt});
    };
    switch (g) {
        case Gruppe::Blaetter:
            namen(gruppen_daten::BLAETTER);
            break;
        case Gruppe::FiveSeven:
            namen(gruppen_daten::FIVESEVEN);
            break;
        case Gruppe::DoubleAgent:
            namen(gruppen_daten::DOUBLE_AGENT);
            break;
        case Gruppe::Bilder:
            // Adds one entry per replaced map: a name n becomes "maps/n.png", carrying that map's
            // width and height.
            for (const auto& b : maps::ERSETZT)
                e.push_back({"maps/" + std::string(b.name) + ".png", std::pair{b.breite, b.hoehe}});
            break;
        case Gruppe::Hud:
            // Adds two entries per HUD icon, both with the icon's size. For an icon named n, these
            // are hud/n.png and then hud/n.weich.png if weich is set, otherwise hud/n.modern.png.
            for (const auto& i : hud::VERBESSERT) {
                const std::string stamm = "hud/" + std::string(i.name);
                e.push_back({stamm + ".png", std::pair{i.breite, i.hoehe}});
                e.push_back({stamm + (i.weich ? ".weich.png" : ".modern.png"), std::pair{i.breite, i.hoehe}});
            }
            break;
    }
    // For a value outside the enumerators, the vector comes back empty.
    return e;
}

}  // namespace fenster
