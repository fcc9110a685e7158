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

}  // namespace kit
