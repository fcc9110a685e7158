// Take-back of changes made inside the existing container: the shipped bytes
// kept in paket.bak and silencer.bak, and an entry hidden under another name.
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "formate/umd.hpp"

namespace einbau {

namespace {

constexpr std::string_view PAKET = "Ingredients_Obj.usx";
constexpr std::string_view VERSTECKT = "Ingredients_Obz.usx";

bool endet_mit(std::string_view name, std::string_view ende) { return name.ends_with(ende); }

// The entry a kept range belongs to. Its position is absolute, so it is only
// valid while the container's layout is the one it was taken from: the range
// must be exactly one entry's (for paket.bak the weapon package's, hidden or
// not) and lie before the directory, or writing it back would cut across
// entries or into the directory.
bool bereich_passt(const umd::UmdContainer& c, std::string_view datei, std::uint64_t pos, std::uint64_t laenge) {
    if (pos > c.dir_offset || laenge > c.dir_offset - pos) return false;
    for (const auto& e : c.eintraege) {
        if (datei == "paket.bak" && !endet_mit(e.name, PAKET) && !endet_mit(e.name, VERSTECKT)) continue;
        if (e.offset == pos && e.groesse == laenge) return true;
    }
    return false;
}

Ergebnis<void> zurueckschreiben(const Lage& lage, const umd::UmdContainer& c, std::string_view name, Bericht& bericht) {
    const auto pfad = lage.systemordner / name;
    if (!datei::existiert(pfad)) return {};
    VERSUCH(inhalt, mit_anzeige(datei::lies(pfad)));
    const bool zurueck = inhalt.size() > 8;
    if (zurueck) {
        std::uint64_t pos = 0;
        for (int i = 7; i >= 0; --i) pos = (pos << 8) | inhalt[static_cast<std::size_t>(i)];
        const auto bytes = std::span<const std::uint8_t>(inhalt).subspan(8);
        if (!bereich_passt(c, name, pos, bytes.size())) {
            return std::unexpected(text::f("{}: passt nicht zum Container (Offset {}, {} Bytes) -- nichts zurueckgeschrieben",
                                           name, pos, bytes.size()));
        }
        PRUEFE(an_ort_schreiben(lage, pos, bytes));
        bericht.push_back(text::f("{}: {} Bytes im Container zurueckgeschrieben", name, bytes.size()));
    }
    // A backup left behind after a write-back would be written back again
    // over a later install; one that holds no bytes does no harm.
    if (auto weg = datei::loesche(pfad); !weg && zurueck) {
        return std::unexpected(text::f("{} nicht geloescht: {}", name, weg.error().anzeige()));
    }
    return {};
}

}  // namespace

Ergebnis<void> container_aufraeumen(const Lage& lage, Bericht& bericht) {
    // Opened before anything is written: the kept ranges are checked against
    // its directory, which writing them back leaves unchanged.
    VERSUCH(c, mit_anzeige(umd::UmdContainer::oeffnen(lage.umd_datei)));
    PRUEFE(zurueckschreiben(lage, c, "paket.bak", bericht));
    PRUEFE(zurueckschreiben(lage, c, "silencer.bak", bericht));

    bool versteckt = false;
    for (const auto& e : c.eintraege) versteckt = versteckt || endet_mit(e.name, VERSTECKT);
    if (!versteckt) return {};
    PRUEFE(mit_anzeige(umd::UmdContainer::verstecke_eintrag(lage.umd_datei, VERSTECKT, 'j')));
    bericht.push_back("Ausgeblendeter Containereintrag wieder eingeblendet");
    return {};
}

Ergebnis<std::vector<std::uint8_t>> eintrag_aus_container(const Lage& lage, std::string_view name) {
    VERSUCH(c, mit_anzeige(umd::UmdContainer::oeffnen(lage.umd_datei)));
    for (const auto& e : c.eintraege) {
        if (!endet_mit(e.name, name)) continue;
        VERSUCH(d, mit_anzeige(datei::Datei::lesen(lage.umd_datei)));
        // The size comes from the directory: a range past the file's end
        // fails like the read would, before its buffer is allocated.
        VERSUCH(laenge, mit_anzeige(d.groesse()));
        if (std::uint64_t{e.offset} + e.groesse > laenge) return std::unexpected(datei::IoFehler::dateiende().anzeige());
        std::vector<std::uint8_t> bytes(e.groesse);
        PRUEFE(mit_anzeige(d.lies_an(e.offset, bytes)));
        return bytes;
    }
    return std::unexpected(text::f("{} steht nicht im Container", name));
}

Ergebnis<std::vector<std::uint8_t>> paket_aus_container(const Lage& lage) { return eintrag_aus_container(lage, PAKET); }

}  // namespace einbau
