// HUD icons, layouts and pictures: the redrawn icons written as DDS entries in
// the shipped format, the MAGMA layouts that record every sheet's size, and
// the HUDB backup file that keeps the shipped bytes of what they replace.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "einbau/einbau.hpp"
#include "formate/bild.hpp"
#include "formate/textur.hpp"
#include "formate/umd.hpp"

namespace hud {

// One redrawn icon: the size its picture must have, and whether it has a soft
// variant.
struct Ikone {
    std::string_view name;
    std::uint32_t breite;
    std::uint32_t hoehe;
    bool weich;

    // "Data\Magma\DataPC\Textures\HUD\{name}.dds"
    std::string eintrag() const;
};

inline constexpr std::array<Ikone, 66> VERBESSERT{{
    {"QI_share_icon", 128, 128, false},
    {"QI_share_icon_red", 128, 128, false},
    {"alarm", 512, 512, false},
    {"reticule_mire", 256, 256, false},
    {"sniper_firstborder", 512, 512, false},
    {"sniper_mire", 256, 256, false},
    {"sound_squarehighlight", 128, 128, false},
    {"sound_squarelight", 128, 128, false},
    {"C_icon_email", 512, 512, false},
    {"C_icon_image", 512, 512, false},
    {"C_icon_news", 512, 512, false},
    {"C_icon_objective", 512, 512, false},
    {"C_icon_sound", 512, 512, false},
    {"LW_icon_designation", 512, 512, false},
    {"LW_icon_distancecontrol", 512, 512, false},
    {"LW_icon_hacking", 512, 512, false},
    {"LW_icon_remoteaccess", 512, 512, false},
    {"LW_mire", 512, 256, false},
    {"LW_point", 128, 128, false},
    {"SC_whiteborder", 128, 512, false},
    {"compass_ruler", 256, 128, false},
    {"hud_crochet_big", 128, 256, false},
    {"hud_icon_goals", 512, 512, false},
    {"hud_icon_notes", 512, 512, false},
    {"hud_icon_objective", 256, 256, false},
    {"hud_meter_ammo", 128, 128, false},
    {"hud_radar_border", 512, 512, false},
    {"hud_ratefire_auto", 256, 256, false},
    {"hud_ratefire_one", 128, 256, false},
    {"hud_reticule_foregrip", 512, 512, false},
    {"hud_select_interact", 128, 256, false},
    {"hud_stealthbar_scroll", 64, 128, false},
    {"icon_coopinteraction", 256, 256, false},
    {"icon_coopinteraction_border", 256, 256, false},
    {"icon_file_hacking", 256, 256, false},
    {"icon_hackinglocked", 256, 256, false},
    {"radar_dead", 128, 128, false},
    {"radar_player", 128, 128, false},
    {"reticule_57", 128, 128, false},
    {"reticule_57_stroke", 128, 128, false},
    {"reticule_57_stroke2", 128, 128, false},
    {"reticule_mire_border", 128, 128, false},
    {"reticule_mire_gr", 256, 256, false},
    {"reticule_motoenage", 512, 256, false},
    {"sniper_secondborder", 512, 512, false},
    {"icon_flare", 512, 256, true},
    {"icon_flashgrenade", 512, 256, true},
    {"icon_fn2000", 512, 256, true},
    {"icon_fn2000_foregrip", 512, 256, true},
    {"icon_fn2000_launcher", 512, 256, true},
    {"icon_fn2000_scope", 512, 256, true},
    {"icon_fn2000_shotgun", 512, 256, true},
    {"icon_fn2000ammo", 512, 256, true},
    {"icon_fn7", 512, 256, true},
    {"icon_fn7ammo", 512, 256, true},
    {"icon_fraggrenade", 512, 256, true},
    {"icon_gazgrenade", 512, 256, true},
    {"icon_revivesyringe", 512, 256, true},
    {"icon_ringairfoilround", 512, 256, true},
    {"icon_scopeammo", 512, 256, true},
    {"icon_shotgunammo", 512, 256, true},
    {"icon_smokegrenade", 512, 256, true},
    {"icon_stickycamera", 512, 256, true},
    {"icon_stickyshocker", 512, 256, true},
    {"icon_stressemitter", 512, 256, true},
    {"icon_wallmine", 512, 256, true},
}};

// The layouts that record the sizes of the icon sheets, as container entries.
inline constexpr std::array<std::string_view, 12> LAYOUTS{
    "Data\\Magma\\DataPC\\briefing_PC.mgb",
    "Data\\Magma\\DataPC\\computer_PC.mgb",
    "Data\\Magma\\DataPC\\hud_PC.mgb",
    "Data\\Magma\\DataPC\\loadout_single_PC.mgb",
    "Data\\Magma\\DataPC\\main_PC.mgb",
    "Data\\Magma\\DataPC\\mission_review_PC.mgb",
    "Data\\Magma\\DataPC\\online_PC.mgb",
    "Data\\Magma\\DataPC\\opsat_PC.mgb",
    "Data\\Magma\\DataPC\\options_PC.mgb",
    "Data\\Magma\\DataPC\\pause_PC.mgb",
    "Data\\Magma\\DataPC\\Save_Load_PC.mgb",
    "Data\\Magma\\DataPC\\system_PC.mgb",
};

// What the HUD and picture steps hand back; they never write the container.
struct Ersatz {
    std::vector<einbau::Eintrag> ersetzungen;  // the container's spelling of each name, new bytes
    std::vector<einbau::Eintrag> sicherungen;  // the same names, the bytes they had
    einbau::Bericht bericht;
};

// Rebuilds the icons from the bundle's "hud/" pictures and patches the
// layouts to the new sizes. `weich` picks the soft variants, `modern` the
// modern ones where the bundle has them.
einbau::Ergebnis<Ersatz> ersatz(const umd::UmdContainer& container, std::span<const einbau::Eintrag> buendel,
                                bool weich, bool modern);

// ---------------------------------------------------------------------------
// MAGMA layouts.

// One sheet record; `offset` is the file position of its width field.
struct Layouteintrag {
    std::string name;
    std::uint32_t offset;
    std::uint16_t breite;
    std::uint16_t hoehe;
    bool operator==(const Layouteintrag&) const = default;
};

// A sheet's new size, keyed by the full container entry name.
struct Blattmass {
    std::string name;
    std::uint32_t breite;
    std::uint32_t hoehe;
};

einbau::Ergebnis<std::vector<Layouteintrag>> layout_lesen(std::span<const std::uint8_t> bytes);

// Writes the new sizes into the records whose sheet names the entry (see
// blatt_passt); the first matching size wins. Nothing is written unless every
// change fits.
einbau::Ergebnis<einbau::Bericht> layout_richten(std::vector<std::uint8_t>& bytes, std::span<const Blattmass> masse);

// Whether a layout's sheet name names the container entry: the whole name,
// or its tail from a path separator on ("alarm.dds" names
// "...\HUD\alarm.dds", "mire.dds" does not name "...\reticule_mire.dds"),
// ASCII letter case ignored. An empty sheet name names nothing.
bool blatt_passt(std::string_view eintrag, std::string_view blatt);

// ---------------------------------------------------------------------------
// Shared by the HUD step, the picture step and the checks after the swap.

// The first directory entry whose whole name equals `name`, ASCII letter case
// ignored.
const umd::UmdEintrag* finde_eintrag(const umd::UmdContainer& container, std::string_view name);

// The bundle entry with exactly this name.
const einbau::Eintrag* finde_im_buendel(std::span<const einbau::Eintrag> buendel, std::string_view name);

// The text between `vorsilbe` and ".png", when the name has both.
std::optional<std::string_view> buendel_stamm(std::string_view name, std::string_view vorsilbe);

// A shipped DDS entry with the picture that replaces it.
struct Blatt {
    std::string eintrag;  // the container's spelling
    std::vector<std::uint8_t> alt;
    textur::Textur alt_textur;
    bild::Bild bild;
};

// Finds, reads and parses the entry and decodes the picture. Errors:
// "{} steht nicht im Container", or "{}: {}" with `wer` and the error.
einbau::Ergebnis<Blatt> blatt_laden(const umd::UmdContainer& container, std::string_view eintrag,
                                    std::string_view wer, std::span<const std::uint8_t> png);

struct NeuesBlatt {
    std::vector<std::uint8_t> bytes;
    std::size_t stufen;
};

// The picture as one full-size level in the shipped format, behind the
// shipped DDS header. Errors: "{}: {}" with `wer`.
einbau::Ergebnis<NeuesBlatt> blatt_schreiben(const Blatt& blatt, std::string_view wer);

// ---------------------------------------------------------------------------
// HUDB backup file.

// "HUDB", the entry count, then per entry its name and its bytes, each after
// a u32 length.
std::vector<std::uint8_t> sicherung_schreiben(std::span<const einbau::Eintrag> eintraege);
std::expected<std::vector<einbau::Eintrag>, std::string> sicherung_lesen(std::span<const std::uint8_t> bytes);

}  // namespace hud
