// The window's fullest install (every row at its fullest, the groups of the
// test kit's asset folder) into the kit's whole game, through the install
// road the worker runs. Prints each builder's share of the install's time,
// the whole against the plain verified container swap of the same game (the
// weapon package put back as it is: what every install at least does), and
// the install's peak memory in this native build; the 32-bit program must
// stay under 1.5 GiB.
//
// The builders nest: the package builds (weapon package, textures, Sam's
// package) run the leaf builders through the seam, so their times include
// those of the leaves called from them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "kit/ganz.hpp"
#include "kit/ganzes_spiel.hpp"
#include "kit/speicher.hpp"
#include "kit/spiel.hpp"
#include "strassen.hpp"
#include "zeit.hpp"

namespace {

using Uhr = std::chrono::steady_clock;

struct Messung {
    double sekunden = 0;
    int rufe = 0;
};
using Messungen = std::map<std::string, Messung>;

// Makes `f` add its time to `m`.
template <class R, class... A>
void messen(std::function<R(A...)>& f, Messung& m) {
    f = [echt = f, &m](A... a) -> R {
        const auto start = Uhr::now();
        R r = echt(std::forward<A>(a)...);
        m.sekunden += std::chrono::duration<double>(Uhr::now() - start).count();
        ++m.rufe;
        return r;
    };
}

#define MESSEN(glied) messen(b.glied, m[#glied])

einbau::Baustellen gemessen(Messungen& m) {
    einbau::Baustellen b;
    MESSEN(fase_mit_tabu);
    MESSEN(rohrvorlage_lesen);
    MESSEN(runde_muendung_schonend);
    MESSEN(runde_pistole);
    MESSEN(runde_buegel);
    MESSEN(gewehr_frame_details);
    MESSEN(gewehr_grip_details);
    MESSEN(pistole_rahmen_v2);
    MESSEN(pistole_schlitten_v2);
    MESSEN(service_einsetzen);
    MESSEN(ocp_anpassen);
    MESSEN(fiveseven_zerlegen_aus);
    MESSEN(rahmen_einsetzen_mit_laser);
    MESSEN(fiveseven_atlas_bauen_aus);
    MESSEN(led_malen);
    MESSEN(daempfer_anbauen);
    MESSEN(da_google_vorbereiten);
    MESSEN(brille_plan);
    MESSEN(paket_veredeln_ausser);
    MESSEN(haut_aus_buendel);
    MESSEN(hautblaetter_aus_buendel);
    MESSEN(mund_vorbild);
    MESSEN(tabu_materialien);
    MESSEN(hautplan);
    MESSEN(verpflanzen);
    MESSEN(baue_paket_wachsend);
    MESSEN(service_atlas);
    MESSEN(texturpaket_bauen_voll);
    MESSEN(taucher_einsetzen);
    MESSEN(brille_paket_bauen);
    MESSEN(sam_tex_da_brille);
    return b;
}

#undef MESSEN

}  // namespace

int main() {
    const auto blob = kit::ganzer_blob();
    const auto auftrag = kit::voller_auftrag();
    const kit::Spiel spiel(kit::ganzes_spiel_container());
    const auto lage = spiel.lage();

    // Baseline: the verified swap of the same game, one entry put back as it
    // is, and the restore after it.
    const einbau::Eintrag waffen{std::string(kit::WAFFENPAKET), spiel.eintrag(kit::WAFFENPAKET)};
    const double tausch = bench::beste_zeit(3, [&] {
        einbau::Bericht bericht;
        if (!einbau::container_ersetzen(lage, std::span(&waffen, 1), bericht)) std::abort();
    });

    Messungen m;
    double ganz = 1e30;
    Messungen beste;
    for (int lauf = 0; lauf < 3; ++lauf) {
        m.clear();
        const auto baustellen = gemessen(m);
        const auto start = Uhr::now();
        const auto r = fenster::einbauen(spiel.exe(), auftrag, blob,
                                         [&](const einbau::Lage& l, const einbau::Auswahl& a) {
                                             return einbau::einbauen_kategorien(l, a, baustellen);
                                         });
        const double zeit = std::chrono::duration<double>(Uhr::now() - start).count();
        if (!r) {
            std::fprintf(stderr, "the install failed: %s\n", r.error().c_str());
            return 1;
        }
        if (zeit < ganz) {
            ganz = zeit;
            beste = m;
        }
        if (!kit::wiederherstellen(lage)) std::abort();
    }

    std::printf("Einbau, volle Wahl:     %.3f s (bester von 3 Laeufen)\n", ganz);
    std::printf("Containertausch allein: %.3f s\n", tausch);
    std::printf("Verhaeltnis:            %.1f\n", ganz / tausch);
    std::printf("Anteile der Bauer (die Paketbauten enthalten die Bauer, die sie rufen):\n");
    for (const auto& [name, messung] : beste) {
        if (messung.rufe == 0) continue;
        std::printf("  %-28s %6.1f %%  %8.3f s  %3d Rufe\n", name.c_str(), 100 * messung.sekunden / ganz,
                    messung.sekunden, messung.rufe);
    }
    // The package builds the passes call directly; the rest of the time is
    // the pipeline's own work.
    double gebaut = 0;
    for (const char* paketbau : {"baue_paket_wachsend", "service_atlas", "texturpaket_bauen_voll", "taucher_einsetzen",
                                 "brille_paket_bauen", "sam_tex_da_brille"}) {
        gebaut += beste[paketbau].sekunden;
    }
    std::printf("  %-28s %6.1f %%  %8.3f s\n", "(Rest: Lesen, HUD, Bilder,", 100 * (ganz - gebaut) / ganz, ganz - gebaut);
    std::printf("  %-28s\n", " Sicherungen, Tausch, Kontrollen)");
    std::printf("Spitzenspeicher (nativ, 64 Bit): %.1f MiB (Grenze des 32-Bit-Programms: 1536 MiB)\n",
                static_cast<double>(kit::spitzenspeicher()) / (1 << 20));
    return 0;
}
