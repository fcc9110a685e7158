/*
 * Turns a build request into the install pipeline's input and runs install or restore, ending in
 * one status text either way. einbauen checks the game path first, then reads the embedded asset
 * store and builds only the asset groups the request needs. It then derives the pipeline request,
 * runs the installer and turns its report into a success line. wiederherstellen runs restore steps
 * in order until one fails. Access-denied failures on either road are replaced by one fixed hint.
 */
#include "strassen.hpp"

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace fenster {

// Collects every entry of the group from the store into a bundle. The first missing entry ends the
// call with a text naming both the group and that entry.
std::expected<einbau::Buendel, std::string> gruppe_machen(const Ablage& ablage, Gruppe g) {
    std::vector<einbau::Eintrag> eintraege;
    for (const auto& e : gruppeneintraege(g)) {
        const auto daten = ablage.finde(e.name);
        if (!daten) {
            return std::unexpected(text::f("this build carries no {} assets ({} is missing).", gruppenname(g), e.name));
        }
        eintraege.push_back({e.name, {daten->begin(), daten->end()}});
    }
    return einbau::Buendel(std::move(eintraege));
}

namespace {

// Weapon sheets are needed by any pistol or rifle level, or by the knife.
bool braucht_blaetter(const Bauauftrag& a) { return a.pistole_stufe != 0 || a.gewehr_stufe != 0 || a.messer; }

// Double Agent assets are needed for the knife, DA goggles, level 5 on either gun, or any diving
// suit.
bool braucht_double_agent(const Bauauftrag& a) {
    return a.messer || a.da_brille || a.pistole_stufe == 5 || a.gewehr_stufe == 5 || !a.taucher.empty();
}

}  // namespace

std::expected<Gruppen, std::string> gruppen_machen(const Ablage& ablage, const Bauauftrag& auftrag) {
    Gruppen g;
    const struct {
        bool noetig;
        Gruppe art;
        std::optional<einbau::Buendel>* ziel;
    } folge[] = {
        {braucht_blaetter(auftrag), Gruppe::Blaetter, &g.blaetter},
        {auftrag.pistole_stufe == 4, Gruppe::FiveSeven, &g.fiveseven},
        {braucht_double_agent(auftrag), Gruppe::DoubleAgent, &g.double_agent},
        {auftrag.mit_missionsbildern || auftrag.mit_ladebildern, Gruppe::Bilder, &g.bilder},
        {auftrag.hud, Gruppe::Hud, &g.hud},
    };
    // Groups are built in table order, at most once each. The first group that cannot be built
    // ends the call with its error, and later groups are not attempted.
    for (const auto& f : folge) {
        if (!f.noetig) continue;
        VERSUCH(b, gruppe_machen(ablage, f.art));
        *f.ziel = std::move(b);
    }
    return g;
}

// Fills the pipeline request from the build request. Most rendering parameters are fixed values;
// the rest are copied from or derived from the request.
einbau::Auswahl anfrage(const Bauauftrag& a, const Gruppen& g) {
    einbau::Auswahl aus;
    einbau::Wunsch& w = aus.wunsch;
    // Diving-suit pairs are cast one to one onto the pipeline's enums, with no range check here.
    for (auto [ziel, anzug] : a.taucher) {
        w.taucher.emplace_back(static_cast<einbau::Tauchziel>(ziel), static_cast<einbau::Tauchanzug>(anzug));
    }
    // Passes a group on only when this request needs it, so a Gruppen built for a larger request
    // cannot bring in extra assets.
    const auto wenn = [](bool noetig, const std::optional<einbau::Buendel>& b) {
        return noetig ? b : std::optional<einbau::Buendel>{};
    };
    w.blatt_buendel = wenn(braucht_blaetter(a), g.blaetter);
    w.fiveseven_buendel = wenn(a.pistole_stufe == 4, g.fiveseven);
    w.da_buendel = wenn(braucht_double_agent(a), g.double_agent);
    w.hud_buendel = wenn(a.hud, g.hud);
    w.missionsbilder = wenn(a.mit_missionsbildern, g.bilder);
    // Mission and loading pictures both draw on the single bilder group.
    w.ladebilder = wenn(a.mit_ladebildern, g.bilder);
    w.gewehr_seitenzahl = 36;
    w.pistole_seitenzahl = 36;
    w.visier_segmentzahl = 64;
    w.runden = 2;
    w.relief_prozent = 175;
    w.figur_prozent = 30;
    w.daempfer_toenen = w.fiveseven_grau = w.lampe_malen = w.fiveseven_laser = true;
    w.fiveseven_fassung = 0;
    w.grosser_atlas = false;
    w.da_zielfernrohr = a.da_zielfernrohr;
    w.da_kurzes_magazin = a.da_kurzes_magazin;
    w.da_daempfer = a.da_daempfer;
    w.da_brille = a.da_brille;
    w.gewehr = a.gewehr_stufe != 0;
    // w.messer stays false even when the knife is chosen; the knife reaches the pipeline as
    // aus.messer instead.
    w.messer = false;
    w.hud = a.hud;
    w.modernes_hud = a.modernes_hud;
    w.pistole = a.pistole_stufe != 0;
    w.sam_umbau = a.sam_umbau;
    // Texture mode 2 only when the sheet bundle survived the need check above; otherwise 0.
    w.textur_modus = w.blatt_buendel ? 2 : 0;
    w.brillen_modus = 2;
    w.gewehr_anstrich = a.gewehr_anstrich;
    w.modellstufe = 1;
    aus.messer = a.messer;
    aus.gewehr_stufe = a.gewehr_stufe;
    aus.pistole_stufe = a.pistole_stufe;
    return aus;
}

namespace {

// System error 5 itself, not 50 or 55: those are other failures whose text
// the user needs.
bool os_fehler_5(std::string_view s) {
    // A match counts only when no digit follows it: "os error 5" at the end or before ")" matches,
    // but "os error 55" does not. The search steps one character past each rejected match.
    constexpr std::string_view ZEICHEN = "os error 5";
    for (auto p = s.find(ZEICHEN); p != std::string_view::npos; p = s.find(ZEICHEN, p + 1)) {
        const auto nach = p + ZEICHEN.size();
        if (nach == s.size() || s[nach] < '0' || s[nach] > '9') return true;
    }
    return false;
}

}  // namespace

std::string zugriff(std::string fehler) {
    // Looks for a German and an English access-denied wording as well as system error 5.
    if (fehler.find("Zugriff") != std::string::npos || fehler.find("denied") != std::string::npos ||
        os_fehler_5(fehler)) {
        return std::string(KEIN_ZUGRIFF);
    }
    return fehler;
}

namespace {

// The line's rest after the prefix, removed as often as it repeats.
std::optional<std::string_view> rest_nach(std::span<const std::string> bericht, std::string_view anfang) {
    // The first line that starts with the prefix decides. Repeated prefixes are all removed, so
    // "HUD: HUD: ok" gives "ok".
    for (std::string_view zeile : bericht) {
        if (!zeile.starts_with(anfang)) continue;
        while (zeile.starts_with(anfang)) zeile.remove_prefix(anfang.size());
        return zeile;
    }
    return std::nullopt;
}

}  // namespace

std::string erfolgstext(std::span<const std::string> bericht) {
    std::string zusatz;
    // A container confirmation takes precedence over a plain "HUD: " line. With neither, the text
    // is "done - start the game and enjoy."
    if (auto r = rest_nach(bericht, "HUD im Container bestaetigt: ")) {
        zusatz = text::f(" (HUD verified in game files: {})", *r);
    } else if (auto h = rest_nach(bericht, "HUD: ")) {
        zusatz = text::f(" ({})", *h);
    }
    return text::f("done{} - start the game and enjoy.", zusatz);
}

Ergebnis einbauen(const std::filesystem::path& pfad, const Bauauftrag& auftrag, std::span<const std::uint8_t> blob,
                  const Einbauer& einbauer) {
    // The game is located first, so a wrong path reports KEIN_SPIEL before the blob is read.
    const auto lage = einbau::finde_spiel(pfad);
    if (!lage) return std::unexpected(std::string(KEIN_SPIEL));
    const auto ablage = Ablage::lese(blob);
    if (!ablage) return std::unexpected(ablage.error().anzeige());
    VERSUCH(gruppen, gruppen_machen(*ablage, auftrag));
    auto bericht = einbauer(*lage, anfrage(auftrag, gruppen));
    // An installer error goes through zugriff, so a rights problem shows the fixed hint instead of
    // the raw text.
    if (!bericht) return std::unexpected(zugriff(std::move(bericht.error())));
    return erfolgstext(*bericht);
}

Ergebnis einbauen(const std::filesystem::path& pfad, const Bauauftrag& auftrag, std::span<const std::uint8_t> blob) {
    return einbauen(pfad, auftrag, blob,
                    [](const einbau::Lage& l, const einbau::Auswahl& a) { return einbau::einbauen_kategorien(l, a); });
}

Ergebnis wiederherstellen(const std::filesystem::path& pfad, std::span<const Rueckschritt> schritte) {
    const auto lage = einbau::finde_spiel(pfad);
    if (!lage) return std::unexpected(std::string(KEIN_SPIEL));
    // Steps run in the order given. A failing step ends the road, later steps never run, and the
    // effects of earlier steps remain.
    for (const auto& schritt : schritte) {
        if (auto r = schritt(*lage); !r) return std::unexpected(zugriff(std::move(r.error())));
    }
    return std::string("original restored.");
}

Ergebnis wiederherstellen(const std::filesystem::path& pfad) {
    // The order in which restore runs: container first, then the test undo, then the uninstall.
    const Rueckschritt schritte[] = {
        [](const einbau::Lage& l) { return einbau::ausbauen_aus_container(l); },
        einbau::test_zuruecknehmen,
        einbau::ausbauen,
    };
    return wiederherstellen(pfad, schritte);
}

}  // namespace fenster
