/*
 * Tests how an install location is derived from a System folder and how the game is searched for:
 * through a picked path, through the first two search places, and through drive roots in a fixed
 * order. Other tests cover which backups mark the container as rebuilt, the five-line marker file,
 * the replace-whole-or-nothing writer and UTF-8 path text. Each test builds its own throwaway game
 * folder inside a kit::TempOrdner with spiel_an, so the tests share no state and may run in any
 * order.
 */
#include <gtest/gtest.h>

#include <set>

#include "einbau/einbau.hpp"
#include "kit/bytes.hpp"
#include "kit/spiel.hpp"

namespace lage_test {

namespace {

namespace fs = std::filesystem;
using einbau::Lage;
using einbau::Suchorte;


// A game folder that only needs to be found: System/dynamic-pc.umd and the exe.
fs::path spiel_an(const fs::path& wurzel) {
    fs::create_directories(wurzel / "System");
    // Only the presence of these two files is needed to find the game. The container gets a single
    // byte and the exe gets none.
    kit::schreib_datei(wurzel / "System" / "dynamic-pc.umd", kit::Bytes{1});
    kit::schreib_datei(wurzel / "System" / "SplinterCell3.exe", {});
    return wurzel;
}

// Reduces an optional Lage to its game folder. One EXPECT_EQ can then check both "found or not"
// and "which folder". No Lage gives nullopt.
std::optional<fs::path> gefunden(const std::optional<Lage>& lage) {
    if (!lage) return std::nullopt;
    return lage->spielordner;
}

// aus_system derives every path from the System folder. The game folder is its parent,
// Data/StaticMeshes sits beside System, and the backups, the new container and the marker are
// fixed file names inside System.
TEST(Lage, AusDemSystemordner) {
    kit::TempOrdner t;
    const auto wurzel = spiel_an(t / "Spiel");
    const auto lage = Lage::aus_system(wurzel / "System");
    ASSERT_TRUE(lage);
    EXPECT_EQ(lage->spielordner, wurzel);
    EXPECT_EQ(lage->umd_datei, wurzel / "System" / "dynamic-pc.umd");
    EXPECT_EQ(lage->systemordner, wurzel / "System");
    EXPECT_EQ(lage->staticmeshes_ordner, wurzel / "Data" / "StaticMeshes");
    EXPECT_EQ(lage->lose_datei, wurzel / "Data" / "StaticMeshes" / "Ingredients_Obj.usx");

    const auto s = wurzel / "System";
    // Each accessor is paired with its expected path. The seven backups end in ".original", and
    // the rebuilt container is the container's name with ".neu" appended.
    const std::pair<fs::path, fs::path> pfade[] = {
        {lage->original_paket(), s / "Ingredients_Obj.usx.original"},
        {lage->original_tex(), s / "Ingredients_Tex.utx.original"},
        {lage->original_sam(), s / "ESam.ukx.original"},
        {lage->original_sam_tex(), s / "ESam_TEX.utx.original"},
        {lage->original_hud(), s / "HUD.original"},
        {lage->original_maps(), s / "Maps.original"},
        {lage->original_genload(), s / "GenLoadings.original"},
        {lage->neubau(), s / "dynamic-pc.umd.neu"},
        {lage->marke(), s / "kerv-quendrik.txt"},
    };
    for (const auto& [ist, soll] : pfade) EXPECT_EQ(ist, soll);

    // The game folder itself fails, because the container must lie in the folder that is passed,
    // not one level below it.
    EXPECT_FALSE(Lage::aus_system(wurzel));  // no container there
    EXPECT_FALSE(Lage::aus_system(t / "fehlt" / "System"));
    // Only the existence of the name is checked, so a directory with the container's name is
    // accepted.
    fs::create_directories(t / "Ordner" / "System" / "dynamic-pc.umd");  // a folder of that name counts
    EXPECT_TRUE(Lage::aus_system(t / "Ordner" / "System"));
    // The filesystem root of the same path is rejected as well.
    EXPECT_FALSE(Lage::aus_system(fs::path(wurzel / "System").root_path()));
}

// A picked hint may be the exe, the System folder or the game folder. When the hint leads nowhere,
// finde_spiel returns nothing, even though the given Suchorte would have found the game.
TEST(FindeSpiel, UeberDenGewaehltenPfad) {
    kit::TempOrdner t;
    // A game folder with a non-ASCII name, built from UTF-8 bytes, checks that the search works on
    // such paths.
    const auto wurzel = spiel_an(t.pfad() / kit::utf8_pfad("Spiel \xC3\x84rger"));
    // An exe outside any game folder. Its folder t has no System/dynamic-pc.umd, so the hint must
    // fail.
    kit::schreib_datei(t / "anderswo.exe", {});
    // Orte that would find the game: a picked path must not fall back on them.
    const Suchorte orte{wurzel / "System", wurzel, {}};
    const std::pair<fs::path, bool> faelle[] = {
        {wurzel / "System" / "SplinterCell3.exe", true},
        {wurzel / "System", true},
        {wurzel, true},
        {wurzel / "System" / "fehlt.exe", false},  // taken as a folder: only .../System/System is tried
        {t / "anderswo.exe", false},
        {t.pfad(), false},
    };
    for (const auto& [hinweis, treffer] : faelle) {
        const auto lage = einbau::finde_spiel(hinweis, orte);
        EXPECT_EQ(gefunden(lage), treffer ? std::optional(wurzel) : std::nullopt) << hinweis;
        // The same hint without explicit Suchorte must give the same answer, so the default places
        // never change the result once a path is picked.
        EXPECT_EQ(gefunden(einbau::finde_spiel(hinweis)), gefunden(lage)) << hinweis;
    }
}

// Without a hint, the first two Suchorte entries are tried in order, and each accepts either a
// game folder or its System folder. An empty folder or nullopt is skipped, and the first match
// wins. When every entry is empty or absent, the result is nothing.
TEST(FindeSpiel, OhnePfadProgrammUndArbeitsordner) {
    kit::TempOrdner t;
    const auto erstes = spiel_an(t / "Erstes");
    const auto zweites = spiel_an(t / "Zweites");
    fs::create_directories(t / "leer");
    struct Fall {
        Suchorte orte;
        std::optional<fs::path> erwartet;
    };
    const Fall faelle[] = {
        {{erstes / "System", zweites, {}}, erstes},
        {{t / "leer", zweites, {}}, zweites},
        {{std::nullopt, zweites / "System", {}}, zweites},
        {{t / "leer", t / "leer", {}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(gefunden(einbau::finde_spiel(std::nullopt, f.orte)), f.erwartet);
}

// The third Suchorte entry lists drive roots. A root that does not exist (t/fehlt) is passed over.
// Each game is removed once found, so every expectation shows the next candidate in the search
// order.
TEST(FindeSpiel, LaufwerkeInDerRichtigenReihenfolge) {
    kit::TempOrdner t;
    const auto c = t / "C";
    const auto d = t / "D";
    // The folder name is matched without regard to case: "SPLINTER cell" still counts.
    const auto steam_c = spiel_an(c / "Steam" / "steamapps" / "common" / "SPLINTER cell");
    const auto games_c = spiel_an(c / "Games" / "Tom Clancy CHAOS Theory");
    const auto d_spiel = spiel_an(d / "SteamLibrary" / "steamapps" / "common" / "Splinter Cell");
    // A Steam game folder with an unrelated name, which must never be taken.
    spiel_an(c / "Program Files" / "Steam" / "steamapps" / "common" / "Anderes Spiel");
    const Suchorte orte{std::nullopt, std::nullopt, {t / "fehlt", c, d}};

    EXPECT_EQ(gefunden(einbau::finde_spiel(std::nullopt, orte)), steam_c);  // Steam's library first
    fs::remove_all(steam_c);
    EXPECT_EQ(gefunden(einbau::finde_spiel(std::nullopt, orte)), games_c);  // "chaos" in capitals; C before D
    fs::remove_all(games_c);
    EXPECT_EQ(gefunden(einbau::finde_spiel(std::nullopt, orte)), d_spiel);
    fs::remove_all(d_spiel);
    EXPECT_EQ(gefunden(einbau::finde_spiel(std::nullopt, orte)), std::nullopt);  // the other game never counts
}

// container_umgebaut reports true for any single backup except the two texture backups
// (original_tex and original_sam_tex). Each backup is written alone and removed again, so every
// case sees exactly one file.
TEST(Lage, ContainerUmgebautNurDurchDieRichtigenSicherungen) {
    kit::TempOrdner t;
    const auto lage = *Lage::aus_system(spiel_an(t / "Spiel") / "System");
    struct Fall {
        fs::path datei;
        bool umgebaut;
    };
    const Fall faelle[] = {
        {lage.original_tex(), false},  {lage.original_sam_tex(), false}, {lage.original_paket(), true},
        {lage.original_sam(), true},   {lage.original_hud(), true},      {lage.original_maps(), true},
        {lage.original_genload(), true},
    };
    EXPECT_FALSE(einbau::container_umgebaut(lage));
    for (const auto& f : faelle) {
        kit::schreib_datei(f.datei, {});
        EXPECT_EQ(einbau::container_umgebaut(lage), f.umgebaut) << f.datei;
        fs::remove(f.datei);
    }
}

// Names of the folder's direct entries, not recursive, kept as a set so that listing order does
// not matter.
std::set<std::string> dateien(const fs::path& ordner) {
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.insert(e.path().filename().string());
    return namen;
}

// The whole file as a string, for exact comparison including any carriage returns.
std::string text_von(const fs::path& p) {
    const auto b = kit::lies_datei(p);
    return std::string(b.begin(), b.end());
}

// The marker has exactly five lines ending in "\n". Ziel is the loose package path and Quelle is
// the container path. The Visier line shows "0" for model stages 0 and 1, and the segment count 64
// for stages 2 and 5.
TEST(Marke, FuenfZeilenOhneWagenruecklauf) {
    kit::TempOrdner t;
    const auto lage = *Lage::aus_system(spiel_an(t / "Spiel") / "System");
    einbau::Wunsch w;
    w.gewehr_seitenzahl = 36;
    w.visier_segmentzahl = 64;
    const std::pair<std::uint8_t, const char*> stufen[] = {{1, "0"}, {0, "0"}, {2, "64"}, {5, "64"}};
    for (const auto& [stufe, visier] : stufen) {
        w.modellstufe = stufe;
        einbau::marke_schreiben(lage, w);
        EXPECT_EQ(text_von(lage.marke()), "KERV Quendrik\nZiel: " + datei::pfadtext(lage.lose_datei) +
                                              "\nSeiten: 36\nVisier: " + visier + "\nQuelle: " +
                                              datei::pfadtext(lage.umd_datei) + "\n");
    }
    // The marker is the only file added to System, so no temporary file is left over.
    EXPECT_EQ(dateien(lage.systemordner), (std::set<std::string>{"SplinterCell3.exe", "dynamic-pc.umd", "kerv-quendrik.txt"}));

    // Nothing reads the marker, so a failed write is no error.
    fs::remove(lage.marke());
    // A non-empty directory occupies the marker's name, so the write cannot succeed.
    // marke_schreiben still returns normally, and System holds no extra file afterwards.
    fs::create_directories(lage.marke() / "blockiert");
    einbau::marke_schreiben(lage, w);
    EXPECT_TRUE(fs::is_directory(lage.marke()));
    EXPECT_EQ(dateien(lage.systemordner), (std::set<std::string>{"SplinterCell3.exe", "dynamic-pc.umd", "kerv-quendrik.txt"}));
}

// schreibe_sicher replaces a 100-byte file completely with 3 bytes. When the target is a non-empty
// folder, it fails with an error that carries the system's "(os error " text, and it leaves the
// folder and its content as they were.
TEST(SchreibeSicher, ErsetztGanzOderGarNicht) {
    kit::TempOrdner t;
    const auto ziel = t / "HUD.original";
    const kit::Bytes neu{1, 2, 3};
    kit::schreib_datei(ziel, kit::Bytes(100, 9));
    ASSERT_TRUE(einbau::schreibe_sicher(ziel, neu));
    EXPECT_EQ(kit::lies_datei(ziel), neu);

    const auto ordner = t / "ordner";
    fs::create_directories(ordner / "inhalt");
    const auto fehler = einbau::schreibe_sicher(ordner, neu);
    ASSERT_FALSE(fehler);
    EXPECT_NE(fehler.error().find("(os error "), std::string::npos) << fehler.error();
    EXPECT_TRUE(fs::is_directory(ordner / "inhalt"));
    // Only the two names that were there before remain in t, so the failed write left no temporary
    // file behind.
    EXPECT_EQ(dateien(t.pfad()), (std::set<std::string>{"HUD.original", "ordner"}));
}

// pfadtext gives back the same UTF-8 bytes for a path built from UTF-8, including a four-byte
// character.
TEST(Pfadtext, Utf8AufJedemSystem) {
    EXPECT_EQ(datei::pfadtext(kit::utf8_pfad("Spiele/\xC3\x84rger \xF0\x9F\x8E\xAE")), "Spiele/\xC3\x84rger \xF0\x9F\x8E\xAE");
}

}  // namespace

}  // namespace lage_test
