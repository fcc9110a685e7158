#include "kopf/samkopf.hpp"

#include "basis/baustelle.hpp"

namespace samkopf {

using baustelle::fehlt;

Relief Relief::neu(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, float staerke) {
    return Relief{&paket, bytes, staerke, {}};
}

Ergebnis<DaGoogle> da_google_vorbereiten(dagent::Teil) {
    return fehlt("Vorbereitung der DA-Brille (samkopf::da_google_vorbereiten)");
}

Ergebnis<std::vector<Brilleplan>> brille_plan(std::span<const std::uint8_t>) {
    return fehlt("Brillenplan (samkopf::brille_plan)");
}

Ergebnis<Veredelt> paket_veredeln_ausser(std::span<const std::uint8_t>, std::uint32_t, std::uint8_t, Relief*, float,
                                         const rohre::Vorlage*, const DaGoogle*, std::span<const std::string>) {
    return fehlt("Kopf- und Brillenumbau (samkopf::paket_veredeln_ausser)");
}

}  // namespace samkopf
