// The second game's files for the tests: `.lin` streams holding files in
// chunk records, its static meshes with their section block, whole weapon
// packages made of mesh parts, texture packages, and the bundle's part
// records.
//
//   kit::Bytes strom = kit::LinBauer().datei({.name = "Ingredients_obj.usx", .inhalt = paket}).fertig();
//   kit::Bytes paket = kit::da_paket({{"FN2000_Body", teil}});
//   einbau::Eintrag e = kit::teil_eintrag("FN2000_Body", teil);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "einbau/einbau.hpp"
#include "formate/bild.hpp"
#include "formate/dagent.hpp"
#include "kit/bytes.hpp"
#include "kit/mesh.hpp"
#include "kit/paket.hpp"

namespace kit {

// ASCII text as UTF-16LE, one unit per character.
Bytes utf16(std::string_view s);

// One file record of a stream: head marker 'X', size, 'X', the UTF-16 path,
// the repeated marker, four gap bytes and the chunk run.
struct LinDatei {
    std::string name;
    Bytes inhalt{};
    std::string ordner = "..\\Maps\\";  // written in front of the name
    std::optional<std::uint32_t> groesse{};  // declared instead of the content's length
    // From the path's first byte to the repeated marker; 0: eight bytes behind
    // the path.
    std::size_t marken_abstand = 0;
    // (from, to) ranges, written in this order; unset: one chunk over the
    // whole content. Bytes past the content are written as 0xEE.
    std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> stuecke{};
};

class LinBauer {
public:
    // A file record; ten zero bytes behind its chunks end the run.
    LinBauer& datei(const LinDatei& d);
    // Bytes between records, e.g. a stray mention of a name.
    LinBauer& roh(std::span<const std::uint8_t> bytes);

    std::size_t groesse() const { return s_.groesse(); }
    Bytes fertig() { return s_.fertig(); }

private:
    Schreiber s_;
};

// One record of a second-game static mesh's section block.
struct DaSection {
    std::uint16_t erster_index = 0;
    std::uint16_t dreiecke = 0;
    std::optional<std::uint16_t> dreiecke_wieder{};  // stored at offset 12 instead of `dreiecke`
    std::int64_t material = 0;                       // object reference
};

// The tail block: four bytes, the section count, the records, then filler.
Bytes da_restblock(const std::vector<DaSection>& sections);
// A static mesh object whose tail block is `restblock` as given.
Bytes da_static_mesh(const MeshBau& mesh, std::span<const std::uint8_t> restblock);

// The value of a "Materials" array: the element count, then one property
// list per element naming its material (reference 0 leaves an element's
// "Material" out). "None" must be name 0 for a mesh's own list.
Bytes materials_elemente(Namen& namen, const std::vector<std::int64_t>& materialien);
// A property list holding just that array.
Bytes materials_eigenschaften(Namen& namen, const std::vector<std::int64_t>& materialien);

// A weapon package (layout B) with one StaticMesh export per part, named as
// given; every section material becomes a "Shader" export of that name.
Bytes da_paket(const std::vector<std::pair<std::string, dagent::Teil>>& teile);

// Adds a "Texture" export holding the picture as RGBA8 with one mip.
std::int64_t textur_export(PaketBauer& bauer, std::string_view name, const bild::Bild& bild);
// A texture package (layout B) with one such export per picture.
Bytes texturpaket(const std::vector<std::pair<std::string, bild::Bild>>& texturen);

// A bundle part record and the bundle entry "teil/" + name holding it.
Bytes teil_satz(const dagent::Teil& teil);
einbau::Eintrag teil_eintrag(std::string_view name, const dagent::Teil& teil);

// A rifle frame part as the Double Agent one, around the barrel axis
// y 0.5, z 5.5, x towards the muzzle. Seen from the side:
//
//    z 8.5 +---------+        * 21, 22 (z 7.7, x 24)
//          |   box   |  * 20 (z 7, x 20.55)
//    z 6.5 |         |  +---------------+--------+
//          |         |  |  square barrel         |  muzzle
//    z 4.5 |         |  +---------------+--------+
//    z 2.5 +---------+
//          x 0    x 20  x 21         x 26     x 30
//
// - 0-7: the box x 0..20, y -2.5..3.5, z 2.5..8.5, UVs at 0 and 1, so the
//   suppressor starts at 20 + 0.35;
// - 8-19: a square barrel, four corners 1 across and 1 up or down from the
//   axis (1.414 from it), rings at x 21, 26 and 30 with v 0.125, 0.25 and
//   0.5 and u 0.5 to 0.75: the eight of the two front rings span the barrel's
//   texture rectangle u 0.5..0.75, v 0.25..0.5; the front ring's mean is the
//   axis;
// - 20: 1.5 above the axis at x 20.55, halfway up the suppressor's cone;
// - 21, 22: two vertices at one position (UVs differ), 2.2 above the axis at
//   x 24, in the suppressor's body;
// - 23: 2.4 to the side (-y) of the axis at x 24.
// Section 0, "FN2000new", holds the box and two triangles of 20 to 23 (14);
// section 1, "FN2000a", the barrel's sides and front cap (18), ten of them
// within 5 of the muzzle.
dagent::Teil da_gewehrrahmen();

// A part: a square of two triangles at x, u and v in whole 1/2048 steps so
// a package round trip keeps them.
dagent::Teil da_teil(float x, std::vector<std::pair<std::uint32_t, std::string>> sections);
// A square part for every weapon mesh the second game has, in a row along x
// from 100, with the sections' Double Agent materials: the rifle's ten (the
// frame first), the pistol's four, then the knife.
std::vector<std::pair<std::string, dagent::Teil>> da_teile();

}  // namespace kit
