#include "QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};

// The write end is what the handler may touch; a signal handler can reach nothing else. Only
// one QuitSignals exists in a process, and it owns these while it lives.
int writeEnd = -1;
int readEnd = -1;
std::array<struct sigaction, quitSignals.size()> previous{};

extern "C" void onQuitSignal(int number)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full socket means a quit is pending already; the byte may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

// Whether a QuitSignals object reads the socket pair now; a second one stays inert.
bool taken = false;

} // namespace

bool QuitSignals::catchEarly()
{
    if (writeEnd != -1)
        return true;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return false;
    readEnd = pair[0];
    writeEnd = pair[1];

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        sigaction(quitSignals[i], &action, &previous[i]);
    return true;
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (taken || !catchEarly())
        return;
    taken = true;
    // Level-triggered: bytes written before the event loop ran are reported once it does.
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPending);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        sigaction(quitSignals[i], &previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(writeEnd);
    ::close(readEnd);
    writeEnd = -1;
    readEnd = -1;
    taken = false;
}

void QuitSignals::readPending()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(readEnd, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}
