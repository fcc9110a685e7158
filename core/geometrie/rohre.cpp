#include "geometrie/rohre.hpp"

#include "basis/baustelle.hpp"

namespace rohre {

std::expected<Vorlage, std::string> Vorlage::lesen(objio::ObjDaten) {
    return std::unexpected(baustelle::noch_nicht("Rohrvorlage aus dem Brillenmodell (rohre::Vorlage::lesen)"));
}

}  // namespace rohre
