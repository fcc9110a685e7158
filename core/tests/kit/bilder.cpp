/*
 * Fills a new picture row by row from a flat pixel list; index 5 at width 4 lands at (1, 1).
 */
#include "kit/bilder.hpp"

namespace kit {

bild::Bild bild_aus(std::uint32_t breite, std::uint32_t hoehe, const std::vector<bild::Pixel>& pixel) {
    bild::Bild b = bild::Bild::neu(breite, hoehe);
    for (std::uint32_t i = 0; i < pixel.size(); ++i) b.setze(i % breite, i / breite, pixel[i]);
    return b;
}

}  // namespace kit
