// Looks at the running window from outside, for scripts/fenster-probe.
//
//   fenster-sonde pruefen     finds the window by its class, checks title,
//                             size and position against the sizing rules and
//                             the minimum size, and prints where to click
//   fenster-sonde schliessen  sends Esc to the window
//
// Exit code 0 when every check holds.

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "masse.hpp"
#include "titel.hpp"
#include "win32.hpp"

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
    std::fputs("usage: fenster-sonde pruefen|schliessen\n", stderr);
    return 2;
}
