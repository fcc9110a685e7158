// The job start of the window: the open-file dialog, the busy mark and the
// worker thread that posts WM_ARBEIT_FERTIG after its one result.
#include <windows.h>
#include <commdlg.h>

#include <optional>
#include <string>
#include <vector>

#include "auftrag.hpp"
#include "strassen.hpp"
#include "win32.hpp"

namespace fenster {

namespace {

// Unpaired surrogates become U+FFFD (the system's conversion does that
// without WC_ERR_INVALID_CHARS).
std::string schmal(std::wstring_view w) {
    // An empty view returns at once; otherwise the first call only measures the UTF-8 length n and
    // the second fills a string of exactly n bytes.
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The road the worker runs: restore needs only the path, while install also gets the embedded
// asset blob, which is looked up here on the worker thread.
Ergebnis strasse(Modus modus, const std::filesystem::path& pfad, const Bauauftrag& auftrag) {
    if (modus == Modus::Wiederherstellen) return wiederherstellen(pfad);
    return einbauen(pfad, auftrag, ablage_blob());
}

}  // namespace

std::optional<std::filesystem::path> dialog(HWND besitzer, std::string_view titel,
                                            std::span<const std::pair<std::string_view, std::string_view>> filter) {
    // The dialog writes the chosen path into this fixed buffer of 1024 wide characters; a longer
    // path makes GetOpenFileNameW fail, which gives nullopt.
    std::vector<wchar_t> puffer(1024, L'\0');
    std::wstring filtertext;
    for (const auto& [beschreibung, muster] : filter) {
        filtertext += breit(beschreibung);
        filtertext.push_back(L'\0');
        filtertext += breit(muster);
        filtertext.push_back(L'\0');
    }
    // Each description and each pattern ends with a NUL, and one more NUL ends the list, as the
    // dialog's filter format requires; nFilterIndex 1 preselects the first pair.
    filtertext.push_back(L'\0');
    const std::wstring titel_breit = breit(titel);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = besitzer;
    ofn.lpstrFilter = filtertext.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = puffer.data();
    ofn.nMaxFile = static_cast<DWORD>(puffer.size());
    ofn.lpstrTitle = titel_breit.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    // The path is everything before the first NUL in the buffer, and an empty path counts as no
    // choice.
    const std::wstring_view inhalt(puffer.data(), puffer.size());
    const auto ende = inhalt.find(L'\0');
    if (ende == std::wstring_view::npos || ende == 0) return std::nullopt;
    const std::string utf8 = schmal(inhalt.substr(0, ende));
    // The path is built from a u8string so the UTF-8 bytes are read as UTF-8 and not in the narrow
    // code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void arbeiten(HWND fenster, Modus modus) {
    // The snapshot is taken at the click, before the dialog.
    auto [auftrag, belegt] = mit_stand([](Stand& s) { return std::pair(bauauftrag(s), s.beschaeftigt); });
    // A job that is already running makes the click do nothing.
    if (belegt) return;
    constexpr std::pair<std::string_view, std::string_view> FILTER[] = {{"SplinterCell3.exe", "SplinterCell3.exe"},
                                                                        {"All files", "*.*"}};
    auto pfad = dialog(fenster, "Pick SplinterCell3.exe in your game folder", FILTER);
    if (!pfad) return;
    mit_stand([&](Stand& s) {
        // The callback posts WM_ARBEIT_FERTIG to this window; the window procedure then calls
        // arbeit_fertig, which takes the result and clears the busy mark.
        starten(s, modus, std::move(*pfad), std::move(auftrag), strasse,
                [fenster] { PostMessageW(fenster, WM_ARBEIT_FERTIG, 0, 0); });
    });
    // The repaint shows the busy state at once.
    InvalidateRect(fenster, nullptr, FALSE);
}

}  // namespace fenster
