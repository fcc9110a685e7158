// The kit's own promises about the meshes it builds: every section record
// counts the triangles its strip draws, and no mesh, skin or goggle model
// runs an edge twice in one direction. A fixture that breaks them would
// hide a builder's winding or counting fault behind its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formate/objio.hpp"
#include "kit/anzug.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/kopf.hpp"
#include "kit/umlauf.hpp"

namespace kit_test {

namespace {

TEST(Kit, MeshesZaehlenUndWickelnWieIhreBaender) {
    struct Fall {
        std::string name;
        std::function<kit::SkelettBau()> bau;
    };
    const auto kopf = [](kit::KopfArt art) {
        return [art] {
            kit::PaketBauer p = kit::PaketBauer::layout_b();
            return kit::kopf(p, art);
        };
    };
    const std::vector<Fall> faelle{
        {"Anzug", kit::anzug_ct},
        {"Gesicht", kit::gesicht_ct},
        {"Mundmodell", kit::mund_modell},
        {"Geraete", kit::geraet_ct},
        {"Leuchten", kit::leucht_ct},
        {"Hals", kit::hals_ct},
        {"Kopf", kopf(kit::KopfArt::normal)},
        {"Kopf mit Visage", kopf(kit::KopfArt::visage)},
        {"Kopf mit grosser Brille", kopf(kit::KopfArt::brille_ueber_haelfte)},
        {"Kopf mit Relief", kopf(kit::KopfArt::relief)},
        {"Kopf fuer die DA-Brille", kopf(kit::KopfArt::da_brille)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        kit::SkelettBau b = f.bau();
        // One material reference per section the faces name, so every
        // record is found.
        std::size_t materialien = 0;
        for (const auto& fl : b.flaechen) materialien = std::max<std::size_t>(materialien, fl.material + 1u);
        b.materialien.assign(materialien, -1);
        const auto o = b.baue();
        EXPECT_EQ(kit::baender_pruefen(o.daten, o.namen), std::nullopt);
    }
}

TEST(Kit, HaeuteUndBrillenmodellWickelnEinheitlich) {
    const auto lagen = [](const dasam::DaHaut& h) {
        std::vector<kit::Lagedreieck> d;
        for (const auto& t : h.haut_dreiecke) {
            d.push_back({h.haut_punkte[t[0]].position, h.haut_punkte[t[1]].position, h.haut_punkte[t[2]].position});
        }
        return d;
    };
    for (const bool offen : {false, true}) {
        SCOPED_TRACE(offen);
        EXPECT_EQ(kit::gleichlaeufig(lagen(kit::gesicht_haut(offen))), 0u);
        EXPECT_EQ(kit::gleichlaeufig(lagen(kit::geraet_haut(offen))), 0u);
        EXPECT_EQ(kit::gleichlaeufig(lagen(kit::hals_haut(offen))), 0u);
    }
    EXPECT_EQ(kit::gleichlaeufig(lagen(kit::haut_beispiel())), 0u);

    const auto obj = objio::lese_obj(kit::brillen_obj(kit::brillenmodell()));
    ASSERT_TRUE(obj);
    std::vector<kit::Lagedreieck> modell;
    for (const auto& d : obj->dreiecke) {
        kit::Lagedreieck t;
        for (int i = 0; i < 3; ++i) t[i] = obj->positionen[d[i].position];
        modell.push_back(t);
    }
    EXPECT_EQ(kit::gleichlaeufig(modell), 0u);
}

// Neighbours folded flat: the second triangle of each pair shares the edge
// (0,0,0)-(1,0,0) with the first, whose normal is +z.
TEST(Kit, GefalteteNachbarn) {
    const kit::Lagedreieck erstes{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    struct Fall {
        const char* name;
        kit::Lagedreieck zweites;
        std::uint32_t gefaltet;
    };
    const Fall faelle[] = {
        {"eben weiter", {{{1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0}}}, 0},
        {"rechtwinklig", {{{1, 0, 0}, {0, 0, 0}, {0.5f, 0, 1}}}, 0},
        // Cosine -0.995: folded.
        {"flach zurueckgelegt", {{{1, 0, 0}, {0, 0, 0}, {0.5f, 1, 0.1f}}}, 1},
        // Cosine -0.98: not quite.
        {"fast flach", {{{1, 0, 0}, {0, 0, 0}, {0.5f, 1, 0.2f}}}, 0},
        {"ohne Flaeche", {{{1, 0, 0}, {0, 0, 0}, {2, 0, 0}}}, 0},
        // Turned over, but sharing a corner only.
        {"nur an einer Ecke", {{{1, 0, 0}, {1.5f, 1, 0}, {2, 0, 0}}}, 0},
    };
    for (const auto& f : faelle) {
        const kit::Lagedreieck paar[] = {erstes, f.zweites};
        EXPECT_EQ(kit::gefaltet(paar), f.gefaltet) << f.name;
    }
}

}  // namespace

}  // namespace kit_test
