/*
 * Writes a list of entries into one byte block and reads it back. The block starts with the
 * four-byte tag "HUDB" and a u32 entry count. Each entry follows as a u32 name length, the name
 * bytes, a u32 data length and the data bytes. sicherung_lesen checks the tag, then reads the
 * entries one after another through eintrag. Names come back as lossily converted UTF-8 text.
 */
#include <cstring>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/reader.hpp"
#include "basis/text.hpp"
#include "einbau/hud.hpp"

namespace hud {

namespace {

constexpr char KENNUNG[4] = {'H', 'U', 'D', 'B'};

// Reads one entry at the reader's position. VERSUCH returns the first failed read, such as a
// length that runs past the end of the bytes.
reader::Ergebnis<einbau::Eintrag> eintrag(reader::Leser& l) {
    VERSUCH(name_laenge, l.u32());
    VERSUCH(name, l.nimm(name_laenge));
    VERSUCH(daten_laenge, l.u32());
    VERSUCH(daten, l.nimm(daten_laenge));
    return einbau::Eintrag{text::utf8_verlustig(name), {daten.begin(), daten.end()}};
}

}  // namespace

std::vector<std::uint8_t> sicherung_schreiben(std::span<const einbau::Eintrag> eintraege) {
    std::vector<std::uint8_t> aus(std::begin(KENNUNG), std::end(KENNUNG));
    // The entry count and each length are written as 32-bit values through bytes::haenge_u32.
    const auto u32 = [&](std::size_t n) { bytes::haenge_u32(aus, static_cast<std::uint32_t>(n)); };
    u32(eintraege.size());
    for (const auto& e : eintraege) {
        u32(e.name.size());
        aus.insert(aus.end(), e.name.begin(), e.name.end());
        u32(e.bytes.size());
        aus.insert(aus.end(), e.bytes.begin(), e.bytes.end());
    }
    return aus;
}

std::expected<std::vector<einbau::Eintrag>, std::string> sicherung_lesen(std::span<const std::uint8_t> bytes) {
    // Eight bytes are the tag plus the count, so the count read below always has its four bytes.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), KENNUNG, 4) != 0) {
        return std::unexpected(std::string("keine HUD-Sicherung"));
    }
    reader::Leser l(bytes, 4);
    const std::uint32_t anzahl = l.u32().value();
    // The count only bounds the loop: every entry must prove itself against
    // the bytes that are really there before anything is kept.
    std::vector<einbau::Eintrag> eintraege;
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        auto e = eintrag(l);
        // One short entry rejects the whole backup, and none of the entries read before it are
        // returned.
        if (!e) return std::unexpected(std::string("HUD-Sicherung abgeschnitten"));
        eintraege.push_back(std::move(*e));
    }
    return eintraege;
}

}  // namespace hud
