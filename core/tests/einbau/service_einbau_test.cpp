// The service pistol's install: pistol stage 3 with the parts folder on the
// synthetic game, through the real seam, then restore.
#include <gtest/gtest.h>

#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "formate/upkg.hpp"
#include "kit/bytes.hpp"
#include "kit/dienstpistole.hpp"
#include "kit/fiveseven.hpp"
#include "kit/mesh.hpp"
#include "kit/spiel.hpp"
#include "waffen/service.hpp"

namespace service_einbau_test {

using staticmesh::StaticMesh;

namespace {

// Parses the package, finds the named export and reads its object data as a static mesh. Each step
// is unwrapped with value(), so a bad package, a missing export or an unreadable mesh throws and
// fails the test instead of yielding an empty mesh.
StaticMesh mesh(std::span<const std::uint8_t> paket, std::string_view name) {
    const auto p = upkg::Paket::lese(paket).value();
    return StaticMesh::lese(p.objekt_daten(paket, p.finde_export(name).value()).value()).value();
}

// Installs pistol stage 3 with rifle stage 0 and the parts folder, then checks the report line,
// the three inserted meshes, the shifted mount with its remapped uv, and the texture sheet sizes.
// Finally it restores and compares the container with the shipped bytes.
TEST(ServiceEinbau, StufeDreiUndZurueck) {
    const kit::TempOrdner ordner;
    kit::dienstpistole(ordner.pfad());
    const kit::Spiel spiel(kit::fiveseven_spiel());
    // Snapshot of the shipped container, which the restore at the end must reproduce byte for
    // byte.
    const auto ausgeliefert = spiel.container();
    // Read before the install so that the mount's positions and uv can be compared with their
    // shifted values afterwards.
    const auto ocp_vorher = mesh(spiel.eintrag(kit::WAFFENPAKET), "FN57_SAM_OCPMK2");
    einbau::Auswahl auswahl;
    auswahl.gewehr_stufe = 0;
    auswahl.pistole_stufe = 3;
    auswahl.wunsch.service_ordner = ordner.pfad();

    // On success this yields the report lines; on failure the error string is printed by the
    // assertion.
    const auto bericht = einbau::einbauen_kategorien(spiel.lage(), auswahl);
    ASSERT_TRUE(bericht) << bericht.error();
    EXPECT_NE(std::find(bericht->begin(), bericht->end(), "Service Pistol: 2 Koerper-Inseln lagen quer zur Fuge"),
              bericht->end());

    const auto paket = spiel.eintrag(kit::WAFFENPAKET);
    // The parts folder is taken apart here independently of the install, so the expected meshes
    // are built from the same parts.
    const auto t = service::zerlegen(ordner.pfad()).value();
    // Each expected mesh starts as the mesh of a single quad, which an insert function then fills.
    const auto leer = StaticMesh::lese(kit::static_mesh(kit::quadrat())).value();
    // Welded as the inserts weld (the positions and normals the container
    // keeps).
    const auto gleich = [&](std::string_view name, auto einsatz) {
        SCOPED_TRACE(name);
        auto erwartet = leer;
        // The insert must succeed on the quad; an ASSERT in a lambda only returns from the lambda,
        // so the remaining checks for this name are skipped.
        ASSERT_TRUE(einsatz(erwartet));
        const auto m = mesh(paket, name);
        EXPECT_EQ(m.indizes, erwartet.indizes);
        ASSERT_EQ(m.vertices.size(), erwartet.vertices.size());
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            EXPECT_EQ(m.vertices[i].position, erwartet.vertices[i].position);
            EXPECT_EQ(m.vertices[i].normale, erwartet.vertices[i].normale);
        }
    };
    gleich("FN57_SAM_Frame", [&](StaticMesh& m) { return t.rahmen_einsetzen(m); });
    gleich("FN57_SAM_Slide", [&](StaticMesh& m) { return t.schlitten_einsetzen(m); });
    gleich("FN57_SAM_Mag", [&](StaticMesh& m) { return t.magazin_einsetzen(m); });

    // The mount followed the rail's lower edge and took the game sheet's
    // place in the atlas.
    const auto ocp = mesh(paket, "FN57_SAM_OCPMK2");
    // Every z must move by the rail's lower edge minus 1.5. A lower edge of 2.0, for example, adds
    // 0.5 to each z. The shift must be nonzero, or an untouched mount would pass.
    const float versatz = t.schiene_unterkante() - 1.5f;
    ASSERT_NE(versatz, 0.0f);
    EXPECT_EQ(ocp.indizes, ocp_vorher.indizes);
    ASSERT_EQ(ocp.vertices.size(), ocp_vorher.vertices.size());
    for (std::size_t i = 0; i < ocp.vertices.size(); ++i) {
        const auto& a = ocp_vorher.vertices[i];
        const auto& n = ocp.vertices[i];
        EXPECT_EQ(n.position, (staticmesh::Vektor{a.position[0], a.position[1], a.position[2] + versatz}));
        // The container keeps uv in steps of 1/2048.
        const auto uv = service::uv_original({a.u, a.v});
        // A tolerance of 1/4096 is half a 1/2048 step, so the stored value must be the step
        // nearest the remapped uv.
        EXPECT_NEAR(n.u, uv[0], 1.0f / 4096) << i;
        EXPECT_NEAR(n.v, uv[1], 1.0f / 4096) << i;
    }

    // After the install, all three pistol sheets must be 2048 by 2048.
    const std::pair<std::uint32_t, std::uint32_t> kante{2048, 2048};
    EXPECT_EQ(kit::pistolenblatt_kanten(spiel.eintrag(kit::WAFFENTEXTUREN)), (std::array{kante, kante, kante}));

    // Restoring must bring back exactly the bytes taken before the install.
    ASSERT_TRUE(kit::wiederherstellen(spiel.lage()));
    EXPECT_EQ(spiel.container(), ausgeliefert);
}

}  // namespace

}  // namespace service_einbau_test
