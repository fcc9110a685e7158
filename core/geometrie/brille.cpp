/*
 * Resolves a list of corner indices to the positions of the points those corners name.
 */
#include "geometrie/brille.hpp"

namespace brille {

std::vector<vektor::V3> Netz::eckpunkte(std::span<const std::uint32_t> welche) const {
    std::vector<vektor::V3> aus;
    aus.reserve(welche.size());
    // Corners that share a point each yield their own copy of its position.
    for (std::uint32_t e : welche) aus.push_back(punkte[ecken[e].punkt]);
    return aus;
}

}  // namespace brille
