// Texture and palette objects inside packages, and their jump marks.
#include <algorithm>
#include <bit>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/props.hpp"
#include "formate/textur.hpp"

namespace textur {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts read from a file above these limits are refused as implausible before anything is
// reserved.
constexpr std::int64_t kMaxMips = 32;
constexpr std::int64_t kMaxFarben = 4096;
// marken_stand keeps the names of at most this many wrong textures.
constexpr std::size_t kMaxFalsch = 12;

using bytes::haenge_u32;

// floor(log2(max(seite, 1)))
std::uint8_t bits(std::uint32_t seite) {
    // bit_width(256) is 9, giving 8; 300 also gives 8, and 0 is taken as 1, giving 0.
    return static_cast<std::uint8_t>(std::bit_width(std::max<std::uint32_t>(seite, 1)) - 1);
}

std::optional<std::int64_t> name_index(std::span<const std::string> namen, std::string_view name) {
    const auto it = std::find(namen.begin(), namen.end(), name);
    if (it == namen.end()) return std::nullopt;
    // The position of the first match is the name index written into the property list.
    return it - namen.begin();
}

// Info byte and value of the tags the writer sets from the texture instead
// of copying them: sizes and clamps as Int properties, bits and the format
// as Byte properties.
std::optional<Bytes> neuer_wert(std::string_view name, const Textur& t) {
    auto ganz = [](std::uint32_t v) {
        Bytes b{0x22};
        haenge_u32(b, v);
        return b;
    };
    // The clamps are set to the same values as the sizes.
    if (name == "USize" || name == "UClamp") return ganz(t.usize);
    if (name == "VSize" || name == "VClamp") return ganz(t.vsize);
    if (name == "UBits") return Bytes{0x01, bits(t.usize)};
    if (name == "VBits") return Bytes{0x01, bits(t.vsize)};
    if (name == "Format") return Bytes{0x01, t.format.byte()};
    return std::nullopt;
}

}  // namespace

reader::Ergebnis<Textur> lese(std::span<const std::uint8_t> daten, std::span<const std::string> namen) {
    VERSUCH(liste, props::lese(daten, 0, namen));
    Textur t;
    // A list without Format reads as P8; a byte with no known code is kept as it was read.
    t.format = Format::aus_byte(liste.byte("Format").value_or(Format::P8));
    // Negative sizes become 0 before the cast, so they cannot wrap to huge unsigned values.
    t.usize = static_cast<std::uint32_t>(std::max(liste.ganz("USize").value_or(0), 0));
    t.vsize = static_cast<std::uint32_t>(std::max(liste.ganz("VSize").value_or(0), 0));
    t.palette = liste.objekt("Palette").value_or(0);

    // The mip records start right after the end of the property list.
    reader::Leser l(daten, liste.ende);
    VERSUCH(anzahl, l.index());
    if (anzahl < 0 || anzahl > kMaxMips) return std::unexpected(reader::LeseFehler::unplausibel(text::f("{} Mipmaps", anzahl)));
    t.mips.reserve(static_cast<std::size_t>(anzahl));
    for (std::int64_t i = 0; i < anzahl; ++i) {
        VERSUCH(marke, l.u32());
        VERSUCH(n, l.index());
        // A length larger than the whole object is refused before it is cast to 32 bits.
        if (n < 0 || static_cast<std::uint64_t>(n) > daten.size()) {
            return std::unexpected(reader::LeseFehler::unplausibel(text::f("Mipmap mit {} Byte", n)));
        }
        VERSUCH(pixel, l.nimm(static_cast<std::uint32_t>(n)));
        VERSUCH(breite, l.u32());
        VERSUCH(hoehe, l.u32());
        PRUEFE(l.nimm(2));  // UBits, VBits: follow from the sides
        // The mark is kept as it was read so that marken_stand can compare it with the object's
        // place.
        t.mips.push_back({Bytes(pixel.begin(), pixel.end()), breite, hoehe, marke});
    }
    return t;
}

std::expected<Bytes, std::string> schreibe_ohne(std::span<const std::uint8_t> daten, std::span<const std::string> namen,
                                                const Textur& t, std::uint32_t basis,
                                                const std::vector<std::string_view>& weglassen) {
    // Only the property list is taken from daten; the mips written after it come from t, whatever
    // followed the list in daten.
    const auto liste = props::lese(daten, 0, namen);
    if (!liste) return std::unexpected(liste.error().anzeige());
    Bytes aus;
    for (const auto& e : liste->eigenschaften) {
        // Properties left out vanish completely, even those neuer_wert would rewrite.
        if (std::find(weglassen.begin(), weglassen.end(), e.name) != weglassen.end()) continue;
        const auto wert = neuer_wert(e.name, t);
        if (!wert) {
            // Properties that the texture does not determine are copied byte for byte, from the
            // tag through the value.
            aus.insert(aus.end(), daten.begin() + e.tag_start, daten.begin() + e.wert_ende);
            continue;
        }
        // A rewritten property is written as its name index followed by the new info byte and
        // value, so its name must be in the package's table.
        const auto index = name_index(namen, e.name);
        if (!index) return std::unexpected(text::f("Name \"{}\" fehlt in der Tabelle", e.name));
        reader::schreibe_index(*index, aus);
        aus.insert(aus.end(), wert->begin(), wert->end());
    }
    // The list ends with the name None, which must also be in the table.
    const auto none = name_index(namen, "None");
    if (!none) return std::unexpected(std::string("Name \"None\" fehlt"));
    reader::schreibe_index(*none, aus);

    reader::schreibe_index(static_cast<std::int64_t>(t.mips.size()), aus);
    for (const auto& m : t.mips) {
        const auto n = static_cast<std::int64_t>(m.daten.size());
        // The mark is the absolute offset of the width field: basis, plus the bytes written so
        // far, the 4-byte mark itself, the length index and the pixels. For example, basis 1000,
        // 50 bytes so far and 32 pixel bytes with a 1-byte index give 1000 + 50 + 4 + 1 + 32 =
        // 1087.
        const std::uint64_t ziel = std::uint64_t{basis} + aus.size() + 4 + reader::index_laenge(n) + m.daten.size();
        haenge_u32(aus, static_cast<std::uint32_t>(ziel));
        reader::schreibe_index(n, aus);
        aus.insert(aus.end(), m.daten.begin(), m.daten.end());
        haenge_u32(aus, m.breite);
        haenge_u32(aus, m.hoehe);
        // The bit bytes are derived from the sides, which is why lese skips them.
        aus.push_back(bits(m.breite));
        aus.push_back(bits(m.hoehe));
    }
    return aus;
}

std::expected<Bytes, std::string> schreibe(std::span<const std::uint8_t> daten, std::span<const std::string> namen,
                                           const Textur& t, std::uint32_t basis) {
    return schreibe_ohne(daten, namen, t, basis, {});
}

reader::Ergebnis<Palette> lese_palette(std::span<const std::uint8_t> daten, std::span<const std::string> namen) {
    VERSUCH(liste, props::lese(daten, 0, namen));
    reader::Leser l(daten, liste.ende);
    VERSUCH(anzahl, l.index());
    if (anzahl < 0 || anzahl > kMaxFarben) {
        return std::unexpected(reader::LeseFehler::unplausibel(text::f("Palette mit {} Farben", anzahl)));
    }
    Palette farben;
    farben.reserve(static_cast<std::size_t>(anzahl));
    for (std::int64_t i = 0; i < anzahl; ++i) {
        VERSUCH(farbe, l.nimm(4));
        farben.push_back({farbe[0], farbe[1], farbe[2], farbe[3]});
    }
    return farben;
}

std::optional<Palette> palette_von(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, const Textur& t) {
    // The reference is an export number plus one. Zero means no palette, and negative references
    // are not followed.
    if (t.palette <= 0) return std::nullopt;
    const auto daten = paket.objekt_daten(bytes, static_cast<std::size_t>(t.palette - 1));
    if (!daten) return std::nullopt;
    auto farben = lese_palette(*daten, paket.namen);
    // An unreadable palette is treated like a missing one.
    if (!farben) return std::nullopt;
    return std::move(*farben);
}

namespace {

// A mip is right when its mark points at its width field; walking from the
// object's end backwards, each mip record ends 10 bytes behind its mark.
bool marken_richtig(const Textur& t, const upkg::ExportEintrag& e) {
    // The walk starts at the object's end, so the last mip record must end exactly there.
    std::int64_t ende = e.serial_offset + e.serial_groesse;
    bool richtig = true;
    for (auto m = t.mips.rbegin(); m != t.mips.rend(); ++m) {
        // A record ends 10 bytes after its mark (width 4, height 4 and two bit bytes). One wrong
        // mark makes the result false, while the walk still continues to find where each earlier
        // record ends.
        richtig = richtig && ende == std::int64_t{m->marke} + 10;
        const auto n = static_cast<std::int64_t>(m->daten.size());
        // A whole record is n + index length + 14 bytes: mark 4, width 4, height 4 and bits 2. For
        // example, an object at 1000 with 100 bytes whose last mip has 32 pixel bytes and a 1-byte
        // index needs mark 1090; that record is 47 bytes, so the record before it must end at
        // 1053.
        ende -= n + static_cast<std::int64_t>(reader::index_laenge(n)) + 14;
    }
    return richtig;
}

}  // namespace

std::expected<MarkenStand, std::string> marken_stand(std::span<const std::uint8_t> bytes) {
    const auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(paket.error().debug());
    MarkenStand stand;
    for (std::size_t i = 0; i < paket->exporte.size(); ++i) {
        const auto& e = paket->exporte[i];
        // Only exports of class Texture are checked.
        if (e.klassen_name != "Texture") continue;
        bool richtig = false;
        // Object data outside the file leave richtig false, so such a texture counts as wrong.
        if (const auto daten = paket->objekt_daten(bytes, i)) {
            const auto t = lese(*daten, paket->namen);
            richtig = t && marken_richtig(*t, e);
        }
        if (richtig) {
            ++stand.richtig;
        } else if (stand.falsch.size() < kMaxFalsch) {
            stand.falsch.push_back(e.objekt_name);
        }
    }
    return stand;
}

std::expected<std::size_t, std::string> marken_richten_paket(Bytes& bytes) {
    const auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(paket.error().debug());
    // Rewrites are collected first and copied only after every texture has passed, so any error
    // returns with the bytes untouched.
    std::vector<std::pair<std::size_t, Bytes>> neu;
    for (std::size_t i = 0; i < paket->exporte.size(); ++i) {
        const auto& e = paket->exporte[i];
        if (e.klassen_name != "Texture") continue;
        // A texture that cannot be rewritten keeps marks nobody can vouch for.
        const auto daten = paket->objekt_daten(bytes, i);
        if (!daten) return std::unexpected(text::f("{} liegt ausserhalb", e.objekt_name));
        const auto t = lese(*daten, paket->namen);
        if (!t) return std::unexpected(text::f("{}: {}", e.objekt_name, t.error().anzeige()));
        // Using the export's own offset as basis makes the marks right for data that stay where
        // they are.
        auto geschrieben = schreibe(*daten, paket->namen, *t, static_cast<std::uint32_t>(e.serial_offset));
        if (!geschrieben) return std::unexpected(text::f("{}: {}", e.objekt_name, geschrieben.error()));
        // The rewritten data go back over the old data at the same offset, so a different length
        // would shift or overwrite whatever follows.
        if (geschrieben->size() != daten->size()) {
            return std::unexpected(text::f("{}: {} statt {} B", e.objekt_name, geschrieben->size(), daten->size()));
        }
        // Any difference counts, whether in the marks or in the rewritten size, clamp, bits or
        // format tags; identical textures are neither copied nor counted.
        if (!std::equal(geschrieben->begin(), geschrieben->end(), daten->begin())) {
            neu.emplace_back(static_cast<std::size_t>(e.serial_offset), std::move(*geschrieben));
        }
    }
    // The copying happens only here, once every texture has been checked.
    for (const auto& [offset, daten] : neu) std::copy(daten.begin(), daten.end(), bytes.begin() + offset);
    return neu.size();
}

}  // namespace textur
