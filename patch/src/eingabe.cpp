/*
 * Applies clicks, pointer moves, keys and the worker's completion to the shared Stand, and tells
 * the window procedure which system action must follow. anklicken's switch handles the fixed ids;
 * auswaehlen decodes the id ranges for tabs, preview stepping, outfit cells, rifle sub-options and
 * row choices. Selection changes are dropped while a job runs.
 */
#include "eingabe.hpp"

#include "einstellungen.hpp"
#include "katalog.hpp"
#include "vorschau.hpp"

namespace fenster {

namespace {

constexpr std::uint32_t GALERIE_GROESSE = std::size(GALERIE);

// Everything that changes the selection; a running job freezes it.
void auswaehlen(Stand& st, std::uint32_t id) {
    if (st.beschaeftigt) return;
    if (id >= REITER_ID && id < REITER_ID + std::size(REITER)) {
        st.reiter = id - REITER_ID;
        st.bild_index = 0;
        // Opening a tab resets the picture index and points the preview at the current choice of
        // the tab's first row.
        const auto zeilen = REITER[st.reiter].zeilen;
        if (!zeilen.empty()) {
            st.vorschau_id = ZEILEN[zeilen[0]].basis + st.wahl[zeilen[0]];
            st.letzte_wahl_id = 0;
        }
    } else if (id == VORSCHAU_ZURUECK || id == VORSCHAU_VOR) {
        const auto laenge = static_cast<std::uint32_t>(vorschau_liste(st).size());
        // An empty preview list counts as length 1, so the modulo never divides by zero; with 3
        // pictures, stepping back from 0 gives (0 + 3 - 1) % 3 = 2.
        const std::uint32_t n = laenge == 0 ? 1 : laenge;
        st.bild_index = id == VORSCHAU_VOR ? (st.bild_index + 1) % n : (st.bild_index + n - 1) % n;
    } else if (id >= ANZUG_ID && id < ANZUG_ID + 20) {
        // k = id - ANZUG_ID gives suit k % 4 and outfit k / 4 + 1, so k = 9 means suit 1, outfit
        // 3; clicking the outfit that is already set clears it to 0.
        const std::uint32_t k = id - ANZUG_ID, s = k % 4, v = k / 4 + 1;
        st.anzug[s] = st.anzug[s] == v ? 0 : v;
        st.vorschau_id = ZEILEN[ZEILE_SAM].basis + st.wahl[ZEILE_SAM];
        st.bild_index = 0;
    } else if (id >= 1000 && id <= 1053) {
        // The rifle sub-options change only while rifle choice 1 is selected.
        if (st.wahl[ZEILE_GEWEHR] != 1) return;
        std::uint32_t* werte[] = {&st.visier, &st.magazin, &st.daempfer, &st.anstrich};
        for (std::size_t k = 0; k < std::size(GEWEHRZEILEN); ++k) {
            const Gewehrzeile& g = GEWEHRZEILEN[k];
            if (id >= g.basis && id < g.basis + g.wahlen.size()) *werte[k] = id - g.basis;
        }
    } else if (id >= 100 && id <= 799) {
        // Id 304 means row 2, option 4; an option past the end of the row's list is ignored.
        const std::uint32_t r = id / 100 - 1, o = id % 100;
        if (o < ZEILEN[r].wahlen.size()) {
            st.wahl[r] = o;
            st.vorschau_id = id;
        }
    }
}

}  // namespace

Folge anklicken(Stand& st, std::uint32_t id) {
    switch (id) {
        case 0:
            return Folge::Nichts;
        case GALERIE_KNOPF:
        case ORIGINALE_KNOPF:
            // Both buttons open the gallery at its first picture.
            st.galerie = 0;
            return Folge::NeuZeichnen;
        case GALERIE_ZU:
            st.galerie.reset();
            return Folge::NeuZeichnen;
        case GALERIE_VOR:
            // Stepping only moves an open gallery and wraps at both ends.
            if (st.galerie) st.galerie = (*st.galerie + 1) % GALERIE_GROESSE;
            return Folge::NeuZeichnen;
        case GALERIE_ZURUECK:
            if (st.galerie) st.galerie = (*st.galerie + GALERIE_GROESSE - 1) % GALERIE_GROESSE;
            return Folge::NeuZeichnen;
        case PLAN_WEITER:
            // Confirming the plan closes it and starts the install; the EINBAUEN button itself
            // only opens the plan.
            st.plan_offen = false;
            return Folge::Einbauen;
        case PLAN_ABBRUCH:
            st.plan_offen = false;
            return Folge::NeuZeichnen;
        case EINBAUEN:
            if (!st.beschaeftigt) st.plan_offen = true;
            return Folge::NeuZeichnen;
        case WIEDERHERSTELLEN:
            // Restore skips the plan and starts at once.
            return Folge::Wiederherstellen;
        case LINK_SPENDE:
        case LINK_WEBSEITE:
        case LINK_MAIL:
            return Folge::Link;
        default:
            auswaehlen(st, id);
            return Folge::NeuZeichnen;
    }
}

bool maus_bewegt(Stand& st, std::uint32_t id) {
    const bool anders = id != st.maus_id;
    st.maus_id = id;
    // Only choice ids are remembered as the last hovered choice.
    if (ist_wahl_id(id)) st.letzte_wahl_id = id;
    return anders;
}

Folge taste(Stand& st, std::uint32_t virtuelle_taste) {
    // Enter goes through the EINBAUEN click, so while a job runs it only repaints.
    if (virtuelle_taste == 13) return st.etwas_gewaehlt() ? anklicken(st, EINBAUEN) : Folge::Nichts;
    if (virtuelle_taste == 27) return Folge::Schliessen;
    return Folge::Nichts;
}

bool arbeit_fertig(Stand& st) {
    // The busy mark is cleared first, so a message without a receiver still leaves the window
    // usable.
    st.beschaeftigt = false;
    if (!st.empfaenger) return false;
    // The receiver is moved out and reset, so a second message finds none and returns false.
    Empfaenger empfaenger = std::move(*st.empfaenger);
    st.empfaenger.reset();
    // If versuchen gives no result, the status shows it as an unexpected error.
    if (auto e = empfaenger.versuchen()) {
        st.status_fehler = !e->has_value();
        st.status = e->has_value() ? **e : e->error();
    } else {
        st.status = "Unexpected error.";
        st.status_fehler = true;
    }
    return true;
}

std::optional<std::string_view> link_ziel(std::uint32_t id) {
    switch (id) {
        case LINK_SPENDE:
            return einstellung::SPENDE;
        case LINK_WEBSEITE:
            return einstellung::WEBSEITE;
        case LINK_MAIL:
            return einstellung::MAIL_LINK;
        default:
            return std::nullopt;
    }
}

}  // namespace fenster
