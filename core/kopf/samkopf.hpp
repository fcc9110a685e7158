// Head and goggles rebuild of Sam's package: the goggle plans for the Double
// Agent goggle sheets, the preparation of those goggles, and the rebuild of
// the package itself with its per-mesh reports.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/bild.hpp"
#include "formate/dagent.hpp"
#include "formate/upkg.hpp"
#include "geometrie/rohre.hpp"

namespace relief {
struct Hoehenkarte;
}

namespace samkopf {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// Where the Double Agent goggle sheets go in Sam's texture for one mesh.
struct Brilleplan {
    // Free rectangle: smallest u, largest u, smallest v, largest v (0 to 1).
    std::optional<std::array<float, 4>> insel;
    std::string export_name;
    std::string material;                      // the goggle housing's material
    std::vector<bild::UvDreieck> brillen_uv;   // the old goggles on that material
    std::uint32_t restzahl = 0;                // rest triangles sharing the material
};

// The Double Agent goggles prepared for Sam's head.
struct DaGoogle {
    std::vector<vektor::V3> punkte;                     // head space
    std::vector<std::array<std::uint16_t, 2>> uv;       // u, v in units of 1/2048
    std::vector<std::array<float, 9>> basis;            // three unit vectors per vertex
    std::vector<std::array<std::uint16_t, 3>> haupt;    // housing and strap
    std::vector<std::array<std::uint16_t, 3>> leuchte;  // lenses
};

// The report on one rebuilt mesh.
struct Bericht {
    std::string export_name;
    std::vector<std::string> zeilen;
    std::uint32_t sections = 0;
    std::uint32_t erster_umbau = 0;
    std::uint32_t optiken = 0;
    std::uint32_t rohre = 0;
    std::uint32_t dreiecke_vorher = 0;
    std::uint32_t dreiecke_nachher = 0;
    std::uint32_t rendervertices_vorher = 0;
    std::uint32_t rendervertices_nachher = 0;
    std::uint32_t bandindizes_vorher = 0;
    std::uint32_t bandindizes_nachher = 0;
    std::uint32_t bytes_vorher = 0;
    std::uint32_t bytes_nachher = 0;
    bool bandpruefung = false;
};

// The relief source of one package run. Package and bytes stay the caller's
// and must outlive it; the height-map cache fills as the rebuild goes.
struct Relief {
    const upkg::Paket* paket = nullptr;
    std::span<const std::uint8_t> bytes;
    float staerke = 0;
    std::map<std::uint32_t, std::shared_ptr<const relief::Hoehenkarte>> karten;

    static Relief neu(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, float staerke);
};

struct Veredelt {
    std::vector<std::uint8_t> paket;
    std::vector<Bericht> berichte;  // one per rebuilt mesh, in rebuild order
};

// The goggle part "google_SC4" moved into head space.
Ergebnis<DaGoogle> da_google_vorbereiten(dagent::Teil teil);

// One plan per goggle-carrying skeletal mesh of Sam's package.
Ergebnis<std::vector<Brilleplan>> brille_plan(std::span<const std::uint8_t> paket);

// Rebuilds head and goggles of every skeletal mesh of Sam's package but the
// named ones. `modus` is 0 to 2; relief, template and goggles are optional.
Ergebnis<Veredelt> paket_veredeln_ausser(std::span<const std::uint8_t> paket, std::uint32_t runden,
                                         std::uint8_t modus, Relief* relief, float figur,
                                         const rohre::Vorlage* vorlage, const DaGoogle* da_google,
                                         std::span<const std::string> auslassen);

}  // namespace samkopf
