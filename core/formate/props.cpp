/*
 * Reads a tagged property list tag by tag into Eigenschaft records that keep each tag's byte
 * extent, answers typed lookups on the result, and splices a rewritten object-reference tag back
 * into the bytes. lies_liste drives the reading: per tag it reads the name index, asks the
 * caller's end test, then reads the info byte, whose low four bits are the type, bits 4 to 6 the
 * size class and bit 7 either a bool's value or the mark of an array index. lese stops at the name
 * "None", ende_ohne_namen at name index 0 without a table. objekt_ersetzen reads the list with
 * lese and replaces only the bytes from the found tag's tag_start to its wert_ende.
 */
#include "formate/props.hpp"

#include <algorithm>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace props {

namespace {

using reader::LeseFehler;
using reader::Leser;

// Type codes sit in the info byte's low four bits; kBit7 is a bool's value for type 3 and an
// array-index mark for any other type.
constexpr std::uint8_t kTypBool = 3;
constexpr std::uint8_t kTypObjekt = 5;
constexpr std::uint8_t kTypStruct = 10;
constexpr std::uint8_t kBit7 = 0x80;

// Tag and struct names never fail: a negative index counts as 0, one past the
// list shows as "?{}".
std::string aufloesen(std::span<const std::string> namen, std::int64_t i) {
    // With an empty table every index shows as "?n", and a negative one as "?0".
    i = std::max<std::int64_t>(i, 0);
    if (static_cast<std::uint64_t>(i) < namen.size()) return namen[static_cast<std::size_t>(i)];
    return text::f("?{}", i);
}

// Size class from bits 4 to 6 of the info byte: classes 0 to 4 are fixed counts, 5 and 6 read a u8
// or u16, and the remaining class 7 reads a u32. Info 0x25 has class 2, so 4 bytes are announced.
reader::Ergebnis<std::uint32_t> lies_groesse(Leser& l, std::uint8_t code) {
    switch (code) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        case 3: return 12;
        case 4: return 16;
        case 5: {
            VERSUCH(g, l.u8());
            return g;
        }
        case 6: {
            VERSUCH(g, l.u16());
            return g;
        }
        default: return l.u32();
    }
}

// 1, 2 or 4 bytes, chosen by the top bits of the first.
reader::Ergebnis<std::uint32_t> lies_array_index(Leser& l) {
    VERSUCH(b, l.u8());
    if (b < 0x80) return b;
    // Two bytes 0x81 0x2C give (0x01 << 8) | 0x2C = 300; a first byte from 0xC0 up brings three
    // more bytes, its top two bits dropped by the mask.
    std::uint32_t wert = b & 0x3Fu;
    const int weitere = b >= 0xC0 ? 3 : 1;
    for (int i = 0; i < weitere; ++i) {
        VERSUCH(n, l.u8());
        wert = (wert << 8) | n;
    }
    return wert;
}

// Shortest form of what lies_array_index reads: 300 becomes 0x81 0x2C, and 0x4000 and above takes
// four bytes.
void schreibe_array_index(std::uint32_t i, std::vector<std::uint8_t>& aus) {
    if (i < 0x80) {
        aus.push_back(static_cast<std::uint8_t>(i));
    } else if (i < 0x4000) {
        aus.push_back(static_cast<std::uint8_t>(0x80 | (i >> 8)));
        aus.push_back(static_cast<std::uint8_t>(i));
    } else {
        aus.push_back(static_cast<std::uint8_t>(0xC0 | (i >> 24)));
        aus.push_back(static_cast<std::uint8_t>(i >> 16));
        aus.push_back(static_cast<std::uint8_t>(i >> 8));
        aus.push_back(static_cast<std::uint8_t>(i));
    }
}

struct Gelesen {
    Wert wert;
    std::uint32_t laenge;  // what the size field must announce
};

// laenge is what the value really took, for the caller to compare with the size field. A bool
// takes no bytes, so its laenge is 0; references take the length reader::index_laenge gives.
reader::Ergebnis<Gelesen> lies_wert(Leser& l, std::uint8_t typ, std::uint32_t groesse, bool bit7) {
    switch (typ) {
        case 1: {
            VERSUCH(v, l.u8());
            return Gelesen{Byte{v}, 1};
        }
        case 2: {
            VERSUCH(v, l.i32());
            return Gelesen{Ganz{v}, 4};
        }
        case kTypBool: return Gelesen{Bool{bit7}, 0};
        case 4: {
            VERSUCH(v, l.f32());
            return Gelesen{Gleit{v}, 4};
        }
        case kTypObjekt: {
            VERSUCH(v, l.index());
            return Gelesen{Objekt{v}, static_cast<std::uint32_t>(reader::index_laenge(v))};
        }
        case 6: {
            VERSUCH(v, l.index());
            return Gelesen{NameIndex{v}, static_cast<std::uint32_t>(reader::index_laenge(v))};
        }
        default: {
            // nimm checks the whole extent before anything is copied.
            VERSUCH(roh, l.nimm(groesse));
            return Gelesen{Roh{typ, std::vector<std::uint8_t>(roh.begin(), roh.end())}, groesse};
        }
    }
}

}  // namespace

const Eigenschaft* Liste::finde(std::string_view name) const {
    const auto e = std::find_if(eigenschaften.begin(), eigenschaften.end(), [&](const Eigenschaft& x) { return x.name == name; });
    return e == eigenschaften.end() ? nullptr : &*e;
}

std::optional<std::uint8_t> Liste::byte(std::string_view name) const {
    const auto* e = finde(name);
    if (const auto* b = e ? std::get_if<Byte>(&e->wert) : nullptr) return b->wert;
    return std::nullopt;
}

std::optional<std::int32_t> Liste::ganz(std::string_view name) const {
    const auto* e = finde(name);
    if (!e) return std::nullopt;
    if (const auto* g = std::get_if<Ganz>(&e->wert)) return g->wert;
    if (const auto* b = std::get_if<Byte>(&e->wert)) return b->wert;
    return std::nullopt;
}

std::optional<std::int64_t> Liste::objekt(std::string_view name) const {
    const auto* e = finde(name);
    if (const auto* o = e ? std::get_if<Objekt>(&e->wert) : nullptr) return o->wert;
    return std::nullopt;
}

namespace {

// The list from `start` up to the tag whose name index `ist_ende` takes for
// the end marker.
template <class IstEnde>
reader::Ergebnis<Liste> lies_liste(std::span<const std::uint8_t> daten, std::uint32_t start,
                                   std::span<const std::string> namen, IstEnde ist_ende) {
    // The error is built from start, 0 and the data size; a start equal to the size passes here
    // and fails at the first index read.
    if (start > daten.size()) {
        return std::unexpected(LeseFehler{LeseFehler::Ende{start, 0, static_cast<std::uint32_t>(daten.size())}});
    }
    Leser l(daten, start);
    Liste liste;
    for (;;) {
        Eigenschaft e;
        // Taken before the name index so the whole tag can later be cut out.
        e.tag_start = l.position();
        VERSUCH(name_index, l.index());
        e.name = aufloesen(namen, name_index);
        // The end tag has no info byte; ende lies right behind its name index.
        if (ist_ende(name_index, e.name)) {
            liste.ende = l.position();
            return liste;
        }
        VERSUCH(info, l.u8());
        const std::uint8_t typ = info & 0x0F;
        const bool bit7 = info & kBit7;
        if (typ == kTypStruct) {
            VERSUCH(struct_index, l.index());
            e.struct_name = aufloesen(namen, struct_index);
        }
        VERSUCH(groesse, lies_groesse(l, (info >> 4) & 0x07));
        // For a bool bit 7 is the value, so only other types carry an array index.
        if (bit7 && typ != kTypBool) {
            VERSUCH(array_index, lies_array_index(l));
            e.array_index = array_index;
        }
        VERSUCH(gelesen, lies_wert(l, typ, groesse, bit7));
        // A size of 0 is not checked; otherwise an int announced as 8 bytes but read as 4 fails
        // here instead of misplacing the next tag.
        if (groesse != 0 && typ != kTypBool && gelesen.laenge != groesse) {
            return std::unexpected(LeseFehler::unplausibel(
                text::f("{}: {} B angekuendigt, {} B gelesen", e.name, groesse, gelesen.laenge)));
        }
        e.wert = std::move(gelesen.wert);
        e.wert_ende = l.position();
        liste.eigenschaften.push_back(std::move(e));
    }
}

}  // namespace

reader::Ergebnis<Liste> lese(std::span<const std::uint8_t> daten, std::uint32_t start, std::span<const std::string> namen) {
    // Compared as resolved text, so any index whose table entry is "None" ends the list.
    return lies_liste(daten, start, namen, [](std::int64_t, const std::string& name) { return name == "None"; });
}

reader::Ergebnis<std::uint32_t> ende_ohne_namen(std::span<const std::uint8_t> daten) {
    // Without a table names resolve to "?n", so the end test looks at the raw index.
    VERSUCH(liste, lies_liste(daten, 0, {}, [](std::int64_t index, const std::string&) { return index == 0; }));
    return liste.ende;
}

std::expected<std::vector<std::uint8_t>, std::string> objekt_ersetzen(std::span<const std::uint8_t> daten,
                                                                      std::uint32_t start,
                                                                      std::span<const std::string> namen,
                                                                      std::string_view name, std::int64_t neu) {
    const auto liste = lese(daten, start, namen);
    if (!liste) return std::unexpected(liste.error().anzeige());
    const auto* e = liste->finde(name);
    if (!e) return std::unexpected(text::f("Eigenschaft {} fehlt", name));
    if (!std::holds_alternative<Objekt>(e->wert)) return std::unexpected(text::f("{} ist keine Objekt-Eigenschaft", name));
    // The first table entry with this name gives the new tag's name index.
    const auto name_index = std::find(namen.begin(), namen.end(), name);
    if (name_index == namen.end()) return std::unexpected(text::f("Name {} nicht in der Tabelle", name));

    // Size classes 0, 1 and 2 announce 1, 2 and 4 bytes, so the new reference must encode in one
    // of those lengths; 4 bytes make info 0x25.
    const auto laenge = reader::index_laenge(neu);
    std::uint8_t info = kTypObjekt;
    switch (laenge) {
        case 1: break;
        case 2: info |= 1 << 4; break;
        case 4: info |= 2 << 4; break;
        default: return std::unexpected(text::f("Verweislaenge {} passt in keine Groessenklasse", laenge));
    }
    std::vector<std::uint8_t> tag;
    reader::schreibe_index(name_index - namen.begin(), tag);
    // An element other than the first keeps its place in the array.
    tag.push_back(e->array_index > 0 ? info | kBit7 : info);
    if (e->array_index > 0) schreibe_array_index(e->array_index, tag);
    reader::schreibe_index(neu, tag);

    std::vector<std::uint8_t> aus;
    aus.reserve(daten.size() - (e->wert_ende - e->tag_start) + tag.size());
    // The None tag and the object's own data behind wert_ende are copied unchanged, only shifted
    // by the tag's change in length.
    aus.insert(aus.end(), daten.begin(), daten.begin() + e->tag_start);
    aus.insert(aus.end(), tag.begin(), tag.end());
    aus.insert(aus.end(), daten.begin() + e->wert_ende, daten.end());
    return aus;
}

}  // namespace props
