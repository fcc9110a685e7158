// The suppressor fitted to the Double Agent rifle frame.
#pragma once

#include <cstdint>
#include <string>

#include "formate/dagent.hpp"

namespace daempfer {

struct Bericht {
    float x_von = 0;
    float x_bis = 0;
    float radius = 0;
    float achse_y = 0;
    float achse_z = 0;
    std::uint32_t seiten = 0;
    std::uint32_t vertices_neu = 0;
    std::uint32_t dreiecke_neu = 0;
    std::string ziel;  // target mesh
    std::uint32_t eingezogen = 0;  // barrel points pulled in
    float groesster_zug = 0;       // their largest move
    std::uint32_t stehengeblieben = 0;

    // The report line the pipeline shows.
    std::string anzeige() const;
    bool operator==(const Bericht&) const = default;
};

// Fits a suppressor to the part's muzzle; cannot fail. Defined when the
// weapon rebuilds land; until then the pipeline reaches it only through
// einbau::Baustellen, which answers that it is not built.
Bericht anbauen(dagent::Teil& teil);

}  // namespace daempfer
