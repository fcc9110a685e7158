// Little-endian words at byte positions: the reads that callers make after
// checking a range themselves, and the one writer every format builds its
// bytes with. A word that runs past the end reads as 0 and is not written,
// so a missed check can never touch memory outside the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bytes {

inline bool passt(std::span<const std::uint8_t> b, std::uint64_t pos, std::uint64_t n) {
    return pos <= b.size() && n <= b.size() - pos;
}

inline std::uint16_t u16_bei(std::span<const std::uint8_t> b, std::uint64_t pos) {
    if (!passt(b, pos, 2)) return 0;
    return static_cast<std::uint16_t>(b[pos] | b[pos + 1] << 8);
}

inline std::uint32_t u32_bei(std::span<const std::uint8_t> b, std::uint64_t pos) {
    if (!passt(b, pos, 4)) return 0;
    return std::uint32_t{b[pos]} | std::uint32_t{b[pos + 1]} << 8 | std::uint32_t{b[pos + 2]} << 16 |
           std::uint32_t{b[pos + 3]} << 24;
}

inline void haenge_u16(std::vector<std::uint8_t>& aus, std::uint16_t v) {
    aus.push_back(static_cast<std::uint8_t>(v));
    aus.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void haenge_u32(std::vector<std::uint8_t>& aus, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) aus.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void setze_u16(std::span<std::uint8_t> b, std::uint64_t pos, std::uint16_t v) {
    if (!passt(b, pos, 2)) return;
    b[pos] = static_cast<std::uint8_t>(v);
    b[pos + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void setze_u32(std::span<std::uint8_t> b, std::uint64_t pos, std::uint32_t v) {
    if (!passt(b, pos, 4)) return;
    for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace bytes
