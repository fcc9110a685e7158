// Mesh parts: from the second game's weapon package and from the bundle's
// part records, and the table of the materials they stand in for.
#include <algorithm>
#include <array>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/reader.hpp"
#include "basis/text.hpp"
#include "formate/dagent.hpp"
#include "formate/material.hpp"
#include "formate/props.hpp"

namespace dagent {

namespace {

// Section counts above this are rejected as a misread rather than trusted.
constexpr std::int64_t kMaxSections = 64;
// In that head, the first index sits at +4 and the triangle count at +10, repeated at +12.
constexpr std::uint32_t kSectionKopf = 18;  // up to the material reference
// Five f32 fields (position, u, v) plus three u32 fields (tangent, binormal, normal).
constexpr std::uint32_t kBuendelVertex = 32;

std::unexpected<std::string> fehler(std::string text) { return std::unexpected(std::move(text)); }

// `erster_index` is an offset into the index list, checked by `Quelle::teil` against the running
// total; `material` is a package object reference.
struct RohSection {
    std::uint16_t erster_index;
    std::uint16_t dreiecke;
    std::int64_t material;
};

using bytes::u16_bei;

// The section block at the start of a second-game mesh's tail block.
Ergebnis<std::vector<RohSection>> sections_lesen(std::span<const std::uint8_t> rest) {
    // The reader starts four bytes in, so five bytes are the least that leave room for the count.
    if (rest.size() < 5) return fehler("Sectionzahl fehlt");
    reader::Leser l(rest, 4);
    const auto anzahl = l.index();
    if (!anzahl) return fehler("Sectionzahl fehlt");
    // Zero sections are rejected as well.
    if (*anzahl < 1 || *anzahl > kMaxSections) return fehler(text::f("{} Sections sind nicht plausibel", *anzahl));

    std::vector<RohSection> sections;
    for (std::int64_t i = 0; i < *anzahl; ++i) {
        const std::size_t pos = l.position();
        // Testing `pos > rest.size()` first keeps the subtraction from wrapping.
        if (pos > rest.size() || rest.size() - pos < kSectionKopf) return fehler(text::f("Section {}: Satz zu kurz", i));
        const auto dreiecke = u16_bei(rest, pos + 10);
        const auto wieder = u16_bei(rest, pos + 12);
        // The count is stored twice; a mismatch means the layout was misread.
        if (dreiecke != wieder) return fehler(text::f("Section {}: nt {} != {}", i, dreiecke, wieder));
        // The material reference follows the fixed head, and four further bytes come after it
        // before the next section.
        l.setze_position(static_cast<std::uint32_t>(pos + kSectionKopf));
        const auto material = l.index();
        if (!material) return fehler("Material fehlt");
        sections.push_back({u16_bei(rest, pos + 4), dreiecke, *material});
        l.setze_position(l.position() + 4);
    }
    return sections;
}

std::optional<std::string> objekt_name(const upkg::Paket& paket, std::int64_t ref) {
    auto verweis = material::pfad(paket, ref);
    if (!verweis) return std::nullopt;
    return std::move(verweis->name);
}

// A part must be one that every builder can index without checks: indices
// inside the vertices, sections covering the index list exactly.
Ergebnis<void> pruefe_teil(const Teil& teil) {
    // An empty index list skips `max_element`, which would return end(); the sections must then
    // total zero triangles.
    if (!teil.indizes.empty()) {
        const auto groesster = *std::max_element(teil.indizes.begin(), teil.indizes.end());
        if (groesster >= teil.vertices.size()) {
            return fehler(text::f("Index {} verweist hinter Vertexanzahl {}", groesster, teil.vertices.size()));
        }
    }
    std::uint64_t gedeckt = 0;
    // Summed in 64 bits. For example, sections of 2 and 5 triangles must cover exactly 21 indices.
    for (const auto& s : teil.sections) gedeckt += 3 * std::uint64_t{s.first};
    if (gedeckt != teil.indizes.size()) {
        return fehler(text::f("Sections decken {} von {} Indizes", gedeckt, teil.indizes.size()));
    }
    return {};
}

bool ist_utf8(std::span<const std::uint8_t> bytes) {
    // Valid text comes back unchanged; anything invalid gets replaced.
    return text::utf8_verlustig(bytes) == std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Zuordnung {
    std::string_view da;
    std::string_view ct;
};

// Exact names only. The first column is the second game's material, and the second is the game's
// material it stands in for.
constexpr std::array<Zuordnung, 10> kCtMaterial{{
    {"FN2000new", "FN2000_SAM_Frame"},
    {"FN2000new2", "FN2000_SAM_Launcher"},
    {"FN2000new3", "FN2000_SAM_Sniper"},
    {"FN2000Glass", "FN2000_SAM_Reflex_Glass"},
    {"FN2000a", "FN2000_SAM_FCS"},
    {"FN2000b", "FN2000_SAM_Scope_MK2"},
    {"GlowWhite4_SC4", "FN57_SAM_Glow_ON"},
    {"FN57_SAM", "FN57_SAM"},
    {"SCX_Led_Red_T", "SCX_Led_Red_ON"},
    {"KnifeNew_SC4", "Knife_SAM"},
}};

}  // namespace

// Finds the export, rejects an object the stream left blank, and parses it as a StaticMesh. Its
// section block then supplies each section's triangle count and material.
Ergebnis<Teil> Quelle::teil(std::string_view e) const {
    const auto index = paket_.finde_export(e);
    if (!index) return fehler(text::f("{} fehlt im DA-Paket", e));
    const auto daten = paket_.objekt_daten(bytes_, *index);
    if (!daten) return fehler(text::f("{}: Daten ausserhalb", e));
    if (leer_geblieben(*daten)) return fehler(text::f("{} steckt nicht in Common.lin", e));

    auto mesh = staticmesh::StaticMesh::lese(*daten);
    if (!mesh) return fehler(text::f("{}: {}", e, mesh.error().debug()));
    const auto sections = sections_lesen(mesh->restblock);
    if (!sections) return fehler(text::f("{}: {}", e, sections.error()));
    // Fallback names, taken by section number, for sections whose own reference cannot be
    // resolved.
    const auto namen = material_namen(paket_, mesh->praefix);

    Teil teil;
    std::uint64_t ecken = 0;
    for (std::size_t i = 0; i < sections->size(); ++i) {
        const auto& s = (*sections)[i];
        // Sections must follow each other without gaps, starting at 0. With counts 10 and 4, the
        // second must start at 30, and 42 indices must be covered in all.
        if (s.erster_index != ecken) {
            return fehler(text::f("{}: Section {} beginnt bei {}, erwartet {}", e, i, s.erster_index, ecken));
        }
        ecken += 3 * std::uint64_t{s.dreiecke};
        auto name = objekt_name(paket_, s.material);
        // The section's own reference wins; the i-th "Materials" entry is used only when that
        // reference gives no name.
        if (!name && i < namen.size()) name = namen[i];
        if (!name) return fehler(text::f("{}: Section {} ohne Material", e, i));
        teil.sections.emplace_back(s.dreiecke, std::move(*name));
    }
    if (ecken != mesh->indizes.size()) {
        return fehler(text::f("{}: Sections decken {} von {} Indizes", e, ecken, mesh->indizes.size()));
    }
    // Vertices and indices move out of the mesh only after all section checks have passed.
    teil.vertices = std::move(mesh->vertices);
    teil.indizes = std::move(mesh->indizes);
    return teil;
}

std::vector<std::optional<std::string>> material_namen(const upkg::Paket& paket,
                                                        std::span<const std::uint8_t> eigenschaften) {
    std::vector<std::optional<std::string>> namen;
    // Parses the property block from offset 0 with the package's name table; a parse failure gives
    // the empty list.
    const auto liste = props::lese(eigenschaften, 0, paket.namen);
    if (!liste) return namen;
    for (const auto& e : liste->eigenschaften) {
        const auto* roh = std::get_if<props::Roh>(&e.wert);
        // The first byte of a raw "Materials" value is the element count, and the elements follow
        // from offset 1, each ending where the next begins.
        if (e.name != "Materials" || !roh || roh->bytes.empty()) continue;
        std::uint32_t pos = 1;
        for (unsigned i = 0; i < roh->bytes[0]; ++i) {
            const auto element = props::lese(roh->bytes, pos, paket.namen);
            // An unreadable element ends that list; the names already read stay.
            if (!element) break;
            pos = element->ende;
            const auto ref = element->objekt("Material");
            // An element without a resolvable "Material" still gets an entry, so positions stay
            // aligned with section numbers.
            namen.push_back(ref ? objekt_name(paket, *ref) : std::nullopt);
        }
    }
    return namen;
}

// Layout: u32 vertex count and 32-byte vertices; u32 index count and u16 indices; u32 section
// count, then per section a u32 triangle count, a u8 name length and the name bytes.
Ergebnis<Teil> teil_lesen(std::span<const std::uint8_t> bytes) {
    // Field by field: a missing count field is a record cut short, anything
    // running past the end inside a list is "kurz".
    reader::Leser l(bytes);
    // Bytes left to read, never negative.
    const auto rest = [&] { return l.laenge() - std::min(l.position(), l.laenge()); };
    const auto kurz = [] { return fehler("kurz"); };
    const auto zu_kurz = [] { return fehler("Buendel zu kurz"); };
    Teil teil;

    const auto vertexzahl = l.u32();
    if (!vertexzahl) return zu_kurz();
    // A declared count is checked against the bytes left before anything is reserved. With 100
    // bytes left, at most 3 vertices pass, and a huge count fails instead of allocating. This
    // check is also why the `value()` calls in the loop cannot fail.
    if (*vertexzahl > rest() / kBuendelVertex) return kurz();
    teil.vertices.reserve(*vertexzahl);
    for (std::uint32_t i = 0; i < *vertexzahl; ++i) {
        staticmesh::Vertex v;
        std::array<float, 5> f{};
        for (auto& x : f) x = l.f32().value();
        v.position = {f[0], f[1], f[2]};
        v.u = f[3];
        v.v = f[4];
        v.tangente = l.u32().value();
        v.binormale = l.u32().value();
        v.normale = l.u32().value();
        teil.vertices.push_back(v);
    }

    const auto indexzahl = l.u32();
    if (!indexzahl) return zu_kurz();
    // Two bytes per index; the same bound makes the reads in the loop below succeed.
    if (*indexzahl > rest() / 2) return kurz();
    teil.indizes.reserve(*indexzahl);
    for (std::uint32_t i = 0; i < *indexzahl; ++i) teil.indizes.push_back(l.u16().value());

    const auto sectionzahl = l.u32();
    if (!sectionzahl) return zu_kurz();
    // Each record takes at least five bytes; reserve no more than fit.
    teil.sections.reserve(std::min<std::uint32_t>(*sectionzahl, rest() / 5));
    // Name lengths vary, so each field here is checked as it is read.
    for (std::uint32_t i = 0; i < *sectionzahl; ++i) {
        const auto dreiecke = l.u32();
        if (!dreiecke) return zu_kurz();
        const auto laenge = l.u8();
        if (!laenge) return kurz();
        const auto name = l.nimm(*laenge);
        if (!name) return kurz();
        // Names must be valid UTF-8, or they are rejected rather than carried on.
        if (!ist_utf8(*name)) return fehler("Sectionname kaputt");
        teil.sections.emplace_back(*dreiecke, std::string(name->begin(), name->end()));
    }
    // Bytes after the last section are ignored; the part is returned only when `pruefe_teil`
    // accepts it.
    PRUEFE(pruefe_teil(teil));
    return teil;
}

Ergebnis<Teil> teil_aus_buendel(const einbau::Buendel& buendel, std::string_view name) {
    const std::string eintrag = text::f("teil/{}", name);
    const auto* e = buendel.finde(eintrag);
    if (!e) return fehler(text::f("{} nicht im Buendel", eintrag));
    return teil_lesen(e->bytes);
}

// Linear search over the ten pairs with an exact, case-sensitive match, so "fn57_sam" finds
// nothing.
std::optional<std::string_view> ct_material(std::string_view da_material) {
    for (const auto& z : kCtMaterial) {
        if (z.da == da_material) return z.ct;
    }
    return std::nullopt;
}

}  // namespace dagent
