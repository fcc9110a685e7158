// The transplant's inputs: skin records, outfit sheets, the mouth model, the
// taboo materials and the skin plan.
#include <gtest/gtest.h>

#include <limits>

#include "anzug/dasam.hpp"
#include "kit/anzug.hpp"
#include "kit/hud.hpp"

namespace dasam_eingaben_test {

namespace {

using kit::Bytes;

// A suit vertex at (x, 1, 2) bound wholly to bone 3 with weight 255; only x varies, so two points
// read back can be told apart.
skelett::RenderVertex punkt(float x) {
    return kit::anzugpunkt({x, 1, 2}, {3, 0, 0, 0}, {255, 0, 0, 0});
}

// The cases cover the header, the counts and the corner indices. An eight-byte block with the
// right marker is "zu kurz", while seven bytes or a wrong marker give "kein Hautblock". So the
// marker is judged first, and a block needs both counts, twelve bytes, before it reads.
TEST(HautLesen, Aufbau) {
    const std::vector<skelett::RenderVertex> zwei{punkt(1), punkt(2)};
    const std::vector<std::array<std::uint16_t, 4>> eins{{0, 1, 1, 7}};
    // A valid two-point, one-triangle block followed by three stray bytes; reading stops after the
    // last triangle and ignores them.
    auto mit_rest = kit::daht_roh(2, zwei, 1, eins);
    mit_rest.insert(mit_rest.end(), {1, 2, 3});
    struct Fall {
        const char* name;
        Bytes bytes;
        std::string fehler;  // empty: reads
    };
    // A huge point or triangle count whose byte size passes 32 bits must fail as too short instead
    // of wrapping around. A corner index must be below the point count, and the error names the
    // triangle and the offending point.
    const std::vector<Fall> faelle{
        {"leer, zwoelf Bytes", kit::daht_roh(0, {}, 0, {}), ""},
        {"Rest dahinter zaehlt nicht", mit_rest, ""},
        {"ohne Dreieckszahl", Bytes{'D', 'A', 'H', 'T', 0, 0, 0, 0}, "Hautblock zu kurz"},
        {"sieben Bytes", Bytes{'D', 'A', 'H', 'T', 0, 0, 0}, "kein Hautblock"},
        {"falsche Marke", Bytes{'D', 'A', 'H', 'X', 0, 0, 0, 0, 0, 0, 0, 0}, "kein Hautblock"},
        {"36 n ueber 32 Bit", kit::daht_roh(0xFFFFFFFFu, zwei, 0, {}), "Hautblock zu kurz"},
        {"ein Punkt zu viel gezaehlt", kit::daht_roh(3, zwei, 0, {}), "Hautblock zu kurz"},
        {"8 m ueber die Laenge", kit::daht_roh(2, zwei, 0x20000000u, eins), "Dreiecksliste zu kurz"},
        {"Ecke nicht unter n", kit::daht_roh(2, zwei, 1, {{0, 1, 2, 0}}), "Hautdreieck 0 nennt Punkt 2 von 2"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto haut = dasam::haut_lesen(f.bytes);
        if (!f.fehler.empty()) {
            ASSERT_FALSE(haut);
            EXPECT_EQ(haut.error(), f.fehler);
        } else {
            ASSERT_TRUE(haut) << haut.error();
        }
    }
    // Both the point list and the triangle list come back unchanged, with the trailing bytes
    // dropped.
    const auto haut = dasam::haut_lesen(mit_rest).value();
    EXPECT_EQ(haut.haut_punkte, zwei);
    EXPECT_EQ(haut.haut_dreiecke, eins);
    // The kit's skin reads back as written.
    const auto beispiel = kit::haut_beispiel();
    // Writing the kit's sample skin with daht and reading it again must round-trip points and
    // triangles exactly.
    const auto gelesen = dasam::haut_lesen(kit::daht(beispiel)).value();
    EXPECT_EQ(gelesen.haut_punkte, beispiel.haut_punkte);
    EXPECT_EQ(gelesen.haut_dreiecke, beispiel.haut_dreiecke);
}

// The entry name "haut/<name>" is matched case-sensitively. The empty "haut/samswat" is passed
// over for the one-point "haut/SamSwat", and a present but broken entry reports haut_lesen's own
// error.
TEST(HautAusBuendel, NachNameOhneFaltung) {
    const std::vector<einbau::Eintrag> buendel{{"haut/samswat", kit::daht_roh(0, {}, 0, {})},
                                               {"haut/SamSwat", kit::daht_roh(1, {punkt(1)}, 0, {})},
                                               {"haut/Kaputt", {'D', 'A'}}};
    EXPECT_EQ(dasam::haut_aus_buendel(buendel, "SamSwat").value().haut_punkte.size(), 1u);
    EXPECT_EQ(dasam::haut_aus_buendel(buendel, "Fehlt").error(), "haut/Fehlt nicht im Buendel");
    EXPECT_EQ(dasam::haut_aus_buendel(buendel, "Kaputt").error(), "kein Hautblock");
}

// The three sheets come back in the order d, n, s. For each letter, "<name>_<letter>.png" wins
// over "gemeinsam_<letter>.png". The expected greys 2, 3, 5 are own diffuse, shared normal and own
// specular.
TEST(BlaetterAusBuendel, EigenesVorGemeinsamemJeBuchstabe) {
    const auto png = [](std::uint8_t grau) { return kit::png_flaeche(4, 4, {grau, grau, grau, 255}); };
    const auto grau = [](const bild::Bild& b) { return b.hole(0, 0)[0]; };
    std::vector<einbau::Eintrag> buendel{{"hautblatt/gemeinsam_d.png", png(1)},
                                         {"hautblatt/Swat_d.png", png(2)},
                                         {"hautblatt/gemeinsam_n.png", png(3)},
                                         {"hautblatt/gemeinsam_s.png", png(4)},
                                         {"hautblatt/Swat_s.png", png(5)}};
    const auto b = dasam::blaetter_aus_buendel(buendel, "Swat").value();
    EXPECT_EQ(grau(b[0]), 2);
    EXPECT_EQ(grau(b[1]), 3);
    EXPECT_EQ(grau(b[2]), 5);
    // Keeping only entries 1 and 2 leaves no specular sheet in either form; the error names the
    // outfit's own file name.
    EXPECT_EQ(dasam::blaetter_aus_buendel(std::span(buendel).subspan(1, 2), "Swat").error(),
              "hautblatt/Swat_s.png nicht im Buendel");
    // Corrupting the shared normal sheet makes decoding fail, and the error is prefixed with that
    // entry's name.
    buendel[2].bytes = {1, 2, 3};
    const auto kaputt = dasam::blaetter_aus_buendel(buendel, "Swat");
    ASSERT_FALSE(kaputt);
    EXPECT_TRUE(kaputt.error().starts_with("hautblatt/gemeinsam_n.png: ")) << kaputt.error();
}

// Unwraps the parse; every package built by the kit here is expected to read.
upkg::Paket lies(const Bytes& bytes) {
    return upkg::Paket::lese(bytes).value();
}

// mund_vorbild yields the raw serial bytes of the SamA export of class SkeletalMesh.
TEST(MundVorbild, ErstesSamASkelettMitDaten) {
    const Bytes bytes = kit::anzug_paket();
    auto paket = lies(bytes);
    const auto sam_a = *paket.finde_export("SamA", "SkeletalMesh");
    const auto daten = *paket.objekt_daten(bytes, sam_a);
    EXPECT_EQ(dasam::mund_vorbild(bytes, paket), Bytes(daten.begin(), daten.end()));
    struct Fall {
        const char* name;
        std::int64_t offset, groesse;
    };
    // Each case corrupts the export's offset or size: zero length, negative values, an end past
    // the buffer, and an offset plus size that overflows int64. Every one must give nullopt.
    const Fall faelle[] = {
        {"leer", paket.exporte[sam_a].serial_offset, 0},
        {"negativer Offset", -4, 8},
        {"negative Groesse", paket.exporte[sam_a].serial_offset, -8},
        {"hinter dem Ende", paket.exporte[sam_a].serial_offset, static_cast<std::int64_t>(bytes.size())},
        {"Summe laeuft ueber", 8, std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto p = paket;
        p.exporte[sam_a].serial_offset = f.offset;
        p.exporte[sam_a].serial_groesse = f.groesse;
        EXPECT_EQ(dasam::mund_vorbild(bytes, p), std::nullopt);
    }
    // The same bytes under another class name no longer count as the mouth model.
    paket.exporte[sam_a].klassen_name = "StaticMesh";
    EXPECT_EQ(dasam::mund_vorbild(bytes, paket), std::nullopt);
}

// The result is the sorted, deduplicated materials of the skeletal meshes not named in the list.
// With none named, SamHead from both meshes appears once; naming SamCT leaves SamA's two.
TEST(TabuMaterialien, AndereSkeletteSortiert) {
    const Bytes bytes = kit::anzug_paket({"Zeta", "Anzug_Arme", "SamHead"});
    const auto paket = lies(bytes);
    const std::vector<std::string> keins, ct{"SamCT"}, beide{"SamA", "SamCT"};
    EXPECT_EQ(dasam::tabu_materialien(bytes, paket, keins),
              (std::vector<std::string>{"Anzug_Arme", "SamA_Body", "SamHead", "Zeta"}));
    EXPECT_EQ(dasam::tabu_materialien(bytes, paket, ct), (std::vector<std::string>{"SamA_Body", "SamHead"}));
    EXPECT_TRUE(dasam::tabu_materialien(bytes, paket, beide).empty());
    // An unreadable mesh is passed over.
    auto kaputt = paket;
    // A serial size of 3 makes SamA unreadable; it is skipped and contributes nothing instead of
    // failing the call.
    kaputt.exporte[*paket.finde_export("SamA")].serial_groesse = 3;
    EXPECT_EQ(dasam::tabu_materialien(bytes, kaputt, ct), std::vector<std::string>{});
}

// Each section gets the material its reference resolves to, empty for reference 0, and its bone
// palette read from the object data.
TEST(Zielabschnitte, PaletteUndMaterial) {
    const Bytes bytes = kit::anzug_paket({"Anzug_Body", "", "SamHead"});
    const auto paket = lies(bytes);
    const auto daten = *paket.objekt_daten(bytes, *paket.finde_export("SamCT"));
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen).value();
    const auto z = dasam::zielabschnitte_lesen(daten, mesh, paket);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].material, "Anzug_Body");
    EXPECT_EQ(z[1].material, "");  // reference 0
    EXPECT_EQ(z[2].material, "SamHead");
    EXPECT_EQ(z[0].palette, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(z[2].palette, (std::vector<std::uint8_t>{3, 4, 5}));
    EXPECT_EQ(z[1].abschnitt.erster_index, 8u);
    EXPECT_EQ(z[2].abschnitt.bandlaenge, 3u);
    // A palette count past the end of the object gives an empty palette.
    const auto kurz = dasam::zielabschnitte_lesen(daten.first(z[2].abschnitt.pos + 3 + 2 * 3 - 1), mesh, paket);
    ASSERT_EQ(kurz.size(), 3u);
    EXPECT_TRUE(kurz[2].palette.empty());
    EXPECT_EQ(kurz[1].palette, z[1].palette);
}

// nutzbar holds the materials not on the taboo list and not hit by the glow, eye or hair word
// search, sorted and deduplicated. Glow materials go to leuchten paired with a class number, here
// 1. A repeated glow name is listed once, and case-blind matching removes "zEYEz" and "hAiR".
TEST(Hautplan, NutzbarUndLeuchten) {
    using Leuchten = std::vector<std::pair<std::uint16_t, std::string>>;
    struct Fall {
        std::vector<std::string> materialien;
        std::vector<std::string> tabu;
        std::vector<std::string> nutzbar;
        Leuchten leuchten;
    };
    const std::vector<Fall> faelle{
        // The taboo test is byte-exact, the word search case-blind.
        {{"Anzug_Body", "Anzug_Arme", "SamHead"}, {"SamHead", "anzug_body"}, {"Anzug_Arme", "Anzug_Body"}, {}},
        {{"Anzug_GLOW", "sam_EyeL", "HairDo"}, {}, {}, {{1, "Anzug_GLOW"}}},
        {{"Weste_Glow", "Weste", "Weste_Glow"}, {}, {"Weste"}, {{1, "Weste_Glow"}}},
        // An unresolvable material is the empty name, usable like any other.
        {{"", "Weste", "Weste"}, {"SamHead"}, {"", "Weste"}, {}},
        {{"Weste", "zEYEz", "hAiR"}, {"Weste"}, {}, {}},
    };
    for (const auto& f : faelle) {
        const Bytes bytes = kit::anzug_paket(f.materialien);
        const auto paket = lies(bytes);
        const auto daten = *paket.objekt_daten(bytes, *paket.finde_export("SamCT"));
        const auto mesh = skelett::lese_mit_namen(daten, paket.namen).value();
        const auto plan = dasam::hautplan(daten, mesh, paket, f.tabu);
        EXPECT_EQ(plan.nutzbar, f.nutzbar) << f.materialien[0];
        EXPECT_EQ(plan.leuchten, f.leuchten) << f.materialien[0];
    }
}

}  // namespace

}  // namespace dasam_eingaben_test
