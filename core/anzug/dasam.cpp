/*
 * Checks the outfit skin, fills one Verpflanzung with the target object, package, skin, mouth
 * model and plan lists, and runs the steps up to the count of kSchritte through bis_schritt. On
 * success the report collected during the steps is moved into the result, which is returned as the
 * new object data.
 */
#include "anzug/dasam.hpp"

#include "anzug/dasam_schritte.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace dasam {

Ergebnis<Verpflanzt> verpflanzen(std::span<const std::uint8_t> objekt, const upkg::Paket& paket, const DaHaut& haut,
                                 std::span<const std::string> nutzbar,
                                 std::span<const std::pair<std::uint16_t, std::string>> leuchten,
                                 std::optional<std::span<const std::uint8_t>> mund) {
    // A section left without skin triangles is filled from skin vertex 0,
    // and every step indexes the skin with the triangles' corners.
    if (haut.haut_punkte.empty()) return std::unexpected("Haut ohne Punkte");
    // A skin built elsewhere than haut_lesen gets the same corner test here.
    for (std::size_t t = 0; t < haut.haut_dreiecke.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            if (haut.haut_dreiecke[t][k] >= haut.haut_punkte.size())
                return std::unexpected(text::f("Hautdreieck {} nennt Punkt {} von {}", t, haut.haut_dreiecke[t][k],
                                               haut.haut_punkte.size()));
        }
    }
    Verpflanzung v(objekt, paket, haut);
    v.mund = mund;
    v.leuchten = leuchten;
    v.nutzbar = nutzbar;
    PRUEFE(bis_schritt(v, std::size(kSchritte)));
    // The report joins the result only after every step has passed, so a failed call returns none
    // of it.
    v.ergebnis.bericht = std::move(v.bericht);
    return std::move(v.ergebnis);
}

}  // namespace dasam
