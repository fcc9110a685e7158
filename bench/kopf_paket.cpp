// The package driver's retries on Sam's padded head (kit::sam_koepfe,
// KoepfeArt::knapp_gepolstert): goggle mode 0 with 2 rounds and mode 2 with
// 1 round, each over the first five budgets of the plain list. The driver
// makes the state before the budget once and starts every budget from a
// copy of it (vorstufe, then fertig_bauen per budget); the baseline is a
// fresh rebuild per budget (baue), which must give the same outcome, bit for
// bit. Prints cached over rerun and the prefix's share of one fresh attempt;
// a retry should cost at most (1 - share + 0.1) of a fresh attempt.
//
//   bench_kopf_paket [runs = 3]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "kit/bytes.hpp"
#include "kit/koepfe.hpp"
#include "kopf/samkopf.hpp"
#include "zeit.hpp"

namespace {

using Ausgang = samkopf::Ergebnis<std::pair<std::vector<std::uint8_t>, samkopf::Bericht>>;

// An outcome in one text: the error, or the digest of the bytes.
std::string kurz(const Ausgang& a) {
    if (!a) return a.error();
    return "ok " + std::to_string(kit::fingerabdruck(a->first));
}

}  // namespace

int main(int argc, char** argv) {
    const int laeufe = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const kit::Bytes paket_bytes = kit::sam_koepfe(kit::KoepfeArt::knapp_gepolstert);
    const auto paket = *upkg::Paket::lese(paket_bytes);
    const auto index = *paket.finde_export("SamA");
    const auto span = *paket.objekt_daten(paket_bytes, index);
    const std::vector<std::uint8_t> daten(span.begin(), span.end());
    const auto budgets = std::span(samkopf::kBudgetsSchlicht).first(5);

    struct Fall {
        std::uint32_t runden;
        std::uint8_t modus;
    };
    bool ziel = true;
    for (const Fall f : {Fall{2, 0}, Fall{1, 2}}) {
        std::vector<std::string> gecacht, frisch;
        const double t_gecacht = bench::beste_zeit(laeufe, [&] {
            gecacht.clear();
            const auto vor = samkopf::vorstufe(daten, paket, f.runden, f.modus);
            for (const std::uint32_t b : budgets) {
                gecacht.push_back(vor ? kurz(samkopf::fertig_bauen(*vor, daten, paket, b, nullptr, 0.3f, nullptr))
                                      : vor.error());
            }
        });
        const double t_frisch = bench::beste_zeit(laeufe, [&] {
            frisch.clear();
            for (const std::uint32_t b : budgets) {
                frisch.push_back(kurz(samkopf::baue(daten, paket, f.runden, f.modus, b, nullptr, 0.3f, nullptr)));
            }
        });
        if (gecacht != frisch) {
            std::fprintf(stderr, "Modus %u: aus der Vorstufe kommt anderes als neu gebaut\n", unsigned{f.modus});
            return 1;
        }
        const auto fehlschlaege = std::ranges::count_if(frisch, [](const std::string& s) { return !s.starts_with("ok "); });

        // One attempt at the first budget: fresh, the prefix alone, and the
        // retry from a copy of the prefix.
        const double t_versuch = bench::beste_zeit(
            laeufe, [&] { (void)samkopf::baue(daten, paket, f.runden, f.modus, budgets[0], nullptr, 0.3f, nullptr); });
        samkopf::Ergebnis<samkopf::Vorstufe> vor = std::unexpected(std::string());
        const double t_vor = bench::beste_zeit(laeufe, [&] { vor = samkopf::vorstufe(daten, paket, f.runden, f.modus); });
        if (!vor) {
            std::fprintf(stderr, "Modus %u: %s\n", unsigned{f.modus}, vor.error().c_str());
            return 1;
        }
        const double t_wieder = bench::beste_zeit(
            laeufe, [&] { (void)samkopf::fertig_bauen(*vor, daten, paket, budgets[0], nullptr, 0.3f, nullptr); });
        const double anteil = t_vor / t_versuch;
        const double wieder = t_wieder / t_versuch;
        const bool getroffen = wieder <= 1.0 - anteil + 0.1;
        ziel = ziel && getroffen;
        std::printf("Modus %u, %u Runden: %zu Budgets, %td scheitern; gecacht %.1f ms, neu %.1f ms, Verhaeltnis %.3f\n",
                    unsigned{f.modus}, f.runden, budgets.size(), fehlschlaege, t_gecacht * 1e3, t_frisch * 1e3,
                    t_gecacht / t_frisch);
        std::printf("  Vorstufe %.1f ms von %.1f ms je Versuch (Anteil %.3f); Wiederholung %.3f eines Versuchs "
                    "(Ziel hoechstens %.3f)%s\n",
                    t_vor * 1e3, t_versuch * 1e3, anteil, wieder, 1.0 - anteil + 0.1, getroffen ? "" : "  VERFEHLT");
    }
    return ziel ? 0 : 2;
}
