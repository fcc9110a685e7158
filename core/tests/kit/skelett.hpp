// SkeletalMesh objects for the tests: the front part up to the points, then
// the bone list, the section records and the render part, each with room for
// decoys in front of it that the scans must pass over. Bone names go into a
// kit::Namen, usually the PaketBauer's own:
//
//   kit::PaketBauer p = kit::PaketBauer::layout_b();
//   auto bau = kit::skelett_beispiel();
//   bau.materialien = {p.importieren("Engine", "Shader", "Haut"), p.importieren("Engine", "Shader", "Brille")};
//   p.objekt("SkeletalMesh", "SamA", bau.baue(p.namen()).daten);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bytes.hpp"
#include "kit/paket.hpp"

// Angle brackets: the library header, not this one.
#include "formate/skelett.hpp"

namespace kit {

struct KnochenBau {
    std::string name;
    skelett::Quat rotation{0, 0, 0, 1};
    vektor::V3 position{};
    std::uint32_t eltern = 0;
};

// One section record; its first face and face count follow from the faces.
struct AbschnittBau {
    std::uint16_t erster_index = 0;
    std::uint16_t tiefster_vertex = 0;
    std::uint16_t hoechster_vertex = 0;
    std::vector<std::uint16_t> palette;
    std::uint16_t bandlaenge = 0;
};

struct SkelettObjekt {
    Bytes daten;
    std::vector<std::string> namen;             // the name list after building
    std::uint32_t pos_punkte;                   // first byte of the first point
    std::uint32_t pos_knochen;                  // first bone record
    std::vector<std::uint32_t> pos_abschnitte;  // face count fields
    std::uint32_t pos_render;
    std::uint32_t pos_render_ende;
};

struct SkelettBau {
    Bytes eigenschaften{0};  // the single 0 byte, or a list from kit::Tags
    std::vector<std::int64_t> materialien;
    std::vector<std::int64_t> ersatzmaterialien;
    std::vector<vektor::V3> punkte;
    std::vector<skelett::Wedge> wedges;
    std::vector<skelett::Flaeche> flaechen;
    Bytes luecke;  // between the wedge count and the wedges
    std::vector<KnochenBau> knochen;
    std::vector<AbschnittBau> abschnitte;  // one per material with faces, in material order
    std::vector<skelett::RenderVertex> vertices;
    std::vector<std::uint16_t> indizes;
    // Filler or decoys, in file order behind the points.
    Bytes vor_knochen;
    Bytes vor_abschnitten;
    Bytes vor_render;
    Bytes nach_render;

    SkelettObjekt baue(Namen& namen) const;
    // With names of its own, "None" first.
    SkelettObjekt baue() const;
};

// Two materials with two faces each, eight wedges on six points, five bones
// ("B Root", "B Pelvis", "B Spine", "B Neck", "B Head"), one render vertex per
// wedge and a section per material.
SkelettBau skelett_beispiel();

// Single records, for decoys.
Bytes knochensatz(std::uint32_t name, const skelett::Quat& rotation, const vektor::V3& position, std::uint32_t eltern,
                  std::uint32_t flags = 0);
Bytes abschnittsatz(const AbschnittBau& a, std::uint16_t erste_flaeche, std::uint16_t flaechenzahl);
Bytes renderteil(const std::vector<skelett::RenderVertex>& vertices, const std::vector<std::uint16_t>& indizes);

}  // namespace kit
