/*
 * Converts between RGBA pictures and the byte layouts of texture mips, and computes how large
 * those layouts are. Block formats are written by sammle and packe_bloecke and read by
 * lese_bloecke, which hand 4 x 4 blocks to the dxt codec. Pixel-by-pixel formats are read through
 * lese_pixel and pixel_bytes and written by packe. mipkette calls packe once per level while
 * halving the picture, and aus_bild checks the sides before wrapping that chain in a Textur.
 * Pictures hold four bytes per pixel with alpha last.
 */
#include "formate/textur.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/dxt.hpp"

namespace textur {

namespace {

// Indexed by Format::Code, so the order must match the enum; Unbekannt has no entry and name()
// never looks it up.
constexpr const char* format_namen[] = {"P8",   "RGBA7", "RGB16", "DXT1", "RGB8",      "RGBA8", "NODATA",
                                        "DXT3", "DXT5",  "L8",    "G16",  "RRRGGGBBB", "V8U8"};

// Beyond this a stored mip size is corrupt, not a picture: refusing it keeps
// a damaged file from costing gigabytes.
constexpr std::uint32_t max_seite = 8192;

// Rounds each side up to whole blocks: 5 x 3 pixels gives 2 x 1 = 2 blocks.
std::uint64_t bloecke(std::uint64_t breite, std::uint64_t hoehe) {
    return ((breite + 3) / 4) * ((hoehe + 3) / 4);
}

// The 16 pixels of block (bx, by); blocks at the right and bottom edges
// repeat the last column and row.
void sammle(const bild::Bild& bild, std::uint32_t bx, std::uint32_t by, dxt::Block& px) {
    // Only the width decides the fast path; rows past the bottom are clamped on both paths. In a
    // 6-pixel-wide picture block 1 covers columns 4 to 7, so it takes the slow path and columns 6
    // and 7 repeat column 5.
    const bool ganz = 4 * bx + 4 <= bild.breite;
    for (std::uint32_t y = 0; y < 4; ++y) {
        const std::uint64_t zeile = std::min(4 * by + y, bild.hoehe - 1);
        const std::uint8_t* quelle = &bild.daten[4 * zeile * bild.breite];
        if (ganz) {
            // 16 bytes are four whole pixels of one row.
            std::memcpy(&px[16 * y], quelle + 16 * bx, 16);
            continue;
        }
        for (std::uint32_t x = 0; x < 4; ++x) {
            std::memcpy(&px[4 * (4 * y + x)], quelle + 4 * std::min(4 * bx + x, bild.breite - 1), 4);
        }
    }
}

std::vector<std::uint8_t> packe_bloecke(const bild::Bild& bild, Format::Code code) {
    std::vector<std::uint8_t> aus;
    // With no pixels there is no last row or column to clamp against in sammle.
    if (bild.leer()) return aus;
    const std::uint32_t breit = (bild.breite + 3) / 4, hoch = (bild.hoehe + 3) / 4;
    // DXT1 blocks hold only the 8 colour bytes; DXT3 and DXT5 put 8 alpha bytes in front of them.
    const std::size_t groesse = code == Format::DXT1 ? 8 : 16;
    aus.resize(std::size_t{breit} * hoch * groesse);
    // One row of blocks at a time: the colour encoder works on several
    // blocks together.
    std::vector<dxt::Block> reihe(breit);
    for (std::uint32_t by = 0; by < hoch; ++by) {
        std::uint8_t* ziel = aus.data() + std::size_t{by} * breit * groesse;
        for (std::uint32_t bx = 0; bx < breit; ++bx) {
            sammle(bild, bx, by, reihe[bx]);
            // The alpha encoders fill the first 8 bytes of each 16-byte block; the colour pass
            // after the row fills the last 8.
            if (code == Format::DXT3) dxt::packe_alpha_explizit(reihe[bx], ziel + bx * groesse);
            if (code == Format::DXT5) dxt::packe_alpha_interpoliert(reihe[bx], ziel + bx * groesse);
        }
        // ziel + groesse - 8 is the colour half of the row's first block, and groesse is the step
        // from block to block, so colours land at offset 0 of every DXT1 block and at offset 8 of
        // every DXT3 or DXT5 block.
        dxt::packe_farben(reihe, ziel + groesse - 8, groesse);
    }
    return aus;
}

void lese_bloecke(std::span<const std::uint8_t> daten, Format::Code code, bild::Bild& bild) {
    const std::size_t groesse = code == Format::DXT1 ? 8 : 16;
    const std::uint32_t breit = (bild.breite + 3) / 4;
    // Short data decode only as many whole blocks as they hold, and later pixels keep what
    // Bild::neu put there. For example, an 8 x 8 DXT1 mip needs 4 blocks (32 bytes); 20 bytes
    // decode 2 blocks, which is the top row of blocks.
    const std::uint64_t anzahl = std::min<std::uint64_t>(bloecke(bild.breite, bild.hoehe), daten.size() / groesse);
    dxt::Block px;
    for (std::uint64_t i = 0; i < anzahl; ++i) {
        const std::uint8_t* block = daten.data() + i * groesse;
        // The colour half is read from where packe_bloecke put it; the flag is true only for DXT1.
        dxt::lese_farbe(block + groesse - 8, code == Format::DXT1, px);
        if (code == Format::DXT3) dxt::lese_alpha_explizit(block, px);
        if (code == Format::DXT5) dxt::lese_alpha_interpoliert(block, px);
        // Blocks run row by row. With breit 3, block 4 starts at pixel (4, 4).
        const std::uint64_t x0 = i % breit * 4, y0 = i / breit * 4;
        // The parts of an edge block beyond the picture are decoded but dropped.
        for (std::uint32_t y = 0; y < 4 && y0 + y < bild.hoehe; ++y) {
            for (std::uint32_t x = 0; x < 4 && x0 + x < bild.breite; ++x) {
                std::memcpy(&bild.daten[4 * ((y0 + y) * bild.breite + x0 + x)], &px[4 * (4 * y + x)], 4);
            }
        }
    }
}

// Maps -1..1 to 0..255, truncating and clamping: 0 gives 127, 1 gives 255 and -1 gives 0.
std::uint8_t v8u8_kanal(float wert) {
    return static_cast<std::uint8_t>(std::clamp((wert * 0.5f + 0.5f) * 255.0f, 0.0f, 255.0f));
}

// One pixel of the formats stored pixel by pixel; `p` holds the unit's bytes.
bild::Pixel lese_pixel(Format::Code code, const std::uint8_t* p, const Palette* palette) {
    switch (code) {
        // The bytes are stored as blue, green, red, alpha and are swapped into the picture's
        // order; RGB8 below does the same without alpha.
        case Format::RGBA8: return {p[2], p[1], p[0], p[3]};
        case Format::RGB8: return {p[2], p[1], p[0], 255};
        case Format::L8: return {p[0], p[0], p[0], 255};
        case Format::V8U8: {
            // Signed bytes are divided by 127, so -128 lands slightly below -1 and is clamped by
            // v8u8_kanal.
            const float x = static_cast<float>(static_cast<std::int8_t>(p[0])) / 127.0f;
            const float y = static_cast<float>(static_cast<std::int8_t>(p[1])) / 127.0f;
            // Rebuilds the third component of a unit vector; the min keeps the square root's
            // argument from going negative when x and y lie outside the unit circle. For example,
            // bytes 127 and 0 give x = 1, y = 0 and z = 0, which is the pixel (255, 127, 127,
            // 255).
            const float z = std::sqrt(1.0f - std::min(x * x + y * y, 1.0f));
            return {v8u8_kanal(x), v8u8_kanal(y), v8u8_kanal(z), 255};
        }
        // Only P8 reaches this branch, and nach_rgba supplies a palette for it. An index past the
        // palette's end shows as opaque magenta instead of reading out of bounds.
        default: return p[0] < palette->size() ? (*palette)[p[0]] : bild::Pixel{255, 0, 255, 255};
    }
}

// Bytes per stored pixel for the formats lese_pixel handles.
std::size_t pixel_bytes(Format::Code code) {
    switch (code) {
        case Format::RGBA8: return 4;
        case Format::RGB8: return 3;
        case Format::V8U8: return 2;
        default: return 1;  // L8, P8
    }
}

}  // namespace

std::string Format::name() const {
    const Code c = code();
    // An unknown byte is shown by its number, since format_namen has no entry for it.
    return c == Unbekannt ? text::f("Format {}", roh_) : format_namen[c];
}

std::optional<std::uint64_t> Format::bytes(std::uint32_t breite, std::uint32_t hoehe) const {
    // Sides of 0 count as 1. Widening to 64 bits keeps w * h exact, since 65536 x 65536 is 2^32
    // units.
    const std::uint64_t w = std::max<std::uint32_t>(breite, 1), h = std::max<std::uint32_t>(hoehe, 1);
    std::uint64_t einheiten = w * h, je = 0;
    switch (code()) {
        case P8:
        case L8: je = 1; break;
        case RGBA7:
        case RGB16:
        case G16:
        case V8U8: je = 2; break;
        case RGB8: je = 3; break;
        case RGBA8: je = 4; break;
        // A 6 x 6 DXT1 mip is 2 x 2 blocks of 8 bytes, which is 32 bytes.
        case DXT1: einheiten = bloecke(w, h), je = 8; break;
        case DXT3:
        case DXT5: einheiten = bloecke(w, h), je = 16; break;
        // NODATA, RRRGGGBBB and unknown bytes have no layout.
        default: return std::nullopt;
    }
    std::uint64_t summe;
    // On overflow the result saturates at the maximum instead of wrapping to a small size.
    if (__builtin_mul_overflow(einheiten, je, &summe)) return std::numeric_limits<std::uint64_t>::max();
    return summe;
}

std::expected<std::vector<std::uint8_t>, std::string> packe(const bild::Bild& bild, Format format) {
    const Format::Code code = format.code();
    switch (code) {
        case Format::DXT1:
        case Format::DXT3:
        case Format::DXT5: return packe_bloecke(bild, code);
        case Format::RGBA8:
        case Format::L8: break;
        // Every format other than the three block formats, RGBA8 and L8 is an error that names it.
        default: return std::unexpected(text::f("{} kann ich noch nicht packen", format.name()));
    }
    // Trailing bytes that do not make a whole pixel are ignored.
    const std::size_t pixel = bild.daten.size() / 4;
    std::vector<std::uint8_t> aus(code == Format::RGBA8 ? 4 * pixel : pixel);
    for (std::size_t i = 0; i < pixel; ++i) {
        const std::uint8_t* p = &bild.daten[4 * i];
        if (code == Format::RGBA8) {
            // Mirrors lese_pixel: red and blue go back to the stored order.
            aus[4 * i] = p[2];
            aus[4 * i + 1] = p[1];
            aus[4 * i + 2] = p[0];
            aus[4 * i + 3] = p[3];
        } else {
            // Grey is the truncated mean of red, green and blue, and alpha is lost: (10, 20, 31)
            // gives 61 / 3 = 20.
            aus[i] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
        }
    }
    return aus;
}

std::optional<bild::Bild> nach_rgba(const Textur& textur, std::size_t mip, const std::optional<Palette>& palette) {
    if (mip >= textur.mips.size()) return std::nullopt;
    const Mip& m = textur.mips[mip];
    const Format::Code code = textur.format.code();
    switch (code) {
        case Format::P8:
            // P8 without a palette has no colours to look up.
            if (!palette) return std::nullopt;
            break;
        case Format::DXT1:
        case Format::DXT3:
        case Format::DXT5:
        case Format::RGBA8:
        case Format::RGB8:
        case Format::L8:
        case Format::V8U8: break;
        default: return std::nullopt;
    }
    // Sides of 0 count as 1, as in Format::bytes. The limit is checked before neu allocates the
    // picture.
    const std::uint32_t breite = std::max<std::uint32_t>(m.breite, 1), hoehe = std::max<std::uint32_t>(m.hoehe, 1);
    if (breite > max_seite || hoehe > max_seite) return std::nullopt;
    bild::Bild aus = bild::Bild::neu(breite, hoehe);
    if (code == Format::DXT1 || code == Format::DXT3 || code == Format::DXT5) {
        lese_bloecke(m.daten, code, aus);
        return aus;
    }
    const std::size_t je = pixel_bytes(code);
    // Short data fill only the leading pixels: a 4 x 4 RGB8 mip with 30 bytes fills 10 pixels.
    const std::size_t anzahl = std::min<std::size_t>(std::size_t{breite} * hoehe, m.daten.size() / je);
    for (std::size_t i = 0; i < anzahl; ++i) {
        // The pointer is null only when no palette was given, and lese_pixel needs it only for P8,
        // which was refused above in that case.
        const bild::Pixel p = lese_pixel(code, &m.daten[i * je], palette ? &*palette : nullptr);
        std::memcpy(&aus.daten[4 * i], p.data(), 4);
    }
    return aus;
}

std::expected<std::vector<Mip>, std::string> mipkette(const bild::Bild& bild, Format format, std::uint32_t min_seite) {
    // A minimum side of 0 would halve a 1 x 1 picture for ever.
    min_seite = std::max<std::uint32_t>(min_seite, 1);
    std::vector<Mip> mips;
    bild::Bild stufe = bild;
    while (true) {
        VERSUCH(daten, packe(stufe, format));
        mips.push_back({std::move(daten), stufe.breite, stufe.hoehe, 0});
        // The chain stops as soon as either side reaches min_seite: 256 x 64 with min_seite 16
        // yields 256 x 64, 128 x 32 and 64 x 16. Each level is packed from the halved picture, not
        // from the previous level's bytes.
        if (stufe.breite <= min_seite || stufe.hoehe <= min_seite) return mips;
        stufe = stufe.halbiert();
    }
}

std::expected<Textur, std::string> aus_bild(const bild::Bild& bild, Format format, std::uint32_t min_seite) {
    // has_single_bit is false for 0, so a picture with a zero side is refused too.
    if (!std::has_single_bit(bild.breite) || !std::has_single_bit(bild.hoehe)) {
        return std::unexpected(text::f("{}x{} ist keine Zweierpotenz", bild.breite, bild.hoehe));
    }
    VERSUCH(mips, mipkette(bild, format, min_seite));
    // usize and vsize take the picture's sides, and palette reference 0 means none.
    return Textur{0, std::move(mips), bild.breite, bild.hoehe, format};
}

}  // namespace textur
