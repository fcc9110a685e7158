/*
 * Builds the tube fixtures. kopfrohr lays rings round an arbitrary axis in a cross frame q1, q2
 * and joins them into skin and wall bands. It then adds a lens fan, and only the lens corners get
 * texture coordinates, from uv_bei. vorlagenrohr writes a template tube along +z straight into a
 * rohre::Quelle. rohrzeichnung draws template pieces at fixed coordinates next to one head face
 * and loose donor corners. In kopfrohr the split between surround and optic corners is the corner
 * count taken after the walls, so the walls must be built before the lens.
 */
#include "kit/kopfrohr.hpp"

#include <bit>

namespace kit {

namespace {

using vektor::V3;

// One full turn in radians, so winkel(i, n) steps evenly round a ring of n points, starting at
// angle 0.
constexpr float kRunde = 6.2831855f;

V3 normiert(const V3& v) { return vektor::durch(v, vektor::laenge(v)); }

float winkel(std::uint32_t i, std::uint32_t n) { return kRunde * static_cast<float>(i) / static_cast<float>(n); }

}  // namespace

// Projects the offset from the origin onto q1 and q2 and scales it by 0.2 / 0.9, so the rim radius
// 0.9 lands 0.2 from the centre 0.5. A point at 0.9 * q1 gives (0.7, 0.5), one at 0.9 * q2 gives
// (0.5, 0.7), or (0.5, 0.3) when mirrored. The component along the axis is ignored.
std::array<float, 2> Kopfrohr::uv_bei(const V3& p) const {
    const V3 d = vektor::minus(p, ursprung);
    const float x = vektor::punkt(d, q1);
    const float y = vektor::punkt(d, q2);
    const float s = 0.2f / 0.9f;
    return {0.5f + s * x, uv_gespiegelt ? 0.5f - s * y : 0.5f + s * y};
}

Kopfrohr kopfrohr(const KopfrohrArt& art) {
    Kopfrohr k;
    k.ursprung = art.ursprung;
    k.achse = art.achse;
    // The helper axis is x unless the axis leans mostly along x, so the cross product never nears
    // zero. q1 is normalised, and q2 = axis x q1 is a unit vector when the axis is one, giving a
    // right-handed frame round it.
    k.q1 = normiert(vektor::kreuz(art.achse, std::abs(art.achse[0]) < 0.5f ? V3{1, 0, 0} : V3{0, 1, 0}));
    k.q2 = vektor::kreuz(art.achse, k.q1);
    k.uv_gespiegelt = art.uv_gespiegelt;
    const std::uint32_t n = art.segmente;
    auto& bau = k.bau;
    // Places n points at the given radius about the origin in the q1, q2 plane, shifted hoehe
    // along the axis and starting on q1. Returns the indices bau.punkt gave them, in azimuth
    // order.
    const auto ring = [&](float radius, float hoehe) {
        std::vector<std::uint32_t> r;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float w = winkel(i, n);
            V3 p = vektor::plus(art.ursprung, vektor::mal(k.q1, radius * vektor::kosinus(w)));
            p = vektor::plus(p, vektor::mal(k.q2, radius * vektor::sinus(w)));
            r.push_back(bau.punkt(vektor::plus(p, vektor::mal(art.achse, hoehe))));
        }
        return r;
    };
    // Joins two rings of equal length with one quad per segment; the index modulo n closes the
    // band from the last point back to the first.
    const auto band = [&](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        for (std::uint32_t i = 0; i < n; ++i) bau.viereck(a[i], a[(i + 1) % n], b[(i + 1) % n], b[i]);
    };
    // The skin annulus runs from radius 3 in to the wall's foot at height -1; three wall bands
    // then climb to the lens height 0.2.
    const auto haut = ring(3.0f, -1.0f);
    std::vector<std::vector<std::uint32_t>> wand;
    for (const float h : {-1.0f, -0.5f, 0.0f, 0.2f}) wand.push_back(ring(1.0f, h));
    band(haut, wand[0]);
    for (std::size_t j = 0; j + 1 < wand.size(); ++j) band(wand[j], wand[j + 1]);
    // Every corner created so far belongs to the skin or the wall, and anything added after this
    // count is lens; the loop below relies on this.
    const auto umgebung_ende = static_cast<std::uint32_t>(bau.netz.ecken.size());
    if (!art.ohne_linse) {
        // The lens is a fan of n triangles from a centre on the axis to a rim of radius 0.9 at the
        // wall's top, each listing rand[i + 1] before rand[i].
        const auto rand = ring(0.9f, 0.2f);
        const auto mitte = bau.punkt(vektor::plus(art.ursprung, vektor::mal(art.achse, 0.2f)));
        for (std::uint32_t i = 0; i < n; ++i) bau.flaeche(mitte, rand[(i + 1) % n], rand[i], 1);
    }
    // Sorts corners by the count taken above. Only lens corners get their u and v overwritten from
    // uv_bei of their point, so with ohne_linse, optik stays empty.
    for (std::uint32_t e = 0; e < bau.netz.ecken.size(); ++e) {
        if (e < umgebung_ende) {
            k.umgebung.push_back(e);
            continue;
        }
        k.optik.push_back(e);
        auto& ecke = bau.netz.ecken[e];
        const auto uv = k.uv_bei(bau.netz.punkte[ecke.punkt]);
        ecke.u = uv[0];
        ecke.v = uv[1];
    }
    return k;
}

// Point 0 is the centre of the front. Each ring appends n points and returns the index of its
// first, so that index plus i names segment i.
rohre::Quelle vorlagenrohr(const VorlagenArt& art) {
    rohre::Quelle q;
    q.achse = {0, 0, 1};
    q.radius = 1;
    const std::uint32_t n = art.segmente;
    const auto ring = [&](float radius, float hoehe, float schief) {
        const auto erster = static_cast<std::uint32_t>(q.punkte.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            const float w = winkel(i, n);
            // The height varies as schief * cos(w), highest at w = 0 and lowest at w = pi, by
            // ±schief.
            q.punkte.push_back({radius * vektor::kosinus(w), radius * vektor::sinus(w), hoehe + schief * vektor::kosinus(w)});
        }
        return erster;
    };
    q.punkte.push_back({0, 0, 0});
    const auto innen = ring(0.6f, 0, 0);
    // Fan triangles in rising azimuth, so each faces +z.
    for (std::uint32_t i = 0; i < n; ++i) q.dreiecke.push_back({0, innen + i, innen + (i + 1) % n});
    // Without the ring the template is just the lens fan: n + 1 points and n faces.
    if (!art.ring) return q;
    const auto aussen = ring(1, 0, 0);
    // Annulus facing +z like the fan, then the walls facing outward.
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        q.dreiecke.push_back({innen + i, aussen + i, aussen + j});
        q.dreiecke.push_back({innen + i, aussen + j, innen + j});
    }
    std::uint32_t oben = aussen;
    // Two wall bands, each from the previous ring down to a new one, and only the back ring at -1
    // is tilted by schief. With the default 8 segments this gives 1 + 4 * 8 = 33 points and 8 + 16
    // + 32 = 56 faces.
    for (const float h : {-0.5f, -1.0f}) {
        const auto unten = ring(1, h, h == -1.0f ? art.schief : 0.0f);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            q.dreiecke.push_back({oben + i, unten + i, unten + j});
            q.dreiecke.push_back({oben + i, unten + j, oben + j});
        }
        oben = unten;
    }
    return q;
}

Rohrzeichnung rohrzeichnung() {
    Rohrzeichnung z;
    z.platz = {{0, 0, 0}, {0, 0, 1}, 1.0f, -0.5f};
    auto& bau = z.bau;
    // The one head face, a triangle in the plane z = 0 round the origin.
    bau.flaeche(bau.punkt({0.5f, 0, 0}), bau.punkt({0, 0.5f, 0}), bau.punkt({-0.5f, -0.5f, 0}));
    // Adds a point and a corner with the given u and v directly, records the corner with eckensatz
    // in bau.quelle, and returns the corner's index.
    const auto lose = [&](const V3& ort, float u, float v) {
        const auto p = bau.punkt(ort);
        const auto e = static_cast<std::uint32_t>(bau.netz.ecken.size());
        bau.netz.ecken.push_back({.punkt = p, .u = u, .v = v});
        bau.quelle.push_back(eckensatz(e, ort));
        return e;
    };
    // Optic donors along -y; for example r = 0.5 gives u 0.75, v 0.5.
    for (const float r : {0.0f, 0.25f, 0.5f, 0.75f}) z.optik.push_back(lose({0, -r, 0}, 0.5f + r / 2, 0.5f));

    auto& q = z.vorlage;
    q.achse = {0, 0, 1};
    q.radius = 1.06f;
    // Appends a template point and returns its index.
    const auto punkt = [&](const V3& p) {
        q.punkte.push_back(p);
        return static_cast<std::uint32_t>(q.punkte.size() - 1);
    };
    const auto mitte = punkt({0, 0, 0});
    std::array<std::uint32_t, 8> rand{};
    // The rim runs counter-clockwise, so each (mitte, rand[i], rand[i + 1]) faces +z.
    const float quadrat[8][2] = {{0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}, {-0.5f, 0.5f},
                                 {-0.5f, 0}, {-0.5f, -0.5f}, {0, -0.5f}, {0.5f, -0.5f}};
    for (std::size_t i = 0; i < 8; ++i) rand[i] = punkt({quadrat[i][0], quadrat[i][1], 0});
    for (std::size_t i = 0; i < 8; ++i) q.dreiecke.push_back({mitte, rand[i], rand[(i + 1) % 8]});

    // The tent: u runs from its base edges up to the apex, v along them.
    const V3 unten_a{1, -1, -2}, unten_b{1, 1, -2}, oben_a{1, -1, 0}, oben_b{1, 1, 0};
    const auto s = punkt(z.spitze);
    const auto ua = punkt(unten_a), ub = punkt(unten_b), oa = punkt(oben_a), ob = punkt(oben_b);
    q.dreiecke.push_back({s, ua, ub});
    q.dreiecke.push_back({s, ob, oa});
    z.spitze_spender = lose(z.spitze, 1, 0.5f);
    for (const auto& [ort, v] : {std::pair{unten_a, 0.0f}, {unten_b, 1.0f}, {oben_a, 0.0f}, {oben_b, 1.0f}}) {
        z.umgebung.push_back(lose(ort, 0, v));
    }
    // Puts the apex donor first, so umgebung reads: apex, the four tent points, then the
    // octahedron's centre added below.
    z.umgebung.insert(z.umgebung.begin(), z.spitze_spender);

    // The octahedron, every face wound outward.
    std::array<std::array<std::uint32_t, 2>, 3> spitzen{};
    // spitzen[k][0] is the centre plus one along axis k, and spitzen[k][1] is the centre minus
    // one.
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t j = 0; j < 2; ++j) {
            V3 p = z.oktaeder;
            p[k] += j == 0 ? 1.0f : -1.0f;
            spitzen[k][j] = punkt(p);
        }
    }
    for (std::size_t j = 0; j < 8; ++j) {
        // Bit k of j picks the tip on axis k. j = 0 takes +x, +y, +z, and relative to the centre
        // (y - x) x (w - x) = (1, 1, 1), which points outward.
        const auto x = spitzen[0][j & 1], y = spitzen[1][(j >> 1) & 1], w = spitzen[2][(j >> 2) & 1];
        // An odd number of negative tips turns the face.
        if (std::popcount(j) % 2 == 0) {
            q.dreiecke.push_back({x, y, w});
        } else {
            q.dreiecke.push_back({x, w, y});
        }
    }
    z.oktaeder_spender = lose(z.oktaeder, 0.25f, 0.25f);
    z.umgebung.push_back(z.oktaeder_spender);

    // The bow-ties, both faces facing +z.
    z.schleife_mitte = {V3{-1, -4, -0.5f}, V3{-1, -3, -0.5f}, V3{0, -3.5f, -0.5f}, V3{1, -3, -0.5f}, V3{1, -4, -0.5f}};
    z.schleife_vorn = {V3{0, 3.5f, -0.5f}, V3{-1, 3, -0.5f}, V3{-1, 4, -0.5f}, V3{1, 4, -0.5f}, V3{1, 3, -0.5f}};
    std::array<std::uint32_t, 5> m{}, v{};
    for (std::size_t i = 0; i < 5; ++i) m[i] = punkt(z.schleife_mitte[i]);
    for (std::size_t i = 0; i < 5; ++i) v[i] = punkt(z.schleife_vorn[i]);
    // Middle bow-tie: both faces use m[2], the point (0, -3.5).
    q.dreiecke.push_back({m[0], m[2], m[1]});
    q.dreiecke.push_back({m[2], m[4], m[3]});
    // Front bow-tie: both faces start at v[0], the point (0, 3.5).
    q.dreiecke.push_back({v[0], v[2], v[1]});
    q.dreiecke.push_back({v[0], v[4], v[3]});
    return z;
}

}  // namespace kit
