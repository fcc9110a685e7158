// Builds synthetic Unreal packages: names, imports, exports with object data,
// in either header layout. The file is laid out as the game's packages are:
// header, names, object data in export order, import table, export table;
// every compact index in its shortest form.
//
//   kit::PaketBauer p = kit::PaketBauer::layout_b();
//   const auto mesh = p.objekt("StaticMesh", "Pistole", mesh_bytes);  // reference 1
//   kit::Bytes paket = p.bauen();
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bytes.hpp"

namespace kit {

// A name table under construction; an equal name keeps its first index.
class Namen {
public:
    std::int64_t index(std::string_view name);
    const std::vector<std::string>& liste() const { return liste_; }

private:
    std::vector<std::string> liste_;
};

class PaketBauer {
public:
    // Layout A: plain header; names NUL-terminated below file version 64,
    // length-prefixed from 64 on.
    static PaketBauer layout_a(std::uint16_t version = 69);
    // Layout B: the game's own header with marker and inverted header text.
    static PaketBauer layout_b(std::string_view kopftext = "Kerv Vantrel Test");

    // Stored as is at offset 44 instead of the encoded header text (layout B).
    PaketBauer& kopftext_roh(Bytes roh);

    Namen& namen() { return namen_; }
    std::int64_t name(std::string_view n) { return namen_.index(n); }

    // Adds an import; returns its object reference (below 0).
    std::int64_t importieren(std::string_view klassen_paket, std::string_view klasse, std::string_view objekt,
                             std::int32_t paket = 0);
    // Reference to the class import Core.Class.<name>, added on first use.
    std::int64_t klasse(std::string_view name);

    struct Export {
        std::int64_t klasse = 0;  // class reference; 0 reads as "Class"
        std::string name;
        std::int32_t paket = 0;
        std::int64_t super = 0;
        std::uint32_t flags = 0x00070004;
        // The object data, made from the absolute position it will stand at
        // (for data that stores file offsets). Empty data stores size 0.
        std::function<Bytes(std::uint32_t offset)> daten{};
        // Stored serial offset and size instead, with no data written: for
        // shared or broken ranges.
        std::optional<std::pair<std::int64_t, std::int64_t>> stelle{};
    };
    // Adds an export; returns its object reference (above 0).
    std::int64_t exportieren(Export e);
    std::int64_t objekt(std::string_view klasse, std::string_view name, Bytes daten, std::int32_t paket = 0);

    // Where the first object's data stands: right behind the names added so
    // far (add every name before asking).
    std::uint32_t daten_start() const;

    Bytes bauen() const;

private:
    PaketBauer(bool layout_b, std::uint16_t version) : layout_b_(layout_b), version_(version) {}
    Schreiber kopf_und_namen() const;

    bool layout_b_;
    std::uint16_t version_;
    Bytes kopftext_;
    Namen namen_;
    struct Import {
        std::int64_t klassen_paket, klasse, objekt;
        std::int32_t paket;
    };
    std::vector<Import> importe_;
    std::vector<Export> exporte_;
    std::vector<std::int64_t> export_namen_;
};

}  // namespace kit
