/*
 * Checks how DA texture sheets become CT sheets: texturen_ersatz picks sheets by weapon filter and
 * finish number, names them after the CT materials, adds neutral normal or specular sheets where a
 * diffuse sheet exists, and lists each decision in a report. Input is a texture package built with
 * kit::texturpaket or kit::PaketBauer, or a lin stream carrying Ingredients_Tex.utx.
 * brille_blaetter reads the three goggle sheets from sc4_Sam.utx and sc4_Sam_PC.utx or from a
 * single package. The error cases pin down the exact texts for missing, outside, undecodable and
 * truncated data.
 */
#include "formate/dagent.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "basis/text.hpp"
#include "formate/textur.hpp"
#include "kit/bilder.hpp"
#include "kit/dagent.hpp"
#include "kit/paket.hpp"
#include "kit/props.hpp"
#include "kit/textur.hpp"

namespace dagent_textur_test {

using bild::Bild;
using bild::Pixel;

namespace {

Bild einfarbig(std::uint8_t r, std::uint32_t breite = 4, std::uint32_t hoehe = 2) {
    // Every pixel is (r, 10, 20, 255), 4 x 2 by default; only the red value tells the sheets
    // apart.
    return kit::bild_aus(breite, hoehe, std::vector<Pixel>(breite * hoehe, Pixel{r, 10, 20, 255}));
}

// Names in the order returned, so the tests also check the order of rows and of D, N, S within a
// row.
std::vector<std::string> namen(const dagent::Blaetter& blaetter) {
    std::vector<std::string> aus;
    for (const auto& b : blaetter) aus.push_back(b.first);
    return aus;
}

// First sheet with that name, or nullptr.
const Bild* blatt(const dagent::Blaetter& blaetter, std::string_view name) {
    for (const auto& b : blaetter) {
        if (b.first == name) return &b.second;
    }
    return nullptr;
}

kit::PaketBauer texturbauer() {
    auto b = kit::PaketBauer::layout_b();
    b.name("None");
    return b;
}

// A texture of one mip of eight bytes: by default of a format the decoder
// does not take; or one whose sides claim more than eight bytes.
void roh_export(kit::PaketBauer& b, std::string_view name, std::uint8_t format = 1, std::uint32_t seite = 2) {
    // USize and VSize go through ganz, which takes a signed value.
    const auto s = static_cast<std::int32_t>(seite);
    const auto tags = kit::Tags(b.namen()).byte("Format", format).ganz("USize", s).ganz("VSize", s).fertig();
    b.exportieren({.klasse = b.klasse("Texture"),
                   .name = std::string(name),
                   .daten = [=](std::uint32_t o) { return kit::textur_objekt(tags, {{kit::Bytes(8, 7), seite, seite}}, o); }});
}

// Only rows with DA sheets appear: the frame and launcher rows come out as D, N, S, while the FN57
// sheet is left out because only the rifle is asked for.
TEST(TexturErsatz, ArktischMitNeutralemBlatt) {
    // Finish 2: the frame's diffuse comes from "FN2000newWhite_D", the
    // launcher's from "FN2000new2Camo_Dw"; the frame lacks its normal sheet.
    const auto paket = kit::texturpaket({
        {"FN2000new_D", einfarbig(1)},
        {"FN2000newWhite_D", einfarbig(2, 8, 4)},
        {"FN2000new_S", einfarbig(3)},
        {"FN2000new2Camo_Dw", einfarbig(4)},
        {"FN2000new2_N", einfarbig(5)},
        {"FN2000new2_S", einfarbig(6)},
        {"FN57_SAM_D", einfarbig(7)},
    });
    const auto ersatz = dagent::texturen_ersatz(paket, {.gewehr = true}, 2);
    ASSERT_TRUE(ersatz.has_value()) << ersatz.error();
    EXPECT_EQ(namen(ersatz->blaetter),
              (std::vector<std::string>{"FN2000_SAM_Frame_D", "FN2000_SAM_Frame_N", "FN2000_SAM_Frame_S",
                                        "FN2000_SAM_Launcher_D", "FN2000_SAM_Launcher_N", "FN2000_SAM_Launcher_S"}));
    EXPECT_EQ(ersatz->bericht, (einbau::Bericht{
                                   "FN2000_SAM_Frame_D <- FN2000newWhite_D (8x4)",
                                   "FN2000_SAM_Frame_N: DA hat kein FN2000new_N, neutrales Blatt",
                                   "FN2000_SAM_Frame_S <- FN2000new_S (4x2)",
                                   "FN2000_SAM_Launcher_D <- FN2000new2Camo_Dw (4x2)",
                                   "FN2000_SAM_Launcher_N <- FN2000new2_N (4x2)",
                                   "FN2000_SAM_Launcher_S <- FN2000new2_S (4x2)",
                               }));
    EXPECT_EQ(*blatt(ersatz->blaetter, "FN2000_SAM_Frame_D"), einfarbig(2, 8, 4));
    // The neutral normal sheet takes the size of its row's diffuse sheet, 8 x 4, not the 4 x 2 of
    // the row's specular sheet.
    EXPECT_EQ(*blatt(ersatz->blaetter, "FN2000_SAM_Frame_N"), dagent::neutrales_blatt('N', 8, 4));
    EXPECT_EQ(*blatt(ersatz->blaetter, "FN2000_SAM_Launcher_N"), einfarbig(5));
}

// Finishes 0 to 3 choose the frame's diffuse suffix "", Camo, White, Light and the launcher's "",
// Camo, Camo_Dw, Light; with both FN2000new2Camo_D and FN2000new2Camo_Dw present, finish 2 still
// takes _Dw.
TEST(TexturErsatz, JederAnstrichNimmtSeineDiffusblaetter) {
    const auto paket = kit::texturpaket({
        {"FN2000new_D", einfarbig(1)},      {"FN2000newCamo_D", einfarbig(2)},
        {"FN2000newWhite_D", einfarbig(3)}, {"FN2000newLight_D", einfarbig(4)},
        {"FN2000new2_D", einfarbig(5)},     {"FN2000new2Camo_D", einfarbig(6)},
        {"FN2000new2Camo_Dw", einfarbig(7)}, {"FN2000new2Light_D", einfarbig(8)},
    });
    struct Fall {
        std::uint8_t anstrich;
        const char* rahmen;
        std::uint8_t rahmen_rot;
        const char* werfer;
        std::uint8_t werfer_rot;
    };
    const Fall faelle[] = {
        {0, "FN2000new_D", 1, "FN2000new2_D", 5},
        {1, "FN2000newCamo_D", 2, "FN2000new2Camo_D", 6},
        {2, "FN2000newWhite_D", 3, "FN2000new2Camo_Dw", 7},
        {3, "FN2000newLight_D", 4, "FN2000new2Light_D", 8},
    };
    // Each finish must pick both diffuse sheets by name in the report and by content in the
    // sheets.
    for (const auto& f : faelle) {
        const auto ersatz = dagent::texturen_ersatz(paket, {.gewehr = true}, f.anstrich);
        ASSERT_TRUE(ersatz.has_value()) << ersatz.error();
        const auto& b = ersatz->bericht;
        EXPECT_NE(std::ranges::find(b, text::f("FN2000_SAM_Frame_D <- {} (4x2)", f.rahmen)), b.end()) << int(f.anstrich);
        EXPECT_NE(std::ranges::find(b, text::f("FN2000_SAM_Launcher_D <- {} (4x2)", f.werfer)), b.end()) << int(f.anstrich);
        EXPECT_EQ(*blatt(ersatz->blaetter, "FN2000_SAM_Frame_D"), einfarbig(f.rahmen_rot)) << int(f.anstrich);
        EXPECT_EQ(*blatt(ersatz->blaetter, "FN2000_SAM_Launcher_D"), einfarbig(f.werfer_rot)) << int(f.anstrich);
    }
}

TEST(TexturErsatz, WaffenFilterUndSchreibung) {
    const auto paket = kit::texturpaket({
        {"fn57_sam_d", einfarbig(1)},  // found whatever the case
        {"FN57_SAM_N", einfarbig(2)},
        {"FN2000new_D", einfarbig(3)},
        {"KnifeNew_SC4_D", einfarbig(4)},
    });
    // With only the pistol asked for, the FN2000 and knife sheets are ignored; the missing
    // specular sheet becomes a neutral 4 x 2 sheet from the diffuse size.
    const auto pistole = dagent::texturen_ersatz(paket, {.pistole = true}, 0);
    ASSERT_TRUE(pistole.has_value()) << pistole.error();
    EXPECT_EQ(namen(pistole->blaetter), (std::vector<std::string>{"FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S"}));
    EXPECT_EQ(pistole->bericht[0], "FN57_SAM_D <- FN57_SAM_D (4x2)");  // the name looked for
    EXPECT_EQ(*blatt(pistole->blaetter, "FN57_SAM_S"), dagent::neutrales_blatt('S', 4, 2));

    // The knife row is found under finish 3 as well.
    const auto messer = dagent::texturen_ersatz(paket, {.messer = true}, 3);
    ASSERT_TRUE(messer.has_value()) << messer.error();
    EXPECT_EQ(namen(messer->blaetter), (std::vector<std::string>{"Knife_SAM_D", "Knife_SAM_N", "Knife_SAM_S"}));
}

// FN2000b_D is a Shader, not a Texture, so it gets neither a sheet nor a report line.
TEST(TexturErsatz, OhneDiffusKeinNeutralesBlatt) {
    // The sniper row has only its normal sheet, the FCS row's diffuse was not
    // carried by the stream: neither gets neutral sheets.
    auto b = texturbauer();
    kit::textur_export(b, "FN2000new3_N", einfarbig(1));
    b.objekt("Texture", "FN2000a_D", kit::Bytes(80, 0));
    kit::textur_export(b, "FN2000a_N", einfarbig(2));
    b.objekt("Shader", "FN2000b_D", {1, 2, 3});  // not a texture
    const auto ersatz = dagent::texturen_ersatz(b.bauen(), {.gewehr = true}, 0);
    ASSERT_TRUE(ersatz.has_value()) << ersatz.error();
    // The FCS row keeps its normal sheet although its diffuse sheet could not be read.
    EXPECT_EQ(namen(ersatz->blaetter), (std::vector<std::string>{"FN2000_SAM_Sniper_N", "FN2000_SAM_FCS_N"}));
    EXPECT_EQ(ersatz->bericht, (einbau::Bericht{
                                   "FN2000_SAM_Sniper_N <- FN2000new3_N (4x2)",
                                   "FN2000_SAM_FCS_D: FN2000a_D steckt nicht in CommonTex.lin",
                                   "FN2000_SAM_FCS_N <- FN2000a_N (4x2)",
                               }));
}

// The expected sheet is produced by transparente_fuellen itself, so the test checks that the fill
// is applied, not how it fills.
TEST(TexturErsatz, AusDemStromUndGefuellt) {
    // A diffuse sheet with transparent texels comes back filled.
    Bild loch = einfarbig(9);
    loch.setze(1, 1, {0, 0, 0, 0});
    Bild gefuellt = loch;
    dagent::transparente_fuellen(gefuellt);
    // Makes sure the fill really changes this sheet; otherwise an unfilled result would pass too.
    ASSERT_NE(gefuellt, loch);
    const auto paket = kit::texturpaket({{"FN57_SAM_D", loch}});
    // Ingredients_obj.usx is only three bytes here; only the texture file of the stream is read.
    const auto strom = kit::LinBauer()
                           .datei({.name = "Ingredients_obj.usx", .inhalt = {1, 2, 3}})
                           .datei({.name = "Ingredients_Tex.utx", .inhalt = paket})
                           .fertig();
    const auto ersatz = dagent::texturen_ersatz(strom, {.pistole = true}, 0);
    ASSERT_TRUE(ersatz.has_value()) << ersatz.error();
    EXPECT_EQ(*blatt(ersatz->blaetter, "FN57_SAM_D"), gefuellt);
}

TEST(TexturErsatz, Fehler) {
    // Builds a package through fuellen and runs it with only the pistol asked for.
    const auto mit = [](const std::function<void(kit::PaketBauer&)>& fuellen) {
        auto b = texturbauer();
        fuellen(b);
        return dagent::texturen_ersatz(b.bauen(), {.pistole = true}, 0);
    };
    // The one sheet present belongs to the rifle, so the pistol filter finds nothing at all.
    EXPECT_EQ(mit([](kit::PaketBauer& b) { kit::textur_export(b, "FN2000new_D", einfarbig(1)); }).error(),
              "kein einziges DA-Blatt gefunden");
    EXPECT_EQ(mit([](kit::PaketBauer& b) {
                  b.exportieren({.klasse = b.klasse("Texture"), .name = "FN57_SAM_D", .stelle = std::pair{90000, 4}});
              }).error(),
              "FN57_SAM_D: ausserhalb");
    EXPECT_EQ(mit([](kit::PaketBauer& b) { roh_export(b, "FN57_SAM_D"); }).error(), "FN57_SAM_D: RGBA7 nicht auspackbar");
    // Eight bytes do not make an 8192 x 8192 sheet (nor a 2 x 2 one in RGBA8).
    for (const std::uint32_t seite : {2u, 8192u}) {
        // Both the 2 x 2 and the 8192 x 8192 case fail with the same text.
        EXPECT_EQ(mit([=](kit::PaketBauer& b) { roh_export(b, "FN57_SAM_D", textur::Format::RGBA8, seite); }).error(),
                  "FN57_SAM_D: RGBA8 nicht auspackbar")
            << seite;
    }

    const kit::Bytes kaputt = {0x05};
    // The expected text comes from textur::lese on the same bytes, so only the export-name prefix
    // is fixed here.
    const auto lesefehler = textur::lese(kaputt, std::vector<std::string>{"None"}).error();
    EXPECT_EQ(mit([&](kit::PaketBauer& b) { b.objekt("Texture", "FN57_SAM_D", kaputt); }).error(),
              "FN57_SAM_D: " + lesefehler.debug());

    kit::Bytes abgeschnitten = kit::texturpaket({{"FN57_SAM_D", einfarbig(1)}});
    abgeschnitten.resize(40);
    const auto paketfehler = upkg::Paket::lese(abgeschnitten).error();
    // A truncated package fails with the upkg read error behind "DA-Texturpaket: ".
    EXPECT_EQ(dagent::texturen_ersatz(abgeschnitten, {.pistole = true}, 0).error(),
              "DA-Texturpaket: " + paketfehler.debug());
    // Two bytes are not a package and are searched as a stream, which lacks Ingredients_Tex.utx.
    EXPECT_EQ(dagent::texturen_ersatz(kit::Bytes{1, 2}, {.pistole = true}, 0).error(),
              "Ingredients_Tex.utx steht nicht im lin");
}

// From a stream, gogo_d and gogo_n come from sc4_Sam.utx and go_s_pc from sc4_Sam_PC.utx; the
// array always holds them in the order d, n, s_pc.
TEST(BrilleBlaetter, AusPaketUndStrom) {
    Bild durchsichtig = einfarbig(1);
    durchsichtig.setze(0, 0, {5, 5, 5, 0});  // goggle sheets are not filled
    const auto sam = kit::texturpaket({{"gogo_d", durchsichtig}, {"gogo_n", einfarbig(2)}});
    const auto sam_pc = kit::texturpaket({{"go_s_pc", einfarbig(3)}});
    const std::array<Bild, 3> erwartet = {durchsichtig, einfarbig(2), einfarbig(3)};

    const auto strom = kit::LinBauer()
                           .datei({.name = "sc4_Sam.utx", .inhalt = sam})
                           .datei({.name = "sc4_Sam_PC.utx", .inhalt = sam_pc})
                           .fertig();
    const auto aus_strom = dagent::brille_blaetter(strom);
    ASSERT_TRUE(aus_strom.has_value()) << aus_strom.error();
    EXPECT_EQ(*aus_strom, erwartet);

    // Handed a package, all three are looked for in it.
    const auto alle = kit::texturpaket({{"go_s_pc", einfarbig(3)}, {"gogo_n", einfarbig(2)}, {"gogo_d", durchsichtig}});
    // The package lists the sheets in reverse, and the result keeps its fixed order.
    EXPECT_EQ(dagent::brille_blaetter(alle).value(), erwartet);
}

TEST(BrilleBlaetter, Fehler) {
    const auto ohne_pc = kit::LinBauer().datei({.name = "sc4_Sam.utx", .inhalt = kit::texturpaket({
                                                                             {"gogo_d", einfarbig(1)},
                                                                             {"gogo_n", einfarbig(2)},
                                                                         })}).fertig();
    // A stream without sc4_Sam_PC.utx fails, even though both sheets of sc4_Sam.utx are there.
    EXPECT_EQ(dagent::brille_blaetter(ohne_pc).error(), "sc4_Sam_PC.utx steht nicht im lin");
    // Unlike texturen_ersatz, the goggle names must match exactly: "Gogo_d" is not taken for
    // "gogo_d".
    EXPECT_EQ(dagent::brille_blaetter(kit::texturpaket({{"Gogo_d", einfarbig(1)}})).error(),
              "gogo_d fehlt in sc4_Sam.utx");

    auto b = texturbauer();
    kit::textur_export(b, "gogo_d", einfarbig(1));
    roh_export(b, "gogo_n");
    // For goggle sheets, an undecodable sheet is reported without a format name.
    EXPECT_EQ(dagent::brille_blaetter(b.bauen()).error(), "gogo_n: nicht auspackbar");
    auto kurz = texturbauer();
    kit::textur_export(kurz, "gogo_d", einfarbig(1));
    // Eight bytes are far too little for an 8192 x 8192 DXT1 sheet.
    roh_export(kurz, "gogo_n", textur::Format::DXT1, 8192);
    EXPECT_EQ(dagent::brille_blaetter(kurz.bauen()).error(), "gogo_n: nicht auspackbar");

    auto c = texturbauer();
    c.exportieren({.klasse = c.klasse("Texture"), .name = "gogo_d", .stelle = std::pair{90000, 4}});
    EXPECT_EQ(dagent::brille_blaetter(c.bauen()).error(), "gogo_d: ausserhalb");

    kit::Bytes abgeschnitten = kit::texturpaket({{"gogo_d", einfarbig(1)}});
    abgeschnitten.resize(40);
    // A truncated package is reported under sc4_Sam.utx with the upkg read error.
    EXPECT_EQ(dagent::brille_blaetter(abgeschnitten).error(),
              "sc4_Sam.utx: " + upkg::Paket::lese(abgeschnitten).error().debug());
}

}  // namespace

}  // namespace dagent_textur_test
