/*
 * Builds the byte bodies of texture and palette objects. A texture body is its tag bytes, a mip
 * count index, and then, for each mip, a jump mark, the length-prefixed pixel data, the width and
 * height, and both their floor log2 values. A palette body is its tag bytes, a colour count, and
 * four bytes per colour.
 */
#include "kit/textur.hpp"

namespace kit {

namespace {

// Floor of log2 by repeated halving: 0 and 1 give 0, 256 gives 8, 300 gives 8.
std::uint8_t log2_boden(std::uint32_t v) {
    std::uint8_t b = 0;
    while (v > 1) {
        v >>= 1;
        ++b;
    }
    return b;
}

}  // namespace

Bytes textur_objekt(const Bytes& tags, const std::vector<MipRoh>& mips, std::uint32_t offset) {
    Schreiber s;
    s.bytes(tags).index(static_cast<std::int64_t>(mips.size()));
    for (const auto& m : mips) {
        const std::size_t marke = s.groesse();
        s.u32(0).index(static_cast<std::int64_t>(m.daten.size())).bytes(m.daten);
        // The mark is patched only after the data is written, because it holds the absolute file
        // position of the width field. With offset 1000 and 40 bytes written so far, the mark
        // holds 1040.
        s.setze_u32(marke, offset + static_cast<std::uint32_t>(s.groesse()));  // the width field comes next
        s.u32(m.breite).u32(m.hoehe).u8(log2_boden(m.breite)).u8(log2_boden(m.hoehe));
    }
    return s.fertig();
}

Bytes palette_objekt(const Bytes& tags, const std::vector<std::array<std::uint8_t, 4>>& farben) {
    Schreiber s;
    s.bytes(tags).index(static_cast<std::int64_t>(farben.size()));
    for (const auto& f : farben) s.bytes(f);
    return s.fertig();
}

}  // namespace kit
