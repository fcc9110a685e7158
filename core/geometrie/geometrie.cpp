#include "geometrie/geometrie.hpp"

#include "basis/baustelle.hpp"

namespace geometrie {

staticmesh::Ergebnis<> fase_mit_tabu(staticmesh::StaticMesh&, float, std::uint32_t, float, std::span<const Kasten>) {
    return staticmesh::format_fehler(baustelle::noch_nicht("Kantenfase (geometrie::fase_mit_tabu)"));
}

}  // namespace geometrie
