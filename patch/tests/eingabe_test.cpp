/*
 * Drives the input handlers taste, anklicken and maus_bewegt on a Stand. It checks the state they
 * leave and the Folge they return, which tells the window to repaint, close, follow a link,
 * install or restore. It also covers link_ziel and arbeit_fertig; the latter takes the worker's
 * result from the receiver held in the Stand and turns it into the status line. While a job runs
 * every selection is frozen, but gallery, links, plan cancel and Esc keep working.
 */
#include "eingabe.hpp"

#include <gtest/gtest.h>

#include "einstellungen.hpp"
#include "katalog.hpp"

namespace eingabe_test {

using namespace fenster;

namespace {

// Sets every row to option 0; with the default outfit slots the Enter test sees nothing selected.
Stand alles_original() {
    Stand s;
    s.wahl = {};
    return s;
}

}  // namespace

TEST(Eingabe, EnterOeffnetDenPlanNurMitAuswahl) {
    Stand s = alles_original();
    // 13 is Enter and 27 is Esc. Enter opens the plan only once something differs from the
    // original, here after outfit slot 1 is set to 2.
    EXPECT_EQ(taste(s, 13), Folge::Nichts);
    EXPECT_FALSE(s.plan_offen);
    s.anzug[1] = 2;
    EXPECT_EQ(taste(s, 13), Folge::NeuZeichnen);
    EXPECT_TRUE(s.plan_offen);
    EXPECT_EQ(taste(s, 27), Folge::Schliessen);
    EXPECT_EQ(taste(s, 65), Folge::Nichts);
}

TEST(Eingabe, WaehrendEinerArbeit) {
    Stand s;
    s.beschaeftigt = true;
    const Stand vorher = s;
    // While busy, Enter and the install button only ask for a repaint and leave the plan closed.
    EXPECT_EQ(taste(s, 13), Folge::NeuZeichnen);
    EXPECT_EQ(anklicken(s, EINBAUEN), Folge::NeuZeichnen);
    EXPECT_FALSE(s.plan_offen);
    // Tab, row, sub-option and outfit clicks are all ignored while a job runs.
    for (std::uint32_t id : {950u, 953u, 100u, 402u, 701u, 1001u, 1030u, 801u}) anklicken(s, id);
    EXPECT_EQ(s.wahl, vorher.wahl);
    EXPECT_EQ(s.anzug, vorher.anzug);
    EXPECT_EQ(s.reiter, vorher.reiter);
    EXPECT_EQ(s.visier, vorher.visier);
    EXPECT_EQ(s.bild_index, vorher.bild_index);
    // Gallery, cancel, links and Esc still work; the restore is refused by
    // the job start itself.
    anklicken(s, GALERIE_KNOPF);
    EXPECT_EQ(s.galerie, 0u);
    EXPECT_EQ(anklicken(s, LINK_WEBSEITE), Folge::Link);
    EXPECT_EQ(taste(s, 27), Folge::Schliessen);
}

TEST(Eingabe, AnzugSchaltenUndLoeschen) {
    Stand s;
    s.bild_index = 3;
    s.wahl[3] = 1;
    anklicken(s, 1046);
    EXPECT_EQ(s.anzug[0], 5u);
    EXPECT_EQ(s.vorschau_id, 401u);
    EXPECT_EQ(s.bild_index, 0u);
    anklicken(s, 1046);
    EXPECT_EQ(s.anzug[0], 0u);
    anklicken(s, 1030);
    EXPECT_EQ(s.anzug[0], 1u);
    anklicken(s, 1049);  // cozumel on D
    EXPECT_EQ(s.anzug, (std::array<std::uint32_t, 4>{1, 0, 0, 5}));
    anklicken(s, 1034);  // dark on A replaces light
    EXPECT_EQ(s.anzug[0], 2u);
}

TEST(Eingabe, UnteroptionenNurFuerDasDaGewehr) {
    Stand s;
    // Each click id is a base plus the choice index: 1000 sight, 1010 magazine, 1020 suppressor,
    // 1050 skin.
    anklicken(s, 1001);
    anklicken(s, 1011);
    anklicken(s, 1021);
    anklicken(s, 1053);
    EXPECT_EQ((std::array<std::uint32_t, 4>{s.visier, s.magazin, s.daempfer, s.anstrich}), (std::array<std::uint32_t, 4>{1, 1, 1, 3}));
    anklicken(s, 1054);  // beyond the skins
    anklicken(s, 1012);  // beyond the magazines
    EXPECT_EQ(s.anstrich, 3u);
    EXPECT_EQ(s.magazin, 1u);
    anklicken(s, 200);  // rifle ORIGINAL
    for (std::uint32_t id : {1000u, 1010u, 1020u, 1051u}) anklicken(s, id);
    // With the rifle at ORIGINAL these clicks change nothing. Switching back to 201 keeps the
    // earlier sub-options and lets skin 0 be chosen.
    EXPECT_EQ((std::array<std::uint32_t, 4>{s.visier, s.magazin, s.daempfer, s.anstrich}), (std::array<std::uint32_t, 4>{1, 1, 1, 3}));
    anklicken(s, 201);
    anklicken(s, 1050);
    EXPECT_EQ(s.anstrich, 0u);
    EXPECT_EQ(s.visier, 1u);
}

TEST(Eingabe, ReiterUndOptionen) {
    Stand s;
    s.wahl[4] = 2;
    s.letzte_wahl_id = 101;
    s.bild_index = 4;
    // A tab click previews the tab's first row at its current choice, so row 4 at 2 gives 502. It
    // also forgets the remembered option and the picture index.
    anklicken(s, 953);
    EXPECT_EQ(s.reiter, 3u);
    EXPECT_EQ(s.vorschau_id, 502u);
    EXPECT_EQ(s.letzte_wahl_id, 0u);
    EXPECT_EQ(s.bild_index, 0u);
    s.letzte_wahl_id = 101;
    s.bild_index = 2;
    anklicken(s, 954);  // CONTACT: only tab and picture index
    EXPECT_EQ(s.reiter, 4u);
    EXPECT_EQ(s.letzte_wahl_id, 101u);
    EXPECT_EQ(s.vorschau_id, 502u);
    EXPECT_EQ(s.bild_index, 0u);
    s.bild_index = 5;
    // Choosing 701 sets row 6 to 1 and previews it, but leaves bild_index out of range for
    // painting to correct.
    anklicken(s, 701);
    EXPECT_EQ(s.wahl[6], 1u);
    EXPECT_EQ(s.vorschau_id, 701u);
    EXPECT_EQ(s.bild_index, 5u) << "the paint brings it back into range";
    anklicken(s, 103);  // beyond the pistol's options
    // Id 899 lies beyond the loading screen row; neither click changes anything.
    anklicken(s, 899);
    EXPECT_EQ(s.wahl[0], 1u);
    EXPECT_EQ(s.wahl[6], 1u);
}

TEST(Eingabe, VorschaupfeileLaufenUm) {
    Stand s;  // preview item 402: eight Sam views
    // Back from 0 wraps to the last of the eight pictures, and forward from 7 returns to 0.
    anklicken(s, VORSCHAU_ZURUECK);
    EXPECT_EQ(s.bild_index, 7u);
    anklicken(s, VORSCHAU_VOR);
    EXPECT_EQ(s.bild_index, 0u);
    // Once letzte_wahl_id is set, the arrows count that option's pictures instead of the preview
    // item's.
    s.letzte_wahl_id = 1001;  // one picture
    anklicken(s, VORSCHAU_VOR);
    EXPECT_EQ(s.bild_index, 0u);
}

TEST(Eingabe, GalerieLaeuftUm) {
    Stand s;
    // The arrows do nothing while the gallery is closed. It opens at 0 and wraps over its 52
    // pictures, so back from 0 gives 51.
    anklicken(s, GALERIE_VOR);
    anklicken(s, GALERIE_ZURUECK);
    EXPECT_FALSE(s.galerie.has_value());
    anklicken(s, ORIGINALE_KNOPF);
    EXPECT_EQ(s.galerie, 0u);
    anklicken(s, GALERIE_ZURUECK);
    EXPECT_EQ(s.galerie, 51u);
    anklicken(s, GALERIE_VOR);
    EXPECT_EQ(s.galerie, 0u);
    anklicken(s, GALERIE_ZU);
    EXPECT_FALSE(s.galerie.has_value());
}

TEST(Eingabe, PlanKnoepfeUndAuftraege) {
    Stand s;
    EXPECT_EQ(anklicken(s, EINBAUEN), Folge::NeuZeichnen);
    EXPECT_TRUE(s.plan_offen);
    EXPECT_EQ(anklicken(s, PLAN_ABBRUCH), Folge::NeuZeichnen);
    EXPECT_FALSE(s.plan_offen);
    s.plan_offen = true;
    // Continue closes the plan and asks for the install; restore is returned at once, with no
    // plan.
    EXPECT_EQ(anklicken(s, PLAN_WEITER), Folge::Einbauen);
    EXPECT_FALSE(s.plan_offen);
    EXPECT_EQ(anklicken(s, WIEDERHERSTELLEN), Folge::Wiederherstellen);
    EXPECT_EQ(anklicken(s, 0), Folge::Nichts);
    EXPECT_EQ(link_ziel(LINK_SPENDE), einstellung::SPENDE);
    EXPECT_EQ(link_ziel(LINK_WEBSEITE), einstellung::WEBSEITE);
    // The mail link gets a mailto: prefix; 904 maps to no link.
    EXPECT_EQ(link_ziel(LINK_MAIL), "mailto:" + std::string(einstellung::MAIL));
    EXPECT_FALSE(link_ziel(904).has_value());
}

TEST(Eingabe, MausMerktSichDieLetzteOption) {
    Stand s;
    // Returns true only when the hovered id changes. Moving to 0 clears maus_id but keeps the
    // remembered option. A tab is never remembered, but 1054 is, even though clicking it does
    // nothing.
    EXPECT_TRUE(maus_bewegt(s, 1031));
    EXPECT_EQ(s.letzte_wahl_id, 1031u);
    EXPECT_FALSE(maus_bewegt(s, 1031));
    EXPECT_TRUE(maus_bewegt(s, 0));
    EXPECT_EQ(s.maus_id, 0u);
    EXPECT_EQ(s.letzte_wahl_id, 1031u);
    maus_bewegt(s, 951);  // a tab is no option
    EXPECT_EQ(s.letzte_wahl_id, 1031u);
    maus_bewegt(s, 1054);
    EXPECT_EQ(s.letzte_wahl_id, 1054u);
}

TEST(Eingabe, ArbeitFertig) {
    struct Fall {
        std::optional<Ergebnis> gesendet;
        std::string status;
        bool fehler;
    };
    const Fall faelle[] = {
        {Ergebnis("done - start the game and enjoy."), "done - start the game and enjoy.", false},
        {Ergebnis(std::unexpected(std::string("kaputt"))), "kaputt", true},
        {std::nullopt, "Unexpected error.", true},
    };
    // The sender lives until the end of each pass. In the nullopt case arbeit_fertig therefore
    // finds the channel empty while the sender is still alive, and still finishes with "Unexpected
    // error." as an error.
    for (const auto& f : faelle) {
        Stand s;
        s.beschaeftigt = true;
        s.status = "alt";
        auto [sender, empfaenger] = kanal();
        s.empfaenger.emplace(std::move(empfaenger));
        if (f.gesendet) sender.senden(*f.gesendet);
        EXPECT_TRUE(arbeit_fertig(s));
        EXPECT_FALSE(s.beschaeftigt);
        EXPECT_FALSE(s.empfaenger.has_value());
        EXPECT_EQ(s.status, f.status);
        EXPECT_EQ(s.status_fehler, f.fehler);
    }
    // Without a receiver arbeit_fertig returns false, but it still clears the busy flag and leaves
    // the status empty.
    Stand ohne;
    ohne.beschaeftigt = true;
    EXPECT_FALSE(arbeit_fertig(ohne));
    EXPECT_FALSE(ohne.beschaeftigt);
    EXPECT_TRUE(ohne.status.empty());
}

}  // namespace eingabe_test
