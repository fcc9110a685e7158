// The detailed Five-seveN: its parts read from OBJ models (from a folder or
// through a file source over the bundle), welded into the game's pistol
// meshes with the laser module, and its texture atlases.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formate/bild.hpp"
#include "formate/staticmesh.hpp"
#include "waffen/service.hpp"

namespace fiveseven {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// File name in, the file's bytes or an error text out.
using Dateiquelle = std::function<Ergebnis<std::vector<std::uint8_t>>(std::string_view)>;

// Part variant.
enum class Fassung : std::uint8_t { Bewaehrt = 0, Genau = 1 };

struct Bauteile {
    std::vector<service::Dreieck> schlitten;
    std::vector<service::Dreieck> rahmen;
    std::vector<service::Dreieck> magazin;
    std::vector<service::Dreieck> laser;
    std::vector<std::string> bericht;

    // "FN57_SAM_Frame" as service::einsetzen with the frame and laser
    // triangles together.
    Ergebnis<void> rahmen_einsetzen_mit_laser(staticmesh::StaticMesh& mesh) const;
    // Paints the laser module's red lamp into the albedo atlas; cannot fail.
    // Defined when the Five-seveN builder lands; until then the pipeline
    // reaches it only through einbau::Baustellen, which answers that it is
    // not built.
    void led_malen(bild::Bild& albedo) const;
};

// Reads "model_0.obj" to "model_3.obj" of the folder or the source.
Ergebnis<Bauteile> zerlegen(const std::filesystem::path& ordner, Fassung fassung);
Ergebnis<Bauteile> zerlegen_aus(const Dateiquelle& quelle, Fassung fassung);

namespace atlas {

// Albedo, normal and specular atlas of kante × kante (2048 or 4096) from the
// texture sets "FiveSeven", "beamshot", "bullets" and "suppressor".
Ergebnis<std::array<bild::Bild, 3>> bauen_aus(const Dateiquelle& quelle, bool grau, bool daempfer_toenen,
                                              std::uint32_t kante);
Ergebnis<std::array<bild::Bild, 3>> bauen(const std::filesystem::path& ordner, bool grau, bool daempfer_toenen,
                                          std::uint32_t kante);

}  // namespace atlas

}  // namespace fiveseven
