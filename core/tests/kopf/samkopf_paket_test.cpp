/*
 * Tests the driver that rebuilds every mesh with goggles in a package: which exports it picks,
 * that each result equals rebuilding that object on its own, the budget ladder that retries on
 * 16-bit index overflow, the Double Agent goggle swap, and the final check comparing the package
 * before and after. Small helpers read and replace export data by name through upkg::Paket, and
 * `veredeln` calls the driver with fixed extra arguments. Each driver result is checked against
 * the single-object steps it should equal (veredele, baue, vorstufe with fertig_bauen,
 * brille_da_einsetzen), so any change to the driver's order of steps shows up as a byte
 * difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "basis/text.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "kit/koepfe.hpp"
#include "kit/kopf.hpp"
#include "kit/sam.hpp"
#include "kit/skelett.hpp"
#include "kit/umgebung.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_paket_test {

namespace {

using kit::Bytes;
using kit::KoepfeArt;

// The data of the n-th export of that name.
Bytes objekt(const Bytes& bytes, std::string_view name, std::size_t n = 0) {
    const auto p = upkg::Paket::lese(bytes).value();
    for (std::size_t i = 0; i < p.exporte.size(); ++i) {
        // `n--` runs only when the name matches, because `&&` stops early otherwise; with n = 1
        // the first match moves n to 0 and is skipped, and the second match is returned.
        if (p.exporte[i].objekt_name == name && n-- == 0) {
            const auto d = p.objekt_daten(bytes, i).value();
            return {d.begin(), d.end()};
        }
    }
    // With no match the test is marked failed but goes on with empty bytes, so the caller's
    // comparisons fail visibly instead of the helper throwing.
    ADD_FAILURE() << "kein Export " << name;
    return {};
}

// The package with the first export of that name holding `daten`.
Bytes ersetzt(const Bytes& bytes, std::string_view name, const Bytes& daten) {
    const auto p = upkg::Paket::lese(bytes).value();
    // finde_export yields the first export of that name; ersetze_objekt builds whole new package
    // bytes, leaving `bytes` unchanged.
    return p.ersetze_objekt(bytes, p.finde_export(name).value(), daten).value();
}

// Keeps the reports' order, so tests check both which meshes were rebuilt and the order the driver
// visited them.
std::vector<std::string> namen(const std::vector<samkopf::Bericht>& berichte) {
    std::vector<std::string> aus;
    for (const auto& b : berichte) aus.push_back(b.export_name);
    return aus;
}

// The extra arguments stay fixed (no Double Agent goggles, 0.3f, null hooks); only rounds, goggle
// mode and the names to skip vary between tests.
samkopf::Ergebnis<samkopf::Veredelt> veredeln(const Bytes& paket, std::uint32_t runden = 2, std::uint8_t modus = 2,
                                              std::span<const std::string> auslassen = {}) {
    return samkopf::paket_veredeln_ausser(paket, runden, modus, nullptr, 0.3f, nullptr, nullptr, auslassen);
}

// Each mesh with goggles is rebuilt as the plain rebuild of its own object
// rebuilds it, with the rounds goggle mode 2 allows; every other export keeps
// its bytes. Goggle mode 2 takes every mesh whose last section ends at its
// last render vertex, the one without goggles too.
TEST(Treiber, BautJedenKopfMitBrilleUndSonstNichts) {
    const Bytes paket = kit::sam_koepfe();
    const auto gegeben = upkg::Paket::lese(paket).value();
    struct Fall {
        std::uint32_t runden;
        std::uint8_t modus;
        std::uint32_t wirksam;
    };
    // `wirksam` is the number of rounds that really takes effect: modes 0 and 1 keep the requested
    // rounds, mode 2 runs 5 as 1 and keeps 0 as 0.
    const Fall faelle[] = {{2, 0, 2}, {3, 1, 3}, {5, 2, 1}, {0, 2, 0}};
    const std::vector<std::string> koepfe{"SamA", "SamB"}, alle{"SamA", "SamB", "SamNackt"};
    for (const auto& f : faelle) {
        SCOPED_TRACE(text::f("Modus {}, {} Runden", f.modus, f.runden));
        const auto r = veredeln(paket, f.runden, f.modus);
        ASSERT_TRUE(r) << r.error();
        // Only mode 2 also reports SamNackt, the mesh without goggles.
        ASSERT_EQ(namen(r->berichte), f.modus == 2 ? alle : koepfe);
        for (const auto& b : r->berichte) {
            const auto alt = objekt(paket, b.export_name);
            // The single-object rebuild runs on the original object bytes with the effective
            // rounds, so a driver that applied rounds differently would give different bytes.
            const auto einzeln = samkopf::veredele(alt, gegeben, f.wirksam, f.modus, nullptr, 0.3f, nullptr);
            ASSERT_TRUE(einzeln) << einzeln.error();
            EXPECT_EQ(objekt(r->paket, b.export_name), einzeln->first) << b.export_name;
            EXPECT_EQ(b.zeilen, einzeln->second.zeilen);
            EXPECT_EQ(b.dreiecke_vorher, einzeln->second.dreiecke_vorher);
            EXPECT_EQ(b.dreiecke_nachher, einzeln->second.dreiecke_nachher);
            EXPECT_EQ(b.rendervertices_vorher, einzeln->second.rendervertices_vorher);
            EXPECT_EQ(b.rendervertices_nachher, einzeln->second.rendervertices_nachher);
            // The reported size must be the size of the rebuilt object itself, not of the whole
            // package.
            EXPECT_EQ(b.bytes_nachher, einzeln->first.size());
        }
        if (f.modus < 2) {
            // In modes 0 and 1 SamNackt is not picked, so its bytes must pass through unchanged.
            EXPECT_EQ(objekt(r->paket, "SamNackt"), objekt(paket, "SamNackt"));
        }
        EXPECT_EQ(objekt(r->paket, "SamShader"), objekt(paket, "SamShader"));
        // SamLeer has no data; the driver must neither rebuild nor fill it.
        EXPECT_EQ(objekt(r->paket, "SamLeer"), Bytes{});
    }
}

TEST(Treiber, WelcheObjekte) {
    const Bytes paket = kit::sam_koepfe();
    const std::string keins = "kein einziges passendes Objekt gefunden";
    // A package holding only a shader and a mesh without data, so no export qualifies and the
    // driver must report `keins`.
    auto ohne_meshes = kit::PaketBauer::layout_b();
    ohne_meshes.objekt("Shader", "SamShader", {0});
    ohne_meshes.objekt("SkeletalMesh", "SamLeer", {});
    struct Fall {
        const char* name;
        Bytes paket;
        std::optional<std::string> nur;
        std::vector<std::string> auslassen;
        std::vector<std::string> gebaut;  // empty: `keins`
    };
    const std::vector<Fall> faelle{
        {"alle", paket, std::nullopt, {}, {"SamA", "SamB"}},
        {"SamA ausgelassen", paket, std::nullopt, {"SamA", "Fremd"}, {"SamB"}},
        {"alle ausgelassen", paket, std::nullopt, {"SamB", "SamA"}, {}},
        {"NUR SamB", paket, "SamB", {}, {"SamB"}},
        {"NUR ausgelassen", paket, "SamA", {"SamA"}, {}},
        {"NUR ohne Brille", paket, "SamNackt", {}, {}},
        {"NUR ohne Daten", paket, "SamLeer", {}, {}},
        {"NUR kein Mesh", paket, "SamShader", {}, {}},
        {"NUR gross und klein", paket, "sama", {}, {}},
        {"NUR fremd", paket, "Fremd", {}, {}},
#ifndef _WIN32
        {"NUR kein Text", paket, "Sam\xFF", {}, {"SamA", "SamB"}},
#endif
        {"kein Mesh mit Daten", ohne_meshes.bauen(), std::nullopt, {}, {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // The scoped NUR setting restricts the driver to that exact name; "sama" finds nothing, so
        // the match is case sensitive, and a value that is not text is ignored, which rebuilds
        // both heads.
        const kit::Umgebung nur("NUR", f.nur);
        // Mode 0 here, so SamNackt never counts as built and "NUR ohne Brille" finds nothing.
        const auto r = veredeln(f.paket, 2, 0, f.auslassen);
        // An empty expected list stands for the driver failing with exactly the `keins` message.
        if (f.gebaut.empty()) {
            EXPECT_EQ(r.error(), keins);
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(namen(r->berichte), f.gebaut);
        for (const char* name : {"SamA", "SamB"}) {
            const bool gebaut = std::ranges::find(f.gebaut, name) != f.gebaut.end();
            // A rebuilt head always differs from its input bytes, and a head not rebuilt must keep
            // them.
            EXPECT_EQ(objekt(r->paket, name) != objekt(paket, name), gebaut) << name;
        }
    }
    // Forty filler bytes are no package; the driver passes the reader's own message on behind its
    // "Paket: " prefix.
    EXPECT_EQ(veredeln(Bytes(40, 0x5A)).error(), "Paket: " + upkg::Paket::lese(Bytes(40, 0x5A)).error().anzeige());
}

// With the Double Agent goggles the goggle plans of the given package come
// first; their error ends the call unchanged, before any rebuild.
TEST(Treiber, DaBrilleErstDiePlaene) {
    // A package whose only mesh has no goggles, so building goggle plans fails.
    const Bytes paket = kit::sam_modelle({{"SamNackt", {"NacktHaut", "NacktHose"}}});
    const auto plaene = samkopf::brille_plan(paket);
    ASSERT_FALSE(plaene);  // no mesh with goggles at all
    const samkopf::DaGoogle google;
    // When goggles are given, plans are built before any rebuild, and their error comes back
    // unchanged rather than wrapped or replaced.
    EXPECT_EQ(samkopf::paket_veredeln_ausser(paket, 2, 0, nullptr, 0.3f, nullptr, &google, {}).error(),
              plaene.error());
}

// A mesh fit for the Double Agent goggles takes the swap: its head rebuilt at
// the swap list's first budget, then fitted with its plan's rectangle and the
// goggle and rest vertices it had before the rebuild, its sections read again
// where they were. A mesh not fit for them takes the plain path. A fitting
// error without "sprengt" ends the call at the first budget.
TEST(Treiber, DaBrilleTauschtWoSiePasst) {
    const Bytes paket = kit::sam_koepfe(KoepfeArt::da_brille);
    const auto p = upkg::Paket::lese(paket).value();
    // Prepared once from kit data; the copies below alter it to force each fitting error.
    const auto google = samkopf::da_google_vorbereiten(kit::google_sc4()).value();
    const auto r = samkopf::paket_veredeln_ausser(paket, 0, 0, nullptr, 0.3f, nullptr, &google, {});
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(namen(r->berichte), (std::vector<std::string>{"SamA", "SamB"}));

    const Bytes alt = objekt(paket, "SamA");
    // The sections of the original SamA, read before any rebuild so their positions can be reused
    // afterwards.
    const auto abschnitte = skelett::finde_abschnitte(alt, skelett::lese_mit_namen(alt, p.namen).value());
    // The goggle and rest vertices are taken from the original mesh, since the rebuild changes the
    // vertex list.
    const auto punkte = samkopf::brille_punkte(abschnitte, alt, p);
    const std::unordered_set<std::uint16_t> brille(punkte.brille.begin(), punkte.brille.end());
    const std::unordered_set<std::uint16_t> rest(punkte.rest.begin(), punkte.rest.end());
    const auto plan = samkopf::brille_plan(paket).value().at(0);
    const auto& insel = plan.insel;
    ASSERT_TRUE(insel);
    // The swap path rebuilds at the first budget of the swap list, not of the plain list.
    const auto gebaut = samkopf::baue(alt, p, 0, 0, samkopf::kBudgetsTausch[0], nullptr, 0.3f, nullptr).value();
    std::vector<skelett::Abschnitt> wieder;
    // Each section is read again at its old position in the rebuilt bytes, which is how the driver
    // locates them for the fitting.
    for (const auto& a : abschnitte) wieder.push_back(skelett::Abschnitt::lese(gebaut.first, a.pos, a.material).value());
    const auto da = samkopf::brille_da_einsetzen(gebaut.first, p, google, wieder, insel, brille, rest, plan.material).value();
    EXPECT_EQ(objekt(r->paket, "SamA"), da.first);
    auto zeilen = gebaut.second.zeilen;
    // The fitting adds exactly one report line after the rebuild's own lines.
    zeilen.push_back(da.second);
    const auto& a = r->berichte[0];
    EXPECT_EQ(a.zeilen, zeilen);
    EXPECT_EQ(a.rendervertices_vorher, gebaut.second.rendervertices_vorher);
    const auto gelesen = skelett::lese_mit_namen(da.first, p.namen).value();
    const auto render = skelett::finde_render(da.first, gelesen).value();
    EXPECT_EQ(a.rendervertices_nachher, render.vertices.size());
    EXPECT_EQ(a.bandindizes_nachher, render.indizes.size());
    // Fitting the goggles adds render vertices, so the count after must exceed the plain rebuild's
    // count.
    EXPECT_GT(a.rendervertices_nachher, gebaut.second.rendervertices_nachher);

    // SamB is not fit for the swap and takes the plain path with no goggles given.
    const auto schlicht = samkopf::veredele(objekt(paket, "SamB"), p, 0, 0, nullptr, 0.3f, nullptr).value();
    EXPECT_EQ(objekt(r->paket, "SamB"), schlicht.first);
    EXPECT_EQ(r->berichte[1].zeilen, schlicht.second.zeilen);

    // A vertex overflow is no strip overflow: no smaller budget is tried.
    // The fitting's errors carry the driver's prefix once.
    auto zu_gross = google;
    // Padding the goggle points to 65536 pushes the render vertex count past what a u16 index can
    // address: the expected count is the rebuilt count plus all 65536 points.
    zu_gross.punkte.resize(65536, google.punkte.back());
    zu_gross.uv.resize(65536);
    zu_gross.basis.resize(65536);
    // One UV fewer than points makes the fitting refuse the mismatched lists, naming all three
    // counts.
    auto ungleich = google;
    ungleich.uv.pop_back();
    const std::size_t n = google.punkte.size();
    // The overflow text says "sprengen", not "sprengt", so it is no strip overflow and the call
    // ends at the first budget; both errors carry the "SamA: " prefix exactly once.
    const std::pair<const samkopf::DaGoogle*, std::string> fehler[] = {
        {&zu_gross, text::f("SamA: DA-Brille: {} Rendervertices sprengen den u16-Index",
                            gebaut.second.rendervertices_nachher + 65536)},
        {&ungleich, text::f("SamA: DA-Brille: {} Punkte, {} UVs, {} Basen", n, n - 1, n)},
    };
    for (const auto& [teil, text] : fehler) {
        EXPECT_EQ(samkopf::paket_veredeln_ausser(paket, 0, 0, nullptr, 0.3f, nullptr, teil, {}).error(), text);
    }
}

// Both turns of a name that two exports carry rebuild the first of them.
TEST(Treiber, ZweiExporteEinesNamens) {
    // Two exports share the name SamA; each turn of the name looks up the first of them.
    const Bytes paket = kit::sam_koepfe(KoepfeArt::doppelt);
    const auto r = veredeln(paket, 2, 0);
    ASSERT_TRUE(r) << r.error();
    const auto p = upkg::Paket::lese(paket).value();
    const auto einmal = samkopf::veredele(objekt(paket, "SamA"), p, 2, 0, nullptr, 0.3f, nullptr).value().first;
    // The second turn finds the rebuilt first export again; it is rebuilt
    // once more only while it still shows goggles.
    const bool nochmal = samkopf::hat_brille(einmal, p, 0);
    std::vector<std::string> erwartet{"SamA", "SamB"};
    if (nochmal) erwartet.push_back("SamA");
    EXPECT_EQ(namen(r->berichte), erwartet);
    const auto zweimal =
        nochmal ? samkopf::veredele(einmal, p, 2, 0, nullptr, 0.3f, nullptr).value().first : einmal;
    EXPECT_EQ(objekt(r->paket, "SamA", 0), zweimal);
    // The second export named SamA is never reached and must keep its bytes.
    EXPECT_EQ(objekt(r->paket, "SamA", 1), objekt(paket, "SamA", 1));
}

TEST(Treiber, BudgetStufen) {
    using samkopf::Fehlversuch;
    using samkopf::Umgebaut;
    struct Fall {
        const char* name;
        std::span<const std::uint32_t> budgets;
        // The outcome at a budget: none for success.
        std::function<std::optional<Fehlversuch>(std::uint32_t)> ausgang;
        std::vector<std::uint32_t> versucht;
        std::string fehler;  // empty: success at the last budget tried
    };
    // Budgets above `grenze` fail with a retryable overflow (flag true); budgets at or below it
    // succeed, so the first budget not above `grenze` is the one that fits.
    const auto ueberlauf_ab = [](std::uint32_t grenze) {
        return [grenze](std::uint32_t b) -> std::optional<Fehlversuch> {
            if (b <= grenze) return std::nullopt;
            return Fehlversuch{text::f("{} sprengt den u16-Index", b), true};
        };
    };
    // The plain list in the order the test expects it to be tried; the swap list is the same
    // without its first entry, starting at 46500.
    const std::vector<std::uint32_t> alle{48000, 46500, 45000, 43500, 42000, 40500, 39000, 37500, 36000, 34500,
                                          33000, 31000, 29000, 27000, 25000, 23000, 20000, 17000, 14000};
    const std::vector<Fall> faelle{
        {"passt gleich", samkopf::kBudgetsSchlicht, ueberlauf_ab(50000), {48000}, ""},
        {"passt bei 40500",
         samkopf::kBudgetsSchlicht,
         ueberlauf_ab(41000),
         {48000, 46500, 45000, 43500, 42000, 40500},
         ""},
        {"passt nie", samkopf::kBudgetsSchlicht, ueberlauf_ab(0), alle, "14000 sprengt den u16-Index"},
        {"Tausch passt nie",
         samkopf::kBudgetsTausch,
         ueberlauf_ab(0),
         {alle.begin() + 1, alle.end()},
         "14000 sprengt den u16-Index"},
        {"anderer Fehler beendet",
         samkopf::kBudgetsSchlicht,
         [](std::uint32_t b) -> std::optional<Fehlversuch> {
             // From 43500 on, the first budget below 45000, a non-retryable error appears; the
             // ladder stops there after four tries and returns that error instead of trying
             // smaller budgets.
             if (b < 45000) return Fehlversuch{"kein Renderteil", false};
             return Fehlversuch{"Band sprengt den u16-Index", true};
         },
         {48000, 46500, 45000, 43500},
         "kein Renderteil"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<std::uint32_t> versucht;
        // mit_budgets calls the step once per budget in list order and stops at the first success
        // or at the first failure whose flag is false; if every budget overflows it returns the
        // last error, here at 14000.
        const auto r = samkopf::mit_budgets(f.budgets, [&](std::uint32_t b) -> std::expected<Umgebaut, Fehlversuch> {
            versucht.push_back(b);
            if (auto fehler = f.ausgang(b)) return std::unexpected(*fehler);
            samkopf::Bericht bericht;
            // Recording the budget in the report lets the test check which budget produced the
            // result that was returned.
            bericht.dreiecke_nachher = b;
            return Umgebaut{{}, bericht};
        });
        EXPECT_EQ(versucht, f.versucht);
        if (f.fehler.empty()) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(r->second.dreiecke_nachher, f.versucht.back());
        } else {
            EXPECT_EQ(r.error(), f.fehler);
        }
    }

    // A head of 65536 render vertices does not fit at any budget; the last
    // error ends the call with the mesh's name.
    const Bytes gepolstert = kit::sam_koepfe(KoepfeArt::gepolstert);
    const auto p = upkg::Paket::lese(gepolstert).value();
    // 14000 is the last budget, so its overflow error is the one the driver must report.
    const auto zuletzt = samkopf::baue(objekt(gepolstert, "SamA"), p, 2, 0, 14000, nullptr, 0.3f, nullptr);
    ASSERT_FALSE(zuletzt);
    EXPECT_NE(zuletzt.error().find("den u16-Index"), std::string::npos) << zuletzt.error();
    // The driver's error is the last budget's error behind the mesh name.
    EXPECT_EQ(veredeln(gepolstert, 2, 0).error(), "SamA: " + zuletzt.error());
    const std::vector<std::string> ohne_a{"SamA"};
    // Skipping SamA leaves only heads that fit, so the call succeeds.
    EXPECT_TRUE(veredeln(gepolstert, 2, 0, ohne_a));
}

// A head padded so that the first budgets overflow 16-bit indices. The
// driver starts every budget from a copy of one state before the budget; a
// fresh rebuild per budget gives the same bits, and the same error at the
// budget before the first that fits. The driver rebuilds the head at that
// budget (goggle mode 2, rounds 5 run as 1: twelve budgets fail first).
TEST(Treiber, GepolsterterKopfBeimErstenPassendenBudget) {
    // Only SamA is rebuilt, so the driver's result can be compared with single rebuilds of that
    // head.
    const kit::Umgebung nur("NUR", "SamA");
    const Bytes paket = kit::sam_koepfe(KoepfeArt::knapp_gepolstert);
    const auto p = upkg::Paket::lese(paket).value();
    const Bytes alt = objekt(paket, "SamA");
    struct Fall {
        std::uint32_t runden;
        std::uint8_t modus;
        std::uint32_t zu_viel, passt;
    };
    // Mode 0 with 2 rounds overflows at 23000 and fits at 20000; mode 2 with 1 round overflows at
    // 31000 and fits at 29000, the thirteenth budget, after the twelve from 48000 to 31000 fail.
    for (const Fall& f : {Fall{2, 0, 23000, 20000}, Fall{1, 2, 31000, 29000}}) {
        SCOPED_TRACE(text::f("Modus {}, {} Runden", f.modus, f.runden));
        // vorstufe does the work that does not depend on the budget once; fertig_bauen finishes a
        // copy of it per budget, which must match a full fresh build bit for bit.
        const auto vor = samkopf::vorstufe(alt, p, f.runden, f.modus);
        ASSERT_TRUE(vor) << vor.error();
        for (const std::uint32_t budget : {f.zu_viel, f.passt}) {
            const auto kopie = samkopf::fertig_bauen(*vor, alt, p, budget, nullptr, 0.3f, nullptr);
            const auto frisch = samkopf::baue(alt, p, f.runden, f.modus, budget, nullptr, 0.3f, nullptr);
            ASSERT_EQ(kopie.has_value(), budget == f.passt) << budget;
            ASSERT_EQ(frisch.has_value(), budget == f.passt) << budget;
            if (!frisch) {
                EXPECT_NE(frisch.error().find("den u16-Index"), std::string::npos) << frisch.error();
                EXPECT_EQ(kopie.error(), frisch.error());
                continue;
            }
            EXPECT_EQ(kit::fingerabdruck(kopie->first), kit::fingerabdruck(frisch->first));
            EXPECT_EQ(kopie->second.zeilen, frisch->second.zeilen);
            if (f.modus != 2) continue;
            // Five rounds in mode 2 run as one, so the driver must land on the same bytes as the
            // fresh build at 29000.
            const auto r = veredeln(paket, 5, 2);
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(kit::fingerabdruck(objekt(r->paket, "SamA")), kit::fingerabdruck(frisch->first));
            EXPECT_EQ(r->berichte.at(0).zeilen, frisch->second.zeilen);
        }
    }
}

// Packages made to fail each final check; `vorher` and `nachher` as the
// driver would compare them, with these rebuilt names.
TEST(Treiber, SchlusspruefungFindetJedeAenderung) {
    const Bytes paket = kit::sam_koepfe();
    // A correct run whose output all failing cases below are derived from.
    const auto gut = veredeln(paket, 2, 0).value();
    const Bytes neu = gut.paket;
    const std::vector<std::string> beide{"SamA", "SamB"};

    // SamA in `neu` with one section record changed.
    const auto satz_geaendert = [&](std::size_t j, const std::function<void(skelett::Abschnitt&)>& aendern) {
        // Reads SamA from the rebuilt package, changes one section record, writes it back with
        // setze and puts the data into a copy of the package.
        Bytes daten = objekt(neu, "SamA");
        const auto p = upkg::Paket::lese(neu).value();
        const auto mesh = skelett::lese_mit_namen(daten, p.namen).value();
        auto a = skelett::finde_abschnitte(daten, mesh).at(j);
        aendern(a);
        a.setze(daten);
        return ersetzt(neu, "SamA", daten);
    };
    // Returns the render part together with the sections, so cases can build their limits from the
    // real vertex and index counts.
    const auto render = [&](std::string_view name) {
        const Bytes daten = objekt(neu, name);
        const auto p = upkg::Paket::lese(neu).value();
        const auto mesh = skelett::lese_mit_namen(daten, p.namen).value();
        return std::pair{skelett::finde_render(daten, mesh).value(), skelett::finde_abschnitte(daten, mesh)};
    };
    const auto [r, abschnitte] = render("SamA");
    const auto vertices = r.vertices.size(), indizes = r.indizes.size();
    const auto& s1 = abschnitte.at(1);

    // Two heads "SamA" and "SamB", in the given order.
    const auto zwei = [](std::string_view erster, std::string_view zweiter) {
        // Two identical heads under the given names, so swapping the names changes only the export
        // order.
        auto p = kit::PaketBauer::layout_b();
        const Bytes kopf = kit::kopf(p).baue(p.namen()).daten;
        p.objekt("SkeletalMesh", erster, kopf);
        p.objekt("SkeletalMesh", zweiter, kopf);
        return p.bauen();
    };
    // A shader "SamA" in front of the head "SamA": the check takes the first.
    const auto vorlaeufer = [](const std::function<void(kit::PaketBauer::Export&)>& setzen) {
        // A shader export named SamA ahead of the mesh SamA; the check takes the first export of
        // the name, so the shader's data is what gets checked.
        auto p = kit::PaketBauer::layout_b();
        const Bytes kopf = kit::kopf(p).baue(p.namen()).daten;
        kit::PaketBauer::Export shader;
        shader.klasse = p.klasse("Shader");
        shader.name = "SamA";
        setzen(shader);
        p.exportieren(std::move(shader));
        p.objekt("SkeletalMesh", "SamA", kopf);
        return p.bauen();
    };
    const Bytes muell{1, 2, 3, 4};
    // The shader's data is placed at offset 2^30 with length 8, far past the end of the package.
    const Bytes ausserhalb = vorlaeufer([](auto& e) { e.stelle = std::pair{std::int64_t{1} << 30, std::int64_t{8}}; });
    // The shader's data is four filler bytes, which do not read as a mesh.
    const Bytes kein_mesh = vorlaeufer([&](auto& e) { e.daten = [&](std::uint32_t) { return muell; }; });
    // The render part is found by the first wedge's point, which no longer
    // sits where render vertex 0 is.
    const auto versetzt =
        kit::kopf_paket(kit::KopfArt::normal, [](kit::SkelettBau& b) { b.vertices[0].position[0] += 1; }).daten;
    // The render part cannot be located, because the first wedge's point no longer sits where
    // render vertex 0 is.
    const Bytes ohne_render = vorlaeufer([&](auto& e) { e.daten = [&](std::uint32_t) { return versetzt; }; });
    // A readable SamNackt that differs from the original by one duplicated vertex, built with the
    // rebuilt package's name table so only the untouched-object check can fail.
    auto nackt_anders = kit::skelett_beispiel();
    nackt_anders.vertices.push_back(nackt_anders.vertices.back());
    kit::Namen namen_neu;
    const auto p_neu = upkg::Paket::lese(neu).value();
    for (const auto& n : p_neu.namen) namen_neu.index(n);

    struct Fall {
        const char* name;
        Bytes vorher, nachher;
        std::vector<std::string> gebaut;
        std::string fehler;
    };
    // The band cases work as a triangle strip: drawing L primitives from the first index needs
    // first + L + 2 indices, so L = indices - first - 1 is one too many and L = indices - first -
    // 2 fills the band exactly. Shrinking section 0's face count by one makes section 1 expected
    // one triangle earlier, because sections must follow each other without gaps.
    const std::vector<Fall> faelle{
        {"wie gebaut", paket, neu, beide, ""},
        {"nichts gebaut", paket, paket, {}, "kein einziges passendes Objekt gefunden"},
        {"vorher unlesbar", muell, neu, beide, "Paket unlesbar: " + upkg::Paket::lese(muell).error().anzeige()},
        {"nachher unlesbar", paket, muell, beide, "Paket unlesbar: " + upkg::Paket::lese(muell).error().anzeige()},
        {"ein Mesh mehr", paket, kit::sam_koepfe(KoepfeArt::doppelt), beide, "Objektzahl geaendert: 3 -> 4"},
        {"vertauscht", zwei("SamA", "SamB"), zwei("SamB", "SamA"), beide, "Reihenfolge geaendert: SamA -> SamB"},
        {"unlesbar geworden", paket, ersetzt(neu, "SamNackt", muell), beide,
         "SamNackt: war lesbar=true, ist lesbar=false"},
        {"lesbar geworden", ersetzt(paket, "SamNackt", muell), neu, beide,
         "SamNackt: war lesbar=false, ist lesbar=true"},
        {"beide unlesbar", ersetzt(paket, "SamNackt", muell), ersetzt(neu, "SamNackt", muell), beide, ""},
        {"unberuehrtes geaendert", paket, ersetzt(neu, "SamNackt", nackt_anders.baue(namen_neu).daten), beide,
         "SamNackt: unberuehrtes Objekt hat sich geaendert"},
        {"erster SamA ausserhalb", ausserhalb, ausserhalb, {"SamA"}, "SamA: Daten ausserhalb des Pakets"},
        {"erster SamA kein Mesh",
         kein_mesh,
         kein_mesh,
         {"SamA"},
         "SamA: nicht mehr lesbar: " + skelett::lese_mit_namen(muell, p_neu.namen).error().anzeige()},
        {"erster SamA ohne Renderteil", ohne_render, ohne_render, {"SamA"}, "SamA: Renderteil verloren"},
        {"Satz ausserhalb", paket, ersetzt(neu, "SamA", objekt(neu, "SamNackt")), beide,
         "SamA: Satz 0 liegt ausserhalb"},
        {"Satz hinter den Vertices", paket,
         satz_geaendert(1,
                        [&](skelett::Abschnitt& a) {
                            // The highest vertex becomes the vertex count, one past the last
                            // render vertex.
                            a.hoechster_vertex = static_cast<std::uint32_t>(vertices);
                            // The count stays consistent with the new span so that only the range
                            // check can fire.
                            a.vertexzahl = a.hoechster_vertex - a.tiefster_vertex + 1;
                        }),
         beide, text::f("SamA: Satz 1 zeigt auf Vertex {} von {}", vertices, vertices)},
        {"Vertexzahl", paket, satz_geaendert(1, [](skelett::Abschnitt& a) { ++a.vertexzahl; }), beide,
         "SamA: Satz 1 hat eine falsche Vertexzahl"},
        // Highest below lowest counts as a span of 0: one vertex.
        {"verkehrte Spanne", paket,
         satz_geaendert(1,
                        [](skelett::Abschnitt& a) {
                            // Lowest above highest counts as a span of 0, so a count of 1 matches
                            // and the check passes.
                            a.tiefster_vertex = a.hoechster_vertex + 3;
                            a.vertexzahl = 1;
                        }),
         beide, ""},
        {"Band zu kurz", paket,
         satz_geaendert(
             1,
             [&](skelett::Abschnitt& a) { a.bandlaenge = static_cast<std::uint32_t>(indizes - a.erster_index - 1); }),
         beide,
         text::f("SamA: Satz 1 zeichnet {} Primitive ab {}, das Band hat nur {}", indizes - s1.erster_index - 1,
                 s1.erster_index, indizes)},
        {"Band genau voll", paket,
         satz_geaendert(
             1,
             [&](skelett::Abschnitt& a) { a.bandlaenge = static_cast<std::uint32_t>(indizes - a.erster_index - 2); }),
         beide, ""},
        {"erstes Dreieck", paket, satz_geaendert(1, [](skelett::Abschnitt& a) { a.erste_flaeche += 1; }), beide,
         text::f("SamA: Satz 1 faengt bei Dreieck {} an, erwartet {}", s1.erste_flaeche + 1, s1.erste_flaeche)},
        {"Flaechenzahl", paket, satz_geaendert(0, [](skelett::Abschnitt& a) { a.flaechenzahl -= 1; }), beide,
         text::f("SamA: Satz 1 faengt bei Dreieck {} an, erwartet {}", s1.erste_flaeche, s1.erste_flaeche - 1)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // The reports carry only export names; the check uses them to tell rebuilt objects from
        // those that must not change.
        std::vector<samkopf::Bericht> berichte(f.gebaut.size());
        for (std::size_t i = 0; i < f.gebaut.size(); ++i) berichte[i].export_name = f.gebaut[i];
        const auto r = samkopf::paket_pruefen(f.vorher, f.nachher, berichte);
        if (f.fehler.empty()) {
            EXPECT_TRUE(r) << r.error();
        } else {
            // A pass is shown as "bestanden", so an expected error that never appears still gives
            // a readable mismatch.
            EXPECT_EQ(r ? std::string("bestanden") : r.error(), f.fehler);
        }
    }

    // The outline lists every export with its name, whether it reads as a mesh, and its sections;
    // SamNackt is third with two sections.
    const auto umriss = samkopf::paket_umriss(paket).value();
    ASSERT_EQ(umriss.size(), 3u);
    EXPECT_EQ(umriss[0].first, "SamA");
    EXPECT_EQ(umriss[2].first, "SamNackt");
    EXPECT_TRUE(umriss[2].second.lesbar);
    EXPECT_EQ(umriss[2].second.abschnitte.size(), 2u);
    // An export that cannot be read gets the default outline, with no sections and not readable.
    EXPECT_EQ(samkopf::paket_umriss(ersetzt(paket, "SamNackt", muell)).value()[2].second, samkopf::Umriss{});
}

}  // namespace

}  // namespace samkopf_paket_test
