// The installation pipeline: the window's selection, the game's location,
// the verified container swap, the take-back of in-place changes and the
// restore. The wish itself is in basis/wunsch.hpp.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "basis/datei.hpp"
#include "basis/wunsch.hpp"

namespace staticmesh {
struct StaticMesh;
}

namespace einbau {

struct Baustellen;

// The window's selection: the wish and the per-weapon model stages, which the
// selection split turns into one wish per stage.
struct Auswahl {
    Wunsch wunsch;
    bool messer = false;
    std::uint8_t gewehr_stufe = 0;
    std::uint8_t pistole_stufe = 0;

    // The one wish that serves every chosen weapon at a single model stage;
    // absent when the selection needs one wish per weapon.
    std::optional<Wunsch> einfach() const;
};


// ---------------------------------------------------------------------------
// The game's place on disk.

// The places finde_spiel searches when it is given no path. vom_system fills
// them from the running process and its drives; tests name their own folders.
struct Suchorte {
    std::optional<std::filesystem::path> programmordner;
    std::optional<std::filesystem::path> arbeitsordner;
    std::vector<std::filesystem::path> laufwerke;  // drive roots, in letter order

    static Suchorte vom_system();
};

struct Lage {
    std::filesystem::path spielordner;          // the parent of System
    std::filesystem::path umd_datei;            // System/dynamic-pc.umd
    std::filesystem::path systemordner;         // holds the backups and the marker file
    std::filesystem::path staticmeshes_ordner;  // Data/StaticMeshes
    std::filesystem::path lose_datei;           // Data/StaticMeshes/Ingredients_Obj.usx

    // Absent when the folder holds no dynamic-pc.umd or has no parent.
    static std::optional<Lage> aus_system(const std::filesystem::path& systemordner);

    std::filesystem::path original_paket() const;
    std::filesystem::path original_tex() const;
    std::filesystem::path original_sam() const;
    std::filesystem::path original_sam_tex() const;
    std::filesystem::path original_hud() const;
    std::filesystem::path original_maps() const;
    std::filesystem::path original_genload() const;
    std::filesystem::path neubau() const;  // System/dynamic-pc.umd.neu
    std::filesystem::path marke() const;   // System/kerv-quendrik.txt
    bool operator==(const Lage&) const = default;
};

// Finds the game from the picked file or folder; only that path's own
// candidates count, so a path outside any game finds nothing. Without a
// path: the program's folder, the working folder, then the usual install
// folders of every drive.
std::optional<Lage> finde_spiel(const std::optional<std::filesystem::path>& hinweis);
std::optional<Lage> finde_spiel(const std::optional<std::filesystem::path>& hinweis, const Suchorte& orte);

// True when a backup of an earlier container rebuild exists (the texture
// package backups do not count).
bool container_umgebaut(const Lage& lage);

// Writes the marker file of a finished install; a failed write is ignored.
void marke_schreiben(const Lage& lage, const Wunsch& wunsch);

// The last step of an install, after the swap: reads back from the new
// container what the game will load (every HUD and picture replacement byte
// for byte, the layouts against the icon sizes, the weapon package's object
// count against the shipped package, Sam's mesh "SamA" after a head rebuild)
// and writes the marker file only when all of it holds. Returns `bericht`
// with the check lines appended.
Ergebnis<Bericht> nachkontrolle(const Lage& lage, const Wunsch& wunsch, Bericht bericht,
                                std::span<const std::uint8_t> altes_paket, std::span<const Eintrag> hud_ersatz,
                                std::span<const Eintrag> bild_ersatz);

// Writes a whole file under a temporary name, flushes it to disk and renames
// it into place, so an interrupted write never leaves a truncated file under
// the real name. The error is the system's text.
Ergebnis<void> schreibe_sicher(const std::filesystem::path& pfad, std::span<const std::uint8_t> bytes);

// ---------------------------------------------------------------------------
// Take-back of in-place changes.

// Writes the bytes kept in paket.bak and silencer.bak back into the container
// and gives an entry hidden as "Ingredients_Obz.usx" its name back.
Ergebnis<void> container_aufraeumen(const Lage& lage, Bericht& bericht);
// The bytes of the first entry (directory order) whose name ends with `name`.
Ergebnis<std::vector<std::uint8_t>> eintrag_aus_container(const Lage& lage, std::string_view name);
Ergebnis<std::vector<std::uint8_t>> paket_aus_container(const Lage& lage);

// ---------------------------------------------------------------------------
// The verified container swap and the restore.

// The file steps of a swap and of a restore.
enum class Schritt : std::uint8_t { Schreiben, Vergleichen, AufPlatte, Umbenennen, Loeschen };
// For fault-injection tests: asked before each step (and free to change the
// files first); an error it returns is that step's failure and the step is
// not done. Empty in every real run.
using Stoerung = std::function<std::optional<datei::IoFehler>(Schritt)>;
// The step's go-ahead: the injected error, else success.
datei::Ergebnis<void> schritt(const Stoerung& stoerung, Schritt s);

// Replaces entries (found by the end of their directory names) through a new
// container System/dynamic-pc.umd.neu, which takes the old one's place in one
// rename only after it matched it entry for entry and held exactly the given
// bytes. Appends "Container neu gebaut: {} B", the check line and
// "Getauscht." to the report.
Ergebnis<void> container_ersetzen(const Lage& lage, std::span<const Eintrag> ersatz, Bericht& bericht,
                                  const Stoerung& stoerung = {});

// Puts `neu` at `position` of the container without ever leaving the game
// folder without a whole container: a written, compared and flushed copy
// takes the old one's place in one rename. Every failure removes the copy
// and leaves the container as it was.
Ergebnis<void> an_ort_schreiben(const Lage& lage, std::uint64_t position, std::span<const std::uint8_t> neu,
                                const Stoerung& stoerung = {});

// Compares `laenge` bytes of two open files piece by piece, each piece at most
// as long as the (equally long) buffers.
Ergebnis<bool> inhalte_gleich(const datei::Datei& alt, std::uint64_t alt_pos, const datei::Datei& neu,
                              std::uint64_t neu_pos, std::uint64_t laenge, std::span<std::uint8_t> puffer_alt,
                              std::span<std::uint8_t> puffer_neu);

// Puts the shipped entries kept in the .original backups back into the
// container and deletes the backups after the swap succeeded. No backup with
// content: an empty report and nothing changed.
Ergebnis<Bericht> ausbauen_aus_container(const Lage& lage, const Stoerung& stoerung = {});
// container_aufraeumen with its own report.
Ergebnis<Bericht> test_zuruecknehmen(const Lage& lage);
// Takes back in-place changes, removes the loose weapon package and the
// marker file, and puts a displaced loose package back under its name.
Ergebnis<Bericht> ausbauen(const Lage& lage);

// ---------------------------------------------------------------------------
// The install.
//
// Each entry point comes twice: with the real builders, and with a builder
// seam (einbau_baustellen.hpp) that tests fill with fakes.

// The window's install: splits the selection into wishes and runs them.
Ergebnis<Bericht> einbauen_kategorien(const Lage& lage, Auswahl auswahl);
Ergebnis<Bericht> einbauen_kategorien(const Lage& lage, Auswahl auswahl, const Baustellen& baustellen);

// Runs one wish: "Nichts ausgewaehlt" when it asks for nothing; a
// weapons-only wish below stage 2 takes the in-place way when a same-size
// build of its package succeeds; every other wish grows the container.
Ergebnis<Bericht> einbauen_komplett_mit(const Lage& lage, Wunsch wunsch);
Ergebnis<Bericht> einbauen_komplett_mit(const Lage& lage, Wunsch wunsch, const Baustellen& baustellen);

// The passes with one weapon wish that is also the job's main wish.
Ergebnis<Bericht> einbauen_wachsend(const Lage& lage, Wunsch wunsch);
Ergebnis<Bericht> einbauen_wachsend(const Lage& lage, Wunsch wunsch, const Baustellen& baustellen);

// The install passes: weapon, texture and Sam packages built from the
// shipped entries, HUD icons and pictures, backups of everything replaced,
// the verified container swap, the checks from the new container and the
// marker file. The weapon wishes drive only the weapon package, the
// new-design atlas and the choice of Double Agent sheets; everything else
// comes from the main wish.
Ergebnis<Bericht> einbauen_passes(const Lage& lage, std::vector<Wunsch> wuensche, Wunsch haupt);
Ergebnis<Bericht> einbauen_passes(const Lage& lage, std::vector<Wunsch> wuensche, Wunsch haupt,
                                  const Baustellen& baustellen);

// ---------------------------------------------------------------------------
// The weapon package.

// One edit of the weapon package: the object name of a static mesh and the
// change made to it in place; an error text stops the build.
struct Waffenauftrag {
    std::string mesh;
    std::function<Ergebnis<void>(staticmesh::StaticMesh&)> arbeit;
};

// Applies the jobs in order, one object at a time, letting the package grow
// or shrink around each rewritten mesh and moving every jump mark behind it;
// then demands that every mesh no job names kept its geometry, that the
// structure checks find no error and that every mark points right. Appends
// its lines to `bericht`.
Ergebnis<Neubau> wachsend_anwenden(std::span<const std::uint8_t> paket, std::vector<Waffenauftrag> auftraege,
                                   Bericht bericht);

// Points the marks of `nachher` (the package after one object was replaced;
// exports in the same order as in `vorher`) past their payloads at their new
// places; returns how many tail blocks were rewritten. A mark that was
// already wrong in `vorher` is left as it is.
Ergebnis<std::size_t> marken_richten(std::span<const std::uint8_t> vorher, std::vector<std::uint8_t>& nachher);

struct Markenstand {
    std::size_t richtig = 0;          // static meshes whose mark points right
    std::vector<std::string> falsch;  // "{object}: {why}" for each other one, in export order
    bool operator==(const Markenstand&) const = default;
};
// The jump marks of every static mesh of a package.
Ergebnis<Markenstand> marken_stand(std::span<const std::uint8_t> paket);

}  // namespace einbau
