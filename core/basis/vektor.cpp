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

namespace {

// The quarter-turn reduction of Cody and Waite: pi/2 in two parts, the first
// with 33 bits so that n * kViertelHoch is exact for any n below 2^20.
constexpr double kViertelHoch = 1.57079632673412561417e+00;
constexpr double kViertelTief = 6.07710050650619224932e-11;
constexpr double kZweiDurchPi = 6.36619772367581382433e-01;

// Minimax polynomials of sine and cosine on [-pi/4, pi/4].
double sin_kern(double x) {
    const double z = x * x;
    const double r = 8.33333333332248946124e-03 +
                     z * (-1.98412698298579493134e-04 +
                          z * (2.75573137070700676789e-06 +
                               z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)));
    return x + x * z * (-1.66666666666666324348e-01 + z * r);
}

double cos_kern(double x) {
    const double z = x * x;
    const double r = 4.16666666666666019037e-02 +
                     z * (-1.38888888888741095749e-03 +
                          z * (2.48015872894767294178e-05 +
                               z * (-2.75573143513906633035e-07 +
                                    z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
    return 1.0 - 0.5 * z + z * z * r;
}

// The angle reduced to [-pi/4, pi/4] and its quarter turns modulo 4.
struct Reduziert {
    double rest;
    int viertel;
};

Reduziert reduzieren(float winkel) {
    const double x = winkel;
    const double n = std::nearbyint(x * kZweiDurchPi);
    const double rest = (x - n * kViertelHoch) - n * kViertelTief;
    // n is a whole number; its low two bits are the quadrant.
    const double modulo = n - 4.0 * std::floor(n * 0.25);
    return {rest, static_cast<int>(modulo)};
}

// atan on [0, inf) after fdlibm's argument split: the result is an anchor
// atan value plus a polynomial in the reduced argument.
double atan_positiv(double x) {
    static constexpr double kAnker[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                         9.82793723247329054082e-01, 1.57079632679489655800e+00};
    static constexpr double kAnkerTief[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                             1.39033110312309984516e-17, 6.12323399573676603587e-17};
    int anker = -1;
    if (x >= 0.4375) {
        if (x < 0.6875) {
            anker = 0;
            x = (2.0 * x - 1.0) / (2.0 + x);
        } else if (x < 1.1875) {
            anker = 1;
            x = (x - 1.0) / (x + 1.0);
        } else if (x < 2.4375) {
            anker = 2;
            x = (x - 1.5) / (1.0 + 1.5 * x);
        } else {
            anker = 3;
            x = -1.0 / x;
        }
    }
    const double z = x * x;
    const double w = z * z;
    const double s1 = z * (3.33333333333329318027e-01 +
                           w * (1.42857142725034663711e-01 +
                                w * (9.09088713343650656196e-02 +
                                     w * (6.66107313738753120669e-02 +
                                          w * (4.97687799461593236017e-02 + w * 1.62858201153657823623e-02)))));
    const double s2 = w * (-1.99999999998764832476e-01 +
                           w * (-1.11111104054623557880e-01 +
                                w * (-7.69187620504482999495e-02 +
                                     w * (-5.83357013379057348645e-02 + w * -3.65315727442169155270e-02))));
    if (anker < 0) return x - x * (s1 + s2);
    return kAnker[anker] - ((x * (s1 + s2) - kAnkerTief[anker]) - x);
}

constexpr double kPi = 3.14159265358979311600e+00;

}  // namespace

float sinus(float winkel) {
    if (!std::isfinite(winkel)) return std::numeric_limits<float>::quiet_NaN();
    const auto [r, q] = reduzieren(winkel);
    switch (q) {
        case 0: return static_cast<float>(sin_kern(r));
        case 1: return static_cast<float>(cos_kern(r));
        case 2: return static_cast<float>(-sin_kern(r));
        default: return static_cast<float>(-cos_kern(r));
    }
}

float kosinus(float winkel) {
    if (!std::isfinite(winkel)) return std::numeric_limits<float>::quiet_NaN();
    const auto [r, q] = reduzieren(winkel);
    switch (q) {
        case 0: return static_cast<float>(cos_kern(r));
        case 1: return static_cast<float>(-sin_kern(r));
        case 2: return static_cast<float>(-cos_kern(r));
        default: return static_cast<float>(sin_kern(r));
    }
}

float arkustangens(float x) {
    if (std::isnan(x)) return x;
    const double a = atan_positiv(std::fabs(static_cast<double>(x)));
    return static_cast<float>(std::signbit(x) ? -a : a);
}

float arkustangens2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    const double ay = std::fabs(static_cast<double>(y));
    const double ax = std::fabs(static_cast<double>(x));
    double a;
    if (ay == 0.0) {
        a = std::signbit(x) ? kPi : 0.0;  // atan2(+-0, -0) is +-pi
    } else if (std::isinf(ay) && std::isinf(ax)) {
        a = std::signbit(x) ? 0.75 * kPi : 0.25 * kPi;
    } else if (ay <= ax) {
        a = atan_positiv(ay / ax);
        if (std::signbit(x)) a = kPi - a;
    } else {
        a = 0.5 * kPi - atan_positiv(ax / ay);
        if (std::signbit(x)) a = kPi - a;
    }
    return static_cast<float>(std::signbit(y) ? -a : a);
}

}  // namespace vektor
