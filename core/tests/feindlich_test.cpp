// Hostile input for every reader of outside bytes: every prefix of a valid
// record (where the module's own tests do not sweep them already), the record
// with one byte more, and every byte of it set to 0, to 0xFF and with its top
// bit flipped. Each must give a clean error or a valid result whose promises
// hold (kit/proben.hpp); the sanitizers of the native build catch the rest.
#include <gtest/gtest.h>

#include <functional>

#include "anzug/dasam.hpp"
#include "einbau/hud.hpp"
#include "formate/dagent.hpp"
#include "formate/dds.hpp"
#include "formate/objio.hpp"
#include "formate/pngweg.hpp"
#include "formate/props.hpp"
#include "formate/rest.hpp"
#include "formate/skelett.hpp"
#include "formate/staticmesh.hpp"
#include "formate/textur.hpp"
#include "formate/umd.hpp"
#include "formate/upkg.hpp"
#include "kit/anzug.hpp"
#include "kit/bilder.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"
#include "kit/dagent.hpp"
#include "kit/hud.hpp"
#include "kit/mesh.hpp"
#include "kit/paket.hpp"
#include "kit/png.hpp"
#include "kit/proben.hpp"
#include "kit/props.hpp"
#include "kit/skelett.hpp"
#include "kit/textur.hpp"
#include "kopf/samkopf.hpp"

namespace feindlich_test {

namespace {

using kit::Bytes;
using Bereich = std::span<const std::uint8_t>;

// JederAnfang reads this per reader. Anderswo skips the reader entirely. Scheitern checks every
// prefix with both the probe and the reader, and the reader must refuse. Beliebig checks only the
// probe, so the reader may accept or refuse a prefix.
enum class Praefixe {
    Anderswo,   // the module's own tests sweep them
    Scheitern,  // every shorter piece is an error
    Beliebig,   // a shorter piece may still read (fewer levels, fewer lines)
};

// One reader under test. The valid record comes with two views of a piece of bytes. The probe
// returns nullopt when the reader's result keeps its promises, and anything else counts as a
// finding. The liest function only reports whether the reader accepted the bytes.
struct Leser {
    const char* name;
    Bytes gueltig;
    std::function<kit::probe::Befund(Bereich)> probe;
    std::function<bool(Bereich)> liest;
    Praefixe praefixe;
    // EinByteMehr compares the reader's answer on the record plus one byte with this flag exactly.
    // So false means the extra byte must make the read fail; the container reader is the only one
    // set that way.
    bool liest_mit_nachlauf;  // one byte more still reads
};

// The same base is handed to the builders of the texture object and the rest block, and to the
// rest block's reader and probe, so that writer and reader agree on it.
constexpr std::uint32_t kBasis = 0x1000;

// Builds a fixed side×side picture whose channels grow with the pixel index by different steps and
// wrap at 256, so neighbouring pixels differ. For example, pixel 1 is {37, 244, 5, 23}.
bild::Bild bunt(std::uint32_t seite) {
    std::vector<bild::Pixel> px;
    for (std::uint32_t i = 0; i < seite * seite; ++i) {
        px.push_back({static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                      static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i * 23)});
    }
    return kit::bild_aus(seite, seite, px);
}

// Each fixture is built once per call. The container entries capture a path inside the given
// folder, so the folder must outlive the returned readers.
std::vector<Leser> alle_leser(const kit::TempOrdner& ordner) {
    // The container probe and reader share this one file. Every call of the reader overwrites it,
    // so the calls must not overlap.
    const auto ablage = ordner / "c.umd";
    const Bytes container = kit::umd_bauen({.teile = {{"Data\\Paket.usx", {1, 2, 3, 4, 5}}, {"HUD\\a.dds", Bytes(20, 7), 3}}});

    auto bauer = kit::PaketBauer::layout_b();
    const auto textur = bauer.objekt("Texture", "Griff_D", {0});
    bauer.objekt("Shader", "Griff", kit::Tags(bauer.namen()).objekt("Diffuse", textur).fertig(),
                 static_cast<std::int32_t>(bauer.importieren("Core", "Package", "Waffen")));
    const Bytes paket = bauer.bauen();

    // The names table fills while the tags are built. The list is taken only after fertig(), so it
    // holds every name the property bytes point to.
    kit::Namen namen;
    const Bytes liste = kit::Tags(namen)
                            .byte("Format", 3)
                            .objekt("Diffuse", -3)
                            .struktur("Ort", "Vector", Bytes(12, 1), 2)
                            .wahr("Maskiert", true)
                            .fertig();
    // The lambdas capture this copy by value, so the readers keep their name list after this
    // function returns.
    const auto props_namen = namen.liste();

    const Bytes dds = dds::schreibe(textur::aus_bild(bunt(8), textur::Format::DXT5, 1).value()).value();
    const Bytes png = kit::png({.breite = 3, .hoehe = 2, .farbtyp = 3, .tiefe = 2, .interlaced = true,
                                .proben = {0, 1, 2, 3, 2, 1}, .palette = Bytes(12, 9), .trns = {0, 200}});
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nf 1/1 2/1 3/1\nf -1 -2 -3\n";

    auto mesh = kit::quadrat();
    mesh.farben = std::vector<std::uint32_t>{1, 2, 3, 4};
    const auto skelett = kit::skelett_beispiel().baue();
    const std::vector<einbau::Eintrag> gesichert{{"HUD\\Icons\\Pistol.dds", {1, 2, 3}}, {"HUD\\leer.mgb", {}}};
    const Bytes sicherung = hud::sicherung_schreiben(gesichert);

    kit::Namen textur_namen;
    const Bytes textur_tags = kit::Tags(textur_namen).byte("Format", 3).ganz("USize", 4).ganz("VSize", 4).fertig();
    // Two mips, 4×4 and 2×2, each with 8 bytes, so cuts and flipped bytes can fall in either
    // level.
    const Bytes textur_objekt = kit::textur_objekt(textur_tags, {{Bytes(8, 1), 4, 4}, {Bytes(8, 2), 2, 2}}, kBasis);
    // Taken after the tags are finished, for the same reason as the property names above.
    const auto textur_liste = textur_namen.liste();
    // The palette object gets its own names table, kept apart from the texture's, with its own
    // list taken after fertig().
    kit::Namen paletten_namen;
    const Bytes palette = kit::palette_objekt(kit::Tags(paletten_namen).fertig(), {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    const auto paletten_liste = paletten_namen.liste();

    const Bytes strom = kit::LinBauer()
                            .datei({.name = "Ingredients_obj.usx", .inhalt = Bytes(40, 3)})
                            .datei({.name = "sc4_Sam.utx", .inhalt = Bytes(30, 9), .stuecke = {{{10, 30}, {0, 10}}}})
                            .fertig();
    dagent::Teil teil;
    teil.vertices = {kit::ecke(0, 0, 0), kit::ecke(1, 0, 0, 1, 0), kit::ecke(0, 1, 0, 0, 1)};
    teil.indizes = {0, 1, 2, 2, 1, 0};
    teil.sections = {{1, "Metall"}, {1, "Glas"}};
    const Bytes layout = kit::magma({{"HUD\\Icons\\a.dds", 64, 32}, {"HUD\\b.dds", 16, 16}});

    const Bytes waffenpaket = kit::da_paket({{"FN2000_Body", teil}});
    const Bytes texturen = kit::texturpaket({{"FN2000newCamo_D", bunt(2)}, {"FN2000new_S", bunt(2)}});
    const Bytes brillenblaetter = kit::texturpaket({{"gogo_d", bunt(2)}, {"gogo_n", bunt(2)}, {"go_s_pc", bunt(2)}});
    const dagent::Waffen alle_waffen{.gewehr = true, .pistole = true, .messer = true};

    const Bytes haut = kit::daht(kit::haut_beispiel());
    dagent::Teil google;
    google.vertices = {kit::ecke(0, 0, 0), kit::ecke(1, 0, 0, 1, 0), kit::ecke(0, 1, 0, 0, 1),
                       kit::ecke(0, 0, 1), kit::ecke(1, 0, 1, 1, 0), kit::ecke(0, 1, 1, 0, 1)};
    google.indizes = {0, 1, 2, 3, 4, 5};
    google.sections = {{1, "SC4_Goggles"}, {1, "SC4_GogglesLight"}};

    // Every capturing lambda copies its fixture ([=]), so the entries stay valid once the locals
    // above are gone.
    return {
        {"Texturobjekt", textur_objekt, [=](Bereich b) { return kit::probe::textur_objekt(b, textur_liste); },
         [=](Bereich b) { return textur::lese(b, textur_liste).has_value(); }, Praefixe::Anderswo, true},
        {"Palettenobjekt", palette, [=](Bereich b) { return kit::probe::textur_objekt(b, paletten_liste); },
         [=](Bereich b) { return textur::lese_palette(b, paletten_liste).has_value(); }, Praefixe::Scheitern, true},
        // A cut stream gives what it holds.
        {"Lin-Strom", strom, kit::probe::lin_strom,
         [](Bereich b) { return dagent::datei_auszug(b, "Ingredients_obj.usx").has_value(); }, Praefixe::Beliebig, true},
        {"Teil", kit::teil_satz(teil), kit::probe::teil, [](Bereich b) { return dagent::teil_lesen(b).has_value(); },
         Praefixe::Scheitern, true},
        {"DA-Waffenpaket", waffenpaket, kit::probe::quelle_teil,
         [](Bereich b) {
             // The source gets its own copy of the bytes. The read counts only when both opening
             // the source and finding the named part succeed.
             const auto q = dagent::Quelle::neu({b.begin(), b.end()});
             return q && q->teil("FN2000_Body").has_value();
         },
         Praefixe::Scheitern, true},
        // The camo finish: the frame's diffuse from its camo sheet, a neutral
        // normal sheet.
        {"DA-Waffenblaetter", texturen, [=](Bereich b) { return kit::probe::texturen_ersatz(b, alle_waffen, 1); },
         [=](Bereich b) { return dagent::texturen_ersatz(b, alle_waffen, 1).has_value(); }, Praefixe::Scheitern, true},
        {"DA-Brillenblaetter", brillenblaetter, kit::probe::brille_blaetter,
         [](Bereich b) { return dagent::brille_blaetter(b).has_value(); }, Praefixe::Scheitern, true},
        {"MAGMA", layout, kit::probe::magma, [](Bereich b) { return hud::layout_lesen(b).has_value(); }, Praefixe::Beliebig,
         true},
        {"Container", container, [=](Bereich b) { return kit::probe::container(b, ablage); },
         [=](Bereich b) {
             // The container reader opens a file rather than bytes, so each piece is first written
             // to the shared path, the same one the probe is given.
             kit::schreib_datei(ablage, b);
             return umd::UmdContainer::oeffnen(ablage).has_value();
         },
         Praefixe::Scheitern, false},
        {"Paket", paket, kit::probe::paket, [](Bereich b) { return upkg::Paket::lese(b).has_value(); },
         Praefixe::Anderswo, true},
        {"Eigenschaften", liste, [=](Bereich b) { return kit::probe::eigenschaften(b, props_namen); },
         [=](Bereich b) { return props::lese(b, 0, props_namen).has_value(); }, Praefixe::Anderswo, true},
        {"DDS", dds, kit::probe::dds, [](Bereich b) { return dds::lese(b).has_value(); }, Praefixe::Beliebig, true},
        // Whatever stands behind IEND is never looked at, its CRC included.
        {"PNG", png, kit::probe::png, [](Bereich b) { return bild::pngweg::lese_bytes(b).has_value(); },
         Praefixe::Beliebig, true},
        {"OBJ", Bytes(obj.begin(), obj.end()), kit::probe::obj,
         [](Bereich b) { return objio::lese_obj({reinterpret_cast<const char*>(b.data()), b.size()}).has_value(); },
         Praefixe::Beliebig, true},
        {"StaticMesh", kit::static_mesh(mesh), kit::probe::static_mesh,
         [](Bereich b) { return staticmesh::StaticMesh::lese(b).has_value(); }, Praefixe::Anderswo, true},
        {"Restblock", kit::restblock(mesh, kBasis), [](Bereich b) { return kit::probe::restblock(b, true, kBasis); },
         [](Bereich b) { return rest::lese(b, true, kBasis).has_value(); }, Praefixe::Anderswo, true},
        {"SkeletalMesh", skelett.daten, [=](Bereich b) { return kit::probe::skelett(b, skelett.namen); },
         [=](Bereich b) { return skelett::lese_mit_namen(b, skelett.namen).has_value(); }, Praefixe::Anderswo, true},
        {"HUDB", sicherung, kit::probe::hud_sicherung, [](Bereich b) { return hud::sicherung_lesen(b).has_value(); },
         Praefixe::Scheitern, true},
        {"DAHT", haut, kit::probe::haut, [](Bereich b) { return dasam::haut_lesen(b).has_value(); },
         Praefixe::Scheitern, true},
        {"DA-Brille", kit::teil_satz(google), kit::probe::da_brille,
         [](Bereich b) {
             // Counts as read only if the part parses and its preparation succeeds, so the
             // preparation step sees every accepted variant too.
             auto t = dagent::teil_lesen(b);
             return t && samkopf::da_google_vorbereiten(std::move(*t)).has_value();
         },
         Praefixe::Scheitern, true},
    };
}

// n runs from 0 to one less than the size, so every strict prefix is tried, the empty one
// included. The whole record is covered by EinByteMehr.
TEST(Feindlich, JederAnfang) {
    kit::TempOrdner ordner;
    for (const auto& l : alle_leser(ordner)) {
        if (l.praefixe == Praefixe::Anderswo) continue;
        for (std::size_t n = 0; n < l.gueltig.size(); ++n) {
            // A view of the first n bytes, with no copy, so the reader cannot see past the cut.
            const Bereich stueck(l.gueltig.data(), n);
            // No reader may leave a broken promise on a cut record, whatever its prefix kind.
            EXPECT_EQ(l.probe(stueck), std::nullopt) << l.name << " " << n;
            if (l.praefixe == Praefixe::Scheitern) {
                // Only readers whose formats cannot end early must refuse every shorter piece.
                EXPECT_FALSE(l.liest(stueck)) << l.name << " " << n;
            }
        }
    }
}

TEST(Feindlich, EinByteMehr) {
    kit::TempOrdner ordner;
    for (const auto& l : alle_leser(ordner)) {
        // ASSERT stops this test at the first fixture that no longer reads. Otherwise the later
        // checks would test against a record that is already refused.
        ASSERT_TRUE(l.liest(l.gueltig)) << l.name;
        EXPECT_EQ(l.probe(l.gueltig), std::nullopt) << l.name;
        Bytes laenger = l.gueltig;
        // One arbitrary byte is appended past the end, so a trailing byte can be told from data
        // the reader needs.
        laenger.push_back(0xA5);
        EXPECT_EQ(l.probe(laenger), std::nullopt) << l.name;
        EXPECT_EQ(l.liest(laenger), l.liest_mit_nachlauf) << l.name;
    }
}

// Every byte stands for a header field, a count, an offset or data; the
// fixtures are small enough to take them all.
TEST(Feindlich, JedesByteVerdreht) {
    kit::TempOrdner ordner;
    for (const auto& l : alle_leser(ordner)) {
        // One copy per reader. Each byte is put back before the next one changes, so exactly one
        // byte differs from the valid record at any time.
        Bytes kopie = l.gueltig;
        for (std::size_t i = 0; i < kopie.size(); ++i) {
            const std::uint8_t alt = kopie[i];
            // Three values per byte: 0, 0xFF and the byte with its top bit flipped. For alt 0x05
            // the third is 0x85. If alt is 0 or 0xFF, one of the three is the original byte.
            for (const std::uint8_t neu : {std::uint8_t{0}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(alt ^ 0x80)}) {
                kopie[i] = neu;
                EXPECT_EQ(l.probe(kopie), std::nullopt) << l.name << " Byte " << i << " = " << int{neu};
            }
            // The original byte goes back before the loop moves on to the next index.
            kopie[i] = alt;
        }
    }
}

// A mip's bytes in every format byte, for sides around the 4 x 4 blocks:
// every length of its data, none to one more than it needs.
TEST(Feindlich, MipJederLaengeInJedemFormat) {
    // The longest slice is the packed 8×8 DXT5 data plus one byte. Each shorter length is also fed
    // for the other sides and formats.
    auto daten = textur::packe(bunt(8), textur::Format::DXT5).value();
    daten.push_back(0xA5);
    const textur::Palette palette{{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Every value from 0 to 15 goes through aus_byte, so the probe also sees the format bytes this
    // file never writes a record for.
    for (int format = 0; format < 16; ++format) {
        // The sides are zero, one below a 4-pixel block, not a multiple of 4 (3 and 5), and
        // exactly two blocks (8).
        for (const std::uint32_t seite : {0u, 1u, 3u, 5u, 8u}) {
            for (std::size_t n = 0; n <= daten.size(); ++n) {
                // Each case runs without a palette and with a two-entry palette, so palette and
                // non-palette formats both meet both.
                for (const auto& p : {std::optional<textur::Palette>{}, std::optional(palette)}) {
                    EXPECT_EQ(kit::probe::mip(textur::Format::aus_byte(static_cast<std::uint8_t>(format)), seite, seite, p,
                                              Bereich(daten.data(), n)),
                              std::nullopt)
                        << format << " " << seite << " " << n;
                }
            }
        }
    }
}

}  // namespace

}  // namespace feindlich_test
