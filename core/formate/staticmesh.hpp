// The serialized StaticMesh object: bounds, vertex, index and wireframe
// streams in front of an opaque tail block (see rest.hpp), the mesh vertex
// with its packed tangent-space words, and the edits that keep sections,
// bounds and collision references in line with new streams.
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

namespace staticmesh {

struct MeshFehler {
    struct Format {
        std::string text;
        bool operator==(const Format&) const = default;
    };
    struct Lese {
        reader::LeseFehler fehler;
        bool operator==(const Lese&) const = default;
    };
    std::variant<Format, Lese> art;

    MeshFehler(Format f) : art(std::move(f)) {}
    MeshFehler(reader::LeseFehler f) : art(Lese{std::move(f)}) {}

    std::string anzeige() const;
    std::string debug() const;
    bool operator==(const MeshFehler&) const = default;
};

template <class T = void>
using Ergebnis = std::expected<T, MeshFehler>;

inline std::unexpected<MeshFehler> format_fehler(std::string text) {
    return std::unexpected(MeshFehler(MeshFehler::Format{std::move(text)}));
}

using Vektor = std::array<float, 3>;

// Packed vector: byte 0 z, byte 1 y, byte 2 x, each c * 127 + 128 rounded
// (halves away from zero) and saturated to 0..255, NaN as 0; byte 3 is 0.
std::uint32_t packe(const Vektor& v);
// (b - 128) / 127 per byte; byte 3 is ignored.
Vektor entpacke(std::uint32_t wort);
// packe({0, 0, 0}): a word that stands for no direction. New vertices carry
// it where nothing computed their tangent space.
inline constexpr std::uint32_t kNullvektor = 0x00808080;

struct Vertex {
    Vektor position{};
    float u = 0;  // texture units; stored as 1/2048 steps
    float v = 0;
    std::uint32_t tangente = 0;
    std::uint32_t binormale = 0;
    std::uint32_t normale = 0;

    // Packs n unchanged (callers pass a unit vector) and builds a tangent
    // perpendicular to it from the old one, and the binormal n x tangent.
    void setze_normale(const Vektor& n);
    bool operator==(const Vertex&) const = default;
};

// One section of a rebuilt section list: its triangle count and material
// (object reference).
struct SectionVorgabe {
    std::uint32_t dreiecke = 0;
    std::int64_t material = 0;
};

struct StaticMesh {
    std::vector<std::uint8_t> praefix;  // the property list, verbatim
    Vektor box_min{};
    Vektor box_max{};
    Vektor kugel_mitte{};
    float kugel_radius = 0;
    std::vector<Vertex> vertices;
    std::uint32_t vertex_revision = 0;
    std::vector<std::uint16_t> indizes;
    std::uint32_t index_revision = 0;
    std::vector<std::uint16_t> drahtgitter;
    std::uint32_t drahtgitter_revision = 0;
    std::vector<std::uint8_t> restblock;
    // The word at tail offset 8 when the tail starts with 0x20EA, else 0: the
    // section count of a tail without colours and with fewer than 64 sections.
    std::uint32_t section_hinweis = 0;

    static Ergebnis<StaticMesh> lese(std::span<const std::uint8_t> daten);
    // Writes what the mesh holds; nothing is recomputed. The box valid flag is
    // always 1.
    std::vector<std::uint8_t> schreibe() const;

    // Edits. Checks that fail before the streams are replaced leave the mesh
    // unchanged; a failing section patch or collision check comes after the
    // replacement, and the caller then drops the mesh.

    // A new model; shorter lists are filled up to the old counts (copies of
    // the first vertex, triangles (0, 0, 0)) so the written counts never drop.
    Ergebnis<> setze_modell(std::vector<Vertex> neue_vertices, std::vector<std::uint16_t> neue_indizes);
    // A new model with a new section list: section k covers the next
    // sections[k].dreiecke triangles, in order.
    Ergebnis<> setze_modell_sections(std::vector<Vertex> neue_vertices, std::vector<std::uint16_t> neue_indizes,
                                     const std::vector<SectionVorgabe>& sections);
    // A new model that keeps the old lists at its front and only appends
    // (only the counts are checked).
    Ergebnis<> setze_topologie_schonend(std::vector<Vertex> neue_vertices, std::vector<std::uint16_t> neue_indizes);
    // Angle-weighted normals, with tangent and binormal, for the listed
    // vertices only; numbers past the vertex list are ignored.
    void normalen_neu_berechnen_nur(std::span<const std::uint32_t> nummern);
    // New positions (and texture coordinates) on the same topology; packed
    // words, sections and collision stay.
    Ergebnis<> ersetze_geometrie_gleicher_topologie(const std::vector<Vektor>& positionen,
                                                    const std::optional<std::vector<std::array<float, 2>>>& uv);
    void berechne_huelle();
    // Bring the section records in the tail in line with the streams: the
    // single section, or every section with the triangles beyond
    // alte_dreiecke appended as one new section.
    Ergebnis<> patche_sections();
    Ergebnis<> patche_sections_mehrteilig(std::uint32_t alte_dreiecke);
    // Whether the collision data names only existing triangles; a tail that
    // cannot be read is a Format error.
    Ergebnis<bool> kollision_gueltig() const;
    // The same as an error; a tail that cannot be read passes.
    Ergebnis<> kollision_pruefen() const;

    bool operator==(const StaticMesh&) const = default;
};

}  // namespace staticmesh
