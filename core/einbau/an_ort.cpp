// The same-size weapon package builder and the install that puts its package
// at the shipped one's position in the container.
#include "einbau/an_ort.hpp"

#include <algorithm>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/pruefung.hpp"
#include "formate/umd.hpp"
#include "formate/upkg.hpp"

namespace einbau {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Mesh = staticmesh::StaticMesh;

constexpr std::string_view kPaketname = "Ingredients_Obj.usx";

// A format error that crosses into the pipeline as its debug form.
template <class T, class E>
Ergebnis<T> mit_debug(std::expected<T, E> r) {
    if (!r) return std::unexpected(r.error().debug());
    return std::move(*r);
}

// One weapon whose tube the same-size build rounds.
struct Waffe {
    bool Wunsch::*gewaehlt;
    std::string_view mesh;
    std::string_view daten;        // "{daten} ausserhalb des Pakets"
    std::string_view bezeichnung;  // "{bezeichnung} hat schon {} Seiten ..."
    std::string_view kuerzel;      // the report's weapon name
    std::string_view drahtgitter;  // the shipped wireframe's edge count, as the report shows it
    std::uint32_t Wunsch::*seitenzahl;
    Baustellen::Fn<Ergebnis<bool>(const Mesh&)> Baustellen::*ist_original;
    Rundungsfunktion Baustellen::*runden;
    // The side count of the tube as it stands.
    Ergebnis<std::uint32_t> (*seiten)(const Baustellen&, const Mesh&);
};

Ergebnis<std::uint32_t> gewehrseiten(const Baustellen& b, const Mesh& m) {
    return b.seiten_am_ring(m, 20.039f);
}
Ergebnis<std::uint32_t> pistolenseiten(const Baustellen& b, const Mesh& m) {
    return b.seiten_am_ring_um(m, 14.658f, 0.0042f, 4.5661f, 1.5909f);
}

constexpr Waffe kWaffen[] = {
    {&Wunsch::gewehr, "FN2000_SAM_Frame", "Rahmendaten", "Das Gewehr", "SC-20K", "627", &Wunsch::gewehr_seitenzahl,
     &Baustellen::muendung_ist_original, &Baustellen::runde_muendung_schonend, gewehrseiten},
    {&Wunsch::pistole, "FN57_SAM_Frame", "Pistolendaten", "Die Pistole", "SC-Pistole", "514",
     &Wunsch::pistole_seitenzahl, &Baustellen::pistole_ist_original, &Baustellen::runde_pistole, pistolenseiten},
};

// Rounds one weapon's tube in `kopie` (the package in the making) within its
// object's bytes; returns the export index it changed.
Ergebnis<std::size_t> waffe_runden(const Waffe& waffe, const upkg::Paket& paket, Bytes& kopie, const Wunsch& w,
                                   const Baustellen& b, Bericht& bericht) {
    const auto index = paket.finde_export(waffe.mesh);
    if (!index) return std::unexpected(text::f("{} fehlt", waffe.mesh));
    const auto daten = paket.objekt_daten(kopie, *index);
    if (!daten) return std::unexpected(text::f("{} ausserhalb des Pakets", waffe.daten));
    VERSUCH(mesh, mit_debug(Mesh::lese(*daten)));
    VERSUCH(original, (b.*waffe.ist_original)(mesh));
    if (!original) {
        VERSUCH(seiten, waffe.seiten(b, mesh));
        return std::unexpected(text::f("{} hat schon {} Seiten -- nichts geaendert.", waffe.bezeichnung, seiten));
    }
    VERSUCH(umbau, objekt_umbauen(*daten, w.*waffe.seitenzahl, b.*waffe.runden));
    std::ranges::copy(umbau.daten, kopie.begin() + paket.exporte[*index].serial_offset);
    const auto& r = umbau.rundung;
    bericht.push_back(text::f("{} ({}): Rohr {} -> {} Seiten, {} -> {} Vertices, Drahtgitter {} -> {}", waffe.kuerzel,
                              waffe.mesh, r.seiten_vorher, r.seiten_nachher, r.vertices_vorher, r.vertices_nachher,
                              waffe.drahtgitter, umbau.drahtgitter_kanten));
    return *index;
}

// Every object but the changed ones must keep its place, its size and its
// bytes; the changed ones must still read as static meshes. Returns the
// number of objects found byte-equal.
Ergebnis<std::size_t> stellen_pruefen(std::span<const std::uint8_t> vorher, const upkg::Paket& alt,
                                      std::span<const std::uint8_t> nachher, const upkg::Paket& neu,
                                      std::span<const std::size_t> geaendert) {
    if (neu.exporte.size() != alt.exporte.size()) return std::unexpected(std::string("Objektzahl hat sich geaendert"));
    std::size_t bytegleich = 0;
    for (std::size_t i = 0; i < alt.exporte.size(); ++i) {
        const auto& a = alt.exporte[i];
        const auto& n = neu.exporte[i];
        if (std::ranges::find(geaendert, i) != geaendert.end()) {
            if (n.serial_groesse == 0) continue;
            const auto daten = neu.objekt_daten(nachher, i);
            if (!daten || !Mesh::lese(*daten))
                return std::unexpected(text::f("{} ist nach dem Umbau unlesbar", a.objekt_name));
            continue;
        }
        if (n.serial_offset != a.serial_offset || n.serial_groesse != a.serial_groesse)
            return std::unexpected(text::f("{} haette sich verschoben", a.objekt_name));
        if (a.serial_groesse == 0) continue;
        // Both read the same range of two equally long buffers.
        const auto x = alt.objekt_daten(vorher, i);
        const auto y = neu.objekt_daten(nachher, i);
        if (x.has_value() != y.has_value() || (x && !std::ranges::equal(*x, *y)))
            return std::unexpected(text::f("{} wurde unbeabsichtigt veraendert", a.objekt_name));
        ++bytegleich;
    }
    return bytegleich;
}

// The package's own checks after the build: places and bytes, structure and
// jump marks.
Ergebnis<std::string> selbst_pruefen(std::span<const std::uint8_t> vorher, const upkg::Paket& alt,
                                     std::span<const std::uint8_t> nachher, std::span<const std::size_t> geaendert) {
    VERSUCH(neu, mit_debug(upkg::Paket::lese(nachher)));
    VERSUCH(bytegleich, stellen_pruefen(vorher, alt, nachher, neu, geaendert));
    const auto zahlen = pruefung::zusammenfassung(pruefung::pruefe_paket(nachher, kPaketname));
    if (zahlen.fehler > 0) return std::unexpected(text::f("Strukturpruefung: {} Fehler", zahlen.fehler));
    VERSUCH(stand, marken_stand(nachher));
    if (!stand.falsch.empty())
        return std::unexpected(
            text::f("{} Sprungmarken zeigen daneben: {}", stand.falsch.size(), fmt::join(stand.falsch, "; ")));
    return text::f(
        "Geprueft: 0 Fehler, {} Warnungen, {} andere Objekte bytegleich und an derselben Stelle, {} "
        "Sprungmarken stimmen",
        zahlen.warnungen, bytegleich, stand.richtig);
}

bool etwas_gewaehlt(const Wunsch& w) {
    return (w.modellstufe != 0 && (w.gewehr || w.pistole || w.messer)) || w.textur_modus != 0 || w.sam_umbau ||
           w.da_brille || !w.taucher.empty() || w.hud_buendel || w.missionsbilder || w.ladebilder;
}

// ---------------------------------------------------------------------------
// The install.

// What the in-place way cannot do, in the order it is asked.
Ergebnis<void> ablehnen(const Wunsch& w) {
    const std::pair<bool, std::string_view> faelle[] = {
        {w.hud_buendel.has_value(), "das HUD"},
        {w.missionsbilder.has_value(), "die Missionsbilder"},
        {w.ladebilder.has_value(), "die Ladebilder"},
        {!w.taucher.empty(), "den Anzug"},
        {w.da_brille, "die DA-Brille"},
    };
    for (const auto& [gewuenscht, was] : faelle) {
        if (gewuenscht)
            return std::unexpected(text::f("Der schnelle Weg kann {} nicht -- das ist ein Fehler im Programm", was));
    }
    return {};
}

// A check mesh of the package read back from the container.
struct Kontrolle {
    std::string_view mesh;
    bool (*gilt)(const Wunsch&);
    // The report text, or the check's error text.
    Ergebnis<std::string> (*messen)(const Baustellen&, const Mesh&, const Wunsch&);
};

// Only the chosen weapons were rounded, so only they are checked.
constexpr Kontrolle kKontrollen[] = {
    {"FN2000_SAM_Frame", [](const Wunsch& w) { return w.gewehr && w.modellstufe >= 1; },
     [](const Baustellen& b, const Mesh& m, const Wunsch& w) -> Ergebnis<std::string> {
         VERSUCH(seiten, gewehrseiten(b, m));
         if (seiten != w.gewehr_seitenzahl)
             return std::unexpected(text::f("Kontrolle Gewehr: {} statt {} Seiten", seiten, w.gewehr_seitenzahl));
         return text::f("Gewehr {} Seiten", seiten);
     }},
    {"FN57_SAM_Frame", [](const Wunsch& w) { return w.pistole && (w.modellstufe == 1 || w.modellstufe == 2); },
     [](const Baustellen& b, const Mesh& m, const Wunsch& w) -> Ergebnis<std::string> {
         VERSUCH(seiten, pistolenseiten(b, m));
         if (seiten != w.pistole_seitenzahl) return std::unexpected(text::f("Kontrolle Pistole: {} Seiten", seiten));
         return text::f("Pistole {} Seiten", seiten);
     }},
    {"FN57_SAM_Frame", [](const Wunsch& w) { return w.pistole && w.modellstufe >= 3; },
     [](const Baustellen&, const Mesh& m, const Wunsch&) -> Ergebnis<std::string> {
         if (m.vertices.size() < 3000)
             return std::unexpected(text::f("Kontrolle Service-Pistole: nur {} Vertices", m.vertices.size()));
         return text::f("Service-Pistole {} Vertices", m.vertices.size());
     }},
    {"FN2000_SAM_ReflexSight", [](const Wunsch& w) { return w.gewehr && w.modellstufe >= 2; },
     [](const Baustellen&, const Mesh& m, const Wunsch&) -> Ergebnis<std::string> {
         if (m.vertices.size() < 131)
             return std::unexpected(text::f("Kontrolle Visier: nur {} Vertices", m.vertices.size()));
         return text::f("Visier {} Vertices", m.vertices.size());
     }},
};

// The check meshes as the game will load them: from the container.
Ergebnis<std::string> aus_dem_container(const Lage& lage, const Wunsch& w, const Baustellen& b) {
    VERSUCH(bytes, eintrag_aus_container(lage, kPaketname));
    VERSUCH(paket, mit_debug(upkg::Paket::lese(bytes)));
    std::vector<std::string> befunde;
    for (const auto& k : kKontrollen) {
        if (!k.gilt(w)) continue;
        const auto index = paket.finde_export(k.mesh);
        const auto daten = index ? paket.objekt_daten(bytes, *index) : std::nullopt;
        if (!daten) return std::unexpected(std::string("Kontrolle"));
        VERSUCH(mesh, mit_debug(Mesh::lese(*daten)));
        VERSUCH(befund, k.messen(b, mesh, w));
        befunde.push_back(std::move(befund));
    }
    return text::f("Kontrolle aus dem Container: {}", fmt::join(befunde, ", "));
}

Bytes sicherung(std::uint64_t position, std::span<const std::uint8_t> paket) {
    Bytes bak;
    bak.reserve(8 + paket.size());
    for (int i = 0; i < 8; ++i) bak.push_back(static_cast<std::uint8_t>(position >> (8 * i)));
    bak.insert(bak.end(), paket.begin(), paket.end());
    return bak;
}

}  // namespace

Ergebnis<Objektumbau> objekt_umbauen(std::span<const std::uint8_t> daten, std::uint32_t seiten,
                                     const Rundungsfunktion& rundung) {
    VERSUCH(mesh, mit_debug(Mesh::lese(daten)));
    const std::size_t kanten = mesh.drahtgitter.size() / 2;
    // The rounding depends on nothing but the mesh and the side count, so it
    // runs once; only the wireframe is cut shorter, edge by edge from its
    // end, until the mesh fits.
    VERSUCH(r, mit_debug(rundung(mesh, seiten)));
    Bytes geschrieben = mesh.schreibe();
    for (std::size_t k = 1; geschrieben.size() > daten.size(); ++k) {
        if (k > kanten || mesh.drahtgitter.size() < 2)
            return std::unexpected(
                text::f("{} Seiten passen nicht in {} B, auch nicht ohne Drahtgitter", seiten, daten.size()));
        mesh.drahtgitter.resize(mesh.drahtgitter.size() - 2);
        geschrieben = mesh.schreibe();
    }
    auto zurueck = Mesh::lese(geschrieben);
    if (!zurueck) return std::unexpected(text::f("Selbstpruefung: {}", zurueck.error().debug()));
    const auto uebrig = static_cast<std::uint32_t>(zurueck->drahtgitter.size() / 2);
    geschrieben.resize(daten.size(), 0);
    return Objektumbau{std::move(geschrieben), r, uebrig};
}

Ergebnis<Neubau> baue_paket_gleicher_groesse(std::span<const std::uint8_t> paket, Wunsch w, const Baustellen& b) {
    VERSUCH(alt, mit_debug(upkg::Paket::lese(paket)));
    if (!etwas_gewaehlt(w)) return std::unexpected(std::string("Nichts ausgewaehlt"));
    Bytes kopie(paket.begin(), paket.end());
    if (w.modellstufe >= 2) return std::unexpected(std::string("Diese Modellstufe braucht den Containerneubau"));

    Bericht bericht;
    std::vector<std::size_t> geaendert;
    if (w.modellstufe == 1) {
        for (const auto& waffe : kWaffen) {
            if (!(w.*waffe.gewaehlt)) continue;
            VERSUCH(index, waffe_runden(waffe, alt, kopie, w, b, bericht));
            geaendert.push_back(index);
        }
        // The rebuilt tail block lies where the mesh now ends; its mark must
        // point past its own payload there, as the game skips to it.
        if (auto r = marken_richten(paket, kopie); !r) return std::unexpected(r.error());
    }
    VERSUCH(geprueft, selbst_pruefen(paket, alt, kopie, geaendert));
    bericht.push_back(std::move(geprueft));
    return Neubau{std::move(kopie), std::move(bericht)};
}

Ergebnis<Bericht> einbauen_an_ort(const Lage& lage, Wunsch wunsch) {
    return einbauen_an_ort(lage, std::move(wunsch), Baustellen{});
}

Ergebnis<Bericht> einbauen_an_ort(const Lage& lage, Wunsch w, const Baustellen& b, const Stoerung& stoerung) {
    PRUEFE(ablehnen(w));
    Bericht bericht{text::f("Spiel: {}", datei::pfadtext(lage.spielordner))};
    // The kept position is absolute: it is taken from the shipped layout.
    if (container_umgebaut(lage)) {
        bericht.push_back("Frueheren Containerneubau zuruecknehmen\u2026");
        VERSUCH(zeilen, ausbauen_aus_container(lage));
        bericht.insert(bericht.end(), zeilen.begin(), zeilen.end());
    }
    PRUEFE(container_aufraeumen(lage, bericht));

    VERSUCH(vorher, mit_anzeige(umd::UmdContainer::oeffnen(lage.umd_datei)));
    const auto eintrag =
        std::ranges::find_if(vorher.eintraege, [](const umd::UmdEintrag& e) { return e.name.ends_with(kPaketname); });
    if (eintrag == vorher.eintraege.end()) return std::unexpected(text::f("{} steht nicht im Container", kPaketname));
    const std::uint64_t position = eintrag->offset;

    VERSUCH(altes_paket, eintrag_aus_container(lage, kPaketname));
    VERSUCH(neu, b.baue_paket_gleicher_groesse(altes_paket, w, b));
    bericht.insert(bericht.end(), neu.second.begin(), neu.second.end());
    if (neu.first.size() != altes_paket.size())
        return std::unexpected(std::string("Groesse stimmt nicht -- abgebrochen"));

    // On disk before the container changes, so the shipped bytes are never
    // lost; kept when anything below fails, so the next install or restore
    // writes them back.
    if (auto r = schreibe_sicher(lage.systemordner / "paket.bak", sicherung(position, altes_paket)); !r)
        return std::unexpected(text::f("Sicherung: {}", r.error()));
    PRUEFE(an_ort_schreiben(lage, position, neu.first, stoerung));

    VERSUCH(nachher, mit_anzeige(umd::UmdContainer::oeffnen(lage.umd_datei)));
    if (nachher.eintraege.size() != vorher.eintraege.size() || nachher.dateilaenge != vorher.dateilaenge)
        return std::unexpected(std::string("Container hat sich unerwartet veraendert"));
    bericht.push_back(text::f("Container: {} B an Offset {} ersetzt, Datei unveraendert {} B", neu.first.size(),
                              position, nachher.dateilaenge));
    if (datei::existiert(lage.lose_datei)) {
        (void)datei::loesche(lage.lose_datei);
        bericht.push_back("Lose Datei im Suchpfad entfernt -- es wird nur der Container geaendert");
    }

    VERSUCH(kontrolle, aus_dem_container(lage, w, b));
    bericht.push_back(std::move(kontrolle));
    // Only an install whose meshes checked out is marked as done.
    marke_schreiben(lage, w);
    return bericht;
}

}  // namespace einbau
