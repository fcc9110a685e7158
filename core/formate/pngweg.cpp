#include "formate/pngweg.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

#include <zlib.h>

#include "basis/datei.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

// The decoder's only instance in the program.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb_image.h>

// The failure text lives in a global; the window thread decodes previews
// while a worker may decode sheets, so it must be one per thread.
#ifndef STBI_THREAD_LOCAL
#error "stb_image without thread-local failure text"
#endif

namespace bild::pngweg {

namespace {

struct StbFrei {
    void operator()(void* p) const { stbi_image_free(p); }
};

using Typ = std::array<std::uint8_t, 4>;

constexpr Typ kIhdr{'I', 'H', 'D', 'R'}, kPlte{'P', 'L', 'T', 'E'}, kTrns{'t', 'R', 'N', 'S'},
    kIdat{'I', 'D', 'A', 'T'}, kIend{'I', 'E', 'N', 'D'}, kCgbi{'C', 'g', 'B', 'I'};

std::uint32_t be32(std::span<const std::uint8_t> d, std::size_t p) {
    return std::uint32_t{d[p]} << 24 | std::uint32_t{d[p + 1]} << 16 | std::uint32_t{d[p + 2]} << 8 | d[p + 3];
}

// Chunks: length (big-endian), type, data, CRC over type and data.
struct Chunk {
    std::size_t pos;  // of the length field
    std::uint32_t laenge;
    Typ typ;

    std::size_t daten() const { return pos + 8; }
};

// The checksums are skipped where a fuzzer runs the reader: it could not
// reach the decoder behind them.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kPruefsummen = false;
#else
constexpr bool kPruefsummen = true;
#endif

// The chunks up to and including IEND, checked before the decoder sees
// them: each complete with its CRC, the CRC right, and no critical chunk the
// decoder does not know (it would name that one in a buffer shared by all
// threads). Data behind IEND are never read.
std::expected<std::vector<Chunk>, std::string> chunks(std::span<const std::uint8_t> png) {
    std::vector<Chunk> liste;
    for (std::size_t p = 8;;) {
        if (png.size() - p < 8) return std::unexpected(text::f("PNG endet bei Byte {} ohne IEND-Chunk", png.size()));
        Chunk c{p, be32(png, p), {}};
        std::copy_n(png.begin() + static_cast<std::ptrdiff_t>(p + 4), 4, c.typ.begin());
        // 64 bits: the length is the file's word.
        if (std::uint64_t{c.laenge} + 12 > png.size() - p) {
            return std::unexpected(
                text::f("PNG-Chunk {} bei Byte {} ist abgeschnitten", text::druckbar_oder_hex(c.typ), p));
        }
        const auto ende = c.daten() + c.laenge;
        if (kPruefsummen && crc32(0, png.data() + p + 4, c.laenge + 4) != be32(png, ende)) {
            return std::unexpected(
                text::f("PNG-Chunk {} bei Byte {}: Pruefsumme falsch", text::druckbar_oder_hex(c.typ), p));
        }
        // Bit 5 of the first letter clear marks a chunk a decoder must know.
        const bool kritisch = (c.typ[0] & 0x20) == 0;
        const bool bekannt = c.typ == kIhdr || c.typ == kPlte || c.typ == kTrns || c.typ == kIdat || c.typ == kIend ||
                             c.typ == kCgbi;
        // Before IHDR the decoder names the missing header itself.
        if (kritisch && !bekannt && !liste.empty()) {
            return std::unexpected(text::f("PNG-Chunk {} kenne ich nicht", text::druckbar_oder_hex(c.typ)));
        }
        liste.push_back(c);
        if (c.typ == kIend) return liste;
        p = ende + 4;
    }
}

// The IDAT chunks' data form one zlib stream whose Adler-32 the decoder does
// not check; inflating it once more into a small scratch buffer costs a part
// of the decode and no memory. Only a wrong checksum is reported here: every
// other fault of the stream, a cut one among them, is the decoder's to name.
std::expected<void, std::string> adler_pruefen(std::span<const std::uint8_t> png, const std::vector<Chunk>& liste) {
    // Streams of the Apple variant carry no zlib wrapper.
    if (!kPruefsummen || std::ranges::any_of(liste, [](const Chunk& c) { return c.typ == kCgbi; })) return {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    std::array<std::uint8_t, 16384> kratz;
    const auto schritt = [&] {
        z.next_out = kratz.data();
        z.avail_out = kratz.size();
        return inflate(&z, Z_NO_FLUSH);
    };
    int r = Z_OK;
    for (const Chunk& c : liste) {
        if (c.typ != kIdat) continue;
        z.next_in = const_cast<Bytef*>(png.data() + c.daten());
        z.avail_in = c.laenge;
        while (r == Z_OK && z.avail_in > 0) r = schritt();
    }
    // Output held back when the input ran out; a stream cut short then
    // stops with Z_BUF_ERROR.
    while (r == Z_OK) r = schritt();
    const bool falsch = r == Z_DATA_ERROR && z.msg && std::string_view(z.msg) == "incorrect data check";
    inflateEnd(&z);
    if (falsch) return std::unexpected(std::string("PNG-Bilddaten: Pruefsumme (Adler-32) falsch"));
    return {};
}

// Empty chunks add nothing to the image data, so a copy without them decodes
// the same. The decoder copies each IDAT chunk's data into a buffer it
// allocates with the first data; an empty IDAT before any data is copied to a
// null pointer, which is undefined even for zero bytes.
std::vector<std::uint8_t> ohne_leere_idat(std::span<const std::uint8_t> png, const std::vector<Chunk>& liste) {
    std::vector<std::uint8_t> kopie(png.begin(), png.begin() + 8);
    kopie.reserve(png.size());
    for (const Chunk& c : liste) {
        if (c.typ == kIdat && c.laenge == 0) continue;
        const auto von = png.begin() + static_cast<std::ptrdiff_t>(c.pos);
        kopie.insert(kopie.end(), von, von + 12 + c.laenge);
    }
    return kopie;
}

// A copy whose palette is the grey ramp i -> (i, i, i) over all 256
// entries, without tRNS: decoded to grey, it gives every pixel's index. The
// decoder looks entries up without comparing them with the palette's
// length, so an index past it would take whatever its stack held.
std::vector<std::uint8_t> mit_indexpalette(std::span<const std::uint8_t> png, const std::vector<Chunk>& liste) {
    std::vector<std::uint8_t> rampe(768);
    for (std::size_t i = 0; i < rampe.size(); ++i) rampe[i] = static_cast<std::uint8_t>(i / 3);
    std::vector<std::uint8_t> kopie(png.begin(), png.begin() + 8);
    for (const Chunk& c : liste) {
        if (c.typ == kTrns) continue;
        if (c.typ != kPlte) {
            const auto von = png.begin() + static_cast<std::ptrdiff_t>(c.pos);
            kopie.insert(kopie.end(), von, von + 12 + c.laenge);
            continue;
        }
        // The decoder checks no CRC: it may stay 0.
        kopie.insert(kopie.end(), {0, 0, 3, 0, 'P', 'L', 'T', 'E'});
        kopie.insert(kopie.end(), rampe.begin(), rampe.end());
        kopie.insert(kopie.end(), 4, 0);
    }
    return kopie;
}

// stb's reasons are fixed English words. Every one a file can bring about
// on the PNG and zlib path has a text of ours; the checks above keep the
// others away (a cut chunk, an unknown critical chunk, a bad signature,
// which stb reports as an unknown image type).
struct Grund {
    std::string_view stb;
    std::string_view text;
};
constexpr Grund kGruende[] = {
    {"unknown image type", "keine PNG-Daten: Signatur fehlt"},
    {"outofmem", "PNG: zu wenig Speicher fuer das Bild"},
    {"too large", "PNG-Bild zu gross"},
    {"0-pixel image", "PNG-Bild ohne Pixel"},
    {"first not IHDR", "PNG: erster Chunk ist nicht IHDR"},
    {"multiple IHDR", "PNG: mehr als ein IHDR-Chunk"},
    {"bad IHDR len", "PNG: IHDR-Chunk ist nicht 13 Byte lang"},
    {"1/2/4/8/16-bit only", "PNG-Kopf: Bittiefe ungueltig"},
    {"bad ctype", "PNG-Kopf: Farbtyp ungueltig"},
    {"bad comp method", "PNG-Kopf: Kompressionsart unbekannt"},
    {"bad filter method", "PNG-Kopf: Filterart unbekannt"},
    {"bad interlace method", "PNG-Kopf: Zeilensprungart unbekannt"},
    {"invalid PLTE", "PNG: Palette ungueltig"},
    {"no PLTE", "PNG: Palettenbild ohne Palette"},
    {"tRNS after IDAT", "PNG: Transparenz nach den Bilddaten"},
    {"tRNS before PLTE", "PNG: Transparenz vor der Palette"},
    {"bad tRNS len", "PNG: Transparenz mit falscher Laenge"},
    {"tRNS with alpha", "PNG: Transparenz bei einem Bild mit Alphakanal"},
    {"no IDAT", "PNG ohne Bilddaten"},
    {"bad zlib header", "PNG-Bilddaten: zlib-Kopf ungueltig"},
    {"no preset dict", "PNG-Bilddaten: zlib mit Woerterbuch"},
    {"bad compression", "PNG-Bilddaten: keine Deflate-Kompression"},
    {"zlib corrupt", "PNG-Bilddaten: ungepackter Block kaputt"},
    {"read past buffer", "PNG-Bilddaten: ungepackter Block laenger als die Daten"},
    {"bad sizes", "PNG-Bilddaten: Huffman-Tabelle ueberbelegt"},
    {"bad codelengths", "PNG-Bilddaten: Huffman-Codelaengen ungueltig"},
    {"bad huffman code", "PNG-Bilddaten: Huffman-Code ungueltig oder Daten zu Ende"},
    {"bad dist", "PNG-Bilddaten: Verweis vor den Anfang der Daten"},
    {"not enough pixels", "PNG-Bilddaten: zu wenige fuer das Bild"},
    {"invalid filter", "PNG-Bilddaten: Zeilenfilter unbekannt"},
    {"invalid width", "PNG-Kopf: Bittiefe passt nicht zum Farbtyp"},
};

std::string decoder_fehler() {
    // Some of stb's failures (a failed allocation inside zlib, an invalid
    // deflate block type) set no reason.
    const char* grund = stbi_failure_reason();
    if (!grund || !*grund) return "PNG nicht dekodierbar";
    for (const Grund& g : kGruende) {
        if (g.stb == grund) return text::f("{} ({})", g.text, g.stb);
    }
    return text::f("PNG nicht dekodierbar ({})", text::druckbar_oder_hex(text::als_bytes(grund)));
}

// Every index within the palette the decoder used: the last PLTE before
// IEND.
std::expected<void, std::string> indizes_pruefen(std::span<const std::uint8_t> png, const std::vector<Chunk>& liste) {
    std::uint32_t farben = 0;
    for (const Chunk& c : liste) {
        if (c.typ == kPlte) farben = c.laenge / 3;
    }
    const auto kopie = mit_indexpalette(png, liste);
    int breite = 0, hoehe = 0, kanaele = 0;
    std::unique_ptr<stbi_uc, StbFrei> index(
        stbi_load_from_memory(kopie.data(), static_cast<int>(kopie.size()), &breite, &hoehe, &kanaele, 1));
    if (!index) return std::unexpected(decoder_fehler());
    const auto n = std::size_t(breite) * std::size_t(hoehe);
    const auto* groesster = std::max_element(index.get(), index.get() + n);
    if (*groesster >= farben) {
        return std::unexpected(text::f("PNG: Palettenindex {} ausserhalb der Palette mit {} Farben", *groesster, farben));
    }
    return {};
}

}  // namespace

std::expected<Bild, std::string> lese_bytes(std::span<const std::uint8_t> png) {
    if (png.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::unexpected(text::f("PNG mit {} Byte ist zu gross", png.size()));
    }
    // A stale reason from an earlier failure on this thread must not be
    // reported for this one.
    stbi__g_failure_reason = nullptr;
    static constexpr std::uint8_t signatur[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Without the signature the decoder refuses the data itself.
    std::vector<Chunk> liste;
    std::vector<std::uint8_t> kopie;
    if (png.size() >= 8 && std::equal(std::begin(signatur), std::end(signatur), png.begin())) {
        VERSUCH(gelesen, chunks(png));
        liste = std::move(gelesen);
        PRUEFE(adler_pruefen(png, liste));
        if (std::ranges::any_of(liste, [](const Chunk& c) { return c.typ == kIdat && c.laenge == 0; })) {
            kopie = ohne_leere_idat(png, liste);
            png = kopie;
            VERSUCH(neu, chunks(png));
            liste = std::move(neu);
        }
    }
    const auto laenge = static_cast<int>(png.size());
    // Colour type and bit depth from IHDR, when the data start with it.
    const bool mit_kopf = !liste.empty() && liste[0].typ == kIhdr && liste[0].laenge == 13;
    const std::uint8_t tiefe = mit_kopf ? png[liste[0].daten() + 8] : 0;
    const std::uint8_t farbtyp = mit_kopf ? png[liste[0].daten() + 9] : 0;
    int breite = 0, hoehe = 0, kanaele = 0;

    if (tiefe != 16) {
        // Palettes, low depths, tRNS and missing alpha all expand to 8-bit
        // RGBA; grey with alpha becomes (g, g, g, a).
        std::unique_ptr<stbi_uc, StbFrei> roh(stbi_load_from_memory(png.data(), laenge, &breite, &hoehe, &kanaele, 4));
        if (!roh) return std::unexpected(decoder_fehler());
        if (farbtyp == 3) {
            PRUEFE(indizes_pruefen(png, liste));
        }
        const std::size_t n = 4 * std::size_t(breite) * std::size_t(hoehe);
        return Bild{std::vector<std::uint8_t>(roh.get(), roh.get() + n), static_cast<std::uint32_t>(breite),
                    static_cast<std::uint32_t>(hoehe)};
    }

    std::unique_ptr<stbi_us, StbFrei> roh(stbi_load_16_from_memory(png.data(), laenge, &breite, &hoehe, &kanaele, 4));
    if (!roh) return std::unexpected(decoder_fehler());
    // Grey and grey with alpha both arrive as grey with alpha at 16 bits.
    if (farbtyp == 0 || farbtyp == 4) {
        return std::unexpected(text::f("PNG-Form {}/{} kann ich nicht lesen", "GrauAlpha", "Sechzehn"));
    }
    const std::size_t n = 4 * std::size_t(breite) * std::size_t(hoehe);
    std::vector<std::uint8_t> daten(n);
    for (std::size_t i = 0; i < n; ++i) daten[i] = static_cast<std::uint8_t>(roh.get()[i] >> 8);
    return Bild{std::move(daten), static_cast<std::uint32_t>(breite), static_cast<std::uint32_t>(hoehe)};
}

std::expected<Bild, std::string> lese(const std::filesystem::path& pfad) {
    auto daten = datei::lies(pfad);
    if (!daten) {
        const std::u8string name = pfad.u8string();
        return std::unexpected(text::f("{}: {}", std::string(name.begin(), name.end()), daten.error().anzeige()));
    }
    return lese_bytes(*daten);
}

}  // namespace bild::pngweg
