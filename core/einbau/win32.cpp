// Windows side of the game search.
#ifdef _WIN32

#include <windows.h>

#include <functional>

namespace einbau {

// Probing an empty card reader or disc drive would otherwise stop the search
// with a "There is no disk in the drive" box; the error mode is per thread,
// so the window thread is not affected.
void ohne_laufwerksdialog(const std::function<void()>& suche) {
    DWORD vorher = 0;
    const bool gesetzt = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &vorher);
    suche();
    if (gesetzt) ::SetThreadErrorMode(vorher, nullptr);
}

}  // namespace einbau

#endif
