// Writes an asset blob in the layout of ablage.hpp. Header only and
// standard library only: the build tool that makes the executable's blob
// uses it as well as the tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fenster {

inline std::vector<std::uint8_t> ablage_bauen(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& dateien) {
    std::vector<std::uint8_t> blob{'K', 'V', 'A', 'B'};
    const auto u32 = [&](std::uint64_t x) {
        for (int i = 0; i < 4; ++i) blob.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    };
    u32(dateien.size());
    std::uint64_t offset = 8;
    for (const auto& [name, daten] : dateien) offset += 12 + name.size();
    for (const auto& [name, daten] : dateien) {
        u32(name.size());
        blob.insert(blob.end(), name.begin(), name.end());
        u32(offset);
        u32(daten.size());
        offset += daten.size();
    }
    for (const auto& [name, daten] : dateien) blob.insert(blob.end(), daten.begin(), daten.end());
    return blob;
}

}  // namespace fenster
