#include "kit/speicher.hpp"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace kit {

std::uint64_t spitzenspeicher() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS zaehler{};
    zaehler.cb = sizeof(zaehler);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &zaehler, sizeof(zaehler))) return 0;
    // The larger of peak commit and peak working set: wine fills only the
    // latter from the Linux process, Windows both.
    return zaehler.PeakPagefileUsage > zaehler.PeakWorkingSetSize ? zaehler.PeakPagefileUsage
                                                                    : zaehler.PeakWorkingSetSize;
#else
    rusage nutzung{};
    getrusage(RUSAGE_SELF, &nutzung);
    return static_cast<std::uint64_t>(nutzung.ru_maxrss) * 1024;
#endif
}

}  // namespace kit
