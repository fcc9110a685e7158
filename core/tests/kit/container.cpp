/*
 * Builds the container in file order: the entry data first, the directory after it, then the
 * footer. Entries with `wie` add no data of their own and borrow the offset and size of their
 * source. The directory and footer are also exposed on their own so tests can assemble damaged
 * layouts by hand.
 */
#include "kit/container.hpp"

#include <numeric>

namespace kit {

Bytes umd_bauen(const UmdBau& bau) {
    std::vector<std::size_t> folge = bau.datenfolge;
    if (folge.empty()) {
        folge.resize(bau.teile.size());
        // An empty order means directory order 0, 1, …, n-1.
        std::iota(folge.begin(), folge.end(), std::size_t{0});
    }
    Schreiber s;
    // Entries left out of `folge` keep offset 0.
    std::vector<std::uint32_t> offsets(bau.teile.size());
    for (const auto i : folge) {
        const auto& t = bau.teile.at(i);
        if (t.wie) continue;
        while (s.groesse() % bau.ausrichtung != 0) s.u8(bau.fuellbyte);
        offsets[i] = static_cast<std::uint32_t>(s.groesse());
        s.bytes(t.daten);
    }
    std::vector<UmdSatz> saetze;
    for (std::size_t i = 0; i < bau.teile.size(); ++i) {
        const auto& t = bau.teile[i];
        // A shared entry's record takes the source's offset and data size but keeps its own name
        // and flags.
        const auto quelle = t.wie.value_or(i);
        Bytes feld(t.name.begin(), t.name.end());
        feld.push_back(0);
        saetze.push_back(
            {feld, offsets[quelle], static_cast<std::uint32_t>(bau.teile.at(quelle).daten.size()), t.flags});
    }
    const auto dir_offset = static_cast<std::uint32_t>(s.groesse());
    s.bytes(umd_verzeichnis(saetze)).bytes(bau.nach_verzeichnis);
    // The total also counts the 20-byte footer that is appended next.
    const auto gesamt = static_cast<std::uint32_t>(s.groesse() + 20);
    s.bytes(umd_fuss(dir_offset, gesamt, bau.wort12, bau.wort16));
    return s.fertig();
}

Bytes umd_verzeichnis(const std::vector<UmdSatz>& saetze) {
    Schreiber s;
    s.index(static_cast<std::int64_t>(saetze.size()));
    for (const auto& satz : saetze) {
        s.index(static_cast<std::int64_t>(satz.namensfeld.size())).bytes(satz.namensfeld);
        s.u32(satz.offset).u32(satz.groesse).u32(satz.flags);
    }
    return s.fertig();
}

Bytes umd_fuss(std::uint32_t dir_offset, std::uint32_t gesamt, std::uint32_t wort12, std::uint32_t wort16,
               std::uint32_t magie) {
    // Five little-endian u32 words, 20 bytes in all.
    return Schreiber().u32(magie).u32(dir_offset).u32(gesamt).u32(wort12).u32(wort16).fertig();
}

}  // namespace kit
