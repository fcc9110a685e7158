// The transplant's working state and its steps, for the module's own
// sources and its tests: a test runs the steps up to the one it checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "anzug/dasam.hpp"

namespace dasam {

// Weight helpers on the 32-bit sum of a binding.
std::uint32_t summe(const Bindung& b);
// The weight on the listed bones over the whole weight; 0 for a zero sum.
float anteil(const Bindung& b, std::span<const std::uint8_t> knochen);
// Weight descending, ties by bone ascending, zero weights dropped.
void sortieren(Bindung& b);

// The places of the skin: vertices with bit-identical positions, numbered in
// the order of their first vertex. Positions never change in a transplant,
// so they are found once per call.
struct Orte {
    std::vector<std::uint32_t> ort_index;  // per skin vertex
    std::vector<std::uint32_t> erster;     // per place its first vertex

    static Orte finden(std::span<const skelett::RenderVertex> punkte);
};

// The suit's bone numbers by name: "B Head", "B Neck" and every "BF..."
// (kopfkette); "B Head" and "B Neck" (kopf_hals); "B Neck" (hals_knochen);
// names containing "Goggles" (brillen_knochen). All in bone order.
struct Knochenlisten {
    std::vector<std::uint8_t> kopfkette, kopf_hals, hals_knochen, brillen_knochen;

    static Knochenlisten aus(std::span<const skelett::KnochenSatz> knochen);
};

// The working state of one transplant. The inputs stay the caller's.
struct Verpflanzung {
    Verpflanzung(std::span<const std::uint8_t> o, const upkg::Paket& p, const DaHaut& h)
        : objekt(o), paket(p), haut(h) {}

    std::span<const std::uint8_t> objekt;
    const upkg::Paket& paket;
    const DaHaut& haut;

    skelett::SkeletalMesh ct{};
    skelett::Renderteil renderteil{};
    std::vector<skelett::RenderVertex> ct_punkte;
    std::vector<Zielabschnitt> ziel_abschnitte;
    std::vector<Zieldreieck> ziel_dreiecke;
    std::vector<Bindung> ct_bindung;
    std::vector<std::vector<std::uint16_t>> abschnitt_punkte;
    Knochenlisten knochen;
    Gitter gitter;
    Orte orte;
    std::vector<Bindung> haut_bindung;
    std::vector<float> haut_abstand;
    std::vector<std::uint32_t> haut_dreieck;
    std::vector<std::uint8_t> kopf_hals;
    std::map<std::uint8_t, float> kopfnah;  // per outfit bone number
    Bericht bericht;
};

// Step 1: the suit mesh, its sections, triangles and binding.
Ergebnis<void> ct_lesen(Verpflanzung& v);
// Step 2: the grid and the nearest-triangle weight transfer.
Ergebnis<void> gewichte_uebertragen(Verpflanzung& v);
// Step 3: steep weight steps smoothed ("STEIL", "STUFEN").
Ergebnis<void> gewichtsstufen(Verpflanzung& v);
// Step 4: head bones and the head-nearness of the outfit's bones.
Ergebnis<void> kopfnaehe(Verpflanzung& v);

using Schritt = Ergebnis<void> (*)(Verpflanzung&);
inline constexpr Schritt kSchritte[] = {ct_lesen, gewichte_uebertragen, gewichtsstufen, kopfnaehe};

// Steps 1 to `n` run on a fresh state over the given inputs.
Ergebnis<void> bis_schritt(Verpflanzung& v, std::size_t n);

}  // namespace dasam
