// The support box on every tab and the CONTACT tab's panels.
#include <algorithm>
#include <string>

#include "einstellungen.hpp"
#include "katalog.hpp"
#include "leinwand.hpp"

namespace fenster {

namespace {

// A letter P 13v wide and 20v high; a margin k grows its left, top and outer
// right edges.
void buchstabe_p(const Leinwand& l, std::int32_t v, std::int32_t x, std::int32_t y, Farbe f, std::int32_t k) {
    // Four bars: the stem (which k also lengthens downward), the top bar, the middle bar at 9v-12v
    // and the right bar closing the bowl. With v = 2 and k = 0 the letter is 26 by 40.
    l.dc.fuellen({x - k, y - k, x + 3 * v, y + 20 * v + k}, f);
    l.dc.fuellen({x - k, y - k, x + 13 * v + k, y + 3 * v}, f);
    l.dc.fuellen({x - k, y + 9 * v - k, x + 13 * v + k, y + 12 * v}, f);
    l.dc.fuellen({x + 10 * v, y - k, x + 13 * v + k, y + 12 * v}, f);
}

void qr_zeichnen(const Leinwand& l, std::int32_t xq, std::int32_t yq, std::int32_t m) {
    // The paper square spans 37 modules: the 33 by 33 pattern plus a two-module light border on
    // each side.
    l.dc.fuellen({xq, yq, xq + 37 * m, yq + 37 * m}, farbe::PAPIER);
    for (std::int32_t r = 0; r < 33; ++r) {
        for (std::int32_t c = 0; c < 33; ++c) {
            // Only '#' cells are drawn dark; every other cell keeps the paper colour.
            if (einstellung::SPENDE_QR[r][c] != '#') continue;
            l.dc.fuellen({xq + (c + 2) * m, yq + (r + 2) * m, xq + (c + 3) * m, yq + (r + 3) * m}, farbe::TINTE);
        }
    }
}

constexpr Tafelzeile HILFT_AM_MEISTEN[] = {
    {"This is a one-person project and it is still", farbe::TEXT},
    {"being built. If something looks wrong, saying", farbe::TEXT},
    {"so is genuinely useful - nothing here gets", farbe::TEXT},
    {"found without people playing it.", farbe::TEXT},
    {"", farbe::TEXT},
    {"A good report is short:", farbe::BERNSTEIN},
    {"  a screenshot - by far the most useful thing", farbe::TEXT},
    {"  which line you picked (pistol, rifle, Sam..)", farbe::TEXT},
    {"  what you were doing - crouching, aiming, or", farbe::TEXT},
    {"  a certain mission", farbe::TEXT},
    {"", farbe::TEXT},
    {"Two bugs were fixed exactly that way: a dent in", farbe::MATT},
    {"the back of Sam's head and a tear under his", farbe::MATT},
    {"chin - both only while crouching, both found", farbe::MATT},
    {"from a single screenshot.", farbe::MATT},
    {"", farbe::TEXT},
    {"RESTORE ORIGINAL always puts the game back,", farbe::BERNSTEIN},
    {"byte for byte, so nothing you try can stick.", farbe::BERNSTEIN},
};

}  // namespace

void marke_paypal(const Leinwand& l, std::int32_t v, std::int32_t x, std::int32_t y) {
    // Draws in this order so each layer covers the one before: an offset matt shadow, a
    // background-coloured P grown by v as an outline, then the bright P on top.
    buchstabe_p(l, v, x + 8 * v, y + 4 * v, farbe::MATT, 0);
    buchstabe_p(l, v, x, y, farbe::GRUND, v);
    buchstabe_p(l, v, x, y, farbe::HELL, 0);
}

void spende_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    const std::int32_t S = l.S(), R = l.R();
    l.maler().kasten({u(442), S, R, l.C()}, "SUPPORT THIS MOD");
    const std::int32_t v = u(2), X = u(442) + u(12), Y = S + u(16);

    // The module size is the u(141) space minus u(26), split over 37 modules, then kept between 1
    // and u(4). With u(n) = n, 115 / 37 = 3, so m = 3.
    const std::int32_t q = (u(141) - u(26)) / 37;
    const std::int32_t m = std::min(q >= 2 ? q : 1, u(4));
    // The code is right-aligned u(10) from R and centred vertically in the u(141) below S.
    const std::int32_t xq = R - u(10) - 37 * m;
    qr_zeichnen(l, xq, S + u(6) + (u(141) - 37 * m) / 2, m);

    marke_paypal(l, v, X, Y);
    l.dc.text(X + 30 * v, Y + 6 * v, "PayPal", farbe::HELL);
    const std::int32_t ty = Y + u(48);
    l.dc.text(X, ty, "every bit helps \u2014 thank you", farbe::TEXT);

    // The button is capped so it ends u(12) before the QR code.
    const Rechteck knopf{X, ty + u(18), X + std::min(u(232), xq - X - u(12)), ty + u(44)};
    // The click target is registered only when l.frei(), and the hover highlight needs that too.
    if (l.frei()) l.ziel(knopf, LINK_SPENDE);
    linkknopf(l.dc, knopf, "[ DONATE VIA PAYPAL ]", l.frei() && l.st.maus_id == LINK_SPENDE, u);

    std::string adresse(einstellung::SPENDE);
    std::erase(adresse, ' ');
    const auto nd = static_cast<std::size_t>(std::max((xq - X - u(12)) / l.cw, 10));
    // Counted in bytes: with nd = 10, seven bytes are kept and "..." is added.
    if (adresse.size() > nd) adresse = adresse.substr(0, nd - 3) + "...";
    l.dc.text(X, ty + u(50), adresse, farbe::MATT);
}

void kontakt_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    const Maler m = l.maler();
    // The REACH ME box reaches at most u(216) below u(96), or ends at C if that comes first.
    const std::int32_t Br = std::min(l.C(), u(96) + u(216));
    m.kasten({u(14), u(96), u(430), Br}, "REACH ME");
    const std::string webseite = std::string(einstellung::WEBSEITE) + " (being rebuilt)";
    const struct {
        std::string_view label;
        std::uint32_t id;
        std::string_view unter;
    } links[] = {{"[ OPEN THE WEBSITE ]", LINK_WEBSEITE, webseite},
                 {"[ WRITE ME AN E-MAIL ]", LINK_MAIL, einstellung::MAIL}};
    const std::int32_t bw = std::min(u(300), u(416) - u(20));
    for (std::int32_t i = 0; i < 2; ++i) {
        const std::int32_t tb = u(96) + u(16) + i * u(64);
        const Rechteck r{u(14) + u(10), tb, u(14) + bw + u(10), tb + u(30)};
        // A button that would pass Br is skipped, and so is every one after it.
        if (r.unten > Br) break;
        l.ziel(r, links[i].id);
        linkknopf(l.dc, r, links[i].label, l.st.maus_id == links[i].id, u);
        l.dc.text(u(14) + u(10), r.unten + u(6), links[i].unter, farbe::MATT);
    }

    const std::int32_t Td = Br + u(14);
    // The box ends u(62) below Td at most, and never above Td: a C below Td gives a box of zero
    // height.
    m.kasten({u(14), Td, u(430), std::min(std::max(l.C(), Td), Td + u(62))}, "DISCORD");
    l.dc.text(u(14) + u(10), Td + u(12), "discord: " + std::string(einstellung::DISCORD), farbe::BERNSTEIN);
    l.dc.text(u(14) + u(10), Td + u(30), "find me under that name", farbe::MATT);

    // The height fits the 18 lines of HILFT_AM_MEISTEN at u(16) each plus u(20), cut off at S -
    // u(14).
    const Rechteck rechts{u(442), u(96), l.R(), std::min(l.S() - u(14), u(96) + u(20) + 18 * u(16))};
    m.kasten(rechts, "WHAT HELPS MOST");
    tafelzeilen(l, rechts, HILFT_AM_MEISTEN);
}

}  // namespace fenster
