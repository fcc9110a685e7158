/*
 * Builds closed static-mesh bodies as MeshBau. Koerper collects vertices and a triangle list, the
 * *_in helpers add boxes, a grid of boxes or an extruded comb to one Koerper, and fertig turns it
 * into a mesh with fitted bounds, collision naming and one face record. Each face gets its own
 * vertices through viereck, so neighbouring faces share positions but never vertices. Indices are
 * 16-bit, so a body must stay under 65536 vertices; fertig moves the arrays out and is the last
 * call on a Koerper.
 */
#include "kit/koerper.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

namespace {

using staticmesh::Vektor;

struct Koerper {
    std::vector<staticmesh::Vertex> v;
    std::vector<std::uint16_t> i;

    // Returns the new vertex's index, narrowed to 16 bits.
    std::uint16_t ecke(const Vektor& p, float u, float w) {
        v.push_back(kit::ecke(p[0], p[1], p[2], u, w));
        return static_cast<std::uint16_t>(v.size() - 1);
    }
    // A triangle given counter-clockwise seen from outside; stored the other
    // way round, which the face normal (P2 - P0) x (P1 - P0) turns outwards.
    void dreieck(std::uint16_t a, std::uint16_t b, std::uint16_t c) { i.insert(i.end(), {a, c, b}); }
    // A convex quad, counter-clockwise seen from outside.
    void viereck(const Vektor& a, const Vektor& b, const Vektor& c, const Vektor& d) {
        // The UVs (0,0) (1,0) (1,1) (0,1) follow the quad's corners in the order given.
        const auto ia = ecke(a, 0, 0), ib = ecke(b, 1, 0), ic = ecke(c, 1, 1), id = ecke(d, 0, 1);
        dreieck(ia, ib, ic);
        dreieck(ia, ic, id);
    }
    void dazu(const MeshBau& bau) {
        const auto basis = static_cast<std::uint16_t>(v.size());
        v.insert(v.end(), bau.vertices.begin(), bau.vertices.end());
        for (auto k : bau.indizes) i.push_back(static_cast<std::uint16_t>(basis + k));
    }

    // Bounds fitted, one section, collision naming the triangles.
    MeshBau fertig() && {
        MeshBau bau;
        // front() needs at least one vertex; the box starts at the first position and grows per
        // axis.
        bau.box_min = bau.box_max = v.front().position;
        for (const auto& e : v) {
            for (std::size_t k = 0; k < 3; ++k) {
                bau.box_min[k] = std::min(bau.box_min[k], e.position[k]);
                bau.box_max[k] = std::max(bau.box_max[k], e.position[k]);
            }
        }
        // The sphere is centred on the box with radius half its diagonal plus 0.1%; a unit box
        // gives sqrt(0.75) * 1.001, about 0.8669.
        float r2 = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            bau.kugel_mitte[k] = 0.5f * (bau.box_min[k] + bau.box_max[k]);
            const float h = 0.5f * (bau.box_max[k] - bau.box_min[k]);
            r2 += h * h;
        }
        bau.kugel_radius = std::sqrt(r2) * 1.001f;
        // Only the first 0x8000 triangles are named.
        const auto dreiecke = std::min<std::size_t>(i.size() / 3, 0x8000);
        std::vector<std::uint16_t> namen;
        for (std::size_t t = 0; t < dreiecke; ++t) namen.push_back(kit::dreieck(static_cast<std::uint16_t>(t)));
        bau.knoten = {namen, {}};
        // namen.back() needs at least one triangle; the single face record names the last named
        // triangle.
        bau.flaechen = {{namen.back(), 7}};
        bau.vertices = std::move(v);
        bau.indizes = std::move(i);
        return bau;
    }
};

void kasten_in(Koerper& k, const Vektor& m, const Vektor& h) {
    // Maps unit-cube coordinates in -1..1 onto centre m with half extents h.
    const auto p = [&](float x, float y, float z) { return Vektor{m[0] + x * h[0], m[1] + y * h[1], m[2] + z * h[2]}; };
    // Faces in the order +x, -x, +y, -y, +z, -z, each counter-clockwise seen from outside.
    k.viereck(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1));
    k.viereck(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1));
    k.viereck(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1));
    k.viereck(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1));
    k.viereck(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1));
    k.viereck(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1));
}

void kastenfeld_in(Koerper& k, std::uint32_t anzahl) {
    for (std::uint32_t n = 0; n < anzahl; ++n) {
        // Box n lies in column n % 8 and row n / 8. For n = 10 it spans (4, 2, 0) to (5, 3, 1).
        const float x = 2.0f * static_cast<float>(n % 8);
        const float y = 2.0f * static_cast<float>(n / 8);
        kasten_in(k, {x + 0.5f, y + 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f});
    }
}

void kamm_in(Koerper& k, std::uint32_t zaehne, float x0, float y0) {
    // A bar of 2 * zaehne + 1; 3 teeth give 7 units.
    const float breite = 2.0f * static_cast<float>(zaehne) + 1.0f;
    // The outline, counter-clockwise seen from +z; the bar's top points
    // (y = 1) come in the same order.
    std::vector<std::array<float, 2>> umriss = {{x0, y0}, {x0 + breite, y0}, {x0 + breite, y0 + 1}};
    // Teeth are added from the highest x down, so the outline runs along the bar's bottom, up its
    // right end and back left over the teeth. Each tooth adds four points, giving n = 4 * zaehne +
    // 4.
    for (std::uint32_t z = zaehne; z-- > 0;) {
        const float tx = x0 + 1.0f + 2.0f * static_cast<float>(z);
        umriss.insert(umriss.end(), {{tx + 1, y0 + 1}, {tx + 1, y0 + 3}, {tx, y0 + 3}, {tx, y0 + 1}});
    }
    umriss.push_back({x0, y0 + 1});
    const auto n = umriss.size();
    // The top comes first; the bottom reuses the same triangles reversed so that it faces -z.
    for (float z : {1.0f, 0.0f}) {
        const auto basis = static_cast<std::uint16_t>(k.v.size());
        for (const auto& [x, y] : umriss) k.ecke({x, y, z}, x * 0.125f, y * 0.125f);
        const auto ecke = [&](std::size_t j) { return static_cast<std::uint16_t>(basis + j); };
        // Seen from +z: the bar as a fan from its first point over the
        // points on its rim, each tooth as a quad.
        std::vector<std::array<std::uint16_t, 3>> oben;
        // The bar's rim points in outline order: 1, 2, each tooth's base pair j and j + 3, then
        // the last point. Tooth t starts at outline index j = 3 + 4t.
        std::vector<std::size_t> rand = {1, 2};
        for (std::uint32_t t = 0; t < zaehne; ++t) {
            const std::size_t j = 3 + 4 * t;
            rand.insert(rand.end(), {j, j + 3});
            oben.push_back({ecke(j + 3), ecke(j), ecke(j + 1)});
            oben.push_back({ecke(j + 3), ecke(j + 1), ecke(j + 2)});
        }
        rand.push_back(n - 1);
        // A fan from point 0 across consecutive rim points covers the bar under the teeth.
        for (std::size_t r = 0; r + 1 < rand.size(); ++r) oben.push_back({ecke(0), ecke(rand[r]), ecke(rand[r + 1])});
        for (const auto& [a, b, c] : oben) {
            if (z == 1.0f) {
                k.dreieck(a, b, c);
            } else {
                k.dreieck(a, c, b);
            }
        }
    }
    // One quad per outline edge, the last wrapping back to point 0.
    for (std::size_t j = 0; j < n; ++j) {
        const auto& [ax, ay] = umriss[j];
        const auto& [bx, by] = umriss[(j + 1) % n];
        k.viereck({ax, ay, 0}, {bx, by, 0}, {bx, by, 1}, {ax, ay, 1});
    }
}

}  // namespace

MeshBau kasten(staticmesh::Vektor mitte, staticmesh::Vektor halb) {
    Koerper k;
    kasten_in(k, mitte, halb);
    return std::move(k).fertig();
}

MeshBau kastenfeld(std::uint32_t anzahl) {
    Koerper k;
    kastenfeld_in(k, anzahl);
    return std::move(k).fertig();
}

MeshBau kamm(std::uint32_t zaehne, float x) {
    Koerper k;
    kamm_in(k, zaehne, x, 0);
    return std::move(k).fertig();
}

MeshBau fasenfeld(std::uint32_t kaesten, std::uint32_t zaehne) {
    Koerper k;
    kastenfeld_in(k, kaesten);
    // The comb starts two units past the top of the last box row; 10 boxes make 2 rows up to y 3,
    // so the comb starts at y 5.
    kamm_in(k, zaehne, 0, 2.0f * static_cast<float>((kaesten + 7) / 8) + 1.0f);
    return std::move(k).fertig();
}

}  // namespace kit
