// The checks after the swap: HUD entries and layouts, pictures, the weapon
// package and "SamA" read back from the new container, and the marker file
// written only when all of them hold.
#include <gtest/gtest.h>

#include "einbau/einbau.hpp"
#include "einbau/hud.hpp"
#include "einbau/maps.hpp"
#include "kit/bytes.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/hud.hpp"
#include "kit/paket.hpp"
#include "kit/skelett.hpp"

namespace kontrolle_test {

namespace {

namespace fs = std::filesystem;
using einbau::Bericht;
using einbau::Eintrag;

// Fully opaque red; every PNG sheet handed to the HUD and map replacement is one flat area of this
// colour.
constexpr bild::Pixel ROT{255, 0, 0, 255};
const std::string ALARM = "Data\\Magma\\DataPC\\Textures\\HUD\\alarm.dds";
const std::string QI = "Data\\Magma\\DataPC\\Textures\\HUD\\QI_share_icon.dds";
const std::string HUD_LAYOUT = "Data\\Magma\\DataPC\\hud_PC.mgb";
const std::string MAP_BANK = "Data\\Magma\\DataPC\\Textures\\Maps\\map_bank.dds";

// Builds a layout_b package with `objekte` StaticMesh objects named Waffe0, Waffe1, …, each 24
// bytes filled with its index. The shipped container holds waffenpaket(2), and the checks are
// given waffenpaket(2) as the expected package, so the object count and byte size match unless a
// case swaps in waffenpaket(3).
kit::Bytes waffenpaket(int objekte) {
    auto p = kit::PaketBauer::layout_b();
    for (int i = 0; i < objekte; ++i) p.objekt("StaticMesh", "Waffe" + std::to_string(i), kit::Bytes(24, static_cast<std::uint8_t>(i)));
    return p.bauen();
}

// Sam's package; a rebuilt head carries more render vertices than wedges.
using kit::sam_paket;

// `tmp` is declared before `lage`, so it is constructed first; this order is needed because the
// initializer of `lage` writes into `tmp`.
struct Spiel {
    kit::TempOrdner tmp;
    einbau::Lage lage;

    explicit Spiel(std::vector<kit::UmdTeil> teile) : lage(anlegen(tmp, std::move(teile))) {}

    // Writes the parts as System/dynamic-pc.umd under a fresh temp folder, then derives the
    // install layout from that System folder; value() assumes the layout is found.
    static einbau::Lage anlegen(const kit::TempOrdner& tmp, std::vector<kit::UmdTeil> teile) {
        fs::create_directories(tmp / "Spiel" / "System");
        kit::schreib_datei(tmp / "Spiel" / "System" / "dynamic-pc.umd", kit::umd_bauen({.teile = std::move(teile)}));
        return einbau::Lage::aus_system(tmp / "Spiel" / "System").value();
    }

    // Reopens the file from disk on each call, so after tauschen it reads the renamed new
    // container.
    umd::UmdContainer container() const { return umd::UmdContainer::oeffnen(lage.umd_datei).value(); }

    // What the swap does, without its checks: the new container takes the
    // old one's place.
    void tauschen(std::span<const Eintrag> ersatz) const {
        std::vector<umd::Ersetzung> liste;
        for (const auto& e : ersatz) liste.push_back({e.name, e.bytes});
        // Writes every replacement at once into the neubau path, then the rename puts that file
        // over the original container.
        container().ersetze_mehrere(liste, lage.neubau()).value();
        fs::rename(lage.neubau(), lage.umd_datei);
    }

    // The marker file is the sign of a passed check; each failing case must leave it absent.
    bool markiert() const { return fs::exists(lage.marke()); }
};

// A shipped game: two HUD icons, a layout using both, a mission picture, the
// weapon package and Sam.
std::vector<kit::UmdTeil> ausgeliefert() {
    // The tests patch this list by index: 1 alarm icon, 2 QI icon, 3 HUD layout, 4 map bank, 5
    // weapon package, 6 Sam's package.
    return {{"Data\\System\\Vorne.bin", {5, 6, 7}},
            {ALARM, kit::dds(128, 128, "DXT1", 2)},
            {QI, kit::dds(64, 64, "DXT5")},
            // "mire.dds" and the empty name name no icon, though both end
            // "...\\reticule_mire.dds".
            {HUD_LAYOUT, kit::magma({{"alarm.dds", 128, 128},
                                     {"mire.dds", 64, 64},
                                     {"", 1, 1},
                                     {"QI_share_icon.dds", 64, 64}})},
            {MAP_BANK, kit::dds(128, 64)},
            {"Data\\StaticMeshes\\Ingredients_Obj.usx", waffenpaket(2)},
            {"Data\\Animations\\ESam.ukx", sam_paket(0)}};
}

// A full install through the real replacement builders, then the check over every category at
// once.
TEST(Nachkontrolle, GanzeInstallationBestehtJedeKontrolle) {
    Spiel spiel(ausgeliefert());
    const std::vector<Eintrag> hud_buendel{{"hud/alarm.png", kit::png_flaeche(512, 512, ROT)},
                                           {"hud/QI_share_icon.png", kit::png_flaeche(128, 128, ROT)}};
    const std::vector<Eintrag> bilder{{"maps/map_bank.png", kit::png_flaeche(512, 256, ROT)}};
    const auto c = spiel.container();
    // Both icons are redrawn larger, so the layout naming them is rewritten too, which gives three
    // replacements.
    const auto hud = hud::ersatz(c, hud_buendel, false, false).value();
    const auto karten = maps::ersatz(c, bilder, std::vector<std::string_view>{"Maps"}).value();
    ASSERT_EQ(hud.ersetzungen.size(), 3u);  // two icons and the layout
    const auto sam_neu = sam_paket(3);
    // Sam's rebuilt package goes first, then the HUD and map replacements; tauschen applies them
    // all in one container rewrite.
    std::vector<Eintrag> alles{{"Data\\Animations\\ESam.ukx", sam_neu}};
    alles.insert(alles.end(), hud.ersetzungen.begin(), hud.ersetzungen.end());
    alles.insert(alles.end(), karten.ersetzungen.begin(), karten.ersetzungen.end());
    spiel.tauschen(alles);

    einbau::Wunsch wunsch;
    wunsch.sam_umbau = true;
    // The given lines ("Getauscht.") come first in the report, followed by one confirmation line
    // per checked category, with the weapon package line giving its byte size and object count.
    const auto bericht =
        einbau::nachkontrolle(spiel.lage, wunsch, {"Getauscht."}, waffenpaket(2), hud.ersetzungen, karten.ersetzungen);
    ASSERT_TRUE(bericht) << bericht.error();
    EXPECT_EQ(*bericht, (Bericht{"Getauscht.",
                                 "HUD im Container bestaetigt: 128x128, 512x512",
                                 "Missions- und Ladebilder im Container bestaetigt: 1 Blatt/Blaetter",
                                 "Kontrolle aus dem Container: Paket " + std::to_string(waffenpaket(2).size()) +
                                     " B, 2 Objekte",
                                 "Kontrolle aus dem Container: SamA hat 11 Rendervertices"}));
    // Only a report with no error leaves the marker behind.
    EXPECT_TRUE(spiel.markiert());
}

TEST(Nachkontrolle, OhneHudUndBilderNurDasPaket) {
    Spiel spiel(ausgeliefert());
    einbau::Wunsch wunsch;
    wunsch.da_brille = true;  // goggles without the head rebuild: no SamA check
    // With empty HUD and picture lists and no earlier lines, the weapon package is the only
    // category left to confirm.
    const auto bericht = einbau::nachkontrolle(spiel.lage, wunsch, {}, waffenpaket(2), {}, {}).value();
    ASSERT_EQ(bericht.size(), 1u);
    EXPECT_TRUE(bericht[0].starts_with("Kontrolle aus dem Container: Paket ")) << bericht[0];
    EXPECT_TRUE(spiel.markiert());
}

// Only layouts are passed as HUD replacements, so there are no icon sizes to list, and the
// confirmation text ends right after the colon.
TEST(Nachkontrolle, NurLayoutsBestaetigenKeineGroesse) {
    auto teile = ausgeliefert();
    // Index 3 is hud_PC.mgb, here already carrying alarm at 512x512 so that it agrees with itself.
    teile[3].daten = kit::magma({{"alarm.dds", 512, 512}});
    // A layout that does not parse is left alone.
    teile.push_back({"Data\\Magma\\DataPC\\main_PC.mgb", kit::Bytes(40, 1)});
    Spiel spiel(teile);
    // Both entries are layouts; the 40-byte one does not parse and must not cause a failure.
    const std::vector<Eintrag> hud{{HUD_LAYOUT, teile[3].daten}, {teile.back().name, teile.back().daten}};
    const auto bericht = einbau::nachkontrolle(spiel.lage, {}, {}, waffenpaket(2), hud, {}).value();
    EXPECT_EQ(bericht.at(0), "HUD im Container bestaetigt: ");
}

// Each case starts from a container that is correct after the swap and breaks one thing; the error
// text must match exactly, and no marker may appear.
TEST(Nachkontrolle, EinFehlschlagHinterlaesstKeineMarke) {
    const auto alarm_neu = kit::dds(512, 512);
    const auto bank_neu = kit::dds(512, 256);
    // The new container as the swap left it: alarm and its layout replaced.
    const auto neu = [&] {
        auto t = ausgeliefert();
        t[1].daten = alarm_neu;
        t[3].daten = kit::magma({{"alarm.dds", 512, 512}, {"font.dds", 16, 16}});
        t[4].daten = bank_neu;
        return t;
    };
    // Returns the patched container with part `i` replaced.
    const auto mit = [&](std::size_t i, kit::Bytes daten) {
        auto t = neu();
        t[i].daten = std::move(daten);
        return t;
    };
    // Removes part `i`. Every call starts from a fresh neu(), so earlier removals never shift the
    // indices.
    const auto ohne = [&](std::size_t i) {
        auto t = neu();
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
        return t;
    };
    einbau::Wunsch sam;
    sam.sam_umbau = true;
    struct Fall {
        const char* was;
        std::vector<kit::UmdTeil> container;
        std::vector<Eintrag> hud, bilder;
        einbau::Wunsch wunsch;
        std::string fehler;
    };
    const std::vector<Eintrag> hud{{ALARM, alarm_neu}};
    const std::vector<Eintrag> bilder{{MAP_BANK, bank_neu}};
    // In the "anders" cases the size found in the container comes first and the expected size
    // second. A missing or broken weapon package surfaces as the lookup or read error itself,
    // without the "Kontrolle:" prefix.
    const Fall faelle[] = {
        {"HUD-Eintrag fehlt", ohne(1), hud, {}, {}, "Kontrolle: " + ALARM + " steht nicht mehr im Container"},
        {"HUD-Eintrag anders", mit(1, kit::dds(512, 512, "DXT5")), hud, {}, {},
         "Kontrolle: " + ALARM + " kam anders an (262272 statt 131200 B)"},
        {"Layout nicht gerichtet", mit(3, kit::magma({{"alarm.dds", 128, 128}})), hud, {}, {},
         "Kontrolle: " + HUD_LAYOUT + " traegt fuer alarm noch 128x128"},
        // A redrawn icon the bundle did not have: its layout size still
        // differs from the table.
        {"Layout mit alter Ikone", mit(3, kit::magma({{"alarm.dds", 512, 512}, {"QI_share_icon.dds", 64, 64}})), hud,
         {}, {}, "Kontrolle: " + HUD_LAYOUT + " traegt fuer QI_share_icon noch 64x64"},
        {"Bild anders", mit(4, kit::dds(512, 256, "DXT5")), {}, bilder, {},
         "Kontrolle: " + MAP_BANK + " kam anders an (131200 statt 65664 B)"},
        {"Objektzahl", mit(5, waffenpaket(3)), {}, {}, {}, "Kontrolle: Objektzahl stimmt nicht"},
        {"Waffenpaket fehlt", ohne(5), {}, {}, {}, "Ingredients_Obj.usx steht nicht im Container"},
        {"Waffenpaket kaputt", mit(5, {1, 2, 3}), {}, {}, {}, "Lese(Ende { offset: 0, brauche: 4, habe: 3 })"},
        {"SamA fehlt", mit(6, sam_paket(3, "SamB")), {}, {}, sam, "Kontrolle: SamA fehlt"},
        {"alte Brille", mit(6, sam_paket(0)), {}, {}, sam, "Kontrolle: SamA traegt noch die alte Brille"},
    };
    // Each case gets its own Spiel, so a temp folder, container and marker from one case never
    // reach the next.
    for (const auto& fall : faelle) {
        Spiel spiel(fall.container);
        EXPECT_EQ(einbau::nachkontrolle(spiel.lage, fall.wunsch, {}, waffenpaket(2), fall.hud, fall.bilder).error(),
                  fall.fehler)
            << fall.was;
        EXPECT_FALSE(spiel.markiert()) << fall.was;
    }
}

// Three broken SamA exports; in each case the check must stop on Sam's mesh rather than pass.
TEST(Nachkontrolle, SamOhneDatenOderRenderteil) {
    einbau::Wunsch sam;
    sam.sam_umbau = true;
    const auto mit_sam = [](kit::Bytes paket) {
        auto t = ausgeliefert();
        t[6].daten = std::move(paket);
        return t;
    };
    // SamA's serial range runs past the package's end.
    auto daneben = kit::PaketBauer::layout_b();
    // SamA's serial range starts at offset 40 and claims 1,000,000 bytes, far past the package's
    // end, so no data can be read for it.
    daneben.exportieren({.klasse = daneben.klasse("SkeletalMesh"), .name = "SamA", .stelle = {{40, 1'000'000}}});
    // A mesh with no render part behind its points.
    auto ohne_render = kit::skelett_beispiel();
    const auto o = ohne_render.baue();
    auto p = kit::PaketBauer::layout_b();
    for (const auto& n : o.namen) p.name(n);
    // Keeps the skeleton's bytes only up to pos_render, leaving a readable mesh with nothing
    // behind its points.
    p.objekt("SkeletalMesh", "SamA", kit::Bytes(o.daten.begin(), o.daten.begin() + o.pos_render));
    // Too short to be a mesh at all.
    auto kurz = kit::PaketBauer::layout_b();
    kurz.objekt("SkeletalMesh", "SamA", {0});

    // The two named cases map to their own texts; the too-short mesh is checked on its own below
    // because its text is a read error.
    const std::pair<kit::Bytes, std::string> faelle[] = {
        {daneben.bauen(), "Kontrolle: SamA ohne Daten"},
        {p.bauen(), "Kontrolle: SamA ohne Renderteil"},
    };
    for (const auto& [paket, fehler] : faelle) {
        Spiel spiel(mit_sam(paket));
        EXPECT_EQ(einbau::nachkontrolle(spiel.lage, sam, {}, waffenpaket(2), {}, {}).error(), fehler);
    }
    // A one-byte body fails at offset 1 while a 4-byte read is wanted; this is the last Spiel, and
    // its missing marker is checked.
    Spiel spiel(mit_sam(kurz.bauen()));
    EXPECT_EQ(einbau::nachkontrolle(spiel.lage, sam, {}, waffenpaket(2), {}, {}).error(),
              "Kontrolle: Daten enden vorzeitig bei Offset 1 (brauche 4, habe 0)");
    EXPECT_FALSE(spiel.markiert());
}

TEST(Nachkontrolle, UnlesbarerContainer) {
    Spiel spiel(ausgeliefert());
    // Overwrites the container with 8 bytes, too small for the archive footer, so opening fails
    // before any entry is compared.
    kit::schreib_datei(spiel.lage.umd_datei, kit::Bytes(8, 0));
    const std::vector<Eintrag> hud{{ALARM, kit::dds(512, 512)}};
    const auto fehler = einbau::nachkontrolle(spiel.lage, {}, {}, waffenpaket(2), hud, {}).error();
    // The display text, not the debug form.
    EXPECT_EQ(fehler, "Kein Epic-Archiv: Datei zu klein (8 Bytes) fuer einen Fussblock");
}

}  // namespace

}  // namespace kontrolle_test
