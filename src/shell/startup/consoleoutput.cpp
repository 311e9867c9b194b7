#include "shell/startup/consoleoutput.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace shellconsole {

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace shellconsole

void WriteStandardOutput(const QString &text)
{
    shellconsole::write(stdout, text);
}

void WriteStandardError(const QString &text)
{
    shellconsole::write(stderr, text);
}

QString UserErrorLine(const QString &message)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    QStringList parts;
    for (QString part : message.split(lineBreaks)) {
        part.replace(QStringLiteral("\u25B8 "), QString());
        part = part.simplified();
        if (!part.isEmpty())
            parts << part;
    }
    // A heading such as "Invalid parameter:" runs on into its first problem.
    QString line = parts.join(QStringLiteral("; "));
    line.replace(QStringLiteral(":; "), QStringLiteral(": "));
    return QStringLiteral("quelvar: ") + line + QLatin1Char('\n');
}

void WriteUserError(const QString &message)
{
    WriteStandardError(UserErrorLine(message));
}
