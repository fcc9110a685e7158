#include "anzug/dasam.hpp"

#include "basis/baustelle.hpp"

namespace dasam {

Ergebnis<Verpflanzt> verpflanzen(std::span<const std::uint8_t>, const upkg::Paket&, const DaHaut& haut,
                                 std::span<const std::string>, std::span<const std::pair<std::uint16_t, std::string>>,
                                 std::optional<std::span<const std::uint8_t>>) {
    // A section left without skin triangles is filled from skin vertex 0.
    if (haut.haut_punkte.empty()) return std::unexpected("Haut ohne Punkte");
    return baustelle::fehlt("Anzugverpflanzung (dasam::verpflanzen)");
}

}  // namespace dasam
