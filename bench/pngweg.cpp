// PNG reading against the decoder alone, and the window's preview work at
// start-up against the road it took before, in one run on the same bytes:
//   (a) bild::pngweg::lese_bytes (chunk CRCs, Adler-32, palette indices, the
//       stream's end all checked) against stb_image alone, over the 116
//       preview cards of the built asset blob and over four 2048 x 2048
//       sheets; time ratio and page faults per megapixel for both;
//   (b) decode, scale to at most 840 wide and tint all 116 cards with
//       fenster::vorschau_pixel, against the earlier road composed here:
//       the CRC of every chunk, the stream inflated a second time for its
//       checksum, stb_image, its picture copied into a new one, and the
//       scale read and written pixel by pixel through Bild::hole and
//       Bild::setze. Left out are the two steps of the earlier reader that
//       the cards (8-bit RGB, no empty IDAT chunk) never took: the copy of a
//       file without its empty IDAT chunks and the second decode of a
//       palette picture for its indices;
//   (c) palette and grey pictures at 1, 2, 4 and 8 bits, 1024 x 1024 and
//       2048 x 2048, plain and interlaced, their rows deflated by zlib at
//       its default level: lese_bytes against the reader as it stood before
//       its picture's memory followed the rows its data fill (compiled into
//       the bench from bench/frueher/), time ratio per picture, and
//       stb_image beside them.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

#include <zlib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "ablage.hpp"
#include "basis/zahl.hpp"
#include "formate/pngweg.hpp"
#include "frueher/pngweg.hpp"
#include "katalog.hpp"
#include "kit/bytes.hpp"
#include "kit/png.hpp"
#include "toenung.hpp"
#include "zeit.hpp"

namespace {

constexpr int laeufe = 5;

using Bilder = std::vector<std::span<const std::uint8_t>>;

long seitenfehler() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

struct Messung {
    double sekunden;
    double fehler_je_mp;
};

// Best time of the runs; page faults of the first run, per megapixel: the
// later ones find the heap grown and fault little.
template <class F>
Messung messen(double megapixel, F&& f) {
    long fehler = -1;
    const double t = bench::beste_zeit(laeufe, [&] {
        const long vorher = seitenfehler();
        f();
        if (fehler < 0) fehler = seitenfehler() - vorher;
    });
    return {t, static_cast<double>(fehler) / megapixel};
}

double megapixel(const Bilder& bilder) {
    double mp = 0;
    for (auto png : bilder) {
        int w = 0, h = 0, n = 0;
        stbi_info_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n);
        mp += static_cast<double>(w) * h / 1e6;
    }
    return mp;
}

std::vector<std::uint8_t> stb_rgba(std::span<const std::uint8_t> png, int& w, int& h) {
    int n = 0;
    stbi_uc* roh = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    if (!roh) return {};
    std::vector<std::uint8_t> kopie(roh, roh + 4 * std::size_t(w) * std::size_t(h));
    stbi_image_free(roh);
    return kopie;
}

void vergleichen(const char* name, const Bilder& bilder) {
    const double mp = megapixel(bilder);
    for (auto png : bilder) {
        int w = 0, h = 0;
        const auto stb = stb_rgba(png, w, h);
        const auto eigen = bild::pngweg::lese_bytes(png);
        if (!eigen || eigen->daten != stb) std::printf("  ABWEICHUNG vom Decoder in %s\n", name);
    }
    const Messung stb = messen(mp, [&] {
        for (auto png : bilder) {
            int w = 0, h = 0, n = 0;
            stbi_image_free(stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4));
        }
    });
    const Messung eigen = messen(mp, [&] {
        for (auto png : bilder) {
            if (!bild::pngweg::lese_bytes(png)) std::printf("  Lesefehler in %s\n", name);
        }
    });
    std::printf("(a) %s: %zu Bilder, %.1f MP\n", name, bilder.size(), mp);
    std::printf("    stb_image allein %7.1f ms, %6.0f Seitenfehler/MP\n", stb.sekunden * 1e3, stb.fehler_je_mp);
    std::printf("    lese_bytes       %7.1f ms, %6.0f Seitenfehler/MP\n", eigen.sekunden * 1e3, eigen.fehler_je_mp);
    std::printf("    Verhaeltnis %.2f (Ziel <= 1.3)\n", eigen.sekunden / stb.sekunden);
}

// Texture-like sheets: soft structure, edges every few dozen pixels, grain.
std::vector<std::uint8_t> blatt(std::uint32_t saat) {
    constexpr int seite = 2048;
    std::vector<std::uint8_t> pixel(std::size_t{seite} * seite * 4);
    for (std::size_t i = 0; i < pixel.size(); ++i) {
        const std::size_t x = i / 4 % seite, y = i / 4 / seite;
        const std::uint32_t korn = static_cast<std::uint32_t>((i + saat) * 2654435761u) >> 29;
        pixel[i] = static_cast<std::uint8_t>((x / (8 + saat) + y / 8 + (x * y >> 14) + korn + 40 * (i % 4)) & 0xFF);
        if (i % 4 == 3) pixel[i] = static_cast<std::uint8_t>(x < 1024 ? 255 : 128 + (y & 127));
    }
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* ziel, void* daten, int n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ziel);
            v->insert(v->end(), static_cast<std::uint8_t*>(daten), static_cast<std::uint8_t*>(daten) + n);
        },
        &png, seite, seite, 4, pixel.data(), seite * 4);
    return png;
}

std::uint32_t be32(const std::uint8_t* d) {
    return std::uint32_t{d[0]} << 24 | std::uint32_t{d[1]} << 16 | std::uint32_t{d[2]} << 8 | d[3];
}

// The earlier road to a preview, step by step.
std::optional<fenster::Vorschaupixel> frueher(std::span<const std::uint8_t> png, std::uint32_t max_breite) {
    // The checksum passes: every chunk's CRC, and the whole stream inflated
    // once more for its Adler-32.
    z_stream z{};
    inflateInit(&z);
    std::array<std::uint8_t, 16384> kratz;
    int r = Z_OK;
    for (std::size_t p = 8; p + 12 <= png.size() && r == Z_OK;) {
        const std::uint32_t n = be32(png.data() + p);
        if (n > png.size() - p - 12 || crc32(0, png.data() + p + 4, n + 4) != be32(png.data() + p + 8 + n)) {
            inflateEnd(&z);
            return std::nullopt;
        }
        const auto typ = png.begin() + static_cast<std::ptrdiff_t>(p + 4);
        if (std::equal(typ, typ + 4, "IEND")) break;
        if (std::equal(typ, typ + 4, "IDAT")) {
            z.next_in = const_cast<Bytef*>(png.data() + p + 8);
            z.avail_in = n;
            while (r == Z_OK && z.avail_in > 0) {
                z.next_out = kratz.data();
                z.avail_out = kratz.size();
                r = inflate(&z, Z_NO_FLUSH);
            }
        }
        p += 12 + n;
    }
    inflateEnd(&z);
    int w = 0, h = 0;
    auto rgba = stb_rgba(png, w, h);
    if (rgba.empty()) return std::nullopt;
    bild::Bild b{std::move(rgba), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    if (b.breite > max_breite) {
        const std::uint32_t nb = max_breite, nh = std::max<std::uint32_t>(max_breite * b.hoehe / b.breite, 1);
        bild::Bild aus = bild::Bild::neu(nb, nh);
        const auto achse = [](std::uint32_t ziel, std::uint32_t quelle, std::uint32_t neu) {
            const float s = (static_cast<float>(ziel) + 0.5f) * static_cast<float>(quelle) / static_cast<float>(neu) - 0.5f;
            const float unten = std::max(std::floor(s), 0.0f);
            const auto i0 = static_cast<std::uint32_t>(unten);
            return std::tuple{std::min(i0, quelle - 1), std::min(i0 + 1, quelle - 1), s - unten};
        };
        for (std::uint32_t j = 0; j < nh; ++j) {
            const auto [y0, y1, fy] = achse(j, b.hoehe, nh);
            for (std::uint32_t i = 0; i < nb; ++i) {
                const auto [x0, x1, fx] = achse(i, b.breite, nb);
                const bild::Pixel a = b.hole(x0, y0), bb = b.hole(x1, y0), c = b.hole(x0, y1), d = b.hole(x1, y1);
                bild::Pixel p;
                for (int k = 0; k < 4; ++k) {
                    p[k] = zahl::byte_gerundet(((static_cast<float>(a[k]) * (1.0f - fy) * (1.0f - fx) +
                                                 static_cast<float>(bb[k]) * (1.0f - fy) * fx) +
                                                static_cast<float>(c[k]) * fy * (1.0f - fx)) +
                                               static_cast<float>(d[k]) * fx * fy);
                }
                aus.setze(i, j, p);
            }
        }
        b = std::move(aus);
    }
    fenster::Vorschaupixel v{b.breite, b.hoehe, std::vector<std::uint8_t>(b.daten.size())};
    for (std::size_t i = 0; i + 3 < b.daten.size(); i += 4) {
        const auto p = fenster::phosphor(b.daten[i + 1]);
        std::copy(p.begin(), p.end(), v.bgra.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return v;
}

void vorschau(const Bilder& karten) {
    for (auto png : karten) {
        const auto alt = frueher(png, 840), neu = fenster::vorschau_pixel(png, 840);
        if (!alt || !neu || alt->bgra != neu->bgra || alt->breite != neu->breite) {
            std::printf("  ABWEICHUNG der Vorschau vom frueheren Weg\n");
        }
    }
    const double mp = megapixel(karten);
    const Messung alt = messen(mp, [&] {
        for (auto png : karten) frueher(png, 840);
    });
    const Messung neu = messen(mp, [&] {
        for (auto png : karten) fenster::vorschau_pixel(png, 840);
    });
    std::printf("(b) Vorschau der %zu Karten (dekodieren, auf 840 verkleinern, toenen)\n", karten.size());
    std::printf("    frueherer Weg    %7.1f ms, %6.0f Seitenfehler/MP\n", alt.sekunden * 1e3, alt.fehler_je_mp);
    std::printf("    vorschau_pixel   %7.1f ms, %6.0f Seitenfehler/MP (Ziel <= 500 ms)\n", neu.sekunden * 1e3,
                neu.fehler_je_mp);
    std::printf("    Verhaeltnis %.2f\n", neu.sekunden / alt.sekunden);
}

// A picture of `tiefe`-bit samples with the structure of a mask or an icon
// sheet: soft bands and rings, edges every few dozen pixels, a little grain.
kit::Png grau_oder_palette(std::uint8_t farbtyp, std::uint8_t tiefe, std::uint32_t seite, bool zeilensprung) {
    kit::Png png{.breite = seite, .hoehe = seite, .farbtyp = farbtyp, .tiefe = tiefe, .interlaced = zeilensprung};
    const std::uint32_t stufen = 1u << tiefe;
    png.proben.resize(std::size_t{seite} * seite);
    for (std::uint32_t y = 0; y < seite; ++y) {
        for (std::uint32_t x = 0; x < seite; ++x) {
            const std::uint32_t korn = ((x * 2654435761u) ^ (y * 40503u)) >> 28 == 0 ? 1 : 0;
            const std::uint32_t band =
                x / 24 + y / 40 + ((x - seite / 2) * (x - seite / 2) + (y - seite / 3) * (y - seite / 3)) / 9000;
            png.proben[std::size_t{y} * seite + x] = static_cast<std::uint16_t>((band + korn) % stufen);
        }
    }
    if (farbtyp == 3) {
        for (std::uint32_t i = 0; i < stufen; ++i) {
            png.palette.insert(png.palette.end(),
                               {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                                static_cast<std::uint8_t>(i * 91)});
        }
    }
    return png;
}

void grau_und_palette() {
    std::printf("(c) Palette und Grau bis 8 Bit: lese_bytes gegen den Leser von vorher\n");
    std::printf("    %-38s %9s %9s %9s  %s\n", "Bild", "vorher", "jetzt", "stb", "jetzt/vorher");
    double summe_vorher = 0, summe_jetzt = 0;
    for (const std::uint8_t farbtyp : {3, 0}) {
        for (const std::uint8_t tiefe : {1, 2, 4, 8}) {
            for (const std::uint32_t seite : {1024u, 2048u}) {
                for (const bool zeilensprung : {false, true}) {
                    const auto png = kit::png_gepackt(grau_oder_palette(farbtyp, tiefe, seite, zeilensprung));
                    int w = 0, h = 0;
                    const auto stb = stb_rgba(png, w, h);
                    const auto vorher = bild::pngweg_frueher::lese_bytes(png);
                    const auto jetzt = bild::pngweg::lese_bytes(png);
                    if (!vorher || !jetzt || vorher->daten != stb || jetzt->daten != stb) {
                        std::printf("  ABWEICHUNG oder Lesefehler\n");
                    }
                    // The three take turns, so that a busy moment of the
                    // machine falls on all of them alike.
                    double t_vorher = 1e30, t_jetzt = 1e30, t_stb = 1e30;
                    for (int lauf = 0; lauf < 2 * laeufe; ++lauf) {
                        t_vorher = std::min(t_vorher, bench::beste_zeit(1, [&] {
                            (void)bild::pngweg_frueher::lese_bytes(png);
                        }));
                        t_jetzt = std::min(t_jetzt, bench::beste_zeit(1, [&] { (void)bild::pngweg::lese_bytes(png); }));
                        t_stb = std::min(t_stb, bench::beste_zeit(1, [&] {
                            int b = 0, hh = 0, n = 0;
                            stbi_image_free(
                                stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &b, &hh, &n, 4));
                        }));
                    }
                    summe_vorher += t_vorher;
                    summe_jetzt += t_jetzt;
                    char name[64];
                    std::snprintf(name, sizeof name, "%s %u Bit %u x %u%s", farbtyp == 3 ? "Palette" : "Grau",
                                  unsigned{tiefe}, seite, seite, zeilensprung ? " Zeilensprung" : "");
                    std::printf("    %-38s %6.2f ms %6.2f ms %6.2f ms  %6.2f\n", name, t_vorher * 1e3, t_jetzt * 1e3,
                                t_stb * 1e3, t_jetzt / t_vorher);
                }
            }
        }
    }
    std::printf("    zusammen jetzt/vorher %.2f (Ziel <= 1.0)\n", summe_jetzt / summe_vorher);
}

}  // namespace

int main() {
    const auto blob = kit::lies_datei(KV_ABLAGE);
    const auto ablage = fenster::Ablage::lese(blob);
    if (!ablage) {
        std::printf("keine Ablage in %s: %s\n", KV_ABLAGE, ablage.error().anzeige().c_str());
        return 1;
    }
    Bilder karten;
    for (auto schluessel : fenster::VORSCHAU_SCHLUESSEL) {
        if (auto png = ablage->finde(schluessel)) karten.push_back(*png);
    }
    std::vector<std::vector<std::uint8_t>> blaetter;
    for (std::uint32_t saat = 0; saat < 4; ++saat) blaetter.push_back(blatt(saat));
    const Bilder grosse(blaetter.begin(), blaetter.end());

    vergleichen("Vorschaukarten", karten);
    vergleichen("Blaetter 2048 x 2048", grosse);
    vorschau(karten);
    grau_und_palette();
    return 0;
}
