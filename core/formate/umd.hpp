// The game's footer-indexed container: entry data, then a directory, then a
// 20-byte footer naming the directory's offset. Opening reads only footer and
// directory; entries are read at their offsets, and replacing entries always
// writes a complete new container to another path.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "basis/datei.hpp"
#include "basis/reader.hpp"

namespace umd {

inline constexpr std::uint32_t kennung = 0x9FE3C5A3;
inline constexpr std::uint32_t fuss_laenge = 20;

// Containers are copied in blocks of 8 MiB and compared in blocks of 1 MiB:
// the memory a swap needs stays small however large the container is.
inline constexpr std::size_t kopierblock = std::size_t{8} << 20;
inline constexpr std::size_t vergleichsblock = std::size_t{1} << 20;

struct UmdFehler {
    struct Io {
        datei::IoFehler fehler;
        bool operator==(const Io&) const = default;
    };
    struct KeinArchiv {
        std::string text;
        bool operator==(const KeinArchiv&) const = default;
    };
    struct Lese {
        reader::LeseFehler fehler;
        bool operator==(const Lese&) const = default;
    };
    std::variant<Io, KeinArchiv, Lese> art;

    UmdFehler(Io io) : art(std::move(io)) {}
    UmdFehler(KeinArchiv k) : art(std::move(k)) {}
    UmdFehler(Lese l) : art(std::move(l)) {}
    // Implicit, so that VERSUCH passes file and read errors on.
    UmdFehler(datei::IoFehler f) : art(Io{std::move(f)}) {}
    UmdFehler(reader::LeseFehler f) : art(Lese{std::move(f)}) {}

    static UmdFehler kein_archiv(std::string text) { return KeinArchiv{std::move(text)}; }

    std::string anzeige() const;
    std::string debug() const;
    bool operator==(const UmdFehler&) const = default;
};

template <class T>
using Ergebnis = std::expected<T, UmdFehler>;

struct UmdEintrag {
    std::string name;  // up to the first NUL, invalid UTF-8 replaced by U+FFFD
    std::string roh;   // the same bytes as stored, written back unchanged
    std::uint32_t offset;
    std::uint32_t groesse;
    std::uint32_t flags;
    bool operator==(const UmdEintrag&) const = default;
};

// One entry's new bytes; the bytes stay the caller's.
struct Ersetzung {
    std::string name;
    std::span<const std::uint8_t> daten;
};

// The byte that verstecke_eintrag changed: where, and what stood there.
struct NamensByte {
    std::uint64_t position;
    std::uint8_t alt;
    bool operator==(const NamensByte&) const = default;
};

struct UmdContainer {
    std::filesystem::path pfad;
    std::vector<UmdEintrag> eintraege;  // directory order
    std::uint64_t dateilaenge;
    std::uint32_t dir_offset;
    std::uint32_t fuss_wort12;
    std::uint32_t fuss_wort16;

    static Ergebnis<UmdContainer> oeffnen(const std::filesystem::path& pfad);

    // Exactly the entry's bytes; an entry running past the file's end is Io.
    Ergebnis<std::vector<std::uint8_t>> lese(const UmdEintrag& eintrag) const;

    // Writes a complete new container to `ziel`: every entry on a multiple of
    // 16 in old offset order, replaced entries (whole names, ASCII case
    // ignored; a later replacement of the same entry wins) with their new
    // bytes, then the directory in old order and the footer. The container's
    // own file is only read; a failed write deletes the partial target.
    Ergebnis<void> ersetze_mehrere(std::span<const Ersetzung> ersetzungen, const std::filesystem::path& ziel) const;

    // Writes `neu` over the character before the extension in the directory
    // name of the first entry whose last path component is `dateiname`.
    static Ergebnis<NamensByte> verstecke_eintrag(const std::filesystem::path& pfad, std::string_view dateiname,
                                                  std::uint8_t neu);
};

}  // namespace umd
