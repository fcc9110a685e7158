#include "formate/umd.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "basis/bytes.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace umd {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t eintraege_max = 10'000'000;
constexpr std::int64_t namenslaenge_max = 4096;
// Smallest directory record: one-byte name length, one name byte, three words.
constexpr std::uint64_t eintrag_min = 1 + 1 + 12;
// Room for the most entries the count allows, each at its smallest; a real
// directory is a few MiB. Keeps a damaged footer from asking for gigabytes.
constexpr std::uint64_t verzeichnis_max = 256ull << 20;
constexpr std::uint64_t ausrichtung = 16;

// The directory region, from its offset up to the footer of a file of the
// given length.
Ergebnis<std::vector<std::uint8_t>> lies_verzeichnis(const datei::Datei& datei, std::uint32_t dir_offset,
                                                     std::uint64_t laenge) {
    const std::uint64_t groesse = laenge - fuss_laenge - dir_offset;
    if (groesse > verzeichnis_max) {
        return std::unexpected(UmdFehler::kein_archiv(text::f("Tabelle zu gross ({} Bytes)", groesse)));
    }
    VERSUCH(bytes, datei.lies_stueck(dir_offset, groesse));
    return bytes;
}

Ergebnis<std::vector<UmdEintrag>> parse_verzeichnis(std::span<const std::uint8_t> bytes) {
    reader::Leser l(bytes);
    VERSUCH(anzahl, l.index());
    if (anzahl < 0 || anzahl > eintraege_max) {
        return std::unexpected(UmdFehler::kein_archiv(text::f("Unplausible Eintragsanzahl {}", anzahl)));
    }
    std::vector<UmdEintrag> eintraege;
    eintraege.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(anzahl), bytes.size() / eintrag_min));
    for (std::int64_t i = 0; i < anzahl; ++i) {
        VERSUCH(l_name, l.index());
        if (l_name < 1 || l_name > namenslaenge_max) {
            return std::unexpected(reader::LeseFehler::unplausibel(text::f("Namenslaenge {}", l_name)));
        }
        VERSUCH(feld, l.nimm(static_cast<std::uint32_t>(l_name)));
        const auto name = feld.first(static_cast<std::size_t>(std::find(feld.begin(), feld.end(), 0) - feld.begin()));
        VERSUCH(offset, l.u32());
        VERSUCH(groesse, l.u32());
        VERSUCH(flags, l.u32());
        eintraege.push_back(
            {text::utf8_verlustig(name), std::string(name.begin(), name.end()), offset, groesse, flags});
    }
    return eintraege;
}

std::string_view letzter_teil(std::string_view name) {
    const auto trenner = name.find_last_of("\\/");
    return trenner == std::string_view::npos ? name : name.substr(trenner + 1);
}

struct Fund {
    std::size_t anzahl = 0;
    std::size_t erste = 0;
};

// Every position where `nadel` occurs, overlapping matches included.
Fund suche(std::span<const std::uint8_t> heuhaufen, std::string_view nadel) {
    Fund fund;
    const auto gleich = [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); };
    for (auto it = heuhaufen.begin();; ++it) {
        it = std::search(it, heuhaufen.end(), nadel.begin(), nadel.end(), gleich);
        if (it == heuhaufen.end()) return fund;
        if (fund.anzahl++ == 0) fund.erste = static_cast<std::size_t>(it - heuhaufen.begin());
    }
}

// Writes the new file front to back through one buffer, so that thousands of
// small entries and their padding leave in a few large writes.
class Sammler {
public:
    Sammler(datei::Datei& ziel, std::uint64_t groesse) : ziel_(ziel), puffer_(static_cast<std::size_t>(groesse)) {}

    std::uint64_t position() const { return start_ + fuell_; }
    std::size_t groesse() const { return puffer_.size(); }

    // The next `n` bytes of the file (at most the buffer's size) to fill in.
    Ergebnis<std::span<std::uint8_t>> anhaengen(std::size_t n) {
        if (n > puffer_.size() - fuell_) PRUEFE(leeren());
        const auto teil = std::span(puffer_).subspan(fuell_, n);
        fuell_ += n;
        return teil;
    }

    Ergebnis<void> nullen(std::uint64_t n) {
        for (; n > 0;) {
            VERSUCH(teil, anhaengen(static_cast<std::size_t>(std::min<std::uint64_t>(n, puffer_.size()))));
            std::fill(teil.begin(), teil.end(), 0);
            n -= teil.size();
        }
        return {};
    }

    // `n` bytes of `quelle` from `von`, read in pieces of at most the
    // buffer's size.
    Ergebnis<void> kopiere(const datei::Datei& quelle, std::uint64_t von, std::uint64_t n) {
        for (; n > 0;) {
            VERSUCH(teil, anhaengen(static_cast<std::size_t>(std::min<std::uint64_t>(n, puffer_.size()))));
            PRUEFE(quelle.lies_an(von, teil));
            von += teil.size();
            n -= teil.size();
        }
        return {};
    }

    // Bytes the caller holds anyway go out directly instead of through the
    // buffer.
    Ergebnis<void> direkt(std::span<const std::uint8_t> bytes) {
        PRUEFE(leeren());
        PRUEFE(ziel_.schreibe_an(start_, bytes));
        start_ += bytes.size();
        return {};
    }

private:
    Ergebnis<void> leeren() {
        PRUEFE(ziel_.schreibe_an(start_, std::span(puffer_).first(fuell_)));
        start_ += fuell_;
        fuell_ = 0;
        return {};
    }

    datei::Datei& ziel_;
    std::vector<std::uint8_t> puffer_;
    std::uint64_t start_ = 0;  // file position of the buffer's first byte
    std::size_t fuell_ = 0;
};

// Where every entry goes in the new file, and the directory and footer that
// describe it. Laid out before anything is written, so that a container the
// 32-bit fields cannot describe is refused up front.
struct Plan {
    std::vector<std::size_t> folge;     // entries in old offset order, equal offsets in directory order
    std::vector<std::uint64_t> offset;  // new offset of every entry
    std::vector<std::uint8_t> schluss;  // directory and footer
    std::uint64_t daten_ende = 0;
};

Ergebnis<Plan> planen(const UmdContainer& c, const std::vector<const Ersetzung*>& neu) {
    const auto& eintraege = c.eintraege;
    const auto neue_groesse = [&](std::size_t i) -> std::uint64_t {
        return neu[i] ? neu[i]->daten.size() : eintraege[i].groesse;
    };
    Plan plan;
    plan.folge.resize(eintraege.size());
    std::iota(plan.folge.begin(), plan.folge.end(), std::size_t{0});
    std::stable_sort(plan.folge.begin(), plan.folge.end(),
                     [&](std::size_t a, std::size_t b) { return eintraege[a].offset < eintraege[b].offset; });
    plan.offset.resize(eintraege.size());
    std::uint64_t p = 0;
    for (const auto i : plan.folge) {
        p = (p + ausrichtung - 1) / ausrichtung * ausrichtung;
        plan.offset[i] = p;
        p += neue_groesse(i);
    }
    plan.daten_ende = p;

    auto& v = plan.schluss;
    reader::schreibe_index(static_cast<std::int64_t>(eintraege.size()), v);
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        const auto& e = eintraege[i];
        reader::schreibe_index(static_cast<std::int64_t>(e.roh.size()) + 1, v);
        v.insert(v.end(), e.roh.begin(), e.roh.end());
        v.push_back(0);
        bytes::haenge_u32(v, static_cast<std::uint32_t>(plan.offset[i]));
        bytes::haenge_u32(v, static_cast<std::uint32_t>(neue_groesse(i)));
        bytes::haenge_u32(v, e.flags);
    }
    const std::uint64_t gesamt = plan.daten_ende + v.size() + fuss_laenge;
    if (gesamt > UINT32_MAX) {
        return std::unexpected(
            UmdFehler::kein_archiv(text::f("Neuer Container waere {} Bytes gross, mehr als 4 GiB", gesamt)));
    }
    for (const std::uint32_t w : {kennung, static_cast<std::uint32_t>(plan.daten_ende),
                                  static_cast<std::uint32_t>(gesamt), c.fuss_wort12, c.fuss_wort16}) {
        bytes::haenge_u32(v, w);
    }
    return plan;
}

Ergebnis<void> schreiben(const UmdContainer& c, const std::vector<const Ersetzung*>& neu, const Plan& plan,
                         const datei::Datei& quelle, datei::Datei& aus) {
    const auto& eintraege = c.eintraege;
    const auto& folge = plan.folge;
    const auto neues_ende = [&](std::size_t i) { return plan.offset[i] + eintraege[i].groesse; };
    Sammler sammler(aus, std::clamp<std::uint64_t>(plan.daten_ende, 1, kopierblock));
    for (std::size_t k = 0; k < folge.size();) {
        const auto i = folge[k];
        PRUEFE(sammler.nullen(plan.offset[i] - sammler.position()));
        if (neu[i]) {
            PRUEFE(sammler.direkt(neu[i]->daten));
            ++k;
            continue;
        }
        // Copied entries that lie at the same distances in the old file as in
        // the new one (as in a container written here) are read in one piece
        // as long as they fit the buffer; the old gaps are then zeroed.
        const auto verschiebung = plan.offset[i] - eintraege[i].offset;  // modulo 2^64: equal shift, equal distance
        std::size_t ende = k + 1;
        while (ende < folge.size() && !neu[folge[ende]] &&
               plan.offset[folge[ende]] - eintraege[folge[ende]].offset == verschiebung &&
               neues_ende(folge[ende]) - plan.offset[i] <= sammler.groesse()) {
            ++ende;
        }
        if (ende == k + 1) {
            PRUEFE(sammler.kopiere(quelle, eintraege[i].offset, eintraege[i].groesse));
        } else {
            VERSUCH(teil, sammler.anhaengen(static_cast<std::size_t>(neues_ende(folge[ende - 1]) - plan.offset[i])));
            PRUEFE(quelle.lies_an(eintraege[i].offset, teil));
            for (std::size_t m = k + 1; m < ende; ++m) {
                std::fill(teil.begin() + static_cast<std::ptrdiff_t>(neues_ende(folge[m - 1]) - plan.offset[i]),
                          teil.begin() + static_cast<std::ptrdiff_t>(plan.offset[folge[m]] - plan.offset[i]), 0);
            }
        }
        k = ende;
    }
    return sammler.direkt(plan.schluss);
}

}  // namespace

std::string UmdFehler::anzeige() const {
    if (const auto* io = std::get_if<Io>(&art)) return text::f("E/A-Fehler: {}", io->fehler.anzeige());
    if (const auto* k = std::get_if<KeinArchiv>(&art)) return text::f("Kein Epic-Archiv: {}", k->text);
    return text::f("Tabellenfehler: {}", std::get<Lese>(art).fehler.anzeige());
}

std::string UmdFehler::debug() const {
    if (const auto* io = std::get_if<Io>(&art)) return text::f("Io({})", io->fehler.debug());
    if (const auto* k = std::get_if<KeinArchiv>(&art)) return text::f("KeinArchiv({})", text::debug(k->text));
    return text::f("Lese({})", std::get<Lese>(art).fehler.debug());
}

Ergebnis<UmdContainer> UmdContainer::oeffnen(const fs::path& pfad) {
    VERSUCH(datei, datei::Datei::lesen(pfad));
    VERSUCH(laenge, datei.groesse());
    if (laenge < fuss_laenge) {
        return std::unexpected(
            UmdFehler::kein_archiv(text::f("Datei zu klein ({} Bytes) fuer einen Fussblock", laenge)));
    }
    std::array<std::uint8_t, fuss_laenge> fuss{};
    PRUEFE(datei.lies_an(laenge - fuss_laenge, fuss));
    reader::Leser l(fuss);
    const auto wort = [&l] { return l.u32().value(); };  // the 20 bytes are there
    const std::uint32_t magie = wort(), dir_offset = wort();
    wort();  // total length: the file system knows better
    const std::uint32_t wort12 = wort(), wort16 = wort();
    if (magie != kennung) {
        return std::unexpected(UmdFehler::kein_archiv(text::f(
            "Kennung 0x{:08X} statt 0x{:08X} am Dateiende (der Kopf dieses Formats steht HINTEN)", magie, kennung)));
    }
    if (dir_offset >= laenge - fuss_laenge) {
        return std::unexpected(
            UmdFehler::kein_archiv(text::f("dir_offset 0x{:08X} liegt hinter der Tabelle", dir_offset)));
    }
    VERSUCH(verzeichnis, lies_verzeichnis(datei, dir_offset, laenge));
    VERSUCH(eintraege, parse_verzeichnis(verzeichnis));
    return UmdContainer{pfad, std::move(eintraege), laenge, dir_offset, wort12, wort16};
}

Ergebnis<std::vector<std::uint8_t>> UmdContainer::lese(const UmdEintrag& eintrag) const {
    VERSUCH(datei, datei::Datei::lesen(pfad));
    VERSUCH(bytes, datei.lies_stueck(eintrag.offset, eintrag.groesse));
    return bytes;
}

Ergebnis<void> UmdContainer::ersetze_mehrere(std::span<const Ersetzung> ersetzungen, const fs::path& ziel) const {
    std::vector<const Ersetzung*> neu(eintraege.size(), nullptr);
    for (const auto& e : ersetzungen) {
        const auto it = std::find_if(eintraege.begin(), eintraege.end(),
                                     [&](const UmdEintrag& x) { return text::gleich_ohne_fall(x.name, e.name); });
        if (it == eintraege.end()) {
            return std::unexpected(UmdFehler::kein_archiv(text::f("Eintrag nicht gefunden: {}", e.name)));
        }
        neu[static_cast<std::size_t>(it - eintraege.begin())] = &e;
    }
    // Creating the target empties it: were it the container, the data to
    // copy would be gone before it is read.
    if (datei::gleiche_datei(pfad, ziel)) {
        return std::unexpected(
            datei::IoFehler{std::nullopt, datei::Art::InvalidInput, "Ziel ist der Container selbst"});
    }
    VERSUCH(plan, planen(*this, neu));

    VERSUCH(quelle, datei::Datei::lesen(pfad));
    VERSUCH(aus, datei::Datei::erzeugen(ziel));
    if (auto ok = schreiben(*this, neu, plan, quelle, aus); !ok) {
        aus.schliesse();
        (void)datei::loesche(ziel);  // a half-written container must not be mistaken for one
        return ok;
    }
    return {};
}

Ergebnis<NamensByte> UmdContainer::verstecke_eintrag(const fs::path& pfad, std::string_view dateiname,
                                                     std::uint8_t neu) {
    VERSUCH(container, oeffnen(pfad));
    const auto it = std::find_if(container.eintraege.begin(), container.eintraege.end(), [&](const UmdEintrag& e) {
        return text::gleich_ohne_fall(letzter_teil(e.name), dateiname);
    });
    if (it == container.eintraege.end()) {
        return std::unexpected(UmdFehler::kein_archiv(text::f("Kein Eintrag {}", dateiname)));
    }
    const std::string& name = it->roh;

    std::uint64_t stelle = 0;
    {
        VERSUCH(datei, datei::Datei::lesen(pfad));
        VERSUCH(verzeichnis, lies_verzeichnis(datei, container.dir_offset, container.dateilaenge));
        const auto fund = suche(verzeichnis, name);
        if (fund.anzahl != 1) {
            return std::unexpected(
                UmdFehler::kein_archiv(text::f("Name steht {}x in der Tabelle -- erwartet genau einmal", fund.anzahl)));
        }
        const auto punkt = name.rfind('.');
        if (punkt == std::string::npos) return std::unexpected(UmdFehler::kein_archiv("Name ohne Endung"));
        // A name that starts with its only '.' has no character before the
        // extension; the byte before it belongs to the record's length.
        if (punkt == 0) {
            return std::unexpected(UmdFehler::kein_archiv(text::f("Vor der Endung steht kein Zeichen: {}", it->name)));
        }
        stelle = container.dir_offset + fund.erste + punkt - 1;
    }
    VERSUCH(datei, datei::Datei::aendern(pfad));
    std::array<std::uint8_t, 1> alt{};
    PRUEFE(datei.lies_an(stelle, alt));
    PRUEFE(datei.schreibe_an(stelle, std::array{neu}));
    return NamensByte{stelle, alt[0]};
}

}  // namespace umd
