// Single-precision 3-vector arithmetic, written out term by term in a fixed
// order so that every build computes the same bits.
#pragma once

#include <array>
#include <cmath>

namespace vektor {

using V3 = std::array<float, 3>;

inline V3 minus(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 plus(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 mal(const V3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline V3 durch(const V3& a, float s) { return {a[0] / s, a[1] / s, a[2] / s}; }
inline float punkt(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline V3 kreuz(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float laenge(const V3& a) { return std::sqrt(punkt(a, a)); }

// Arc cosine from basic operations only: the C libraries of the Linux and the
// Windows builds round their acosf differently.
float arkuskosinus(float x);

// Sine, cosine and arc tangents for the same reason, in radians. They work in
// double precision (fixed polynomials, so every build computes the same
// bits) and round once to float, which agrees with a good libm to the last
// bit nearly always. An infinite or NaN angle gives NaN; the reduction to
// a quarter turn loses accuracy only for angles far beyond any mesh's.
float sinus(float winkel);
float kosinus(float winkel);
float arkustangens(float x);
// The angle of (x, y) in -pi .. pi, as atan2(y, x) with its signed zeros and
// infinities.
float arkustangens2(float y, float x);

}  // namespace vektor
