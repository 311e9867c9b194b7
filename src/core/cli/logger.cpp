#include "core/cli/logger.h"

#include "core/cli/cliparser.h"
#include "core/system/filewriting.h"
#include "core/text/ansicodepage.h"
#include "core/text/dateformat.h"
#include "core/text/stringcollection.h"
#include "core/text/texterror.h"
#include "core/text/textfileencoding.h"

#include <QDateTime>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace clidebuglog {

// The log may hold what users would rather keep to themselves (paths, names,
// connect strings without their passwords): a new log file is readable by its
// owner only. Replacing an empty file keeps its permissions.
void createPrivately(const QString &file)
{
    CreateNewFile(file, QByteArrayView(), true);
}

// Appends in the encoding the file already has; a new file gets the automatic one.
void appendText(const QString &text, const QString &file)
{
    if (!QFile::exists(file))
        createPrivately(file);
    try {
        if (StringCollection)
            StringCollection->SaveAppendStr(text, file);
        else
            TStringCollection().SaveAppendStr(text, file);
    } catch (const TextFileError &) {
        // A character the log's code page cannot hold: the line goes in with the
        // code page's substitute for it rather than not at all.
        const std::optional<TTextFileEncoding> encoding = TextFileEncodingOf(file);
        if (encoding != TTextFileEncoding::Ansi && encoding != TTextFileEncoding::Legacy)
            throw;
        const CodePageConverter &codePage =
            encoding == TTextFileEncoding::Legacy ? ThreadLegacyCodePage() : ThreadAnsiCodePage();
        AppendToFile(file, codePage.encode(text));
    }
}

// Short date and long time of the system locale, without a time zone.
QString timestamp()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), LongTimeFormat(locale));
}

std::unique_ptr<TLogger> &processLog()
{
    static std::unique_ptr<TLogger> log;
    return log;
}

} // namespace clidebuglog

TLogger::TLogger()
    : TLogger(CLIParser().ConsoleFile())
{
}

TLogger::TLogger(const QString &logfile)
    : m_logfile(logfile)
    , m_isLogging(!logfile.isEmpty())
{
    if (m_isLogging)
        StartLog();
}

void TLogger::StartLog()
{
    if (!m_isLogging)
        return;
    {
        QMutexLocker lock(&m_mutex);
        // A log begins empty: the old one is deleted by the write rule, which
        // keeps a read-only file (the log then goes on at its end).
        try {
            if (QFileInfo(m_logfile).isFile())
                DeleteFileChecked(m_logfile);
            clidebuglog::createPrivately(m_logfile);
        } catch (const FileWriteError &) {
            // The log must never disturb its caller.
        }
    }
    Debug(QStringLiteral("Log started"));
}

void TLogger::Debug(const QString &s)
{
    if (!m_isLogging)
        return;
    try {
        appendLine(s);
    } catch (...) {
        // The log must never disturb its caller.
    }
}

void TLogger::Debug(const QString &s, qint64 x)
{
    Debug(s + QString::number(x));
}

void TLogger::appendLine(const QString &s)
{
    QMutexLocker lock(&m_mutex);
    // Stamped under the lock, so the lines of the file are in time order.
    const QString line = clidebuglog::timestamp() + QLatin1Char(' ') + s + QStringLiteral("\r\n");
    try {
        clidebuglog::appendText(line, m_logfile);
    } catch (const std::exception &e) {
        if (!m_failureReported) {
            m_failureReported = true;
            const QByteArray message = "Debug log: cannot write " + m_logfile.toLocal8Bit() + ": " + e.what() + '\n';
            std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), stderr);
        }
    }
}

TLogger &DebugLog()
{
    static TLogger silent{QString()};
    const auto &log = clidebuglog::processLog();
    return log ? *log : silent;
}

void CreateDebugLog()
{
    clidebuglog::processLog() = std::make_unique<TLogger>();
}

void DestroyDebugLog()
{
    clidebuglog::processLog().reset();
}
