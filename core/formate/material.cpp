/*
 * Resolves signed object references against a package's export and import tables, and finds the
 * textures a material object names. glied turns a reference into the entry it names, and both
 * verweisname and pfad build on it. pfad follows the outer chain and splits it into package and
 * groups. finde works the other way, matching a Verweis's name and groups against the exports.
 * kanaele reads one export's serialized properties through props and keeps only references that
 * point at exports.
 */
#include "formate/material.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "formate/props.hpp"

namespace material {

namespace {

constexpr std::size_t kMaxAussen = 8;  // outer chains are bounded, cycles included

// Name, class and outer reference of one table entry; the pointers lead into the package's tables,
// so a Glied is valid only while that package lives.
struct Glied {
    const std::string* name;
    const std::string* klasse;
    std::int64_t aussen;
};

// Positive references count exports from 1 and negative ones count imports from -1: ref 3 is
// export 2, ref -1 is import 0, ref -3 is import 2. A ref of 0, or one past its table's end, gives
// nothing.
std::optional<Glied> glied(const upkg::Paket& p, std::int64_t ref) {
    if (ref > 0) {
        const auto i = static_cast<std::uint64_t>(ref - 1);
        if (i >= p.exporte.size()) return std::nullopt;
        const auto& e = p.exporte[i];
        return Glied{&e.objekt_name, &e.klassen_name, e.paket};
    }
    if (ref < 0) {
        const auto i = static_cast<std::uint64_t>(-(ref + 1));
        if (i >= p.importe.size()) return std::nullopt;
        const auto& im = p.importe[i];
        return Glied{&im.objekt_name, &im.klasse, im.paket};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> verweisname(const upkg::Paket& paket, std::int64_t ref) {
    const auto g = glied(paket, ref);
    if (!g) return std::nullopt;
    return *g->name;
}

std::optional<Verweis> pfad(const upkg::Paket& paket, std::int64_t ref) {
    const auto objekt = glied(paket, ref);
    if (!objekt) return std::nullopt;
    std::vector<std::string> kette;
    // Outers are gathered innermost first, and the walk stops at outer 0 or after kMaxAussen
    // links, so a cycle yields at most eight names instead of looping. An outer outside its table
    // makes the whole path absent.
    for (std::int64_t aussen = objekt->aussen; aussen != 0 && kette.size() < kMaxAussen;) {
        const auto a = glied(paket, aussen);
        if (!a) return std::nullopt;
        kette.push_back(*a->name);
        aussen = a->aussen;
    }
    // Reversed so the outermost comes first: an object in group G of package P gives kette [G, P],
    // then [P, G], so paket is P and gruppen is [G].
    std::reverse(kette.begin(), kette.end());
    Verweis v{*objekt->name, *objekt->klasse, {}, {}};
    if (!kette.empty()) {
        v.paket = std::move(kette.front());
        v.gruppen.assign(std::make_move_iterator(kette.begin() + 1), std::make_move_iterator(kette.end()));
    }
    return v;
}

std::optional<std::uint32_t> finde(const upkg::Paket& paket, const Verweis& verweis) {
    std::vector<std::uint32_t> kandidaten;
    for (std::uint32_t i = 0; i < paket.exporte.size(); ++i) {
        if (paket.exporte[i].objekt_name == verweis.name) kandidaten.push_back(i);
    }
    if (kandidaten.empty()) return std::nullopt;
    // A single candidate is returned without its groups being compared.
    if (kandidaten.size() > 1) {
        for (const auto i : kandidaten) {
            // Export index i is reference i + 1.
            const auto v = pfad(paket, std::int64_t{i} + 1);
            if (v && v->gruppen == verweis.gruppen) return i;
        }
    }
    return kandidaten.front();
}

Kanaele kanaele(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, std::uint32_t export_index) {
    const auto daten = paket.objekt_daten(bytes, export_index);
    if (!daten) return {};
    const auto liste = props::lese(*daten, 0, paket.namen);
    if (!liste) return {};
    // The first property of each name decides; only a reference to an
    // existing export of this package is a channel.
    const auto kanal = [&](std::initializer_list<std::string_view> namen) -> std::optional<std::uint32_t> {
        for (const auto name : namen) {
            const auto ref = liste->objekt(name);
            // Only positive references that lie inside the export table count; import references
            // and null give no channel.
            if (ref && *ref > 0 && static_cast<std::uint64_t>(*ref - 1) < paket.exporte.size()) {
                return static_cast<std::uint32_t>(*ref - 1);
            }
        }
        return std::nullopt;
    };
    // Within each list, the earlier names take priority: a Base reference wins over Diffuse, and
    // SpecularMask wins over Specular.
    return {kanal({"Base", "Diffuse", "Glow", "Texture"}), kanal({"Normal"}), kanal({"SpecularMask", "Specular"})};
}

}  // namespace material
