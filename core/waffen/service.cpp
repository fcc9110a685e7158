#include "waffen/service.hpp"

#include "basis/baustelle.hpp"

namespace service {

using baustelle::fehlt;

Ergebnis<Bauteile> zerlegen(const std::filesystem::path&) {
    return fehlt("Teile der Service-Pistole (service::zerlegen)");
}

Ergebnis<void> einsetzen(staticmesh::StaticMesh&, std::span<const Dreieck>) {
    return fehlt("Einsetzen neuer Pistolenteile (service::einsetzen)");
}

staticmesh::Ergebnis<> ocp_anpassen(staticmesh::StaticMesh&, float) {
    return staticmesh::format_fehler(baustelle::noch_nicht("Anpassung der Schienenmontage (service::ocp_anpassen)"));
}

Ergebnis<std::array<bild::Bild, 3>> atlas::bauen(const std::filesystem::path&, const std::array<bild::Bild, 3>&) {
    return fehlt("Atlas der Service-Pistole (service::atlas::bauen)");
}

}  // namespace service
