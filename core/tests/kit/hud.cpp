/*
 * Writes the test image and layout formats. dds builds a DDS header and patterned data for each
 * mip level. Single-colour PNGs come either from the Png writer or from a zlib-packed IDAT
 * assembled here. magma writes a layout file recording picture sizes, and magma_mass_offset gives
 * the byte where a record's sizes land. container_ablegen writes a built container to disk and
 * opens it again.
 */
#include "kit/hud.hpp"

#include <zlib.h>

#include <algorithm>

#include "kit/png.hpp"

namespace kit {

namespace {

// Bytes of one mip level: 4 per pixel when uncompressed, else 4×4 blocks of 8 (DXT1) or 16 bytes;
// 128×128 DXT1 gives 32·32·8 = 8192. Edges are clamped to 1 so shifted-down small levels still
// count one block.
std::uint32_t stufe_bytes(std::uint32_t b, std::uint32_t h, std::string_view fourcc) {
    b = std::max(b, 1u);
    h = std::max(h, 1u);
    if (fourcc.empty()) return 4 * b * h;
    return ((b + 3) / 4) * ((h + 3) / 4) * (fourcc == "DXT1" ? 8 : 16);
}

void fuellung(Schreiber& s, std::size_t n, std::uint8_t saat) {
    // The pattern seed + 13·i wraps at 256, so every level's bytes are non-uniform and start from
    // its own seed.
    for (std::size_t i = 0; i < n; ++i) s.u8(static_cast<std::uint8_t>(saat + 13 * i));
}

}  // namespace

Bytes dds(std::uint32_t breite, std::uint32_t hoehe, std::string_view fourcc, std::uint32_t stufen) {
    Schreiber s;
    // The two flag words differ by the DDS mipmap-count bit 0x20000, set only when there is more
    // than one level.
    s.text("DDS ").u32(124).u32(stufen > 1 ? 0xA1007 : 0x81007).u32(hoehe).u32(breite);
    // The linear size is that of the top level; the mip count is written only with several levels,
    // else 0.
    s.u32(stufe_bytes(breite, hoehe, fourcc)).u32(0).u32(stufen > 1 ? stufen : 0);
    for (int i = 0; i < 11; ++i) s.u32(0x52455300 + i);  // reserved words, kept by a writer with this header
    s.u32(32);
    if (fourcc.empty()) {
        // Uncompressed: alpha and RGB flags, 32 bits, with masks for red, green, blue and alpha in
        // that order.
        s.u32(0x41).u32(0).u32(32).u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000);
    } else {
        // Flag 0x4 means the FourCC that follows names the compression.
        s.u32(0x4).text(fourcc).u32(0).u32(0).u32(0).u32(0).u32(0);
    }
    // Texture caps, plus the complex and mipmap bits when there are several levels.
    s.u32(stufen > 1 ? 0x401008 : 0x1000).u32(0).u32(0).u32(0).u32(0);
    for (std::uint32_t i = 0; i < stufen; ++i) {
        // Level i halves both edges i times and uses i as its seed, so the levels differ from each
        // other.
        fuellung(s, stufe_bytes(breite >> i, hoehe >> i, fourcc), static_cast<std::uint8_t>(i));
    }
    return s.fertig();
}

Bytes png_flaeche(std::uint32_t breite, std::uint32_t hoehe, bild::Pixel farbe) {
    Png p{.breite = breite, .hoehe = hoehe, .farbtyp = 6, .tiefe = 8};
    p.proben.reserve(std::size_t{breite} * hoehe * 4);
    // Colour type 6 at depth 8 expects four samples per pixel, so the pixel's four bytes are
    // repeated breite × hoehe times.
    for (std::size_t i = 0; i < std::size_t{breite} * hoehe; ++i) p.proben.insert(p.proben.end(), farbe.begin(), farbe.end());
    return png(p);
}

Bytes png_flaeche_gepackt(std::uint32_t breite, std::uint32_t hoehe, bild::Pixel farbe) {
    // Rows of filter byte 0 and the pixels, all alike.
    Bytes zeile{0};
    for (std::uint32_t x = 0; x < breite; ++x) zeile.insert(zeile.end(), farbe.begin(), farbe.end());
    Bytes roh;
    roh.reserve(zeile.size() * hoehe);
    for (std::uint32_t y = 0; y < hoehe; ++y) roh.insert(roh.end(), zeile.begin(), zeile.end());
    uLongf laenge = compressBound(static_cast<uLong>(roh.size()));
    Bytes gepackt(laenge);
    // A failed compression returns empty bytes instead of a PNG.
    if (compress2(gepackt.data(), &laenge, roh.data(), static_cast<uLong>(roh.size()), 6) != Z_OK) return {};
    gepackt.resize(laenge);

    Bytes kopf;
    for (std::uint32_t v : {breite, hoehe}) {
        // PNG stores width and height big-endian, most significant byte first.
        for (int s = 24; s >= 0; s -= 8) kopf.push_back(static_cast<std::uint8_t>(v >> s));
    }
    // Bit depth 8, colour type 6, then compression, filter and interlace method 0.
    kopf.insert(kopf.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    Bytes aus(std::begin(png_signatur), std::end(png_signatur));
    for (const auto& chunk : {png_chunk("IHDR", kopf), png_chunk("IDAT", gepackt), png_chunk("IEND", {})}) {
        aus.insert(aus.end(), chunk.begin(), chunk.end());
    }
    return aus;
}

Bytes magma(const std::vector<MagmaBlatt>& blaetter, std::uint32_t tabelle) {
    Schreiber s;
    s.text("MAGMA");
    fuellung(s, 9, 0x40);
    s.u32(tabelle);
    // The header so far is 5 + 9 + 4 = 18 bytes, so this filler makes the 22 bytes after it start
    // exactly at offset `tabelle`.
    fuellung(s, tabelle - 18, 0x60);
    fuellung(s, 22, 0x80);
    s.u32(static_cast<std::uint32_t>(blaetter.size()));
    for (const auto& b : blaetter) {
        fuellung(s, 4, 0xA0);
        s.u32(static_cast<std::uint32_t>(b.name.size())).text(b.name);
        fuellung(s, 4, 0xC0);
        s.u16(b.breite).u16(b.hoehe);
    }
    fuellung(s, 8, 0xE0);
    return s.fertig();
}

std::uint32_t magma_mass_offset(const std::vector<MagmaBlatt>& blaetter, std::size_t i, std::uint32_t tabelle) {
    std::uint32_t pos = tabelle + 26;
    // Records start at tabelle + 26 and each takes 4 + 4 + name + 4 + 2 + 2 = 16 + name bytes; a
    // record's sizes sit 12 + name bytes into it, so a first record "alarm.dds" has them at
    // tabelle + 47.
    for (std::size_t k = 0; k < i; ++k) pos += 16 + static_cast<std::uint32_t>(blaetter[k].name.size());
    return pos + 12 + static_cast<std::uint32_t>(blaetter[i].name.size());
}

umd::UmdContainer container_ablegen(const std::filesystem::path& pfad, const UmdBau& bau) {
    schreib_datei(pfad, umd_bauen(bau));
    // value() turns a failed open into an exception instead of returning an empty container.
    return umd::UmdContainer::oeffnen(pfad).value();
}

}  // namespace kit
