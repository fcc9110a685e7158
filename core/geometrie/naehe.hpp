// Nearest-surface queries: a triangle soup in a uniform grid of cubic cells,
// asked for the signed distance to and the normal of its nearest triangle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formate/staticmesh.hpp"
#include "geometrie/geometrie.hpp"

namespace naehe {

using Vektor = staticmesh::Vektor;
using Dreieck = std::array<Vektor, 3>;

// The point of the triangle (a, b, c) closest to p (the toolkit's one
// computation, degenerate triangles and overflowing coordinates included).
inline Vektor naechster_auf_dreieck(const Vektor& p, const Vektor& a, const Vektor& b, const Vektor& c) {
    return geometrie::punkt_auf_dreieck(p, a, b, c);
}

// A grid cell: floor(coordinate / cell size) per axis, saturated to i32
// (NaN gives 0).
struct Zelle {
    std::int32_t x = 0, y = 0, z = 0;
    bool operator==(const Zelle&) const = default;
};

struct Abstand {
    float abstand = 0;  // positive on the side the normal points to
    Vektor normale{};   // unit length, away from the surface's centroid
    // How far the nearest point of the surface is: |abstand| when that
    // point is the foot of the normal through p, more when it lies on the
    // nearest triangle's rim off to the side.
    float entfernung = 0;
    Vektor naechster{};  // that nearest point
    std::uint32_t dreieck = 0;  // the nearest triangle, an index into dreiecke()
};

class Flaeche {
public:
    // Registers every triangle in each cell its bounding box touches. A
    // triangle with a non-finite corner is not registered (its answers would
    // carry NaN); one whose box spans more than kGrosseBox cells goes to a
    // side list that every cell visit consults, so a corrupt far corner
    // costs neither time nor memory and answers stay the same. The centroid
    // is the mean of all corners (each divided by 3n before it is summed).
    static Flaeche neu(std::vector<Dreieck> dreiecke, float zellgroesse);

    // The nearest triangle within 11 cells (Chebyshev distance) of p's cell:
    // the search grows ring by ring and stops after ring g once the best
    // distance is at most g cell sizes, so a point within one cell size of
    // the surface looks at 27 cells only. Ties go to the first triangle
    // reached (cells in x, y, z order within a ring, triangles in index
    // order within a cell). Nothing for an empty surface, no triangle in
    // reach, or a nearest triangle without area. The normal is the nearest
    // triangle's, turned away from the centroid (a point in the centroid's
    // plane keeps the winding's).
    std::optional<Abstand> abstand(const Vektor& p) const;

    // The answer when triangle `dreieck` (an index into dreiecke(), the
    // caller's obligation) is the nearest to p: nothing when its normal has
    // no length.
    std::optional<Abstand> antwort(std::uint32_t dreieck, const Vektor& p) const;

    // `n` turned away from the centroid as seen from `ort`: reversed when
    // (ort - centroid) . n < 0, so in the centroid's plane the winding's
    // direction stands. Every answer's normal is turned so at its nearest
    // point; a caller that turns a triangle's normal itself turns it here,
    // at the point it stands for, so its normals agree with the answers.
    Vektor aussen(const Vektor& n, const Vektor& ort) const;

    Zelle zelle_von(const Vektor& p) const;
    // Calls f(index) for every triangle registered in the cell, in
    // increasing index order.
    template <class F>
    void je_dreieck(const Zelle& zelle, F&& f) const;

    const std::vector<Dreieck>& dreiecke() const { return dreiecke_; }
    float zellgroesse() const { return zellgroesse_; }
    const Vektor& mitte() const { return mitte_; }

    // Cells per triangle above which it goes to the side list: 4 x 4 x 4,
    // far more than a surface triangle of sensible size spans. Every cell
    // visit checks the whole side list, so it is meant for a few strays.
    static constexpr std::uint64_t kGrosseBox = 64;

private:
    struct Eintrag {
        Zelle zelle;
        std::uint32_t anzahl = 0;  // 0: free slot
        std::size_t start = 0;     // into listen_
    };
    // A triangle and the cells its bounding box spans, inclusive.
    struct Zellkasten {
        std::uint32_t dreieck = 0;
        Zelle min, max;
        bool deckt(const Zelle& z) const {
            return min.x <= z.x && z.x <= max.x && min.y <= z.y && z.y <= max.y && min.z <= z.z && z.z <= max.z;
        }
    };

    std::span<const std::uint32_t> liste(const Zelle& zelle) const;

    std::vector<Dreieck> dreiecke_;
    float zellgroesse_ = 1;
    Vektor mitte_{};
    std::vector<Eintrag> tafel_;  // open addressing, a power of two long
    std::vector<std::uint32_t> listen_;
    std::vector<Zellkasten> gross_;  // in index order
};

template <class F>
void Flaeche::je_dreieck(const Zelle& zelle, F&& f) const {
    const auto eigene = liste(zelle);
    if (gross_.empty()) {
        for (const std::uint32_t t : eigene) f(t);
        return;
    }
    std::size_t i = 0, j = 0;
    for (;;) {
        while (j < gross_.size() && !gross_[j].deckt(zelle)) ++j;
        if (i < eigene.size() && (j == gross_.size() || eigene[i] < gross_[j].dreieck)) {
            f(eigene[i++]);
        } else if (j < gross_.size()) {
            f(gross_[j++].dreieck);
        } else {
            return;
        }
    }
}

}  // namespace naehe
