/*
 * Exercises the upkg package reader and rewriter against byte images built by kit::PaketBauer, in
 * layout B and in layout A at versions 69 and 61. Each test builds bytes, parses them with
 * Paket::lese, and checks either the parsed header, name, import and export tables, or the exact
 * PaketFehler together with its anzeige and debug texts. The rewriting tests pass a parsed Paket
 * and the very bytes it came from to ersetze_objekt or anbau_objekte. They then parse the result
 * again and compare its tables and object data with the original. Broken inputs are made by
 * patching little-endian table words in built images with wort and setze.
 */
#include "formate/upkg.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "basis/text.hpp"
#include "kit/paket.hpp"

using reader::LeseFehler;
using upkg::Paket;
using upkg::PaketFehler;

namespace upkg {
// gtest finds this overload through argument-dependent lookup, so it must live in namespace upkg.
// A failed EXPECT_EQ on errors then prints the debug form instead of raw object bytes.
void PrintTo(const PaketFehler& f, std::ostream* os) { *os << f.debug(); }
}  // namespace upkg

namespace upkg_test {

namespace {

// Expected error for running out of input. The arguments are the read offset, the bytes needed and
// the bytes present, in the order the debug text shows them as offset, brauche and habe.
PaketFehler ende(std::uint32_t o, std::uint32_t b, std::uint32_t h) { return LeseFehler{LeseFehler::Ende{o, b, h}}; }
// These shorthands let expectations compare whole PaketFehler values, text included, rather than
// only the error kind.
PaketFehler unplausibel(std::string t) { return LeseFehler::unplausibel(std::move(t)); }
PaketFehler kein(std::string t) { return PaketFehler::kein_paket(std::move(t)); }

// Little-endian 32-bit read. The top byte is cast before the shift by 24 because uint8_t promotes
// to int, and a byte of 0x80 or more shifted that far would overflow it; the lower shifts stay
// within int.
std::uint32_t wort(const kit::Bytes& b, std::size_t pos) {
    return b.at(pos) | b.at(pos + 1) << 8 | b.at(pos + 2) << 16 | static_cast<std::uint32_t>(b.at(pos + 3)) << 24;
}
// Little-endian 32-bit write, low byte first, as the inverse of wort. at() throws rather than
// writing past the end.
void setze(kit::Bytes& b, std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(pos + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Positions of the table words: NameCount, NameOffset, ExportCount,
// ExportOffset, ImportCount, ImportOffset.
struct Worte {
    std::size_t name_anzahl, name_offset, export_anzahl, export_offset, import_anzahl, import_offset;
};
// Layout A's six words start at 12 and layout B's at 16, four bytes apart. For layout A
// name_anzahl is at 12 and import_offset at 32; for layout B they are at 16 and 36.
Worte worte(bool layout_b) {
    const std::size_t b = layout_b ? 16 : 12;
    return {b, b + 4, b + 8, b + 12, b + 16, b + 20};
}

// Builds a deterministic payload of n bytes, where byte i is saat + 7*i modulo 256; seed 1 gives
// 1, 8, 15, and so on. Different seeds keep the payloads of different objects distinguishable when
// compared.
kit::Bytes daten(std::size_t n, std::uint8_t saat) {
    kit::Bytes d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(saat + i * 7);
    return d;
}

// One layout to run a test against: a label for failure messages, a factory for a fresh builder,
// and whether the reader must report layout B.
struct Art {
    const char* name;
    kit::PaketBauer (*bauer)();
    bool layout_b;
};
// Tests that loop over this array run the same content through layout B and layout A at versions
// 69 and 61.
const Art kArten[] = {
    {"B", [] { return kit::PaketBauer::layout_b(); }, true},
    {"A69", [] { return kit::PaketBauer::layout_a(69); }, false},
    {"A61", [] { return kit::PaketBauer::layout_a(61); }, false},
};

// Three meshes and a texture with an outer package import; the second mesh
// has no data.
kit::PaketBauer beispiel(const Art& art) {
    // Export order fixes the indices the tests depend on: 0 is Pistole with 40 bytes, 1 is Leer
    // with none, 2 is Gewehr with 300, and 3 is the texture with 9.
    auto p = art.bauer();
    // importieren returns the import reference, which Tabellen.ImporteUndExporte shows is -1 for
    // the first import; it becomes Pistole's package field.
    const auto paket = p.importieren("Core", "Package", "Waffen");
    p.objekt("StaticMesh", "Pistole", daten(40, 1), static_cast<std::int32_t>(paket));
    p.objekt("StaticMesh", "Leer", {});
    p.objekt("StaticMesh", "Gewehr", daten(300, 2));
    p.objekt("Texture", "Tarn\xFF", daten(9, 3));
    return p;
}

// Every export's (name, data) pair, through the reader under test.
std::vector<std::pair<std::string, kit::Bytes>> objekte(const kit::Bytes& bytes) {
    // Reads the package once, then fetches each export's data from the same bytes. Each span is
    // copied into Bytes so the result owns its data.
    const auto p = Paket::lese(bytes);
    EXPECT_TRUE(p.has_value()) << p.error().debug();
    std::vector<std::pair<std::string, kit::Bytes>> aus;
    for (std::size_t i = 0; i < p->exporte.size(); ++i) {
        const auto d = p->objekt_daten(bytes, i);
        EXPECT_TRUE(d.has_value()) << i;
        aus.emplace_back(p->exporte[i].objekt_name, kit::Bytes(d->begin(), d->end()));
    }
    return aus;
}

TEST(Kopf, KurzOderFremd) {
    const kit::Bytes drei{0xC1, 0x83, 0x2A};
    // With only three bytes, the four-byte signature at offset 0 cannot be read, hence ende(0, 4,
    // 3).
    EXPECT_EQ(Paket::lese(drei).error(), ende(0, 4, 3));
    // Read little-endian, these bytes give 0x12345678: enough bytes, but the wrong signature, so
    // the error is KeinPaket rather than a read error.
    const kit::Bytes fremd{0x78, 0x56, 0x34, 0x12};
    const auto f = Paket::lese(fremd).error();
    EXPECT_EQ(f, kein("Signatur 0x12345678, erwartet 0x9E2A83C1"));
    EXPECT_EQ(f.anzeige(), "Kein Unreal-Paket: Signatur 0x12345678, erwartet 0x9E2A83C1");
    EXPECT_EQ(f.debug(), "KeinPaket(\"Signatur 0x12345678, erwartet 0x9E2A83C1\")");

    // The signature is followed by three bytes, and the version word is read as two 16-bit halves.
    // With 4 bytes the read fails at offset 4, with 6 bytes it fails at the second half at offset
    // 6 with none left, and with all 7 it fails there with one of two bytes present.
    const kit::Bytes signatur{0xC1, 0x83, 0x2A, 0x9E, 0x01, 0x00, 0x02};
    EXPECT_EQ(Paket::lese(std::span(signatur).first(4)).error(), ende(4, 2, 0));
    EXPECT_EQ(Paket::lese(std::span(signatur).first(6)).error(), ende(6, 2, 0));
    EXPECT_EQ(Paket::lese(signatur).error(), ende(6, 2, 1));
    EXPECT_EQ(Paket::lese(signatur).error().debug(), "Lese(Ende { offset: 6, brauche: 2, habe: 1 })");
    EXPECT_EQ(Paket::lese(signatur).error().anzeige(), "Daten enden vorzeitig bei Offset 6 (brauche 2, habe 1)");
}

// Every proper prefix, the empty one included, must fail cleanly in each layout. The full image
// must parse first, so that every failure is due to truncation alone.
TEST(Kopf, JedesAbgeschnitteneStueckScheitertSauber) {
    for (const auto& art : kArten) {
        const auto bytes = beispiel(art).bauen();
        ASSERT_TRUE(Paket::lese(bytes).has_value()) << art.name;
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            EXPECT_FALSE(Paket::lese(std::span(bytes).first(n)).has_value()) << art.name << " " << n;
        }
    }
}

// Each parsed header field is compared with the raw word the builder wrote. version is the low 16
// bits and lizenz_version the high 16 bits of the word at 4, flags sit at 8, and the six table
// words move with the layout.
TEST(Kopf, FelderBeiderLayouts) {
    for (const auto& art : kArten) {
        const auto bytes = beispiel(art).bauen();
        const auto p = Paket::lese(bytes).value();
        const auto w = worte(art.layout_b);
        EXPECT_EQ(p.layout_b, art.layout_b) << art.name;
        // zaehler_pos is 12 in both layouts, even though layout B's table words begin at 16.
        EXPECT_EQ(p.zaehler_pos, 12u);
        EXPECT_EQ(p.version, wort(bytes, 4) & 0xFFFF);
        EXPECT_EQ(p.lizenz_version, wort(bytes, 4) >> 16);
        EXPECT_EQ(p.paket_flags, wort(bytes, 8));
        EXPECT_EQ(p.name_anzahl, wort(bytes, w.name_anzahl));
        EXPECT_EQ(p.name_offset, wort(bytes, w.name_offset));
        EXPECT_EQ(p.export_anzahl, 4u);
        EXPECT_EQ(p.export_offset, wort(bytes, w.export_offset));
        EXPECT_EQ(p.import_anzahl, wort(bytes, w.import_anzahl));
        EXPECT_EQ(p.import_offset, wort(bytes, w.import_offset));
        EXPECT_EQ(p.kopftext, art.layout_b ? std::optional<std::string>("Kerv Vantrel Test") : std::nullopt);
    }
}

// A layout A image of only 43 bytes, holding a single name, must still be read as layout A with
// that name.
TEST(Kopf, KurzesPaketIstImmerLayoutA) {
    auto p = kit::PaketBauer::layout_a(50);
    p.name("ab");
    const auto bytes = p.bauen();
    ASSERT_EQ(bytes.size(), 43u);
    const auto paket = Paket::lese(bytes).value();
    EXPECT_FALSE(paket.layout_b);
    EXPECT_EQ(paket.namen, std::vector<std::string>{"ab"});
}

// Each case writes raw header-text bytes into an otherwise valid layout B package. Bad header text
// must only leave kopftext empty, while the read itself and the export table still succeed.
TEST(Kopf, Kopftext) {
    struct Fall {
        kit::Bytes roh;
        std::optional<std::string> text;
    };
    const Fall faelle[] = {
        {{0x04, 0xB7, 0xBA, 0xB3, 0xFF}, "HEL"},
        {{0x03, 0xB7, 0xBA, 0xB3}, "HEL"},                       // no end mark: all bytes
        {{0x02, 0x3C, 0xD7}, "\xEF\xBF\xBD("},                  // C3 28: invalid UTF-8
        {{0x00}, ""},
        {kit::Schreiber().index(5000).nullen(8).fertig(), std::nullopt},  // implausible length
        {kit::Schreiber().index(4000).fertig(), std::nullopt},            // runs past the end
    };
    for (const auto& fall : faelle) {
        // A fresh builder per case keeps header text from carrying over between cases.
        auto b = kit::PaketBauer::layout_b();
        b.kopftext_roh(fall.roh);
        b.objekt("Texture", "T", daten(4, 0));
        const auto p = Paket::lese(b.bauen());
        ASSERT_TRUE(p.has_value()) << p.error().debug();
        EXPECT_TRUE(p->layout_b);
        EXPECT_EQ(p->kopftext, fall.text);
        // The export still reads correctly, so the reader found the tables after header text of
        // every length tried.
        EXPECT_EQ(p->exporte.at(0).objekt_name, "T");
    }
}

// The same four names go through all three record forms. Valid UTF-8 and the empty name come back
// unchanged, while the invalid byte 0xFF becomes the UTF-8 replacement character EF BF BD.
TEST(Namen, AlleDreiFormen) {
    const std::vector<std::string> namen{"None", "", "Sam\xC3\xA4", "x\xFFy"};
    for (const auto& art : kArten) {
        auto b = art.bauer();
        for (const auto& n : namen) b.name(n);
        const auto p = Paket::lese(b.bauen()).value();
        EXPECT_EQ(p.namen, (std::vector<std::string>{"None", "", "Sam\xC3\xA4", "x\xEF\xBF\xBDy"})) << art.name;
    }
}

TEST(Namen, LaengeUndEnde) {
    // Version 64 and later count the NUL: 1,023 characters are the longest.
    for (const std::size_t zeichen : {1023u, 1024u}) {
        // With the NUL counted, 1,023 characters store a length of 1,024 and pass, while 1,024
        // characters store 1,025 and fail.
        auto b = kit::PaketBauer::layout_a(64);
        b.name(std::string(zeichen, 'n'));
        const auto p = Paket::lese(b.bauen());
        if (zeichen == 1023) {
            EXPECT_EQ(p.value().namen.at(0).size(), 1023u);
        } else {
            EXPECT_EQ(p.error(), unplausibel("Namenslaenge 1025"));
        }
    }
    {
        // In layout B the reported length equals the character count: 1,024 characters pass and
        // 1,025 give Namenslaenge 1025. The second name joins the first in the same builder, so
        // the failing image still holds the valid name before it.
        auto b = kit::PaketBauer::layout_b();
        b.name(std::string(1024, 'n'));
        EXPECT_TRUE(Paket::lese(b.bauen()).has_value());
        b.name(std::string(1025, 'm'));
        EXPECT_EQ(Paket::lese(b.bauen()).error(), unplausibel("Namenslaenge 1025"));
    }
    {
        auto b = kit::PaketBauer::layout_b();
        b.name("abc");
        auto bytes = b.bauen();
        // A layout B record here is a length byte, the characters and a NUL. For abc the length
        // sits at o and the NUL at o + 4, which is overwritten with a space.
        const auto o = wort(bytes, worte(true).name_offset);
        bytes.at(o + 4) = 0x20;
        const auto f = Paket::lese(bytes).error();
        EXPECT_EQ(f, unplausibel("Name ohne Nullterminator (0x20)"));
        EXPECT_EQ(f.anzeige(), "Unplausibler Wert: Name ohne Nullterminator (0x20)");
        // The broken NUL stays in place, yet the error now names the length, so the length is
        // checked before the terminator.
        bytes.at(o) = 0x81;  // length -1
        EXPECT_EQ(Paket::lese(bytes).error(), unplausibel("Namenslaenge -1"));
    }
    {
        auto b = kit::PaketBauer::layout_a(61);
        b.name("abc");
        const auto bytes = b.bauen();
        // The image is 36 header bytes, then the four-byte record abc plus NUL with no length byte
        // at version 61, then four flag bytes. At 39 bytes the characters at 36 to 38 are read and
        // the terminator at 39 is missing.
        ASSERT_EQ(bytes.size(), 36u + 4 + 4);
        EXPECT_EQ(Paket::lese(std::span(bytes).first(39)).error(), ende(39, 1, 0));  // no NUL before the end
        EXPECT_EQ(Paket::lese(std::span(bytes).first(42)).error(), ende(40, 4, 2));  // flags cut off
    }
}

// Each table offset is patched in turn. One byte past the end fails with nothing to read, ende(l +
// 1, 0, l), while exactly the end fails on the first record byte, ende(l, 1, 0).
TEST(Tabellen, OffsetHinterDemEnde) {
    for (const auto& art : kArten) {
        const auto original = beispiel(art).bauen();
        const auto w = worte(art.layout_b);
        const auto l = static_cast<std::uint32_t>(original.size());
        for (const auto pos : {w.name_offset, w.import_offset, w.export_offset}) {
            auto bytes = original;
            setze(bytes, pos, l + 1);
            EXPECT_EQ(Paket::lese(bytes).error(), ende(l + 1, 0, l)) << art.name << " " << pos;
            setze(bytes, pos, l);  // a table at the very end holds no record
            EXPECT_EQ(Paket::lese(bytes).error(), ende(l, 1, 0)) << art.name << " " << pos;
        }
    }
}

// A count of 0xFFFFFFFF in any table word, in any layout, must come back as a Lese error rather
// than any other kind.
TEST(Tabellen, RiesigeAnzahlenReservierenNichts) {
    for (const auto& art : kArten) {
        const auto original = beispiel(art).bauen();
        const auto w = worte(art.layout_b);
        for (const auto pos : {w.name_anzahl, w.import_anzahl, w.export_anzahl}) {
            auto bytes = original;
            setze(bytes, pos, 0xFFFFFFFF);
            const auto p = Paket::lese(bytes);
            ASSERT_FALSE(p.has_value()) << art.name << " " << pos;
            EXPECT_TRUE(std::holds_alternative<PaketFehler::Lese>(p.error().art)) << p.error().debug();
        }
    }
}

// References follow the sign convention the expectations show: imports count down from -1, exports
// count up from 1, and 0 names Class.
TEST(Tabellen, ImporteUndExporte) {
    auto b = kit::PaketBauer::layout_b();
    const auto paket = b.importieren("Core", "Package", "ESam_TEX");
    // mat lives inside the first import, so its package field reads back as -1.
    const auto mat = b.importieren("Engine", "Shader", "Haut", static_cast<std::int32_t>(paket));
    // objekt also adds the class import Core.Class.StaticMesh as the third import, which is why
    // klasse_ref is -3.
    b.objekt("StaticMesh", "Pistole", daten(12, 5), static_cast<std::int32_t>(mat));
    b.exportieren({.klasse = 0, .name = "Leer"});  // no data: no offset field
    // This explicit record sets class reference 1, package 2, super -1 and a flags word, to check
    // that each field reads back as written.
    b.exportieren({.klasse = 1, .name = "Kind", .paket = 2, .super = -1, .flags = 0xDEADBEEF,
                   .daten = [](std::uint32_t) { return daten(3, 9); }});
    // Class references 7 and -9 point past both tables, so they have no record and read back as
    // placeholders.
    b.exportieren({.klasse = 7, .name = "Fremd1"});
    b.exportieren({.klasse = -9, .name = "Fremd2"});
    const auto bytes = b.bauen();
    const auto p = Paket::lese(bytes).value();

    ASSERT_EQ(p.importe.size(), 3u);
    EXPECT_EQ(p.importe[0], (upkg::ImportEintrag{"Core", "Package", "ESam_TEX", 0}));
    EXPECT_EQ(p.importe[1], (upkg::ImportEintrag{"Engine", "Shader", "Haut", -1}));
    EXPECT_EQ(p.importe[2], (upkg::ImportEintrag{"Core", "Class", "StaticMesh", 0}));

    ASSERT_EQ(p.exporte.size(), 5u);
    const auto& e0 = p.exporte[0];
    EXPECT_EQ(e0.klasse_ref, -3);
    EXPECT_EQ(e0.klassen_name, "StaticMesh");
    EXPECT_EQ(e0.objekt_name, "Pistole");
    EXPECT_EQ(e0.paket, -2);
    EXPECT_EQ(e0.serial_groesse, 12);
    EXPECT_EQ(p.namen.at(static_cast<std::size_t>(e0.name_index)), "Pistole");
    // Export 0's 12 bytes sit at its serial_offset in the image.
    EXPECT_EQ(kit::Bytes(bytes.begin() + e0.serial_offset, bytes.begin() + e0.serial_offset + 12), daten(12, 5));

    EXPECT_EQ(p.exporte[1].klassen_name, "Class");
    EXPECT_EQ(p.exporte[1].serial_groesse, 0);
    EXPECT_EQ(p.exporte[1].serial_offset, 0);
    const auto& e2 = p.exporte[2];
    EXPECT_EQ(e2.klassen_name, "Pistole");  // class reference 1: export 0's name
    EXPECT_EQ(e2.super_ref, -1);
    EXPECT_EQ(e2.paket, 2);
    EXPECT_EQ(e2.flags, 0xDEADBEEFu);
    // Leer has no data, so Kind's data follows Pistole's directly at Pistole's offset + 12.
    EXPECT_EQ(e2.serial_offset, e0.serial_offset + 12);
    // Placeholders give the zero-based index: reference 7 is export 6, and reference -9 is import
    // 8.
    EXPECT_EQ(p.exporte[3].klassen_name, "<export#6>");
    EXPECT_EQ(p.exporte[4].klassen_name, "<import#8>");
}

// The name count is lowered after building, so two referenced names fall outside the table. The
// read must still succeed, using placeholders instead of failing.
TEST(Tabellen, UnbekannteNamenWerdenPlatzhalter) {
    auto b = kit::PaketBauer::layout_a(69);
    const auto klasse = b.klasse("Texture");  // names: Core, Class, Texture
    b.exportieren({.klasse = klasse, .name = "Tex", .daten = [](std::uint32_t) { return daten(2, 0); }});
    auto bytes = b.bauen();
    setze(bytes, worte(false).name_anzahl, 2);  // "Texture" (2) and "Tex" (3) now lie outside
    const auto p = Paket::lese(bytes).value();
    EXPECT_EQ(p.namen, (std::vector<std::string>{"Core", "Class"}));
    EXPECT_EQ(p.importe.at(0).objekt_name, "<name#2>");
    EXPECT_EQ(p.exporte.at(0).objekt_name, "<name#3>");
    EXPECT_EQ(p.exporte.at(0).klassen_name, "<name#2>");
}

// Search matches the exact object name, case included, with an optional class-name filter.
// objekt_daten gives an empty span for an export without data, and nullopt for an index past the
// table, data cut short, or a negative offset.
TEST(Tabellen, DatenUndSuche) {
    const auto bytes = beispiel(kArten[0]).bauen();
    const auto p = Paket::lese(bytes).value();
    EXPECT_EQ(p.finde_export("Gewehr"), 2u);
    EXPECT_EQ(p.finde_export("Gewehr", "StaticMesh"), 2u);
    EXPECT_EQ(p.finde_export("Gewehr", "Texture"), std::nullopt);
    EXPECT_EQ(p.finde_export("gewehr"), std::nullopt);
    const auto gewehr = p.objekt_daten(bytes, 2).value();
    EXPECT_EQ(kit::Bytes(gewehr.begin(), gewehr.end()), daten(300, 2));
    EXPECT_EQ(p.objekt_daten(bytes, 1).value().size(), 0u);
    EXPECT_EQ(p.objekt_daten(bytes, 4), std::nullopt);
    // The image ends one byte short of Gewehr's 300 bytes, so its data cannot be returned.
    EXPECT_EQ(p.objekt_daten(std::span(bytes).first(static_cast<std::size_t>(p.exporte[2].serial_offset) + 299), 2),
              std::nullopt);
    // Corrupting an offset in a copied Paket tests objekt_daten's own bounds check, independent of
    // lese.
    auto kaputt = p;
    kaputt.exporte[0].serial_offset = -1;
    EXPECT_EQ(kaputt.objekt_daten(bytes, 0), std::nullopt);
}

// ---- rewriting ----

TEST(Ersetzen, AndereLaengeVerschiebtNurDieDahinter) {
    // Export 0 holds 40 bytes, so replacing it with neu bytes moves everything after it by neu -
    // 40. With 41 bytes, exports 2 and 3 and the tables after the data each move by 1; with 0
    // bytes they move by -40.
    for (const auto& art : kArten) {
        for (const std::size_t neu : {0u, 1u, 39u, 41u, 9000u}) {
            const auto bytes = beispiel(art).bauen();
            const auto p = Paket::lese(bytes).value();
            const auto ergebnis = p.ersetze_objekt(bytes, 0, daten(neu, 77));
            ASSERT_TRUE(ergebnis.has_value()) << ergebnis.error().debug();
            const auto q = Paket::lese(*ergebnis).value();
            const auto delta = static_cast<std::int64_t>(neu) - 40;

            EXPECT_EQ(q.namen, p.namen);
            EXPECT_EQ(q.importe, p.importe);
            EXPECT_EQ(q.kopftext, p.kopftext);
            EXPECT_EQ(q.import_offset, static_cast<std::int64_t>(p.import_offset) + delta) << art.name;
            EXPECT_EQ(q.exporte[0].serial_groesse, static_cast<std::int64_t>(neu));
            // Replacing with zero bytes leaves export 0 without data at offset 0, like Leer.
            EXPECT_EQ(q.exporte[0].serial_offset, neu > 0 ? p.exporte[0].serial_offset : 0);
            EXPECT_EQ(q.exporte[1].serial_offset, 0);
            EXPECT_EQ(q.exporte[2].serial_offset, p.exporte[2].serial_offset + delta);
            EXPECT_EQ(q.exporte[3].serial_offset, p.exporte[3].serial_offset + delta);
            // Apart from size and offset, every export field must come through unchanged.
            for (std::size_t i = 0; i < p.exporte.size(); ++i) {
                auto erwartet = p.exporte[i];
                erwartet.serial_groesse = q.exporte[i].serial_groesse;
                erwartet.serial_offset = q.exporte[i].serial_offset;
                EXPECT_EQ(q.exporte[i], erwartet) << i;
            }
            // The other exports' data must be byte-identical; only export 0 changes.
            auto erwartet = objekte(bytes);
            erwartet[0].second = daten(neu, 77);
            EXPECT_EQ(objekte(*ergebnis), erwartet) << art.name << " " << neu;
        }
    }
}

// Three bytes are appended after the package, and Gewehr is replaced with its own data. The result
// must equal the image as built, so the trailing bytes are not carried over even when no length
// changes.
TEST(Ersetzen, GleicheLaengeGibtDieEingabeOhneAnhang) {
    for (const auto& art : kArten) {
        const auto bytes = beispiel(art).bauen();
        auto mit_anhang = bytes;
        mit_anhang.insert(mit_anhang.end(), {1, 2, 3});
        const auto p = Paket::lese(mit_anhang).value();
        const auto alt = p.objekt_daten(mit_anhang, 2).value();
        EXPECT_EQ(p.ersetze_objekt(mit_anhang, 2, kit::Bytes(alt.begin(), alt.end())).value(), bytes) << art.name;
    }
}

// Export 3 is the last data block, with 9 bytes. Growing it to 5000 leaves every data offset in
// place and moves only the tables that follow the data, by 4991.
TEST(Ersetzen, LetztesObjektBewegtNurDieTabellen) {
    const auto bytes = beispiel(kArten[0]).bauen();
    const auto p = Paket::lese(bytes).value();
    const auto neu = p.ersetze_objekt(bytes, 3, daten(5000, 1)).value();
    const auto q = Paket::lese(neu).value();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(q.exporte[i].serial_offset, p.exporte[i].serial_offset);
    EXPECT_EQ(q.import_offset, p.import_offset + 5000 - 9);
    EXPECT_EQ(q.export_offset, p.export_offset + 5000 - 9);
}

// Two exports point at the same 20 bytes. Whichever one is replaced with 50 bytes, the other must
// keep the old offset and size, and the following export moves by 50 - 20 = 30.
TEST(Ersetzen, GemeinsamerAnfangBleibt) {
    auto b = kit::PaketBauer::layout_b();
    b.name("Zweites");
    b.name("Drittes");
    b.objekt("StaticMesh", "Erstes", daten(20, 1));
    // stelle places Zweites' data by hand at daten_start, the same offset as Erstes' data, as the
    // assertion below confirms.
    b.exportieren({.name = "Zweites", .stelle = std::pair<std::int64_t, std::int64_t>{b.daten_start(), 20}});
    b.objekt("StaticMesh", "Drittes", daten(8, 2));
    const auto bytes = b.bauen();
    const auto p = Paket::lese(bytes).value();
    ASSERT_EQ(p.exporte[0].serial_offset, p.exporte[1].serial_offset);
    for (const std::size_t ziel : {0u, 1u}) {
        const auto q = Paket::lese(p.ersetze_objekt(bytes, ziel, daten(50, 9)).value()).value();
        EXPECT_EQ(q.exporte[1 - ziel].serial_offset, p.exporte[0].serial_offset);
        EXPECT_EQ(q.exporte[1 - ziel].serial_groesse, 20);
        EXPECT_EQ(q.exporte[2].serial_offset, p.exporte[2].serial_offset + 30);
    }
}

// Each failure is a KeinPaket whose text names the cause: a target without data, a target index at
// or past the export count, or an image cut off before the export table.
TEST(Ersetzen, Fehler) {
    auto b = kit::PaketBauer::layout_b();
    b.objekt("StaticMesh", "Ok", daten(10, 1));
    b.exportieren({.name = "Leer"});
    const auto bytes = b.bauen();
    const auto p = Paket::lese(bytes).value();

    const auto leer = p.ersetze_objekt(bytes, 1, daten(4, 0)).error();
    EXPECT_EQ(leer, kein("Zielobjekt hat keine Daten"));
    EXPECT_EQ(leer.anzeige(), "Kein Unreal-Paket: Zielobjekt hat keine Daten");
    EXPECT_EQ(p.ersetze_objekt(bytes, 2, daten(4, 0)).error(), kein("Export 2 fehlt (das Paket hat 2)"));
    // The image is cut one byte before the export table, so the message names both the table
    // offset and the shorter length.
    EXPECT_EQ(p.ersetze_objekt(std::span(bytes).first(p.export_offset - 1), 0, daten(4, 0)).error(),
              kein(text::f("Exporttabelle ({}) liegt hinter dem Paketende ({})", p.export_offset, p.export_offset - 1)));
}

// Packages whose regions a rewrite must not trust: each fails both rewrites,
// with the given text, before anything is assembled.
struct Kaputt {
    // bauen makes the bytes, and text derives the expected message from the package read from
    // them, since the offsets in the message depend on the built layout.
    const char* was;
    std::function<kit::Bytes()> bauen;
    std::function<std::string(const Paket&)> text;
};

std::vector<Kaputt> kaputte_pakete() {
    // Adds export Schief, at index 1, whose data region is placed relative to daten_start, the end
    // of the name table, with the given size. This lets a region overlap the names or the imports.
    const auto mit_stelle = [](std::int64_t relativ, std::int64_t groesse) {
        return [=] {
            auto b = kit::PaketBauer::layout_b();
            b.name("Schief");
            b.objekt("Texture", "Ok", daten(10, 1));
            b.exportieren({.name = "Schief", .stelle = std::pair{b.daten_start() + relativ, groesse}});
            return b.bauen();
        };
    };
    // No names, the name table at `offset`.
    const auto namen_bei = [](std::uint32_t offset) {
        return [=] {
            auto b = kit::PaketBauer::layout_b();
            b.objekt("Texture", "Ok", daten(10, 1));
            auto bytes = b.bauen();
            // Zero names leave the table empty, so only its offset can be checked against the
            // header.
            setze(bytes, worte(true).name_anzahl, 0);
            setze(bytes, worte(true).name_offset, offset);
            return bytes;
        };
    };
    return {
        {"Objekt ragt in die Importe", mit_stelle(4, 100),
         [](const Paket& p) {
             // Data starting at daten_start + 4 and running 100 bytes ends past the start of the
             // import table.
             return text::f("Objektdaten ({}) ragen ueber den Importoffset ({}) hinaus", p.exporte[1].serial_offset + 100,
                            p.import_offset);
         }},
        {"Objekt in der Namenstabelle", mit_stelle(-3, 2),
         [](const Paket& p) {
             // Starting three bytes before daten_start puts the data inside the name table, whose
             // end the message gives as offset + 3.
             return text::f("Objektdaten von Schief ({}) beginnen vor dem Ende der Namenstabelle ({})",
                            p.exporte[1].serial_offset, p.exporte[1].serial_offset + 3);
         }},
        {"negativer Offset", mit_stelle(-100000, 2),
         [](const Paket& p) {
             // An offset 100000 bytes below the name table's end is reported with the same message
             // as an overlap.
             return text::f("Objektdaten von Schief ({}) beginnen vor dem Ende der Namenstabelle ({})",
                            p.exporte[1].serial_offset, p.exporte[1].serial_offset + 100000);
         }},
        {"Tabellen vertauscht",
         [] {
             auto b = kit::PaketBauer::layout_b();
             b.exportieren({.name = "Ok", .daten = [](std::uint32_t) { return daten(10, 1); }});
             auto bytes = b.bauen();
             // Pointing the import offset at the export table breaks the expected order of names,
             // then imports, then exports.
             setze(bytes, worte(true).import_offset, wort(bytes, worte(true).export_offset));
             return bytes;
         },
         [](const Paket& p) {
             return text::f("Unerwartete Tabellenreihenfolge: Namen@{} Importe@{} Exporte@{}", p.name_offset,
                            p.import_offset, p.export_offset);
         }},
        {"Namen im Kopf", namen_bei(20),
         [](const Paket&) { return std::string("Namenstabelle (20) liegt im Kopf (bis 44)"); }},
        // Layout B's marker at 40 is part of the header.
        {"Namen auf der Marke", namen_bei(40),
         [](const Paket&) { return std::string("Namenstabelle (40) liegt im Kopf (bis 44)"); }},
        {"Importe ragen in die Exporte",
         [] {
             auto b = kit::PaketBauer::layout_b();
             b.objekt("Texture", "Ok", daten(10, 1));
             auto bytes = b.bauen();
             // One import more reads the first export record's class, super,
             // outer and name: seven bytes.
             setze(bytes, worte(true).import_anzahl, wort(bytes, worte(true).import_anzahl) + 1);
             return bytes;
         },
         [](const Paket& p) {
             return text::f("Importtabelle ({}) ragt ueber den Exportoffset ({}) hinaus", p.export_offset + 7,
                            p.export_offset);
         }},
    };
}

// Every broken image still reads successfully. Both ersetze_objekt on export 0 and anbau_objekte
// with export 0 as template must then refuse with the same KeinPaket text.
TEST(Umbau, UnsichereBereicheWerdenAbgelehnt) {
    for (const auto& fall : kaputte_pakete()) {
        const auto bytes = fall.bauen();
        const auto p = Paket::lese(bytes);
        ASSERT_TRUE(p.has_value()) << fall.was << ": " << p.error().debug();
        const auto erwartet = kein(fall.text(*p));
        EXPECT_EQ(p->ersetze_objekt(bytes, 0, daten(3, 3)).error(), erwartet) << fall.was;
        const upkg::NeuesObjekt neu{"Neu", daten(3, 3)};
        EXPECT_EQ(p->anbau_objekte(bytes, 0, std::span(&neu, 1)).error(), erwartet) << fall.was;
    }
}

TEST(Anbau, HundertNamenVierzigExporte) {
    // Forty texture exports sit under one package import, with distinct flags and data sizes of i
    // % 7, so exports 0, 7, 14 and so on have no data. Filler names bring the name count to
    // exactly 100, so the new names get indices 100 and 101.
    auto b = kit::PaketBauer::layout_b();
    const auto tex = b.klasse("Texture");
    const auto gruppe = b.importieren("Core", "Package", "Sam");
    for (int i = 0; i < 40; ++i) {
        b.exportieren({.klasse = tex, .name = text::f("T{}", i), .paket = static_cast<std::int32_t>(gruppe),
                       .flags = 0x00070004u + static_cast<std::uint32_t>(i),
                       .daten = [i](std::uint32_t) { return daten(static_cast<std::size_t>(i % 7), 1); }});
    }
    while (b.namen().liste().size() < 100) b.name(text::f("F{}", b.namen().liste().size()));
    const auto bytes = b.bauen();
    const auto p = Paket::lese(bytes).value();
    ASSERT_EQ(p.namen.size(), 100u);

    const std::vector<upkg::NeuesObjekt> neue{{"Sheet_D", daten(64, 5)}, {"Sheet_N", daten(33, 6)}};
    // Export 7 serves as the template even though it has no data; the new exports take its class,
    // package and flags.
    const auto neu = p.anbau_objekte(bytes, 7, neue);
    ASSERT_TRUE(neu.has_value()) << neu.error().debug();
    const auto q = Paket::lese(*neu).value();

    // Each new record is a length byte, seven characters, a NUL and four flag bytes, 13 bytes in
    // all. Two records grow the name table by 26, and every data block after it moves by that
    // amount.
    const std::int64_t g = (1 + 7 + 1 + 4) * 2;  // two layout-B name records
    EXPECT_EQ(q.name_anzahl, 102u);
    EXPECT_EQ(q.export_anzahl, 42u);
    EXPECT_EQ(q.name_offset, p.name_offset);
    EXPECT_EQ(q.import_anzahl, p.import_anzahl);
    EXPECT_EQ(q.kopftext, p.kopftext);
    EXPECT_EQ(std::vector(q.namen.begin(), q.namen.begin() + 100), p.namen);
    EXPECT_EQ(q.namen[100], "Sheet_D");
    EXPECT_EQ(q.namen[101], "Sheet_N");
    EXPECT_EQ(q.importe, p.importe);
    for (std::size_t i = 0; i < 40; ++i) {
        auto erwartet = p.exporte[i];
        // Exports without data keep offset 0 instead of moving.
        if (erwartet.serial_groesse > 0) erwartet.serial_offset += g;
        EXPECT_EQ(q.exporte[i], erwartet) << i;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& e = q.exporte[40 + i];
        EXPECT_EQ(e.name_index, static_cast<std::int64_t>(100 + i));
        EXPECT_EQ(e.objekt_name, neue[i].name);
        EXPECT_EQ(e.klasse_ref, tex);
        EXPECT_EQ(e.klassen_name, "Texture");
        EXPECT_EQ(e.super_ref, 0);
        EXPECT_EQ(e.paket, gruppe);
        EXPECT_EQ(e.flags, p.exporte[7].flags);
        EXPECT_EQ(q.finde_export(neue[i].name), 40 + i);  // object reference 41 + i
    }
    // The new objects' data is expected after that of the old exports, in the order given.
    auto erwartet = objekte(bytes);
    for (const auto& o : neue) erwartet.emplace_back(o.name, o.daten);
    EXPECT_EQ(objekte(*neu), erwartet);

    // The grown package can be rewritten again.
    const auto wieder = q.ersetze_objekt(*neu, 41, daten(3, 0));
    // Export 41 is Sheet_N. Rewriting it checks that the grown tables pass ersetze_objekt's region
    // checks.
    ASSERT_TRUE(wieder.has_value()) << wieder.error().debug();
    erwartet[41].second = daten(3, 0);
    EXPECT_EQ(objekte(*wieder), erwartet);
}

// With no data anywhere in the package, the new object's data goes right after the grown name
// table.
TEST(Anbau, OhneObjektdatenFolgtDasNeueDenNamen) {
    auto b = kit::PaketBauer::layout_b();
    b.objekt("Texture", "Leer", {});
    const auto bytes = b.bauen();
    const auto p = Paket::lese(bytes).value();
    const upkg::NeuesObjekt neu{"N", daten(2, 0)};
    const auto q = Paket::lese(p.anbau_objekte(bytes, 0, std::span(&neu, 1)).value()).value();
    // No export has data: the new object follows the names directly.
    const auto namen_ende = b.daten_start();
    // Name N adds a 7-byte record: a length byte, one character, a NUL and four flag bytes. Its
    // data therefore starts at namen_ende + 7, and its two bytes push the imports to namen_ende +
    // 9.
    EXPECT_EQ(q.exporte[1].serial_offset, namen_ende + 7);
    EXPECT_EQ(q.import_offset, namen_ende + 7 + 2);
    // Leer stays without data at offset 0.
    EXPECT_EQ(q.exporte[0].serial_offset, 0);
}

TEST(Anbau, Fehler) {
    const upkg::NeuesObjekt neu{"N", daten(2, 0)};
    const auto a = beispiel(kArten[1]).bauen();
    // Appending is refused for layout A packages, here A69.
    EXPECT_EQ(Paket::lese(a).value().anbau_objekte(a, 0, std::span(&neu, 1)).error(), kein("Anbau nur fuer SCX-Pakete"));
    const auto b = beispiel(kArten[0]).bauen();
    const auto p = Paket::lese(b).value();
    // Template index 4 lies past the four exports of the example.
    EXPECT_EQ(p.anbau_objekte(b, 4, std::span(&neu, 1)).error(), kein("Vorbild fehlt"));
    // A name table that does not walk over the given bytes (not those the
    // package was read from) fails with the read error's text.
    auto zu_viele = p;
    // Raising only name_anzahl in a copy makes the name walk run off the real bytes. The expected
    // text comes from running lese_namen on a second copy, so zu_viele reaches anbau_objekte
    // exactly as it was set.
    zu_viele.name_anzahl = 5000;
    auto probe = zu_viele;
    const auto lesefehler = probe.lese_namen(b).error();
    EXPECT_EQ(zu_viele.anbau_objekte(b, 0, std::span(&neu, 1)).error(), kein(lesefehler.anzeige()));
}

}  // namespace

}  // namespace upkg_test
