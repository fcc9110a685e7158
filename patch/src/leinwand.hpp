// What the parts of one paint share: surface, state, size, units and the
// fixed lines of the layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "flaeche.hpp"
#include "maler.hpp"
#include "masse.hpp"
#include "stand.hpp"

namespace fenster {

struct Leinwand {
    Flaeche& dc;
    Stand& st;
    std::int32_t w, h;
    Einheit u;
    std::int32_t cw;

    Maler maler() const { return {dc, cw, u(16)}; }
    std::int32_t R() const { return w - u(14); }            // right edge of the right column
    std::int32_t C() const { return h - u(124) - u(14); }   // lowest bottom of the content panels
    std::int32_t S() const { return C() - u(141); }         // top of the support box
    bool frei() const { return !st.beschaeftigt; }          // no job runs
    void ziel(Rechteck r, std::uint32_t id) const { st.treffer.push_back({r.links, r.oben, r.rechts, r.unten, id}); }
};

// A line of a text panel.
struct Tafelzeile {
    std::string_view text;
    Farbe farbe;
};

// Lines from (left + 10.u, top + 12.u) in steps of 16.u, as many as fit
// above the panel's bottom.
void tafelzeilen(const Leinwand& l, Rechteck panel, std::span<const Tafelzeile> zeilen);

// The parts, in the order the paint calls them.
void reiter_zeichnen(const Leinwand& l);
// Row panels of the open tab with sub-options and outfit grid; the y below
// the last panel.
std::int32_t zeilen_zeichnen(const Leinwand& l);
// The help box above the support box: its text wrapped and its top, set
// before anything of the tab is drawn, since the preview panel ends above it.
struct Hilfebox {
    static constexpr std::size_t HOECHSTENS = 8;  // lines shown
    std::vector<std::string> zeilen;
    std::int32_t oben;
};
Hilfebox hilfe_setzen(const Leinwand& l);
void vorschau_zeichnen(const Leinwand& l, std::int32_t unten);
void hilfe_zeichnen(const Leinwand& l, const Hilfebox& hilfe);
// The BUILD PLAN panel from y = oben down to at most C.
void plan_zeichnen(const Leinwand& l, std::int32_t oben);
void galerie_zeichnen(const Leinwand& l);
void start_zeichnen(const Leinwand& l);
void kontakt_zeichnen(const Leinwand& l);
void spende_zeichnen(const Leinwand& l);
// The modal plan box, drawn last: it empties the hit targets and adds only
// its two buttons.
void planbox_zeichnen(const Leinwand& l);
// The donation mark: three overlapping letters P of unit v at (x, y).
void marke_paypal(const Leinwand& l, std::int32_t v, std::int32_t x, std::int32_t y);

}  // namespace fenster
