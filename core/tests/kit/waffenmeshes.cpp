/*
 * Builds shipped-like weapon meshes into a MeshBau. kiste appends a frame box's eight corners.
 * wandring and deckelring append a tube ring's vertices in a scrambled slot order and return maps
 * from slot to vertex index, which tri then uses to append triangles. Each builder emits half the
 * box, then the tube or hoop triangles, then the other half. abschliessen runs last and derives
 * bounds, bounding sphere and wireframe from the finished vertex list.
 */
#include "kit/waffenmeshes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "basis/vektor.hpp"

namespace kit {

namespace {

using staticmesh::packe;
using staticmesh::Vertex;

// One tube's parameters: centre (cy, cz) and radius r, ring positions x_a and x_b, wall v at each
// ring, wall u start u0 and span du, and the cap's UV disc centre (deckel_u, deckel_v) and radius
// deckel_r.
struct Rohrbau {
    float cy, cz, r;
    float x_a, x_b;
    float wand_v_a, wand_v_b;
    float u0, du;
    float deckel_u, deckel_v, deckel_r;
};

// Slot s of six at x on the tube's circle; the tangent runs around the tube,
// the normal points away from its axis.
Vertex ringpunkt(const Rohrbau& r, float x, int slot) {
    // Converts degrees to radians. Slot 0 lies at 180 degrees, slot 1 at 120, and slot 5 at -120.
    // Slot 0 gives c = -1 and s = 0, so its position is (x, cy - r, cz) and its normal is (0, -1,
    // 0).
    const float theta = (180.0f - 60.0f * static_cast<float>(slot)) * 0.017453292f;
    const float c = vektor::kosinus(theta);
    const float s = vektor::sinus(theta);
    Vertex p;
    p.position = {x, r.cy + r.r * c, r.cz + r.r * s};
    // (0, -s, c) is the normal turned 90 degrees about x. The three vectors are therefore
    // perpendicular, with the binormal along the tube's axis.
    p.tangente = packe({0, -s, c});
    p.binormale = packe({1, 0, 0});
    p.normale = packe({0, c, s});
    return p;
}

// Wall slots 0 to 5 and the seam twin (6), then cap slots, appended in
// these scrambled orders; the result maps slot to vertex index.
constexpr std::array<int, 7> kWandfolge{3, 0, 5, 1, 6, 4, 2};
constexpr std::array<int, 6> kDeckelfolge{4, 1, 5, 0, 3, 2};

std::array<std::uint16_t, 7> wandring(MeshBau& bau, const Rohrbau& r, float x, float v) {
    std::array<std::uint16_t, 7> platz{};
    // platz is filled by slot, so callers address slots whatever the store order. Slot 6 takes
    // slot 0's position (6 % 6) but gets u0 + du, the far end of the wall's u range, which closes
    // the seam.
    for (int j : kWandfolge) {
        auto p = ringpunkt(r, x, j % 6);
        p.u = r.u0 + r.du * static_cast<float>(j) / 6.0f;
        p.v = v;
        platz[j] = static_cast<std::uint16_t>(bau.vertices.size());
        bau.vertices.push_back(p);
    }
    return platz;
}

std::array<std::uint16_t, 6> deckelring(MeshBau& bau, const Rohrbau& r, float x) {
    std::array<std::uint16_t, 6> platz{};
    for (int j : kDeckelfolge) {
        auto p = ringpunkt(r, x, j);
        // The cap UVs lie on a circle turned 90 degrees from the slot angle. Slot 0 gives phi =
        // 270 degrees, so u = deckel_u and v = deckel_v - deckel_r.
        const float phi = (180.0f - 60.0f * static_cast<float>(j) + 90.0f) * 0.017453292f;
        p.u = r.deckel_u + r.deckel_r * vektor::kosinus(phi);
        p.v = r.deckel_v + r.deckel_r * vektor::sinus(phi);
        platz[j] = static_cast<std::uint16_t>(bau.vertices.size());
        bau.vertices.push_back(p);
    }
    return platz;
}

// A box of the frame from (x0, y0, z0) to (x1, y1, z1): its eight corners
// now, its twelve triangles in two halves around the tube's.
struct Kiste {
    // Index of corner 0. In corner i, bit 0 picks the x bound, bit 1 the y bound and bit 2 the z
    // bound.
    std::uint16_t erste;
    void vorne(MeshBau& bau) const { dreiecke(bau, 0); }
    void hinten(MeshBau& bau) const { dreiecke(bau, 3); }
    // Each quad (q0, q1, q2, q3) splits into (q0, q1, q2) and (q0, q2, q3). Starting at 0 gives
    // the low-x, high-x and low-y sides; starting at 3 gives the high-y, low-z and high-z sides.
    // Each half has six triangles.
    void dreiecke(MeshBau& bau, int von) const {
        constexpr std::array<std::array<int, 4>, 6> kSeiten{
            {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}}};
        for (int s = von; s < von + 3; ++s) {
            const auto& q = kSeiten[s];
            for (int i : {q[0], q[1], q[2], q[0], q[2], q[3]}) bau.indizes.push_back(static_cast<std::uint16_t>(erste + i));
        }
    }
};

Kiste kiste(MeshBau& bau, staticmesh::Vektor a, staticmesh::Vektor b) {
    const Kiste k{static_cast<std::uint16_t>(bau.vertices.size())};
    for (int i = 0; i < 8; ++i) {
        // The last two arguments are 0 or 1, taken from the corner's x and y bits.
        bau.vertices.push_back(ecke(i & 1 ? b[0] : a[0], i & 2 ? b[1] : a[1], i & 4 ? b[2] : a[2],
                                    static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1)));
    }
    return k;
}

void tri(MeshBau& bau, std::uint16_t a, std::uint16_t b, std::uint16_t c) { bau.indizes.insert(bau.indizes.end(), {a, b, c}); }

// Bounds around the vertices, and a wireframe of 300 edges over the box.
void abschliessen(MeshBau& bau, std::uint16_t kiste) {
    // The bounds are seeded with the first vertex, so the list must not be empty. Every builder
    // here appends the box first.
    bau.box_min = bau.box_max = bau.vertices.front().position;
    for (const auto& v : bau.vertices) {
        for (int a = 0; a < 3; ++a) {
            bau.box_min[a] = std::min(bau.box_min[a], v.position[a]);
            bau.box_max[a] = std::max(bau.box_max[a], v.position[a]);
        }
    }
    // The sphere's centre is the box centre and its radius half the diagonal, widened by 0.1
    // percent. A box from (0, 0, 0) to (2, 2, 1) gives centre (1, 1, 0.5) and radius 1.5 * 1.001 =
    // 1.5015.
    const auto halb = vektor::mal(vektor::minus(bau.box_max, bau.box_min), 0.5f);
    bau.kugel_mitte = vektor::plus(bau.box_min, halb);
    bau.kugel_radius = vektor::laenge(halb) * 1.001f;
    // Edge i joins corners i % 8 and (i + 1) % 8, so the eight edges (0,1) through (7,0) repeat to
    // 300 edges and 600 indices.
    for (int i = 0; i < 300; ++i) {
        bau.drahtgitter.push_back(static_cast<std::uint16_t>(kiste + i % 8));
        bau.drahtgitter.push_back(static_cast<std::uint16_t>(kiste + (i + 1) % 8));
    }
}

}  // namespace

MeshBau pistolenrahmen() {
    constexpr Rohrbau r{0.0042f, 4.5661f, 1.5909f, 14.658f, 28.796f, 0.99951f, 0.5f,
                        0.651855f, 0.347655f, 0.573893f, 0.734049f, 0.085405f};
    MeshBau bau;
    // The box spans x -8 to 12 and ends before ring A at 14.658. Its corners take indices 0 to 7;
    // ring A's wall then takes 8 to 14, its cap 15 to 20, ring B's wall 21 to 27 and its cap 28 to
    // 33.
    const auto k = kiste(bau, {-8, -1.2f, -3}, {12, 1.2f, 3});
    const auto wa = wandring(bau, r, r.x_a, r.wand_v_a);
    const auto ca = deckelring(bau, r, r.x_a);
    const auto wb = wandring(bau, r, r.x_b, r.wand_v_b);
    const auto cb = deckelring(bau, r, r.x_b);
    k.vorne(bau);
    // Each wall quad joins slots i - 1 and i on both rings. At i = 6 the seam twin stands in for
    // slot 0, so the last quad gets the high u end.
    for (int i = 1; i <= 6; ++i) {
        tri(bau, wa[i - 1], wa[i], wb[i]);
        tri(bau, wb[i], wb[i - 1], wa[i - 1]);
    }
    // Ring B's fan (0, m, m + 1) and ring A's fan (0, m, m - 1) run in opposite corner orders, so
    // the two end caps face opposite ways. 4 + 4 fan triangles plus 12 wall triangles make 20.
    for (int m = 1; m <= 4; ++m) tri(bau, cb[0], cb[m], cb[m + 1]);
    for (int m = 2; m <= 5; ++m) tri(bau, ca[0], ca[m], ca[m - 1]);
    k.hinten(bau);
    abschliessen(bau, k.erste);
    return bau;
}

MeshBau gewehrrahmen() {
    constexpr Rohrbau r{0.0f, 5.415f, 1.918f, 20.039f, 31.828f, 0.99951f, 0.847655f,
                        0.166015f, 0.17627001f, 0.03467f, 0.623045f, 0.02895f};
    MeshBau bau;
    const auto k = kiste(bau, {-6, -2.5f, 2}, {18, 2.5f, 9});
    bau.vertices.push_back(ecke(32.076f, 0, 5.2f));  // a tip vertex below the centre
    const auto wa = wandring(bau, r, r.x_a, r.wand_v_a);
    const auto wb = wandring(bau, r, r.x_b, r.wand_v_b);
    const auto c = deckelring(bau, r, r.x_b);
    // The tip's index is 8 box corners, 1 tip, 7 + 7 wall and 6 cap vertices, which gives 29.
    const auto spitze = static_cast<std::uint16_t>(bau.vertices.size());
    bau.vertices.push_back(ecke(32.076f, 0, 5.415f, 0.03467f, 0.623045f));
    k.vorne(bau);
    // These are the same wall triangles as the pistol's, emitted in swapped order.
    for (int i = 1; i <= 6; ++i) {
        tri(bau, wb[i], wb[i - 1], wa[i - 1]);
        tri(bau, wa[i - 1], wa[i], wb[i]);
    }
    // Six triangles join the cap ring to the tip at the cap's centre, closing the muzzle.
    for (int m = 0; m < 6; ++m) tri(bau, c[m], c[(m + 1) % 6], spitze);
    k.hinten(bau);
    abschliessen(bau, k.erste);
    return bau;
}

MeshBau reflexvisier(float senke) {
    constexpr float kCz = 1.9f;
    constexpr float kFussZ = 2.159f;
    MeshBau bau;
    const auto k = kiste(bau, {3, -1.5f, 0}, {8, 1.5f, 2});
    k.vorne(bau);
    // Edge e: rear outer, front outer, front inner, rear inner; face f lies
    // between edges f and f + 1. Each radius spans the arch from foot to foot
    // in four equal steps.
    const auto radius = [](int e) { return e == 0 || e == 1 ? 1.1f : 0.9f; };
    const auto winkel = [&](int e, int j) {
        const float r = radius(e);
        const float h = kFussZ - kCz;
        // a0 is the angle whose sine is h / r, where the circle reaches z 2.159; for r = 1.1 that
        // is h / r = 0.259 / 1.1. The steps run from a0 to pi - a0, so j = 0 has positive cosine
        // (foot at +y) and j = 4 has negative cosine (foot at -y).
        const float a0 = vektor::arkustangens2(h, std::sqrt(r * r - h * h));
        return a0 + static_cast<float>(j) * (3.1415927f - 2.0f * a0) / 4.0f;
    };
    const auto lage = [&](int e, int j) -> staticmesh::Vektor {
        const float a = winkel(e, j);
        const float s = vektor::sinus(a);
        // Rear edges 0 and 3 lean back toward the top and front edges 1 and 2 lean forward. At the
        // top, where s = 1, rear x is 4.75 and front x is 6.0.
        const float x = e == 0 || e == 3 ? 4.6f + 0.15f * s : 6.1f - 0.1f * s;
        // At the feet, kCz + r sin a = 1.9 + 0.259 = 2.159, less senke.
        return {x, radius(e) * vektor::kosinus(a), kCz + radius(e) * s - (j == 0 || j == 4 ? senke : 0.0f)};
    };
    // Outwards from each face at angle a.
    const auto aussen = [](int f, float a) -> staticmesh::Vektor {
        const float c = vektor::kosinus(a);
        const float s = vektor::sinus(a);
        switch (f) {
            case 0:
                return {0, c, s};
            case 1:
                return {1, 0, 0};
            case 2:
                return {0, -c, -s};
            default:
                return {-1, 0, 0};
        }
    };
    std::array<std::array<std::array<std::uint16_t, 5>, 2>, 4> ring{};  // face, edge of the face, j
    std::array<std::uint16_t, 5> zwilling{};
    for (int f = 0; f < 4; ++f) {
        for (int n = 0; n < 5; ++n) {
            // Faces 2 and 3 append in reverse j, so their vertices are stored from -y to +y. ring
            // is indexed by j, so the triangle code does not depend on that order.
            const int j = f < 2 ? n : 4 - n;
            for (int e = 0; e < 2; ++e) {
                // Face f uses edges f and (f + 1) % 4. Face 3 therefore pairs rear inner (3) with
                // rear outer (0).
                const float a = winkel((f + e) % 4, j);
                const staticmesh::Vektor tangente{0, -vektor::sinus(a), vektor::kosinus(a)};
                Vertex p;
                p.position = lage((f + e) % 4, j);
                // Each face takes a quarter of u and each of its edges an eighth: face 2, edge 1
                // gives u = 0.5 + 0.125 = 0.625.
                p.u = 0.25f * static_cast<float>(f) + 0.125f * static_cast<float>(e);
                p.v = 0.125f * static_cast<float>(j);
                p.tangente = packe(tangente);
                p.normale = packe(aussen(f, a));
                p.binormale = packe(vektor::kreuz(aussen(f, a), tangente));
                ring[f][e][j] = static_cast<std::uint16_t>(bau.vertices.size());
                bau.vertices.push_back(p);
                // The twins are the rear outer vertex at j = 0 and the front outer vertex at j =
                // 4. Each is shifted by 0.0625 in u, and only zwilling[0] and zwilling[4] are set.
                if (f == 0 && (e == 0 ? j == 0 : j == 4)) {
                    p.u += 0.0625f;
                    zwilling[j] = static_cast<std::uint16_t>(bau.vertices.size());
                    bau.vertices.push_back(p);
                }
            }
        }
    }
    // Each triangle turned so that (P2 - P0) x (P1 - P0) faces out.
    const auto nach_aussen = [&](int f, float a, std::uint16_t p0, std::uint16_t p1, std::uint16_t p2) {
        const auto& q0 = bau.vertices[p0].position;
        const auto n =
            vektor::kreuz(vektor::minus(bau.vertices[p2].position, q0), vektor::minus(bau.vertices[p1].position, q0));
        // If (P2 - P0) x (P1 - P0) points against the face's outward direction at the segment's
        // middle angle, swapping p1 and p2 turns it outward. The emitted order thus follows
        // geometry, not vertex layout.
        if (vektor::punkt(n, aussen(f, a)) < 0) std::swap(p1, p2);
        tri(bau, p0, p1, p2);
    };
    for (int f = 0; f < 4; ++f) {
        const auto& e = ring[f][0];
        const auto& o = ring[f][1];
        for (int j = 0; j < 4; ++j) {
            // The middle angle between steps j and j + 1 is taken on edge f.
            const float a = 0.5f * (winkel(f, j) + winkel(f, j + 1));
            nach_aussen(f, a, e[j], e[j + 1], o[j + 1]);
            // The outer face's texture seam cuts its first and last segment.
            nach_aussen(f, a, f == 0 && j == 0 ? zwilling[0] : e[j], f == 0 && j == 3 ? zwilling[4] : o[j + 1], o[j]);
        }
    }
    k.hinten(bau);
    // The feet on the box's top corners at their side (+y at the start).
    for (int f = 0; f < 4; ++f) {
        for (int j : {0, 4}) {
            // Corners 4 and 6 are the box's top corners at low x. j = 0 picks corner 6 at y = +1.5
            // and j = 4 picks corner 4 at y = -1.5.
            const auto ecke_oben = static_cast<std::uint16_t>(k.erste + 4 + (j == 0 ? 2 : 0));
            tri(bau, ring[f][0][j], ring[f][1][j], ecke_oben);
        }
    }
    // A copy of the outer face's +y rear foot with u set to 0.9 is joined to top corners 6 and 7,
    // the box's +y top edge.
    auto auf_fuss = bau.vertices[ring[0][0][0]];
    auf_fuss.u = 0.9f;
    bau.vertices.push_back(auf_fuss);
    tri(bau, static_cast<std::uint16_t>(bau.vertices.size() - 1), static_cast<std::uint16_t>(k.erste + 6),
        static_cast<std::uint16_t>(k.erste + 7));
    abschliessen(bau, k.erste);
    return bau;
}

// The mesh is serialised with static_mesh and read back through the game's reader.
staticmesh::StaticMesh als_mesh(const MeshBau& bau) { return staticmesh::StaticMesh::lese(static_mesh(bau)).value(); }

}  // namespace kit
