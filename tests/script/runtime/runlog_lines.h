#pragma once

#include <QString>
#include <QStringList>

namespace runlogtest {

// The lines of a run log without their time ("hh:mm:ss") and without CR LF;
// indented further lines stay as they are.
inline QStringList runLogLines(const QString &log)
{
    QStringList lines = log.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (!line.startsWith(QLatin1Char(' ')))
            line = line.mid(8);
    }
    return lines;
}

} // namespace runlogtest
