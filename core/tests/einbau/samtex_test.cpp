// New sheets in Sam's texture package: the outfit sheets and the Double Agent
// goggle sheets, on synthetic texture packages.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "basis/text.hpp"
#include "einbau/sam.hpp"
#include "formate/material.hpp"
#include "formate/props.hpp"
#include "formate/textur.hpp"
#include "kit/props.hpp"
#include "kit/sam.hpp"
#include "kit/textur.hpp"

namespace samtex_test {

namespace {

using bild::Bild;
using bild::Pixel;
using einbau::Bericht;
using einbau::Blattgruppe;
using kit::Bytes;
using textur::Format;

Bild flaeche(std::uint32_t breite, std::uint32_t hoehe, Pixel farbe) {
    auto b = Bild::neu(breite, hoehe);
    for (std::uint32_t y = 0; y < hoehe; ++y) {
        for (std::uint32_t x = 0; x < breite; ++x) b.setze(x, y, farbe);
    }
    return b;
}

Pixel grau(std::uint8_t g, std::uint8_t alpha = 255) { return {g, g, g, alpha}; }

// The texture names a material's channels point at ("" for none).
std::array<std::string, 3> kanaele(const Bytes& bytes, std::string_view material) {
    const auto paket = upkg::Paket::lese(bytes).value();
    // The material must exist in the package. The channel values are export indices, and each is
    // turned into that export's object name.
    const auto k = material::kanaele(paket, bytes, static_cast<std::uint32_t>(paket.finde_export(material).value()));
    std::array<std::string, 3> namen;
    // A channel the material does not carry keeps its slot as an empty string, so the array always
    // has three entries in the order diffuse, normal, specular.
    const std::array<std::optional<std::uint32_t>, 3> kanal = {k.diffus, k.normal, k.spekular};
    for (std::size_t i = 0; i < 3; ++i) {
        if (kanal[i]) namen[i] = paket.exporte[*kanal[i]].objekt_name;
    }
    return namen;
}

// Holds one texture export read back three ways: the parsed texture, its first mip decoded to
// RGBA, and the property list of the same object data.
struct Gelesen {
    textur::Textur textur;
    Bild bild;
    props::Liste eigenschaften;
};

Gelesen textur_in(const Bytes& bytes, std::string_view name) {
    const auto paket = upkg::Paket::lese(bytes).value();
    // The lookup is limited to class "Texture", so a material that shares the name cannot be
    // picked up instead.
    const auto daten = paket.objekt_daten(bytes, paket.finde_export(name, "Texture").value()).value();
    auto t = textur::lese(daten, paket.namen).value();
    auto bild = textur::nach_rgba(t, 0).value();
    // The properties are read from offset 0 of the same object data that the texture parser used.
    return {std::move(t), std::move(bild), props::lese(daten, 0, paket.namen).value()};
}

// Every texture reads and every jump mark points right.
void marken_stimmen(const Bytes& bytes, std::size_t texturen) {
    // The expected value pairs the texture count with an empty second member. This means every
    // texture counted as readable and nothing was listed against the marks.
    EXPECT_EQ(textur::marken_stand(bytes).value(), (textur::MarkenStand{texturen, {}}));
}

// Builds the report's closing line. The same count is used for both readable pictures and matching
// marks, and the sizes are those of the input and output byte arrays.
std::string summe(const Bytes& vorher, const Bytes& nachher, std::size_t texturen) {
    return text::f("ESam_TEX.utx {} -> {} B, {} Bilder lesbar, {} Marken stimmen", vorher.size(), nachher.size(),
                   texturen, texturen);
}

// The sheets come in the order diffuse (red), normal (flat blue) and specular (dark grey). The
// default edge of 16 is smaller than the 64 requested in the tests, so the reported 64x64 shows
// the sheets are resized to the requested edge.
einbau::Blattsatz anzugblaetter(std::uint32_t kante = 16) {
    return {flaeche(kante, kante, {200, 30, 30, 255}), flaeche(kante, kante, {128, 128, 255, 255}),
            flaeche(kante, kante, grau(60))};
}

// ---- Outfit sheets ----

TEST(AnzugBlaetter, DreiTexturenNachDemErstenMaterialUndAlleUmgebogen) {
    kit::SamTexBauer tex;
    // Each material gets its own texture set in a different format. This lets the report show
    // which one serves as the template.
    tex.material_mit_texturen("SamA_Body", Format::DXT1, 8);
    tex.material_mit_texturen("SamNaked_Body", Format::RGBA8, 4);
    tex.material_mit_texturen("SamB_Body", Format::DXT5, 8);
    // Only two channels, on another material's textures.
    tex.material("Halb", {{"Base", 9}, {"Normal", 10}});
    const Bytes alt = tex.bauen();
    // SamB_Body is left out of the group, and the test checks that its channels stay untouched.
    const std::vector<Blattgruppe> gruppen{{"SamSwatDA", anzugblaetter(), {"SamA_Body", "SamNaked_Body", "Halb"}}};

    // The template is SamA_Body's textures, the first material listed, so the new sheets are DXT1
    // and not SamNaked_Body's RGBA8.
    const auto neu = einbau::sam_tex_taucher(alt, gruppen, 64);
    ASSERT_TRUE(neu) << neu.error();
    const auto& [bytes, bericht] = *neu;
    // There is one build line per new texture and one re-point line per material, naming only the
    // channels it had. The count is 12: three materials with three textures each make 9, plus 3
    // new ones. Halb adds no textures of its own.
    EXPECT_EQ(bericht, (Bericht{
                           "SamSwatDA_D: 64x64 DXT1 nach Vorbild SamA_Body_D",
                           "SamSwatDA_N: 64x64 DXT1 nach Vorbild SamA_Body_N",
                           "SamSwatDA_S: 64x64 DXT1 nach Vorbild SamA_Body_S",
                           "SamA_Body -> SamSwatDA_D (Base, Normal, SpecularMask)",
                           "SamNaked_Body -> SamSwatDA_D (Base, Normal, SpecularMask)",
                           "Halb -> SamSwatDA_D (Base, Normal)",
                           "12 Textur-Sprungmarken nachgezogen",
                           summe(alt, bytes, 12),
                       }));
    const std::array<std::string, 3> swat = {"SamSwatDA_D", "SamSwatDA_N", "SamSwatDA_S"};
    EXPECT_EQ(kanaele(bytes, "SamA_Body"), swat);
    EXPECT_EQ(kanaele(bytes, "SamNaked_Body"), swat);
    // Halb had no specular channel, so it stays empty rather than being given the new specular
    // sheet.
    EXPECT_EQ(kanaele(bytes, "Halb"), (std::array<std::string, 3>{"SamSwatDA_D", "SamSwatDA_N", ""}));
    EXPECT_EQ(kanaele(bytes, "SamB_Body"), (std::array<std::string, 3>{"SamB_Body_D", "SamB_Body_N", "SamB_Body_S"}));
    marken_stimmen(bytes, 12);

    // Shaped after the template, without its link to a high-resolution
    // texture that would cover the new picture.
    const auto d = textur_in(bytes, "SamSwatDA_D");
    EXPECT_EQ(d.textur.format, Format::DXT1);
    EXPECT_EQ(d.textur.mips.size(), 5u);  // 64 down to 4
    EXPECT_FALSE(d.eigenschaften.finde("LinkedHiResTexture"));
    EXPECT_TRUE(textur_in(bytes, "SamA_Body_D").eigenschaften.finde("LinkedHiResTexture"));
    // A tolerance of 8 on the centre pixel allows for DXT1 compression losses. The red and green
    // must still be those of the red diffuse sheet.
    const Pixel mitte = d.bild.hole(32, 32);
    EXPECT_NEAR(mitte[0], 200, 8);
    EXPECT_NEAR(mitte[1], 30, 8);
}

// The specular edge is a quarter of the requested edge but at least 64. For 128: 128/4 = 32,
// raised to 64. For 256: 64. For 512: 128.
TEST(AnzugBlaetter, SpekularkanteEinViertelAberMindestens64) {
    kit::SamTexBauer tex;
    tex.material_mit_texturen("SamA_Body", Format::RGBA8, 4);
    const Bytes alt = tex.bauen();
    const std::vector<Blattgruppe> gruppen{{"SamSwatDA", anzugblaetter(), {"SamA_Body"}}};
    for (const auto& [kante, spekular] : {std::pair{128u, 64u}, {256u, 64u}, {512u, 128u}}) {
        const auto neu = einbau::sam_tex_taucher(alt, gruppen, kante);
        ASSERT_TRUE(neu) << neu.error();
        // The normal sheet keeps the full requested edge, and its format follows the RGBA8
        // template.
        EXPECT_EQ(neu->second[1], text::f("SamSwatDA_N: {}x{} RGBA8 nach Vorbild SamA_Body_N", kante, kante));
        EXPECT_EQ(neu->second[2], text::f("SamSwatDA_S: {}x{} RGBA8 nach Vorbild SamA_Body_S", spekular, spekular));
    }
}

TEST(AnzugBlaetter, ZweiGruppenNacheinander) {
    kit::SamTexBauer tex;
    tex.material_mit_texturen("SamA_Body", Format::DXT1, 8);
    tex.material_mit_texturen("SamC_Body", Format::DXT1, 8);
    const Bytes alt = tex.bauen();
    const std::vector<Blattgruppe> gruppen{{"SamDiving", anzugblaetter(), {"SamA_Body"}},
                                           {"SamDivingDark", anzugblaetter(), {"SamC_Body"}}};
    const auto neu = einbau::sam_tex_taucher(alt, gruppen, 64);
    ASSERT_TRUE(neu) << neu.error();
    EXPECT_EQ(neu->second[3], "SamDivingDark_D: 64x64 DXT1 nach Vorbild SamC_Body_D");
    EXPECT_EQ(neu->second[6], "SamA_Body -> SamDiving_D (Base, Normal, SpecularMask)");
    EXPECT_EQ(neu->second[7], "SamC_Body -> SamDivingDark_D (Base, Normal, SpecularMask)");
    EXPECT_EQ(kanaele(neu->first, "SamC_Body"),
              (std::array<std::string, 3>{"SamDivingDark_D", "SamDivingDark_N", "SamDivingDark_S"}));
    marken_stimmen(neu->first, 12);
}

// The package error of bytes that are no package, as the sheets report it.
std::string kein_paket(const Bytes& bytes) {
    // The expected message is taken from the package reader itself, prefixed with the file name,
    // so the test follows whatever that reader reports.
    return "ESam_TEX.utx: " + upkg::Paket::lese(bytes).error().anzeige();
}

// A package whose texture "Kaputt_D" has no mip list.
Bytes mit_kaputter_textur(kit::SamTexBauer& tex) {
    // The tag list is finished with nothing added, which gives the texture no mip list. The
    // material's Normal and SpecularMask point at exports 2 and 3.
    const auto kaputt = tex.paket().objekt("Texture", "Kaputt_D", kit::Tags(tex.paket().namen()).fertig());
    tex.material("Kaputt", {{"Base", kaputt}, {"Normal", 2}, {"SpecularMask", 3}});
    return tex.bauen();
}

// A package whose texture "Fern_D" claims data far behind its end: a package
// of its own, as nothing can be appended to it.
Bytes mit_ferner_textur() {
    // This uses a fresh builder, separate from the shared one the error tests pass in.
    kit::SamTexBauer tex;
    tex.material_mit_texturen("SamA_Body", Format::DXT1, 8);
    // The stelle pair sets where the export claims its data lies, beyond the end of the built
    // bytes.
    const auto fern = tex.paket().exportieren(
        {.klasse = tex.paket().klasse("Texture"), .name = "Fern_D", .stelle = std::pair{90000, 4}});
    tex.material("Fern", {{"Base", fern}, {"Normal", 2}, {"SpecularMask", 3}});
    return tex.bauen();
}

// Produces the expected message by running the same texture reader on the broken texture, so the
// test does not hard-code its wording.
std::string lesefehler(const Bytes& bytes, std::string_view textur) {
    const auto paket = upkg::Paket::lese(bytes).value();
    const auto daten = paket.objekt_daten(bytes, paket.finde_export(textur).value()).value();
    return text::f("{}: {}", textur, textur::lese(daten, paket.namen).error().anzeige());
}

TEST(AnzugBlaetter, Fehler) {
    kit::SamTexBauer tex;
    tex.material_mit_texturen("SamA_Body", Format::DXT1, 8);
    tex.material("Ohne", {{"Base", 1}, {"Normal", 2}});
    tex.material("Leer", {});
    const Bytes paket = mit_kaputter_textur(tex);
    const Bytes fern = mit_ferner_textur();
    // Forty filler bytes that do not form a package.
    const Bytes muell(40, 0x5A);

    struct Fall {
        Bytes bytes;
        std::vector<Blattgruppe> gruppen;
        std::uint32_t kante;
        std::string fehler;
    };
    // Wraps a material list into the single group used by every case.
    const auto g = [](std::vector<std::string> materialien) {
        return std::vector<Blattgruppe>{{"SamSwatDA", anzugblaetter(), std::move(materialien)}};
    };
    // The cases run on separate calls. The last two show that a later material is checked after a
    // valid first one, and a missing later material gives the shorter message without the file
    // name.
    const std::vector<Fall> faelle{
        {muell, g({"SamA_Body"}), 64, kein_paket(muell)},
        {paket, {}, 64, "keine Gruppe"},
        {paket, g({}), 64, "kein Material genannt"},
        {paket, g({"Fehlt"}), 64, "Fehlt fehlt in ESam_TEX.utx"},
        // The diffuse and the normal texture were built in memory already.
        {paket, g({"Ohne"}), 64, "Ohne: Kanal SpecularMask fehlt"},
        {fern, g({"Fern"}), 64, "Vorbild ausserhalb"},
        {paket, g({"Kaputt"}), 64, lesefehler(paket, "Kaputt_D")},
        {paket, g({"SamA_Body"}), 100, "100x100 ist keine Zweierpotenz"},
        {paket, g({"SamA_Body", "Leer"}), 64, "Leer fuehrt keinen der drei Kanaele"},
        {paket, g({"SamA_Body", "Fehlt"}), 64, "Fehlt fehlt"},
    };
    for (const auto& f : faelle) {
        // Labels any failure with the expected message of the case.
        SCOPED_TRACE(f.fehler);
        EXPECT_EQ(einbau::sam_tex_taucher(f.bytes, f.gruppen, f.kante).error(), f.fehler);
    }
}

// ---- Goggle sheets ----

// The whole texture in UV: the old goggles' and the housing's triangles.
const std::vector<bild::UvDreieck> GANZ{{{{0, 0}, {1, 0}, {0, 1}}}, {{{1, 0}, {1, 1}, {0, 1}}}};

// The insel rectangle is optional. Without it the whole sheet is used. The export name is fixed,
// and the goggle UVs cover the whole texture.
samkopf::Brilleplan plan(std::string material, std::optional<std::array<float, 4>> insel = std::nullopt) {
    samkopf::Brilleplan p;
    p.material = std::move(material);
    p.insel = insel;
    p.export_name = "SamB";
    p.brillen_uv = GANZ;
    return p;
}

// The diffuse sheet's alpha of 7 lets the tests see that the output comes out opaque. hell sets
// its grey level.
dagent::Blaetter brillenblaetter(std::uint32_t kante = 16, std::uint8_t hell = 200) {
    // The alpha of the sheets does not carry over.
    return {{"gogo_d", flaeche(kante, kante, grau(hell, 7))},
            {"gogo_n", flaeche(kante, kante, {200, 200, 200, 255})},
            {"gogo_s", flaeche(kante, kante, grau(30))}};
}

// Both materials point at the same three textures, so re-pointing one must leave the other alone.
// Only the diffuse texture is built with the extra flag set.
Bytes brillenpaket(std::uint32_t kante = 8, std::uint8_t alt_hell = 100) {
    kit::SamTexBauer tex;
    const auto d = tex.textur_anlegen("Goggle_D", flaeche(kante, kante, grau(alt_hell)), Format::RGBA8, true);
    const auto n = tex.textur_anlegen("Goggle_N", flaeche(kante, kante, {128, 128, 255, 255}), Format::RGBA8);
    const auto s = tex.textur_anlegen("Goggle_S", flaeche(kante, kante, grau(40)), Format::DXT1);
    tex.material("Goggle", {{"Base", d}, {"Normal", n}, {"SpecularMask", s}});
    tex.material("Goggle2", {{"Base", d}, {"Normal", n}, {"SpecularMask", s}});
    return tex.bauen();
}

TEST(BrillenBlaetter, GanzesBlattOhneRechteck) {
    const Bytes alt = brillenpaket();
    const std::vector plaene{plan("Goggle")};
    const auto neu = einbau::sam_tex_da_brille(alt, brillenblaetter(), plaene, GANZ);
    ASSERT_TRUE(neu) << neu.error();
    const auto& [bytes, bericht] = *neu;
    // 64 texels is the whole 8x8 old diffuse, and 256 is the whole 16x16 sheet. The factor is
    // 100/200 = 0.5. The new textures take the sheet size of 16x16, not the template's 8x8, while
    // the format still follows each template.
    EXPECT_EQ(bericht, (Bericht{
                           "Goggle: CTs Brille bedeckt 64 Texel auf Goggle_D (100.0), DAs Gehaeuse 256 Texel (200.0)",
                           "Goggle: Helligkeit 200.0 -> 100.0 (Faktor 0.500)",
                           "Goggle_D_DA: 16x16 RGBA8 nach Vorbild Goggle_D",
                           "Goggle_N_DA: 16x16 RGBA8 nach Vorbild Goggle_N",
                           "Goggle_S_DA: 16x16 DXT1 nach Vorbild Goggle_S",
                           "Goggle -> Goggle_D_DA, Goggle_N_DA, Goggle_S_DA",
                           "6 Textur-Sprungmarken nachgezogen",
                           summe(alt, bytes, 6),
                       }));
    EXPECT_EQ(kanaele(bytes, "Goggle"), (std::array<std::string, 3>{"Goggle_D_DA", "Goggle_N_DA", "Goggle_S_DA"}));
    // Only the goggle material is re-pointed.
    EXPECT_EQ(kanaele(bytes, "Goggle2"), (std::array<std::string, 3>{"Goggle_D", "Goggle_N", "Goggle_S"}));
    marken_stimmen(bytes, 6);
    const auto d = textur_in(bytes, "Goggle_D_DA");
    // 200 x 0.5 gives grey 100, and the sheet's alpha of 7 comes back as 255.
    EXPECT_EQ(d.bild, flaeche(16, 16, grau(100)));
    EXPECT_FALSE(d.eigenschaften.finde("LinkedHiResTexture"));
    // A normal sheet taken whole is not renormalised.
    EXPECT_EQ(textur_in(bytes, "Goggle_N_DA").bild, flaeche(16, 16, {200, 200, 200, 255}));
}

TEST(BrillenBlaetter, RechteckInEinerKopieDesAltenBlatts) {
    const Bytes alt = brillenpaket(512);
    // The rectangle reads as x from 0.5 to 0.75 and y from 0 to 0.25 of the old sheet. On 512 this
    // is x 256 to 384 and y 0 to 128, which gives the reported 128x128 at (256,0).
    const std::vector plaene{plan("Goggle", std::array{0.5f, 0.75f, 0.0f, 0.25f})};
    // A housing darker than the old goggles keeps its colours.
    const auto neu = einbau::sam_tex_da_brille(alt, brillenblaetter(16, 60), plaene, GANZ);
    ASSERT_TRUE(neu) << neu.error();
    const auto& [bytes, bericht] = *neu;
    EXPECT_EQ(bericht, (Bericht{
                           "Goggle: CTs Brille bedeckt 262144 Texel auf Goggle_D (100.0), DAs Gehaeuse 256 Texel "
                           "(60.0)",
                           "Goggle: Helligkeit 60.0 -> 60.0 (Faktor 1.000)",
                           "Goggle: Goggle_D als Kopie 512x512, Brille auf 128x128 bei (256,0)",
                           "Goggle_D_DAI: 512x512 RGBA8 nach Vorbild Goggle_D",
                           "Goggle: Goggle_N als Kopie 512x512, Brille auf 128x128 bei (256,0)",
                           "Goggle_N_DAI: 512x512 RGBA8 nach Vorbild Goggle_N",
                           "Goggle: Goggle_S als Kopie 512x512, Brille auf 128x128 bei (256,0)",
                           "Goggle_S_DAI: 512x512 DXT1 nach Vorbild Goggle_S",
                           "Goggle -> Goggle_D_DAI, Goggle_N_DAI, Goggle_S_DAI",
                           "6 Textur-Sprungmarken nachgezogen",
                           summe(alt, bytes, 6),
                       }));
    marken_stimmen(bytes, 6);
    const auto d = textur_in(bytes, "Goggle_D_DAI").bild;
    // The opposite inside corners hold the pasted grey. Just left of, right of and below the
    // rectangle, the old grey 100 of the copy remains.
    EXPECT_EQ(d.hole(256, 0), grau(60));
    EXPECT_EQ(d.hole(383, 127), grau(60));
    for (const auto& [x, y] : {std::pair{255u, 0u}, {384u, 0u}, {256u, 128u}}) EXPECT_EQ(d.hole(x, y), grau(100));
    const auto n = textur_in(bytes, "Goggle_N_DAI").bild;
    // The expected inside colour is the sheet colour after normalen_richten. The check at 309
    // confirms that this differs from the raw sheet colour, so the comparison proves the pasted
    // normals are renormalised.
    auto gerichtet = flaeche(1, 1, {200, 200, 200, 255});
    gerichtet.normalen_richten();
    EXPECT_NE(gerichtet.hole(0, 0), (Pixel{200, 200, 200, 255}));
    EXPECT_EQ(n.hole(300, 60), gerichtet.hole(0, 0));
    // Outside the rectangle the copy keeps the old flat normal.
    EXPECT_EQ(n.hole(384, 60), (Pixel{128, 128, 255, 255}));
    EXPECT_EQ(n.hole(300, 128), (Pixel{128, 128, 255, 255}));
}

TEST(BrillenBlaetter, RechteckAmRandAbgeschnittenUndVerkehrtEinTexelBreit) {
    const Bytes alt = brillenpaket(8);
    struct Fall {
        std::array<float, 4> insel;
        std::string zeile;
        Pixel ecke_unten_rechts;
    };
    // With an 8x8 sheet, the first case gives x 6 to 12 and y 4 to 16. This reaches past the edge,
    // so the rectangle is 6x12 at (6,4) and pixel (7,7) lies inside it. In the second case x runs
    // backwards from 4 to 2 and ends one texel wide, so (7,7) keeps the flat normal.
    const Fall faelle[] = {
        {{0.75f, 1.5f, 0.5f, 2.0f}, "Goggle: Goggle_N als Kopie 8x8, Brille auf 6x12 bei (6,4)", {200, 200, 200, 255}},
        {{0.5f, 0.25f, 0.0f, 0.5f}, "Goggle: Goggle_N als Kopie 8x8, Brille auf 1x4 bei (4,0)", {128, 128, 255, 255}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeile);
        const std::vector plaene{plan("Goggle", f.insel)};
        const auto neu = einbau::sam_tex_da_brille(alt, brillenblaetter(), plaene, GANZ);
        ASSERT_TRUE(neu) << neu.error();
        EXPECT_EQ(neu->second[4], f.zeile);
        const auto n = textur_in(neu->first, "Goggle_N_DAI").bild;
        EXPECT_EQ(n.breite, 8u);
        auto erwartet = flaeche(1, 1, f.ecke_unten_rechts);
        // Only the inside case, recognised by the red value 200, expects the renormalised colour.
        if (f.ecke_unten_rechts[0] == 200) erwartet.normalen_richten();
        EXPECT_EQ(n.hole(7, 7), erwartet.hole(0, 0));
    }
}

TEST(BrillenBlaetter, HelligkeitDemAltenGehaeuseAngeglichen) {
    struct Fall {
        std::uint8_t alt, da;
        std::vector<std::string> zeilen;  // behind the coverage line
        std::uint8_t ergebnis;
    };
    // 50/200 gives a factor of 0.25. For 1 against 255, the report gives 0.050 rather than 1/255,
    // so 255 becomes 12.8 and the pixel rounds to 13. When the housing is grey 1, below the old
    // 100, no brightness line appears at all.
    const Fall faelle[] = {
        {50, 200, {"Goggle: Helligkeit 200.0 -> 50.0 (Faktor 0.250)"}, 50},
        {1, 255, {"Goggle: Helligkeit 255.0 -> 12.8 (Faktor 0.050)"}, 13},
        // A darker housing keeps its colours.
        {100, 50, {"Goggle: Helligkeit 50.0 -> 50.0 (Faktor 1.000)"}, 50},
        {100, 1, {}, 1},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(int(f.da));
        const Bytes alt = brillenpaket(8, f.alt);
        const std::vector plaene{plan("Goggle")};
        const auto neu = einbau::sam_tex_da_brille(alt, brillenblaetter(16, f.da), plaene, GANZ);
        ASSERT_TRUE(neu) << neu.error();
        const std::vector<std::string> zeilen(neu->second.begin() + 1, neu->second.begin() + 1 + f.zeilen.size());
        EXPECT_EQ(zeilen, f.zeilen);
        EXPECT_EQ(neu->second[1 + f.zeilen.size()], "Goggle_D_DA: 16x16 RGBA8 nach Vorbild Goggle_D");
        EXPECT_EQ(textur_in(neu->first, "Goggle_D_DA").bild.hole(3, 3), grau(f.ergebnis));
    }
}

TEST(BrillenBlaetter, GleicherSchluesselTeiltDenSatz) {
    const Bytes alt = brillenpaket(8);
    const std::array r{0.5f, 0.75f, 0.0f, 0.25f};
    // Below 1/4096 apart: the same rectangle.
    const std::array fast{0.5f + 1e-5f, 0.75f, 0.0f, 0.25f};
    // The first three plans share one key across two materials. The fourth uses another rectangle
    // but builds textures with the same names.
    const std::vector plaene{plan("Goggle", r), plan("Goggle", fast), plan("Goggle2", r),
                             plan("Goggle", std::array{0.0f, 0.5f, 0.0f, 0.5f})};
    const auto neu = einbau::sam_tex_da_brille(alt, brillenblaetter(), plaene, GANZ);
    ASSERT_TRUE(neu) << neu.error();
    const auto& bericht = neu->second;
    std::vector<std::string> gebaut, umgebogen;
    for (const auto& z : bericht) {
        if (z.find("nach Vorbild") != std::string::npos) gebaut.push_back(z);
        if (z.find(" -> Goggle") != std::string::npos) umgebogen.push_back(z);
    }
    // The fourth plan builds its textures again under the same names: they
    // are dropped.
    EXPECT_EQ(gebaut, (std::vector<std::string>{"Goggle_D_DAI: 8x8 RGBA8 nach Vorbild Goggle_D",
                                                "Goggle_N_DAI: 8x8 RGBA8 nach Vorbild Goggle_N",
                                                "Goggle_S_DAI: 8x8 DXT1 nach Vorbild Goggle_S"}));
    // The 4x4 at (0,0) comes from 0 to 0.5 of 8. Its copy line appears once, from the fourth plan.
    EXPECT_EQ(std::ranges::count(bericht, "Goggle: Goggle_D als Kopie 8x8, Brille auf 4x4 bei (0,0)"), 1);
    const std::string satz = " -> Goggle_D_DAI, Goggle_N_DAI, Goggle_S_DAI";
    // All four plans re-point their material to the one kept set, including the fourth, whose own
    // build was dropped.
    EXPECT_EQ(umgebogen, (std::vector<std::string>{"Goggle" + satz, "Goggle" + satz, "Goggle2" + satz,
                                                   "Goggle" + satz}));
    EXPECT_EQ(kanaele(neu->first, "Goggle2"),
              (std::array<std::string, 3>{"Goggle_D_DAI", "Goggle_N_DAI", "Goggle_S_DAI"}));
    // 3 original plus 3 new textures shows that only one set was added.
    marken_stimmen(neu->first, 6);
}

TEST(BrillenBlaetter, Fehler) {
    kit::SamTexBauer tex;
    tex.material_mit_texturen("Goggle", Format::RGBA8, 8);
    tex.material("Ohne", {{"Base", 1}, {"Normal", 2}});
    // Its channels are found under "Specular", but it is switched under
    // "SpecularMask".
    tex.material("Anders", {{"Base", 1}, {"Normal", 2}, {"Specular", 3}});
    // P8 without a palette cannot be unpacked.
    const auto p8 = tex.paket().objekt(
        "Texture", "P8_D",
        kit::textur_objekt(kit::Tags(tex.paket().namen()).byte("Format", 0).ganz("USize", 4).ganz("VSize", 4).fertig(),
                           {{Bytes(16, 1), 4, 4}}, 0));
    tex.material("Palette", {{"Base", p8}, {"Normal", 2}, {"SpecularMask", 3}});
    const Bytes paket = mit_kaputter_textur(tex);
    const Bytes fern = mit_ferner_textur();
    const Bytes muell(40, 0x5A);

    auto zwei = brillenblaetter();
    // Dropping the last sheet leaves two, which triggers the count check.
    zwei.pop_back();
    struct Fall {
        Bytes bytes;
        dagent::Blaetter blaetter;
        std::vector<samkopf::Brilleplan> plaene;
        std::string fehler;
    };
    // In the last case the first plan is valid. The second fails only when its channel is
    // switched, and the error names the material and the channel.
    const std::vector<Fall> faelle{
        {muell, brillenblaetter(), {plan("Goggle")}, kein_paket(muell)},
        {paket, zwei, {plan("Goggle")}, "brauche genau drei Brillenblaetter (D, N, S)"},
        {paket, brillenblaetter(), {}, "kein Brillenmaterial im Plan"},
        {paket, brillenblaetter(), {plan("Fehlt")}, "Fehlt fehlt in ESam_TEX.utx"},
        {paket, brillenblaetter(), {plan("Ohne")}, "Ohne: Kanal SpecularMask fehlt"},
        {fern, brillenblaetter(), {plan("Fern")}, "Blatt ausserhalb"},
        {paket, brillenblaetter(), {plan("Kaputt")}, lesefehler(paket, "Kaputt_D")},
        {paket, brillenblaetter(), {plan("Palette")}, "P8_D: nicht auspackbar"},
        {paket, brillenblaetter(12), {plan("Goggle")}, "12x12 ist keine Zweierpotenz"},
        {paket, brillenblaetter(), {plan("Goggle"), plan("Anders")},
         "Anders.SpecularMask: Eigenschaft SpecularMask fehlt"},
    };
    for (const auto& f : faelle) {
        // Labels any failure with the expected message of the case.
        SCOPED_TRACE(f.fehler);
        EXPECT_EQ(einbau::sam_tex_da_brille(f.bytes, f.blaetter, f.plaene, GANZ).error(), f.fehler);
    }
}

}  // namespace

}  // namespace samtex_test
