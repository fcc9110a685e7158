/*
 * Gathers what start-up sizing needs from Windows (the work area, the size a WS_OVERLAPPEDWINDOW
 * frame adds to a client rectangle, and the screen's horizontal DPI) and hands it to fensterlage.
 */
#include "win32.hpp"

namespace fenster {

Fensterlage lage_bestimmen() {
    RECT arbeit{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &arbeit, 0);
    RECT rahmen{0, 0, 0, 0};
    AdjustWindowRect(&rahmen, WS_OVERLAPPEDWINDOW, FALSE);
    HDC bildschirm = GetDC(nullptr);
    const int dpi = GetDeviceCaps(bildschirm, LOGPIXELSX);
    ReleaseDC(nullptr, bildschirm);
    return fensterlage({arbeit.left, arbeit.top, arbeit.right, arbeit.bottom}, rahmen.right - rahmen.left,
                       rahmen.bottom - rahmen.top, dpi);
}

}  // namespace fenster
