#pragma once

#include "core/system/systemexception.h"

#include <QString>
#include <QStringList>

// Show modes of a child's window: the tools of the API layer run hidden, the
// HTML printing runs shown. Without a console window per child, a hidden child's
// output is discarded and a shown child's output goes to our own terminal.
constexpr int ShowModeHidden = 0;
constexpr int ShowModeNormal = 1;

// Raised by RunAndWait when the child outlives its time limit: "Operation timed out".
class ProcessTimeoutError : public SystemException
{
public:
    ProcessTimeoutError();
};

// Where a child runs besides its command line.
struct ChildRunOptions
{
    // The child's working folder; empty: ours.
    QString workingDirectory;
    // Variables set (or replaced) in the child's copy of our environment.
    QStringList environment;  // "NAME=value"
};

// Runs the command line as a child process in a session of its own and waits
// for it to end while the calling thread keeps delivering its queued calls and
// timers (never user input). The command line is split into the program and its
// arguments by the usual double-quote rules; no shell is involved.
// Returns the child's exit code, or -1 when it could not be started or when it
// crashed. A child still running after `milliseconds` (counted from its start;
// -1 means no limit) is killed and ProcessTimeoutError is raised.
//
// A run never leaves a process behind: on a time-out the child and everything
// it started, however deep and in whatever session, is stopped and killed
// before RunAndWait returns; a hidden child's leftovers are ended when it ends.
// Each child also dies with the thread that started it, so that a tool started
// by a killed child goes with it.
int RunAndWait(const QString &commandLine, int showMode, int milliseconds);
int RunAndWait(const QString &program, const QStringList &arguments, int showMode, int milliseconds,
               const ChildRunOptions &options = {});

// Starts the program with its arguments and returns at once (false when it
// could not be started). The child runs beside us in a session of its own and
// ends with this program at the latest: when the application quits or we are
// killed. Call it on the application's thread, which reaps the child; elsewhere
// it raises SystemException.
bool StartChild(const QString &program, const QStringList &arguments);

// Starts the program with its arguments beside us, in a session of its own, and
// returns at once (false when it could not be started); it outlives us. The child is
// made without copying our memory, so that starting it costs the calling thread (the
// window's) the same whatever our size; it is reaped when it ends. Call it on a thread
// with an event loop.
bool StartDetachedChild(const QString &program, const QStringList &arguments);
