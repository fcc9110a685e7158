#include "kit/waffenpaket.hpp"

#include "kit/paket.hpp"

namespace kit {

Bytes waffenpaket(const std::vector<WaffenObjekt>& objekte, const std::vector<std::string>& materialien) {
    auto b = PaketBauer::layout_b();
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

}  // namespace kit
