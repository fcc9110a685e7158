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

}  // namespace vektor
