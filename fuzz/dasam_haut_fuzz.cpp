// Outfit skins ("DAHT" records) of the asset folder.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::haut(std::span(daten, groesse)));
    return 0;
}
