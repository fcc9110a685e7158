// Tab strip, selection rows, rifle sub-options and the outfit grid.
#include <algorithm>
#include <string>

#include "katalog.hpp"
#include "leinwand.hpp"

namespace fenster {

namespace {

constexpr std::int32_t ZEILE = 21;  // design units per option line

// A tab gets its star when any of its rows has a non-zero choice; the suit row also counts when
// any of the four suits has an outfit set.
bool reiter_markiert(const Stand& st, const Reiter& r) {
    return std::ranges::any_of(r.zeilen,
                               [&](std::uint32_t z) {
                                   return st.wahl[z] != 0 ||
                                          (z == ZEILE_SAM && std::ranges::any_of(st.anzug, [](auto a) { return a != 0; }));
                               });
}

// Look of a clickable item: selected items are filled and bright, hovered
// ones (hover fill only where `schweben_fuellen`) in the text colour.
Farbe markieren(const Leinwand& l, Rechteck r, std::uint32_t id, bool gewaehlt, bool schweben_fuellen) {
    const bool schwebend = l.st.maus_id == id;
    if (gewaehlt) {
        l.dc.fuellen(r, farbe::FUELLUNG);
    } else if (schwebend && schweben_fuellen) {
        l.dc.fuellen(r, farbe::SCHWEBEN);
    }
    // The colour goes by priority: selected first, then hovered, then the muted default.
    return gewaehlt ? farbe::HELL : schwebend ? farbe::TEXT : farbe::MATT;
}

void unteroptionen(const Leinwand& l, std::int32_t y) {
    const Einheit u = l.u;
    const std::uint32_t werte[] = {l.st.visier, l.st.magazin, l.st.daempfer, l.st.anstrich};
    // The sub-options are live only when rifle choice 1 is selected and l.frei() holds; otherwise
    // each line shows its dimmed title and a notice, and registers no hit targets.
    const bool aktiv = l.st.wahl[ZEILE_GEWEHR] == 1 && l.frei();
    // The value column starts 13 character widths right of the panel's inner left edge (panel
    // inset u(14) plus padding u(6)).
    const std::int32_t x0 = u(14) + 13 * l.cw + u(6);
    const auto n = static_cast<std::int32_t>(ZEILEN[ZEILE_GEWEHR].wahlen.size());
    for (std::size_t k = 0; k < std::size(GEWEHRZEILEN); ++k) {
        const Gewehrzeile& g = GEWEHRZEILEN[k];
        // Sub-option lines continue below the rifle row's n choice lines in the same panel, one
        // ZEILE step each; with n = 2, line k = 1 sits at y + u(10) + 3 * u(21).
        const std::int32_t t = y + u(10) + (n + static_cast<std::int32_t>(k)) * u(ZEILE);
        l.dc.text(u(14) + u(6), t + u(2), g.titel, aktiv ? farbe::MATT : farbe::RAHMEN);
        if (!aktiv) {
            l.dc.text(x0, t + u(2), "-- Double Agent rifle only", farbe::RAHMEN);
            continue;
        }
        const bool zweispaltig = g.wahlen.size() > 3;  // the four skins stand two per line
        std::int32_t x = x0;
        for (std::uint32_t o = 0; o < g.wahlen.size(); ++o) {
            // In two-column mode choices 0 and 1 share line t and choices 2 and 3 use the next
            // line; x returns to x0 at every even index.
            const std::int32_t zeile = zweispaltig ? t + static_cast<std::int32_t>(o / 2) * u(ZEILE) : t;
            if (zweispaltig && o % 2 == 0) x = x0;
            const bool gewaehlt = werte[k] == o;
            const std::string text = std::string(gewaehlt ? "(*) " : "( ) ") + std::string(g.wahlen[o].label);
            const std::int32_t b = l.dc.textbreite(text);
            const Rechteck r{x - u(3), zeile, x + b + u(3), zeile + u(19)};
            l.ziel(r, g.basis + o);
            l.dc.text(x, zeile + u(2), text, markieren(l, r, g.basis + o, gewaehlt, true));
            // The next choice starts two character widths after the end of this one.
            x += b + 2 * l.cw;
        }
    }
}

void anzugraster(const Leinwand& l, std::int32_t y) {
    const Einheit u = l.u;
    const auto n = static_cast<std::int32_t>(ZEILEN[ZEILE_SAM].wahlen.size());
    for (std::uint32_t v = 1; v <= 5; ++v) {
        // Outfit v goes on line n + v - 1 below the suit row's choices, so the five outfits and
        // the legend at n + 5 fill the six extra lines that zeilen_zeichnen reserves for this
        // panel.
        const std::int32_t t = y + u(10) + (n + static_cast<std::int32_t>(v) - 1) * u(ZEILE);
        if (v == 1) l.dc.text(u(14) + u(6), t + u(2), "DA OUTFITS", farbe::MATT);
        l.dc.text(u(14) + 13 * l.cw + u(6), t + u(2), ANZUEGE[v - 1], farbe::MATT);
        std::int32_t x = u(14) + 22 * l.cw + u(6);
        for (std::uint32_t s = 0; s < 4; ++s) {
            // A cell is checked when suit s has exactly outfit v; clicking it makes auswaehlen
            // toggle that outfit for that suit.
            const bool gesetzt = l.st.anzug[s] == v;
            const std::string text = std::string(gesetzt ? "[X] " : "[ ] ") + std::string(ANZUGBUCHSTABEN[s]);
            const std::int32_t b = l.dc.textbreite(text);
            const Rechteck r{x - u(3), t, x + b + u(3), t + u(19)};
            l.ziel(r, anzug_id(v, s));
            // The cells are always hit targets, but hover fill follows l.frei().
            l.dc.text(x, t + u(2), text, markieren(l, r, anzug_id(v, s), gesetzt, l.frei()));
            x += b + l.cw;
        }
    }
    const std::int32_t t6 = y + u(10) + (n + 5) * u(ZEILE);
    l.dc.text(u(14) + u(6), t6 + u(2), "a-d = sam's four suits \u00B7", farbe::RAHMEN);
    const std::string_view knopf = "[ SHOW ORIGINALS ]";
    const std::int32_t x = u(14) + 25 * l.cw + u(6);
    // The button brightens on hover but becomes a hit target only when l.frei() holds.
    l.dc.text(x, t6 + u(2), knopf, l.st.maus_id == ORIGINALE_KNOPF ? farbe::HELL : farbe::BERNSTEIN);
    if (l.frei()) l.ziel({x - u(3), t6, x + l.dc.textbreite(knopf) + u(3), t6 + u(19)}, ORIGINALE_KNOPF);
}

}  // namespace

void reiter_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    std::int32_t x = u(14);
    for (std::uint32_t i = 0; i < std::size(REITER); ++i) {
        const bool markiert = reiter_markiert(l.st, REITER[i]);
        const std::string text = markiert ? std::string(REITER[i].titel) + " *" : std::string(REITER[i].titel);
        const std::int32_t b = l.dc.textbreite(text);
        // Every tab spans the fixed band from u(64) to u(88); its width is the text width plus
        // u(24) of padding.
        const Rechteck r{x, u(64), x + b + u(24), u(88)};
        const std::uint32_t id = REITER_ID + i;
        if (l.frei()) l.ziel(r, id);
        const bool offen = l.st.reiter == i;
        if (offen) {
            l.dc.fuellen(r, farbe::FUELLUNG);
            Maler::rahmen(l.dc, r, farbe::BERNSTEIN);
            // This fill paints over the frame's bottom edge between its corners, so the open tab
            // runs into the area below it.
            l.dc.fuellen({r.links + 1, r.unten - 1, r.rechts - 1, r.unten}, farbe::FUELLUNG);
        } else {
            if (l.st.maus_id == id && l.frei()) l.dc.fuellen(r, farbe::SCHWEBEN);
            Maler::rahmen(l.dc, r, farbe::RAHMEN);
        }
        // An open tab is bright; otherwise hover beats the star mark, and unmarked tabs use the
        // frame colour.
        const Farbe f = offen ? farbe::HELL : l.st.maus_id == id ? farbe::TEXT : markiert ? farbe::MATT : farbe::RAHMEN;
        l.dc.text((r.links + r.rechts - b) / 2, u(70), text, f);
        // The next tab starts u(6) to the right of this one.
        x = r.rechts + u(6);
    }
}

std::int32_t zeilen_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    const Maler m = l.maler();
    std::int32_t y = u(96);
    for (std::uint32_t zi : REITER[l.st.reiter].zeilen) {
        const Katalogzeile& z = ZEILEN[zi];
        const auto n = static_cast<std::int32_t>(z.wahlen.size());
        // The rifle panel reserves 5 extra lines for its sub-options, and the suit panel reserves
        // 6 for the outfit grid and its legend line.
        const std::int32_t extra = zi == ZEILE_GEWEHR ? 5 : zi == ZEILE_SAM ? 6 : 0;
        // The panel height is u(10) at the top, u(6) at the bottom and one ZEILE step per line.
        const Rechteck panel{u(14), y, u(430), y + u(10) + u(6) + (n + extra) * u(ZEILE)};
        m.kasten(panel, z.titel);
        const std::int32_t L = u(14) + u(6);
        for (std::uint32_t o = 0; o < z.wahlen.size(); ++o) {
            const std::int32_t t = y + u(10) + static_cast<std::int32_t>(o) * u(ZEILE);
            const Rechteck r{L, t, u(430) - u(6), t + u(19)};
            const std::uint32_t id = z.basis + o;
            // Row choices are always hit targets; while a job runs, auswaehlen ignores their
            // clicks.
            l.ziel(r, id);
            const bool gewaehlt = l.st.wahl[zi] == o;
            const Farbe f = markieren(l, r, id, gewaehlt, l.frei());
            l.dc.text(L + u(6), t + u(2), gewaehlt ? "(*)" : "( )", gewaehlt ? farbe::BERNSTEIN : farbe::RAHMEN);
            l.dc.text(L + 4 * l.cw + u(6), t + u(2), z.wahlen[o].label, f);
        }
        if (zi == ZEILE_GEWEHR) unteroptionen(l, y);
        if (zi == ZEILE_SAM) anzugraster(l, y);
        // Panels are stacked with a gap of u(14); the returned y lies below the last panel's gap.
        y = panel.unten + u(14);
    }
    return y;
}

}  // namespace fenster
