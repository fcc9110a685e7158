// Unreal packages: header, name, import and export tables, and the two ways
// the system rewrites a package (replace one object's data, append objects).
//
// A Paket holds no package bytes: callers keep the bytes it was read from and
// pass them to every object reader and rewrite. Unresolvable names and class
// references read as "<name#{}>", "<import#{}>" or "<export#{}>" instead of
// failing, so a damaged package still opens and shows its damage.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "basis/reader.hpp"

namespace upkg {

struct PaketFehler {
    struct KeinPaket {
        std::string text;
        bool operator==(const KeinPaket&) const = default;
    };
    struct Lese {
        reader::LeseFehler fehler;
        bool operator==(const Lese&) const = default;
    };
    std::variant<KeinPaket, Lese> art;

    PaketFehler(reader::LeseFehler f) : art(Lese{std::move(f)}) {}  // NOLINT: lets VERSUCH convert
    explicit PaketFehler(KeinPaket k) : art(std::move(k)) {}
    static PaketFehler kein_paket(std::string text) { return PaketFehler(KeinPaket{std::move(text)}); }

    std::string anzeige() const;
    std::string debug() const;
    bool operator==(const PaketFehler&) const = default;
};

template <class T>
using Ergebnis = std::expected<T, PaketFehler>;

struct ImportEintrag {
    std::string klassen_paket;
    std::string klasse;
    std::string objekt_name;
    std::int32_t paket = 0;  // outer object reference
    bool operator==(const ImportEintrag&) const = default;
};

struct ExportEintrag {
    std::int64_t klasse_ref = 0;
    std::int64_t super_ref = 0;
    std::int64_t name_index = 0;
    std::int64_t serial_groesse = 0;
    std::int64_t serial_offset = 0;  // 0 when the size is 0 or less
    std::int32_t paket = 0;          // outer object reference
    std::uint32_t flags = 0;
    std::string objekt_name;
    std::string klassen_name;
    bool operator==(const ExportEintrag&) const = default;
};

// One object appended by Paket::anbau_objekte.
struct NeuesObjekt {
    std::string name;
    std::vector<std::uint8_t> daten;
};

struct Paket {
    std::vector<std::string> namen;
    std::vector<ImportEintrag> importe;
    std::vector<ExportEintrag> exporte;  // export n - 1 is object reference n
    std::optional<std::string> kopftext;  // layout B only, when readable
    std::uint32_t paket_flags = 0;
    std::uint32_t name_anzahl = 0;
    std::uint32_t name_offset = 0;
    std::uint32_t export_anzahl = 0;
    std::uint32_t export_offset = 0;
    std::uint32_t import_anzahl = 0;
    std::uint32_t import_offset = 0;
    // Position of NameCount in layout A; in layout B every table word lies
    // 4 bytes further.
    std::uint32_t zaehler_pos = 12;
    std::uint16_t version = 0;
    std::uint16_t lizenz_version = 0;
    bool layout_b = false;

    static Ergebnis<Paket> lese(std::span<const std::uint8_t> bytes);

    // The three steps of lese, in this order; each fills one list.
    Ergebnis<void> lese_namen(std::span<const std::uint8_t> bytes);
    Ergebnis<void> lese_importe(std::span<const std::uint8_t> bytes);
    Ergebnis<void> lese_exporte(std::span<const std::uint8_t> bytes);

    // New package bytes with the data of one export replaced; objects behind
    // it move by the change in length. `bytes` are those this Paket was read
    // from.
    Ergebnis<std::vector<std::uint8_t>> ersetze_objekt(std::span<const std::uint8_t> bytes, std::size_t export_index,
                                                       std::span<const std::uint8_t> neue_daten) const;

    // New package bytes with the objects appended (layout B only): object i
    // gets name index names + i and object reference exports + i + 1, and
    // takes class, outer and flags from the template export.
    Ergebnis<std::vector<std::uint8_t>> anbau_objekte(std::span<const std::uint8_t> bytes, std::size_t vorbild,
                                                      std::span<const NeuesObjekt> neue) const;

    // The data of an export: its serial range in `bytes`; absent for an index
    // outside the table or a range that is negative or leaves the bytes.
    std::optional<std::span<const std::uint8_t>> objekt_daten(std::span<const std::uint8_t> bytes,
                                                              std::size_t export_index) const;

    // First export with exactly this object name (and class name, when one is
    // given).
    std::optional<std::size_t> finde_export(std::string_view name, std::string_view klasse = {}) const;
};

}  // namespace upkg
