// The checks after the swap: what the game will load is read back from the
// new container, and only an install that passes them all gets its marker.
#include <algorithm>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "einbau/hud.hpp"
#include "formate/dds.hpp"
#include "formate/skelett.hpp"
#include "formate/umd.hpp"
#include "formate/upkg.hpp"

namespace einbau {

namespace {

// Each check opens umd_datei again, so it reads the container as it now lies on disk.
Ergebnis<umd::UmdContainer> oeffnen(const Lage& lage) { return mit_anzeige(umd::UmdContainer::oeffnen(lage.umd_datei)); }

// Looks up one replaced entry by name, reads it and compares it byte for byte with what was meant
// to go in. A difference reports both sizes, for example "kam anders an (1200 statt 1300 B)".
Ergebnis<void> angekommen(const umd::UmdContainer& container, const Eintrag& e) {
    const auto* eintrag = hud::finde_eintrag(container, e.name);
    if (!eintrag) return std::unexpected(text::f("Kontrolle: {} steht nicht mehr im Container", e.name));
    const auto gelesen = container.lese(*eintrag);
    if (!gelesen) return std::unexpected(text::f("Kontrolle: {}: {}", e.name, gelesen.error().debug()));
    if (*gelesen != e.bytes) {
        return std::unexpected(
            text::f("Kontrolle: {} kam anders an ({} statt {} B)", e.name, gelesen->size(), e.bytes.size()));
    }
    return {};
}

// Every layout must record the size of every redrawn icon it uses. A layout
// the container lacks or that does not parse is no concern of the install.
Ergebnis<void> layouts_pruefen(const umd::UmdContainer& container) {
    // Only the layout names listed in hud::LAYOUTS are checked.
    for (const auto name : hud::LAYOUTS) {
        const auto* eintrag = hud::finde_eintrag(container, name);
        if (!eintrag) continue;
        const auto bytes = container.lese(*eintrag);
        if (!bytes) return std::unexpected(text::f("Kontrolle: {}: {}", name, bytes.error().debug()));
        const auto blaetter = hud::layout_lesen(*bytes);
        if (!blaetter) continue;
        for (const auto& ikone : hud::VERBESSERT) {
            const auto pfad = ikone.eintrag();
            // Only the first sheet whose name matches the icon's entry path through blatt_passt is
            // looked at.
            const auto blatt = std::ranges::find_if(
                *blaetter, [&](const hud::Layouteintrag& b) { return hud::blatt_passt(pfad, b.name); });
            // An icon the layout does not list passes. A listed icon fails only when its recorded
            // width or height differs from the table's size.
            if (blatt != blaetter->end() && (blatt->breite != ikone.breite || blatt->hoehe != ikone.hoehe)) {
                return std::unexpected(
                    text::f("Kontrolle: {} traegt fuer {} noch {}x{}", name, ikone.name, blatt->breite, blatt->hoehe));
            }
        }
    }
    return {};
}

// Every entry must arrive before the layouts are checked. Only then is the report line written.
Ergebnis<void> hud_pruefen(const Lage& lage, std::span<const Eintrag> hud_ersatz, Bericht& bericht) {
    VERSUCH(container, oeffnen(lage));
    for (const auto& e : hud_ersatz) PRUEFE(angekommen(container, e));
    PRUEFE(layouts_pruefen(container));
    std::string groessen;
    // The sizes come from the replacement bytes, which are equal to the container's bytes once
    // angekommen has passed. Entries that dds::lese cannot read are left out of the list, which
    // reads like "64x64, 128x128".
    for (const auto& e : hud_ersatz) {
        const auto t = dds::lese(e.bytes);
        if (!t) continue;
        if (!groessen.empty()) groessen += ", ";
        groessen += text::f("{}x{}", t->usize, t->vsize);
    }
    bericht.push_back("HUD im Container bestaetigt: " + groessen);
    return {};
}

// Only checks that each picture entry arrived. The report counts the entries handed in.
Ergebnis<void> bilder_pruefen(const Lage& lage, std::span<const Eintrag> bild_ersatz, Bericht& bericht) {
    VERSUCH(container, oeffnen(lage));
    for (const auto& e : bild_ersatz) PRUEFE(angekommen(container, e));
    bericht.push_back(
        text::f("Missions- und Ladebilder im Container bestaetigt: {} Blatt/Blaetter", bild_ersatz.size()));
    return {};
}

// Turns the package reader's error into its debug text, so VERSUCH can pass it on as this file's
// error type.
Ergebnis<upkg::Paket> paket_lesen(std::span<const std::uint8_t> bytes) {
    auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(paket.error().debug());
    return std::move(*paket);
}

// Reads the weapon package back from the container and compares only its export count with the
// package from before the swap.
Ergebnis<void> waffenpaket_pruefen(const Lage& lage, std::span<const std::uint8_t> altes_paket, Bericht& bericht) {
    VERSUCH(neu, eintrag_aus_container(lage, "Ingredients_Obj.usx"));
    VERSUCH(neues_paket, paket_lesen(neu));
    VERSUCH(altes, paket_lesen(altes_paket));
    if (neues_paket.exporte.size() != altes.exporte.size()) {
        return std::unexpected(std::string("Kontrolle: Objektzahl stimmt nicht"));
    }
    bericht.push_back(
        text::f("Kontrolle aus dem Container: Paket {} B, {} Objekte", neu.size(), neues_paket.exporte.size()));
    return {};
}

// A rebuilt head has more render vertices than the mesh has wedges; the
// shipped one has exactly as many.
Ergebnis<void> sam_pruefen(const Lage& lage, Bericht& bericht) {
    VERSUCH(bytes, eintrag_aus_container(lage, "ESam.ukx"));
    VERSUCH(paket, paket_lesen(bytes));
    const auto sam = std::ranges::find_if(paket.exporte, [](const upkg::ExportEintrag& e) { return e.objekt_name == "SamA"; });
    if (sam == paket.exporte.end()) return std::unexpected(std::string("Kontrolle: SamA fehlt"));
    // The export's position in the list is the index that objekt_daten takes.
    const auto daten = paket.objekt_daten(bytes, static_cast<std::size_t>(sam - paket.exporte.begin()));
    if (!daten) return std::unexpected(std::string("Kontrolle: SamA ohne Daten"));
    const auto mesh = skelett::lese_mit_namen(*daten, paket.namen);
    if (!mesh) return std::unexpected(text::f("Kontrolle: {}", mesh.error().anzeige()));
    const auto render = skelett::finde_render(*daten, *mesh);
    if (!render) return std::unexpected(std::string("Kontrolle: SamA ohne Renderteil"));
    bericht.push_back(text::f("Kontrolle aus dem Container: SamA hat {} Rendervertices", render->vertices.size()));
    // Example: 1200 wedges and 1200 render vertices fail as the old goggles, while 1201 vertices
    // pass.
    if (render->vertices.size() <= mesh->wedges.size()) {
        return std::unexpected(std::string("Kontrolle: SamA traegt noch die alte Brille"));
    }
    return {};
}

}  // namespace

// Checks in a fixed order: HUD, pictures, the weapon package, then Sam when he was rebuilt. The
// first failure returns its text and no marker is written. The report is taken by value and
// returned with the new lines added.
Ergebnis<Bericht> nachkontrolle(const Lage& lage, const Wunsch& wunsch, Bericht bericht,
                                std::span<const std::uint8_t> altes_paket, std::span<const Eintrag> hud_ersatz,
                                std::span<const Eintrag> bild_ersatz) {
    if (!hud_ersatz.empty()) PRUEFE(hud_pruefen(lage, hud_ersatz, bericht));
    if (!bild_ersatz.empty()) PRUEFE(bilder_pruefen(lage, bild_ersatz, bericht));
    // Runs on every install, whatever was requested.
    PRUEFE(waffenpaket_pruefen(lage, altes_paket, bericht));
    if (wunsch.sam_umbau) PRUEFE(sam_pruefen(lage, bericht));
    // The marker is written only after every check has passed.
    marke_schreiben(lage, wunsch);
    return bericht;
}

}  // namespace einbau
