// Builds game containers for tests: entry data, directory, footer.
//
// `umd_bauen` lays entries out like the game's file (data first, each start
// rounded up to `ausrichtung`, directory, footer); the fields below give the
// non-canonical layouts. For damaged footers or directories patch the result
// (the footer is the last 20 bytes: magic, directory offset, total length,
// words 12 and 16) or put a directory together with `umd_verzeichnis`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/bytes.hpp"

namespace kit {

struct UmdTeil {
    std::string name;  // stored as its bytes and one NUL
    Bytes daten;
    std::uint32_t flags = 0;
    // Shares the data of an earlier entry (its index) instead of its own.
    std::optional<std::size_t> wie = std::nullopt;
};

struct UmdBau {
    std::vector<UmdTeil> teile;
    std::uint32_t ausrichtung = 16;  // 1 packs the entries back to back
    std::uint8_t fuellbyte = 0;      // the padding in front of aligned entries
    // Order of the data in the file as indices into `teile`; empty keeps
    // directory order.
    std::vector<std::size_t> datenfolge = {};
    Bytes nach_verzeichnis = {};  // ignored bytes between directory and footer
    std::uint32_t wort12 = 0;
    std::uint32_t wort16 = 0;
};

Bytes umd_bauen(const UmdBau& bau);

// One directory record as stored: the raw name field (its length is the
// record's name length) and the three words.
struct UmdSatz {
    Bytes namensfeld;
    std::uint32_t offset;
    std::uint32_t groesse;
    std::uint32_t flags = 0;
};

// Entry count and records.
Bytes umd_verzeichnis(const std::vector<UmdSatz>& saetze);
// The 20-byte footer.
Bytes umd_fuss(std::uint32_t dir_offset, std::uint32_t gesamt, std::uint32_t wort12 = 0, std::uint32_t wort16 = 0,
               std::uint32_t magie = 0x9FE3C5A3);

}  // namespace kit
