#include "shell/startup/consoleoutput.h"

#include <QByteArray>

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
