#include "core/system/runinterruption.h"

#include "core/system/filewriting.h"

#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>
#include <QThread>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace runinterruption {

std::atomic<int> signalSeen{0};
// The pipe from the handler to the main thread; -1 while no watch exists.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

std::mutex listenerMutex;
std::map<int, std::function<void()>> &listeners()
{
    static std::map<int, std::function<void()>> registered;
    return registered;
}
int nextListenerId = 0;

extern "C" void onSignal(int signalNumber)
{
    // Only async-signal-safe work here: a flag and a byte to the pipe. The first
    // signal halts the run; later ones while it stops change nothing (a tool such
    // as timeout sends one to the process and one to its group), so that the
    // stopping run still writes what it keeps, its log among them.
    int expected = 0;
    if (!signalSeen.compare_exchange_strong(expected, signalNumber))
        return;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
}

struct SavedActions
{
    struct sigaction interrupt {};
    struct sigaction terminate {};
    struct sigaction hangup {};
};
SavedActions saved;
int readEnd = -1;

} // namespace runinterruption

QString RunInterruptSignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("SIGINT");
    }
}

RunInterruptedException::RunInterruptedException(int signalNumber)
    : QuelvarException(QStringLiteral("Stopped by %1; no report was written").arg(RunInterruptSignalName(signalNumber))),
      m_signal(signalNumber)
{
}

int RunInterruptSignal()
{
    return runinterruption::signalSeen.load();
}

void ThrowIfRunInterrupted()
{
    if (const int signalNumber = RunInterruptSignal())
        throw RunInterruptedException(signalNumber);
}

void ThrowIfReportInterrupted()
{
    static std::atomic<bool> held{false};
    if (!held.exchange(true)) {
        const QString holdMarker = qEnvironmentVariable("QUELVAR_TEST_HOLD_REPORT");
        if (!holdMarker.isEmpty()) {
            WriteWholeFile(holdMarker, "writing the report\n");
            for (int waited = 0; waited < 6000 && !RunInterruptSignal(); ++waited)
                QThread::msleep(10);
        }
    }
    ThrowIfRunInterrupted();
}

TRunInterruptWatch::TRunInterruptWatch(QObject *parent) : QObject(parent)
{
    using namespace runinterruption;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = fds[0];
    writeEnd.store(fds[1]);
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TRunInterruptWatch::deliver);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &saved.interrupt);
    sigaction(SIGTERM, &action, &saved.terminate);
    // A closed terminal stops the run as SIGTERM does, its log written.
    sigaction(SIGHUP, &action, &saved.hangup);
}

TRunInterruptWatch::~TRunInterruptWatch()
{
    using namespace runinterruption;
    if (!m_notifier)
        return;
    // Once a stop was asked for, the handler stays for the rest of the process: a
    // later signal (timeout's second one) must not end it while it ends by itself.
    if (signalSeen.load() == 0) {
        sigaction(SIGINT, &saved.interrupt, nullptr);
        sigaction(SIGTERM, &saved.terminate, nullptr);
        sigaction(SIGHUP, &saved.hangup, nullptr);
    }
    delete m_notifier;
    m_notifier = nullptr;
    const int fd = writeEnd.exchange(-1);
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

void TRunInterruptWatch::reset()
{
    runinterruption::signalSeen.store(0);
}

void TRunInterruptWatch::deliver()
{
    using namespace runinterruption;
    char buffer[16];
    while (::read(readEnd, buffer, sizeof buffer) > 0) {
    }
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard lock(listenerMutex);
        for (const auto &[id, step] : listeners())
            steps.push_back(step);
    }
    for (const std::function<void()> &step : steps)
        step();
}

TRunInterruptListener::TRunInterruptListener(std::function<void()> onInterrupt)
{
    using namespace runinterruption;
    std::lock_guard lock(listenerMutex);
    m_id = nextListenerId++;
    listeners().emplace(m_id, std::move(onInterrupt));
}

TRunInterruptListener::~TRunInterruptListener()
{
    using namespace runinterruption;
    std::lock_guard lock(listenerMutex);
    listeners().erase(m_id);
}
