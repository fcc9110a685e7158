/*
 * Builds replacement DDS entries for mission pictures and loading screens from the PNGs of a
 * bundle. ersatz first checks every name in the bundle. It then walks the ERSETZT table, keeping
 * only rows whose folder was asked for and whose PNG is present. Each kept row loads the shipped
 * sheet, checks the picture's size and aspect ratio, writes the new sheet and collects a
 * replacement, a backup of the old bytes and a report line.
 */
#include "einbau/maps.hpp"

#include <algorithm>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace maps {

namespace {

// One entry that is not "maps/<name>.png", or whose name is missing from ERSETZT, rejects the
// whole bundle.
einbau::Ergebnis<void> namen_pruefen(std::span<const einbau::Eintrag> buendel) {
    for (const auto& e : buendel) {
        const auto stamm = hud::buendel_stamm(e.name, "maps/");
        if (!stamm) return std::unexpected(text::f("{}: so heisst kein Missionsbild (maps/<name>.png)", e.name));
        if (std::ranges::none_of(ERSETZT, [&](const Bildzeile& z) { return z.name == *stamm; })) {
            return std::unexpected(
                text::f("{} liegt im Buendel, steht aber nicht in maps::ERSETZT -- es wuerde nie eingebaut", *stamm));
        }
    }
    return {};
}

}  // namespace

std::string Bildzeile::eintrag() const { return text::f("Data\\Magma\\DataPC\\Textures\\{}\\{}.dds", ordner, name); }

einbau::Ergebnis<hud::Ersatz> ersatz(const umd::UmdContainer& container, std::span<const einbau::Eintrag> buendel,
                                     std::span<const std::string_view> ordner) {
    PRUEFE(namen_pruefen(buendel));
    hud::Ersatz aus;
    for (const auto& zeile : ERSETZT) {
        if (std::ranges::find(ordner, zeile.ordner) == ordner.end()) continue;
        const auto* png = hud::finde_im_buendel(buendel, text::f("maps/{}.png", zeile.name));
        if (!png) continue;
        VERSUCH(blatt, hud::blatt_laden(container, zeile.eintrag(), zeile.name, png->bytes));
        const auto& bild = blatt.bild;
        const auto& alt = blatt.alt_textur;
        if (bild.breite != zeile.breite || bild.hoehe != zeile.hoehe) {
            return std::unexpected(text::f("{}: Bild ist {}x{}, erwartet {}x{}", zeile.name, bild.breite, bild.hoehe,
                                           zeile.breite, zeile.hoehe));
        }
        // The ratios are cross-multiplied in 64 bits, so there is no division and no overflow.
        // Example: an original of 256x128 and a picture of 512x256 give 128*512 = 256*256 = 65536,
        // and they pass.
        if (std::uint64_t{alt.vsize} * bild.breite != std::uint64_t{alt.usize} * bild.hoehe) {
            return std::unexpected(text::f("{}: {}x{} hat ein anderes Verhaeltnis als das Original {}x{}", zeile.name,
                                           bild.breite, bild.hoehe, alt.usize, alt.vsize));
        }
        VERSUCH(neu, hud::blatt_schreiben(blatt, zeile.name));
        aus.bericht.push_back(text::f("  {}: {}x{} {} -> {}x{} {}, {} -> {} B", zeile.name, alt.usize, alt.vsize,
                                      alt.format.name(), bild.breite, bild.hoehe, alt.format.name(), blatt.alt.size(),
                                      neu.bytes.size()));
        // The replacement and the backup share the entry name. The backup keeps the bytes that
        // were in the container.
        aus.ersetzungen.push_back({blatt.eintrag, std::move(neu.bytes)});
        aus.sicherungen.push_back({std::move(blatt.eintrag), std::move(blatt.alt)});
    }
    return aus;
}

}  // namespace maps
