// A stand-in program for the tests of dbhalt. The test copies it under the names it
// wants stopped (fbguard.exe, notepad.exe, ...) and starts the copies itself.
//
//   stopper_dummy sleep
//       waits until it is killed.
//   stopper_dummy guardian SERVER WITNESS REPORT
//       a guardian: becomes the reaper of its orphaned descendants, starts the program
//       SERVER as "server WITNESS REPORT" and waits until it is killed.
//   stopper_dummy server WITNESS REPORT
//       a server: starts the program WITNESS as "witness REPORT" and waits.
//   stopper_dummy witness REPORT
//       counts how often its parent dies. The kernel queues the parent-death signal each
//       time the witness is handed to a new parent: when the server dies while its guardian
//       still lives, the witness goes to the guardian and, when the guardian dies in turn,
//       to the namespace's init (2 signals); when the guardian has died first, the server's
//       death hands the witness straight to init (1 signal). The count is a real-time
//       signal count, so no death is lost however fast they follow each other.
//       On SIGTERM it writes the count to REPORT and ends. It writes "ready" to REPORT
//       once it is set up.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

[[noreturn]] void waitForever()
{
    for (;;)
        pause();
}

void writeReport(const char* path, const std::string& text)
{
    const std::string tmp = std::string(path) + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(tmp.c_str(), path);
    }
}

pid_t spawn(const char* program, const char* const* args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execv(program, const_cast<char* const*>(args));
        _exit(127);
    }
    return pid;
}

int witness(const char* report)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGRTMIN);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    if (prctl(PR_SET_PDEATHSIG, SIGRTMIN) != 0)
        return 2;
    writeReport(report, "ready");
    int deaths = 0;
    for (;;) {
        const int sig = sigwaitinfo(&set, nullptr);
        if (sig == SIGRTMIN) {
            ++deaths;
        } else if (sig == SIGTERM) {
            // Standard signals are taken before real-time ones: count what is still queued.
            sigset_t rt;
            sigemptyset(&rt);
            sigaddset(&rt, SIGRTMIN);
            const timespec zero{0, 0};
            while (sigtimedwait(&rt, nullptr, &zero) == SIGRTMIN)
                ++deaths;
            writeReport(report, std::to_string(deaths));
            return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "sleep";
    if (mode == "sleep")
        waitForever();
    if (mode == "guardian" && argc == 5) {
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
            return 2;
        const char* args[] = {argv[2], "server", argv[3], argv[4], nullptr};
        if (spawn(argv[2], args) < 0)
            return 2;
        waitForever();
    }
    if (mode == "server" && argc == 4) {
        const char* args[] = {argv[2], "witness", argv[3], nullptr};
        if (spawn(argv[2], args) < 0)
            return 2;
        waitForever();
    }
    if (mode == "witness" && argc == 3)
        return witness(argv[2]);
    std::fprintf(stderr, "usage: %s sleep | guardian SERVER WITNESS REPORT | server WITNESS REPORT | witness REPORT\n",
                 argv[0]);
    return 2;
}
