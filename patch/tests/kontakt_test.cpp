// Support box with its QR code and the CONTACT tab.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "einstellungen.hpp"
#include "katalog.hpp"
#include "kit/bytes.hpp"
#include "kit/malen.hpp"
#include "maler.hpp"

namespace kontakt_test {

using namespace fenster;
using kit::gefuellt;
using kit::malen;
using kit::ziel;

namespace {

// The QR code's paper square as painted, and the side of one module in pixels.
struct Qr {
    Rechteck quadrat;
    std::int32_t modul;
};

// The paper square and the module size as painted.
Qr qr_von(const kit::Aufzeichner& a) {
    // The first PAPIER-coloured fill is taken as the code's square, and its width is split into 37
    // modules. If no such fill exists, it throws instead of returning.
    for (const auto& f : a.fuellungen) {
        if (f.f != farbe::PAPIER) continue;
        return {f.r, (f.r.rechts - f.r.links) / 37};
    }
    throw std::runtime_error("no QR code painted");
}

}  // namespace

TEST(Spende, QrGeometrie) {
    struct Fall {
        std::int32_t w, h, modul;
    };
    // At 96: (141 - 26) div 37 = 3; at 72: (105 - 19) div 37 = 2.
    for (const Fall f : {Fall{880, 800, 3}, Fall{660, 600, 2}}) {
        Stand s;
        auto a = malen(s, f.w, f.h);
        const Einheit u{mass_fuer(f.w, f.h)};
        // S is the support box's top and R the content's right edge. At 880 x 800, u(k) is k, so S
        // = 800 - 124 - 14 - 141 = 521 and R = 866.
        const std::int32_t S = f.h - u(124) - u(14) - u(141), R = f.w - u(14);
        const Qr qr = qr_von(a);
        EXPECT_EQ(qr.modul, f.modul) << f.w;
        EXPECT_EQ(qr.quadrat.rechts, R - u(10));
        // Centred in the box's u(141) below a u(6) gap. At 96: 521 + 6 + (141 - 111) / 2 = 542.
        EXPECT_EQ(qr.quadrat.oben, S + u(6) + (u(141) - 37 * f.modul) / 2);
        EXPECT_EQ(qr.quadrat.unten - qr.quadrat.oben, 37 * f.modul);
        // Each '#' in SPENDE_QR must come out as exactly one TINTE fill, and nothing else in this
        // state may use that colour.
        std::size_t dunkel = 0;
        for (const auto& zeile : einstellung::SPENDE_QR) dunkel += std::count(zeile.begin(), zeile.end(), '#');
        std::size_t tinte = 0;
        for (const auto& x : a.fuellungen) tinte += x.f == farbe::TINTE;
        EXPECT_EQ(tinte, dunkel);
    }
    Stand s;
    auto a = malen(s);
    // At 96 the module is 3, so the square is 37 x 3 = 111 pixels on a side: 745 + 111 = 856.
    EXPECT_EQ(qr_von(a).quadrat, (Rechteck{745, 542, 856, 653}));  // 21 below the box's top 521
}

TEST(Spende, QrLiestSichAlsSpendenadresse) {
#ifdef _WIN32
    GTEST_SKIP() << "zbarimg runs on the Linux side";
#else
    Stand s;
    auto a = malen(s);
    const Qr qr = qr_von(a);
    // The painted fills, rendered into a grey picture with a white border.
    const std::int32_t rand = 20, b = qr.quadrat.rechts - qr.quadrat.links + 2 * rand;
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(b * b), 255);
    for (const auto& f : a.fuellungen) {
        if (f.f != farbe::TINTE) continue;
        // Each ink fill's pixels are shifted so that the square's top-left corner lands at (rand,
        // rand).
        for (std::int32_t y = f.r.oben; y < f.r.unten; ++y)
            for (std::int32_t x = f.r.links; x < f.r.rechts; ++x)
                pixel[static_cast<std::size_t>((y - qr.quadrat.oben + rand) * b + (x - qr.quadrat.links + rand))] = 0;
    }
    kit::TempOrdner ordner;
    {
        // The inner scope closes the stream, so the file is complete before zbarimg reads it.
        std::ofstream pgm(ordner / "qr.pgm", std::ios::binary);
        // Binary PGM header (P5, width, height, maximum 255), followed by the raw grey bytes row
        // by row.
        pgm << "P5\n" << b << " " << b << "\n255\n";
        pgm.write(reinterpret_cast<const char*>(pixel.data()), static_cast<std::streamsize>(pixel.size()));
    }
    // The paths are single-quoted for the shell. --raw prints only the decoded text, which is
    // redirected into qr.txt.
    const std::string befehl = "zbarimg -q --raw '" + (ordner / "qr.pgm").string() + "' > '" +
                               (ordner / "qr.txt").string() + "'";
    // A non-zero exit code means either that the tool is missing or that no code was decoded.
    ASSERT_EQ(std::system(befehl.c_str()), 0) << "zbarimg (zbar-tools) could not read the code";
    std::ifstream ergebnis(ordner / "qr.txt");
    std::string gelesen;
    std::getline(ergebnis, gelesen);
    EXPECT_EQ(gelesen, einstellung::SPENDE);
#endif
}

TEST(Spende, MarkeKnopfUndAdresse) {
    Stand s;
    s.maus_id = LINK_SPENDE;
    auto a = malen(s);
    // The layout at 96: S is the box's top, X the content's left edge, Y the logo's top, v the
    // logo's pixel scale and ty the first text line under the logo.
    const std::int32_t S = 521, X = 454, Y = S + 16, v = 2, ty = Y + 48;
    EXPECT_NE(a.finde(" SUPPORT THIS MOD "), nullptr);
    // Rear letter (dim), the gap (background, margin v), front letter (bright).
    EXPECT_TRUE(gefuellt(a, {X + 8 * v, Y + 4 * v, X + 11 * v, Y + 24 * v}, farbe::MATT));
    EXPECT_TRUE(gefuellt(a, {X - v, Y - v, X + 3 * v, Y + 21 * v}, farbe::GRUND));
    EXPECT_TRUE(gefuellt(a, {X + 10 * v, Y, X + 13 * v, Y + 12 * v}, farbe::HELL));
    // The PayPal label sits 60 pixels right of the logo's left edge.
    EXPECT_EQ(a.finde("PayPal")->x, X + 60);
    EXPECT_EQ(a.finde("every bit helps \u2014 thank you")->y, ty);
    // The button narrows to the room left of the code (745 - 454 - 12 = 279 > 232).
    EXPECT_EQ(ziel(s, LINK_SPENDE), (Trefferfeld{X, ty + 18, X + 232, ty + 44, 902}));
    // The hovered button is filled in FUELLUNG, and its label turns HELL.
    EXPECT_TRUE(gefuellt(a, {X, ty + 18, X + 232, ty + 44}, farbe::FUELLUNG));
    EXPECT_EQ(a.finde("[ DONATE VIA PAYPAL ]")->f, farbe::HELL);
    // The address line sits 50 below ty, which is 6 below the button's bottom at ty + 44.
    EXPECT_EQ(a.finde(einstellung::SPENDE)->y, ty + 50);

    // While busy, the button has no hit field, and its label is amber even though the mouse is
    // still over it.
    s.beschaeftigt = true;
    a = malen(s);
    EXPECT_FALSE(ziel(s, LINK_SPENDE).has_value());
    EXPECT_EQ(a.finde("[ DONATE VIA PAYPAL ]")->f, farbe::BERNSTEIN);

    // Narrow window: button up to the code, the address cut to nd - 3 + "...".
    Stand eng;
    a = malen(eng, 660, 800);  // s = 72: cw 6, u(k) = 3k / 4
    const Qr qr = qr_von(a);
    // Xe is the support content's left edge at s = 72.
    const std::int32_t Xe = 331 + 9;
    const auto k = *ziel(eng, LINK_SPENDE);
    // 174 is the 232-pixel button width scaled by 3/4. The button also stops 9 pixels short of the
    // code.
    EXPECT_EQ(k.rechts, Xe + std::min(174, qr.quadrat.links - Xe - 9));
    // The number of 6-pixel characters that fit before the code, but never fewer than 10.
    const auto nd = static_cast<std::size_t>(std::max((qr.quadrat.links - Xe - 9) / 6, 10));
    std::string erwartet(einstellung::SPENDE);
    // A longer address keeps nd - 3 characters and gains "...", so it is exactly nd characters
    // long.
    if (erwartet.size() > nd) erwartet = erwartet.substr(0, nd - 3) + "...";
    EXPECT_NE(a.finde(erwartet), nullptr) << erwartet;
}

TEST(Kontakt, Tafeln) {
    Stand s;
    s.reiter = 4;
    s.beschaeftigt = true;  // the contact links stay clickable
    s.maus_id = LINK_MAIL;
    auto a = malen(s);
    // At 96 each link button is 300 x 30. The mail button sits 64 below the website button.
    EXPECT_EQ(ziel(s, LINK_WEBSEITE), (Trefferfeld{24, 112, 324, 142, 903}));
    EXPECT_EQ(ziel(s, LINK_MAIL), (Trefferfeld{24, 176, 324, 206, 905}));
    // The hovered mail button stays filled and clickable even though the state is busy.
    EXPECT_TRUE(gefuellt(a, {24, 176, 324, 206}, farbe::FUELLUNG));
    EXPECT_EQ(a.finde("[ OPEN THE WEBSITE ]")->f, farbe::BERNSTEIN);
    // Each link's text line sits 6 below its button: 142 + 6 = 148 and 206 + 6 = 212.
    EXPECT_EQ(a.finde(std::string(einstellung::WEBSEITE) + " (being rebuilt)")->y, 148);
    EXPECT_EQ(a.finde(einstellung::MAIL)->y, 212);
    // DISCORD from 96 + 216 + 14 = 326.
    EXPECT_EQ(a.finde(" DISCORD ")->y, 326 - 8);
    const auto* handle = a.finde("discord: " + std::string(einstellung::DISCORD));
    // The handle line is 12 below the DISCORD panel's top: 326 + 12 = 338.
    EXPECT_EQ(std::tie(handle->x, handle->y, handle->f), std::make_tuple(24, 338, farbe::BERNSTEIN));
    // WHAT HELPS MOST ends at min(S - 14, 96 + 20 + 288) = 404: 18 lines fit.
    const auto* erste = a.finde("This is a one-person project and it is still");
    // The right panel's text starts at x 452, 12 below the panel top of 96.
    EXPECT_EQ(std::tie(erste->x, erste->y), std::make_tuple(452, 108));
    const auto* letzte = a.finde("byte for byte, so nothing you try can stick.");
    ASSERT_NE(letzte, nullptr);
    // 18 lines at a 16-pixel pitch put the last one at 108 + 17 * 16 = 380.
    EXPECT_EQ(letzte->y, 108 + 17 * 16);
    EXPECT_EQ(letzte->f, farbe::BERNSTEIN);

    // A low window (s = 72, C = h - 103): REACH ME ends at C; a link whose
    // button would reach below it is neither drawn nor clickable.
    struct Fall {
        std::int32_t h;
        bool web, mail;
    };
    // As the window gets lower, the mail link disappears first (at 250) and then the website link
    // (at 200).
    for (const Fall f : {Fall{300, true, true}, Fall{250, true, false}, Fall{200, false, false}}) {
        Stand n;
        n.reiter = 4;
        a = malen(n, 880, f.h);
        EXPECT_EQ(ziel(n, LINK_WEBSEITE).has_value(), f.web) << f.h;
        EXPECT_EQ(ziel(n, LINK_MAIL).has_value(), f.mail) << f.h;
        // When the mail button is not drawn, neither is its label.
        EXPECT_EQ(a.finde("[ WRITE ME AN E-MAIL ]") != nullptr, f.mail) << f.h;
    }
}

TEST(Start, TafelnBei96) {
    Stand s;
    auto a = malen(s);
    // At 96, each panel title sits 8 above its panel's top: 96, 226 and 404 on the left, and 96
    // for the right-hand panel.
    EXPECT_EQ(a.finde(" KERV VANTREL ")->y, 96 - 8);
    EXPECT_EQ(a.finde(" HOW TO USE IT ")->y, 226 - 8);
    EXPECT_EQ(a.finde(" WORK IN PROGRESS ")->y, 404 - 8);
    EXPECT_EQ(a.finde(" THE PROJECT ")->y, 96 - 8);
    EXPECT_EQ(a.finde("Chaos Theory, rebuilt. Not upscaled and")->y, 108);
    EXPECT_EQ(a.finde("you confirm the build plan.")->f, farbe::MATT);
    // Panel 3's first line is 12 below its top, and this is its ninth line at a 16-pixel pitch.
    EXPECT_EQ(a.finde("welcome and it does get acted on.")->y, 404 + 12 + 8 * 16);
    EXPECT_EQ(a.finde(einstellung::WEBSEITE)->f, farbe::BERNSTEIN);
    EXPECT_EQ(a.finde("discord: " + std::string(einstellung::DISCORD))->y, 108 + 8 * 16);
    // Panel outlines: panel 3's left edge runs from 404 down to C - 1 = 661.
    bool links3 = false, rechts4 = false;
    for (const auto& l : a.linien) {
        links3 |= l.x0 == 14 && l.y0 == 404 && l.y1 == 661;
        // Panel 4's right edge is at 880 - 14 - 1 = 865.
        rechts4 |= l.x0 == 865 && l.y0 == 96 && l.y1 == 259;
    }
    EXPECT_TRUE(links3);
    EXPECT_TRUE(rechts4);
}

TEST(Start, NiedrigesFenster) {
    // s = 72 and C = 380 - 93 - 10 = 277: panel 2 ends at C and loses its last
    // line; panel 3 starts below it and never ends above its own top.
    Stand s;
    auto a = malen(s, 880, 380);
    // At s = 72 the line offset is 9 and the pitch is 12, so this eighth line of panel 2 (top 169)
    // lands at 169 + 9 + 84.
    EXPECT_EQ(a.finde("not on ORIGINAL. Nothing is written before")->y, 169 + 9 + 7 * 12);
    EXPECT_EQ(a.finde("you confirm the build plan."), nullptr);
    // At s = 72 the title offset 8 scales to 6.
    EXPECT_EQ(a.finde(" WORK IN PROGRESS ")->y, 287 - 6);
    EXPECT_EQ(a.finde("All of this is work in progress. Parts of"), nullptr);
    bool links3 = false;
    // Edges are drawn down to the bottom minus 1, so a panel whose bottom equals its top gives y1
    // = y0 - 1.
    for (const auto& l : a.linien) links3 |= l.x0 == 10 && l.y0 == 287 && l.y1 == 286;
    EXPECT_TRUE(links3) << "a panel of height 0";
}

}  // namespace kontakt_test
