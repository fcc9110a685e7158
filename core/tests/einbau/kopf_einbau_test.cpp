// The window's head rebuild through the real seam on the kit's ESam.ukx, then
// restore.
#include <gtest/gtest.h>

#include <algorithm>

#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/koepfe.hpp"
#include "kit/spiel.hpp"
#include "kopf/samkopf.hpp"

namespace {

using kit::Bytes;

TEST(KopfEinbau, FenstervorgabenUndZurueck) {
    auto bau = kit::einbau_container();
    for (auto& teil : bau.teile) {
        if (teil.name == kit::SAMPAKET) teil.daten = kit::sam_koepfe();
    }
    const kit::Spiel spiel(bau);
    const auto ausgeliefert = spiel.container();
    const Bytes sam = spiel.eintrag(kit::SAMPAKET), sam_tex = spiel.eintrag(kit::SAMTEXTUREN);

    // The window's defaults: 2 rounds, goggle mode 2, relief 175, figure 30.
    einbau::Auswahl auswahl;
    auswahl.wunsch.sam_umbau = true;
    const auto bericht = einbau::einbauen_kategorien(spiel.lage(), auswahl);

    // The container holds what the driver makes of the shipped package, with
    // the relief of the shipped textures.
    const auto tex = upkg::Paket::lese(sam_tex).value();
    auto relief = samkopf::Relief::neu(tex, sam_tex, 1.75f);
    const auto erwartet = samkopf::paket_veredeln_ausser(sam, 2, 2, &relief, 0.3f, nullptr, nullptr, {});
    ASSERT_TRUE(erwartet) << erwartet.error();
    EXPECT_EQ(spiel.eintrag(kit::SAMPAKET), erwartet->paket);

    // The container check takes a head with no more render vertices than
    // wedges for the shipped goggles: the refinement adds them.
    const auto p = upkg::Paket::lese(erwartet->paket).value();
    const auto daten = p.objekt_daten(erwartet->paket, p.finde_export("SamA").value()).value();
    const auto mesh = skelett::lese_mit_namen(daten, p.namen).value();
    const auto vertices = skelett::finde_render(daten, mesh).value().vertices.size();
    if (vertices > mesh.wedges.size()) {
        ASSERT_TRUE(bericht) << bericht.error();
        const auto zeile = text::f("Kontrolle aus dem Container: SamA hat {} Rendervertices", vertices);
        EXPECT_NE(std::ranges::find(*bericht, zeile), bericht->end());
    } else {
        EXPECT_EQ(bericht.error(), "Kontrolle: SamA traegt noch die alte Brille");
    }

    ASSERT_TRUE(kit::wiederherstellen(spiel.lage()));
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

}  // namespace
