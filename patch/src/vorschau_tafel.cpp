// The PREVIEW panel and the full-window gallery.
#include <string>

#include "basis/text.hpp"
#include "katalog.hpp"
#include "leinwand.hpp"
#include "vorschau.hpp"

namespace fenster {

namespace {

// The decoded bitmap of a key fitted into the area; nothing when that
// picture did not decode.
void bild_zeigen(const Leinwand& l, std::string_view schluessel, std::int32_t aw, std::int32_t ah,
                 auto lage /* (dw, dh) -> top-left */) {
    // This is a linear search by key; only the first decoded picture with that key is drawn.
    for (const Vorschaubild& b : l.st.vorschaubilder) {
        if (b.schluessel != schluessel) continue;
        const Groesse g = einpassen(b.breite, b.hoehe, aw, ah);
        // The caller turns the fitted size into a top-left corner, so each view centres the
        // picture in its own way.
        const auto [x, y] = lage(g);
        l.dc.bild(b.bitmap, b.breite, b.hoehe, {x, y, x + g.breite, y + g.hoehe});
        return;
    }
}

// The hovered target is drawn bright and every other one amber.
Farbe schwebend(const Leinwand& l, std::uint32_t id) { return l.st.maus_id == id ? farbe::HELL : farbe::BERNSTEIN; }

}  // namespace

void vorschau_zeichnen(const Leinwand& l, std::int32_t B) {
    const Einheit u = l.u;
    const std::int32_t R = l.R();
    l.maler().kasten({u(442), u(96), R, B}, "PREVIEW");

    const std::string_view galerie = "[ GALLERY ]";
    const std::int32_t gb = l.dc.textbreite(galerie);
    const std::int32_t gx = R - gb - u(10);
    // This one-pixel strip in the background colour erases the box's top border behind the label,
    // which is drawn across it.
    l.dc.fuellen({gx - u(2), u(96), gx + gb + u(2), u(96) + 1}, farbe::GRUND);
    l.ziel({gx - u(2), u(96) - u(9), gx + gb + u(2), u(96) + u(10)}, GALERIE_KNOPF);
    l.dc.text(gx, u(96) - u(8), galerie, schwebend(l, GALERIE_KNOPF));

    const auto liste = vorschau_liste(l.st);
    // A list shorter than before, for example one entry after eight, resets the index to the first
    // picture; every path of vorschau_liste returns at least one entry, so entry 0 exists.
    if (l.st.bild_index >= liste.size()) l.st.bild_index = 0;
    const Vorschaueintrag& e = liste[l.st.bild_index];
    bild_zeigen(l, e.bild, (R - u(442)) - u(16), (B - u(96)) - u(30), [&](Groesse g) {
        // The picture is centred between the panel's left edge and R, and between its top and
        // u(14) above B, which keeps the title line below it free.
        return std::pair{(R + u(442) - g.breite) / 2, (u(96) + B - u(14) - g.hoehe) / 2};
    });
    l.dc.text(u(442) + u(10), B - u(20), e.titel, farbe::TEXT);

    // The counter and the arrows appear only when there is more than one picture to step through.
    if (liste.size() < 2) return;
    const std::string zaehler = text::f("{}/{}", l.st.bild_index + 1, liste.size());
    // These are laid out from right to left: "[>]" takes three characters at the right margin, the
    // counter sits two character widths left of it, and "[<]" sits five widths further left, which
    // is three characters plus a gap.
    const std::int32_t xn = R - u(10) - 3 * l.cw;
    const std::int32_t xk = xn - (l.dc.textbreite(zaehler) + 2 * l.cw);
    const std::int32_t xp = xk - 5 * l.cw;
    l.dc.text(xk, B - u(20), zaehler, farbe::MATT);
    l.dc.text(xp, B - u(20), "[<]", schwebend(l, VORSCHAU_ZURUECK));
    l.dc.text(xn, B - u(20), "[>]", schwebend(l, VORSCHAU_VOR));
    l.ziel({xp - u(2), B - u(22), xp + 3 * l.cw + u(2), B - u(3)}, VORSCHAU_ZURUECK);
    // The "[>]" target reaches the right margin, a little wider than its text.
    l.ziel({xn - u(2), B - u(22), R - u(10) + u(2), B - u(3)}, VORSCHAU_VOR);
}

void galerie_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    const std::int32_t R = l.R(), G = l.h - u(30);
    // The gallery index is limited to the last picture.
    const std::uint32_t i = std::min<std::uint32_t>(*l.st.galerie, std::size(GALERIE) - 1);
    l.maler().kasten({u(14), u(96), R, G}, "MODEL GALLERY");
    bild_zeigen(l, GALERIE[i].bild, (R - u(14)) - u(16), (G - u(96)) - u(34), [&](Groesse g) {
        // The gallery picture is centred on the whole window width, not on the box.
        return std::pair{(l.w - g.breite) / 2, (u(96) + G - u(20) - g.hoehe) / 2};
    });
    const std::int32_t y = G - u(22);
    l.dc.text(u(14) + u(10), y, GALERIE[i].titel, farbe::TEXT);

    const std::string zaehler = text::f("{}/{}", i + 1, std::size(GALERIE));
    const std::string_view zu = "[ CLOSE ]";
    const std::int32_t xc = R - l.dc.textbreite(zu) - u(10);
    // "[ CLOSE ]" is at the right edge; "[>]" sits three characters and u(14) left of it.
    const std::int32_t xn = xc - 3 * l.cw - u(14);
    const std::int32_t xk = xn - (l.dc.textbreite(zaehler) + 2 * l.cw);
    const std::int32_t xp = xk - 5 * l.cw;
    l.dc.text(xk, y, zaehler, farbe::MATT);
    const std::pair<std::string_view, std::int32_t> knoepfe[] = {{"[<]", xp}, {"[>]", xn}, {zu, xc}};
    const std::uint32_t ids[] = {GALERIE_ZURUECK, GALERIE_VOR, GALERIE_ZU};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto [text, x] = knoepfe[k];
        l.dc.text(x, y, text, schwebend(l, ids[k]));
        // Each hit box follows its label's measured width and reaches u(17) below the text line.
        l.ziel({x - u(2), y - u(2), x + l.dc.textbreite(text) + u(2), y + u(17)}, ids[k]);
    }
}

}  // namespace fenster
