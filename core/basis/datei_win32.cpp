// Windows side of the file layer: the wide calls, so that paths of any
// language work and errors carry the Windows code (access denied is 5).
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "basis/datei.hpp"

namespace datei {

namespace {

// ERROR_HANDLE_EOF maps to UnexpectedEof, matching dateiende. ERROR_DIRECTORY maps to
// NotADirectory. Any code not listed becomes Other.
Art art_von(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return Art::NotFound;
        case ERROR_ACCESS_DENIED: return Art::PermissionDenied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return Art::AlreadyExists;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME: return Art::InvalidInput;
        case ERROR_DIR_NOT_EMPTY: return Art::DirectoryNotEmpty;
        case ERROR_DIRECTORY: return Art::NotADirectory;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return Art::StorageFull;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return Art::OutOfMemory;
        case ERROR_HANDLE_EOF: return Art::UnexpectedEof;
        default: return Art::Other;
    }
}

// The first call, with no buffer, asks for the byte count, and the second fills it. The explicit
// length means no terminating NUL is added. A failed size query gives an empty string.
std::string utf8(const wchar_t* w, int laenge) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, laenge, nullptr, 0, nullptr, nullptr);
    std::string aus(static_cast<std::size_t>(std::max(n, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, laenge, aus.data(), n, nullptr, nullptr);
    return aus;
}

// GetLastError is read immediately, so it must follow the failing call directly.
std::unexpected<IoFehler> fehler() { return std::unexpected(IoFehler::vom_system(static_cast<int>(::GetLastError()))); }

Ergebnis<void> erfolg_wenn(BOOL ok) {
    if (!ok) return fehler();
    return {};
}

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t stueck_max = std::size_t{1} << 30;

// Splits the 64-bit position into two 32-bit halves. Example: position 2^32 + 16 gives Offset 16
// and OffsetHigh 1. The read or write then happens at that position.
OVERLAPPED an_stelle(std::uint64_t pos) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(pos);
    o.OffsetHigh = static_cast<DWORD>(pos >> 32);
    return o;
}

// Calls `holen(puffer, groesse)` (which returns the length written, or the
// size it needs when the buffer is too small, 0 on failure) until the
// answer fits.
template <class F>
Ergebnis<fs::path> pfad_abfragen(F holen) {
    std::wstring puffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = holen(puffer.data(), static_cast<DWORD>(puffer.size()));
        if (n == 0) return fehler();
        // A length below the buffer size means the path fit, since the length excludes the
        // terminator.
        if (n < puffer.size()) {
            puffer.resize(n);
            return fs::path(puffer);
        }
        // The buffer grows to at least the reported need and at least doubles. Example: MAX_PATH
        // 260 with a need of 300 grows to 520.
        puffer.resize(std::max<std::size_t>(n, puffer.size() * 2));
    }
}

}  // namespace

IoFehler IoFehler::vom_system(int code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW allocates the text, which LocalFree releases. Without a system text the
    // message becomes "Unknown error N". The trailing line break of system messages is removed
    // next.
    std::string meldung = n ? utf8(text, static_cast<int>(n)) : "Unknown error " + std::to_string(code);
    if (text) ::LocalFree(text);
    while (!meldung.empty() && (meldung.back() == '\n' || meldung.back() == '\r')) meldung.pop_back();
    return {code, art_von(static_cast<DWORD>(code)), std::move(meldung)};
}

Ergebnis<Datei> Datei::oeffne(const fs::path& pfad, Modus modus) {
    const DWORD zugriff = modus == Modus::Lesen ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Erzeugen uses CREATE_ALWAYS, which creates or truncates; the other modes fail when the file
    // is missing.
    const DWORD anlage = modus == Modus::Erzeugen ? CREATE_ALWAYS : OPEN_EXISTING;
    // The share flags let others read, write, rename or delete the file while this handle is open.
    HANDLE griff = ::CreateFileW(pfad.c_str(), zugriff, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 anlage, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (griff == INVALID_HANDLE_VALUE) return fehler();
    return Datei(griff);
}

Ergebnis<void> Datei::auf_platte() { return erfolg_wenn(::FlushFileBuffers(griff_)); }

void Datei::schliesse() {
    // The handle is marked closed before CloseHandle, so a repeated call does nothing.
    if (griff_ != kein_griff) ::CloseHandle(std::exchange(griff_, kein_griff));
}

Ergebnis<std::uint64_t> Datei::groesse() const {
    LARGE_INTEGER g{};
    if (!::GetFileSizeEx(griff_, &g)) return fehler();
    return static_cast<std::uint64_t>(g.QuadPart);
}

Ergebnis<void> Datei::lies_an(std::uint64_t pos, std::span<std::uint8_t> ziel) const {
    while (!ziel.empty()) {
        OVERLAPPED o = an_stelle(pos);
        DWORD n = 0;
        if (!::ReadFile(griff_, ziel.data(), static_cast<DWORD>(std::min(ziel.size(), stueck_max)), &n, &o)) {
            // The end of the file is reported as dateiende, the same error as the POSIX side
            // gives.
            if (::GetLastError() == ERROR_HANDLE_EOF) return std::unexpected(IoFehler::dateiende());
            return fehler();
        }
        // 0 bytes without an error also means the file ended before ziel was full.
        if (n == 0) return std::unexpected(IoFehler::dateiende());
        ziel = ziel.subspan(n);
        pos += n;
    }
    return {};
}

Ergebnis<void> Datei::schreibe_an(std::uint64_t pos, std::span<const std::uint8_t> daten) {
    while (!daten.empty()) {
        OVERLAPPED o = an_stelle(pos);
        DWORD n = 0;
        // Each piece is written at its own offset, and the loop continues with whatever a short
        // write left.
        if (!::WriteFile(griff_, daten.data(), static_cast<DWORD>(std::min(daten.size(), stueck_max)), &n, &o)) {
            return fehler();
        }
        daten = daten.subspan(n);
        pos += n;
    }
    return {};
}

Ergebnis<Metadaten> metadaten(const fs::path& pfad) {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    if (!::GetFileAttributesExW(pfad.c_str(), GetFileExInfoStandard, &d)) return fehler();
    // The size arrives as two 32-bit halves, joined here.
    return Metadaten{(std::uint64_t{d.nFileSizeHigh} << 32) | d.nFileSizeLow,
                     (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

bool gleiche_datei(const fs::path& a, const fs::path& b) {
    // Volume and file index identify a file whatever path names it.
    const auto kennung = [](const fs::path& p) -> std::optional<std::tuple<DWORD, DWORD, DWORD>> {
        // Access 0 only queries information. FILE_FLAG_BACKUP_SEMANTICS lets folders open too.
        HANDLE h = ::CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return std::nullopt;
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL ok = ::GetFileInformationByHandle(h, &info);
        ::CloseHandle(h);
        if (!ok) return std::nullopt;
        return std::tuple{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    };
    const auto ka = kennung(a);
    // A missing a gives false at once; a missing b yields nullopt, which never equals a present
    // key.
    return ka && ka == kennung(b);
}

Ergebnis<void> loesche(const fs::path& pfad) { return erfolg_wenn(::DeleteFileW(pfad.c_str())); }

Ergebnis<void> umbenenne(const fs::path& von, const fs::path& nach) {
    return erfolg_wenn(::MoveFileExW(von.c_str(), nach.c_str(), MOVEFILE_REPLACE_EXISTING));
}

Ergebnis<std::vector<fs::path>> liste(const fs::path& ordner) {
    WIN32_FIND_DATAW d{};
    // FindFirstFileW already returns the first entry in d, hence the do-while.
    HANDLE suche = ::FindFirstFileW((ordner / L"*").c_str(), &d);
    if (suche == INVALID_HANDLE_VALUE) return fehler();
    std::vector<fs::path> eintraege;
    do {
        const std::wstring_view name = d.cFileName;
        if (name != L"." && name != L"..") eintraege.push_back(ordner / name);
    } while (::FindNextFileW(suche, &d));
    // The reason is taken before FindClose can change it; only ERROR_NO_MORE_FILES is a normal
    // end.
    const DWORD grund = ::GetLastError();
    ::FindClose(suche);
    if (grund != ERROR_NO_MORE_FILES) return std::unexpected(IoFehler::vom_system(static_cast<int>(grund)));
    return eintraege;
}

Ergebnis<void> entferne_ordner(const fs::path& ordner) { return erfolg_wenn(::RemoveDirectoryW(ordner.c_str())); }

Ergebnis<fs::path> programmpfad() {
    return pfad_abfragen([](wchar_t* p, DWORD n) {
        const DWORD r = ::GetModuleFileNameW(nullptr, p, n);
        // GetModuleFileNameW returns the buffer size when the path was cut, which makes
        // pfad_abfragen grow the buffer.
        return r == n ? n : r;  // a full buffer means the path was cut
    });
}

Ergebnis<fs::path> arbeitsordner() {
    // When the buffer is too small, GetCurrentDirectoryW returns the size it needs, including the
    // terminator, which is never below the buffer size, so the loop grows it.
    return pfad_abfragen([](wchar_t* p, DWORD n) { return ::GetCurrentDirectoryW(n, p); });
}

std::vector<fs::path> laufwerke() {
    std::vector<fs::path> wurzeln;
    // A and B are not tried.
    for (wchar_t b = L'C'; b <= L'Z'; ++b) {
        const wchar_t wurzel[] = {b, L':', L'\\', L'\0'};
        if (existiert(wurzel)) wurzeln.emplace_back(wurzel);
    }
    return wurzeln;
}

}  // namespace datei

#endif
