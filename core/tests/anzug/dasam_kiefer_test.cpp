// Jaw and mouth: the jaw side of the lips, the open or closed mouth, lips
// from the open-mouth model and the fine mouth bones released.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "anzug/dasam_schritte.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_kiefer_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t HEAD = 5, JAW = 8, BTM_MOUTH = 9, L_MOUTH = 10, UP_MOUTH = 11, CHEEKS = 12;
constexpr std::uint8_t DA_KIEFER = 30, DA_KOPF = 31;
// The lower lip's middle vertex (15, 4, 42.5) and the upper lip's (15, 4, 41.5).
constexpr std::size_t kUnterlippe = 67, kOberlippe = 76;

const std::string kMundseite =
    "  Mundseite nachgezogen (DA-Kiefer Nr 30): 3 Punkte auf die Kieferseite, 3 auf die Kopfseite";
const std::string kVererbt =
    "  Mund offen (DAs oertlichster Fensterknochen: Streumass 2.0) -- CTs Lippen bleiben vererbt";

using kit::Anzug;

std::vector<skelett::KnochenSatz> knochensaetze(const kit::SkelettBau& b) {
    std::vector<skelett::KnochenSatz> k;
    for (const auto& x : b.knochen) k.push_back({x.name, x.rotation, x.position, x.eltern, 0, 0});
    return k;
}

std::size_t gesetzt(const std::vector<std::optional<Bindung>>& lippen) {
    return std::ranges::count_if(lippen, [](const auto& l) { return l.has_value(); });
}

TEST(Kieferanteil, Zaehlweise) {
    const auto knochen = knochensaetze(kit::gesicht_ct());
    struct Fall {
        const char* name;
        Bindung b;
        float anteil;
    };
    const Fall faelle[] = {
        {"halb am Kiefer", {{JAW, 100}, {HEAD, 100}}, 0.5f},
        {"BtmMouth ganz", {{BTM_MOUTH, 255}}, 1.0f},
        {"' Mouth' halb", {{L_MOUTH, 200}, {HEAD, 55}}, 100.0f / 255.0f},
        {"UpMouth und Cheeks gar nicht", {{UP_MOUTH, 200}, {CHEEKS, 55}}, 0.0f},
        {"Knochen jenseits der Liste nur im Ganzen", {{JAW, 100}, {200, 100}}, 0.5f},
        {"leer", {}, 0.0f},
    };
    for (const auto& f : faelle) EXPECT_EQ(dasam::kieferanteil(f.b, knochen), f.anteil) << f.name;
}

// Steps 1 to 6 on the face: the lips crossed over the slit are pulled to
// their own side; then the mouth by the skin and the model.
TEST(KieferUndMund, Gesicht) {
    const Anzug a(kit::gesicht_paket(kit::gesicht_ct(), {{"SamA", kit::mund_modell()}, {"Gleich", kit::gesicht_ct()}}));
    ASSERT_TRUE(std::ranges::equal(a.export_daten("Gleich"), a.objekt));
    struct Fall {
        const char* name;
        bool offen;
        std::optional<std::string_view> vorbild;
        std::string zeile;
        std::size_t lippen;
    };
    const Fall faelle[] = {
        {"zu", false, "SamA",
         "   Maske von den Lippen geloest: 63 Punkte, 7155 Gewicht von 4 feinen Mundknochen umgehaengt (Kiefer bleibt)",
         0},
        {"offen, Vorbild", true, "SamA",
         "  Mund offen (DAs oertlichster Fensterknochen: Streumass 2.0) -- Lippen nach dem offenen Vorbild vorgemerkt "
         "(18 Punkte)",
         18},
        {"offen, Vorbild gleich dem Anzug", true, "Gleich", kVererbt, 0},
        {"offen, ohne Vorbild", true, std::nullopt, kVererbt, 0},
    };
    for (const auto& f : faelle) {
        const auto haut = kit::gesicht_haut(f.offen);
        Verpflanzung v(a.objekt, a.paket, haut);
        if (f.vorbild) v.mund = a.export_daten(*f.vorbild);
        ASSERT_TRUE(dasam::bis_schritt(v, 6)) << f.name;
        ASSERT_GE(v.bericht.zeilen.size(), 2u) << f.name;
        EXPECT_EQ(v.bericht.zeilen[v.bericht.zeilen.size() - 2], kMundseite) << f.name;
        EXPECT_EQ(v.bericht.zeilen.back(), f.zeile) << f.name;
        EXPECT_EQ(v.mund_zu, !f.offen) << f.name;
        EXPECT_EQ(gesetzt(v.lippen_vorgemerkt), f.lippen) << f.name;
        EXPECT_TRUE(v.kiefer_rueckgabe.empty());

        // Every lip that had a side now agrees with it; the crossed middle
        // lips passed over the nearest suit triangle (1 behind them) for a
        // farther one of their side.
        for (std::size_t j = 0; j < haut.haut_punkte.size(); ++j) {
            const float s = dasam::kieferanteil(v.haut_bindung[j], v.ct_knochen);
            EXPECT_TRUE(v.mundseite[j] != 255 || s >= 0.5f) << f.name << j;
            EXPECT_TRUE(v.mundseite[j] != 1 || s <= 0.5f) << f.name << j;
        }
        EXPECT_EQ(v.mundseite[kUnterlippe], 255);
        EXPECT_EQ(v.mundseite[kOberlippe], 1);
        for (const auto j : {kUnterlippe, kOberlippe}) {
            EXPECT_GT(v.haut_abstand[j], 1.5f) << j;
            EXPECT_LT(v.haut_abstand[j], 2.0f) << j;
        }

        for (std::size_t j = 0; j < haut.haut_punkte.size(); ++j) {
            const auto& b = v.haut_bindung[j];
            EXPECT_FALSE(b.empty()) << f.name << j;
            // Closed: no fine mouth bone is left.
            EXPECT_TRUE(f.offen || std::ranges::none_of(b, [](const auto& e) { return e.knochen >= BTM_MOUTH; })) << j;
            if (!v.lippen_vorgemerkt[j]) continue;
            // The model's tongue has no namesake: its weight is lost and the
            // rest scaled up to the whole again.
            const auto s = dasam::summe(*v.lippen_vorgemerkt[j]);
            EXPECT_GE(s, 253u) << j;
            EXPECT_LE(s, 257u) << j;
            for (const auto& e : *v.lippen_vorgemerkt[j]) EXPECT_LT(e.knochen, v.ct_knochen.size());
            EXPECT_FALSE(v.gesperrt[j]);
        }
    }
}

// Lower-lip weights of the outfit: jaw shares 0.6, 0.4 and 0.5.
TEST(KieferUndMund, SeiteNachDemEigenenKiefer) {
    const Anzug a(kit::gesicht_paket());
    auto haut = kit::gesicht_haut(false);
    const std::pair<std::uint8_t, std::uint8_t> gewichte[] = {{153, 102}, {102, 153}, {100, 100}};
    for (std::size_t i = 0; i < 3; ++i) {
        haut.haut_punkte[kUnterlippe - 1 + i].knochen = {DA_KIEFER, DA_KOPF, 0, 0};
        haut.haut_punkte[kUnterlippe - 1 + i].gewichte = {gewichte[i].first, gewichte[i].second, 0, 0};
    }
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 6));
    EXPECT_EQ(v.mundseite[kUnterlippe - 1], 255);
    EXPECT_EQ(v.mundseite[kUnterlippe], 1);
    EXPECT_EQ(v.mundseite[kUnterlippe + 1], 0);
}

// The outfit's jaw: at least 20 influences, its mean at most 3.0 from the
// suit's jaw centre (15, 3, 39.5).
TEST(KieferUndMund, WelcherKnochenDerKieferIst) {
    const Anzug a(kit::gesicht_paket());
    struct Fall {
        const char* name;
        std::size_t zahl;
        vektor::V3 ort;
        bool kiefer;
    };
    const Fall faelle[] = {
        {"20 am Kiefer", 20, {15, 3, 39.5f}, true},
        {"19 am Kiefer", 19, {15, 3, 39.5f}, false},
        {"3.0 entfernt", 20, {15, 3, 42.5f}, true},
        {"3.01 entfernt", 20, {15, 3, 42.51f}, false},
    };
    for (const auto& f : faelle) {
        dasam::DaHaut haut;
        haut.haut_punkte.assign(f.zahl, kit::anzugpunkt(f.ort, {DA_KIEFER, 0, 0, 0}, {255, 0, 0, 0}));
        Verpflanzung v(a.objekt, a.paket, haut);
        ASSERT_TRUE(dasam::bis_schritt(v, 6)) << f.name;
        EXPECT_EQ(v.mundseite[0], f.kiefer ? 255 : 0) << f.name;
    }
}

// The most local outfit bone near the mouth opens it below a spread of 5.
TEST(KieferUndMund, StreumassOffenOderZu) {
    const Anzug a(kit::gesicht_paket());
    for (const auto& [aussen, zu] : {std::pair{10.0f, true}, std::pair{10.01f, false}}) {
        dasam::DaHaut haut;
        for (const float x : {aussen, 30.0f - aussen})
            haut.haut_punkte.push_back(kit::anzugpunkt({x, 3, 42}, {40, 0, 0, 0}, {255, 0, 0, 0}));
        Verpflanzung v(a.objekt, a.paket, haut);
        ASSERT_TRUE(dasam::bis_schritt(v, 6));
        EXPECT_EQ(v.mund_zu, zu) << aussen;
        EXPECT_EQ(v.da_streumass.at(40) < 5.0, !zu);
        if (!zu) {
            EXPECT_EQ(v.bericht.zeilen.back(),
                      "  Mund offen (DAs oertlichster Fensterknochen: Streumass 5.0) -- CTs Lippen bleiben vererbt");
        }
    }
}

// A closed mouth on a vertex held only by "BF Cheeks": the jaw takes it, or
// bone 6 where the suit has no "BF Jaw".
TEST(KieferUndMund, MaskeAufDenKiefer) {
    const upkg::Paket paket;
    dasam::DaHaut haut;
    haut.haut_punkte.push_back(kit::anzugpunkt({100, 100, 100}, {50, 0, 0, 0}, {255, 0, 0, 0}));
    auto ohne_kiefer = kit::gesicht_ct();
    ohne_kiefer.knochen[JAW].name = "BF Kinn";
    for (const auto& [bau, kiefer] : {std::pair{kit::gesicht_ct(), JAW}, std::pair{ohne_kiefer, std::uint8_t{6}}}) {
        Verpflanzung v({}, paket, haut);
        v.ct_knochen = knochensaetze(bau);
        v.haut_bindung = {{{CHEEKS, 255}}};
        v.haut_abstand = {0};
        v.gesperrt = {0};
        ASSERT_TRUE(dasam::kiefer_und_mund(v));
        EXPECT_EQ(v.mundmitte, (vektor::V3{15, 3, 42}));
        EXPECT_TRUE(v.mund_zu);
        EXPECT_EQ(v.haut_bindung[0], (Bindung{{kiefer, 255}}));
        EXPECT_EQ(v.bericht.zeilen, std::vector<std::string>{"   Maske von den Lippen geloest: 1 Punkte, 255 Gewicht "
                                                             "von 4 feinen Mundknochen umgehaengt (Kiefer bleibt)"});
    }
}

TEST(MundVomVorbild, Ablehnungen) {
    auto ohne_render = kit::mund_modell();
    ohne_render.punkte[0] = {500, 500, 500};
    auto ohne_abschnitte = kit::mund_modell();
    ohne_abschnitte.abschnitte.clear();
    auto fern = kit::mund_modell();
    for (auto& p : fern.vertices) p.position[0] += 100;
    for (auto& p : fern.punkte) p[0] += 100;
    auto band = kit::mund_modell();
    band.indizes[band.abschnitte[4].erster_index + 1] = 200;
    const Anzug a(kit::gesicht_paket(kit::gesicht_ct(), {{"OhneRender", ohne_render},
                                                         {"OhneAbschnitte", ohne_abschnitte},
                                                         {"Fern", fern},
                                                         {"Band", band}}));
    const std::vector<std::uint8_t> kaputt{1, 2, 3};
    const std::pair<std::span<const std::uint8_t>, std::string> faelle[] = {
        {kaputt, "Vorbild: Aufbau(\"Eigenschaftsliste: Daten enden vorzeitig bei Offset 2 (brauche 4, habe 1)\")"},
        {a.export_daten("OhneRender"), "Vorbild: kein Renderteil"},
        {a.export_daten("OhneAbschnitte"), "Vorbild: keine Abschnitte"},
        {a.export_daten("Fern"), "Vorbild: kein Dreieck am Mund"},
        {a.export_daten("Band"), "Vorbild: Abschnitt 4 nennt im Band Punkt 200 von 50"},
    };
    const auto haut = kit::gesicht_haut(true);
    for (const auto& [vorbild, fehler] : faelle) {
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = vorbild;
        const auto r = dasam::bis_schritt(v, 6);
        ASSERT_FALSE(r) << fehler;
        EXPECT_EQ(r.error(), fehler);
    }
}

// A suit bone past 255 cannot stand in a binding: the model's tongue finds
// its namesake there (bone 256, which a byte would read as "B Pelvis") and
// stays unmapped, so the lips are those of a suit without it.
TEST(MundVomVorbild, NamensvetterJenseitsVon255) {
    auto weit = kit::gesicht_ct();
    while (weit.knochen.size() < 256) weit.knochen.push_back({"Fueller " + std::to_string(weit.knochen.size())});
    weit.knochen.push_back({"BF Tongue"});
    const auto lippen = [](kit::SkelettBau ct) {
        const Anzug a(kit::gesicht_paket(std::move(ct)));
        const auto haut = kit::gesicht_haut(true);
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = a.export_daten("SamA");
        EXPECT_TRUE(dasam::bis_schritt(v, 6));
        return v.lippen_vorgemerkt;
    };
    const auto ohne = lippen(kit::gesicht_ct());
    EXPECT_EQ(gesetzt(ohne), 18u);
    EXPECT_EQ(lippen(weit), ohne);
}

// Digest of steps 1 to 6 on the face, open and closed: bindings, distances,
// locks, sides, spreads and lips, the same bits on every build.
TEST(KieferUndMund, JedeBauartRechnetGleich) {
    const Anzug a(kit::gesicht_paket());
    std::uint32_t pruefsumme = 2166136261u;
    auto mische = [&](std::uint32_t w) { pruefsumme = (pruefsumme ^ w) * 16777619u; };
    const auto bindung = [&](const Bindung& b) {
        mische(static_cast<std::uint32_t>(b.size()));
        for (const auto& e : b) mische(std::uint32_t{e.knochen} << 16 | e.gewicht);
    };
    for (const bool offen : {false, true}) {
        const auto haut = kit::gesicht_haut(offen);
        Verpflanzung v(a.objekt, a.paket, haut);
        v.mund = a.export_daten("SamA");
        ASSERT_TRUE(dasam::bis_schritt(v, 6));
        for (std::size_t j = 0; j < haut.haut_punkte.size(); ++j) {
            bindung(v.haut_bindung[j]);
            mische(std::bit_cast<std::uint32_t>(v.haut_abstand[j]));
            const auto o = std::bit_cast<std::uint64_t>(v.oertlich[j]);
            mische(static_cast<std::uint32_t>(o));
            mische(static_cast<std::uint32_t>(o >> 32));
            mische(std::uint32_t{v.gesperrt[j]} << 8 | v.mundseite[j]);
            if (v.lippen_vorgemerkt[j]) bindung(*v.lippen_vorgemerkt[j]);
        }
    }
    EXPECT_EQ(pruefsumme, 523207466u);
}

}  // namespace

}  // namespace dasam_kiefer_test
