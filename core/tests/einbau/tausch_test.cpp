/*
 * Tests container_ersetzen, which writes a rebuilt container to the lage's neubau path, checks it
 * against the expected layout and contents, and only then swaps it in, and inhalte_gleich, the
 * piecewise content compare that check rests on. An einbau::Stoerung callback is called at each
 * Schritt, so a test can inject an I/O error or alter the new file right before the check. Every
 * failing case must leave the shipped container byte-identical and, unless deleting fails too,
 * leave no file at neubau. Report lines are appended to the caller's Bericht, after any lines it
 * already holds.
 */
#include <gtest/gtest.h>

#include "einbau/einbau.hpp"
#include "formate/umd.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"
#include "kit/spiel.hpp"

namespace tausch_test {

namespace {

namespace fs = std::filesystem;
using einbau::Schritt;

// How the tests expect verweigert() to appear in an error: its message followed by the OS code.
const std::string VERWEIGERT = "Zugriff verweigert (os error 5)";
datei::IoFehler verweigert() { return {5, datei::Art::PermissionDenied, "Zugriff verweigert"}; }

// Report line appended once the new container passes the check.
const std::string GEPRUEFT = "Nachgeprueft: alle 20.252 Eintraege ausgerichtet, alle anderen bytegleich";

// The standard game plus an entry of exactly 1 MiB, so that a comparison ends
// on a piece boundary, and one that ends in a short piece.
const kit::UmdBau& testcontainer() {
    // Built once and shared by every test. Each 4096-byte block of the MiB gets its own byte
    // value, 0 through 255 over the 256 blocks, so a compare that drifts by a block sees different
    // bytes.
    static const kit::UmdBau bau = [] {
        auto b = kit::standard_container();
        kit::Bytes gross(std::size_t{1} << 20);
        for (std::size_t i = 0; i < gross.size(); ++i) gross[i] = static_cast<std::uint8_t>(i / 4096);
        b.teile.push_back({"Data\\Eins.bin", gross});
        // Rest.bin is the same MiB plus five 0x33 bytes, so its compare ends in a short trailing
        // piece.
        gross.resize(gross.size() + 5, 0x33);
        b.teile.push_back({"Data\\Rest.bin", gross});
        return b;
    }();
    return bau;
}

const kit::Bytes NEUES_PAKET(100, 0xAB);
const kit::Bytes NEUES_LAYOUT{'n', 'e', 'u'};

// Names are given as path endings: "Ingredients_Obj.usx" stands for its full path in the
// container.
std::vector<einbau::Eintrag> ersatz() {
    return {{"Ingredients_Obj.usx", NEUES_PAKET}, {std::string(kit::HUD_LAYOUT), NEUES_LAYOUT}};
}

// The container the swap of `ersatz()` must write.
const kit::UmdBau& erwarteter_bau() {
    // Indices 0 and 5 must be where the two replaced entries sit in the standard container; all
    // other entries keep their bytes.
    static const kit::UmdBau bau = [] {
        auto b = testcontainer();
        b.teile[0].daten = NEUES_PAKET;
        b.teile[5].daten = NEUES_LAYOUT;
        return b;
    }();
    return bau;
}

// Rebuild report line, carrying the byte size of the expected container.
einbau::Bericht neu_gebaut() {
    return {"Container neu gebaut: " + std::to_string(kit::umd_bauen(erwarteter_bau()).size()) + " B"};
}

// On success the earlier "vorher" line stays first, then come the rebuild line, the check line and
// "Getauscht."; the container equals the expected build and no file is left at neubau.
TEST(ContainerErsetzen, TauschtNurWasErsetztWird) {
    kit::Spiel spiel(testcontainer());
    einbau::Bericht bericht{"vorher"};
    const auto r = einbau::container_ersetzen(spiel.lage(), ersatz(), bericht);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(spiel.container(), kit::umd_bauen(erwarteter_bau()));
    auto erwartet = neu_gebaut();
    erwartet.insert(erwartet.begin(), "vorher");
    erwartet.push_back(GEPRUEFT);
    erwartet.push_back("Getauscht.");
    EXPECT_EQ(bericht, erwartet);
    EXPECT_FALSE(fs::exists(spiel.lage().neubau()));
}

// Names match the end of an entry's path, with case: "esam.ukx" misses ESam.ukx, and the empty
// name and "Data" match nothing. Each is rejected before anything is written, with the report left
// empty. When two entries share the ending x.dds, only the first, A\x.dds, gets the new bytes.
TEST(ContainerErsetzen, NamenNachDemEndeMitFall) {
    kit::Spiel spiel;
    const auto vorher = spiel.container();
    for (const char* name : {"esam.ukx", "", "Data"}) {
        einbau::Bericht bericht;
        EXPECT_EQ(einbau::container_ersetzen(spiel.lage(), std::vector<einbau::Eintrag>{{name, {1}}}, bericht).error(),
                  std::string(name) + " steht nicht im Container");
        EXPECT_TRUE(bericht.empty());
        EXPECT_FALSE(fs::exists(spiel.lage().neubau()));
    }
    EXPECT_EQ(spiel.container(), vorher);

    kit::UmdBau bau;
    bau.teile = {{"A\\x.dds", {1}}, {"B\\x.dds", {2}}};
    kit::Spiel doppelt(bau);
    einbau::Bericht bericht;
    ASSERT_TRUE(einbau::container_ersetzen(doppelt.lage(), std::vector<einbau::Eintrag>{{"x.dds", {7, 7}}}, bericht));
    EXPECT_EQ(doppelt.eintrag("A\\x.dds"), (kit::Bytes{7, 7}));
    EXPECT_EQ(doppelt.eintrag("B\\x.dds"), kit::Bytes{2});
}

// offset + groesse - 1 is the entry's last byte, so stelle_von_hinten 0 flips the low bit of that
// very byte. Throws logic_error when no entry has the name.
void byte_kippen(const fs::path& neu, std::string_view name, std::size_t stelle_von_hinten) {
    auto c = umd::UmdContainer::oeffnen(neu).value();
    for (const auto& e : c.eintraege) {
        if (e.name != name) continue;
        auto bytes = datei::lies(neu).value();
        bytes.at(e.offset + e.groesse - 1 - stelle_von_hinten) ^= 0x01;
        kit::schreib_datei(neu, bytes);
        return;
    }
    throw std::logic_error("fehlt");
}

// Each case alters the new container at the Vergleichen step, after it was written and before it
// is checked. The swap must then fail with the check's finding, keep a single report line, leave
// the container unchanged and remove the new file.
TEST(ContainerErsetzen, NachpruefungFindetJedeAbweichung) {
    struct Fall {
        const char* was;
        std::vector<einbau::Eintrag> ersatz;
        std::function<void(const fs::path&)> aendern;
        std::string befund;
    };
    auto mit = [](std::function<void(kit::UmdBau&)> f) {
        return [f](const fs::path& neu) {
            auto bau = erwarteter_bau();
            f(bau);
            kit::schreib_datei(neu, kit::umd_bauen(bau));
        };
    };
    // The finding for 4-byte alignment depends on where the entries land, so it is worked out
    // here: the first entry whose offset is not a multiple of 16.
    std::string unausgerichtet;
    {
        auto bau = erwarteter_bau();
        bau.ausrichtung = 4;
        kit::TempOrdner t;
        kit::schreib_datei(t / "u", kit::umd_bauen(bau));
        const auto c = umd::UmdContainer::oeffnen(t / "u").value();
        for (const auto& e : c.eintraege) {
            if (unausgerichtet.empty() && e.offset % 16 != 0) {
                unausgerichtet = e.name + " liegt bei " + std::to_string(e.offset) + " und damit unausgerichtet";
            }
        }
        ASSERT_FALSE(unausgerichtet.empty());
    }
    // The test container has 10 entries (the standard game plus Eins.bin and Rest.bin), hence "11
    // statt 10" once one is added.
    const Fall faelle[] = {
        {"ein Eintrag mehr", ersatz(), mit([](kit::UmdBau& b) { b.teile.push_back({"Z", {1}}); }), "Eintragszahl 11 statt 10"},
        {"Reihenfolge", ersatz(), mit([](kit::UmdBau& b) { std::swap(b.teile[1], b.teile[2]); }),
         "Reihenfolge weicht ab: Data\\Animations\\ESam.ukx statt Data\\Textures\\Ingredients_Tex.utx"},
        {"unausgerichtet", ersatz(), mit([](kit::UmdBau& b) { b.ausrichtung = 4; }), unausgerichtet},
        {"Groesse", ersatz(), mit([](kit::UmdBau& b) { b.teile[6].daten.push_back(0); }),
         "Data\\Maps\\lighthouse.dds: 334 statt 333 Byte"},
        {"letztes Byte auf Stueckgrenze", ersatz(), [](const fs::path& n) { byte_kippen(n, "Data\\Eins.bin", 0); },
         "Data\\Eins.bin hat abweichenden Inhalt"},
        {"letztes Byte im Reststueck", ersatz(), [](const fs::path& n) { byte_kippen(n, "Data\\Rest.bin", 0); },
         "Data\\Rest.bin hat abweichenden Inhalt"},
        {"ersetzter Eintrag", ersatz(), [](const fs::path& n) { byte_kippen(n, kit::WAFFENPAKET, 50); },
         std::string(kit::WAFFENPAKET) + " hat abweichenden Inhalt"},
        {"ersetzter Eintrag zu kurz", ersatz(), mit([](kit::UmdBau& b) { b.teile[5].daten.pop_back(); }),
         std::string(kit::HUD_LAYOUT) + ": 2 statt 3 Byte"},
        // Only the replaced entry is exempt, not every name with the same ending.
        {"gleiches Namensende", {{".dds", {5}}}, [](const fs::path& n) { byte_kippen(n, kit::MISSIONSBILD, 3); },
         std::string(kit::MISSIONSBILD) + " hat abweichenden Inhalt"},
        {"kein Container", ersatz(), [](const fs::path& n) { kit::schreib_datei(n, kit::Bytes(3, 0)); },
         "Kein Epic-Archiv: Datei zu klein (3 Bytes) fuer einen Fussblock"},
    };
    kit::Spiel spiel(testcontainer());
    const auto vorher = spiel.container();
    const auto neu = spiel.lage().neubau();
    for (const auto& f : faelle) {
        einbau::Bericht bericht;
        // Returning nullopt lets the step go ahead; here the callback only alters the new file
        // before the check.
        const einbau::Stoerung stoerung = [&](Schritt s) -> std::optional<datei::IoFehler> {
            if (s == Schritt::Vergleichen) f.aendern(neu);
            return std::nullopt;
        };
        const auto r = einbau::container_ersetzen(spiel.lage(), f.ersatz, bericht, stoerung);
        ASSERT_FALSE(r) << f.was;
        EXPECT_EQ(r.error(), "Nachpruefung fehlgeschlagen, nichts getauscht: " + f.befund) << f.was;
        EXPECT_EQ(bericht.size(), 1u) << f.was;
        EXPECT_EQ(spiel.container(), vorher) << f.was;
        EXPECT_FALSE(fs::exists(neu)) << f.was;
    }
}

// A permission error at each step must abort with the listed message and number of report lines,
// and leave the container unchanged. If deleting fails too, the partly written file stays at
// neubau; otherwise it is removed.
TEST(ContainerErsetzen, JederSchrittKannScheitern) {
    struct Fall {
        Schritt schritt;
        std::string fehler;
        std::size_t zeilen;
    };
    const Fall faelle[] = {
        {Schritt::Schreiben, "Neubau: " + VERWEIGERT, 0},
        {Schritt::Vergleichen, "Nachpruefung fehlgeschlagen, nichts getauscht: " + VERWEIGERT, 1},
        {Schritt::AufPlatte, "Neubau: " + VERWEIGERT, 2},
        {Schritt::Umbenennen, "Umbenennen: " + VERWEIGERT, 2},
    };
    kit::Spiel spiel(testcontainer());
    const auto lage = spiel.lage();
    const auto vorher = spiel.container();
    for (const auto& f : faelle) {
        for (bool loeschen_scheitert : {false, true}) {
            einbau::Bericht bericht;
            const einbau::Stoerung stoerung = [&](Schritt s) -> std::optional<datei::IoFehler> {
                // A write that broke off leaves part of a file behind.
                if (s == Schritt::Schreiben) kit::schreib_datei(lage.neubau(), kit::Bytes(77, 1));
                // A step fails when it is the case's own step or, in the second run, the cleanup
                // deletion.
                if (s == f.schritt || (loeschen_scheitert && s == Schritt::Loeschen)) return verweigert();
                return std::nullopt;
            };
            const auto r = einbau::container_ersetzen(lage, ersatz(), bericht, stoerung);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), f.fehler);
            EXPECT_EQ(bericht.size(), f.zeilen) << f.fehler;
            EXPECT_EQ(spiel.container(), vorher) << f.fehler;
            EXPECT_EQ(fs::exists(lage.neubau()), loeschen_scheitert) << f.fehler;
        }
    }
    // What a failed run left behind does not stop the next one.
    einbau::Bericht bericht;
    // The last failing run left a file at neubau because its deletion failed; a successful run
    // must overwrite it and clean up.
    ASSERT_TRUE(einbau::container_ersetzen(lage, ersatz(), bericht));
    EXPECT_EQ(spiel.container(), kit::umd_bauen(erwarteter_bau()));
    EXPECT_FALSE(fs::exists(lage.neubau()));
}

TEST(ContainerErsetzen, EchterSchreibfehler) {
    kit::Spiel spiel;
    const auto vorher = spiel.container();
    // A directory with content at the neubau path makes the real write fail, so the error carries
    // a genuine OS code.
    fs::create_directories(spiel.lage().neubau() / "besetzt");
    einbau::Bericht bericht;
    const auto r = einbau::container_ersetzen(spiel.lage(), ersatz(), bericht);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Neubau: E/A-Fehler: ")) << r.error();
    EXPECT_NE(r.error().find("(os error "), std::string::npos) << r.error();
    EXPECT_EQ(spiel.container(), vorher);
}

// b holds a shifted by two bytes, so offset 2 in b lines up with offset 0 in a. The 4-byte buffers
// force reads in pieces.
TEST(InhalteGleich, StueckweiseBisZumLetztenByte) {
    kit::TempOrdner t;
    const kit::Bytes a{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    kit::Bytes b{9, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    kit::schreib_datei(t / "a", a);
    kit::schreib_datei(t / "b", b);
    auto da = datei::Datei::lesen(t / "a").value();
    auto db = datei::Datei::lesen(t / "b").value();
    std::vector<std::uint8_t> pa(4), pb(4);
    struct Fall {
        std::uint64_t laenge;
        bool gleich;
    };
    // Length 0 reads nothing, 8 is exactly two pieces, and 11 is two pieces plus a piece of 3.
    for (const auto& f : {Fall{0, true}, Fall{8, true}, Fall{11, true}}) {
        EXPECT_EQ(einbau::inhalte_gleich(da, 0, db, 2, f.laenge, pa, pb).value(), f.gleich) << f.laenge;
    }
    // Offset 1 compares a's 0 with b's 9, so the very first byte differs.
    EXPECT_FALSE(einbau::inhalte_gleich(da, 0, db, 1, 11, pa, pb).value());
    b.back() = 0;
    kit::schreib_datei(t / "b", b);
    // The changed last byte is the eleventh compared, so length 11 fails and length 10, which
    // stops just before it, passes.
    EXPECT_FALSE(einbau::inhalte_gleich(da, 0, db, 2, 11, pa, pb).value());
    EXPECT_TRUE(einbau::inhalte_gleich(da, 0, db, 2, 10, pa, pb).value());
    EXPECT_TRUE(einbau::inhalte_gleich(da, 100, db, 100, 0, pa, pb).value());  // nothing read
    // a has 11 bytes, so reading 8 from offset 8 runs out after 3 and reports the end-of-file
    // error instead of false.
    EXPECT_EQ(einbau::inhalte_gleich(da, 8, db, 8, 8, pa, pb).error(), datei::IoFehler::dateiende().anzeige());
}

}  // namespace

}  // namespace tausch_test
