// A weapon package as the game ships it, for the tests of the weapon package
// builders: material imports, named static meshes each built at its place so
// its jump mark points right, and other objects between them.
//
//   kit::Bytes paket = kit::waffenpaket({{"FN2000_SAM_Frame", kit::quadrat()}}, {"FN2000_SAM_Frame"});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/bytes.hpp"
#include "kit/mesh.hpp"

namespace kit {

struct WaffenObjekt {
    std::string name;
    std::optional<MeshBau> mesh;  // a StaticMesh; none: a "Texture" holding `roh`
    Bytes roh{};
    // Built as if it stood this many bytes further on: its mark points wrong.
    std::uint32_t marke_versatz = 0;
};

// Layout B. The materials become imports Engine.Shader.<name> with
// references -1, -2, ... in order, ahead of the class imports.
Bytes waffenpaket(const std::vector<WaffenObjekt>& objekte, const std::vector<std::string>& materialien = {});

}  // namespace kit
