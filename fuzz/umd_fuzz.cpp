// The container's footer and directory. The reader opens a path, so every
// input goes through a scratch file, in memory where the system has /dev/shm.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "eingabe.hpp"
#include "kit/proben.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    static const fs::path ablage =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        ("kv-umd-fuzz-" + std::to_string(::getpid()));
    fuzz::melde(kit::probe::container(std::span(daten, groesse), ablage));
    return 0;
}
