/*
 * Reads and patches the sheet sizes recorded in MAGMA layouts. layout_lesen walks the sheet table
 * into records with each sheet's name and the file position of its u16 width and height;
 * blatt_passt decides which container entry a sheet name refers to; layout_richten combines both
 * and overwrites sizes in place.
 */
#include <algorithm>
#include <cstring>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/hud.hpp"

namespace hud {

namespace {

// A count above this is rejected before the loop, so a garbage header fails fast instead of
// walking the file.
constexpr std::uint32_t MAX_BLAETTER = 4096;

using bytes::setze_u16;
using bytes::u16_bei;
using bytes::u32_bei;

bool ist_trenner(char c) { return c == '\\' || c == '/'; }

}  // namespace

einbau::Ergebnis<std::vector<Layouteintrag>> layout_lesen(std::span<const std::uint8_t> bytes) {
    const std::uint64_t laenge = bytes.size();
    if (laenge < 32 || std::memcmp(bytes.data(), "MAGMA", 5) != 0) {
        return std::unexpected(std::string("kein MAGMA-Layout"));
    }
    const auto abgeschnitten = [] { return std::unexpected(std::string("Layout abgeschnitten")); };
    // The table's offset is a u32 at byte 14; its sheet count is a u32 at table+22 and records
    // start at table+26, which the check keeps inside the file.
    const std::uint64_t tabelle = u32_bei(bytes, 14);
    if (tabelle + 26 > laenge) return abgeschnitten();
    const std::uint32_t anzahl = u32_bei(bytes, tabelle + 22);
    if (anzahl > MAX_BLAETTER) return std::unexpected(text::f("{} Blaetter -- das ist kein Layout", anzahl));

    std::vector<Layouteintrag> eintraege;
    std::uint64_t pos = tabelle + 26;
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        if (pos + 8 > laenge) return abgeschnitten();
        // Record: name length u32 at pos+4, name at pos+8, width and height u16 at pos+12+n, 16+n
        // bytes in all. With n=9 the width is at pos+21 and the next record at pos+25.
        const std::uint64_t n = u32_bei(bytes, pos + 4);
        if (pos + 16 + n > laenge) return abgeschnitten();
        const std::uint64_t mass = pos + 12 + n;
        eintraege.push_back({text::utf8_verlustig(bytes.subspan(pos + 8, n)), static_cast<std::uint32_t>(mass),
                             u16_bei(bytes, mass), u16_bei(bytes, mass + 2)});
        pos += 16 + n;
    }
    return eintraege;
}

bool blatt_passt(std::string_view eintrag, std::string_view blatt) {
    if (blatt.empty() || !text::endet_ohne_fall(eintrag, blatt)) return false;
    // The index is valid because a suffix match with a different size means the entry is strictly
    // longer than the sheet name.
    return blatt.size() == eintrag.size() || ist_trenner(eintrag[eintrag.size() - blatt.size() - 1]);
}

einbau::Ergebnis<einbau::Bericht> layout_richten(std::vector<std::uint8_t>& bytes, std::span<const Blattmass> masse) {
    VERSUCH(eintraege, layout_lesen(bytes));
    struct Aenderung {
        std::uint32_t offset;
        std::uint32_t breite;
        std::uint32_t hoehe;
    };
    std::vector<Aenderung> aenderungen;
    einbau::Bericht zeilen;
    for (const auto& e : eintraege) {
        const auto m = std::ranges::find_if(masse, [&](const Blattmass& m) { return blatt_passt(m.name, e.name); });
        // The first matching size wins; an unchanged size gives neither a change nor a report
        // line.
        if (m == masse.end() || (m->breite == e.breite && m->hoehe == e.hoehe)) continue;
        // A u16 field holds at most 65535, so a width of 70000 fails the whole layout.
        if (m->breite > 0xFFFF || m->hoehe > 0xFFFF) {
            return std::unexpected(text::f("{}: {}x{} passt nicht in die Tabelle", e.name, m->breite, m->hoehe));
        }
        aenderungen.push_back({e.offset, m->breite, m->hoehe});
        zeilen.push_back(text::f("    Layout: {} {}x{} -> {}x{}", e.name, e.breite, e.hoehe, m->breite, m->hoehe));
    }
    // Written only once every change is known to fit, so a failure leaves
    // the bytes as they were.
    for (const auto& a : aenderungen) {
        setze_u16(bytes, a.offset, a.breite);
        setze_u16(bytes, a.offset + 2, a.hoehe);
    }
    return zeilen;
}

}  // namespace hud
