#include "geometrie/figur.hpp"

#include <algorithm>
#include <cmath>

namespace figur {

namespace {

using vektor::V3;

constexpr float kPi = 3.14159265f;
constexpr float kHalbPi = 1.5707964f;

// Raised-cosine window: 1 at t = 0, 0 from |t| = 1 on, and 0 for NaN. The
// cosine of |t| keeps it even bit for bit.
float fenster(float t) {
    const float a = std::fabs(t);
    if (!(a < 1.0f)) return 0;
    return (1.0f + vektor::kosinus(kPi * a)) / 2.0f;
}

// Smoothstep of t clamped to [0, 1].
float rampe(float t) {
    const float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// Distance of p from the segment p0 to p0 + d.
float strecke(const V3& p, const V3& p0, const V3& d) {
    const float t = std::clamp(vektor::punkt(vektor::minus(p, p0), d) / vektor::punkt(d, d), 0.0f, 1.0f);
    return vektor::laenge(vektor::minus(p, vektor::plus(p0, vektor::mal(d, t))));
}

}  // namespace

V3 athletisch(const V3& p, float k) {
    // The field is worked out on the side x >= 0 and dx mirrored at the end:
    // the same bits as mirroring every x term, and zeros keep their mirrored
    // sign too.
    const float sg = p[0] < 0 ? -1.0f : 1.0f;
    const float ax = std::fabs(p[0]);
    const float y = p[1];
    const float z = p[2];
    const V3 q{ax, y, z};
    // Chest line, rising towards the shoulders, and the height within the chest.
    const float zs = 37.5f + 0.3f * std::min(ax, 18.5f);
    const float a = (z - zs) / (56.0f - zs);
    const float sx = rampe((20.5f - ax) / 9.0f);
    const float sf = rampe((y + 1.0f) / 7.0f);  // front
    const float sb = rampe((1.0f - y) / 7.0f);  // back
    // Around the arm axis y = -5.5, z = 47.
    const float ay = y + 5.5f;
    const float az = z - 47.0f;
    const float rho = std::sqrt(ay * ay + az * az);

    float dx = 0;
    float dy = 0;
    float dz = 0;

    // Chest forward, less on the breastbone; the front in just below the chest
    // line, the back out around z = 30, the belly in around z = 22.
    if (0 < a && a < 1) dy += 3.1f * k * fenster((a - 0.36f) / 0.58f) * sx * (1.0f - 0.55f * fenster(ax / 3.2f)) * sf;
    dy -= 1.3f * k * sx * fenster((z - (zs - 2.2f)) / 3.8f) * sf;
    dy -= 0.7f * k * fenster((z - 30.0f) / 12.0f) * sb;
    dy -= 0.7f * k * fenster((z - 22.0f) / 14.0f) * sf;
    // Flanks out near z = 30, waist in near z = 9.
    dx += 2.6f * k * fenster((z - 30.0f) / 12.0f) * (1.0f - 0.75f * sf) - 1.2f * k * fenster((z - 9.0f) / 13.0f);

    // Shoulder ball around (±19.5, -2, 50), reaching farther out than in.
    {
        const float h = ax - 19.5f;
        const float r = h > 0 ? 14.0f : 6.5f;
        const float ex = h / r;
        const float ey = (y + 2.0f) / 9.5f;
        const float ez = (z - 50.0f) / 8.5f;
        const float e = std::sqrt(ex * ex + ey * ey + ez * ez);
        const float w = e < 1 ? fenster(e) : 0.0f;
        if (w > 0) {
            const V3 v{std::max(h, -6.0f), y + 2.0f, z - 50.0f};
            const float lv = vektor::laenge(v);
            if (lv > 0.001f) {
                const float c = 2.4f * k * w;
                dx += c * v[0] / lv;
                dy += c * v[1] / lv;
                dz += c * v[2] / lv;
            }
        }
    }

    // Upper arm swelling outward around its axis.
    const bool arm = ax > 18 && rho > 0.001f;
    const float theta = arm ? vektor::arkustangens2(az, ay) : 0.0f;
    if (arm) {
        const float at = std::fabs(theta);
        const float g = 0.5f * k * fenster((ax - 33.0f) / 17.0f) +
                        0.6f * k * fenster((at - kPi) / 1.6f) * fenster((ax - 47.0f) / 7.0f) +
                        2.2f * k * fenster(theta / 1.5f) * fenster((ax - 35.0f) / 13.0f) +
                        1.8f * k * fenster((at - kPi) / 1.6f) * fenster((ax - 31.0f) / 14.0f);
        dy += g * ay / rho;
        dz += g * az / rho;
    }

    // Above the chest near the middle: shoulders raised, upper back out, the
    // neck thicker around its axis x = 0, y = -2.
    {
        const float u = fenster((z - 56.0f) / 9.0f) * fenster((ax - 11.0f) / 12.0f);
        dz += (0.6f + 0.4f * sb) * 1.5f * k * u;
        dy -= 0.9f * k * u * sb;
    }
    if (const float w = fenster((z - 58.0f) / 8.0f); w > 0) {
        const float yy = y + 2.0f;
        const float n = std::sqrt(ax * ax + yy * yy);
        if (n > 0.001f) {
            const float f = 0.95f * k * w * rampe((13.0f - ax) / 7.0f) * (1.0f - 0.6f * rampe((y - 4.0f) / 6.0f));
            dx += f * ax / n;
            dy += f * yy / n;
        }
    }
    dy -= 1.1f * k * rampe((14.0f - ax) / 9.0f) * rampe((2.0f - y) / 8.0f) * fenster((z - 60.0f) / 10.0f);

    // Three grooves along line segments on each side: front, back and flank.
    dy -= 0.85f * k * sf * fenster(strecke(q, {10.5f, 11.0f, 55.5f}, {7.5f, -3.5f, -11.5f}) / 2.6f);
    dy += 0.6f * k * sb * fenster(strecke(q, {8.0f, -7.0f, 58.0f}, {9.5f, 2.0f, -9.0f}) / 2.4f);
    dx -= 0.55f * k * fenster(strecke(q, {17.0f, -1.0f, 35.0f}, {-5.0f, 7.0f, -13.0f}) / 2.8f);

    // The arm pulled in above and below its axis.
    if (ax > 19 && rho > 0.001f) {
        const float g = 0.55f * k * fenster((ax - 33.0f) / 16.0f) *
                        (fenster((theta - kHalbPi) / 0.55f) + fenster((theta + kHalbPi) / 0.55f));
        dy -= g * ay / rho;
        dz -= g * az / rho;
    }

    // Legs, radially around the vertical axes x = ±10.5, y = 0: thigh, knee,
    // calf and ankle.
    if (ax > 3 && z < 4) {
        const float lx = ax - 10.5f;
        const float l = std::sqrt(lx * lx + y * y);
        if (l > 0.001f) {
            const float phi = vektor::arkustangens2(y, lx);
            const float g =
                0.7f * k * fenster(phi / 1.3f) * fenster((z + 28.0f) / 22.0f) +
                1.25f * k * fenster((z + 62.0f) / 13.0f) * fenster((phi + kHalbPi) / 1.5f) +
                1.3f * k * fenster((z + 12.0f) / 22.0f) * fenster((phi + kHalbPi) / 1.5f) +
                1.5f * k * fenster((phi - kHalbPi) / 1.5f) * rampe((z + 44.0f) / 8.0f) * fenster((z + 24.0f) / 26.0f) +
                0.3f * k * fenster((z + 30.0f) / 34.0f) - 0.55f * k * fenster((z + 46.0f) / 9.0f);
            dx += g * lx / l;
            dy += g * y / l;
        }
    }

    // The outer arm out.
    if (ax > 48 && rho > 0.001f) {
        const float c = 0.55f * k * fenster((ax - 56.0f) / 12.0f);
        dy += c * ay / rho;
        dz += c * az / rho;
    }
    return {sg * dx, dy, dz};
}

}  // namespace figur
