// Writes the seed corpora of the harnesses from the test kit's builders:
// saatgut <folder> makes <folder>/<harness>/<seed> for every harness. The
// seeds are valid records of every shape the kit knows, so the fuzzer starts
// deep inside each format instead of at its first check.
#include <cstdio>
#include <filesystem>
#include <string>

#include "einbau/hud.hpp"
#include "eingabe.hpp"
#include "formate/dds.hpp"
#include "formate/textur.hpp"
#include "kit/anzug.hpp"
#include "kit/bilder.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"
#include "kit/dagent.hpp"
#include "kit/dienstpistole.hpp"
#include "kit/fiveseven.hpp"
#include "kit/hud.hpp"
#include "kit/koepfe.hpp"
#include "kit/kopf.hpp"
#include "kit/mesh.hpp"
#include "kit/paket.hpp"
#include "kit/png.hpp"
#include "kit/props.hpp"
#include "kit/skelett.hpp"
#include "kit/textur.hpp"

namespace {

namespace fs = std::filesystem;
using kit::Bytes;

// Puts each seed at <root>/<harness>/<name>; create_directories does nothing for a folder that
// already exists, so many seeds can share one harness.
class Ablage {
public:
    explicit Ablage(fs::path wurzel) : wurzel_(std::move(wurzel)) {}
    void leg(const std::string& harness, const std::string& name, std::span<const std::uint8_t> bytes) {
        fs::create_directories(wurzel_ / harness);
        kit::schreib_datei(wurzel_ / harness / name, bytes);
    }

private:
    fs::path wurzel_;
};

// Copies only the characters, with no terminating NUL, which matters where texts are joined by
// fuzz::verbunden and split again at NULs.
Bytes text_bytes(std::string_view t) { return Bytes(t.begin(), t.end()); }

// A 8 x 8 picture with every channel varying, so each block has two colours
// and a real alpha ramp.
bild::Bild bunt() {
    std::vector<bild::Pixel> px;
    // No value wraps past a byte: at i = 63 the channels are 252, 66, 210 and 255, and at i = 10
    // they are 40, 225, 60 and 43.
    for (std::uint8_t i = 0; i < 64; ++i) {
        px.push_back({static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(255 - i * 3),
                      static_cast<std::uint8_t>(i % 8 * 30), static_cast<std::uint8_t>(i * 4 + 3)});
    }
    return kit::bild_aus(8, 8, px);
}

// Four container layouts: the builder's default, alignment 1, a third part with no data plus data
// order 1, 0, 2 and the builder's other options set, and a container with no parts.
void container(Ablage& a) {
    const kit::UmdTeil paket{"Data\\Paket.usx", {1, 2, 3, 4, 5}};
    const kit::UmdTeil hud{"HUD\\Icons\\Pistol.dds", Bytes(40, 0x44), 7};
    a.leg("umd_fuzz", "ausgerichtet", kit::umd_bauen({.teile = {paket, hud}}));
    a.leg("umd_fuzz", "gepackt", kit::umd_bauen({.teile = {paket, hud}, .ausrichtung = 1}));
    a.leg("umd_fuzz", "geteilt_umgestellt",
          kit::umd_bauen({.teile = {paket, hud, {"Zweiter.usx", {}, 0, 0}}, .datenfolge = {1, 0, 2},
                          .nach_verzeichnis = {9, 9}, .wort12 = 12, .wort16 = 16}));
    a.leg("umd_fuzz", "leer", kit::umd_bauen({}));
}

void pakete(Ablage& a) {
    // A material pointing at its textures, a texture and a mesh, with
    // imports and an outer chain.
    for (auto [name, bauer] : {std::pair{"layout_b", kit::PaketBauer::layout_b()},
                               std::pair{"layout_a", kit::PaketBauer::layout_a(69)},
                               std::pair{"layout_a_nul_namen", kit::PaketBauer::layout_a(61)}}) {
        // The structured binding copies each pair out of the const initializer list, so each
        // layout gets its own builder that these calls may change; the import comes first so its
        // index can be the outer of the normal texture and the mesh.
        const auto paket = bauer.importieren("Core", "Package", "Waffen");
        const auto textur = bauer.objekt("Texture", "Griff_D", {0});
        const auto normal = bauer.objekt("Texture", "Griff_N", {0}, static_cast<std::int32_t>(paket));
        // The shader's tags use the builder's own name table, and its two object properties point
        // at the two texture exports made above.
        bauer.objekt("Shader", "Griff",
                     kit::Tags(bauer.namen()).objekt("Diffuse", textur).objekt("NormalMap", normal).fertig());
        bauer.objekt("StaticMesh", "Pistole", kit::static_mesh(kit::quadrat()), static_cast<std::int32_t>(paket));
        bauer.exportieren({.klasse = bauer.klasse("Package"), .name = "Leer"});
        a.leg("upkg_fuzz", name, bauer.bauen());
    }
}

void eigenschaften(Ablage& a) {
    kit::Namen namen;
    // One property of each kind the Tags builder offers here, with a raw one and a second object
    // reference.
    const auto liste = kit::Tags(namen)
                           .byte("Format", 3)
                           .ganz("USize", 64)
                           .wahr("Maskiert", true)
                           .gleit("Skala", 0.5f, 2)
                           .objekt("Diffuse", -3)
                           .name("Gruppe", "Waffen")
                           .struktur("Ort", "Vector", Bytes(12, 1))
                           .roh("Text", 13, {3, 'a', 'b', 0})
                           .objekt("Weit", 2000000, 300)
                           .fertig();
    // namen is read only after fertig() has run, so it lists every name the tags added; mit_namen
    // stores the count in one byte, so a table of more than 255 names would wrap.
    a.leg("props_fuzz", "jeder_typ", fuzz::mit_namen(namen.liste(), liste));
    kit::Namen kurz;
    // A single object reference, the smallest list on which props_fuzz can point a reference
    // elsewhere.
    const auto eine = kit::Tags(kurz).objekt("Diffuse", 5).fertig();
    a.leg("props_fuzz", "ein_verweis", fuzz::mit_namen(kurz.liste(), eine));
}

void texturen(Ablage& a) {
    const auto bild = bunt();
    for (const auto code : {textur::Format::DXT1, textur::Format::DXT3, textur::Format::DXT5, textur::Format::RGBA8,
                            textur::Format::L8}) {
        const textur::Format format(code);
        // value() throws when a format cannot be made from the picture, and the uncaught exception
        // ends the generator.
        const auto t = textur::aus_bild(bild, format, 1).value();
        // The header textur_fuzz reads: format byte, width and height as little-endian u16 (8, 0
        // gives 8) and palette size 0, then the first mip's data.
        Bytes eingabe{format.byte(), 8, 0, 8, 0, 0};
        eingabe.insert(eingabe.end(), t.mips[0].daten.begin(), t.mips[0].daten.end());
        a.leg("textur_fuzz", format.name(), eingabe);
        // DDS files carry DXT and 32-bit data only.
        if (const auto datei = dds::schreibe(t)) a.leg("dds_fuzz", format.name(), *datei);
    }
    // P8 with a four-colour palette and indices past it, and the raw forms
    // packe does not write.
    Bytes p8{textur::Format(textur::Format::P8).byte(), 4, 0, 2, 0, 4};
    // The header gives 4 x 2 with palette size 4, so 16 palette bytes (0, 16, ... 240) follow;
    // then 8 index bytes 0 to 7, half of them past the four colours.
    for (std::uint8_t i = 0; i < 16; ++i) p8.push_back(static_cast<std::uint8_t>(i * 16));
    for (std::uint8_t i = 0; i < 8; ++i) p8.push_back(i);
    a.leg("textur_fuzz", "P8", p8);
    for (const auto code : {textur::Format::RGB8, textur::Format::V8U8}) {
        Bytes roh{textur::Format(code).byte(), 3, 0, 3, 0, 0};
        for (std::uint8_t i = 0; i < 40; ++i) roh.push_back(static_cast<std::uint8_t>(i * 13));
        a.leg("textur_fuzz", textur::Format(code).name(), roh);
    }
}

// Eight colour type and bit depth pairs on a 5 x 3 picture, two of them interlaced; each seed is
// named after its pair, such as typ3_4_adam7.
void pngs(Ablage& a) {
    struct Form {
        std::uint8_t farbtyp, tiefe;
        bool interlaced;
    };
    for (const Form f : {Form{6, 8, false}, Form{6, 16, false}, Form{2, 8, true}, Form{0, 1, false}, Form{0, 16, false},
                         Form{4, 8, false}, Form{3, 4, true}, Form{3, 8, false}}) {
        kit::Png png{.breite = 5, .hoehe = 3, .farbtyp = f.farbtyp, .tiefe = f.tiefe, .interlaced = f.interlaced};
        const int kanaele = kit::png_kanaele(f.farbtyp);
        // Each sample is i modulo 2 to the depth, so it fits that depth: at depth 1 the samples
        // run 0, 1, 0, 1.
        for (int i = 0; i < 5 * 3 * kanaele; ++i) png.proben.push_back(static_cast<std::uint16_t>(i % (1 << f.tiefe)));
        if (f.farbtyp == 3) {
            // A full palette for the depth at three bytes per entry (16 entries at depth 4, 256 at
            // depth 8), plus two transparency values.
            for (int i = 0; i < 3 * (1 << f.tiefe); ++i) png.palette.push_back(static_cast<std::uint8_t>(i * 7));
            png.trns = {0, 128};
        }
        a.leg("pngweg_fuzz",
              "typ" + std::to_string(f.farbtyp) + "_" + std::to_string(f.tiefe) + (f.interlaced ? "_adam7" : ""),
              kit::png(png));
    }
}

void objs(Ablage& a) {
    // A face with four corners, more than one triangle's worth.
    a.leg("objio_fuzz", "vieleck", text_bytes("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0.5\nf 1 2 3 4\n"));
    // Comment, object, group, material and smoothing lines; numbers with sign, exponent or
    // trailing dot; a one-value vt; a CRLF line end; negative corners counting back from the last
    // vertex; and corner forms v/vt/vn, v//vn, v/vt/, v/ and v//.
    a.leg("objio_fuzz", "eckenformen",
          text_bytes("# Brille\no Rohr\nv -1.5e2 +0.25 3.\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvt 0.5\nvn 0 0 1\n"
                     "g a\nusemtl Glas\ns off\nf -3/-1 -2/-1 -1/-1\nf 1/2/1 2//1 3/1/\r\nf 1/1/ 2/ 3//\n"));
}

void meshes(Ablage& a) {
    a.leg("staticmesh_fuzz", "quadrat", kit::static_mesh(kit::quadrat()));
    auto bunt = kit::quadrat();
    bunt.farben = std::vector<std::uint32_t>{0xFF00FF00, 7, 9, 11};
    kit::Namen namen;
    bunt.praefix = kit::Tags(namen).ganz("Flags", 3).fertig();
    a.leg("staticmesh_fuzz", "farben_eigenschaften", kit::static_mesh(bunt));
    auto drei = kit::quadrat();
    // Three sections, with indices 0, 1, 2 appended to the square's own.
    drei.sections = {{{0, 0, 3, 1, 1}, {3, 0, 3, 1, 2}, {6, 0, 3, 0, 3}}};
    drei.indizes.insert(drei.indizes.end(), {0, 1, 2});
    a.leg("staticmesh_fuzz", "drei_sections", kit::static_mesh(drei));

    // Each rest_fuzz seed is the mark byte, then the block's file position, then a tail block
    // built for that same position, for each mesh with and without the mark.
    constexpr std::uint32_t basis = 0x1000;
    for (const auto& [name, bau] : {std::pair{"quadrat", kit::quadrat()}, std::pair{"farben", bunt}, std::pair{"drei", drei}}) {
        for (const bool marke : {true, false}) {
            kit::Schreiber s;
            s.u8(marke ? 1 : 0).u32(basis).bytes(kit::restblock(bau, basis));
            a.leg("rest_fuzz", std::string(name) + (marke ? "_marke" : ""), s.fertig());
        }
    }

    // skelett_fuzz expects the names in front of the object data, so the example's name table goes
    // first.
    const auto skelett = kit::skelett_beispiel().baue();
    a.leg("skelett_fuzz", "beispiel", fuzz::mit_namen(skelett.namen, skelett.daten));
}

void sicherungen(Ablage& a) {
    const std::vector<einbau::Eintrag> eintraege{{"HUD\\Icons\\Pistol.dds", {1, 2, 3}}, {"HUD\\leer.mgb", {}}};
    a.leg("hud_fuzz", "zwei", hud::sicherung_schreiben(eintraege));
}

void zweites_spiel(Ablage& a) {
    kit::Namen namen;
    // With USize 4 and VSize 2 the mips below hold 4 bytes per texel: 4 x 2 x 4 = 32, 2 x 1 x 4 =
    // 8, 1 x 1 x 4 = 4.
    const auto tags = kit::Tags(namen).byte("Format", 5).ganz("USize", 4).ganz("VSize", 2).objekt("Palette", 0).fertig();
    const std::vector<kit::MipRoh> mips{{Bytes(32, 0x5A), 4, 2}, {Bytes(8, 0xA5), 2, 1}, {Bytes(4, 7), 1, 1}};
    a.leg("textur_lese_fuzz", "rgba8", fuzz::mit_namen(namen.liste(), kit::textur_objekt(tags, mips, 0x1000)));
    kit::Namen pnamen;
    const auto ptags = kit::Tags(pnamen).fertig();
    a.leg("textur_lese_fuzz", "palette", fuzz::mit_namen(pnamen.liste(), kit::palette_objekt(ptags, {{1, 2, 3, 4}, {5, 6, 7, 8}})));

    const auto strom = kit::LinBauer()
                           .datei({.name = "Ingredients_obj.usx", .inhalt = Bytes(40, 3)})
                           .roh(text_bytes("sc4_Sam.utx"))
                           .datei({.name = "Ingredients_Tex.utx", .inhalt = Bytes(30, 9), .stuecke = {{{10, 30}, {0, 10}}}})
                           .fertig();
    a.leg("dagent_lin_fuzz", "zwei_dateien", strom);

    dagent::Teil teil;
    teil.vertices = {kit::ecke(0, 0, 0), kit::ecke(1, 0, 0, 1, 0), kit::ecke(0, 1, 0, 0, 1)};
    teil.indizes = {0, 1, 2, 2, 1, 0};
    teil.sections = {{1, "Metall"}, {1, "Glas"}};
    a.leg("dagent_teil_fuzz", "zwei_sections", kit::teil_satz(teil));

    // The weapon package, as itself and inside its stream.
    const auto waffen = kit::da_paket({{"FN2000_Body", kit::da_gewehrrahmen()}, {"google_SC4", kit::google_sc4()}});
    a.leg("quelle_teil_fuzz", "paket", waffen);
    a.leg("quelle_teil_fuzz", "strom", kit::LinBauer().datei({.name = "Ingredients_obj.usx", .inhalt = waffen}).fertig());

    // Sheets with transparent texels for the fill, one with its finish
    // variant and one lacking its normal sheet; every weapon, each finish.
    const auto blatt = bunt();
    const auto texturen = kit::texturpaket({{"FN2000new_D", blatt}, {"FN2000newCamo_D", blatt}, {"FN2000new_S", blatt},
                                            {"FN57_SAM_D", blatt}, {"FN57_SAM_N", blatt}, {"KnifeNew_SC4_D", blatt}});
    // texturen_ersatz_fuzz reads this first byte: 0x07 sets bits 0 to 2, all three weapons, with
    // finish 0; 0x0F adds bit 3 for finish 1; 0x17 below gives 0x17 >> 3 & 3 = 2.
    for (const std::uint8_t wahl : {0x07, 0x0F}) {
        auto eingabe = texturen;
        eingabe.insert(eingabe.begin(), wahl);
        a.leg("texturen_ersatz_fuzz", wahl == 0x07 ? "standard" : "camo", eingabe);
    }
    auto strom_tex = kit::LinBauer().datei({.name = "Ingredients_Tex.utx", .inhalt = texturen}).fertig();
    strom_tex.insert(strom_tex.begin(), std::uint8_t{0x17});
    a.leg("texturen_ersatz_fuzz", "strom_arktisch", strom_tex);

    const auto sam = kit::texturpaket({{"gogo_d", blatt}, {"gogo_n", blatt}});
    const auto sam_pc = kit::texturpaket({{"go_s_pc", blatt}});
    // The goggle sheets split over two files of one stream, and all three in a single package.
    a.leg("brille_blaetter_fuzz", "strom",
          kit::LinBauer().datei({.name = "sc4_Sam.utx", .inhalt = sam}).datei({.name = "sc4_Sam_PC.utx", .inhalt = sam_pc}).fertig());
    a.leg("brille_blaetter_fuzz", "paket", kit::texturpaket({{"gogo_d", blatt}, {"gogo_n", blatt}, {"go_s_pc", blatt}}));

    a.leg("hud_layout_fuzz", "zwei_blaetter", kit::magma({{"HUD\\Icons\\a.dds", 64, 32}, {"HUD\\b.dds", 16, 16}}));
}

void bauteile(Ablage& a) {
    a.leg("dasam_haut_fuzz", "beispiel", kit::daht(kit::haut_beispiel()));
    a.leg("dasam_haut_fuzz", "gesicht", kit::daht(kit::gesicht_haut(true)));

    // Sam's package in each form the kit builds: outfit, face, and the head both plain and of kind
    // visage.
    a.leg("sam_paket_fuzz", "anzug", kit::anzug_paket());
    a.leg("sam_paket_fuzz", "gesicht", kit::gesicht_paket());
    a.leg("sam_paket_fuzz", "kopf", kit::kopf_paket().bytes);
    a.leg("sam_paket_fuzz", "kopf_visage", kit::kopf_paket(kit::KopfArt::visage).bytes);

    a.leg("service_fuzz", "modelle",
          fuzz::verbunden({kit::dienstpistole_koerper().bytes(), kit::dienstpistole_magazin().bytes()}));

    std::vector<Bytes> modelle;
    for (const auto& m : kit::fiveseven_modelle()) modelle.push_back(text_bytes(m));
    // The first byte picks the variant as fiveseven_fuzz reads it, odd for Genau and even for
    // Bewaehrt; the models follow joined by NULs.
    for (const std::uint8_t fassung : {0, 1}) {
        auto eingabe = fuzz::verbunden(modelle);
        eingabe.insert(eingabe.begin(), fassung);
        a.leg("fiveseven_fuzz", fassung ? "genau" : "bewaehrt", eingabe);
    }

    a.leg("rohre_fuzz", "drei_rohre", text_bytes(kit::brillen_obj(kit::brillenmodell())));

    // Three inputs for the goggle plan: a head package of kind da_brille, the kit's Sam heads, and
    // kleinste_da_brille.
    a.leg("brille_plan_fuzz", "da_brille", kit::kopf_paket(kit::KopfArt::da_brille).bytes);
    a.leg("brille_plan_fuzz", "koepfe", kit::sam_koepfe());
    a.leg("brille_plan_fuzz", "kleinste", kit::kleinste_da_brille().bytes);
    a.leg("da_brille_fuzz", "google_sc4", kit::teil_satz(kit::google_sc4()));
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the root folder; otherwise the usage text and exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "saatgut <folder>\n");
        return 2;
    }
    Ablage a{fs::path(argv[1])};
    // No two of these calls write into the same harness folder, and each builds its own data, so
    // their order is free; create_directories throws on failure, which ends the program.
    container(a);
    pakete(a);
    eigenschaften(a);
    texturen(a);
    pngs(a);
    objs(a);
    meshes(a);
    sicherungen(a);
    zweites_spiel(a);
    bauteile(a);
    return 0;
}
