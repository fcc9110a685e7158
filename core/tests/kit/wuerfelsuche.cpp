/*
 * For each skin vertex of the transplant, finds the target triangle whose closest point lies
 * nearest. It scans grid cells in growing cubes around the vertex's cell. Each cube is collected
 * whole, so every triangle of the inner rings is gathered and tested again. Each candidate
 * triangle is measured through geometrie::punkt_auf_dreieck. The best hit found so far carries
 * over from ring to ring, and the search stops early once a ring's bound covers it.
 */
#include "kit/wuerfelsuche.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basis/zahl.hpp"
#include "geometrie/geometrie.hpp"

namespace kit {

std::vector<Naechstes> wuerfelsuche(const dasam::Verpflanzung& v) {
    const auto& g = v.gitter;
    const std::array<std::int64_t, 3> anzahl{g.nx, g.ny, g.nz};
    std::vector<Naechstes> aus;
    std::vector<std::uint32_t> kandidaten;
    for (const auto& punkt : v.haut.haut_punkte) {
        const auto& p = punkt.position;
        Naechstes n{0, std::numeric_limits<float>::max()};
        std::array<std::int64_t, 3> c;
        // Saturating to int32 keeps a point far outside the grid from overflowing. Its cube then
        // clips to nothing, and it gets triangle 0 at the largest float.
        for (int k = 0; k < 3; ++k) c[k] = zahl::saettigen<std::int32_t>(std::floor((p[k] - g.ursprung[k]) / g.zelle));
        for (std::int64_t r = 1; r <= 6; ++r) {
            kandidaten.clear();
            for (std::int64_t z = std::max<std::int64_t>(c[2] - r, 0); z <= std::min(c[2] + r, anzahl[2] - 1); ++z) {
                for (std::int64_t y = std::max<std::int64_t>(c[1] - r, 0); y <= std::min(c[1] + r, anzahl[1] - 1); ++y) {
                    for (std::int64_t x = std::max<std::int64_t>(c[0] - r, 0); x <= std::min(c[0] + r, anzahl[0] - 1);
                         ++x) {
                        const auto zelle = g.dreiecke(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                                      static_cast<std::uint32_t>(z));
                        kandidaten.insert(kandidaten.end(), zelle.begin(), zelle.end());
                    }
                }
            }
            // A triangle is listed in every cell it touches, so duplicates are dropped before the
            // costly point-on-triangle test.
            std::ranges::sort(kandidaten);
            kandidaten.erase(std::ranges::unique(kandidaten).begin(), kandidaten.end());
            for (const auto t : kandidaten) {
                const auto& d = v.ziel_dreiecke[t].ecken;
                const auto q = geometrie::punkt_auf_dreieck(p, v.ct_punkte[d[0]].position, v.ct_punkte[d[1]].position,
                                                            v.ct_punkte[d[2]].position);
                const auto pq = vektor::minus(q, p);
                const float d2 = vektor::punkt(pq, pq);
                // Strict less-than with ascending ids means that at equal distance the lowest
                // triangle index wins.
                if (d2 < n.abstand2) n = {t, d2};
            }
            const float radius = 6.0f * static_cast<float>(r);
            // For example, at r = 1 a best squared distance under 36 ends the search. Otherwise it
            // goes on until r = 6, then takes whatever was found.
            if (radius * radius > n.abstand2) break;
        }
        aus.push_back(n);
    }
    return aus;
}

}  // namespace kit
