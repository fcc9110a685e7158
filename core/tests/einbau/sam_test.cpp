// Sam's packages: the outfit pass and the head rebuild step on synthetic
// packages, and the Sam pass of an install end to end, with fakes for the
// transplant and the head rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "einbau/sam.hpp"
#include "formate/material.hpp"
#include "formate/objio.hpp"
#include "formate/textur.hpp"
#include "kit/anzug.hpp"
#include "kit/dagent.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/hud.hpp"
#include "kit/sam.hpp"
#include "kit/spiel.hpp"

namespace sam_test {

namespace {

namespace fs = std::filesystem;
using einbau::Baustellen;
using einbau::Bericht;
using einbau::Ergebnis;
using einbau::Tauchanzug;
using einbau::Tauchziel;
using kit::Bytes;
using Paar = std::pair<Tauchziel, Tauchanzug>;

// Texture edge passed to taucher_einsetzen; the first test's report then names 64x64 sheets.
constexpr std::uint32_t KANTE = 64;

// Joins with commas, with no separator before the first name; an empty span gives an empty string.
// Used for the fakes' call notes and for failure output.
std::string verbunden(std::span<const std::string> namen) {
    std::string s;
    for (const auto& n : namen) s += (s.empty() ? "" : ",") + n;
    return s;
}

// Fakes for the transplant, each noting its call: the taboo material is
// "SamHead"; a target's body materials are its others; the transplant hands
// the object back unchanged with fixed counts.
Baustellen anzug_attrappen(std::vector<std::string>& rufe) {
    // Every noting fake captures rufe by reference, so the caller's vector must outlive the
    // returned Baustellen. Tests compare the recorded order of calls.
    Baustellen b;
    b.tabu_materialien = [&rufe](std::span<const std::uint8_t>, const upkg::Paket&,
                                 std::span<const std::string> auslassen) {
        // Notes the models to be transplanted. Target A stands for both SamA and Sam_Naked, as the
        // first test's "tabu SamA,Sam_Naked,SamC,SamD" shows.
        rufe.push_back("tabu " + verbunden(auslassen));
        return Ergebnis<std::vector<std::string>>(std::vector<std::string>{"SamHead"});
    };
    // Hands back SamA's export bytes if the package has SamA, else nullopt. A transplant that
    // receives them notes "mit Mund".
    b.mund_vorbild = [&rufe](std::span<const std::uint8_t> bytes, const upkg::Paket& paket) {
        rufe.push_back("mund");
        const auto sam_a = paket.finde_export("SamA", "SkeletalMesh");
        if (!sam_a) return Ergebnis<std::optional<Bytes>>(std::nullopt);
        const auto daten = paket.objekt_daten(bytes, *sam_a);
        return Ergebnis<std::optional<Bytes>>(Bytes(daten->begin(), daten->end()));
    };
    // Returns an empty skin, so only the outfit name read leaves a trace.
    b.haut_aus_buendel = [&rufe](std::span<const einbau::Eintrag>, std::string_view name) {
        rufe.push_back("haut " + std::string(name));
        return Ergebnis<dasam::DaHaut>(dasam::DaHaut{});
    };
    // Keeps each material of the mesh that is not taboo, once, sorted. Because the taboo fake
    // always names SamHead, the shared head never ends up usable. material::pfad(...).value()
    // throws on an unresolved reference. Nothing is noted here.
    b.hautplan = [](std::span<const std::uint8_t>, const skelett::SkeletalMesh& mesh, const upkg::Paket& paket,
                    std::span<const std::string> tabu) {
        dasam::Hautplan plan;
        for (const auto ref : mesh.materialien) {
            const auto name = material::pfad(paket, ref).value().name;
            if (std::ranges::find(tabu, name) == tabu.end() && std::ranges::find(plan.nutzbar, name) == plan.nutzbar.end())
                plan.nutzbar.push_back(name);
        }
        std::ranges::sort(plan.nutzbar);
        return Ergebnis<dasam::Hautplan>(plan);
    };
    // Notes the usable materials and whether a mouth came. Returns the object bytes unchanged,
    // with the fixed counts that anzugzeile spells out, e.g. deckung 0.875 shown as 87.5 %.
    b.verpflanzen = [&rufe](std::span<const std::uint8_t> objekt, const upkg::Paket&, const dasam::DaHaut&,
                            std::span<const std::string> nutzbar, std::span<const std::pair<std::uint16_t, std::string>>,
                            std::optional<std::span<const std::uint8_t>> mund) {
        rufe.push_back("verpflanzen " + verbunden(nutzbar) + (mund ? " mit Mund" : ""));
        dasam::Verpflanzt v{.daten = Bytes(objekt.begin(), objekt.end()),
                            .bericht = {.materialien = {nutzbar.begin(), nutzbar.end()}, .zeilen = {}},
                            .dreiecke = 4,
                            .punkte = 6,
                            .band = 12,
                            .deckung = 0.875f,
                            .mager = 1,
                            .rueckfall = 2,
                            .stillgelegt = 3};
        return Ergebnis<dasam::Verpflanzt>(std::move(v));
    };
    // Three 8x8 sheets differing only in red (200, 128, 60). A change of order would show in the
    // written textures.
    b.hautblaetter_aus_buendel = [&rufe](std::span<const einbau::Eintrag>, std::string_view name) {
        rufe.push_back("blaetter " + std::string(name));
        const auto blatt = [](std::uint8_t r) {
            auto bild = bild::Bild::neu(8, 8);
            // Row-major fill: i % 8 is the column and i / 8 the row, covering all 64 pixels.
            for (std::uint32_t i = 0; i < 64; ++i) bild.setze(i % 8, i / 8, {r, 40, 40, 255});
            return bild;
        };
        return Ergebnis<einbau::Blattsatz>(einbau::Blattsatz{blatt(200), blatt(128), blatt(60)});
    };
    return b;
}

// Sam with his four suits, the naked body and a head of his own; every suit
// has a body material of its own besides the shared head. His texture
// package has three textures for each of these materials and the goggles'.
std::vector<kit::SamModell> sams_modelle() {
    // Each entry is a model name and its material list. SamKopf carries SamHead in both slots and
    // so has no body material of its own.
    return {{"SamA", {"SamA_Body", "SamHead"}},   {"Sam_Naked", {"SamNaked_Body", "SamHead"}},
            {"SamB", {"SamB_Body", "SamHead"}},   {"SamC", {"SamC_Body", "SamHead"}},
            {"SamD", {"SamD_Body", "SamHead"}},   {"SamKopf", {"SamHead", "SamHead"}}};
}

// Seven materials with three DXT1 textures each make 21 textures. A material plus its textures
// gives 7 * 4 = 28 exports, as the relief test checks.
Bytes sams_texturen() {
    kit::SamTexBauer tex;
    for (const auto* m : {"SamA_Body", "SamNaked_Body", "SamB_Body", "SamC_Body", "SamD_Body", "SamHead", "SamGoggle"})
        tex.material_mit_texturen(m, textur::Format::DXT1, 8);
    return tex.bauen();
}

// Expected report line for one transplanted target, with the fake's fixed counts. The label is how
// the pass names the outfit (LIGHT, DARK, SWAT).
std::string anzugzeile(std::string_view ziel, std::string_view label) {
    return text::f("{}: Taucheranzug {} eingesetzt -- 4 Dreiecke, 6 Punkte, Band 12 von 65535, Bindung 87.5 % "
                   "gedeckt, 1 mager, 2 Rueckfall, 3 Abschnitte stillgelegt",
                   ziel, label);
}

// Resolves the export that a material's diffuse channel points to. value() and at() throw if the
// material or channel is missing.
std::string diffus(const Bytes& bytes, std::string_view material) {
    const auto paket = upkg::Paket::lese(bytes).value();
    const auto k = material::kanaele(paket, bytes, static_cast<std::uint32_t>(paket.finde_export(material).value()));
    return paket.exporte.at(k.diffus.value()).objekt_name;
}

TEST(Taucher, ZweiAnzuegeAufDreiAnzuegenMitIhrenBlaettern) {
    const Bytes sam = kit::sam_modelle(sams_modelle());
    const Bytes tex = sams_texturen();
    std::vector<std::string> rufe;
    const auto b = anzug_attrappen(rufe);
    // C and D share one outfit and its sheets; A's outfit reads the same
    // skin but other sheets.
    const std::vector<Paar> taucher{
        {Tauchziel::A, Tauchanzug::Hell}, {Tauchziel::C, Tauchanzug::Dunkel}, {Tauchziel::D, Tauchanzug::Dunkel}};

    // An empty fourth argument and the noting fakes; the real code only supplies the order and the
    // report.
    const auto bau = einbau::taucher_einsetzen(sam, tex, taucher, {}, KANTE, b);
    ASSERT_TRUE(bau) << bau.error();
    // Taboo and mouth are fetched once. Then each target reads its skin and transplants its
    // meshes, A covering SamA and Sam_Naked. Finally sheets are read once per distinct outfit, and
    // the shared DARK outfit of C and D is read only once.
    EXPECT_EQ(rufe, (std::vector<std::string>{
                        "tabu SamA,Sam_Naked,SamC,SamD",
                        "mund",
                        "haut SamDiving_B",
                        "verpflanzen SamA_Body mit Mund",
                        "verpflanzen SamNaked_Body mit Mund",
                        "haut SamDiving_B",
                        "verpflanzen SamC_Body mit Mund",
                        "haut SamDiving_B",
                        "verpflanzen SamD_Body mit Mund",
                        "blaetter SamDiving_B",
                        "blaetter SamDiving_A",
                    }));
    const auto& bericht = bau->bericht;
    // 4 transplant lines, 6 texture lines (two outfits times three), 4 re-pointed materials, 2
    // package lines and 1 model line make 17.
    ASSERT_EQ(bericht.size(), 4u + 6u + 4u + 2u + 1u) << verbunden(bericht);
    EXPECT_EQ(bericht[0], anzugzeile("SamA", "LIGHT"));
    EXPECT_EQ(bericht[1], anzugzeile("Sam_Naked", "LIGHT"));
    EXPECT_EQ(bericht[2], anzugzeile("SamC", "DARK"));
    EXPECT_EQ(bericht[3], anzugzeile("SamD", "DARK"));
    EXPECT_EQ(bericht[4], "SamDiving_D: 64x64 DXT1 nach Vorbild SamA_Body_D");
    EXPECT_EQ(bericht[7], "SamDivingDark_D: 64x64 DXT1 nach Vorbild SamC_Body_D");
    EXPECT_EQ(bericht[10], "SamA_Body -> SamDiving_D (Base, Normal, SpecularMask)");
    EXPECT_EQ(bericht[11], "SamNaked_Body -> SamDiving_D (Base, Normal, SpecularMask)");
    EXPECT_EQ(bericht[12], "SamC_Body -> SamDivingDark_D (Base, Normal, SpecularMask)");
    EXPECT_EQ(bericht[13], "SamD_Body -> SamDivingDark_D (Base, Normal, SpecularMask)");
    EXPECT_TRUE(bericht[15].starts_with("ESam_TEX.utx ")) << bericht[15];
    // 27 = 21 shipped textures + 6 new ones.
    EXPECT_TRUE(bericht[15].ends_with(" B, 27 Bilder lesbar, 27 Marken stimmen")) << bericht[15];
    EXPECT_EQ(bericht[16], "ESam.ukx: 6 Modelle weiterhin lesbar");

    // The fake transplant changes nothing, so every mesh is written back as
    // it was.
    EXPECT_EQ(bau->sam, sam);
    EXPECT_EQ(diffus(bau->sam_tex, "SamD_Body"), "SamDivingDark_D");
    // B was not a target, so its material still points to its own texture.
    EXPECT_EQ(diffus(bau->sam_tex, "SamB_Body"), "SamB_Body_D");
    // 27 markers as the report states, with nothing in the second field.
    EXPECT_EQ(textur::marken_stand(bau->sam_tex).value(), (textur::MarkenStand{27, {}}));
}

TEST(Taucher, Tauchmodelle) {
    // An empty choice yields no models.
    EXPECT_EQ(einbau::tauchmodelle({}), std::vector<std::string>{});
    const std::vector<Paar> taucher{{Tauchziel::C, Tauchanzug::Swat}, {Tauchziel::A, Tauchanzug::Swat}};
    // The list order is kept, and A expands to SamA then Sam_Naked, so A's names come after C's.
    EXPECT_EQ(einbau::tauchmodelle(taucher), (std::vector<std::string>{"SamC", "SamA", "Sam_Naked"}));
}

TEST(Taucher, Fehler) {
    const Bytes sam = kit::sam_modelle(sams_modelle());
    const Bytes tex = sams_texturen();
    // 40 bytes the package reader rejects. Used where the failure must come from reading, or must
    // come before it.
    const Bytes muell(40, 0x5A);
    auto modelle = sams_modelle();
    // Index 2 is SamB, so this package has no SamB.
    modelle.erase(modelle.begin() + 2);
    const Bytes ohne_b = kit::sam_modelle(modelle);
    modelle = sams_modelle();
    // SamB with only the head; the taboo fake removes SamHead, so its plan has no body material
    // left.
    modelle[2].materialien = {"SamHead", "SamHead"};
    const Bytes b_ohne_koerper = kit::sam_modelle(modelle);
    modelle[2].materialien = {"SamA_Body", "SamHead"};
    // SamB wearing SamA's body material, to trigger the shared-material errors.
    const Bytes b_wie_a = kit::sam_modelle(modelle);
    kit::SamTexBauer nur_a;
    nur_a.material_mit_texturen("SamA_Body", textur::Format::DXT1, 8);

    struct Fall {
        std::string fehler;
        Bytes sam;
        std::vector<Paar> taucher;
        std::function<void(Baustellen&)> aendern = {};
        std::vector<std::string> rufe = {};  // the fakes' calls up to the failure
        // A default member, so each case without its own texture package gets the full one.
        Bytes tex = sams_texturen();
    };
    const std::vector<Fall> faelle{
        {"kein Zielmodell genannt", sam, {}},
        // Checked before the package is read.
        {"SamB ist zweimal genannt", muell, {{Tauchziel::B, Tauchanzug::Hell}, {Tauchziel::B, Tauchanzug::Swat}}},
        {"ESam.ukx: " + upkg::Paket::lese(muell).error().anzeige(), muell, {{Tauchziel::B, Tauchanzug::Hell}}},
        {"Haut unlesbar",
         sam,
         {{Tauchziel::B, Tauchanzug::Hell}},
         [](Baustellen& b) {
             // The skin error is passed on verbatim. The notes stop after taboo and mouth, so both
             // are fetched before any skin.
             b.haut_aus_buendel = [](auto, auto) { return Ergebnis<dasam::DaHaut>(std::unexpected("Haut unlesbar")); };
         },
         {"tabu SamB", "mund"}},
        // A's meshes were transplanted in memory already.
        {"SamB fehlt in ESam.ukx",
         ohne_b,
         {{Tauchziel::A, Tauchanzug::Swat}, {Tauchziel::B, Tauchanzug::Swat}},
         {},
         {"tabu SamA,Sam_Naked,SamB", "mund", "haut SamSwat", "verpflanzen SamA_Body mit Mund",
          "verpflanzen SamNaked_Body mit Mund", "haut SamSwat"}},
        {"SamB: kein Koerpermaterial gefunden", b_ohne_koerper, {{Tauchziel::B, Tauchanzug::Swat}}},
        {"SamA: Band zu lang",
         sam,
         {{Tauchziel::A, Tauchanzug::Swat}},
         [](Baustellen& b) {
             // The transplant error reaches the caller with the model name "SamA: " in front.
             b.verpflanzen = [](auto...) { return Ergebnis<dasam::Verpflanzt>(std::unexpected("Band zu lang")); };
         }},
        // Both outfits would re-point SamA_Body: no sheet is read.
        {"SamA_Body soll SWAT und DARK tragen -- ein Material fuehrt nur ein Blatt",
         b_wie_a,
         {{Tauchziel::A, Tauchanzug::Swat}, {Tauchziel::B, Tauchanzug::Dunkel}},
         {},
         {"tabu SamA,Sam_Naked,SamB", "mund", "haut SamSwat", "verpflanzen SamA_Body mit Mund",
          "verpflanzen SamNaked_Body mit Mund", "haut SamDiving_B", "verpflanzen SamA_Body mit Mund"}},
        {"SamB benutzt SamA_Body mit -- das Blatt darf nicht umgebogen werden", b_wie_a, {{Tauchziel::A, Tauchanzug::Swat}}},
        {"hautblatt/SamSwat_d.png nicht im Buendel",
         sam,
         {{Tauchziel::B, Tauchanzug::Swat}},
         [](Baustellen& b) {
             b.hautblaetter_aus_buendel = [](auto, auto) {
                 return Ergebnis<einbau::Blattsatz>(std::unexpected("hautblatt/SamSwat_d.png nicht im Buendel"));
             };
         }},
        {"SamB_Body fehlt in ESam_TEX.utx", sam, {{Tauchziel::B, Tauchanzug::Swat}}, {}, {}, nur_a.bauen()},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        std::vector<std::string> rufe;
        auto b = anzug_attrappen(rufe);
        // aendern is empty in most rows, so it is tested before being called.
        if (f.aendern) f.aendern(b);
        const auto r = einbau::taucher_einsetzen(f.sam, f.tex, f.taucher, {}, KANTE, b);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fehler);
        // Only rows that list calls check them; the others leave the list empty.
        if (!f.rufe.empty()) {
            EXPECT_EQ(rufe, f.rufe);
        }
    }
}

// A mesh that the check of the other meshes passes over because it does not
// read still fails the closing check.
TEST(Taucher, UnlesbaresModellFaelltBeimSchlussAuf) {
    // Four bytes as a mesh with no materials. The expected error is lese_mit_namen's own debug
    // text for them, behind the model name.
    const Bytes kaputt{0, 1, 2, 3};
    const Bytes sam = kit::sam_modelle({{"SamC", {"SamC_Body", "SamHead"}}, {"Kaputt", {}, kaputt}});
    std::vector<std::string> rufe;
    const std::vector<Paar> taucher{{Tauchziel::C, Tauchanzug::Swat}};
    // Read only for its name table, needed to compute the expected error.
    const auto paket = upkg::Paket::lese(sam).value();
    EXPECT_EQ(einbau::taucher_einsetzen(sam, sams_texturen(), taucher, {}, KANTE, anzug_attrappen(rufe)).error(),
              "Kaputt: nicht mehr lesbar: " + skelett::lese_mit_namen(kaputt, paket.namen).error().debug());
}

// ---- Head and goggles rebuild ----

samkopf::Bericht umbaubericht(std::string name, std::vector<std::string> zeilen, std::uint32_t dreiecke,
                              std::uint32_t vertices) {
    // Fixed growth of 80 triangles and 40 vertices, so 100 and 80 become "100 -> 180" and "80 ->
    // 120".
    samkopf::Bericht r;
    r.export_name = std::move(name);
    r.zeilen = std::move(zeilen);
    r.dreiecke_vorher = dreiecke;
    r.dreiecke_nachher = dreiecke + 80;
    r.rendervertices_vorher = vertices;
    r.rendervertices_nachher = vertices + 40;
    return r;
}

TEST(Kopf, EineZeileJeMeshUndDieSumme) {
    const Bytes sam(100, 1);
    const samkopf::DaGoogle google;
    const std::vector<std::string> auslassen{"SamA", "Sam_Naked"};
    // Results of 97, 100 and 105 bytes from a 100-byte package give the differences -3, +0 and +5
    // in the closing line.
    for (const auto& [groesse, differenz] : {std::pair{97, "-3"}, {100, "+0"}, {105, "+5"}}) {
        SCOPED_TRACE(differenz);
        Baustellen b;
        // The fake checks that each argument is forwarded unchanged: the optional relief and
        // template arrive as null pointers, and google as the caller's own address.
        b.paket_veredeln_ausser = [&, groesse](std::span<const std::uint8_t> paket, std::uint32_t runden,
                                               std::uint8_t modus, samkopf::Relief* relief, float figur,
                                               const rohre::Vorlage* vorlage, const samkopf::DaGoogle* g,
                                               std::span<const std::string> aus) {
            EXPECT_EQ(Bytes(paket.begin(), paket.end()), sam);
            EXPECT_EQ(runden, 3u);
            EXPECT_EQ(modus, 1);
            EXPECT_FALSE(relief || vorlage);
            EXPECT_EQ(figur, 0.3f);
            EXPECT_EQ(g, &google);
            EXPECT_EQ(std::vector<std::string>(aus.begin(), aus.end()), auslassen);
            return Ergebnis<samkopf::Veredelt>(samkopf::Veredelt{
                Bytes(static_cast<std::size_t>(groesse), 2),
                {umbaubericht("SamB", {"Rohr links", "Kuppel", "Rohr rechts", "rohr", "Stirn", " Stirnfase"}, 100, 80),
                 umbaubericht("SamKopf", {"Stirnfase"}, 10, 8), umbaubericht("SamD", {"Band gewebt"}, 20, 16)}});
        };
        const auto neu = einbau::brille_paket_bauen(sam, 3, 1, std::nullopt, 0.3f, std::nullopt, &google, auslassen, b);
        ASSERT_TRUE(neu) << neu.error();
        EXPECT_EQ(neu->first, Bytes(static_cast<std::size_t>(groesse), 2));
        // The optics counts come from the report lines as the expected text shows. SamB's "Rohr
        // links" and "Rohr rechts" count as 2 Rohre, while "rohr" does not. " Stirnfase" with a
        // leading space gives 0 Fasen, while SamKopf's "Stirnfase" gives 1. SamD's "Band gewebt"
        // gets no optics part.
        EXPECT_EQ(neu->second, (Bericht{
                                   "SamB: 100 -> 180 Dreiecke, 80 -> 120 Vertices, Optik: 2 Rohre / 1 Kuppeln / 0 Fasen",
                                   "SamKopf: 10 -> 90 Dreiecke, 8 -> 48 Vertices, Optik: 0 Rohre / 0 Kuppeln / 1 Fasen",
                                   "SamD: 20 -> 100 Dreiecke, 16 -> 56 Vertices",
                                   text::f("ESam.ukx: 100 -> {} B ({} B), 3 Meshes verfeinert", groesse, differenz),
                               }));
    }
}

TEST(Kopf, ReliefAusDemGeliefertenTexturpaket) {
    const Bytes tex = sams_texturen();
    bool gerufen = false;
    Baustellen b;
    b.paket_veredeln_ausser = [&](std::span<const std::uint8_t> paket, std::uint32_t, std::uint8_t,
                                  samkopf::Relief* relief, float, const rohre::Vorlage*, const samkopf::DaGoogle*,
                                  std::span<const std::string>) {
        gerufen = true;
        // The relief package is read from tex: 7 materials with 4 exports each make 28.
        EXPECT_TRUE(relief && relief->paket && relief->paket->exporte.size() == 7 * 4);
        // The relief refers to the caller's bytes themselves, not to a copy.
        EXPECT_EQ(relief->bytes.data(), tex.data());
        EXPECT_EQ(relief->staerke, 1.75f);
        EXPECT_TRUE(relief->karten.empty());
        return Ergebnis<samkopf::Veredelt>(samkopf::Veredelt{Bytes(paket.begin(), paket.end()), {}});
    };
    const Bytes sam(10, 1);
    const auto neu =
        einbau::brille_paket_bauen(sam, 2, 2, einbau::Reliefquelle{tex, 1.75f}, 0.3f, std::nullopt, nullptr, {}, b);
    ASSERT_TRUE(neu) << neu.error();
    EXPECT_EQ(neu->second, Bericht{"ESam.ukx: 10 -> 10 B (+0 B), 0 Meshes verfeinert"});

    // An unreadable relief package stops the step before the rebuild.
    gerufen = false;
    const Bytes muell(40, 0x5A);
    // The relief error carries the texture package name in front.
    EXPECT_EQ(
        einbau::brille_paket_bauen(sam, 2, 2, einbau::Reliefquelle{muell, 1.0f}, 0.3f, std::nullopt, nullptr, {}, b)
            .error(),
        "ESam_TEX.utx: " + upkg::Paket::lese(muell).error().anzeige());
    // The rebuild must not run when the relief package fails to read.
    EXPECT_FALSE(gerufen);
}

TEST(Kopf, UnbrauchbaresBrillenmodellNurAufStandardFehler) {
    // One OBJ triangle, read successfully as a model.
    const std::string dreieck = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // A face with a non-number index, which lese_obj rejects.
    const std::string kaputt = "v 0 0 0\nf 1 2 x\n";
    struct Fall {
        std::string modell;
        std::optional<std::string> vorlagenfehler;
        bool mit_vorlage;
        std::string fehlerausgabe;
    };
    // The step still succeeds when the goggle model is unusable. It writes one line to stderr and
    // rebuilds without a template; only a readable model with a working template reader passes a
    // template on.
    const Fall faelle[] = {
        {dreieck, std::nullopt, true, ""},
        {dreieck, "kein Seitenrohr", false, "Brillenmodell nicht verwendbar: kein Seitenrohr\n"},
        {kaputt, std::nullopt, false,
         "Brillenmodell nicht verwendbar: " + objio::lese_obj(kaputt).error().anzeige() + "\n"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehlerausgabe);
        Baustellen b;
        // Only reached for readable models, which must arrive as one triangle.
        b.rohrvorlage_lesen = [&](objio::ObjDaten obj) -> Ergebnis<rohre::Vorlage> {
            EXPECT_EQ(obj.dreiecke.size(), 1u);
            if (f.vorlagenfehler) return std::unexpected(*f.vorlagenfehler);
            return rohre::Vorlage{};
        };
        bool mit_vorlage = false;
        b.paket_veredeln_ausser = [&](std::span<const std::uint8_t> paket, std::uint32_t, std::uint8_t,
                                      samkopf::Relief*, float, const rohre::Vorlage* vorlage,
                                      const samkopf::DaGoogle*, std::span<const std::string>) {
            mit_vorlage = vorlage != nullptr;
            return Ergebnis<samkopf::Veredelt>(samkopf::Veredelt{Bytes(paket.begin(), paket.end()), {}});
        };
        // stderr is captured around the call so the message, trailing newline included, is
        // compared exactly.
        testing::internal::CaptureStderr();
        const auto neu = einbau::brille_paket_bauen(Bytes(4, 1), 2, 2, std::nullopt, 0.3f, f.modell, nullptr, {}, b);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.fehlerausgabe);
        ASSERT_TRUE(neu) << neu.error();
        EXPECT_EQ(mit_vorlage, f.mit_vorlage);
    }
}

TEST(Kopf, FehlerDesUmbausGehtUnveraendertWeiter) {
    Baustellen b;
    // Accepts any arguments and fails.
    b.paket_veredeln_ausser = [](auto...) {
        return Ergebnis<samkopf::Veredelt>(std::unexpected("kein einziges passendes Objekt gefunden"));
    };
    // The rebuild's error arrives with no prefix added.
    EXPECT_EQ(einbau::brille_paket_bauen(Bytes(4, 1), 2, 2, std::nullopt, 0.3f, std::nullopt, nullptr, {}, b).error(),
              "kein einziges passendes Objekt gefunden");
}

// ---- The Sam pass of an install ----

// The shipped game with Sam's packages as above, SamB made of `modelle`.
kit::UmdBau sams_spiel(const std::vector<kit::SamModell>& modelle = sams_modelle()) {
    auto bau = kit::einbau_container();
    // Only the Sam package and Sam texture parts are replaced; every other part stays as the kit
    // ships it.
    for (auto& teil : bau.teile) {
        if (teil.name == kit::SAMPAKET) teil.daten = kit::sam_modelle(modelle);
        if (teil.name == kit::SAMTEXTUREN) teil.daten = sams_texturen();
    }
    return bau;
}

einbau::Auswahl anzuege_und_brille(std::vector<Paar> taucher) {
    // A three-vertex, one-triangle goggle part with one section on material "gogo", matching the
    // three gogo PNGs in the bundle.
    dagent::Teil google;
    google.vertices.resize(3);
    google.indizes = {0, 1, 2};
    google.sections = {{1, "gogo"}};
    // 16x16 opaque grey areas; only the grey level differs between the three maps.
    const auto png = [](std::uint8_t grau) { return kit::png_flaeche(16, 16, {grau, grau, grau, 255}); };
    einbau::Auswahl a;
    a.wunsch.taucher = std::move(taucher);
    a.wunsch.da_brille = true;
    a.wunsch.da_buendel = einbau::Buendel({kit::teil_eintrag("google_SC4", google),
                                           {"brille/gogo_d.png", png(90)},
                                           {"brille/gogo_n.png", png(128)},
                                           {"brille/gogo_s.png", png(30)}});
    return a;
}

// The Double Agent goggles, the head rebuild (one mesh, the package as it
// was) and the goggle plans of SamA, SamB and SamD, all on "SamGoggle".
void brillen_attrappen(Baustellen& b) {
    // A prepared goggle with three UV points and one main triangle.
    b.da_google_vorbereiten = [](dagent::Teil) {
        samkopf::DaGoogle g;
        g.uv = {{0, 0}, {2048, 0}, {0, 2048}};
        g.haupt = {{0, 1, 2}};
        return Ergebnis<samkopf::DaGoogle>(g);
    };
    // Returns the package unchanged, with one report for SamB whose numbers appear in the
    // full-pass report.
    b.paket_veredeln_ausser = [](std::span<const std::uint8_t> paket, std::uint32_t, std::uint8_t, samkopf::Relief*,
                                 float, const rohre::Vorlage*, const samkopf::DaGoogle*, std::span<const std::string>) {
        return Ergebnis<samkopf::Veredelt>(
            samkopf::Veredelt{Bytes(paket.begin(), paket.end()), {umbaubericht("SamB", {}, 100, 80)}});
    };
    // Three plans on the same material; the report gets one goggle line per distinct texture set,
    // two in the full pass.
    b.brille_plan = [](std::span<const std::uint8_t>) {
        std::vector<samkopf::Brilleplan> plaene;
        for (const auto* mesh : {"SamA", "SamB", "SamD"}) {
            samkopf::Brilleplan p;
            p.export_name = mesh;
            p.material = "SamGoggle";
            p.insel = std::array{0.5f, 1.0f, 0.0f, 0.5f};
            p.brillen_uv = {{{{0, 0}, {1, 0}, {0, 1}}}};
            plaene.push_back(p);
        }
        return Ergebnis<std::vector<samkopf::Brilleplan>>(plaene);
    };
}

// The lines appear in the report in this order (others may lie between).
void in_reihenfolge(const Bericht& bericht, const std::vector<std::string>& zeilen) {
    // Each search starts at the previous match itself, so a line listed twice in a row is
    // satisfied by one occurrence. The full-pass test counts the goggle lines separately.
    auto it = bericht.begin();
    for (const auto& z : zeilen) {
        it = std::find(it, bericht.end(), z);
        // ASSERT_NE only leaves this helper, and the failure prints the whole report.
        ASSERT_NE(it, bericht.end()) << z << "\n" << verbunden(bericht);
    }
}

// Undoes an install in three steps. The first failing step stops the rest and its error is
// returned.
einbau::Ergebnis<void> wiederherstellen(const einbau::Lage& lage) {
    if (auto r = einbau::ausbauen_aus_container(lage); !r) return std::unexpected(r.error());
    if (auto r = einbau::test_zuruecknehmen(lage); !r) return std::unexpected(r.error());
    if (auto r = einbau::ausbauen(lage); !r) return std::unexpected(r.error());
    return {};
}

TEST(SamPass, AnzuegeUndBrilleInsSpielUndZurueck) {
    kit::Spiel spiel(sams_spiel());
    const einbau::Lage lage = spiel.lage();
    const auto ausgeliefert = spiel.container();
    const Bytes sam_alt = spiel.eintrag(kit::SAMPAKET);
    const Bytes tex_alt = spiel.eintrag(kit::SAMTEXTUREN);
    std::vector<std::string> rufe;
    auto b = anzug_attrappen(rufe);
    brillen_attrappen(b);

    // Target A gets SWAT and C gets DARK, together with the DA goggles, run through the noting and
    // goggle fakes.
    const auto bericht = einbau::einbauen_kategorien(
        lage, anzuege_und_brille({{Tauchziel::A, Tauchanzug::Swat}, {Tauchziel::C, Tauchanzug::Dunkel}}), b);
    ASSERT_TRUE(bericht) << bericht.error();
    const std::string brille = "SamGoggle -> SamGoggle_D_DAI, SamGoggle_N_DAI, SamGoggle_S_DAI";
    in_reihenfolge(*bericht, {
                                 anzugzeile("SamA", "SWAT"),
                                 anzugzeile("Sam_Naked", "SWAT"),
                                 anzugzeile("SamC", "DARK"),
                                 "SamSwatDA_D: 1024x1024 DXT1 nach Vorbild SamA_Body_D",
                                 "SamSwatDA_S: 256x256 DXT1 nach Vorbild SamA_Body_S",
                                 "SamDivingDark_N: 1024x1024 DXT1 nach Vorbild SamC_Body_N",
                                 "SamNaked_Body -> SamSwatDA_D (Base, Normal, SpecularMask)",
                                 "SamC_Body -> SamDivingDark_D (Base, Normal, SpecularMask)",
                                 "ESam.ukx: 6 Modelle weiterhin lesbar",
                                 "SamB: 100 -> 180 Dreiecke, 80 -> 120 Vertices",
                                 text::f("ESam.ukx: {} -> {} B (+0 B), 1 Meshes verfeinert", sam_alt.size(),
                                         sam_alt.size()),
                                 text::f("Sam-Paket gesichert: ESam.ukx.original ({} B)", sam_alt.size()),
                                 text::f("Sam-Texturpaket gesichert: ESam_TEX.utx.original ({} B)", tex_alt.size()),
                                 "SamGoggle_D_DAI: 8x8 RGBA8 nach Vorbild SamGoggle_D",
                                 // SamA got an outfit; SamD shares SamB's textures.
                                 brille,
                                 brille,
                                 "Getauscht.",
                             });
    // Listed twice above, but in_reihenfolge would accept a single occurrence, so the exact count
    // is checked here.
    EXPECT_EQ(std::ranges::count(*bericht, brille), 2);

    const Bytes tex = spiel.eintrag(kit::SAMTEXTUREN);
    // 21 shipped textures + 6 for two outfits + 3 goggle maps.
    EXPECT_EQ(textur::marken_stand(tex).value(), (textur::MarkenStand{21 + 6 + 3, {}}));
    EXPECT_EQ(diffus(tex, "SamA_Body"), "SamSwatDA_D");
    EXPECT_EQ(diffus(tex, "SamC_Body"), "SamDivingDark_D");
    EXPECT_EQ(diffus(tex, "SamB_Body"), "SamB_Body_D");
    EXPECT_EQ(diffus(tex, "SamGoggle"), "SamGoggle_D_DAI");
    // The backups hold the packages exactly as shipped.
    EXPECT_EQ(kit::lies_datei(lage.original_sam()), sam_alt);
    EXPECT_EQ(kit::lies_datei(lage.original_sam_tex()), tex_alt);
    EXPECT_TRUE(fs::exists(lage.marke()));

    // After restoring, the container equals the shipped one and the backups and marker are gone.
    ASSERT_TRUE(wiederherstellen(lage));
    EXPECT_EQ(spiel.container(), ausgeliefert);
    EXPECT_FALSE(fs::exists(lage.original_sam()));
    EXPECT_FALSE(fs::exists(lage.original_sam_tex()));
    EXPECT_FALSE(fs::exists(lage.marke()));
}

TEST(SamPass, DoppelteAnzuegeUndGeteilteMaterialienVorJedemSchreiben) {
    auto modelle = sams_modelle();
    modelle[2].materialien = {"SamA_Body", "SamHead"};  // SamB wears SamA's body material
    struct Fall {
        kit::UmdBau spiel;
        std::vector<Paar> taucher;
        std::string fehler;
    };
    // Each case must fail before anything is written: the container stays as shipped, and no
    // backup, marker or new build is left behind.
    const std::vector<Fall> faelle{
        {sams_spiel(), {{Tauchziel::B, Tauchanzug::Hell}, {Tauchziel::B, Tauchanzug::Swat}}, "SamB ist zweimal genannt"},
        {sams_spiel(modelle),
         {{Tauchziel::A, Tauchanzug::Swat}, {Tauchziel::B, Tauchanzug::Dunkel}},
         "SamA_Body soll SWAT und DARK tragen -- ein Material fuehrt nur ein Blatt"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        kit::Spiel spiel(f.spiel);
        const auto ausgeliefert = spiel.container();
        std::vector<std::string> rufe;
        auto b = anzug_attrappen(rufe);
        brillen_attrappen(b);
        const auto r = einbau::einbauen_kategorien(spiel.lage(), anzuege_und_brille(f.taucher), b);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fehler);
        EXPECT_EQ(spiel.container(), ausgeliefert);
        EXPECT_FALSE(fs::exists(spiel.lage().original_sam()));
        EXPECT_FALSE(fs::exists(spiel.lage().original_sam_tex()));
        EXPECT_FALSE(fs::exists(spiel.lage().marke()));
        EXPECT_FALSE(fs::exists(spiel.lage().neubau()));
    }
}

// The real skin reader, taboo list, mouth model, skin plan and transplant
// run through the seam; a bundle without the outfit's sheets stops the
// install behind the transplants and leaves the game as it was.
TEST(SamPass, EchteEingabenBisZuDenBlaettern) {
    kit::Spiel spiel(sams_spiel());
    const auto ausgeliefert = spiel.container();
    einbau::Auswahl a;
    a.wunsch.taucher = {{Tauchziel::A, Tauchanzug::Swat}};
    // The bundle holds only the SWAT skin, so the transplants run but the sheet read fails.
    a.wunsch.da_buendel = einbau::Buendel({{"haut/SamSwat", kit::daht(kit::haut_beispiel())}});
    std::vector<std::string> plaene;
    Baustellen b;
    // Default seams; b keeps them all except hautplan, which records each plan and then delegates
    // to the default.
    const Baustellen echt;
    b.hautplan = [&](std::span<const std::uint8_t> objekt, const skelett::SkeletalMesh& mesh, const upkg::Paket& paket,
                     std::span<const std::string> tabu) {
        auto plan = echt.hautplan(objekt, mesh, paket, tabu);
        if (plan) plaene.push_back(verbunden(tabu) + " -> " + verbunden(plan->nutzbar));
        return plan;
    };
    const auto r = einbau::einbauen_kategorien(spiel.lage(), a, b);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "hautblatt/SamSwat_d.png nicht im Buendel");
    // A's two meshes are planned with the other suits' bodies and the head as taboo, leaving only
    // their own body material.
    EXPECT_EQ(plaene, (std::vector<std::string>{"SamB_Body,SamC_Body,SamD_Body,SamHead -> SamA_Body",
                                                "SamB_Body,SamC_Body,SamD_Body,SamHead -> SamNaked_Body"}));
    // The failure comes after the in-memory transplants but before writing, so the game stays as
    // shipped.
    EXPECT_EQ(spiel.container(), ausgeliefert);
    EXPECT_FALSE(fs::exists(spiel.lage().original_sam()));
    EXPECT_FALSE(fs::exists(spiel.lage().marke()));
}

}  // namespace

}  // namespace sam_test
