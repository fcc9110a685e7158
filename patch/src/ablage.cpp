/*
 * Parses an in-memory asset store: the tag KVAB, a u32 entry count, then for each entry a u32 name
 * length, the name bytes, and a u32 offset and size into the whole blob. lese checks each count,
 * length and range before using it, and keeps each entry's data as a span into blob, so the blob
 * must outlive the Ablage. finde scans in order, so of duplicate names only the first is found.
 */
#include "ablage.hpp"

#include <cstring>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace fenster {

namespace {
constexpr std::uint32_t MAX_NAME = 1024;
constexpr std::uint32_t MIN_INDEXZEILE = 12;  // name length, offset, size
}  // namespace

std::string AblageFehler::anzeige() const {
    if (const auto* l = std::get_if<Lese>(&art)) return l->fehler.anzeige();
    return "Keine Asset-Ablage (Kennung KVAB fehlt)";
}

std::string AblageFehler::debug() const {
    if (const auto* l = std::get_if<Lese>(&art)) return text::f("Lese({})", l->fehler.debug());
    return "KeineAblage";
}

std::expected<Ablage, AblageFehler> Ablage::lese(std::span<const std::uint8_t> blob) {
    if (blob.size() < 4 || std::memcmp(blob.data(), "KVAB", 4) != 0) return std::unexpected(AblageFehler::KeineAblage{});
    if (blob.size() > UINT32_MAX) return std::unexpected(reader::LeseFehler::unplausibel("Ablage groesser als 4 GiB"));
    reader::Leser l(blob, 4);
    VERSUCH(anzahl, l.u32());
    // Each index line takes at least 12 bytes, so a count that cannot fit in the remaining bytes
    // fails before reserve: 100 bytes left allow at most 8 entries. The product is 64-bit and
    // cannot wrap.
    if (std::uint64_t{anzahl} * MIN_INDEXZEILE > l.laenge() - l.position()) {
        return std::unexpected(reader::LeseFehler::unplausibel(text::f("{} Ablageeintraege", anzahl)));
    }
    Ablage a;
    a.eintraege_.reserve(anzahl);
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        VERSUCH(laenge, l.u32());
        if (laenge > MAX_NAME) return std::unexpected(reader::LeseFehler::unplausibel(text::f("Namenslaenge {}", laenge)));
        VERSUCH(name, l.nimm(laenge));
        VERSUCH(offset, l.u32());
        VERSUCH(groesse, l.u32());
        // The sum is 64-bit, so offset 0xFFFFFFF0 with size 0x20 fails here instead of wrapping to
        // 0x10.
        if (std::uint64_t{offset} + groesse > blob.size()) {
            return std::unexpected(reader::LeseFehler::unplausibel(
                text::f("Eintrag {} bei {} mit {} Byte reicht hinter {}", i, offset, groesse, blob.size())));
        }
        a.eintraege_.push_back({{reinterpret_cast<const char*>(name.data()), name.size()}, blob.subspan(offset, groesse)});
    }
    return a;
}

std::optional<std::span<const std::uint8_t>> Ablage::finde(std::string_view name) const {
    for (const auto& e : eintraege_) {
        if (e.name == name) return e.daten;
    }
    return std::nullopt;
}

}  // namespace fenster
