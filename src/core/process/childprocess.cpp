#include "core/process/childprocess.h"

#include <csignal>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace childprocess_detail {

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
    // The process may have ended between the state check and the connection.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return process.state() == QProcess::NotRunning;
}

} // namespace childprocess_detail

ProcessTimeoutError::ProcessTimeoutError() : SystemException(QStringLiteral("Operation timed out")) {}

int RunAndWait(const QString &program, const QStringList &arguments, int showMode, int milliseconds)
{
    if (program.isEmpty())
        return -1;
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
    // A session of its own: signals meant for our terminal do not reach the child.
    process.setChildProcessModifier([] { ::setsid(); });

    const QDeadlineTimer deadline(milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                   : QDeadlineTimer(milliseconds, Qt::PreciseTimer));
    process.start();
    if (!process.waitForStarted(-1))
        return -1;

    if (!childprocess_detail::waitDelivering(process, deadline)) {
        // The child leads a session and process group of its own: end the whole
        // group, so that tools the child started do not outlive it.
        if (const qint64 pid = process.processId(); pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process.kill();
        process.waitForFinished(-1);
        throw ProcessTimeoutError();
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}

int RunAndWait(const QString &commandLine, int showMode, int milliseconds)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return -1;
    const QString program = parts.takeFirst();
    return RunAndWait(program, parts, showMode, milliseconds);
}

int PrintHTMLPreview(const QString &file)
{
    return RunAndWait(QStringLiteral("xdg-open"), {file}, ShowModeNormal, -1);
}

int PrintHTMLFile(const QString &file)
{
    return PrintHTMLPreview(file);
}
