/*
 * Draws panel outlines, titled panel frames and centred button labels on a Flaeche, using the
 * shared colour table.
 */
#include "maler.hpp"

#include <string>

namespace fenster {

void Maler::rahmen(Flaeche& dc, Rechteck r, Farbe f) {
    // Every edge stops at right - 1 and bottom - 1, so the right and bottom coordinates stay
    // exclusive and the outline lies inside the rectangle.
    dc.linie(r.links, r.oben, r.rechts - 1, r.oben, f);
    dc.linie(r.links, r.unten - 1, r.rechts - 1, r.unten - 1, f);
    dc.linie(r.links, r.oben, r.links, r.unten - 1, f);
    dc.linie(r.rechts - 1, r.oben, r.rechts - 1, r.unten - 1, f);
}

void Maler::kasten(Rechteck r, std::string_view titel) const {
    rahmen(dc, r, farbe::RAHMEN);
    if (titel.empty()) return;
    std::string t(1, ' ');  // (not " " + ...: GCC 12 warns falsely on that)
    t.append(titel).push_back(' ');
    const std::int32_t b = dc.textbreite(t);
    const std::int32_t x = r.links + 2 * cw;
    // Blanks the one-pixel top edge under the padded title, so the frame line does not run through
    // the text.
    dc.fuellen({x, r.oben, x + b, r.oben + 1}, farbe::GRUND);
    // The title is raised by half a line unit so that it sits across the top edge.
    dc.text(x, r.oben - zeile / 2, t, farbe::BERNSTEIN);
}

void mittig(Flaeche& dc, Rechteck r, std::string_view label, Farbe f, Einheit u) {
    const std::int32_t b = dc.textbreite(label);
    // Integer division truncates, so an odd leftover width puts the label one pixel further left.
    dc.text((r.links + r.rechts - b) / 2, (r.oben + r.unten) / 2 - u(8), label, f);
}

void linkknopf(Flaeche& dc, Rechteck r, std::string_view label, bool schwebend, Einheit u) {
    if (schwebend) {
        dc.fuellen(r, farbe::FUELLUNG);
        Maler::rahmen(dc, r, farbe::HELL);
    } else {
        Maler::rahmen(dc, r, farbe::MATT);
    }
    mittig(dc, r, label, schwebend ? farbe::HELL : farbe::BERNSTEIN, u);
}

}  // namespace fenster
