// Synthetic game installations for the pipeline tests: a game folder with
// System/dynamic-pc.umd (built by the container kit) and an empty
// System/SplinterCell3.exe.
//
//   kit::Spiel spiel;                      // the standard entries below
//   einbau::Lage lage = spiel.lage();
//   kit::Bytes vorher = spiel.container();
#pragma once

#include <filesystem>
#include <string_view>

#include "einbau/einbau.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"

namespace kit {

// Full entry names as the game's container spells them.
inline constexpr std::string_view WAFFENPAKET = "Data\\StaticMeshes\\Ingredients_Obj.usx";
inline constexpr std::string_view WAFFENTEXTUREN = "Data\\Textures\\Ingredients_Tex.utx";
inline constexpr std::string_view SAMPAKET = "Data\\Animations\\ESam.ukx";
inline constexpr std::string_view SAMTEXTUREN = "Data\\Textures\\ESam_TEX.utx";
inline constexpr std::string_view HUD_ICON = "Data\\Magma\\DataPC\\Textures\\HUD\\pistol.dds";
inline constexpr std::string_view HUD_LAYOUT = "Data\\Magma\\DataPC\\hud_PC.mgb";
inline constexpr std::string_view MISSIONSBILD = "Data\\Maps\\lighthouse.dds";
inline constexpr std::string_view LADEBILD = "Data\\GenLoadings\\loading1.dds";

// A small parseable package whose bytes differ by `kennung`.
Bytes kleines_paket(std::string_view kennung);

// The four packages above (parseable), the HUD icon and layout and the two
// pictures, with contents of different sizes (one empty).
UmdBau standard_container();

// A path from UTF-8 text (also on Windows, where narrow text is not UTF-8).
std::filesystem::path utf8_pfad(std::string_view name);

// Writes the game's files below `wurzel`: System/dynamic-pc.umd from `bau`
// and an empty System/SplinterCell3.exe.
void spiel_anlegen(const std::filesystem::path& wurzel, const UmdBau& bau);

// Takes an install back the way the window's restore does: the container
// rebuild, the in-place test entries, then the backups.
einbau::Ergebnis<void> wiederherstellen(const einbau::Lage& lage);

// A game in its own temp folder, removed with it.
class Spiel {
public:
    explicit Spiel(const UmdBau& bau = standard_container(), std::string_view ordnername = "Splinter Cell Chaos Theory");

    const std::filesystem::path& wurzel() const { return wurzel_; }
    std::filesystem::path system() const { return wurzel_ / "System"; }
    std::filesystem::path umd() const { return system() / "dynamic-pc.umd"; }
    std::filesystem::path exe() const { return system() / "SplinterCell3.exe"; }
    einbau::Lage lage() const;
    // The container's bytes as they are now.
    Bytes container() const;
    // The bytes of the entry with exactly this name.
    Bytes eintrag(std::string_view name) const;
    // The container it was made with.
    const UmdBau& bau() const { return bau_; }
    // Writes the container anew from that one, with the named entries (full
    // names) holding other bytes: the state an install leaves.
    void container_aendern(const std::vector<std::pair<std::string_view, Bytes>>& neu);

private:
    TempOrdner ordner_;
    std::filesystem::path wurzel_;
    UmdBau bau_;
};

}  // namespace kit
