// Sam's two packages for the outfit and goggle tests: ESam.ukx with skeletal
// meshes whose materials are imports named as in the texture package, and
// ESam_TEX.utx with textures and the shaders that point at them.
//
//   kit::Bytes sam = kit::sam_modelle({{"SamA", {"SamA_Body", "SamHead"}}});
//   kit::SamTexBauer tex;
//   tex.material_mit_texturen("SamA_Body", textur::Format::DXT1, 8);
//   kit::Bytes sam_tex = tex.bauen();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formate/bild.hpp"
#include "formate/textur.hpp"
#include "kit/bytes.hpp"
#include "kit/paket.hpp"

namespace kit {

struct SamModell {
    std::string name;
    std::vector<std::string> materialien;  // two, as the example mesh has two sections
    std::optional<Bytes> daten = {};        // object data instead of the example mesh
};

// One SkeletalMesh export per model (kit::skelett_beispiel with its
// materials as "Shader" imports, unless its data is given).
Bytes sam_modelle(const std::vector<SamModell>& modelle);

class SamTexBauer {
public:
    SamTexBauer();

    // A texture of one mip holding the picture in `format`; `hochaufloesend`
    // adds the object property "LinkedHiResTexture".
    std::int64_t textur_anlegen(std::string_view name, const bild::Bild& bild, textur::Format format,
                        bool hochaufloesend = false);
    // A "Shader" whose object properties name the given references.
    std::int64_t material(std::string_view name, const std::vector<std::pair<std::string, std::int64_t>>& kanaele);
    // Textures "{name}_D", "_N", "_S" (edge by edge, one colour each; the
    // diffuse links to a high-resolution texture) and the shader "{name}"
    // with Base, Normal and SpecularMask.
    void material_mit_texturen(std::string_view name, textur::Format format, std::uint32_t kante);
    // A texture "{name}_N" (RGBA8, kante x kante) whose normals draw four
    // by four round bumps, and the shader "{name}" with it as "Normal": a
    // face material with relief. Answers the texture's reference.
    std::int64_t normalkarte(std::string_view name, std::uint32_t kante);

    // For exports of other shapes.
    PaketBauer& paket() { return p_; }
    Bytes bauen() const { return p_.bauen(); }

private:
    PaketBauer p_;
};

}  // namespace kit
