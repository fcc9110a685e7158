// The relief's slit search on the relief head of the test kit,
// split three times into about 49,000 triangles: samkopf::spaltpaare, whose
// ring sets share one stamp per point, against the literal form kept here as
// the baseline (a fresh ring set per point, the grid a map from cell to its
// points). Both must find the same pairs. Then the product's relief, layer
// separation and separation guard on the same head, for scale.
//
//   bench_kopf_stufen [rounds = 5]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "basis/zahl.hpp"
#include "kit/kopf.hpp"
#include "kit/sam.hpp"
#include "kopf/samkopf.hpp"
#include "zeit.hpp"

namespace {

// The slit search as the relief describes it: per point a, the points within
// five edge rings gathered afresh into an ordered set, then the cells round
// a's cell looked up one by one in a map of the 1.2 grid.
std::vector<samkopf::Kante> spaltpaare_woertlich(const brille::Netz& netz, const samkopf::Nachbarn& nachbarn) {
    using Zelle = std::array<std::int64_t, 3>;
    const auto zelle = [](const vektor::V3& p) {
        Zelle z{};
        for (int k = 0; k < 3; ++k) z[k] = zahl::saettigen<std::int32_t>(std::floor(p[k] / 1.2f));
        return z;
    };
    std::map<Zelle, std::vector<std::uint32_t>> gitter;
    const auto n = static_cast<std::uint32_t>(netz.punkte.size());
    for (std::uint32_t i = 0; i < n; ++i) gitter[zelle(netz.punkte[i])].push_back(i);

    std::vector<samkopf::Kante> paare;
    for (std::uint32_t a = 0; a < n; ++a) {
        std::set<std::uint32_t> nah{a};
        std::vector<std::uint32_t> rand{a};
        for (int ring = 0; ring < 5; ++ring) {
            std::vector<std::uint32_t> naechster;
            for (const auto q : rand) {
                for (const auto j : nachbarn.von(q)) {
                    if (nah.insert(j).second) naechster.push_back(j);
                }
            }
            rand = std::move(naechster);
        }
        const Zelle z = zelle(netz.punkte[a]);
        std::optional<std::pair<float, std::uint32_t>> bester;
        for (const std::int64_t dx : {-1, 0, 1}) {
            for (const std::int64_t dy : {-1, 0, 1}) {
                for (const std::int64_t dz : {-1, 0, 1}) {
                    const auto zelle_da = gitter.find({z[0] + dx, z[1] + dy, z[2] + dz});
                    if (zelle_da == gitter.end()) continue;
                    for (const auto b : zelle_da->second) {
                        if (b <= a || nah.contains(b)) continue;
                        const vektor::V3 d = vektor::minus(netz.punkte[b], netz.punkte[a]);
                        const float q = vektor::punkt(d, d);
                        if (q < (bester ? bester->first : 1.44f)) bester = {q, b};
                    }
                }
            }
        }
        if (!bester) continue;
        const float laenge = vektor::laenge(vektor::minus(netz.punkte[a], netz.punkte[bester->second]));
        paare.push_back({a, bester->second, laenge});
    }
    return paare;
}

// Splits every triangle into four at its edge midpoints, lifted onto the
// sphere of the mean radius of the edge's ends round the head's centre.
// Midpoints are shared by the triangles of an edge, corners by those of a
// corner pair, so texture seams stay seams.
void teilen(samkopf::Umbau& u) {
    auto& n = u.netz;
    const vektor::V3 mitte{0, 0, 68};
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> punkt_von, ecke_von;
    const auto halb = [&](std::uint32_t a, std::uint32_t b) {
        const auto k = std::minmax(a, b);
        const auto [it, neu] = ecke_von.try_emplace({k.first, k.second}, static_cast<std::uint32_t>(n.ecken.size()));
        if (!neu) return it->second;
        const auto ea = n.ecken[a], eb = n.ecken[b];
        const auto pk = std::minmax(ea.punkt, eb.punkt);
        const auto [pt, pneu] = punkt_von.try_emplace({pk.first, pk.second}, static_cast<std::uint32_t>(n.punkte.size()));
        if (pneu) {
            const auto& p = n.punkte[ea.punkt];
            const auto& q = n.punkte[eb.punkt];
            const float r = 0.5f * (vektor::laenge(vektor::minus(p, mitte)) + vektor::laenge(vektor::minus(q, mitte)));
            const auto m = vektor::minus(vektor::mal(vektor::plus(p, q), 0.5f), mitte);
            n.punkte.push_back(vektor::plus(mitte, vektor::mal(m, r / vektor::laenge(m))));
        }
        n.ecken.push_back({pt->second, 0.5f * (ea.u + eb.u), 0.5f * (ea.v + eb.v)});
        u.quellen.push_back(u.quellen[a]);
        return it->second;
    };
    std::vector<brille::Dreieck> neu;
    for (const auto& d : n.dreiecke) {
        const auto [a, b, c] = d.ecken;
        const auto ab = halb(a, b), bc = halb(b, c), ca = halb(c, a);
        neu.push_back({{a, ab, ca}, d.material});
        neu.push_back({{ab, b, bc}, d.material});
        neu.push_back({{ca, bc, c}, d.material});
        neu.push_back({{ab, bc, ca}, d.material});
    }
    n.dreiecke = std::move(neu);
}

}  // namespace

int main(int argc, char** argv) {
    const int runden = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto kp = kit::kopf_paket(kit::KopfArt::relief);
    kit::SamTexBauer tex;
    tex.normalkarte("SamHaut", 256);
    const auto tex_bytes = tex.bauen();
    const auto tex_paket = *upkg::Paket::lese(tex_bytes);
    auto relief = samkopf::Relief::neu(tex_paket, tex_bytes, 1.75f);

    auto basis = *samkopf::schneiden(kp.daten, kp.paket, 2);
    for (int i = 0; i < 3; ++i) teilen(basis);
    basis.mass = samkopf::kantenmass(basis.netz);
    std::printf("%zu Dreiecke, %zu Punkte\n", basis.netz.dreiecke.size(), basis.netz.punkte.size());

    const samkopf::Nachbarn nachbarn(basis.netz);
    std::vector<samkopf::Kante> unsere_paare, alte_paare;
    const double unsere = bench::beste_zeit(runden, [&] { unsere_paare = samkopf::spaltpaare(basis.netz, nachbarn); });
    const double alte = bench::beste_zeit(runden, [&] { alte_paare = spaltpaare_woertlich(basis.netz, nachbarn); });
    if (unsere_paare != alte_paare) {
        std::fprintf(stderr, "die beiden Formen finden verschiedene Spaltpaare (%zu und %zu)\n", unsere_paare.size(),
                     alte_paare.size());
        return 1;
    }
    std::printf("Spaltsuche: %zu Paare, %.1f ms, woertlich %.1f ms, Verhaeltnis %.3f (Ziel hoechstens 0.75)\n",
                unsere_paare.size(), unsere * 1e3, alte * 1e3, unsere / alte);

    // The lenses' centres, as the optics measure them.
    const std::vector<vektor::V3> optiken = {{-2.9f, 10.1f, 71.6f}, {2.9f, 10.1f, 71.6f}};
    // The height map is decoded once, before the stages are timed.
    (void)samkopf::hoehenkarte(relief, kp.paket, basis.mesh().materialien, 0);
    double stufe[3] = {1e30, 1e30, 1e30};
    for (int r = 0; r < runden; ++r) {
        samkopf::Umbau u = basis;
        stufe[0] = std::min(stufe[0], bench::beste_zeit(1, [&] { samkopf::relief_heben(u, kp.paket, &relief); }));
        stufe[1] = std::min(stufe[1], bench::beste_zeit(1, [&] {
                                samkopf::schichten_trennen(u, kp.paket, samkopf::haut_vorher(u, kp.paket), optiken, {});
                            }));
        stufe[2] = std::min(stufe[2], bench::beste_zeit(1, [&] { samkopf::trennschutz(u, kp.daten); }));
    }
    std::printf("Relief %.1f ms (Spaltsuche %.1f), Schichten %.1f ms, Trennschutz %.1f ms\n", stufe[0] * 1e3,
                unsere * 1e3, stufe[1] * 1e3, stufe[2] * 1e3);
    return 0;
}
