// Rewriting a container with three replaced entries against copying the same
// file with cp, in the same run, and the peak memory of the rewrite beyond
// the replacement bytes.
//
//   bench_umd [total bytes = 1 GiB] [entries = 20000] [folder = /tmp]
//
// The synthetic container and every copy are deleted before the program ends.
#include "formate/umd.hpp"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "basis/datei.hpp"
#include "basis/reader.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t mib = 1u << 20;
constexpr std::uint64_t groesste = 16 * mib;

// Deletes the files it was given when it goes, also on early exits.
struct Aufraeumen {
    std::vector<fs::path> pfade;
    ~Aufraeumen() {
        for (const auto& p : pfade) (void)datei::loesche(p);
    }
};

// Sizes from 0 to 16 MiB summing to about `gesamt`: one entry in 500
// between 1 and 16 MiB, every 97th empty, the rest spread evenly on a
// logarithmic scale up to 256 KiB and scaled to fill the total.
std::vector<std::uint64_t> groessen(std::uint64_t gesamt, std::size_t anzahl, std::mt19937_64& zufall) {
    std::uniform_int_distribution<std::uint64_t> gross(mib, groesste);
    std::uniform_real_distribution<double> log_klein(std::log(16.0), std::log(256.0 * 1024));
    std::vector<std::uint64_t> aus(anzahl);
    std::vector<double> klein(anzahl, 0.0);
    double gross_summe = 0, klein_summe = 0;
    for (std::size_t i = 0; i < anzahl; ++i) {
        if (i % 500 == 250) {
            aus[i] = gross(zufall);
            gross_summe += static_cast<double>(aus[i]);
        } else if (i % 97 != 0) {
            klein[i] = std::exp(log_klein(zufall));
            klein_summe += klein[i];
        }
    }
    const double faktor = klein_summe > 0 ? std::max(0.0, static_cast<double>(gesamt) - gross_summe) / klein_summe : 0;
    for (std::size_t i = 0; i < anzahl; ++i) {
        if (klein[i] > 0) aus[i] = std::min<std::uint64_t>(static_cast<std::uint64_t>(faktor * klein[i]), groesste);
    }
    return aus;
}

void u32_an(std::vector<std::uint8_t>& ziel, std::uint32_t wert) {
    for (int i = 0; i < 4; ++i) ziel.push_back(static_cast<std::uint8_t>(wert >> (8 * i)));
}

// Writes the container (entries back to back on multiples of 16) and
// returns its entry names, none when writing fails.
std::optional<std::vector<std::string>> baue(const fs::path& pfad, const std::vector<std::uint64_t>& groessen,
                                             std::mt19937_64& zufall) {
    std::vector<std::uint8_t> muster(groesste + 4096);
    for (auto& b : muster) b = static_cast<std::uint8_t>(zufall());
    auto datei = datei::Datei::erzeugen(pfad);
    if (!datei) return std::nullopt;
    std::vector<std::string> namen;
    std::vector<std::uint8_t> verzeichnis;
    reader::schreibe_index(static_cast<std::int64_t>(groessen.size()), verzeichnis);
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < groessen.size(); ++i) {
        p = (p + 15) / 16 * 16;
        const auto versatz = zufall() % 4096;
        if (!datei->schreibe_an(p, std::span(muster).subspan(versatz, groessen[i]))) return std::nullopt;
        namen.push_back("Data\\Bench\\Eintrag" + std::to_string(i) + ".usx");
        reader::schreibe_index(static_cast<std::int64_t>(namen.back().size() + 1), verzeichnis);
        verzeichnis.insert(verzeichnis.end(), namen.back().begin(), namen.back().end());
        verzeichnis.push_back(0);
        u32_an(verzeichnis, static_cast<std::uint32_t>(p));
        u32_an(verzeichnis, static_cast<std::uint32_t>(groessen[i]));
        u32_an(verzeichnis, 0);
        p += groessen[i];
    }
    const auto gesamt = p + verzeichnis.size() + umd::fuss_laenge;
    for (std::uint32_t w : {umd::kennung, static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(gesamt), 0u, 0u}) {
        u32_an(verzeichnis, w);
    }
    if (!datei->schreibe_an(p, verzeichnis)) return std::nullopt;
    return namen;
}

std::uint64_t status_kib(const char* feld) {
    std::ifstream status("/proc/self/status");
    std::string zeile;
    while (std::getline(status, zeile)) {
        if (zeile.starts_with(feld)) return std::strtoull(zeile.c_str() + std::string_view(feld).size(), nullptr, 10);
    }
    return 0;
}

// Starts a new peak of the resident set (Linux: clear_refs 5). Free heap
// pages are handed back first, or a buffer reusing them would not count.
void spitze_zuruecksetzen() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Zeit {
    double wand;
    double cpu;  // user and system time of this process and its children
};

double cpu_sekunden() {
    double summe = 0;
    for (int wer : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage r{};
        ::getrusage(wer, &r);
        summe += static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                 static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    }
    return summe;
}

// Times `f` (which tells whether it succeeded); dirty pages of the previous
// step are written out first, outside the time.
template <class F>
std::optional<Zeit> messen(F f) {
    ::fflush(nullptr);
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_sekunden();
    if (!f()) return std::nullopt;
    return Zeit{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                cpu_sekunden() - cpu_start};
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t gesamt = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024 * mib;
    const std::size_t anzahl = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20000;
    const fs::path ordner = argc > 3 ? fs::path(argv[3]) : fs::path("/tmp");
    if (anzahl < 3 || gesamt >= (std::uint64_t{4} << 30)) {
        std::fprintf(stderr, "bench_umd [Bytes unter 4 GiB] [Eintraege, mindestens 3] [Ordner]\n");
        return 2;
    }
    const auto alt = ordner / "kv-bench-umd.umd";
    const auto kopie = ordner / "kv-bench-umd.kopie";
    const auto neu = ordner / "kv-bench-umd.neu";
    Aufraeumen aufraeumen{{alt, kopie, neu}};

    std::mt19937_64 zufall(20252);
    const auto namen = baue(alt, groessen(gesamt, anzahl, zufall), zufall);
    if (!namen) {
        std::fprintf(stderr, "Container nicht geschrieben\n");
        return 1;
    }
    const auto container = umd::UmdContainer::oeffnen(alt);
    if (!container) {
        std::fprintf(stderr, "%s\n", container.error().anzeige().c_str());
        return 1;
    }
    std::printf("Container: %zu Eintraege, %llu Bytes\n", container->eintraege.size(),
                static_cast<unsigned long long>(container->dateilaenge));

    // Three replacements of other sizes, early, middle and late in the file.
    std::vector<std::vector<std::uint8_t>> neue_bytes{std::vector<std::uint8_t>(mib + 3, 1),
                                                      std::vector<std::uint8_t>(4 * mib, 2),
                                                      std::vector<std::uint8_t>(100'000, 3)};
    const std::vector<umd::Ersetzung> ersetzungen{{(*namen)[anzahl / 10], neue_bytes[0]},
                                                  {(*namen)[anzahl / 2], neue_bytes[1]},
                                                  {(*namen)[anzahl - 2], neue_bytes[2]}};
    std::uint64_t ersatz_bytes = 0;
    for (const auto& b : neue_bytes) ersatz_bytes += b.size();

    const std::string cp = "cp '" + alt.string() + "' '" + kopie.string() + "'";
    Zeit bestes_cp{1e30, 1e30}, bestes_umd{1e30, 1e30};
    std::uint64_t spitze_kib = 0, basis_kib = 0;
    for (int runde = 1; runde <= 5; ++runde) {
        const auto t_cp = messen([&] { return std::system(cp.c_str()) == 0; });
        (void)datei::loesche(kopie);
        spitze_zuruecksetzen();
        basis_kib = status_kib("VmRSS:");
        const auto t_umd = messen([&] {
            const auto r = container->ersetze_mehrere(ersetzungen, neu);
            if (!r) std::fprintf(stderr, "%s\n", r.error().anzeige().c_str());
            return r.has_value();
        });
        if (!t_cp || !t_umd) return 1;
        spitze_kib = std::max(spitze_kib, status_kib("VmHWM:"));
        (void)datei::loesche(neu);
        std::printf("Runde %d: cp %.3f s (CPU %.3f s), ersetze_mehrere %.3f s (CPU %.3f s)\n", runde, t_cp->wand,
                    t_cp->cpu, t_umd->wand, t_umd->cpu);
        bestes_cp = {std::min(bestes_cp.wand, t_cp->wand), std::min(bestes_cp.cpu, t_cp->cpu)};
        bestes_umd = {std::min(bestes_umd.wand, t_umd->wand), std::min(bestes_umd.cpu, t_umd->cpu)};
    }
    std::printf("Bestzeiten: cp %.3f s, ersetze_mehrere %.3f s, Verhaeltnis %.3f (Ziel hoechstens 1.15)\n",
                bestes_cp.wand, bestes_umd.wand, bestes_umd.wand / bestes_cp.wand);
    std::printf("CPU-Zeit: cp %.3f s, ersetze_mehrere %.3f s, Verhaeltnis %.3f\n", bestes_cp.cpu, bestes_umd.cpu,
                bestes_umd.cpu / bestes_cp.cpu);
    std::printf(
        "Speicherspitze: %.1f MiB, davon %.1f MiB ueber dem Stand vorher (Ersatzbytes %.1f MiB, Ziel unter 32 MiB "
        "ausser diesen)\n",
        spitze_kib / 1024.0, static_cast<double>(std::max(spitze_kib, basis_kib) - basis_kib) / 1024.0,
        static_cast<double>(ersatz_bytes) / mib);
    return 0;
}
