/*
 * Converts DDS files to and from textur::Textur records. lese checks the magic, takes the format
 * from the FourCC or requires 32 bits per pixel, then slices levels from byte 128 on, halving the
 * sides until the data runs out or 1 x 1 is reached. schreibe builds a new 128-byte header.
 * schreibe_wie keeps a template's header and overwrites only the flag, size, mip, caps and, where
 * it differs, FourCC fields. Both writers share setze_groessen and append every mip's bytes in
 * order via mit_mips.
 */
#include "formate/dds.hpp"

#include <algorithm>
#include <limits>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace dds {

namespace {

using textur::Format;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kKopf = 128;  // magic and the 124-byte header
constexpr std::uint32_t kMagie = 0x20534444;  // "DDS "

// Header fields, as offsets from the start of the file.
constexpr std::size_t kFlags = 8, kHoehe = 12, kBreite = 16, kLinear = 20, kMips = 28, kPfFlags = 80, kFourCC = 84,
                      kBits = 88, kCaps = 108;

constexpr std::uint32_t kMipFlag = 0x20000;    // header flag: mip count valid
constexpr std::uint32_t kKette = 0x401008;     // caps: complex, mipmap, texture
constexpr std::uint32_t kFourCCFlag = 0x4;

using bytes::setze_u32;
using bytes::u32_bei;

// A buffer shorter than the full header is never taken as DDS, so the fixed-offset reads up to
// byte 124 stay inside it.
bool ist_dds(std::span<const std::uint8_t> d) { return d.size() >= kKopf && u32_bei(d, 0) == kMagie; }

bool ist_dxt(Format f) { return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5; }

std::uint32_t fourcc(Format f) {
    const char ziffer = f == Format::DXT1 ? '1' : f == Format::DXT3 ? '3' : '5';
    // 'D' sits in the lowest byte, matching kMagie's layout. Anything but DXT1 or DXT3 gets '5',
    // so callers check ist_dxt first.
    return 'D' | ('X' << 8) | ('T' << 16) | (std::uint32_t(ziffer) << 24);
}

// Formats without any defined layout cannot be written in any form.
std::expected<void, std::string> bekannt(Format f) {
    const Format::Code c = f.code();
    if (c == Format::NODATA || c == Format::RRRGGGBBB || c == Format::Unbekannt) {
        return std::unexpected(text::f("{} kenne ich nicht", f.name()));
    }
    return {};
}

// Byte size of the top level from USize and VSize, as the header's linear
// size; a size beyond 32 bits is stored as the largest value.
std::uint32_t linear(const textur::Textur& t) {
    // A format whose size bytes() cannot give yields 0.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(t.format.bytes(t.usize, t.vsize).value_or(0), std::numeric_limits<std::uint32_t>::max()));
}

// The size fields both writers set alike.
void setze_groessen(Bytes& kopf, const textur::Textur& t) {
    setze_u32(kopf, kHoehe, t.vsize);
    setze_u32(kopf, kBreite, t.usize);
    setze_u32(kopf, kLinear, linear(t));
    // A single level stores a mip count of 0, matching the mip flag, which is set only for chains.
    setze_u32(kopf, kMips, t.mips.size() >= 2 ? static_cast<std::uint32_t>(t.mips.size()) : 0);
}

Bytes mit_mips(Bytes kopf, const textur::Textur& t) {
    for (const auto& m : t.mips) kopf.insert(kopf.end(), m.daten.begin(), m.daten.end());
    return kopf;
}

}  // namespace

std::expected<textur::Textur, std::string> lese(std::span<const std::uint8_t> daten) {
    if (!ist_dds(daten)) return std::unexpected(std::string("keine DDS-Datei"));
    Format format = Format::RGBA8;
    // Without the FourCC flag, only 32-bit data is read, and it is taken as RGBA8 whatever the
    // channel masks hold.
    if (!(u32_bei(daten, kPfFlags) & kFourCCFlag)) {
        const std::uint32_t bits = u32_bei(daten, kBits);
        if (bits != 32) return std::unexpected(text::f("{} Bit pro Pixel kann ich nicht lesen", bits));
    } else {
        // Offset 84 plus 4 lies within the 128 bytes ist_dds guaranteed.
        const auto cc = daten.subspan(kFourCC, 4);
        const bool dxt = cc[0] == 'D' && cc[1] == 'X' && cc[2] == 'T';
        if (dxt && cc[3] == '1') {
            format = Format::DXT1;
        } else if (dxt && cc[3] == '3') {
            format = Format::DXT3;
        } else if (dxt && cc[3] == '5') {
            format = Format::DXT5;
        } else {
            return std::unexpected(
                text::f("unbekanntes FourCC {}", text::druckbar_oder_hex(cc, text::Hexfolge::WortLe)));
        }
    }
    // Zero sides count as 1, so a 0 x 0 header still reads one 1 x 1 level. A mip count of 0
    // likewise means one level.
    std::uint32_t w = std::max<std::uint32_t>(u32_bei(daten, kBreite), 1);
    std::uint32_t h = std::max<std::uint32_t>(u32_bei(daten, kHoehe), 1);
    const std::uint32_t stufen = std::max<std::uint32_t>(u32_bei(daten, kMips), 1);
    textur::Textur t{0, {}, w, h, format};
    // Levels are taken while their bytes are there; a 1 x 1 level ends the
    // chain whatever the count says, so the loop runs at most 33 times.
    std::size_t pos = kKopf;
    for (std::uint32_t i = 0; i < stufen; ++i) {
        const std::uint64_t groesse = *format.bytes(w, h);
        // The size is compared against the bytes remaining rather than pos + groesse. pos never
        // passes the size, since it only grows by levels that fit. Example: 256 x 128 yields nine
        // levels, 256x128 down to 2x1 and 1x1, then stops.
        if (groesse > daten.size() - pos) break;
        const auto stufe = daten.subspan(pos, static_cast<std::size_t>(groesse));
        t.mips.push_back({Bytes(stufe.begin(), stufe.end()), w, h, 0});
        pos += stufe.size();
        if (w == 1 && h == 1) break;
        // Each side halves but stays at least 1, e.g. 4 x 1 becomes 2 x 1, then 1 x 1.
        w = std::max<std::uint32_t>(w / 2, 1);
        h = std::max<std::uint32_t>(h / 2, 1);
    }
    if (t.mips.empty()) return std::unexpected(std::string("keine Bilddaten"));
    return t;
}

std::expected<Bytes, std::string> schreibe(const textur::Textur& t) {
    PRUEFE(bekannt(t.format));
    const bool dxt = ist_dxt(t.format);
    // Only DXT1, DXT3, DXT5 and RGBA8 get past here.
    if (!dxt && t.format != Format::RGBA8) {
        return std::unexpected(text::f("{} kann ich nicht als DDS schreiben", t.format.name()));
    }
    const bool kette = t.mips.size() >= 2;
    Bytes kopf(kKopf, 0);
    setze_u32(kopf, 0, kMagie);
    setze_u32(kopf, 4, 124);
    // The mip-count flag is set only for a chain of two or more levels.
    setze_u32(kopf, kFlags, 0x81007 | (kette ? kMipFlag : 0));
    setze_groessen(kopf, t);
    setze_u32(kopf, 76, 32);  // pixel-format size
    if (dxt) {
        setze_u32(kopf, kPfFlags, kFourCCFlag);
        setze_u32(kopf, kFourCC, fourcc(t.format));
    } else {
        setze_u32(kopf, kPfFlags, 0x41);  // RGB with alpha
        setze_u32(kopf, kBits, 32);
        setze_u32(kopf, 92, 0x00FF0000);
        setze_u32(kopf, 96, 0x0000FF00);
        setze_u32(kopf, 100, 0x000000FF);
        setze_u32(kopf, 104, 0xFF000000);
    }
    // The chain caps bits are likewise set only for a chain.
    setze_u32(kopf, kCaps, 0x1000 | (kette ? kKette : 0));
    return mit_mips(std::move(kopf), t);
}

std::expected<Bytes, std::string> schreibe_wie(std::span<const std::uint8_t> vorlage, const textur::Textur& t) {
    // A template that is not DDS, or a non-DXT format, gets a new header from schreibe, which also
    // handles the errors.
    if (!ist_dds(vorlage)) return schreibe(t);
    PRUEFE(bekannt(t.format));
    if (!ist_dxt(t.format)) return schreibe(t);
    const bool kette = t.mips.size() >= 2;
    // The template's whole header is kept, so fields not set below survive. ist_dds above
    // guaranteed these 128 bytes exist.
    Bytes kopf(vorlage.begin(), vorlage.begin() + kKopf);
    // The mip flag is cleared first, so a chain template written with one level loses it.
    setze_u32(kopf, kFlags, (u32_bei(kopf, kFlags) & ~kMipFlag) | (kette ? kMipFlag : 0));
    setze_groessen(kopf, t);
    const std::uint32_t caps = u32_bei(kopf, kCaps);
    // One level: the chain bits are cleared and 0x1000 is set. A chain keeps the template's other
    // caps bits.
    setze_u32(kopf, kCaps, kette ? caps | kKette : (caps & ~kKette) | 0x1000);
    // The pixel-format fields are touched only when the FourCC differs. On a change, the flags
    // become exactly the FourCC flag and any other template bits there are dropped.
    if (u32_bei(kopf, kFourCC) != fourcc(t.format)) {
        setze_u32(kopf, kPfFlags, kFourCCFlag);
        setze_u32(kopf, kFourCC, fourcc(t.format));
    }
    return mit_mips(std::move(kopf), t);
}

}  // namespace dds
