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

    // service::einsetzen of one list into its game mesh.
    Ergebnis<void> schlitten_einsetzen(staticmesh::StaticMesh& mesh) const;
    Ergebnis<void> rahmen_einsetzen(staticmesh::StaticMesh& mesh) const;
    Ergebnis<void> magazin_einsetzen(staticmesh::StaticMesh& mesh) const;
    // "FN57_SAM_Frame" as service::einsetzen with the frame and laser
    // triangles together.
    Ergebnis<void> rahmen_einsetzen_mit_laser(staticmesh::StaticMesh& mesh) const;
    // Paints the laser module's red lamp into the albedo atlas (a square
    // atlas, the parts' uv): every pixel whose frame surface lies in the lamp
    // window on the frame's +y side (x 9.86..10.26, z 2.32..2.92, y >= 1.45)
    // gets the lamp colour, within 0.07 of the x and 0.08 of the z bounds the
    // rim colour. No other pixel changes.
    void led_malen(bild::Bild& albedo) const;
};

// Reads "model_0.obj" to "model_3.obj" of the folder or the source, sorts
// model_0's edge-connected pieces into slide, frame and magazine, adds the
// rounds and the suppressor to the frame and the laser module to its own
// list, all in game axes with uv in the atlas quarters. `Bewaehrt` adds the
// filler block under the sight's foot, squeezes the suppressor so its tip
// ends at game x 32 (a model_3 that cannot be squeezed so is refused) and
// fits the laser into the rail accessory's box. The first error of the
// source, of the UTF-8 check ("{}: kein Text ({})") or of the reader is
// returned and nothing else.
Ergebnis<Bauteile> zerlegen(const std::filesystem::path& ordner, Fassung fassung);
Ergebnis<Bauteile> zerlegen_aus(const Dateiquelle& quelle, Fassung fassung);

namespace atlas {

// A picture of the source, decoded; an undecodable one gives "{name}: {text}".
Ergebnis<bild::Bild> png(const Dateiquelle& quelle, std::string_view name);
// The picture (taken over) brought to kante × kante: halved while larger, then
// resampled up when smaller; not square: "{}x{}: nicht quadratisch".
using service::atlas::auf_kante;
inline Ergebnis<bild::Bild> auf_quadrat(bild::Bild bild, std::uint32_t kante) {
    return auf_kante(std::move(bild), kante);
}

// Albedo, normal and specular atlas of kante × kante (a power of two of at
// least 512; the pipeline asks for 2048 or 4096) from the texture sets
// "FiveSeven", "beamshot", "bullets" and "suppressor", one per quarter. `grau`
// turns FiveSeven's reddish finish grey, `daempfer_toenen` darkens the
// suppressor; an "_AO" picture is optional, every other one must be there.
// Each source picture is dropped as soon as it is copied in.
Ergebnis<std::array<bild::Bild, 3>> bauen_aus(const Dateiquelle& quelle, bool grau, bool daempfer_toenen,
                                              std::uint32_t kante);
Ergebnis<std::array<bild::Bild, 3>> bauen(const std::filesystem::path& ordner, bool grau, bool daempfer_toenen,
                                          std::uint32_t kante);

}  // namespace atlas

}  // namespace fiveseven
