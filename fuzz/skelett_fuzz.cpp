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
    // The same render part again: everything around it stays, and it takes
    // the room its counts need in their shortest form (a stored count may
    // have been longer, or negative and read as 0).
    const auto neu = skelett::schreibe_render(e.daten, *teil, teil->vertices, teil->indizes);
    fuzz::zusage(neu.has_value(), "Renderteil laesst sich schreiben");
    const std::size_t laenge = 8 + reader::index_laenge(static_cast<std::int64_t>(teil->vertices.size())) +
                               skelett::RenderVertex::groesse * teil->vertices.size() +
                               reader::index_laenge(static_cast<std::int64_t>(teil->indizes.size())) +
                               2 * teil->indizes.size();
    const auto hinten = e.daten.subspan(teil->ende);
    fuzz::zusage(neu->size() == teil->start + laenge + hinten.size() &&
                     std::equal(e.daten.begin(), e.daten.begin() + teil->start, neu->begin()) &&
                     std::equal(hinten.begin(), hinten.end(), neu->end() - static_cast<std::ptrdiff_t>(hinten.size())),
                 "nur der Renderteil aendert sich");
    std::vector<skelett::RenderVertex> mehr = teil->vertices;
    if (!mehr.empty()) mehr.push_back(mehr.front());
    skelett::schreibe_render(e.daten, *teil, mehr, teil->indizes);
    return 0;
}
