/*
 * Turns SIGTERM and SIGHUP into a normal end of the event loop. The handler writes a byte to one
 * end of a socket pair; a notifier on the other end wakes the loop, which then quits.
 */
#include "termination.h"

#include "common/log.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Shared by the whole process because a signal handler gets no object, so only one watch may exist
// at a time.
int g_fds[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here.
    [[maybe_unused]] const auto written = ::write(g_fds[0], &byte, 1);
}

} // namespace

TerminationWatch::TerminationWatch(QObject *parent) : QObject(parent)
{
    // Without the pair no handler is installed, and the signals keep their previous effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatch::received);
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

TerminationWatch::~TerminationWatch()
{
    // Handlers go before the descriptors, or a late signal would write to a closed one.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    if (g_fds[0] >= 0) {
        ::close(g_fds[0]);
        ::close(g_fds[1]);
        g_fds[0] = g_fds[1] = -1;
    }
}

void TerminationWatch::received()
{
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(g_fds[1], &byte, 1);
    blog(QStringLiteral("Shutdown: the session asked the terminal to stop; closing the window"));
    QCoreApplication::quit();
}
