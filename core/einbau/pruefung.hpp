// Structural checks of a rebuilt weapon package before it is used: table
// order, object data against the import table, and every StaticMesh parsed,
// tested for consistency and written back byte for byte. Nothing is changed;
// problems come back as findings instead of errors.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formate/staticmesh.hpp"

namespace pruefung {

// Levels of a finding.
constexpr std::uint8_t kFehler = 0;
constexpr std::uint8_t kWarnung = 1;
constexpr std::uint8_t kHinweis = 2;

struct Befund {
    std::string text;
    std::uint8_t stufe = kFehler;
    bool operator==(const Befund&) const = default;
};

// Findings in the order the checks run; a package that does not parse gives
// one error finding. `name` prefixes the package-wide findings.
std::vector<Befund> pruefe_paket(std::span<const std::uint8_t> bytes, std::string_view name);
// Findings for one mesh; `name` is the export's object name.
std::vector<Befund> pruefe_mesh(const staticmesh::StaticMesh& mesh, std::string_view name);

struct Zahlen {
    std::uint32_t fehler = 0;
    std::uint32_t warnungen = 0;
    bool operator==(const Zahlen&) const = default;
};
// Errors and warnings among the findings; hints are not counted.
Zahlen zusammenfassung(std::span<const Befund> befunde);

}  // namespace pruefung
