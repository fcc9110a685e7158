#include <windows.h>

#include <string>

#include "fenster.hpp"
#include "titel.hpp"

namespace fenster {

namespace {

constexpr wchar_t KLASSE[] = L"QuendrikFenster";

std::wstring breit(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
    return w;
}

LRESULT CALLBACK fensterproz(HWND fenster, UINT nachricht, WPARAM w, LPARAM l) {
    switch (nachricht) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(fenster, nachricht, w, l);
    }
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
    klasse.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    klasse.lpszClassName = KLASSE;
    RegisterClassExW(&klasse);

    HWND fenster = CreateWindowExW(0, KLASSE, breit(fenstertitel()).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 900, 700, nullptr, nullptr, instanz, nullptr);
    if (!fenster) return 1;
    ShowWindow(fenster, SW_SHOW);
    UpdateWindow(fenster);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace fenster
