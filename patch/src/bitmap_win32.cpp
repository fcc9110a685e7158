/*
 * Win32 helpers for the window: converting UTF-8 to UTF-16, turning a PNG into a top-down 32-bit
 * DIB section that serves as a preview picture, and finding the asset blob among the executable's
 * own RCDATA resources.
 */
#include <cstring>

#include "toenung.hpp"
#include "win32.hpp"

namespace fenster {

std::wstring breit(std::string_view s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    // A failed measurement returns 0, which gives an empty string.
    std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::optional<Vorschaubild> bitmap_aus_png(std::span<const std::uint8_t> png, std::uint32_t m) {
    auto pixel = vorschau_pixel(png, m);
    if (!pixel) return std::nullopt;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(pixel->breite);
    // The negative height makes the DIB top-down, so the first bgra row is the picture's top row.
    info.bmiHeader.biHeight = -static_cast<LONG>(pixel->hoehe);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        // If the section was made but has no bits pointer, it is deleted before returning nullopt.
        if (bitmap) DeleteObject(bitmap);
        return std::nullopt;
    }
    std::memcpy(bits, pixel->bgra.data(), pixel->bgra.size());
    return Vorschaubild{{}, reinterpret_cast<Griff>(bitmap), static_cast<std::int32_t>(pixel->breite),
                        static_cast<std::int32_t>(pixel->hoehe)};
}

std::span<const std::uint8_t> ablage_blob() {
    // A missing resource or a failed load or lock gives an empty span; a locked resource stays
    // mapped for the module's lifetime, so the span can be kept.
    HRSRC quelle = FindResourceW(nullptr, MAKEINTRESOURCEW(2), RT_RCDATA);
    if (!quelle) return {};
    HGLOBAL geladen = LoadResource(nullptr, quelle);
    const void* daten = geladen ? LockResource(geladen) : nullptr;
    if (!daten) return {};
    return {static_cast<const std::uint8_t*>(daten), SizeofResource(nullptr, quelle)};
}

}  // namespace fenster
