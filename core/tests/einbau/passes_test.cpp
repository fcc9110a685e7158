// The install end to end on a synthetic game: the selection split, every
// pass in its order with its report lines, backups, the swap, the checks and
// the restore; builders that do not exist yet are filled with fakes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basis/text.hpp"
#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "kit/dagent.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/hud.hpp"
#include "kit/spiel.hpp"

namespace passes_test {

namespace {

namespace fs = std::filesystem;
using einbau::Auswahl;
using einbau::Baustellen;
using einbau::Bericht;
using einbau::Ergebnis;
using einbau::Lage;
using einbau::Wunsch;

// Fill colour for the PNG sheets placed in test bundles.
constexpr bild::Pixel GRAU{90, 90, 90, 255};

// Report lines against patterns; a pattern ending in '*' matches the start
// of its line.
void bericht_passt(const Bericht& ist, const std::vector<std::string>& muster) {
    std::string alles;
    for (const auto& z : ist) alles += z + "\n";
    // The counts are compared first, with the whole report printed on failure. ASSERT stops the
    // test before the loop could index past the end of muster.
    ASSERT_EQ(ist.size(), muster.size()) << alles;
    for (std::size_t i = 0; i < ist.size(); ++i) {
        // The trailing '*' is cut off, and the rest must be a prefix. This hides sizes that vary,
        // as in "Container neu gebaut: *".
        if (muster[i].ends_with('*')) {
            EXPECT_TRUE(ist[i].starts_with(muster[i].substr(0, muster[i].size() - 1))) << ist[i];
        } else {
            EXPECT_EQ(ist[i], muster[i]);
        }
    }
}

// The same picture bundle serves both mission and loading pictures. Each pass takes only the names
// that belong to its own folder.
Auswahl hud_und_bilder(const einbau::Buendel& bilder = kit::bilder_gruppe()) {
    Auswahl a;
    a.wunsch.hud = true;
    a.wunsch.hud_buendel = kit::hud_gruppe();
    a.wunsch.missionsbilder = bilder;
    a.wunsch.ladebilder = bilder;
    return a;
}

// The window's restore road.
Ergebnis<void> wiederherstellen(const Lage& lage) {
    if (auto r = einbau::ausbauen_aus_container(lage); !r) return std::unexpected(r.error());
    if (auto r = einbau::test_zuruecknehmen(lage); !r) return std::unexpected(r.error());
    if (auto r = einbau::ausbauen(lage); !r) return std::unexpected(r.error());
    return {};
}

// All seven backup paths, in accessor order.
std::vector<fs::path> sicherungen(const Lage& l) {
    return {l.original_paket(), l.original_tex(), l.original_sam(),    l.original_sam_tex(),
            l.original_hud(),   l.original_maps(), l.original_genload()};
}

// Neither a backup, nor the marker, nor a new container lies in System.
void keine_spur(const Lage& lage) {
    for (const auto& p : sicherungen(lage)) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_FALSE(fs::exists(lage.marke()));
    EXPECT_FALSE(fs::exists(lage.neubau()));
}

// The full expected report of a HUD plus picture install: the game line, then for each category
// its backup, its changed sheets and a count. After that come the rebuild, the check, the swap and
// the confirmations read back from the container. Lines ending in '*' hide byte sizes.
std::vector<std::string> hud_und_bilder_zeilen(const Lage& lage) {
    return {
        "Spiel: " + datei::pfadtext(lage.spielordner),
        "HUD gesichert: HUD.original (3 Blaetter)",
        "  QI_share_icon: 64x64 DXT5 -> 128x128 DXT5, 1 Stufen, *",
        "  alarm: 128x128 DXT1 -> 512x512 DXT1, 1 Stufen, *",
        "    Layout: alarm.dds 128x128 -> 512x512",
        "    Layout: QI_share_icon.dds 64x64 -> 128x128",
        "HUD: 2 Blatt/Blaetter ersetzt",
        "Missionsbilder gesichert: Maps.original (1 Blaetter)",
        "  map_bank: 256x128 DXT1 -> 512x256 DXT1, *",
        "Missionsbilder: 1 Blatt/Blaetter ersetzt",
        "Ladebilder gesichert: GenLoadings.original (1 Blaetter)",
        "  01_Panama_loading_2: 128x512 DXT5 -> 256x1024 DXT5, *",
        "Ladebilder: 1 Blatt/Blaetter ersetzt",
        "Container neu gebaut: *",
        "Nachgeprueft: alle 20.252 Eintraege ausgerichtet, alle anderen bytegleich",
        "Getauscht.",
        "HUD im Container bestaetigt: 128x128, 512x512",
        "Missions- und Ladebilder im Container bestaetigt: 2 Blatt/Blaetter",
        "Kontrolle aus dem Container: Paket *",
    };
}

// After the install, the map entry has the size of a 512x256 DDS, and the marker and Maps backup
// exist. The weapons package backup does not, since it was never replaced. Restoring gives back
// the shipped container byte for byte and removes every trace.
TEST(Einbau, HudUndBilderUndZurueck) {
    kit::Spiel spiel(kit::einbau_container());
    const Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();

    const auto bericht = einbau::einbauen_kategorien(lage, hud_und_bilder());
    ASSERT_TRUE(bericht) << bericht.error();
    bericht_passt(*bericht, hud_und_bilder_zeilen(lage));
    EXPECT_NE(spiel.container(), ausgeliefert);
    EXPECT_EQ(spiel.eintrag(kit::KARTE_DDS).size(), kit::dds(512, 256).size());
    EXPECT_TRUE(fs::exists(lage.marke()));
    EXPECT_TRUE(fs::exists(lage.original_maps()));
    // Only what was replaced is backed up.
    EXPECT_FALSE(fs::exists(lage.original_paket()));

    ASSERT_TRUE(wiederherstellen(lage));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    keine_spur(lage);
}

// A second identical install first undoes the first one, then builds again. The container ends
// equal to the first install's result.
TEST(Einbau, ZweitesEinbauenNimmtDasErsteZurueck) {
    kit::Spiel spiel(kit::einbau_container());
    const Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();
    ASSERT_TRUE(einbau::einbauen_kategorien(lage, hud_und_bilder()));
    const auto erstes = spiel.container();
    const auto hud_sicherung = kit::lies_datei(lage.original_hud());

    const auto bericht = einbau::einbauen_kategorien(lage, hud_und_bilder());
    ASSERT_TRUE(bericht) << bericht.error();
    auto muster = hud_und_bilder_zeilen(lage);
    // The undo lines go right after the "Spiel:" line, before the HUD backup line.
    muster.insert(muster.begin() + 1, {"Frueheren Containerneubau zuruecknehmen\u2026", "3 HUD-Blaetter zurueckgenommen",
                                       "1 Missionsbilder zurueckgenommen", "1 Ladebilder zurueckgenommen",
                                       "Container neu gebaut: *",
                                       "Nachgeprueft: alle 20.252 Eintraege ausgerichtet, alle anderen bytegleich",
                                       "Getauscht.", "Container ist wieder im Auslieferungszustand."});
    bericht_passt(*bericht, muster);
    EXPECT_EQ(spiel.container(), erstes);
    // The backups were written again from the shipped bytes.
    EXPECT_EQ(kit::lies_datei(lage.original_hud()), hud_sicherung);

    ASSERT_TRUE(wiederherstellen(lage));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    keine_spur(lage);
}

// A 256x256 picture where 512x256 is required fails in the Missionsbilder pass, after the HUD pass
// has written its backup. The container stays as shipped, and neither a marker nor a new container
// is written.
TEST(Einbau, FehlerMittendrinLaesstDenContainerStehen) {
    kit::Spiel spiel(kit::einbau_container());
    const Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();

    const auto bericht = einbau::einbauen_kategorien(lage, hud_und_bilder(kit::bilder_gruppe(256, 256)));
    EXPECT_EQ(bericht.error(), "map_bank: Bild ist 256x256, erwartet 512x256");
    EXPECT_EQ(spiel.container(), ausgeliefert);
    EXPECT_FALSE(fs::exists(lage.marke()));
    EXPECT_FALSE(fs::exists(lage.neubau()));
    // The HUD backup written before the failure stays; the next install
    // takes it back first and starts from the shipped bytes again.
    EXPECT_TRUE(fs::exists(lage.original_hud()));
    const auto wieder = einbau::einbauen_kategorien(lage, hud_und_bilder());
    ASSERT_TRUE(wieder) << wieder.error();
    // at(1) is the line right after "Spiel:", so the leftover backup triggers the undo first.
    EXPECT_EQ(wieder->at(1), "Frueheren Containerneubau zuruecknehmen\u2026");
    ASSERT_TRUE(wiederherstellen(lage));
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

// The Lage points at a folder that does not exist, and the test checks that it is never created.
// The "Nichts ausgewaehlt" error is therefore returned without any write.
TEST(Einbau, NichtsAusgewaehltRuehrtNichtsAn) {
    // A game that is not there: any read or write would fail differently.
    const kit::TempOrdner tmp;
    const fs::path system = tmp / "fehlt" / "System";
    // Aggregate order: game folder, container, System folder, StaticMeshes folder, loose package.
    const Lage nirgends{tmp / "fehlt", system / "dynamic-pc.umd", system, tmp / "fehlt" / "Data" / "StaticMeshes",
                        tmp / "fehlt" / "Data" / "StaticMeshes" / "Ingredients_Obj.usx"};
    Auswahl leer;
    EXPECT_EQ(einbau::einbauen_kategorien(nirgends, leer).error(), "Nichts ausgewaehlt");
    // Switches without content do not count either.
    leer.wunsch.hud = true;
    leer.wunsch.modernes_hud = true;
    EXPECT_EQ(einbau::einbauen_kategorien(nirgends, leer).error(), "Nichts ausgewaehlt");
    EXPECT_FALSE(fs::exists(tmp / "fehlt"));
}

// einfach() merges the weapon choices into one wish when one stage serves them all. A stage of 0
// means that weapon is off. For example, 2/4 gives one wish at stage 4, lifting the rifle, while
// 5/4 and 3/2 need separate wishes. With the knife, one wish exists only when a weapon is at 5, as
// in 5/0 and 5/5; 0/4 and 0/0 with the knife give none.
TEST(Auswahl, EinWunschWennEineStufeReicht) {
    struct Fall {
        std::uint8_t gewehr, pistole;
        bool messer;
        std::optional<std::uint8_t> stufe;  // absent: one wish per weapon
    };
    const Fall faelle[] = {
        {5, 5, false, 5}, {5, 4, false, {}}, {2, 4, false, 4}, {2, 3, false, 3}, {3, 2, false, {}},
        {4, 2, false, {}}, {0, 4, false, 4}, {1, 0, false, 1}, {0, 0, false, 0}, {5, 0, true, 5},
        {0, 4, true, {}}, {0, 0, true, {}}, {5, 5, true, 5},
    };
    for (const auto& f : faelle) {
        Auswahl a{.wunsch = {}, .messer = f.messer, .gewehr_stufe = f.gewehr, .pistole_stufe = f.pistole};
        const auto w = a.einfach();
        SCOPED_TRACE(testing::Message() << int(f.gewehr) << "/" << int(f.pistole) << "/" << f.messer);
        ASSERT_EQ(w.has_value(), f.stufe.has_value());
        if (!w) continue;
        EXPECT_EQ(w->modellstufe, *f.stufe);
        EXPECT_EQ(w->gewehr, f.gewehr != 0);
        EXPECT_EQ(w->pistole, f.pistole != 0);
        EXPECT_EQ(w->messer, f.messer);
    }
}

// What the fake weapon builder was asked to build.
struct Bau {
    std::uint8_t stufe;
    bool gewehr, pistole, messer;
    bool operator==(const Bau&) const = default;
};

// Builds are checked in call order. The rifle's build comes before the pistol's, and a knife
// without a stage-5 weapon gets its own stage-5 build. The Visier line in the marker shows which
// stage the main wish carried.
TEST(Auswahl, WaffenwuenscheUndHauptwunsch) {
    struct Fall {
        std::uint8_t gewehr, pistole;
        bool messer;
        std::vector<Bau> baue;
        std::string visier;  // the marker shows the main wish's stage through it
    };
    const std::vector<Fall> faelle{
        {5, 5, false, {{5, true, true, false}}, "64"},
        {5, 4, false, {{5, true, false, false}, {4, false, true, false}}, "64"},
        {2, 4, false, {{4, true, true, false}}, "64"},
        {3, 2, false, {{3, true, false, false}, {2, false, true, false}}, "0"},
        {0, 4, true, {{4, false, true, false}, {5, false, false, true}}, "64"},
        {5, 0, true, {{5, true, false, true}}, "64"},
        {0, 0, true, {{5, false, false, true}}, "64"},
        // The same-size trial is not built: the growing way runs.
        {1, 0, false, {{1, true, false, false}}, "0"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(testing::Message() << int(f.gewehr) << "/" << int(f.pistole) << "/" << f.messer);
        kit::Spiel spiel(kit::einbau_container());
        std::vector<Bau> baue;
        std::vector<kit::Bytes> eingaben;
        Baustellen b;
        // Each output is named by its call count ("Waffen 1", "Waffen 2"), so the second call's
        // input shows whether it received the first call's output.
        b.baue_paket_wachsend = [&](std::span<const std::uint8_t> paket, Wunsch w, const Baustellen&) {
            baue.push_back({w.modellstufe, w.gewehr, w.pistole, w.messer});
            eingaben.emplace_back(paket.begin(), paket.end());
            return Ergebnis<einbau::Neubau>({kit::kleines_paket("Waffen " + std::to_string(baue.size())), {}});
        };
        b.service_atlas = [](const Wunsch&, std::span<const std::uint8_t>, const Baustellen&) {
            return Ergebnis<dagent::Blaetter>(dagent::Blaetter{{"FN57_SAM_D", bild::Bild::neu(4, 4)}});
        };
        // The texture builder hands its input back unchanged, so only the weapons package differs
        // after the install.
        b.texturpaket_bauen_voll = [](std::span<const std::uint8_t> paket, std::uint8_t,
                                      const std::optional<fs::path>&, const dagent::Blaetter&,
                                      const std::optional<einbau::Buendel>&) {
            return Ergebnis<einbau::Neubau>({{paket.begin(), paket.end()}, {}});
        };
        Auswahl a{.wunsch = {}, .messer = f.messer, .gewehr_stufe = f.gewehr, .pistole_stufe = f.pistole};
        a.wunsch.visier_segmentzahl = 64;
        a.wunsch.da_buendel = einbau::Buendel({});
        const auto bericht = einbau::einbauen_kategorien(spiel.lage(), a, b);
        ASSERT_TRUE(bericht) << bericht.error();
        EXPECT_EQ(baue, f.baue);
        // Each build works on the one before.
        ASSERT_EQ(eingaben.size(), f.baue.size());
        // The first build always starts from the shipped weapons package.
        EXPECT_EQ(eingaben[0], kit::kleines_paket("Waffen"));
        if (eingaben.size() == 2) {
            EXPECT_EQ(eingaben[1], kit::kleines_paket("Waffen 1"));
        }
        // The container ends up holding the output of the last build.
        EXPECT_EQ(spiel.eintrag(kit::WAFFENPAKET), kit::kleines_paket("Waffen " + std::to_string(f.baue.size())));
        const auto marke = kit::lies_datei(spiel.lage().marke());
        EXPECT_NE(std::string(marke.begin(), marke.end()).find("\nVisier: " + f.visier + "\n"), std::string::npos);
    }
}

// With 1/1, einfach() gives one stage-1 wish. It goes to einbauen_an_ort, whose report is returned
// as is. Any call to the growing builder would return an error instead.
TEST(Auswahl, GleicheGroesseNimmtDenWegAmOrt) {
    kit::Spiel spiel(kit::einbau_container());
    Baustellen b;
    b.baue_paket_gleicher_groesse = [](std::span<const std::uint8_t> paket, Wunsch, const Baustellen&) {
        return Ergebnis<einbau::Neubau>({{paket.begin(), paket.end()}, {}});
    };
    b.einbauen_an_ort = [](const Lage&, Wunsch w, const Baustellen&) {
        return Ergebnis<Bericht>(Bericht{"am Ort, Stufe " + std::to_string(w.modellstufe)});
    };
    b.baue_paket_wachsend = [](std::span<const std::uint8_t>, Wunsch w, const Baustellen&) {
        return Ergebnis<einbau::Neubau>(std::unexpected("gewachsen, Stufe " + std::to_string(w.modellstufe)));
    };
    Auswahl a{.wunsch = {}, .messer = false, .gewehr_stufe = 1, .pistole_stufe = 1};
    EXPECT_EQ(einbau::einbauen_kategorien(spiel.lage(), a, b).value(), Bericht{"am Ort, Stufe 1"});
    // Anything besides the weapons takes the growing way.
    b.baue_paket_wachsend = [](std::span<const std::uint8_t>, Wunsch, const Baustellen&) {
        return Ergebnis<einbau::Neubau>(std::unexpected("gewachsen"));
    };
    // A HUD bundle adds work beyond the weapons, so the growing builder runs and its error becomes
    // the install's error.
    a.wunsch.hud_buendel = kit::hud_gruppe();
    EXPECT_EQ(einbau::einbauen_kategorien(spiel.lage(), a, b).error(), "gewachsen");
}

TEST(Einbau, UngebautesHaeltKlarVorJederSicherung) {
    // Builds an Auswahl from the default and applies one change.
    const auto mit = [](auto aendern) {
        Auswahl a;
        aendern(a);
        return a;
    };
    // A mesh with one triangle in both windings and sections "gogo" and "gogo_light"; the goggle
    // case rejects it as having no swappable goggles.
    dagent::Teil google;
    google.vertices.resize(3);
    google.indizes = {0, 1, 2, 0, 2, 1};
    google.sections = {{1, "gogo"}, {1, "gogo_light"}};
    const einbau::Buendel mit_google({kit::teil_eintrag("google_SC4", google)});
    struct Fall {
        Auswahl auswahl;
        std::string fehler;
    };
    const std::vector<Fall> faelle{
        {mit([](Auswahl& a) {
             a.pistole_stufe = 4;
             a.wunsch.fiveseven_buendel = einbau::Buendel({});
         }),
         "model_0.obj nicht eingebettet"},
        {mit([](Auswahl& a) { a.wunsch.taucher = {{einbau::Tauchziel::A, einbau::Tauchanzug::Swat}}; }),
         "Der Taucheranzug braucht das eingebettete Buendel"},
        {mit([](Auswahl& a) {
             a.wunsch.taucher = {{einbau::Tauchziel::B, einbau::Tauchanzug::Hell}};
             a.wunsch.da_buendel = einbau::Buendel({});
         }),
         "haut/SamDiving_B nicht im Buendel"},
        {mit([&](Auswahl& a) {
             a.wunsch.da_brille = true;
             a.wunsch.da_buendel = mit_google;
         }),
         "kein Modell mit tauschbarer Brille"},
        {mit([](Auswahl& a) { a.wunsch.hud_buendel = einbau::Buendel({}); }),
         "HUD gewuenscht, aber kein Blatt ersetzt -- Buendel oder Liste stimmt nicht"},
        {mit([](Auswahl& a) { a.wunsch.ladebilder = einbau::Buendel({}); }),
         "Ladebilder gewuenscht, aber kein Blatt ersetzt"},
    };
    // Each case uses a fresh game. It must fail with its text and leave the container unchanged,
    // with no backup, marker or new container.
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        kit::Spiel spiel(kit::einbau_container());
        const auto ausgeliefert = spiel.container();
        EXPECT_EQ(einbau::einbauen_kategorien(spiel.lage(), f.auswahl).error(), f.fehler);
        EXPECT_EQ(spiel.container(), ausgeliefert);
        keine_spur(spiel.lage());
    }
}

// einbauen_passes with no replacements fails with "Nichts zu tauschen" and changes nothing.
TEST(Einbau, OhneErsatzNichtsZuTauschen) {
    kit::Spiel spiel(kit::einbau_container());
    const auto ausgeliefert = spiel.container();
    EXPECT_EQ(einbau::einbauen_passes(spiel.lage(), {}, Wunsch{}).error(), "Nichts zu tauschen");
    EXPECT_EQ(spiel.container(), ausgeliefert);
    keine_spur(spiel.lage());
}

// Every pass that needs a builder, with fakes standing in, in its order.
TEST(Einbau, AllePaesseInIhrerReihenfolge) {
    kit::Spiel spiel(kit::einbau_container());
    const Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();
    // Reads an entry from the current container. Until the swap, this is still the shipped bytes,
    // so the builders' inputs can be compared against it.
    const auto alt = [&](std::string_view name) { return spiel.eintrag(name); };

    dagent::Teil google;
    google.vertices.resize(3);
    google.indizes = {0, 1, 2, 0, 2, 1};
    google.sections = {{1, "gogo"}, {1, "gogo_light"}};
    const auto png = [](std::uint32_t kante) { return kit::png_flaeche(kante, kante, GRAU); };
    Auswahl a{.wunsch = {}, .messer = false, .gewehr_stufe = 5, .pistole_stufe = 0};
    // A goggle mesh, two weapon sheets and three goggle sheets. Only FN2000_SAM_Frame_D reaches
    // the texture builder (checked after the install), and the gogo_* sheets go to
    // sam_tex_da_brille.
    a.wunsch.da_buendel = einbau::Buendel({kit::teil_eintrag("google_SC4", google),
                                           {"blatt/FN2000_SAM_Frame_D.png", png(8)},
                                           {"blatt/FN57_SAM_D.png", png(8)},
                                           {"brille/gogo_d.png", png(4)},
                                           {"brille/gogo_n.png", png(4)},
                                           {"brille/gogo_s.png", png(4)}});
    a.wunsch.sam_umbau = true;
    a.wunsch.da_brille = true;
    a.wunsch.taucher = {{einbau::Tauchziel::A, einbau::Tauchanzug::Dunkel}};

    Baustellen b;
    // The growing builder gets the shipped weapons package and stage 5. Its report line
    // "Waffenbau" places it in the report.
    b.baue_paket_wachsend = [&](std::span<const std::uint8_t> paket, Wunsch w, const Baustellen&) {
        EXPECT_EQ(kit::Bytes(paket.begin(), paket.end()), alt(kit::WAFFENPAKET));
        EXPECT_EQ(w.modellstufe, 5);
        return Ergebnis<einbau::Neubau>({kit::kleines_paket("Waffen neu"), {"Waffenbau"}});
    };
    std::vector<std::string> blattnamen;
    // Texture builder: mode 0, no folder and no group, only the sheet list, whose names are
    // collected for the check after the install.
    b.texturpaket_bauen_voll = [&](std::span<const std::uint8_t> paket, std::uint8_t modus,
                                   const std::optional<fs::path>& ordner, const dagent::Blaetter& blaetter,
                                   const std::optional<einbau::Buendel>& gruppe) {
        EXPECT_EQ(kit::Bytes(paket.begin(), paket.end()), alt(kit::WAFFENTEXTUREN));
        EXPECT_EQ(modus, 0);
        EXPECT_FALSE(ordner || gruppe);
        for (const auto& [name, bild] : blaetter) blattnamen.push_back(name);
        return Ergebnis<einbau::Neubau>({kit::kleines_paket("Texturen neu"), {"Texturbau"}});
    };
    // The prepared goggles carry UVs in whole numbers. sam_tex_da_brille later receives them
    // divided by 2048, so (2048, 1024) arrives as (1, 0.5). The two index triples become two
    // triangles in the same vertex order.
    b.da_google_vorbereiten = [&](dagent::Teil teil) {
        EXPECT_EQ(teil, google);
        samkopf::DaGoogle g;
        g.uv = {{0, 0}, {2048, 1024}, {1024, 2048}};
        g.haupt = {{0, 1, 2}, {2, 1, 0}};
        return Ergebnis<samkopf::DaGoogle>(g);
    };
    // The outfit builder gets the shipped Sam and SamTex packages, the one chosen outfit, all six
    // bundle entries and an edge of 1024.
    b.taucher_einsetzen = [&](std::span<const std::uint8_t> sam, std::span<const std::uint8_t> sam_tex,
                              std::span<const std::pair<einbau::Tauchziel, einbau::Tauchanzug>> taucher,
                              std::span<const einbau::Eintrag> buendel, std::uint32_t kante, const Baustellen&) {
        EXPECT_EQ(kit::Bytes(sam.begin(), sam.end()), alt(kit::SAMPAKET));
        EXPECT_EQ(kit::Bytes(sam_tex.begin(), sam_tex.end()), alt(kit::SAMTEXTUREN));
        EXPECT_EQ(taucher.size(), 1u);
        EXPECT_EQ(buendel.size(), 6u);
        EXPECT_EQ(kante, 1024u);
        return Ergebnis<einbau::Anzugbau>(
            einbau::Anzugbau{kit::kleines_paket("Sam Anzug"), kit::kleines_paket("SamTex Anzug"), {"Anzugbau"}});
    };
    // The head builder works on the outfit's Sam package, so the builds are chained. It receives 2
    // rounds, mode 2, relief strength 1.75, figure 0.3 and no model name, and it skips SamA and
    // Sam_Naked.
    b.brille_paket_bauen = [&](std::span<const std::uint8_t> sam, std::uint32_t runden, std::uint8_t modus,
                               std::optional<einbau::Reliefquelle> relief, float figur,
                               const std::optional<std::string>& modell, const samkopf::DaGoogle* g,
                               std::span<const std::string> auslassen, const Baustellen&) {
        EXPECT_EQ(kit::Bytes(sam.begin(), sam.end()), kit::kleines_paket("Sam Anzug"));
        EXPECT_EQ(runden, 2u);
        EXPECT_EQ(modus, 2);
        // The relief comes from the shipped texture package, not the outfit's.
        EXPECT_TRUE(relief && kit::Bytes(relief->paket.begin(), relief->paket.end()) == alt(kit::SAMTEXTUREN));
        EXPECT_EQ(relief->staerke, 1.75f);
        EXPECT_EQ(figur, 0.3f);
        EXPECT_FALSE(modell);
        EXPECT_TRUE(g && g->haupt.size() == 2);
        EXPECT_EQ(std::vector<std::string>(auslassen.begin(), auslassen.end()),
                  (std::vector<std::string>{"SamA", "Sam_Naked"}));
        return Ergebnis<einbau::Neubau>({kit::sam_paket(3), {"Kopfbau"}});
    };
    // The goggle plans are made from the shipped Sam package: one plan for SamA and one for SamB.
    b.brille_plan = [&](std::span<const std::uint8_t> sam) {
        EXPECT_EQ(kit::Bytes(sam.begin(), sam.end()), alt(kit::SAMPAKET));
        std::vector<samkopf::Brilleplan> plaene(2);
        plaene[0].export_name = "SamA";
        plaene[1].export_name = "SamB";
        return Ergebnis<std::vector<samkopf::Brilleplan>>(plaene);
    };
    // Sheet names arrive without the "brille/" folder or ".png", each with its 4-pixel width. The
    // SamTex input is the outfit builder's output.
    b.sam_tex_da_brille = [&](std::span<const std::uint8_t> sam_tex, const dagent::Blaetter& blaetter,
                              std::span<const samkopf::Brilleplan> plaene, std::span<const bild::UvDreieck> uv) {
        EXPECT_EQ(kit::Bytes(sam_tex.begin(), sam_tex.end()), kit::kleines_paket("SamTex Anzug"));
        std::string namen;
        for (const auto& [name, bild] : blaetter) namen += name + "/" + std::to_string(bild.breite) + " ";
        EXPECT_EQ(namen, "gogo_d/4 gogo_n/4 gogo_s/4 ");
        // The outfit's meshes keep their goggles.
        EXPECT_TRUE(plaene.size() == 1 && plaene[0].export_name == "SamB");
        const std::vector<bild::UvDreieck> erwartet{{{{0, 0}, {1, 0.5f}, {0.5f, 1}}}, {{{0.5f, 1}, {1, 0.5f}, {0, 0}}}};
        EXPECT_EQ(std::vector<bild::UvDreieck>(uv.begin(), uv.end()), erwartet);
        return Ergebnis<einbau::Neubau>({kit::kleines_paket("SamTex Brille"), {"Brillenblaetter"}});
    };

    const auto bericht = einbau::einbauen_kategorien(lage, a, b);
    ASSERT_TRUE(bericht) << bericht.error();
    const auto tex_alt = std::to_string(kit::kleines_paket("Texturen").size());
    // Order of the report: weapons build, Double Agent sheets, textures and their backup, outfit,
    // head, the two Sam backups, goggle sheets, the weapons package backup, then rebuild, check,
    // swap and the two readbacks.
    bericht_passt(*bericht, {
                                "Spiel: " + datei::pfadtext(lage.spielordner),
                                "Waffenbau",
                                "Double Agent: 1 Blaetter aus dem Buendel",
                                "Texturbau",
                                "Texturpaket gesichert: Ingredients_Tex.utx.original (" + tex_alt + " B)",
                                "Anzugbau",
                                "Kopfbau",
                                "Sam-Paket gesichert: ESam.ukx.original (" + std::to_string(kit::sam_paket().size()) +
                                    " B)",
                                "Sam-Texturpaket gesichert: ESam_TEX.utx.original (" +
                                    std::to_string(kit::kleines_paket("SamTex").size()) + " B)",
                                "Brillenblaetter",
                                "Originalpaket gesichert: Ingredients_Obj.usx.original (" +
                                    std::to_string(kit::kleines_paket("Waffen").size()) + " B)",
                                "Container neu gebaut: *",
                                "Nachgeprueft: alle 20.252 Eintraege ausgerichtet, alle anderen bytegleich",
                                "Getauscht.",
                                "Kontrolle aus dem Container: Paket " +
                                    std::to_string(kit::kleines_paket("Waffen neu").size()) + " B, 1 Objekte",
                                "Kontrolle aus dem Container: SamA hat 11 Rendervertices",
                            });
    // Only the one Double Agent sheet reaches the texture builder.
    EXPECT_EQ(blattnamen, std::vector<std::string>{"FN2000_SAM_Frame_D"});
    EXPECT_EQ(spiel.eintrag(kit::WAFFENPAKET), kit::kleines_paket("Waffen neu"));
    EXPECT_EQ(spiel.eintrag(kit::WAFFENTEXTUREN), kit::kleines_paket("Texturen neu"));
    EXPECT_EQ(spiel.eintrag(kit::SAMPAKET), kit::sam_paket(3));
    EXPECT_EQ(spiel.eintrag(kit::SAMTEXTUREN), kit::kleines_paket("SamTex Brille"));
    // Every backup holds the shipped bytes.
    EXPECT_EQ(kit::lies_datei(lage.original_sam_tex()), kit::kleines_paket("SamTex"));
    // The Sam backup holds the shipped package even though two builds changed it before the swap.
    EXPECT_EQ(kit::lies_datei(lage.original_sam()), kit::sam_paket());

    ASSERT_TRUE(wiederherstellen(lage));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    keine_spur(lage);
}

// Builders that hand back fixed packages, for tests of the passes around them.
Baustellen attrappen() {
    Baustellen b;
    // The output and report are named by stage ("Waffenbau 5"), so the report shows the order of
    // builds.
    b.baue_paket_wachsend = [](std::span<const std::uint8_t>, Wunsch w, const Baustellen&) {
        return Ergebnis<einbau::Neubau>(
            {kit::kleines_paket("Waffen " + std::to_string(w.modellstufe)), {text::f("Waffenbau {}", w.modellstufe)}});
    };
    // Three 4x4 atlas sheets for the FN57 pistol.
    b.service_atlas = [](const Wunsch&, std::span<const std::uint8_t>, const Baustellen&) {
        dagent::Blaetter atlas;
        for (const char* name : {"FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S"}) atlas.push_back({name, bild::Bild::neu(4, 4)});
        return Ergebnis<dagent::Blaetter>(std::move(atlas));
    };
    // The report line lists the sheet names in the order received, which shows how atlas and
    // bundle sheets are merged.
    b.texturpaket_bauen_voll = [](std::span<const std::uint8_t>, std::uint8_t, const std::optional<fs::path>&,
                                  const dagent::Blaetter& blaetter, const std::optional<einbau::Buendel>&) {
        std::string namen = "Blaetter:";
        for (const auto& [name, bild] : blaetter) namen += " " + name;
        return Ergebnis<einbau::Neubau>({kit::kleines_paket("Texturen neu"), {namen}});
    };
    b.da_google_vorbereiten = [](dagent::Teil) { return Ergebnis<samkopf::DaGoogle>(samkopf::DaGoogle{}); };
    b.taucher_einsetzen = [](std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                             std::span<const std::pair<einbau::Tauchziel, einbau::Tauchanzug>>,
                             std::span<const einbau::Eintrag>, std::uint32_t, const Baustellen&) {
        return Ergebnis<einbau::Anzugbau>(
            einbau::Anzugbau{kit::kleines_paket("Sam Anzug"), kit::kleines_paket("SamTex Anzug"), {"Anzugbau"}});
    };
    b.brille_paket_bauen = [](std::span<const std::uint8_t>, std::uint32_t, std::uint8_t,
                              std::optional<einbau::Reliefquelle>, float, const std::optional<std::string>&,
                              const samkopf::DaGoogle*, std::span<const std::string>, const Baustellen&) {
        return Ergebnis<einbau::Neubau>({kit::sam_paket(3), {"Kopfbau"}});
    };
    return b;
}

// A backup that cannot be written ends the install before the swap, with the
// backup's name in front of the system's text: the container stays as
// shipped, with no marker and no new container.
TEST(Einbau, UnschreibbareSicherungEndetVorDemTausch) {
    struct Fall {
        std::string fehler;
        // Accessor of the backup path that each case must leave absent.
        fs::path (Lage::*sicherung)() const;
        std::function<void(Auswahl&)> waehlen;
    };
    const std::vector<Fall> faelle{
        {"Sicherung", &Lage::original_paket, [](Auswahl& a) { a.gewehr_stufe = 2; }},
        {"Textursicherung", &Lage::original_tex, [](Auswahl& a) { a.wunsch.textur_modus = 1; }},
        {"Sam-Sicherung", &Lage::original_sam, [](Auswahl& a) { a.wunsch.sam_umbau = true; }},
        {"Sam-Textursicherung", &Lage::original_sam_tex,
         [](Auswahl& a) {
             a.wunsch.taucher = {{einbau::Tauchziel::A, einbau::Tauchanzug::Dunkel}};
             a.wunsch.da_buendel = einbau::Buendel({});
         }},
        {"HUD-Sicherung", &Lage::original_hud, [](Auswahl& a) { a.wunsch.hud_buendel = kit::hud_gruppe(); }},
        {"Missionsbilder-Sicherung", &Lage::original_maps,
         [](Auswahl& a) { a.wunsch.missionsbilder = kit::bilder_gruppe(); }},
        {"Ladebilder-Sicherung", &Lage::original_genload,
         [](Auswahl& a) { a.wunsch.ladebilder = kit::bilder_gruppe(); }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        kit::Spiel spiel(kit::einbau_container());
        const Lage lage = spiel.lage();
        const auto ausgeliefert = spiel.container();
        // A folder, not empty, where the backup's temporary file goes.
        fs::path zwischen = (lage.*f.sicherung)();
        zwischen += ".schreiben";
        fs::create_directories(zwischen / "belegt");
        // Each case selects one category, so exactly one kind of backup is attempted.
        Auswahl a;
        f.waehlen(a);
        const auto bericht = einbau::einbauen_kategorien(lage, a, attrappen());
        ASSERT_FALSE(bericht);
        // The error starts with the backup's label and ": ", followed by non-empty text from the
        // system.
        EXPECT_TRUE(bericht.error().starts_with(f.fehler + ": ") && bericht.error().size() > f.fehler.size() + 2)
            << bericht.error();
        EXPECT_EQ(spiel.container(), ausgeliefert);
        EXPECT_FALSE(fs::exists((lage.*f.sicherung)()));
        EXPECT_FALSE(fs::exists(lage.marke()));
        EXPECT_FALSE(fs::exists(lage.neubau()));
    }
}

// Sam's steps that need his texture package or the goggle sheets stop with
// their text, after the builders before them ran, and swap nothing.
TEST(Einbau, SamsFehlendeQuellenEndenVorDemTausch) {
    dagent::Teil google;
    google.vertices.resize(3);
    google.indizes = {0, 1, 2};
    google.sections = {{1, "gogo"}};
    auto ohne_sam_tex = kit::einbau_container();
    // A container with the Sam texture package removed, for the cases that need it.
    std::erase_if(ohne_sam_tex.teile, [](const kit::UmdTeil& t) { return t.name == kit::SAMTEXTUREN; });
    struct Fall {
        std::string fehler;
        kit::UmdBau container;
        std::function<void(Auswahl&)> waehlen;
    };
    const std::vector<Fall> faelle{
        {"ESam_TEX.utx fehlt im Container", ohne_sam_tex,
         [](Auswahl& a) {
             a.wunsch.taucher = {{einbau::Tauchziel::A, einbau::Tauchanzug::Dunkel}};
             a.wunsch.da_buendel = einbau::Buendel({});
         }},
        {"ESam_TEX.utx fehlt im Container", ohne_sam_tex,
         [&](Auswahl& a) {
             a.wunsch.da_brille = true;
             a.wunsch.da_buendel = einbau::Buendel({kit::teil_eintrag("google_SC4", google)});
         }},
        {"Die DA-Brillenblaetter brauchen Buendel oder CommonTex", kit::einbau_container(),
         [&](Auswahl& a) {
             a.wunsch.da_brille = true;
             // Double Agent data comes as a package with the goggle mesh but without bundle
             // sheets, so the goggle sheets have no source.
             a.wunsch.da_daten = std::make_shared<const kit::Bytes>(kit::da_paket({{"google_SC4", google}}));
         }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        kit::Spiel spiel(f.container);
        const auto ausgeliefert = spiel.container();
        Auswahl a;
        f.waehlen(a);
        // With the fake builders, earlier passes succeed, and the missing source ends the install
        // with its text.
        EXPECT_EQ(einbau::einbauen_kategorien(spiel.lage(), a, attrappen()).error(), f.fehler);
        EXPECT_EQ(spiel.container(), ausgeliefert);
        EXPECT_FALSE(fs::exists(spiel.lage().marke()));
        EXPECT_FALSE(fs::exists(spiel.lage().neubau()));
    }
}

// Pistol at stage 4 and rifle at stage 5: two growing builds, the rifle's
// first, and the new-design atlas sheets handed on before the Double Agent
// sheets.
TEST(Einbau, PistoleStufe4UndGewehrStufe5) {
    kit::Spiel spiel(kit::einbau_container());
    const Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();
    const auto png = kit::png_flaeche(8, 8, GRAU);
    Auswahl a{.wunsch = {}, .messer = false, .gewehr_stufe = 5, .pistole_stufe = 4};
    // A single Double Agent sheet from the bundle. The report shows it after the three atlas
    // sheets in the texture builder's list.
    a.wunsch.da_buendel = einbau::Buendel({{"blatt/FN2000_SAM_Frame_D.png", png}});
    const auto bericht = einbau::einbauen_kategorien(lage, a, attrappen());
    ASSERT_TRUE(bericht) << bericht.error();
    bericht_passt(*bericht, {
                                "Spiel: " + datei::pfadtext(lage.spielordner),
                                "Waffenbau 5",
                                "Waffenbau 4",
                                "Neuentwurfs-Atlas gebaut: FN57_SAM_D/N/S je 4x4",
                                "Double Agent: 1 Blaetter aus dem Buendel",
                                "Blaetter: FN57_SAM_D FN57_SAM_N FN57_SAM_S FN2000_SAM_Frame_D",
                                "Texturpaket gesichert: *",
                                "Originalpaket gesichert: *",
                                "Container neu gebaut: *",
                                "Nachgeprueft: *",
                                "Getauscht.",
                                "Kontrolle aus dem Container: Paket *",
                            });
    // The stage-4 build ran second, and its output is what ends up in the container.
    EXPECT_EQ(spiel.eintrag(kit::WAFFENPAKET), kit::kleines_paket("Waffen 4"));
    EXPECT_EQ(spiel.eintrag(kit::WAFFENTEXTUREN), kit::kleines_paket("Texturen neu"));
    ASSERT_TRUE(wiederherstellen(lage));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    keine_spur(lage);
}

}  // namespace

}  // namespace passes_test
