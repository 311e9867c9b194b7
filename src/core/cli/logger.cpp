#include "core/cli/logger.h"

#include "core/cli/cliparser.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <unicode/ucnv.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace clidebuglog {

// The system's ANSI code page: Windows-1252 unless QUELVAR_ANSI_CODEPAGE names another.
QByteArray ansiCodePageName()
{
    const QByteArray name = qgetenv("QUELVAR_ANSI_CODEPAGE");
    return name.isEmpty() ? QByteArray("windows-1252") : name;
}

struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openAnsi()
{
    UErrorCode status = U_ZERO_ERROR;
    Converter conv(ucnv_open(ansiCodePageName().constData(), &status));
    if (U_FAILURE(status))
        conv.reset();
    return conv;
}

// The text in the ANSI code page; with `exact`, nothing when a character has no
// place in it. Characters without one are otherwise written as "?".
std::optional<QByteArray> toAnsi(const QString &text, bool exact)
{
    Converter conv = openAnsi();
    if (!conv)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (exact) {
        ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setSubstChars(conv.get(), "?", 1, &status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    const int32_t length = static_cast<int32_t>(text.size());
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(conv.get())), Qt::Uninitialized);
    const int32_t written = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), src, length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.truncate(written);
    if (exact) {
        // A character that maps only one way (a best fit) does not come back the same.
        status = U_ZERO_ERROR;
        std::vector<UChar> back(static_cast<size_t>(written) * 2 + 1);
        const int32_t n = ucnv_toUChars(conv.get(), back.data(), static_cast<int32_t>(back.size()), out.constData(),
                                        written, &status);
        if (U_FAILURE(status)
            || QStringView(reinterpret_cast<const char16_t *>(back.data()), n) != QStringView(text))
            return std::nullopt;
    }
    return out;
}

QByteArray utf16le(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// The bytes that append text to a file: in the encoding the file has (by its
// first two bytes), or for a new file in ANSI when the text fits the code page
// and else in UTF-8 after its byte-order mark.
QByteArray encodeForAppend(const QString &text, const QByteArray &head, bool newFile)
{
    if (newFile) {
        if (const auto ansi = toAnsi(text, true))
            return *ansi;
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    if (head.startsWith("\xFF\xFE"))
        return utf16le(text);
    if (head.startsWith("\xEF\xBB"))
        return text.toUtf8();
    return toAnsi(text, false).value_or(text.toLatin1());
}

// Short date and long time of the system locale, without a time zone.
QString timestamp()
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), timeFormat.trimmed());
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
        QFile::remove(m_logfile);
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
    QFile file(m_logfile);
    const bool newFile = !file.exists();
    QByteArray head;
    if (!newFile && file.open(QIODevice::ReadOnly)) {
        head = file.read(2);
        file.close();
    }
    const QByteArray bytes = clidebuglog::encodeForAppend(line, head, newFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size())
        return;
    if (!m_failureReported) {
        m_failureReported = true;
        const QByteArray message = "Debug log: cannot write " + m_logfile.toLocal8Bit() + ": "
            + file.errorString().toLocal8Bit() + '\n';
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), stderr);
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
