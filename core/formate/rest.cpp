/*
 * Reads and writes a block of fixed fields and counted lists in one fixed order, with errors
 * naming the labelled field and the position where it failed. lese_felder and Restblock::schreibe
 * walk the same sequence, so a change to one needs the same change in the other; counted lists go
 * through lese_liste, bounded by the kMax limits. An optional jump mark behind the fields holds
 * the absolute offset just past a payload: lese checks it against basis, schreibe recomputes it,
 * and marke_setzen writes it into existing bytes. Whatever follows is kept as rest and written
 * back unchanged.
 */
#include "formate/rest.hpp"

#include <algorithm>
#include <type_traits>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace rest {

namespace {

// A count above its bound is an error, so a damaged count never becomes a large allocation.
constexpr std::uint32_t kMaxFarben = 65535;
constexpr std::uint32_t kMaxSections = 4096;
constexpr std::uint32_t kMaxKnoten = 1000000;
constexpr std::uint32_t kMaxNummern = 65535;
constexpr std::uint32_t kMaxVektoren = 1000000;
constexpr std::uint32_t kMaxVerweise = 100000;
constexpr std::uint32_t kMaxBytes = 10000000;
constexpr std::uint32_t kMaxFlaechen = 1000000;
constexpr std::int64_t kMaxNutzlast = 10000000;

// Attachment widths: 25 bytes for every face and for a node with numbers, 8 for a node without.
constexpr std::uint32_t kAnhangMitNummern = 25;
constexpr std::uint32_t kAnhangOhneNummern = 8;
// A number with this bit refers to a triangle; its low 15 bits are the triangle's number.
constexpr std::uint16_t kDreieckBit = 0x8000;

template <std::size_t N>
std::array<std::uint8_t, N> kopie(std::span<const std::uint8_t> b) {
    // Zero-filled first, so an 8-byte node attachment ends in 17 zero bytes.
    std::array<std::uint8_t, N> a{};
    std::copy(b.begin(), b.end(), a.begin());
    return a;
}

// A counted list: the count (labelled, 0..=grenze), then each element. No
// more elements are reserved than the bytes left could hold, so a plausible
// count on a truncated block allocates nothing large.
template <class F, class T = typename std::invoke_result_t<F, std::uint32_t>::value_type>
Ergebnis<std::vector<T>> lese_liste(Leser& l, const Etikett& zahl, std::uint32_t grenze, std::uint32_t mindestgroesse,
                                    F element) {
    VERSUCH(n, l.anzahl(zahl, grenze));
    std::vector<T> liste;
    // A count of 1,000,000 with 90 bytes left and mindestgroesse 9 reserves 10 elements; the loop
    // still tries all n and stops at the first element that cannot be read.
    liste.reserve(std::min(n, (l.laenge() - std::min(l.position(), l.laenge())) / mindestgroesse));
    for (std::uint32_t i = 0; i < n; ++i) {
        VERSUCH(e, element(i));
        liste.push_back(std::move(e));
    }
    return liste;
}

// A collision node or face: its numbers, then its attachment (node) or box
// (face), which is shorter for a node without numbers.
struct EintragArt {
    // Label patterns, each formatted with the entry's number.
    std::string_view zahl, nummer, anhang;
    std::uint32_t breite_ohne_nummern;
};
constexpr EintragArt kKnoten{"Knoten {}", "Knoten {} Nummer", "Knoten {} Anhang", kAnhangOhneNummern};
constexpr EintragArt kFlaeche{"Flaeche {}", "Flaeche {} Nummer", "Flaeche {} Kasten", kAnhangMitNummern};

template <class T>
Ergebnis<T> lese_eintrag(Leser& l, const EintragArt& art, std::uint32_t i) {
    VERSUCH(nummern, lese_liste(l, Etikett(art.zahl, i), kMaxNummern, 2,
                                [&](std::uint32_t) { return l.u16(Etikett(art.nummer, i)); }));
    // An empty number list shortens only a node's attachment; a face's stays 25 bytes.
    const std::uint32_t breite = nummern.empty() ? art.breite_ohne_nummern : kAnhangMitNummern;
    VERSUCH(bytes, l.nimm(breite, Etikett(art.anhang, i)));
    return T{std::move(nummern), kopie<25>(bytes)};
}

void eintrag_an(std::vector<std::uint8_t>& aus, const std::vector<std::uint16_t>& nummern,
                const std::array<std::uint8_t, 25>& anhang, const EintragArt& art) {
    // Writes what lese_eintrag reads: the count as an index, each number as u16, then only as many
    // attachment bytes as lese_eintrag would take.
    reader::schreibe_index(static_cast<std::int64_t>(nummern.size()), aus);
    for (auto n : nummern) bytes::haenge_u16(aus, n);
    const std::size_t breite = nummern.empty() ? art.breite_ohne_nummern : kAnhangMitNummern;
    aus.insert(aus.end(), anhang.begin(), anhang.begin() + static_cast<std::ptrdiff_t>(breite));
}

// Fields 1 to 20; `l` then stands right after "Feld 0x1DC".
Ergebnis<Restblock> lese_felder(Leser& l) {
    Restblock r;
    VERSUCH(kennung, l.u32("Kennung 0x20EA"));
    r.kennung_20ea = kennung;
    VERSUCH(b4, l.u32("Feld 0xB4"));
    r.feld_b4 = b4;
    // The colour list and its revision exist only when Feld 0xB4 is non-zero; schreibe keeps the
    // same rule.
    if (r.feld_b4 != 0) {
        VERSUCH(farben, lese_liste(l, "Farbzahl", kMaxFarben, 4, [&](std::uint32_t) { return l.u32("Farbe"); }));
        VERSUCH(revision, l.u32("Farbrevision"));
        r.farben = std::move(farben);
        r.farbrevision = revision;
    }

    auto section = [&](std::uint32_t i) -> Ergebnis<Section> {
        // mindestgroesse 23 is these 22 bytes plus at least one byte of material index.
        VERSUCH(satz, l.nimm(22, Etikett("Section {}", i)));
        VERSUCH(material, l.index(Etikett("Section {} Material", i)));
        return Section{kopie<22>(satz), material};
    };
    VERSUCH(sections, lese_liste(l, "Sectionzahl", kMaxSections, 23, section));
    r.sections = std::move(sections);

    VERSUCH(kennung2, l.u32("Kennung 0x454C1406"));
    r.kennung_454c1406 = kennung2;

    // 1 + 8 is the least a node takes: a one-byte count and the short attachment.
    VERSUCH(knoten, lese_liste(l, "Knotenzahl", kMaxKnoten, 1 + kAnhangOhneNummern,
                               [&](std::uint32_t i) { return lese_eintrag<Knoten>(l, kKnoten, i); }));
    r.knoten = std::move(knoten);

    auto vektor = [&](std::uint32_t i) -> Ergebnis<std::array<std::uint8_t, 12>> {
        VERSUCH(v, l.nimm(12, Etikett("Vektor {}", i)));
        return kopie<12>(v);
    };
    VERSUCH(vektoren, lese_liste(l, "Vektorzahl", kMaxVektoren, 12, vektor));
    r.vektoren = std::move(vektoren);

    VERSUCH(verweise, lese_liste(l, "Verweiszahl", kMaxVerweise, 1,
                                 [&](std::uint32_t i) { return l.index(Etikett("Verweis {}", i)); }));
    r.verweise = std::move(verweise);

    VERSUCH(bytezahl, l.anzahl("Bytezahl", kMaxBytes));
    VERSUCH(bytes, l.nimm(bytezahl, "Bytes"));
    r.bytes.assign(bytes.begin(), bytes.end());

    VERSUCH(b0, l.u32("Feld 0xB0"));
    r.feld_b0 = b0;

    // 1 + 25: a one-byte count and the full box.
    VERSUCH(flaechen, lese_liste(l, "Flaechenzahl", kMaxFlaechen, 1 + kAnhangMitNummern,
                                 [&](std::uint32_t i) { return lese_eintrag<Flaeche>(l, kFlaeche, i); }));
    r.flaechen = std::move(flaechen);

    VERSUCH(feld_1dc, l.u32("Feld 0x1DC"));
    r.feld_1dc = feld_1dc;
    return r;
}

}  // namespace

std::string Etikett::text() const {
    // The pattern is only checked at run time; "Knoten {}" with nummer 3 gives "Knoten 3".
    return fmt::format(fmt::runtime(muster), nummer);
}

std::string Leser::zu_kurz(const Etikett& e, std::uint32_t n) const {
    // Position and length are the cursor's at the failure, e.g. "Farbe: braucht 4 Byte bei 10, hat
    // 12".
    return text::f("{}: braucht {} Byte bei {}, hat {}", e.text(), n, position(), laenge());
}

Ergebnis<std::uint16_t> Leser::u16(const Etikett& e) {
    auto v = l_.u16();
    if (!v) return std::unexpected(zu_kurz(e, 2));
    return *v;
}

Ergebnis<std::uint32_t> Leser::u32(const Etikett& e) {
    auto v = l_.u32();
    if (!v) return std::unexpected(zu_kurz(e, 4));
    return *v;
}

Ergebnis<std::span<const std::uint8_t>> Leser::nimm(std::uint32_t n, const Etikett& e) {
    auto v = l_.nimm(n);
    if (!v) return std::unexpected(zu_kurz(e, n));
    return *v;
}

Ergebnis<std::int64_t> Leser::index(const Etikett& e) {
    auto v = l_.index();
    if (!v) {
        // The cursor reports the position of the byte that is missing.
        const auto& ende = std::get<reader::LeseFehler::Ende>(v.error().art);
        return std::unexpected(text::f("{}: Ende bei {}", e.text(), ende.offset));
    }
    return *v;
}

Ergebnis<std::uint32_t> Leser::anzahl(const Etikett& e, std::uint32_t grenze) {
    VERSUCH(wert, index(e));
    // Negative or too large counts are refused; the position in the text already lies behind the
    // count.
    if (wert < 0 || wert > static_cast<std::int64_t>(grenze)) {
        return std::unexpected(text::f("{}: {} ist keine plausible Anzahl (bei {})", e.text(), wert, position()));
    }
    return static_cast<std::uint32_t>(wert);
}

Ergebnis<Restblock> lese(std::span<const std::uint8_t> bytes, bool mit_marke, std::uint32_t basis) {
    Leser l(bytes);
    VERSUCH(r, lese_felder(l));
    r.mit_marke = mit_marke;
    if (mit_marke) {
        VERSUCH(marke, l.u32("Sprungmarke"));
        // basis is where the block starts in the whole file, so hier is the absolute offset right
        // behind the mark.
        const std::int64_t hier = std::int64_t{basis} + l.position();
        const std::int64_t abstand = std::int64_t{marke} - hier;
        // Basis 0x100 and a mark read up to position 0x40 give hier 0x140; a mark of 0x150 means
        // 16 payload bytes. A mark behind hier or more than kMaxNutzlast ahead is refused.
        if (abstand < 0 || abstand > kMaxNutzlast) {
            return std::unexpected(
                text::f("Sprungmarke zeigt auf 0x{:X}, wir stehen bei 0x{:X} — Abstand {}", marke, hier, abstand));
        }
        VERSUCH(nutzlast, l.nimm(static_cast<std::uint32_t>(abstand), "Lazy-Nutzlast"));
        r.nutzlast.assign(nutzlast.begin(), nutzlast.end());
    }
    // Whatever follows the fields and payload is kept byte for byte.
    r.rest.assign(bytes.begin() + l.position(), bytes.end());
    return r;
}

std::vector<std::uint8_t> Restblock::schreibe(std::optional<std::uint32_t> basis) const {
    std::vector<std::uint8_t> aus;
    bytes::haenge_u32(aus, kennung_20ea);
    bytes::haenge_u32(aus, feld_b4);
    if (feld_b4 != 0) {
        reader::schreibe_index(static_cast<std::int64_t>(farben.size()), aus);
        for (auto f : farben) bytes::haenge_u32(aus, f);
        bytes::haenge_u32(aus, farbrevision);
    }
    reader::schreibe_index(static_cast<std::int64_t>(sections.size()), aus);
    for (const auto& s : sections) {
        aus.insert(aus.end(), s.bytes.begin(), s.bytes.end());
        reader::schreibe_index(s.material, aus);
    }
    bytes::haenge_u32(aus, kennung_454c1406);
    reader::schreibe_index(static_cast<std::int64_t>(knoten.size()), aus);
    for (const auto& k : knoten) eintrag_an(aus, k.nummern, k.anhang, kKnoten);
    reader::schreibe_index(static_cast<std::int64_t>(vektoren.size()), aus);
    for (const auto& v : vektoren) aus.insert(aus.end(), v.begin(), v.end());
    reader::schreibe_index(static_cast<std::int64_t>(verweise.size()), aus);
    for (auto v : verweise) reader::schreibe_index(v, aus);
    reader::schreibe_index(static_cast<std::int64_t>(bytes.size()), aus);
    aus.insert(aus.end(), bytes.begin(), bytes.end());
    bytes::haenge_u32(aus, feld_b0);
    reader::schreibe_index(static_cast<std::int64_t>(flaechen.size()), aus);
    for (const auto& f : flaechen) eintrag_an(aus, f.nummern, f.kasten, kFlaeche);
    bytes::haenge_u32(aus, feld_1dc);
    if (mit_marke) {
        // The mark points past the payload: with 100 bytes before it and 16 payload bytes it is
        // basis + 120, counted from 0 when no basis is given.
        const auto nach_nutzlast = static_cast<std::uint32_t>(aus.size() + 4 + nutzlast.size());
        bytes::haenge_u32(aus, basis.value_or(0) + nach_nutzlast);
        aus.insert(aus.end(), nutzlast.begin(), nutzlast.end());
    }
    aus.insert(aus.end(), rest.begin(), rest.end());
    return aus;
}

std::optional<std::uint16_t> Restblock::groesste_dreiecksnummer() const {
    std::optional<std::uint16_t> groesste;
    auto pruefe = [&](const std::vector<std::uint16_t>& nummern) {
        for (auto n : nummern) {
            // Numbers without the triangle bit do not count.
            if (!(n & kDreieckBit)) continue;
            const auto dreieck = static_cast<std::uint16_t>(n & ~kDreieckBit);
            // 0x8005 counts as triangle 5.
            if (!groesste || dreieck > *groesste) groesste = dreieck;
        }
    };
    for (const auto& k : knoten) pruefe(k.nummern);
    for (const auto& f : flaechen) pruefe(f.nummern);
    return groesste;
}

bool Restblock::verweise_gueltig(std::uint32_t dreiecke) const {
    const auto groesste = groesste_dreiecksnummer();
    // Valid when no number refers to a triangle or the largest is below the count: a largest of 5
    // needs at least 6 triangles.
    return !groesste || *groesste < dreiecke;
}

Ergebnis<std::uint32_t> marke_setzen(std::span<std::uint8_t> bytes, std::uint32_t position, std::uint32_t nutzlast) {
    // Read without a mark, so rest begins exactly where the mark is to go.
    VERSUCH(block, lese(bytes, false, 0));
    const std::size_t p = bytes.size() - block.rest.size();
    if (block.rest.size() < 4) return std::unexpected(std::string("Kein Platz fuer die Sprungmarke"));
    // position is the block's offset in the file; the mark names the offset behind the 4 mark
    // bytes and the payload, e.g. 0x1000 + 200 + 4 + 16. Only those 4 bytes are overwritten, so
    // the payload must already follow them.
    const auto marke = static_cast<std::uint32_t>(position + p + 4 + nutzlast);
    bytes::setze_u32(bytes, p, marke);
    return marke;
}

}  // namespace rest
