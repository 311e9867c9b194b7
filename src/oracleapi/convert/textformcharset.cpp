/*
 * Warns when a Forms text form would be misread in the character set its conversion uses. The
 * warning method picks the converter and the set's name from the object's settings, then has the
 * file's bytes checked line by line up to the first bad line. Each checked line must survive
 * decoding and encoding again, and in a set other than UTF-8 it must not look like UTF-8.
 */
#include "oracleapi/convert/textformcharset.h"

#include "core/system/fileopening.h"
#include "core/text/ansicodepage.h"
#include "oracleapi/api/charsetcodepage.h"
#include "oracleapi/api/formsapi.h"

#include <QFile>
#include <QFileInfo>
#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>

namespace textformcharset {

bool isAscii(QByteArrayView bytes)
{
    // The cast matters where char is signed: 0xC3 would be negative there and pass as below 0x80.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    // In Qt 6 decode() only returns a proxy, and the work happens when that becomes a QString. The
    // variable is therefore needed although its text is never read: without it hasError() would
    // have nothing to report.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Whether the bytes decode in the converter's code page and encode back to themselves.
bool isValidIn(QByteArrayView bytes, const CodePageConverter &converter)
{
    const std::optional<QByteArray> back = converter.encodeExact(converter.decode(bytes));
    return back && QByteArrayView(*back) == bytes;
}

} // namespace textformcharset

QString TextFormCharacterSetProblem(const QByteArray &bytes, const QString &characterSet,
                                    const CodePageConverter &converter)
{
    // Line by line: a property of binary data (an image, its control bytes
    // written as "\x00") holds bytes of no character set and is not read as text.
    qsizetype start = 0;
    // A last line without a newline ends at the size of the data, which puts start one past it and
    // ends the loop. Empty data never enters it.
    for (int line = 1; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView text = QByteArrayView(bytes).sliced(start, end - start);
        start = end + 1;
        if (textformcharset::isAscii(text) || text.contains(QByteArrayView("\\x")))
            continue;
        if (!textformcharset::isValidIn(text, converter))
            return QStringLiteral("its line %1 holds bytes that are not valid in the character set %2 that the "
                                  "conversion reads it in")
                .arg(line)
                .arg(characterSet);
        // The round trip alone misses this case: "é" in UTF-8 is C3 A9, which windows-1252 reads
        // as "Ã©" and writes back unchanged.
        if (!converter.isUtf8() && textformcharset::isValidUtf8(text))
            return QStringLiteral("its line %1 is written in UTF-8, but the conversion reads it in the character "
                                  "set %2, so its letters beyond ASCII change")
                .arg(line)
                .arg(characterSet);
    }
    return {};
}

bool IsFormsTextFormFile(const QString &filename)
{
    // Only the last extension counts, in either case: "A.FMT" is a text form, "a.fmt.bak" is not.
    const QString suffix = QFileInfo(filename).suffix().toLower();
    return suffix == QLatin1String("fmt") || suffix == QLatin1String("mmt") || suffix == QLatin1String("olt")
           || suffix == QLatin1String("pld");
}

QString TFormsAPI::TextFormCharacterSetWarning(const QString &filename) const
{
    if (!IsFormsTextFormFile(filename))
        return {};
    QFile file(filename);
    // An unreadable file gives no warning, so an empty result does not prove that the text was
    // checked.
    if (!TryOpenFileForReading(file))
        return {};
    const QByteArray bytes = file.readAll();
    CodePageConverter converter = fCodePage != 0 ? CodePageConverter(CodePageIcuName(fCodePage)) : ModuleCodePage();
    if (!converter.isValid())
        converter = ModuleCodePage();
    const QString characterSet = fCharacterset.isEmpty() ? QString::fromLatin1(ModuleCodePageName()) : fCharacterset;
    const QString problem = TextFormCharacterSetProblem(bytes, characterSet, converter);
    if (problem.isEmpty())
        return {};
    // The three values go in with one arg() call, so that a "%2" inside a file name is not taken
    // for a placeholder.
    return QStringLiteral("%1: %2; NLS_LANG (now %3) names the character set of text forms: set it to the one "
                          "the file is written in (for UTF-8: AMERICAN_AMERICA.AL32UTF8)")
        .arg(filename, problem, fNLS.isEmpty() ? QStringLiteral("unset") : fNLS);
}
