#include "formate/pngweg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

// The decoder this reader used before, as the yardstick of what it accepts.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "kit/bilder.hpp"
#include "kit/bytes.hpp"
#include "kit/png.hpp"

using bild::Pixel;

#ifdef __SANITIZE_ADDRESS__
// Every single allocation above 1 GiB fails. malloc then returns null, so
// that the earlier decoder these tests compare with refuses such a picture
// with "outofmem" instead of ending the run; operator new, through which the
// reader's storage grows, ends the run with the sanitizer's report, so a
// reader that takes a picture's memory before its data fill it fails on the
// pictures above 1 GiB in GrosseBilderKostenWasIhreDatenFuellen.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=1024"; }
#endif

namespace pngweg_test {

namespace {

kit::Bytes mit_signatur(std::initializer_list<kit::Bytes> chunks) {
    kit::Bytes aus(std::begin(kit::png_signatur), std::end(kit::png_signatur));
    for (const auto& c : chunks) aus.insert(aus.end(), c.begin(), c.end());
    return aus;
}

kit::Bytes ohne_letzte(kit::Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

struct FormFall {
    const char* name;
    kit::Png png;
    std::vector<Pixel> pixel;
};

TEST(PngLesen, JedeFormWirdRgba) {
    const FormFall faelle[] = {
        {"RGBA 8 unveraendert", {.breite = 2, .hoehe = 1, .farbtyp = 6, .tiefe = 8, .proben = {1, 2, 3, 4, 250, 251, 252, 0}},
         {{1, 2, 3, 4}, {250, 251, 252, 0}}},
        {"RGB 8 mit Schluesselfarbe", {.breite = 2, .hoehe = 1, .farbtyp = 2, .tiefe = 8, .proben = {1, 2, 3, 1, 2, 4}, .trns = {0, 1, 0, 2, 0, 3}},
         {{1, 2, 3, 0}, {1, 2, 4, 255}}},
        {"Grau 1 Bit", {.breite = 3, .hoehe = 1, .farbtyp = 0, .tiefe = 1, .proben = {1, 0, 1}},
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"Grau 2 Bit", {.breite = 4, .hoehe = 1, .farbtyp = 0, .tiefe = 2, .proben = {0, 1, 2, 3}},
         {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        {"Grau 4 Bit mit tRNS", {.breite = 2, .hoehe = 1, .farbtyp = 0, .tiefe = 4, .proben = {5, 6}, .trns = {0, 5}},
         {{85, 85, 85, 0}, {102, 102, 102, 255}}},
        {"Grau 8", {.breite = 1, .hoehe = 2, .farbtyp = 0, .tiefe = 8, .proben = {7, 200}},
         {{7, 7, 7, 255}, {200, 200, 200, 255}}},
        {"Grau mit Alpha 8", {.breite = 2, .hoehe = 1, .farbtyp = 4, .tiefe = 8, .proben = {200, 17, 3, 255}},
         {{200, 200, 200, 17}, {3, 3, 3, 255}}},
        {"Palette 8 mit tRNS", {.breite = 3, .hoehe = 1, .farbtyp = 3, .tiefe = 8, .proben = {0, 1, 2},
                                .palette = {255, 0, 0, 0, 255, 0, 0, 0, 255}, .trns = {128, 0}},
         {{255, 0, 0, 128}, {0, 255, 0, 0}, {0, 0, 255, 255}}},
        {"Palette 2 Bit ueber die Bytegrenze", {.breite = 5, .hoehe = 1, .farbtyp = 3, .tiefe = 2, .proben = {3, 2, 1, 0, 3},
                                               .palette = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}},
         {{40, 41, 42, 255}, {30, 31, 32, 255}, {20, 21, 22, 255}, {10, 11, 12, 255}, {40, 41, 42, 255}}},
        {"RGB 16 nimmt das hohe Byte", {.breite = 1, .hoehe = 1, .farbtyp = 2, .tiefe = 16, .proben = {0x1234, 0xABCD, 0x00FF}},
         {{0x12, 0xAB, 0x00, 255}}},
        {"RGBA 16 nimmt das hohe Byte", {.breite = 2, .hoehe = 1, .farbtyp = 6, .tiefe = 16, .proben = {0xFF01, 0x0100, 0x8080, 0x7FFF, 1, 2, 3, 0xFFFF}},
         {{0xFF, 0x01, 0x80, 0x7F}, {0, 0, 0, 0xFF}}},
    };
    for (const auto& f : faelle) {
        const auto bild = bild::pngweg::lese_bytes(kit::png(f.png));
        ASSERT_TRUE(bild.has_value()) << f.name << ": " << bild.error();
        EXPECT_EQ(*bild, kit::bild_aus(f.png.breite, f.png.hoehe, f.pixel)) << f.name;
    }
}

TEST(PngLesen, ZeilensprungGibtDasselbeBild) {
    // 11 x 10 reaches every Adam7 pass, with partial blocks at the edges.
    struct Form {
        std::uint8_t farbtyp, tiefe;
    };
    const Form formen[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {2, 8}, {2, 16}, {3, 1}, {3, 4}, {3, 8}, {4, 8}, {6, 8}, {6, 16}};
    for (const Form form : formen) {
        kit::Png png{.breite = 11, .hoehe = 10, .farbtyp = form.farbtyp, .tiefe = form.tiefe};
        const auto kanaele = static_cast<std::uint32_t>(kit::png_kanaele(form.farbtyp));
        const std::uint32_t grenze = form.farbtyp == 3 ? std::min(1u << form.tiefe, 7u) : (1u << form.tiefe);
        for (std::uint32_t i = 0; i < 110u * kanaele; ++i) png.proben.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) % grenze));
        if (form.farbtyp == 3) {
            const kit::Bytes farben{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 200, 100, 50, 1, 2, 3};
            png.palette.assign(farben.begin(), farben.begin() + 3 * grenze);
            png.trns = {0, 77};
        }

        const auto flach = bild::pngweg::lese_bytes(kit::png(png));
        png.interlaced = true;
        const auto verschraenkt = bild::pngweg::lese_bytes(kit::png(png));
        const std::string name = std::to_string(form.farbtyp) + "/" + std::to_string(form.tiefe);
        ASSERT_TRUE(flach.has_value()) << name << ": " << flach.error();
        ASSERT_TRUE(verschraenkt.has_value()) << name << ": " << verschraenkt.error();
        EXPECT_EQ(flach->breite, 11u);
        EXPECT_EQ(flach->hoehe, 10u);
        EXPECT_EQ(*verschraenkt, *flach) << name;
    }
}

// Refused from the header: broken image data, which would be named if the
// picture were decoded first, give the same text.
TEST(PngLesen, SechzehnBitGrauWirdAbgelehnt) {
    for (std::uint8_t farbtyp : {0, 4}) {
        const kit::Png png{.breite = 2, .hoehe = 1, .farbtyp = farbtyp, .tiefe = 16,
                           .proben = std::vector<std::uint16_t>(farbtyp == 0 ? 2 : 4, 0x1234)};
        const kit::Bytes datei = kit::png(png);
        const kit::Bytes ihdr(datei.begin() + 8, datei.begin() + 33);
        const kit::Bytes kaputt = mit_signatur({ihdr, kit::png_chunk("IDAT", kit::Bytes{0x78, 0x01, 0x07, 0, 0}),
                                                kit::png_chunk("IEND", {})});
        for (const auto& d : {datei, kaputt}) {
            EXPECT_EQ(bild::pngweg::lese_bytes(d).error(), "PNG-Form GrauAlpha/Sechzehn kann ich nicht lesen");
        }
    }
}

// Every reason a broken file can give has a text of ours, with the word of
// the decoder or of zlib in parentheses behind. The fixtures are 1 x 1
// pictures with one fault each: a header field, the order of the chunks, the
// zlib stream (deflate bits hand-made, drawn from the first bit on) or the
// decoded rows.
TEST(PngLesen, KaputteDatenHabenEigeneTexte) {
    const kit::Png gut{.breite = 4, .hoehe = 4, .farbtyp = 6, .tiefe = 8, .proben = std::vector<std::uint16_t>(64, 9)};
    const kit::Bytes datei = kit::png(gut);
    kit::Bytes abgeschnitten(datei.begin(), datei.begin() + 60);

    // IHDR of a 1 x 1 picture.
    const auto kopf = [](std::uint8_t tiefe, std::uint8_t farbtyp, std::uint8_t zeilensprung = 0) {
        return kit::png_chunk("IHDR", kit::Bytes{0, 0, 0, 1, 0, 0, 0, 1, tiefe, farbtyp, 0, 0, zeilensprung});
    };
    const kit::Bytes grau = kopf(8, 0);
    const kit::Bytes pixel = kit::png_chunk("IDAT", kit::zlib_gespeichert(kit::Bytes{0, 7}));
    const kit::Bytes ende = kit::png_chunk("IEND", {});
    const auto mit_zlib = [&](const kit::Bytes& zlib) {
        return mit_signatur({grau, kit::png_chunk("IDAT", zlib), ende});
    };
    const auto mit_zeilen = [&](const kit::Bytes& ihdr, const kit::Bytes& zeilen) {
        return mit_signatur({ihdr, kit::png_chunk("IDAT", kit::zlib_gespeichert(zeilen)), ende});
    };
    const kit::Bytes palette = kit::png_chunk("PLTE", kit::Bytes{1, 2, 3});

    // A 4 x 3 RGB picture (rows of filter 0: a light triangle, x >= y, on a
    // dark field) deflated by zlib at level 9, with bytes 15 and 18 of the
    // stream (one in the deflate data, one in the Adler-32) flipped. The CRC
    // is right: only the stream is broken.
    kit::Bytes strom{0x78, 0xDA, 0x63, 0x38, 0x71, 0x27, 0x0A, 0x8E, 0x18, 0x44, 0xE4,
                     0x34, 0x50, 0x38, 0x70, 0x3E, 0x00, 0x8F, 0x78, 0x12, 0xFD};
    const auto rgb_4x3 = [&](const kit::Bytes& zlib) {
        return mit_signatur({kit::png_chunk("IHDR", kit::Bytes{0, 0, 0, 4, 0, 0, 0, 3, 8, 2, 0, 0, 0}),
                             kit::png_chunk("IDAT", zlib), ende});
    };
    const kit::Bytes heil = rgb_4x3(strom);
    strom[15] ^= 0xFF;
    strom[18] ^= 0xFF;
    const kit::Bytes ohne_ende = rgb_4x3(strom);

    kit::Bytes falscher_block = datei;
    falscher_block[41 + 2] = 0x07;  // first deflate block header: type 3 does not exist
    kit::png_pruefsummen_neu(falscher_block);

    kit::Bytes null_breit = datei;
    null_breit[16 + 3] = 0;  // width 0
    kit::png_pruefsummen_neu(null_breit);

    // 20000 x 20000 RGBA claims more than 1 GiB of samples, 16384 x 65536 at
    // 1 bit few samples but 4 GiB of picture; both are refused from the
    // header, before anything is allocated.
    const kit::Bytes riesig = mit_signatur({kit::png_chunk("IHDR", kit::Bytes{0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 6, 0, 0, 0}),
                                            kit::png_chunk("IEND", {})});
    const kit::Bytes vier_gib = mit_signatur({kit::png_chunk("IHDR", kit::Bytes{0, 0, 0x40, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}),
                                              kit::png_chunk("IEND", {})});

    // An IDAT claiming 2 GiB with ten bytes behind it: refused before the
    // decoder reserves room for what it claims. Behind IEND it is never read.
    const kit::Bytes ueberlang{0x7F, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    kit::Bytes datenblock_zu_lang(datei.begin(), datei.begin() + 33);
    datenblock_zu_lang.insert(datenblock_zu_lang.end(), ueberlang.begin(), ueberlang.end());
    kit::Bytes nach_dem_ende = datei;
    nach_dem_ende.insert(nach_dem_ende.end(), ueberlang.begin(), ueberlang.end());

    struct Fall {
        const char* name;
        kit::Bytes daten;
        const char* text;
    };
    const Fall faelle[] = {
        {"leer", {}, "keine PNG-Daten: Signatur fehlt (unknown image type)"},
        {"kein PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "keine PNG-Daten: Signatur fehlt (unknown image type)"},
        {"abgeschnitten", abgeschnitten, "PNG-Chunk IDAT bei Byte 33 ist abgeschnitten"},
        {"Datenblock laenger als die Datei", datenblock_zu_lang, "PNG-Chunk IDAT bei Byte 33 ist abgeschnitten"},
        // Header and chunk order.
        {"Breite 0", null_breit, "PNG-Bild ohne Pixel (0-pixel image)"},
        {"unplausible Groesse", riesig, "PNG-Bild zu gross (too large)"},
        {"Bild ueber 2 GiB", vier_gib, "PNG-Bild zu gross (too large)"},
        {"Farbtyp 1", mit_signatur({kopf(8, 1), pixel, ende}), "PNG-Kopf: Farbtyp ungueltig (bad ctype)"},
        {"Bittiefe 3", mit_signatur({kopf(3, 0), pixel, ende}), "PNG-Kopf: Bittiefe ungueltig (1/2/4/8/16-bit only)"},
        // Pairs PNG does not have; the earlier decoder read the first three
        // as raw samples.
        {"RGB mit 2 Bit", mit_signatur({kopf(2, 2), pixel, ende}), "PNG-Kopf: Bittiefe 2 passt nicht zum Farbtyp 2"},
        {"Grau mit Alpha mit 4 Bit", mit_signatur({kopf(4, 4), pixel, ende}),
         "PNG-Kopf: Bittiefe 4 passt nicht zum Farbtyp 4"},
        {"RGBA mit 1 Bit", mit_signatur({kopf(1, 6), pixel, ende}), "PNG-Kopf: Bittiefe 1 passt nicht zum Farbtyp 6"},
        {"RGB mit 4 Bit", mit_signatur({kopf(4, 2), pixel, ende}), "PNG-Kopf: Bittiefe 4 passt nicht zum Farbtyp 2"},
        {"Palette mit 16 Bit", mit_signatur({kopf(16, 3), palette, pixel, ende}),
         "PNG-Kopf: Bittiefe 16 passt nicht zum Farbtyp 3"},
        {"Zeilensprungart 2", mit_signatur({kopf(8, 0, 2), pixel, ende}),
         "PNG-Kopf: Zeilensprungart unbekannt (bad interlace method)"},
        {"IDAT vor IHDR", mit_signatur({pixel, grau, ende}), "PNG: erster Chunk ist nicht IHDR (first not IHDR)"},
        {"zwei IHDR", mit_signatur({grau, grau, pixel, ende}), "PNG: mehr als ein IHDR-Chunk (multiple IHDR)"},
        {"Palettenbild ohne PLTE", mit_signatur({kopf(8, 3), pixel, ende}), "PNG: Palettenbild ohne Palette (no PLTE)"},
        {"tRNS vor PLTE", mit_signatur({kopf(8, 3), kit::png_chunk("tRNS", kit::Bytes{0}), palette, pixel, ende}),
         "PNG: Transparenz vor der Palette (tRNS before PLTE)"},
        {"tRNS bei RGBA",
         kit::png({.breite = 1, .hoehe = 1, .farbtyp = 6, .proben = {1, 2, 3, 4}, .trns = kit::Bytes(6, 0)}),
         "PNG: Transparenz bei einem Bild mit Alphakanal (tRNS with alpha)"},
        {"tRNS zu lang", kit::png({.breite = 1, .hoehe = 1, .farbtyp = 0, .proben = {7}, .trns = {0, 1, 0, 2}}),
         "PNG: Transparenz mit falscher Laenge (bad tRNS len)"},
        // The zlib stream; the decoder wants a byte behind the two of the
        // header before it looks at them.
        {"zlib-Pruefbits falsch", mit_zlib({0x78, 0x00, 0}), "PNG-Bilddaten: zlib-Kopf ungueltig (bad zlib header)"},
        {"zlib mit Woerterbuch", mit_zlib({0x78, 0x20, 0}), "PNG-Bilddaten: zlib mit Woerterbuch (no preset dict)"},
        {"Kompressionsart 9", mit_zlib({0x79, 0x18, 0}), "PNG-Bilddaten: keine Deflate-Kompression (bad compression)"},
        // Stored block: LEN 5 with NLEN 0, then LEN 256 with two bytes.
        {"NLEN passt nicht", mit_zlib({0x78, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00}),
         "PNG-Bilddaten: ungepackter Block kaputt (invalid stored block lengths)"},
        {"ungepackt zu lang", mit_zlib({0x78, 0x01, 0x01, 0x00, 0x01, 0xFF, 0xFE, 0, 7}),
         "PNG-Bilddaten enden vor dem letzten Deflate-Block"},
        // Fixed codes: length 3 at distance 1 before any byte.
        {"Verweis ins Leere", mit_zlib({0x78, 0x01, 0x03, 0x02}),
         "PNG-Bilddaten: Verweis vor den Anfang der Daten (invalid distance too far back)"},
        // Fixed codes, final block: two literals, then the data end inside
        // the end-of-block code.
        {"Daten enden im Block", mit_zlib({0x78, 0x01, 0x63, 0x60, 0x00}),
         "PNG-Bilddaten enden vor dem letzten Deflate-Block"},
        // The same block with its end: the rows and the stream are whole,
        // the Adler-32 behind them is missing or cut.
        {"ohne Adler-32", mit_zlib({0x78, 0x01, 0x63, 0x60, 0x00, 0x00}), "PNG-Bilddaten: Pruefsumme (Adler-32) fehlt"},
        {"halbe Adler-32", mit_zlib(ohne_letzte(kit::zlib_gespeichert(kit::Bytes{0, 7}), 2)),
         "PNG-Bilddaten: Pruefsumme (Adler-32) fehlt"},
        // Dynamic codes: the code-length alphabet gets lengths 1, 1, 1 (three
        // codes of one bit), then 1, 2, 2, 2 (one code too many).
        {"Huffman ueberbelegt", mit_zlib({0x78, 0x01, 0x05, 0x00, 0x92, 0x00}),
         "PNG-Bilddaten: Huffman-Codelaengen ungueltig (invalid code lengths set)"},
        {"Codelaengen", mit_zlib({0x78, 0x01, 0x05, 0x00, 0x22, 0x09}),
         "PNG-Bilddaten: Huffman-Codelaengen ungueltig (invalid code lengths set)"},
        // Type 3 is reserved: the old decoder gave no reason at all.
        {"reservierter Blocktyp", falscher_block,
         "PNG-Bilddaten: Deflate-Block mit dem reservierten Typ 3 (invalid block type)"},
        // Two bytes flipped: the stream runs on past its data, where the old
        // decoder read zeros and gave 44 wrong bytes for the 39 the rows need.
        {"Strom ohne Ende", ohne_ende, "PNG-Bilddaten enden vor dem letzten Deflate-Block"},
        // The decoded rows.
        {"zu wenig Pixel", mit_zeilen(grau, {0}), "PNG-Bilddaten: zu wenige fuer das Bild (not enough pixels)"},
        // 8192 x 8192 RGBA from 3 bytes, which inflate to at most 3096:
        // refused from the sizes alone, so the reserved block type behind
        // the zlib header is never reached.
        {"Daten zu kurz fuer die Groesse",
         mit_signatur({kit::png_chunk("IHDR", kit::Bytes{0, 0, 0x20, 0, 0, 0, 0x20, 0, 8, 6, 0, 0, 0}),
                       kit::png_chunk("IDAT", kit::Bytes{0x78, 0x01, 0x07}), ende}),
         "PNG-Bilddaten: zu wenige fuer das Bild (not enough pixels)"},
        {"Filter 5", mit_zeilen(grau, {5, 7}), "PNG-Bilddaten: Zeilenfilter unbekannt (invalid filter)"},
    };
    for (const auto& f : faelle) {
        const auto bild = bild::pngweg::lese_bytes(f.daten);
        ASSERT_FALSE(bild.has_value()) << f.name;
        EXPECT_EQ(bild.error(), f.text) << f.name;
    }
    // The decoder keeps no state between calls.
    EXPECT_TRUE(bild::pngweg::lese_bytes(datei).has_value());
    EXPECT_TRUE(bild::pngweg::lese_bytes(nach_dem_ende).has_value());
    EXPECT_EQ(bild::pngweg::lese_bytes(mit_signatur({grau, pixel, ende})), kit::bild_aus(1, 1, {{7, 7, 7, 255}}));
    std::vector<Pixel> dreieck;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) dreieck.push_back(x >= y ? Pixel{200, 220, 90, 255} : Pixel{20, 30, 40, 255});
    }
    EXPECT_EQ(bild::pngweg::lese_bytes(heil), kit::bild_aus(4, 3, dreieck));
}

// Pictures above the test run's allocation cap whose data break early: the
// data pass the size check (1032 inflated bytes a byte), but the stream
// stops at a block of the reserved type 3, right behind the zlib header or
// behind 256 KiB of zero rows, which fill 127 rows of the plain picture and
// part of the interlaced one's first five passes. A reader that takes the
// picture's memory before its data fill it fails here.
TEST(PngLesen, GrosseBilderKostenWasIhreDatenFuellen) {
    // 1-bit grey, 16384 x 20000: 1.3 GB of picture, 2049 bytes a row
    // inflated, which 40000 bytes of data may fill.
    const auto datei = [](bool zeilensprung, std::size_t nullen) {
        return kit::png_bricht_ab({.breite = 16384, .hoehe = 20000, .farbtyp = 0, .tiefe = 1, .interlaced = zeilensprung},
                                  nullen, 40000);
    };
    struct Fall {
        const char* name;
        kit::Bytes daten;
    };
    const Fall faelle[] = {
        {"gleich am Anfang", datei(false, 0)},
        {"nach 127 Zeilen", datei(false, 256 * 1024)},
        {"Zeilensprung, gleich am Anfang", datei(true, 0)},
        {"Zeilensprung, in den ersten Durchgaengen", datei(true, 256 * 1024)},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(bild::pngweg::lese_bytes(f.daten).error(),
                  "PNG-Bilddaten: Deflate-Block mit dem reservierten Typ 3 (invalid block type)")
            << f.name;
    }
}

// Flipped bytes anywhere in the chunks fail: stb itself checks neither the
// chunks' CRCs nor the image data's Adler-32, and decoded them to a wrong
// picture.
TEST(PngLesen, PruefsummenWerdenGeprueft) {
    // 2 x 1 RGB: IHDR at 8, IDAT at 33 (stored block, pixel bytes from 33 +
    // 8 + 2 + 5 + 1 on), IEND behind it.
    const kit::Png png{.breite = 2, .hoehe = 1, .farbtyp = 2, .tiefe = 8, .proben = {1, 2, 3, 4, 5, 6}};
    const kit::Bytes datei = kit::png(png);
    constexpr std::size_t pixel = 33 + 8 + 2 + 5 + 1;
    ASSERT_EQ(datei[pixel], 1);

    kit::Bytes im_kopf = datei;
    im_kopf[8 + 8 + 3] ^= 0x01;  // width 2 becomes 3
    kit::Bytes in_den_daten = datei;
    in_den_daten[pixel] ^= 0x40;
    kit::Bytes in_der_crc = datei;
    in_der_crc[datei.size() - 1] ^= 0x01;  // IEND's CRC
    kit::Bytes adler = in_den_daten;
    kit::png_pruefsummen_neu(adler);  // only the zlib stream's checksum is wrong now

    struct Fall {
        const char* name;
        kit::Bytes daten;
        const char* text;
    };
    const Fall faelle[] = {
        {"IHDR", im_kopf, "PNG-Chunk IHDR bei Byte 8: Pruefsumme falsch"},
        {"IDAT", in_den_daten, "PNG-Chunk IDAT bei Byte 33: Pruefsumme falsch"},
        {"CRC selbst", in_der_crc, "PNG-Chunk IEND bei Byte 63: Pruefsumme falsch"},
        {"Adler-32", adler, "PNG-Bilddaten: Pruefsumme (Adler-32) falsch"},
    };
    for (const auto& f : faelle) {
        const auto bild = bild::pngweg::lese_bytes(f.daten);
        ASSERT_FALSE(bild.has_value()) << f.name;
        EXPECT_EQ(bild.error(), f.text) << f.name;
    }
    EXPECT_EQ(bild::pngweg::lese_bytes(datei), kit::bild_aus(2, 1, {{1, 2, 3, 255}, {4, 5, 6, 255}}));
}

// stb names an unknown critical chunk, and the chunk header it reads past the
// end of the data, in one buffer shared by every thread: empty (type bytes
// 0), or not UTF-8. Such files get a text of their own.
TEST(PngLesen, ChunkFehlerHabenEigeneTexte) {
    const kit::Png png{.breite = 1, .hoehe = 1, .farbtyp = 0, .tiefe = 8, .proben = {7}};
    const kit::Bytes datei = kit::png(png);
    const kit::Bytes ihdr(datei.begin() + 8, datei.begin() + 33);
    const kit::Bytes rest(datei.begin() + 33, datei.end());  // IDAT, IEND
    const auto mit = [&](const kit::Bytes& chunk) {
        kit::Bytes aus = mit_signatur({ihdr, chunk});
        aus.insert(aus.end(), rest.begin(), rest.end());
        return aus;
    };
    kit::Bytes unlesbar = mit(kit::png_chunk("AAAx", {}));
    unlesbar[33 + 5] = 0xFF;
    unlesbar[33 + 6] = 0x00;
    kit::png_pruefsummen_neu(unlesbar);
    kit::Bytes ohne_iend_crc = datei;
    ohne_iend_crc.resize(datei.size() - 2);

    struct Fall {
        const char* name;
        kit::Bytes daten;
        const char* text;
    };
    const Fall faelle[] = {
        {"unbekannt kritisch", mit(kit::png_chunk("ABCD", kit::Bytes{1, 2})), "PNG-Chunk ABCD kenne ich nicht"},
        {"Typ nicht druckbar", unlesbar, "PNG-Chunk 0x41FF0078 kenne ich nicht"},
        {"endet hinter IHDR", mit_signatur({ihdr}), "PNG endet bei Byte 33 ohne IEND-Chunk"},
        {"endet im Chunkkopf", mit_signatur({ihdr, kit::Bytes{0, 0, 0}}), "PNG endet bei Byte 36 ohne IEND-Chunk"},
        {"IEND ohne ganze CRC", ohne_iend_crc, "PNG-Chunk IEND bei Byte 58 ist abgeschnitten"},
    };
    for (const auto& f : faelle) {
        const auto bild = bild::pngweg::lese_bytes(f.daten);
        ASSERT_FALSE(bild.has_value()) << f.name;
        EXPECT_EQ(bild.error(), f.text) << f.name;
    }
    // An unknown ancillary chunk (lower-case first letter) is passed over.
    EXPECT_EQ(bild::pngweg::lese_bytes(mit(kit::png_chunk("abCD", kit::Bytes{1, 2}))), kit::bild_aus(1, 1, {{7, 7, 7, 255}}));
}

// An index at or past the palette's end is an error of the file; stb looked
// it up in its uninitialised palette, so the colour depended on what was
// decoded before.
TEST(PngLesen, IndexHinterDerPaletteWirdAbgelehnt) {
    struct Fall {
        const char* name;
        kit::Png png;
        const char* text;
    };
    const Fall faelle[] = {
        {"8 Bit", {.breite = 3, .hoehe = 1, .farbtyp = 3, .tiefe = 8, .proben = {0, 2, 1}, .palette = {1, 2, 3, 4, 5, 6}},
         "PNG: Palettenindex 2 ausserhalb der Palette mit 2 Farben"},
        {"255 bei voller Laenge minus eins", {.breite = 1, .hoehe = 1, .farbtyp = 3, .tiefe = 8, .proben = {255},
                                             .palette = kit::Bytes(765, 9)},
         "PNG: Palettenindex 255 ausserhalb der Palette mit 255 Farben"},
        // A whole byte of indices, the largest in its middle.
        {"2 Bit im vollen Byte", {.breite = 4, .hoehe = 1, .farbtyp = 3, .tiefe = 2, .proben = {0, 3, 1, 0},
                                  .palette = {1, 2, 3, 4, 5, 6}},
         "PNG: Palettenindex 3 ausserhalb der Palette mit 2 Farben"},
        {"1 Bit mit einer Farbe", {.breite = 9, .hoehe = 1, .farbtyp = 3, .tiefe = 1, .proben = {0, 0, 0, 0, 0, 0, 0, 0, 1},
                                   .palette = {1, 2, 3}, .trns = {7}},
         "PNG: Palettenindex 1 ausserhalb der Palette mit 1 Farben"},
        {"Zeilensprung", {.breite = 3, .hoehe = 3, .farbtyp = 3, .tiefe = 4, .interlaced = true,
                          .proben = {0, 0, 0, 0, 0, 0, 0, 0, 3}, .palette = {1, 2, 3, 4, 5, 6, 7, 8, 9}},
         "PNG: Palettenindex 3 ausserhalb der Palette mit 3 Farben"},
    };
    for (const auto& f : faelle) {
        const auto bild = bild::pngweg::lese_bytes(kit::png(f.png));
        ASSERT_FALSE(bild.has_value()) << f.name;
        EXPECT_EQ(bild.error(), f.text) << f.name;
    }
    // The last entry itself is in range.
    const kit::Png voll{.breite = 2, .hoehe = 1, .farbtyp = 3, .tiefe = 8, .proben = {255, 0}, .palette = kit::Bytes(768, 9)};
    EXPECT_EQ(bild::pngweg::lese_bytes(kit::png(voll)), kit::bild_aus(2, 1, {{9, 9, 9, 255}, {9, 9, 9, 255}}));
    // The bits behind a row's last pixel are no index: three pixels of
    // index 0 at 1 bit, the byte's other five bits set.
    const kit::Bytes fuellbits = mit_signatur({kit::png_chunk("IHDR", kit::Bytes{0, 0, 0, 3, 0, 0, 0, 1, 1, 3, 0, 0, 0}),
                                               kit::png_chunk("PLTE", kit::Bytes{1, 2, 3}),
                                               kit::png_chunk("IDAT", kit::zlib_gespeichert(kit::Bytes{0, 0x1F})),
                                               kit::png_chunk("IEND", {})});
    EXPECT_EQ(bild::pngweg::lese_bytes(fuellbits), kit::bild_aus(3, 1, {{1, 2, 3, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}}));
}

// Empty IDAT chunks are legal and add nothing; one in front of all data once
// made the decoder copy zero bytes to a null pointer.
TEST(PngLesen, LeereDatenbloeckeZaehlenNicht) {
    const kit::Png png{.breite = 2, .hoehe = 1, .farbtyp = 2, .tiefe = 8, .proben = {1, 2, 3, 4, 5, 6}};
    const kit::Bytes datei = kit::png(png);
    const auto leer = kit::png_chunk("IDAT", {});
    kit::Bytes mit_leeren = datei;
    mit_leeren.insert(mit_leeren.end() - 12, leer.begin(), leer.end());  // in front of IEND
    mit_leeren.insert(mit_leeren.begin() + 33, leer.begin(), leer.end());  // behind IHDR
    EXPECT_EQ(bild::pngweg::lese_bytes(mit_leeren), kit::bild_aus(2, 1, {{1, 2, 3, 255}, {4, 5, 6, 255}}));

    const kit::Bytes ihdr(datei.begin() + 8, datei.begin() + 33);
    EXPECT_EQ(bild::pngweg::lese_bytes(mit_signatur({ihdr, leer, kit::png_chunk("IEND", {})})).error(),
              "PNG ohne Bilddaten (no IDAT)");
    // The file ends inside the empty chunk's CRC.
    const auto abgeschnitten = mit_signatur({ihdr, kit::Bytes(leer.begin(), leer.end() - 1)});
    EXPECT_FALSE(bild::pngweg::lese_bytes(abgeschnitten).has_value());
}

// The file as the earlier reader handed it to its decoder: its chunks up to
// IEND, each complete, no unknown critical chunk after the first, and no
// empty IDAT chunk (stb copies one from a null pointer); nothing where the
// chunks alone were refused.
std::optional<kit::Bytes> fuer_den_decoder(const kit::Bytes& d) {
    kit::Bytes aus(d.begin(), d.begin() + std::min<std::size_t>(8, d.size()));
    for (std::size_t p = 8;;) {
        if (d.size() < p + 12) return std::nullopt;
        const std::size_t laenge = std::size_t{d[p]} << 24 | std::size_t{d[p + 1]} << 16 | std::size_t{d[p + 2]} << 8 | d[p + 3];
        if (laenge > d.size() - p - 12) return std::nullopt;
        const std::string typ(d.begin() + p + 4, d.begin() + p + 8);
        const bool bekannt = typ == "IHDR" || typ == "PLTE" || typ == "IDAT" || typ == "IEND" || typ == "CgBI";
        if ((typ[0] & 0x20) == 0 && !bekannt && p > 8) return std::nullopt;
        if (laenge != 0 || typ != "IDAT") aus.insert(aus.end(), d.begin() + p, d.begin() + p + 12 + laenge);
        if (typ == "IEND") return aus;
        p += 12 + laenge;
    }
}

// The pixels the earlier decoder gave, RGBA at 8 bits; nothing where it
// refused the file.
std::optional<kit::Bytes> frueher(const kit::Bytes& datei) {
    const auto gereicht = fuer_den_decoder(datei);
    if (!gereicht) return std::nullopt;
    const kit::Bytes& d = *gereicht;
    const bool sechzehn = d.size() > 24 && std::equal(d.begin() + 12, d.begin() + 16, "IHDR") && d[24] == 16;
    int w = 0, h = 0, n = 0;
    void* roh = sechzehn ? static_cast<void*>(stbi_load_16_from_memory(d.data(), static_cast<int>(d.size()), &w, &h, &n, 4))
                         : static_cast<void*>(stbi_load_from_memory(d.data(), static_cast<int>(d.size()), &w, &h, &n, 4));
    if (!roh) return std::nullopt;
    kit::Bytes aus(4 * std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < aus.size(); ++i) {
        aus[i] = sechzehn ? static_cast<std::uint8_t>(static_cast<const std::uint16_t*>(roh)[i] >> 8)
                          : static_cast<const std::uint8_t*>(roh)[i];
    }
    stbi_image_free(roh);
    return aus;
}

// Rows of every filter type over bytes that are no picture, deflated by zlib.
kit::Bytes gefiltert(std::uint32_t breite, std::uint32_t hoehe, std::uint8_t farbtyp, std::uint8_t tiefe, bool zeilensprung) {
    const auto zeile = [&](std::uint32_t pixel) { return (std::size_t{pixel} * kit::png_kanaele(farbtyp) * tiefe + 7) / 8; };
    // Every pass's rows, each behind its filter byte.
    std::vector<std::size_t> zeilen;
    if (zeilensprung) {
        constexpr std::uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& [x0, y0, dx, dy] : kAdam7) {
            if (x0 >= breite || y0 >= hoehe) continue;
            zeilen.insert(zeilen.end(), (hoehe - y0 + dy - 1) / dy, zeile((breite - x0 + dx - 1) / dx));
        }
    } else {
        zeilen.assign(hoehe, zeile(breite));
    }
    kit::Bytes roh;
    for (std::size_t y = 0; y < zeilen.size(); ++y) {
        roh.push_back(static_cast<std::uint8_t>(y % 5));
        for (std::size_t x = 0; x < zeilen[y]; ++x) roh.push_back(static_cast<std::uint8_t>((x * 37 + y * 101) >> 2));
    }
    uLongf laenge = compressBound(static_cast<uLong>(roh.size()));
    kit::Bytes gepackt(laenge);
    compress2(gepackt.data(), &laenge, roh.data(), static_cast<uLong>(roh.size()), 9);
    gepackt.resize(laenge);
    kit::Bytes kopf{0, 0, 0, static_cast<std::uint8_t>(breite), 0, 0, 0, static_cast<std::uint8_t>(hoehe), tiefe, farbtyp,
                    0, 0, static_cast<std::uint8_t>(zeilensprung)};
    kit::Bytes palette(3 * 256);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
    return mit_signatur({kit::png_chunk("IHDR", kopf), farbtyp == 3 ? kit::png_chunk("PLTE", palette) : kit::Bytes{},
                         kit::png_chunk("IDAT", gepackt), kit::png_chunk("IEND", {})});
}

// Every file the earlier decoder read, this reader reads to the same pixels,
// unless it is one of the refusals the reader adds (checksums, palette
// indices, a stream without end, 16-bit grey, pairs of bit depth and colour
// type that PNG does not have); and it reads nothing the earlier decoder
// refused. The files are broken byte by byte with their CRCs renewed, so
// that every fault reaches the decoding.
TEST(PngLesen, LiestWieDerFruehereDecoder) {
    std::vector<kit::Bytes> dateien = {
        kit::png({.breite = 3, .hoehe = 2, .farbtyp = 3, .tiefe = 2, .interlaced = true, .proben = {0, 1, 2, 3, 2, 1},
                  .palette = kit::Bytes(12, 9), .trns = {0, 200}}),
        kit::png({.breite = 2, .hoehe = 2, .farbtyp = 2, .tiefe = 16, .proben = {1, 2, 3, 4, 5, 6, 1, 2, 3, 0, 0, 0},
                  .trns = {0, 1, 0, 2, 0, 3}}),
        kit::png({.breite = 3, .hoehe = 1, .farbtyp = 0, .tiefe = 4, .proben = {5, 6, 7}, .trns = {0, 6}}),
    };
    struct Form {
        std::uint8_t farbtyp, tiefe;
        bool zeilensprung;
    };
    for (const Form f : {Form{6, 8, false}, Form{2, 8, true}, Form{3, 4, false}, Form{4, 8, false}, Form{6, 16, true}}) {
        dateien.push_back(gefiltert(5, 4, f.farbtyp, f.tiefe, f.zeilensprung));
    }
    const char* neue_gruende[] = {"PNG-Bilddaten: Pruefsumme (Adler-32)", "PNG: Palettenindex",
                                  "PNG-Bilddaten enden vor dem letzten Deflate-Block", "PNG-Form ",
                                  "PNG-Kopf: Bittiefe "};
    for (std::size_t nr = 0; nr < dateien.size(); ++nr) {
        const auto& gut = dateien[nr];
        const auto gelesen = bild::pngweg::lese_bytes(gut);
        ASSERT_TRUE(gelesen.has_value()) << nr << ": " << gelesen.error();
        for (std::size_t p = 8; p < gut.size(); ++p) {
            for (const auto aendern : {+[](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0xFF); },
                                       +[](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0x01); },
                                       +[](std::uint8_t) { return std::uint8_t{0}; }}) {
                kit::Bytes d = gut;
                d[p] = aendern(d[p]);
                kit::png_pruefsummen_neu(d);
                const auto neu = bild::pngweg::lese_bytes(d);
                const auto alt = frueher(d);
                if (neu) {
                    ASSERT_TRUE(alt.has_value()) << nr << " Byte " << p;
                    EXPECT_EQ(neu->daten, *alt) << nr << " Byte " << p;
                } else if (alt) {
                    EXPECT_TRUE(std::ranges::any_of(neue_gruende, [&](const char* g) { return neu.error().starts_with(g); }))
                        << nr << " Byte " << p << ": " << neu.error();
                }
            }
        }
    }
}

TEST(PngLesen, AusDatei) {
    kit::TempOrdner ordner;
    const kit::Png png{.breite = 1, .hoehe = 1, .farbtyp = 2, .tiefe = 8, .proben = {1, 2, 3}};
    kit::schreib_datei(ordner / "blatt.png", kit::png(png));
    EXPECT_EQ(bild::pngweg::lese(ordner / "blatt.png"), kit::bild_aus(1, 1, {{1, 2, 3, 255}}));

    const std::vector<std::uint8_t> kaputt{'x'};
    kit::schreib_datei(ordner / "kaputt.png", kaputt);
    EXPECT_EQ(bild::pngweg::lese(ordner / "kaputt.png").error(),
              "keine PNG-Daten: Signatur fehlt (unknown image type)");

    const auto fehlt = ordner / "fehlt.png";
    const auto fehler = bild::pngweg::lese(fehlt);
    ASSERT_FALSE(fehler.has_value());
    const auto u8 = fehlt.u8string();
    const std::string anfang = std::string(u8.begin(), u8.end()) + ": ";
    EXPECT_TRUE(fehler.error().starts_with(anfang)) << fehler.error();
    EXPECT_TRUE(fehler.error().ends_with(" (os error 2)")) << fehler.error();
}

}  // namespace

}  // namespace pngweg_test
