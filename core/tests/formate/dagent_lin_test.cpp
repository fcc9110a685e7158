/*
 * Checks how named files are pulled out of a lin stream built with kit::LinBauer, how a
 * dagent::Quelle is made from either a package or a stream, and how dagent::wunsch_fuellen loads
 * Common.lin and CommonTex.lin from a game folder into an einbau::Wunsch. Each extraction result
 * is compared byte for byte with the content handed to the builder. Quelle::neu takes package
 * bytes as they are and otherwise reads Ingredients_obj.usx out of the stream. wunsch_fuellen
 * tries several folders in a fixed order, writes the shared data pointers into the wish and
 * returns report lines or one error text.
 */
#include "formate/dagent.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "basis/datei.hpp"
#include "basis/text.hpp"
#include "kit/dagent.hpp"
#include "kit/paket.hpp"

namespace dagent_lin_test {

namespace fs = std::filesystem;

namespace {

// Returns n bytes counting up from start, wrapping at 256 through the uint8 cast, so folge(3, 254)
// is 254, 255, 0; distinct neighbouring values make a shifted or misplaced range show up as a
// mismatch.
kit::Bytes folge(std::size_t n, std::uint8_t start = 1) {
    kit::Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + i);
    return b;
}

// A minimal layout-b package with one three-byte StaticMesh export "Probe", used wherever content
// must pass as a readable package.
kit::Bytes klein_paket() {
    auto b = kit::PaketBauer::layout_b();
    b.objekt("StaticMesh", "Probe", {1, 2, 3});
    return b.bauen();
}

// The stream holds two raw UTF-16 copies of the name ahead of the real record, one bare and one
// behind a path; datei_auszug has to pass over both and still return the later record's content.
TEST(Auszug, FindetDenSatzHinterFalschenTreffern) {
    const kit::Bytes gesucht = folge(300);
    auto strom = kit::LinBauer()
                     .roh(kit::utf16("Ingredients_obj.usx"))  // no path in front at all
                     .datei({.name = "Ingredients_Tex.utx", .inhalt = folge(50, 100)})
                     .roh(kit::utf16("..\\Notiz ueber Ingredients_obj.usx"))  // a path without the 'X' markers
                     .datei({.name = "Ingredients_obj.usx", .inhalt = gesucht})
                     .fertig();
    EXPECT_EQ(dagent::datei_auszug(strom, "Ingredients_obj.usx").value(), gesucht);
    EXPECT_EQ(dagent::datei_auszug(strom, "Ingredients_Tex.utx").value(), folge(50, 100));
    // A name that occurs nowhere in the stream yields an error naming it, not an empty result.
    EXPECT_EQ(dagent::datei_auszug(strom, "sc4_Sam.utx").error(), "sc4_Sam.utx steht nicht im lin");
}

// Each chunk is a from/to pair copied into a result of the declared size 64; for
// {0,10},{60,65},{20,30} the run stops at 65 > 64, so only bytes 0..10 arrive and the later
// {20,30} is dropped as well.
TEST(Auszug, StueckeFuellenDieErklaerteGroesse) {
    struct Fall {
        const char* was;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stuecke;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> erwartet;  // ranges of the content in the result
    };
    const Fall faelle[] = {
        {"Luecken bleiben null", {{20, 30}, {0, 10}, {50, 64}}, {{20, 30}, {0, 10}, {50, 64}}},
        {"to hinter der Groesse beendet den Lauf", {{0, 10}, {60, 65}, {20, 30}}, {{0, 10}}},
        {"to gleich from beendet den Lauf", {{0, 10}, {10, 10}, {20, 30}}, {{0, 10}}},
        {"to vor from beendet den Lauf", {{0, 10}, {30, 20}}, {{0, 10}}},
    };
    const kit::Bytes inhalt = folge(64);
    for (const auto& fall : faelle) {
        const auto strom =
            kit::LinBauer().datei({.name = "a.utx", .inhalt = inhalt, .stuecke = fall.stuecke}).fertig();
        // The expectation starts as 64 zero bytes and only the listed ranges are copied in at
        // their own offsets, so every gap must come back as zero.
        kit::Bytes erwartet(64, 0);
        for (const auto& [von, bis] : fall.erwartet) {
            std::copy(inhalt.begin() + von, inhalt.begin() + bis, erwartet.begin() + von);
        }
        EXPECT_EQ(dagent::datei_auszug(strom, "a.utx").value(), erwartet) << fall.was;
    }
}

TEST(Auszug, AbgeschnittenerStromLiefertWasDaIst) {
    auto strom = kit::LinBauer().datei({.name = "a.utx", .inhalt = folge(100)}).fertig();
    // Cutting 50 bytes leaves the first 60 of the 100 content bytes, and the result still has the
    // full 100 bytes.
    strom.resize(strom.size() - 10 - 40);  // the end marker and the last 40 content bytes
    kit::Bytes erwartet = folge(100);
    std::fill(erwartet.begin() + 60, erwartet.end(), 0);
    EXPECT_EQ(dagent::datei_auszug(strom, "a.utx").value(), erwartet);
}

// The size marker is repeated at the given distance; 1018 is still found and 1019 is not, so the
// edge of the search window lies exactly between them, and past it the header record reports the
// marker as missing.
TEST(Auszug, WiederholteMarkeNurImFensterVon1024Bytes) {
    struct Fall {
        std::size_t abstand;
        bool gefunden;
    };
    for (const auto fall : {Fall{1018, true}, Fall{1019, false}, Fall{1030, false}}) {
        const auto strom =
            kit::LinBauer().datei({.name = "a.utx", .inhalt = folge(8), .marken_abstand = fall.abstand}).fertig();
        const auto aus = dagent::datei_auszug(strom, "a.utx");
        if (fall.gefunden) {
            EXPECT_EQ(aus.value(), folge(8)) << fall.abstand;
        } else {
            EXPECT_EQ(aus.error(), "Kopfsatz ohne Groessenmarke") << fall.abstand;
        }
    }
}

// A declared size of 0xFFFFFFF0 (4294967280) is refused and the error quotes the stream's own
// length, while 5000 is accepted even though it exceeds the stream.
TEST(Auszug, UnplausibleGroesseWirdNichtAngelegt) {
    const auto riesig = kit::LinBauer().datei({.name = "a.utx", .inhalt = folge(8), .groesse = 0xFFFFFFF0}).fertig();
    EXPECT_EQ(dagent::datei_auszug(riesig, "a.utx").error(),
              text::f("a.utx: 4294967280 B im lin von {} B nicht plausibel", riesig.size()));
    // Larger than the stream, still below the fixed limit: the file has the
    // declared size and its tail stays zero.
    const auto zu_gross = kit::LinBauer().datei({.name = "a.utx", .inhalt = folge(8), .groesse = 5000}).fertig();
    // Guards that the second case really declares more than the stream holds; otherwise the zero
    // tail would prove nothing.
    ASSERT_LT(zu_gross.size(), 5000u);
    auto erwartet = folge(8);
    erwartet.resize(5000, 0);
    EXPECT_EQ(dagent::datei_auszug(zu_gross, "a.utx"), erwartet);
}

// ist_paket recognises the package, and both paths, direct and extracted from Ingredients_obj.usx,
// must expose the same bytes through bytes().
TEST(Quelle, NimmtPaketOderStrom) {
    const auto paket = klein_paket();
    EXPECT_TRUE(dagent::ist_paket(paket));
    const auto direkt = dagent::Quelle::neu(paket);
    ASSERT_TRUE(direkt.has_value()) << direkt.error();
    EXPECT_TRUE(std::ranges::equal(direkt->bytes(), paket));

    const auto strom = kit::LinBauer().datei({.name = "Ingredients_obj.usx", .inhalt = paket}).fertig();
    const auto aus_strom = dagent::Quelle::neu(strom);
    ASSERT_TRUE(aus_strom.has_value()) << aus_strom.error();
    EXPECT_TRUE(std::ranges::equal(aus_strom->bytes(), paket));
}

TEST(Quelle, Fehler) {
    // Three bytes are too short for the tag: a stream without the package.
    EXPECT_EQ(dagent::Quelle::neu({0xC1, 0x83, 0x2A}).error(), "Ingredients_obj.usx steht nicht im lin");

    kit::Bytes kaputt = klein_paket();
    kaputt.resize(30);
    // The expected text is built from upkg::Paket::lese's own error on the same 30 bytes, so the
    // test depends only on the prefix and not on the reader's wording.
    const auto fehler = upkg::Paket::lese(kaputt).error();
    EXPECT_EQ(dagent::Quelle::neu(kaputt).error(), "DA-Paket unlesbar: " + fehler.debug());
}

// Each test gets its own temporary folder, a readable weapon package and 77 texture bytes counting
// up from 9.
class WunschFuellen : public ::testing::Test {
protected:
    kit::TempOrdner ordner;
    kit::Bytes waffen = klein_paket();
    kit::Bytes texturen = folge(77, 9);

    // A stream holding one file.
    void lege(const fs::path& relativ, std::string_view strom, std::string_view datei, const kit::Bytes& inhalt) {
        // Creating the directories first lets relativ be empty (the folder itself) or nested.
        fs::create_directories(ordner.pfad() / relativ);
        kit::schreib_datei(ordner.pfad() / relativ / strom,
                           kit::LinBauer().datei({.name = std::string(datei), .inhalt = inhalt}).fertig());
    }
    // The text form of a path below the temporary folder, as the report lines print it.
    std::string pfad(const fs::path& relativ) const { return datei::pfadtext(ordner.pfad() / relativ); }
};

// With a bundle set, or with da_daten set (with or without textures), wunsch_fuellen has nothing
// to load: it returns an empty report and leaves both pointers as they were.
TEST_F(WunschFuellen, OhneOrdnerNurMitWaffenpaket) {
    const auto daten = std::make_shared<const std::vector<std::uint8_t>>(waffen);
    einbau::Wunsch mit_buendel;
    mit_buendel.da_buendel = einbau::Buendel({});
    einbau::Wunsch beide;
    beide.da_daten = daten;
    beide.da_texturen = daten;
    beide.da_ordner = ordner.pfad();  // never looked at: nothing is missing
    einbau::Wunsch nur_daten;
    nur_daten.da_daten = daten;
    for (einbau::Wunsch* w : {&mit_buendel, &beide, &nur_daten}) {
        // EXPECT_EQ on shared_ptr compares the pointers, so this checks that the very same objects
        // stay in place, not just equal bytes.
        const auto vorher_daten = w->da_daten;
        const auto vorher_tex = w->da_texturen;
        EXPECT_EQ(dagent::wunsch_fuellen(*w).value(), einbau::Bericht{});
        EXPECT_EQ(w->da_daten, vorher_daten);
        EXPECT_EQ(w->da_texturen, vorher_tex);
    }

    einbau::Wunsch nichts;
    // With neither a folder nor data there is nothing to start from, and the error says so.
    EXPECT_EQ(dagent::wunsch_fuellen(nichts).error(), "Double Agent braucht da_ordner oder da_daten");
}

// Each stream is looked up on its own: Common.lin is found only in the last candidate, while
// CommonTex.lin in the folder itself wins over the copy in System.
TEST_F(WunschFuellen, StroemeAusDenVierOrten) {
    lege("SCDA-Offline/System", "Common.lin", "Ingredients_obj.usx", waffen);  // the last candidate
    lege("System", "CommonTex.lin", "Ingredients_Tex.utx", texturen);
    lege("", "CommonTex.lin", "Ingredients_Tex.utx", folge(5));  // the folder itself comes first
    einbau::Wunsch w;
    w.da_ordner = ordner.pfad();
    const auto bericht = dagent::wunsch_fuellen(w);
    ASSERT_TRUE(bericht.has_value()) << bericht.error();
    EXPECT_EQ(*bericht, (einbau::Bericht{
                            text::f("Double Agent: Waffenpaket aus {} ({} B)", pfad(fs::path("SCDA-Offline/System") / "Common.lin"),
                                    waffen.size()),
                            text::f("Double Agent: Texturpaket aus {} (5 B)", pfad("CommonTex.lin")),
                        }));
    EXPECT_EQ(*w.da_daten, waffen);
    // The five bytes from the folder root, not the 77 from System, prove the order of the
    // candidates.
    EXPECT_EQ(*w.da_texturen, folge(5));
}

// A missing CommonTex.lin is not an error: the weapon package is loaded, da_texturen stays null
// and the report says the sheets stay CT.
TEST_F(WunschFuellen, OhneTexturstromKommtNurDieGeometrie) {
    lege("SCDA-Offline", "Common.lin", "Ingredients_obj.usx", waffen);
    einbau::Wunsch w;
    w.da_ordner = ordner.pfad();
    EXPECT_EQ(dagent::wunsch_fuellen(w).value(),
              (einbau::Bericht{
                  text::f("Double Agent: Waffenpaket aus {} ({} B)", pfad(fs::path("SCDA-Offline") / "Common.lin"), waffen.size()),
                  "CommonTex.lin nicht gefunden -- Geometrie kommt, die Blaetter bleiben CT"}));
    EXPECT_EQ(*w.da_daten, waffen);
    EXPECT_EQ(w.da_texturen, nullptr);
}

TEST_F(WunschFuellen, Fehler) {
    einbau::Wunsch leer;
    leer.da_ordner = ordner.pfad();
    // With no Common.lin anywhere, the error names the folder that was searched and da_daten stays
    // unset.
    EXPECT_EQ(dagent::wunsch_fuellen(leer).error(), text::f("Common.lin nicht unter {} gefunden", datei::pfadtext(ordner.pfad())));
    EXPECT_EQ(leer.da_daten, nullptr);

    // A folder of that name is found, and fails at the read.
    fs::create_directories(ordner.pfad() / "Common.lin");
    // The expected read error comes from datei::lies on the same directory, so only the path
    // prefix is fixed by this test.
    const auto lesefehler = datei::lies(ordner.pfad() / "Common.lin").error().anzeige();
    EXPECT_EQ(dagent::wunsch_fuellen(leer).error(), text::f("{}: {}", pfad("Common.lin"), lesefehler));
    // The directory has to go, because the folder itself is searched first and would again shadow
    // the streams placed in System.
    fs::remove(ordner.pfad() / "Common.lin");

    // The weapon package stays in the wish when the texture stream fails.
    lege("System", "Common.lin", "Ingredients_obj.usx", waffen);
    lege("System", "CommonTex.lin", "sc4_Sam.utx", texturen);  // without the weapon textures
    einbau::Wunsch w;
    w.da_ordner = ordner.pfad();
    // A texture stream without Ingredients_Tex.utx fails the whole call, yet the weapon package
    // read before it stays in the wish.
    EXPECT_EQ(dagent::wunsch_fuellen(w).error(), "Ingredients_Tex.utx steht nicht im lin");
    ASSERT_NE(w.da_daten, nullptr);
    EXPECT_EQ(*w.da_daten, waffen);
    EXPECT_EQ(w.da_texturen, nullptr);
}

}  // namespace

}  // namespace dagent_lin_test
