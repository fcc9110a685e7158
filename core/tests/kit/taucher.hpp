// Sam's packages for an outfit install on the kit game, and the Double Agent
// bundle that dresses suit B in the SWAT outfit:
//
//   ESam.ukx      "SamA"  the mouth model (kit::mund_modell) on SamA's own
//                         materials and the shared head material "SamHead"
//                 "SamB"  the neck suit (kit::hals_ct) on SAMB_MATERIALIEN
//   ESam_TEX.utx  three 8 × 8 DXT1 textures and a shader for every SamB
//                 material (none of them, "SamHead" aside, used by SamA)
//   da_buendel    "haut/SamSwat" (kit::hals_haut, open mouth, as a DAHT
//                 record) and "hautblatt/SamSwat_d.png", "_n", "_s"
//
//   auto bau = kit::sam_container(kit::taucher_sam(), kit::taucher_sam_tex());
//   auswahl.wunsch.taucher = {{einbau::Tauchziel::B, einbau::Tauchanzug::Swat}};
//   auswahl.wunsch.da_buendel = kit::taucher_buendel();
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "einbau/einbau.hpp"
#include "kit/bytes.hpp"
#include "kit/paket.hpp"
#include "kit/skelett.hpp"

namespace kit {

// SamB's section materials in face material order: body, arms, head, eyes,
// face, gadget, goggles, neck, chin. The head material is SamA's too.
inline constexpr std::array<std::string_view, 9> SAMB_MATERIALIEN = {
    "SamB_Body", "SamB_Arme", "SamHead", "SamB_Eye", "SamB_Face", "SamB_Geraet", "SamB_Brille", "SamB_Hals", "SamB_Kinn"};

// Adds a SkeletalMesh export whose faces' materials are "Shader" imports of
// these names, in material order.
void anziehen(PaketBauer& p, std::string_view name, SkelettBau bau, const std::vector<std::string_view>& materialien);

Bytes taucher_sam();
Bytes taucher_sam_tex();
einbau::Buendel taucher_buendel();

}  // namespace kit
