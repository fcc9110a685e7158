/*
 * Builds the full install container and the asset folder that matches it. ganzes_spiel_container
 * starts from volles_spiel_container and, by entry name, replaces the four package entries: the
 * weapons from alle_waffen, a 16² sheet for each name of waffenblaetter, Sam's package with SamA
 * and SamB, and Sam's textures. assetordner collects the files group by group through one Maler,
 * whose counter advances with every picture. Colours therefore follow the order of the bild calls,
 * and reordering those calls changes which colour each file gets.
 */
#include "kit/ganzes_spiel.hpp"

#include <string>

#include "basis/text.hpp"
#include "einbau/hud.hpp"
#include "einbau/maps.hpp"
#include "formate/textur.hpp"
#include "kit/anzug.hpp"
#include "kit/dagent.hpp"
#include "kit/fiveseven.hpp"
#include "kit/hud.hpp"
#include "kit/kopf.hpp"
#include "kit/sam.hpp"
#include "kit/paket.hpp"
#include "kit/spiel.hpp"
#include "kit/taucher.hpp"
#include "kit/volles_spiel.hpp"
#include "kit/waffenpaket.hpp"
#include "kit/waffentexturen.hpp"

namespace kit {

namespace {

constexpr bild::Pixel NORMALE{128, 128, 255, 255};

// The weapon sheets the texture pass rebuilds: colour, normal and specular
// of each part (the reflex sight has no specular).
std::vector<std::string> waffenblaetter() {
    // Each letter of the second string becomes one name suffix, so "DNS" yields _D, _N and _S, and
    // the reflex sight gets only two; the ten parts give 29 names in this order.
    const std::pair<std::string_view, std::string_view> teile[] = {
        {"FN57_SAM", "DNS"},          {"FN2000_SAM_Frame", "DNS"},    {"FN2000_SAM_Grip", "DNS"},
        {"FN2000_SAM_Scope_MK2", "DNS"}, {"FN2000_SAM_Reflex", "DN"}, {"FN2000_SAM_Launcher", "DNS"},
        {"FN2000_SAM_Sniper", "DNS"}, {"FN2000_SAM_FCS", "DNS"},      {"FN2000_SAM_Shotgun", "DNS"},
        {"Knife_SAM", "DNS"},
    };
    std::vector<std::string> namen;
    for (const auto& [teil, kanaele] : teile) {
        for (const char k : kanaele) namen.push_back(text::f("{}_{}", teil, k));
    }
    return namen;
}

// Each picture its own colour, so a mixed-up entry shows; normal maps point
// straight out.
class Maler {
public:
    Bytes png(std::string_view name, std::uint32_t breite, std::uint32_t hoehe) {
        ++nummer_;
        // A name with any of these three endings gets the flat normal colour, whatever its number;
        // the counter still advances for it.
        const bool normal = name.ends_with("_N.png") || name.ends_with("_n.png") || name.ends_with("_normal.png");
        // The other colours come from the counter, with the casts keeping the low byte: picture 3
        // gives (111, 33, 252, 255), and picture 7 gives red 259, which wraps to 3.
        const bild::Pixel farbe = normal ? NORMALE
                                         : bild::Pixel{static_cast<std::uint8_t>(nummer_ * 37),
                                                       static_cast<std::uint8_t>(nummer_ * 11),
                                                       static_cast<std::uint8_t>(255 - nummer_), 255};
        return png_flaeche_gepackt(breite, hoehe, farbe);
    }

private:
    std::uint32_t nummer_ = 0;
};

}  // namespace

UmdBau ganzes_spiel_container() {
    UmdBau bau = volles_spiel_container();
    std::vector<Blatt> blaetter;
    for (const auto& name : waffenblaetter()) {
        // Sheets ending in _N point straight out and every other sheet is flat grey, all 16×16.
        blaetter.push_back(blatt(name, name.ends_with("_N") ? NORMALE : bild::Pixel{60, 60, 60, 255}, 16, 16));
    }
    // SamA: the head whose goggles the Double Agent goggles replace, also
    // the outfit transplant's mouth model; SamB: the suit of
    // kit/taucher.hpp, the one suit that takes an outfit here.
    auto sam = PaketBauer::layout_b();
    // Registered before anything else, so "None" takes name index 0.
    sam.name("None");
    // The head is built against this package's own name table, so its references resolve inside
    // `sam`.
    sam.objekt("SkeletalMesh", "SamA", kopf(sam, KopfArt::da_brille).baue(sam.namen()).daten);
    anziehen(sam, "SamB", hals_ct(), {SAMB_MATERIALIEN.begin(), SAMB_MATERIALIEN.end()});
    SamTexBauer sam_tex;
    // The goggle housing's material gets RGBA8 textures at 64 and each suit material DXT1 at 8.
    sam_tex.material_mit_texturen("BrillePlastic", textur::Format::RGBA8, 64);
    for (const auto m : SAMB_MATERIALIEN) sam_tex.material_mit_texturen(m, textur::Format::DXT1, 8);
    // Only these four entries are replaced; the HUD icons and pictures of volles_spiel_container
    // stay as they are.
    for (auto& teil : bau.teile) {
        if (teil.name == WAFFENPAKET) teil.daten = alle_waffen();
        if (teil.name == WAFFENTEXTUREN) teil.daten = waffentexturen(blaetter);
        if (teil.name == SAMPAKET) teil.daten = sam.bauen();
        if (teil.name == SAMTEXTUREN) teil.daten = sam_tex.bauen();
    }
    return bau;
}

std::vector<einbau::Eintrag> assetordner() {
    std::vector<einbau::Eintrag> ordner;
    Maler maler;
    // Appends in call order and shares the one Maler, so every picture of the folder draws from
    // the same counter.
    const auto bild = [&](std::string name, std::uint32_t breite, std::uint32_t hoehe) {
        auto png = maler.png(name, breite, hoehe);
        ordner.push_back({std::move(name), std::move(png)});
    };

    // The weapon sheets.
    for (const auto& name : waffenblaetter()) {
        // The launcher, sniper, FCS, shotgun and knife sheets are left out here, so only the
        // Five-seveN, frame, grip, scope and reflex sheets land at the top level, at 32².
        if (!name.starts_with("Knife") && !name.starts_with("FN2000_SAM_Launcher") &&
            !name.starts_with("FN2000_SAM_Sniper") && !name.starts_with("FN2000_SAM_FCS") &&
            !name.starts_with("FN2000_SAM_Shotgun")) {
            bild(name + ".png", 32, 32);
        }
    }

    // The Five-seveN's models and texture sets.
    const auto fiveseven = fiveseven_gruppe();
    for (const auto& e : fiveseven.eintraege()) ordner.push_back(e);
    // fiveseven_gruppe writes no bullets AO picture, so the folder adds one at 256², painted in
    // the Maler's next colour.
    bild("bullets_AO.png", 256, 256);

    // The Double Agent parts, sheets with the rifle's finishes, goggle
    // sheets, outfit skins and sheets.
    for (auto [name, teil] : da_teile()) {
        // The structured binding copies each pair, so this swaps the plain square for the full
        // rifle frame only in what is stored here, not in da_teile's result.
        if (name == "FN2000_SAM_Frame") teil = da_gewehrrahmen();
        ordner.push_back(teil_eintrag(name, teil));
    }
    ordner.push_back(teil_eintrag("google_SC4", google_sc4()));
    for (const auto& name : waffenblaetter()) {
        // Grip and shotgun get no Double Agent sheet; the frame's and the launcher's colour sheets
        // also get the three finish variants.
        if (name.starts_with("FN2000_SAM_Grip") || name.starts_with("FN2000_SAM_Shotgun")) continue;
        bild(text::f("blatt/{}.png", name), 32, 32);
        if (name == "FN2000_SAM_Frame_D" || name == "FN2000_SAM_Launcher_D") {
            for (const char* anstrich : {"camo", "arctic", "white"}) {
                bild(text::f("blatt/{}.{}.png", name, anstrich), 32, 32);
            }
        }
    }
    for (const char k : {'d', 'n', 's'}) bild(text::f("brille/gogo_{}.png", k), 16, 16);
    // One skin, built once with the mouth closed, is stored under all four outfit names.
    const auto haut = daht(hals_haut(false));
    for (const char* name : {"SamCuzumel", "SamDiving_B", "SamShanghai", "SamSwat"}) {
        ordner.push_back({text::f("haut/{}", name), haut});
    }
    for (const char* name : {"SamCuzumel_d", "SamCuzumel_n", "SamCuzumel_s", "SamDiving_A_d", "SamDiving_A_s",
                             "SamDiving_B_d", "SamDiving_B_s", "SamShanghai_d", "SamShanghai_n", "SamShanghai_s",
                             "SamSwat_d", "SamSwat_n", "SamSwat_s", "gemeinsam_n"}) {
        bild(text::f("hautblatt/{}.png", name), 32, 32);
    }

    // The pictures and the HUD at the sizes the checks after the swap want.
    for (const auto& b : maps::ERSETZT) bild(text::f("maps/{}.png", b.name), b.breite, b.hoehe);
    for (const auto& i : hud::VERBESSERT) {
        bild(text::f("hud/{}.png", i.name), i.breite, i.hoehe);
        // Each icon gets its plain picture and a second one whose suffix, ".weich" or ".modern",
        // follows the icon's flag.
        bild(text::f("hud/{}{}.png", i.name, i.weich ? ".weich" : ".modern"), i.breite, i.hoehe);
    }
    return ordner;
}

}  // namespace kit
