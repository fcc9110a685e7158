// The picture step: the picture table, one folder at a time, size and aspect
// checks, and the shipped format kept.
#include "einbau/maps.hpp"

#include <gtest/gtest.h>

#include <set>

#include "formate/dds.hpp"
#include "kit/bytes.hpp"
#include "kit/hud.hpp"

namespace maps_test {

namespace {

using einbau::Eintrag;

// Opaque fill colours for the drawings. BLAU is read back later from a converted picture.
constexpr bild::Pixel ROT{255, 0, 0, 255};
constexpr bild::Pixel BLAU{0, 0, 255, 255};

// Folder lists for ersatz: a run replaces only table entries whose folder is in its list.
const std::string_view MAPS[] = {"Maps"};
const std::string_view LADEN[] = {"GenLoadings"};

// Container entry name in backslash form. For example ("Maps", "map_bank") gives
// Data\Magma\DataPC\Textures\Maps\map_bank.dds, the same text that ERSETZT's eintrag() yields.
std::string bild_dds(std::string_view ordner, std::string_view name) {
    return "Data\\Magma\\DataPC\\Textures\\" + std::string(ordner) + "\\" + std::string(name) + ".dds";
}

// A bundle entry "maps/<name>.png" holding a PNG of b×h pixels in one colour. Loading and mission
// pictures alike live under maps/ in the bundle.
Eintrag bild(std::string_view name, std::uint32_t b, std::uint32_t h, bild::Pixel farbe) {
    return {"maps/" + std::string(name) + ".png", kit::png_flaeche(b, h, farbe)};
}

// Named right, but no picture: the step fails if it ever decodes one.
Eintrag attrappe(std::string_view name) { return {"maps/" + std::string(name) + ".png", {1, 2, 3}}; }

// tmp is declared before c, so the temporary folder exists before c is built from the container
// file written into it.
struct Spiel {
    kit::TempOrdner tmp;
    umd::UmdContainer c;
    explicit Spiel(std::vector<kit::UmdTeil> teile) : c(kit::container_ablegen(tmp / "dynamic-pc.umd", {.teile = std::move(teile)})) {}
};

// ERSETZT holds 69 distinct names: rows 0 to 35 are GenLoadings and the rest are Maps. The samples
// pin names and sizes at each group's edges, for example row 35 as the last loading picture and
// row 36 as the first map.
TEST(Tabelle, LadebilderDannMissionsbilder) {
    const auto& t = maps::ERSETZT;
    std::set<std::string_view> namen;
    for (const auto& z : t) namen.insert(z.name);
    EXPECT_EQ(namen.size(), 69u);
    struct Zeile {
        std::size_t i;
        std::string_view name, ordner;
        std::uint32_t b, h;
    };
    const Zeile stichproben[] = {
        {0, "00_training_COOP_loading_1", "GenLoadings", 1024, 1024}, {1, "00_training_COOP_loading_2", "GenLoadings", 256, 1024},
        {12, "03_bank_loading_1", "GenLoadings", 1024, 1024},          {35, "11_KokuboSosho_loading_2", "GenLoadings", 256, 1024},
        {36, "load_map_bank", "Maps", 512, 512},                       {46, "load_map_seoul2", "Maps", 512, 512},
        {47, "loadings_map_bank", "Maps", 512, 512},                   {58, "map_bank", "Maps", 512, 256},
        {68, "map_seoul2", "Maps", 512, 256},
    };
    for (const auto& s : stichproben) {
        EXPECT_EQ(std::tuple(t[s.i].name, t[s.i].ordner, t[s.i].breite, t[s.i].hoehe), std::tuple(s.name, s.ordner, s.b, s.h))
            << s.i;
    }
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].ordner, i < 36 ? "GenLoadings" : "Maps") << i;
    EXPECT_EQ(t[58].eintrag(), "Data\\Magma\\DataPC\\Textures\\Maps\\map_bank.dds");
}

// Each run handles only its own folder. Bundle pictures for other folders are skipped without
// being decoded, which the attrappe entries would make fail.
TEST(Ersatz, JederLaufNimmtNurSeinenOrdner) {
    const auto load_alt = kit::dds(64, 64, "DXT1", 2);
    const auto seoul_alt = kit::dds(128, 64, "DXT5");
    const auto coop_alt = kit::dds(128, 512, "");
    // The shipped entry name is in capitals, yet it is matched to map_seoul2. Its backup and
    // replacement keep the container's own spelling.
    const std::string seoul_name = "DATA\\MAGMA\\DATAPC\\TEXTURES\\MAPS\\MAP_SEOUL2.DDS";
    Spiel spiel({{bild_dds("Maps", "load_map_bank"), load_alt},
                 {seoul_name, seoul_alt},
                 {bild_dds("GenLoadings", "00_training_COOP_loading_2"), coop_alt},
                 {bild_dds("Maps", "map_bank"), kit::dds(64, 32)}});  // no picture: stays
    const std::vector<Eintrag> buendel{bild("map_seoul2", 512, 256, BLAU), bild("load_map_bank", 512, 512, ROT),
                                       bild("00_training_COOP_loading_2", 256, 1024, ROT),
                                       attrappe("01_Panama_loading_1")};

    const auto karten = maps::ersatz(spiel.c, buendel, MAPS).value();
    // Backups and replacements come out in table order (load_map_bank before map_seoul2), not in
    // bundle order. Each backup holds the shipped bytes.
    EXPECT_EQ(karten.sicherungen,
              (std::vector<Eintrag>{{bild_dds("Maps", "load_map_bank"), load_alt}, {seoul_name, seoul_alt}}));
    ASSERT_EQ(karten.ersetzungen.size(), 2u);
    EXPECT_EQ(karten.ersetzungen[1].name, seoul_name);
    EXPECT_EQ(karten.bericht, (einbau::Bericht{"  load_map_bank: 64x64 DXT1 -> 512x512 DXT1, 2688 -> 131200 B",
                                               "  map_seoul2: 128x64 DXT5 -> 512x256 DXT5, 8320 -> 131200 B"}));
    const auto seoul = dds::lese(karten.ersetzungen[1].bytes).value();
    // The replacement keeps the shipped format DXT5 at the drawing's 512x256, with one mip level.
    EXPECT_EQ(std::tuple(seoul.usize, seoul.vsize, seoul.mips.size(), seoul.format), std::tuple(512u, 256u, 1u, textur::Format(textur::Format::DXT5)));
    // A pixel read back from the converted picture still has the drawing's colour.
    EXPECT_EQ(textur::nach_rgba(seoul, 0).value().hole(7, 3), BLAU);

    const std::vector<Eintrag> mit_attrappen{bild("00_training_COOP_loading_2", 256, 1024, ROT), attrappe("load_map_bank"),
                                             attrappe("map_seoul2")};
    // The Maps names are now attrappe entries, and the GenLoadings run must pass them by
    // untouched.
    const auto laden = maps::ersatz(spiel.c, mit_attrappen, LADEN).value();
    EXPECT_EQ(laden.sicherungen, (std::vector<Eintrag>{{bild_dds("GenLoadings", "00_training_COOP_loading_2"), coop_alt}}));
    // A shipped 128x512 picture takes the 256x1024 drawing: same ratio.
    EXPECT_EQ(laden.bericht,
              (einbau::Bericht{"  00_training_COOP_loading_2: 128x512 RGBA8 -> 256x1024 RGBA8, 262272 -> 1048704 B"}));

    // The span covers only the first three bundle entries, which leaves the attrappe out. With
    // both folders listed, all three pictures are replaced.
    const auto beide = maps::ersatz(spiel.c, {buendel.data(), 3}, std::vector<std::string_view>{"GenLoadings", "Maps"}).value();
    EXPECT_EQ(beide.ersetzungen.size(), 3u);
    // An empty folder list is not an error. It yields an empty result.
    const auto keiner = maps::ersatz(spiel.c, buendel, {}).value();
    EXPECT_TRUE(keiner.ersetzungen.empty() && keiner.sicherungen.empty() && keiner.bericht.empty());
}

// Every case gets a fresh container and must end ersatz with exactly its message. Name checks come
// first, then the table, then the container entry, then the DDS, size and ratio.
TEST(Ersatz, FehlerBeendenDenSchritt) {
    struct Fall {
        const char* was;
        std::vector<kit::UmdTeil> container;
        std::vector<Eintrag> buendel;
        std::string fehler;
    };
    const kit::UmdTeil bank{bild_dds("Maps", "map_bank"), kit::dds(128, 64)};
    const Fall faelle[] = {
        {"keine PNG-Endung", {bank}, {{"maps/map_bank.jpg", {}}}, "maps/map_bank.jpg: so heisst kein Missionsbild (maps/<name>.png)"},
        {"kein maps/", {bank}, {{"map/map_bank.png", {}}}, "map/map_bank.png: so heisst kein Missionsbild (maps/<name>.png)"},
        {"zu kurz", {bank}, {{"maps.png", {}}}, "maps.png: so heisst kein Missionsbild (maps/<name>.png)"},
        {"leerer Name", {bank}, {{"maps/.png", {}}},
         " liegt im Buendel, steht aber nicht in maps::ERSETZT -- es wuerde nie eingebaut"},
        {"unbekanntes Bild", {bank}, {attrappe("map_paris")},
         "map_paris liegt im Buendel, steht aber nicht in maps::ERSETZT -- es wuerde nie eingebaut"},
        {"Eintrag fehlt", {}, {bild("map_bank", 512, 256, ROT)},
         "Data\\Magma\\DataPC\\Textures\\Maps\\map_bank.dds steht nicht im Container"},
        {"Eintrag in anderem Ordner", {{bild_dds("GenLoadings", "map_bank"), kit::dds(128, 64)}},
         {bild("map_bank", 512, 256, ROT)}, "Data\\Magma\\DataPC\\Textures\\Maps\\map_bank.dds steht nicht im Container"},
        {"kein DDS", {{bank.name, kit::Bytes(127, 0)}}, {bild("map_bank", 512, 256, ROT)}, "map_bank: keine DDS-Datei"},
        {"falsche Groesse", {bank}, {bild("map_bank", 256, 128, ROT)}, "map_bank: Bild ist 256x128, erwartet 512x256"},
        {"anderes Verhaeltnis", {{bank.name, kit::dds(256, 256)}}, {bild("map_bank", 512, 256, ROT)},
         "map_bank: 512x256 hat ein anderes Verhaeltnis als das Original 256x256"},
    };
    for (const auto& fall : faelle) {
        // A new Spiel for each case, so no replacement from an earlier case carries over.
        Spiel spiel(fall.container);
        EXPECT_EQ(maps::ersatz(spiel.c, fall.buendel, MAPS).error(), fall.fehler) << fall.was;
    }

    // The right ratio does not excuse the wrong size.
    Spiel spiel({{bild_dds("GenLoadings", "01_Panama_loading_2"), kit::dds(128, 512)}});
    EXPECT_EQ(maps::ersatz(spiel.c, {{bild("01_Panama_loading_2", 512, 2048, ROT)}}, LADEN).error(),
              "01_Panama_loading_2: Bild ist 512x2048, erwartet 256x1024");
}

}  // namespace

}  // namespace maps_test
