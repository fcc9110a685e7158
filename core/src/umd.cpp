/*
 * Reads and rewrites an archive whose header is a fixed-size footer at the end of the file: a
 * magic word, the directory offset, the total length and two more words, with the directory of
 * name, offset, size and flags per entry in front of it. oeffnen checks the footer and parses the
 * directory, and the other members work from the UmdContainer it returns. ersetze_mehrere lays out
 * a new file with some entries swapped, in the old data order at 16-byte alignment, and writes
 * data, directory and footer. verstecke_eintrag overwrites one byte of an entry's name in place
 * and returns its position and old value so it can be written back.
 */
#include "umd.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "ergebnis.hpp"
#include "text.hpp"

namespace umd {

namespace fs = std::filesystem;

namespace {

// Highest entry count the directory may claim before the file is rejected.
constexpr std::int64_t eintraege_max = 10'000'000;
// Longest name field accepted per record, terminating zero included.
constexpr std::int64_t namenslaenge_max = 4096;
// Smallest directory record: one-byte name length, one name byte, three words.
constexpr std::uint64_t eintrag_min = 1 + 1 + 12;
// Room for the most entries the count allows, each at its smallest; a real
// directory is a few MiB. Keeps a damaged footer from asking for gigabytes.
constexpr std::uint64_t verzeichnis_max = 256ull << 20;
// Copy buffer limit of 8 MiB, so large entries are copied in pieces.
constexpr std::size_t kopierstueck = 8u << 20;
// Every entry in a rewritten container starts at a multiple of 16 bytes.
constexpr std::uint64_t ausrichtung = 16;

// The directory region, from its offset up to the footer of a file of the
// given length.
Ergebnis<std::vector<std::uint8_t>> lies_verzeichnis(const datei::Datei& datei, std::uint32_t dir_offset,
                                                     std::uint64_t laenge) {
    // Callers make sure dir_offset lies before the footer, so this subtraction cannot wrap.
    const std::uint64_t groesse = laenge - fuss_laenge - dir_offset;
    if (groesse > verzeichnis_max)
        return std::unexpected(UmdFehler::kein_archiv(text::f("Tabelle zu gross ({} Bytes)", groesse)));
    VERSUCH(bytes, datei.lies_stueck(dir_offset, groesse));
    return bytes;
}

Ergebnis<std::vector<UmdEintrag>> parse_verzeichnis(std::span<const std::uint8_t> bytes) {
    reader::Leser l(bytes);
    VERSUCH(anzahl, l.index());
    if (anzahl < 0 || anzahl > eintraege_max) {
        return std::unexpected(UmdFehler::kein_archiv(text::f("Unplausible Eintragsanzahl {}", anzahl)));
    }
    std::vector<UmdEintrag> eintraege;
    // The reservation is capped by how many smallest records fit in the bytes, so a large count in
    // a short table reserves little. Example: 1000 bytes allow at most 71.
    eintraege.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(anzahl), bytes.size() / eintrag_min));
    for (std::int64_t i = 0; i < anzahl; ++i) {
        VERSUCH(l_name, l.index());
        if (l_name < 1 || l_name > namenslaenge_max) {
            return std::unexpected(reader::LeseFehler::unplausibel(text::f("Namenslaenge {}", l_name)));
        }
        VERSUCH(feld, l.nimm(static_cast<std::uint32_t>(l_name)));
        // The name ends at the first zero byte of its field, or fills the field if it has none.
        const auto name = feld.first(static_cast<std::size_t>(std::find(feld.begin(), feld.end(), 0) - feld.begin()));
        VERSUCH(offset, l.u32());
        VERSUCH(groesse, l.u32());
        VERSUCH(flags, l.u32());
        // Both a lossy UTF-8 form for display and matching and the raw bytes are kept; the raw
        // bytes are what gets written back and searched for.
        eintraege.push_back(
            {text::utf8_verlustig(name), std::string(name.begin(), name.end()), offset, groesse, flags});
    }
    return eintraege;
}

void u32_anhaengen(std::vector<std::uint8_t>& ziel, std::uint32_t wert) {
    // Appends the value as four little-endian bytes.
    for (int i = 0; i < 4; ++i) ziel.push_back(static_cast<std::uint8_t>(wert >> (8 * i)));
}

// Part after the last backslash or slash, or the whole name if it has neither.
std::string_view letzter_teil(std::string_view name) {
    const auto trenner = name.find_last_of("\\/");
    return trenner == std::string_view::npos ? name : name.substr(trenner + 1);
}

struct Fund {
    std::size_t anzahl = 0;
    std::size_t erste = 0;
};

// Every position where `nadel` occurs, overlapping matches included.
Fund suche(std::span<const std::uint8_t> heuhaufen, std::string_view nadel) {
    Fund fund;
    const auto gleich = [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); };
    for (auto it = heuhaufen.begin();; ++it) {
        it = std::search(it, heuhaufen.end(), nadel.begin(), nadel.end(), gleich);
        if (it == heuhaufen.end()) return fund;
        // The search restarts one byte past each match, which is what lets matches overlap.
        // Example: "aa" in "aaa" gives count 2, first 0.
        if (fund.anzahl++ == 0) fund.erste = static_cast<std::size_t>(it - heuhaufen.begin());
    }
}

}  // namespace

// Picks the message by which error kind the variant holds; anything not Io or KeinArchiv is a
// table read error.
std::string UmdFehler::anzeige() const {
    if (const auto* io = std::get_if<Io>(&art)) return text::f("E/A-Fehler: {}", io->fehler.anzeige());
    if (const auto* k = std::get_if<KeinArchiv>(&art)) return text::f("Kein Epic-Archiv: {}", k->text);
    return text::f("Tabellenfehler: {}", std::get<Lese>(art).fehler.anzeige());
}

std::string UmdFehler::debug() const {
    if (const auto* io = std::get_if<Io>(&art)) return text::f("Io({})", io->fehler.debug());
    if (const auto* k = std::get_if<KeinArchiv>(&art)) return text::f("KeinArchiv({})", text::debug(k->text));
    return text::f("Lese({})", std::get<Lese>(art).fehler.debug());
}

Ergebnis<UmdContainer> UmdContainer::oeffnen(const fs::path& pfad) {
    VERSUCH(datei, datei::Datei::lesen(pfad));
    VERSUCH(laenge, datei.groesse());
    if (laenge < fuss_laenge) {
        return std::unexpected(
            UmdFehler::kein_archiv(text::f("Datei zu klein ({} Bytes) fuer einen Fussblock", laenge)));
    }
    std::array<std::uint8_t, fuss_laenge> fuss{};
    PRUEFE(datei.lies_an(laenge - fuss_laenge, fuss));
    reader::Leser l(fuss);
    const auto wort = [&l] { return l.u32().value(); };  // the 20 bytes are there
    // Each declarator is a full expression, so the words are taken in footer order: magic first,
    // then directory offset.
    const std::uint32_t magie = wort(), dir_offset = wort();
    wort();  // total length: the file system knows better
    const std::uint32_t wort12 = wort(), wort16 = wort();
    if (magie != kennung) {
        return std::unexpected(UmdFehler::kein_archiv(text::f(
            "Kennung 0x{:08X} statt 0x{:08X} am Dateiende (der Kopf dieses Formats steht HINTEN)", magie, kennung)));
    }
    // The directory must start before the footer; this also keeps the size computed in
    // lies_verzeichnis from wrapping.
    if (dir_offset >= laenge - fuss_laenge) {
        return std::unexpected(
            UmdFehler::kein_archiv(text::f("dir_offset 0x{:08X} liegt hinter der Tabelle", dir_offset)));
    }
    VERSUCH(verzeichnis, lies_verzeichnis(datei, dir_offset, laenge));
    VERSUCH(eintraege, parse_verzeichnis(verzeichnis));
    return UmdContainer{pfad, std::move(eintraege), laenge, dir_offset, wort12, wort16};
}

// Opens the file again for each call and reads the entry's bytes at the offset and size the
// directory gives.
Ergebnis<std::vector<std::uint8_t>> UmdContainer::lese(const UmdEintrag& eintrag) const {
    VERSUCH(datei, datei::Datei::lesen(pfad));
    VERSUCH(bytes, datei.lies_stueck(eintrag.offset, eintrag.groesse));
    return bytes;
}

Ergebnis<void> UmdContainer::ersetze_mehrere(std::span<const Ersetzung> ersetzungen, const fs::path& ziel) const {
    std::vector<const Ersetzung*> neu(eintraege.size(), nullptr);
    // Every name is matched before anything is written, so one unknown name fails the whole call;
    // a second replacement with the same name takes the place of the first.
    for (const auto& e : ersetzungen) {
        const auto it = std::find_if(eintraege.begin(), eintraege.end(),
                                     [&](const UmdEintrag& x) { return text::gleich_ohne_fall(x.name, e.name); });
        if (it == eintraege.end())
            return std::unexpected(UmdFehler::kein_archiv(text::f("Eintrag nicht gefunden: {}", e.name)));
        neu[static_cast<std::size_t>(it - eintraege.begin())] = &e;
    }
    // Creating the target empties it: were it the container, the data to
    // copy would be gone before it is read.
    if (datei::gleiche_datei(pfad, ziel)) {
        return std::unexpected(
            datei::IoFehler{std::nullopt, datei::Art::InvalidInput, "Ziel ist der Container selbst"});
    }

    // Lay the new file out first, so that a container the 32-bit fields
    // cannot describe is refused before anything is written.
    std::vector<std::size_t> folge(eintraege.size());
    std::iota(folge.begin(), folge.end(), std::size_t{0});
    // Data keeps its old order in the new file; the stable sort leaves entries with equal offsets
    // in directory order.
    std::stable_sort(folge.begin(), folge.end(),
                     [&](std::size_t a, std::size_t b) { return eintraege[a].offset < eintraege[b].offset; });
    const auto neue_groesse = [&](std::size_t i) -> std::uint64_t {
        return neu[i] ? neu[i]->daten.size() : eintraege[i].groesse;
    };
    std::vector<std::uint64_t> neuer_offset(eintraege.size());
    std::uint64_t p = 0;
    std::uint64_t groesste_kopie = 0;
    for (const auto i : folge) {
        // Rounds p up to the next multiple of 16. Example: 37 becomes 48.
        p = (p + ausrichtung - 1) / ausrichtung * ausrichtung;
        neuer_offset[i] = p;
        p += neue_groesse(i);
        // The largest copied entry sets the copy buffer size below.
        if (!neu[i]) groesste_kopie = std::max<std::uint64_t>(groesste_kopie, eintraege[i].groesse);
    }
    // The directory follows the last entry's data directly, without alignment padding.
    const std::uint64_t neuer_dir_offset = p;
    std::vector<std::uint8_t> verzeichnis;
    reader::schreibe_index(static_cast<std::int64_t>(eintraege.size()), verzeichnis);
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        const auto& e = eintraege[i];
        // The stored name length counts the zero byte appended after the raw name.
        reader::schreibe_index(static_cast<std::int64_t>(e.roh.size()) + 1, verzeichnis);
        verzeichnis.insert(verzeichnis.end(), e.roh.begin(), e.roh.end());
        verzeichnis.push_back(0);
        // Every offset and size is at most the checked total below, so once that check passes
        // these casts lose nothing.
        u32_anhaengen(verzeichnis, static_cast<std::uint32_t>(neuer_offset[i]));
        u32_anhaengen(verzeichnis, static_cast<std::uint32_t>(neue_groesse(i)));
        u32_anhaengen(verzeichnis, e.flags);
    }
    const std::uint64_t gesamt = neuer_dir_offset + verzeichnis.size() + fuss_laenge;
    if (gesamt > UINT32_MAX) {
        return std::unexpected(
            UmdFehler::kein_archiv(text::f("Neuer Container waere {} Bytes gross, mehr als 4 GiB", gesamt)));
    }
    // The footer goes at the end of the directory buffer so one write finishes the file; it
    // carries over the source's two extra footer words.
    u32_anhaengen(verzeichnis, kennung);
    u32_anhaengen(verzeichnis, static_cast<std::uint32_t>(neuer_dir_offset));
    u32_anhaengen(verzeichnis, static_cast<std::uint32_t>(gesamt));
    u32_anhaengen(verzeichnis, fuss_wort12);
    u32_anhaengen(verzeichnis, fuss_wort16);

    VERSUCH(quelle, datei::Datei::lesen(pfad));
    VERSUCH(aus, datei::Datei::erzeugen(ziel));
    const auto schreiben = [&]() -> Ergebnis<void> {
        static constexpr std::array<std::uint8_t, ausrichtung> nullen{};
        // Buffer of the largest copied entry, at most 8 MiB; it may be empty when nothing has to
        // be copied.
        std::vector<std::uint8_t> puffer(
            static_cast<std::size_t>(std::min<std::uint64_t>(groesste_kopie, kopierstueck)));
        std::uint64_t pos = 0;
        for (const auto i : folge) {
            // Fills the alignment gap with zeros; it is less than 16 bytes. Example: pos 37 and
            // offset 48 write 11 zeros.
            PRUEFE(aus.schreibe_an(pos, std::span(nullen).first(static_cast<std::size_t>(neuer_offset[i] - pos))));
            pos = neuer_offset[i];
            if (neu[i]) {
                PRUEFE(aus.schreibe_an(pos, neu[i]->daten));
                pos += neu[i]->daten.size();
                continue;
            }
            // Copies the old entry in buffer-sized pieces from its old offset to the new position.
            for (std::uint64_t rest = eintraege[i].groesse, von = eintraege[i].offset; rest > 0;) {
                const auto stueck =
                    std::span(puffer).first(static_cast<std::size_t>(std::min<std::uint64_t>(rest, puffer.size())));
                PRUEFE(quelle.lies_an(von, stueck));
                PRUEFE(aus.schreibe_an(pos, stueck));
                von += stueck.size();
                pos += stueck.size();
                rest -= stueck.size();
            }
        }
        PRUEFE(aus.schreibe_an(pos, verzeichnis));
        return {};
    };
    // On any write error the target is closed and deleted, and the first error is returned.
    if (auto ok = schreiben(); !ok) {
        aus.schliesse();
        (void)datei::loesche(ziel);  // a half-written container must not be mistaken for one
        return ok;
    }
    return {};
}

// Finds the first entry whose last path part matches without case, then overwrites the name byte
// just before its last '.' in the directory on disk. Example: "a\b\icon.tga" found at directory
// byte 100 gives dir_offset + 100 + 7, the 'n'.
Ergebnis<NamensByte> UmdContainer::verstecke_eintrag(const fs::path& pfad, std::string_view dateiname,
                                                     std::uint8_t neu) {
    VERSUCH(container, oeffnen(pfad));
    const auto it = std::find_if(container.eintraege.begin(), container.eintraege.end(), [&](const UmdEintrag& e) {
        return text::gleich_ohne_fall(letzter_teil(e.name), dateiname);
    });
    if (it == container.eintraege.end())
        return std::unexpected(UmdFehler::kein_archiv(text::f("Kein Eintrag {}", dateiname)));
    const std::string& name = it->roh;

    std::uint64_t stelle = 0;
    {
        VERSUCH(datei, datei::Datei::lesen(pfad));
        VERSUCH(verzeichnis, lies_verzeichnis(datei, container.dir_offset, container.dateilaenge));
        const auto fund = suche(verzeichnis, name);
        // The raw name must occur exactly once in the directory bytes, or the byte to change could
        // belong to another record.
        if (fund.anzahl != 1) {
            return std::unexpected(
                UmdFehler::kein_archiv(text::f("Name steht {}x in der Tabelle -- erwartet genau einmal", fund.anzahl)));
        }
        const auto punkt = name.rfind('.');
        if (punkt == std::string::npos) return std::unexpected(UmdFehler::kein_archiv("Name ohne Endung"));
        // A name that starts with its only '.' has no character before the
        // extension; the byte before it belongs to the record's length.
        if (punkt == 0) {
            return std::unexpected(UmdFehler::kein_archiv(text::f("Vor der Endung steht kein Zeichen: {}", it->name)));
        }
        stelle = container.dir_offset + fund.erste + punkt - 1;
    }
    VERSUCH(datei, datei::Datei::aendern(pfad));
    std::array<std::uint8_t, 1> alt{};
    PRUEFE(datei.lies_an(stelle, alt));
    // The old byte is read first and returned, so a caller can write it back later.
    PRUEFE(datei.schreibe_an(stelle, std::array{neu}));
    return NamensByte{stelle, alt[0]};
}

}  // namespace umd
