// What the window offers: the selection rows with their options, the rifle
// sub-options, the tabs, the outfits, the gallery and the keys of the preview
// pictures carried by the bundle. Constant data only, so the build-time card
// generator can include this header as well.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fenster {

// One option of a row: the label shown, the key of its preview picture and the help text that
// hilfetext returns for it.
struct Katalogwahl {
    std::string_view label;
    std::string_view bild;  // key of the preview table
    std::string_view hilfe;
};

// Option o of a row with base id b has the target id b + o.
struct Katalogzeile {
    std::string_view titel;
    std::span<const Katalogwahl> wahlen;
    // In ZEILEN the bases are 100 through 700, so hilfetext recovers the row as id / 100 - 1 and
    // the option as id % 100. The rifle sub-rows use 1000, 1010, 1020 and 1050.
    std::uint32_t basis;
};

// The rifle sub-option rows have the same shape.
using Gewehrzeile = Katalogzeile;

// A tab; START and CONTACT list no rows.
struct Reiter {
    std::string_view titel;
    std::span<const std::uint32_t> zeilen;  // catalogue row indices
};

// One gallery picture: its preview key and its caption.
struct Galeriebild {
    std::string_view bild;
    std::string_view titel;
};

namespace katalog_daten {

// The array position is the option number, so PISTOLE[1] has target id 101. Every ZEILEN row puts
// ORIGINAL at option 0.
inline constexpr Katalogwahl PISTOLE[] = {
    {"ORIGINAL", "pistole_original", "The pistol as the game shipped it. Nothing is touched."},
    {"FN FIVE-SEVEN", "pistole_fiveseven",
     "A far more detailed pistol, with a laser module and a small red lamp on the side. Sharper textures come with it."},
    {"DOUBLE AGENT", "pistole_da",
     "The pistol from Splinter Cell: Double Agent, with its own textures. Its red lamp sits at the back - that is how "
     "Double Agent built it."},
};
inline constexpr Katalogwahl GEWEHR[] = {
    {"ORIGINAL", "gewehr_original", "The rifle as the game shipped it. Nothing is touched."},
    {"DOUBLE AGENT", "gewehr_da",
     "The rifle from Splinter Cell: Double Agent, with all of its attachments and its own textures."},
};
inline constexpr Katalogwahl MESSER[] = {
    {"ORIGINAL", "messer_original", "The knife as the game shipped it."},
    {"DOUBLE AGENT", "messer_da", "The knife from Double Agent, with its own texture."},
};
inline constexpr Katalogwahl SAM[] = {
    {"ORIGINAL", "sam_orig_A_v", "Sam as the game shipped him. Nothing is touched."},
    {"MODERNIZED", "sam_mod_A_v",
     "Sam rebuilt with much rounder shapes and finer detail - head, goggles and body, on every suit."},
    {"MODERNIZED + DA GOGGLES", "sam_da_A_v",
     "The goggles from Double Agent, strap and buckles included. This is the rebuilt Sam plus those goggles - they are "
     "fitted to him, so it is never a separate choice."},
};
inline constexpr Katalogwahl HUD[] = {
    {"ORIGINAL", "hud_original",
     "The interface as the game shipped it: every icon a handful of pixels, drawn for 2005."},
    {"IMPROVED", "hud_weich",
     "Every icon rebuilt from its shape instead of enlarged, up to sixteen times the pixels. Weapons and gear keep the "
     "look of the original: a single line stays translucent, only crossings run up to white."},
    {"MODERNIZED", "hud_modern",
     "The same shapes, drawn as instrument displays: a thinner bright core in a soft glow, ends eased instead of cut "
     "square, and the fine marks that were too small to read at eight pixels. Sam's gear should look like gear."},
};
inline constexpr Katalogwahl KARTEN[] = {
    {"ORIGINAL", "maps_original", "The mission pictures as the game shipped them. Nothing is touched."},
    {"IMPROVED", "maps_verbessert",
     "The pictures beside each mission in the selection and save menus, shot again and four times as sharp. Most "
     "missions have a new picture; the rest keep theirs."},
};
inline constexpr Katalogwahl LADEBILDER[] = {
    {"ORIGINAL", "genload_original",
     "The screen you see while a mission loads, as the game shipped it - including the AMD Athlon advert baked into "
     "it."},
    {"IMPROVED", "genload_verbessert",
     "The same screen at double resolution: the frame lines redrawn crisp instead of blurred, the picture behind them "
     "smoothed - and the AMD advert taken out."},
};

// VISIER and MAGAZIN option numbers together pick the rifle picture through GEWEHR_DA_BILDER at 2
// * visier + magazin.
inline constexpr Katalogwahl VISIER[] = {
    {"REFLEX SIGHT", "sicht_reflex", "Keeps the reflex sight in that slot."},
    {"SCOPE MK2", "sicht_mk2",
     "Puts the scope where the reflex sight would be. Which attachment you actually carry is still your choice in the "
     "mission - this only changes how that one looks."},
};
inline constexpr Katalogwahl MAGAZIN[] = {
    {"STANDARD", "mag_lang", "The long magazine."},
    {"SHORT", "mag_kurz", "The short magazine."},
};
inline constexpr Katalogwahl DAEMPFER[] = {
    {"NONE", "daempfer_ohne", "The bare muzzle, exactly as Double Agent ships it."},
    {"SUPPRESSOR", "daempfer_mit",
     "A suppressor on the muzzle, built to the measurements of the one Chaos Theory carries on its own SC-20K. Nothing "
     "else about the rifle changes."},
};
// Four options with ids 1050-1053, inside the range that ist_wahl_id accepts.
inline constexpr Katalogwahl ANSTRICH[] = {
    {"STANDARD", "blatt_standard", "The dark factory finish, as Double Agent ships it."},
    {"CAMO", "blatt_camo",
     "Double Agent's woodland camo paint. Same rifle, different coat - sights and attachments keep their look."},
    {"ARCTIC", "blatt_arctic",
     "Double Agent's snow camo paint. Same rifle, different coat - sights and attachments keep their look."},
    {"WHITE", "blatt_white",
     "Double Agent's plain bright finish. Same rifle, different coat - sights and attachments keep their look."},
};

// Indices into ZEILEN for the tabs: rows 0-2 for weapons, row 3 for Sam, rows 4-6 for textures.
inline constexpr std::uint32_t WAFFEN_ZEILEN[] = {0, 1, 2};
inline constexpr std::uint32_t SAM_ZEILEN[] = {3};
inline constexpr std::uint32_t TEXTUR_ZEILEN[] = {4, 5, 6};

}  // namespace katalog_daten

// Row order pistol, rifle, knife, Sam, HUD, map images, loading screens.
inline constexpr Katalogzeile ZEILEN[] = {
    {"PISTOL", katalog_daten::PISTOLE, 100},     {"RIFLE", katalog_daten::GEWEHR, 200},
    {"KNIFE", katalog_daten::MESSER, 300},       {"SAM", katalog_daten::SAM, 400},
    {"HUD", katalog_daten::HUD, 500},            {"MAP IMAGES", katalog_daten::KARTEN, 600},
    {"LOADING SCREENS", katalog_daten::LADEBILDER, 700},
};
// Must match the RIFLE position in ZEILEN.
inline constexpr std::size_t ZEILE_GEWEHR = 1;
// Must match the SAM position in ZEILEN.
inline constexpr std::size_t ZEILE_SAM = 3;

// They set `visier`, `magazin`, `daempfer` and `anstrich`, in this order, and
// apply only while the rifle row is DOUBLE AGENT.
inline constexpr Gewehrzeile GEWEHRZEILEN[] = {
    {"SIGHT SLOT", katalog_daten::VISIER, 1000},
    {"MAGAZINE", katalog_daten::MAGAZIN, 1010},
    {"SILENCER", katalog_daten::DAEMPFER, 1020},
    {"RIFLE SKIN", katalog_daten::ANSTRICH, 1050},
};

// The order of this array is the tab order. START and CONTACT carry empty row spans.
inline constexpr Reiter REITER[] = {
    {"START", {}},
    {"WEAPONS & GEAR", katalog_daten::WAFFEN_ZEILEN},
    {"SAM", katalog_daten::SAM_ZEILEN},
    {"TEXTURES", katalog_daten::TEXTUR_ZEILEN},
    {"CONTACT", {}},
};

// Outfit value v (1..5) is ANZUEGE[v - 1]; suits are A..D (0..3).
inline constexpr std::string_view ANZUEGE[] = {"light", "dark", "swat", "shanghai", "cozumel"};
// Index s of anzug_id: A is 0 through D is 3.
inline constexpr std::string_view ANZUGBUCHSTABEN[] = {"A", "B", "C", "D"};
// Outfits use the 20 ids 1030-1049, between the silencer ids 1020-1021 and the skin base 1050.
inline constexpr std::uint32_t ANZUG_ID = 1030;
// For example, cozumel (v = 5) on suit C (s = 2) gives 1030 + 16 + 2 = 1048. v must be 1..5 and s
// 0..3 to stay in range.
constexpr std::uint32_t anzug_id(std::uint32_t v, std::uint32_t s) { return ANZUG_ID + 4 * (v - 1) + s; }

// Target ids besides the options (which are 100 * (row + 1) + option).
enum Ziel : std::uint32_t {
    // Every id here lies in 800-950, outside the option ranges, so ist_wahl_id rejects all of
    // them.
    VORSCHAU_ZURUECK = 800,
    VORSCHAU_VOR = 801,
    GALERIE_KNOPF = 810,
    GALERIE_ZU = 811,
    GALERIE_VOR = 812,
    GALERIE_ZURUECK = 813,
    ORIGINALE_KNOPF = 830,
    PLAN_WEITER = 850,
    PLAN_ABBRUCH = 851,
    // hilfetext has its own texts for this id, WIEDERHERSTELLEN, LINK_SPENDE, GALERIE_KNOPF and
    // ORIGINALE_KNOPF. Any other id here falls back on the preview item's text.
    EINBAUEN = 900,
    WIEDERHERSTELLEN = 901,
    LINK_SPENDE = 902,
    LINK_WEBSEITE = 903,
    LINK_MAIL = 905,
    REITER_ID = 950,
};

// Hovering an id of these ranges is remembered for the preview panel.
constexpr bool ist_wahl_id(std::uint32_t id) { return (id >= 100 && id <= 799) || (id >= 1000 && id <= 1054); }

// 13 subjects in four views each.
#define KV_GALERIE(stamm, kopf)                                                                 \
    Galeriebild{stamm "_ov", kopf " \u2014 upper body, front"},                                 \
        Galeriebild{stamm "_oh", kopf " \u2014 upper body, back"},                              \
        Galeriebild{stamm "_gv", kopf " \u2014 full model, front"},                             \
        Galeriebild { stamm "_gh", kopf " \u2014 full model, back" }
// 13 subjects times four views gives 52 pictures: four original suits, four modernized suits, then
// the five outfits. Each key is the stem plus _ov, _oh, _gv or _gh.
inline constexpr Galeriebild GALERIE[] = {
    KV_GALERIE("gal_orig_A", "ORIGINAL SAM A"),    KV_GALERIE("gal_orig_B", "ORIGINAL SAM B"),
    KV_GALERIE("gal_orig_C", "ORIGINAL SAM C"),    KV_GALERIE("gal_orig_D", "ORIGINAL SAM D"),
    KV_GALERIE("gal_mod_A", "MODERNIZED SAM A"),   KV_GALERIE("gal_mod_B", "MODERNIZED SAM B"),
    KV_GALERIE("gal_mod_C", "MODERNIZED SAM C"),   KV_GALERIE("gal_mod_D", "MODERNIZED SAM D"),
    KV_GALERIE("gal_suit_light", "DA LIGHT SUIT"), KV_GALERIE("gal_suit_dark", "DA DARK SUIT"),
    KV_GALERIE("gal_suit_swat", "DA SWAT"),        KV_GALERIE("gal_suit_shanghai", "DA SHANGHAI"),
    KV_GALERIE("gal_suit_cozumel", "DA COZUMEL"),
};
#undef KV_GALERIE

// Sam seen front and back in every suit, per SAM option (ORIGINAL,
// MODERNIZED, MODERNIZED + DA GOGGLES).
#define KV_SAM(art)                                                                                                 \
    std::array<std::string_view, 8> {                                                                               \
        "sam_" art "_A_v", "sam_" art "_A_h", "sam_" art "_B_v", "sam_" art "_B_h", "sam_" art "_C_v",             \
            "sam_" art "_C_h", "sam_" art "_D_v", "sam_" art "_D_h"                                                 \
    }
// Indexed by SAM option, then by 2 * suit + (0 front, 1 back); for example, [1][5] is
// "sam_mod_C_h".
inline constexpr std::array<std::string_view, 8> SAM_ANSICHTEN[] = {KV_SAM("orig"), KV_SAM("mod"), KV_SAM("da")};
#undef KV_SAM

// Front and back of each outfit, outfit value v at index v - 1.
inline constexpr std::array<std::string_view, 2> ANZUG_BILDER[] = {
    {"sam_taucher_v", "sam_taucher_h"}, {"sam_taucher_dark_v", "sam_taucher_dark_h"},
    {"sam_swat_v", "sam_swat_h"},       {"sam_shanghai_v", "sam_shanghai_h"},
    {"sam_cozumel_v", "sam_cozumel_h"},
};

// Captions of the Sam views, the same for every SAM option.
inline constexpr std::array<std::string_view, 8> SAM_TITEL = {
    "SamA -- front", "SamA -- back", "SamB -- front", "SamB -- back",
    "SamC -- front", "SamC -- back", "SamD -- front", "SamD -- back"};
// Parallel to ANZUG_BILDER: index v - 1, then front or back.
inline constexpr std::array<std::string_view, 2> ANZUG_TITEL[] = {
    {"light \u2014 front", "light \u2014 back"},       {"dark \u2014 front", "dark \u2014 back"},
    {"swat \u2014 front", "swat \u2014 back"},         {"shanghai \u2014 front", "shanghai \u2014 back"},
    {"cozumel \u2014 front", "cozumel \u2014 back"},
};

// The converted rifle by sight slot and magazine, index 2 * visier + magazin.
inline constexpr std::array<std::string_view, 4> GEWEHR_DA_BILDER = {
    "gewehr_da_reflex_lang", "gewehr_da_reflex_kurz", "gewehr_da_mk2_lang", "gewehr_da_mk2_kurz"};
// Same index as GEWEHR_DA_BILDER.
inline constexpr std::array<std::string_view, 4> GEWEHR_DA_TITEL = {
    "reflex sight, long magazine", "reflex sight, short magazine", "scope MK2, long magazine",
    "scope MK2, short magazine"};

// The preview table of the bundle, in its fixed order.
inline constexpr std::size_t VORSCHAU_ANZAHL = 116;
// Fills the table at compile time: 13 keys from anfang, 24 Sam views, 10 outfit views, 52 gallery
// pictures, 4 rifle pictures and 13 from ende, which adds up to 116.
inline constexpr auto VORSCHAU_SCHLUESSEL = [] {
    constexpr std::string_view anfang[] = {"pistole_original", "pistole_fiveseven", "pistole_da",
                                           "gewehr_original",  "gewehr_verbessert", "gewehr_hoch",
                                           "gewehr_da",        "messer_original",   "messer_da",
                                           "sicht_reflex",     "sicht_mk2",         "mag_lang",
                                           "mag_kurz"};
    constexpr std::string_view ende[] = {"blatt_standard", "blatt_camo",        "blatt_arctic",
                                         "blatt_white",    "hud_original",      "hud_weich",
                                         "maps_original",  "maps_verbessert",   "genload_original",
                                         "genload_verbessert", "hud_modern",    "daempfer_ohne",
                                         "daempfer_mit"};
    std::array<std::string_view, VORSCHAU_ANZAHL> a{};
    std::size_t i = 0;
    for (auto k : anfang) a[i++] = k;
    for (const auto& art : SAM_ANSICHTEN)
        for (auto k : art) a[i++] = k;
    for (const auto& anzug : ANZUG_BILDER)
        for (auto k : anzug) a[i++] = k;
    for (const auto& g : GALERIE) a[i++] = g.bild;
    for (auto k : GEWEHR_DA_BILDER) a[i++] = k;
    for (auto k : ende) a[i++] = k;
    // If the count differs from VORSCHAU_ANZAHL, the lambda throws inside a constant initializer
    // and compilation stops.
    return i == VORSCHAU_ANZAHL ? a : throw "preview table size";
}();

}  // namespace fenster
