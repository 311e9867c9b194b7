/*
 * Turns the bytes of an XML file into a QString and back. Reading runs from readText to
 * decodeText, which tries byte-order marks, then zero-byte patterns, then the declaration, then
 * UTF-8 validity, and stops at the first that answers. Writing encodes the text in memory, decodes
 * the result with that same decodeText and goes on to the target file only when both texts are
 * equal. Encoding names that the Qt branches do not handle go to ICU, with a converter opened for
 * the single call.
 */
#include "core/xml/xmlfile.h"

#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/text/ansicodepage.h"
#include "core/text/texterror.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/ucnv.h>

#include <memory>
#include <optional>

namespace xmlfile {

namespace {

// Closes the ICU converter on every way out of a function, the throws in encodeWith included.
struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null for a name ICU cannot open. The callers differ on purpose: decodeWith falls back to UTF-8,
// encodeWith raises.
Converter openConverter(const QString &encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(encoding.toLatin1().constData(), &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// An empty name counts as UTF-8, so a file without a declaration goes on to the UTF-8 check and a
// save without an encoding name is written as UTF-8.
bool isUtf8Name(const QString &encoding)
{
    const QString name = encoding.trimmed().toLower();
    return name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8");
}

// Holds only for names that writeText may answer with an FF FE mark and little-endian bytes;
// "utf-16be" goes on to ICU instead.
bool isUtf16Name(const QString &encoding)
{
    const QString name = encoding.trimmed().toLower();
    return name == QLatin1String("utf-16") || name == QLatin1String("utf-16le");
}

// Names of the UTF-16 and UTF-32 forms: their files are recognised by their
// bytes (a mark or the zero bytes of the first characters), never by the
// declaration, which can only be read once the form is known.
bool isWideName(const QString &encoding)
{
    const QString name = encoding.trimmed().toLower();
    return name.startsWith(QLatin1String("utf-16")) || name.startsWith(QLatin1String("utf-32"))
        || name.startsWith(QLatin1String("utf16")) || name.startsWith(QLatin1String("utf32"));
}

// A document starts with "<" or white space, so the zero bytes among its
// first four bytes tell UTF-16 and UTF-32 without a mark.
std::optional<QStringConverter::Encoding> wideEncodingByZeros(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const auto zero = [&bytes](int i) { return bytes.at(i) == '\0'; };
    // The four patterns exclude each other, so their order is free. "<" in UTF-32 LE is 3C 00 00
    // 00, while "<?" in UTF-16 LE is 3C 00 3F 00.
    if (zero(0) && zero(1) && zero(2) && !zero(3))
        return QStringConverter::Utf32BE;
    if (!zero(0) && zero(1) && zero(2) && zero(3))
        return QStringConverter::Utf32LE;
    if (zero(0) && !zero(1) && zero(2) && !zero(3))
        return QStringConverter::Utf16BE;
    if (!zero(0) && zero(1) && !zero(2) && zero(3))
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

QString decodeWith(const QString &encoding, const QByteArray &bytes)
{
    Converter converter = openConverter(encoding);
    if (!converter)
        return QString::fromUtf8(bytes);
    // Room for two UTF-16 units per byte and a terminator: 10 bytes get 21 units. Should that not
    // do, ICU reports an overflow, which takes the UTF-8 fallback below.
    QString result(bytes.size() * 2 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(result.data()),
                                         static_cast<int32_t>(result.size()), bytes.constData(),
                                         static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return QString::fromUtf8(bytes);
    result.truncate(length);
    return result;
}

// The encoding a declaration at the start of the bytes names, or empty.
QString declaredEncoding(const QByteArray &bytes)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding=([\"'])([^\"']*)\\1"));
    // Latin-1 maps each byte to one character, so the search works before the encoding is known.
    // Only the first 200 bytes are looked at, and the closing quote must be of the same kind as
    // the opening one.
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(bytes.left(200)));
    return match.hasMatch() ? match.captured(2) : QString();
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a state waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy; converting it to a QString runs the decoder. Without this variable
    // hasError() would have nothing to report.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QByteArray encodeWith(const QString &encoding, const QString &text)
{
    Converter converter = openConverter(encoding);
    if (!converter)
        throw TextError(QStringLiteral("Unsupported encoding \"%1\"").arg(encoding));
    UErrorCode status = U_ZERO_ERROR;
    // ICU substitutes characters it cannot map unless told to stop. With this callback they become
    // a failure status.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto *source = reinterpret_cast<const UChar *>(text.constData());
    const auto sourceLength = static_cast<int32_t>(text.size());
    // This pass only measures, and ICU reports the missing buffer as an overflow. The status must
    // be reset, because ICU calls do nothing when handed a failing one.
    const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, sourceLength, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
        status = U_ZERO_ERROR;
    QByteArray bytes(needed, Qt::Uninitialized);
    if (U_SUCCESS(status))
        ucnv_fromUChars(converter.get(), bytes.data(), needed, source, sourceLength, &status);
    if (U_FAILURE(status))
        throw TextError(QStringLiteral("The text cannot be stored in the encoding \"%1\"").arg(encoding));
    return bytes;
}

} // namespace

QString ansiCodePage()
{
    return QString::fromLatin1(AnsiCodePageName());
}

QString decodeText(const QByteArray &bytes)
{
    // UTF-32 marks first: the UTF-32 LE mark begins with the UTF-16 LE one.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // The length is given because the zeros in the mark would end a plain C string.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return QStringDecoder(QStringDecoder::Utf32LE).decode(bytes.mid(4));
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringDecoder(QStringDecoder::Utf32BE).decode(bytes.mid(4));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (const std::optional<QStringConverter::Encoding> wide = wideEncodingByZeros(bytes))
        return QStringDecoder(*wide).decode(bytes);

    const QString declared = declaredEncoding(bytes);
    // A UTF-16 or UTF-32 name that gets this far contradicts the bytes, which showed no such form,
    // so it is ignored and they are tried as UTF-8.
    if (!isUtf8Name(declared) && !isWideName(declared))
        return decodeWith(declared, bytes);
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    // Windows-1252 where the ANSI code page is UTF-8, which these bytes are not.
    return decodeWith(QString::fromLatin1(LegacyCodePageName()), bytes);
}

QString readText(const QString &filename)
{
    QByteArray bytes;
    try {
        bytes = ReadFileChecked(filename);
    } catch (const FileReadError &e) {
        throw TextFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(filename, e.reason()), filename);
    }
    return decodeText(bytes);
}

void writeText(const QString &filename, const QString &text, const QString &encoding)
{
    QByteArray bytes;
    // The marks put in front here outrank the declaration when decodeText reads the bytes back.
    // The ICU branch adds none itself, so there the text's own declaration usually has to name the
    // same encoding for the comparison below to hold.
    if (isUtf8Name(encoding))
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    else if (isUtf16Name(encoding))
        bytes = QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    else
        bytes = encodeWith(encoding, text);

    // Whatever is written must read back as the same text, or the old file stays.
    if (decodeText(bytes) != text)
        throw TextError(QStringLiteral("The text would not read back as written in the encoding \"%1\"").arg(encoding));

    try {
        WriteWholeFile(filename, bytes);
    } catch (const FileWriteError &e) {
        throw TextFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(filename, e.reason()), filename);
    }
}

} // namespace xmlfile
