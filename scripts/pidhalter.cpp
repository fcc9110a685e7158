// Keeps the pids of ended processes taken for two seconds, and stops the
// whole run on a signal.
//
// When the last thread of a Windows process has ended, wine's server probes
// the process's unix pid for half a second and then sends SIGKILL to it if
// the pid still exists. A process reaped within that time leaves its pid
// free, and a new process that gets the pid then is killed as it starts. A
// pid stays taken until its process is reaped, so under this program nothing
// is reaped younger than two seconds.
//
//   pidhalter BEFEHL...           runs BEFEHL as the subreaper of everything
//                                 below it: every orphan comes here and is
//                                 reaped two seconds after it was seen ended.
//                                 Ends as BEFEHL ended (its exit code, or
//                                 its signal) once the ended processes it
//                                 holds are reaped. On SIGINT, SIGTERM or
//                                 SIGHUP it passes the signal to every
//                                 process below it, kills what is left two
//                                 seconds later and ends by that signal.
//   pidhalter --weiter BEFEHL...  runs BEFEHL and ends as it ended without
//                                 reaping it: the ended process passes to the
//                                 subreaper above, which holds its pid (a
//                                 wine program CTest started, which CTest
//                                 would reap at once).
//
// Linux only; scripts/test builds it and starts the run under it.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr double HALTEN = 2.0;  // seconds; wine's server gives up after half of one
constexpr double FRIST = 2.0;   // seconds a stopped run has to end before it is killed

double jetzt() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

timespec dauer(double sekunden) {
    const auto ganz = static_cast<time_t>(sekunden);
    return {ganz, static_cast<long>((sekunden - static_cast<double>(ganz)) * 1e9)};
}

// How a process ended: an exit code, or the signal that ended it.
struct Ende {
    int code = 0;
    int signal = 0;
};

Ende ende_aus(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return {info.si_status, 0};
    return {128 + info.si_status, info.si_status};
}

// Ends this program as `e` says: by the same signal, so that a caller's loop
// sees the interrupt or the crash, with no core file of this program.
[[noreturn]] void enden(const Ende& e) {
    if (e.signal) {
        const rlimit kein_kern{0, 0};
        setrlimit(RLIMIT_CORE, &kein_kern);
        signal(e.signal, SIG_DFL);
        sigset_t nur;
        sigemptyset(&nur);
        sigaddset(&nur, e.signal);
        sigprocmask(SIG_UNBLOCK, &nur, nullptr);
        raise(e.signal);
    }
    std::exit(e.code);
}

// Starts BEFEHL with the signal mask this program found. With `todessignal`
// BEFEHL gets it when this program ends, also if that happened before the
// request took hold.
pid_t starten(char** befehl, const sigset_t& maske, int todessignal) {
    const pid_t eltern = getpid();
    const pid_t p = fork();
    if (p == 0) {
        if (todessignal && (prctl(PR_SET_PDEATHSIG, todessignal) != 0 || getppid() != eltern)) _exit(127);
        sigprocmask(SIG_SETMASK, &maske, nullptr);
        execvp(befehl[0], befehl);
        std::fprintf(stderr, "pidhalter: %s: %s\n", befehl[0], std::strerror(errno));
        _exit(127);
    }
    if (p < 0) {
        std::perror("pidhalter: fork");
        std::exit(1);
    }
    return p;
}

struct Prozess {
    pid_t pid, eltern;
};

// Every process with its parent, read from /proc.
std::vector<Prozess> prozesse() {
    std::vector<Prozess> alle;
    DIR* proc = opendir("/proc");
    if (!proc) return alle;
    while (const dirent* e = readdir(proc)) {
        char* ende = nullptr;
        const long pid = std::strtol(e->d_name, &ende, 10);
        if (*ende || pid <= 0 || pid > INT_MAX) continue;
        char pfad[64], zeile[512];
        std::snprintf(pfad, sizeof pfad, "/proc/%ld/stat", pid);
        FILE* f = std::fopen(pfad, "r");
        if (!f) continue;
        const bool gelesen = std::fgets(zeile, sizeof zeile, f) != nullptr;
        std::fclose(f);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const char* rest = gelesen ? std::strrchr(zeile, ')') : nullptr;
        char zustand = 0;
        long eltern = 0;
        if (rest && std::sscanf(rest + 1, " %c %ld", &zustand, &eltern) == 2) {
            alle.push_back({static_cast<pid_t>(pid), static_cast<pid_t>(eltern)});
        }
    }
    closedir(proc);
    return alle;
}

// The children of this process that have ended and wait to be reaped. A
// thread group leader whose other threads still run shows as a zombie in
// /proc but is not ended until they are; waitid tells, and leaves it.
std::vector<pid_t> beendete_kinder() {
    std::vector<pid_t> kinder;
    const pid_t selbst = getpid();
    for (const Prozess& p : prozesse()) {
        if (p.eltern != selbst) continue;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(p.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == p.pid) {
            kinder.push_back(p.pid);
        }
    }
    return kinder;
}

// Sends `signal` to every process below this one; false when there is none.
bool allen_senden(int signal) {
    const std::vector<Prozess> alle = prozesse();
    std::vector<pid_t> unten{getpid()};
    for (std::size_t i = 0; i < unten.size(); ++i) {
        for (const Prozess& p : alle) {
            if (p.eltern == unten[i]) unten.push_back(p.pid);
        }
    }
    for (std::size_t i = 1; i < unten.size(); ++i) kill(unten[i], signal);
    return unten.size() > 1;
}

// Stops every process below this one: `signal` first, SIGKILL to what still
// lives FRIST later. Returns once nothing of the run is left and every ended
// child is reaped; wine's server is among the stopped, so no pid needs
// holding any more.
void stoppen(int signal, const sigset_t& signale) {
    allen_senden(signal);
    const double bis = jetzt() + FRIST;
    for (;;) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (!allen_senden(jetzt() >= bis ? SIGKILL : 0)) return;
        const timespec zehntel = dauer(0.1);
        sigtimedwait(&signale, nullptr, &zehntel);
    }
}

int halten(char** befehl) {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("pidhalter: PR_SET_CHILD_SUBREAPER");
        return 1;
    }
    // Every signal this program answers is taken synchronously below;
    // BEFEHL starts with the mask this program found.
    sigset_t maske, signale;
    sigemptyset(&signale);
    for (const int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&signale, s);
    sigprocmask(SIG_BLOCK, &signale, &maske);
    const pid_t kind = starten(befehl, maske, 0);

    bool fertig = false;
    Ende ende;
    std::map<pid_t, double> gehalten;  // pid -> when it was seen ended
    for (;;) {
        if (!fertig) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(kind), &info, WEXITED | WNOHANG) == 0 && info.si_pid == kind) {
                ende = ende_aus(info);
                fertig = true;
            }
        }
        // BEFEHL itself is no wine program: it is reaped above, at once.
        for (const pid_t p : beendete_kinder()) {
            if (p != kind) gehalten.try_emplace(p, jetzt());
        }
        const double t = jetzt();
        std::erase_if(gehalten, [&](const auto& g) { return t - g.second >= HALTEN && waitpid(g.first, nullptr, WNOHANG) != 0; });
        // What BEFEHL left running (a display, wine's lingering server) ends
        // with it.
        if (fertig) {
            stoppen(SIGTERM, signale);
            enden(ende);
        }

        // Sleep until a child ends, a signal comes or the oldest held one
        // is due, at most a second.
        double warten = 1.0;
        for (const auto& [pid, seit] : gehalten) warten = std::min(warten, std::max(0.0, seit + HALTEN - t));
        const timespec frist = dauer(warten);
        const int s = sigtimedwait(&signale, nullptr, &frist);
        if (s == SIGINT || s == SIGTERM || s == SIGHUP) {
            stoppen(s, signale);
            enden({128 + s, s});
        }
    }
}

int weiter(char** befehl) {
    sigset_t maske, signale;
    sigemptyset(&signale);
    for (const int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&signale, s);
    sigprocmask(SIG_BLOCK, &signale, &maske);
    const pid_t kind = starten(befehl, maske, SIGKILL);
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(kind), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == kind) {
            enden(ende_aus(info));
        }
        const int s = sigwaitinfo(&signale, nullptr);
        if (s > 0 && s != SIGCHLD) kill(kind, s);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool mit_weiter = argc > 1 && std::strcmp(argv[1], "--weiter") == 0;
    char** befehl = argv + 1 + (mit_weiter ? 1 : 0);
    if (!*befehl) {
        std::fprintf(stderr, "usage: pidhalter [--weiter] BEFEHL...\n");
        return 2;
    }
    return mit_weiter ? weiter(befehl) : halten(befehl);
}
