// The bevel's two lookups on a mesh of about 20,000 triangles (a field of
// boxes and a prism over a comb of 1,200 teeth, most of it under a taboo
// box so the result stays within 65535 vertices): the start patch of every
// point and the predecessor of every patch corner, read literally (a scan of
// the whole edge table, a scan of the patch's outline) against the point's
// edge list and the inverse outline the bevel uses. Then the whole call.
#include <algorithm>
#include <cstdio>

#include "geometrie/geometrie.hpp"
#include "kit/koerper.hpp"
#include "zeit.hpp"

namespace {

constexpr int laeufe = 3;

}  // namespace

int main() {
    const auto mesh = staticmesh::StaticMesh::lese(kit::static_mesh(kit::fasenfeld(16, 1200))).value();
    // The comb starts at y = 5 and is 2401 wide; all but its last 7 % held.
    const std::vector<geometrie::Kasten> tabu = {{{-1, 4.5f, -1}, {2233, 9, 2}}};
    const auto a = geometrie::fase_analysieren(mesh, 18.0f, tabu).value();
    const auto punkte = static_cast<std::uint32_t>(a.punkte.size());
    std::printf("%zu Dreiecke, %zu Vertices, %u Schweisspunkte, %zu Flaechen, %zu Kanten\n", mesh.indizes.size() / 3,
                mesh.vertices.size(), punkte, a.flaechen.size(), a.kanten.size());

    std::uint64_t summe_woertlich = 0, summe_liste = 0;
    const double start_woertlich = bench::beste_zeit(laeufe, [&] {
        summe_woertlich = 0;
        for (std::uint32_t p = 0; p < punkte; ++p) {
            for (const auto& k : a.kanten) {
                if ((k.a == p || k.b == p) && k.anzahl == 2) {
                    summe_woertlich += k.flaeche[0];
                    break;
                }
            }
        }
    });
    const double start_liste = bench::beste_zeit(laeufe, [&] {
        summe_liste = 0;
        for (std::uint32_t p = 0; p < punkte; ++p) {
            const auto f = a.startflaeche(p);
            if (f != geometrie::Fasenanalyse::kKeiner) summe_liste += f;
        }
    });
    std::printf("Startflaeche: woertlich %.4f s, Punktkantenliste %.6f s, %.0fx%s\n", start_woertlich, start_liste,
                start_woertlich / start_liste, summe_woertlich == summe_liste ? "" : "  ABWEICHUNG");

    const double vor_woertlich = bench::beste_zeit(laeufe, [&] {
        summe_woertlich = 0;
        for (std::uint32_t f = 0; f < a.flaechen.size(); ++f) {
            for (std::uint32_t j = a.karte_start[f]; j < a.karte_start[f + 1]; ++j) {
                for (std::uint32_t i = a.umriss_start[f]; i < a.umriss_start[f + 1]; ++i) {
                    if (a.umrisse[i].wert == a.karten[j].punkt) {
                        summe_woertlich += a.umrisse[i].punkt;
                        break;
                    }
                }
            }
        }
    });
    const double vor_liste = bench::beste_zeit(laeufe, [&] {
        summe_liste = 0;
        for (std::uint32_t f = 0; f < a.flaechen.size(); ++f) {
            for (std::uint32_t j = a.karte_start[f]; j < a.karte_start[f + 1]; ++j) {
                const auto r = a.vorgaenger(f, a.karten[j].punkt);
                if (r != geometrie::Fasenanalyse::kKeiner) summe_liste += r;
            }
        }
    });
    std::printf("Vorgaenger:   woertlich %.4f s, Rueckumriss %.6f s, %.0fx%s\n", vor_woertlich, vor_liste,
                vor_woertlich / vor_liste, summe_woertlich == summe_liste ? "" : "  ABWEICHUNG");

    geometrie::Fasenzahlen zahlen;
    const double ganz = bench::beste_zeit(laeufe, [&] {
        auto m = mesh;
        zahlen = geometrie::fase_mit_tabu(m, 0.045f, 2, 18.0f, tabu).value();
    });
    std::printf("Ganzer Aufruf: %.4f s, %u -> %u Vertices, %u -> %u Dreiecke, %u Kappen, %u gehalten\n", ganz,
                zahlen.vertices_vorher, zahlen.vertices_nachher, zahlen.dreiecke_vorher, zahlen.dreiecke_nachher,
                zahlen.kappen, zahlen.gehalten);
    return 0;
}
