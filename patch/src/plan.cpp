// Plan lines, the plan panel under the selection rows and the modal plan box.
#include "plan.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "basis/text.hpp"
#include "katalog.hpp"
#include "leinwand.hpp"

namespace fenster {

namespace {

// Gives the label of option `wert` in a catalogue row. An index past the row's options prints the
// row title to stderr and aborts instead of reading out of range.
std::string_view label(const Katalogzeile& z, std::uint32_t wert) {
    if (wert >= z.wahlen.size()) {
        std::fprintf(stderr, "fenster::planzeilen: %s has no option %u\n", std::string(z.titel).c_str(), wert);
        std::abort();
    }
    return z.wahlen[wert].label;
}

// Adds one line for each diving suit number 1..5 that at least one of the four outfits wears,
// naming suit v as ANZUEGE[v - 1].
void anzugzeilen(const Stand& st, std::vector<Planzeile>& zeilen) {
    for (std::uint32_t v = 1; v <= 5; ++v) {
        std::string buchstaben;
        std::size_t n = 0;
        for (std::size_t s = 0; s < 4; ++s) {
            if (st.anzug[s] != v) continue;
            // Puts a comma only before the second and later letters, so two outfits on one suit
            // are listed as their two letters joined by ", ".
            if (n++ > 0) buchstaben += ", ";
            buchstaben += ANZUGBUCHSTABEN[s];
        }
        if (n == 0) continue;
        // When all four outfits wear the same suit, a phrase replaces the letter list.
        const std::string anzuege = n == 4 ? std::string("all four outfits") : "Sam " + buchstaben;
        zeilen.push_back({text::f(">   diving suit {} .. replaces {}", ANZUEGE[v - 1], anzuege), farbe::HELL});
    }
}

void gewehrzeilen(const Stand& st, std::vector<Planzeile>& zeilen) {
    // Sight and magazine share one line, shown when either one is off option 0.
    if (st.visier != 0 || st.magazin != 0) {
        zeilen.push_back({text::f(">   sight .. {}   mag .. {}", label(GEWEHRZEILEN[0], st.visier),
                                  label(GEWEHRZEILEN[1], st.magazin)),
                          farbe::HELL});
    }
    // The silencer label is looked up even when no line is shown, so a daempfer outside its row
    // aborts here in every case.
    const std::string_view daempfer = label(GEWEHRZEILEN[2], st.daempfer);
    if (st.daempfer == 1) zeilen.push_back({text::f(">   silencer .. {}", daempfer), farbe::HELL});
    if (st.anstrich != 0) {
        zeilen.push_back({text::f(">   rifle skin .. {}", label(GEWEHRZEILEN[3], st.anstrich)), farbe::HELL});
    }
}

}  // namespace

// Builds one line per catalogue row, dimmed when left on option 0. Outfit and rifle lines follow,
// then a blank line, then a closing block chosen by etwas_gewaehlt.
std::vector<Planzeile> planzeilen(const Stand& st) {
    std::vector<Planzeile> zeilen;
    for (std::size_t r = 0; r < std::size(ZEILEN); ++r) {
        const std::string_view titel = ZEILEN[r].titel;
        // Pads titles to 14 characters with dots: a 5-character title gets 9 dots, and a title of
        // 14 or more gets none.
        const std::string punkte(titel.size() < 14 ? 14 - titel.size() : 0, '.');
        zeilen.push_back({text::f("> {} {} {}", titel, punkte, label(ZEILEN[r], st.wahl[r])),
                          st.wahl[r] != 0 ? farbe::HELL : farbe::MATT});
    }
    if (std::ranges::any_of(st.anzug, [](std::uint32_t a) { return a != 0; })) anzugzeilen(st, zeilen);
    // Rifle sub-option lines appear only while the rifle row is on option 1.
    if (st.wahl[ZEILE_GEWEHR] == 1) gewehrzeilen(st, zeilen);
    zeilen.push_back({"", farbe::MATT});
    if (st.etwas_gewaehlt()) {
        zeilen.push_back({"> TARGET ........ your Chaos Theory folder", farbe::TEXT});
        zeilen.push_back({"> BACKUP ........ kept for RESTORE", farbe::TEXT});
        zeilen.push_back({"> RE-RUN ........ replaces the last install", farbe::TEXT});
    } else {
        zeilen.push_back({"> nothing selected - every line is ORIGINAL", farbe::BERNSTEIN});
    }
    return zeilen;
}

void plan_zeichnen(const Leinwand& l, std::int32_t oben) {
    const Einheit u = l.u;
    // Leaves room for the title margin plus 14 lines, capped at C. It is never less than oben, so
    // a top already past C gives a zero-height panel.
    const std::int32_t unten = std::max(oben, std::min(l.C(), oben + u(20) + 14 * u(15)));
    l.maler().kasten({u(14), oben, u(430), unten}, "BUILD PLAN");
    const auto zeilen = planzeilen(l.st);
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const std::int32_t y = oben + u(10) + static_cast<std::int32_t>(i) * u(15);
        // A line that would cross the bottom ends the list; the lines after it are not drawn.
        if (y + u(15) > unten) break;
        l.dc.text(u(14) + u(10), y, zeilen[i].text, zeilen[i].farbe);
    }
}

void planbox_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    // Clearing first leaves only CONTINUE and CANCEL clickable while the box is open, because the
    // box is drawn after every other part.
    l.st.treffer.clear();
    const auto zeilen = planzeilen(l.st);
    const auto n = static_cast<std::int32_t>(zeilen.size());
    // Grows by 15.u per plan line on top of 110.u for the heading and buttons, and stays at least
    // 40.u short of the client height. At s = 96, 10 lines give 260 pixels.
    const std::int32_t hd = std::min(l.h - u(40), u(110) + n * u(15));
    const std::int32_t x0 = (l.w - u(560)) / 2, y0 = (l.h - hd) / 2;
    const Rechteck box{x0, y0, x0 + u(560), y0 + hd};
    // A 4.u background margin around the box covers whatever lies under its edges.
    l.dc.fuellen({x0 - u(4), y0 - u(4), box.rechts + u(4), box.unten + u(4)}, farbe::GRUND);
    l.dc.fuellen(box, farbe::GRUND);
    l.maler().kasten(box, "BUILD PLAN");
    l.dc.text(x0 + u(18), y0 + u(18), "this is what INSTALL is about to do:", farbe::TEXT);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t y = y0 + u(42) + i * u(15);
        // Lines stop 60.u above the box bottom, so they stay clear of the button row that starts
        // 52.u above it.
        if (y + u(15) > box.unten - u(60)) break;
        l.dc.text(x0 + u(18), y, zeilen[static_cast<std::size_t>(i)].text, zeilen[static_cast<std::size_t>(i)].farbe);
    }
    const Rechteck weiter{x0 + u(18), box.unten - u(52), x0 + u(340), box.unten - u(20)};
    const Rechteck abbruch{x0 + u(356), box.unten - u(52), box.rechts - u(18), box.unten - u(20)};
    // Hover state comes from maus_id, which is matched against the same ids registered here as
    // targets.
    l.ziel(weiter, PLAN_WEITER);
    l.ziel(abbruch, PLAN_ABBRUCH);
    linkknopf(l.dc, weiter, "[ CONTINUE - PICK THE GAME ]", l.st.maus_id == PLAN_WEITER, u);
    linkknopf(l.dc, abbruch, "[ CANCEL ]", l.st.maus_id == PLAN_ABBRUCH, u);
}

}  // namespace fenster
