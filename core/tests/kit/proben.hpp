// Probes of the readers of outside bytes, shared by the fuzz harnesses and
// the hostile-input tests: each reads arbitrary bytes, runs what callers run
// on the result (the rewrites, the scans, writing it back) and checks the
// reader's own promises. Read errors are fine; the finding is a broken
// promise, named by its text. Memory faults are the sanitizers' to report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "formate/dagent.hpp"
#include "formate/textur.hpp"
#include "waffen/fiveseven.hpp"

namespace kit::probe {

using Befund = std::optional<std::string>;

// The container is read from a file: the bytes go to `ablage` (a file path),
// a rewritten copy next to it.
Befund container(std::span<const std::uint8_t> bytes, const std::filesystem::path& ablage);
Befund paket(std::span<const std::uint8_t> bytes);
Befund eigenschaften(std::span<const std::uint8_t> bytes, std::span<const std::string> namen);
// Format byte, sides, optional palette and the mip's bytes, decoded to pixels.
Befund mip(textur::Format format, std::uint32_t breite, std::uint32_t hoehe,
           const std::optional<textur::Palette>& palette, std::span<const std::uint8_t> daten);
Befund dds(std::span<const std::uint8_t> bytes);
Befund png(std::span<const std::uint8_t> bytes);
Befund obj(std::span<const std::uint8_t> bytes);
Befund static_mesh(std::span<const std::uint8_t> bytes);
Befund restblock(std::span<const std::uint8_t> bytes, bool mit_marke, std::uint32_t basis);
Befund skelett(std::span<const std::uint8_t> bytes, std::span<const std::string> namen);
Befund hud_sicherung(std::span<const std::uint8_t> bytes);
// Texture and palette objects of a package, their mips decoded and written
// again.
Befund textur_objekt(std::span<const std::uint8_t> bytes, std::span<const std::string> namen);
// The second game's streams, cut for the names the pipeline asks for.
Befund lin_strom(std::span<const std::uint8_t> bytes);
Befund teil(std::span<const std::uint8_t> bytes);
// The second game's weapon package (or the stream holding it) as the part
// lookup reads it: the first few exports asked for as parts.
Befund quelle_teil(std::span<const std::uint8_t> bytes);
// The second game's texture package (or stream): the weapon sheets for these
// weapons and rifle finish, and the goggle sheets.
Befund texturen_ersatz(std::span<const std::uint8_t> bytes, dagent::Waffen waffen, std::uint8_t anstrich);
Befund brille_blaetter(std::span<const std::uint8_t> bytes);
// MAGMA layouts, read and their sheets set to new sizes.
Befund magma(std::span<const std::uint8_t> bytes);

// Outfit skins ("DAHT" records) from the asset folder.
Befund haut(std::span<const std::uint8_t> bytes);
// Sam's package as the outfit transplant and the head rebuild read it: the
// mouth model, the taboo materials, each skeletal mesh's sections, their
// strips and skin plan, and whether it carries goggles.
Befund sam_paket(std::span<const std::uint8_t> bytes);
// The service pistol's two models as text, read and sorted into parts, the
// parts welded into a mesh.
Befund dienstpistole(std::span<const std::uint8_t> koerper, std::span<const std::uint8_t> magazin);
// The Five-seveN's models "model_0.obj" onwards (fewer are missing files),
// read and sorted into parts, the parts welded into a mesh.
Befund fiveseven(std::span<const std::span<const std::uint8_t>> modelle, fiveseven::Fassung fassung);
// The goggle model (OBJ) the tube template is cut from.
Befund brillenvorlage(std::span<const std::uint8_t> bytes);
// Sam's package as the goggle texture plan reads it: per goggle-carrying
// mesh the free rectangle of the housing material and the old goggles' UVs.
Befund brille_plan(std::span<const std::uint8_t> bytes);
// The Double Agent goggle part (a part record) moved into head space and
// fitted onto the kit's smallest head that takes it, which then reads back
// whole.
Befund da_brille(std::span<const std::uint8_t> bytes);

}  // namespace kit::probe
