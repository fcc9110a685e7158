/*
 * Turns the window state into a job snapshot and runs that job on a detached thread. starten
 * clears the status, marks the state busy and keeps the receiving end of a fresh channel. The
 * worker gets the sending end, runs the road, sends one result and then calls its notify callback.
 * The window later reads that result through the kept receiver.
 */
#include "auftrag.hpp"

#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "basis/text.hpp"

namespace fenster {

Bauauftrag bauauftrag(const Stand& st) {
    Bauauftrag a;
    for (std::uint8_t s = 0; s < 4; ++s) {
        // Suit values are 1-based, with 0 meaning not set, so only set suits are listed, stored as
        // outfit value minus one; anzug {0,3,0,1} gives (1,2) and (3,0).
        if (st.anzug[s] != 0) a.taucher.emplace_back(s, static_cast<std::uint8_t>(st.anzug[s] - 1));
    }
    a.da_zielfernrohr = st.visier == 1;
    a.da_kurzes_magazin = st.magazin == 1;
    a.da_daempfer = st.daempfer == 1;
    a.messer = st.wahl[2] == 1;
    a.sam_umbau = st.wahl[3] != 0;
    a.da_brille = st.wahl[3] == 2;
    a.hud = st.wahl[4] != 0;
    a.mit_missionsbildern = st.wahl[5] != 0;
    a.mit_ladebildern = st.wahl[6] != 0;
    a.modernes_hud = st.wahl[4] == 2;
    a.gewehr_anstrich = st.anstrich >= 1 && st.anstrich <= 3 ? static_cast<std::uint8_t>(st.anstrich) : 0;
    // Pistol choice 1 maps to stage 4, choice 2 to stage 5, and every other value to 0.
    a.pistole_stufe = st.wahl[0] == 1 ? 4 : st.wahl[0] == 2 ? 5 : 0;
    a.gewehr_stufe = st.wahl[1] == 1 ? 5 : 0;
    return a;
}

void faden_starten(std::function<void()> aufgabe) { std::thread(std::move(aufgabe)).detach(); }

void arbeiter(Modus modus, Sender sender, const std::filesystem::path& pfad, const Bauauftrag& auftrag,
              const Strasse& strasse, const std::function<void()>& melden) {
    // The preset text is what gets sent when the road throws something that is not a
    // std::exception, because the empty handler leaves ergebnis unchanged.
    Ergebnis ergebnis = std::unexpected(std::string("Unexpected error."));
    try {
        ergebnis = strasse(modus, pfad, auftrag);
    } catch (const std::exception& e) {
        ergebnis = std::unexpected(text::f("Unexpected error: {}", e.what()));
    } catch (...) {
    }
    sender.senden(std::move(ergebnis));
    // melden runs after the send, so the result is already in the channel when the window's
    // message arrives.
    melden();
}

void starten(Stand& st, Modus modus, std::filesystem::path pfad, Bauauftrag auftrag, Strasse strasse,
             std::function<void()> melden, const Fadenstart& faden) {
    st.status.clear();
    st.status_fehler = false;
    st.beschaeftigt = true;
    auto [sender, empfaenger] = kanal();
    st.empfaenger = std::move(empfaenger);
    // Shared so the task stays copyable for std::function; only the worker
    // holds it once the thread runs.
    auto job = std::make_shared<std::tuple<Sender, std::filesystem::path, Bauauftrag, Strasse, std::function<void()>>>(
        std::move(sender), std::move(pfad), std::move(auftrag), std::move(strasse), std::move(melden));
    try {
        faden([modus, job] {
            auto& [s, p, a, str, m] = *job;
            arbeiter(modus, std::move(s), p, a, str, m);
        });
    } catch (const std::exception& e) {
        // A failed thread start (std::system_error is a std::exception) drops the kept receiver,
        // so a later arbeit_fertig has no job to report.
        st.empfaenger.reset();
        st.beschaeftigt = false;
        st.status = text::f("The worker thread could not be started: {}", e.what());
        st.status_fehler = true;
    }
}

}  // namespace fenster
