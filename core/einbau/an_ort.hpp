// The same-size weapon package and its install inside the existing
// container: the rounded tubes squeezed into the bytes their meshes had, so
// the package keeps its length and can take the shipped one's place at the
// same position, with the shipped bytes kept in paket.bak.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "formate/staticmesh.hpp"
#include "waffen/waffen.hpp"

namespace einbau {

// A tube rounding: the mesh edited in place with the given side count.
using Rundungsfunktion = std::function<staticmesh::Ergebnis<waffen::Umbauzahlen>(staticmesh::StaticMesh&, std::uint32_t)>;

// One static mesh object rounded within its old byte size.
struct Objektumbau {
    std::vector<std::uint8_t> daten;  // exactly as long as the old data, zero-padded
    waffen::Umbauzahlen rundung;
    std::uint32_t drahtgitter_kanten = 0;  // wireframe edges left
    bool operator==(const Objektumbau&) const = default;
};

// Rounds the mesh in `daten` and drops wireframe edges from the end, as few
// as needed, until the written mesh is no longer than `daten`.
Ergebnis<Objektumbau> objekt_umbauen(std::span<const std::uint8_t> daten, std::uint32_t seiten,
                                     const Rundungsfunktion& rundung);

// The weapon package rebuilt without moving a byte of any other object:
// stage 1 rounds the rifle's muzzle and the pistol's suppressor of the chosen
// weapons, stage 0 changes nothing, higher stages are refused. The result
// has the package's length and has passed the package's own checks.
Ergebnis<Neubau> baue_paket_gleicher_groesse(std::span<const std::uint8_t> paket, Wunsch wunsch, const Baustellen& b);

// Installs a weapons-only wish by putting a same-size package in the weapon
// package's place, keeping the shipped bytes and their position in
// paket.bak. The container is written as a copy that replaces the old one in
// a single rename once it matched it outside that range, so the game folder
// always holds a whole container. Checks the meshes from the container and
// only then writes the marker file.
Ergebnis<Bericht> einbauen_an_ort(const Lage& lage, Wunsch wunsch);
Ergebnis<Bericht> einbauen_an_ort(const Lage& lage, Wunsch wunsch, const Baustellen& b, const Stoerung& stoerung = {});

}  // namespace einbau
