#include "platform/ShutdownSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number) {
    if (!g_received)
        g_received = number;
    // write() may change errno under the code that was interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
}  // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
    // The pipe is made once per process. It is non-blocking, so the handler cannot hang on a full
    // pipe and the reading loop ends when it is empty.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    if (g_pipe[0] >= 0) {
        m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::onReadable);
    }
    install();
}

ShutdownSignals::~ShutdownSignals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s : kSignals)
        ::sigaction(s, &dfl, nullptr);
}

void ShutdownSignals::install() {
    // Without a pipe the signals keep their present action.
    if (g_pipe[1] < 0)
        return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

int ShutdownSignals::received() {
    return g_received;
}

void ShutdownSignals::onReadable() {
    unsigned char buf[16];
    int number = 0;
    ssize_t n;
    // Signals that arrived together give one requested(), with the last number.
    while ((n = ::read(g_pipe[0], buf, sizeof buf)) > 0)
        number = buf[n - 1];
    if (number)
        emit requested(number);
}
