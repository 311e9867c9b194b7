// Whole text files in their encodings.

#include "core/system/filereader.h"
#include "core/text/ansicodepage.h"
#include "core/text/stringcollection.h"
#include "core/text/utf8filewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace textkit {

const QByteArray utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray utf16LeMark("\xFF\xFE", 2);
const QByteArray utf16BeMark("\xFE\xFF", 2);

enum class FileEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // The mark is already cut off: a U+FEFF that follows belongs to the text.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QByteArray encodeWith(QStringConverter::Encoding encoding, QStringView text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Default);
    return encoder.encode(text);
}

[[noreturn]] void raiseFileError(const QString &what, const QString &fn, const QString &reason)
{
    throw TextFileError(QStringLiteral("%1 \"%2\". %3").arg(what, fn, reason), fn);
}

// UTF-8 cannot hold an unpaired surrogate: it would come back as a replacement
// character, so the text is refused rather than changed.
QByteArray toUtf8Checked(const QString &s)
{
    if (!QStringView(s).isValidUtf16())
        throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
    return s.toUtf8();
}

FileEncoding encodingOfMark(const QByteArray &head)
{
    if (head.startsWith(utf16LeMark))
        return FileEncoding::Utf16Le;
    if (head.startsWith(utf16BeMark))
        return FileEncoding::Utf16Be;
    if (head.startsWith(utf8Mark.left(2)))
        return FileEncoding::Utf8;
    return FileEncoding::Ansi;
}

QByteArray encodeForSave(const QString &s, TSaveEncodingMode savemode)
{
    if (savemode != emAnsi && savemode != emUnicode && savemode != emAutodetect)
        throw TextError(QStringLiteral("Unknown encoding ... "));
    if (savemode == emUnicode || s.isEmpty())
        return s.isEmpty() ? QByteArray() : utf8Mark + toUtf8Checked(s);

    const CodePageConverter ansi = AnsiCodePage();
    // ANSI bytes that begin like a byte-order mark (FF FE, FE FF, EF BB: a text
    // starting with those characters) would be read back, and appended to, as
    // Unicode: such a text is written as UTF-8 with its mark.
    if (savemode == emAnsi) {
        const QByteArray bytes = ansi.encode(s);
        if (encodingOfMark(bytes) == FileEncoding::Ansi)
            return bytes;
    } else if (const std::optional<QByteArray> exact = ansi.encodeExact(s)) {
        // Autodetect: ANSI when the code page holds every character.
        if (encodingOfMark(*exact) == FileEncoding::Ansi)
            return *exact;
    }
    return utf8Mark + toUtf8Checked(s);
}

// Opens file, written beside fn and renamed over it by commit: a failure
// anywhere leaves the old file untouched.
void openReplacing(QSaveFile &file)
{
    const QString fn = file.fileName();
    // A read-only file is not replaced, even in a writable folder.
    const QFileInfo info(fn);
    if (info.exists() && !info.isWritable())
        raiseFileError(QStringLiteral("Cannot create file"), fn, QStringLiteral("Permission denied"));
    if (!file.open(QIODevice::WriteOnly))
        raiseFileError(QStringLiteral("Cannot create file"), fn, file.errorString());
}

void writeReplacing(const QString &fn, const QByteArray &bytes)
{
    QSaveFile file(fn);
    openReplacing(file);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        raiseFileError(QStringLiteral("Cannot write file"), fn, reason);
    }
    if (!file.commit())
        raiseFileError(QStringLiteral("Cannot write file"), fn, file.errorString());
}

} // namespace textkit

using namespace textkit;

TUtf8FileWriter::TUtf8FileWriter(const QString &fn) : m_file(fn)
{
    openReplacing(m_file);
}

void TUtf8FileWriter::Write(QStringView text)
{
    if (text.isEmpty())
        return;
    QString joined;
    if (!m_pending.isEmpty()) {
        joined = m_pending + text.toString();
        text = joined;
        m_pending.clear();
    }
    if (text.back().isHighSurrogate()) {
        m_pending = text.back();
        text.chop(1);
    }
    if (!text.isValidUtf16())
        throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
    if (!m_started && !text.isEmpty()) {
        m_started = true;
        writeBytes(utf8Mark);
    }
    writeBytes(text.toUtf8());
}

void TUtf8FileWriter::Commit()
{
    if (!m_pending.isEmpty())
        throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
    if (!m_file.commit())
        raiseFileError(QStringLiteral("Cannot write file"), m_file.fileName(), m_file.errorString());
}

void TUtf8FileWriter::writeBytes(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size()) {
        const QString reason = m_file.errorString();
        m_file.cancelWriting();
        raiseFileError(QStringLiteral("Cannot write file"), m_file.fileName(), reason);
    }
}

QString TStringCollection::LoadStr(const QString &fn) const
{
    QFile file(fn);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(QStringLiteral("Cannot open file"), fn, file.errorString());
    const QByteArray bytes = readWholeFile(file);
    if (file.error() != QFileDevice::NoError)
        raiseFileError(QStringLiteral("Cannot read file"), fn, file.errorString());
    return DecodeStr(bytes);
}

QString TStringCollection::DecodeStr(const QByteArray &bytes) const
{
    const QByteArrayView view(bytes);
    if (bytes.startsWith(utf8Mark))
        return decodeWith(QStringConverter::Utf8, view.sliced(3));
    if (bytes.startsWith(utf16LeMark))
        return decodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (bytes.startsWith(utf16BeMark))
        return decodeWith(QStringConverter::Utf16BE, view.sliced(2));
    return ThreadAnsiCodePage().decode(view);
}

QString TStringCollection::SaveStr(const QString &s, const QString &fn, TSaveEncodingMode savemode) const
{
    writeReplacing(fn, encodeForSave(s, savemode));
    return QString();
}

QString TStringCollection::SaveAppendStr(const QString &s, const QString &fn) const
{
    const QFileInfo info(fn);
    // A missing or empty file has no encoding yet: choose one as a new file does.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return SaveStr(s, fn, emAutodetect);

    QByteArray head;
    {
        QFile reader(fn);
        if (!reader.open(QIODevice::ReadOnly))
            raiseFileError(QStringLiteral("Cannot open file"), fn, reader.errorString());
        head = reader.read(2);
    }
    QByteArray bytes;
    switch (encodingOfMark(head)) {
    case FileEncoding::Utf16Le:
        bytes = encodeWith(QStringConverter::Utf16LE, s);
        break;
    case FileEncoding::Utf16Be:
        bytes = encodeWith(QStringConverter::Utf16BE, s);
        break;
    case FileEncoding::Utf8:
        bytes = toUtf8Checked(s);
        break;
    case FileEncoding::Ansi:
        bytes = AnsiCodePage().encode(s);
        break;
    }
    QFile file(fn);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        raiseFileError(QStringLiteral("Cannot open file"), fn, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        raiseFileError(QStringLiteral("Cannot write file"), fn, file.errorString());
    return QString();
}
