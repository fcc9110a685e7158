// Finding the game, the paths derived from it, and the marker file.
#include <functional>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/einbau.hpp"

namespace einbau {

namespace fs = std::filesystem;

// Runs `suche` with the system's "no disk in drive" dialogs off for this
// thread (einbau_win32.cpp); elsewhere there are no such dialogs.
void ohne_laufwerksdialog(const std::function<void()>& suche);

#ifndef _WIN32
// Outside Windows the search simply runs.
void ohne_laufwerksdialog(const std::function<void()>& suche) { suche(); }
#endif

namespace {

// The parent folder, or nothing for a root (and for a bare name).
std::optional<fs::path> eltern(fs::path p) {
    // A trailing separator leaves an empty filename, so "a/b/" first becomes "a/b" and then gives
    // "a".
    if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();  // "a/b/" names b
    // A root such as "/" has no relative path, and a bare name such as "x" has no parent, so both
    // give nothing.
    if (!p.has_relative_path() || !p.has_parent_path()) return std::nullopt;
    return p.parent_path();
}

// The folders a path stands for: itself (or, for a file, its folder), its
// System folder and its parent's System folder.
void kandidaten(const fs::path& p, std::vector<fs::path>& aus) {
    fs::path d = p;
    // An existing file stands for its folder. A path whose metadata cannot be read is used as it
    // is. Example: "D:/G/System/x.exe" gives "D:/G/System", "D:/G/System/System" and
    // "D:/G/System".
    if (auto m = datei::metadaten(p); m && !m->ist_ordner) {
        auto e = eltern(p);
        if (!e) return;
        d = *e;
    }
    aus.push_back(d);
    aus.push_back(d / "System");
    if (auto e = eltern(d)) aus.push_back(*e / "System");
}

// The order of the list decides: the first folder that holds dynamic-pc.umd wins.
std::optional<Lage> erster_treffer(const std::vector<fs::path>& kandidaten) {
    for (const auto& k : kandidaten) {
        if (auto lage = Lage::aus_system(k)) return lage;
    }
    return std::nullopt;
}

// These paths are joined to each drive root.
constexpr const char* INSTALLATIONSORDNER[] = {
    "Steam/steamapps/common",
    "SteamLibrary/steamapps/common",
    "Program Files (x86)/Steam/steamapps/common",
    "Program Files/Steam/steamapps/common",
    "Games",
};

// Looks in each install folder of each drive. Only entries whose lowercased name contains
// "splinter" or "chaos" are tried. The first one whose System folder holds dynamic-pc.umd wins.
std::optional<Lage> laufwerke_absuchen(const std::vector<fs::path>& laufwerke) {
    for (const auto& wurzel : laufwerke) {
        if (!datei::existiert(wurzel)) continue;
        for (const char* ordner : INSTALLATIONSORDNER) {
            auto eintraege = datei::liste(wurzel / fs::path(ordner).make_preferred());
            if (!eintraege) continue;
            for (const auto& e : *eintraege) {
                const std::string name = text::klein(datei::pfadtext(e.filename()));
                if (name.find("splinter") == std::string::npos && name.find("chaos") == std::string::npos) continue;
                if (auto lage = Lage::aus_system(e / "System")) return lage;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// A folder counts only when it holds dynamic-pc.umd and has a parent. That parent is the game
// folder, and the StaticMeshes folder and the loose Ingredients_Obj.usx path are derived from it.
std::optional<Lage> Lage::aus_system(const fs::path& systemordner) {
    const auto spiel = eltern(systemordner);
    if (!spiel || !datei::existiert(systemordner / "dynamic-pc.umd")) return std::nullopt;
    const fs::path staticmeshes = *spiel / "Data" / "StaticMeshes";
    return Lage{*spiel, systemordner / "dynamic-pc.umd", systemordner, staticmeshes, staticmeshes / "Ingredients_Obj.usx"};
}

// Every backup lies next to the container in the System folder.
fs::path Lage::original_paket() const { return systemordner / "Ingredients_Obj.usx.original"; }
fs::path Lage::original_tex() const { return systemordner / "Ingredients_Tex.utx.original"; }
fs::path Lage::original_sam() const { return systemordner / "ESam.ukx.original"; }
fs::path Lage::original_sam_tex() const { return systemordner / "ESam_TEX.utx.original"; }
fs::path Lage::original_hud() const { return systemordner / "HUD.original"; }
fs::path Lage::original_maps() const { return systemordner / "Maps.original"; }
fs::path Lage::original_genload() const { return systemordner / "GenLoadings.original"; }
// "dynamic-pc.umd" becomes "dynamic-pc.umd.neu".
fs::path Lage::neubau() const { return fs::path(umd_datei).replace_extension("umd.neu"); }
fs::path Lage::marke() const { return systemordner / "kerv-quendrik.txt"; }

Suchorte Suchorte::vom_system() {
    Suchorte orte;
    // The program folder is the executable's parent.
    if (auto exe = datei::programmpfad()) orte.programmordner = eltern(*exe);
    if (auto cwd = datei::arbeitsordner()) orte.arbeitsordner = *cwd;
    ohne_laufwerksdialog([&] { orte.laufwerke = datei::laufwerke(); });
    return orte;
}

// With a hint, only that hint is searched. Otherwise the program folder and the working folder
// come first, and the drives come last.
std::optional<Lage> finde_spiel(const std::optional<fs::path>& hinweis, const Suchorte& orte) {
    std::vector<fs::path> liste;
    // A picked path stands alone: finding some other game on the machine
    // would install into, or restore, a game the user did not choose.
    if (hinweis) {
        kandidaten(*hinweis, liste);
        return erster_treffer(liste);
    }
    if (orte.programmordner) kandidaten(*orte.programmordner, liste);
    if (orte.arbeitsordner) kandidaten(*orte.arbeitsordner, liste);
    if (auto lage = erster_treffer(liste)) return lage;
    std::optional<Lage> lage;
    ohne_laufwerksdialog([&] { lage = laufwerke_absuchen(orte.laufwerke); });
    return lage;
}

std::optional<Lage> finde_spiel(const std::optional<fs::path>& hinweis) {
    // With a hint, the system places are never gathered, so the drives are not even listed.
    return finde_spiel(hinweis, hinweis ? Suchorte{} : Suchorte::vom_system());
}

// Any one of these backups counts as an earlier rebuild. The two texture backups are not looked
// at.
bool container_umgebaut(const Lage& lage) {
    for (const auto& p : {lage.original_paket(), lage.original_sam(), lage.original_hud(), lage.original_maps(),
                          lage.original_genload()}) {
        if (datei::existiert(p)) return true;
    }
    return false;
}

void marke_schreiben(const Lage& lage, const Wunsch& wunsch) {
    // The visor count is recorded only from model stage 2 upward, and 0 below it.
    const std::uint32_t visier = wunsch.modellstufe >= 2 ? wunsch.visier_segmentzahl : 0;
    const std::string inhalt = text::f("KERV Quendrik\nZiel: {}\nSeiten: {}\nVisier: {}\nQuelle: {}\n",
                                       datei::pfadtext(lage.lose_datei), wunsch.gewehr_seitenzahl, visier,
                                       datei::pfadtext(lage.umd_datei));
    // Nothing reads the marker; a failed write must not fail a finished install.
    (void)schreibe_sicher(lage.marke(), {reinterpret_cast<const std::uint8_t*>(inhalt.data()), inhalt.size()});
}

Ergebnis<void> schreibe_sicher(const fs::path& pfad, std::span<const std::uint8_t> bytes) {
    // Writes to "<pfad>.schreiben", flushes it to disk and only then renames it over the target.
    // The target is touched only by the rename.
    fs::path zwischen = pfad;
    zwischen += ".schreiben";
    auto geschrieben = [&]() -> datei::Ergebnis<void> {
        VERSUCH(d, datei::Datei::erzeugen(zwischen));
        PRUEFE(d.schreibe_an(0, bytes));
        return d.auf_platte();
    }();
    // The rename happens only after the write and the flush have succeeded. On any failure the
    // temporary file is deleted and the file layer's display text is returned.
    if (geschrieben) geschrieben = datei::umbenenne(zwischen, pfad);
    if (!geschrieben) {
        (void)datei::loesche(zwischen);
        return std::unexpected(geschrieben.error().anzeige());
    }
    return {};
}

}  // namespace einbau
