// POSIX side of the file layer.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "basis/datei.hpp"

namespace datei {

namespace {

// EACCES and EPERM both count as PermissionDenied. Any code not listed becomes Other but keeps its
// number in the error.
Art art_von(int code) {
    switch (code) {
        case ENOENT: return Art::NotFound;
        case EACCES:
        case EPERM: return Art::PermissionDenied;
        case EEXIST: return Art::AlreadyExists;
        case EINVAL: return Art::InvalidInput;
        case ENOTEMPTY: return Art::DirectoryNotEmpty;
        case EISDIR: return Art::IsADirectory;
        case ENOTDIR: return Art::NotADirectory;
        case ENOSPC: return Art::StorageFull;
        case ENOMEM: return Art::OutOfMemory;
        default: return Art::Other;
    }
}

// Reads errno at once, so it must be called directly after the failing call, before anything else
// can change errno.
std::unexpected<IoFehler> fehler() { return std::unexpected(IoFehler::vom_system(errno)); }

Ergebnis<void> erfolg_wenn(bool ok) {
    if (!ok) return fehler();
    return {};
}

// Large transfers go in pieces so that no single call exceeds what the
// system accepts.
constexpr std::size_t stueck_max = std::size_t{1} << 30;

}  // namespace

IoFehler IoFehler::vom_system(int code) {
    char puffer[256];
    // The GNU variant may return a static text instead of filling the buffer.
    const char* text = strerror_r(code, puffer, sizeof puffer);
    // The message is copied into the error's string before puffer goes out of scope.
    return {code, art_von(code), text};
}

Ergebnis<Datei> Datei::oeffne(const fs::path& pfad, Modus modus) {
    // Lesen opens read-only, Aendern read-write on an existing file, and Erzeugen also creates or
    // truncates. Mode 0666 matters only on creation and is reduced by the umask; O_CLOEXEC keeps
    // the handle out of programs started by exec.
    const int flags = modus == Modus::Lesen ? O_RDONLY : modus == Modus::Aendern ? O_RDWR : O_RDWR | O_CREAT | O_TRUNC;
    const int griff = ::open(pfad.c_str(), flags | O_CLOEXEC, 0666);
    if (griff < 0) return fehler();
    return Datei(griff);
}

Ergebnis<void> Datei::auf_platte() { return erfolg_wenn(::fsync(griff_) == 0); }

void Datei::schliesse() {
    // The handle is marked closed before close runs, so a second call does nothing even if close
    // reported an error.
    if (griff_ != kein_griff) ::close(std::exchange(griff_, kein_griff));
}

Ergebnis<std::uint64_t> Datei::groesse() const {
    struct stat st {};
    if (::fstat(griff_, &st) != 0) return fehler();
    return static_cast<std::uint64_t>(st.st_size);
}

Ergebnis<void> Datei::lies_an(std::uint64_t pos, std::span<std::uint8_t> ziel) const {
    while (!ziel.empty()) {
        // pread takes an explicit offset and leaves the file position alone. Short reads continue
        // from where they stopped, EINTR retries, and 0 bytes means the file ended before ziel was
        // full.
        const ssize_t n = ::pread(griff_, ziel.data(), std::min(ziel.size(), stueck_max), static_cast<off_t>(pos));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fehler();
        }
        if (n == 0) return std::unexpected(IoFehler::dateiende());
        ziel = ziel.subspan(static_cast<std::size_t>(n));
        pos += static_cast<std::uint64_t>(n);
    }
    return {};
}

Ergebnis<void> Datei::schreibe_an(std::uint64_t pos, std::span<const std::uint8_t> daten) {
    while (!daten.empty()) {
        // Written in pieces of at most 1 GiB at explicit offsets; a short write continues with the
        // rest, and EINTR retries.
        const ssize_t n = ::pwrite(griff_, daten.data(), std::min(daten.size(), stueck_max), static_cast<off_t>(pos));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fehler();
        }
        daten = daten.subspan(static_cast<std::size_t>(n));
        pos += static_cast<std::uint64_t>(n);
    }
    return {};
}

Ergebnis<Metadaten> metadaten(const fs::path& pfad) {
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0) return fehler();
    // stat follows links, so a link to a folder reports as a folder.
    return Metadaten{static_cast<std::uint64_t>(st.st_size), S_ISDIR(st.st_mode)};
}

bool gleiche_datei(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    // Same device and inode means the same file; stat follows links, so a link and its target
    // compare equal.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

Ergebnis<void> loesche(const fs::path& pfad) { return erfolg_wenn(::unlink(pfad.c_str()) == 0); }

Ergebnis<void> umbenenne(const fs::path& von, const fs::path& nach) {
    return erfolg_wenn(::rename(von.c_str(), nach.c_str()) == 0);
}

Ergebnis<std::vector<fs::path>> liste(const fs::path& ordner) {
    // closedir runs on every return path through the unique_ptr.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(ordner.c_str()), ::closedir);
    if (!dir) return fehler();
    std::vector<fs::path> eintraege;
    for (;;) {
        // readdir returns null both at the end and on error, so errno is cleared first and only a
        // set errno marks a failure.
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e) {
            if (errno != 0) return fehler();
            break;
        }
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") eintraege.push_back(ordner / name);
    }
    return eintraege;
}

Ergebnis<void> entferne_ordner(const fs::path& ordner) { return erfolg_wenn(::rmdir(ordner.c_str()) == 0); }

Ergebnis<fs::path> programmpfad() {
    std::string puffer(256, '\0');
    for (;;) {
        // readlink writes no terminating NUL and returns the length; the buffer doubles from 256
        // bytes until the result is shorter than it.
        const ssize_t n = ::readlink("/proc/self/exe", puffer.data(), puffer.size());
        if (n < 0) return fehler();
        // A result that fills the buffer may have been cut: try a larger one.
        if (static_cast<std::size_t>(n) < puffer.size()) {
            puffer.resize(static_cast<std::size_t>(n));
            return fs::path(puffer);
        }
        puffer.resize(puffer.size() * 2);
    }
}

Ergebnis<fs::path> arbeitsordner() {
    std::string puffer(256, '\0');
    // getcwd fails with ERANGE when the buffer is too small, and the buffer doubles; afterwards it
    // is cut at the NUL.
    while (!::getcwd(puffer.data(), puffer.size())) {
        if (errno != ERANGE) return fehler();
        puffer.resize(puffer.size() * 2);
    }
    puffer.resize(std::strlen(puffer.c_str()));
    return fs::path(puffer);
}

// POSIX has no drive letters.
std::vector<fs::path> laufwerke() { return {}; }

}  // namespace datei

#endif
