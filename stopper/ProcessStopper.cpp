#include "ProcessStopper.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace dbhalt {

namespace {

constexpr std::string_view DeletedSuffix = " (deleted)";

bool readLink(const std::string& path, std::string& target)
{
    char buf[PATH_MAX + 32];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf))
        return false;
    target.assign(buf, static_cast<size_t>(n));
    return true;
}

bool readSmallFile(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    content.clear();
    char buf[1024];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        content.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return n == 0;
}

// State letter and start time from /proc/<pid>/stat; the command name in parentheses
// may itself hold spaces and parentheses, so the fields are counted after the last ')'.
bool readStat(pid_t pid, char& state, unsigned long long& startTime)
{
    std::string stat;
    if (!readSmallFile("/proc/" + std::to_string(pid) + "/stat", stat))
        return false;
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    state = stat[close + 2];
    // Field 3 is the state; the start time is field 22.
    size_t pos = close + 2;
    for (int field = 3; field < 22; ++field) {
        pos = stat.find(' ', pos);
        if (pos == std::string::npos)
            return false;
        ++pos;
    }
    startTime = std::strtoull(stat.c_str() + pos, nullptr, 10);
    return true;
}

bool isEnded(char state) { return state == 'Z' || state == 'X'; }

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

bool sendKill(int pidFd)
{
#ifdef SYS_pidfd_send_signal
    return ::syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0) == 0;
#else
    (void)pidFd;
    return false;
#endif
}

// A process being stopped: through its pidfd where the kernel offers one, so that neither
// the signal nor the wait can reach a later process that was given the same pid.
struct Target {
    Process process;
    int pidFd = -1;
};

// Stops one process; false when it cannot be stopped (no right to, or gone already).
bool stopOne(const Process& p, Target& target)
{
    target.process = p;
    target.pidFd = openPidFd(p.pid);
    char state = 0;
    unsigned long long startTime = 0;
    // Same process as in the list? (checked after the pidfd is held, so it stays the same)
    if (!readStat(p.pid, state, startTime) || startTime != p.startTime || isEnded(state)) {
        if (target.pidFd >= 0)
            ::close(target.pidFd);
        target.pidFd = -1;
        return false;
    }
    bool sent;
    if (target.pidFd >= 0)
        sent = sendKill(target.pidFd) || (errno == ENOSYS && ::kill(p.pid, SIGKILL) == 0);
    else
        sent = ::kill(p.pid, SIGKILL) == 0;
    if (!sent && target.pidFd >= 0) {
        ::close(target.pidFd);
        target.pidFd = -1;
    }
    return sent;
}

bool hasEnded(const Target& t)
{
    if (t.pidFd >= 0) {
        pollfd pfd{t.pidFd, POLLIN, 0};
        return ::poll(&pfd, 1, 0) != 0;  // readable once the process has ended; an error counts as ended
    }
    char state = 0;
    unsigned long long startTime = 0;
    return !readStat(t.process.pid, state, startTime) || startTime != t.process.startTime || isEnded(state);
}

std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::vector<Process> runningProcesses()
{
    std::vector<Process> list;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return list;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        Process p;
        p.pid = static_cast<pid_t>(pid);
        // Kernel threads have no executable; other users' processes may not be readable.
        if (!readLink("/proc/" + std::string(entry->d_name) + "/exe", p.image))
            continue;
        // A program replaced on disk while running (an upgrade) is still the same program.
        if (p.image.size() > DeletedSuffix.size() && p.image.ends_with(DeletedSuffix))
            p.image.resize(p.image.size() - DeletedSuffix.size());
        char state = 0;
        if (!readStat(p.pid, state, p.startTime) || isEnded(state))
            continue;
        list.push_back(std::move(p));
    }
    ::closedir(dir);
    return list;
}

std::string upper(std::string_view text)
{
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8)
        return asciiUpper(text);
    std::string out;
    out.reserve(text.size());
    std::mbstate_t in{};
    size_t i = 0;
    while (i < text.size()) {
        wchar_t wc = 0;
        const locale_t old = ::uselocale(utf8);
        size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &in);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
            ::uselocale(old);
            // Not UTF-8 (or an embedded NUL): keep the byte as it is.
            out += asciiUpper(text.substr(i, 1));
            in = std::mbstate_t{};
            ++i;
            continue;
        }
        const wchar_t up = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wc)));
        char buf[MB_LEN_MAX];
        std::mbstate_t st{};
        const size_t m = std::wcrtomb(buf, up, &st);
        ::uselocale(old);
        if (m == static_cast<size_t>(-1))
            out.append(text.substr(i, n));
        else
            out.append(buf, m);
        i += n;
    }
    return out;
}

std::string_view fileName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool matches(const Process& process, const std::vector<std::string>& wantedUpper)
{
    const std::string image = upper(process.image);
    const std::string_view name = fileName(image);
    for (const std::string& wanted : wantedUpper)
        if (!wanted.empty() && (image == wanted || name == wanted))
            return true;
    return false;
}

void stopAll(const std::vector<std::string>& names, std::chrono::milliseconds timeout)
{
    std::vector<std::string> wanted;
    for (const std::string& n : names)
        wanted.push_back(upper(n));

    std::vector<Target> stopped;
    for (const Process& p : runningProcesses()) {
        if (!matches(p, wanted))
            continue;
        Target t;
        if (stopOne(p, t))
            stopped.push_back(t);
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (Target& t : stopped) {
        while (!hasEnded(t) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (t.pidFd >= 0)
            ::close(t.pidFd);
    }
}

std::vector<std::vector<std::string>> nameSetsFor(std::string_view argument)
{
    const std::string arg = upper(argument);
    if (arg == "-G")
        // The guardian restarts a server that ends, so the guardians go first.
        return {{"fbguard.exe", "fbguard"}, {"fbserver.exe", "firebird", "fbserver"}};
    if (arg == "-C")
        return {{"fbcontrol.exe", "fbmgr.bin"}};
    if (arg.empty())
        return {};
    return {{std::string(argument)}};
}

}  // namespace dbhalt
