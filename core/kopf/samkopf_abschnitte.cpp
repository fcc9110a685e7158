// Which trailing sections of a head mesh are its goggles: told by the names
// of their materials and by how high on the head they sit.
#include "basis/text.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

// Goggle sections sit above this height (mean z of their render vertices).
constexpr float kObenAb = 62.0f;

// The words are ASCII; the only non-ASCII letter whose lower case is ASCII
// is the Kelvin sign, and no word holds a "k", so ASCII lower-casing answers
// as full lower-casing would.
bool enthaelt_klein(std::string_view name, std::string_view wort) {
    return text::klein(name).find(wort) != std::string::npos;
}

}  // namespace

std::string material_name(std::span<const upkg::ImportEintrag> importe, std::span<const std::int64_t> materialien,
                          std::uint16_t material) {
    if (material >= materialien.size()) return {};
    const std::int64_t verweis = materialien[material];
    if (verweis >= 0) return {};
    // -(verweis + 1) stays in range even for the smallest 64-bit value.
    const auto import = static_cast<std::uint64_t>(-(verweis + 1));
    if (import >= importe.size()) return {};
    return importe[import].objekt_name;
}

bool ist_starr(std::string_view name) {
    const std::string klein = text::klein(name);
    for (std::string_view wort : {"plastic", "equipment", "gear", "glow", "binoc", "radio", "eye", "hair"}) {
        if (klein.find(wort) != std::string::npos) return true;
    }
    return false;
}

bool liegt_oben(std::string_view name) { return ist_starr(name) && !enthaelt_klein(name, "eye"); }

std::optional<std::uint32_t> brille_ab(std::span<const upkg::ImportEintrag> importe,
                                       std::span<const std::int64_t> materialien,
                                       std::span<const skelett::RenderVertex> vertices,
                                       std::span<const skelett::Abschnitt> abschnitte, std::uint8_t modus) {
    if (abschnitte.empty()) return std::nullopt;
    const std::uint64_t n = vertices.size();
    if (static_cast<std::uint64_t>(abschnitte.back().hoechster_vertex) + 1 != n) return std::nullopt;
    if (modus == 2) return 0;

    std::size_t k = abschnitte.size();
    while (k > 0) {
        const auto& a = abschnitte[k - 1];
        if (a.hoechster_vertex >= n || a.hoechster_vertex < a.tiefster_vertex) break;
        const std::string name = material_name(importe, materialien, a.material);
        const bool visage = modus == 1 && name.find("Visage") != std::string::npos;
        if (!liegt_oben(name) && !visage) break;
        // Summed in f32 in ascending order, so every build adds alike.
        float summe = 0;
        for (std::uint32_t i = a.tiefster_vertex; i <= a.hoechster_vertex; ++i) summe += vertices[i].position[2];
        const float mittel = summe / static_cast<float>(a.hoechster_vertex - a.tiefster_vertex + 1);
        if (!(mittel > kObenAb)) break;
        --k;
    }
    if (k == abschnitte.size()) return std::nullopt;

    bool oben = false;
    std::uint64_t h = 0;
    for (std::size_t i = k; i < abschnitte.size(); ++i) {
        oben = oben || liegt_oben(material_name(importe, materialien, abschnitte[i].material));
        h += abschnitte[i].hoechster_vertex - abschnitte[i].tiefster_vertex + 1;
    }
    // A run of face-skin sections alone is not goggles, and goggles never
    // take more than half of the mesh.
    if (!oben || 2 * h > n) return std::nullopt;
    return static_cast<std::uint32_t>(k);
}

bool hat_brille(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint8_t modus) {
    const auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    if (!mesh) return false;
    const auto render = skelett::finde_render(daten, *mesh);
    if (!render) return false;
    const auto abschnitte = skelett::finde_abschnitte(daten, *mesh);
    if (abschnitte.size() != mesh->materialien.size()) return false;
    return brille_ab(paket.importe, mesh->materialien, render->vertices, abschnitte, modus).has_value();
}

}  // namespace samkopf
