/*
 * Gives tests scratch files, process checks and scoped environment changes. Failing to set up test
 * data throws, but an unreadable file reads as empty bytes. The process check and the start-record
 * parser both build on that.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtGlobal>

#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::file(const QString &name) const
{
    return m_dir.filePath(name);
}

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as failure too, so no test runs on truncated data.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool processEnded(qint64 pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state letter follows the parenthesised command name, so "412 (sh) Z 1" counts as ended.
    return stat.isEmpty() || stat.contains(") Z ");
}

void clearApplicationExit()
{
    // exec() clears the exit state when it starts and again when it returns.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    // This blocks until the quit queued above fires.
    QCoreApplication::exec();
}

QList<qint64> recordedStarts(const QString &recordFile, const QString &tool)
{
    QList<qint64> pids;
    for (const QByteArray &line : readAll(recordFile).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // "412 tool -x" yields 412; the size check skips the empty piece after the last newline.
        if (words.size() >= 2 && QString::fromLocal8Bit(words.at(1)) == tool)
            pids << words.at(0).toLongLong();
    }
    return pids;
}

// Only the name's pointer is kept, so the string must outlive the object.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char *name, const QString &value)
    : m_name(name), m_previous(qgetenv(name)), m_hadPrevious(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toLocal8Bit());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    // Tells a variable that was set but empty from one that was unset.
    if (m_hadPrevious)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

} // namespace testsupport
