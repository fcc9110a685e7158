#include "formate/pngweg.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include <zlib.h>

#include "basis/datei.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

// The picture is decoded here: zlib inflates the image data once, checking
// the stream's Adler-32 and its end as it goes, and the rows are unfiltered
// and expanded into the picture's own storage, which grows with the rows
// the data fill. What is accepted and refused, and the words in parentheses
// behind the texts of the header and the rows, follow the decoder this
// reader used before (stb_image), so that every file reads as it did; it
// also read pairs of bit depth and colour type that PNG does not have (RGB
// at 2 bits, say) as raw samples, and those are refused here. The words
// behind a fault of the deflate stream are zlib's.

namespace bild::pngweg {

namespace {

using Typ = std::array<std::uint8_t, 4>;

constexpr Typ kIhdr{'I', 'H', 'D', 'R'}, kPlte{'P', 'L', 'T', 'E'}, kTrns{'t', 'R', 'N', 'S'},
    kIdat{'I', 'D', 'A', 'T'}, kIend{'I', 'E', 'N', 'D'}, kCgbi{'C', 'g', 'B', 'I'};

std::uint32_t be32(std::span<const std::uint8_t> d, std::size_t p) {
    return std::uint32_t{d[p]} << 24 | std::uint32_t{d[p + 1]} << 16 | std::uint32_t{d[p + 2]} << 8 | d[p + 3];
}

std::string grund(std::string_view text, std::string_view wort) { return text::f("{} ({})", text, wort); }

std::string kein_speicher() { return grund("PNG: zu wenig Speicher fuer das Bild", "outofmem"); }

// Chunks: length (big-endian), type, data, CRC over type and data.
struct Chunk {
    std::size_t pos;  // of the length field
    std::uint32_t laenge;
    Typ typ;

    std::size_t daten() const { return pos + 8; }
};

// The checksums are skipped where a fuzzer runs the reader: it could not
// reach the decoding behind them.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kPruefsummen = false;
#else
constexpr bool kPruefsummen = true;
#endif

// The chunks up to and including IEND: each complete with its CRC, the CRC
// right, and no critical chunk unknown. Data behind IEND are never read.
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
        // Before IHDR the header's absence is named instead.
        if (kritisch && !bekannt && !liste.empty()) {
            return std::unexpected(text::f("PNG-Chunk {} kenne ich nicht", text::druckbar_oder_hex(c.typ)));
        }
        liste.push_back(c);
        if (c.typ == kIend) return liste;
        p = ende + 4;
    }
}

// What the chunks say about the picture, read in their order: a later PLTE
// or tRNS overwrites what an earlier one set.
struct Form {
    std::uint32_t breite = 0, hoehe = 0;
    std::uint8_t tiefe = 0, farbtyp = 0;
    bool zeilensprung = false;
    std::uint8_t kanaele = 0;  // samples per pixel in the rows; 1 for a palette
    std::array<Pixel, 256> palette{};
    std::uint32_t farben = 0;
    // The colour that reads as transparent (tRNS of grey and RGB), at the
    // depth the rows are compared at.
    bool schluessel = false;
    std::array<std::uint16_t, 3> schluesselfarbe{};
    bool apple = false;  // CgBI: a deflate stream without zlib wrapper
    std::vector<std::span<const std::uint8_t>> daten;  // the IDAT chunks' data, empty ones left out
};

// Grey below 8 bits is spread over 0 ... 255.
constexpr std::uint8_t kGrauSkala[9] = {0, 0xFF, 0x55, 0, 0x11, 0, 0, 0, 0x01};

std::expected<void, std::string> kopf_lesen(std::span<const std::uint8_t> d, Form& f) {
    if (d.size() != 13) return std::unexpected(grund("PNG: IHDR-Chunk ist nicht 13 Byte lang", "bad IHDR len"));
    f.breite = be32(d, 0);
    f.hoehe = be32(d, 4);
    const auto zu_gross = [] { return std::unexpected(grund("PNG-Bild zu gross", "too large")); };
    if (f.breite > (1u << 24) || f.hoehe > (1u << 24)) return zu_gross();
    f.tiefe = d[8];
    f.farbtyp = d[9];
    if (f.tiefe != 1 && f.tiefe != 2 && f.tiefe != 4 && f.tiefe != 8 && f.tiefe != 16) {
        return std::unexpected(grund("PNG-Kopf: Bittiefe ungueltig", "1/2/4/8/16-bit only"));
    }
    const bool palette = f.farbtyp == 3;
    if (f.farbtyp > 6 || (!palette && (f.farbtyp & 1))) {
        return std::unexpected(grund("PNG-Kopf: Farbtyp ungueltig", "bad ctype"));
    }
    // Below 8 bits only grey and palette indices exist; an index has at most 8.
    if (f.farbtyp != 0 && (palette ? f.tiefe > 8 : f.tiefe < 8)) {
        return std::unexpected(text::f("PNG-Kopf: Bittiefe {} passt nicht zum Farbtyp {}", f.tiefe, f.farbtyp));
    }
    if (d[10] != 0) return std::unexpected(grund("PNG-Kopf: Kompressionsart unbekannt", "bad comp method"));
    if (d[11] != 0) return std::unexpected(grund("PNG-Kopf: Filterart unbekannt", "bad filter method"));
    if (d[12] > 1) return std::unexpected(grund("PNG-Kopf: Zeilensprungart unbekannt", "bad interlace method"));
    f.zeilensprung = d[12] == 1;
    if (f.breite == 0 || f.hoehe == 0) return std::unexpected(grund("PNG-Bild ohne Pixel", "0-pixel image"));
    f.kanaele = palette ? 1 : static_cast<std::uint8_t>((f.farbtyp & 2 ? 3 : 1) + (f.farbtyp & 4 ? 1 : 0));
    // At most 1 GiB of samples, a palette's counted as RGBA, and at most
    // 2 GiB of picture: the limits of the decoder this reader used before.
    if ((1u << 30) / f.breite / (palette ? 4u : f.kanaele) < f.hoehe ||
        4 * std::uint64_t{f.breite} * f.hoehe > static_cast<std::uint64_t>(INT_MAX)) {
        return zu_gross();
    }
    // Grey at 16 bits would need 16 bits a channel in the picture.
    if (f.tiefe == 16 && f.kanaele <= 2) {
        return std::unexpected(text::f("PNG-Form {}/{} kann ich nicht lesen", "GrauAlpha", "Sechzehn"));
    }
    return {};
}

std::expected<Form, std::string> form_lesen(std::span<const std::uint8_t> png, const std::vector<Chunk>& liste) {
    Form f;
    bool mit_kopf = false;
    for (const Chunk& c : liste) {
        const auto d = png.subspan(c.daten(), c.laenge);
        // An empty IDAT adds nothing, wherever it stands.
        if (c.typ == kIdat && d.empty()) continue;
        if (c.typ == kCgbi) {
            f.apple = true;
            continue;
        }
        if (!mit_kopf && c.typ != kIhdr) {
            return std::unexpected(grund("PNG: erster Chunk ist nicht IHDR", "first not IHDR"));
        }
        if (c.typ == kIhdr) {
            if (mit_kopf) return std::unexpected(grund("PNG: mehr als ein IHDR-Chunk", "multiple IHDR"));
            mit_kopf = true;
            PRUEFE(kopf_lesen(d, f));
        } else if (c.typ == kPlte) {
            if (d.size() > 768 || d.size() % 3 != 0) return std::unexpected(grund("PNG: Palette ungueltig", "invalid PLTE"));
            f.farben = static_cast<std::uint32_t>(d.size() / 3);
            for (std::uint32_t i = 0; i < f.farben; ++i) f.palette[i] = {d[3 * i], d[3 * i + 1], d[3 * i + 2], 255};
        } else if (c.typ == kTrns) {
            if (!f.daten.empty()) return std::unexpected(grund("PNG: Transparenz nach den Bilddaten", "tRNS after IDAT"));
            if (f.farbtyp == 3) {
                if (f.farben == 0) return std::unexpected(grund("PNG: Transparenz vor der Palette", "tRNS before PLTE"));
                if (d.size() > f.farben) return std::unexpected(grund("PNG: Transparenz mit falscher Laenge", "bad tRNS len"));
                for (std::size_t i = 0; i < d.size(); ++i) f.palette[i][3] = d[i];
            } else {
                if (!(f.kanaele & 1)) {
                    return std::unexpected(grund("PNG: Transparenz bei einem Bild mit Alphakanal", "tRNS with alpha"));
                }
                if (d.size() != 2u * f.kanaele) {
                    return std::unexpected(grund("PNG: Transparenz mit falscher Laenge", "bad tRNS len"));
                }
                f.schluessel = true;
                for (std::size_t k = 0; k < f.kanaele; ++k) {
                    const auto wert = static_cast<std::uint16_t>(d[2 * k] << 8 | d[2 * k + 1]);
                    // Below 16 bits the low byte counts, spread over
                    // 0 ... 255 as grey below 8 bits is.
                    f.schluesselfarbe[k] =
                        f.tiefe == 16 ? wert : static_cast<std::uint8_t>((wert & 0xFF) * kGrauSkala[f.tiefe]);
                }
            }
        } else if (c.typ == kIdat) {
            if (f.farbtyp == 3 && f.farben == 0) return std::unexpected(grund("PNG: Palettenbild ohne Palette", "no PLTE"));
            f.daten.push_back(d);
        } else if (c.typ == kIend) {
            if (f.daten.empty()) return std::unexpected(grund("PNG ohne Bilddaten", "no IDAT"));
        }
    }
    return f;
}

// zlib's reasons for a broken deflate stream, each with a text of ours.
struct Grund {
    std::string_view zlib;
    std::string_view text;
};
constexpr Grund kStromgruende[] = {
    {"invalid block type", "PNG-Bilddaten: Deflate-Block mit dem reservierten Typ 3"},
    {"invalid stored block lengths", "PNG-Bilddaten: ungepackter Block kaputt"},
    {"too many length or distance symbols", "PNG-Bilddaten: Huffman-Tabelle mit zu vielen Codes"},
    {"invalid code lengths set", "PNG-Bilddaten: Huffman-Codelaengen ungueltig"},
    {"invalid bit length repeat", "PNG-Bilddaten: Huffman-Codelaengen ungueltig"},
    {"invalid code -- missing end-of-block", "PNG-Bilddaten: Huffman-Tabelle ohne Blockende"},
    {"invalid literal/lengths set", "PNG-Bilddaten: Huffman-Tabelle ungueltig"},
    {"invalid distances set", "PNG-Bilddaten: Huffman-Tabelle ungueltig"},
    {"invalid literal/length code", "PNG-Bilddaten: Huffman-Code ungueltig"},
    {"invalid distance code", "PNG-Bilddaten: Huffman-Code ungueltig"},
    {"invalid distance too far back", "PNG-Bilddaten: Verweis vor den Anfang der Daten"},
};

// The IDAT data as one deflate stream, inflated a piece at a time into the
// caller's buffer. The zlib header is checked here, as the reader always
// did (a window size above 32 KiB included, which no stream can use), and
// zlib is handed a plain one in its place.
class Strom {
public:
    explicit Strom(const Form& f) : teile_(f.daten), apple_(f.apple) {}
    // zlib's state points back at its z_stream: it stays where it is.
    Strom(const Strom&) = delete;
    Strom& operator=(const Strom&) = delete;
    ~Strom() {
        if (offen_) inflateEnd(&z_);
    }

    std::expected<void, std::string> oeffnen() {
        // Apple's variant carries raw deflate; the fuzzer's build skips the
        // Adler-32 with the wrapper.
        const bool huelle = !apple_;
        if (huelle) {
            std::array<std::uint8_t, 3> kopf{};
            std::size_t n = 0;
            for (auto t : teile_) {
                for (std::size_t i = 0; i < t.size() && n < kopf.size(); ++i) kopf[n++] = t[i];
            }
            // A byte behind the header is wanted before it counts.
            if (n < 3 || (kopf[0] * 256 + kopf[1]) % 31 != 0) {
                return std::unexpected(grund("PNG-Bilddaten: zlib-Kopf ungueltig", "bad zlib header"));
            }
            if (kopf[1] & 0x20) return std::unexpected(grund("PNG-Bilddaten: zlib mit Woerterbuch", "no preset dict"));
            if ((kopf[0] & 0x0F) != 8) {
                return std::unexpected(grund("PNG-Bilddaten: keine Deflate-Kompression", "bad compression"));
            }
            ueberspringen(2);
            if (kPruefsummen) teile_.insert(teile_.begin(), std::span<const std::uint8_t>(kSchlichterKopf));
        }
        offen_ = inflateInit2(&z_, huelle && kPruefsummen ? 15 : -15) == Z_OK;
        if (!offen_) return std::unexpected(kein_speicher());
        return {};
    }

    // Fills `ziel` whole; false when the stream ended before.
    std::expected<bool, std::string> fuellen(std::span<std::uint8_t> ziel) {
        z_.next_out = ziel.data();
        z_.avail_out = static_cast<uInt>(ziel.size());
        while (z_.avail_out > 0) {
            if (zu_ende_) return false;
            if (z_.avail_in == 0 && naechstes_ < teile_.size()) {
                const auto t = teile_[naechstes_++];
                z_.next_in = const_cast<Bytef*>(t.data());
                z_.avail_in = static_cast<uInt>(t.size());
            }
            // Z_BLOCK returns at the end of every block, so that the end of
            // the final one is seen: bit 7 of data_type then marks a block's
            // end, bit 6 the final block.
            const int r = inflate(&z_, Z_BLOCK);
            if ((z_.data_type & 192) == 192) letzter_block_aus_ = true;
            if (r == Z_STREAM_END) {
                zu_ende_ = true;
            } else if (r == Z_BUF_ERROR) {
                // No byte went in or out: zlib wants more input, or it only
                // reached a block's end from the bits it held and goes on
                // when called again.
                if (z_.avail_in == 0 && naechstes_ == teile_.size()) {
                    return std::unexpected(std::string(letzter_block_aus_
                                                           ? "PNG-Bilddaten: Pruefsumme (Adler-32) fehlt"
                                                           : "PNG-Bilddaten enden vor dem letzten Deflate-Block"));
                }
            } else if (r != Z_OK) {
                return std::unexpected(fehler(r));
            }
        }
        return true;
    }

    // Inflates what follows the picture's rows up to the stream's end, so
    // that its checksum and its end are seen; the bytes are dropped.
    std::expected<void, std::string> abschliessen() {
        std::array<std::uint8_t, 4096> rest;
        while (!zu_ende_) {
            VERSUCH(voll, fuellen(rest));
            (void)voll;
        }
        return {};
    }

private:
    static constexpr std::uint8_t kSchlichterKopf[2] = {0x78, 0x01};

    void ueberspringen(std::size_t n) {
        while (n > 0) {
            auto& t = teile_.front();
            const std::size_t weg = std::min(n, t.size());
            t = t.subspan(weg);
            n -= weg;
            if (t.empty()) teile_.erase(teile_.begin());
        }
    }

    std::string fehler(int r) const {
        if (r == Z_MEM_ERROR) return kein_speicher();
        const std::string_view msg = z_.msg ? z_.msg : "";
        if (msg == "incorrect data check") return "PNG-Bilddaten: Pruefsumme (Adler-32) falsch";
        for (const Grund& g : kStromgruende) {
            if (g.zlib == msg) return grund(g.text, g.zlib);
        }
        return grund("PNG-Bilddaten nicht dekodierbar", msg.empty() ? std::string_view("zlib") : msg);
    }

    z_stream z_{};
    std::vector<std::span<const std::uint8_t>> teile_;
    bool apple_;
    std::size_t naechstes_ = 0;
    bool offen_ = false;
    bool letzter_block_aus_ = false;  // only the stream's Adler-32 may follow
    bool zu_ende_ = false;
};

std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The Paeth filter from the second pixel on, for B bytes per pixel and n a
// multiple of B: the left and upper-left bytes are carried in registers, so
// each pixel waits on the one before through arithmetic alone, not through
// a store and a load of the byte just written.
template <std::size_t B>
void paeth_ab_zwei(std::uint8_t* z, const std::uint8_t* vor, std::size_t n) {
    std::array<std::uint8_t, B> links, oben_links;
    std::copy_n(z, B, links.begin());
    std::copy_n(vor, B, oben_links.begin());
    for (std::size_t i = B; i < n; i += B) {
        for (std::size_t k = 0; k < B; ++k) {
            const std::uint8_t oben = vor[i + k];
            links[k] = static_cast<std::uint8_t>(z[i + k] + paeth(links[k], oben, oben_links[k]));
            oben_links[k] = oben;
            z[i + k] = links[k];
        }
    }
}

// Undoes a row's filter in place; `vor` is the row above, null for a pass's
// first row. `n` bytes, `bpp` bytes per pixel (at least 1).
void entfiltern(std::uint8_t art, std::uint8_t* z, const std::uint8_t* vor, std::size_t n, std::size_t bpp) {
    if (!vor) {
        // Above the first row lie zeros, which need no row of their own: Up
        // adds nothing, Average halves the left byte alone, and Paeth picks
        // the left byte, which Sub adds.
        if (art == 0 || art == 2) return;
        if (art == 3) {
            for (std::size_t i = bpp; i < n; ++i) z[i] = static_cast<std::uint8_t>(z[i] + z[i - bpp] / 2);
            return;
        }
        art = 1;
    }
    switch (art) {
        case 1:
            for (std::size_t i = bpp; i < n; ++i) z[i] = static_cast<std::uint8_t>(z[i] + z[i - bpp]);
            break;
        case 2:
            for (std::size_t i = 0; i < n; ++i) z[i] = static_cast<std::uint8_t>(z[i] + vor[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < bpp && i < n; ++i) z[i] = static_cast<std::uint8_t>(z[i] + vor[i] / 2);
            for (std::size_t i = bpp; i < n; ++i) z[i] = static_cast<std::uint8_t>(z[i] + (z[i - bpp] + vor[i]) / 2);
            break;
        case 4:
            for (std::size_t i = 0; i < bpp && i < n; ++i) z[i] = static_cast<std::uint8_t>(z[i] + vor[i]);
            if (bpp == 3) {
                paeth_ab_zwei<3>(z, vor, n);
            } else if (bpp == 4) {
                paeth_ab_zwei<4>(z, vor, n);
            } else {
                for (std::size_t i = bpp; i < n; ++i) {
                    z[i] = static_cast<std::uint8_t>(z[i] + paeth(z[i - bpp], vor[i], vor[i - bpp]));
                }
            }
            break;
        default:
            break;
    }
}

// Sample i of an unfiltered row of 8 or 16 bits.
std::uint16_t probe(const Form& f, const std::uint8_t* z, std::size_t i) {
    return f.tiefe == 16 ? static_cast<std::uint16_t>(z[2 * i] << 8 | z[2 * i + 1]) : z[i];
}

// Grey and palette pictures, one sample a pixel at up to 8 bits, read through
// a table made once per picture: a byte of a row stands for 8 / tiefe pixels,
// so a row is unpacked a byte at a time, with no look at the form per pixel.
struct Tafel {
    // For each byte, the RGBA of its samples one behind the other, the
    // first from its high bits; 32 bytes each, of which 4 · 8 / tiefe count.
    std::array<std::uint8_t, 256 * 32> pixel;
    std::array<std::uint8_t, 256> groesster;  // the byte's largest sample
};

// A palette's samples are its colours; grey ones are spread over 0 ... 255,
// and the key colour of tRNS is transparent.
Tafel tafel_fuer(const Form& f) {
    Tafel t{};
    std::array<Pixel, 256> farbe = f.palette;
    if (f.farbtyp == 0) {
        for (unsigned wert = 0; wert < (1u << f.tiefe); ++wert) {
            const auto grau = static_cast<std::uint8_t>(wert * kGrauSkala[f.tiefe]);
            const bool durchsichtig = f.schluessel && grau == f.schluesselfarbe[0];
            farbe[wert] = {grau, grau, grau, static_cast<std::uint8_t>(durchsichtig ? 0 : 255)};
        }
    }
    const unsigned je_byte = 8u / f.tiefe, maske = (1u << f.tiefe) - 1;
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < je_byte; ++k) {
            const unsigned wert = (b >> (8 - f.tiefe * (k + 1))) & maske;
            std::memcpy(&t.pixel[32 * b + 4 * k], farbe[wert].data(), 4);
            t.groesster[b] = std::max(t.groesster[b], static_cast<std::uint8_t>(wert));
        }
    }
    return t;
}

// A row of samples of `kTiefe` bits through the table: n pixels to `aus`,
// `schritt` bytes apart. The padding bits of the row's last byte are never
// looked at, so they count towards no largest sample.
template <unsigned kTiefe>
void ueber_tafel(const Tafel& t, const std::uint8_t* z, std::size_t n, std::uint8_t* aus, std::size_t schritt,
                 std::uint8_t& groesster) {
    constexpr std::size_t je_byte = 8 / kTiefe;
    const std::size_t ganze = n / je_byte;
    std::uint8_t g = groesster;
    if (schritt == 4) {
        for (std::size_t b = 0; b < ganze; ++b, aus += 4 * je_byte) {
            std::memcpy(aus, &t.pixel[32 * std::size_t{z[b]}], 4 * je_byte);
            g = std::max(g, t.groesster[z[b]]);
        }
    } else {
        for (std::size_t b = 0; b < ganze; ++b) {
            const std::uint8_t* p = &t.pixel[32 * std::size_t{z[b]}];
            for (std::size_t k = 0; k < je_byte; ++k, aus += schritt) std::memcpy(aus, p + 4 * k, 4);
            g = std::max(g, t.groesster[z[b]]);
        }
    }
    if (const std::size_t rest = n - ganze * je_byte; rest > 0) {
        const std::uint8_t* p = &t.pixel[32 * std::size_t{z[ganze]}];
        for (std::size_t k = 0; k < rest; ++k, aus += schritt) {
            std::memcpy(aus, p + 4 * k, 4);
            g = std::max(g, static_cast<std::uint8_t>((z[ganze] >> (8 - kTiefe * (k + 1))) & ((1u << kTiefe) - 1)));
        }
    }
    groesster = g;
}

// Writes the n pixels of an unfiltered row to `aus`, `schritt` bytes apart;
// `tafel` is the picture's table where it has one sample a pixel. The
// largest sample is kept for the check of a palette's indices at the end.
void zeile_wandeln(const Form& f, const Tafel& tafel, const std::uint8_t* z, std::size_t n, std::uint8_t* aus,
                   std::size_t schritt, std::uint8_t& groesster_index) {
    if (f.kanaele == 1) {
        switch (f.tiefe) {
            case 1: return ueber_tafel<1>(tafel, z, n, aus, schritt, groesster_index);
            case 2: return ueber_tafel<2>(tafel, z, n, aus, schritt, groesster_index);
            case 4: return ueber_tafel<4>(tafel, z, n, aus, schritt, groesster_index);
            default: return ueber_tafel<8>(tafel, z, n, aus, schritt, groesster_index);
        }
    }
    if (f.tiefe == 8 && f.farbtyp == 6) {
        if (schritt == 4) {
            std::memcpy(aus, z, 4 * n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i, aus += schritt) std::memcpy(aus, z + 4 * i, 4);
        return;
    }
    if (f.tiefe == 8 && f.farbtyp == 2 && !f.schluessel) {
        // Four bytes copied at once where the row has a byte behind the
        // pixel, its alpha then set over the fourth.
        std::size_t i = 0;
        for (; i + 1 < n; ++i, aus += schritt) {
            std::memcpy(aus, z + 3 * i, 4);
            aus[3] = 255;
        }
        if (i < n) {
            std::memcpy(aus, z + 3 * i, 3);
            aus[3] = 255;
        }
        return;
    }
    // Everything else sample by sample; 16 bits keep their high byte.
    const int weg = f.tiefe == 16 ? 8 : 0;
    std::array<std::uint16_t, 4> s{};
    for (std::size_t i = 0; i < n; ++i, aus += schritt) {
        for (std::size_t k = 0; k < f.kanaele; ++k) s[k] = probe(f, z, i * f.kanaele + k);
        const bool grau = f.kanaele <= 2;
        const bool durchsichtig = f.schluessel && s[0] == f.schluesselfarbe[0] &&
                                  (grau || (s[1] == f.schluesselfarbe[1] && s[2] == f.schluesselfarbe[2]));
        const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k] >> weg); };
        aus[0] = b(0);
        aus[1] = grau ? b(0) : b(1);
        aus[2] = grau ? b(0) : b(2);
        aus[3] = f.kanaele == 2 ? b(1) : f.kanaele == 4 ? b(3) : durchsichtig ? 0 : 255;
    }
}

// One pass over the picture's pixels (x0 + i·dx, y0 + j·dy): the whole
// picture, or one of Adam7's seven.
struct Durchgang {
    std::uint32_t x0, y0, dx, dy;
};

constexpr Durchgang kGanz{0, 0, 1, 1};
constexpr Durchgang kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::span<const Durchgang> durchgaenge(const Form& f) { return f.zeilensprung ? std::span(kAdam7) : std::span(&kGanz, 1); }

// A pass's pixels across and down and the bytes of one of its rows; all 0
// for a pass the picture is too small to have.
struct Masse {
    std::size_t breite = 0, hoehe = 0, bytes = 0;
};
Masse masse(const Form& f, const Durchgang& d) {
    if (d.x0 >= f.breite || d.y0 >= f.hoehe) return {};
    const std::size_t breite = (f.breite - d.x0 + d.dx - 1) / d.dx;
    return {breite, (f.hoehe - d.y0 + d.dy - 1) / d.dy, (std::size_t{f.kanaele} * f.tiefe * breite + 7) / 8};
}

// The bytes the inflated stream holds for the passes: their rows, each
// behind its filter byte.
std::uint64_t rohbytes(const Form& f, std::span<const Durchgang> passes) {
    std::uint64_t summe = 0;
    for (const Durchgang& d : passes) {
        const Masse m = masse(f, d);
        summe += std::uint64_t{m.hoehe} * (m.bytes + 1);
    }
    return summe;
}

std::unexpected<std::string> zu_wenige() {
    return std::unexpected(grund("PNG-Bilddaten: zu wenige fuer das Bild", "not enough pixels"));
}

// Makes `daten`, which holds at most `voll` bytes in the end, hold `noetig`
// (the new ones zero). Its room grows in steps of four down from `voll`, to
// the smallest voll / 4^k that holds them: memory stays below four times
// what was asked for, the copies of all steps together below a third of
// `voll`, and the last step holds a quarter of it beside the whole.
std::expected<void, std::string> wachsen(std::vector<std::uint8_t>& daten, std::size_t noetig, std::size_t voll) {
    if (noetig <= daten.size()) return {};
    try {
        if (noetig > daten.capacity()) {
            std::size_t platz = voll;
            while (platz / 4 >= noetig) platz /= 4;
            daten.reserve(platz);
        }
        daten.resize(noetig);
    } catch (const std::bad_alloc&) {
        return std::unexpected(kein_speicher());
    } catch (const std::length_error&) {
        return std::unexpected(kein_speicher());
    }
    return {};
}

// Rows are inflated a block at a time, so that zlib mostly runs its fast
// loop, which stops short of the end of every buffer it fills.
constexpr std::size_t kBlock = 64 * 1024;

// Inflates `n` bytes to the front of `ziel`, which grows only as they come:
// data that stop short cost what they filled, however long a row they
// started. False when the stream ended before.
std::expected<bool, std::string> inflaten(Strom& strom, std::vector<std::uint8_t>& ziel, std::size_t n) {
    for (std::size_t fertig = 0; fertig < n;) {
        const std::size_t stueck = std::min(kBlock, n - fertig);
        PRUEFE(wachsen(ziel, fertig + stueck, n));
        VERSUCH(ganz, strom.fuellen({ziel.data() + fertig, stueck}));
        if (!ganz) return false;
        fertig += stueck;
    }
    return true;
}

// Unfilters `n` rows of pass `d` lying one behind the other from `roh` on,
// each behind its filter byte, and writes their pixels from the pass's row
// `j` on; `oben` is the unfiltered row above the first, null above the
// pass's first row. The picture holds those rows already.
std::expected<void, std::string> zeilen_setzen(const Form& f, const Tafel& tafel, const Durchgang& d, std::uint8_t* roh,
                                               std::size_t j, std::size_t n, const std::uint8_t* oben, Bild& bild,
                                               std::uint8_t& groesster_index) {
    const Masse m = masse(f, d);
    const std::size_t bpp = std::max<std::size_t>(1, std::size_t{f.kanaele} * f.tiefe / 8);
    const std::size_t schritt = 4 * std::size_t{d.dx};
    for (std::size_t k = 0; k < n; ++k) {
        std::uint8_t* zeile = roh + k * (m.bytes + 1);
        const std::uint8_t art = zeile[0];
        if (art > 4) return std::unexpected(grund("PNG-Bilddaten: Zeilenfilter unbekannt", "invalid filter"));
        entfiltern(art, zeile + 1, oben, m.bytes, bpp);
        const std::size_t y = d.y0 + (j + k) * d.dy;
        zeile_wandeln(f, tafel, zeile + 1, m.breite, bild.daten.data() + 4 * (y * f.breite + d.x0), schritt,
                      groesster_index);
        oben = zeile + 1;
    }
    return {};
}

// One pass straight from the stream, a block of rows at a time; the picture
// grows down to each block's last row once the block is inflated.
std::expected<void, std::string> durchgang_stroemen(Strom& strom, const Form& f, const Tafel& tafel, const Durchgang& d,
                                                    Bild& bild, std::uint8_t& groesster_index) {
    const Masse m = masse(f, d);
    const std::size_t zeile = m.bytes + 1;
    const std::size_t je_block = std::max<std::size_t>(1, kBlock / zeile);
    const std::size_t voll = 4 * std::size_t{f.breite} * f.hoehe;
    std::vector<std::uint8_t> block, oben;
    for (std::size_t j = 0; j < m.hoehe;) {
        const std::size_t n = std::min(je_block, m.hoehe - j);
        VERSUCH(ganz, inflaten(strom, block, n * zeile));
        if (!ganz) return zu_wenige();
        const std::size_t bis_zeile = d.y0 + (j + n - 1) * d.dy + 1;
        PRUEFE(wachsen(bild.daten, 4 * std::size_t{f.breite} * bis_zeile, voll));
        PRUEFE(zeilen_setzen(f, tafel, d, block.data(), j, n, j == 0 ? nullptr : oben.data(), bild, groesster_index));
        PRUEFE(wachsen(oben, m.bytes, m.bytes));
        std::memcpy(oben.data(), block.data() + (n - 1) * zeile + 1, m.bytes);
        j += n;
    }
    return {};
}

std::expected<Bild, std::string> dekodieren(const Form& f) {
    const auto passes = durchgaenge(f);
    // Deflate makes at most 1032 bytes of one (a run of 258 in two bits), so
    // data too short for the rows are refused before anything is inflated.
    std::uint64_t gepackt = 0;
    for (const auto& teil : f.daten) gepackt += teil.size();
    if (gepackt * 1032 < rohbytes(f, passes)) return zu_wenige();
    Strom strom(f);
    PRUEFE(strom.oeffnen());
    // The picture's memory follows the rows its data fill: one inflated byte
    // can become 32 of the picture, so a picture sized from the header alone
    // would let a file of a few kilobytes take a gigabyte. A plain picture
    // grows as its rows come. Every pass of an interlaced one spreads over
    // its whole height, so it is taken once Adam7's first five passes, a
    // quarter of its pixels, are inflated; the last two then go into it
    // straight from the stream.
    Bild bild{{}, f.breite, f.hoehe};
    const std::size_t voll = 4 * std::size_t{f.breite} * f.hoehe;
    std::uint8_t groesster_index = 0;
    const Tafel tafel = f.kanaele == 1 ? tafel_fuer(f) : Tafel{};
    const auto vorne = passes.first(f.zeilensprung ? 5 : 0);
    {
        std::vector<std::uint8_t> roh;
        VERSUCH(ganz, inflaten(strom, roh, static_cast<std::size_t>(rohbytes(f, vorne))));
        if (!ganz) return zu_wenige();
        if (!vorne.empty()) PRUEFE(wachsen(bild.daten, voll, voll));
        std::uint8_t* zeilen = roh.data();
        for (const Durchgang& d : vorne) {
            const Masse m = masse(f, d);
            PRUEFE(zeilen_setzen(f, tafel, d, zeilen, 0, m.hoehe, nullptr, bild, groesster_index));
            zeilen += m.hoehe * (m.bytes + 1);
        }
    }
    for (const Durchgang& d : passes.subspan(vorne.size())) {
        PRUEFE(durchgang_stroemen(strom, f, tafel, d, bild, groesster_index));
    }
    PRUEFE(strom.abschliessen());
    if (f.farbtyp == 3 && groesster_index >= f.farben) {
        return std::unexpected(
            text::f("PNG: Palettenindex {} ausserhalb der Palette mit {} Farben", groesster_index, f.farben));
    }
    return bild;
}

}  // namespace

std::expected<Bild, std::string> lese_bytes(std::span<const std::uint8_t> png) {
    if (png.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::unexpected(text::f("PNG mit {} Byte ist zu gross", png.size()));
    }
    static constexpr std::uint8_t signatur[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(std::begin(signatur), std::end(signatur), png.begin())) {
        return std::unexpected(grund("keine PNG-Daten: Signatur fehlt", "unknown image type"));
    }
    VERSUCH(liste, chunks(png));
    VERSUCH(form, form_lesen(png, liste));
    return dekodieren(form);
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
