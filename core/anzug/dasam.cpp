#include "anzug/dasam.hpp"

#include "basis/baustelle.hpp"

namespace dasam {

using baustelle::fehlt;

Ergebnis<DaHaut> haut_aus_buendel(std::span<const einbau::Eintrag>, std::string_view) {
    return fehlt("Anzughaut aus dem Buendel (dasam::haut_aus_buendel)");
}

Ergebnis<std::array<bild::Bild, 3>> blaetter_aus_buendel(std::span<const einbau::Eintrag>, std::string_view) {
    return fehlt("Anzugblaetter aus dem Buendel (dasam::blaetter_aus_buendel)");
}

Ergebnis<Verpflanzt> verpflanzen(std::span<const std::uint8_t>, const upkg::Paket&, const DaHaut&,
                                 std::span<const std::string>, std::span<const std::pair<std::uint16_t, std::string>>,
                                 std::optional<std::span<const std::uint8_t>>) {
    return fehlt("Anzugverpflanzung (dasam::verpflanzen)");
}

}  // namespace dasam
