// The HUD step: the icon table, choosing the pictures, rebuilding the icons in
// the shipped format, and reading and patching the MAGMA layouts.
#include "einbau/hud.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "formate/dds.hpp"
#include "kit/bytes.hpp"
#include "kit/hud.hpp"

namespace hud_test {

namespace {

using einbau::Eintrag;

// Opaque pure colours. Every test picture is a single-colour fill, so the first pixel shows which
// picture went in.
constexpr bild::Pixel ROT{255, 0, 0, 255};
constexpr bild::Pixel GRUEN{0, 255, 0, 255};
constexpr bild::Pixel BLAU{0, 0, 255, 255};
constexpr bild::Pixel WEISS{255, 255, 255, 255};

// hud_dds builds an icon's container entry name; layout builds a layout's container path.
std::string hud_dds(std::string_view ikone) { return "Data\\Magma\\DataPC\\Textures\\HUD\\" + std::string(ikone) + ".dds"; }
std::string layout(std::string_view name) { return "Data\\Magma\\DataPC\\" + std::string(name); }

// The first pixel of a rebuilt entry, and its size and format.
struct Gelesen {
    std::uint32_t breite, hoehe;
    std::size_t stufen;
    std::string format;
    bild::Pixel pixel;
};

// Decodes with dds::lese and reads the top-left pixel of level 0 after converting to RGBA.
Gelesen lies_dds(const kit::Bytes& bytes) {
    const auto t = dds::lese(bytes).value();
    return {t.usize, t.vsize, t.mips.size(), t.format.name(), textur::nach_rgba(t, 0).value().hole(0, 0)};
}

// Writes a container file into a temporary folder and opens it, keeping the file's bytes so that
// unveraendert can show ersatz never wrote to it. tmp is declared before c, so it exists when c's
// initialiser uses its path.
struct Spiel {
    kit::TempOrdner tmp;
    umd::UmdContainer c;
    kit::Bytes datei;

    explicit Spiel(std::vector<kit::UmdTeil> teile)
        : c(kit::container_ablegen(tmp / "dynamic-pc.umd", {.teile = std::move(teile)})),
          datei(kit::lies_datei(c.pfad)) {}

    bool unveraendert() const { return kit::lies_datei(c.pfad) == datei; }
};

TEST(Tabelle, IkonenUndLayouts) {
    EXPECT_EQ(hud::VERBESSERT.front().eintrag(), "Data\\Magma\\DataPC\\Textures\\HUD\\QI_share_icon.dds");
    std::set<std::string_view> namen;
    for (const auto& i : hud::VERBESSERT) namen.insert(i.name);
    // 66 distinct icon names in the table.
    EXPECT_EQ(namen.size(), 66u);
    // The first 45 rows have a modern variant, the last 21 a soft one, all of
    // them weapon and gadget icons of 512 by 256.
    const auto erste_weiche = std::ranges::find_if(hud::VERBESSERT, &hud::Ikone::weich);
    // The soft rows form the tail starting at index 45, and every row from there is soft and 512
    // by 256.
    EXPECT_EQ(erste_weiche - hud::VERBESSERT.begin(), 45);
    EXPECT_EQ(erste_weiche->name, "icon_flare");
    for (auto it = erste_weiche; it != hud::VERBESSERT.end(); ++it) {
        EXPECT_TRUE(it->weich && it->breite == 512 && it->hoehe == 256) << it->name;
    }
    // Spot checks on the layout list at its first entry, index 10, and last entry.
    EXPECT_EQ(hud::LAYOUTS.front(), "Data\\Magma\\DataPC\\briefing_PC.mgb");
    EXPECT_EQ(hud::LAYOUTS[10], "Data\\Magma\\DataPC\\Save_Load_PC.mgb");
    EXPECT_EQ(hud::LAYOUTS.back(), "Data\\Magma\\DataPC\\system_PC.mgb");
}

// ---------------------------------------------------------------------------
// Layouts

TEST(LayoutLesen, BlaetterMitNamenUndMassen) {
    const std::vector<kit::MagmaBlatt> blaetter{{"alarm.dds", 128, 128}, {"", 1, 2}, {"Textures\\HUD\\LW_mire.dds", 512, 256}};
    // The table offset varies (18, 40, 300), so layout_lesen must follow the stored offset. Each
    // entry's size offset is computed by kit::magma_mass_offset for that offset.
    for (std::uint32_t tabelle : {18u, 40u, 300u}) {
        const auto eintraege = hud::layout_lesen(kit::magma(blaetter, tabelle)).value();
        ASSERT_EQ(eintraege.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const hud::Layouteintrag erwartet{blaetter[i].name, kit::magma_mass_offset(blaetter, i, tabelle),
                                              blaetter[i].breite, blaetter[i].hoehe};
            EXPECT_EQ(eintraege[i], erwartet) << tabelle << " " << i;
        }
    }
    // A layout without sheets reads as an empty list.
    EXPECT_TRUE(hud::layout_lesen(kit::magma({})).value().empty());
    auto kaputt = kit::magma({{"a\xFF" "b", 1, 1}});
    EXPECT_EQ(hud::layout_lesen(kaputt).value().at(0).name, "a\xEF\xBF\xBD" "b");
}

TEST(LayoutLesen, KaputteDateien) {
    const auto gut = kit::magma({{"alarm.dds", 128, 128}});  // table at 40, record at 66, 8 trailing bytes
    const auto gekuerzt = [&](std::size_t n) { return kit::Bytes(gut.begin(), gut.begin() + n); };
    const auto mit_u32 = [&](std::size_t pos, std::uint32_t wert) {
        auto b = gut;
        for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<std::uint8_t>(wert >> (8 * i));
        return b;
    };
    struct Fall {
        const char* was;
        kit::Bytes bytes;
        std::string fehler;
    };
    // Cases: the table offset word at byte 14 is set past the end or to the maximum; the sheet
    // count at byte 62 is set to 4097, which gets its own rejection, or to 2 where one exists; the
    // name length at byte 70 is set to the maximum; or the file is cut just before the last height
    // byte.
    const Fall faelle[] = {
        {"31 Bytes", gekuerzt(31), "kein MAGMA-Layout"},
        {"falsche Kennung", [&] { auto b = gut; b[4] = 'B'; return b; }(), "kein MAGMA-Layout"},
        {"Tabelle hinter dem Ende", mit_u32(14, static_cast<std::uint32_t>(gut.size()) - 25), "Layout abgeschnitten"},
        {"Tabelle bei 2^32 - 1", mit_u32(14, 0xFFFFFFFF), "Layout abgeschnitten"},
        {"4097 Blaetter", mit_u32(62, 4097), "4097 Blaetter -- das ist kein Layout"},
        {"zweites Blatt fehlt", mit_u32(62, 2), "Layout abgeschnitten"},
        {"Namenslaenge fehlt", gekuerzt(73), "Layout abgeschnitten"},
        {"Name zu lang", mit_u32(70, 0xFFFFFFFF), "Layout abgeschnitten"},
        {"Hoehe fehlt", gekuerzt(66 + 16 + 9 - 1), "Layout abgeschnitten"},
    };
    for (const auto& fall : faelle) EXPECT_EQ(hud::layout_lesen(fall.bytes).error(), fall.fehler) << fall.was;
    // The alarm.dds record ends at 66 + 16 + 9 = 91, the 9 being the name's length. Cut there it
    // still reads, so the 8 trailing bytes are not needed, while 90 bytes fail.
    EXPECT_EQ(hud::layout_lesen(gekuerzt(66 + 16 + 9)).value().size(), 1u);
}

// A sheet matches when it equals the entry's end, case-insensitively, either as the whole name or
// starting right after a path separator.
TEST(BlattPasst, GanzerNameOderAbPfadtrenner) {
    const std::string alarm = hud_dds("alarm");
    struct Fall {
        std::string eintrag;
        std::string_view blatt;
        bool passt;
    };
    const Fall faelle[] = {
        {alarm, "alarm.dds", true},
        {alarm, "ALARM.DDS", true},
        {alarm, "Textures\\HUD\\alarm.dds", true},
        {alarm, alarm, true},
        {"x/y/alarm.dds", "alarm.dds", true},
        {"alarm.dds", "alarm.dds", true},
        {alarm, "arm.dds", false},  // inside another word
        {alarm, "", false},
        {alarm, "alarm", false},
        {hud_dds("reticule_mire"), "mire.dds", false},
        {"alarm.dds", "\\alarm.dds", false},
    };
    // Examples: "arm.dds" falls inside "alarm.dds" and fails; "\\alarm.dds" is longer than the
    // entry "alarm.dds" and fails; a forward slash also counts as a separator.
    for (const auto& f : faelle) EXPECT_EQ(hud::blatt_passt(f.eintrag, f.blatt), f.passt) << f.eintrag << " / " << f.blatt;
}

TEST(LayoutRichten, SchreibtNurDieMasseGeaenderterBlaetter) {
    const std::vector<kit::MagmaBlatt> alt{
        {"alarm.dds", 128, 128}, {"mire.dds", 64, 64}, {"", 8, 8}, {"Textures\\HUD\\reticule_mire.dds", 64, 64},
        {"LW_point.dds", 128, 128}, {"fremd.dds", 16, 16}};
    // Only two sizes differ. "mire.dds" does not match reticule_mire, LW_point already has
    // 128x128, and fremd.dds and the empty-named sheet have no size entry.
    const std::vector<hud::Blattmass> masse{{hud_dds("alarm"), 512, 512},
                                            {hud_dds("reticule_mire"), 256, 256},
                                            {hud_dds("LW_point"), 128, 128},
                                            {"Data\\Andere\\alarm.dds", 32, 32}};  // later: never wins
    auto bytes = kit::magma(alt);
    const auto zeilen = hud::layout_richten(bytes, masse).value();
    EXPECT_EQ(zeilen, (einbau::Bericht{"    Layout: alarm.dds 128x128 -> 512x512",
                                       "    Layout: Textures\\HUD\\reticule_mire.dds 64x64 -> 256x256"}));
    auto neu = alt;
    neu[0].breite = neu[0].hoehe = 512;
    neu[3].breite = neu[3].hoehe = 256;
    EXPECT_EQ(bytes, kit::magma(neu));

    // Run again: everything already has its size.
    EXPECT_TRUE(hud::layout_richten(bytes, masse).value().empty());
    EXPECT_EQ(bytes, kit::magma(neu));
}

TEST(LayoutRichten, FehlerLassenDieBytesStehen) {
    auto bytes = kit::magma({{"alarm.dds", 128, 128}, {"LW_mire.dds", 512, 256}});
    const auto vorher = bytes;
    const std::vector<hud::Blattmass> zu_gross{{hud_dds("alarm"), 256, 256}, {hud_dds("LW_mire"), 65536, 256}};
    // The second sheet's width does not fit the table field. The first sheet's change is not
    // written either, so the bytes stay whole or unchanged.
    EXPECT_EQ(hud::layout_richten(bytes, zu_gross).error(), "LW_mire.dds: 65536x256 passt nicht in die Tabelle");
    EXPECT_EQ(bytes, vorher);

    kit::Bytes kein_layout(40, 0);
    // Forty zero bytes are rejected as not a layout before anything is touched.
    EXPECT_EQ(hud::layout_richten(kein_layout, zu_gross).error(), "kein MAGMA-Layout");
    EXPECT_EQ(kein_layout, kit::Bytes(40, 0));
}

// ---------------------------------------------------------------------------
// The HUD step

TEST(Ersatz, BautIkonenUndLayoutsInDerFormDesOriginals) {
    // The shipped alarm has three levels: 8192 + 2048 + 512 block bytes plus the 128-byte header
    // give the 10880 B in the report. The rebuilt icon has one level.
    const auto alarm_alt = kit::dds(128, 128, "DXT1", 3);
    const auto qi_alt = kit::dds(64, 64, "DXT5");
    const auto flare_alt = kit::dds(256, 128, "");
    const std::vector<kit::MagmaBlatt> hud_blaetter{{"alarm.dds", 128, 128},
                                                    {"Textures\\HUD\\QI_share_icon.dds", 64, 64},
                                                    {"font.dds", 32, 32},
                                                    {"icon_flare.dds", 256, 128}};
    const std::vector<kit::MagmaBlatt> main_blaetter{{"radar_dead.dds", 64, 64}, {"arm.dds", 128, 128}, {"", 1, 1}};
    const std::vector<kit::MagmaBlatt> opsat_blaetter{{"ALARM.DDS", 128, 128}};
    // These names differ in case from the table. The results keep the container's spelling.
    const std::string qi_name = "DATA\\Magma\\DataPC\\Textures\\hud\\QI_share_icon.DDS";
    const std::string opsat_name = "data\\magma\\datapc\\OPSAT_pc.mgb";
    // The container also holds an unrelated entry and a radar_dead icon with no picture in the
    // bundle. main_PC's sheets never change, so it does not appear among the results.
    Spiel spiel({{"System\\Vorne.bin", {1, 2, 3}},
                 {opsat_name, kit::magma(opsat_blaetter)},
                 {hud_dds("alarm"), alarm_alt},
                 {qi_name, qi_alt},
                 {hud_dds("icon_flare"), flare_alt},
                 {hud_dds("radar_dead"), kit::dds(64, 64)},
                 {layout("hud_PC.mgb"), kit::magma(hud_blaetter)},
                 {layout("main_PC.mgb"), kit::magma(main_blaetter)}});
    const std::vector<Eintrag> buendel{{"hud/icon_flare.png", kit::png_flaeche(512, 256, BLAU)},
                                       {"hud/alarm.png", kit::png_flaeche(512, 512, ROT)},
                                       {"hud/QI_share_icon.png", kit::png_flaeche(128, 128, GRUEN)}};

    // Both switches are off, so the plain pictures are used.
    const auto e = hud::ersatz(spiel.c, buendel, false, false).value();

    // Table order, the container's spelling, then the changed layouts in
    // layout order.
    std::vector<std::string> namen;
    for (const auto& r : e.ersetzungen) namen.push_back(r.name);
    EXPECT_EQ(namen, (std::vector<std::string>{qi_name, hud_dds("alarm"), hud_dds("icon_flare"), layout("hud_PC.mgb"),
                                               opsat_name}));
    const std::vector<Eintrag> sicherungen{{qi_name, qi_alt},
                                           {hud_dds("alarm"), alarm_alt},
                                           {hud_dds("icon_flare"), flare_alt},
                                           {layout("hud_PC.mgb"), kit::magma(hud_blaetter)},
                                           {opsat_name, kit::magma(opsat_blaetter)}};
    EXPECT_EQ(e.sicherungen, sicherungen);
    // Sizes follow block size plus the 128-byte header. QI at 64x64 in DXT5 is 256 blocks of 16 B,
    // 4096 + 128 = 4224; at 128x128 it is 16384 + 128 = 16512. icon_flare at 512x256 RGBA8 is
    // 524288 + 128 = 524416.
    EXPECT_EQ(e.bericht, (einbau::Bericht{
                             "  QI_share_icon: 64x64 DXT5 -> 128x128 DXT5, 1 Stufen, 4224 -> 16512 B",
                             "  alarm: 128x128 DXT1 -> 512x512 DXT1, 1 Stufen, 10880 -> 131200 B",
                             "  icon_flare: 256x128 RGBA8 -> 512x256 RGBA8, 1 Stufen, 131200 -> 524416 B",
                             "    Layout: alarm.dds 128x128 -> 512x512",
                             "    Layout: Textures\\HUD\\QI_share_icon.dds 64x64 -> 128x128",
                             "    Layout: icon_flare.dds 256x128 -> 512x256",
                             "    Layout: ALARM.DDS 128x128 -> 512x512",
                         }));

    const auto qi = lies_dds(e.ersetzungen[0].bytes);
    EXPECT_EQ(std::tuple(qi.breite, qi.hoehe, qi.stufen, qi.format, qi.pixel), std::tuple(128u, 128u, 1u, "DXT5", GRUEN));
    const auto alarm = lies_dds(e.ersetzungen[1].bytes);
    EXPECT_EQ(std::tuple(alarm.breite, alarm.hoehe, alarm.stufen, alarm.format, alarm.pixel),
              std::tuple(512u, 512u, 1u, "DXT1", ROT));
    const auto flare = lies_dds(e.ersetzungen[2].bytes);
    EXPECT_EQ(std::tuple(flare.breite, flare.hoehe, flare.stufen, flare.format, flare.pixel),
              std::tuple(512u, 256u, 1u, "RGBA8", BLAU));
    // The shipped header is the model: its reserved words stay.
    EXPECT_TRUE(std::equal(alarm_alt.begin() + 32, alarm_alt.begin() + 76, e.ersetzungen[1].bytes.begin() + 32));

    auto hud_neu = hud_blaetter;
    hud_neu[0] = {"alarm.dds", 512, 512};
    hud_neu[1] = {"Textures\\HUD\\QI_share_icon.dds", 128, 128};
    hud_neu[3] = {"icon_flare.dds", 512, 256};
    EXPECT_EQ(e.ersetzungen[3].bytes, kit::magma(hud_neu));
    EXPECT_EQ(e.ersetzungen[4].bytes, kit::magma({{"ALARM.DDS", 512, 512}}));
    // ersatz only returns new bytes and backups; the container file itself is untouched.
    EXPECT_TRUE(spiel.unveraendert());
}

// The modern switch picks ".modern" pictures and the soft switch picks ".weich" ones, only for
// icons whose table row has that variant. A missing soft picture falls back to the plain one with
// a report line. A variant with no plain picture and no matching switch replaces nothing.
TEST(Ersatz, WaehltDasBildNachDenSchaltern) {
    // Two icons: hud_stealthbar_scroll (64x128) has a modern variant,
    // icon_fn7 (512x256) a soft one. The colour tells which picture went in.
    Spiel spiel({{hud_dds("hud_stealthbar_scroll"), kit::dds(32, 64)}, {hud_dds("icon_fn7"), kit::dds(16, 8)}});
    const auto leiste = [](std::string_view art, bild::Pixel f) {
        return Eintrag{"hud/hud_stealthbar_scroll" + std::string(art) + ".png", kit::png_flaeche(64, 128, f)};
    };
    const auto fn7 = [](std::string_view art, bild::Pixel f) {
        return Eintrag{"hud/icon_fn7" + std::string(art) + ".png", kit::png_flaeche(512, 256, f)};
    };
    struct Fall {
        const char* was;
        bool weich, modern;
        std::vector<Eintrag> buendel;
        std::optional<bild::Pixel> leiste, fn7;
        einbau::Bericht fehlt;
    };
    const std::string fn7_fehlt = "  icon_fn7: hud/icon_fn7.weich.png fehlt, nehme hud/icon_fn7.png";
    const Fall faelle[] = {
        {"schlicht", false, false, {leiste("", ROT), leiste(".modern", GRUEN), fn7("", ROT), fn7(".weich", GRUEN)},
         ROT, ROT, {}},
        {"modern", false, true, {leiste("", ROT), leiste(".modern", GRUEN), fn7("", ROT), fn7(".weich", GRUEN)},
         GRUEN, ROT, {}},
        {"modern und weich", true, true, {leiste("", ROT), leiste(".modern", GRUEN), fn7("", ROT), fn7(".weich", GRUEN)},
         GRUEN, GRUEN, {}},
        {"nur die Varianten", true, true, {leiste(".modern", GRUEN), fn7(".weich", BLAU)}, GRUEN, BLAU, {}},
        {"weiches Bild fehlt", true, false, {leiste("", ROT), fn7("", WEISS)}, ROT, WEISS, {fn7_fehlt}},
        // A soft picture of an icon without soft variant passes the name
        // check and is never chosen.
        {"weich ohne weich-Zeile", true, false, {leiste(".weich", BLAU), leiste("", ROT)}, ROT, std::nullopt, {}},
        {"modernes Bild ohne Schalter", false, false, {leiste(".modern", GRUEN)}, std::nullopt, std::nullopt, {}},
    };
    for (const auto& fall : faelle) {
        const auto e = hud::ersatz(spiel.c, fall.buendel, fall.weich, fall.modern).value();
        std::optional<bild::Pixel> farbe_leiste, farbe_fn7;
        for (const auto& r : e.ersetzungen) {
            (r.name.find("fn7") != std::string::npos ? farbe_fn7 : farbe_leiste) = lies_dds(r.bytes).pixel;
        }
        EXPECT_EQ(farbe_leiste, fall.leiste) << fall.was;
        EXPECT_EQ(farbe_fn7, fall.fn7) << fall.was;
        einbau::Bericht fehlt;
        // Only the report lines mentioning "fehlt" are compared.
        std::ranges::copy_if(e.bericht, std::back_inserter(fehlt), [](const std::string& z) { return z.find("fehlt") != std::string::npos; });
        EXPECT_EQ(fehlt, fall.fehlt) << fall.was;
    }
}

TEST(Ersatz, OhneErsetzteIkoneBleibenDieLayoutsStehen) {
    Spiel spiel({{hud_dds("alarm"), kit::dds(64, 64)}, {layout("hud_PC.mgb"), kit::magma({{"alarm.dds", 64, 64}})}});
    // With an empty bundle no icon changes, so no layout is rewritten either, even with both
    // switches on.
    const auto e = hud::ersatz(spiel.c, {}, true, true).value();
    EXPECT_TRUE(e.ersetzungen.empty() && e.sicherungen.empty() && e.bericht.empty());
}

TEST(Ersatz, FehlerBeendenDenSchrittOhneErgebnis) {
    const std::string leiste = hud_dds("hud_stealthbar_scroll");
    const auto gutes_bild = kit::png_flaeche(64, 128, ROT);
    const Eintrag gut{"hud/hud_stealthbar_scroll.png", gutes_bild};
    const std::vector<kit::UmdTeil> gut_container{{leiste, kit::dds(32, 64)},
                                                  {layout("hud_PC.mgb"), kit::magma({{"hud_stealthbar_scroll.dds", 32, 64}})}};
    struct Fall {
        const char* was;
        std::vector<kit::UmdTeil> container;
        std::vector<Eintrag> buendel;
        std::string fehler;
    };
    const auto mit = [&](std::size_t i, kit::Bytes daten) {
        auto c = gut_container;
        c[i].daten = std::move(daten);
        return c;
    };
    // Bundle names must have the form hud/<name>.png. "hud/.png" passes that check with an empty
    // name and fails the table lookup, so its message starts with a space. ".weich.modern" is not
    // a known ending order, so the name left is "alarm.weich".
    const Fall faelle[] = {
        {"keine PNG-Endung", gut_container, {gut, {"hud/alarm.jpg", {}}},
         "hud/alarm.jpg: so heisst kein HUD-Blatt (hud/<name>.png)"},
        {"kein hud/", gut_container, {{"alarm.png", {}}}, "alarm.png: so heisst kein HUD-Blatt (hud/<name>.png)"},
        {"zu kurz", gut_container, {{"hud.png", {}}}, "hud.png: so heisst kein HUD-Blatt (hud/<name>.png)"},
        {"leerer Name", gut_container, {{"hud/.png", {}}},
         " liegt im Buendel, steht aber nicht in hud::VERBESSERT -- es wuerde nie eingebaut"},
        {"unbekannte Ikone", gut_container, {gut, {"hud/alarm2.png", {}}},
         "alarm2 liegt im Buendel, steht aber nicht in hud::VERBESSERT -- es wuerde nie eingebaut"},
        {"Endungen in falscher Folge", gut_container, {{"hud/alarm.weich.modern.png", {}}},
         "alarm.weich liegt im Buendel, steht aber nicht in hud::VERBESSERT -- es wuerde nie eingebaut"},
        {"Eintrag fehlt", {gut_container[1]}, {gut},
         "Data\\Magma\\DataPC\\Textures\\HUD\\hud_stealthbar_scroll.dds steht nicht im Container"},
        {"kein DDS", mit(0, kit::Bytes(200, 7)), {gut}, "hud_stealthbar_scroll: keine DDS-Datei"},
        {"falsche Groesse", gut_container, {{gut.name, kit::png_flaeche(128, 128, ROT)}},
         "hud_stealthbar_scroll: Rekonstruktion ist 128x128, erwartet 64x128"},
        {"kaputtes Layout", mit(1, kit::Bytes(40, 0)), {gut}, "Data\\Magma\\DataPC\\hud_PC.mgb: kein MAGMA-Layout"},
        {"abgeschnittenes Layout", mit(1, kit::Bytes(gut_container[1].daten.begin(), gut_container[1].daten.end() - 9)),
         {gut}, "Data\\Magma\\DataPC\\hud_PC.mgb: Layout abgeschnitten"},
    };
    for (const auto& fall : faelle) {
        Spiel spiel(fall.container);
        EXPECT_EQ(hud::ersatz(spiel.c, fall.buendel, false, false).error(), fall.fehler) << fall.was;
        // Every failure leaves the container file as it was.
        EXPECT_TRUE(spiel.unveraendert()) << fall.was;
    }

    Spiel spiel(gut_container);
    // The PNG is cut to 40 bytes. Only the icon-name prefix of the error is fixed; the rest comes
    // from the image decoder.
    const auto png_fehler = hud::ersatz(spiel.c, {{{gut.name, kit::Bytes(gutes_bild.begin(), gutes_bild.begin() + 40)}}}, false, false);
    EXPECT_TRUE(png_fehler.error().starts_with("hud_stealthbar_scroll: ")) << png_fehler.error();
}

TEST(Ersatz, LesefehlerDesContainersInDebugForm) {
    // The directory promises more bytes than the file holds.
    kit::TempOrdner tmp;
    const auto pfad = tmp / "dynamic-pc.umd";
    auto c = kit::container_ablegen(pfad, {.teile = {{hud_dds("hud_stealthbar_scroll"), kit::dds(32, 64)}}});
    // The directory now claims a million more bytes than the file holds, so reading the entry
    // fails with an Io error in debug form after the icon name.
    c.eintraege[0].groesse += 1'000'000;
    const auto e = hud::ersatz(c, {{{"hud/hud_stealthbar_scroll.png", kit::png_flaeche(64, 128, ROT)}}}, false, false);
    EXPECT_TRUE(e.error().starts_with("hud_stealthbar_scroll: Io(")) << e.error();
}

}  // namespace

}  // namespace hud_test
