/*
 * Exercises the tag-list reader props::lese and the reference rewriter props::objekt_ersetzen
 * against byte lists built by kit::Tags. Each test turns builder calls into bytes, often with
 * foreign bytes in front or behind, and reads them back from a start offset. It checks values,
 * array indices, struct names and the exact byte span of every tag. Other tests cover error values
 * for truncated or contradictory tags, lookup by name, where the first match decides, and how a
 * replaced reference grows or keeps the surrounding bytes and the array index. Names come from a
 * kit::Namen table whose list is passed to every call.
 */
#include "formate/props.hpp"

#include <gtest/gtest.h>

#include "basis/text.hpp"
#include "kit/props.hpp"

namespace props_test {

using reader::LeseFehler;

namespace {

// Wraps the three numbers of a LeseFehler::Ende into a comparable error. In the cases below the
// first number is where reading stopped: ende(3, 1, 0) is the missing one-byte "None" index at
// offset 3 of a three-byte list.
LeseFehler ende(std::uint32_t o, std::uint32_t b, std::uint32_t h) { return {LeseFehler::Ende{o, b, h}}; }

// Deterministic payload of n bytes where byte i is saat + 13·i modulo 256, so folge(4, 1) is {1,
// 14, 27, 40}. Different seeds make neighbouring raw values tell apart when a read shifts by a
// byte.
kit::Bytes folge(std::size_t n, std::uint8_t saat) {
    kit::Bytes d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(saat + i * 13);
    return d;
}

// One expected property. The defaults, array index 0 and no struct name, are what every non-struct
// tag without an explicit index must read back as.
struct Erwartet {
    std::string name;
    props::Wert wert;
    std::uint32_t array_index = 0;
    std::optional<std::string> struct_name = std::nullopt;
};

TEST(Lesen, JederTypUndJedeGroesse) {
    kit::Namen namen;
    // Registering a name before the builder's own names moves every later name off index 0, so the
    // reader must resolve the indices through the table rather than by position in the list.
    namen.index("Vorher");
    kit::Tags tags(namen);
    tags.byte("B", 0xFE)
        .ganz("I", -123456)
        .wahr("Ja", true)
        .wahr("Nein", false)
        .gleit("F", -2.5f, 1)
        .objekt("Imp", -1)
        .objekt("Exp100", 100, 1296)           // two index bytes; array index 0x85 0x10
        .objekt("Exp2M", 2000000, 0x12345)     // four index bytes; four-byte array index
        .objekt("Exp10k", 10000)               // three index bytes: size code 5
        .objekt("Exp5", 1LL << 30)             // five index bytes
        .name("N", "Sam")
        .struktur("Farbe", "Color", folge(4, 1))
        .struktur("Ort", "Vector", folge(12, 2), 7)
        .struktur("Ebene", "Plane", folge(16, 3))
        .struktur("Box", "Box", folge(25, 4))
        .roh("Gross", 9, folge(300, 5))
        .roh("Riesig", 0, folge(70000, 6))
        .roh("Leer", 15, {})
        .tag({.name = "JaMitFeld", .typ = 3, .wahr = true, .groessen_code = 5, .groesse = 9});
    // The builder closes the list with its "None" terminator, which is what lese stops on.
    const auto liste_bytes = tags.fertig();
    kit::Bytes daten{0xAA, 0xBB, 0xCC};  // bytes before the start stay unread
    daten.insert(daten.end(), liste_bytes.begin(), liste_bytes.end());
    daten.insert(daten.end(), {1, 2, 3, 4});  // the object's own data

    // Reading starts at offset 3 so the three leading 0xAA 0xBB 0xCC bytes are skipped, and the
    // four trailing bytes must be left behind the reported end.
    const auto liste = props::lese(daten, 3, namen.liste());
    ASSERT_TRUE(liste.has_value()) << liste.error().debug();

    const Erwartet erwartet[] = {
        {"B", props::Byte{0xFE}},
        {"I", props::Ganz{-123456}},
        {"Ja", props::Bool{true}},
        {"Nein", props::Bool{false}},
        {"F", props::Gleit{-2.5f}, 1},
        {"Imp", props::Objekt{-1}},
        {"Exp100", props::Objekt{100}, 1296},
        {"Exp2M", props::Objekt{2000000}, 0x12345},
        {"Exp10k", props::Objekt{10000}},
        {"Exp5", props::Objekt{1LL << 30}},
        {"N", props::NameIndex{namen.index("Sam")}},
        {"Farbe", props::Roh{10, folge(4, 1)}, 0, "Color"},
        {"Ort", props::Roh{10, folge(12, 2)}, 7, "Vector"},
        {"Ebene", props::Roh{10, folge(16, 3)}, 0, "Plane"},
        {"Box", props::Roh{10, folge(25, 4)}, 0, "Box"},
        {"Gross", props::Roh{9, folge(300, 5)}},
        {"Riesig", props::Roh{0, folge(70000, 6)}},
        {"Leer", props::Roh{15, {}}},
        {"JaMitFeld", props::Bool{true}},
    };
    ASSERT_EQ(liste->eigenschaften.size(), std::size(erwartet));
    // Tags must lie back to back: each one has to start exactly where the previous value ended,
    // beginning at the start offset 3, so no byte between tags goes unaccounted for.
    std::uint32_t pos = 3;
    for (std::size_t i = 0; i < std::size(erwartet); ++i) {
        const auto& e = liste->eigenschaften[i];
        EXPECT_EQ(e.name, erwartet[i].name);
        EXPECT_EQ(e.wert, erwartet[i].wert) << e.name;
        EXPECT_EQ(e.array_index, erwartet[i].array_index) << e.name;
        EXPECT_EQ(e.struct_name, erwartet[i].struct_name) << e.name;
        EXPECT_EQ(e.tag_start, pos) << e.name;
        EXPECT_GT(e.wert_ende, e.tag_start) << e.name;
        pos = e.wert_ende;
    }
    EXPECT_EQ(liste->ende, pos + 1);  // "None" has a one-byte index here
    EXPECT_EQ(liste->ende, daten.size() - 4);
    // A boolean is its name index and info byte (plus any size field) only.
    EXPECT_EQ(liste->eigenschaften[2].wert_ende - liste->eigenschaften[2].tag_start, 2u);
    // Property 18 is "JaMitFeld". Its size code 5 adds a one-byte size field, so its tag spans
    // three bytes instead of the two of a plain boolean.
    EXPECT_EQ(liste->eigenschaften[18].wert_ende - liste->eigenschaften[18].tag_start, 3u);
}

TEST(Lesen, FesteBytes) {
    const std::vector<std::string> namen{"Erster", "None", "Wert"};
    // Name 2, byte type with array index 0x85 0x10, value 7; then "None".
    const kit::Bytes daten{0x02, 0x81, 0x85, 0x10, 0x07, 0x01};
    // Hand-written bytes pin the encoding independently of the builder: the two array-index bytes
    // 0x85 0x10 must come out as 1296, and ende 6 is the offset just behind the final "None" byte.
    const auto liste = props::lese(daten, 0, namen).value();
    ASSERT_EQ(liste.eigenschaften.size(), 1u);
    EXPECT_EQ(liste.eigenschaften[0].array_index, 1296u);
    EXPECT_EQ(liste.eigenschaften[0].wert, props::Wert{props::Byte{7}});
    EXPECT_EQ(liste.ende, 6u);

    // Name indices outside the list: one past reads "?{}", a negative one the first name.
    const kit::Bytes fremd{0x09, 0x01, 0x05, 0x81, 0x01, 0x06, 0x01};
    // The name index 9 lies past the three-name table. It is not rejected: it reads as the
    // placeholder "?9", and the list still parses on to its end.
    const auto f = props::lese(fremd, 0, namen).value();
    ASSERT_EQ(f.eigenschaften.size(), 2u);
    EXPECT_EQ(f.eigenschaften[0].name, "?9");
    EXPECT_EQ(f.eigenschaften[1].name, "Erster");
}

TEST(Lesen, NurNone) {
    kit::Namen namen;
    const auto kurz = kit::Tags(namen).fertig();
    // A list with no properties is nothing but the terminator. With an empty table its index takes
    // one byte, so the end is offset 1.
    EXPECT_EQ(props::lese(kurz, 0, namen.liste()).value().ende, 1u);

    kit::Namen viele;
    for (int i = 0; i < 64; ++i) viele.index(text::f("n{}", i));
    const auto lang = kit::Tags(viele).fertig();  // "None" is name 64: two index bytes
    const auto liste = props::lese(lang, 0, viele.liste()).value();
    EXPECT_TRUE(liste.eigenschaften.empty());
    EXPECT_EQ(liste.ende, 2u);
}

TEST(Lesen, Fehler) {
    kit::Namen namen;
    // Builds a list holding just one hand-described tag (kit::Tag) plus the terminator, so a
    // single field can contradict what its info byte announces.
    const auto mit = [&](kit::Tag t) { return kit::Tags(namen).tag(t).fertig(); };
    struct Fall {
        const char* was;
        kit::Bytes daten;
        LeseFehler fehler;
    };
    const auto ohne_none = kit::Tags(namen).byte("B", 1).fertig();
    // Each case must fail with exactly this error. The first three are plausibility errors where
    // the size implied by the info byte or by an explicit size field disagrees with the bytes the
    // type actually reads. The last two run past the end of the data.
    const Fall faelle[] = {
        {"Byte mit vier angekuendigten", mit({.name = "Dicke", .typ = 1, .wert = {1}, .groessen_code = 2}),
         LeseFehler::unplausibel("Dicke: 4 B angekuendigt, 1 B gelesen")},
        {"Verweis 100 als ein Byte", mit({.name = "Tex", .typ = 5, .wert = {0x64, 0x01}, .groessen_code = 0}),
         LeseFehler::unplausibel("Tex: 1 B angekuendigt, 2 B gelesen")},
        {"Ganzzahl mit Feld 3", mit({.name = "G", .typ = 2, .wert = {1, 0, 0, 0}, .groessen_code = 5, .groesse = 3}),
         LeseFehler::unplausibel("G: 3 B angekuendigt, 4 B gelesen")},
        {"ohne None", kit::Bytes(ohne_none.begin(), ohne_none.end() - 1), ende(3, 1, 0)},
        {"Rohwert ueber das Ende", mit({.name = "R", .typ = 9, .wert = {1, 2}, .groessen_code = 7, .groesse = 0xFFFFFFFF}),
         ende(6, 0xFFFFFFFF, 3)},
    };
    for (const auto& fall : faelle) {
        const auto liste = props::lese(fall.daten, 0, namen.liste());
        ASSERT_FALSE(liste.has_value()) << fall.was;
        EXPECT_EQ(liste.error(), fall.fehler) << fall.was << ": " << liste.error().debug();
    }
    // A start offset past the data's end is also reported as an Ende error rather than an empty
    // list.
    EXPECT_EQ(props::lese(ohne_none, 5, namen.liste()).error(), ende(5, 0, 4));

    // A size field of 0 is not compared.
    const auto null = mit({.name = "B0", .typ = 1, .wert = {9}, .groessen_code = 5, .groesse = 0});
    EXPECT_EQ(props::lese(null, 0, namen.liste()).value().byte("B0"), 9);
}

TEST(Lesen, JedesAbgeschnitteneStueckScheitert) {
    kit::Namen namen;
    // The list mixes a struct with a large array index, a long reference, a raw value and a
    // boolean, so each cut position lands inside a different kind of field.
    const auto daten = kit::Tags(namen)
                           .struktur("S", "Vector", folge(12, 0), 300)
                           .objekt("O", 2000000)
                           .roh("R", 9, folge(20, 1))
                           .wahr("W", true)
                           .fertig();
    // Every strict prefix, from the empty span to the one lacking only the terminator, has to be
    // rejected. None of them may parse as a shorter valid list.
    for (std::size_t n = 0; n < daten.size(); ++n) {
        EXPECT_FALSE(props::lese(std::span(daten).first(n), 0, namen.liste()).has_value()) << n;
    }
}

TEST(Suche, ErsteEigenschaftEntscheidet) {
    kit::Namen namen;
    const auto daten = kit::Tags(namen)
                           .byte("Format", 0xFF)
                           .ganz("USize", 512)
                           .objekt("Palette", -3)
                           .gleit("Doppelt", 1.0f)
                           .byte("Doppelt", 4)
                           .byte("Palette", 1)
                           .fertig();
    // Lookups go by exact name and use only the first property with that name. A typed accessor
    // then answers only if that property has a matching type. byte("Format") and ganz("Format")
    // both accept the byte 0xFF, while byte("USize") refuses an integer. The second "Palette" and
    // "Doppelt" are never seen.
    const auto l = props::lese(daten, 0, namen.liste()).value();
    EXPECT_EQ(l.byte("Format"), 0xFF);
    EXPECT_EQ(l.ganz("Format"), 255);
    EXPECT_EQ(l.ganz("USize"), 512);
    EXPECT_EQ(l.byte("USize"), std::nullopt);
    EXPECT_EQ(l.objekt("Palette"), -3);
    EXPECT_EQ(l.byte("Doppelt"), std::nullopt);  // the first "Doppelt" is a float
    EXPECT_EQ(l.ganz("Doppelt"), std::nullopt);
    EXPECT_EQ(l.objekt("format"), std::nullopt);  // names compare exactly
    EXPECT_EQ(l.finde("Fehlt"), nullptr);
}

TEST(EigenschaftErsetzen, WaechstMitDemVerweis) {
    kit::Namen namen;
    const auto liste = kit::Tags(namen).byte("Vorne", 1).objekt("Diffuse", 5).ganz("Hinten", 7).fertig();
    kit::Bytes daten{0xEE, 0xEF};
    daten.insert(daten.end(), liste.begin(), liste.end());
    daten.insert(daten.end(), {9, 8, 7});

    struct Fall {
        std::int64_t neu;
        std::uint8_t info;
        int mehr;
    };
    // Each case gives the new reference, the info byte the rewritten tag must carry, and how many
    // bytes the result grows. The original reference 5 takes one byte, so 200 grows the list by
    // one, 2000000 grows it by three, and -7 keeps its size.
    for (const Fall& fall : {Fall{200, 0x15, 1}, Fall{2000000, 0x25, 3}, Fall{-7, 0x05, 0}}) {
        // The result is a new byte vector. daten itself is reread as `alt` in each pass, and every
        // case starts from the same unchanged input.
        const auto neu = props::objekt_ersetzen(daten, 2, namen.liste(), "Diffuse", fall.neu);
        ASSERT_TRUE(neu.has_value()) << neu.error();
        EXPECT_EQ(neu->size(), daten.size() + fall.mehr);
        const auto alt = props::lese(daten, 2, namen.liste()).value();
        const auto tag = alt.eigenschaften[1].tag_start;
        // Everything in front of the replaced tag, including the two foreign lead bytes and
        // "Vorne", must be copied unchanged, and the three bytes behind the list must end the
        // result.
        EXPECT_EQ(kit::Bytes(neu->begin(), neu->begin() + tag), kit::Bytes(daten.begin(), daten.begin() + tag));
        EXPECT_EQ(neu->at(tag + 1), fall.info);
        EXPECT_EQ(kit::Bytes(neu->end() - 3, neu->end()), (kit::Bytes{9, 8, 7}));
        const auto l = props::lese(*neu, 2, namen.liste()).value();
        EXPECT_EQ(l.objekt("Diffuse"), fall.neu);
        EXPECT_EQ(l.byte("Vorne"), 1);
        EXPECT_EQ(l.ganz("Hinten"), 7);
        EXPECT_EQ(l.ende, alt.ende + fall.mehr);
    }
}

TEST(EigenschaftErsetzen, ArrayIndexBleibt) {
    // The array index is tried in three sizes. Growing the reference from 5 to 300 must re-encode
    // the tag without touching the index that sits between info byte and value.
    for (const std::uint32_t index : {3u, 1296u, 0x12345u}) {
        kit::Namen namen;
        const auto daten = kit::Tags(namen).byte("Vorne", 1).objekt("Tex", 5, index).fertig();
        const auto neu = props::objekt_ersetzen(daten, 0, namen.liste(), "Tex", 300).value();
        const auto l = props::lese(neu, 0, namen.liste()).value();
        ASSERT_EQ(l.eigenschaften.size(), 2u);
        EXPECT_EQ(l.eigenschaften[1].array_index, index);
        EXPECT_EQ(l.eigenschaften[1].wert, props::Wert{props::Objekt{300}});
    }
}

TEST(EigenschaftErsetzen, Fehler) {
    kit::Namen namen;
    const auto daten = kit::Tags(namen).objekt("Tex", 5).byte("Format", 3).fertig();
    auto fremd = kit::Tags(namen).objekt("Tex", 5).fertig();
    // Overwriting the first byte, the name index of "Tex", with 0x3F points it outside the table.
    fremd.at(0) = 0x3F;  // a name index outside the table: "?63"
    const auto kaputt = kit::Bytes(daten.begin(), daten.end() - 1);
    struct Fall {
        const kit::Bytes& daten;
        const char* name;
        std::int64_t neu;
        std::string fehler;
    };
    // Replacement errors are plain strings. References of length 3 or 5 read fine but cannot be
    // written back. For `kaputt`, the "Tex" tag takes three bytes (name, info, one-byte reference)
    // and "Format" takes three more, so the missing terminator is reported at offset 6.
    const Fall faelle[] = {
        {daten, "Tex", 10000, "Verweislaenge 3 passt in keine Groessenklasse"},
        {daten, "Tex", 1LL << 30, "Verweislaenge 5 passt in keine Groessenklasse"},
        {daten, "Fehlt", 1, "Eigenschaft Fehlt fehlt"},
        {daten, "Format", 1, "Format ist keine Objekt-Eigenschaft"},
        {fremd, "?63", 1, "Name ?63 nicht in der Tabelle"},
        {kaputt, "Tex", 1, "Daten enden vorzeitig bei Offset 6 (brauche 1, habe 0)"},
    };
    for (const auto& fall : faelle) {
        const auto neu = props::objekt_ersetzen(fall.daten, 0, namen.liste(), fall.name, fall.neu);
        ASSERT_FALSE(neu.has_value()) << fall.fehler;
        EXPECT_EQ(neu.error(), fall.fehler);
    }
}

}  // namespace

}  // namespace props_test
