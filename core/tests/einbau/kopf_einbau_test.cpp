// The window's head rebuild through the real seam on the kit's ESam.ukx, with
// Sam's own goggles and with the Double Agent goggles, then restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "basis/text.hpp"
#include "einbau/einbau.hpp"
#include "formate/material.hpp"
#include "formate/skelett.hpp"
#include "formate/textur.hpp"
#include "formate/upkg.hpp"
#include "kit/dagent.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/hud.hpp"
#include "kit/koepfe.hpp"
#include "kit/kopf.hpp"
#include "kit/sam.hpp"
#include "kit/spiel.hpp"
#include "kopf/samkopf.hpp"

namespace kopf_einbau_test {

namespace {

using kit::Bytes;

// The kit game with Sam's package `sam` (and texture package `sam_tex`, else
// the kit's), installed from the window's Sam row with its defaults: 2
// rounds, goggle mode 2, relief 175, figure 30. `erwartet` is what the driver
// makes of the shipped package with the relief of the shipped textures.
struct Kopfeinbau {
    kit::Spiel spiel;
    Bytes ausgeliefert;
    einbau::Ergebnis<einbau::Bericht> bericht;
    samkopf::Ergebnis<samkopf::Veredelt> erwartet;

    Kopfeinbau(const Bytes& sam, const std::optional<Bytes>& sam_tex, const einbau::Auswahl& auswahl,
               const samkopf::DaGoogle* google)
        : spiel(kit::sam_container(sam, sam_tex)), ausgeliefert(spiel.container()) {
        bericht = einbau::einbauen_kategorien(spiel.lage(), auswahl);
        const Bytes tex = geliefert(kit::SAMTEXTUREN);
        const auto paket = upkg::Paket::lese(tex).value();
        auto relief = samkopf::Relief::neu(paket, tex, 1.75f);
        erwartet = samkopf::paket_veredeln_ausser(sam, 2, 2, &relief, 0.3f, nullptr, google, {});
    }

    Bytes geliefert(std::string_view name) const {
        const auto& teile = spiel.bau().teile;
        return std::ranges::find(teile, name, &kit::UmdTeil::name)->daten;
    }

    // SamA's mesh and render vertex count in the rebuilt package.
    std::pair<skelett::SkeletalMesh, std::size_t> sam_a() const {
        const auto p = upkg::Paket::lese(erwartet->paket).value();
        const auto daten = p.objekt_daten(erwartet->paket, p.finde_export("SamA").value()).value();
        auto mesh = skelett::lese_mit_namen(daten, p.namen).value();
        const auto vertices = skelett::finde_render(daten, mesh).value().vertices.size();
        return {std::move(mesh), vertices};
    }

    bool berichtet(const std::string& zeile) const { return std::ranges::find(*bericht, zeile) != bericht->end(); }

    void zurueck() const {
        ASSERT_TRUE(kit::wiederherstellen(spiel.lage()));
        EXPECT_EQ(spiel.container(), ausgeliefert);
    }
};

TEST(KopfEinbau, FenstervorgabenUndZurueck) {
    einbau::Auswahl auswahl;
    auswahl.wunsch.sam_umbau = true;
    const Kopfeinbau e(kit::sam_koepfe(), std::nullopt, auswahl, nullptr);
    ASSERT_TRUE(e.erwartet) << e.erwartet.error();
    EXPECT_EQ(e.spiel.eintrag(kit::SAMPAKET), e.erwartet->paket);

    // The container check takes a head with no more render vertices than
    // wedges for the shipped goggles: the refinement adds them.
    const auto [mesh, vertices] = e.sam_a();
    if (vertices > mesh.wedges.size()) {
        ASSERT_TRUE(e.bericht) << e.bericht.error();
        EXPECT_TRUE(e.berichtet(text::f("Kontrolle aus dem Container: SamA hat {} Rendervertices", vertices)));
    } else {
        EXPECT_EQ(e.bericht.error(), "Kontrolle: SamA traegt noch die alte Brille");
    }
    e.zurueck();
}

// The window's Double Agent row: SamA's goggles are swapped, SamB's (not
// fit for the swap) rebuilt; the goggle sheets go into the free rectangle of
// the housing material's textures, and nowhere else.
TEST(KopfEinbau, DaBrilleUndZurueck) {
    // Textures for the housing material only: the skin has no normal map,
    // so the relief raises nothing, as on the kit's plain game.
    kit::SamTexBauer tex;
    tex.material_mit_texturen("BrillePlastic", textur::Format::RGBA8, 64);
    const auto blatt = [](bild::Pixel farbe) { return kit::png_flaeche(16, 16, farbe); };
    einbau::Auswahl auswahl;
    auswahl.wunsch.sam_umbau = true;
    auswahl.wunsch.da_brille = true;
    auswahl.wunsch.da_buendel = einbau::Buendel({kit::teil_eintrag("google_SC4", kit::google_sc4()),
                                                 {"brille/gogo_d.png", blatt({90, 30, 30, 255})},
                                                 {"brille/gogo_n.png", blatt({128, 128, 255, 255})},
                                                 {"brille/gogo_s.png", blatt({30, 30, 30, 255})}});
    const auto google = samkopf::da_google_vorbereiten(kit::google_sc4()).value();
    const Bytes sam = kit::sam_koepfe(kit::KoepfeArt::da_brille);
    const Kopfeinbau e(sam, tex.bauen(), auswahl, &google);
    ASSERT_TRUE(e.erwartet) << e.erwartet.error();
    ASSERT_TRUE(e.bericht) << e.bericht.error();
    EXPECT_EQ(e.spiel.eintrag(kit::SAMPAKET), e.erwartet->paket);

    const auto plaene = samkopf::brille_plan(sam).value();
    ASSERT_EQ(plaene.size(), 1u);
    ASSERT_TRUE(plaene[0].insel);
    ASSERT_EQ(plaene[0].material, "BrillePlastic");

    // The new goggles are drawn with the plan's housing material, whose
    // rectangle took the sheets, though the refinement gave the strap more
    // goggle triangles.
    const auto& berichte = e.erwartet->berichte;
    ASSERT_GE(berichte.size(), 2u);
    EXPECT_EQ(berichte[0].export_name, "SamA");
    EXPECT_EQ(berichte[1].export_name, "SamB");
    const auto da_zeile = [](const samkopf::Bericht& b, std::string_view anfang) {
        return std::ranges::count_if(b.zeilen, [&](const std::string& z) { return z.starts_with(anfang); });
    };
    EXPECT_EQ(da_zeile(berichte[0], "DA-Brille in BrillePlastic + "), 1);
    EXPECT_EQ(da_zeile(berichte[1], "DA-Brille in "), 0);
    const auto [mesh, vertices] = e.sam_a();
    EXPECT_EQ(berichte[0].rendervertices_nachher, vertices);
    EXPECT_TRUE(e.berichtet(text::f("Kontrolle aus dem Container: SamA hat {} Rendervertices", vertices)));

    // The housing material's diffuse: the old grey outside the plan's
    // rectangle, the sheet's red inside.
    const auto [u0, u1, v0, v1] = *plaene[0].insel;
    const Bytes neu_tex = e.spiel.eintrag(kit::SAMTEXTUREN);
    const auto p = upkg::Paket::lese(neu_tex).value();
    const auto kanaele =
        material::kanaele(p, neu_tex, static_cast<std::uint32_t>(p.finde_export("BrillePlastic").value()));
    ASSERT_TRUE(kanaele.diffus);
    const auto daten = p.objekt_daten(neu_tex, *kanaele.diffus).value();
    const auto bild = textur::nach_rgba(textur::lese(daten, p.namen).value(), 0).value();
    ASSERT_EQ(bild.breite, 64u);
    ASSERT_EQ(bild.hoehe, 64u);
    std::size_t rot = 0;
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const bool innen = x >= u0 * 64 && x < u1 * 64 && y >= v0 * 64 && y < v1 * 64;
            const auto px = bild.hole(x, y);
            if (innen) {
                rot += px[0] > px[1];
            } else {
                EXPECT_EQ(px, (bild::Pixel{100, 100, 100, 255})) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(rot, static_cast<std::size_t>((u1 - u0) * 64 * (v1 - v0) * 64));
    e.zurueck();
}

}  // namespace

}  // namespace kopf_einbau_test
