// The transplant's inputs: outfit skins and sheets from the bundle, the mouth
// model, the taboo materials and the skin plan of one target mesh.
#include <algorithm>
#include <set>

#include "anzug/dasam.hpp"
#include "basis/ergebnis.hpp"
#include "basis/reader.hpp"
#include "basis/text.hpp"
#include "formate/material.hpp"
#include "formate/pngweg.hpp"

namespace dasam {

namespace {

// Returns the first entry whose name matches exactly, or null; each caller turns null into its own
// error or fallback.
const einbau::Eintrag* eintrag(std::span<const einbau::Eintrag> buendel, std::string_view name) {
    const auto it = std::ranges::find(buendel, name, &einbau::Eintrag::name);
    return it == buendel.end() ? nullptr : &*it;
}

// Lowers only ASCII A to Z and passes every other byte through, so hautplan's name tests ignore
// case for ASCII alone.
std::string klein(std::string_view s) {
    std::string aus(s);
    for (char& c : aus) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return aus;
}

}  // namespace

// Layout: "DAHT" at 0, vertex count n at 4, vertices from 8, triangle count at 8 + 36 n, then four
// 16-bit fields per triangle. For n = 2 and m = 1 the count sits at 80, the triangle at 84, and
// the record needs 92 bytes.
Ergebnis<DaHaut> haut_lesen(std::span<const std::uint8_t> bytes) {
    const std::uint64_t laenge = bytes.size();
    if (laenge < 8 || !std::ranges::equal(bytes.first(4), std::string_view("DAHT"),
                                          [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); }))
        return std::unexpected("kein Hautblock");
    reader::Leser l(bytes, 4);
    // The length test above guarantees four bytes at offset 4.
    const std::uint64_t n = *l.u32();
    // Sizes in 64 bits: 36 n alone can pass 32 bits, and nothing is reserved
    // before the record is known to hold it.
    if (laenge < 12 + 36 * n) return std::unexpected("Hautblock zu kurz");
    DaHaut haut;
    haut.haut_punkte.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        haut.haut_punkte.push_back(
            *skelett::RenderVertex::lese(bytes, static_cast<std::uint32_t>(8 + skelett::RenderVertex::groesse * i)));
    }
    const std::uint64_t dreiecke_ab = 12 + 36 * n;
    // The first size test already covered these four bytes, which end where the triangles begin.
    const std::uint64_t m = *reader::Leser(bytes, static_cast<std::uint32_t>(dreiecke_ab - 4)).u32();
    if (laenge < dreiecke_ab + 8 * m) return std::unexpected("Dreiecksliste zu kurz");
    haut.haut_dreiecke.reserve(m);
    reader::Leser d(bytes, static_cast<std::uint32_t>(dreiecke_ab));
    for (std::uint64_t i = 0; i < m; ++i) {
        // Braced initialisation evaluates left to right, so the fields land as a, b, c, class in
        // stored order.
        std::array<std::uint16_t, 4> t{*d.u16(), *d.u16(), *d.u16(), *d.u16()};
        for (int k = 0; k < 3; ++k) {
            // Only corners are checked; the class field may hold any value.
            if (t[k] >= n) return std::unexpected(text::f("Hautdreieck {} nennt Punkt {} von {}", i, t[k], n));
        }
        haut.haut_dreiecke.push_back(t);
    }
    return haut;
}

Ergebnis<DaHaut> haut_aus_buendel(std::span<const einbau::Eintrag> buendel, std::string_view hautname) {
    const auto name = text::f("haut/{}", hautname);
    const auto* e = eintrag(buendel, name);
    if (!e) return std::unexpected(text::f("{} nicht im Buendel", name));
    return haut_lesen(e->bytes);
}

Ergebnis<std::array<bild::Bild, 3>> blaetter_aus_buendel(std::span<const einbau::Eintrag> buendel,
                                                         std::string_view blattname) {
    std::array<bild::Bild, 3> blaetter;
    const char buchstaben[] = {'d', 'n', 's'};
    // Each sheet falls back on its own, so a set may mix an own d with shared n and s; when both
    // files are absent the error names the own one.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto eigen = text::f("hautblatt/{}_{}.png", blattname, buchstaben[i]);
        const auto* e = eintrag(buendel, eigen);
        if (!e) e = eintrag(buendel, text::f("hautblatt/gemeinsam_{}.png", buchstaben[i]));
        if (!e) return std::unexpected(text::f("{} nicht im Buendel", eigen));
        auto bild = bild::pngweg::lese_bytes(e->bytes);
        if (!bild) return std::unexpected(text::f("{}: {}", e->name, bild.error()));
        blaetter[i] = std::move(*bild);
    }
    return blaetter;
}

std::optional<std::vector<std::uint8_t>> mund_vorbild(std::span<const std::uint8_t> paket_bytes,
                                                      const upkg::Paket& paket) {
    const auto index = paket.finde_export("SamA", "SkeletalMesh");
    if (!index) return std::nullopt;
    // objekt_daten refuses negative offsets and sizes as well as ranges past
    // the end; an empty object is no model.
    const auto daten = paket.objekt_daten(paket_bytes, *index);
    // An empty object counts as no model.
    if (!daten || daten->empty()) return std::nullopt;
    return std::vector<std::uint8_t>(daten->begin(), daten->end());
}

std::vector<std::string> tabu_materialien(std::span<const std::uint8_t> paket_bytes, const upkg::Paket& paket,
                                          std::span<const std::string> auslassen) {
    // The set keeps names ascending by bytes and each once, however many meshes share a material.
    std::set<std::string> tabu;
    for (std::size_t i = 0; i < paket.exporte.size(); ++i) {
        const auto& e = paket.exporte[i];
        // Exports without serialised data are skipped before any read is tried.
        if (e.klassen_name != "SkeletalMesh" || e.serial_groesse <= 0) continue;
        if (std::ranges::find(auslassen, e.objekt_name) != auslassen.end()) continue;
        const auto daten = paket.objekt_daten(paket_bytes, i);
        if (!daten) continue;
        const auto mesh = skelett::lese_mit_namen(*daten, paket.namen);
        if (!mesh) continue;
        for (const auto ref : mesh->materialien) {
            if (const auto name = material::verweisname(paket, ref)) tabu.emplace(*name);
        }
    }
    return {tabu.begin(), tabu.end()};
}

std::vector<Zielabschnitt> zielabschnitte_lesen(std::span<const std::uint8_t> objekt, const skelett::SkeletalMesh& mesh,
                                                const upkg::Paket& paket) {
    std::vector<Zielabschnitt> aus;
    const std::uint64_t laenge = objekt.size();
    for (const auto& s : skelett::finde_abschnitte(objekt, mesh)) {
        Zielabschnitt z{{}, {}, s};
        // A material index past the mesh's list leaves the name empty.
        if (s.material < mesh.materialien.size()) {
            if (const auto name = material::verweisname(paket, mesh.materialien[s.material])) z.material = *name;
        }
        const std::uint64_t p = s.pos;
        // The byte at pos + 2 is the palette length k, 0 when past the object; entries lie two
        // bytes apart from pos + 3 and the first byte of each is kept. For k = 3 the object must
        // reach pos + 9, and bytes pos + 3, pos + 5 and pos + 7 form the palette.
        const std::uint64_t k = p + 2 < laenge ? objekt[p + 2] : 0;
        if (laenge >= p + 2 * k + 3) {
            for (std::uint64_t i = 0; i < k; ++i) z.palette.push_back(objekt[p + 3 + 2 * i]);
        }
        aus.push_back(std::move(z));
    }
    return aus;
}

Hautplan hautplan(std::span<const std::uint8_t> objekt, const skelett::SkeletalMesh& mesh, const upkg::Paket& paket,
                  std::span<const std::string> tabu) {
    std::set<std::string> nutzbar, leuchten;
    for (const auto& z : zielabschnitte_lesen(objekt, mesh, paket)) {
        const auto name = klein(z.material);
        // Glow is tested before the exclusion, so a glow section enters the glow list in its
        // original case but never becomes usable.
        if (name.contains("glow")) leuchten.insert(z.material);
        if (name.contains("glow") || name.contains("eye") || name.contains("hair")) continue;
        // Taboo names match byte for byte, case included.
        if (std::ranges::find(tabu, z.material) == tabu.end()) nutzbar.insert(z.material);
    }
    Hautplan plan;
    plan.nutzbar.assign(nutzbar.begin(), nutzbar.end());
    // Every glow material is paired with class 1, so a class-1 triangle may go to any of them.
    for (const auto& n : leuchten) plan.leuchten.emplace_back(1, n);
    return plan;
}

}  // namespace dasam
