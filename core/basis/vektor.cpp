#include "basis/vektor.hpp"

#include <bit>
#include <cstdint>
#include <limits>

namespace vektor {

namespace {

// pi/2 split into a float and its remainder.
constexpr float kHalbPiHoch = 1.5707962513e+00f;
constexpr float kHalbPiTief = 7.5497894159e-08f;

// A rational fit with asin(s) = s + s * r(s * s) for |s| <= 0.5.
float r(float z) {
    const float p = z * (1.6666586697e-01f + z * (-4.2743422091e-02f + z * -8.6563630030e-03f));
    const float q = 1.0f + z * -7.0662963390e-01f;
    return p / q;
}

}  // namespace

float arkuskosinus(float x) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t betrag = bits & 0x7FFFFFFF;
    const bool negativ = bits >> 31;
    if (betrag >= 0x3F800000) {  // |x| >= 1 or NaN
        if (betrag == 0x3F800000) return negativ ? 2 * kHalbPiHoch : 0.0f;
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (betrag < 0x3F000000) {                         // |x| < 0.5: pi/2 - asin(x)
        if (betrag <= 0x32800000) return kHalbPiHoch;  // |x| < 2^-26
        return kHalbPiHoch - (x - (kHalbPiTief - x * r(x * x)));
    }
    // |x| >= 0.5: acos(x) = 2 asin(sqrt((1 - |x|) / 2)), mirrored for x < 0.
    if (negativ) {
        const float z = (1 + x) * 0.5f;
        const float s = std::sqrt(z);
        const float w = r(z) * s - kHalbPiTief;
        return 2 * (kHalbPiHoch - (s + w));
    }
    const float z = (1 - x) * 0.5f;
    const float s = std::sqrt(z);
    // s split so that df * df is exact, which keeps the correction c precise.
    const float df = std::bit_cast<float>(std::bit_cast<std::uint32_t>(s) & 0xFFFFF000);
    const float c = (z - df * df) / (s + df);
    const float w = r(z) * s + c;
    return 2 * (df + w);
}

}  // namespace vektor
