/*
 * Reads Unreal-style packages from a byte span and rebuilds them. Paket::lese checks the
 * signature, reads the version words, and treats the package as layout B when the word at byte 40
 * is the marker. It then takes the six table words and reads the name, import and export tables,
 * in that order, through the shared lies_tabelle walker. ersetze_objekt and anbau_objekte build a
 * new byte vector: they check table order and region bounds with pruefe_reihenfolge and vermesse,
 * copy the regions between tables unchanged, write the export table again with shifted offsets,
 * and patch the header words that kopfworte locates. objekt_daten and finde_export look up exports
 * once the package has been read.
 */
#include "formate/upkg.hpp"

#include <algorithm>
#include <numeric>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace upkg {

namespace {

using Bytes = std::vector<std::uint8_t>;
using reader::LeseFehler;
using reader::Leser;

constexpr std::uint32_t kSignatur = 0x9E2A83C1;
// Word at byte 40 that Paket::lese compares against, and only when the data holds at least 44
// bytes, to choose layout B.
constexpr std::uint32_t kMarkeB = 0x0FF0ADDE;
// Upper bound on a length-prefixed name, so a damaged length fails as implausible instead of
// asking for a huge read.
constexpr std::int64_t kNamenslaengeMax = 1024;
constexpr std::int64_t kKopftextMax = 4096;
// Flags word written behind every name record that anbau_objekte appends.
constexpr std::uint32_t kNeueNamensFlags = 0x04070010;

// Smallest record of each table, for capping a reservation to what the bytes
// behind the table could hold at all: a count comes straight from the header.
constexpr std::size_t kMinNamenssatz = 5;
constexpr std::size_t kMinImportsatz = 7;
constexpr std::size_t kMinExportsatz = 12;

// Smaller of the header count and the number of smallest records that fit behind the offset. For
// example, a count of 1,000,000 with 700 bytes left and a minimum of 7 reserves 100. Needs offset
// <= laenge or the subtraction wraps, which is why lies_tabelle runs tabelle_im_paket first.
std::size_t platz_fuer(std::uint32_t anzahl, std::size_t laenge, std::uint32_t offset, std::size_t min_satz) {
    return std::min<std::size_t>(anzahl, (laenge - offset) / min_satz);
}

// A table that starts behind the data fails before any record is read.
reader::Ergebnis<void> tabelle_im_paket(std::uint32_t offset, std::size_t laenge) {
    // An offset equal to the length passes: an empty table at the very end is accepted, and any
    // record read from there fails inside Leser.
    if (offset > laenge) {
        return std::unexpected(LeseFehler{LeseFehler::Ende{offset, 0, static_cast<std::uint32_t>(laenge)}});
    }
    return {};
}

// Three name forms. Layout B has a length that leaves out the NUL, then a separate NUL byte that
// must be zero. Layout A from version 64 has a length that counts the NUL, and the text stops at
// the first 0 byte. Older packages have bytes up to a 0 byte. A negative length or one above 1024
// is refused, and every form is followed by four skipped flag bytes.
reader::Ergebnis<std::string> lies_name(Leser& l, bool layout_b, std::uint16_t version) {
    std::string name;
    if (layout_b || version >= 64) {
        VERSUCH(laenge, l.index());
        if (laenge < 0 || laenge > kNamenslaengeMax) {
            return std::unexpected(LeseFehler::unplausibel(text::f("Namenslaenge {}", laenge)));
        }
        VERSUCH(roh, l.nimm(static_cast<std::uint32_t>(laenge)));
        if (layout_b) {
            VERSUCH(nul, l.u8());
            if (nul != 0) {
                return std::unexpected(LeseFehler::unplausibel(text::f("Name ohne Nullterminator (0x{:02X})", nul)));
            }
            name = text::utf8_verlustig(roh);
        } else {
            // The length counts the NUL; the text ends at the first 0 byte.
            const auto nul = std::find(roh.begin(), roh.end(), std::uint8_t{0});
            name = text::utf8_verlustig(std::span(roh.begin(), nul));
        }
    } else {
        Bytes roh;
        // Ends only at a 0 byte, or with an error when u8 runs past the data.
        for (;;) {
            VERSUCH(b, l.u8());
            if (b == 0) break;
            roh.push_back(b);
        }
        name = text::utf8_verlustig(roh);
    }
    PRUEFE(l.nimm(4));  // name flags, not kept
    return name;
}

// Reads `anzahl` records from `offset` on, collecting them when a list is
// given; returns the position behind the last record.
template <class T, class Satz>
reader::Ergebnis<std::uint32_t> lies_tabelle(std::span<const std::uint8_t> bytes, std::uint32_t offset,
                                             std::uint32_t anzahl, std::size_t min_satz, std::vector<T>* liste,
                                             Satz satz) {
    PRUEFE(tabelle_im_paket(offset, bytes.size()));
    Leser l(bytes, offset);
    // A null list only walks the table to find its end, which vermesse uses to measure it without
    // storing records.
    if (liste) {
        liste->clear();
        liste->reserve(platz_fuer(anzahl, bytes.size(), offset, min_satz));
    }
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        VERSUCH(eintrag, satz(l));
        if (liste) liste->push_back(std::move(eintrag));
    }
    return l.position();
}

reader::Ergebnis<std::uint32_t> gehe_namen(const Paket& p, std::span<const std::uint8_t> bytes,
                                           std::vector<std::string>* namen) {
    return lies_tabelle(bytes, p.name_offset, p.name_anzahl, kMinNamenssatz, namen,
                        [&p](Leser& l) { return lies_name(l, p.layout_b, p.version); });
}

// A negative or out-of-range index gives a placeholder instead of an error; for example, index -3
// yields "<name#-3>".
std::string name_oder_platzhalter(const std::vector<std::string>& namen, std::int64_t i) {
    if (i >= 0 && static_cast<std::uint64_t>(i) < namen.size()) return namen[static_cast<std::size_t>(i)];
    // Built by hand: a broken table can ask for thousands of these.
    return "<name#" + std::to_string(i) + ">";
}

reader::Ergebnis<std::uint32_t> gehe_importe(const Paket& p, std::span<const std::uint8_t> bytes,
                                             std::vector<ImportEintrag>* importe) {
    // Import records hold class package index, class index, an i32 package reference, and object
    // index. They are turned into names through p.namen, so the names must already be read.
    return lies_tabelle(bytes, p.import_offset, p.import_anzahl, kMinImportsatz, importe,
                        [&p](Leser& l) -> reader::Ergebnis<ImportEintrag> {
                            VERSUCH(klassen_paket, l.index());
                            VERSUCH(klasse, l.index());
                            VERSUCH(paket, l.i32());
                            VERSUCH(objekt, l.index());
                            return ImportEintrag{name_oder_platzhalter(p.namen, klassen_paket),
                                                 name_oder_platzhalter(p.namen, klasse),
                                                 name_oder_platzhalter(p.namen, objekt), paket};
                        });
}

// Layout B stores its header text with every bit inverted; a stored 0xFF ends
// it. An unreadable text is no error: the package just has none.
std::optional<std::string> lies_kopftext(std::span<const std::uint8_t> bytes) {
    // The header text starts at byte 44, right behind the layout B marker word at 40.
    Leser l(bytes, 44);
    const auto n = l.index();
    // A missing, negative or oversized length yields no text instead of failing Paket::lese.
    if (!n || *n < 0 || *n > kKopftextMax) return std::nullopt;
    const auto roh = l.nimm(static_cast<std::uint32_t>(*n));
    if (!roh) return std::nullopt;
    Bytes klar;
    for (std::uint8_t b : *roh) {
        const auto c = static_cast<std::uint8_t>(~b);
        if (c == 0) break;
        klar.push_back(c);
    }
    return text::utf8_verlustig(klar);
}

using bytes::haenge_u32;
using bytes::setze_u32;

// Appends bytes[von, bis); callers keep von <= bis <= size, which vermesse checks for the regions
// a rewrite copies.
void haenge_an(Bytes& aus, std::span<const std::uint8_t> bytes, std::uint64_t von, std::uint64_t bis) {
    aus.insert(aus.end(), bytes.begin() + static_cast<std::ptrdiff_t>(von), bytes.begin() + static_cast<std::ptrdiff_t>(bis));
}

// Field order mirrors lese_exporte. The offset is written only when the size is positive, just as
// the reader reads it only then.
void schreibe_export(const ExportEintrag& e, Bytes& aus) {
    reader::schreibe_index(e.klasse_ref, aus);
    reader::schreibe_index(e.super_ref, aus);
    haenge_u32(aus, static_cast<std::uint32_t>(e.paket));
    reader::schreibe_index(e.name_index, aus);
    haenge_u32(aus, e.flags);
    reader::schreibe_index(e.serial_groesse, aus);
    if (e.serial_groesse > 0) reader::schreibe_index(e.serial_offset, aus);
}

// Header words a rewrite patches, at the positions of the package's layout.
struct Kopfworte {
    std::size_t name_anzahl, export_anzahl, export_offset, import_offset;
};

// The six table words lie at basis +0, +4, +8, +12, +16 and +20 in the order Paket::lese reads
// them: name count, name offset, export count, export offset, import count, import offset. Layout
// B moves them all 4 bytes on.
Kopfworte kopfworte(const Paket& p) {
    const std::size_t basis = p.zaehler_pos + (p.layout_b ? 4 : 0);
    return {basis, basis + 8, basis + 12, basis + 20};
}

Ergebnis<void> pruefe_reihenfolge(const Paket& p) {
    // Strict order is required; equal offsets are refused as well, since the copy steps assume
    // names, then imports, then exports.
    if (p.name_offset < p.import_offset && p.import_offset < p.export_offset) return {};
    return std::unexpected(PaketFehler::kein_paket(text::f("Unerwartete Tabellenreihenfolge: Namen@{} Importe@{} Exporte@{}",
                                                           p.name_offset, p.import_offset, p.export_offset)));
}

// Where names and object data end. A rewrite copies the regions between the
// tables blindly, so every one of them must lie where it is expected: the
// patched header words before the names, every object between the names and
// the import table, the import table before the export table, the export
// table inside the bytes.
struct Aufbau {
    std::uint64_t namen_ende;
    std::uint64_t objekte_ende;  // the names' end when no export has data
};

// Fails as not-a-package instead of passing a read error on, so both rewrite methods report
// geometry problems the same way.
Ergebnis<Aufbau> vermesse(const Paket& p, std::span<const std::uint8_t> bytes) {
    const auto kein = [](std::string t) { return std::unexpected(PaketFehler::kein_paket(std::move(t))); };
    if (p.export_offset > bytes.size()) {
        return kein(text::f("Exporttabelle ({}) liegt hinter dem Paketende ({})", p.export_offset, bytes.size()));
    }
    // Layout B's marker follows the table words: appended names inserted in
    // front of it would turn the package into layout A.
    const auto kopf_ende = kopfworte(p).import_offset + 4 + (p.layout_b ? 4 : 0);
    // kopf_ende is the byte after the import-offset word, plus 4 in layout B; names starting
    // earlier would overlap the words that get patched.
    if (p.name_offset < kopf_ende) {
        return kein(text::f("Namenstabelle ({}) liegt im Kopf (bis {})", p.name_offset, kopf_ende));
    }
    const auto namen_ende = gehe_namen(p, bytes, nullptr);
    if (!namen_ende) return kein(namen_ende.error().anzeige());
    if (*namen_ende > p.import_offset) {
        return kein(text::f("Namenstabelle ({}) ragt ueber den Importoffset ({}) hinaus", *namen_ende, p.import_offset));
    }
    // Starts at the names' end, so with no data-bearing export the objects' end equals the names'
    // end.
    std::int64_t ende = *namen_ende;
    for (const auto& e : p.exporte) {
        if (e.serial_groesse <= 0) continue;
        if (e.serial_offset < static_cast<std::int64_t>(*namen_ende)) {
            return kein(text::f("Objektdaten von {} ({}) beginnen vor dem Ende der Namenstabelle ({})", e.objekt_name,
                                e.serial_offset, *namen_ende));
        }
        // The furthest end of any export's data, which must not reach past the import table.
        ende = std::max(ende, e.serial_offset + e.serial_groesse);
    }
    if (ende > p.import_offset) {
        return kein(text::f("Objektdaten ({}) ragen ueber den Importoffset ({}) hinaus", ende, p.import_offset));
    }
    // The import table is copied as the bytes up to the export table: records
    // reaching into it would come out cut off.
    const auto importe_ende = gehe_importe(p, bytes, nullptr);
    if (!importe_ende) return kein(importe_ende.error().anzeige());
    if (*importe_ende > p.export_offset) {
        return kein(text::f("Importtabelle ({}) ragt ueber den Exportoffset ({}) hinaus", *importe_ende, p.export_offset));
    }
    return Aufbau{*namen_ende, static_cast<std::uint64_t>(ende)};
}

}  // namespace

std::string PaketFehler::anzeige() const {
    if (const auto* k = std::get_if<KeinPaket>(&art)) return text::f("Kein Unreal-Paket: {}", k->text);
    return std::get<Lese>(art).fehler.anzeige();
}

std::string PaketFehler::debug() const {
    if (const auto* k = std::get_if<KeinPaket>(&art)) return text::f("KeinPaket({})", text::debug(k->text));
    return text::f("Lese({})", std::get<Lese>(art).fehler.debug());
}

Ergebnis<Paket> Paket::lese(std::span<const std::uint8_t> bytes) {
    Leser l(bytes);
    VERSUCH(signatur, l.u32());
    if (signatur != kSignatur) {
        return std::unexpected(PaketFehler::kein_paket(text::f("Signatur 0x{:08X}, erwartet 0x{:08X}", signatur, kSignatur)));
    }
    Paket p;
    VERSUCH(version, l.u16());
    VERSUCH(lizenz, l.u16());
    VERSUCH(flags, l.u32());
    p.version = version;
    p.lizenz_version = lizenz;
    p.paket_flags = flags;

    // Data shorter than 44 bytes is always read as layout A.
    if (bytes.size() >= 44) {
        Leser marke(bytes, 40);
        VERSUCH(wort, marke.u32());
        p.layout_b = wort == kMarkeB;
    }
    Leser tabellen(bytes, p.zaehler_pos + (p.layout_b ? 4 : 0));
    for (std::uint32_t* wort : {&p.name_anzahl, &p.name_offset, &p.export_anzahl, &p.export_offset, &p.import_anzahl,
                                &p.import_offset}) {
        VERSUCH(w, tabellen.u32());
        *wort = w;
    }
    if (p.layout_b) p.kopftext = lies_kopftext(bytes);

    // Order matters: imports and exports take names from namen, and export class names look up
    // importe.
    PRUEFE(p.lese_namen(bytes));
    PRUEFE(p.lese_importe(bytes));
    PRUEFE(p.lese_exporte(bytes));
    return p;
}

Ergebnis<void> Paket::lese_namen(std::span<const std::uint8_t> bytes) {
    PRUEFE(gehe_namen(*this, bytes, &namen));
    return {};
}

Ergebnis<void> Paket::lese_importe(std::span<const std::uint8_t> bytes) {
    PRUEFE(gehe_importe(*this, bytes, &importe));
    return {};
}

Ergebnis<void> Paket::lese_exporte(std::span<const std::uint8_t> bytes) {
    PRUEFE(lies_tabelle(bytes, export_offset, export_anzahl, kMinExportsatz, &exporte,
                        [](Leser& l) -> reader::Ergebnis<ExportEintrag> {
                            ExportEintrag e;
                            VERSUCH(klasse, l.index());
                            VERSUCH(super, l.index());
                            VERSUCH(paket, l.i32());
                            VERSUCH(name, l.index());
                            VERSUCH(flags, l.u32());
                            VERSUCH(groesse, l.index());
                            e.klasse_ref = klasse;
                            e.super_ref = super;
                            e.paket = paket;
                            e.name_index = name;
                            e.flags = flags;
                            e.serial_groesse = groesse;
                            if (groesse > 0) {
                                VERSUCH(offset, l.index());
                                e.serial_offset = offset;
                            }
                            return e;
                        }));
    // Class names resolve through other exports' names, so only after all
    // records are in.
    for (auto& e : exporte) e.objekt_name = name_oder_platzhalter(namen, e.name_index);
    for (auto& e : exporte) {
        const std::int64_t c = e.klasse_ref;
        // Class reference 0 means "Class". A negative value -n names import n-1, for example -3
        // gives import 2. A positive value n names export n-1. Writing -(c+1) keeps the most
        // negative int64 from overflowing on negation.
        if (c == 0) {
            e.klassen_name = "Class";
        } else if (c < 0) {
            const std::uint64_t i = static_cast<std::uint64_t>(-(c + 1));
            e.klassen_name = i < importe.size() ? importe[i].objekt_name : text::f("<import#{}>", i);
        } else {
            const std::uint64_t i = static_cast<std::uint64_t>(c - 1);
            e.klassen_name = i < exporte.size() ? exporte[i].objekt_name : text::f("<export#{}>", i);
        }
    }
    return {};
}

Ergebnis<std::vector<std::uint8_t>> Paket::ersetze_objekt(std::span<const std::uint8_t> bytes, std::size_t export_index,
                                                          std::span<const std::uint8_t> neue_daten) const {
    if (export_index >= exporte.size()) {
        return std::unexpected(
            PaketFehler::kein_paket(text::f("Export {} fehlt (das Paket hat {})", export_index, exporte.size())));
    }
    const auto& ziel = exporte[export_index];
    const std::int64_t alt = ziel.serial_groesse;
    const std::int64_t o = ziel.serial_offset;
    // Only an export with data can be replaced, because its offset fixes where the new bytes go.
    if (alt <= 0) return std::unexpected(PaketFehler::kein_paket("Zielobjekt hat keine Daten"));
    PRUEFE(pruefe_reihenfolge(*this));
    PRUEFE(vermesse(*this, bytes));

    // For example, an object at 1000 of 200 bytes replaced by 350 gives a delta of 150. Data from
    // 1200 up to the import table moves to 1350, and an import table at 5000 moves to 5150. The
    // output ends with the export table written again; nothing behind the old export table is
    // copied.
    const auto neu = static_cast<std::int64_t>(neue_daten.size());
    const std::int64_t delta = neu - alt;
    Bytes aus;
    aus.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(bytes.size()) + delta)));
    haenge_an(aus, bytes, 0, static_cast<std::uint64_t>(o));
    aus.insert(aus.end(), neue_daten.begin(), neue_daten.end());
    haenge_an(aus, bytes, static_cast<std::uint64_t>(o + alt), import_offset);
    const std::size_t neuer_import_offset = aus.size();
    haenge_an(aus, bytes, import_offset, export_offset);
    const std::size_t neuer_export_offset = aus.size();

    for (std::size_t i = 0; i < exporte.size(); ++i) {
        ExportEintrag e = exporte[i];
        if (i == export_index) {
            // Its offset stays at o, because the new data is inserted exactly where the old data
            // began.
            e.serial_groesse = neu;
        } else if (e.serial_groesse > 0 && e.serial_offset > o) {
            // An export sharing the target's start is not behind it: it stays.
            e.serial_offset += delta;
        }
        schreibe_export(e, aus);
    }
    // Only the two table offsets change: the name table lies before the object, and no count
    // changes.
    const auto worte = kopfworte(*this);
    setze_u32(aus, worte.export_offset, static_cast<std::uint32_t>(neuer_export_offset));
    setze_u32(aus, worte.import_offset, static_cast<std::uint32_t>(neuer_import_offset));
    return aus;
}

Ergebnis<std::vector<std::uint8_t>> Paket::anbau_objekte(std::span<const std::uint8_t> bytes, std::size_t vorbild,
                                                         std::span<const NeuesObjekt> neue) const {
    // Refused for layout A, whose name records have a different form than those written below.
    if (!layout_b) return std::unexpected(PaketFehler::kein_paket("Anbau nur fuer SCX-Pakete"));
    PRUEFE(pruefe_reihenfolge(*this));
    if (vorbild >= exporte.size()) return std::unexpected(PaketFehler::kein_paket("Vorbild fehlt"));
    VERSUCH(aufbau, vermesse(*this, bytes));

    Bytes namenssaetze;
    for (const auto& o : neue) {
        // Name records in layout B form: a length without the NUL, the bytes, a NUL, then the
        // flags, matching what lies_name expects when layout_b is set.
        reader::schreibe_index(static_cast<std::int64_t>(o.name.size()), namenssaetze);
        namenssaetze.insert(namenssaetze.end(), o.name.begin(), o.name.end());
        namenssaetze.push_back(0);
        haenge_u32(namenssaetze, kNeueNamensFlags);
    }
    const auto g = static_cast<std::int64_t>(namenssaetze.size());
    const std::size_t datenmenge =
        std::accumulate(neue.begin(), neue.end(), std::size_t{0}, [](std::size_t s, const NeuesObjekt& o) { return s + o.daten.size(); });

    Bytes aus;
    aus.reserve(bytes.size() + namenssaetze.size() + datenmenge + 4096);
    // New name records go right after the name table. All old object data then moves by g, and the
    // new objects' data follows the last old object, before the import table.
    haenge_an(aus, bytes, 0, aufbau.namen_ende);
    aus.insert(aus.end(), namenssaetze.begin(), namenssaetze.end());
    haenge_an(aus, bytes, aufbau.namen_ende, aufbau.objekte_ende);
    std::vector<std::int64_t> neue_offsets;
    for (const auto& o : neue) {
        neue_offsets.push_back(static_cast<std::int64_t>(aus.size()));
        aus.insert(aus.end(), o.daten.begin(), o.daten.end());
    }
    const std::size_t neuer_import_offset = aus.size();
    haenge_an(aus, bytes, import_offset, export_offset);
    const std::size_t neuer_export_offset = aus.size();

    for (ExportEintrag e : exporte) {
        // Every data-bearing export shifts by g, since vermesse has checked that all object data
        // lies behind the names' end.
        if (e.serial_groesse > 0) e.serial_offset += g;
        schreibe_export(e, aus);
    }
    const auto& muster = exporte[vorbild];
    // New exports copy class, package and flags from the model export. Their name index
    // name_anzahl + i points at the i-th appended name, since the new names follow the old ones in
    // the table.
    for (std::size_t i = 0; i < neue.size(); ++i) {
        ExportEintrag e;
        e.klasse_ref = muster.klasse_ref;
        e.paket = muster.paket;
        e.flags = muster.flags;
        e.name_index = static_cast<std::int64_t>(name_anzahl + i);
        e.serial_groesse = static_cast<std::int64_t>(neue[i].daten.size());
        e.serial_offset = neue_offsets[i];
        schreibe_export(e, aus);
    }
    const auto worte = kopfworte(*this);
    const auto anzahl = static_cast<std::uint32_t>(neue.size());
    // Counts grow by the number of new objects, and both table offsets take their new positions;
    // the name offset stays, since names grow only at their end.
    setze_u32(aus, worte.name_anzahl, name_anzahl + anzahl);
    setze_u32(aus, worte.export_anzahl, export_anzahl + anzahl);
    setze_u32(aus, worte.export_offset, static_cast<std::uint32_t>(neuer_export_offset));
    setze_u32(aus, worte.import_offset, static_cast<std::uint32_t>(neuer_import_offset));
    return aus;
}

std::optional<std::span<const std::uint8_t>> Paket::objekt_daten(std::span<const std::uint8_t> bytes,
                                                                 std::size_t export_index) const {
    // Gives no span for an unknown index, negative size or offset, or a range that runs past the
    // data.
    if (export_index >= exporte.size()) return std::nullopt;
    const auto& e = exporte[export_index];
    if (e.serial_groesse < 0 || e.serial_offset < 0) return std::nullopt;
    // Compared without the sum, which could overflow.
    const auto offset = static_cast<std::uint64_t>(e.serial_offset);
    if (offset > bytes.size() || static_cast<std::uint64_t>(e.serial_groesse) > bytes.size() - offset)
        return std::nullopt;
    return bytes.subspan(static_cast<std::size_t>(e.serial_offset), static_cast<std::size_t>(e.serial_groesse));
}

// Returns the first export whose name matches exactly, case included. An empty klasse accepts any
// class name.
std::optional<std::size_t> Paket::finde_export(std::string_view name, std::string_view klasse) const {
    for (std::size_t i = 0; i < exporte.size(); ++i) {
        if (exporte[i].objekt_name == name && (klasse.empty() || exporte[i].klassen_name == klasse)) return i;
    }
    return std::nullopt;
}

}  // namespace upkg
