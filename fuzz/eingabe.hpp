// Shared by the harnesses and the seed generator: how one fuzz input carries
// what a reader takes besides its bytes, and the check that turns a probe's
// finding (kit/proben.hpp) into a crash the fuzzer reports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

// Readers that resolve names get a name table in front of their bytes: one
// count byte, that many NUL-terminated names, then the reader's bytes.
struct MitNamen {
    std::vector<std::string> namen;
    std::span<const std::uint8_t> daten;
};

inline MitNamen trenne_namen(std::span<const std::uint8_t> eingabe) {
    MitNamen m;
    if (eingabe.empty()) return m;
    std::size_t pos = 1;
    for (std::uint8_t i = 0; i < eingabe[0] && pos < eingabe.size(); ++i) {
        std::string name;
        while (pos < eingabe.size() && eingabe[pos] != 0) name.push_back(static_cast<char>(eingabe[pos++]));
        ++pos;
        m.namen.push_back(std::move(name));
    }
    if (pos < eingabe.size()) m.daten = eingabe.subspan(pos);
    return m;
}

inline std::vector<std::uint8_t> mit_namen(const std::vector<std::string>& namen, std::span<const std::uint8_t> daten) {
    std::vector<std::uint8_t> aus{static_cast<std::uint8_t>(namen.size())};
    for (const auto& n : namen) {
        aus.insert(aus.end(), n.begin(), n.end());
        aus.push_back(0);
    }
    aus.insert(aus.end(), daten.begin(), daten.end());
    return aus;
}

// Readers of several texts get them in one input, separated by NUL bytes:
// the first `hoechstens - 1` NULs split, the last piece keeps the rest.
inline std::vector<std::span<const std::uint8_t>> teile(std::span<const std::uint8_t> eingabe, std::size_t hoechstens) {
    std::vector<std::span<const std::uint8_t>> aus;
    while (aus.size() + 1 < hoechstens) {
        const auto nul = std::ranges::find(eingabe, 0);
        if (nul == eingabe.end()) break;
        const auto laenge = static_cast<std::size_t>(nul - eingabe.begin());
        aus.push_back(eingabe.first(laenge));
        eingabe = eingabe.subspan(laenge + 1);
    }
    aus.push_back(eingabe);
    return aus;
}

inline std::vector<std::uint8_t> verbunden(const std::vector<std::vector<std::uint8_t>>& stuecke) {
    std::vector<std::uint8_t> aus;
    for (const auto& s : stuecke) {
        if (&s != &stuecke.front()) aus.push_back(0);
        aus.insert(aus.end(), s.begin(), s.end());
    }
    return aus;
}

inline void melde(const std::optional<std::string>& befund) {
    if (!befund) return;
    std::fprintf(stderr, "Befund: %s\n", befund->c_str());
    std::abort();
}

}  // namespace fuzz
