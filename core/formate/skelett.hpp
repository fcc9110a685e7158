// SkeletalMesh object data: the front part read field by field, the bone
// list, the render part and the section records, and the writers that patch
// them in place or splice a new render part into a copy.
//
// The object data is never parsed completely. What cannot be reached by
// counts (the material table behind the wedges, the bones, the render part,
// the sections) is found by bounded scans; every parsed part records its byte
// positions so callers can patch the caller's own buffer.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "basis/reader.hpp"
#include "basis/vektor.hpp"

namespace skelett {

using Quat = std::array<float, 4>;  // x, y, z, w

struct SkelettFehler {
    struct Aufbau {
        std::string text;
        bool operator==(const Aufbau&) const = default;
    };
    struct Lese {
        reader::LeseFehler fehler;
        bool operator==(const Lese&) const = default;
    };
    std::variant<Aufbau, Lese> art;

    SkelettFehler(reader::LeseFehler f) : art(Lese{std::move(f)}) {}
    explicit SkelettFehler(Aufbau a) : art(std::move(a)) {}
    static SkelettFehler aufbau(std::string text) { return SkelettFehler(Aufbau{std::move(text)}); }

    std::string anzeige() const;
    std::string debug() const;
    bool operator==(const SkelettFehler&) const = default;
};

struct Flaeche {
    std::array<std::uint16_t, 3> wedge;
    std::uint16_t material;
    bool operator==(const Flaeche&) const = default;
};

struct Wedge {
    float u;
    float v;
    std::uint16_t punkt;
    bool operator==(const Wedge&) const = default;
};

struct SkeletalMesh {
    std::vector<std::int64_t> materialien;  // object references
    std::vector<std::int64_t> ersatzmaterialien;
    std::vector<std::uint16_t> kollapskarte;
    std::vector<std::uint16_t> flaechenstufen;
    std::vector<Flaeche> flaechen;
    std::vector<Wedge> wedges;
    std::vector<std::uint8_t> luecke;  // raw bytes between the wedge count and the wedges
    std::vector<std::array<std::uint32_t, 2>> materialtabelle;
    std::vector<vektor::V3> punkte;
    vektor::V3 box_min;
    vektor::V3 box_max;
    vektor::V3 kugel_mitte;
    float kugel_radius;
    // Byte positions in the object data.
    std::uint32_t pos_materialzahl;
    std::uint32_t pos_kollapszahl;
    std::uint32_t pos_flaechenstufenzahl;
    std::uint32_t pos_flaechenzahl;
    std::uint32_t pos_wedges;
    std::uint32_t pos_wedgezahl;
    std::uint32_t pos_materialtabelle;
    std::uint32_t pos_punktzahl;
    std::uint32_t pos_nach_punkten;
};

std::expected<SkeletalMesh, SkelettFehler> lese_mit_namen(std::span<const std::uint8_t> daten,
                                                          std::span<const std::string> namen);

// Position of the material table's count: the first position from `start` on
// where the count M, M entries numbered 0, 1, 2, ..., seven words and the
// point array of N points follow.
std::optional<std::uint32_t> finde_materialtabelle(std::span<const std::uint8_t> daten, std::uint32_t start,
                                                   std::uint32_t m, std::uint32_t n);

// ---- Bones ----

struct KnochenSatz {
    std::string name;
    Quat rotation;
    vektor::V3 position;
    std::uint32_t eltern;
    std::uint32_t pos_satz;      // first byte of the record (its name reference)
    std::uint32_t pos_position;  // the position triple, for patching in place
    bool operator==(const KnochenSatz&) const = default;
};

struct KnochenWelt {
    vektor::V3 position;
    Quat rotation;
};

// The bone list anchored on the bone "B Pelvis"; empty when there is none.
std::vector<KnochenSatz> knochen(std::span<const std::uint8_t> daten, std::span<const std::string> namen);
std::vector<KnochenWelt> knochen_welt(std::span<const KnochenSatz> knochen);

// ---- Render part and sections ----

// 36 bytes, the same in memory and on disk.
struct RenderVertex {
    vektor::V3 position;
    std::uint16_t u;  // units of 1/2048
    std::uint16_t v;
    std::uint32_t tangente;                // packed x, y, z as c * 127 + 128 in bytes 0..2, byte 3 carried
    std::uint32_t bitangente;              // same packing
    std::uint32_t normale;                 // packed z, y, x as 128 - 127 c in bytes 0..2, byte 3 carried
    std::array<std::uint8_t, 4> knochen;   // indices into the section's bone palette
    std::array<std::uint8_t, 4> gewichte;  // summing to 255

    static constexpr std::uint32_t groesse = 36;

    static reader::Ergebnis<RenderVertex> lese(std::span<const std::uint8_t> daten, std::uint32_t position);
    void schreibe(std::vector<std::uint8_t>& aus) const;
    static std::uint32_t aus_richtung(const vektor::V3& richtung, std::uint8_t viertes);
    // The normal word of a normal taken as it is (no normalising).
    static std::uint32_t normale_aus_richtung(const vektor::V3& normale, std::uint8_t viertes);
    void setze_normale_welt(const vektor::V3& normale);

    bool operator==(const RenderVertex&) const = default;
};

struct Renderteil {
    std::vector<RenderVertex> vertices;
    std::vector<std::uint16_t> indizes;  // triangle strip
    std::uint32_t start;                 // first flag word
    std::uint32_t pos_zweites_flag;      // right after the vertices
    std::uint32_t ende;                  // right after the strip indices
};

std::optional<Renderteil> finde_render(std::span<const std::uint8_t> daten, const SkeletalMesh& mesh);

// A copy of the data with the render part replaced; nothing when the render
// part's positions do not lie in this data. Every byte behind the old render
// part moves by the change in length.
std::optional<std::vector<std::uint8_t>> schreibe_render(std::span<const std::uint8_t> daten, const Renderteil& teil,
                                                         std::span<const RenderVertex> vertices,
                                                         std::span<const std::uint16_t> indizes);

// Overwrites one point of the point array; false (nothing written) when the
// number or the array is out of range.
bool setze_rohpunkt(std::span<std::uint8_t> daten, const SkeletalMesh& mesh, std::uint32_t nummer,
                    const vektor::V3& punkt);

// The triangles a strip draws, starting at index `erster` with `fenster`
// windows of three indices: a window with a repeated index draws nothing;
// the others are (a, b, c) at an even distance from the start and (a, c, b)
// at an odd one. A strip that runs past the list is cut at its end.
std::vector<std::array<std::uint16_t, 3>> band_dreiecke(std::span<const std::uint16_t> indizes, std::uint32_t erster,
                                                        std::uint32_t fenster);

// A section record, anchored at its 16-bit face count field.
struct Abschnitt {
    std::uint32_t pos;
    std::uint32_t erster_index;  // first strip index
    std::uint32_t tiefster_vertex;
    std::uint32_t hoechster_vertex;
    std::uint32_t vertexzahl;
    std::uint32_t erste_flaeche;
    std::uint32_t flaechenzahl;
    std::uint32_t pos_bandlaenge;  // 0: no strip length field
    std::uint32_t bandlaenge;
    std::uint16_t material;  // given by the reader's caller, never written

    static std::optional<Abschnitt> lese(std::span<const std::uint8_t> daten, std::uint32_t p, std::uint16_t material);
    // Writes the six fixed values and the strip length back; fields that do
    // not lie in the data are left alone.
    void setze(std::span<std::uint8_t> daten) const;

    bool operator==(const Abschnitt&) const = default;
};

// The sections in material order; a material without faces has none, and
// the list ends early where the scan runs out of data.
std::vector<Abschnitt> finde_abschnitte(std::span<const std::uint8_t> daten, const SkeletalMesh& mesh);

}  // namespace skelett
