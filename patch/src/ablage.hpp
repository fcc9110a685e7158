// The asset bundle as the executable carries it: one blob holding an index
// of named files and their bytes. Layout, little-endian:
//   "KVAB", u32 count,
//   count x (u32 name length, name bytes, u32 offset, u32 size),
//   file bytes (offsets count from the blob's start).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "basis/reader.hpp"

namespace fenster {

struct AblageFehler {
    struct KeineAblage {
        bool operator==(const KeineAblage&) const = default;
    };
    struct Lese {
        reader::LeseFehler fehler;
        bool operator==(const Lese&) const = default;
    };
    std::variant<KeineAblage, Lese> art;

    AblageFehler(KeineAblage k) : art(k) {}
    AblageFehler(reader::LeseFehler f) : art(Lese{std::move(f)}) {}

    std::string anzeige() const;
    std::string debug() const;
    bool operator==(const AblageFehler&) const = default;
};

struct Ablageeintrag {
    std::string_view name;
    std::span<const std::uint8_t> daten;
};

// Borrows the blob: the entries point into it.
class Ablage {
public:
    static std::expected<Ablage, AblageFehler> lese(std::span<const std::uint8_t> blob);

    const std::vector<Ablageeintrag>& eintraege() const { return eintraege_; }
    // The first entry of exactly this name.
    std::optional<std::span<const std::uint8_t>> finde(std::string_view name) const;

private:
    std::vector<Ablageeintrag> eintraege_;
};

}  // namespace fenster
