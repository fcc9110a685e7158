// Goggle-tube templates: two tubes cut out of an OBJ goggle model, which the
// head rebuild places on Sam's goggles.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/objio.hpp"

namespace rohre {

// One cut-out tube of the model.
struct Quelle {
    std::vector<vektor::V3> punkte;
    std::vector<std::array<std::uint32_t, 3>> dreiecke;
    vektor::V3 front_mitte{};
    vektor::V3 achse{};
    float radius = 0;
    float rueckversatz = 0;
};

struct Vorlage {
    Quelle seitenrohr;  // cut out first
    Quelle hauptrohr;

    static std::expected<Vorlage, std::string> lesen(objio::ObjDaten modell);
};

}  // namespace rohre
