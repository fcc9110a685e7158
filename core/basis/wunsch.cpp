// Bundle groups and the fixed lookups of suits and outfits.
#include <algorithm>
#include <array>
#include <utility>

#include "basis/text.hpp"
#include "basis/wunsch.hpp"

namespace einbau {

// The entries move into one shared, immutable vector, which every copy of the Buendel then points
// to.
Buendel::Buendel(std::vector<Eintrag> eintraege)
    : eintraege_(std::make_shared<const std::vector<Eintrag>>(std::move(eintraege))) {}

// Scans in entry order, so with duplicate names the earliest entry wins; nullptr when nothing
// matches.
const Eintrag* Buendel::finde(std::string_view name) const {
    for (const auto& e : *eintraege_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

// Scans in entry order and returns nullptr when no name qualifies.
const Eintrag* Buendel::erstes_obj() const {
    for (const auto& e : *eintraege_) {
        if (text::klein(e.name).ends_with(".obj")) return &e;
    }
    return nullptr;
}

namespace {

// Only the first anzahl slots of modelle are used; the rest hold empty strings.
struct Ziel {
    std::string_view bezeichnung;
    std::array<std::string_view, 2> modelle;
    std::size_t anzahl;
};

// Indexed by the Tauchziel value, so the rows must stay in the enum's order A to D.
constexpr std::array<Ziel, 4> ZIELE{{
    {"A", {"SamA", "Sam_Naked"}, 2},
    {"B", {"SamB", ""}, 1},
    {"C", {"SamC", ""}, 1},
    {"D", {"SamD", ""}, 1},
}};

struct Anzug {
    std::string_view bezeichnung;
    std::string_view haut;
    std::string_view blatt;
    std::string_view eigen;
};

// Indexed by the Tauchanzug value, so the rows follow Hell, Dunkel, Swat, Shanghai, Cozumel.
constexpr std::array<Anzug, 5> ANZUEGE{{
    {"LIGHT", "SamDiving_B", "SamDiving_B", "SamDiving"},
    {"DARK", "SamDiving_B", "SamDiving_A", "SamDivingDark"},
    {"SWAT", "SamSwat", "SamSwat", "SamSwatDA"},
    {"SHANGHAI", "SamShanghai", "SamShanghai", "SamShanghaiDA"},
    {"COZUMEL", "SamCuzumel", "SamCuzumel", "SamCozumelDA"},
}};

// at() throws std::out_of_range for a value outside the table rather than reading past it.
const Ziel& ziel(Tauchziel z) { return ZIELE.at(std::to_underlying(z)); }
const Anzug& anzug(Tauchanzug a) { return ANZUEGE.at(std::to_underlying(a)); }

}  // namespace

std::string_view bezeichnung(Tauchziel z) { return ziel(z).bezeichnung; }

std::span<const std::string_view> zielmodelle(Tauchziel z) {
    const auto& eintrag = ziel(z);
    // first(anzahl) drops the unused slots: suit B gives just "SamB", suit A gives "SamA" and
    // "Sam_Naked".
    return std::span(eintrag.modelle).first(eintrag.anzahl);
}

std::vector<std::string> tauchmodelle(std::span<const std::pair<Tauchziel, Tauchanzug>> taucher) {
    std::vector<std::string> namen;
    for (const auto& [ziel, anzug] : taucher) {
        for (const auto name : zielmodelle(ziel)) {
            // The linear search keeps only a name's first occurrence, so pairs for B then A give
            // SamB, SamA, Sam_Naked.
            if (std::find(namen.begin(), namen.end(), name) == namen.end()) namen.emplace_back(name);
        }
    }
    return namen;
}

std::string_view bezeichnung(Tauchanzug a) { return anzug(a).bezeichnung; }
std::string_view hautname(Tauchanzug a) { return anzug(a).haut; }
std::string_view blattname(Tauchanzug a) { return anzug(a).blatt; }
std::string_view eigenname(Tauchanzug a) { return anzug(a).eigen; }

}  // namespace einbau
