// The weapon texture package on synthetic texture packages: the work list
// per mode, the source of each sheet, the checks on the pictures, the mip
// chains and the jump marks; the new-design atlases with the atlas builders
// faked; and the texture pass of a stage-5 rifle install with its restore.
#include "einbau/texturpaket.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "basis/datei.hpp"
#include "basis/text.hpp"
#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "formate/textur.hpp"
#include "formate/upkg.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/hud.hpp"
#include "kit/paket.hpp"
#include "kit/props.hpp"
#include "kit/spiel.hpp"
#include "kit/waffentexturen.hpp"

namespace texturpaket_test {

namespace {

namespace fs = std::filesystem;
using einbau::Baustellen;
using einbau::Ergebnis;
using einbau::Wunsch;

// The weapon sheet table: each part's sheets, colour, normal and specular.
std::vector<std::string> tafel() {
    // Nine parts with their channel letters, and each letter becomes one sheet. Eight parts with
    // "DNS" and the reflex sight with "DN" give 26 names, the count that the summary lines and
    // mark checks below expect.
    const std::pair<std::string_view, std::string_view> teile[] = {
        {"FN57_SAM", "DNS"},           {"FN2000_SAM_Frame", "DNS"},
        {"FN2000_SAM_Grip", "DNS"},    {"FN2000_SAM_Scope_MK2", "DNS"},
        {"FN2000_SAM_Reflex", "DN"},   {"FN2000_SAM_Launcher", "DNS"},
        {"FN2000_SAM_Sniper", "DNS"},  {"FN2000_SAM_FCS", "DNS"},
        {"FN2000_SAM_Shotgun", "DNS"},
    };
    std::vector<std::string> namen;
    for (const auto& [teil, kanaele] : teile) {
        // Example: {"FN2000_SAM_Reflex", "DN"} yields FN2000_SAM_Reflex_D and FN2000_SAM_Reflex_N.
        // Parts keep their listed order, so FN57_SAM takes indices 0 to 2, the frame 3 to 5 and
        // the grip 6 to 8. The tests pick report lines by these positions.
        for (const char k : kanaele) namen.push_back(text::f("{}_{}", teil, k));
    }
    return namen;
}
// Built once before any test runs. Its order is the order in which the builder is expected to
// write its per-sheet report lines.
const std::vector<std::string> kTafel = tafel();

// Colours DXT1 keeps exactly.
constexpr bild::Pixel ROT{255, 0, 0, 255};
constexpr bild::Pixel GRUEN{0, 255, 0, 255};
constexpr bild::Pixel BLAU{0, 0, 255, 255};
constexpr bild::Pixel WEISS{255, 255, 255, 255};
constexpr bild::Pixel SCHWARZ{0, 0, 0, 255};
// The flat normal colour that alle_blaetter gives every "_N" sheet; the other sheets are plain
// black.
constexpr bild::Pixel NORMALE{128, 128, 255, 255};

// Sets every pixel to one colour, so any pixel read back, such as the (1,1) that farbe samples,
// tells the colour of the whole sheet.
bild::Bild flaeche(std::uint32_t breite, std::uint32_t hoehe, bild::Pixel farbe) {
    auto b = bild::Bild::neu(breite, hoehe);
    for (std::uint32_t y = 0; y < hoehe; ++y) {
        for (std::uint32_t x = 0; x < breite; ++x) b.setze(x, y, farbe);
    }
    return b;
}

// 4×4 blocks that differ a little from their neighbours, as compressed
// sheets look; a normal map's vectors are not of unit length.
bild::Bild kariert(std::uint32_t kante, bool normalen) {
    auto b = bild::Bild::neu(kante, kante);
    for (std::uint32_t y = 0; y < kante; ++y) {
        for (std::uint32_t x = 0; x < kante; ++x) {
            // The value is 100, plus 12 on every other 4×4 block in a checker pattern, plus the
            // column inside the block. x=5, y=0 gives 100 + 12 + 1 = 113, and x=0, y=0 gives 100,
            // so every value lies in 100..115.
            const auto v = static_cast<std::uint8_t>(100 + 12 * ((x / 4 + y / 4) % 2) + x % 4);
            // Normal sheets get (v, 140, 200), whose length is not one, so renormalising visibly
            // changes them. Colour sheets get (v, v, 60).
            b.setze(x, y, normalen ? bild::Pixel{v, 140, 200, 255} : bild::Pixel{v, v, 60, 255});
        }
    }
    return b;
}

// Every table sheet, 16 × 16 in DXT1 with mips down to 4.
std::vector<kit::Blatt> alle_blaetter() {
    std::vector<kit::Blatt> blaetter;
    // Each sheet has three mip levels (16, 8, 4), which is where the "3 -> ..." in every expected
    // report line comes from.
    for (const auto& name : kTafel)
        blaetter.push_back(kit::blatt(name, name.ends_with("_N") ? NORMALE : SCHWARZ, 16, 16));
    return blaetter;
}

textur::Textur textur_von(std::span<const std::uint8_t> paket, std::string_view name) {
    const auto p = upkg::Paket::lese(paket).value();
    // Looks the sheet up by name and class "Texture". Each .value() throws if parsing, the lookup
    // or the read fails, so the test ends with an exception rather than a quiet mismatch.
    const auto daten = p.objekt_daten(paket, p.finde_export(name, "Texture").value()).value();
    return textur::lese(daten, p.namen).value();
}

// A texture without its marks, which depend on its place.
textur::Textur ohne_marken(textur::Textur t) {
    // Zeroing the mark of every mip lets two copies of one texture compare equal even when a grown
    // sheet in front of it has shifted it in the package.
    for (auto& m : t.mips) m.marke = 0;
    return t;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> groessen(const textur::Textur& t) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> aus;
    for (const auto& m : t.mips) aus.emplace_back(m.breite, m.hoehe);
    return aus;
}

bild::Pixel farbe(std::span<const std::uint8_t> paket, std::string_view name) {
    // Decodes mip 0 to RGBA and samples (1,1). With the one-colour sheets used here, that pixel is
    // the sheet's colour after compression and rebuilding.
    return textur::nach_rgba(textur_von(paket, name), 0).value().hole(1, 1);
}

std::string schluss(std::span<const std::uint8_t> alt, std::span<const std::uint8_t> neu, std::size_t texturen) {
    // The count appears twice because a correct build reads back every texture and finds every
    // mark right.
    return text::f("Texturpaket {} -> {} B, {} Bilder lesbar, {} Sprungmarken stimmen", alt.size(), neu.size(),
                   texturen, texturen);
}

// ---------------------------------------------------------------------------
// The builder.

TEST(Texturpaket, ModusNullOhneBlaetterGibtDieBytesZurueck) {
    // Not even parsed: broken bytes come back as they are.
    for (const kit::Bytes& paket : {kit::waffentexturen(alle_blaetter()), kit::Bytes{1, 2, 3}}) {
        // Mode 0 with an empty sheet set must return the input untouched with an empty report. The
        // three bytes {1, 2, 3} show that this path does not parse the package.
        const auto r = einbau::texturpaket_bauen_mit(paket, 0, std::nullopt, {});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->first, paket);
        EXPECT_TRUE(r->second.empty());
    }
}

TEST(Texturpaket, ModusNullErsetztNurDieGeliefertenBlaetter) {
    const auto alt = kit::waffentexturen(alle_blaetter());
    // Only the pistol's three sheets are supplied, each at twice the old edge, so the other 23
    // table sheets must come through unchanged.
    const dagent::Blaetter atlas{{"FN57_SAM_D", flaeche(32, 32, ROT)},
                                 {"FN57_SAM_N", flaeche(32, 32, {128, 128, 200, 255})},
                                 {"FN57_SAM_S", flaeche(32, 32, WEISS)}};
    const auto r = einbau::texturpaket_bauen_mit(alt, 0, std::nullopt, atlas);
    ASSERT_TRUE(r) << r.error();
    const auto& neu = r->first;
    // Each supplied sheet grows from 16 to 32 and gains one mip (32, 16, 8, 4). The mark line's 23
    // equals the 26 table sheets less the three rebuilt.
    EXPECT_EQ(r->second, (einbau::Bericht{
                             "FN57_SAM_D: 16x16 -> 32x32 (DXT1, Atlas), 3 -> 4 Mipstufen",
                             "FN57_SAM_N: 16x16 -> 32x32 (DXT1, Atlas), 3 -> 4 Mipstufen",
                             "FN57_SAM_S: 16x16 -> 32x32 (DXT1, Atlas), 3 -> 4 Mipstufen",
                             "23 Textur-Sprungmarken nachgezogen",
                             schluss(alt, neu, 26),
                         }));
    // All 26 marks are checked, and the empty list means none points wrong.
    EXPECT_EQ(textur::marken_stand(neu), (textur::MarkenStand{26, {}}));
    EXPECT_EQ(farbe(neu, "FN57_SAM_D"), ROT);
    EXPECT_EQ(farbe(neu, "FN57_SAM_S"), WEISS);
    // The supplied normal map is renormalised too: z grows to 1.
    EXPECT_EQ(farbe(neu, "FN57_SAM_N")[2], 255);
    const auto d = textur_von(neu, "FN57_SAM_D");
    // The chain stops at 4×4, the smallest side the old chain reached, not at 1×1.
    EXPECT_EQ(groessen(d), (decltype(groessen(d)){{32, 32}, {16, 16}, {8, 8}, {4, 4}}));
    // Palette and format stay those of the old sheet: only the picture was supplied, not its
    // encoding.
    EXPECT_EQ(d.palette, 0);
    EXPECT_EQ(d.format, textur::Format::DXT1);
    // Starts at 3 to skip the three FN57_SAM sheets at indices 0 to 2 of the table.
    for (std::size_t i = 3; i < kTafel.size(); ++i) {
        EXPECT_EQ(ohne_marken(textur_von(neu, kTafel[i])), ohne_marken(textur_von(alt, kTafel[i]))) << kTafel[i];
    }
}

TEST(Texturpaket, ModusEinsBautJedesTafelblattAusDemEigenen) {
    // RGBA8 keeps every value, so the new mip 0 is exactly what was made of
    // the old one.
    std::vector<kit::Blatt> blaetter;
    for (const auto& name : kTafel) {
        // Each sheet is the checker picture stored as RGBA8 with mips from 16 down to 4, using the
        // normal variant for the "_N" names.
        blaetter.push_back(
            {name, textur::Format::RGBA8, kit::mips_aus(kariert(16, name.ends_with("_N")), textur::Format::RGBA8, 4)});
    }
    const auto alt = kit::waffentexturen(blaetter);
    // Mode 1 with no folder and no supplied sheets rebuilds every sheet from its own decoded mip
    // 0.
    const auto r = einbau::texturpaket_bauen_mit(alt, 1, std::nullopt, {});
    ASSERT_TRUE(r) << r.error();
    // Every sheet keeps its size, so no mark moved.
    ASSERT_EQ(r->second.size(), kTafel.size() + 1);
    for (std::size_t i = 0; i < kTafel.size(); ++i) {
        const auto& name = kTafel[i];
        EXPECT_EQ(r->second[i], name + ": 16x16 -> 16x16 (RGBA8, entblockt), 3 -> 3 Mipstufen");
        auto erwartet = kariert(16, name.ends_with("_N"));
        // The expected picture is built the two ways the builder treats sheets: normal sheets are
        // renormalised, and the others go through entblockt with strength 22.
        if (name.ends_with("_N")) {
            erwartet.normalen_richten();
        } else {
            erwartet = erwartet.entblockt(22);
        }
        EXPECT_EQ(textur::nach_rgba(textur_von(r->first, name), 0), erwartet) << name;
    }
    // Guards the comparison above: if entblockt left the checker unchanged, a builder that did
    // nothing would also pass.
    EXPECT_NE(kariert(16, false).entblockt(22), kariert(16, false));
    EXPECT_EQ(r->second.back(), schluss(alt, r->first, 26));
}

TEST(Texturpaket, ModusZweiNimmtDasBlattbild) {
    // The folder holds a 32×32 green Grip_D picture. One group holds the same file name at 8×8
    // blue; the other group holds only a frame entry whose name has no ".png".
    const kit::TempOrdner ordner;
    kit::schreib_datei(ordner / "FN2000_SAM_Grip_D.png", kit::png_flaeche(32, 32, GRUEN));
    const einbau::Buendel mit_bild({{"FN2000_SAM_Grip_D.png", kit::png_flaeche(8, 8, BLAU)}});
    const einbau::Buendel ohne_bild({{"FN2000_SAM_Frame_D", kit::png_flaeche(8, 8, BLAU)}});
    struct Fall {
        const char* was;
        std::optional<fs::path> ordner;
        std::optional<einbau::Buendel> gruppe;
        std::string zeile;
        bild::Pixel farbe;
    };
    // With the folder alone, the grip grows to 32 with 4 mips. A group that has the picture wins
    // over the folder and shrinks the sheet to 8 with 2 mips (8, 4). A group without it, or a
    // folder path that does not exist, leaves the sheet rebuilt from its own pixels, so it stays
    // black.
    const Fall faelle[] = {
        {"Ordner", ordner.pfad(), std::nullopt, "16x16 -> 32x32 (DXT1, aus PNG), 3 -> 4", GRUEN},
        {"Gruppe vor dem Ordner", ordner.pfad(), mit_bild, "16x16 -> 8x8 (DXT1, aus PNG), 3 -> 2", BLAU},
        // With a group the folder is not asked.
        {"Gruppe ohne das Bild", ordner.pfad(), ohne_bild, "16x16 -> 16x16 (DXT1, entblockt), 3 -> 3", SCHWARZ},
        {"Ordner ohne das Bild", ordner / "leer", std::nullopt, "16x16 -> 16x16 (DXT1, entblockt), 3 -> 3", SCHWARZ},
    };
    const auto alt = kit::waffentexturen(alle_blaetter());
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        const auto r = einbau::texturpaket_bauen_voll(alt, 2, f.ordner, {}, f.gruppe);
        ASSERT_TRUE(r) << r.error();
        // Index 6 is FN2000_SAM_Grip_D in table order. Index 7, its normal sheet, has no picture
        // in any source, so it is always rebuilt from itself.
        EXPECT_EQ(r->second[6], "FN2000_SAM_Grip_D: " + std::string(f.zeile) + " Mipstufen");
        EXPECT_EQ(farbe(r->first, "FN2000_SAM_Grip_D"), f.farbe);
        EXPECT_EQ(r->second[7], "FN2000_SAM_Grip_N: 16x16 -> 16x16 (DXT1, entblockt), 3 -> 3 Mipstufen");
    }
}

TEST(Texturpaket, KetteEndetBeiDerKleinstenAltenSeite) {
    struct Fall {
        kit::Blatt alt;
        std::uint32_t breite, hoehe;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> kette;
    };
    // The new chain halves until it reaches the smallest side of the old chain: 64×32 stops at 8×4
    // because the old 32×16 chain ended at 8×4. The second old sheet, built with a last argument
    // of 1, lets the new 4×4 run down to 1×1. The third, a DXT5 entry with no mips at all, still
    // gives 16, 8, 4.
    const std::vector<Fall> faelle{
        {kit::blatt("FN57_SAM_D", ROT, 32, 16), 64, 32, {{64, 32}, {32, 16}, {16, 8}, {8, 4}}},
        {kit::blatt("FN57_SAM_D", ROT, 8, 8, textur::Format::DXT1, 1), 4, 4, {{4, 4}, {2, 2}, {1, 1}}},
        {{"FN57_SAM_D", textur::Format::DXT5, {}}, 16, 16, {{16, 16}, {8, 8}, {4, 4}}},
    };
    for (const auto& f : faelle) {
        const auto alt = kit::waffentexturen({f.alt});
        const auto r =
            einbau::texturpaket_bauen_mit(alt, 0, std::nullopt, {{"FN57_SAM_D", flaeche(f.breite, f.hoehe, ROT)}});
        ASSERT_TRUE(r) << r.error();
        const auto t = textur_von(r->first, "FN57_SAM_D");
        EXPECT_EQ(groessen(t), f.kette) << f.breite;
        // The format is kept from the old sheet, while the size is taken from the supplied
        // picture.
        EXPECT_EQ(t.format, f.alt.format);
        EXPECT_EQ(t.usize, f.breite);
        EXPECT_EQ(t.vsize, f.hoehe);
    }
}

TEST(Texturpaket, FehlendeTafelblaetterUndFremdeBlaetter) {
    // The package holds one sheet outside the table and only one table sheet, FCS_S, behind it.
    const auto alt =
        kit::waffentexturen({kit::blatt("Zusatz_D", ROT, 16, 16), kit::blatt("FN2000_SAM_FCS_S", ROT, 16, 16)});
    const auto r = einbau::texturpaket_bauen_mit(alt, 1, std::nullopt, {{"Zusatz_D", flaeche(32, 32, BLAU)}});
    ASSERT_TRUE(r) << r.error();
    einbau::Bericht erwartet;
    for (const auto& name : kTafel) {
        // Each table sheet missing from the package gets a skip line instead of failing the build.
        erwartet.push_back(name == "FN2000_SAM_FCS_S" ? name + ": 16x16 -> 16x16 (DXT1, entblockt), 3 -> 3 Mipstufen"
                                                      : name + ": nicht im Paket -- uebersprungen");
    }
    // The supplied sheet outside the table comes last, though it stands
    // first: growing, it moves the sheet rebuilt before it.
    erwartet.push_back("Zusatz_D: 16x16 -> 32x32 (DXT1, Atlas), 3 -> 4 Mipstufen");
    // Exactly one mark moved: that of FCS_S, the only other sheet, which stands behind the grown
    // Zusatz_D.
    erwartet.push_back("1 Textur-Sprungmarken nachgezogen");
    erwartet.push_back(schluss(alt, r->first, 2));
    EXPECT_EQ(r->second, erwartet);
    EXPECT_EQ(farbe(r->first, "Zusatz_D"), BLAU);
}

TEST(Texturpaket, FehlerLassenKeinHalbesPaket) {
    const kit::TempOrdner ordner;
    const auto alt = kit::waffentexturen(alle_blaetter());
    // Each case gets its own subfolder holding the grip picture, so no case sees another's file.
    const auto png_ordner = [&](std::string_view unter, kit::Bytes png) {
        fs::create_directories(ordner / unter);
        kit::schreib_datei(ordner / unter / "FN2000_SAM_Grip_D.png", png);
        return ordner / unter;
    };
    auto mit_p8 = alle_blaetter();
    // Index 3 is FN2000_SAM_Frame_D. It becomes an 8×8 P8 sheet of 64 bytes with no palette, which
    // mode 1 cannot decode.
    mit_p8[3] = {"FN2000_SAM_Frame_D", textur::Format::P8, {{kit::Bytes(64, 1), 8, 8}}};
    // A mip count of 40 right behind "None": more than a texture may have.
    auto bauer = kit::PaketBauer::layout_b();
    bauer.name("None");
    const kit::Bytes zu_viele =
        kit::Schreiber().bytes(kit::Tags(bauer.namen()).byte("Format", 3).fertig()).index(40).fertig();
    bauer.objekt("Texture", "FN57_SAM_D", zu_viele);
    // A package holding only FN57_SAM_D, whose texture data cannot be read.
    const auto kaputt = bauer.bauen();

    struct Fall {
        const char* was;
        kit::Bytes paket;
        std::uint8_t modus;
        std::optional<fs::path> ordner;
        dagent::Blaetter blaetter;
        std::string fehler;
    };
    // Each case must fail with this exact text. The expected text for the non-package case is
    // taken from the package reader itself, so the builder must pass that error on unchanged.
    const std::vector<Fall> faelle{
        {"keine Zweierpotenz",
         alt,
         0,
         std::nullopt,
         {{"FN2000_SAM_Frame_D", flaeche(12, 12, ROT)}},
         "12x12 ist keine Zweierpotenz"},
        {"Normalenblatt keine Zweierpotenz",
         alt,
         0,
         std::nullopt,
         {{"FN57_SAM_N", flaeche(32, 24, ROT)}},
         "32x24 ist keine Zweierpotenz"},
        {"Blattbild zu gross",
         alt,
         2,
         png_ordner("gross", kit::png_flaeche(24, 24, ROT)),
         {},
         "FN2000_SAM_Grip_D: 24x24 passt nicht zum Verhaeltnis 16x16"},
        {"Blattbild nicht quadratisch",
         alt,
         2,
         png_ordner("flach", kit::png_flaeche(32, 16, ROT)),
         {},
         "FN2000_SAM_Grip_D: 32x16 passt nicht zum Verhaeltnis 16x16"},
        {"geliefertes Blatt ohne Platz",
         alt,
         0,
         std::nullopt,
         {{"Zusatz_D", flaeche(16, 16, ROT)}},
         "Zusatz_D: Ersatzblatt gebaut, aber das Paket hat keinen Platz dafuer"},
        {"P8 ohne Palette",
         kit::waffentexturen(mit_p8),
         1,
         std::nullopt,
         {},
         "FN2000_SAM_Frame_D: P8 nicht auspackbar"},
        {"Textur liest nicht", kaputt, 1, std::nullopt, {}, "FN57_SAM_D: Unplausibler Wert: 40 Mipmaps"},
        {"kein Paket",
         kit::Bytes{1, 2, 3},
         1,
         std::nullopt,
         {},
         upkg::Paket::lese(kit::Bytes{1, 2, 3}).error().debug()},
    };
    for (const auto& f : faelle) {
        const auto r = einbau::texturpaket_bauen_mit(f.paket, f.modus, f.ordner, f.blaetter);
        // A failure returns only the error, never a partly rebuilt package.
        ASSERT_FALSE(r) << f.was;
        EXPECT_EQ(r.error(), f.fehler) << f.was;
    }

    // Three bytes that are no PNG. Only the sheet-name prefix is fixed; the rest of the text comes
    // from the picture decoder.
    const auto kein_png = einbau::texturpaket_bauen_mit(alt, 2, png_ordner("kein", {1, 2, 3}), {});
    ASSERT_FALSE(kein_png);
    EXPECT_TRUE(kein_png.error().starts_with("FN2000_SAM_Grip_D: ")) << kein_png.error();
}

// ---------------------------------------------------------------------------
// The new-design atlases.

TEST(ServiceAtlas, FiveSevenAusBuendelOderOrdner) {
    struct Fall {
        const char* was;
        bool buendel, ordner, gross, lampe;
        std::vector<std::string> aufrufe;
    };
    // When both are set, the bundle is used instead of the folder. The large atlas doubles the
    // edge from 2048 to 4096. Painting the lamp adds a parts split with the chosen mount (1) and
    // an LED pass given those parts.
    const std::vector<Fall> faelle{
        {"Buendel", true, true, false, false, {"atlas aus model_0.obj grau toenen 2048"}},
        {"Buendel, grosser Atlas, Lampe",
         true,
         false,
         true,
         true,
         {"atlas aus model_0.obj grau toenen 4096", "zerlegen aus model_0.obj 1", "led 3"}},
        {"Ordner mit Lampe", false, true, false, true, {"atlas dienst grau toenen 2048", "zerlegen dienst 1", "led 3"}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        std::vector<std::string> aufrufe;
        Baustellen b;
        // Every atlas fake returns the same 4×4 set: red colour, flat normal, white specular.
        const auto atlas = [](std::string_view) {
            return Ergebnis<einbau::Blattsatz>(
                einbau::Blattsatz{flaeche(4, 4, ROT), flaeche(4, 4, NORMALE), flaeche(4, 4, WEISS)});
        };
        const auto teile = [] {
            fiveseven::Bauteile t;
            // Three laser entries, which the LED fake logs as "led 3".
            t.laser.resize(3);
            return Ergebnis<fiveseven::Bauteile>(std::move(t));
        };
        b.fiveseven_atlas_bauen_aus = [&](const fiveseven::Dateiquelle& q, bool grau, bool toenen,
                                          std::uint32_t kante) {
            // The bundle's only entry is one byte long, so a size of 1 shows that the fake
            // received the bundle as its file source.
            aufrufe.push_back(text::f("atlas aus {} {} {} {}",
                                      q("model_0.obj").value().size() == 1 ? "model_0.obj" : "?",
                                      grau ? "grau" : "bunt", toenen ? "toenen" : "roh", kante));
            return atlas("");
        };
        b.fiveseven_atlas_bauen = [&](const fs::path& o, bool grau, bool toenen, std::uint32_t kante) {
            aufrufe.push_back(text::f("atlas {} {} {} {}", o.filename().string(), grau ? "grau" : "bunt",
                                      toenen ? "toenen" : "roh", kante));
            return atlas("");
        };
        b.fiveseven_zerlegen_aus = [&](const fiveseven::Dateiquelle& q, fiveseven::Fassung fassung) {
            aufrufe.push_back(text::f("zerlegen aus {} {}", q("model_0.obj") ? "model_0.obj" : "?", int(fassung)));
            return teile();
        };
        b.fiveseven_zerlegen = [&](const fs::path& o, fiveseven::Fassung fassung) {
            aufrufe.push_back(text::f("zerlegen {} {}", o.filename().string(), int(fassung)));
            return teile();
        };
        // Marks pixel (0,0) green, so the result shows whether the LED pass painted into the
        // returned colour sheet.
        b.led_malen = [&](const fiveseven::Bauteile& t, bild::Bild& albedo) -> Ergebnis<void> {
            aufrufe.push_back(text::f("led {}", t.laser.size()));
            albedo.setze(0, 0, GRUEN);
            return {};
        };
        Wunsch w;
        w.modellstufe = 4;
        w.fiveseven_grau = true;
        w.daempfer_toenen = true;
        w.fiveseven_fassung = 1;
        w.grosser_atlas = f.gross;
        w.lampe_malen = f.lampe;
        if (f.buendel) w.fiveseven_buendel = einbau::Buendel({{"model_0.obj", {7}}});
        if (f.ordner) w.service_ordner = fs::path("dienst");
        // The package is empty: at stage 4 the atlas is built without the game's sheets.
        const auto r = einbau::service_atlas(w, {}, b);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(aufrufe, f.aufrufe);
        ASSERT_EQ(r->size(), 3u);
        EXPECT_EQ((*r)[0].first, "FN57_SAM_D");
        EXPECT_EQ((*r)[1].first, "FN57_SAM_N");
        EXPECT_EQ((*r)[2].first, "FN57_SAM_S");
        // Green only when the lamp was painted, otherwise the atlas red. The normal sheet passes
        // through unchanged.
        EXPECT_EQ((*r)[0].second.hole(0, 0), f.lampe ? GRUEN : ROT);
        EXPECT_EQ((*r)[1].second, flaeche(4, 4, NORMALE));
    }
}

TEST(ServiceAtlas, DienstpistoleMitDenSpielblaettern) {
    const kit::TempOrdner ordner;
    // A PNG in the texture folder replaces the game's colour sheet before the atlas builder sees
    // it.
    kit::schreib_datei(ordner / "FN57_SAM_D.png", kit::png_flaeche(8, 8, BLAU));
    // Not square: the package's own sheet is taken without a word.
    kit::schreib_datei(ordner / "FN57_SAM_S.png", kit::png_flaeche(8, 4, BLAU));
    std::vector<kit::Blatt> blaetter;
    for (const char* name : {"FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S"}) {
        blaetter.push_back(
            {name, textur::Format::RGBA8,
             kit::mips_aus(kariert(16, std::string_view(name).ends_with("_N")), textur::Format::RGBA8, 4)});
    }
    // The sheets are RGBA8, so what the builder receives can be compared exactly with the checker
    // pictures.
    const auto paket = kit::waffentexturen(blaetter);

    einbau::Blattsatz gesehen;
    Baustellen b;
    // Keeps the set of game sheets handed to the atlas builder; the returned sheets only need to
    // exist under the three names.
    b.service_atlas_bauen = [&](const fs::path& o, const einbau::Blattsatz& spiel) {
        EXPECT_EQ(o, fs::path("dienst"));
        gesehen = spiel;
        return Ergebnis<einbau::Blattsatz>(
            einbau::Blattsatz{flaeche(4, 4, ROT), flaeche(4, 4, ROT), flaeche(4, 4, ROT)});
    };
    Wunsch w;
    w.modellstufe = 3;
    w.service_ordner = fs::path("dienst");
    w.textur_ordner = ordner.pfad();
    const auto r = einbau::service_atlas(w, paket, b);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[2].first, "FN57_SAM_S");
    EXPECT_EQ(gesehen[0], flaeche(8, 8, BLAU));
    EXPECT_EQ(gesehen[1], kariert(16, true));  // the normal map as decoded
    // The specular sheet reaches the atlas builder deblocked with strength 22, the same as in mode
    // 1.
    EXPECT_EQ(gesehen[2], kariert(16, false).entblockt(22));
}

TEST(ServiceAtlas, Abbrueche) {
    Baustellen b;
    // Every stage-3 case that gets as far as the atlas builder receives this error back.
    b.service_atlas_bauen = [](const fs::path&, const einbau::Blattsatz&) {
        return Ergebnis<einbau::Blattsatz>(std::unexpected("Atlas kaputt"));
    };
    const auto pistole =
        kit::waffentexturen({kit::blatt("FN57_SAM_D", ROT, 8, 8), kit::blatt("FN57_SAM_N", ROT, 8, 8)});
    const auto voll = kit::waffentexturen({kit::blatt("FN57_SAM_D", ROT, 8, 8), kit::blatt("FN57_SAM_N", ROT, 8, 8),
                                           kit::blatt("FN57_SAM_S", ROT, 8, 8)});
    struct Fall {
        std::uint8_t stufe;
        bool ordner;
        kit::Bytes paket;
        std::string fehler;
    };
    // The file the real stage-4 builder reads first. It does not exist, so the expected error is
    // the file error for this path.
    const fs::path albedo = fs::path("dienst") / "FiveSeven_albedo.png";
    // A missing source fails before anything else. At stage 3 the package must hold all three
    // pistol sheets, and an atlas error comes back word for word.
    const std::vector<Fall> faelle{
        {4, false, voll, "FiveSeven braucht service_ordner oder eingebettete Daten"},
        {3, false, voll, "Neuentwurf braucht service_ordner (PBR-Bilder)"},
        {3, true, pistole, "FN57_SAM_S fehlt im Texturpaket"},
        {3, true, voll, "Atlas kaputt"},
        // The real Five-seveN atlas is reached through the seam.
        {4, true, voll, text::f("{}: {}", datei::pfadtext(albedo), datei::lies(albedo).error().anzeige())},
    };
    for (const auto& f : faelle) {
        Wunsch w;
        w.modellstufe = f.stufe;
        if (f.ordner) w.service_ordner = fs::path("dienst");
        const Baustellen echt;
        // Stage 4 runs with default seams, so the real Five-seveN atlas builder runs; stage 3 uses
        // the failing fake.
        EXPECT_EQ(einbau::service_atlas(w, f.paket, f.stufe == 4 ? echt : b).error(), f.fehler);
    }
}

// ---------------------------------------------------------------------------
// The texture pass of an install.

struct Einbau {
    // Declared before texturen, so it is built first and mit_texturen reads t while it is still
    // intact. Swapping the two members would hand it a moved-from vector.
    kit::Spiel spiel;
    kit::Bytes texturen;

    explicit Einbau(kit::Bytes t) : spiel(mit_texturen(t)), texturen(std::move(t)) {}

    static kit::UmdBau mit_texturen(const kit::Bytes& texturen) {
        auto bau = kit::einbau_container();
        for (auto& teil : bau.teile) {
            // Puts the package into the weapon texture part of the kit's install container; the
            // other parts stay as the kit makes them.
            if (teil.name == kit::WAFFENTEXTUREN) teil.daten = texturen;
        }
        return bau;
    }
};

// The rifle's Double Agent sheets of the bundle, with every finish of the
// frame, and a pistol sheet that a rifle install leaves alone.
einbau::Buendel blatt_buendel(std::uint32_t kante = 32) {
    // The frame sheet is kante×kante red, with one more file per finish. The launcher sheet is
    // 64×64 and there is also a pistol sheet. A 32 edge gives 4 mips and 64 gives 5, so the report
    // lines differ.
    return einbau::Buendel({
        {"blatt/FN2000_SAM_Frame_D.png", kit::png_flaeche(kante, kante, ROT)},
        {"blatt/FN2000_SAM_Frame_N.png", kit::png_flaeche(32, 32, NORMALE)},
        {"blatt/FN2000_SAM_Frame_D.camo.png", kit::png_flaeche(32, 32, GRUEN)},
        {"blatt/FN2000_SAM_Frame_D.arctic.png", kit::png_flaeche(32, 32, BLAU)},
        {"blatt/FN2000_SAM_Frame_D.white.png", kit::png_flaeche(32, 32, WEISS)},
        {"blatt/FN2000_SAM_Frame_D.standard.png", kit::png_flaeche(32, 32, SCHWARZ)},
        {"blatt/FN2000_SAM_Launcher_D.png", kit::png_flaeche(64, 64, WEISS)},
        {"blatt/FN57_SAM_D.png", kit::png_flaeche(32, 32, GRUEN)},
    });
}

// A stage-5 rifle with the weapon package builder faked.
einbau::Auswahl gewehr(einbau::Buendel buendel, std::uint8_t anstrich) {
    // Only the rifle, at stage 5; every other wish field keeps its default.
    einbau::Auswahl a{.wunsch = {}, .messer = false, .gewehr_stufe = 5, .pistole_stufe = 0};
    a.wunsch.da_buendel = std::move(buendel);
    a.wunsch.gewehr_anstrich = anstrich;
    return a;
}

Baustellen waffen_attrappe() {
    Baustellen b;
    // The weapon package step returns a small fixed package, so only the texture pass is under
    // test.
    b.baue_paket_wachsend = [](std::span<const std::uint8_t>, Wunsch, const Baustellen&) {
        return Ergebnis<einbau::Neubau>({kit::kleines_paket("Waffen neu"), {}});
    };
    return b;
}

bool enthaelt(const einbau::Bericht& bericht, const std::string& zeile) {
    // The line must match exactly, but may stand anywhere in the report.
    return std::ranges::find(bericht, zeile) != bericht.end();
}

TEST(Texturpass, DoubleAgentGewehrBlaetterJeAnstrichUndZurueck) {
    // Expected frame colour per finish 0..3: the plain sheet, then .camo, .arctic and .white. None
    // of these picks the black .standard sheet.
    const bild::Pixel rahmen[] = {ROT, GRUEN, BLAU, WEISS};
    for (std::uint8_t anstrich = 0; anstrich < 4; ++anstrich) {
        SCOPED_TRACE(int(anstrich));
        // A fresh game each round, so one install's backups never reach the next.
        Einbau e(kit::waffentexturen(alle_blaetter()));
        const auto lage = e.spiel.lage();
        const auto ausgeliefert = e.spiel.container();

        const auto bericht = einbau::einbauen_kategorien(lage, gewehr(blatt_buendel(), anstrich), waffen_attrappe());
        ASSERT_TRUE(bericht) << bericht.error();
        const auto neu = e.spiel.eintrag(kit::WAFFENTEXTUREN);
        // The "3 Blaetter" are the rifle's Frame_D, Frame_N and Launcher_D. The launcher grows 16
        // → 64 with 5 mips (64 down to 4), and the backup line states the original's size.
        for (const auto& zeile : std::vector<std::string>{
                 "Double Agent: 3 Blaetter aus dem Buendel",
                 "FN2000_SAM_Frame_D: 16x16 -> 32x32 (DXT1, Atlas), 3 -> 4 Mipstufen",
                 "FN2000_SAM_Frame_N: 16x16 -> 32x32 (DXT1, Atlas), 3 -> 4 Mipstufen",
                 "FN2000_SAM_Launcher_D: 16x16 -> 64x64 (DXT1, Atlas), 3 -> 5 Mipstufen", schluss(e.texturen, neu, 26),
                 text::f("Texturpaket gesichert: Ingredients_Tex.utx.original ({} B)", e.texturen.size())}) {
            EXPECT_TRUE(enthaelt(*bericht, zeile)) << zeile;
        }
        EXPECT_EQ(farbe(neu, "FN2000_SAM_Frame_D"), rahmen[anstrich]);
        EXPECT_EQ(farbe(neu, "FN2000_SAM_Launcher_D"), WEISS);
        // The pistol sheet stays as it was although the bundle carries one; Frame_S and Launcher_N
        // have no bundle file at all.
        for (const char* gleich : {"FN57_SAM_D", "FN2000_SAM_Frame_S", "FN2000_SAM_Launcher_N"}) {
            EXPECT_EQ(ohne_marken(textur_von(neu, gleich)), ohne_marken(textur_von(e.texturen, gleich))) << gleich;
        }
        EXPECT_EQ(textur::marken_stand(neu), (textur::MarkenStand{26, {}}));
        // The backup file holds the shipped texture bytes.
        EXPECT_EQ(kit::lies_datei(lage.original_tex()), e.texturen);

        // After both restores the container is back as shipped and neither backup file is left.
        ASSERT_TRUE(einbau::ausbauen_aus_container(lage));
        ASSERT_TRUE(einbau::ausbauen(lage));
        EXPECT_EQ(e.spiel.container(), ausgeliefert);
        EXPECT_FALSE(fs::exists(lage.original_tex()));
        EXPECT_FALSE(fs::exists(lage.original_paket()));
    }
}

TEST(Texturpass, FalscheBlaetterAendernNichts) {
    const kit::TempOrdner ordner;
    // A 32×16 picture, whose ratio does not match the 16×16 grip sheet.
    kit::schreib_datei(ordner / "FN2000_SAM_Grip_D.png", kit::png_flaeche(32, 16, ROT));
    struct Fall {
        einbau::Auswahl auswahl;
        std::string fehler;
    };
    auto blattbild = gewehr(blatt_buendel(), 0);
    blattbild.wunsch.textur_modus = 2;
    blattbild.wunsch.textur_ordner = ordner.pfad();
    // A 24-pixel frame sheet in one case and the wrong-ratio folder picture in the other; each
    // must stop the install with the builder's text.
    const std::vector<Fall> faelle{
        {gewehr(blatt_buendel(24), 0), "24x24 ist keine Zweierpotenz"},
        {blattbild, "FN2000_SAM_Grip_D: 32x16 passt nicht zum Verhaeltnis 16x16"},
    };
    for (const auto& f : faelle) {
        Einbau e(kit::waffentexturen(alle_blaetter()));
        const auto lage = e.spiel.lage();
        const auto ausgeliefert = e.spiel.container();
        EXPECT_EQ(einbau::einbauen_kategorien(lage, f.auswahl, waffen_attrappe()).error(), f.fehler);
        // A failed install must leave the container exactly as shipped.
        EXPECT_EQ(e.spiel.container(), ausgeliefert);
        // The system folder holds only the fake game's two files, so no backup was left behind.
        for (const auto& p : fs::directory_iterator(lage.systemordner)) {
            const auto name = p.path().filename().string();
            EXPECT_TRUE(name == "dynamic-pc.umd" || name == "SplinterCell3.exe") << name;
        }
    }
}

}  // namespace

}  // namespace texturpaket_test
