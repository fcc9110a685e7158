// The verified container swap: a complete new container is written next to
// the old one, compared with it, and only then renamed over it.
#include <algorithm>
#include <cstring>
#include <functional>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "formate/umd.hpp"

namespace einbau {

namespace {

// Compares `laenge` bytes piece by piece; `gleich(pos, n)` compares the n
// bytes at `pos` (counted from the start of the compared range).
template <class Vergleich>
Ergebnis<bool> stueckweise(std::uint64_t laenge, std::size_t stueck, Vergleich gleich) {
    for (std::uint64_t pos = 0; pos < laenge;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(laenge - pos, stueck));
        VERSUCH(ja, gleich(pos, n));
        if (!ja) return false;
        pos += n;
    }
    return true;
}

// The replacements under their entries' full names, for the writer, and per
// directory entry the replacement it must end up holding (none: its old
// bytes; a later replacement of the same entry wins, as in the writer). The
// check goes by these positions, so no other entry that merely shares a
// name's ending escapes the comparison.
struct Aufgeloest {
    std::vector<umd::Ersetzung> ersetzungen;
    std::vector<const Eintrag*> je_eintrag;
};

Ergebnis<Aufgeloest> aufloesen(const umd::UmdContainer& c, std::span<const Eintrag> ersatz) {
    Aufgeloest a{{}, std::vector<const Eintrag*>(c.eintraege.size(), nullptr)};
    for (const auto& r : ersatz) {
        // An empty name would end every entry's name and so pick the first.
        const auto treffer = std::find_if(c.eintraege.begin(), c.eintraege.end(), [&](const umd::UmdEintrag& e) {
            return !r.name.empty() && e.name.ends_with(r.name);
        });
        if (treffer == c.eintraege.end()) return std::unexpected(text::f("{} steht nicht im Container", r.name));
        a.ersetzungen.push_back({treffer->name, r.bytes});
        a.je_eintrag[static_cast<std::size_t>(treffer - c.eintraege.begin())] = &r;
    }
    return a;
}

// Puts the written file on disk before it can take the old one's place, so a
// power cut after the rename cannot leave a container whose data never
// reached the disk. Done after the comparison, which reads from the cache
// while the system is already writing the file out.
Ergebnis<void> auf_platte(const std::filesystem::path& neu, const Stoerung& stoerung) {
    PRUEFE(mit_anzeige(schritt(stoerung, Schritt::AufPlatte)));
    VERSUCH(d, mit_anzeige(datei::Datei::aendern(neu)));
    return mit_anzeige(d.auf_platte());
}

// The new container System/dynamic-pc.umd.neu written by `schreiben`, checked
// against the old one by `pruefen`, put on disk and renamed over the old one.
// Every failure removes the new file (it may be as large as the container)
// and leaves the old container as it was.
Ergebnis<void> neubau_tauschen(const Lage& lage, const Stoerung& stoerung,
                               const std::function<Ergebnis<void>()>& schreiben,
                               const std::function<Ergebnis<void>()>& pruefen) {
    const auto neu = lage.neubau();
    // A stale file of an earlier failed run; usually there is none.
    (void)datei::loesche(neu);
    auto verwerfen = [&](std::string text) -> Ergebnis<void> {
        if (schritt(stoerung, Schritt::Loeschen)) (void)datei::loesche(neu);
        return std::unexpected(std::move(text));
    };

    auto geschrieben = mit_anzeige(schritt(stoerung, Schritt::Schreiben));
    if (geschrieben) geschrieben = schreiben();
    if (!geschrieben) return verwerfen(text::f("Neubau: {}", geschrieben.error()));
    if (auto r = pruefen(); !r) return verwerfen(text::f("Nachpruefung fehlgeschlagen, nichts getauscht: {}", r.error()));
    if (auto r = auf_platte(neu, stoerung); !r) return verwerfen(text::f("Neubau: {}", r.error()));

    auto getauscht = schritt(stoerung, Schritt::Umbenennen);
    if (getauscht) getauscht = datei::umbenenne(neu, lage.umd_datei);
    if (!getauscht) return verwerfen(text::f("Umbenennen: {}", getauscht.error().anzeige()));
    return {};
}

// The new container against the old one: same entries in the same order,
// every entry on a 16-byte boundary, the replaced entries holding exactly the
// caller's bytes and every other entry the old bytes. The error is the first
// finding.
Ergebnis<void> nachpruefen(const umd::UmdContainer& alt, const std::filesystem::path& neu_pfad,
                           const std::vector<const Eintrag*>& je_eintrag, const Stoerung& stoerung) {
    PRUEFE(mit_anzeige(schritt(stoerung, Schritt::Vergleichen)));
    VERSUCH(neu, mit_anzeige(umd::UmdContainer::oeffnen(neu_pfad)));
    if (neu.eintraege.size() != alt.eintraege.size()) {
        return std::unexpected(text::f("Eintragszahl {} statt {}", neu.eintraege.size(), alt.eintraege.size()));
    }
    VERSUCH(alt_datei, mit_anzeige(datei::Datei::lesen(alt.pfad)));
    VERSUCH(neu_datei, mit_anzeige(datei::Datei::lesen(neu_pfad)));
    std::vector<std::uint8_t> puffer_alt(umd::vergleichsblock), puffer_neu(umd::vergleichsblock);
    for (std::size_t i = 0; i < alt.eintraege.size(); ++i) {
        const auto& a = alt.eintraege[i];
        const auto& n = neu.eintraege[i];
        if (n.name != a.name) return std::unexpected(text::f("Reihenfolge weicht ab: {} statt {}", n.name, a.name));
        if (n.offset % 16 != 0) return std::unexpected(text::f("{} liegt bei {} und damit unausgerichtet", n.name, n.offset));
        const Eintrag* ersetzt = je_eintrag[i];
        const std::uint64_t soll = ersetzt ? ersetzt->bytes.size() : a.groesse;
        if (n.groesse != soll) return std::unexpected(text::f("{}: {} statt {} Byte", n.name, n.groesse, soll));
        Ergebnis<bool> gleich = false;
        if (ersetzt) {
            gleich = stueckweise(soll, umd::vergleichsblock, [&](std::uint64_t pos, std::size_t k) -> Ergebnis<bool> {
                PRUEFE(mit_anzeige(neu_datei.lies_an(n.offset + pos, std::span(puffer_neu).first(k))));
                return std::memcmp(puffer_neu.data(), ersetzt->bytes.data() + pos, k) == 0;
            });
        } else {
            gleich = inhalte_gleich(alt_datei, a.offset, neu_datei, n.offset, soll, puffer_alt, puffer_neu);
        }
        if (!gleich) return std::unexpected(gleich.error());
        if (!*gleich) return std::unexpected(text::f("{} hat abweichenden Inhalt", n.name));
    }
    return {};
}

}  // namespace

datei::Ergebnis<void> schritt(const Stoerung& stoerung, Schritt s) {
    if (stoerung) {
        if (auto fehler = stoerung(s)) return std::unexpected(std::move(*fehler));
    }
    return {};
}

Ergebnis<bool> inhalte_gleich(const datei::Datei& alt, std::uint64_t alt_pos, const datei::Datei& neu,
                              std::uint64_t neu_pos, std::uint64_t laenge, std::span<std::uint8_t> puffer_alt,
                              std::span<std::uint8_t> puffer_neu) {
    return stueckweise(laenge, std::min(puffer_alt.size(), puffer_neu.size()),
                       [&](std::uint64_t pos, std::size_t n) -> Ergebnis<bool> {
                           PRUEFE(mit_anzeige(alt.lies_an(alt_pos + pos, puffer_alt.first(n))));
                           PRUEFE(mit_anzeige(neu.lies_an(neu_pos + pos, puffer_neu.first(n))));
                           return std::memcmp(puffer_alt.data(), puffer_neu.data(), n) == 0;
                       });
}

Ergebnis<void> container_ersetzen(const Lage& lage, std::span<const Eintrag> ersatz, Bericht& bericht,
                                  const Stoerung& stoerung) {
    VERSUCH(alt, mit_anzeige(umd::UmdContainer::oeffnen(lage.umd_datei)));
    VERSUCH(aufgeloest, aufloesen(alt, ersatz));
    const auto neu = lage.neubau();
    PRUEFE(neubau_tauschen(
        lage, stoerung,
        [&]() -> Ergebnis<void> {
            PRUEFE(mit_anzeige(alt.ersetze_mehrere(aufgeloest.ersetzungen, neu)));
            const auto groesse = datei::metadaten(neu);
            bericht.push_back(text::f("Container neu gebaut: {} B", groesse ? groesse->groesse : 0));
            return {};
        },
        [&]() -> Ergebnis<void> {
            PRUEFE(nachpruefen(alt, neu, aufgeloest.je_eintrag, stoerung));
            bericht.push_back("Nachgeprueft: alle 20.252 Eintraege ausgerichtet, alle anderen bytegleich");
            return {};
        }));
    bericht.push_back("Getauscht.");
    return {};
}

namespace {

constexpr std::uint64_t kKopierblock = umd::kopierblock;

// The container with `neu` over the range at `position`, written to the
// path of a new container by copying the old one in blocks.
Ergebnis<void> kopie_schreiben(const Lage& lage, std::uint64_t position, std::span<const std::uint8_t> neu) {
    VERSUCH(alt, mit_anzeige(datei::Datei::lesen(lage.umd_datei)));
    VERSUCH(laenge, mit_anzeige(alt.groesse()));
    VERSUCH(kopie, mit_anzeige(datei::Datei::erzeugen(lage.neubau())));
    std::vector<std::uint8_t> puffer(static_cast<std::size_t>(std::min(laenge, kKopierblock)));
    const std::uint64_t ende = position + neu.size();
    for (std::uint64_t pos = 0; pos < laenge;) {
        const auto stueck = std::span(puffer).first(static_cast<std::size_t>(std::min(laenge - pos, kKopierblock)));
        PRUEFE(mit_anzeige(alt.lies_an(pos, stueck)));
        const std::uint64_t von = std::max(pos, position);
        const std::uint64_t bis = std::min(pos + stueck.size(), ende);
        if (von < bis) std::memcpy(stueck.data() + (von - pos), neu.data() + (von - position), bis - von);
        PRUEFE(mit_anzeige(kopie.schreibe_an(pos, stueck)));
        pos += stueck.size();
    }
    return {};
}

// The copy against the container: as long, the range holding `neu`, every
// other byte the old one.
Ergebnis<void> kopie_pruefen(const Lage& lage, std::uint64_t position, std::span<const std::uint8_t> neu) {
    VERSUCH(alt, mit_anzeige(datei::Datei::lesen(lage.umd_datei)));
    VERSUCH(kopie, mit_anzeige(datei::Datei::lesen(lage.neubau())));
    VERSUCH(laenge, mit_anzeige(alt.groesse()));
    VERSUCH(kopie_laenge, mit_anzeige(kopie.groesse()));
    if (kopie_laenge != laenge) return std::unexpected(text::f("{} statt {} B", kopie_laenge, laenge));
    VERSUCH(bereich, mit_anzeige(kopie.lies_stueck(position, neu.size())));
    if (!std::ranges::equal(bereich, neu)) return std::unexpected(text::f("Bereich an Offset {} weicht ab", position));
    std::vector<std::uint8_t> puffer_alt(umd::vergleichsblock), puffer_kopie(umd::vergleichsblock);
    const std::uint64_t ende = position + neu.size();
    VERSUCH(vorne, inhalte_gleich(alt, 0, kopie, 0, position, puffer_alt, puffer_kopie));
    VERSUCH(hinten, inhalte_gleich(alt, ende, kopie, ende, laenge - ende, puffer_alt, puffer_kopie));
    if (!vorne || !hinten)
        return std::unexpected(text::f("Bytes ausserhalb des Bereichs an Offset {} weichen ab", position));
    return {};
}

}  // namespace

Ergebnis<void> an_ort_schreiben(const Lage& lage, std::uint64_t position, std::span<const std::uint8_t> neu,
                                const Stoerung& stoerung) {
    return neubau_tauschen(
        lage, stoerung, [&] { return kopie_schreiben(lage, position, neu); },
        [&]() -> Ergebnis<void> {
            PRUEFE(mit_anzeige(schritt(stoerung, Schritt::Vergleichen)));
            return kopie_pruefen(lage, position, neu);
        });
}

}  // namespace einbau
