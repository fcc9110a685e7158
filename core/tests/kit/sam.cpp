/*
 * Builds Sam's two test packages: sam_modelle writes one SkeletalMesh export per model into a
 * fresh layout_b package, and SamTexBauer collects textures and shaders in a package of its own.
 * Both packages add the name "None" before any export. In SamTexBauer, textur_anlegen returns a
 * reference that material stores as an object property, so a texture must exist before the shader
 * that names it. material_mit_texturen and normalkarte chain these two calls.
 */
#include "kit/sam.hpp"

#include "basis/vektor.hpp"
#include "basis/zahl.hpp"
#include "kit/props.hpp"
#include "kit/skelett.hpp"
#include "kit/textur.hpp"

namespace kit {

Bytes sam_modelle(const std::vector<SamModell>& modelle) {
    auto p = PaketBauer::layout_b();
    p.name("None");
    for (const auto& m : modelle) {
        // Given data is stored as it is; otherwise the example mesh is rebuilt with this model's
        // materials as imports.
        if (m.daten) {
            p.objekt("SkeletalMesh", m.name, *m.daten);
            continue;
        }
        auto bau = skelett_beispiel();
        bau.materialien.clear();
        // Materials are imported in the listed order and become the mesh's references in that
        // order; the example's faces use material indices 0 and 1, so only the first two names get
        // sections.
        for (const auto& name : m.materialien) bau.materialien.push_back(p.importieren("Engine", "Shader", name));
        bau.ersatzmaterialien = {};
        // Building with the package's own name table puts the bone names into the names the
        // package writes.
        p.objekt("SkeletalMesh", m.name, bau.baue(p.namen()).daten);
    }
    return p.bauen();
}

SamTexBauer::SamTexBauer() : p_(PaketBauer::layout_b()) { p_.name("None"); }

std::int64_t SamTexBauer::textur_anlegen(std::string_view name, const bild::Bild& bild, textur::Format format,
                                 bool hochaufloesend) {
    // The tags share the package's name table, so the property names are interned there.
    Tags tags(p_.namen());
    tags.byte("Format", format.byte())
        .ganz("USize", static_cast<std::int32_t>(bild.breite))
        .ganz("VSize", static_cast<std::int32_t>(bild.hoehe));
    // The high-resolution link is the fixed reference 1, not a texture made here.
    if (hochaufloesend) tags.objekt("LinkedHiResTexture", 1);
    const Bytes liste = tags.fertig();
    // value() throws when the picture cannot be packed in this format.
    const MipRoh mip{textur::packe(bild, format).value(), bild.breite, bild.hoehe};
    // The lambda captures copies of the list and the mip, so both outlive this call; the package
    // calls it with a std::uint32_t, which it passes on to textur_objekt.
    return p_.exportieren({.klasse = p_.klasse("Texture"),
                           .name = std::string(name),
                           .daten = [=](std::uint32_t o) { return textur_objekt(liste, {mip}, o); }});
}

std::int64_t SamTexBauer::material(std::string_view name,
                                   const std::vector<std::pair<std::string, std::int64_t>>& kanaele) {
    Tags tags(p_.namen());
    for (const auto& [eigenschaft, ref] : kanaele) tags.objekt(eigenschaft, ref);
    return p_.objekt("Shader", name, tags.fertig());
}

void SamTexBauer::material_mit_texturen(std::string_view name, textur::Format format, std::uint32_t kante) {
    // Builds a kante by kante picture in one opaque grey.
    const auto flaeche = [kante](std::uint8_t grau) {
        auto b = bild::Bild::neu(kante, kante);
        for (std::uint32_t y = 0; y < kante; ++y) {
            for (std::uint32_t x = 0; x < kante; ++x) b.setze(x, y, {grau, grau, grau, 255});
        }
        return b;
    };
    const std::string n(name);
    // Greys 100, 128 and 40 give the three textures distinct contents; only the diffuse texture
    // gets the high-resolution link.
    const auto d = textur_anlegen(n + "_D", flaeche(100), format, true);
    const auto nn = textur_anlegen(n + "_N", flaeche(128), format);
    const auto s = textur_anlegen(n + "_S", flaeche(40), format);
    material(name, {{"Base", d}, {"Normal", nn}, {"SpecularMask", s}});
}

std::int64_t SamTexBauer::normalkarte(std::string_view name, std::uint32_t kante) {
    // Heights sin(kx) sin(ky) / 2; the normal of a slope (gx, gy) is
    // (-gx, -gy, 1) made unit, stored as 255 (n + 1) / 2.
    auto b = bild::Bild::neu(kante, kante);
    // k fits four full sine periods across the edge; for example, kante 64 gives k ≈ 0.393 per
    // pixel.
    const float k = 6.2831853f * 4.0f / static_cast<float>(kante);
    for (std::uint32_t y = 0; y < kante; ++y) {
        for (std::uint32_t x = 0; x < kante; ++x) {
            const float ax = k * static_cast<float>(x), ay = k * static_cast<float>(y);
            // gx and gy are the derivatives of sin(kx) sin(ky) / 2 by x and y, measured in pixels.
            const float gx = 0.5f * k * vektor::kosinus(ax) * vektor::sinus(ay);
            const float gy = 0.5f * k * vektor::sinus(ax) * vektor::kosinus(ay);
            const vektor::V3 n{-gx, -gy, 1.0f};
            const vektor::V3 e = vektor::durch(n, vektor::laenge(n));
            // Maps the range -1 to 1 onto the bytes 0 to 255, so a component of 1 gives 255 and -1
            // gives 0.
            const auto byte = [](float c) { return zahl::byte_gerundet((c + 1.0f) * 127.5f); };
            b.setze(x, y, {byte(e[0]), byte(e[1]), byte(e[2]), 255});
        }
    }
    const auto textur = textur_anlegen(std::string(name) + "_N", b, textur::Format::RGBA8);
    material(name, {{"Normal", textur}});
    return textur;
}

}  // namespace kit
