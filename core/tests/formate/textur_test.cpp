// Texture and palette objects in packages, and their jump marks.
#include "formate/textur.hpp"

#include <gtest/gtest.h>

#include <bit>

#include "basis/text.hpp"
#include "formate/props.hpp"
#include "kit/bytes.hpp"
#include "kit/paket.hpp"
#include "kit/props.hpp"
#include "kit/textur.hpp"

namespace textur_test {

namespace {

using kit::Bytes;
using reader::LeseFehler;
using textur::Format;

LeseFehler unplausibel(const std::string& t) { return LeseFehler::unplausibel(t); }

// Builds a full chain down to 1 x 1, halving each side with a floor of 1. For example, 32 x 16
// gives 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1, 1 x 1. The format must have a fixed size, since
// bytes() is dereferenced.
std::vector<kit::MipRoh> kette(Format f, std::uint32_t w, std::uint32_t h) {
    std::vector<kit::MipRoh> mips;
    for (std::uint8_t stufe = 0;; ++stufe) {
        Bytes daten(*f.bytes(w, h));
        // The filler i * 13 + level differs per level, so a mip read back from the wrong level
        // shows up in the comparison.
        for (std::size_t i = 0; i < daten.size(); ++i) daten[i] = static_cast<std::uint8_t>(i * 13 + stufe);
        mips.push_back({std::move(daten), w, h});
        if (w == 1 && h == 1) return mips;
        w = std::max<std::uint32_t>(w / 2, 1);
        h = std::max<std::uint32_t>(h / 2, 1);
    }
}

struct Vorgabe {
    std::string name;
    Format format;
    std::uint32_t breite, hoehe;
};

// One texture per format family. Only the P8 one refers to the palette.
const std::vector<Vorgabe> kTexturen = {
    {"Holz", Format::DXT1, 64, 64},
    {"Stein", Format::DXT5, 32, 16},
    {"Glas", Format::RGBA8, 8, 8},
    {"Schild", Format::P8, 16, 16},
};

const std::vector<bild::Pixel> kFarben = {{10, 20, 30, 255}, {40, 50, 60, 128}, {70, 80, 90, 0}};

// Exact only for powers of two: bit_width(64) - 1 = 6.
std::uint8_t log2(std::uint32_t v) { return static_cast<std::uint8_t>(std::bit_width(v) - 1); }

// As the engine stores them: the writer keeps every byte of these.
Bytes standard_tags(kit::Namen& namen, const Vorgabe& v, std::int64_t palette) {
    kit::Tags t(namen);
    t.byte("Format", v.format.byte()).ganz("USize", static_cast<std::int32_t>(v.breite));
    t.ganz("VSize", static_cast<std::int32_t>(v.hoehe)).byte("UBits", log2(v.breite)).byte("VBits", log2(v.hoehe));
    t.ganz("UClamp", static_cast<std::int32_t>(v.breite)).ganz("VClamp", static_cast<std::int32_t>(v.hoehe));
    // The Palette tag is written only for a nonzero reference.
    if (palette != 0) t.objekt("Palette", palette);
    return t.fertig();
}

// The four textures with full chains behind a palette and a mesh blob.
// `versatz` is added to every mark (0: all right).
Bytes texturpaket(std::uint32_t versatz = 0) {
    auto p = kit::PaketBauer::layout_b();
    const Bytes pal_tags = kit::Tags(p.namen()).fertig();
    // The palette is the first object, so its reference is 1 (checked on "Schild" below). The mesh
    // blob sits between it and the textures.
    const auto palette = p.objekt("Palette", "Farben", kit::palette_objekt(pal_tags, kFarben));
    p.objekt("StaticMesh", "Klotz", Bytes(37, 0xEE));
    const auto klasse = p.klasse("Texture");
    for (const auto& v : kTexturen) {
        const Bytes tags = standard_tags(p.namen(), v, v.format == Format::P8 ? palette : 0);
        const auto mips = kette(v.format, v.breite, v.hoehe);
        // The object's bytes are made from the offset o where the builder places them, since every
        // mark is absolute. The lambda captures tags and mips by value, because it runs inside
        // bauen(), after this loop.
        p.exportieren({.klasse = klasse, .name = v.name, .daten = [=](std::uint32_t o) {
                           return kit::textur_objekt(tags, mips, o + versatz);
                       }});
    }
    return p.bauen();
}

// daten is a span into the caller's buffer and is valid only while that buffer lives.
struct Gelesen {
    upkg::Paket paket;
    std::size_t index;
    std::span<const std::uint8_t> daten;
    textur::Textur textur;
};

// Reads the package, finds the Texture export by name, takes its bytes and parses them. Any
// failing step stops the test at value().
Gelesen lies(const Bytes& bytes, std::string_view name) {
    auto paket = upkg::Paket::lese(bytes).value();
    const std::size_t i = paket.finde_export(name, "Texture").value();
    const auto daten = paket.objekt_daten(bytes, i).value();
    auto t = textur::lese(daten, paket.namen).value();
    return {std::move(paket), i, daten, std::move(t)};
}

TEST(TexturPaket, LiestAlleFormateUndStimmt) {
    const Bytes bytes = texturpaket();
    // Four textures with correct marks and no wrong names.
    EXPECT_EQ(textur::marken_stand(bytes).value(), (textur::MarkenStand{4, {}}));
    for (const auto& v : kTexturen) {
        const auto g = lies(bytes, v.name);
        EXPECT_EQ(g.textur.format, v.format) << v.name;
        EXPECT_EQ(std::pair(g.textur.usize, g.textur.vsize), std::pair(v.breite, v.hoehe));
        const auto erwartet = kette(v.format, v.breite, v.hoehe);
        ASSERT_EQ(g.textur.mips.size(), erwartet.size()) << v.name;
        for (std::size_t i = 0; i < erwartet.size(); ++i) {
            EXPECT_EQ(g.textur.mips[i].daten, erwartet[i].daten);
            EXPECT_EQ(std::pair(g.textur.mips[i].breite, g.textur.mips[i].hoehe),
                      std::pair(erwartet[i].breite, erwartet[i].hoehe));
        }
    }
    const auto schild = lies(bytes, "Schild");
    EXPECT_EQ(schild.textur.palette, 1);
    const auto palette = textur::palette_von(schild.paket, bytes, schild.textur);
    EXPECT_EQ(palette, kFarben);
    // Index 13 * i + 0 of mip 0: pixel 0 is 0, pixel 1 is 13 (beyond the three colours).
    const auto b = textur::nach_rgba(schild.textur, 0, palette).value();
    EXPECT_EQ(b.hole(0, 0), kFarben[0]);
    EXPECT_EQ(b.hole(1, 0), (bild::Pixel{255, 0, 255, 255}));
}

TEST(TexturPaket, NeueMipsVerschiebenUndRichten) {
    Bytes bytes = texturpaket();
    const auto holz = lies(bytes, "Holz");
    // A smaller chain: every later texture moves and its marks go wrong.
    const bild::Bild bild = bild::Bild::neu(32, 16);
    // The new chain is 32 x 16 with minimum side 4, which is shorter than Holz's 64 x 64 chain.
    const auto neu = textur::aus_bild(bild, Format::DXT1, 4).value();
    const auto offset = static_cast<std::uint32_t>(holz.paket.exporte[holz.index].serial_offset);
    // The write uses Holz's own serial offset, so Holz's marks are right. Every object behind it
    // moves by the size difference, which is why their marks now point wrong.
    const Bytes daten = textur::schreibe_ohne(holz.daten, holz.paket.namen, neu, offset, {}).value();
    bytes = holz.paket.ersetze_objekt(bytes, holz.index, daten).value();
    EXPECT_EQ(textur::marken_stand(bytes).value(), (textur::MarkenStand{1, {"Stein", "Glas", "Schild"}}));

    // Returns the number of textures it rewrote: the three that moved.
    EXPECT_EQ(textur::marken_richten_paket(bytes).value(), 3u);
    EXPECT_EQ(textur::marken_stand(bytes).value(), (textur::MarkenStand{4, {}}));
    const auto gelesen = lies(bytes, "Holz").textur;
    ASSERT_EQ(gelesen.mips.size(), 3u);  // 32x16 down to 8x4: stops once a side is 4
    EXPECT_EQ(std::pair(gelesen.mips[2].breite, gelesen.mips[2].hoehe), std::pair(8u, 4u));
    EXPECT_EQ(gelesen.mips[1].daten, neu.mips[1].daten);
    // The moved textures keep their pixels.
    EXPECT_EQ(lies(bytes, "Glas").textur.mips[0].daten, kette(Format::RGBA8, 8, 8)[0].daten);
}

TEST(TexturPaket, EineVerschobeneMarke) {
    Bytes bytes = texturpaket();
    const auto stein = lies(bytes, "Stein");
    // Mip 2's mark stands in front of its byte count and pixel data.
    const auto& m2 = stein.textur.mips[2];
    // A mip record is a 4-byte mark, a compact index holding the byte count, then the data. The
    // mark holds the absolute offset just past the data, so stepping back over data, index and 4
    // bytes finds the mark itself.
    const std::size_t pos = m2.marke - m2.daten.size() - reader::index_laenge(static_cast<std::int64_t>(m2.daten.size())) - 4;
    // Only the low 16 bits are compared, little-endian.
    ASSERT_EQ(bytes[pos] | (bytes[pos + 1] << 8), static_cast<int>(m2.marke & 0xFFFF));
    // Raising the mark's low byte makes just this one mark wrong.
    bytes[pos] += 1;
    // Stein is now the single texture counted as wrong.
    EXPECT_EQ(textur::marken_stand(bytes).value(), (textur::MarkenStand{3, {"Stein"}}));
    EXPECT_EQ(textur::marken_richten_paket(bytes).value(), 1u);
    EXPECT_EQ(textur::marken_stand(bytes).value(), (textur::MarkenStand{4, {}}));
}

TEST(TexturPaket, RichtigeMarkenBleibenUnberuehrt) {
    Bytes bytes = texturpaket();
    const Bytes vorher = bytes;
    // With all marks right, nothing is rewritten and the bytes stay identical.
    EXPECT_EQ(textur::marken_richten_paket(bytes).value(), 0u);
    EXPECT_EQ(bytes, vorher);
}

TEST(TexturPaket, ZwanzigFalscheNennenZwoelf) {
    auto p = kit::PaketBauer::layout_a();
    const auto klasse = p.klasse("Texture");
    // Format byte 3 is DXT1 in the Format table's byte order (aus_byte(5) is RGBA8), which matches
    // the 4 x 4 DXT1 chain.
    const Bytes tags = kit::Tags(p.namen()).byte("Format", 3).fertig();
    std::vector<std::string> namen;
    for (int i = 0; i < 20; ++i) {
        namen.push_back(text::f("T{}", i));
        p.exportieren({.klasse = klasse, .name = namen.back(), .daten = [=](std::uint32_t) {
                           // Marks are built from base 0 instead of the object's offset, so all 20
                           // are wrong.
                           return kit::textur_objekt(tags, kette(Format::DXT1, 4, 4), 0);
                       }});
    }
    Bytes bytes = p.bauen();
    const auto stand = textur::marken_stand(bytes).value();
    EXPECT_EQ(stand.richtig, 0u);
    // The list of wrong names stops at the first 12, but repairing still covers all 20.
    EXPECT_EQ(stand.falsch, std::vector<std::string>(namen.begin(), namen.begin() + 12));
    EXPECT_EQ(textur::marken_richten_paket(bytes).value(), 20u);
    EXPECT_EQ(textur::marken_stand(bytes).value().richtig, 20u);
}

TEST(TexturPaket, UnlesbareTexturIstNichtRichtig) {
    struct Fall {
        const char* name;
        std::function<void(kit::PaketBauer&, std::int64_t klasse, const Bytes& tags)> dazu;
        std::string richten;
    };
    // In each case a second texture that cannot be read or rewritten makes repairing fail as a
    // whole. Nothing is written, even for "Gut", whose marks are off by one.
    const Fall faelle[] = {
        {"abgeschnitten",
         [](kit::PaketBauer& p, std::int64_t k, const Bytes& tags) {
             p.exportieren({.klasse = k, .name = "Kaputt", .daten = [=](std::uint32_t o) {
                                Bytes d = kit::textur_objekt(tags, kette(Format::DXT1, 4, 4), o);
                                // Cutting 30 bytes ends the object inside its mip records.
                                d.resize(d.size() - 30);
                                return d;
                            }});
         },
         "Kaputt: Daten enden vorzeitig bei Offset 41 (brauche 4, habe 3)"},
        {"ausserhalb",
         [](kit::PaketBauer& p, std::int64_t k, const Bytes&) {
             // The export's stored position (offset 40, size 1 MiB) runs past the end of the
             // package.
             p.exportieren({.klasse = k, .name = "Kaputt", .stelle = std::pair<std::int64_t, std::int64_t>(40, 1 << 20)});
         },
         "Kaputt liegt ausserhalb"},
        // Bytes behind the last mip: ignored by the reader, but the object
        // would shrink when rewritten, and its last mark cannot hold.
        {"Rest dahinter",
         [](kit::PaketBauer& p, std::int64_t k, const Bytes& tags) {
             p.exportieren({.klasse = k, .name = "Kaputt", .daten = [=](std::uint32_t o) {
                                Bytes d = kit::textur_objekt(tags, kette(Format::DXT1, 4, 4), o);
                                // One extra byte behind the last mip makes the rewritten object
                                // one byte shorter than the stored one: 74 instead of 75.
                                d.push_back(0);
                                return d;
                            }});
         },
         "Kaputt: 74 statt 75 B"},
    };
    for (const auto& fall : faelle) {
        auto p = kit::PaketBauer::layout_b();
        const auto klasse = p.klasse("Texture");
        const Bytes tags = kit::Tags(p.namen()).byte("Format", 3).fertig();
        p.exportieren({.klasse = klasse, .name = "Gut", .daten = [=](std::uint32_t o) {
                           return kit::textur_objekt(tags, kette(Format::DXT1, 8, 8), o + 1);
                       }});
        fall.dazu(p, klasse, tags);
        Bytes bytes = p.bauen();
        EXPECT_EQ(textur::marken_stand(bytes).value(), (textur::MarkenStand{0, {"Gut", "Kaputt"}})) << fall.name;
        const Bytes vorher = bytes;
        EXPECT_EQ(textur::marken_richten_paket(bytes).error(), fall.richten) << fall.name;
        EXPECT_EQ(bytes, vorher) << fall.name;  // "Gut" stays wrong: nothing is written
    }
}

TEST(TexturPaket, KeinPaket) {
    Bytes bytes{1, 2, 3};
    // Three bytes are too short for the first 4-byte read. Both calls report that same read error.
    EXPECT_EQ(textur::marken_stand(bytes).error(), "Lese(Ende { offset: 0, brauche: 4, habe: 3 })");
    EXPECT_EQ(textur::marken_richten_paket(bytes).error(), "Lese(Ende { offset: 0, brauche: 4, habe: 3 })");
}

// Names for hand-built objects: index = position.
const std::vector<std::string> kNamen = {"None", "Format", "USize", "VSize", "UClamp", "VClamp", "UBits", "VBits",
                                         "Palette", "LinkedHiResTexture", "Dichte", "bMasked", "LODSet", "Rand"};

struct Objekt {
    kit::Namen namen;
    Objekt() {
        // Registers the names in kNamen order, so that the tag indices in these objects match
        // kNamen positions.
        for (const auto& n : kNamen) namen.index(n);
    }
};

TEST(TexturLese, Eigenschaften) {
    struct Fall {
        const char* name;
        std::function<void(kit::Tags&)> tags;
        Format format;
        std::uint32_t usize, vsize;
        std::int64_t palette;
    };
    const Fall faelle[] = {
        {"leer", [](kit::Tags&) {}, Format::P8, 0, 0, 0},
        {"alles", [](kit::Tags& t) { t.byte("Format", 8).ganz("USize", 64).ganz("VSize", 32).objekt("Palette", 3); },
         Format::DXT5, 64, 32, 3},
        {"Format 14", [](kit::Tags& t) { t.byte("Format", 14); }, Format::aus_byte(14), 0, 0, 0},
        {"Format als Int", [](kit::Tags& t) { t.ganz("Format", 3); }, Format::P8, 0, 0, 0},
        {"Groesse als Byte, negativ", [](kit::Tags& t) { t.byte("USize", 200).ganz("VSize", -5); }, Format::P8, 200, 0, 0},
        {"Groesse als Gleit", [](kit::Tags& t) { t.gleit("USize", 4.0f); }, Format::P8, 0, 0, 0},
        {"Palette als Int", [](kit::Tags& t) { t.ganz("Palette", 3); }, Format::P8, 0, 0, 0},
        {"Import als Palette", [](kit::Tags& t) { t.objekt("Palette", -2); }, Format::P8, 0, 0, -2},
        {"erste zaehlt", [](kit::Tags& t) { t.ganz("USize", 8).ganz("USize", 16); }, Format::P8, 8, 0, 0},
    };
    for (const auto& fall : faelle) {
        Objekt o;
        kit::Tags t(o.namen);
        fall.tags(t);
        // No mips: the object ends with a mip count of 0.
        const Bytes daten = kit::textur_objekt(t.fertig(), {}, 0);
        const auto gelesen = textur::lese(daten, o.namen.liste()).value();
        EXPECT_EQ(gelesen.format, fall.format) << fall.name;
        EXPECT_EQ(gelesen.format.byte(), fall.format.byte()) << fall.name;
        EXPECT_EQ(std::pair(gelesen.usize, gelesen.vsize), std::pair(fall.usize, fall.vsize)) << fall.name;
        EXPECT_EQ(gelesen.palette, fall.palette) << fall.name;
        EXPECT_TRUE(gelesen.mips.empty());
    }
}

TEST(TexturLese, GrenzenUndAbgeschnittenes) {
    Objekt o;
    const Bytes tags = kit::Tags(o.namen).byte("Format", 3).fertig();  // 4 bytes with "None"
    auto mit_anzahl = [&](std::int64_t n) { return kit::Schreiber().bytes(tags).index(n).fertig(); };
    std::vector<kit::MipRoh> zweiunddreissig(32, kit::MipRoh{Bytes(8), 4, 4});
    // 32 mips is the most accepted.
    EXPECT_EQ(textur::lese(kit::textur_objekt(tags, zweiunddreissig, 0), kNamen).value().mips.size(), 32u);
    EXPECT_EQ(textur::lese(mit_anzahl(33), kNamen).error(), unplausibel("33 Mipmaps"));
    EXPECT_EQ(textur::lese(mit_anzahl(-1), kNamen).error(), unplausibel("-1 Mipmaps"));
    // A byte count beyond the whole object, and a negative one.
    const Bytes zu_lang = kit::Schreiber().bytes(mit_anzahl(1)).u32(0).index(100).nullen(20).fertig();
    EXPECT_EQ(textur::lese(zu_lang, kNamen).error(), unplausibel("Mipmap mit 100 Byte"));
    const Bytes negativ = kit::Schreiber().bytes(mit_anzahl(1)).u32(0).index(-3).nullen(20).fertig();
    EXPECT_EQ(textur::lese(negativ, kNamen).error(), unplausibel("Mipmap mit -3 Byte"));

    // Every cut of a two-mip object fails with a short read, never more.
    const Bytes ganz = kit::textur_objekt(tags, {{Bytes(8, 1), 4, 4}, {Bytes(8, 2), 2, 2}}, 0);
    // Every prefix of the object, down to the empty one, fails as a short read and never as
    // another kind of error.
    for (std::size_t n = 0; n < ganz.size(); ++n) {
        const auto r = textur::lese(std::span(ganz).first(n), kNamen);
        ASSERT_FALSE(r.has_value()) << n;
        EXPECT_TRUE(std::holds_alternative<LeseFehler::Ende>(r.error().art)) << n;
    }
    // Dropping the last byte fails at offset size - 2, needing 2 bytes with 1 left, so the record
    // ends with a 2-byte read.
    EXPECT_EQ(textur::lese(std::span(ganz).first(ganz.size() - 1), kNamen).error(),
              (LeseFehler{LeseFehler::Ende{static_cast<std::uint32_t>(ganz.size() - 2), 2, 1}}));
    // Bytes after the last record are not read.
    Bytes mit_rest = ganz;
    mit_rest.push_back(0x55);
    EXPECT_EQ(textur::lese(mit_rest, kNamen).value().mips.size(), 2u);
}

TEST(TexturSchreibe, MarkenAbBasis) {
    // 39 bytes of tags with "None", one byte of mip count: the first mip
    // record starts at 40.
    Objekt o;
    kit::Tags t(o.namen);
    t.byte("Format", 5).ganz("USize", 8).ganz("VSize", 8).ganz("UClamp", 8).ganz("VClamp", 8);
    t.gleit("Dichte", 0.5f).byte("LODSet", 2).wahr("bMasked", true);
    const Bytes tags = t.fertig();
    ASSERT_EQ(tags.size(), 39u);
    // The byte count's compact index takes one byte up to 63 and two bytes from 64, so k is its
    // length. For n = 63, the mark is 1000 + 40 + 4 + 1 + 63 = 1108, just past the data.
    for (const auto& [n, k] : {std::pair<std::size_t, std::uint32_t>{63, 1}, {64, 2}}) {
        const textur::Textur neu{0, {{Bytes(n, 7), 8, 8, 0}, {Bytes(4, 9), 1, 1, 0}}, 8, 8, Format::RGBA8};
        // Reuses the old object's tags, writes the new texture's mips, and counts marks from base
        // 1000.
        const Bytes d = textur::schreibe(kit::textur_objekt(tags, {}, 0), kNamen, neu, 1000).value();
        const auto gelesen = textur::lese(d, kNamen).value();
        EXPECT_EQ(gelesen.mips[0].marke, 1000u + 40 + 4 + k + n) << n;
        // The writer's layout is the engine's: the kit writes the same bytes.
        EXPECT_EQ(d, kit::textur_objekt(tags, {{Bytes(n, 7), 8, 8}, {Bytes(4, 9), 1, 1}}, 1000)) << n;
    }
}

TEST(TexturSchreibe, SetztGroessenUndLaesstWeg) {
    Objekt o;
    kit::Tags t(o.namen);
    // USize is stored as a byte here. The clamps (7, 9) differ from the sides.
    t.byte("Format", 3).byte("USize", 4).ganz("VSize", 4).ganz("UClamp", 7).ganz("VClamp", 9);
    t.byte("UBits", 2).byte("VBits", 2).objekt("LinkedHiResTexture", 5).struktur("Rand", "Farbe", {1, 2, 3, 4});
    t.ganz("LODSet", 3, 2);  // with an array index: copied as it is
    const Bytes alt = kit::textur_objekt(t.fertig(), {{Bytes(8, 1), 4, 4}}, 0);
    // Format byte 14 has no known format; it is written as it stands.
    const textur::Textur neu{0, {{Bytes(16, 3), 8, 2, 0}}, 8, 2, Format::aus_byte(14)};

    const Bytes d = textur::schreibe_ohne(alt, kNamen, neu, 0, {"LinkedHiResTexture"}).value();
    kit::Tags erwartet(o.namen);
    // Sides and clamps are taken from the new texture and written as integers. UBits/VBits become
    // log2(8) = 3 and log2(2) = 1. The dropped reference disappears, while the struct and the
    // array-indexed tag keep their place.
    erwartet.byte("Format", 14).ganz("USize", 8).ganz("VSize", 2).ganz("UClamp", 8).ganz("VClamp", 2);
    erwartet.byte("UBits", 3).byte("VBits", 1).struktur("Rand", "Farbe", {1, 2, 3, 4}).ganz("LODSet", 3, 2);
    EXPECT_EQ(d, kit::textur_objekt(erwartet.fertig(), {{Bytes(16, 3), 8, 2}}, 0));
    EXPECT_EQ(textur::lese(d, kNamen).value().format.byte(), 14);

    // Nothing dropped: the reference stays.
    const Bytes mit = textur::schreibe(alt, kNamen, neu, 0).value();
    EXPECT_EQ(props::lese(mit, 0, kNamen).value().objekt("LinkedHiResTexture"), 5);
}

TEST(TexturSchreibe, ErsterNameUndFehler) {
    // "USize" twice in the table; the tag names the second, the first is written.
    const std::vector<std::string> namen = {"None", "USize", "Format", "USize"};
    // Name index 3 (the second "USize"), type byte 0x22, 4-byte value 4, then "None" and mip count
    // 0.
    const Bytes alt = kit::Schreiber().index(3).u8(0x22).u32(4).index(0).index(0).fertig();
    const textur::Textur neu{0, {}, 16, 1, Format::DXT1};
    // Written with index 1 (the first "USize"), the same type byte and value 16, followed by
    // "None" and count 0.
    EXPECT_EQ(textur::schreibe(alt, namen, neu, 0).value(), (Bytes{1, 0x22, 16, 0, 0, 0, 0, 0}));
    // Zero mips: the "None" index, then the count 0.
    EXPECT_EQ(textur::schreibe(Bytes{0, 0}, namen, neu, 0).value(), (Bytes{0, 0}));
    // The tag's 4-byte value is cut after one byte at offset 2.
    EXPECT_EQ(textur::schreibe(Bytes{3, 0x22, 1}, namen, neu, 0).error(),
              "Daten enden vorzeitig bei Offset 2 (brauche 4, habe 1)");
}

TEST(Palette, LesenUndGrenzen) {
    Objekt o;
    const Bytes tags = kit::Tags(o.namen).fertig();
    const Bytes drei = kit::palette_objekt(tags, kFarben);
    EXPECT_EQ(textur::lese_palette(drei, kNamen).value(), kFarben);
    // 4096 colours at most; 4097 is refused before any colour is read.
    const Bytes viele = kit::Schreiber().bytes(tags).index(4097).fertig();
    EXPECT_EQ(textur::lese_palette(viele, kNamen).error(), unplausibel("Palette mit 4097 Farben"));
    const Bytes kurz(drei.begin(), drei.end() - 1);
    // "None" takes 1 byte and the count 1 byte, and each colour 4 bytes, so the third colour
    // starts at offset 10 and has only 3 bytes left.
    EXPECT_EQ(textur::lese_palette(kurz, kNamen).error(), (LeseFehler{LeseFehler::Ende{10, 4, 3}}));
}

TEST(Palette, VonTexturOderNichts) {
    auto p = kit::PaketBauer::layout_b();
    const Bytes tags = kit::Tags(p.namen()).fertig();
    const auto gut = p.objekt("Palette", "Gut", kit::palette_objekt(tags, kFarben));
    const auto kaputt = p.objekt("Palette", "Kaputt", Bytes{0, 5});
    const auto draussen = p.exportieren({.name = "Draussen", .stelle = std::pair<std::int64_t, std::int64_t>(8, 1 << 20)});
    const Bytes bytes = p.bauen();
    const auto paket = upkg::Paket::lese(bytes).value();
    struct Fall {
        std::int64_t ref;
        std::optional<textur::Palette> erwartet;
    };
    // Only the readable palette gives colours. Reference 0, an import (-1), an unreadable palette,
    // an object outside the file, and a reference past the last export all give no value.
    const Fall faelle[] = {{gut, kFarben}, {0, {}}, {-1, {}}, {kaputt, {}}, {draussen, {}}, {draussen + 1, {}}};
    for (const auto& fall : faelle) {
        const textur::Textur t{fall.ref, {}, 0, 0, Format::P8};
        EXPECT_EQ(textur::palette_von(paket, bytes, t), fall.erwartet) << fall.ref;
    }
}

}  // namespace

}  // namespace textur_test
