// The shared bevel step of the weapon jobs with the real bevel behind the
// seam: an install of a stage-2 weapons wish and its restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "einbau/baustellen.hpp"
#include "einbau/pruefung.hpp"
#include "formate/upkg.hpp"
#include "kit/koerper.hpp"
#include "kit/spiel.hpp"
#include "kit/waffenpaket.hpp"

namespace fasenschritt_test {

namespace {

using einbau::Baustellen;
using staticmesh::StaticMesh;

// Every mesh a stage-2 job names, each a box of its own along x.
const std::vector<std::string> kMeshes = {
    "FN2000_SAM_Frame", "FN57_SAM_Frame",  "FN2000_SAM_ReflexSight", "FN57_SAM_Slide",       "FN2000_SAM_Grip",
    "FN57_SAM_Mag",     "FN57_SAM_OCPMK2", "FN2000_SAM_Stock",       "FN2000_SAM_Scope_MK2",
};

kit::MeshBau rahmen(std::size_t i) {
    return kit::kasten({2.0f * static_cast<float>(i), 0, 0});
}

// The taboo box the fake gives the rifle frame: over its +x half.
const geometrie::Kasten kTabu = {{0.2f, -1, -1}, {1, 1, 1}};

// The seam with the weapon builders not written yet faked as doing nothing;
// the bevel is the real one.
Baustellen baustellen() {
    Baustellen b;
    b.runde_muendung_schonend = [](StaticMesh&, std::uint32_t) -> staticmesh::Ergebnis<waffen::Umbauzahlen> {
        return waffen::Umbauzahlen{};
    };
    b.runde_pistole = b.runde_muendung_schonend;
    b.runde_buegel = [](StaticMesh&, std::uint32_t) -> staticmesh::Ergebnis<waffen::Umbauzahlen> { return {}; };
    const auto details = [](StaticMesh&) -> staticmesh::Ergebnis<std::uint32_t> { return 0u; };
    b.gewehr_frame_details = [](StaticMesh&, std::uint32_t) -> staticmesh::Ergebnis<std::uint32_t> { return 0u; };
    b.gewehr_grip_details = details;
    b.pistole_rahmen_v2 = details;
    b.pistole_schlitten_v2 = details;
    b.fasen_tabu = [](std::string_view name) -> einbau::Ergebnis<std::vector<geometrie::Kasten>> {
        if (name == "FN2000_SAM_Frame") return std::vector<geometrie::Kasten>{kTabu};
        return std::vector<geometrie::Kasten>{};
    };
    return b;
}

StaticMesh mesh(const std::vector<std::uint8_t>& bytes, std::string_view name) {
    const auto p = upkg::Paket::lese(bytes).value();
    return StaticMesh::lese(p.objekt_daten(bytes, p.finde_export(name).value()).value()).value();
}

TEST(Fasenschritt, EinbauDerStufeZweiUndRestore) {
    std::vector<kit::WaffenObjekt> objekte;
    for (std::size_t i = 0; i < kMeshes.size(); ++i) objekte.push_back({kMeshes[i], rahmen(i)});
    kit::UmdBau bau = kit::standard_container();
    bau.teile[0].daten = kit::waffenpaket(objekte);  // kit::WAFFENPAKET
    const kit::Spiel spiel(bau);
    const auto vorher = spiel.container();
    einbau::Wunsch w;
    w.modellstufe = 2;
    w.gewehr = true;
    w.pistole = true;

    const auto r = einbau::einbauen_komplett_mit(spiel.lage(), w, baustellen());
    ASSERT_TRUE(r.has_value()) << r.error();
    const auto eingebaut = spiel.eintrag(kit::WAFFENPAKET);
    EXPECT_EQ(einbau::marken_stand(eingebaut), (einbau::Markenstand{kMeshes.size(), {}}));
    EXPECT_EQ(pruefung::zusammenfassung(pruefung::pruefe_paket(eingebaut, "Ingredients_Obj.usx")).fehler, 0u);

    // Both frames carry what the bevel makes of them, the rifle's with its
    // +x corners held.
    for (const auto& [i, tabu] : {std::pair<std::size_t, std::vector<geometrie::Kasten>>{0, {kTabu}}, {1, {}}}) {
        auto erwartet = StaticMesh::lese(kit::static_mesh(rahmen(i))).value();
        const auto zahlen = geometrie::fase_mit_tabu(erwartet, 0.045f, 2, 18.0f, tabu).value();
        EXPECT_EQ(zahlen.gehalten, tabu.empty() ? 0u : 4u) << kMeshes[i];
        // The package keeps UVs in 1/2048 steps.
        erwartet = StaticMesh::lese(erwartet.schreibe()).value();
        const auto frame = mesh(eingebaut, kMeshes[i]);
        EXPECT_EQ(frame.vertices, erwartet.vertices) << kMeshes[i];
        EXPECT_EQ(frame.indizes, erwartet.indizes) << kMeshes[i];
        EXPECT_GT(frame.vertices.size(), 24u) << kMeshes[i];
    }

    const auto zurueck = einbau::ausbauen_aus_container(spiel.lage());
    ASSERT_TRUE(zurueck.has_value()) << zurueck.error();
    EXPECT_EQ(spiel.container(), vorher);
}

TEST(Fasenschritt, StufeZweiMitDenEchtenBauernRichtigBeleuchtet) {
    // Every stage-2 job with the real builders on the kit's shipped-like
    // frames and sight and its squares: what the jobs make is lit from the
    // front and nowhere black. The bevel's corner caps at the acute ends of
    // the slide's grooves and the frame's side plates folded into them, and
    // the grip's fin kept four lofted points without a normal.
    const auto objekte = kit::alle_waffenobjekte_wie_ausgeliefert();
    const auto paket = kit::waffenpaket(objekte, kit::WAFFENMATERIALIEN);
    einbau::Wunsch w;
    w.modellstufe = 2;
    w.gewehr = true;
    w.pistole = true;
    const auto neu = einbau::baue_paket_wachsend(paket, w, Baustellen{});
    ASSERT_TRUE(neu.has_value()) << neu.error();
    for (const auto& name : kMeshes) {
        const auto o = std::find_if(objekte.begin(), objekte.end(), [&](const auto& x) { return x.name == name; });
        ASSERT_NE(o, objekte.end()) << name << " fehlt unter den Waffenobjekten";
        const auto m = mesh(neu->first, name);
        EXPECT_EQ(kit::beleuchtungsfehler(m, o->mesh->vertices.size()), "") << name;
    }
    EXPECT_EQ(kit::fingerabdruck(neu->first), 2059175983233838903u);  // the same bytes on every build
}

}  // namespace

}  // namespace fasenschritt_test
