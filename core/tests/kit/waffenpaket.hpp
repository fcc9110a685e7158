// A weapon package as the game ships it, for the tests of the weapon package
// builders: material imports, named static meshes each built at its place so
// its jump mark points right, and other objects between them.
//
//   kit::Bytes paket = kit::waffenpaket({{"FN2000_SAM_Frame", kit::quadrat()}}, {"FN2000_SAM_Frame"});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// Every mesh a weapon job of some stage names, and one ("SC_Lampe") that
// none names.
extern const std::vector<std::string> WAFFENMESHES;
// The game materials the Double Agent materials of the parts stand for.
extern const std::vector<std::string> WAFFENMATERIALIEN;

// The game's weapon package with every mesh above in a row along x as a
// square, a texture between them; the pistol's mount surrounds the point it
// is folded into and the glow's bounds take it lifted. `daneben`: this
// mesh's mark points wrong.
std::vector<WaffenObjekt> alle_waffenobjekte(std::string_view daneben = {});
// The same with both frames and the sight as the shipped-like meshes of
// waffenmeshes.hpp, which the roundings of the real builders recognise.
std::vector<WaffenObjekt> alle_waffenobjekte_wie_ausgeliefert();
Bytes alle_waffen(std::string_view daneben = {});

}  // namespace kit
