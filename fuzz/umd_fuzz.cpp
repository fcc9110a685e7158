// The container's footer and directory. The reader opens a path, so every
// input goes through a scratch file (in memory where the system has
// /dev/shm); a directory that opens must copy into a new container that opens
// with the same entries.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "datei.hpp"
#include "eingabe.hpp"
#include "umd.hpp"

namespace {

namespace fs = std::filesystem;

// Entries a copy may carry in total: bigger ones only slow the run down.
constexpr std::uint64_t kopie_max = 1u << 20;

fs::path ablage(const char* name) {
    static const fs::path ordner = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return ordner / (std::string("kv-umd-fuzz-") + std::to_string(::getpid()) + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    static const fs::path pfad = ablage(".umd"), neu = ablage(".neu");
    fuzz::zusage(datei::schreibe(pfad, std::span(daten, groesse)).has_value(), "Ablage schreiben");
    const auto c = umd::UmdContainer::oeffnen(pfad);
    if (!c) return 0;
    // Each read opens the file again: a few entries show the range checks.
    std::uint64_t summe = 0;
    for (std::size_t i = 0; i < c->eintraege.size(); ++i) {
        const auto& e = c->eintraege[i];
        if (i < 8) {
            const auto bytes = c->lese(e);
            fuzz::zusage(!bytes || bytes->size() == e.groesse, "Eintrag in seiner Groesse");
        }
        summe += e.groesse;
    }
    if (summe > kopie_max || c->eintraege.empty()) return 0;
    const std::vector<std::uint8_t> ersatz{1, 2, 3};
    const umd::Ersetzung eine{c->eintraege.front().name, ersatz};
    if (!c->ersetze_mehrere(std::span(&eine, 1), neu)) return 0;
    const auto wieder = umd::UmdContainer::oeffnen(neu);
    fuzz::zusage(wieder.has_value() && wieder->eintraege.size() == c->eintraege.size(), "Kopie oeffnet");
    for (std::size_t i = 0; i < c->eintraege.size(); ++i) {
        fuzz::zusage(wieder->eintraege[i].roh == c->eintraege[i].roh, "Kopie behaelt die Namen");
    }
    return 0;
}
