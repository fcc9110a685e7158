// The growing weapon package builder: its stages, job table, Double Agent
// parts and bundle file source, with the builders behind the seam faked.
#include <gtest/gtest.h>

#include <algorithm>

#include "basis/text.hpp"
#include "einbau/baustellen.hpp"
#include "formate/rest.hpp"
#include "formate/upkg.hpp"
#include "kit/dagent.hpp"
#include "kit/spiel.hpp"
#include "kit/waffenmeshes.hpp"
#include "kit/waffenpaket.hpp"

namespace wachsend_test {

using einbau::Baustellen;
using einbau::Wunsch;
using staticmesh::StaticMesh;

namespace {

// The kit's lists of weapon mesh and material names. A correct package has one right mark per
// entry of kMeshes.
const std::vector<std::string>& kMeshes = kit::WAFFENMESHES;
const std::vector<std::string>& kMaterialien = kit::WAFFENMATERIALIEN;

// With a name, the kit package carries a wrong mark at that mesh, which marken_stand reports as
// FalscheMarkeVerweigert checks. Without a name, the package comes from kit::alle_waffen with an
// empty name.
kit::Bytes waffenpaket(std::string_view daneben = {}) { return kit::alle_waffen(daneben); }

using kit::da_teile;

einbau::Buendel teil_buendel(const std::vector<std::pair<std::string, dagent::Teil>>& teile) {
    std::vector<einbau::Eintrag> eintraege;
    // One bundle entry per named part, in the form the kit writes for the builder to read.
    for (const auto& [name, teil] : teile) eintraege.push_back(kit::teil_eintrag(name, teil));
    return einbau::Buendel(std::move(eintraege));
}

Wunsch wunsch(std::uint8_t stufe, bool gewehr, bool pistole, bool messer = false) {
    Wunsch w;
    w.modellstufe = stufe;
    w.gewehr = gewehr;
    w.pistole = pistole;
    w.messer = messer;
    return w;
}

// The seam with every builder a job may call faked: each notes its call.
struct Attrappe {
    std::vector<std::string> log;
    Baustellen b;

    Attrappe() {
        // The fakes hold a pointer to this object's log, so an Attrappe must stay where it was
        // built. Copying and assigning are deleted for that reason, which also rules out moving.
        auto* l = &log;
        // notiere is copied into every fake, so all calls land in the one log in call order.
        const auto notiere = [l](std::string zeile) { l->push_back(std::move(zeile)); };
        b.runde_muendung_schonend = [=](StaticMesh&, std::uint32_t s) -> staticmesh::Ergebnis<waffen::Umbauzahlen> {
            notiere(text::f("runde_muendung_schonend {}", s));
            // Each fake returns success with default numbers and leaves the mesh alone, so only
            // the order and arguments of calls are tested.
            return waffen::Umbauzahlen{};
        };
        b.runde_pistole = [=](StaticMesh&, std::uint32_t s) -> staticmesh::Ergebnis<waffen::Umbauzahlen> {
            notiere(text::f("runde_pistole {}", s));
            return waffen::Umbauzahlen{};
        };
        b.runde_buegel = [=](StaticMesh&, std::uint32_t s) -> staticmesh::Ergebnis<waffen::Umbauzahlen> {
            notiere(text::f("runde_buegel {}", s));
            return {};
        };
        // Makes a fake for a detail builder that takes only the mesh: it logs the given name and
        // reports 7.
        const auto details = [=](const char* was) {
            return [=](StaticMesh&) -> staticmesh::Ergebnis<std::uint32_t> {
                notiere(was);
                return 7u;
            };
        };
        b.gewehr_frame_details = [=](StaticMesh&, std::uint32_t rippen) -> staticmesh::Ergebnis<std::uint32_t> {
            notiere(text::f("gewehr_frame_details {}", rippen));
            return 7u;
        };
        b.gewehr_grip_details = details("gewehr_grip_details");
        b.pistole_rahmen_v2 = details("pistole_rahmen_v2");
        b.pistole_schlitten_v2 = details("pistole_schlitten_v2");
        b.fasen_tabu = [=](std::string_view name) -> einbau::Ergebnis<std::vector<geometrie::Kasten>> {
            notiere(text::f("fasen_tabu {}", name));
            // Returns name length mod 3 empty boxes, so the next fase line shows which boxes
            // arrived. "FN2000_SAM_Frame" has 16 characters and gives 1; "FN57_SAM_OCPMK2" has 15
            // and gives 0.
            return std::vector<geometrie::Kasten>(name.size() % 3);
        };
        b.fase_mit_tabu = [=](StaticMesh&, float breite, std::uint32_t segmente, float knick,
                              std::span<const geometrie::Kasten> tabu) -> staticmesh::Ergebnis<> {
            // Logs width, segment count, angle and the number of taboo boxes passed on.
            notiere(text::f("fase {} {} {} {}", breite, segmente, knick, tabu.size()));
            return {};
        };
        b.service_einsetzen = [=](StaticMesh&, std::span<const service::Dreieck> d) -> einbau::Ergebnis<void> {
            notiere(text::f("einsetzen {}", d.size()));
            return {};
        };
        b.rahmen_einsetzen_mit_laser = [=](const fiveseven::Bauteile& t, StaticMesh&) -> einbau::Ergebnis<void> {
            // Logs the frame and laser triangle counts as "frame+laser".
            notiere(text::f("rahmen_einsetzen_mit_laser {}+{}", t.rahmen.size(), t.laser.size()));
            return {};
        };
        b.ocp_anpassen = [=](StaticMesh&, float hoehe) -> staticmesh::Ergebnis<> {
            notiere(text::f("ocp_anpassen {}", hoehe));
            return {};
        };
        b.daempfer_anbauen = [=](dagent::Teil& t) -> einbau::Ergebnis<daempfer::Bericht> {
            notiere(text::f("daempfer_anbauen {}", t.vertices.size()));
            // A fixed report, so a test can expect its display text on the frame's line.
            return daempfer::Bericht{.material = "FN2000_SAM_Frame", .x_von = 1, .x_bis = 2};
        };
    }
    Attrappe(const Attrappe&) = delete;
    Attrappe& operator=(const Attrappe&) = delete;
};

// Mesh names of the per-job lines of a report, in order.
std::vector<std::string> jobs(const einbau::Bericht& bericht) {
    std::vector<std::string> aus;
    for (const auto& z : bericht) {
        // Per-job lines contain " Vertices, ". Double Agent part lines and the final "Paket " line
        // contain it too, so they are skipped. The mesh name is the text before the first colon.
        const auto pos = z.find(" Vertices, ");
        if (pos == std::string::npos || z.starts_with("Double Agent") || z.starts_with("Paket ")) continue;
        aus.push_back(z.substr(0, z.find(':')));
    }
    return aus;
}

StaticMesh mesh(const std::vector<std::uint8_t>& bytes, std::string_view name) {
    const auto p = upkg::Paket::lese(bytes).value();
    // The export is found by name alone, whatever its class; each .value() throws when reading
    // fails.
    return StaticMesh::lese(p.objekt_daten(bytes, p.finde_export(name).value()).value()).value();
}

// ---------------------------------------------------------------------------
// Stage 0 and the stages that do not exist.

TEST(BauePaketWachsend, StufeNullGibtDieBytesZurueck) {
    const Attrappe a;
    const kit::Bytes kein_paket = {1, 2, 3, 4, 5};
    // Five bytes that are no package come back unchanged at stage 0 even with every weapon asked
    // for.
    const auto r = einbau::baue_paket_wachsend(kein_paket, wunsch(0, true, true, true), a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->first, kein_paket);
    EXPECT_TRUE(r->second.empty());
}

TEST(BauePaketWachsend, StufeUeberFuenfAbgelehnt) {
    const Attrappe a;
    // Any stage above 5, up to 255, is refused before a single fake is called.
    EXPECT_EQ(einbau::baue_paket_wachsend(waffenpaket(), wunsch(6, true, true), a.b).error(),
              "Modellstufe 6 gibt es nicht (0 bis 5)");
    EXPECT_EQ(einbau::baue_paket_wachsend(waffenpaket(), wunsch(255, true, false), a.b).error(),
              "Modellstufe 255 gibt es nicht (0 bis 5)");
    EXPECT_TRUE(a.log.empty());
}

// ---------------------------------------------------------------------------
// Stages 1 to 4: the game's own meshes.

TEST(BauePaketWachsend, StufeEinsNurRundungen) {
    Attrappe a;
    auto w = wunsch(1, true, true);
    // A segment count that stage 2 refuses; stage 1 succeeding shows the count goes unchecked
    // here.
    w.visier_segmentzahl = 40;  // not asked below stage 2
    const auto r = einbau::baue_paket_wachsend(waffenpaket(), w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(jobs(r->second), (std::vector<std::string>{"FN2000_SAM_Frame", "FN57_SAM_Frame"}));
    // Stage 1 rounds the rifle muzzle with 24 segments and the pistol frame with 18, and does
    // nothing else.
    EXPECT_EQ(a.log, (std::vector<std::string>{"runde_muendung_schonend 24", "runde_pistole 18"}));
    // One right mark per mesh in the kit list, none wrong.
    EXPECT_EQ(einbau::marken_stand(r->first), (einbau::Markenstand{kMeshes.size(), {}}));
}

TEST(BauePaketWachsend, StufeZweiMitFasen) {
    Attrappe a;
    const auto r = einbau::baue_paket_wachsend(waffenpaket(), wunsch(2, true, true), a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    // Jobs alternate between rifle and pistol in this order.
    EXPECT_EQ(jobs(r->second),
              (std::vector<std::string>{"FN2000_SAM_Frame", "FN57_SAM_Frame", "FN2000_SAM_ReflexSight",
                                        "FN57_SAM_Slide", "FN2000_SAM_Grip", "FN57_SAM_Mag", "FN57_SAM_OCPMK2",
                                        "FN2000_SAM_Stock", "FN2000_SAM_Scope_MK2"}));
    const auto fase = [](std::string_view name) {
        // Every bevel uses width 0.045, 2 segments and angle 18. The last number follows from the
        // name length through the fasen_tabu fake.
        return std::vector<std::string>{text::f("fasen_tabu {}", name), text::f("fase 0.045 2 18 {}", name.size() % 3)};
    };
    std::vector<std::string> erwartet = {"runde_muendung_schonend 24", "gewehr_frame_details 18"};
    const auto dazu = [&](std::vector<std::string> z) { erwartet.insert(erwartet.end(), z.begin(), z.end()); };
    dazu(fase("FN2000_SAM_Frame"));
    dazu({"runde_pistole 18", "pistole_rahmen_v2"});
    dazu(fase("FN57_SAM_Frame"));
    // The reflex sight's hoop is rounded with 48 segments and gets no bevel. Slide v2 and its
    // bevel belong to the FN57_SAM_Slide job.
    dazu({"runde_buegel 48", "pistole_schlitten_v2"});
    dazu(fase("FN57_SAM_Slide"));
    dazu({"gewehr_grip_details"});
    dazu(fase("FN2000_SAM_Grip"));
    for (const char* name : {"FN57_SAM_Mag", "FN57_SAM_OCPMK2", "FN2000_SAM_Stock", "FN2000_SAM_Scope_MK2"}) {
        dazu(fase(name));
    }
    EXPECT_EQ(a.log, erwartet);
}

TEST(BauePaketWachsend, AbbruecheVorDenJobs) {
    struct Fall {
        const char* name;
        Wunsch w;
        std::string fehler;
    };
    auto visier = wunsch(2, false, true);
    visier.visier_segmentzahl = 40;
    // Each wish fails its own check: first the sight's segment count, then stages 3, 4 and 5
    // lacking their source.
    Fall faelle[] = {
        {"Visierstufe", visier, "40 Segmente sind keine der angebotenen Stufen"},
        {"Service ohne Ordner", wunsch(3, true, true), "Neuentwurf braucht service_ordner (model_0/model_1.obj)"},
        {"FiveSeven ohne Quelle", wunsch(4, false, true), "FiveSeven braucht service_ordner (model_0..3.obj)"},
        {"DA ohne Quelle", wunsch(5, true, false),
         "Double Agent braucht da_buendel oder da_daten (Ingredients_obj aus Common.lin)"},
    };
    for (auto& f : faelle) {
        Attrappe a;
        EXPECT_EQ(einbau::baue_paket_wachsend(waffenpaket(), f.w, a.b).error(), f.fehler) << f.name;
        // No fake ran, so every check comes before the first job.
        EXPECT_TRUE(a.log.empty()) << f.name;
    }
}

TEST(BauePaketWachsend, OhneWaffeUnveraendertUndUngeprueft) {
    Attrappe a;
    // The wrong mark sits at SC_Lampe. With no weapon asked for, the bytes come back as they are,
    // so no mark check runs.
    const auto alt = waffenpaket("SC_Lampe");  // a wrong mark the checks would refuse
    const auto r = einbau::baue_paket_wachsend(alt, wunsch(2, false, false), a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->first, alt);
    EXPECT_TRUE(r->second.empty());
}

TEST(BauePaketWachsend, FehlerDesBauersMitMeshnamen) {
    Attrappe a;
    a.b.runde_muendung_schonend = [](StaticMesh&, std::uint32_t) -> staticmesh::Ergebnis<waffen::Umbauzahlen> {
        return staticmesh::format_fehler("Muendung nicht sechseckig");
    };
    // The builder's error comes back prefixed with the mesh name and shown in its debug form.
    EXPECT_EQ(einbau::baue_paket_wachsend(waffenpaket(), wunsch(1, true, false), a.b).error(),
              "FN2000_SAM_Frame: Format(\"Muendung nicht sechseckig\")");
}

service::Dreieck dreieck(vektor::V3 a, vektor::V3 b, vektor::V3 c) {
    // Every corner has normal +z and zeros in its first two fields; only the positions matter
    // here.
    return {service::Ecke{0, 0, a, {0, 0, 1}}, service::Ecke{0, 0, b, {0, 0, 1}}, service::Ecke{0, 0, c, {0, 0, 1}}};
}

TEST(BauePaketWachsend, ServicePistole) {
    Attrappe a;
    a.b.service_zerlegen = [&](const std::filesystem::path& ordner) -> einbau::Ergebnis<service::Bauteile> {
        a.log.push_back("zerlegen " + ordner.generic_string());
        service::Bauteile t;
        // The rail's lowest corner is 1.8; the others lie outside its region.
        t.rahmen = {dreieck({9, 0, 2.0f}, {10, 0.5f, 1.8f}, {13, 0, 1.0f}),
                    dreieck({9, 2, 0.5f}, {9, 0, 2.7f}, {7, 0, 0})};
        t.schlitten.resize(3);
        t.magazin.resize(1);
        t.bericht = {"2 Teile"};
        return t;
    };
    auto w = wunsch(3, false, true);
    w.service_ordner = "teile";
    const auto r = einbau::baue_paket_wachsend(waffenpaket(), w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    // The split's own report lines come first, prefixed with the pistol's name.
    EXPECT_EQ(r->second.front(), "Service Pistol: 2 Teile");
    EXPECT_EQ(jobs(r->second),
              (std::vector<std::string>{"FN57_SAM_Frame", "FN57_SAM_Slide", "FN57_SAM_Mag", "FN57_SAM_OCPMK2"}));
    // Rail, slide and magazine triangles are inserted in that order (2, 3, 1). Only the OCP is
    // bevelled, then fitted at the rail's 1.8 less 1.5.
    EXPECT_EQ(a.log, (std::vector<std::string>{"zerlegen teile", "einsetzen 2", "einsetzen 3", "einsetzen 1",
                                               "fasen_tabu FN57_SAM_OCPMK2", "fase 0.045 2 18 0",
                                               text::f("ocp_anpassen {}", 1.8f - 1.5f)}));
}

TEST(BauePaketWachsend, StufeDreiNurGewehrWieStufeZwei) {
    Attrappe drei;
    Attrappe zwei;
    const auto r3 = einbau::baue_paket_wachsend(waffenpaket(), wunsch(3, true, false), drei.b);
    const auto r2 = einbau::baue_paket_wachsend(waffenpaket(), wunsch(2, true, false), zwei.b);
    ASSERT_TRUE(r3.has_value()) << r3.error();
    // A stage-3 wish with only the rifle takes no service path, so bytes, report and calls all
    // match stage 2.
    EXPECT_EQ(r3, r2);
    EXPECT_EQ(drei.log, zwei.log);
}

// The Five-seveN's parts, read through the file source; the fake notes what
// the source gives for a file it has and one it lacks.
void fiveseven_teile(Attrappe& a) {
    a.b.fiveseven_zerlegen_aus = [&](const fiveseven::Dateiquelle& q,
                                     fiveseven::Fassung f) -> einbau::Ergebnis<fiveseven::Bauteile> {
        // Logs the mount and the byte counts the source gives for model_0 and model_3, plus its
        // error text for the absent model_4.
        a.log.push_back(text::f("zerlegen_aus {} {} {} / {}", static_cast<int>(f), q("model_0.obj").value().size(),
                                q("model_3.obj").value().size(), q("model_4.obj").error()));
        fiveseven::Bauteile t;
        t.rahmen.resize(2);
        t.laser.resize(5);
        t.schlitten.resize(3);
        t.magazin.resize(1);
        t.bericht = {"4 Teile", "Laser"};
        return t;
    };
}

TEST(BauePaketWachsend, FiveSevenMitLaserAusDemBuendel) {
    Attrappe a;
    fiveseven_teile(a);
    auto w = wunsch(4, false, true);
    // model_0.obj appears twice on purpose: the first entry, three bytes long, must be the one
    // read.
    w.fiveseven_buendel = einbau::Buendel({{"model_0.obj", {1, 2, 3}}, {"model_3.obj", {4}}, {"model_0.obj", {5}}});
    w.fiveseven_fassung = 1;
    const auto alt = waffenpaket();
    const auto r = einbau::baue_paket_wachsend(alt, w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(std::vector<std::string>(r->second.begin(), r->second.begin() + 2),
              (std::vector<std::string>{"FN Five-seveN: 4 Teile", "FN Five-seveN: Laser"}));
    // With the laser, a Glow job follows the OCP.
    EXPECT_EQ(jobs(r->second), (std::vector<std::string>{"FN57_SAM_Frame", "FN57_SAM_Slide", "FN57_SAM_Mag",
                                                         "FN57_SAM_OCPMK2", "FN57_SAM_Glow"}));
    // Frame and laser triangles go in together in one call; slide and magazine each go through
    // service_einsetzen.
    EXPECT_EQ(a.log, (std::vector<std::string>{"zerlegen_aus 1 3 1 / model_4.obj nicht eingebettet",
                                               "rahmen_einsetzen_mit_laser 2+5", "einsetzen 3", "einsetzen 1"}));
    // Every OCP vertex ends at the same point (12.2, 0, −0.5).
    for (const auto& v : mesh(r->first, "FN57_SAM_OCPMK2").vertices) {
        EXPECT_EQ(v.position, (staticmesh::Vektor{12.2f, 0, -0.5f}));
    }
    // y 1.3 is lifted to 1.71, y 2.3 lies outside the band and stays.
    std::vector<float> glow_y;
    for (const auto& v : mesh(r->first, "FN57_SAM_Glow").vertices) glow_y.push_back(v.position[1]);
    EXPECT_EQ(glow_y, (std::vector<float>{1.71f, 1.71f, 2.3f, 2.3f}));
}

TEST(BauePaketWachsend, FiveSevenOhneLaserLaesstDieMontage) {
    Attrappe a;
    a.b.fiveseven_zerlegen = [&](const std::filesystem::path& ordner,
                                 fiveseven::Fassung) -> einbau::Ergebnis<fiveseven::Bauteile> {
        a.log.push_back("zerlegen " + ordner.generic_string());
        fiveseven::Bauteile t;
        t.rahmen.resize(2);
        return t;
    };
    // Rifle and pistol at stage 4, read from a folder instead of a bundle.
    auto w = wunsch(4, true, true);
    w.service_ordner = "fn57";
    w.fiveseven_laser = false;
    const auto alt = waffenpaket();
    const auto r = einbau::baue_paket_wachsend(alt, w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    const auto j = jobs(r->second);
    EXPECT_EQ(std::count(j.begin(), j.end(), "FN57_SAM_Glow"), 0);
    EXPECT_EQ(mesh(r->first, "FN57_SAM_OCPMK2").vertices, mesh(alt, "FN57_SAM_OCPMK2").vertices);
    // The folder split runs first, then the rifle's rounding and frame details.
    EXPECT_EQ(std::vector<std::string>(a.log.begin(), a.log.begin() + 3),
              (std::vector<std::string>{"zerlegen fn57", "runde_muendung_schonend 24", "gewehr_frame_details 18"}));
    // Without the laser, the 2 frame triangles still go through service_einsetzen.
    EXPECT_NE(std::find(a.log.begin(), a.log.end(), "einsetzen 2"), a.log.end());
}

// ---------------------------------------------------------------------------
// Stage 5: the Double Agent parts.

TEST(BauePaketWachsend, DoubleAgentGewehrAusDemBuendel) {
    Attrappe a;
    auto w = wunsch(5, true, false);
    // The suppressor stays at its default, on, so its fake is called once.
    w.da_kurzes_magazin = true;
    w.da_buendel = teil_buendel(da_teile());
    const auto alt = waffenpaket();
    const auto r = einbau::baue_paket_wachsend(alt, w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();

    const auto daempfer = daempfer::Bericht{.material = "FN2000_SAM_Frame", .x_von = 1, .x_bis = 2};
    // The suppressor report comes first, then the frame with 2 sections. Nine parts follow with 1
    // section each, then Scope and Mag_Sniper, built from other parts.
    std::vector<std::string> da_zeilen = {"Double Agent FN2000_SAM_Frame: " + daempfer.anzeige(),
                                          "Double Agent FN2000_SAM_Frame: 4 Vertices, 2 Dreiecke, 2 Sections"};
    for (const char* name :
         {"FN2000_SAM_Stock", "FN2000_SAM_Mag", "FN2000_SAM_ReflexSight", "FN2000_SAM_Launcher", "FN2000_SAM_FCS",
          "FN2000_SAM_Grip", "FN2000_SAM_Sniper", "FN2000_SAM_Shotgun", "FN2000_SAM_Scope_MK2"}) {
        da_zeilen.push_back(text::f("Double Agent {}: 4 Vertices, 2 Dreiecke, 1 Sections", name));
    }
    da_zeilen.push_back("Double Agent FN2000_SAM_Scope (aus FN2000_SAM_Scope_MK2): 4 Vertices, 2 Dreiecke, 1 Sections");
    da_zeilen.push_back("Double Agent FN2000_SAM_Mag_Sniper (aus FN2000_SAM_Mag): 4 Vertices, 2 Dreiecke, 1 Sections");
    ASSERT_GT(r->second.size(), da_zeilen.size());
    EXPECT_EQ(std::vector<std::string>(r->second.begin(), r->second.begin() + da_zeilen.size()), da_zeilen);
    // Only the suppressor fake runs, on the frame's 4 vertices.
    EXPECT_EQ(a.log, (std::vector<std::string>{"daempfer_anbauen 4"}));
    // The last line states old and new size, and every mesh's mark right with 0 errors.
    EXPECT_TRUE(r->second.back().starts_with(text::f("Paket {} -> {} B", alt.size(), r->first.size())))
        << r->second.back();
    EXPECT_TRUE(r->second.back().find(text::f("{} Sprungmarken stimmen, 0 Fehler", kMeshes.size())) !=
                std::string::npos)
        << r->second.back();

    // Every mark points right; the meshes no job names kept everything.
    EXPECT_EQ(einbau::marken_stand(r->first), (einbau::Markenstand{kMeshes.size(), {}}));
    // The pistol, knife and lamp meshes must come through unchanged.
    for (const char* name : {"FN57_SAM_Frame", "FN57_SAM_Slide", "FN57_SAM_Mag", "FN57_SAM_Glow", "FN57_SAM_OCPMK2",
                             "Knife_SAM_01", "SC_Lampe"}) {
        const auto neu = mesh(r->first, name);
        const auto vorher = mesh(alt, name);
        EXPECT_EQ(neu.vertices, vorher.vertices) << name;
        EXPECT_EQ(neu.indizes, vorher.indizes) << name;
        EXPECT_EQ(neu.drahtgitter, vorher.drahtgitter) << name;
    }

    // The parts took the meshes' places, their materials the game's imports.
    const auto teile = da_teile();
    const auto frame = mesh(r->first, "FN2000_SAM_Frame");
    EXPECT_EQ(frame.vertices, teile[0].second.vertices);
    EXPECT_EQ(frame.indizes, teile[0].second.indizes);
    // Reads the frame's section table to see which import each section's material refers to.
    const auto sections = rest::lese(frame.restblock, false, 0).value().sections;
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].material, -1);  // FN2000new: FN2000_SAM_Frame, the first import
    EXPECT_EQ(sections[1].material, -2);  // FN2000a: FN2000_SAM_FCS
    // Scope takes the vertices of part 9, the part that its report line names as its source.
    EXPECT_EQ(mesh(r->first, "FN2000_SAM_Scope").vertices, teile[9].second.vertices);
}

TEST(BauePaketWachsend, DoubleAgentMagazinWirdVonUntenKuerzer) {
    Attrappe a;
    auto teile = da_teile();
    auto& magazin = teile[2].second;
    // The lowest vertex is at z −10 and the top at z 2; vertex 1 stays at z 1 as the kit built it.
    magazin.vertices[0].position[2] = -10;
    magazin.vertices[2].position[2] = 2;
    auto w = wunsch(5, true, false);
    // Suppressor off, so the log stays empty.
    w.da_daempfer = false;
    w.da_buendel = teil_buendel(teile);
    for (bool kurz : {false, true}) {
        w.da_kurzes_magazin = kurz;
        const auto r = einbau::baue_paket_wachsend(waffenpaket(), w, a.b);
        ASSERT_TRUE(r.has_value()) << r.error();
        for (const char* name : {"FN2000_SAM_Mag", "FN2000_SAM_Mag_Sniper"}) {
            const auto m = mesh(r->first, name);
            // Mag_Sniper is always shortened; Mag only when kurz is set.
            const bool gekuerzt = kurz || std::string_view(name) == "FN2000_SAM_Mag_Sniper";
            // Shortening scales z toward the top at 2 by 0.6097. So −10 becomes 2 + (−12 × 0.6097)
            // = −5.3164, 1 becomes 1.3903, and the top stays at 2.
            EXPECT_FLOAT_EQ(m.vertices[0].position[2], gekuerzt ? -5.3164f : -10.0f) << name << kurz;
            EXPECT_FLOAT_EQ(m.vertices[1].position[2], gekuerzt ? 2 + (1 - 2) * 0.6097f : 1.0f) << name << kurz;
            EXPECT_FLOAT_EQ(m.vertices[2].position[2], 2) << name << kurz;
        }
    }
    EXPECT_TRUE(a.log.empty());  // no suppressor asked for
}

TEST(BauePaketWachsend, DoubleAgentZielfernrohrImVisierplatz) {
    Attrappe a;
    auto w = wunsch(5, true, false);
    // With the scope option, the sight's place takes Scope_MK2's part instead of a reflex sight.
    w.da_zielfernrohr = true;
    w.da_buendel = teil_buendel(da_teile());
    const auto r = einbau::baue_paket_wachsend(waffenpaket(), w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_NE(std::find(r->second.begin(), r->second.end(),
                        "Double Agent FN2000_SAM_ReflexSight (aus FN2000_SAM_Scope_MK2): 4 Vertices, 2 Dreiecke, 1 "
                        "Sections"),
              r->second.end());
    EXPECT_EQ(mesh(r->first, "FN2000_SAM_ReflexSight").vertices, da_teile()[9].second.vertices);
}

TEST(BauePaketWachsend, DoubleAgentMesserUndPistoleAusDemPaket) {
    // The second game's weapon package as the source, here for knife and
    // pistol: their parts, the mount folded away, the rifle untouched.
    Attrappe a;
    auto w = wunsch(5, false, false, true);
    // The DA package bytes, shared, serve as the source in place of a bundle.
    auto daten = std::make_shared<const std::vector<std::uint8_t>>(kit::da_paket(da_teile()));
    w.da_daten = daten;
    const auto alt = waffenpaket();
    const auto messer = einbau::baue_paket_wachsend(alt, w, a.b);
    ASSERT_TRUE(messer.has_value()) << messer.error();
    EXPECT_EQ(jobs(messer->second), (std::vector<std::string>{"Knife_SAM_01"}));
    // The knife takes part 14's vertices.
    EXPECT_EQ(mesh(messer->first, "Knife_SAM_01").vertices, da_teile()[14].second.vertices);

    w.pistole = true;
    const auto pistole = einbau::baue_paket_wachsend(alt, w, a.b);
    ASSERT_TRUE(pistole.has_value()) << pistole.error();
    // With the pistol, its four meshes and Glow come before the knife, and the OCP comes after it.
    EXPECT_EQ(jobs(pistole->second), (std::vector<std::string>{"FN57_SAM_Frame", "FN57_SAM_Slide", "FN57_SAM_Mag",
                                                               "FN57_SAM_Glow", "Knife_SAM_01", "FN57_SAM_OCPMK2"}));
    for (const auto& v : mesh(pistole->first, "FN57_SAM_OCPMK2").vertices) {
        EXPECT_EQ(v.position, (staticmesh::Vektor{12.2f, 0, -0.5f}));
    }
    // The rifle was not asked for, so its frame is unchanged, and no fake was called.
    EXPECT_EQ(mesh(pistole->first, "FN2000_SAM_Frame").vertices, mesh(alt, "FN2000_SAM_Frame").vertices);
    EXPECT_TRUE(a.log.empty());
}

TEST(BauePaketWachsend, DoubleAgentAbbrueche) {
    struct Fall {
        const char* name;
        std::function<void(std::vector<std::pair<std::string, dagent::Teil>>&)> aendern;
        std::vector<std::string> materialien;
        std::string fehler;
    };
    // The knife's material has no CT slot; the material list lacks the Knife_SAM import; the last
    // part, the knife, is removed from the bundle.
    const Fall faelle[] = {
        {"Material ohne CT-Platz", [](auto& t) { t[14].second.sections[0].second = "Holz_SC4"; }, kMaterialien,
         "Knife_SAM_01: kein CT-Platz fuer DA-Material Holz_SC4"},
        {"CT-Import fehlt", [](auto&) {}, {"FN2000_SAM_Frame"}, "Knife_SAM_01: CT-Import Knife_SAM fehlt"},
        {"Teil fehlt", [](auto& t) { t.pop_back(); }, kMaterialien, "teil/Knife_SAM_01 nicht im Buendel"},
    };
    for (const auto& f : faelle) {
        Attrappe a;
        auto teile = da_teile();
        f.aendern(teile);
        auto w = wunsch(5, false, false, true);
        w.da_buendel = teil_buendel(teile);
        // A package holding only the knife, as a square at the origin, with the case's material
        // list.
        std::vector<kit::WaffenObjekt> objekte = {{"Knife_SAM_01", kit::quadrat_bei(0, 0, 0)}};
        EXPECT_EQ(einbau::baue_paket_wachsend(kit::waffenpaket(objekte, f.materialien), w, a.b).error(), f.fehler)
            << f.name;
    }
}

TEST(BauePaketWachsend, FalscheMarkeVerweigert) {
    Attrappe a;
    auto w = wunsch(5, true, false);
    w.da_buendel = teil_buendel(da_teile());
    const auto alt = waffenpaket("SC_Lampe");
    // The input already has exactly one wrong mark before any build.
    const auto stand = einbau::marken_stand(alt).value();
    ASSERT_EQ(stand.falsch.size(), 1u);
    // SC_Lampe stands behind every replaced mesh, so its wrong mark moved
    // with it; the text names it at its new place.
    const auto r = einbau::baue_paket_wachsend(alt, w, a.b);
    ASSERT_FALSE(r.has_value());
    // The refusal gives the count of wrong marks and names the mesh.
    EXPECT_TRUE(r.error().starts_with("1 Sprungmarken zeigen daneben -- so startet das Spiel nicht: SC_Lampe: "))
        << r.error();
}

// The texture pass of an install hands its package back as it is.
void texturpaket_wie_es_ist(Baustellen& b) {
    // Returns the package bytes unchanged with an empty report, so only the weapon package changes
    // in the install tests.
    b.texturpaket_bauen_voll = [](std::span<const std::uint8_t> paket, std::uint8_t,
                                  const std::optional<std::filesystem::path>&, const dagent::Blaetter&,
                                  const std::optional<einbau::Buendel>&) -> einbau::Ergebnis<einbau::Neubau> {
        return einbau::Neubau{{paket.begin(), paket.end()}, {}};
    };
}

TEST(BauePaketWachsend, EinbauUndAusbauMitDemDoubleAgentGewehr) {
    // The install passes with a stage-5 rifle wish write the rebuilt package
    // into the container; the restore puts the shipped container back.
    kit::UmdBau bau = kit::standard_container();
    // Part 0 of the standard container carries the weapon package.
    bau.teile[0].daten = waffenpaket();  // kit::WAFFENPAKET
    const kit::Spiel spiel(bau);
    const auto vorher = spiel.container();
    Attrappe a;
    texturpaket_wie_es_ist(a.b);
    auto w = wunsch(5, true, false);
    w.da_buendel = teil_buendel(da_teile());

    const auto r = einbau::einbauen_wachsend(spiel.lage(), w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    const auto eingebaut = spiel.eintrag(kit::WAFFENPAKET);
    EXPECT_NE(eingebaut, bau.teile[0].daten);
    // The installed bytes equal a direct build with the same wish and fakes.
    EXPECT_EQ(eingebaut, einbau::baue_paket_wachsend(bau.teile[0].daten, w, a.b).value().first);
    EXPECT_EQ(einbau::marken_stand(eingebaut), (einbau::Markenstand{kMeshes.size(), {}}));

    // Restoring from the container alone brings back the shipped container.
    const auto zurueck = einbau::ausbauen_aus_container(spiel.lage());
    ASSERT_TRUE(zurueck.has_value()) << zurueck.error();
    EXPECT_EQ(spiel.container(), vorher);
}

TEST(BauePaketWachsend, EinbauMitDemEchtenDaempferUndAusbau) {
    // The kit's rifle frame gets its suppressor through the seam; the report
    // carries what was fitted, the new section takes the barrel's material.
    kit::UmdBau bau = kit::standard_container();
    bau.teile[0].daten = waffenpaket();  // kit::WAFFENPAKET
    const kit::Spiel spiel(bau);
    const auto vorher = spiel.container();
    Attrappe a;
    // The real suppressor comes from a default Baustellen; the other fakes stay.
    a.b.daempfer_anbauen = Baustellen().daempfer_anbauen;
    texturpaket_wie_es_ist(a.b);
    auto teile = da_teile();
    // The kit's rifle frame replaces part 0, so the real suppressor has a barrel to work on.
    teile[0].second = kit::da_gewehrrahmen();
    auto w = wunsch(5, true, false);
    w.da_buendel = teil_buendel(teile);
    ASSERT_TRUE(w.da_daempfer);

    const auto r = einbau::einbauen_wachsend(spiel.lage(), w, a.b);
    ASSERT_TRUE(r.has_value()) << r.error();
    // The frame grows by 202 vertices and 192 triangles to 226 and 224, so it had 24 and 32
    // before. The new third section holds the suppressor.
    EXPECT_NE(std::find(r->begin(), r->end(),
                        "Double Agent FN2000_SAM_Frame: Schalldaempfer: x 20.35..32.08, r 1.92 um y 0.50 z 5.50, 24 "
                        "Seiten, +202 Vertices / +192 Dreiecke auf FN2000a; 3 Punkte eingezogen (hoechstens 0.40), 1 "
                        "stehengeblieben"),
              r->end());
    EXPECT_NE(std::find(r->begin(), r->end(), "Double Agent FN2000_SAM_Frame: 226 Vertices, 224 Dreiecke, 3 Sections"),
              r->end());
    auto angebaut = kit::da_gewehrrahmen();
    // Runs the suppressor directly on a fresh frame to compare its positions and indices with the
    // installed mesh.
    ASSERT_TRUE(daempfer::anbauen(angebaut).has_value());
    const auto frame = mesh(spiel.eintrag(kit::WAFFENPAKET), "FN2000_SAM_Frame");
    ASSERT_EQ(frame.vertices.size(), angebaut.vertices.size());
    for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
        EXPECT_EQ(frame.vertices[i].position, angebaut.vertices[i].position) << i;
    }
    EXPECT_EQ(frame.indizes, angebaut.indizes);
    const auto sections = rest::lese(frame.restblock, false, 0).value().sections;
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].material, -1);  // FN2000new: FN2000_SAM_Frame
    EXPECT_EQ(sections[1].material, -2);  // FN2000a: FN2000_SAM_FCS
    EXPECT_EQ(sections[2].material, -2);  // the suppressor, on the barrel's FN2000a

    const auto zurueck = einbau::ausbauen_aus_container(spiel.lage());
    ASSERT_TRUE(zurueck.has_value()) << zurueck.error();
    EXPECT_EQ(spiel.container(), vorher);
}

TEST(BauePaketWachsend, StufeZweiMitDenEchtenBauernUndAusbau) {
    // Stage 2 through the real roundings, details and taboo boxes with only
    // the bevel faked: both frames and the sight are the kit's shipped-like
    // meshes, every job runs, and the restore puts the shipped container back.
    const auto objekte = kit::alle_waffenobjekte_wie_ausgeliefert();
    kit::UmdBau bau = kit::standard_container();
    bau.teile[0].daten = kit::waffenpaket(objekte, kMaterialien);  // kit::WAFFENPAKET
    const kit::Spiel spiel(bau);
    const auto vorher = spiel.container();
    Baustellen b;
    std::vector<std::string> fasen;
    // The only fake: it logs each bevelled mesh's vertex count and the number of taboo boxes it
    // got.
    b.fase_mit_tabu = [&](StaticMesh& m, float, std::uint32_t, float,
                          std::span<const geometrie::Kasten> tabu) -> staticmesh::Ergebnis<> {
        fasen.push_back(text::f("{} {}", m.vertices.size(), tabu.size()));
        return {};
    };

    const auto r = einbau::einbauen_wachsend(spiel.lage(), wunsch(2, true, true), b);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(jobs(*r), (std::vector<std::string>{"FN2000_SAM_Frame", "FN57_SAM_Frame", "FN2000_SAM_ReflexSight",
                                                  "FN57_SAM_Slide", "FN2000_SAM_Grip", "FN57_SAM_Mag",
                                                  "FN57_SAM_OCPMK2", "FN2000_SAM_Stock", "FN2000_SAM_Scope_MK2"}));
    // Rounding plus details: the muzzle +54 and 18 ribs with the collar
    // (176 vertices, 276 triangles); the suppressor +48 and frame v2 (88,
    // 144); the hoop 8 * 48 + 8 vertices and 8 * 48 triangles, 32 of them in
    // the shipped hoop's places; slide v2 (280, 420); the grip (28, 44).
    for (const char* zeile : {"FN2000_SAM_Frame: 30 -> 260 Vertices, 30 -> 360 Dreiecke,",
                              "FN57_SAM_Frame: 34 -> 170 Vertices, 32 -> 224 Dreiecke,",
                              "FN2000_SAM_ReflexSight: 51 -> 443 Vertices, 53 -> 405 Dreiecke,",
                              "FN57_SAM_Slide: 4 -> 284 Vertices, 2 -> 422 Dreiecke,",
                              "FN2000_SAM_Grip: 4 -> 32 Vertices, 2 -> 46 Dreiecke,"}) {
        EXPECT_EQ(std::count_if(r->begin(), r->end(), [&](const auto& z) { return z.starts_with(zeile); }), 1) << zeile;
    }
    // Each bevel gets the built mesh and its real taboo boxes.
    EXPECT_EQ(fasen, (std::vector<std::string>{"260 0", "170 2", "284 1", "32 0", "4 0", "4 1", "4 0", "4 1"}));
    auto gerundet = kit::als_mesh(kit::reflexvisier());
    // Rounds a fresh kit sight with 48 segments; the installed sight must equal it vertex by
    // vertex.
    ASSERT_TRUE(waffen::runde_buegel(gerundet, 48).has_value());
    const auto visier = mesh(spiel.eintrag(kit::WAFFENPAKET), "FN2000_SAM_ReflexSight");
    ASSERT_EQ(visier.vertices.size(), gerundet.vertices.size());
    for (std::size_t i = 0; i < visier.vertices.size(); ++i) {
        EXPECT_EQ(visier.vertices[i].position, gerundet.vertices[i].position) << i;
    }
    EXPECT_EQ(visier.indizes, gerundet.indizes);

    const auto zurueck = einbau::ausbauen_aus_container(spiel.lage());
    ASSERT_TRUE(zurueck.has_value()) << zurueck.error();
    EXPECT_EQ(spiel.container(), vorher);
}

// ---------------------------------------------------------------------------

TEST(Dateiquelle, ErsterGleichnamigerEintrag) {
    // Two entries named "a.obj": the first wins.
    const auto quelle = einbau::dateiquelle(einbau::Buendel({{"a.obj", {1}}, {"b.png", {2, 3}}, {"a.obj", {4}}}));
    EXPECT_EQ(quelle("a.obj"), (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(quelle("b.png"), (std::vector<std::uint8_t>{2, 3}));
    // Lookup is case-sensitive, and a missing name gives "<name> nicht eingebettet".
    EXPECT_EQ(quelle("A.obj").error(), "A.obj nicht eingebettet");
}

}  // namespace

}  // namespace wachsend_test
