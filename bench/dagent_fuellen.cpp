// The fill of transparent texels on a 2048 x 2048 sheet with a few opaque
// texels, against one pass over the whole picture measured in the same run
// (the unit a pass-by-pass fill would pay once per ring: here about 3000
// times). One thread.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "formate/dagent.hpp"
#include "zeit.hpp"

namespace {

constexpr std::uint32_t seite = 2048;
constexpr int laeufe = 5;

bild::Bild spaerlich() {
    bild::Bild b = bild::Bild::neu(seite, seite);
    // Five opaque texels in a transparent field, one near a corner.
    const std::uint32_t orte[][2] = {{3, 5}, {700, 90}, {1500, 1600}, {20, 1900}, {1024, 1024}};
    for (const auto& o : orte) b.setze(o[0], o[1], {200, 120, 40, 255});
    return b;
}

// One pass of the fill's work: every texel looks at its four neighbours.
std::uint64_t ein_durchgang(const bild::Bild& b) {
    std::uint64_t summe = 0;
    const std::uint32_t w = b.breite, h = b.hoehe;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t i = std::size_t{y} * w + x;
            if (b.daten[4 * i + 3] > 15) continue;
            const auto nimm = [&](std::size_t j) {
                if (b.daten[4 * j + 3] > 15) summe += b.daten[4 * j] + b.daten[4 * j + 1] + b.daten[4 * j + 2];
            };
            if (x > 0) nimm(i - 1);
            if (x + 1 < w) nimm(i + 1);
            if (y > 0) nimm(i - w);
            if (y + 1 < h) nimm(i + w);
        }
    }
    return summe;
}

}  // namespace

int main() {
    const bild::Bild vorlage = spaerlich();
    std::uint64_t senke = 0;
    const double durchgang = bench::beste_zeit(laeufe, [&] { senke += ein_durchgang(vorlage); });
    const double fuellen = bench::beste_zeit(laeufe, [&] {
        bild::Bild b = vorlage;
        dagent::transparente_fuellen(b);
        senke += b.daten[0];
    });
    std::printf("fill %ux%u, 5 opaque texels: %.1f ms = %.1f passes over the picture (%llu)\n", seite, seite,
                fuellen * 1e3, fuellen / durchgang, static_cast<unsigned long long>(senke % 7));
    return 0;
}
