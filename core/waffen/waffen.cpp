#include "waffen/waffen.hpp"

#include "basis/baustelle.hpp"

namespace waffen {

namespace {
std::unexpected<staticmesh::MeshFehler> fehlt(std::string_view was) {
    return staticmesh::format_fehler(baustelle::noch_nicht(was));
}
}  // namespace

staticmesh::Ergebnis<Rundung> runde_muendung_schonend(staticmesh::StaticMesh&, std::uint32_t) {
    return fehlt("Rundung der Gewehrmuendung (waffen::runde_muendung_schonend)");
}
staticmesh::Ergebnis<Rundung> runde_pistole(staticmesh::StaticMesh&, std::uint32_t) {
    return fehlt("Rundung des Pistolendaempfers (waffen::runde_pistole)");
}
staticmesh::Ergebnis<> runde_buegel(staticmesh::StaticMesh&, std::uint32_t) {
    return fehlt("Rundung des Visierbuegels (waffen::runde_buegel)");
}
staticmesh::Ergebnis<std::uint32_t> gewehr_frame_details(staticmesh::StaticMesh&, std::uint32_t) {
    return fehlt("Gewehrrahmen-Details (waffen::gewehr_frame_details)");
}
staticmesh::Ergebnis<std::uint32_t> gewehr_grip_details(staticmesh::StaticMesh&) {
    return fehlt("Griff-Details (waffen::gewehr_grip_details)");
}
staticmesh::Ergebnis<std::uint32_t> pistole_rahmen_v2(staticmesh::StaticMesh&) {
    return fehlt("Pistolenrahmen-Details (waffen::pistole_rahmen_v2)");
}
staticmesh::Ergebnis<std::uint32_t> pistole_schlitten_v2(staticmesh::StaticMesh&) {
    return fehlt("Pistolenschlitten-Details (waffen::pistole_schlitten_v2)");
}

}  // namespace waffen
