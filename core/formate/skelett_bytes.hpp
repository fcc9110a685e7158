// Little-endian field access at checked positions, shared by the scans of the
// skeletal mesh module. Callers test the bounds with `passt` first.
#pragma once

#include <cstdint>
#include <span>

namespace skelett::detail {

inline bool passt(std::span<const std::uint8_t> daten, std::uint64_t pos, std::uint64_t n) {
    return pos + n <= daten.size();
}

inline std::uint16_t u16_bei(std::span<const std::uint8_t> daten, std::uint64_t pos) {
    return static_cast<std::uint16_t>(daten[pos] | (daten[pos + 1] << 8));
}

inline std::uint32_t u32_bei(std::span<const std::uint8_t> daten, std::uint64_t pos) {
    return std::uint32_t{daten[pos]} | (std::uint32_t{daten[pos + 1]} << 8) | (std::uint32_t{daten[pos + 2]} << 16) |
           (std::uint32_t{daten[pos + 3]} << 24);
}

}  // namespace skelett::detail
