// The window's Five-seveN install: pistol stage 4 with the window's wish
// values and the synthetic bundle group, through the real seam, then restore.
#include <gtest/gtest.h>

#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "formate/upkg.hpp"
#include "kit/fiveseven.hpp"
#include "kit/mesh.hpp"
#include "kit/spiel.hpp"
#include "waffen/fiveseven.hpp"

namespace fiveseven_einbau_test {

using fiveseven::Fassung;
using staticmesh::StaticMesh;
using vektor::V3;

namespace {

// ---------------------------------------------------------------------------
// The window's pistol stage 4 through the real seam.

TEST(FiveSevenEinbau, StufeVierUndZurueck) {
    const auto gruppe = kit::fiveseven_gruppe();
    const kit::Spiel spiel(kit::fiveseven_spiel());
    const auto ausgeliefert = spiel.container();
    einbau::Auswahl auswahl;
    // Rifle stage 0 and pistol stage 4, with the bundle group as the wish's bundle. No Baustellen
    // argument is passed, so the real builders run.
    auswahl.gewehr_stufe = 0;
    auswahl.pistole_stufe = 4;
    auswahl.wunsch.fiveseven_buendel = gruppe;

    const auto bericht = einbau::einbauen_kategorien(spiel.lage(), auswahl);
    ASSERT_TRUE(bericht) << bericht.error();

    const auto paket = spiel.eintrag(kit::WAFFENPAKET);
    const auto p = upkg::Paket::lese(paket).value();
    const auto mesh = [&](std::string_view name) {
        return StaticMesh::lese(p.objekt_daten(paket, p.finde_export(name).value()).value()).value();
    };
    // The expected meshes are built independently: the bundle is parsed with Fassung::Bewaehrt and
    // each insert is applied to a plain square, and erwartet also asserts that the insert
    // succeeds.
    const auto t = fiveseven::zerlegen_aus(einbau::dateiquelle(gruppe), Fassung::Bewaehrt).value();
    const auto leer = StaticMesh::lese(kit::static_mesh(kit::quadrat())).value();
    const auto erwartet = [&](auto einsatz) {
        auto m = leer;
        EXPECT_TRUE(einsatz(m));
        return m;
    };
    // Welded as the inserts weld (the positions and uv the container keeps).
    const auto gleich = [](const StaticMesh& a, const StaticMesh& b) {
        EXPECT_EQ(a.indizes, b.indizes);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (std::size_t i = 0; i < a.vertices.size(); ++i) {
            EXPECT_EQ(a.vertices[i].position, b.vertices[i].position);
            EXPECT_EQ(a.vertices[i].normale, b.vertices[i].normale);
        }
    };
    gleich(mesh("FN57_SAM_Frame"), erwartet([&](StaticMesh& m) { return t.rahmen_einsetzen_mit_laser(m); }));
    gleich(mesh("FN57_SAM_Slide"), erwartet([&](StaticMesh& m) { return t.schlitten_einsetzen(m); }));
    gleich(mesh("FN57_SAM_Mag"), erwartet([&](StaticMesh& m) { return t.magazin_einsetzen(m); }));
    // Every vertex of this part sits at one point.
    for (const auto& v : mesh("FN57_SAM_OCPMK2").vertices) EXPECT_EQ(v.position, (V3{12.2f, 0, -0.5f}));
    std::vector<float> glow_y;
    for (const auto& v : mesh("FN57_SAM_Glow").vertices) glow_y.push_back(v.position[1]);
    // The glow quad's four y values, two low and two high.
    EXPECT_EQ(glow_y, (std::vector<float>{1.71f, 1.71f, 2.3f, 2.3f}));

    // All three pistol texture sheets must end up 2048 by 2048.
    const std::pair<std::uint32_t, std::uint32_t> kante{2048, 2048};
    EXPECT_EQ(kit::pistolenblatt_kanten(spiel.eintrag(kit::WAFFENTEXTUREN)), (std::array{kante, kante, kante}));

    // Uninstall runs in order: container restore, test undo, then final uninstall. After that the
    // bytes must equal the shipped container.
    ASSERT_TRUE(einbau::ausbauen_aus_container(spiel.lage()));
    ASSERT_TRUE(einbau::test_zuruecknehmen(spiel.lage()));
    ASSERT_TRUE(einbau::ausbauen(spiel.lage()));
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

}  // namespace

}  // namespace fiveseven_einbau_test
