// The selection split: one wish when a single model stage serves every chosen
// weapon, else one wish per weapon; and the choice between the in-place way
// and the growing container rebuild for a single wish.
#include <algorithm>
#include <utility>
#include <vector>

#include "basis/ergebnis.hpp"
#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"

namespace einbau {

std::optional<Wunsch> Auswahl::einfach() const {
    const std::uint8_t r = gewehr_stufe;
    const std::uint8_t p = pistole_stufe;
    std::uint8_t stufe;
    if (r == p || p == 0) {
        stufe = r;
    } else if (r == 0) {
        stufe = p;
    } else if (r == 2 && (p == 3 || p == 4)) {
        // The rifle at stage 2 is built the same way by stages 3 and 4.
        stufe = p;
    } else {
        return std::nullopt;
    }
    if (messer && stufe != 5) return std::nullopt;
    Wunsch w = wunsch;
    w.gewehr = r != 0;
    w.pistole = p != 0;
    w.messer = messer;
    w.modellstufe = stufe;
    return w;
}

Ergebnis<Bericht> einbauen_kategorien(const Lage& lage, Auswahl auswahl) {
    return einbauen_kategorien(lage, std::move(auswahl), Baustellen{});
}

Ergebnis<Bericht> einbauen_kategorien(const Lage& lage, Auswahl auswahl, const Baustellen& b) {
    if (auto einer = auswahl.einfach()) return einbauen_komplett_mit(lage, std::move(*einer), b);

    const auto waffenwunsch = [&](std::uint8_t stufe, bool gewehr, bool pistole, bool messer) {
        Wunsch w = auswahl.wunsch;
        w.modellstufe = stufe;
        w.gewehr = gewehr;
        w.pistole = pistole;
        w.messer = messer;
        return w;
    };
    std::vector<Wunsch> wuensche;
    if (auswahl.gewehr_stufe != 0) wuensche.push_back(waffenwunsch(auswahl.gewehr_stufe, true, false, false));
    if (auswahl.pistole_stufe != 0) wuensche.push_back(waffenwunsch(auswahl.pistole_stufe, false, true, false));
    const auto stufe5 = [](const Wunsch& w) { return w.modellstufe == 5; };
    if (auswahl.messer) {
        // The knife is a Double Agent part: it rides along with a stage-5
        // weapon, or gets a wish of its own.
        if (auto w = std::ranges::find_if(wuensche, stufe5); w != wuensche.end()) {
            w->messer = true;
        } else {
            wuensche.push_back(waffenwunsch(5, false, false, true));
        }
    }
    Wunsch haupt = std::move(auswahl.wunsch);
    if (std::ranges::any_of(wuensche, stufe5)) haupt.modellstufe = 5;
    return einbauen_passes(lage, std::move(wuensche), std::move(haupt), b);
}

Ergebnis<Bericht> einbauen_komplett_mit(const Lage& lage, Wunsch wunsch) {
    return einbauen_komplett_mit(lage, std::move(wunsch), Baustellen{});
}

Ergebnis<Bericht> einbauen_komplett_mit(const Lage& lage, Wunsch w, const Baustellen& b) {
    const bool waffe = w.gewehr || w.pistole || w.messer;
    const bool sonst = w.sam_umbau || w.da_brille || !w.taucher.empty() || w.hud_buendel || w.missionsbilder ||
                       w.ladebilder;
    const bool waffenarbeit = w.textur_modus != 0 || (w.modellstufe != 0 && waffe);
    if (!waffenarbeit && !sonst) return std::unexpected("Nichts ausgewaehlt");
    if (waffenarbeit && w.modellstufe < 2 && w.textur_modus == 0 && !sonst) {
        // The same-size way writes the weapon package in place; it is taken
        // only when a trial build fits, and a failed trial is no error.
        VERSUCH(paket, eintrag_aus_container(lage, "Ingredients_Obj.usx"));
        if (b.baue_paket_gleicher_groesse(paket, w, b)) return b.einbauen_an_ort(lage, std::move(w), b);
    }
    return einbauen_wachsend(lage, std::move(w), b);
}

Ergebnis<Bericht> einbauen_wachsend(const Lage& lage, Wunsch wunsch) {
    return einbauen_wachsend(lage, std::move(wunsch), Baustellen{});
}

Ergebnis<Bericht> einbauen_wachsend(const Lage& lage, Wunsch wunsch, const Baustellen& b) {
    std::vector<Wunsch> wuensche{wunsch};
    return einbauen_passes(lage, std::move(wuensche), std::move(wunsch), b);
}

}  // namespace einbau
