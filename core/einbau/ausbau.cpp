// RESTORE: the shipped entries from the backups back into the container, then
// the loose files and the marker of earlier installs.
#include <algorithm>
#include <iterator>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "einbau/hud.hpp"
#include "formate/upkg.hpp"

namespace einbau {

namespace fs = std::filesystem;

namespace {

// A package backup: the Lage accessor for its path, the container entry it restores, and the
// report prefix used when it does not read as a package.
struct Paketsicherung {
    fs::path (Lage::*pfad)() const;
    std::string_view eintrag;
    std::string_view unbrauchbar;
};

constexpr Paketsicherung PAKETSICHERUNGEN[] = {
    {&Lage::original_paket, "Ingredients_Obj.usx", "Sicherung unbrauchbar"},
    {&Lage::original_tex, "Ingredients_Tex.utx", "Textursicherung unbrauchbar"},
    {&Lage::original_sam, "ESam.ukx", "Sam-Sicherung unbrauchbar"},
    {&Lage::original_sam_tex, "ESam_TEX.utx", "Sam-Textursicherung unbrauchbar"},
};

// An image backup holds several entries in the form hud::sicherung_lesen reads; zeile follows the
// entry count in the report.
struct Bildsicherung {
    fs::path (Lage::*pfad)() const;
    std::string_view zeile;
};

constexpr Bildsicherung BILDSICHERUNGEN[] = {
    {&Lage::original_hud, "HUD-Blaetter zurueckgenommen"},
    {&Lage::original_maps, "Missionsbilder zurueckgenommen"},
    {&Lage::original_genload, "Ladebilder zurueckgenommen"},
};

}  // namespace

Ergebnis<Bericht> ausbauen_aus_container(const Lage& lage, const Stoerung& stoerung) {
    // Every backup is read and checked before anything is written, so a bad
    // one stops the restore with the container and all backups untouched.
    std::vector<Eintrag> liste;
    // A missing backup is skipped. One that exists is checked only by reading it as a package,
    // then goes back byte for byte under its entry name.
    for (const auto& s : PAKETSICHERUNGEN) {
        const fs::path pfad = (lage.*s.pfad)();
        if (!datei::existiert(pfad)) continue;
        VERSUCH(bytes, mit_anzeige(datei::lies(pfad)));
        if (auto p = upkg::Paket::lese(bytes); !p) {
            return std::unexpected(text::f("{}: {}", s.unbrauchbar, p.error().debug()));
        }
        liste.push_back({std::string(s.eintrag), std::move(bytes)});
    }
    Bericht bericht;
    for (const auto& s : BILDSICHERUNGEN) {
        const fs::path pfad = (lage.*s.pfad)();
        if (!datei::existiert(pfad)) continue;
        VERSUCH(bytes, mit_anzeige(datei::lies(pfad)));
        // These entries follow the package backups in table order; an empty image backup adds no
        // report line.
        VERSUCH(eintraege, hud::sicherung_lesen(bytes));
        if (!eintraege.empty()) bericht.push_back(text::f("{} {}", eintraege.size(), s.zeile));
        std::move(eintraege.begin(), eintraege.end(), std::back_inserter(liste));
    }
    // With no backup at all, nothing is opened, written or deleted, and the report stays empty.
    if (liste.empty()) return Bericht{};

    // All collected entries go into a single container replacement.
    PRUEFE(container_ersetzen(lage, liste, bericht, stoerung));
    // Only now: until the swap succeeded the backups are the one copy of the
    // shipped entries, and a failed restore must be repeatable.
    for (const auto& pfad : {lage.original_paket(), lage.original_tex(), lage.original_sam(), lage.original_sam_tex(),
                             lage.original_hud(), lage.original_maps(), lage.original_genload()}) {
        // Each delete runs only when schritt grants the Loeschen step; a failed delete or a
        // missing file is ignored.
        if (schritt(stoerung, Schritt::Loeschen)) (void)datei::loesche(pfad);
    }
    bericht.push_back("Container ist wieder im Auslieferungszustand.");
    return bericht;
}

// Undoes only the changes made inside the container; the loose file and the marker stay.
Ergebnis<Bericht> test_zuruecknehmen(const Lage& lage) {
    Bericht bericht;
    PRUEFE(container_aufraeumen(lage, bericht));
    bericht.push_back("Waffen sind wieder normal gross.");
    return bericht;
}

// The container is cleaned first, then the loose file is removed, because its path must be free
// before the saved earlier file is renamed onto it.
Ergebnis<Bericht> ausbauen(const Lage& lage) {
    Bericht bericht;
    PRUEFE(container_aufraeumen(lage, bericht));
    if (datei::existiert(lage.lose_datei)) {
        if (auto r = datei::loesche(lage.lose_datei); !r) return std::unexpected(text::f("Loeschen: {}", r.error().anzeige()));
        bericht.push_back(text::f("Geloescht: {}", datei::pfadtext(lage.lose_datei)));
    }
    const fs::path vorher = lage.staticmeshes_ordner / "Ingredients_Obj.usx.vorher";
    if (datei::existiert(vorher)) {
        if (auto r = datei::umbenenne(vorher, lage.lose_datei); !r) {
            return std::unexpected(text::f("Wiederherstellen: {}", r.error().anzeige()));
        }
        bericht.push_back("Vorherige Datei wiederhergestellt");
    }
    (void)datei::loesche(lage.marke());
    // The folder is removed only when listing it succeeded and found it empty.
    if (auto inhalt = datei::liste(lage.staticmeshes_ordner); inhalt && inhalt->empty()) {
        (void)datei::entferne_ordner(lage.staticmeshes_ordner);
    }
    bericht.push_back("Das Spiel ist wieder im Auslieferungszustand.");
    return bericht;
}

}  // namespace einbau
