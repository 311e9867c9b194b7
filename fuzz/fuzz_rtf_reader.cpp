// Feeds arbitrary text to the RTF reader, read both as Latin-1 (every byte a
// character) and as UTF-8, then writes the document out as HTML. The reader
// must never raise, and nothing may crash or hang.
#include "script/suite/rtfreader.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QString &text : {QString::fromLatin1(bytes), QString::fromUtf8(bytes)}) {
        QTextDocument document;
        LoadRtfDocument(document, text);
        (void)document.toHtml();
    }
    return 0;
}
