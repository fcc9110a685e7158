// PNG data to an RGBA picture.
#include "eingabe.hpp"
#include "pngweg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto bild = bild::pngweg::lese_bytes(std::span(daten, groesse));
    if (bild) {
        fuzz::zusage(bild->daten.size() == std::size_t{bild->breite} * bild->hoehe * 4, "vier Bytes je Pixel");
    }
    return 0;
}
