#include "core/process/childprocess.h"

#include "core/system/runinterruption.h"

#include <cerrno>
#include <csignal>
#include <optional>
#include <set>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace childprocess_detail {

// What /proc tells of a process.
struct ProcessEntry
{
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t session = 0;
    char state = '?';
};

std::optional<ProcessEntry> entryOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid pgrp session ...": the name may hold blanks and
    // parentheses, so the fields are counted from the last ')'.
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 4 || fields.at(0).isEmpty())
        return std::nullopt;
    return ProcessEntry{pid, pid_t(fields.at(1).toInt()), pid_t(fields.at(3).toInt()), fields.at(0).at(0)};
}

std::vector<ProcessEntry> allProcesses()
{
    std::vector<ProcessEntry> entries;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool numeric = false;
        const pid_t pid = pid_t(name.toInt(&numeric));
        if (!numeric)
            continue;
        if (const std::optional<ProcessEntry> entry = entryOf(pid))
            entries.push_back(*entry);
    }
    return entries;
}

bool isDead(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

// Polls a condition every millisecond for at most the given time.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::usleep(1000);
    }
    return true;
}

// Once per process: orphans of our children's children come to us rather than
// to init, so that they stay findable and are reaped here.
void becomeSubreaper()
{
    static const bool done = [] {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        return true;
    }();
    (void)done;
}

// Stops every process of a run, parents before their children: a stopped
// process cannot start another, so the tree found is the whole tree. A run's
// processes are the child, the descendants of its processes and the orphans
// that came to us from the sessions of its processes (the child's own, and the
// sessions that a process of the run made for a tool of its own).
std::vector<pid_t> stopRun(pid_t child)
{
    const pid_t self = ::getpid();
    std::set<pid_t> members;
    std::set<pid_t> sessions{child};
    for (;;) {
        std::vector<pid_t> found;
        for (const ProcessEntry &entry : allProcesses()) {
            if (entry.pid == self || members.count(entry.pid) || isDead(entry.state))
                continue;
            const bool ours = entry.pid == child || members.count(entry.parent)
                              || (entry.parent == self && sessions.count(entry.session));
            if (ours) {
                found.push_back(entry.pid);
                sessions.insert(entry.session);
            }
        }
        if (found.empty())
            break;
        for (const pid_t pid : found) {
            ::kill(pid, SIGSTOP);
            members.insert(pid);
        }
        // Only once a process has stopped is the list of its children final.
        for (const pid_t pid : found)
            waitFor([pid] {
                const std::optional<ProcessEntry> entry = entryOf(pid);
                return !entry || entry->state == 'T' || entry->state == 't' || isDead(entry->state);
            }, 1000);
    }
    return {members.begin(), members.end()};
}

// Kills the stopped processes of a run and waits until they are gone. The
// child itself is left to its QProcess; the others became ours when their
// parents died (we are their subreaper) and are reaped here.
void killRun(const std::vector<pid_t> &members, pid_t child)
{
    for (const pid_t pid : members)
        ::kill(pid, SIGKILL);
    const std::set<pid_t> run(members.begin(), members.end());
    const pid_t self = ::getpid();
    for (const pid_t pid : members) {
        if (pid == child)
            continue;
        waitFor([pid, self, &run] {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return true;
            const std::optional<ProcessEntry> entry = entryOf(pid);
            if (!entry)
                return true;
            if (!isDead(entry->state))
                return false;
            // A zombie comes to us once its parent of the run has died; a
            // parent outside the run reaps it itself.
            return entry->parent != self && !run.count(entry->parent);
        }, 5000);
    }
}

// Our own children as the kernel lists them, thread by thread; nothing when it
// cannot tell (a kernel without these lists, or a thread that ended meanwhile).
std::optional<std::vector<pid_t>> ownChildren()
{
    const QString tasks = QStringLiteral("/proc/self/task/");
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return std::nullopt;
    std::vector<pid_t> children;
    for (const QString &thread : threads) {
        QFile file(tasks + thread + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray &id : file.readAll().split(' ')) {
            bool numeric = false;
            const pid_t pid = pid_t(id.trimmed().toInt(&numeric));
            if (numeric)
                children.push_back(pid);
        }
    }
    return children;
}

// Whether a process of the ended child's session lives on as our child. Only
// such an orphan (given to us as the subreaper when its parent of the run died)
// can lead to what the run left behind; without one the walk over every
// process of the machine finds nothing.
bool mayHaveLeftovers(pid_t child)
{
    const std::optional<std::vector<pid_t>> children = ownChildren();
    if (!children)
        return true;
    const pid_t self = ::getpid();
    for (const pid_t pid : *children) {
        const std::optional<ProcessEntry> entry = entryOf(pid);
        if (entry && entry->parent == self && entry->session == child && !isDead(entry->state))
            return true;
    }
    return false;
}

void endRun(pid_t child)
{
    killRun(stopRun(child), child);
}

// Ends what an ended child left running.
void endLeftovers(pid_t child)
{
    if (mayHaveLeftovers(child))
        endRun(child);
}

// Waits until the process ends or the deadline passes, delivering the calling
// thread's events meanwhile. Returns whether the process ended.
bool waitDelivering(QProcess &process, const QDeadlineTimer &deadline)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    // A thread without an event dispatcher (one not started as a QThread) has
    // no queue to drain and cannot be told of the end; it waits blocked.
    if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance())
        return process.waitForFinished(deadline.isForever() ? -1 : int(deadline.remainingTime()));

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    if (!deadline.isForever()) {
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(int(deadline.remainingTime()));
    }
    // A run asked to stop (Ctrl+C, SIGTERM) does not wait for its tool: the
    // request is a flag that any thread may read, looked at a few times a second.
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&loop] {
        if (RunInterruptSignal())
            loop.quit();
    });
    stopCheck.start(50);
    // The process may have ended between the state check and the connection.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return process.state() == QProcess::NotRunning;
}

void bindToUs(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // A session of its own: signals meant for our terminal do not reach the child.
        ::setsid();
        // The child dies with us, even when we are killed; should we have died
        // before this line, it goes at once.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
}

} // namespace childprocess_detail

ProcessTimeoutError::ProcessTimeoutError() : SystemException(QStringLiteral("Operation timed out")) {}

int RunAndWait(const QString &program, const QStringList &arguments, int showMode, int milliseconds,
               const ChildRunOptions &options)
{
    using namespace childprocess_detail;
    if (program.isEmpty())
        return -1;
    becomeSubreaper();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (showMode == ShowModeHidden) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    if (!options.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &variable : options.environment)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(environment);
    }
    childprocess_detail::bindToUs(process);

    const QDeadlineTimer deadline(milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                   : QDeadlineTimer(milliseconds, Qt::PreciseTimer));
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    const pid_t child = pid_t(process.processId());

    if (!waitDelivering(process, deadline)) {
        endRun(child);
        process.kill();
        process.waitForFinished(-1);
        ThrowIfRunInterrupted();
        throw ProcessTimeoutError();
    }
    // What a hidden tool left running ends with it. A shown child may have
    // handed its file to a desktop program that the user closes.
    if (showMode == ShowModeHidden)
        endLeftovers(child);
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}

bool StartChild(const QString &program, const QStringList &arguments)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        throw SystemException(QStringLiteral("A child process can only be started on the application's thread"));
    if (program.isEmpty())
        return false;
    // The process object belongs to the application, which ends a child still
    // running when it quits; the child also dies with us when we are killed.
    auto *process = new QProcess(application);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    childprocess_detail::bindToUs(*process);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(application, &QCoreApplication::aboutToQuit, process, [process] {
        process->kill();
        process->waitForFinished(-1);
    });
    process->start();
    if (!process->waitForStarted(-1)) {
        delete process;
        return false;
    }
    return true;
}

bool StartDetachedChild(const QString &program, const QStringList &arguments)
{
    const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    std::vector<QByteArray> texts;
    texts.reserve(size_t(arguments.size()) + 1);
    texts.push_back(QFile::encodeName(found));
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    // A session of its own, as a desktop program started by us would have; the signal
    // mask and dispositions the child starts with are the defaults.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    // Reaped once it ended; a child that outlives us is reaped by the system.
    auto *reaper = new QTimer(QCoreApplication::instance());
    reaper->setInterval(200);
    QObject::connect(reaper, &QTimer::timeout, reaper, [reaper, child] {
        const pid_t ended = waitpid(child, nullptr, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            reaper->deleteLater();
    });
    reaper->start();
    return true;
}

int RunAndWait(const QString &commandLine, int showMode, int milliseconds)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return -1;
    const QString program = parts.takeFirst();
    return RunAndWait(program, parts, showMode, milliseconds);
}

