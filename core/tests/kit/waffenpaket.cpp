/*
 * Builds weapon package bytes in layout B. Name 0 is "None", each material becomes an
 * Engine.Shader import, and each object is exported as a StaticMesh or added as a raw "Texture".
 * Mesh bytes are produced by a callback at the offset the builder hands it, so the mesh's mark can
 * point at its own position. alle_waffenobjekte lays the WAFFENMESHES out as squares with one
 * texture after the fourth; the shipped variant swaps in the three shaped meshes.
 */
#include "kit/waffenpaket.hpp"

#include "kit/paket.hpp"
#include "kit/waffenmeshes.hpp"

namespace kit {

Bytes waffenpaket(const std::vector<WaffenObjekt>& objekte, const std::vector<std::string>& materialien) {
    auto b = PaketBauer::layout_b();
    // Registered first so that it gets index 0.
    b.name("None");  // name 0: a mesh's empty property list is a single zero byte
    for (const auto& m : materialien) b.importieren("Engine", "Shader", m);
    for (const auto& o : objekte) {
        if (!o.mesh) {
            b.objekt("Texture", o.name, o.roh);
            continue;
        }
        b.exportieren({.klasse = b.klasse("StaticMesh"),
                       .name = o.name,
                       .daten = [bau = *o.mesh, versatz = o.marke_versatz](std::uint32_t offset) {
                           return static_mesh(bau, offset + versatz);
                       }});
    }
    return b.bauen();
}

const std::vector<std::string> WAFFENMESHES = {
    "FN2000_SAM_Frame",    "FN2000_SAM_Stock",     "FN2000_SAM_Mag",   "FN2000_SAM_ReflexSight",
    "FN2000_SAM_Launcher", "FN2000_SAM_FCS",       "FN2000_SAM_Grip",  "FN2000_SAM_Sniper",
    "FN2000_SAM_Shotgun",  "FN2000_SAM_Scope_MK2", "FN2000_SAM_Scope", "FN2000_SAM_Mag_Sniper",
    "FN57_SAM_Frame",      "FN57_SAM_Slide",       "FN57_SAM_Mag",     "FN57_SAM_Glow",
    "FN57_SAM_OCPMK2",     "Knife_SAM_01",         "SC_Lampe",
};
const std::vector<std::string> WAFFENMATERIALIEN = {"FN2000_SAM_Frame", "FN2000_SAM_FCS",   "FN2000_SAM_Scope_MK2",
                                                    "FN57_SAM",         "FN57_SAM_Glow_ON", "Knife_SAM"};

std::vector<WaffenObjekt> alle_waffenobjekte(std::string_view daneben) {
    std::vector<WaffenObjekt> objekte;
    for (std::size_t i = 0; i < WAFFENMESHES.size(); ++i) {
        const auto& name = WAFFENMESHES[i];
        // Squares stand at x = 2i, so entry 12 (FN57_SAM_Frame) sits at x 24.
        auto bau = quadrat_bei(2.0f * static_cast<float>(i), 0, 0);
        if (name == "FN57_SAM_OCPMK2") bau = quadrat_bei(11.7f, -0.5f, -0.5f);
        if (name == "FN57_SAM_Glow") {
            bau = quadrat_bei(1, 1.3f, 0);
            // The bounds reach y 2.3, one unit above the square at y 1.3.
            bau.box_max[1] = 2.3f;
        }
        objekte.push_back({name, bau, {}, name == daneben ? 12345u : 0u});
        // Right after index 3 (FN2000_SAM_ReflexSight), so the texture stands between it and
        // FN2000_SAM_Launcher.
        if (i == 3) objekte.push_back({"FN2000_SAM_Blatt", std::nullopt, {9, 8, 7, 6}});
    }
    return objekte;
}

std::vector<WaffenObjekt> alle_waffenobjekte_wie_ausgeliefert() {
    auto objekte = alle_waffenobjekte();
    for (auto& o : objekte) {
        if (o.name == "FN2000_SAM_Frame") o.mesh = gewehrrahmen();
        if (o.name == "FN57_SAM_Frame") o.mesh = pistolenrahmen();
        if (o.name == "FN2000_SAM_ReflexSight") o.mesh = reflexvisier();
    }
    return objekte;
}

Bytes alle_waffen(std::string_view daneben) { return waffenpaket(alle_waffenobjekte(daneben), WAFFENMATERIALIEN); }

}  // namespace kit
