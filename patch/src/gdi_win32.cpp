/*
 * Implements the Flaeche drawing calls on a GDI device context that the caller provides and keeps.
 * Each call goes straight to GDI. Brushes, pens and memory DCs made for one call are released
 * before that call returns, and a pen or bitmap is swapped back out of its DC before it is
 * deleted. Fonts work differently: schrift_machen returns a handle the caller owns and must hand
 * back to schrift_loeschen, and schrift_waehlen leaves the chosen font selected in the DC. Text
 * passes through breit to a wide string before it reaches the W functions.
 */
#include "gdi_win32.hpp"

#include "win32.hpp"

namespace fenster {

namespace {
COLORREF rgb(Farbe f) { return RGB(f.r, f.g, f.b); }
}  // namespace

// In transparent mode text paints only its glyphs, so whatever was filled behind it stays visible.
GdiFlaeche::GdiFlaeche(HDC dc) : dc_(dc) { SetBkMode(dc_, TRANSPARENT); }

void GdiFlaeche::fuellen(Rechteck r, Farbe f) {
    HBRUSH pinsel = CreateSolidBrush(rgb(f));
    const RECT rect{r.links, r.oben, r.rechts, r.unten};
    FillRect(dc_, &rect, pinsel);
    DeleteObject(pinsel);
}

void GdiFlaeche::linie(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Farbe f) {
    HPEN stift = CreatePen(PS_SOLID, 1, rgb(f));
    // The old pen is put back before DeleteObject, because a pen still selected in a DC must not
    // be deleted.
    HGDIOBJ alt = SelectObject(dc_, stift);
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
    SelectObject(dc_, alt);
    DeleteObject(stift);
}

void GdiFlaeche::text(std::int32_t x, std::int32_t y, std::string_view s, Farbe f) {
    SetTextColor(dc_, rgb(f));
    const std::wstring w = breit(s);
    TextOutW(dc_, x, y, w.c_str(), static_cast<int>(w.size()));
}

std::int32_t GdiFlaeche::textbreite(std::string_view s) {
    const std::wstring w = breit(s);
    SIZE groesse{};
    GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &groesse);
    return groesse.cx;
}

Griff GdiFlaeche::schrift_machen(std::int32_t hoehe, std::int32_t gewicht) {
    // A width of 0 lets GDI pick the width that fits the height. The returned handle belongs to
    // the caller until schrift_loeschen.
    return reinterpret_cast<Griff>(CreateFontW(hoehe, 0, 0, 0, gewicht, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                               FIXED_PITCH | FF_MODERN, L"Consolas"));
}

void GdiFlaeche::schrift_loeschen(Griff schrift) { DeleteObject(reinterpret_cast<HGDIOBJ>(schrift)); }

void GdiFlaeche::schrift_waehlen(Griff schrift) {
    // A null handle is ignored and the current font stays selected.
    if (schrift) SelectObject(dc_, reinterpret_cast<HGDIOBJ>(schrift));
}

void GdiFlaeche::bild(Griff bitmap, std::int32_t bw, std::int32_t bh, Rechteck ziel) {
    HDC speicher = CreateCompatibleDC(dc_);
    HGDIOBJ alt = SelectObject(speicher, reinterpret_cast<HGDIOBJ>(bitmap));
    // HALFTONE smooths the scaling, and GDI expects the brush origin to be reset after this mode
    // is set.
    SetStretchBltMode(dc_, HALFTONE);
    SetBrushOrgEx(dc_, 0, 0, nullptr);
    // The whole bw by bh source is stretched into the target; for example, 100x50 into a 200x100
    // rectangle doubles it on both axes.
    StretchBlt(dc_, ziel.links, ziel.oben, ziel.rechts - ziel.links, ziel.unten - ziel.oben, speicher, 0, 0, bw, bh,
               SRCCOPY);
    SelectObject(speicher, alt);
    DeleteDC(speicher);
}

// Each call intersects with the current clip, so repeated calls can only shrink it until
// beschneiden_aus removes all clipping.
void GdiFlaeche::beschneiden(Rechteck r) { IntersectClipRect(dc_, r.links, r.oben, r.rechts, r.unten); }

void GdiFlaeche::beschneiden_aus() { SelectClipRgn(dc_, nullptr); }

}  // namespace fenster
