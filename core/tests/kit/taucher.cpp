/*
 * Builds Sam's packages and the outfit bundle for the diver tests. anziehen turns a mesh builder
 * into a SkeletalMesh export whose materials are "Shader" imports named in order, and taucher_sam
 * uses it for SamA and SamB. taucher_sam_tex adds three textures and a shader for each SamB
 * material.
 */
#include "kit/taucher.hpp"

#include <string>
#include <vector>

#include "formate/textur.hpp"
#include "kit/anzug.hpp"
#include "kit/hud.hpp"
#include "kit/paket.hpp"
#include "kit/sam.hpp"

namespace kit {

// bau is taken by value, so clearing its materials leaves the caller's builder unchanged.
void anziehen(PaketBauer& p, std::string_view name, SkelettBau bau, const std::vector<std::string_view>& materialien) {
    bau.materialien.clear();
    for (const auto m : materialien) bau.materialien.push_back(p.importieren("Engine", "Shader", m));
    p.objekt("SkeletalMesh", name, bau.baue(p.namen()).daten);
}

Bytes taucher_sam() {
    auto p = PaketBauer::layout_b();
    p.name("None");
    anziehen(p, "SamA", mund_modell(), {"SamA_Body", "SamA_Arme", "SamHead", "SamA_Eye", "SamA_Face"});
    anziehen(p, "SamB", hals_ct(), {SAMB_MATERIALIEN.begin(), SAMB_MATERIALIEN.end()});
    return p.bauen();
}

Bytes taucher_sam_tex() {
    SamTexBauer tex;
    // "SamHead" is among SAMB_MATERIALIEN, so SamA's head material gets textures here, while
    // SamA's other materials get none.
    for (const auto m : SAMB_MATERIALIEN) tex.material_mit_texturen(m, textur::Format::DXT1, 8);
    return tex.bauen();
}

einbau::Buendel taucher_buendel() {
    return einbau::Buendel({{"haut/SamSwat", daht(hals_haut(true))},
                            {"hautblatt/SamSwat_d.png", png_flaeche(16, 16, {150, 60, 40, 255})},
                            {"hautblatt/SamSwat_n.png", png_flaeche(16, 16, {128, 128, 255, 255})},
                            {"hautblatt/SamSwat_s.png", png_flaeche(16, 16, {50, 50, 50, 255})}});
}

}  // namespace kit
