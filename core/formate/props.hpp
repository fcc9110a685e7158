// Tagged property lists: the run of named, typed values at the start of most
// package objects, ended by a tag named "None", behind which the object's own
// data follows.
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

namespace props {

struct Byte {
    std::uint8_t wert;
    bool operator==(const Byte&) const = default;
};
struct Ganz {
    std::int32_t wert;
    bool operator==(const Ganz&) const = default;
};
struct Bool {
    bool wert;
    bool operator==(const Bool&) const = default;
};
struct Gleit {
    float wert;
    bool operator==(const Gleit&) const = default;
};
struct Objekt {
    std::int64_t wert;  // object reference
    bool operator==(const Objekt&) const = default;
};
struct NameIndex {
    std::int64_t wert;
    bool operator==(const NameIndex&) const = default;
};
// Every other type (structs among them), kept as stored.
struct Roh {
    std::uint8_t typ;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Roh&) const = default;
};

using Wert = std::variant<Byte, Ganz, Bool, Gleit, Objekt, NameIndex, Roh>;

struct Eigenschaft {
    std::string name;
    std::optional<std::string> struct_name;  // type 10 only
    std::uint32_t array_index = 0;
    Wert wert;
    std::uint32_t tag_start = 0;  // position of the tag's first byte
    std::uint32_t wert_ende = 0;  // where the next tag starts
    bool operator==(const Eigenschaft&) const = default;
};

struct Liste {
    std::vector<Eigenschaft> eigenschaften;
    std::uint32_t ende = 0;  // behind the closing "None": where the object's own data starts

    // The first property with exactly this name, whatever it holds.
    const Eigenschaft* finde(std::string_view name) const;
    // The first property's value when it is of the asked kind (ganz also
    // takes a byte, widened without sign); absent otherwise.
    std::optional<std::uint8_t> byte(std::string_view name) const;
    std::optional<std::int32_t> ganz(std::string_view name) const;
    std::optional<std::int64_t> objekt(std::string_view name) const;
};

reader::Ergebnis<Liste> lese(std::span<const std::uint8_t> daten, std::uint32_t start,
                             std::span<const std::string> namen);

// Where an object's own data starts, for a reader without the package's name
// table: the tags from position 0 are read as `lese` reads them, and the name
// index 0 ends the list.
reader::Ergebnis<std::uint32_t> ende_ohne_namen(std::span<const std::uint8_t> daten);

// The object's bytes with the first property of that name pointing at a new
// object reference; the tag is rewritten in its shortest form and the object
// grows or shrinks with it. Errors are German texts.
std::expected<std::vector<std::uint8_t>, std::string> objekt_ersetzen(std::span<const std::uint8_t> daten,
                                                                      std::uint32_t start,
                                                                      std::span<const std::string> namen,
                                                                      std::string_view name, std::int64_t neu);

}  // namespace props
