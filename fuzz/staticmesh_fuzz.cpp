// Static mesh records: what reads writes again and reads back to the same
// bytes (compared as bytes: a NaN coordinate never equals itself); the
// edits that patch the tail block (sections, collision) run on whatever the
// tail holds.
#include "eingabe.hpp"
#include "staticmesh.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto m = staticmesh::StaticMesh::lese(std::span(daten, groesse));
    if (!m) return 0;
    const auto bytes = m->schreibe();
    const auto wieder = staticmesh::StaticMesh::lese(bytes);
    fuzz::zusage(wieder.has_value() && wieder->schreibe() == bytes, "geschriebenes Mesh liest sich gleich");
    m->kollision_pruefen();

    // One more triangle on the first vertex, as the weapon jobs append parts.
    auto vertices = m->vertices;
    auto indizes = m->indizes;
    if (!vertices.empty()) indizes.insert(indizes.end(), {0, 0, 0});
    const auto dreiecke = static_cast<std::uint32_t>(m->indizes.size() / 3);
    {
        auto k = *m;
        if (k.setze_modell(vertices, indizes)) k.schreibe();
    }
    {
        auto k = *m;
        if (k.setze_topologie_schonend(vertices, indizes) && k.patche_sections_mehrteilig(dreiecke)) k.schreibe();
    }
    {
        auto k = *m;
        const std::vector<staticmesh::SectionVorgabe> zwei{{dreiecke, 1}, {1, 2}};
        if (k.setze_modell_sections(vertices, indizes, zwei)) k.schreibe();
    }
    return 0;
}
