/*
 * Reads little-endian values from a byte span through a cursor, and writes and measures the signed
 * compact index. Every Leser read passes through bereich, which checks the bounds and advances
 * pos_ only on success. A failed read therefore leaves the cursor in place and returns a
 * LeseFehler::Ende that VERSUCH hands straight up.
 */
#include "basis/reader.hpp"

#include <bit>
#include <cstring>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace reader {

std::string LeseFehler::anzeige() const {
    if (const auto* e = std::get_if<Ende>(&art)) {
        return text::f("Daten enden vorzeitig bei Offset {} (brauche {}, habe {})", e->offset, e->brauche, e->habe);
    }
    return text::f("Unplausibler Wert: {}", std::get<Unplausibel>(art).text);
}

std::string LeseFehler::debug() const {
    if (const auto* e = std::get_if<Ende>(&art)) {
        return text::f("Ende {{ offset: {}, brauche: {}, habe: {} }}", e->offset, e->brauche, e->habe);
    }
    return text::f("Unplausibel({})", text::debug(std::get<Unplausibel>(art).text));
}

Leser::Leser(std::span<const std::uint8_t> bytes, std::uint32_t position) : bytes_(bytes), pos_(position) {}

// Summed in 64 bits so pos_ + n cannot wrap; pos_ 10 and n 8 over 12 bytes fails with habe 2, and
// habe is 0 when the position was set past the end.
Ergebnis<std::span<const std::uint8_t>> Leser::bereich(std::uint32_t n) {
    const std::uint64_t ende = std::uint64_t{pos_} + n;
    if (ende > bytes_.size()) {
        const std::uint32_t habe = pos_ < bytes_.size() ? static_cast<std::uint32_t>(bytes_.size() - pos_) : 0;
        return std::unexpected(LeseFehler{LeseFehler::Ende{pos_, n, habe}});
    }
    auto teil = bytes_.subspan(pos_, n);
    pos_ += n;
    return teil;
}

template <class T>
Ergebnis<T> Leser::lies() {
    using Roh = std::conditional_t<sizeof(T) == 1, std::uint8_t, std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;
    VERSUCH(b, bereich(sizeof(T)));
    Roh v = 0;
    // Bytes are taken last to first, each shifted in below the earlier ones: {0x34, 0x12} gives
    // 0x12, then 0x1234; bit_cast then reinterprets the raw bits as the signed or float type.
    for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<Roh>((v << 8) | b[i]);
    return std::bit_cast<T>(v);
}

Ergebnis<std::uint8_t> Leser::u8() { return lies<std::uint8_t>(); }
Ergebnis<std::uint16_t> Leser::u16() { return lies<std::uint16_t>(); }
Ergebnis<std::int16_t> Leser::i16() { return lies<std::int16_t>(); }
Ergebnis<std::uint32_t> Leser::u32() { return lies<std::uint32_t>(); }
Ergebnis<std::int32_t> Leser::i32() { return lies<std::int32_t>(); }
Ergebnis<float> Leser::f32() { return lies<float>(); }
Ergebnis<std::span<const std::uint8_t>> Leser::nimm(std::uint32_t n) { return bereich(n); }

Ergebnis<std::int64_t> Leser::index() {
    VERSUCH(b0, u8());
    // First byte: bit 7 is the sign, bit 6 says more bytes follow, bits 0-5 are the lowest
    // magnitude bits; up to four more bytes add 7 bits each, bit 7 marking another. 0x45 0x02
    // reads 5 | 2 << 6 = 133.
    std::uint64_t betrag = b0 & 0x3F;
    if (b0 & 0x40) {
        for (int k = 1; k <= 4; ++k) {
            VERSUCH(weiteres, u8());
            betrag |= std::uint64_t{weiteres & 0x7Fu} << (6 + 7 * (k - 1));
            if (!(weiteres & 0x80)) break;
        }
    }
    const auto wert = static_cast<std::int64_t>(betrag);
    return (b0 & 0x80) ? -wert : wert;
}

void schreibe_index(std::int64_t wert, std::vector<std::uint8_t>& ziel) {
    // Magnitude by unsigned negation, so the most negative int64 does not overflow.
    const std::uint64_t m = wert < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(wert) : static_cast<std::uint64_t>(wert);
    std::uint8_t erstes = m & 0x3F;
    if (wert < 0) erstes |= 0x80;
    if (m >= 64) erstes |= 0x40;
    ziel.push_back(erstes);
    if (m < 64) return;
    std::uint64_t r = m >> 6;
    while (true) {
        const bool weiter = r >= 128;
        ziel.push_back(static_cast<std::uint8_t>((r & 0x7F) | (weiter ? 0x80 : 0)));
        r >>= 7;
        if (!weiter) break;
    }
}

std::size_t index_laenge(std::int64_t wert) {
    // Measured by encoding into a scratch buffer, so the count always agrees with schreibe_index.
    std::vector<std::uint8_t> probe;
    probe.reserve(5);
    schreibe_index(wert, probe);
    return probe.size();
}

}  // namespace reader
