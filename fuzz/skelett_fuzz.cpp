// Skeletal meshes: the front part, the scans for bones, render part and
// sections, and the writers that patch what the scans found. Names come in
// front of the object data (see eingabe.hpp).
#include "eingabe.hpp"
#include "skelett.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto e = fuzz::trenne_namen(std::span(daten, groesse));
    skelett::knochen_welt(skelett::knochen(e.daten, e.namen));
    const auto m = skelett::lese_mit_namen(e.daten, e.namen);
    if (!m) return 0;
    std::vector<std::uint8_t> kopie(e.daten.begin(), e.daten.end());
    skelett::setze_rohpunkt(kopie, *m, 0, {1, 2, 3});
    for (const auto& a : skelett::finde_abschnitte(e.daten, *m)) a.setze(kopie);
    const auto teil = skelett::finde_render(e.daten, *m);
    if (!teil) return 0;
    const auto gleich = skelett::schreibe_render(e.daten, *teil, teil->vertices, teil->indizes);
    fuzz::zusage(gleich && std::equal(gleich->begin(), gleich->end(), e.daten.begin(), e.daten.end()),
                 "derselbe Renderteil laesst die Daten gleich");
    std::vector<skelett::RenderVertex> mehr = teil->vertices;
    if (!mehr.empty()) mehr.push_back(mehr.front());
    skelett::schreibe_render(e.daten, *teil, mehr, teil->indizes);
    return 0;
}
