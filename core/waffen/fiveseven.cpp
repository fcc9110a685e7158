#include "waffen/fiveseven.hpp"

#include "basis/baustelle.hpp"

namespace fiveseven {

using baustelle::fehlt;

Ergebnis<void> Bauteile::rahmen_einsetzen_mit_laser(staticmesh::StaticMesh&) const {
    return fehlt("Five-seveN-Rahmen mit Laser (fiveseven::Bauteile::rahmen_einsetzen_mit_laser)");
}

Ergebnis<Bauteile> zerlegen(const std::filesystem::path&, Fassung) {
    return fehlt("Five-seveN-Teile (fiveseven::zerlegen)");
}

Ergebnis<Bauteile> zerlegen_aus(const Dateiquelle&, Fassung) {
    return fehlt("Five-seveN-Teile (fiveseven::zerlegen_aus)");
}

Ergebnis<std::array<bild::Bild, 3>> atlas::bauen_aus(const Dateiquelle&, bool, bool, std::uint32_t) {
    return fehlt("Five-seveN-Atlas (fiveseven::atlas::bauen_aus)");
}

Ergebnis<std::array<bild::Bild, 3>> atlas::bauen(const std::filesystem::path&, bool, bool, std::uint32_t) {
    return fehlt("Five-seveN-Atlas (fiveseven::atlas::bauen)");
}

}  // namespace fiveseven
