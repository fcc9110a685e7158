// Looks at the running window from outside, for scripts/fenster-probe.
//
//   fenster-sonde pruefen      finds the window by its class, checks title,
//                              size and position against the sizing rules and
//                              the minimum size, and prints where to click
//   fenster-sonde ziele ID...  the screen point of each target, one "x y" line
//                              per id, for clicks in this order from the
//                              start state
//   fenster-sonde status 0|1 TEXT
//                              waits (up to 120 s) until the status line
//                              shows TEXT, as success (0) or error (1)
//   fenster-sonde erfolg       the same for the success text of an install
//                              into that game with every HUD icon redrawn
//   fenster-sonde spiel ORDNER writes the test kit's whole game below
//                              ORDNER, which every install group installs
//                              into
//   fenster-sonde schliessen   sends Esc to the window
//
// Exit code 0 when every check holds. Targets and the status line are found
// by painting the same state with the program's own paint code: what the
// window shows is compared pixel for pixel with what it must show.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "einbau/hud.hpp"
#include "eingabe.hpp"
#include "gdi_win32.hpp"
#include "kit/ganzes_spiel.hpp"
#include "kit/spiel.hpp"
#include "masse.hpp"
#include "titel.hpp"
#include "win32.hpp"
#include "zeichnen.hpp"

namespace {

HWND finden() {
    for (int i = 0; i < 600; ++i) {
        if (HWND f = FindWindowW(L"QuendrikFenster", nullptr); f && IsWindowVisible(f)) return f;
        Sleep(100);
    }
    return nullptr;
}

bool pruefe(bool ok, const char* was) {
    std::printf("%s %s\n", ok ? "ok" : "FEHLER", was);
    return ok;
}

// Width of "M" in the window's normal font at scale s.
int zeichenbreite(int s) {
    HDC dc = GetDC(nullptr);
    HFONT schrift = CreateFontW(-static_cast<int>(std::floor(11.0 * s / 72)), 0, 0, 0, 400, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                FIXED_PITCH | FF_MODERN, L"Consolas");
    HGDIOBJ alt = SelectObject(dc, schrift);
    SIZE g{};
    GetTextExtentPoint32W(dc, L"M", 1, &g);
    SelectObject(dc, alt);
    DeleteObject(schrift);
    ReleaseDC(nullptr, dc);
    return std::max<int>(g.cx, 1);
}

int pruefen() {
    HWND f = finden();
    if (!pruefe(f != nullptr, "window of class QuendrikFenster")) return 1;
    bool alles = true;

    wchar_t titel[256]{};
    GetWindowTextW(f, titel, 256);
    const std::string erwartet = fenster::fenstertitel();
    alles &= pruefe(std::wstring(titel) == std::wstring(erwartet.begin(), erwartet.end()), "title");

    const auto lage = fenster::lage_bestimmen();
    RECT r{};
    GetWindowRect(f, &r);
    std::printf("fenster %ld %ld %ld %ld, erwartet %d %d %d %d\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                lage.x, lage.y, lage.breite, lage.hoehe);
    alles &= pruefe(r.left == lage.x && r.top == lage.y && r.right - r.left == lage.breite &&
                        r.bottom - r.top == lage.hoehe,
                    "size and position");

    // Where to click, in screen coordinates: tab 1 (its left padding, just
    // right of the START tab) and, once it is open, the pistol's first option.
    RECT innen{};
    GetClientRect(f, &innen);
    POINT ursprung{0, 0};
    ClientToScreen(f, &ursprung);
    const int s = fenster::mass_fuer(innen.right, innen.bottom);
    const fenster::Einheit u{s};
    const int cw = zeichenbreite(s);
    const int reiter1_x = u(14) + 5 * cw + u(24) + u(6) + u(6);
    std::printf("klick_reiter %ld %ld\n", ursprung.x + reiter1_x, ursprung.y + u(76));
    std::printf("klick_zeile %ld %ld\n", ursprung.x + u(200), ursprung.y + u(96) + u(10) + u(9));
    // The content area between tab strip and buttons, without the animated
    // status line and ticker.
    std::printf("inhalt %ldx%ld+%ld+%ld\n", innen.right - u(28), innen.bottom - u(124) - u(92), ursprung.x + u(14),
                ursprung.y + u(92));

    // The minimum tracking size holds against a resize to 100 x 100.
    SetWindowPos(f, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT klein{};
    GetWindowRect(f, &klein);
    std::printf("verkleinert %ld x %ld\n", klein.right - klein.left, klein.bottom - klein.top);
    alles &= pruefe(klein.right - klein.left >= 660 && klein.bottom - klein.top >= 600, "minimum size 660 x 600");
    SetWindowPos(f, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return alles ? 0 : 1;
}

// The window's client area: its size and where it lies on the screen.
struct Innen {
    int w, h;
    POINT ursprung;
};

Innen innen_von(HWND f) {
    RECT r{};
    GetClientRect(f, &r);
    POINT p{0, 0};
    ClientToScreen(f, &p);
    return {r.right, r.bottom, p};
}

// A 32-bit top-down picture of w x h pixels with its own device context.
class Abbild {
public:
    Abbild(int w, int h) : w_(w), h_(h), dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bmp_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixel_ = static_cast<const std::uint32_t*>(bits);
        alt_ = SelectObject(dc_, bmp_);
    }
    ~Abbild() {
        SelectObject(dc_, alt_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    Abbild(const Abbild&) = delete;
    Abbild& operator=(const Abbild&) = delete;

    HDC dc() const { return dc_; }
    // After GdiFlush.
    std::uint32_t pixel(int x, int y) const { return pixel_[static_cast<std::size_t>(y) * w_ + x] & 0xFFFFFF; }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bmp_;
    const std::uint32_t* pixel_ = nullptr;
    HGDIOBJ alt_;
};

// The program's paint of `st` at the window's size.
void malen(Abbild& bild, const Innen& innen, fenster::Stand& st) {
    fenster::GdiFlaeche flaeche(bild.dc());
    fenster::zeichnen(flaeche, innen.w, innen.h, st);
    GdiFlush();
}

// The fonts the paint made for `st`.
void schriften_loeschen(Abbild& bild, fenster::Stand& st) {
    SelectObject(bild.dc(), GetStockObject(SYSTEM_FONT));
    fenster::GdiFlaeche flaeche(bild.dc());
    for (auto s : st.schriften)
        if (s) flaeche.schrift_loeschen(s);
    st.schriften = {};
}

int ziele(int anzahl, wchar_t** ids) {
    HWND f = finden();
    if (!f) return 1;
    const Innen innen = innen_von(f);
    Abbild bild(innen.w, innen.h);
    fenster::Stand st;
    for (int i = 0; i < anzahl; ++i) {
        const auto id = static_cast<std::uint32_t>(std::wcstoul(ids[i], nullptr, 10));
        malen(bild, innen, st);
        const auto ziel = std::ranges::find_if(st.treffer, [&](const fenster::Trefferfeld& t) { return t.id == id; });
        if (ziel == st.treffer.end()) {
            std::printf("FEHLER no target %u\n", id);
            return 1;
        }
        std::printf("%ld %ld\n", innen.ursprung.x + (ziel->links + ziel->rechts) / 2,
                    innen.ursprung.y + (ziel->oben + ziel->unten) / 2);
        (void)fenster::anklicken(st, id);
    }
    schriften_loeschen(bild, st);
    return 0;
}

int status(bool fehler, std::string_view text) {
    HWND f = finden();
    if (!f) return 1;
    const Innen innen = innen_von(f);
    fenster::Stand st;
    st.status = std::string(text);
    st.status_fehler = fehler;
    Abbild soll(innen.w, innen.h);
    malen(soll, innen, st);
    // The line without the blinking cursor behind it, in the normal font.
    const fenster::Einheit u{fenster::mass_fuer(innen.w, innen.h)};
    fenster::GdiFlaeche flaeche(soll.dc());
    flaeche.schrift_waehlen(st.schriften[fenster::NORMAL]);
    const int x0 = u(14), y0 = innen.h - u(78), y1 = y0 + u(16);
    const int x1 = std::min(x0 + flaeche.textbreite("> " + st.status), innen.w);
    schriften_loeschen(soll, st);

    Abbild ist(innen.w, innen.h);
    long abweichend = 0;
    for (int versuch = 0; versuch < 600; ++versuch) {
        HDC schirm = GetDC(nullptr);
        BitBlt(ist.dc(), 0, 0, innen.w, innen.h, schirm, innen.ursprung.x, innen.ursprung.y, SRCCOPY);
        ReleaseDC(nullptr, schirm);
        GdiFlush();
        abweichend = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) abweichend += ist.pixel(x, y) != soll.pixel(x, y);
        if (abweichend == 0) {
            std::printf("ok status line reads \"%.*s\"%s\n", static_cast<int>(text.size()), text.data(),
                        fehler ? " in red" : "");
            if (x1 == innen.w) std::printf("   (compared up to the window's right edge)\n");
            return 0;
        }
        Sleep(200);
    }
    std::printf("FEHLER status line is not \"%.*s\"%s (%ld of %d pixels differ)\n", static_cast<int>(text.size()),
                text.data(), fehler ? " in red" : "", abweichend, (x1 - x0) * (y1 - y0));
    return 1;
}

// The install confirms every redrawn icon, by its new size in table order.
std::string erfolgstext() {
    std::string groessen;
    for (const auto& i : hud::VERBESSERT) {
        if (!groessen.empty()) groessen += ", ";
        groessen += std::to_string(i.breite) + "x" + std::to_string(i.hoehe);
    }
    return "done (HUD verified in game files: " + groessen + ") - start the game and enjoy.";
}

// The probe's texts are ASCII.
std::string ascii(std::wstring_view w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

int schliessen() {
    HWND f = finden();
    if (!f) return 1;
    PostMessageW(f, WM_KEYDOWN, VK_ESCAPE, 0);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring befehl = argc > 1 ? argv[1] : L"";
    if (befehl == L"pruefen") return pruefen();
    if (befehl == L"schliessen") return schliessen();
    if (befehl == L"ziele") return ziele(argc - 2, argv + 2);
    if (befehl == L"status" && argc == 4) return status(argv[2] == std::wstring(L"1"), ascii(argv[3]));
    if (befehl == L"erfolg") return status(false, erfolgstext());
    if (befehl == L"spiel" && argc == 3) {
        kit::spiel_anlegen(argv[2], kit::ganzes_spiel_container());
        return 0;
    }
    std::fputs("usage: fenster-sonde pruefen|ziele ID...|status 0|1 TEXT|erfolg|spiel ORDNER|schliessen\n", stderr);
    return 2;
}
