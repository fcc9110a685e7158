// DXT1 and DXT5 encoding speed and quality of textur::packe against stb_dxt
// (normal mode), on the same 2048 x 2048 pictures in one run, one thread.
// Both results are decoded with textur::nach_rgba and compared in RGB.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

#include "formate/textur.hpp"

namespace {

constexpr std::uint32_t seite = 2048;
constexpr int laeufe = 7;

// Alternates xor-shifts with multiplies, so neighbouring inputs give unrelated outputs while the
// same input always gives the same value.
std::uint32_t mische(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Folds the coordinates and the seed into one word, hashes it and keeps the low 16 bits, so the
// result lies in 0..1 (0xFFFF gives exactly 1.0).
float rauschen(std::uint32_t x, std::uint32_t y, std::uint32_t saat) {
    return static_cast<float>(mische(x * 73856093U ^ y * 19349663U ^ saat) & 0xFFFF) / 65535.0f;
}

// Smooth value noise: bilinear between lattice points `zelle` pixels apart.
float wolke(std::uint32_t x, std::uint32_t y, std::uint32_t zelle, std::uint32_t saat) {
    // Example: zelle 256, x = 320 gives lattice column 1 and fraction 64/256 = 0.25.
    const std::uint32_t gx = x / zelle, gy = y / zelle;
    float fx = static_cast<float>(x % zelle) / static_cast<float>(zelle);
    float fy = static_cast<float>(y % zelle) / static_cast<float>(zelle);
    // Smoothstep 3f² − 2f³ flattens the slope at lattice points so neighbouring cells join without
    // kinks; 0.25 becomes 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = rauschen(gx, gy, saat), b = rauschen(gx + 1, gy, saat);
    const float c = rauschen(gx, gy + 1, saat), d = rauschen(gx + 1, gy + 1, saat);
    // Bilinear mix of the four corner values, so the result stays within 0..1.
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Clamps, then truncates: 300 gives 255, −5 gives 0, 12.9 gives 12.
std::uint8_t kanal(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

bild::Bild male(const std::function<bild::Pixel(std::uint32_t, std::uint32_t)>& pixel) {
    bild::Bild b = bild::Bild::neu(seite, seite);
    for (std::uint32_t y = 0; y < seite; ++y) {
        for (std::uint32_t x = 0; x < seite; ++x) b.setze(x, y, pixel(x, y));
    }
    return b;
}

// Photo-like: several octaves of soft structure, correlated channels, grain.
bild::Bild foto() {
    return male([](std::uint32_t x, std::uint32_t y) {
        float hell = 0, farbe = 0;
        // Six octaves with cells 256 down to 8 and weights 1, 1/2 … 1/32, which sum to 1.96875;
        // dividing by 1.97 keeps hell within 0..255.
        for (std::uint32_t o = 0, zelle = 256; o < 6; ++o, zelle /= 2) {
            const float gewicht = 1.0f / static_cast<float>(1u << o);
            hell += gewicht * wolke(x, y, zelle, 11 + o);
            farbe += gewicht * wolke(x, y, zelle, 97 + o);
        }
        hell = hell / 1.97f * 255.0f;
        // farbe is centred on zero (about ±60) and is added to red and taken from blue, so those
        // channels move against each other around the shared brightness.
        farbe = (farbe / 1.97f - 0.5f) * 120.0f;
        const float korn = (rauschen(x, y, 5) - 0.5f) * 12.0f;
        return bild::Pixel{kanal(hell + farbe + korn), kanal(hell + korn * 0.8f), kanal(hell - farbe + korn),
                           kanal(wolke(x, y, 64, 3) * 255.0f)};
    });
}

// Gradients crossed by hard-edged bars and rings, alpha in steps.
bild::Bild verlauf() {
    return male([](std::uint32_t x, std::uint32_t y) {
        // Base ramps: x/8 and y/8 stay within 0..255 for x, y < 2048; alpha steps by 16 every 128
        // columns, reaching 240.
        bild::Pixel p{static_cast<std::uint8_t>(x / 8), static_cast<std::uint8_t>(y / 8),
                      static_cast<std::uint8_t>((x + y) / 16), static_cast<std::uint8_t>((x / 128) * 16)};
        // Later rules paint over earlier ones; the rings keep whatever alpha is already there.
        if ((x / 37) % 5 == 0) p = {230, 40, 20, 255};
        if ((y / 53) % 7 == 3) p = {20, 60, 200, 128};
        const int dx = static_cast<int>(x) - 1024, dy = static_cast<int>(y) - 1024;
        // Bands of squared radius: everything within 64 pixels of the centre (r² < 4096) is in the
        // first bright band.
        if ((dx * dx + dy * dy) / 4096 % 9 == 0) p = {250, 250, 240, p[3]};
        return p;
    });
}

// Compares RGB only and skips alpha. Identical pictures return 99 instead of infinity. An MSE of
// 65.025 gives 10·log10(1000) = 30 dB.
double psnr(const bild::Bild& a, const bild::Bild& b) {
    double summe = 0;
    for (std::size_t i = 0; i < a.daten.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            const double d = static_cast<double>(a.daten[i + c]) - b.daten[i + c];
            summe += d * d;
        }
    }
    const double mse = summe / (3.0 * static_cast<double>(a.daten.size() / 4));
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<std::uint8_t> stb_packe(const bild::Bild& b, bool dxt5) {
    const std::size_t groesse = dxt5 ? 16 : 8;
    // One block per 4 × 4 pixels: 512 × 512 blocks here, 8 bytes each for DXT1 and 16 for DXT5.
    std::vector<std::uint8_t> aus((b.breite / 4) * (b.hoehe / 4) * groesse);
    std::uint8_t* ziel = aus.data();
    unsigned char block[64];
    for (std::uint32_t by = 0; by < b.hoehe / 4; ++by) {
        for (std::uint32_t bx = 0; bx < b.breite / 4; ++bx) {
            for (std::uint32_t y = 0; y < 4; ++y) {
                // Gathers the block's four rows, each 4 RGBA pixels or 16 bytes, into the 64-byte
                // contiguous layout stb expects.
                std::memcpy(block + 16 * y, &b.daten[4 * ((4 * by + y) * b.breite + 4 * bx)], 16);
            }
            // The third argument selects alpha encoding, which is what makes the block DXT5.
            stb_compress_dxt_block(ziel, block, dxt5 ? 1 : 0, STB_DXT_NORMAL);
            ziel += groesse;
        }
    }
    return aus;
}

// Throughput of the fastest run in megapixels per second, plus the quality of the decoded result.
struct Messung {
    double mpix_s;
    double psnr;
};

// The two encoders take turns, so that both meet the same machine load;
// each keeps its fastest run.
std::pair<Messung, Messung> vergleiche(const bild::Bild& b, textur::Format format) {
    const bool dxt5 = format == textur::Format::DXT5;
    double wir_beste = 1e30, stb_beste = 1e30;
    std::vector<std::uint8_t> wir, stb;
    auto zeit = [](auto&& packen, std::vector<std::uint8_t>& daten, double& beste) {
        const auto start = std::chrono::steady_clock::now();
        daten = packen();
        const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - start;
        beste = std::min(beste, dauer.count());
    };
    for (int i = 0; i < laeufe; ++i) {
        // Each pass times one packe run and then one stb run, so slow phases of the machine hit
        // both encoders.
        zeit([&] { return *textur::packe(b, format); }, wir, wir_beste);
        zeit([&] { return stb_packe(b, dxt5); }, stb, stb_beste);
    }
    auto messung = [&](std::vector<std::uint8_t>& daten, double beste) {
        // Wraps the bytes as a single-level texture, so both outputs are decoded by the same
        // nach_rgba. Example: 4.19 MP in 0.05 s gives 83.9 MP/s.
        const textur::Textur t{0, {{std::move(daten), b.breite, b.hoehe, 0}}, b.breite, b.hoehe, format};
        return Messung{static_cast<double>(b.breite) * b.hoehe / 1e6 / beste, psnr(b, *textur::nach_rgba(t, 0))};
    };
    return {messung(wir, wir_beste), messung(stb, stb_beste)};
}

}  // namespace

int main() {
    struct Vorlage {
        const char* name;
        bild::Bild bild;
    };
    const Vorlage vorlagen[] = {{"foto", foto()}, {"verlauf", verlauf()}};
    std::printf("%-8s %-5s %12s %12s %10s %10s %8s %8s\n", "Bild", "Art", "packe MP/s", "stb MP/s", "packe dB",
                "stb dB", "Tempo", "dB-Diff");
    for (const auto& v : vorlagen) {
        for (const textur::Format f : {textur::Format(textur::Format::DXT1), textur::Format(textur::Format::DXT5)}) {
            const auto [wir, stb] = vergleiche(v.bild, f);
            // Tempo above 1 means packe is faster; a positive dB-Diff means packe is closer to the
            // source.
            std::printf("%-8s %-5s %12.1f %12.1f %10.2f %10.2f %7.2fx %+8.2f\n", v.name, f.name().c_str(), wir.mpix_s,
                        stb.mpix_s, wir.psnr, stb.psnr, wir.mpix_s / stb.mpix_s, wir.psnr - stb.psnr);
        }
    }
}
