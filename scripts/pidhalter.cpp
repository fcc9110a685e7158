// Keeps the pids of ended processes taken for two seconds.
//
// When the last thread of a Windows process has ended, wine's server probes
// the process's unix pid for half a second and then sends SIGKILL to it if
// the pid still exists. A process reaped within that time leaves its pid
// free, and a new process that gets the pid then is killed as it starts: a
// test's CreateProcess fails with error 1359. A pid stays taken until its
// process is reaped, so under this program nothing is reaped younger than
// two seconds.
//
//   pidhalter BEFEHL...           runs BEFEHL as the subreaper of everything
//                                 below it: every orphan comes here and is
//                                 reaped two seconds after it ended. Ends
//                                 with BEFEHL's exit code once the ended
//                                 processes it holds are reaped.
//   pidhalter --weiter BEFEHL...  runs BEFEHL and ends with its exit code
//                                 without reaping it: the ended process
//                                 passes to the subreaper above, which holds
//                                 its pid (a wine program CTest started, which
//                                 CTest would reap at once).
//
// Linux only; scripts/test builds it and starts the run under it.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double HALTEN = 2.0;  // seconds; wine's server gives up after half of one

pid_t kind = 0;

double jetzt() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void weitergeben(int signal) {
    if (kind > 0) kill(kind, signal);
}

int exitcode(const siginfo_t& info) { return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status; }

// Starts BEFEHL with the signal mask and handlers this program found.
pid_t starten(char** befehl, const sigset_t& maske, int todessignal) {
    const pid_t p = fork();
    if (p == 0) {
        if (todessignal) prctl(PR_SET_PDEATHSIG, todessignal);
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

// The ended, not yet reaped children of this process, read from /proc.
std::vector<pid_t> beendete_kinder() {
    std::vector<pid_t> kinder;
    DIR* proc = opendir("/proc");
    if (!proc) return kinder;
    const pid_t selbst = getpid();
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
        if (rest && std::sscanf(rest + 1, " %c %ld", &zustand, &eltern) == 2 && zustand == 'Z' && eltern == selbst) {
            kinder.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(proc);
    return kinder;
}

int weiter(char** befehl) {
    sigset_t maske;
    sigprocmask(SIG_SETMASK, nullptr, &maske);
    kind = starten(befehl, maske, SIGKILL);
    struct sigaction weiterleiten{};
    weiterleiten.sa_handler = weitergeben;
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &weiterleiten, nullptr);
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(kind), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) return 1;
    }
    return exitcode(info);
}

int halten(char** befehl) {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("pidhalter: PR_SET_CHILD_SUBREAPER");
        return 1;
    }
    char selbst[PATH_MAX]{};
    const ssize_t n = readlink("/proc/self/exe", selbst, sizeof selbst - 1);
    if (n > 0) setenv("KV_PIDHALTER", selbst, 1);

    sigset_t maske, kindsignal;
    sigemptyset(&kindsignal);
    sigaddset(&kindsignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &kindsignal, &maske);
    kind = starten(befehl, maske, 0);
    // Ctrl-C reaches the whole process group; BEFEHL decides what it means.
    signal(SIGINT, SIG_IGN);
    struct sigaction weiterleiten{};
    weiterleiten.sa_handler = weitergeben;
    for (const int s : {SIGTERM, SIGHUP}) sigaction(s, &weiterleiten, nullptr);

    int code = -1;
    struct Gehalten {
        pid_t pid;
        double seit;
    };
    std::vector<Gehalten> gehalten;
    for (;;) {
        if (code < 0) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(kind), &info, WEXITED | WNOHANG) == 0 && info.si_pid == kind) {
                code = exitcode(info);
            }
        }
        const double t = jetzt();
        for (const pid_t p : beendete_kinder()) {
            const bool bekannt = std::ranges::any_of(gehalten, [&](const Gehalten& g) { return g.pid == p; });
            if (p != kind && !bekannt) gehalten.push_back({p, t});
        }
        std::erase_if(gehalten, [&](const Gehalten& g) {
            return t - g.seit >= HALTEN && waitpid(g.pid, nullptr, WNOHANG) != 0;
        });
        if (code >= 0 && gehalten.empty()) return code;

        // Sleep until a child ends or the oldest held one is due, at most a second.
        double warten = 1.0;
        for (const auto& g : gehalten) warten = std::min(warten, std::max(0.0, g.seit + HALTEN - t));
        const timespec frist{0, static_cast<long>(warten * 1e9)};
        const timespec sekunde{1, 0};
        sigtimedwait(&kindsignal, nullptr, warten >= 1.0 ? &sekunde : &frist);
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
