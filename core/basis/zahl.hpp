// Float to integer, the one way every module converts: saturating at the
// integer type's ends, NaN as 0. A plain cast of NaN or of a value out of
// range is undefined, and std::clamp lets NaN through.
#pragma once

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
// Below one half (NaN included) gives 0, from 255.5 on 255; between, the sum
// wert + 0.5 is exact or rounds within the integer below the next one, since
// no power of two lies in (n - 0.5, n) for an integer n >= 1.
inline std::uint8_t byte_gerundet(float wert) {
    if (!(wert >= 0.5f)) return 0;
    if (wert >= 255.5f) return 255;
    return static_cast<std::uint8_t>(static_cast<int>(wert + 0.5f));
}

}  // namespace zahl
