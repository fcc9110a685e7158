// The tail block of a static mesh object: everything behind the wireframe
// stream. It holds the section list, the collision data (nodes and faces that
// name triangles) and, behind a jump mark, the lazily loaded payload.
//
// Most fields are carried without interpretation; every read is labelled so a
// damaged block is reported by the name of the field where reading stopped.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basis/reader.hpp"

namespace rest {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// A field label; a "{}" in it is filled with the element's number, counted
// from 0. Formatted only when a read fails.
struct Etikett {
    std::string_view muster;
    std::uint32_t nummer = 0;

    Etikett(const char* m) : muster(m) {}
    Etikett(std::string_view m, std::uint32_t n) : muster(m), nummer(n) {}
    std::string text() const;
};

// The labelled reader: positions and lengths in its error texts are counted
// from the start of the block.
class Leser {
public:
    explicit Leser(std::span<const std::uint8_t> bytes) : l_(bytes) {}

    std::uint32_t position() const { return l_.position(); }
    std::uint32_t laenge() const { return l_.laenge(); }

    Ergebnis<std::uint16_t> u16(const Etikett& e);
    Ergebnis<std::uint32_t> u32(const Etikett& e);
    Ergebnis<std::span<const std::uint8_t>> nimm(std::uint32_t n, const Etikett& e);
    Ergebnis<std::int64_t> index(const Etikett& e);
    // A compact index in 0..=grenze.
    Ergebnis<std::uint32_t> anzahl(const Etikett& e, std::uint32_t grenze);

private:
    std::string zu_kurz(const Etikett& e, std::uint32_t n) const;
    reader::Leser l_;
};

struct Section {
    // First index at +8, lowest and highest vertex at +10 and +12, the
    // triangle count at +14 and again at +16 (unsigned 16-bit each).
    std::array<std::uint8_t, 22> bytes{};
    std::int64_t material = 0;
    bool operator==(const Section&) const = default;
};

// Collision node: numbers with bit 15 set name a triangle of the index list.
struct Knoten {
    std::vector<std::uint16_t> nummern;
    // 25 bytes follow a node with numbers, 8 a node without; only those are
    // read and written.
    std::array<std::uint8_t, 25> anhang{};
    bool operator==(const Knoten&) const = default;
};

struct Flaeche {
    std::vector<std::uint16_t> nummern;
    std::array<std::uint8_t, 25> kasten{};
    bool operator==(const Flaeche&) const = default;
};

struct Restblock {
    std::uint32_t kennung_20ea = 0;
    std::uint32_t feld_b4 = 0;  // not 0: a colour stream follows
    std::vector<std::uint32_t> farben;
    std::uint32_t farbrevision = 0;
    std::vector<Section> sections;
    std::uint32_t kennung_454c1406 = 0;
    std::vector<Knoten> knoten;
    std::vector<std::array<std::uint8_t, 12>> vektoren;
    std::vector<std::int64_t> verweise;
    std::vector<std::uint8_t> bytes;
    std::uint32_t feld_b0 = 0;
    std::vector<Flaeche> flaechen;
    std::uint32_t feld_1dc = 0;
    bool mit_marke = false;
    std::vector<std::uint8_t> nutzlast;  // empty when read without the mark
    // Everything after "Feld 0x1DC" (mark included) when read without the
    // mark, everything after the payload when read with it.
    std::vector<std::uint8_t> rest;

    // With the mark, it is written as basis + the position right after the
    // payload.
    std::vector<std::uint8_t> schreibe(std::optional<std::uint32_t> basis = std::nullopt) const;
    // Largest triangle named by a node or face number, if any names one.
    std::optional<std::uint16_t> groesste_dreiecksnummer() const;
    bool verweise_gueltig(std::uint32_t dreiecke) const;
    bool operator==(const Restblock&) const = default;
};

// basis: absolute file position of the block's first byte, used only with the
// mark.
Ergebnis<Restblock> lese(std::span<const std::uint8_t> bytes, bool mit_marke, std::uint32_t basis);

// Points the jump mark (right after "Feld 0x1DC") past a payload of the given
// length behind it, for a block whose first byte now lies at `position` in the
// file; returns the new mark. Nothing else in the block changes.
Ergebnis<std::uint32_t> marke_setzen(std::span<std::uint8_t> bytes, std::uint32_t position, std::uint32_t nutzlast);

}  // namespace rest
