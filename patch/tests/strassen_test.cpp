// The install and restore roads: the request the window fills, the status
// texts, and the roads against a synthetic game folder.
#include "strassen.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "ablage_bau.hpp"
#include "basis/text.hpp"
#include "kit/ganz.hpp"
#include "kit/ganzes_spiel.hpp"
#include "kit/speicher.hpp"
#include "kit/spiel.hpp"

namespace strassen_test {

using namespace fenster;

namespace {

// A blob holding every entry of the given groups (a byte of its index each).
std::vector<std::uint8_t> blob_mit(std::initializer_list<Gruppe> gruppen) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> dateien;
    // The byte is the running count across all groups, so entries of later groups carry higher
    // bytes, and the cast wraps past 255. With only Hud, entry 1 carries byte 1, as AusDerAblage
    // checks.
    for (Gruppe g : gruppen)
        for (const auto& e : gruppeneintraege(g))
            dateien.push_back({e.name, {static_cast<std::uint8_t>(dateien.size())}});
    return ablage_bauen(dateien);
}

// The read result is unwrapped directly, so this helper is only given blobs built by blob_mit.
Ablage ablage(const std::vector<std::uint8_t>& blob) { return *Ablage::lese(blob); }

// Built once, it holds 14 + 24 + 66 + 69 + 132 = 305 entries, one per name of the five groups.
const std::vector<std::uint8_t> ALLE = blob_mit(
    {Gruppe::Blaetter, Gruppe::FiveSeven, Gruppe::DoubleAgent, Gruppe::Bilder, Gruppe::Hud});

// A snapshot that needs all five groups.
Gruppen alle_gruppen() {
    // Each field of this request makes gruppen_machen load one more group. One outfit, the knife,
    // the HUD, mission pictures and pistol stage 4 together need all five, and the result is
    // dereferenced without a check.
    return *gruppen_machen(ablage(ALLE), Bauauftrag{.taucher = {{0, 0}},
                                                    .messer = true,
                                                    .hud = true,
                                                    .mit_missionsbildern = true,
                                                    .pistole_stufe = 4});
}

}  // namespace

// Fixes the size of every group and the naming rules. Picture entries are maps/<name>.png from
// maps::ERSETZT and carry its width and height. HUD icons can have a .weich or a .modern variant,
// never shown here with both.
TEST(Gruppen, NamenUndGroessen) {
    EXPECT_EQ(gruppeneintraege(Gruppe::Blaetter).size(), 14u);
    EXPECT_EQ(gruppeneintraege(Gruppe::Blaetter)[0].name, "FN2000_SAM_Frame_D.png");
    EXPECT_EQ(gruppeneintraege(Gruppe::FiveSeven).size(), 24u);
    EXPECT_EQ(gruppeneintraege(Gruppe::DoubleAgent).size(), 66u);
    const auto bilder = gruppeneintraege(Gruppe::Bilder);
    ASSERT_EQ(bilder.size(), 69u);
    EXPECT_EQ(bilder[0].name, "maps/" + std::string(maps::ERSETZT[0].name) + ".png");
    EXPECT_EQ(bilder[0].groesse, std::pair(maps::ERSETZT[0].breite, maps::ERSETZT[0].hoehe));
    const auto hud = gruppeneintraege(Gruppe::Hud);
    ASSERT_EQ(hud.size(), 132u);
    std::size_t weich = 0;
    for (const auto& e : hud) weich += e.name.ends_with(".weich.png");
    EXPECT_EQ(weich, 21u);
    const auto hat = [&](std::string_view n) {
        return std::ranges::any_of(hud, [&](const auto& e) { return e.name == n; });
    };
    EXPECT_TRUE(hat("hud/icon_fn7.png") && hat("hud/icon_fn7.weich.png") && !hat("hud/icon_fn7.modern.png"));
    EXPECT_TRUE(hat("hud/alarm.png") && hat("hud/alarm.modern.png") && !hat("hud/alarm.weich.png"));
}

// gruppe_machen takes entries out of the blob in the order of the group's name list. A group whose
// files the blob lacks fails with a message naming the first missing file.
TEST(Gruppen, AusDerAblage) {
    const auto blob = blob_mit({Gruppe::Hud});
    const auto a = ablage(blob);
    auto hud = gruppe_machen(a, Gruppe::Hud);
    ASSERT_TRUE(hud.has_value());
    ASSERT_EQ(hud->eintraege().size(), 132u);
    EXPECT_EQ(hud->eintraege()[1].bytes, std::vector<std::uint8_t>{1});
    EXPECT_EQ(gruppe_machen(a, Gruppe::FiveSeven).error(),
              "this build carries no Five-seveN assets (FiveSeven_AO.png is missing).");
}

TEST(Anfrage, FelderAusDemAuftrag) {
    const Gruppen g = alle_gruppen();
    ASSERT_TRUE(g.blaetter && g.fiveseven && g.double_agent && g.bilder && g.hud);

    // The edge-case example of the job start, as a request.
    Bauauftrag a{.taucher = {{1, 1}, {3, 4}},
                 .da_zielfernrohr = true,
                 .da_kurzes_magazin = true,
                 .da_daempfer = true,
                 .sam_umbau = true,
                 .da_brille = true,
                 .hud = true,
                 .mit_missionsbildern = true,
                 .modernes_hud = true,
                 .gewehr_anstrich = 1,
                 .pistole_stufe = 4,
                 .gewehr_stufe = 5};
    // anfrage turns the window request into an einbau::Wunsch, together with the knife flag and
    // both weapon stages, which are passed through beside it.
    auto r = anfrage(a, g);
    const einbau::Wunsch& w = r.wunsch;
    using einbau::Tauchanzug;
    using einbau::Tauchziel;
    // The pair {1, 1} becomes (B, Dunkel) and {3, 4} becomes (D, Cozumel). The first number
    // selects the target and the second the outfit.
    EXPECT_EQ(w.taucher, (std::vector<std::pair<Tauchziel, Tauchanzug>>{{Tauchziel::B, Tauchanzug::Dunkel},
                                                                        {Tauchziel::D, Tauchanzug::Cozumel}}));
    EXPECT_TRUE(w.blatt_buendel && w.fiveseven_buendel && w.da_buendel && w.hud_buendel && w.missionsbilder);
    // mit_ladebildern was not set, so loading pictures stay empty even though mission pictures are
    // present.
    EXPECT_FALSE(w.ladebilder);
    EXPECT_FALSE(w.textur_ordner || w.service_ordner || w.da_ordner || w.brillenmodell || w.da_daten || w.da_texturen);
    // These counts do not come from any field of the request. The same values appear for every
    // request built here.
    EXPECT_EQ(std::tie(w.gewehr_seitenzahl, w.pistole_seitenzahl, w.visier_segmentzahl, w.runden),
              std::make_tuple(36u, 36u, 64u, 2u));
    EXPECT_EQ(std::tie(w.relief_prozent, w.figur_prozent), std::make_tuple(175, 30));
    EXPECT_TRUE(w.daempfer_toenen && w.fiveseven_grau && w.lampe_malen && w.fiveseven_laser);
    EXPECT_EQ(w.fiveseven_fassung, 0);
    EXPECT_FALSE(w.grosser_atlas);
    EXPECT_TRUE(w.da_zielfernrohr && w.da_kurzes_magazin && w.da_daempfer && w.da_brille);
    EXPECT_TRUE(w.gewehr && w.pistole && w.hud && w.modernes_hud && w.sam_umbau);
    EXPECT_FALSE(w.messer);
    // With the blatt bundle present, textur_modus is 2, as GruppenNachBedarf also checks for every
    // case.
    EXPECT_EQ(std::tie(w.textur_modus, w.brillen_modus, w.gewehr_anstrich, w.modellstufe),
              std::make_tuple(2, 2, 1, 1));
    // The knife was not asked for, so r.messer is false. The stages 5 and 4 come back unchanged.
    EXPECT_EQ(std::tie(r.messer, r.gewehr_stufe, r.pistole_stufe), std::make_tuple(false, 5, 4));
}

TEST(Anfrage, GruppenNachBedarf) {
    const Gruppen g = alle_gruppen();
    struct Fall {
        const char* was;
        Bauauftrag a;
        bool blatt, fiveseven, da, hud, missionen, laden;
    };
    // Each row names the bundles one request needs. For example, the knife alone pulls in both the
    // blatt and the Double Agent groups, and either weapon at stage 5 does the same.
    const Fall faelle[] = {
        {"only HUD MODERNIZED", {.hud = true, .modernes_hud = true}, false, false, false, true, false, false},
        {"only outfits", {.taucher = {{2, 3}}}, false, false, true, false, false, false},
        {"both picture rows", {.mit_missionsbildern = true, .mit_ladebildern = true}, false, false, false, false, true, true},
        {"knife alone", {.messer = true}, true, false, true, false, false, false},
        {"DA goggles alone", {.sam_umbau = true, .da_brille = true}, false, false, true, false, false, false},
        {"pistol Double Agent", {.pistole_stufe = 5}, true, false, true, false, false, false},
        {"rifle Double Agent", {.gewehr_stufe = 5}, true, false, true, false, false, false},
    };
    for (const auto& f : faelle) {
        const auto r = anfrage(f.a, g);
        const einbau::Wunsch& w = r.wunsch;
        EXPECT_EQ(w.blatt_buendel.has_value(), f.blatt) << f.was;
        // textur_modus follows the blatt bundle: 2 when it is loaded, 0 otherwise.
        EXPECT_EQ(w.textur_modus, f.blatt ? 2 : 0) << f.was;
        EXPECT_EQ(w.fiveseven_buendel.has_value(), f.fiveseven) << f.was;
        EXPECT_EQ(w.da_buendel.has_value(), f.da) << f.was;
        EXPECT_EQ(w.hud_buendel.has_value(), f.hud) << f.was;
        EXPECT_EQ(w.missionsbilder.has_value(), f.missionen) << f.was;
        EXPECT_EQ(w.ladebilder.has_value(), f.laden) << f.was;
        EXPECT_EQ(w.sam_umbau, f.a.sam_umbau) << f.was;
    }
    const auto beide = anfrage({.mit_missionsbildern = true, .mit_ladebildern = true}, g).wunsch;
    // Both picture rows point at the same entry storage, so the picture group is loaded once and
    // shared.
    EXPECT_EQ(beide.missionsbilder->eintraege().data(), beide.ladebilder->eintraege().data()) << "one group for both";
}

TEST(Texte, ErfolgMitHudBestaetigung) {
    struct Fall {
        std::vector<std::string> bericht;
        std::string text;
    };
    // A line starting "HUD im Container bestaetigt: " wins wherever it stands and gives the
    // "verified" wording. Otherwise the first line starting with "HUD: " is used, with every
    // leading "HUD: " stripped: "HUD: HUD: 66 Ikonen neu" gives "66 Ikonen neu". An indented line
    // or an empty report gives the plain text.
    const Fall faelle[] = {
        {{"HUD: 66 Ikonen", "x", "HUD im Container bestaetigt: 66 Ikonen, 12 Layouts"},
         "done (HUD verified in game files: 66 Ikonen, 12 Layouts) - start the game and enjoy."},
        {{"HUD im Container bestaetigt: 3", "HUD: 5"}, "done (HUD verified in game files: 3) - start the game and enjoy."},
        {{"a", "HUD: HUD: 66 Ikonen neu", "HUD: zweite"}, "done (66 Ikonen neu) - start the game and enjoy."},
        {{"Getauscht.", " HUD: eingerueckt"}, "done - start the game and enjoy."},
        {{}, "done - start the game and enjoy."},
    };
    for (const auto& f : faelle) EXPECT_EQ(erfolgstext(f.bericht), f.text);
}

TEST(Texte, Zugriff) {
    // "os error 5" only counts when no digit follows it, so "os error 55" and "os error 50" keep
    // their text, while "os error 5, os error 55" still maps. "Denied" alone is not enough.
    for (const char* t : {"Zugriff verweigert", "X: access denied", "foo (os error 5)", "os error 5", "os error 5, os error 55"})
        EXPECT_EQ(zugriff(t), KEIN_ZUGRIFF) << t;
    // Other system errors whose number starts with 5 keep their own text.
    for (const char* t : {"zugriff fehlt", "Denied", "x (os error 55)", "os error 50"}) EXPECT_EQ(zugriff(t), t) << t;
}

TEST(Strassen, EinbauLaeuftUeberDasSpiel) {
    kit::Spiel spiel;
    kit::TempOrdner fremd;
    kit::schreib_datei(fremd / "SplinterCell3.exe", {});
    const auto blob = blob_mit({Gruppe::Hud});
    const Bauauftrag hud{.hud = true};

    std::optional<einbau::Auswahl> gesehen;
    einbau::Ergebnis<einbau::Bericht> antwort = einbau::Bericht{"HUD: 66 neu"};
    // The fake pipeline checks that it got the game's Lage, records the selection it was handed,
    // and returns whatever antwort holds at that moment, so each later call can be steered by
    // reassigning antwort.
    const Einbauer einbauer = [&](const einbau::Lage& l, const einbau::Auswahl& aus) {
        EXPECT_EQ(l, spiel.lage());
        gesehen = aus;
        return antwort;
    };
    // An exe beside which no game is found gives KEIN_SPIEL before the pipeline runs, even though
    // the file name matches.
    EXPECT_EQ(einbauen(fremd / "SplinterCell3.exe", hud, blob, einbauer), std::unexpected(std::string(KEIN_SPIEL)));
    EXPECT_FALSE(gesehen) << "nothing runs outside a game";

    // The pipeline's report line "HUD: 66 neu" ends up inside the success text.
    EXPECT_EQ(einbauen(spiel.exe(), hud, blob, einbauer), "done (66 neu) - start the game and enjoy.");
    ASSERT_TRUE(gesehen && gesehen->wunsch.hud_buendel);
    EXPECT_EQ(gesehen->wunsch.hud_buendel->eintraege().size(), 132u);

    // A pipeline failure naming access denied comes back as KEIN_ZUGRIFF. Any other failure comes
    // back word for word.
    antwort = std::unexpected(std::string("dynamic-pc.umd.neu: Zugriff verweigert (os error 5)"));
    EXPECT_EQ(einbauen(spiel.exe(), hud, blob, einbauer), std::unexpected(std::string(KEIN_ZUGRIFF)));
    antwort = std::unexpected(std::string("Kontrolle: kaputt"));
    EXPECT_EQ(einbauen(spiel.exe(), hud, blob, einbauer), std::unexpected(std::string("Kontrolle: kaputt")));

    // A group this build lacks stops the road before the pipeline.
    gesehen.reset();
    // The missing picture group is found while the request is being built, so the error names the
    // first missing map file and gesehen stays empty.
    EXPECT_EQ(einbauen(spiel.exe(), {.mit_ladebildern = true}, blob, einbauer).error(),
              "this build carries no picture assets (maps/" + std::string(maps::ERSETZT[0].name) + ".png is missing).");
    EXPECT_FALSE(gesehen);

    // A blob that does not read: outside a game the file is named as foreign
    // first; inside one the blob's fault stops the road before the pipeline.
    const std::vector<std::uint8_t> kaputt{'K', 'V', 'X'};
    EXPECT_EQ(einbauen(fremd / "SplinterCell3.exe", hud, kaputt, einbauer), std::unexpected(std::string(KEIN_SPIEL)));
    EXPECT_EQ(einbauen(spiel.exe(), hud, kaputt, einbauer),
              std::unexpected(std::string("Keine Asset-Ablage (Kennung KVAB fehlt)")));
    EXPECT_FALSE(gesehen);
}

TEST(Strassen, WiederherstellenSchrittFuerSchritt) {
    kit::Spiel spiel;
    std::vector<int> gelaufen;
    const auto schritt = [&](int n, einbau::Ergebnis<einbau::Bericht> r) {
        // n and r are captured by value because schritt's parameters end when it returns. gelaufen
        // is captured by reference, so each step records its number when it runs.
        return Rueckschritt([&, n, r](const einbau::Lage&) {
            gelaufen.push_back(n);
            return r;
        });
    };
    const Rueckschritt gut[] = {schritt(1, einbau::Bericht{"a"}), schritt(2, einbau::Bericht{}), schritt(3, einbau::Bericht{})};
    // The steps run in array order, and report lines such as "a" do not change the success text.
    EXPECT_EQ(wiederherstellen(spiel.exe(), gut), "original restored.");
    EXPECT_EQ(gelaufen, (std::vector<int>{1, 2, 3}));

    gelaufen.clear();
    const Rueckschritt zweiter[] = {schritt(1, einbau::Bericht{}), schritt(2, std::unexpected(std::string("paket.bak: kaputt"))),
                                    schritt(3, einbau::Bericht{})};
    // The steps stop at the first failure, so step 3 never runs and step 2's error is returned
    // unchanged.
    EXPECT_EQ(wiederherstellen(spiel.exe(), zweiter), std::unexpected(std::string("paket.bak: kaputt")));
    EXPECT_EQ(gelaufen, (std::vector<int>{1, 2}));

    gelaufen.clear();
    const Rueckschritt verweigert[] = {schritt(1, std::unexpected(std::string("Permission denied")))};
    EXPECT_EQ(wiederherstellen(spiel.exe(), verweigert), std::unexpected(std::string(KEIN_ZUGRIFF)));

    gelaufen.clear();
    // A path outside the game is rejected before any step runs.
    EXPECT_EQ(wiederherstellen(spiel.wurzel() / "nirgends" / "x.exe", gut), std::unexpected(std::string(KEIN_SPIEL)));
    EXPECT_TRUE(gelaufen.empty());
}

TEST(Strassen, EchtesWiederherstellenGibtDenContainerZurueck) {
    kit::Spiel spiel;
    const auto vorher = spiel.container();
    // The built-in restore steps on an untouched game leave the container byte for byte as
    // shipped.
    EXPECT_EQ(wiederherstellen(spiel.exe()), "original restored.");
    EXPECT_EQ(spiel.container(), vorher);
}

TEST(Strassen, EchterEinbauOhneWahlAendertNichts) {
    kit::Spiel spiel;
    const auto vorher = spiel.container();
    const auto blob = blob_mit({});
    // An empty request with an empty blob fails, and the container stays unchanged.
    const auto r = einbauen(spiel.exe(), {}, blob);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(spiel.container(), vorher);
}

// The window's start state and every row at its fullest, from the kit's
// asset folder into the kit's whole game: each install passes its checks
// after the swap and writes the marker, an install over an install too, and
// every restore gives back the shipped container.
TEST(Strassen, VorgabeUndVollsteWahlInsGanzeSpielUndZurueck) {
    const auto blob = kit::ganzer_blob();
    const Bauauftrag voll = kit::voller_auftrag();
    kit::Spiel spiel(kit::ganzes_spiel_container());
    const auto ausgeliefert = spiel.container();
    // Every restore must give success, the shipped container and no marker file.
    const auto zurueck = [&] {
        EXPECT_EQ(wiederherstellen(spiel.exe()), "original restored.");
        EXPECT_EQ(spiel.container(), ausgeliefert);
        EXPECT_FALSE(std::filesystem::exists(spiel.lage().marke()));
    };

    // bauauftrag turns the default window state into a request. Its install reports no HUD line,
    // so the plain success text comes back.
    const auto vorgabe = einbauen(spiel.exe(), bauauftrag(Stand{}), blob);
    ASSERT_EQ(vorgabe, "done - start the game and enjoy.");
    EXPECT_TRUE(std::filesystem::exists(spiel.lage().marke()));
    zurueck();

    std::string groessen;
    // The expected text lists every entry of hud::VERBESSERT as width x height, joined by ", ".
    for (const auto& i : hud::VERBESSERT) {
        groessen += (groessen.empty() ? "" : ", ") + text::f("{}x{}", i.breite, i.hoehe);
    }
    const auto erfolg = text::f("done (HUD verified in game files: {}) - start the game and enjoy.", groessen);
    ASSERT_EQ(einbauen(spiel.exe(), voll, blob), erfolg);
    const auto eingebaut = spiel.container();
    EXPECT_NE(eingebaut, ausgeliefert);
    // Installing the full request over itself gives the same success text and the same container
    // bytes as the first install.
    ASSERT_EQ(einbauen(spiel.exe(), voll, blob), erfolg);
    EXPECT_EQ(spiel.container(), eingebaut);
    zurueck();
    // What the 32-bit program can have.
    EXPECT_LT(kit::spitzenspeicher(), std::uint64_t{3} << 29);
}

}  // namespace strassen_test
