/*
 * Assembles a package image in memory. Names are added as imports and exports need them; imports
 * are referenced as -1, -2, ... and exports as 1, 2, ... in the order added. bauen writes the
 * header and names through kopf_und_namen with six zeroed table words. It then writes the export
 * data, the import table and the export table, and finally patches the counts and offsets into
 * those words.
 */
#include "kit/paket.hpp"

#include <algorithm>

namespace kit {

namespace {
constexpr std::uint32_t kSignatur = 0x9E2A83C1;
constexpr std::uint32_t kMarkeB = 0x0FF0ADDE;
constexpr std::uint32_t kNamensFlags = 0x04070010;
}  // namespace

std::int64_t Namen::index(std::string_view name) {
    const auto da = std::find(liste_.begin(), liste_.end(), name);
    if (da != liste_.end()) return da - liste_.begin();
    liste_.emplace_back(name);
    return static_cast<std::int64_t>(liste_.size()) - 1;
}

PaketBauer PaketBauer::layout_a(std::uint16_t version) { return PaketBauer(false, version); }

PaketBauer PaketBauer::layout_b(std::string_view kopftext) {
    PaketBauer p(true, 0x79);
    Schreiber s;
    s.index(static_cast<std::int64_t>(kopftext.size()) + 1);
    // Each byte is stored inverted, after a length that counts the terminator: "Ab" gives index 3,
    // ~'A', ~'b', 0xFF.
    for (char c : kopftext) s.u8(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(c)));
    s.u8(0xFF);  // the inverted NUL
    p.kopftext_ = s.fertig();
    return p;
}

PaketBauer& PaketBauer::kopftext_roh(Bytes roh) {
    kopftext_ = std::move(roh);
    return *this;
}

std::int64_t PaketBauer::importieren(std::string_view klassen_paket, std::string_view klasse, std::string_view objekt,
                                     std::int32_t paket) {
    // Names are looked up first, so this may grow the name table and move daten_start.
    importe_.push_back({name(klassen_paket), name(klasse), name(objekt), paket});
    return -static_cast<std::int64_t>(importe_.size());
}

std::int64_t PaketBauer::klasse(std::string_view n) {
    const auto core = name("Core");
    const auto cls = name("Class");
    const auto objekt = name(n);
    // Import i has reference -(i + 1), as importieren returns; the three names are added even when
    // a match exists.
    for (std::size_t i = 0; i < importe_.size(); ++i) {
        const auto& im = importe_[i];
        if (im.klassen_paket == core && im.klasse == cls && im.objekt == objekt && im.paket == 0) {
            return -static_cast<std::int64_t>(i) - 1;
        }
    }
    return importieren("Core", "Class", n);
}

std::int64_t PaketBauer::exportieren(Export e) {
    // The name index is taken now, keeping export_namen_ parallel to exporte_.
    export_namen_.push_back(name(e.name));
    exporte_.push_back(std::move(e));
    return static_cast<std::int64_t>(exporte_.size());
}

std::int64_t PaketBauer::objekt(std::string_view klasse_name, std::string_view n, Bytes daten, std::int32_t paket) {
    Export e;
    e.klasse = klasse(klasse_name);
    e.name = std::string(n);
    e.paket = paket;
    // The data ignores the offset it is given.
    e.daten = [d = std::move(daten)](std::uint32_t) { return d; };
    return exportieren(std::move(e));
}

Schreiber PaketBauer::kopf_und_namen() const {
    Schreiber s;
    s.u32(kSignatur).u16(version_).u16(0x0B).u32(0x00000001);
    if (layout_b_) s.u32(0);
    // Six u32 words: name, export and import count and offset.
    s.nullen(24);  // table words, patched by bauen
    if (layout_b_) s.u32(kMarkeB).bytes(kopftext_);
    for (const auto& n : namen_.liste()) {
        if (layout_b_) {
            // Layout B's length leaves out the NUL; layout A from version 64 on counts it.
            s.index(static_cast<std::int64_t>(n.size())).text(n).u8(0);
        } else if (version_ >= 64) {
            s.index(static_cast<std::int64_t>(n.size()) + 1).text(n).u8(0);
        } else {
            s.text(n).u8(0);
        }
        s.u32(kNamensFlags);
    }
    return s;
}

std::uint32_t PaketBauer::daten_start() const { return static_cast<std::uint32_t>(kopf_und_namen().groesse()); }

Bytes PaketBauer::bauen() const {
    // Byte offset of the table words: 4 + 2 + 2 + 4 header bytes, plus the extra zero word in
    // layout B.
    const std::size_t worte = layout_b_ ? 16 : 12;
    Schreiber s = kopf_und_namen();
    // Names start after the table words, in layout B after the marker and header text too; layout
    // A gives 36.
    const auto name_offset = static_cast<std::uint32_t>(worte + 24 + (layout_b_ ? 4 + kopftext_.size() : 0));

    std::vector<std::pair<std::int64_t, std::int64_t>> stellen;  // offset, size
    for (const auto& e : exporte_) {
        if (e.stelle) {
            stellen.push_back(*e.stelle);
            continue;
        }
        const auto pos = static_cast<std::uint32_t>(s.groesse());
        // pos is the absolute file offset, so the data may embed offsets into itself.
        const Bytes daten = e.daten ? e.daten(pos) : Bytes{};
        s.bytes(daten);
        stellen.emplace_back(daten.empty() ? 0 : pos, static_cast<std::int64_t>(daten.size()));
    }

    const auto import_offset = static_cast<std::uint32_t>(s.groesse());
    for (const auto& im : importe_) s.index(im.klassen_paket).index(im.klasse).i32(im.paket).index(im.objekt);

    const auto export_offset = static_cast<std::uint32_t>(s.groesse());
    for (std::size_t i = 0; i < exporte_.size(); ++i) {
        const auto& e = exporte_[i];
        s.index(e.klasse).index(e.super).i32(e.paket).index(export_namen_[i]).u32(e.flags).index(stellen[i].second);
        // The serial offset is written only for a nonzero size.
        if (stellen[i].second > 0) s.index(stellen[i].first);
    }

    s.setze_u32(worte, static_cast<std::uint32_t>(namen_.liste().size()))
        .setze_u32(worte + 4, name_offset)
        .setze_u32(worte + 8, static_cast<std::uint32_t>(exporte_.size()))
        .setze_u32(worte + 12, export_offset)
        .setze_u32(worte + 16, static_cast<std::uint32_t>(importe_.size()))
        .setze_u32(worte + 20, import_offset);
    return s.fertig();
}

}  // namespace kit
