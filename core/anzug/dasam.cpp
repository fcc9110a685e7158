#include "anzug/dasam.hpp"

#include "basis/baustelle.hpp"

namespace dasam {

Ergebnis<Verpflanzt> verpflanzen(std::span<const std::uint8_t>, const upkg::Paket&, const DaHaut&,
                                 std::span<const std::string>, std::span<const std::pair<std::uint16_t, std::string>>,
                                 std::optional<std::span<const std::uint8_t>>) {
    return baustelle::fehlt("Anzugverpflanzung (dasam::verpflanzen)");
}

}  // namespace dasam
