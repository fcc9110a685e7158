/*
 * Paints the whole window from the state on every call: zeichnen fixes the scale, makes sure the
 * fonts match it, empties the hit targets and then lets each painter draw back to front,
 * registering the targets it makes clickable. The header, the scan lines and reiter_zeichnen
 * always come first. An open gallery replaces everything below them; otherwise the tab's content
 * is followed by the buttons, status line, spende_zeichnen, ticker and footer. The plan box is
 * painted last, so it lies over all of it.
 */
#include "zeichnen.hpp"

#include <algorithm>
#include <string>

#include "einstellungen.hpp"
#include "katalog.hpp"
#include "leinwand.hpp"
#include "titel.hpp"

namespace fenster {

namespace {

void schriften_pruefen(Flaeche& dc, Stand& st, std::int32_t s) {
    // All three fonts are always made together, so the NORMAL slot alone tells whether they exist.
    if (st.schriften[NORMAL] && st.schrift_mass == static_cast<std::uint32_t>(s)) return;
    // The fonts are sized from the scale: s 96 gives -14, -12 and -25 (bold).
    const std::array<Griff, 3> neu = {dc.schrift_machen(-(11 * s / 72), 400), dc.schrift_machen(-(s / 8), 400),
                                      dc.schrift_machen(-(19 * s / 72), 700)};
    // Empty slots from the first paint are skipped.
    for (Griff alt : st.schriften)
        if (alt) dc.schrift_loeschen(alt);
    st.schriften = neu;
    st.schrift_mass = static_cast<std::uint32_t>(s);
}

void knopf(const Leinwand& l, Rechteck r, std::string_view label, bool aktiv, std::uint32_t id) {
    Farbe rand = farbe::RAHMEN, schrift = farbe::RAHMEN;
    // A hovered active button is filled and bright, an active one is matt with text colour, and an
    // inactive one uses the border colour throughout.
    if (aktiv && l.st.maus_id == id) {
        l.dc.fuellen(r, farbe::FUELLUNG);
        rand = schrift = farbe::HELL;
    } else if (aktiv) {
        rand = farbe::MATT;
        schrift = farbe::TEXT;
    }
    Maler::rahmen(l.dc, r, rand);
    mittig(l.dc, r, label, schrift, l.u);
}

void kopf(const Leinwand& l) {
    const Einheit u = l.u;
    l.dc.schrift_waehlen(l.st.schriften[TITEL]);
    l.dc.text(u(16), u(10), "KERV :: VANTREL", farbe::HELL);
    l.dc.schrift_waehlen(l.st.schriften[NORMAL]);
    const std::string v = versionstext();
    l.dc.text(l.w - u(16) - l.dc.textbreite(v), u(18), v, farbe::BERNSTEIN);
    l.dc.text(u(16), u(40), "splinter cell: chaos theory  --  rebuilt, not repacked", farbe::MATT);
    l.dc.linie(u(16), u(58), l.w - u(16), u(58), farbe::RAHMEN);
}

void knoepfe(const Leinwand& l) {
    const Einheit u = l.u;
    const std::int32_t oben = l.h - u(124), unten = l.h - u(86);
    // INSTALL needs a free window and a choice, RESTORE only a free window; an inactive button
    // gets no hit target, so it cannot be clicked.
    const bool einbau = l.frei() && l.st.etwas_gewaehlt();
    const Rechteck ein{u(14), oben, u(14) + u(200), unten};
    knopf(l, ein, "[ INSTALL ]", einbau, EINBAUEN);
    if (einbau) l.ziel(ein, EINBAUEN);
    const Rechteck aus{u(14) + u(212), oben, u(14) + u(412), unten};
    knopf(l, aus, "[ RESTORE ORIGINAL ]", l.frei(), WIEDERHERSTELLEN);
    if (l.frei()) l.ziel(aus, WIEDERHERSTELLEN);
}

void statuszeile(const Leinwand& l) {
    const std::int32_t x = l.u(14), y = l.h - l.u(78);
    // The cursor shows for ticks 0..4 of every ten.
    const bool blinken = l.st.takt % 10 <= 4;
    if (l.st.beschaeftigt) {
        // The spinner moves one character every three ticks.
        const char dreher = "|/-\\"[(l.st.takt / 3) % 4];
        l.dc.text(x, y, std::string(1, dreher) + " working - this takes a moment, do not close the window",
                  farbe::BERNSTEIN);
        return;
    }
    const bool leer = l.st.status.empty();
    const std::string zeile = leer ? "> ready." : "> " + l.st.status;
    // An empty status is matt, an error uses the error colour, and anything else is bright.
    const Farbe f = leer ? farbe::MATT : l.st.status_fehler ? farbe::FEHLER : farbe::HELL;
    l.dc.text(x, y, zeile, f);
    if (blinken) l.dc.text(x + l.dc.textbreite(zeile + " "), y, "\u2588", f);
}

void ticker(const Leinwand& l) {
    const Einheit u = l.u;
    const std::int32_t oben = l.h - u(54), unten = l.h - u(30);
    Maler::rahmen(l.dc, {u(14), oben, l.R(), unten}, farbe::RAHMEN);
    // A width of at least 1 keeps the modulo defined; with width 3000, u(2) 2 and tick 1600, the
    // offset is 3200 % 3000 = 200.
    const std::int64_t breite = std::max(l.dc.textbreite(TICKER), 1);
    const auto versatz = static_cast<std::int32_t>(std::int64_t{u(2)} * l.st.takt % breite);
    l.dc.beschneiden({u(14) + 1, oben + 1, l.R() - 1, unten - 1});
    l.dc.text(u(14) - versatz, oben + u(4), TICKER, farbe::MATT);
    // A second copy one text width later fills the gap as the first scrolls out; the clip keeps
    // both inside the frame.
    l.dc.text(u(14) - versatz + static_cast<std::int32_t>(breite), oben + u(4), TICKER, farbe::MATT);
    l.dc.beschneiden_aus();
}

void fusszeile(const Leinwand& l) {
    l.dc.schrift_waehlen(l.st.schriften[KLEIN]);
    const std::string zeile = std::string(einstellung::MACHER) + "  \u2014  " + std::string(einstellung::WEBSEITE) +
                              " (rebuilding)  \u2014  " + std::string(einstellung::MAIL);
    l.dc.text(l.u(14), l.h - l.u(22), zeile, farbe::MATT);
    // The painters after this one expect the NORMAL font again.
    l.dc.schrift_waehlen(l.st.schriften[NORMAL]);
}

}  // namespace

void zeichnen(Flaeche& dc, std::int32_t w, std::int32_t h, Stand& st) {
    const std::int32_t s = mass_fuer(w, h);
    schriften_pruefen(dc, st, s);
    // The targets are cleared first, so only this paint's targets can match a click.
    st.treffer.clear();
    dc.schrift_waehlen(st.schriften[NORMAL]);
    // cw is the width of "M", at least 1, and is used as the character step for button layouts.
    const Leinwand l{dc, st, w, h, Einheit{s}, std::max(dc.textbreite("M"), 1)};
    const Einheit u = l.u;

    dc.fuellen({0, 0, w, h}, farbe::GRUND);
    // A one-pixel scan line is drawn every u(3) pixels.
    for (std::int32_t y = 0; y < h; y += u(3)) dc.fuellen({0, y, w, y + 1}, farbe::SCAN);
    kopf(l);
    reiter_zeichnen(l);
    dc.linie(u(14), u(88), w - u(14), u(88), farbe::RAHMEN);

    // The gallery skips the buttons, status line, ticker and footer.
    if (st.galerie) {
        galerie_zeichnen(l);
        return;
    }

    if (st.reiter == 0) {
        start_zeichnen(l);
    } else if (REITER[st.reiter].zeilen.empty()) {
        kontakt_zeichnen(l);
    } else {
        const std::int32_t unter_zeilen = zeilen_zeichnen(l);
        // The preview panel ends where the help box begins.
        const Hilfebox hilfe = hilfe_setzen(l);
        vorschau_zeichnen(l, hilfe.oben - u(14));
        hilfe_zeichnen(l, hilfe);
        // The plan is drawn below the rows, starting from the bottom returned by zeilen_zeichnen.
        plan_zeichnen(l, unter_zeilen);
    }
    knoepfe(l);
    statuszeile(l);
    spende_zeichnen(l);
    ticker(l);
    fusszeile(l);
    // This comes last so the plan box covers everything painted before it.
    if (st.plan_offen) planbox_zeichnen(l);
}

void tafelzeilen(const Leinwand& l, Rechteck panel, std::span<const Tafelzeile> zeilen) {
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        // Rows are u(16) apart and start u(12) below the top; the loop stops at the first row that
        // would cross the bottom, and empty rows keep their slot as a gap.
        const std::int32_t y = panel.oben + l.u(12) + static_cast<std::int32_t>(i) * l.u(16);
        if (y + l.u(16) > panel.unten) break;
        if (!zeilen[i].text.empty()) l.dc.text(panel.links + l.u(10), y, zeilen[i].text, zeilen[i].farbe);
    }
}

}  // namespace fenster
