// The window's outfit grid through the real seam: suit B dressed in the SWAT
// outfit on the kit's Sam packages, read back from the container, then
// restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "einbau/einbau.hpp"
#include "formate/material.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "kit/anzug.hpp"
#include "kit/bytes.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/spiel.hpp"
#include "kit/taucher.hpp"

namespace taucher_einbau_test {

namespace {

using kit::Bytes;

// SamB's object in a Sam package, with its mesh.
struct Anzug {
    upkg::Paket paket;
    Bytes daten;
    skelett::SkeletalMesh mesh;

    explicit Anzug(const Bytes& sam) : paket(upkg::Paket::lese(sam).value()) {
        const auto d = paket.objekt_daten(sam, paket.finde_export("SamB", "SkeletalMesh").value()).value();
        daten.assign(d.begin(), d.end());
        mesh = skelett::lese_mit_namen(daten, paket.namen).value();
    }
};

// The low bytes of the bone palette stored behind the section record at
// `pos`.
std::vector<std::uint8_t> palette(const Bytes& daten, std::uint32_t pos) {
    std::vector<std::uint8_t> aus;
    for (std::uint32_t i = 0; i < daten.at(pos + 2); ++i) aus.push_back(daten.at(pos + 3 + 2 * i));
    return aus;
}

// The textures a material's three channels name.
std::array<std::string, 3> kanaele(const Bytes& tex, std::string_view material) {
    const auto p = upkg::Paket::lese(tex).value();
    const auto k = material::kanaele(p, tex, static_cast<std::uint32_t>(p.finde_export(material).value()));
    const auto name = [&](const std::optional<std::uint32_t>& i) { return i ? p.exporte.at(*i).objekt_name : "-"; };
    return {name(k.diffus), name(k.normal), name(k.spekular)};
}

TEST(TaucherEinbau, SamBImSwatAnzugLiestSichUndGehtZurueck) {
    const Bytes sam = kit::taucher_sam();
    const kit::Spiel spiel(kit::sam_container(sam, kit::taucher_sam_tex()));
    const Bytes ausgeliefert = spiel.container();
    einbau::Auswahl auswahl;
    auswahl.wunsch.taucher = {{einbau::Tauchziel::B, einbau::Tauchanzug::Swat}};
    auswahl.wunsch.da_buendel = kit::taucher_buendel();

    const auto bericht = einbau::einbauen_kategorien(spiel.lage(), auswahl);
    ASSERT_TRUE(bericht) << bericht.error();
    EXPECT_NE(std::ranges::find(*bericht, "ESam.ukx: 2 Modelle weiterhin lesbar"), bericht->end());
    const auto zeile = std::ranges::find_if(
        *bericht, [](const std::string& z) { return z.starts_with("SamB: Taucheranzug SWAT eingesetzt -- "); });
    ASSERT_NE(zeile, bericht->end());
    unsigned dreiecke = 0, punkte = 0, band = 0, mager = 0, rueckfall = 0, stillgelegt = 0;
    float deckung = 0;
    ASSERT_EQ(std::sscanf(zeile->c_str(),
                          "SamB: Taucheranzug SWAT eingesetzt -- %u Dreiecke, %u Punkte, Band %u von 65535, Bindung "
                          "%f %% gedeckt, %u mager, %u Rueckfall, %u Abschnitte stillgelegt",
                          &dreiecke, &punkte, &band, &deckung, &mager, &rueckfall, &stillgelegt),
              7)
        << *zeile;

    // SamB read back: its section records where they stood (the scan, which
    // counts the old faces, no longer finds them), each strip drawing
    // triangles of its own vertices (a window with a repeated index draws
    // none), which are bound through its palette.
    const Bytes neu = spiel.eintrag(kit::SAMPAKET);
    // The same bits on every build.
    EXPECT_EQ(kit::fingerabdruck(neu), 7094483204410689872ull) << kit::fingerabdruck(neu);
    const Anzug vorher(sam), nachher(neu);
    const auto render = skelett::finde_render(nachher.daten, nachher.mesh);
    ASSERT_TRUE(render);
    EXPECT_EQ(render->vertices.size(), punkte);
    EXPECT_EQ(render->indizes.size(), band);
    // The point of the first wedge follows the first new vertex.
    EXPECT_EQ(nachher.mesh.punkte.at(nachher.mesh.wedges.at(0).punkt), render->vertices.at(0).position);
    const auto alt = skelett::finde_abschnitte(vorher.daten, vorher.mesh);
    ASSERT_EQ(alt.size(), kit::SAMB_MATERIALIEN.size());
    std::size_t gezeichnet = 0, leer = 0;
    for (const auto& s : alt) {
        SCOPED_TRACE(kit::SAMB_MATERIALIEN[s.material]);
        const auto a = skelett::Abschnitt::lese(nachher.daten, s.pos, s.material).value();
        const auto band_s = skelett::band_dreiecke(render->indizes, a.erster_index, a.bandlaenge);
        gezeichnet += band_s.size();
        leer += band_s.empty();
        for (const auto& d : band_s) {
            for (const auto e : d) {
                ASSERT_GE(e, a.tiefster_vertex);
                ASSERT_LE(e, a.hoechster_vertex);
                ASSERT_LT(e, render->vertices.size());
            }
        }
        if (band_s.empty()) continue;
        const auto knochen = palette(nachher.daten, a.pos);
        for (std::uint32_t i = a.tiefster_vertex; i <= a.hoechster_vertex; ++i) {
            const auto& v = render->vertices[i];
            int summe = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                summe += v.gewichte[k];
                if (v.gewichte[k] > 0) {
                    EXPECT_LT(v.knochen[k], knochen.size()) << i;
                }
            }
            EXPECT_EQ(summe, 255) << i;
            for (const float c : v.position) EXPECT_TRUE(std::isfinite(c)) << i;
        }
    }
    EXPECT_EQ(gezeichnet, kit::hals_haut(true).haut_dreiecke.size());
    EXPECT_EQ(dreiecke, gezeichnet);
    EXPECT_EQ(stillgelegt, leer);
    EXPECT_LE(mager, punkte);
    EXPECT_LE(rueckfall, punkte);
    EXPECT_TRUE(deckung >= 0 && deckung <= 100) << deckung;

    // Every SamB material but the shared head wears the SWAT sheets, the
    // eyes' too.
    const Bytes tex = spiel.eintrag(kit::SAMTEXTUREN);
    const std::array<std::string, 3> swat{"SamSwatDA_D", "SamSwatDA_N", "SamSwatDA_S"};
    for (const auto m : kit::SAMB_MATERIALIEN) {
        const std::string eigen(m);
        const std::array<std::string, 3> erwartet{eigen + "_D", eigen + "_N", eigen + "_S"};
        EXPECT_EQ(kanaele(tex, m), m == "SamHead" ? erwartet : swat) << m;
    }
    EXPECT_NE(std::ranges::find(*bericht, "SamB_Eye -> SamSwatDA_D (Base, Normal, SpecularMask)"), bericht->end());

    ASSERT_TRUE(kit::wiederherstellen(spiel.lage()));
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

}  // namespace

}  // namespace taucher_einbau_test
