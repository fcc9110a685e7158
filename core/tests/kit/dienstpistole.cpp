/*
 * Builds the service pistol's two OBJ models out of boxes and writes them, together with one
 * single-colour PNG per texture set and kind, into a folder. Both models start from the same
 * preamble of one uv and one normal, so the "/1/1" corners of every box refer to those two
 * entries. dienstpistole writes the models first, then walks sets and kinds, taking each edge
 * length from kKanten and each colour from DIENSTPISTOLE_FARBEN.
 */
#include "kit/dienstpistole.hpp"

#include <fmt/format.h>

#include "kit/bytes.hpp"
#include "kit/hud.hpp"

namespace kit {

namespace {

// Written before any box, so this uv and normal are entry 1 of their lists, which the "/1/1"
// suffix of each quader call relies on.
Obj mit_uv_und_normale() {
    Obj o;
    o.vt(0.25f, 0.75f).vn(0, 1, 0);
    return o;
}

constexpr std::array<const char*, 2> kSaetze{"Body", "Magazine"};
constexpr std::array<const char*, 5> kArten{"BaseColor", "Emission", "Normal", "Metallic", "Roughness"};
// Small, since every picture is resampled to the atlas's 1024 quarter.
constexpr std::array<std::array<std::uint32_t, 5>, 2> kKanten{{{64, 32, 64, 32, 64}, {128, 0, 64, 64, 32}}};

}  // namespace

Obj dienstpistole_koerper() {
    Obj o = mit_uv_und_normale();
    o.quader({-0.012f, -0.005f, -0.08f}, {0.012f, 0.03f, 0.12f}, "/1/1");
    o.quader({-0.01f, -0.025f, 0.065f}, {0.01f, -0.02f, 0.095f}, "/1/1");
    o.quader({-0.012f, -0.1f, -0.06f}, {0.012f, -0.012f, 0.0f}, "/1/1");
    o.quader({0.02f, -0.012f, -0.1f}, {0.03f, -0.005f, -0.09f}, "/1/1");
    // This box differs from the one above only by its top at y -0.0092 instead of -0.005, which
    // moves its centre to the other side of the seam.
    o.quader({0.02f, -0.012f, -0.12f}, {0.03f, -0.0092f, -0.11f}, "/1/1");
    return o;
}

Obj dienstpistole_magazin() {
    Obj o = mit_uv_und_normale();
    o.quader({-0.01f, -0.12f, -0.08f}, {0.01f, -0.02f, -0.03f}, "/1/1");
    o.quader({-0.003f, -0.04f, -0.06f}, {0.003f, -0.035f, -0.05f}, "/1/1");
    o.quader({-0.003f, -0.1f, -0.06f}, {0.003f, -0.095f, -0.05f}, "/1/1");
    o.quader({-0.01f, -0.005f, 0.13f}, {0.01f, 0.015f, 0.3f}, "/1/1");
    o.quader({-0.005f, 0.01f, 0.0f}, {0.005f, 0.02f, 0.05f}, "/1/1");
    o.quader({0.015f, -0.01f, 0.03f}, {0.025f, 0.0f, 0.07f}, "/1/1");
    o.quader({-0.005f, -0.005f, 0.0f}, {0.005f, 0.005f, 0.1f}, "/1/1");
    return o;
}

void dienstpistole(const std::filesystem::path& ordner) {
    schreib_datei(ordner / "model_1.obj", dienstpistole_koerper().bytes());
    schreib_datei(ordner / "model_0.obj", dienstpistole_magazin().bytes());
    for (std::size_t s = 0; s < kSaetze.size(); ++s) {
        for (std::size_t a = 0; a < kArten.size(); ++a) {
            const std::uint32_t kante = kKanten[s][a];
            // An edge of 0 means that picture is not written, so nine of the ten files result.
            if (kante == 0) continue;
            schreib_datei(ordner / fmt::format("ServicePistol_{}_{}.png", kSaetze[s], kArten[a]),
                          png_flaeche(kante, kante, DIENSTPISTOLE_FARBEN[s][a]));
        }
    }
}

}  // namespace kit
