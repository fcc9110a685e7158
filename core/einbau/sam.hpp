// Sam's packages: the Double Agent outfits transplanted onto his suits with
// their sheets in his texture package, the head and goggles rebuild of his
// package, and the Double Agent goggle sheets. None of them touches a file:
// package bytes in, new package bytes and report lines out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "einbau/baustellen.hpp"

namespace einbau {

// The sheets of one outfit for Sam's texture package: the name its textures
// get ("{eigenname}_D", "_N", "_S"), the pictures d, n, s, and the materials
// that are pointed at them.
struct Blattgruppe {
    std::string eigenname;
    Blattsatz blaetter;
    std::vector<std::string> materialien;
};

// One of Sam's packages parsed; an error names the package ("{name}: {text}").
Ergebnis<upkg::Paket> sam_paket_lesen(std::string_view name, std::span<const std::uint8_t> bytes);

// Dresses each named suit in its outfit: every target mesh transplanted and
// written back into Sam's package, the outfit sheets added to his texture
// package. The bundle entries are the Double Agent group's; `kante` is the
// edge of the new diffuse and normal textures.
Ergebnis<Anzugbau> taucher_einsetzen(std::span<const std::uint8_t> sam, std::span<const std::uint8_t> sam_tex,
                                     std::span<const std::pair<Tauchziel, Tauchanzug>> taucher,
                                     std::span<const Eintrag> buendel, std::uint32_t kante, const Baustellen& b);

// Appends three textures per group, shaped like those of its first material,
// points every material of the group at them, moves the jump marks and
// checks every texture of the package.
Ergebnis<Neubau> sam_tex_taucher(std::span<const std::uint8_t> sam_tex, std::span<const Blattgruppe> gruppen,
                                 std::uint32_t kante);

// Sam's package through the head and goggles rebuild, leaving the named
// meshes alone; one report line per rebuilt mesh and a summary. A goggle
// model that does not make a tube template is only noted on standard error.
Ergebnis<Neubau> brille_paket_bauen(std::span<const std::uint8_t> sam, std::uint32_t runden, std::uint8_t modus,
                                    std::optional<Reliefquelle> relief, float figur,
                                    const std::optional<std::string>& modell, const samkopf::DaGoogle* google,
                                    std::span<const std::string> auslassen, const Baustellen& b);

// The Double Agent goggle sheets (d, n, s) into Sam's texture package, one
// texture set per goggle material, whole or set into the plan's free
// rectangle of a copy of the old texture; the diffuse is matched to the old
// goggles' brightness measured over the plan's and the goggles' UV triangles.
Ergebnis<Neubau> sam_tex_da_brille(std::span<const std::uint8_t> sam_tex, const dagent::Blaetter& blaetter,
                                   std::span<const samkopf::Brilleplan> plaene,
                                   std::span<const bild::UvDreieck> da_uv);

}  // namespace einbau
