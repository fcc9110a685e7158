/*
 * Tests for taking an install back out of the game. ausbauen_aus_container rebuilds the container
 * from up to seven backup files. test_zuruecknehmen undoes the test step, and ausbauen deletes the
 * loose file and the marker. The helper installiert fakes an installed game: it writes the backups
 * from the shipped entries, alters every container part, then adds a loose file and the marker.
 * The first test runs the three calls in that order and expects the shipped bytes back. Other
 * tests cover an empty state, a HUD-only backup, unusable backups, an injected failure at each
 * step followed by a clean retry, and loose-file handling.
 */
#include <gtest/gtest.h>

#include "einbau/einbau.hpp"
#include "einbau/hud.hpp"
#include "formate/upkg.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"
#include "kit/spiel.hpp"

namespace ausbau_test {

namespace {

namespace fs = std::filesystem;
using einbau::Schritt;

// Expected report line of the check after the rebuild, compared word for word with the restore's
// report.
const std::string GEPRUEFT = "Nachgeprueft: alle 20.252 Eintraege ausgerichtet, alle anderen bytegleich";

// The order is fixed. The unusable-backup test indexes two separate calls of this list by
// position, so every call must return the same order.
std::vector<fs::path> sicherungen(const einbau::Lage& l) {
    return {l.original_paket(), l.original_tex(),  l.original_sam(),     l.original_sam_tex(),
            l.original_hud(),   l.original_maps(), l.original_genload()};
}

// Appends one byte and then inverts every byte, so the result always differs from the input, even
// an empty one, and is one byte longer. Example: {0x00} becomes {0xFF, 0xA5}.
kit::Bytes anders(const kit::Bytes& b) {
    kit::Bytes neu = b;
    neu.push_back(0x5A);
    for (auto& x : neu) x ^= 0xFF;
    return neu;
}

// Pairs an entry name with its current container bytes, the shape that hud::sicherung_schreiben
// takes.
einbau::Eintrag eintrag(const kit::Spiel& spiel, std::string_view name) { return {std::string(name), spiel.eintrag(name)}; }

// What an install leaves: every entry of the standard game replaced, the
// shipped bytes in the seven backups, a loose package and the marker file.
void installiert(kit::Spiel& spiel) {
    // The backups are read from the container before container_aendern runs, so they hold the
    // shipped bytes. Swapping the order would back up the altered bytes, and no restore could get
    // back to the shipped state.
    const auto lage = spiel.lage();
    kit::schreib_datei(lage.original_paket(), spiel.eintrag(kit::WAFFENPAKET));
    kit::schreib_datei(lage.original_tex(), spiel.eintrag(kit::WAFFENTEXTUREN));
    kit::schreib_datei(lage.original_sam(), spiel.eintrag(kit::SAMPAKET));
    kit::schreib_datei(lage.original_sam_tex(), spiel.eintrag(kit::SAMTEXTUREN));
    // Two entries go into the HUD backup and one each into the maps and load-screen backups. These
    // counts reappear as "2", "1" and "1" in the first test's expected report.
    const std::vector<einbau::Eintrag> hud{eintrag(spiel, kit::HUD_ICON), eintrag(spiel, kit::HUD_LAYOUT)};
    kit::schreib_datei(lage.original_hud(), hud::sicherung_schreiben(hud));
    kit::schreib_datei(lage.original_maps(), hud::sicherung_schreiben(std::vector{eintrag(spiel, kit::MISSIONSBILD)}));
    kit::schreib_datei(lage.original_genload(), hud::sicherung_schreiben(std::vector{eintrag(spiel, kit::LADEBILD)}));
    std::vector<std::pair<std::string_view, kit::Bytes>> neu;
    // Every part of the build gets new bytes, so no entry keeps its shipped content and the
    // rebuild must restore all of them.
    for (const auto& t : spiel.bau().teile) neu.push_back({t.name, anders(t.daten)});
    spiel.container_aendern(neu);
    fs::create_directories(lage.staticmeshes_ordner);
    kit::schreib_datei(lage.lose_datei, kit::Bytes{1, 2, 3});
    // The marker is written last, after the loose file exists, just as a finished install would
    // leave it.
    einbau::marke_schreiben(lage, {});
}

TEST(Ausbauen, DerGanzeWegGibtDasAusgelieferteSpielZurueck) {
    // The game name carries non-ASCII UTF-8 bytes, so path handling in finde_spiel and in the
    // restore runs with them.
    kit::Spiel spiel(kit::standard_container(), "Splinter Cell \xC3\x84rger \xE6\xB7\xB1");
    const auto ausgeliefert = spiel.container();
    installiert(spiel);
    // The layout is located from the exe rather than taken from spiel.lage(), so finde_spiel must
    // find the same paths that installiert wrote to.
    const auto lage = einbau::finde_spiel(spiel.exe()).value();
    // Makes sure the fake install really changed the container; otherwise the equality check after
    // the restore would prove nothing.
    ASSERT_NE(spiel.container(), ausgeliefert);

    const auto container = einbau::ausbauen_aus_container(lage);
    ASSERT_TRUE(container) << container.error();
    // The count lines follow the backups' entry counts. The size line must equal the shipped
    // container's byte size.
    EXPECT_EQ(*container, (einbau::Bericht{
                              "2 HUD-Blaetter zurueckgenommen",
                              "1 Missionsbilder zurueckgenommen",
                              "1 Ladebilder zurueckgenommen",
                              "Container neu gebaut: " + std::to_string(ausgeliefert.size()) + " B",
                              GEPRUEFT,
                              "Getauscht.",
                              "Container ist wieder im Auslieferungszustand.",
                          }));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    // After a successful rebuild and swap, all seven backups are gone.
    for (const auto& s : sicherungen(lage)) EXPECT_FALSE(fs::exists(s)) << s;
    EXPECT_FALSE(einbau::container_umgebaut(lage));

    EXPECT_EQ(einbau::test_zuruecknehmen(lage).value(), einbau::Bericht{"Waffen sind wieder normal gross."});
    // The deleted path is printed through datei::pfadtext, so the expected line is built the same
    // way.
    EXPECT_EQ(einbau::ausbauen(lage).value(), (einbau::Bericht{
                                                   "Geloescht: " + datei::pfadtext(lage.lose_datei),
                                                   "Das Spiel ist wieder im Auslieferungszustand.",
                                               }));
    EXPECT_FALSE(fs::exists(lage.marke()));
    // The staticmeshes folder held only the loose file, so it is removed with it.
    EXPECT_FALSE(fs::exists(lage.staticmeshes_ordner));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    // A second restore finds nothing to do.
    EXPECT_EQ(einbau::ausbauen_aus_container(lage).value(), einbau::Bericht{});
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

// With no backups the report is empty. A HUD backup with zero entries also gives an empty report,
// and that file is left on disk, unlike after a real restore.
TEST(Ausbauen, OhneInhaltBleibtAllesStehen) {
    kit::Spiel spiel;
    const auto lage = spiel.lage();
    const auto vorher = spiel.container();
    EXPECT_EQ(einbau::ausbauen_aus_container(lage).value(), einbau::Bericht{});
    kit::schreib_datei(lage.original_hud(), hud::sicherung_schreiben({}));
    EXPECT_EQ(einbau::ausbauen_aus_container(lage).value(), einbau::Bericht{});
    EXPECT_TRUE(fs::exists(lage.original_hud()));
    EXPECT_EQ(spiel.container(), vorher);
}

// Only the HUD backup exists here, and it holds three entries, one of them the load screen. The
// container is changed for exactly those three, one of them to empty bytes.
TEST(Ausbauen, NurHudSicherung) {
    kit::Spiel spiel;
    const auto lage = spiel.lage();
    const auto ausgeliefert = spiel.container();
    kit::schreib_datei(lage.original_hud(),
                       hud::sicherung_schreiben(std::vector{eintrag(spiel, kit::HUD_ICON), eintrag(spiel, kit::HUD_LAYOUT),
                                                            eintrag(spiel, kit::LADEBILD)}));
    spiel.container_aendern({{kit::HUD_ICON, {1}}, {kit::HUD_LAYOUT, {}}, {kit::LADEBILD, {2, 2}}});
    const auto bericht = einbau::ausbauen_aus_container(lage).value();
    // Five lines: one count line plus the four closing lines seen in the first test.
    ASSERT_EQ(bericht.size(), 5u);
    EXPECT_EQ(bericht.front(), "3 HUD-Blaetter zurueckgenommen");
    EXPECT_EQ(bericht.back(), "Container ist wieder im Auslieferungszustand.");
    EXPECT_EQ(spiel.container(), ausgeliefert);
    for (const auto& s : sicherungen(lage)) EXPECT_FALSE(fs::exists(s)) << s;
}

TEST(Ausbauen, UnbrauchbareSicherungAendertNichts) {
    kit::Spiel spiel;
    installiert(spiel);
    const auto lage = spiel.lage();
    const auto paket = datei::lies(lage.original_sam()).value();
    // Twelve bytes cannot parse as a package. The expected texts take their tail from upkg's own
    // error, so the test follows its wording.
    const kit::Bytes kurz(paket.begin(), paket.begin() + 12);
    const auto paketfehler = upkg::Paket::lese(kurz).error().debug();
    struct Fall {
        fs::path datei;
        kit::Bytes inhalt;
        std::string fehler;
    };
    // HUD cases: three bytes are shorter than the tag plus count; "HUDB" with count 1 and name
    // length 9 has no name bytes after it; "HUDX" has the wrong tag.
    const Fall faelle[] = {
        {lage.original_paket(), kurz, "Sicherung unbrauchbar: " + paketfehler},
        {lage.original_tex(), kurz, "Textursicherung unbrauchbar: " + paketfehler},
        {lage.original_sam(), kurz, "Sam-Sicherung unbrauchbar: " + paketfehler},
        {lage.original_sam_tex(), kurz, "Sam-Textursicherung unbrauchbar: " + paketfehler},
        {lage.original_hud(), kit::Bytes{'H', 'U', 'D'}, "keine HUD-Sicherung"},
        {lage.original_maps(), kit::Schreiber().text("HUDB").u32(1).u32(9).fertig(), "HUD-Sicherung abgeschnitten"},
        {lage.original_genload(), kit::Schreiber().text("HUDX").u32(0).fertig(), "keine HUD-Sicherung"},
    };
    const auto container = spiel.container();
    for (const auto& f : faelle) {
        const auto gut = datei::lies(f.datei).value();
        kit::schreib_datei(f.datei, f.inhalt);
        std::vector<kit::Bytes> vorher;
        // The snapshot is taken after the corruption, so the comparison shows that the failed
        // restore rewrote no backup.
        for (const auto& s : sicherungen(lage)) vorher.push_back(datei::lies(s).value());
        EXPECT_EQ(einbau::ausbauen_aus_container(lage).error(), f.fehler);
        EXPECT_EQ(spiel.container(), container) << f.fehler;
        for (std::size_t i = 0; i < vorher.size(); ++i) EXPECT_EQ(datei::lies(sicherungen(lage)[i]).value(), vorher[i]);
        EXPECT_FALSE(fs::exists(lage.neubau()));
        // The good bytes go back before the next case, so each case breaks exactly one file.
        kit::schreib_datei(f.datei, gut);
    }
}

TEST(Ausbauen, JederSchrittKannScheiternUndDerNaechsteVersuchGelingt) {
    const datei::IoFehler verweigert{5, datei::Art::PermissionDenied, "Zugriff verweigert"};
    for (Schritt fehlschritt : {Schritt::Schreiben, Schritt::Vergleichen, Schritt::AufPlatte, Schritt::Umbenennen,
                                Schritt::Loeschen}) {
        kit::Spiel spiel;
        const auto ausgeliefert = spiel.container();
        installiert(spiel);
        const auto lage = spiel.lage();
        const auto installiert_bytes = spiel.container();
        // The disturbance is consulted at each named step and answers with the permission error
        // only at the chosen one.
        const einbau::Stoerung stoerung = [&](Schritt s) -> std::optional<datei::IoFehler> {
            if (s == fehlschritt) return verweigert;
            return std::nullopt;
        };
        const auto r = einbau::ausbauen_aus_container(lage, stoerung);
        // A failure while deleting the backups comes after the swap. The call still succeeds and
        // the container is already shipped, but the backups stay.
        const bool nur_loeschen = fehlschritt == Schritt::Loeschen;
        // Either the old or the new container, whole; the backups all stay
        // until the new one is in place.
        EXPECT_EQ(r.has_value(), nur_loeschen);
        EXPECT_EQ(spiel.container(), nur_loeschen ? ausgeliefert : installiert_bytes);
        for (const auto& s : sicherungen(lage)) EXPECT_TRUE(fs::exists(s)) << s;

        // A retry without disturbance must finish the job: shipped container, no backups and no
        // leftover rebuild file.
        const auto nochmal = einbau::ausbauen_aus_container(lage);
        ASSERT_TRUE(nochmal) << nochmal.error();
        EXPECT_EQ(spiel.container(), ausgeliefert);
        for (const auto& s : sicherungen(lage)) EXPECT_FALSE(fs::exists(s)) << s;
        EXPECT_FALSE(fs::exists(lage.neubau()));
    }
}

// The four combinations of a loose file and a ".vorher" file. The deletion line comes before the
// restore line. When a ".vorher" file exists, its bytes end up at the loose path and the folder
// stays.
TEST(Ausbauen, LoseDateienUndMarke) {
    struct Fall {
        bool lose, vorher;
        std::vector<std::string> zeilen;
        bool ordner_bleibt;
    };
    kit::Spiel spiel;
    const auto lage = spiel.lage();
    const auto vorher_datei = lage.staticmeshes_ordner / "Ingredients_Obj.usx.vorher";
    const std::string geloescht = "Geloescht: " + datei::pfadtext(lage.lose_datei);
    const Fall faelle[] = {
        {true, false, {geloescht}, false},
        {false, true, {"Vorherige Datei wiederhergestellt"}, true},
        {true, true, {geloescht, "Vorherige Datei wiederhergestellt"}, true},
        {false, false, {}, false},
    };
    for (const auto& f : faelle) {
        fs::create_directories(lage.staticmeshes_ordner);
        if (f.lose) kit::schreib_datei(lage.lose_datei, kit::Bytes{1});
        if (f.vorher) kit::schreib_datei(vorher_datei, kit::Bytes{2});
        einbau::marke_schreiben(lage, {});
        auto erwartet = f.zeilen;
        erwartet.push_back("Das Spiel ist wieder im Auslieferungszustand.");
        EXPECT_EQ(einbau::ausbauen(lage).value(), erwartet);
        EXPECT_FALSE(fs::exists(lage.marke()));
        EXPECT_FALSE(fs::exists(vorher_datei));
        EXPECT_EQ(fs::exists(lage.staticmeshes_ordner), f.ordner_bleibt);
        if (f.vorher) {
            EXPECT_EQ(datei::lies(lage.lose_datei).value(), kit::Bytes{2});
        }
        // Clears the folder so the next case starts from nothing.
        fs::remove_all(lage.staticmeshes_ordner);
    }
}

TEST(Ausbauen, LoseDateiDieNichtGehtHaeltAn) {
    kit::Spiel spiel;
    const auto lage = spiel.lage();
    // The loose path is a non-empty folder, so deleting it as a file fails. The error carries the
    // "Loeschen: " prefix and an OS error code, and the marker is kept.
    fs::create_directories(lage.lose_datei / "besetzt");  // a folder cannot be deleted as a file
    einbau::marke_schreiben(lage, {});
    const auto r = einbau::ausbauen(lage);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Loeschen: ")) << r.error();
    EXPECT_NE(r.error().find("(os error "), std::string::npos) << r.error();
    EXPECT_TRUE(fs::exists(lage.marke()));
}

}  // namespace

}  // namespace ausbau_test
