// The front part of a SkeletalMesh object, read field by field up to the point
// array, and the scan that finds the material table behind the wedges.
#include "formate/skelett.hpp"

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/grenzen.hpp"
#include "formate/props.hpp"

namespace skelett {

// Structural errors show their own text; read errors defer to the reader error's display text.
std::string SkelettFehler::anzeige() const {
    if (const auto* a = std::get_if<Aufbau>(&art)) return a->text;
    return std::get<Lese>(art).fehler.anzeige();
}

std::string SkelettFehler::debug() const {
    if (const auto* a = std::get_if<Aufbau>(&art)) return text::f("Aufbau({})", text::debug(a->text));
    return text::f("Lese({})", std::get<Lese>(art).fehler.debug());
}

namespace {

// Caps on the counts read below: points must lie in 1..200000, materials in 0..256 and faces in
// 1..500000, so an implausible count fails the read before anything is allocated for it.
constexpr std::uint32_t max_punkte = 200000;
constexpr std::int64_t max_materialien = 256;
constexpr std::uint32_t max_flaechen = 500000;

// Counts whose rule names only the low 32 bits of the stored index.
std::uint32_t low32(std::int64_t wert) {
    // The conversion keeps only the low 32 bits, so a stored -1 compares as 4294967295 and 2^32 +
    // 5 compares as 5.
    return static_cast<std::uint32_t>(wert);
}

// Reads a count and then that many object references; `was` names the count in the error text when
// the count is negative or above 256.
std::expected<std::vector<std::int64_t>, SkelettFehler> lies_materialliste(reader::Leser& l, const char* was) {
    VERSUCH(zahl, l.index());
    if (zahl < 0 || zahl > max_materialien)
        return std::unexpected(SkelettFehler::aufbau(text::f("unglaubwuerdige {} {}", was, zahl)));
    std::vector<std::int64_t> liste;
    liste.reserve(static_cast<std::size_t>(zahl));
    for (std::int64_t i = 0; i < zahl; ++i) {
        VERSUCH(verweis, l.index());
        liste.push_back(verweis);
    }
    return liste;
}

// A list of `zahl` little-endian u16, bounds-checked as a whole before it is
// allocated.
reader::Ergebnis<std::vector<std::uint16_t>> lies_u16_liste(reader::Leser& l, std::uint32_t zahl) {
    // Taking all 2 * zahl bytes in one call means a count too large for the data fails here
    // instead of after a large allocation; the caps above keep 2 * zahl, at most 4,000,000 for the
    // face values, inside 32 bits.
    VERSUCH(roh, l.nimm(2 * zahl));
    std::vector<std::uint16_t> liste(zahl);
    for (std::uint32_t i = 0; i < zahl; ++i) liste[i] = bytes::u16_bei(roh, 2 * i);
    return liste;
}

}  // namespace

std::expected<SkeletalMesh, SkelettFehler> lese_mit_namen(std::span<const std::uint8_t> daten,
                                                          std::span<const std::string> namen) {
    // When the data starts with a 0 byte, the body starts at byte 1; any other first byte, or
    // empty data, goes through the property list parser, and the body starts where that list ends.
    std::uint32_t rumpf = 1;
    if (daten.empty() || daten[0] != 0) {
        auto liste = props::lese(daten, 0, namen);
        if (!liste)
            return std::unexpected(SkelettFehler::aufbau(text::f("Eigenschaftsliste: {}", liste.error().anzeige())));
        rumpf = liste->ende;
    }
    reader::Leser l(daten, rumpf);
    SkeletalMesh m{};

    VERSUCH(g, grenzen::lese(l));  // the box's valid byte is neither tested nor kept
    m.box_min = g.box_min;
    m.box_max = g.box_max;
    m.kugel_mitte = g.kugel_mitte;
    m.kugel_radius = g.kugel_radius;
    PRUEFE(l.u32());
    VERSUCH(n, l.u32());
    if (n < 1 || n > max_punkte)
        return std::unexpected(SkelettFehler::aufbau(text::f("unglaubwuerdige Punktzahl {}", n)));
    PRUEFE(l.u16());

    // Each count's position is recorded before it is read, so a caller can patch the count in its
    // own buffer.
    m.pos_materialzahl = l.position();
    VERSUCH(materialien, lies_materialliste(l, "Materialzahl"));
    m.materialien = std::move(materialien);
    const auto mz = static_cast<std::uint32_t>(m.materialien.size());
    VERSUCH(ersatz, lies_materialliste(l, "Ersatzmaterialzahl"));
    m.ersatzmaterialien = std::move(ersatz);
    PRUEFE(l.nimm(9 * 4));

    m.pos_kollapszahl = l.position();
    VERSUCH(kollapszahl, l.index());
    // The collapse map needs exactly one entry per point; only the low 32 bits of its count are
    // compared.
    if (low32(kollapszahl) != n) {
        return std::unexpected(
            SkelettFehler::aufbau(text::f("Kollapskarte hat {} statt {} Eintraege", kollapszahl, n)));
    }
    VERSUCH(kollaps, lies_u16_liste(l, n));
    m.kollapskarte = std::move(kollaps);

    m.pos_flaechenstufenzahl = l.position();
    VERSUCH(stufenzahl, l.index());
    const std::uint32_t f = low32(stufenzahl);
    if (f < 1 || f > max_flaechen)
        return std::unexpected(SkelettFehler::aufbau(text::f("unglaubwuerdige Flaechenzahl {}", stufenzahl)));
    VERSUCH(stufen, lies_u16_liste(l, f));
    m.flaechenstufen = std::move(stufen);

    m.pos_flaechenzahl = l.position();
    VERSUCH(flaechenzahl, l.index());
    if (low32(flaechenzahl) != f) {
        return std::unexpected(
            SkelettFehler::aufbau(text::f("Flaechenfeld hat {} statt {}", flaechenzahl, stufenzahl)));
    }
    // Each face is four u16 values: three wedge numbers, then a material number. For example, f =
    // 2 gives 8 values in 16 bytes.
    VERSUCH(flaechenwerte, lies_u16_liste(l, 4 * f));
    m.flaechen.resize(f);
    for (std::uint32_t i = 0; i < f; ++i) {
        const auto* w = &flaechenwerte[4 * i];
        m.flaechen[i] = {{w[0], w[1], w[2]}, w[3]};
    }

    m.pos_wedgezahl = l.position();
    VERSUCH(wedgezahl, l.index());
    // The wedge count is not capped here; the check against the space before the material table
    // bounds it.
    const std::uint32_t w = low32(wedgezahl);
    PRUEFE(l.u16());
    const std::uint32_t s = l.position();
    // Uninterpreted bytes lie between the wedge count and the wedges, so the wedges are placed by
    // finding the material table and taking the 10 * w bytes right before it. For example, s =
    // 1000, table at 1500 and w = 40 give wedges at 1100 and a 100-byte gap.
    const auto t = finde_materialtabelle(daten, s, mz, n);
    if (!t) return std::unexpected(SkelettFehler::aufbau("Materialtabelle hinter den Wedges nicht gefunden"));
    // Computed in 64 bits so 10 * w cannot wrap; *t is never below s because the scan starts at s.
    const std::uint64_t wedgebytes = std::uint64_t{10} * w;
    if (wedgebytes > *t - s)
        return std::unexpected(SkelettFehler::aufbau(text::f("{} Wedges passen nicht in {} B", w, *t - s)));
    m.pos_wedges = static_cast<std::uint32_t>(*t - wedgebytes);
    m.luecke.assign(daten.begin() + s, daten.begin() + m.pos_wedges);
    l.setze_position(m.pos_wedges);
    m.wedges.resize(w);
    for (auto& wedge : m.wedges) {
        VERSUCH(punkt, l.u16());
        VERSUCH(u, l.f32());
        VERSUCH(v, l.f32());
        wedge = {u, v, punkt};
    }

    m.pos_materialtabelle = l.position();
    VERSUCH(tabellenzahl, l.index());
    if (low32(tabellenzahl) != mz) {
        return std::unexpected(SkelettFehler::aufbau(text::f("Materialtabelle hat {} statt {}", tabellenzahl, mz)));
    }
    m.materialtabelle.resize(mz);
    for (auto& eintrag : m.materialtabelle) {
        VERSUCH(a, l.u32());
        VERSUCH(b, l.u32());
        eintrag = {a, b};
    }
    // These seven words are the 28 bytes that the scan also steps over between the table and the
    // point count.
    PRUEFE(l.nimm(7 * 4));

    m.pos_punktzahl = l.position();
    VERSUCH(punktzahl, l.index());
    if (low32(punktzahl) != n)
        return std::unexpected(SkelettFehler::aufbau(text::f("Punktfeld hat {} statt {}", punktzahl, n)));
    m.punkte.resize(n);
    for (auto& p : m.punkte) {
        VERSUCH(punkt, grenzen::vek3(l));
        p = punkt;
    }
    m.pos_nach_punkten = l.position();

    // Face references are checked only after every read succeeds; any wedge number at or above w,
    // or material at or above mz, fails the whole read.
    for (const auto& fl : m.flaechen) {
        for (const auto wedge : fl.wedge) {
            if (wedge >= w)
                return std::unexpected(SkelettFehler::aufbau(text::f("Flaeche zeigt auf Wedge {} von {}", wedge, w)));
        }
        if (fl.material >= mz)
            return std::unexpected(SkelettFehler::aufbau(text::f("Flaeche zeigt auf Material {}", fl.material)));
    }
    return m;
}

std::optional<std::uint32_t> finde_materialtabelle(std::span<const std::uint8_t> daten, std::uint32_t start,
                                                   std::uint32_t m, std::uint32_t n) {
    // The scan stops once fewer than this many bytes remain from p. For example, m = 2 and n = 100
    // need 1200 + 16 + 29 = 1245 bytes.
    const std::uint64_t bedarf = std::uint64_t{12} * n + std::uint64_t{8} * m + 29;
    using bytes::passt;
    for (std::uint64_t p = start; passt(daten, p, bedarf); ++p) {
        // Most positions fail on the count's first byte alone: without the
        // sign bit it holds the count's low six bits; with the sign bit and
        // no further byte the count lies in -63..0.
        const std::uint8_t b = daten[p];
        if (!(b & 0x80) ? (b & 0x3F) != (m & 0x3F) : !(b & 0x40) && (m != 0 || (b & 0x3F) != 0)) continue;
        reader::Leser l(daten, static_cast<std::uint32_t>(p));
        const auto zahl = l.index();
        // The decoded count is truncated to 32 bits and must equal m exactly.
        if (!zahl || static_cast<std::int32_t>(*zahl) != static_cast<std::int64_t>(m)) continue;
        const std::uint64_t q = l.position();
        bool nummeriert = true;
        for (std::uint32_t k = 0; k < m && nummeriert; ++k) {
            // Entry k must fit in the data and its second word must be k, so the entries must read
            // 0, 1, 2 and so on.
            nummeriert = passt(daten, q + 8 * k, 8) && bytes::u32_bei(daten, q + 8 * k + 4) == k;
        }
        if (!nummeriert || !passt(daten, q + 8 * m, 28)) continue;
        // The point count sits after the 8 * m entry bytes and the 28 skipped bytes; it must equal
        // n, and 12 * n bytes of points must fit behind it.
        reader::Leser punkte(daten, static_cast<std::uint32_t>(q + 8 * m + 28));
        const auto punktzahl = punkte.index();
        if (!punktzahl || low32(*punktzahl) != n || !passt(daten, punkte.position(), std::uint64_t{12} * n)) continue;
        // The first position from `start` that passes every test is returned.
        return static_cast<std::uint32_t>(p);
    }
    return std::nullopt;
}

}  // namespace skelett
