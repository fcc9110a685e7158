// The Five-seveN builder against what it cannot avoid, in one run:
// (a) the part builder and the four inserts on a body of ~60,000 triangles
//     against reading the same four OBJ texts alone (target: at most 3x);
// (b) the atlases at edge 4096 from 2048 x 2048 pictures against decoding
//     those pictures alone (target: at most 2x), with the peak memory, which
//     must leave a 32-bit process room (every source picture is dropped once
//     copied in).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "formate/pngweg.hpp"
#include "kit/mesh.hpp"
#include "waffen/fiveseven.hpp"
#include "zeit.hpp"

namespace {

// A wavy grid of n x n quads over the box (x0..x1, y at base +- amp, z0..z1),
// each corner with its own uv and normal, as OBJ lines.
void gitter(std::string& o, std::size_t& basis, std::size_t n, float x0, float x1, float y, float amp, float z0,
            float z1) {
    // Each snprintf truncates to this buffer, so one record must stay under 160 characters.
    char zeile[160];
    for (std::size_t j = 0; j <= n; ++j) {
        for (std::size_t i = 0; i <= n; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(n);
            const float t = static_cast<float>(j) / static_cast<float>(n);
            // The lift cycles through 17 steps, so h lies in 0 to amp*16/17 above y; for i = 1, j
            // = 1 the sum 20 leaves 3, so h = amp*3/17.
            const float h = amp * static_cast<float>(((i * 7 + j * 13) % 17)) / 17.0f;
            // Every grid point writes one v, one vt and one vn line, so position, uv and normal
            // share one index and the face can repeat it three times.
            std::snprintf(zeile, sizeof zeile, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn 0 1 0\n", x0 + (x1 - x0) * s, y + h,
                          z0 + (z1 - z0) * t, s, t);
            o += zeile;
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            // OBJ indices start at 1, hence the +1, and basis shifts past the grids already in the
            // text. a, b, c and d are the cell's corners (i,j), (i+1,j), (i+1,j+1) and (i,j+1);
            // for n = 100, basis 0 and i = j = 0 they are 1, 2, 103 and 102.
            const std::size_t a = basis + j * (n + 1) + i + 1;
            const std::size_t b = a + 1, c = a + n + 2, d = a + n + 1;
            std::snprintf(zeile, sizeof zeile, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", a, a, a, b, b, b,
                          c, c, c, d, d, d);
            o += zeile;
        }
    }
    // Advancing by the points written lets the next gitter call on the same text continue the
    // numbering; for n = 100 that is 10,201.
    basis += (n + 1) * (n + 1);
}

std::map<std::string, std::vector<std::uint8_t>> modelle() {
    std::map<std::string, std::vector<std::uint8_t>> aus;
    const auto ablegen = [&](const std::string& name, const std::string& text) {
        aus[name] = std::vector<std::uint8_t>(text.begin(), text.end());
    };
    std::string koerper;
    std::size_t basis = 0;
    // Slide, frame and magazine, ~20,000 triangles each.
    gitter(koerper, basis, 100, -0.1f, 0.1f, 0.36f, 0.02f, -0.6f, 0.5f);
    gitter(koerper, basis, 100, -0.1f, 0.1f, -0.3f, 0.2f, -0.5f, 0.9f);
    gitter(koerper, basis, 100, -0.06f, 0.06f, -0.65f, 0.5f, 0.35f, 0.6f);
    ablegen("model_0.obj", koerper);
    // Each insert is a 20 x 20 grid in its own text, its numbering starting again from 0.
    for (const char* name : {"model_1.obj", "model_2.obj", "model_3.obj"}) {
        std::string t;
        std::size_t b = 0;
        gitter(t, b, 20, -0.05f, 0.05f, 0.1f, 0.05f, -2.0f, -0.5f);
        ablegen(name, t);
    }
    return aus;
}

fiveseven::Dateiquelle quelle_aus(const std::map<std::string, std::vector<std::uint8_t>>& dateien) {
    // The source holds dateien by reference, so the map must outlive it. An unknown name gives the
    // error "<name> fehlt", and a found one returns a copy of its bytes.
    return [&dateien](std::string_view name) -> fiveseven::Ergebnis<std::vector<std::uint8_t>> {
        const auto it = dateien.find(std::string(name));
        if (it == dateien.end()) return std::unexpected(std::string(name) + " fehlt");
        return it->second;
    };
}

void teile_messen() {
    const auto dateien = modelle();
    const auto quelle = quelle_aus(dateien);
    const double lesen = bench::beste_zeit(5, [&] {
        for (const auto& [name, bytes] : dateien) {
            const auto r = service::obj_lesen(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (!r) std::printf("Lesefehler %s\n", r.error().c_str());
        }
    });
    // One mesh per part, as in the game; each insert replaces its model.
    const auto quadrat = staticmesh::StaticMesh::lese(kit::static_mesh(kit::quadrat())).value();
    auto schlitten = quadrat, rahmen = quadrat, magazin = quadrat;
    std::size_t dreiecke = 0;
    const double bauen = bench::beste_zeit(5, [&] {
        const auto teile = fiveseven::zerlegen_aus(quelle, fiveseven::Fassung::Bewaehrt).value();
        // The laser is counted with the three parts, and the sum is the triangle count printed.
        dreiecke = teile.schlitten.size() + teile.rahmen.size() + teile.magazin.size() + teile.laser.size();
        // All three inserts run before any result is checked; the frame's insert also carries the
        // laser.
        for (const auto& r : {teile.schlitten_einsetzen(schlitten), teile.rahmen_einsetzen_mit_laser(rahmen),
                              teile.magazin_einsetzen(magazin)}) {
            if (!r) std::printf("Einsetzen: %s\n", r.error().c_str());
        }
    });
    std::printf("(a) %zu Dreiecke: OBJ lesen %.1f ms, zerlegen + einsetzen %.1f ms, Verhaeltnis %.2f (Ziel <= 3)\n",
                dreiecke, lesen * 1e3, bauen * 1e3, bauen / lesen);
}

// Reads VmHWM, the process's peak resident size in kB, from Linux's /proc. stol stops at the " kB"
// suffix, and -1 means no such line was read.
long spitze_kib() {
    std::ifstream status("/proc/self/status");
    std::string zeile;
    while (std::getline(status, zeile)) {
        if (zeile.rfind("VmHWM:", 0) == 0) return std::stol(zeile.substr(6));
    }
    return -1;
}

void atlas_messen() {
    constexpr int seite = 2048;
    // 2048 x 2048 RGBA is 16 MiB.
    std::vector<std::uint8_t> pixel(std::size_t{seite} * seite * 4);
    for (std::size_t i = 0; i < pixel.size(); ++i) {
        // 8 x 8 blocks give a gradient, and the hashed term adds grain.
        pixel[i] = static_cast<std::uint8_t>(((i / 4 % seite) / 8 + (i / 4 / seite) / 8 + (i * 2654435761u >> 28)) & 0xFF);
    }
    std::vector<std::uint8_t> png;
    // The callback appends each piece stb hands it, so png ends up holding the whole encoded file.
    stbi_write_png_to_func(
        [](void* ziel, void* daten, int laenge) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ziel);
            v->insert(v->end(), static_cast<std::uint8_t*>(daten), static_cast<std::uint8_t*>(daten) + laenge);
        },
        &png, seite, seite, 4, pixel.data(), seite * 4);
    // Dropping the raw buffer keeps it out of the peak measured below.
    pixel = {};
    std::map<std::string, std::vector<std::uint8_t>> dateien;
    // Four sets of five maps make 20 files, each a copy of the same PNG.
    for (const char* satz : {"FiveSeven", "beamshot", "bullets", "suppressor"}) {
        for (const char* art : {"albedo", "AO", "normal", "metallic", "roughness"}) {
            dateien[std::string(satz) + "_" + art + ".png"] = png;
        }
    }
    const auto quelle = quelle_aus(dateien);
    const double dekodieren = bench::beste_zeit(3, [&] {
        for (const auto& [name, bytes] : dateien) {
            if (!bild::pngweg::lese_bytes(bytes)) std::printf("Dekodierfehler %s\n", name.c_str());
        }
    });
    // The peak is a high-water mark and only grows, so this value already includes the decode runs
    // and the parts bench; a rise after the atlas is what the build adds beyond them.
    const long vorher = spitze_kib();
    const double bauen = bench::beste_zeit(3, [&] {
        const auto a = fiveseven::atlas::bauen_aus(quelle, true, true, 4096);
        if (!a) std::printf("Atlas: %s\n", a.error().c_str());
    });
    std::printf("(b) 20 Bilder 2048^2 -> Kante 4096: dekodieren %.0f ms, Atlas %.0f ms, Verhaeltnis %.2f (Ziel <= 2); "
                "Spitze %ld MiB (vor dem Atlas %ld MiB, Eingaben %zu MiB)\n",
                dekodieren * 1e3, bauen * 1e3, bauen / dekodieren, spitze_kib() / 1024, vorher / 1024,
                dateien.size() * png.size() >> 20);
}

}  // namespace

int main() {
    // The parts bench runs first, so its memory is part of the peak printed before the atlas.
    teile_messen();
    atlas_messen();
}
