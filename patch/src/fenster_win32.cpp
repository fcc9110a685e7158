/*
 * Hosts the control window on Win32. It registers the class, creates the window at the computed
 * position, decodes the preview pictures from the embedded bundle and pumps messages. Handlers
 * touch the shared Stand only inside mit_stand and return a Folge, which ausfuehren carries out
 * once the state is released. Painting goes to an off-screen bitmap that is copied in one BitBlt,
 * and a 70 ms timer advances the tick.
 */
#include "fenster.hpp"

#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>

#include <algorithm>

#include "ablage.hpp"
#include "eingabe.hpp"
#include "gdi_win32.hpp"
#include "katalog.hpp"
#include "masse.hpp"
#include "titel.hpp"
#include "win32.hpp"
#include "zeichnen.hpp"

namespace fenster {

namespace {

constexpr wchar_t KLASSE[] = L"QuendrikFenster";
constexpr UINT_PTR TAKTGEBER = 1;

// FALSE leaves the background alone; malen covers the whole client area anyway.
void neu_zeichnen(HWND fenster) { InvalidateRect(fenster, nullptr, FALSE); }

// Runs with the state released: the shell and DestroyWindow dispatch messages.
void ausfuehren(HWND fenster, Folge folge, std::uint32_t id) {
    switch (folge) {
        case Folge::Nichts:
            break;
        case Folge::NeuZeichnen:
            neu_zeichnen(fenster);
            break;
        case Folge::Einbauen:
            neu_zeichnen(fenster);
            arbeiten(fenster, Modus::Einbauen);
            break;
        case Folge::Wiederherstellen:
            arbeiten(fenster, Modus::Wiederherstellen);
            break;
        case Folge::Link:
            if (auto ziel = link_ziel(id)) {
                ShellExecuteW(nullptr, L"open", breit(*ziel).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            }
            break;
        case Folge::Schliessen:
            DestroyWindow(fenster);
            break;
    }
}

void malen(HWND fenster) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(fenster, &ps);
    RECT innen{};
    GetClientRect(fenster, &innen);
    HDC speicher = CreateCompatibleDC(dc);
    // The off-screen bitmap matches the client size, so BitBlt copies it in one piece.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, innen.right, innen.bottom);
    HGDIOBJ alt = SelectObject(speicher, bitmap);
    GdiFlaeche flaeche(speicher);
    mit_stand([&](Stand& s) { zeichnen(flaeche, innen.right, innen.bottom, s); });
    BitBlt(dc, 0, 0, innen.right, innen.bottom, speicher, 0, 0, SRCCOPY);
    // The old bitmap is selected back before the new one is deleted, since a bitmap selected into
    // a DC must not be deleted.
    SelectObject(speicher, alt);
    DeleteObject(bitmap);
    DeleteDC(speicher);
    EndPaint(fenster, &ps);
}

LRESULT CALLBACK fensterproz(HWND fenster, UINT nachricht, WPARAM w, LPARAM l) {
    switch (nachricht) {
        case WM_DESTROY:
            KillTimer(fenster, TAKTGEBER);
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            neu_zeichnen(fenster);
            return 0;
        case WM_PAINT:
            malen(fenster);
            return 0;
        case WM_ERASEBKGND:
            // Returning 1 reports the background as erased, so nothing is painted under the
            // double-buffered frame.
            return 1;
        case WM_SETCURSOR:
            // The hand only inside the client area: the sizing borders keep
            // their own cursors.
            if (LOWORD(l) == HTCLIENT && mit_stand([](Stand& s) { return s.maus_id; }) != 0) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return 1;
            }
            return DefWindowProcW(fenster, nachricht, w, l);
        case WM_GETMINMAXINFO:
            if (l) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {660, 600};
            return 0;
        case WM_KEYDOWN: {
            const Folge f = mit_stand([&](Stand& s) { return taste(s, static_cast<std::uint32_t>(w)); });
            // EINBAUEN is passed only to fill the id argument: only Folge::Link reads the id, and
            // taste never returns it.
            ausfuehren(fenster, f, EINBAUEN);
            return 0;
        }
        case WM_TIMER:
            // Each tick increments the counter and repaints.
            mit_stand([](Stand& s) { ++s.takt; });
            neu_zeichnen(fenster);
            return 0;
        case WM_MOUSEMOVE:
            // The pointer is hit-tested against s.treffer, and the window repaints only when the
            // target under it changed.
            if (mit_stand([&](Stand& s) { return maus_bewegt(s, treffer_bei(s.treffer, GET_X_LPARAM(l), GET_Y_LPARAM(l))); })) {
                neu_zeichnen(fenster);
            }
            return 0;
        case WM_LBUTTONDOWN: {
            std::uint32_t id = 0;
            const Folge f = mit_stand([&](Stand& s) {
                // The id is copied out of the lambda so ausfuehren, which runs outside the state,
                // knows which link was clicked.
                id = treffer_bei(s.treffer, GET_X_LPARAM(l), GET_Y_LPARAM(l));
                return anklicken(s, id);
            });
            ausfuehren(fenster, f, id);
            return 0;
        }
        case WM_ARBEIT_FERTIG:
            // The window repaints only when there was a job to report on.
            if (mit_stand([](Stand& s) { return arbeit_fertig(s); })) neu_zeichnen(fenster);
            return 0;
        default:
            return DefWindowProcW(fenster, nachricht, w, l);
    }
}

std::vector<Vorschaubild> vorschau_dekodieren() {
    std::vector<Vorschaubild> bilder;
    // A missing or unreadable bundle gives no pictures; missing keys and PNGs that fail to decode
    // are skipped, so the list can be shorter than VORSCHAU_SCHLUESSEL.
    auto ablage = Ablage::lese(ablage_blob());
    if (!ablage) return bilder;
    for (auto schluessel : VORSCHAU_SCHLUESSEL) {
        auto png = ablage->finde(schluessel);
        if (!png) continue;
        if (auto b = bitmap_aus_png(*png, 840)) {
            b->schluessel = schluessel;
            bilder.push_back(*b);
        }
    }
    return bilder;
}

int abbruch(const wchar_t* was) {
    // The error box carries the window title, and the process exits with code 1.
    MessageBoxW(nullptr, was, breit(fenstertitel()).c_str(), MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int lauf() {
    HINSTANCE instanz = GetModuleHandleW(nullptr);
    WNDCLASSEXW klasse{};
    klasse.cbSize = sizeof klasse;
    klasse.lpfnWndProc = fensterproz;
    klasse.hInstance = instanz;
    klasse.hIcon = LoadIconW(instanz, MAKEINTRESOURCEW(1));
    klasse.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    klasse.hbrBackground = CreateSolidBrush(RGB(6, 10, 7));
    klasse.lpszClassName = KLASSE;
    // Without a class or a window the message loop would run invisibly forever.
    if (!RegisterClassExW(&klasse)) return abbruch(L"The window class could not be registered.");

    const Fensterlage lage = lage_bestimmen();
    HWND fenster = CreateWindowExW(0, KLASSE, breit(fenstertitel()).c_str(), WS_OVERLAPPEDWINDOW, lage.x, lage.y,
                                   lage.breite, lage.hoehe, nullptr, nullptr, instanz, nullptr);
    if (!fenster) return abbruch(L"The window could not be created.");

    auto bilder = vorschau_dekodieren();
    mit_stand([&](Stand& s) {
        s.vorschaubilder = std::move(bilder);
        s.schrift_mass = 0;
    });
    // The timer starts only once the window exists, since it is bound to that window.
    SetTimer(fenster, TAKTGEBER, 70, nullptr);
    ShowWindow(fenster, SW_SHOW);
    UpdateWindow(fenster);

    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    mit_stand([](Stand& s) {
        // After the loop every font handle in s.schriften is deleted and set to 0.
        for (Griff& schrift : s.schriften) {
            if (schrift) DeleteObject(reinterpret_cast<HGDIOBJ>(schrift));
            schrift = 0;
        }
    });
    return 0;
}

}  // namespace fenster
