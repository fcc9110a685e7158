// The one place that touches the operating system for files: wide Win32 calls
// on Windows (so errors carry the Windows code), POSIX elsewhere.
//
// Errors are values holding the system's code and message; their display
// text is "{message} (os error {code})", which the pipeline embeds unchanged
// and the window scans for "os error 5".
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace datei {

namespace fs = std::filesystem;

// What kind of failure an error is, independent of the platform's code.
enum class Art {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    InvalidInput,
    UnexpectedEof,
    DirectoryNotEmpty,
    IsADirectory,
    NotADirectory,
    StorageFull,
    OutOfMemory,
    Other,
};

const char* art_name(Art art);

struct IoFehler {
    std::optional<int> code;  // the system's code; absent for errors this layer detects itself
    Art art;
    std::string meldung;

    // The error of a system code (errno, or GetLastError on Windows), with the
    // system's own message for it.
    static IoFehler vom_system(int code);
    static IoFehler dateiende();

    // "{message} (os error {code})", or the bare message without a code.
    std::string anzeige() const;
    // Os { code: 2, kind: NotFound, message: "..." } or
    // Error { kind: UnexpectedEof, message: "..." } without a code.
    std::string debug() const;
    bool operator==(const IoFehler&) const = default;
};

template <class T>
using Ergebnis = std::expected<T, IoFehler>;

// An open file. The handle is closed when the object goes (or on schliesse),
// so a scope around every use guarantees it is closed before the file is
// renamed or deleted.
class Datei {
public:
    // Existing file, read only.
    static Ergebnis<Datei> lesen(const fs::path& pfad);
    // Existing file, read and write; neither created nor emptied.
    static Ergebnis<Datei> aendern(const fs::path& pfad);
    // Created when missing, emptied when present; read and write.
    static Ergebnis<Datei> erzeugen(const fs::path& pfad);

    Datei(Datei&& andere) noexcept;
    Datei& operator=(Datei&& andere) noexcept;
    Datei(const Datei&) = delete;
    Datei& operator=(const Datei&) = delete;
    ~Datei();

    Ergebnis<std::uint64_t> groesse() const;
    // Fills all of `ziel` from position `pos`; data ending early is an
    // UnexpectedEof error.
    Ergebnis<void> lies_an(std::uint64_t pos, std::span<std::uint8_t> ziel) const;
    // `laenge` bytes from `pos` into a new buffer. A range past the file's
    // current end is refused before anything is allocated.
    Ergebnis<std::vector<std::uint8_t>> lies_stueck(std::uint64_t pos, std::uint64_t laenge) const;
    // Writes all bytes at position `pos`, extending the file if needed.
    Ergebnis<void> schreibe_an(std::uint64_t pos, std::span<const std::uint8_t> daten);
    // Waits until everything written has reached the disk (a file opened for
    // writing), so that a rename after it never exposes missing data.
    Ergebnis<void> auf_platte();
    void schliesse();

private:
    enum class Modus { Lesen, Aendern, Erzeugen };
    static Ergebnis<Datei> oeffne(const fs::path& pfad, Modus modus);

#ifdef _WIN32
    using Griff = void*;
    static constexpr Griff kein_griff = nullptr;  // a failed open is never stored
#else
    using Griff = int;
    static constexpr Griff kein_griff = -1;
#endif
    explicit Datei(Griff griff) : griff_(griff) {}
    Griff griff_;
};

struct Metadaten {
    std::uint64_t groesse;
    bool ist_ordner;
};

Ergebnis<std::vector<std::uint8_t>> lies(const fs::path& pfad);
// Creates or empties the file and writes all bytes.
Ergebnis<void> schreibe(const fs::path& pfad, std::span<const std::uint8_t> daten);
Ergebnis<Metadaten> metadaten(const fs::path& pfad);
// True when the metadata can be read (a folder counts as existing).
bool existiert(const fs::path& pfad);
// True when both paths name the same existing file (also through another
// spelling or a link); false when either is missing.
bool gleiche_datei(const fs::path& a, const fs::path& b);
Ergebnis<void> loesche(const fs::path& pfad);
// Renames in one step, replacing an existing target.
Ergebnis<void> umbenenne(const fs::path& von, const fs::path& nach);
// The folder's entries (folder / name) in the order the system lists them,
// without "." and "..".
Ergebnis<std::vector<fs::path>> liste(const fs::path& ordner);
// Removes a folder only when it is empty.
Ergebnis<void> entferne_ordner(const fs::path& ordner);
Ergebnis<fs::path> programmpfad();
Ergebnis<fs::path> arbeitsordner();
// The drive roots "C:\" to "Z:\" whose metadata can be read, in letter
// order; none where the system has no drive letters.
std::vector<fs::path> laufwerke();

// A path as UTF-8 text for report lines and the marker file.
std::string pfadtext(const std::filesystem::path& pfad);

}  // namespace datei
