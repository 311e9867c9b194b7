#pragma once

#include "core/system/quelvarexception.h"

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// A run stopped by SIGINT (Ctrl+C), SIGTERM or SIGHUP (its terminal closed). A
// command-line run ends with 128 and the signal's number (130, 143, 129), as
// shells expect.
class RunInterruptedException : public QuelvarException
{
public:
    explicit RunInterruptedException(int signalNumber);

    int signalNumber() const noexcept { return m_signal; }
    int exitCode() const noexcept { return 128 + m_signal; }

private:
    int m_signal;
};

// The signal that asked the run to stop; 0 while none came. Safe on any thread.
int RunInterruptSignal();
// "SIGINT", "SIGTERM" or "SIGHUP".
QString RunInterruptSignalName(int signalNumber);
// Raises RunInterruptedException once a stop was asked for. Long runs call it
// between their items, so that they stop at a clean point.
void ThrowIfRunInterrupted();
// The stop check of a report writer, between its rows and before it makes its
// file the report: raises RunInterruptedException once a stop was asked for.
// A test holds a run here to stop it while it writes its report: when the
// variable QUELVAR_TEST_HOLD_REPORT names a file, the first check of the run
// creates that file and waits (at most a minute) for a stop.
void ThrowIfReportInterrupted();

// Catches SIGINT, SIGTERM and SIGHUP for the life of this object (one at a time, made
// on the main thread after the application object). The handler itself only
// records the signal and writes a byte to a pipe; the main thread's event loop
// reads it and tells the listeners, which stop what they run (a script halts as
// its Stop button does). Work that keeps the main thread busy sees the
// request through ThrowIfRunInterrupted. Later signals change nothing: nothing
// the program does waits without an end (a pipe or a device is never opened as
// a file), so the run always reaches its stop.
class TRunInterruptWatch : public QObject
{
    Q_OBJECT

public:
    explicit TRunInterruptWatch(QObject *parent = nullptr);
    ~TRunInterruptWatch() override;

    // Forgets a signal that came (a new run starts; for tests).
    static void reset();

private:
    void deliver();

    QSocketNotifier *m_notifier = nullptr;
};

// Registers a step to run on the main thread when a stop is asked for, for the
// life of this object.
class TRunInterruptListener
{
public:
    explicit TRunInterruptListener(std::function<void()> onInterrupt);
    ~TRunInterruptListener();
    TRunInterruptListener(const TRunInterruptListener &) = delete;
    TRunInterruptListener &operator=(const TRunInterruptListener &) = delete;

private:
    int m_id;
};
