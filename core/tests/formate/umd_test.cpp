/*
 * Tests a container format whose directory and 20-byte footer sit at the end of the file. The
 * footer holds a magic word, the directory offset, the total length and two further words that
 * rebuilding passes through. Each test builds a file with the kit helpers in a temporary folder
 * through Testdatei, then opens it with UmdContainer::oeffnen. From there the tests cover open
 * errors, reading single entries, rebuilding into a new file with ersetze_mehrere, and overwriting
 * one name character in place with verstecke_eintrag. Entries carry a decoded name, the raw name
 * bytes, offset, size and flags.
 */
#include "formate/umd.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "basis/text.hpp"
#include "kit/bytes.hpp"
#include "kit/container.hpp"

namespace umd_test {

using umd::UmdContainer;
using umd::UmdFehler;
namespace fs = std::filesystem;

namespace {

// Byte i is seed + 7·i mod 256, so neighbouring bytes differ and entries with different seeds
// differ.
kit::Bytes fuellung(std::size_t n, std::uint8_t saat) {
    kit::Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(saat + i * 7);
    return b;
}

UmdFehler kein_archiv(std::string text) {
    return UmdFehler::kein_archiv(std::move(text));
}

struct Testdatei {
    kit::TempOrdner tmp;
    // tmp must be declared before pfad, because pfad is initialized from it.
    fs::path pfad = tmp / "dynamic-pc.umd";

    explicit Testdatei(const kit::Bytes& bytes) { kit::schreib_datei(pfad, bytes); }
    umd::Ergebnis<UmdContainer> oeffnen() const { return UmdContainer::oeffnen(pfad); }
};

// Three entries, one empty, flags and footer words set, junk behind the
// directory.
kit::UmdBau drei() {
    return {.teile = {{"Data\\A.usx", fuellung(37, 1), 7},
                      {"Data\\Leer.dds", {}, 0},
                      {"System\\B.utx", fuellung(16, 9), 0xFFFFFFFF}},
            .nach_verzeichnis = {0xEE, 0xEE, 0xEE},
            .wort12 = 0x12345678,
            .wort16 = 0xCAFEBABE};
}

TEST(Oeffnen, LiestVerzeichnisFussUndEintraege) {
    const auto bau = drei();
    const auto bytes = kit::umd_bauen(bau);
    Testdatei d(bytes);
    const auto c = d.oeffnen().value();
    EXPECT_EQ(c.pfad, d.pfad);
    EXPECT_EQ(c.dateilaenge, bytes.size());
    EXPECT_EQ(c.fuss_wort12, 0x12345678u);
    EXPECT_EQ(c.fuss_wort16, 0xCAFEBABEu);
    // Fields in order: name, raw name, offset, size, flags.
    const std::vector<umd::UmdEintrag> erwartet{{"Data\\A.usx", "Data\\A.usx", 0, 37, 7},
                                                {"Data\\Leer.dds", "Data\\Leer.dds", 48, 0, 0},
                                                {"System\\B.utx", "System\\B.utx", 48, 16, 0xFFFFFFFF}};
    EXPECT_EQ(c.eintraege, erwartet);
    EXPECT_EQ(c.dir_offset, 64u);
    // Each entry reads back exactly the bytes it was built with, the empty one included.
    for (std::size_t i = 0; i < erwartet.size(); ++i) EXPECT_EQ(c.lese(c.eintraege[i]).value(), bau.teile[i].daten);
}

TEST(Oeffnen, NamenBisZumNulUndVerlustigAlsText) {
    const kit::Bytes daten{1, 2};
    // Records are raw name bytes, offset, size and flags. The first name holds a NUL before 'x';
    // the second holds a byte that is not UTF-8.
    const auto dir = kit::umd_verzeichnis({{{'a', 'b', 'c', 0, 'x'}, 0, 2, 5}, {{'q', 0xFF, '.', 'u'}, 0, 2, 0}});
    Testdatei d(kit::Schreiber().bytes(daten).bytes(dir).bytes(kit::umd_fuss(2, 0)).fertig());
    const auto c = d.oeffnen().value();
    ASSERT_EQ(c.eintraege.size(), 2u);
    // The name ends at the first NUL.
    EXPECT_EQ(c.eintraege[0].name, "abc");
    EXPECT_EQ(c.eintraege[1].name, "q\xEF\xBF\xBD.u");  // U+FFFD
    EXPECT_EQ(c.eintraege[1].roh, "q\xFF.u");

    // Rewritten, the first name is stored with L = 4 and without the x; the
    // second keeps its stored bytes.
    const auto neu = d.tmp / "neu.umd";
    ASSERT_TRUE(c.ersetze_mehrere({}, neu));
    const auto n = UmdContainer::oeffnen(neu).value();
    const auto roh = kit::lies_datei(neu);
    const kit::Bytes erwartet_dir =
        kit::umd_verzeichnis({{{'a', 'b', 'c', 0}, 0, 2, 5}, {{'q', 0xFF, '.', 'u', 0}, 16, 2, 0}});
    // The directory is everything between dir_offset and the 20-byte footer.
    EXPECT_EQ(kit::Bytes(roh.begin() + n.dir_offset, roh.end() - 20), erwartet_dir);
}

struct KaputtFall {
    const char* wofuer;
    kit::Bytes bytes;
    UmdFehler fehler;
};

// Four data bytes, then the directory, then a footer that places the directory at offset 4.
kit::Bytes mit_verzeichnis(const kit::Bytes& dir) {
    return kit::Schreiber().u32(0).bytes(dir).bytes(kit::umd_fuss(4, 0)).fertig();
}

TEST(Oeffnen, KaputteDateienGebenKlareFehler) {
    const auto gut = kit::umd_bauen(drei());
    auto ohne_kennung = gut;
    // Zeroes the magic word, the footer's first 4 bytes.
    std::fill(ohne_kennung.end() - 20, ohne_kennung.end() - 16, 0);
    const auto fuss = gut.size() - 20;
    // Overwrites a little-endian u32 at pos in a copy of b. fuss + 4 is the footer's directory
    // offset.
    const auto setze = [](kit::Bytes b, std::size_t pos, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    const kit::Bytes name_4096(4096, 'n');
    // Offsets in the read errors count from the start of the directory. For "Name abgeschnitten":
    // count 1 and length 40 take one byte each, so the name read at offset 2 wants 40 bytes and
    // finds 4.
    const KaputtFall faelle[] = {
        {"19 Bytes", kit::Bytes(19, 0xA3), kein_archiv("Datei zu klein (19 Bytes) fuer einen Fussblock")},
        {"leer", {}, kein_archiv("Datei zu klein (0 Bytes) fuer einen Fussblock")},
        {"Kennung", ohne_kennung,
         kein_archiv("Kennung 0x00000000 statt 0x9FE3C5A3 am Dateiende (der Kopf dieses Formats steht HINTEN)")},
        {"dir am Fuss", setze(gut, fuss + 4, static_cast<std::uint32_t>(fuss)),
         kein_archiv(text::f("dir_offset 0x{:08X} liegt hinter der Tabelle", fuss))},
        {"dir weit hinten", setze(gut, fuss + 4, 0xFFFFFFFF),
         kein_archiv("dir_offset 0xFFFFFFFF liegt hinter der Tabelle")},
        {"Anzahl zu gross", mit_verzeichnis(kit::Schreiber().index(10'000'001).nullen(20).fertig()),
         kein_archiv("Unplausible Eintragsanzahl 10000001")},
        {"Anzahl negativ", mit_verzeichnis(kit::Schreiber().index(-1).nullen(20).fertig()),
         kein_archiv("Unplausible Eintragsanzahl -1")},
        // The largest count passes its check and fails on the missing data.
        {"Anzahl am Limit", mit_verzeichnis(kit::Schreiber().index(10'000'000).fertig()),
         reader::LeseFehler{reader::LeseFehler::Ende{4, 1, 0}}},
        {"Namenslaenge 0", mit_verzeichnis(kit::Schreiber().index(1).index(0).nullen(20).fertig()),
         reader::LeseFehler::unplausibel("Namenslaenge 0")},
        {"Namenslaenge 4097", mit_verzeichnis(kit::Schreiber().index(1).index(4097).nullen(5000).fertig()),
         reader::LeseFehler::unplausibel("Namenslaenge 4097")},
        {"Name abgeschnitten", mit_verzeichnis(kit::Schreiber().index(1).index(40).text("kurz").fertig()),
         reader::LeseFehler{reader::LeseFehler::Ende{2, 40, 4}}},
        {"Woerter abgeschnitten", mit_verzeichnis(kit::Schreiber().index(1).index(2).text("a").u8(0).u32(0).fertig()),
         reader::LeseFehler{reader::LeseFehler::Ende{8, 4, 0}}},
    };
    for (const auto& fall : faelle) {
        Testdatei d(fall.bytes);
        const auto c = d.oeffnen();
        // Every case must fail, and the error must equal the expected one exactly. The debug form
        // is printed on a mismatch.
        ASSERT_FALSE(c) << fall.wofuer;
        EXPECT_EQ(c.error(), fall.fehler) << fall.wofuer << ": " << c.error().debug();
    }

    // 4,096 is the longest name taken.
    Testdatei lang(mit_verzeichnis(kit::umd_verzeichnis({{name_4096, 0, 4, 0}})));
    // The name length limit is inclusive: 4096 passes where 4097 fails.
    EXPECT_EQ(lang.oeffnen().value().eintraege.at(0).name.size(), 4096u);
}

TEST(Oeffnen, AnzeigeUndDebugDerFehler) {
    Testdatei d(mit_verzeichnis(kit::Schreiber().index(1).index(0).nullen(20).fertig()));
    const auto lese = d.oeffnen().error();
    // anzeige() gives a readable German text with a kind prefix; debug() gives a structured form.
    EXPECT_EQ(lese.anzeige(), "Tabellenfehler: Unplausibler Wert: Namenslaenge 0");
    EXPECT_EQ(lese.debug(), "Lese(Unplausibel(\"Namenslaenge 0\"))");
    const UmdFehler ende = reader::LeseFehler{reader::LeseFehler::Ende{12, 4, 0}};
    EXPECT_EQ(ende.debug(), "Lese(Ende { offset: 12, brauche: 4, habe: 0 })");

    const auto klein = kein_archiv("Datei zu klein (19 Bytes) fuer einen Fussblock");
    EXPECT_EQ(klein.anzeige(), "Kein Epic-Archiv: Datei zu klein (19 Bytes) fuer einen Fussblock");
    EXPECT_EQ(klein.debug(), "KeinArchiv(\"Datei zu klein (19 Bytes) fuer einen Fussblock\")");

    const auto io = UmdContainer::oeffnen(d.tmp / "fehlt.umd").error();
    const auto* os = std::get_if<UmdFehler::Io>(&io.art);
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->fehler.art, datei::Art::NotFound);
    EXPECT_EQ(io.anzeige(), "E/A-Fehler: " + os->fehler.anzeige());
    // A missing file reports OS error 2 through the file layer.
    EXPECT_TRUE(io.anzeige().ends_with("(os error 2)")) << io.anzeige();
    EXPECT_EQ(io.debug(), "Io(" + os->fehler.debug() + ")");
#ifndef _WIN32
    EXPECT_EQ(io.debug(), "Io(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })");
#endif
}

TEST(Oeffnen, RiesigesVerzeichnisWirdNichtGelesen) {
    // A sparse file whose footer puts the directory 300 MiB before the end.
    kit::TempOrdner tmp;
    const auto p = tmp / "gross.umd";
    {
        auto f = datei::Datei::erzeugen(p).value();
        // Only the footer is written, 300 MiB in. Its directory offset 0 makes the whole file the
        // directory, which is refused by size before anything is read.
        ASSERT_TRUE(f.schreibe_an(300u << 20, kit::umd_fuss(0, 0)));
    }
    EXPECT_EQ(UmdContainer::oeffnen(p).error(), kein_archiv(text::f("Tabelle zu gross ({} Bytes)", 300u << 20)));
}

TEST(Lese, EintragHinterDemDateiendeIstEinEaFehler) {
    const kit::Bytes daten = fuellung(32, 3);
    // The data is 32 bytes. a (8 + 24) ends exactly at 32. b (8 + 25) reaches one byte into the
    // directory. c (0xFFFFFF00 + 0xFF) and d (size 0xFFFFFFFF) lie past the end.
    const auto dir = kit::umd_verzeichnis(
        {{{'a', 0}, 8, 24, 0}, {{'b', 0}, 8, 25, 0}, {{'c', 0}, 0xFFFFFF00, 0xFF, 0}, {{'d', 0}, 0, 0xFFFFFFFF, 0}});
    Testdatei d(kit::Schreiber().bytes(daten).bytes(dir).bytes(kit::umd_fuss(32, 0)).fertig());
    const auto c = d.oeffnen().value();
    EXPECT_EQ(c.lese(c.eintraege[0]).value(), kit::Bytes(daten.begin() + 8, daten.end()));
    // The directory follows the data, so b reads one directory byte;
    // c and d run past the end and are refused before any buffer exists.
    EXPECT_EQ(c.lese(c.eintraege[1]).value().size(), 25u);
    for (const auto i : {2, 3}) EXPECT_EQ(c.lese(c.eintraege[i]).error(), datei::IoFehler::dateiende()) << i;
    // A run past the end is reported as an end-of-file I/O error, not as a format error.
    EXPECT_EQ(c.lese(c.eintraege[3]).error().anzeige(), "E/A-Fehler: failed to fill whole buffer");

    fs::remove(d.pfad);
    // After the file is deleted, reading the first entry again fails with NotFound, so lese goes
    // to the path on each call.
    EXPECT_EQ(std::get<UmdFehler::Io>(c.lese(c.eintraege[0]).error().art).fehler.art, datei::Art::NotFound);
}

// Old and new agree on everything but data placement; every entry starts on
// a multiple of 16, the directory follows the last entry directly and the
// footer's total length is the file's length.
void pruefe_neubau(const UmdContainer& alt, const fs::path& neu_pfad) {
    const auto neu = UmdContainer::oeffnen(neu_pfad).value();
    ASSERT_EQ(neu.eintraege.size(), alt.eintraege.size());
    std::uint64_t daten_ende = 0;
    for (std::size_t i = 0; i < alt.eintraege.size(); ++i) {
        const auto &a = alt.eintraege[i], &n = neu.eintraege[i];
        EXPECT_EQ(n.roh, a.roh);
        EXPECT_EQ(n.flags, a.flags);
        EXPECT_EQ(n.offset % 16, 0u) << n.name;
        daten_ende = std::max<std::uint64_t>(daten_ende, std::uint64_t{n.offset} + n.groesse);
    }
    EXPECT_EQ(neu.dir_offset, daten_ende);
    EXPECT_EQ(neu.fuss_wort12, alt.fuss_wort12);
    EXPECT_EQ(neu.fuss_wort16, alt.fuss_wort16);
    const auto roh = datei::lies(neu_pfad).value();
    // The footer's u32 at 12 bytes before the end is the total file length.
    EXPECT_EQ(reader::Leser(roh, static_cast<std::uint32_t>(roh.size() - 12)).u32().value(), roh.size());
    // Every byte between the entries' data is padding, and padding is zero.
    auto folge = neu.eintraege;
    std::sort(folge.begin(), folge.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    std::uint64_t pos = 0;
    for (const auto& e : folge) {
        EXPECT_TRUE(std::all_of(roh.begin() + pos, roh.begin() + e.offset, [](auto b) { return b == 0; })) << e.name;
        pos = std::max<std::uint64_t>(pos, std::uint64_t{e.offset} + e.groesse);
    }
}

TEST(Ersetze, OhneErsetzungGleichtDerNeubauDemAlten) {
    // Unaligned, data in another order than the directory, one entry sharing
    // another's data, junk behind the directory.
    kit::UmdBau bau = drei();
    bau.teile.push_back({"Data\\Geteilt.usx", {}, 3, 0});
    bau.teile.push_back({"Data\\C.ukx", fuellung(5, 40), 0});
    bau.ausrichtung = 1;
    // Data is laid out in the order C, B, Leer, A, Geteilt instead of directory order.
    bau.datenfolge = {4, 2, 1, 0, 3};
    Testdatei d(kit::umd_bauen(bau));
    const auto alt = d.oeffnen().value();
    const auto neu_pfad = d.tmp / "dynamic-pc.umd.neu";
    ASSERT_TRUE(alt.ersetze_mehrere({}, neu_pfad));
    pruefe_neubau(alt, neu_pfad);

    const auto neu = UmdContainer::oeffnen(neu_pfad).value();
    for (std::size_t i = 0; i < alt.eintraege.size(); ++i) {
        EXPECT_EQ(neu.eintraege[i].groesse, alt.eintraege[i].groesse);
        EXPECT_EQ(neu.lese(neu.eintraege[i]).value(), alt.lese(alt.eintraege[i]).value()) << alt.eintraege[i].name;
    }
    // Written in old offset order, starting at 0; the shared data is
    // written once per directory entry.
    EXPECT_EQ(neu.eintraege[4].offset, 0u);
    EXPECT_EQ(neu.eintraege[2].offset, 16u);
    EXPECT_EQ(neu.eintraege[0].offset, 32u);
    EXPECT_EQ(neu.eintraege[3].offset, 80u);
    EXPECT_EQ(kit::lies_datei(d.pfad), kit::umd_bauen(bau));  // the old file was only read
}

TEST(Ersetze, NeueBytesVerschiebenNurWasDahinterLiegt) {
    kit::UmdBau bau{.teile = {{"Data\\A.usx", fuellung(20, 1)},
                              {"Data\\Mitte.utx", fuellung(40, 2)},
                              {"Data\\Null.dds", {}},
                              {"Data\\Ende.usx", fuellung(3, 3)}}};
    Testdatei d(kit::umd_bauen(bau));
    const auto alt = d.oeffnen().value();
    const auto kurz = fuellung(5, 77), lang = fuellung(70, 88);
    // Names are matched without regard to case.
    const umd::Ersetzung ersetzungen[] = {{"data\\MITTE.UTX", lang}, {"Data\\Mitte.utx", kurz}};
    const auto neu_pfad = d.tmp / "neu.umd";
    ASSERT_TRUE(alt.ersetze_mehrere(ersetzungen, neu_pfad));
    pruefe_neubau(alt, neu_pfad);
    const auto neu = UmdContainer::oeffnen(neu_pfad).value();
    // The later replacement of the same entry wins.
    EXPECT_EQ(neu.lese(neu.eintraege[1]).value(), kurz);
    const std::vector<std::uint32_t> offsets{neu.eintraege[0].offset, neu.eintraege[1].offset, neu.eintraege[2].offset,
                                             neu.eintraege[3].offset};
    // A (20) at 0 is padded to 32. The short Mitte (5) at 32 is padded to 48, and both the empty
    // entry and Ende start there.
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 32, 48, 48}));
    EXPECT_EQ(neu.eintraege[2].groesse, 0u);
    EXPECT_EQ(neu.lese(neu.eintraege[3]).value(), bau.teile[3].daten);
}

TEST(Ersetze, GrosseEintraegeUndAlteFuellbytes) {
    // Entries larger than the copy buffer, runs of entries that no longer fit
    // into it together, and old padding that is not zero.
    const std::size_t mib = 1 << 20;
    kit::UmdBau bau{.teile = {{"klein1", fuellung(5, 1)},
                              {"gross1", fuellung(5 * mib + 3, 2)},
                              {"gross2", fuellung(5 * mib, 3)},
                              {"riesig", fuellung(9 * mib + 1, 4)},
                              {"klein2", fuellung(17, 5)},
                              {"ersetzt", fuellung(3, 6)},
                              {"klein3", fuellung(1, 7)},
                              {"klein4", fuellung(40, 8)}},
                    .fuellbyte = 0xAB};
    Testdatei d(kit::umd_bauen(bau));
    const auto alt = d.oeffnen().value();
    const auto neue_bytes = fuellung(6, 99);
    const umd::Ersetzung e[] = {{"ersetzt", neue_bytes}};
    const auto neu_pfad = d.tmp / "neu.umd";
    ASSERT_TRUE(alt.ersetze_mehrere(e, neu_pfad));
    pruefe_neubau(alt, neu_pfad);
    const auto neu = UmdContainer::oeffnen(neu_pfad).value();
    for (std::size_t i = 0; i < bau.teile.size(); ++i) {
        // Only the replaced entry changes; every large entry is copied intact.
        EXPECT_EQ(neu.lese(neu.eintraege[i]).value(), i == 5 ? neue_bytes : bau.teile[i].daten) << i;
    }
}

TEST(Ersetze, UnbekannterNameSchreibtNichts) {
    Testdatei d(kit::umd_bauen(drei()));
    const auto c = d.oeffnen().value();
    const kit::Bytes b{1};
    const auto ziel = d.tmp / "neu.umd";
    // Names match only as full stored paths: no bare file name, no trailing backslash and no
    // forward slashes. One unknown name fails the whole call even though the other name matches.
    for (const char* name : {"A.usx", "Data\\A.usx\\", "Data/A.usx"}) {
        const umd::Ersetzung e[] = {{"Data\\A.usx", b}, {name, b}};
        EXPECT_EQ(c.ersetze_mehrere(e, ziel).error(), kein_archiv(std::string("Eintrag nicht gefunden: ") + name));
        // Names are checked before the target is created.
        EXPECT_FALSE(fs::exists(ziel));
    }
}

TEST(Ersetze, DerContainerSelbstIstKeinZiel) {
    const auto bytes = kit::umd_bauen(drei());
    Testdatei d(bytes);
    const auto c = d.oeffnen().value();
    // The same file reached through a "." component is also refused, so paths are compared after
    // resolving them. The container stays byte for byte as it was.
    for (const auto& ziel : {d.pfad, d.tmp.pfad() / "." / "dynamic-pc.umd"}) {
        const auto f = c.ersetze_mehrere({}, ziel).error();
        EXPECT_EQ(f, (datei::IoFehler{std::nullopt, datei::Art::InvalidInput, "Ziel ist der Container selbst"}));
        EXPECT_EQ(f.anzeige(), "E/A-Fehler: Ziel ist der Container selbst");
        EXPECT_EQ(kit::lies_datei(d.pfad), bytes);
    }
}

TEST(Ersetze, UeberVierGiBWirdVorDemSchreibenAbgelehnt) {
    // Two directory entries claim 3 GiB each of a tiny file: the new layout
    // alone shows it cannot be described.
    const auto dir = kit::umd_verzeichnis({{{'a', 0}, 0, 0xC0000000, 0}, {{'b', 0}, 0, 0xC0000000, 0}});
    Testdatei d(kit::Schreiber().u32(0).bytes(dir).bytes(kit::umd_fuss(4, 0)).fertig());
    const auto c = d.oeffnen().value();
    const auto ziel = d.tmp / "neu.umd";
    EXPECT_EQ(
        c.ersetze_mehrere({}, ziel).error(),
        kein_archiv(text::f("Neuer Container waere {} Bytes gross, mehr als 4 GiB", 0x180000000ull + dir.size() + 20)));
    EXPECT_FALSE(fs::exists(ziel));
}

TEST(Ersetze, AbgebrochenerNeubauHinterlaesstKeineDatei) {
    // The second entry runs past the old file's end: copying it fails after
    // the target was created.
    const auto dir = kit::umd_verzeichnis({{{'a', 0}, 0, 4, 0}, {{'b', 0}, 4, 1000, 0}});
    // Entry b asks for 1000 bytes from offset 4 of a file with only a few bytes, so the copy fails
    // partway.
    Testdatei d(kit::Schreiber().u32(0x01020304).u32(0).bytes(dir).bytes(kit::umd_fuss(8, 0)).fertig());
    const auto c = d.oeffnen().value();
    const auto ziel = d.tmp / "neu.umd";
    kit::schreib_datei(ziel, kit::Bytes{9, 9, 9});  // an old target is emptied, then removed
    // The old 3-byte target does not survive the failed rebuild.
    EXPECT_EQ(c.ersetze_mehrere({}, ziel).error(), datei::IoFehler::dateiende());
    EXPECT_FALSE(fs::exists(ziel));
}

kit::UmdBau versteckt(std::vector<std::string> namen) {
    kit::UmdBau bau;
    // Each entry gets 4 bytes of data; only the names matter to these tests.
    for (auto& n : namen) bau.teile.push_back({std::move(n), fuellung(4, 1)});
    return bau;
}

TEST(Verstecke, SchreibtGenauDasZeichenVorDerEndung) {
    const auto bytes =
        kit::umd_bauen(versteckt({"Data\\Ingredients_Obj.ukx", "Data\\StaticMeshes\\Ingredients_Obz.usx"}));
    Testdatei d(bytes);
    const auto vorher = d.oeffnen().value();
    // Finds the entry by its file name regardless of case and overwrites the character before the
    // extension in place, returning the old character and its file position. Here "Obz" becomes
    // "Obj".
    const auto r = UmdContainer::verstecke_eintrag(d.pfad, "ingredients_obz.USX", 'j').value();
    EXPECT_EQ(r.alt, 'z');
    auto erwartet = bytes;
    erwartet.at(r.position) = 'j';
    // Exactly one byte of the file changes.
    EXPECT_EQ(kit::lies_datei(d.pfad), erwartet);
    const auto nachher = d.oeffnen().value();
    EXPECT_EQ(nachher.eintraege[1].name, "Data\\StaticMeshes\\Ingredients_Obj.usx");
    // Data offsets are untouched, because the name keeps its length.
    EXPECT_EQ(nachher.eintraege[1].offset, vorher.eintraege[1].offset);
}

TEST(Verstecke, VerweigertUndSchreibtNichts) {
    struct Fall {
        std::vector<std::string> namen;
        const char* dateiname;
        UmdFehler fehler;
    };
    // Every refusal leaves the file unchanged. A file name is found as a substring of the table,
    // so a name that also ends another entry's path counts twice.
    const Fall faelle[] = {
        {{"Data\\A.usx"}, "B.usx", kein_archiv("Kein Eintrag B.usx")},
        {{"Data\\A.usx"}, "Data", kein_archiv("Kein Eintrag Data")},
        // The first match also stands inside the second entry's name.
        {{"B\\X.usx", "C\\B\\X.usx"}, "x.usx", kein_archiv("Name steht 2x in der Tabelle -- erwartet genau einmal")},
        {{"Data/Ohne"}, "ohne", kein_archiv("Name ohne Endung")},
        // The byte before the '.' would be the record's name length.
        {{".usx"}, ".usx", kein_archiv("Vor der Endung steht kein Zeichen: .usx")},
    };
    for (const auto& fall : faelle) {
        const auto bytes = kit::umd_bauen(versteckt(fall.namen));
        Testdatei d(bytes);
        EXPECT_EQ(UmdContainer::verstecke_eintrag(d.pfad, fall.dateiname, 'j').error(), fall.fehler) << fall.dateiname;
        EXPECT_EQ(kit::lies_datei(d.pfad), bytes) << fall.dateiname;
    }
    kit::TempOrdner tmp;
    // A missing file gives the same error as opening it.
    EXPECT_EQ(UmdContainer::verstecke_eintrag(tmp / "fehlt.umd", "a.usx", 'j').error(),
              UmdContainer::oeffnen(tmp / "fehlt.umd").error());
}

}  // namespace

}  // namespace umd_test
