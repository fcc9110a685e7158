// Closing the window during a job ends the process without waiting for the
// worker. These tests end a process running an install (the request as the
// window fills it: HUD and pictures, or every row at its fullest into the
// kit's whole game) or the window's restore road at every file change it
// makes and check what the user then finds: the game folder holds the shipped or
// the installed container, nothing in between, and RESTORE gives back the
// shipped bytes.
//
// The job runs in a child process of this test whose kernel32 file calls are
// rerouted through its own import table: before its k-th changing call (a
// file opened for writing, a write, a rename, a delete) the child ends itself
// with TerminateProcess; a write may first put half of its bytes down, as a
// process ended in the middle of a write would.
#include <windows.h>

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "auftrag.hpp"
#include "einbau/einbau.hpp"
#include "formate/umd.hpp"
#include "kit/bytes.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/ganz.hpp"
#include "kit/ganzes_spiel.hpp"
#include "kit/spiel.hpp"
#include "strassen.hpp"

namespace {

namespace fs = std::filesystem;

// The exit code of a child that ended itself at its call. No other way out
// of the child gives it: the job returns 0 or 1, abort() exits with 3 (an
// uncaught exception included), a crash with the exception's code.
constexpr DWORD ABGEBROCHEN = 0x4B56;

// --- The rerouted calls -----------------------------------------------------

enum class Art { Oeffnen, Schreiben, Umbenennen, Loeschen };

struct Haken {
    std::vector<Art> schritte;  // every changing call so far
    std::size_t ende = 0;       // the call (1-based) before which the process ends; 0: none
    bool halb = false;          // a write at `ende` puts half of its bytes down first
};
Haken haken;

decltype(&CreateFileW) echt_oeffnen;
decltype(&WriteFile) echt_schreiben;
decltype(&MoveFileExW) echt_umbenennen;
decltype(&DeleteFileW) echt_loeschen;
decltype(&RemoveDirectoryW) echt_ordner_loeschen;

// Counts the call; true when the process ends at it.
bool schritt(Art art) {
    haken.schritte.push_back(art);
    return haken.schritte.size() == haken.ende;
}

[[noreturn]] void beenden() {
    TerminateProcess(GetCurrentProcess(), ABGEBROCHEN);
    for (;;) Sleep(INFINITE);
}

HANDLE WINAPI oeffnen(LPCWSTR pfad, DWORD zugriff, DWORD teilen, LPSECURITY_ATTRIBUTES schutz, DWORD anlage,
                      DWORD merkmale, HANDLE vorlage) {
    if ((zugriff & GENERIC_WRITE) && schritt(Art::Oeffnen)) beenden();
    return echt_oeffnen(pfad, zugriff, teilen, schutz, anlage, merkmale, vorlage);
}

BOOL WINAPI schreiben(HANDLE datei, LPCVOID daten, DWORD n, LPDWORD geschrieben, LPOVERLAPPED stelle) {
    if (schritt(Art::Schreiben)) {
        if (haken.halb) echt_schreiben(datei, daten, n / 2, geschrieben, stelle);
        beenden();
    }
    return echt_schreiben(datei, daten, n, geschrieben, stelle);
}

BOOL WINAPI umbenennen(LPCWSTR von, LPCWSTR nach, DWORD wie) {
    if (schritt(Art::Umbenennen)) beenden();
    return echt_umbenennen(von, nach, wie);
}

BOOL WINAPI loeschen(LPCWSTR pfad) {
    if (schritt(Art::Loeschen)) beenden();
    return echt_loeschen(pfad);
}

BOOL WINAPI ordner_loeschen(LPCWSTR pfad) {
    if (schritt(Art::Loeschen)) beenden();
    return echt_ordner_loeschen(pfad);
}

// Points every import slot of this executable that holds `echt` (the
// system's function, read from its slot) at `ersatz`. The library is linked
// in statically, so these slots are the only way its file calls reach the
// system.
template <class F>
void umleiten(F& echt, F system, F ersatz) {
    echt = system;
    auto* basis = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(basis + reinterpret_cast<IMAGE_DOS_HEADER*>(basis)->e_lfanew);
    const auto& verzeichnis = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(basis + verzeichnis.VirtualAddress);
    for (; import->Name; ++import) {
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(basis + import->FirstThunk); slot->u1.Function; ++slot) {
            if (slot->u1.Function != reinterpret_cast<ULONG_PTR>(echt)) continue;
            DWORD alt = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &alt);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(ersatz);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, alt, &alt);
        }
    }
}

void haken_setzen() {
    if (echt_oeffnen) return;
    umleiten(echt_oeffnen, &CreateFileW, &oeffnen);
    umleiten(echt_schreiben, &WriteFile, &schreiben);
    umleiten(echt_umbenennen, &MoveFileExW, &umbenennen);
    umleiten(echt_loeschen, &DeleteFileW, &loeschen);
    umleiten(echt_ordner_loeschen, &RemoveDirectoryW, &ordner_loeschen);
}

// --- The jobs ---------------------------------------------------------------

enum class Szenario { Einbauen, EinbauenUeberFrueheres, EinbauenUeberAltesAmOrt, Wiederherstellen, EinbauenVoll };

// The game the scenario's job runs on.
kit::UmdBau spielbau(Szenario s) {
    return s == Szenario::EinbauenVoll ? kit::ganzes_spiel_container() : kit::einbau_container();
}

// The request filled by the window's own code: every row at its fullest with
// the groups of the kit's asset folder, or HUD, mission pictures and loading
// screens with the kit's small groups.
einbau::Auswahl anfrage(Szenario s) {
    if (s == Szenario::EinbauenVoll) {
        const auto blob = kit::ganzer_blob();
        const auto auftrag = kit::voller_auftrag();
        const auto g = fenster::gruppen_machen(fenster::Ablage::lese(blob).value(), auftrag);
        return fenster::anfrage(auftrag, g.value());
    }
    fenster::Bauauftrag a;
    a.hud = true;
    a.mit_missionsbildern = true;
    a.mit_ladebildern = true;
    fenster::Gruppen g;
    g.hud = kit::hud_gruppe();
    g.bilder = kit::bilder_gruppe();
    return fenster::anfrage(a, g);
}

// The install road from the found game on, where every file change happens.
fenster::Ergebnis einbauen(Szenario s, const fs::path& exe) {
    const auto lage = einbau::finde_spiel(exe);
    if (!lage) return std::unexpected(std::string(fenster::KEIN_SPIEL));
    auto bericht = einbau::einbauen_kategorien(*lage, anfrage(s));
    if (!bericht) return std::unexpected(bericht.error());
    return std::string("installed");
}

// The road the job of the scenario runs.
fenster::Ergebnis job(Szenario s, const fs::path& exe) {
    return s == Szenario::Wiederherstellen ? fenster::wiederherstellen(exe) : einbauen(s, exe);
}

// The child: runs the job, ending before changing call `ende`.
int kind(Szenario s, const fs::path& exe, std::size_t ende, bool halb) {
    haken_setzen();
    haken = {{}, ende, halb};
    return job(s, exe) ? 0 : 1;
}

// The child's process handle, or the error that kept it from starting.
using Kind = std::expected<HANDLE, DWORD>;

// This program once more, with these arguments.
Kind starten(const std::wstring& argumente) {
    wchar_t selbst[MAX_PATH]{};
    GetModuleFileNameW(nullptr, selbst, MAX_PATH);
    std::wstring zeile = L"\"" + std::wstring(selbst) + L"\" " + argumente;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, zeile.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return std::unexpected(GetLastError());
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

Kind kind_starten(Szenario s, const fs::path& exe, std::size_t ende, bool halb) {
    return starten(L"--abbrechen " + std::to_wstring(static_cast<int>(s)) + L" \"" + exe.wstring() + L"\" " +
                   std::to_wstring(ende) + (halb ? L" 1" : L" 0"));
}

// Waits for the child: whether it ended itself at its call, and otherwise
// what happened instead.
::testing::AssertionResult am_schritt_beendet(const Kind& kind) {
    if (!kind) return ::testing::AssertionFailure() << "the child did not start: error " << kind.error();
    DWORD code = 0;
    const bool gewartet = WaitForSingleObject(*kind, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(*kind, &code);
    const DWORD fehler = GetLastError();
    CloseHandle(*kind);
    if (!gewartet) return ::testing::AssertionFailure() << "the child's end could not be read: error " << fehler;
    if (code != ABGEBROCHEN) {
        return ::testing::AssertionFailure() << "the job did not reach this call: exit code 0x" << std::hex << code;
    }
    return ::testing::AssertionSuccess();
}

// --- The checks -------------------------------------------------------------

std::string text(const fenster::Ergebnis& e) { return e ? *e : "error: " + e.error(); }

struct Referenz {
    kit::Bytes ausgeliefert, eingebaut;
    // The files of System as the scenario's job finds them, when that is not
    // the shipped game.
    std::vector<std::pair<fs::path, kit::Bytes>> vorher;
    std::vector<Art> schritte;  // the changing calls of the whole job
};

void vorbereiten(const Referenz& ref, const kit::Spiel& spiel) {
    for (const auto& [name, bytes] : ref.vorher) kit::schreib_datei(spiel.system() / name, bytes);
}

// What an older install that changed the container in place left: other
// bytes over the weapon package, the shipped ones in paket.bak (position,
// then the bytes).
void am_ort_aendern(const kit::Spiel& spiel) {
    const auto container = umd::UmdContainer::oeffnen(spiel.umd()).value();
    const auto e = std::ranges::find(container.eintraege, kit::WAFFENPAKET, &umd::UmdEintrag::name);
    kit::Schreiber bak;
    bak.u32(e->offset).u32(0).bytes(spiel.eintrag(kit::WAFFENPAKET));
    kit::schreib_datei(spiel.system() / "paket.bak", bak.fertig());
    ASSERT_TRUE(einbau::an_ort_schreiben(spiel.lage(), e->offset, kit::Bytes(e->groesse, 0xEE)));
}

// The files of System after the preparation the scenario's job needs.
std::vector<std::pair<fs::path, kit::Bytes>> ausgangslage(Szenario s) {
    if (s == Szenario::Einbauen || s == Szenario::EinbauenVoll) return {};
    kit::Spiel spiel(kit::einbau_container());
    if (s == Szenario::EinbauenUeberAltesAmOrt) {
        am_ort_aendern(spiel);
    } else {
        const auto r = einbauen(s, spiel.exe());
        EXPECT_TRUE(r) << r.error();
    }
    std::vector<std::pair<fs::path, kit::Bytes>> dateien;
    for (const auto& e : fs::directory_iterator(spiel.system())) {
        dateien.emplace_back(e.path().filename(), kit::lies_datei(e.path()));
    }
    return dateien;
}

// The shipped and the installed container, and one undisturbed run of the
// scenario in this process, counting its calls.
Referenz referenz(Szenario s) {
    haken_setzen();
    kit::Spiel eingebaut(spielbau(s));
    Referenz r{eingebaut.container(), {}, ausgangslage(s), {}};
    const auto ergebnis = einbauen(s, eingebaut.exe());
    EXPECT_TRUE(ergebnis) << ergebnis.error();
    r.eingebaut = eingebaut.container();
    EXPECT_NE(r.eingebaut, r.ausgeliefert);

    kit::Spiel spiel(spielbau(s));
    vorbereiten(r, spiel);
    haken = {};
    const auto lauf = job(s, spiel.exe());
    r.schritte = std::move(haken.schritte);
    EXPECT_TRUE(lauf) << lauf.error();
    EXPECT_EQ(spiel.container(), s == Szenario::Wiederherstellen ? r.ausgeliefert : r.eingebaut);
    return r;
}

// The shipped or the installed container, or the one the job found: every
// write, also the take-back of an older in-place change, replaces the
// container whole.
::testing::AssertionResult gueltig(const Referenz& ref, const kit::Spiel& spiel) {
    const auto container = spiel.container();
    if (container == ref.ausgeliefert || container == ref.eingebaut) return ::testing::AssertionSuccess();
    for (const auto& [name, bytes] : ref.vorher) {
        if (name == "dynamic-pc.umd" && container == bytes) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the container is neither the shipped, the installed nor the found one";
}

// Ends the job before every changing call in turn (and in the middle of
// writes) and checks the game folder each time. Four children run at
// once, each on a game of its own.
void ueberall_abbrechen(Szenario s) {
    const Referenz ref = referenz(s);
    ASSERT_FALSE(ref.schritte.empty()) << "the file calls were not rerouted";
    struct Lauf {
        std::size_t ende;
        bool halb;
        std::unique_ptr<kit::Spiel> spiel = nullptr;
        Kind kind = nullptr;
    };
    std::vector<Lauf> laeufe;
    // Torn writes where their kinds first occur: the install's temporary
    // files and new container, and the take-back's copy. The other jobs
    // write the same kinds through the same code.
    const bool halbe = s == Szenario::Einbauen || s == Szenario::EinbauenUeberAltesAmOrt;
    // The fullest install streams its larger new container in some 150 block
    // writes, each the step the other installs take before every one of
    // theirs: there the first and the last write of a run stand for it.
    const auto innen = [&](std::size_t k) {
        const auto schreiben = [&](std::size_t i) { return ref.schritte[i - 1] == Art::Schreiben; };
        return s == Szenario::EinbauenVoll && k > 1 && k < ref.schritte.size() && schreiben(k - 1) && schreiben(k) &&
               schreiben(k + 1);
    };
    for (std::size_t k = 1; k <= ref.schritte.size(); ++k) {
        if (innen(k)) continue;
        laeufe.push_back({k, false});
        if (halbe && ref.schritte[k - 1] == Art::Schreiben) laeufe.push_back({k, true});
    }
    constexpr std::size_t GLEICHZEITIG = 4;
    for (std::size_t erster = 0; erster < laeufe.size(); erster += GLEICHZEITIG) {
        const auto gruppe = std::span(laeufe).subspan(erster, std::min(GLEICHZEITIG, laeufe.size() - erster));
        for (auto& l : gruppe) {
            l.spiel = std::make_unique<kit::Spiel>(spielbau(s));
            vorbereiten(ref, *l.spiel);
            l.kind = kind_starten(s, l.spiel->exe(), l.ende, l.halb);
        }
        for (auto& l : gruppe) {
            SCOPED_TRACE(testing::Message() << "ended before changing call " << l.ende << " of "
                                            << ref.schritte.size() << (l.halb ? ", half written" : ""));
            const kit::Spiel& spiel = *l.spiel;
            EXPECT_TRUE(am_schritt_beendet(l.kind));
            EXPECT_TRUE(gueltig(ref, spiel));
            EXPECT_EQ(text(fenster::wiederherstellen(spiel.exe())), "original restored.");
            EXPECT_EQ(spiel.container(), ref.ausgeliefert);
            const einbau::Lage lage = spiel.lage();
            for (const auto& p : {lage.original_paket(), lage.original_tex(), lage.original_sam(),
                                  lage.original_sam_tex(), lage.original_hud(), lage.original_maps(),
                                  lage.original_genload(), lage.marke(), lage.systemordner / "paket.bak"}) {
                EXPECT_FALSE(fs::exists(p)) << p;
            }
        }
        for (auto& l : gruppe) l.spiel.reset();
    }
}

// An uncaught exception in the job ends the child through abort(), with 3:
// that must not pass for a child that ended itself at its call.
TEST(Abbruch, AbsturzIstKeinAbbruch) {
    const auto ende = am_schritt_beendet(starten(L"--abstuerzen"));
    EXPECT_FALSE(ende);
    EXPECT_STREQ(ende.message(), "the job did not reach this call: exit code 0x3");
}

TEST(Abbruch, EinbauenUeberall) { ueberall_abbrechen(Szenario::Einbauen); }

TEST(Abbruch, EinbauenUeberFruehereUeberall) { ueberall_abbrechen(Szenario::EinbauenUeberFrueheres); }

TEST(Abbruch, EinbauenUeberAltesAmOrtUeberall) { ueberall_abbrechen(Szenario::EinbauenUeberAltesAmOrt); }

TEST(Abbruch, WiederherstellenUeberall) { ueberall_abbrechen(Szenario::Wiederherstellen); }

TEST(Abbruch, EinbauenVollUeberall) { ueberall_abbrechen(Szenario::EinbauenVoll); }

}  // namespace

int main(int argc, char** argv) {
    int n = 0;
    wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (w && n == 6 && std::wstring_view(w[1]) == L"--abbrechen") {
        return kind(static_cast<Szenario>(std::stoi(w[2])), fs::path(w[3]), std::stoul(w[4]), w[5][0] == L'1');
    }
    if (w && n == 2 && std::wstring_view(w[1]) == L"--abstuerzen") std::abort();
    LocalFree(w);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
