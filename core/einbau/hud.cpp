/*
 * Turns the bundle's "hud/" PNG pictures into replacement DDS entries. ersatz checks every bundle
 * name against VERBESSERT, picks one picture per icon, loads the shipped entry with blatt_laden,
 * demands the table's size, rebuilds the sheet with blatt_schreiben and records the new bytes next
 * to the shipped ones. Once any icon was replaced, layouts_richten writes the new sheet sizes into
 * each layout of LAYOUTS that changes and adds it to the same lists. Nothing here writes the
 * container: the caller gets an Ersatz of replacements, backups and report lines.
 */
#include "einbau/hud.hpp"

#include <algorithm>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/dds.hpp"
#include "formate/pngweg.hpp"

namespace hud {

namespace {

// Linear search with an exact, case-sensitive comparison of the stripped stem against the table
// names.
bool ist_ikone(std::string_view name) {
    return std::ranges::any_of(VERBESSERT, [&](const Ikone& i) { return i.name == name; });
}

// Strips the suffix once, only when present: "icon_fn7.weich" gives "icon_fn7", "alarm" stays
// "alarm".
std::string_view ohne_endung(std::string_view s, std::string_view endung) {
    if (s.ends_with(endung)) s.remove_suffix(endung.size());
    return s;
}

// Every bundle entry must be a picture of a table row: a misnamed one would
// silently never be built in.
einbau::Ergebnis<void> namen_pruefen(std::span<const einbau::Eintrag> buendel) {
    for (const auto& e : buendel) {
        const auto stamm = buendel_stamm(e.name, "hud/");
        if (!stamm) return std::unexpected(text::f("{}: so heisst kein HUD-Blatt (hud/<name>.png)", e.name));
        // ".weich" is stripped before ".modern", so "hud/icon_fn7.weich.png" and
        // "hud/icon_fn7.modern.png" both check as "icon_fn7".
        const auto name = ohne_endung(ohne_endung(*stamm, ".weich"), ".modern");
        if (!ist_ikone(name)) {
            return std::unexpected(
                text::f("{} liegt im Buendel, steht aber nicht in hud::VERBESSERT -- es wuerde nie eingebaut", name));
        }
    }
    return {};
}

// The picture the switches ask for, else the plain one (with a line saying
// so); none when the bundle has neither.
const einbau::Eintrag* bild_waehlen(const Ikone& ikone, std::span<const einbau::Eintrag> buendel, bool weich,
                                    bool modern, einbau::Bericht& bericht) {
    const auto schlicht = text::f("hud/{}.png", ikone.name);
    const auto modern_name = text::f("hud/{}.modern.png", ikone.name);
    std::string gewaehlt = schlicht;
    // Modern wins over soft when both switches are on, but only if its picture is in the bundle;
    // the soft name is chosen whenever the icon has a soft variant, even if the bundle lacks it,
    // and then falls back to the plain picture below.
    if (modern && finde_im_buendel(buendel, modern_name)) {
        gewaehlt = modern_name;
    } else if (weich && ikone.weich) {
        gewaehlt = text::f("hud/{}.weich.png", ikone.name);
    }
    if (const auto* e = finde_im_buendel(buendel, gewaehlt)) return e;
    const auto* e = finde_im_buendel(buendel, schlicht);
    // The line is written only when the plain picture exists; if it is missing too, null comes
    // back without a line and the icon keeps its shipped entry.
    if (e) bericht.push_back(text::f("  {}: {} fehlt, nehme {}", ikone.name, gewaehlt, schlicht));
    return e;
}

// Brings every layout to the sizes of the new sheets; a layout with nothing
// to change stays out of the lists.
einbau::Ergebnis<void> layouts_richten(const umd::UmdContainer& container, Ersatz& aus) {
    std::vector<Blattmass> masse;
    // Sizes come from every replacement that parses as DDS, keyed by the full container entry name
    // that blatt_passt matches against; replacements that fail to parse give no size.
    for (const auto& r : aus.ersetzungen) {
        if (const auto t = dds::lese(r.bytes)) masse.push_back({r.name, t->usize, t->vsize});
    }
    for (const auto name : LAYOUTS) {
        const auto* eintrag = finde_eintrag(container, name);
        // A layout the container does not hold is skipped without an error.
        if (!eintrag) continue;
        auto alt = container.lese(*eintrag);
        if (!alt) return std::unexpected(text::f("{}: {}", name, alt.error().debug()));
        // The copy is patched so `alt` stays intact as the backup bytes.
        auto neu = *alt;
        auto zeilen = layout_richten(neu, masse);
        if (!zeilen) return std::unexpected(text::f("{}: {}", name, zeilen.error()));
        // No report lines means no size changed, so the layout stays out of both lists.
        if (zeilen->empty()) continue;
        aus.bericht.insert(aus.bericht.end(), zeilen->begin(), zeilen->end());
        aus.ersetzungen.push_back({eintrag->name, std::move(neu)});
        aus.sicherungen.push_back({eintrag->name, std::move(*alt)});
    }
    return {};
}

}  // namespace

std::string Ikone::eintrag() const { return text::f("Data\\Magma\\DataPC\\Textures\\HUD\\{}.dds", name); }

const umd::UmdEintrag* finde_eintrag(const umd::UmdContainer& container, std::string_view name) {
    // The pointer points into container.eintraege and is only valid while the container lives
    // unchanged.
    const auto it = std::ranges::find_if(container.eintraege,
                                         [&](const umd::UmdEintrag& e) { return text::gleich_ohne_fall(e.name, name); });
    return it == container.eintraege.end() ? nullptr : &*it;
}

const einbau::Eintrag* finde_im_buendel(std::span<const einbau::Eintrag> buendel, std::string_view name) {
    const auto it = std::ranges::find_if(buendel, [&](const einbau::Eintrag& e) { return e.name == name; });
    return it == buendel.end() ? nullptr : &*it;
}

std::optional<std::string_view> buendel_stamm(std::string_view name, std::string_view vorsilbe) {
    constexpr std::string_view PNG = ".png";
    // The size check keeps the prefix and ".png" from overlapping, so the substr length below
    // cannot underflow; "hud/.png" gives an empty stem.
    if (name.size() < vorsilbe.size() + PNG.size() || !name.starts_with(vorsilbe) || !name.ends_with(PNG)) {
        return std::nullopt;
    }
    return name.substr(vorsilbe.size(), name.size() - vorsilbe.size() - PNG.size());
}

einbau::Ergebnis<Blatt> blatt_laden(const umd::UmdContainer& container, std::string_view eintrag,
                                    std::string_view wer, std::span<const std::uint8_t> png) {
    const auto* e = finde_eintrag(container, eintrag);
    // This error names the entry, not `wer`, matching the header's description.
    if (!e) return std::unexpected(text::f("{} steht nicht im Container", eintrag));
    auto alt = container.lese(*e);
    if (!alt) return std::unexpected(text::f("{}: {}", wer, alt.error().debug()));
    auto textur = dds::lese(*alt);
    if (!textur) return std::unexpected(text::f("{}: {}", wer, textur.error()));
    auto bild = bild::pngweg::lese_bytes(png);
    if (!bild) return std::unexpected(text::f("{}: {}", wer, bild.error()));
    return Blatt{e->name, std::move(*alt), std::move(*textur), std::move(*bild)};
}

einbau::Ergebnis<NeuesBlatt> blatt_schreiben(const Blatt& blatt, std::string_view wer) {
    const auto fehler = [&](const std::string& f) { return std::unexpected(text::f("{}: {}", wer, f)); };
    // The larger side as the smallest edge: the chain stops after the
    // full-size level.
    const auto format = blatt.alt_textur.format;
    auto mips = textur::mipkette(blatt.bild, format, std::max(blatt.bild.breite, blatt.bild.hoehe));
    if (!mips) return fehler(mips.error());
    // Counted before the chain is moved into the texture.
    const std::size_t stufen = mips->size();
    const textur::Textur neu{.palette = 0,
                             .mips = std::move(*mips),
                             .usize = blatt.bild.breite,
                             .vsize = blatt.bild.hoehe,
                             .format = format};
    // The shipped entry's bytes serve as the pattern for the written DDS, as blatt_schreiben's
    // contract describes.
    auto bytes = dds::schreibe_wie(blatt.alt, neu);
    if (!bytes) return fehler(bytes.error());
    return NeuesBlatt{std::move(*bytes), stufen};
}

einbau::Ergebnis<Ersatz> ersatz(const umd::UmdContainer& container, std::span<const einbau::Eintrag> buendel,
                                bool weich, bool modern) {
    // Names are checked before anything is built, so one misnamed picture fails the whole step.
    PRUEFE(namen_pruefen(buendel));
    Ersatz aus;
    for (const auto& ikone : VERBESSERT) {
        const auto* png = bild_waehlen(ikone, buendel, weich, modern, aus.bericht);
        if (!png) continue;
        VERSUCH(blatt, blatt_laden(container, ikone.eintrag(), ikone.name, png->bytes));
        // The decoded picture must match the table exactly: "alarm" needs 512x512, so a 256x256
        // picture fails the whole step rather than being scaled.
        if (blatt.bild.breite != ikone.breite || blatt.bild.hoehe != ikone.hoehe) {
            return std::unexpected(text::f("{}: Rekonstruktion ist {}x{}, erwartet {}x{}", ikone.name,
                                           blatt.bild.breite, blatt.bild.hoehe, ikone.breite, ikone.hoehe));
        }
        VERSUCH(neu, blatt_schreiben(blatt, ikone.name));
        const auto& alt = blatt.alt_textur;
        // The format is printed on both sides because the new sheet keeps the shipped one.
        aus.bericht.push_back(text::f("  {}: {}x{} {} -> {}x{} {}, {} Stufen, {} -> {} B", ikone.name, alt.usize,
                                      alt.vsize, alt.format.name(), blatt.bild.breite, blatt.bild.hoehe,
                                      alt.format.name(), neu.stufen, blatt.alt.size(), neu.bytes.size()));
        aus.ersetzungen.push_back({blatt.eintrag, std::move(neu.bytes)});
        aus.sicherungen.push_back({std::move(blatt.eintrag), std::move(blatt.alt)});
    }
    // Layouts are patched only when an icon changed; layouts_richten reads the sizes before it
    // appends layouts, so only icon sheets drive them.
    if (!aus.ersetzungen.empty()) PRUEFE(layouts_richten(container, aus));
    return aus;
}

}  // namespace hud
