// The verified container swap on a container of the game's size: 1 GiB in
// 20,000 entries, three of them replaced. Baseline: copying the container
// with cp, flushing it to disk and comparing it with cmp, the least any swap
// that writes, flushes and checks a new file must do. Prints the ratios (also
// against cp + cmp without the flush) and the peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "basis/reader.hpp"
#include "einbau/einbau.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t EINTRAEGE = 20'000;
constexpr std::uint64_t GROESSE = std::uint64_t{1} << 30;

void u32(std::vector<std::uint8_t>& aus, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) aus.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string name(std::size_t i) { return "Data\\Eintrag" + std::to_string(i) + ".dat"; }

// Streams the container to disk so that building it costs no memory.
void container_bauen(const fs::path& pfad) {
    std::ofstream aus(pfad, std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> verzeichnis;
    reader::schreibe_index(EINTRAEGE, verzeichnis);
    std::vector<char> block(1 << 20);
    std::uint64_t pos = 0;
    for (std::size_t i = 0; i < EINTRAEGE; ++i) {
        // Sizes vary around the mean and are mostly not multiples of 16.
        const std::uint64_t mittel = GROESSE / EINTRAEGE;
        const auto groesse = static_cast<std::uint32_t>(mittel / 2 + (i * 7919) % mittel);
        while (pos % 16 != 0) {
            aus.put(0);
            ++pos;
        }
        for (std::uint32_t rest = groesse; rest > 0;) {
            const auto n = std::min<std::uint32_t>(rest, static_cast<std::uint32_t>(block.size()));
            for (std::uint32_t k = 0; k < n; ++k) block[k] = static_cast<char>((i + k) * 31);
            aus.write(block.data(), n);
            rest -= n;
        }
        const std::string n = name(i);
        reader::schreibe_index(static_cast<std::int64_t>(n.size() + 1), verzeichnis);
        verzeichnis.insert(verzeichnis.end(), n.begin(), n.end());
        verzeichnis.push_back(0);
        u32(verzeichnis, static_cast<std::uint32_t>(pos));
        u32(verzeichnis, groesse);
        u32(verzeichnis, 0);
        pos += groesse;
    }
    const auto dir = static_cast<std::uint32_t>(pos);
    std::vector<std::uint8_t> fuss;
    u32(fuss, 0x9FE3C5A3);
    u32(fuss, dir);
    u32(fuss, static_cast<std::uint32_t>(pos + verzeichnis.size() + 20));
    u32(fuss, 0);
    u32(fuss, 0);
    aus.write(reinterpret_cast<const char*>(verzeichnis.data()), static_cast<std::streamsize>(verzeichnis.size()));
    aus.write(reinterpret_cast<const char*>(fuss.data()), static_cast<std::streamsize>(fuss.size()));
}

double sekunden(auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double spitze_mib() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

}  // namespace

int main() {
    const fs::path ordner = fs::temp_directory_path() / ("kv-bench-tausch-" + std::to_string(::getpid()));
    fs::create_directories(ordner / "System");
    const fs::path umd = ordner / "System" / "dynamic-pc.umd";
    container_bauen(umd);
    const auto lage = *einbau::Lage::aus_system(ordner / "System");

    std::vector<einbau::Eintrag> ersatz;
    for (std::size_t i : {std::size_t{17}, EINTRAEGE / 2, EINTRAEGE - 3}) {
        ersatz.push_back({name(i), std::vector<std::uint8_t>(100'000 + i, static_cast<std::uint8_t>(i))});
    }
    double ersatz_mib = 0;
    for (const auto& e : ersatz) ersatz_mib += static_cast<double>(e.bytes.size()) / (1 << 20);
    const double vorher_mib = spitze_mib();

    // The swap flushes its new file before the rename, so its baseline does
    // too; plain cp + cmp stays beside it for reference.
    const std::string kopie = (ordner / "kopie").string();
    const std::string kopieren = "cp '" + umd.string() + "' '" + kopie + "'";
    const std::string vergleichen = " && cmp -s '" + umd.string() + "' '" + kopie + "'";
    const std::string mit_flush = kopieren + " && sync '" + kopie + "'" + vergleichen;
    const std::string ohne_flush = kopieren + vergleichen;
    double basis = 1e9, basis_ohne = 1e9, tausch = 1e9;
    for (int runde = 0; runde < 2; ++runde) {
        basis = std::min(basis, sekunden([&] {
                             if (std::system(mit_flush.c_str()) != 0) std::abort();
                         }));
        fs::remove(kopie);
        basis_ohne = std::min(basis_ohne, sekunden([&] {
                                  if (std::system(ohne_flush.c_str()) != 0) std::abort();
                              }));
        fs::remove(kopie);
        tausch = std::min(tausch, sekunden([&] {
                              einbau::Bericht bericht;
                              if (!einbau::container_ersetzen(lage, ersatz, bericht)) std::abort();
                          }));
    }
    const double spitze = spitze_mib();
    fs::remove_all(ordner);

    std::printf("cp + sync + cmp:     %.2f s\n", basis);
    std::printf("cp + cmp:            %.2f s\n", basis_ohne);
    std::printf("container_ersetzen:  %.2f s\n", tausch);
    std::printf("Verhaeltnis:         %.2f gegen cp + sync + cmp (Ziel: hoechstens 1.10)\n", tausch / basis);
    std::printf("                     %.2f gegen cp + cmp (zum Vergleich)\n", tausch / basis_ohne);
    std::printf("Spitzenspeicher:     %.1f MiB, davor %.1f MiB, Ersatzbytes %.1f MiB\n", spitze, vorher_mib, ersatz_mib);
    return 0;
}
