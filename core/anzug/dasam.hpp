// Outfit transplant: Double Agent outfit skins and sheets from the bundle,
// the lists that plan a transplant, and the transplant onto one of Sam's suit
// meshes.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basis/wunsch.hpp"
#include "formate/bild.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"

namespace dasam {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// An outfit skin ("DAHT" record).
struct DaHaut {
    std::vector<skelett::RenderVertex> haut_punkte;
    std::vector<std::array<std::uint16_t, 4>> haut_dreiecke;  // a, b, c, class
};

struct Bericht {
    std::vector<std::string> materialien;  // eye sections that received skin triangles, each once
    std::vector<std::string> zeilen;
};

// One section of a target mesh: its record, its bone palette (the low byte
// of each stored 16-bit entry; empty when the stored count runs past the
// object) and its material's object name (empty when the reference does not
// resolve).
struct Zielabschnitt {
    std::vector<std::uint8_t> palette;
    std::string material;
    skelett::Abschnitt abschnitt;
};

struct Hautplan {
    std::vector<std::string> nutzbar;  // body materials, sorted, each once
    std::vector<std::pair<std::uint16_t, std::string>> leuchten;
};

struct Verpflanzt {
    std::vector<std::uint8_t> daten;  // the target's new object bytes
    Bericht bericht;
    std::uint32_t dreiecke = 0;
    std::uint32_t punkte = 0;
    std::uint32_t band = 0;  // strip length in indices, at most 65,535
    float deckung = 0;       // binding share, 0 to 1
    std::uint32_t mager = 0;
    std::uint32_t rueckfall = 0;
    std::uint32_t stillgelegt = 0;
};

// One suit bone's weight in a binding, on the 0..255 scale of a render
// vertex's weight bytes but 16 bits wide.
struct Gewicht {
    std::uint8_t knochen;
    std::uint16_t gewicht;
    bool operator==(const Gewicht&) const = default;
};
// A vertex's binding to the suit's bones. Kept sorted where the transplant
// says so: weight descending, ties by bone ascending, no zero weight.
using Bindung = std::vector<Gewicht>;

// One triangle of a target section's strip, corners in the suit's render
// vertices.
struct Zieldreieck {
    std::array<std::uint16_t, 3> ecken;
    std::uint32_t abschnitt;
};

// A uniform grid of 6-unit cells over the target triangles: each cell lists,
// ascending, the triangles whose bounding box touches it (as offsets into one
// flat list). Cell (ix, iy, iz) is number ix + nx (iy + ny iz).
struct Gitter {
    std::vector<std::uint32_t> anfang;  // per cell its first entry, then the end
    std::vector<std::uint32_t> eintraege;
    float zelle = 6.0f;
    vektor::V3 ursprung{};  // smallest x, y, z of the suit's vertices
    std::uint32_t nx = 1, ny = 1, nz = 1;

    // Every corner must index `punkte`. Non-finite coordinates move no
    // bound; a grid of more cells or entries than any suit needs is refused.
    static Ergebnis<Gitter> bauen(std::span<const skelett::RenderVertex> punkte, std::span<const Zieldreieck> dreiecke);
    std::span<const std::uint32_t> dreiecke(std::uint32_t ix, std::uint32_t iy, std::uint32_t iz) const;
};

// A suit vertex's binding in bone numbers, through its section's palette:
// slots in order, those with a weight and a bone byte inside the palette.
// Not sorted.
Bindung echte_bindung(const skelett::RenderVertex& punkt, std::span<const std::uint8_t> palette);

// Sets bone `knochen`'s share of `b` to `anteil` (0..255 scale) and scales
// the others to the rest; 0 takes the bone off, its weight going to the
// heaviest remaining entry (capped at 255). Where no other bone can carry
// the rest, `rueckfall` (when given) does.
void anteil_setzen(Bindung& b, std::uint8_t knochen, std::uint32_t anteil, const Bindung* rueckfall = nullptr);

// A "DAHT" record: "DAHT", vertex count n, n render vertices, triangle count
// m, m triangles (a, b, c, class); bytes behind it are ignored. A triangle
// corner that is not below n is refused, so every later step may index with
// it.
Ergebnis<DaHaut> haut_lesen(std::span<const std::uint8_t> bytes);

// The bundle entry "haut/{name}" as a skin.
Ergebnis<DaHaut> haut_aus_buendel(std::span<const einbau::Eintrag> buendel, std::string_view hautname);

// The sheets d, n, s: "hautblatt/{name}_{letter}.png", else
// "hautblatt/gemeinsam_{letter}.png".
Ergebnis<std::array<bild::Bild, 3>> blaetter_aus_buendel(std::span<const einbau::Eintrag> buendel,
                                                         std::string_view blattname);

// The object bytes of the first export "SamA" of class "SkeletalMesh" (the
// mouth model); none when there is none or its data is empty or lies outside
// the package.
std::optional<std::vector<std::uint8_t>> mund_vorbild(std::span<const std::uint8_t> paket_bytes,
                                                      const upkg::Paket& paket);
// The materials of every other SkeletalMesh (those not named in `auslassen`),
// ascending by bytes, each once. A mesh that does not read is passed over.
std::vector<std::string> tabu_materialien(std::span<const std::uint8_t> paket_bytes, const upkg::Paket& paket,
                                          std::span<const std::string> auslassen);
// The target's sections, one per section skelett::finde_abschnitte finds, in
// its order.
std::vector<Zielabschnitt> zielabschnitte_lesen(std::span<const std::uint8_t> objekt, const skelett::SkeletalMesh& mesh,
                                                const upkg::Paket& paket);
// Which section materials may carry the outfit: not taboo (byte-equal) and
// without "glow", "eye" or "hair" in any ASCII case; and which glow (class 1).
Hautplan hautplan(std::span<const std::uint8_t> objekt, const skelett::SkeletalMesh& mesh, const upkg::Paket& paket,
                  std::span<const std::string> tabu);

// The outfit skin in place of the suit mesh's render geometry: every skin
// vertex bound to the suit's bones, the repair steps run, and the render
// part, section records and palettes rebuilt in new object bytes. Refuses a
// skin without vertices or with a triangle corner past them; any step's
// error ends the call.
Ergebnis<Verpflanzt> verpflanzen(std::span<const std::uint8_t> objekt, const upkg::Paket& paket, const DaHaut& haut,
                                 std::span<const std::string> nutzbar,
                                 std::span<const std::pair<std::uint16_t, std::string>> leuchten,
                                 std::optional<std::span<const std::uint8_t>> mund);

}  // namespace dasam
