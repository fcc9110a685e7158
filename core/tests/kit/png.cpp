/*
 * Writes PNG files for image tests from a Png description. Samples are packed into filter-0
 * scanlines, row by row or over seven interlace passes, then wrapped in a zlib stream inside IHDR,
 * optional PLTE and tRNS, one IDAT and IEND. png stores the stream uncompressed, and png_gepackt
 * compresses it with zlib. png_bricht_ab writes a flushed deflate stream of zeros followed by one
 * header byte. png_chunk and png_pruefsummen_neu let tests build or edit chunks and set their CRCs
 * again.
 */
#include "kit/png.hpp"

#include <algorithm>
#include <array>

#include <zlib.h>

namespace kit {

namespace {

std::uint32_t crc32(std::span<const std::uint8_t> daten) {
    static const auto tafel = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    // The CRC-32 that PNG chunks carry, one table lookup per byte; the table is built once, on the
    // first call.
    for (std::uint8_t x : daten) c = tafel[(c ^ x) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> daten) {
    std::uint32_t s1 = 1, s2 = 0;
    for (std::uint8_t x : daten) {
        // Adler-32, as a zlib stream ends with: both sums stay below 65521, s2 in the high half.
        s1 = (s1 + x) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    return (s2 << 16) | s1;
}

void be32(Bytes& ziel, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) ziel.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void setze_be32(Bytes& ziel, std::size_t pos, std::uint32_t v) {
    // Overwrites four bytes big-endian; pos + 4 must not exceed the size.
    for (std::size_t i = 0; i < 4; ++i) ziel[pos + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The filtered scanlines (filter 0) of the sub-image of every pixel
// (x0 + i·dx, y0 + j·dy); an empty sub-image has no lines at all.
void zeilen(const Png& b, std::uint32_t x0, std::uint32_t y0, std::uint32_t dx, std::uint32_t dy, Bytes& aus) {
    if (x0 >= b.breite || y0 >= b.hoehe) return;
    const auto n = static_cast<std::size_t>(png_kanaele(b.farbtyp));
    for (std::uint32_t y = y0; y < b.hoehe; y += dy) {
        aus.push_back(0);
        std::uint32_t bits = 0;
        int belegt = 0;
        for (std::uint32_t x = x0; x < b.breite; x += dx) {
            for (std::size_t k = 0; k < n; ++k) {
                // The index is into the full picture whatever the pass, so proben must hold
                // breite·hoehe·channels samples; at throws otherwise.
                const std::uint16_t wert = b.proben.at((std::size_t{y} * b.breite + x) * n + k);
                if (b.tiefe == 16) {
                    aus.push_back(static_cast<std::uint8_t>(wert >> 8));
                    aus.push_back(static_cast<std::uint8_t>(wert));
                    continue;
                }
                // Sub-byte samples are packed from the high bit down, and a byte goes out once
                // exactly 8 bits are filled; at depth 8 that is every sample.
                bits = (bits << b.tiefe) | wert;
                belegt += b.tiefe;
                if (belegt == 8) {
                    aus.push_back(static_cast<std::uint8_t>(bits));
                    bits = 0;
                    belegt = 0;
                }
            }
        }
        // A partial last byte is padded with zero bits on the right: three 1-bit samples 1, 0, 1
        // end as 0b10100000.
        if (belegt > 0) aus.push_back(static_cast<std::uint8_t>(bits << (8 - belegt)));
    }
}

}  // namespace

int png_kanaele(std::uint8_t farbtyp) {
    // Samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGBA, 1 for every other type.
    switch (farbtyp) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

Bytes png_chunk(std::string_view typ, std::span<const std::uint8_t> daten) {
    // Sized up front: GCC 12 misreports appending inserts here.
    Bytes aus(8 + daten.size() + 4);
    setze_be32(aus, 0, static_cast<std::uint32_t>(daten.size()));
    std::copy(typ.begin(), typ.end(), aus.begin() + 4);
    std::copy(daten.begin(), daten.end(), aus.begin() + 8);
    setze_be32(aus, 8 + daten.size(), crc32(std::span(aus).subspan(4, 4 + daten.size())));
    return aus;
}

void png_pruefsummen_neu(Bytes& datei) {
    // Starts after the 8-byte signature; a length reaching past the end stops the walk, and a tail
    // shorter than 12 bytes is left alone.
    for (std::size_t p = 8; p + 12 <= datei.size();) {
        const std::size_t laenge = std::size_t{datei[p]} << 24 | std::size_t{datei[p + 1]} << 16 |
                                   std::size_t{datei[p + 2]} << 8 | datei[p + 3];
        if (laenge > datei.size() - p - 12) return;
        setze_be32(datei, p + 8 + laenge, crc32(std::span(datei).subspan(p + 4, 4 + laenge)));
        p += 12 + laenge;
    }
}

Bytes zlib_gespeichert(std::span<const std::uint8_t> daten) {
    Bytes aus{0x78, 0x01};
    std::size_t pos = 0;
    do {
        // Stored blocks hold at most 65535 bytes: 70000 bytes become 65535 and 4465, only the last
        // flagged final. The do-while still writes one empty final block for empty input.
        const std::size_t n = std::min<std::size_t>(daten.size() - pos, 0xFFFF);
        aus.push_back(pos + n == daten.size() ? 1 : 0);
        // LEN, then its one's complement NLEN, both little-endian.
        aus.push_back(static_cast<std::uint8_t>(n));
        aus.push_back(static_cast<std::uint8_t>(n >> 8));
        aus.push_back(static_cast<std::uint8_t>(~n));
        aus.push_back(static_cast<std::uint8_t>(~n >> 8));
        aus.insert(aus.end(), daten.begin() + static_cast<std::ptrdiff_t>(pos), daten.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < daten.size());
    // The trailer is big-endian, unlike the block lengths.
    be32(aus, adler32(daten));
    return aus;
}

namespace {

// The filtered scanlines of the whole picture, pass by pass where it is
// interlaced.
Bytes alle_zeilen(const Png& b) {
    Bytes roh;
    if (b.interlaced) {
        static constexpr std::uint32_t durchgaenge[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        // Each row gives start x, start y, step x and step y of one pass, in pass order.
        for (const auto& d : durchgaenge) zeilen(b, d[0], d[1], d[2], d[3], roh);
    } else {
        zeilen(b, 0, 0, 1, 1, roh);
    }
    return roh;
}

// Signature, IHDR, PLTE and tRNS where given, one IDAT of `idat`, IEND.
Bytes datei(const Png& b, const Bytes& idat) {
    Bytes kopf;
    be32(kopf, b.breite);
    be32(kopf, b.hoehe);
    // Compression and filter method 0, then the interlace flag.
    kopf.insert(kopf.end(), {b.tiefe, b.farbtyp, 0, 0, static_cast<std::uint8_t>(b.interlaced ? 1 : 0)});

    Bytes aus(std::begin(png_signatur), std::end(png_signatur));
    auto anhaengen = [&aus](const Bytes& chunk) { aus.insert(aus.end(), chunk.begin(), chunk.end()); };
    anhaengen(png_chunk("IHDR", kopf));
    if (!b.palette.empty()) anhaengen(png_chunk("PLTE", b.palette));
    if (!b.trns.empty()) anhaengen(png_chunk("tRNS", b.trns));
    anhaengen(png_chunk("IDAT", idat));
    anhaengen(png_chunk("IEND", {}));
    return aus;
}

}  // namespace

Bytes png(const Png& b) { return datei(b, zlib_gespeichert(alle_zeilen(b))); }

Bytes png_gepackt(const Png& b) {
    const Bytes roh = alle_zeilen(b);
    // compressBound is an upper bound, so the buffer shrinks to the written length; a failing
    // compress2 yields empty Bytes, not a file.
    uLongf laenge = compressBound(static_cast<uLong>(roh.size()));
    Bytes strom(laenge);
    if (compress2(strom.data(), &laenge, roh.data(), static_cast<uLong>(roh.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    strom.resize(laenge);
    return datei(b, strom);
}

Bytes png_bricht_ab(const Png& kopf, std::size_t nullen, std::size_t laenge) {
    const Bytes roh(nullen, 0);
    z_stream z{};
    deflateInit(&z, 9);
    Bytes strom(deflateBound(&z, static_cast<uLong>(roh.size())) + 16);
    z.next_in = const_cast<Bytef*>(roh.data());
    z.avail_in = static_cast<uInt>(roh.size());
    z.next_out = strom.data();
    z.avail_out = static_cast<uInt>(strom.size());
    // Not the final block, and ending on a byte, so that the next header is
    // the byte 0x07: final, type 3.
    deflate(&z, Z_SYNC_FLUSH);
    // The stream so far, with no Adler-32 trailer.
    strom.resize(z.total_out);
    deflateEnd(&z);
    strom.push_back(0x07);
    // Zero bytes pad the stream up to laenge when it is shorter; only the header chunks come from
    // kopf.
    strom.resize(std::max(laenge, strom.size()), 0);
    return datei(kopf, strom);
}

}  // namespace kit
