// The job: the selection snapshot, the worker's one result and the start.
#include "auftrag.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "eingabe.hpp"

namespace auftrag_test {

using namespace fenster;

// Row values map onto job flags. Sam at 2 turns on both sam_umbau and da_brille, HUD at 2 turns on
// hud and modernes_hud, map row 5 at 1 gives mit_missionsbildern, and pistol choice 1 gives
// pistole_stufe 4.
TEST(Bauauftrag, AusDemStand) {
    Stand st;
    st.wahl = {1, 1, 0, 2, 2, 1, 0};
    st.visier = st.magazin = st.daempfer = 1;
    st.anstrich = 1;
    // Each nonzero outfit slot becomes a pair of slot index and value minus one: slot 1 at 2 gives
    // {1, 1} and slot 3 at 5 gives {3, 4}. Zero slots are left out.
    st.anzug = {0, 2, 0, 5};
    EXPECT_EQ(bauauftrag(st), (Bauauftrag{.taucher = {{1, 1}, {3, 4}},
                                          .da_zielfernrohr = true,
                                          .da_kurzes_magazin = true,
                                          .da_daempfer = true,
                                          .messer = false,
                                          .sam_umbau = true,
                                          .da_brille = true,
                                          .hud = true,
                                          .mit_missionsbildern = true,
                                          .mit_ladebildern = false,
                                          .modernes_hud = true,
                                          .gewehr_anstrich = 1,
                                          .pistole_stufe = 4,
                                          .gewehr_stufe = 5}));

    // Sub-options count as they stand, also under rifle ORIGINAL; a skin
    // outside 1..3 is 0.
    st = Stand{};
    // Rifle row at 0 gives gewehr_stufe 0 and pistol at 2 gives 5. Sam at 1 keeps sam_umbau
    // without da_brille, and HUD at 1 keeps hud without modernes_hud.
    st.wahl = {2, 0, 1, 1, 1, 0, 1};
    st.visier = 1;
    st.anstrich = 7;
    const auto a = bauauftrag(st);
    EXPECT_EQ(std::tie(a.gewehr_stufe, a.pistole_stufe, a.gewehr_anstrich), std::make_tuple(0, 5, 0));
    EXPECT_TRUE(a.da_zielfernrohr && a.messer && a.sam_umbau && a.hud && a.mit_ladebildern);
    EXPECT_FALSE(a.da_brille || a.modernes_hud || a.mit_missionsbildern);
}

// arbeiter runs the road on the calling thread, puts its outcome into the channel and only then
// calls the post callback. The callback checks that the result is already waiting, and the later
// empty poll proves it was sent exactly once.
TEST(Arbeiter, GenauEinErgebnisDannDieMeldung) {
    struct Fall {
        const char* was;
        Strasse strasse;
        Ergebnis erwartet;
    };
    const Fall faelle[] = {
        {"restore road", [](Modus m, const std::filesystem::path& p, const Bauauftrag&) -> Ergebnis {
             // Succeeds with the path only in restore mode, so the expected "spiel.exe" also
             // proves that mode and path reach the road unchanged.
             return m == Modus::Wiederherstellen ? Ergebnis(p.string()) : std::unexpected(std::string("falsch"));
         },
         Ergebnis("spiel.exe")},
        {"a throwing road", [](Modus, const std::filesystem::path&, const Bauauftrag&) -> Ergebnis {
             // A std::exception becomes an error carrying its what() text after "Unexpected error:
             // "; a non-exception throw such as 5 yields the bare "Unexpected error.".
             throw std::runtime_error("kaputt");
         },
         std::unexpected(std::string("Unexpected error: kaputt"))},
        {"something else thrown", [](Modus, const std::filesystem::path&, const Bauauftrag&) -> Ergebnis { throw 5; },
         std::unexpected(std::string("Unexpected error."))},
    };
    for (const auto& f : faelle) {
        auto [sender, empfaenger] = kanal();
        bool gemeldet = false;
        arbeiter(Modus::Wiederherstellen, std::move(sender), "spiel.exe", {}, f.strasse, [&] {
            EXPECT_TRUE(empfaenger.versuchen() == std::optional(f.erwartet)) << f.was << ": sent before the post";
            gemeldet = true;
        });
        EXPECT_TRUE(gemeldet) << f.was;
        EXPECT_FALSE(empfaenger.versuchen().has_value()) << f.was;
    }
}

// starten marks the window busy and clears status and error flag before it returns, while the road
// runs on another thread. The condition variable waits for the post callback, so arbeit_fertig is
// sure to find the result.
TEST(Starten, ArbeiterMeldetUndFensterZeigtEs) {
    Stand st;
    st.status = "alt";
    st.status_fehler = true;
    std::mutex m;
    std::condition_variable cv;
    bool fertig = false;
    const Strasse strasse = [](Modus m, const std::filesystem::path&, const Bauauftrag& a) -> Ergebnis {
        // The error comes back only in install mode with hud set; any other mode or job returns a
        // success. The final error status therefore proves both reach the worker thread.
        if (m == Modus::Einbauen && a.hud) return std::unexpected(std::string("Kontrolle: kaputt"));
        return std::string("falsch");
    };
    starten(st, Modus::Einbauen, "x.exe", {.hud = true}, strasse, [&] {
        std::lock_guard g(m);
        fertig = true;
        cv.notify_one();
    });
    EXPECT_TRUE(st.beschaeftigt);
    EXPECT_TRUE(st.status.empty());
    EXPECT_FALSE(st.status_fehler);
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return fertig; });
    }
    EXPECT_TRUE(arbeit_fertig(st));
    EXPECT_FALSE(st.beschaeftigt);
    EXPECT_EQ(st.status, "Kontrolle: kaputt");
    EXPECT_TRUE(st.status_fehler);
}

// The last argument starts the thread. When it throws std::system_error, the road never runs and
// the window is left not busy, without a receiver, and with an error status naming the failure.
TEST(Starten, OhneFadenWirdDasFensterWiederFrei) {
    Stand st;
    bool gelaufen = false;
    starten(st, Modus::Wiederherstellen, "x.exe", {},
            [&](Modus, const std::filesystem::path&, const Bauauftrag&) -> Ergebnis {
                gelaufen = true;
                return std::string("x");
            },
            [] {}, [](std::function<void()>) { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
    EXPECT_FALSE(gelaufen);
    EXPECT_FALSE(st.beschaeftigt);
    EXPECT_FALSE(st.empfaenger);
    EXPECT_TRUE(st.status_fehler);
    EXPECT_TRUE(st.status.starts_with("The worker thread could not be started: ")) << st.status;
}

}  // namespace auftrag_test
