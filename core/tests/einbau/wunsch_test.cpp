/*
 * Unit tests check the defaults of einbau::Wunsch and einbau::Auswahl, that copying a Wunsch
 * shares its bundles and data, lookup rules in Buendel, and the name tables for Tauchziel and
 * Tauchanzug. Each test builds its own values and checks them with GoogleTest, so the tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "einbau/einbau.hpp"

namespace wunsch_test {

namespace {

using einbau::Tauchanzug;
using einbau::Tauchziel;

TEST(Wunsch, Vorgaben) {
    const einbau::Wunsch w;
    // Each of these is tested by its truth value, so a single set member fails the whole check.
    EXPECT_FALSE(w.textur_ordner || w.service_ordner || w.da_ordner);
    EXPECT_FALSE(w.fiveseven_buendel || w.blatt_buendel || w.brillenmodell || w.da_buendel || w.hud_buendel ||
                 w.missionsbilder || w.ladebilder);
    EXPECT_FALSE(w.da_daten || w.da_texturen);
    EXPECT_TRUE(w.taucher.empty());
    EXPECT_EQ(w.gewehr_seitenzahl, 24u);
    EXPECT_EQ(w.pistole_seitenzahl, 18u);
    EXPECT_EQ(w.visier_segmentzahl, 48u);
    EXPECT_EQ(w.runden, 2u);
    EXPECT_EQ(w.relief_prozent, 175);
    EXPECT_EQ(w.figur_prozent, 30);
    EXPECT_EQ(w.fiveseven_fassung, 0);
    EXPECT_EQ(w.textur_modus, 0);
    EXPECT_EQ(w.brillen_modus, 2);
    EXPECT_EQ(w.gewehr_anstrich, 0);
    EXPECT_EQ(w.modellstufe, 1);
    // Switches that are on by default; every other one is off.
    EXPECT_TRUE(w.gewehr && w.pistole && w.da_daempfer && w.fiveseven_laser);
    EXPECT_FALSE(w.daempfer_toenen || w.lampe_malen || w.da_zielfernrohr || w.da_kurzes_magazin || w.da_brille ||
                 w.fiveseven_grau || w.grosser_atlas || w.messer || w.hud || w.modernes_hud || w.sam_umbau);

    const einbau::Auswahl a;
    EXPECT_FALSE(a.messer);
    EXPECT_EQ(a.gewehr_stufe, 0);
    EXPECT_EQ(a.pistole_stufe, 0);
}

TEST(Wunsch, KopieTeiltBuendelUndPakete) {
    einbau::Wunsch w;
    // One bundle is assigned to both image fields, so both fields and their copies should reach
    // the same entry storage.
    const einbau::Buendel bilder({{"maps/a.png", {1, 2}}});
    w.missionsbilder = bilder;
    w.ladebilder = bilder;
    w.da_daten = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{7});
    w.taucher.push_back({Tauchziel::A, Tauchanzug::Swat});
    const einbau::Wunsch kopie = w;
    // Equal data() pointers show that copying the Wunsch shares the bundle's entry storage instead
    // of duplicating the entries.
    EXPECT_EQ(kopie.missionsbilder->eintraege().data(), bilder.eintraege().data());
    EXPECT_EQ(kopie.ladebilder->eintraege().data(), bilder.eintraege().data());
    // The copied shared_ptr must point at the same byte vector, not a fresh copy of it.
    EXPECT_EQ(kopie.da_daten.get(), w.da_daten.get());
    EXPECT_EQ(kopie.taucher, w.taucher);
}

TEST(Buendel, SuchtGenauUndDasBrillenmodellOhneFall) {
    const einbau::Buendel b({
        {"teil/google_SC4", {1}},
        {"brille/gogo_d.png", {2}},
        {"Modell.OBJ", {3}},
        {"zweites.obj", {4}},
    });
    ASSERT_NE(b.finde("teil/google_SC4"), nullptr);
    EXPECT_EQ(b.finde("teil/google_SC4")->bytes, std::vector<std::uint8_t>{1});
    // Lookup is case-sensitive and needs the full path: a changed letter case or a missing folder
    // prefix both give null.
    EXPECT_EQ(b.finde("teil/google_sc4"), nullptr);
    EXPECT_EQ(b.finde("google_SC4"), nullptr);
    // erstes_obj matches the extension in any case and keeps list order, so "Modell.OBJ" wins over
    // the later "zweites.obj".
    ASSERT_NE(b.erstes_obj(), nullptr);
    EXPECT_EQ(b.erstes_obj()->name, "Modell.OBJ");
    // A bundle with no .obj entry yields null rather than some other entry.
    EXPECT_EQ(einbau::Buendel(std::vector<einbau::Eintrag>{{"a.png", {}}}).erstes_obj(), nullptr);
}

TEST(Tauch, ZieleUndModelle) {
    using V = std::vector<std::string_view>;
    // Target A maps to two models and each other target to one; the range is copied into a vector
    // so it can be compared element by element.
    const std::tuple<Tauchziel, const char*, V> faelle[] = {
        {Tauchziel::A, "A", {"SamA", "Sam_Naked"}},
        {Tauchziel::B, "B", {"SamB"}},
        {Tauchziel::C, "C", {"SamC"}},
        {Tauchziel::D, "D", {"SamD"}},
    };
    for (const auto& [ziel, name, modelle] : faelle) {
        EXPECT_EQ(einbau::bezeichnung(ziel), name);
        const auto z = einbau::zielmodelle(ziel);
        EXPECT_EQ(V(z.begin(), z.end()), modelle) << name;
    }
}

TEST(Tauch, Anzuege) {
    struct Fall {
        Tauchanzug anzug;
        const char *bezeichnung, *haut, *blatt, *eigen;
    };
    // Skin and sheet names differ only for Dunkel, where the sheet uses the _A variant.
    const Fall faelle[] = {
        {Tauchanzug::Hell, "LIGHT", "SamDiving_B", "SamDiving_B", "SamDiving"},
        {Tauchanzug::Dunkel, "DARK", "SamDiving_B", "SamDiving_A", "SamDivingDark"},
        {Tauchanzug::Swat, "SWAT", "SamSwat", "SamSwat", "SamSwatDA"},
        {Tauchanzug::Shanghai, "SHANGHAI", "SamShanghai", "SamShanghai", "SamShanghaiDA"},
        {Tauchanzug::Cozumel, "COZUMEL", "SamCuzumel", "SamCuzumel", "SamCozumelDA"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(einbau::bezeichnung(f.anzug), f.bezeichnung);
        EXPECT_EQ(einbau::hautname(f.anzug), f.haut) << f.bezeichnung;
        EXPECT_EQ(einbau::blattname(f.anzug), f.blatt) << f.bezeichnung;
        EXPECT_EQ(einbau::eigenname(f.anzug), f.eigen) << f.bezeichnung;
    }
}

}  // namespace

}  // namespace wunsch_test
