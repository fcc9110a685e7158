// Material references: resolving an object reference to its name, class and
// outer path, finding the export a resolved reference names, and the texture
// exports a material points at.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formate/upkg.hpp"

namespace material {

struct Verweis {
    std::string name;
    std::string klasse;
    std::string paket;                 // outermost outer; empty without outer
    std::vector<std::string> gruppen;  // outers between package and object, outermost first
    bool operator==(const Verweis&) const = default;
};

// Export indices of a material's textures in its own package.
struct Kanaele {
    std::optional<std::uint32_t> diffus;
    std::optional<std::uint32_t> normal;
    std::optional<std::uint32_t> spekular;
    bool operator==(const Kanaele&) const = default;
};

// The object name a reference names, without its outers; absent for
// reference 0 and for a reference outside its table.
std::optional<std::string_view> verweisname(const upkg::Paket& paket, std::int64_t ref);

// Absent for reference 0 and for a reference or outer outside its table.
std::optional<Verweis> pfad(const upkg::Paket& paket, std::int64_t ref);

// The export with the reference's name; of several, the first whose groups
// equal the reference's, else the first.
std::optional<std::uint32_t> finde(const upkg::Paket& paket, const Verweis& verweis);

// Never fails: whatever cannot be read gives absent channels.
Kanaele kanaele(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, std::uint32_t export_index);

}  // namespace material
