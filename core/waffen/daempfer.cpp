#include "waffen/daempfer.hpp"

#include "basis/text.hpp"

namespace daempfer {

std::string Bericht::anzeige() const {
    return text::f(
        "Schalldaempfer: x {:.2}..{:.2}, r {:.2} um y {:.2} z {:.2}, {} Seiten, +{} Vertices / +{} Dreiecke auf {}; "
        "{} Punkte eingezogen (hoechstens {:.2}), {} stehengeblieben",
        x_von, x_bis, radius, achse_y, achse_z, seiten, vertices_neu, dreiecke_neu, ziel, eingezogen, groesster_zug,
        stehengeblieben);
}

}  // namespace daempfer
