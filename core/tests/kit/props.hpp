// Writes tagged property lists, names going into a kit::Namen (usually the
// PaketBauer's own). Every typed call picks the shortest size code; tag()
// takes every field explicitly for malformed lists.
//
//   kit::Bytes textur = kit::Tags(bauer.namen()).byte("Format", 3).ganz("USize", 64).fertig();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/bytes.hpp"
#include "kit/paket.hpp"

namespace kit {

struct Tag {
    std::string name{};
    std::uint8_t typ = 0;
    Bytes wert{};                            // value bytes as stored
    std::uint32_t array_index = 0;           // above 0: bit 7 and the index (not for booleans)
    bool wahr = false;                       // boolean value, bit 7 (type 3)
    std::optional<std::string> struct_name{};  // written for type 10
    std::optional<std::uint8_t> groessen_code{};  // instead of the shortest fitting one
    std::optional<std::uint32_t> groesse{};       // size field for codes 5 to 7 instead of the value's length
};

class Tags {
public:
    explicit Tags(Namen& namen) : namen_(namen) {}

    Tags& byte(std::string_view name, std::uint8_t v, std::uint32_t array_index = 0);
    Tags& ganz(std::string_view name, std::int32_t v, std::uint32_t array_index = 0);
    Tags& wahr(std::string_view name, bool v);
    Tags& gleit(std::string_view name, float v, std::uint32_t array_index = 0);
    Tags& objekt(std::string_view name, std::int64_t ref, std::uint32_t array_index = 0);
    Tags& name(std::string_view name, std::string_view wert, std::uint32_t array_index = 0);
    Tags& struktur(std::string_view name, std::string_view struct_name, Bytes roh, std::uint32_t array_index = 0);
    Tags& roh(std::string_view name, std::uint8_t typ, Bytes roh, std::uint32_t array_index = 0);
    Tags& tag(const Tag& t);

    // The list so far, closed with "None".
    Bytes fertig();

private:
    Namen& namen_;
    Schreiber s_;
};

}  // namespace kit
