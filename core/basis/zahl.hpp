// Float to integer, the one way every module converts: saturating at the
// integer type's ends, NaN as 0. A plain cast of NaN or of a value out of
// range is undefined, and std::clamp lets NaN through.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace zahl {

// `wert` truncated toward zero into I; below I's range gives its minimum,
// above its maximum, NaN gives 0. Callers that need rounding or flooring do
// it first (gerundet, std::floor).
template <std::integral I, std::floating_point F>
constexpr I saettigen(F wert) {
    if (!(wert == wert)) return 0;
    // Both ends as powers of two, exact in F: the minimum (0 or -2^(N-1))
    // and one past the maximum (2^N or 2^(N-1)).
    constexpr F unten = static_cast<F>(std::numeric_limits<I>::min());
    constexpr F oben = static_cast<F>(std::numeric_limits<I>::max() / 2 + 1) * F(2);
    if (wert <= unten) return std::numeric_limits<I>::min();
    if (wert >= oben) return std::numeric_limits<I>::max();
    return static_cast<I>(wert);
}

// Rounded half away from zero, then saturated. Not std::round: MinGW's
// roundf gives 1 for the float just below one half. The fraction wert - ganz
// is exact in F, so the half is decided on the value itself.
template <std::integral I, std::floating_point F>
I gerundet(F wert) {
    F ganz = std::trunc(wert);
    if (std::fabs(wert - ganz) >= F(0.5)) ganz += std::copysign(F(1), wert);
    return saettigen<I>(ganz);
}

// A colour or packed-vector byte: rounded half away from zero into 0..255,
// the same as gerundet<std::uint8_t> for every float, in fewer steps
// (pictures round millions of these).
// Without a float comparison or branch, so that a loop over a row's bytes
// vectorises: a float comparison may trap, and GCC keeps it as a branch.
// The bits of a non-negative float order as integers, so the clamp runs on
// them: negatives (NaN with the sign bit included) become +0, a NaN without
// it is cleared by the sign of 0x7F800000 - bits, and anything from 255 on
// becomes 255. The fraction v - ganz of the clamped value is exact, and
// doubling it is too, so its integer part is 1 exactly from one half on;
// adding one half to v instead would round 0.49999997 up to 1.
inline std::uint8_t byte_gerundet(float wert) {
    std::int32_t bits = std::max(std::bit_cast<std::int32_t>(wert), 0);
    bits &= ~((0x7F800000 - bits) >> 31);
    const float v = std::bit_cast<float>(std::min(bits, 0x437F0000));  // 255.0f
    const int ganz = static_cast<int>(v);
    return static_cast<std::uint8_t>(ganz + static_cast<int>((v - static_cast<float>(ganz)) * 2.0f));
}

}  // namespace zahl
