// Whole text files in their encodings.

#include "core/system/filereader.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/text/ansicodepage.h"
#include "core/text/stringcollection.h"
#include "core/text/textfileencoding.h"
#include "core/text/textkit.h"
#include "core/text/utf8filewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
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

// Whether bytes without a mark would be read back in the code page they were
// written in: not when they begin like a byte-order mark, nor when they hold
// characters beyond ASCII and are valid UTF-8 (a reader takes them as UTF-8).
bool readsBackAsCodePage(const QByteArray &bytes)
{
    if (encodingOfMark(bytes) != FileEncoding::Ansi)
        return false;
    const QByteArrayView view(bytes);
    for (const char c : view)
        if (uchar(c) >= 0x80)
            return !view.isValidUtf8();
    return true;
}

// UTF-8 as the system writes it: without a mark where the ANSI code page is
// UTF-8, unless the text starts with U+FEFF (which would be read as a mark).
QByteArray systemUtf8(const QString &s, bool ansiIsUtf8)
{
    if (s.isEmpty())
        return QByteArray();
    const QByteArray bytes = toUtf8Checked(s);
    if (ansiIsUtf8 && !bytes.startsWith(utf8Mark))
        return bytes;
    return utf8Mark + bytes;
}

// The bytes of s in the code page, when the code page holds it exactly and the
// bytes read back as that code page.
std::optional<QByteArray> encodeReadable(const CodePageConverter &codePage, const QString &s)
{
    std::optional<QByteArray> exact = codePage.encodeExact(s);
    if (exact && !readsBackAsCodePage(*exact))
        return std::nullopt;
    return exact;
}

QByteArray encodeForSave(const QString &s, TSaveEncodingMode savemode)
{
    if (savemode != emAnsi && savemode != emUnicode && savemode != emAutodetect)
        throw TextError(QStringLiteral("Unknown encoding ... "));
    if (savemode == emUnicode || s.isEmpty())
        return s.isEmpty() ? QByteArray() : utf8Mark + toUtf8Checked(s);

    const CodePageConverter ansi = AnsiCodePage();
    if (ansi.isUtf8()) {
        // ANSI replaces what the code page cannot hold, here an unpaired surrogate.
        if (savemode == emAnsi && !QStringView(s).isValidUtf16())
            return systemUtf8(ansi.decode(ansi.encode(s)), true);
        return systemUtf8(s, true);
    }
    // ANSI bytes that begin like a byte-order mark (FF FE, FE FF, EF BB: a text
    // starting with those characters), or that are valid UTF-8, would be read
    // back, and appended to, as Unicode: such a text is written as UTF-8 with its mark.
    if (savemode == emAnsi) {
        const QByteArray bytes = ansi.encode(s);
        if (readsBackAsCodePage(bytes))
            return bytes;
    } else if (const std::optional<QByteArray> exact = encodeReadable(ansi, s)) {
        // Autodetect: ANSI when the code page holds every character.
        return *exact;
    }
    return utf8Mark + toUtf8Checked(s);
}

enum class Unmarked { Ascii, Utf8, CodePage };

// The length of bytes without a UTF-8 sequence cut off at their end.
qsizetype completeUtf8Length(QByteArrayView bytes)
{
    qsizetype lead = bytes.size();
    int continuations = 0;
    while (continuations < 3 && lead > 0 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuations;
    }
    if (lead == 0)
        return bytes.size();
    const uchar first = uchar(bytes[lead - 1]);
    const int length = first >= 0xF0 ? 4 : (first >= 0xE0 ? 3 : (first >= 0xC0 ? 2 : 1));
    return length > continuations + 1 ? lead - 1 : bytes.size();
}

// How a file without a mark reads, judged on the whole file as a reader judges
// it, so that an append goes in the encoding the file is read in. It is read
// piece by piece, so that a long log does not have to fit in memory.
Unmarked judgeUnmarked(const QString &fn)
{
    FileReader file(fn);
    if (!file.isOpen())
        raiseFileError(QStringLiteral("Cannot open file"), fn, QStringLiteral("The file cannot be read"));
    bool ascii = true;
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    // A sequence cut by the end of a piece, carried to the next.
    QByteArray carried;
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            raiseFileError(QStringLiteral("Cannot read file"), fn, QStringLiteral("The file cannot be read"));
        if (got == 0)
            break;
        const QByteArrayView view(piece.constData(), qsizetype(got));
        const bool pieceAscii = std::all_of(view.begin(), view.end(), [](char c) { return uchar(c) < 0x80; });
        ascii = ascii && pieceAscii;
        if (pieceAscii && carried.isEmpty())
            continue;
        const QByteArray joined = carried + view.toByteArray();
        const qsizetype complete = completeUtf8Length(joined);
        if (!QByteArrayView(joined).first(complete).isValidUtf8())
            return Unmarked::CodePage;
        carried = joined.mid(complete);
    }
    // A sequence cut off at the end of the file is no UTF-8 either.
    if (!carried.isEmpty())
        return Unmarked::CodePage;
    return ascii ? Unmarked::Ascii : Unmarked::Utf8;
}

// Opens the file by the door, raising its refusal as the text file error
// callers of the text routines expect.
void openForReading(QFile &file)
{
    try {
        OpenFileForReading(file);
    } catch (const FileReadError &e) {
        raiseFileError(QStringLiteral("Cannot open file"), file.fileName(), e.reason());
    }
}

// The bytes of s in the code page, or a refusal naming the file and the code
// page: an append cannot re-encode what the file holds, so a character the
// file's encoding has no byte for would be lost as "?".
QByteArray encodeForAppend(const CodePageConverter &codePage, const QByteArray &codePageName, const QString &s,
                           const QString &fn)
{
    if (std::optional<QByteArray> exact = codePage.encodeExact(s))
        return *exact;
    const auto lost = std::find_if(s.cbegin(), s.cend(), [&](QChar c) { return !codePage.encodeExact(QString(c)); });
    const QString character = lost == s.cend() ? QString() : QString(*lost);
    raiseFileError(QStringLiteral("Cannot append to file"), fn,
                   QStringLiteral("The file is in the code page %1, which has no character \"%2\"; nothing was written")
                       .arg(QString::fromLatin1(codePageName), character));
}

// Runs a write of the file through the one write rule, raising its refusal as
// the text file error callers of the text routines expect.
template <typename Write>
void writeTextFile(const QString &fn, Write write)
{
    try {
        write();
    } catch (const FileWriteError &e) {
        throw TextFileError(e.message(), fn);
    }
}

void writeReplacing(const QString &fn, const QByteArray &bytes)
{
    writeTextFile(fn, [&] { WriteWholeFile(fn, bytes); });
}

} // namespace textkit

using namespace textkit;

QString TextLineBreak(const QString &text, const QString &fallback)
{
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (at < 0)
        return fallback;
    if (text[at] == u'\n')
        return QStringLiteral("\n");
    return at + 1 < text.size() && text[at + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
}

QString UniformLineBreak(const QString &text)
{
    // One pass over the text without a string per line break: it runs over a whole file.
    enum class Break { None, Lf, CrLf, Cr };
    Break first = Break::None;
    const QChar *const begin = text.constData();
    const QChar *const end = begin + text.size();
    for (const QChar *c = begin; c != end; ++c) {
        if (*c != u'\r' && *c != u'\n')
            continue;
        const bool pair = *c == u'\r' && c + 1 != end && c[1] == u'\n';
        const Break found = pair ? Break::CrLf : *c == u'\n' ? Break::Lf : Break::Cr;
        if (first == Break::None)
            first = found;
        else if (found != first)
            return QString();
        if (pair)
            ++c;
    }
    switch (first) {
    case Break::Lf:
        return QStringLiteral("\n");
    case Break::CrLf:
        return QStringLiteral("\r\n");
    case Break::Cr:
        return QStringLiteral("\r");
    case Break::None:
        break;
    }
    return QString();
}

QString WithLineBreaks(const QString &text, const QString &lineBreak)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            result += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        result += lineBreak;
    }
    return result;
}

TSaveEncodingMode UnicodeSaveMode()
{
    return AnsiCodePageIsUtf8() ? emAnsi : emUnicode;
}

TUtf8FileWriter::TUtf8FileWriter(const QString &fn)
{
    writeTextFile(fn, [&] { m_file.emplace(fn); });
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

void TUtf8FileWriter::WriteUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (!m_pending.isEmpty())
        throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
    if (!m_started) {
        m_started = true;
        writeBytes(utf8Mark);
    }
    writeTextFile(m_file->fileName(), [&] { m_file->write(bytes); });
}

void TUtf8FileWriter::Commit()
{
    if (!m_pending.isEmpty())
        throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
    writeTextFile(m_file->fileName(), [&] { m_file->commit(); });
}

void TUtf8FileWriter::writeBytes(const QByteArray &bytes)
{
    writeTextFile(m_file->fileName(), [&] { m_file->write(bytes); });
}

QString TStringCollection::LoadStr(const QString &fn) const
{
    TTextFileEncoding found = TTextFileEncoding::Ansi;
    return LoadTextFile(fn, found);
}

QString TStringCollection::DecodeStr(const QByteArray &bytes) const
{
    TTextFileEncoding found = TTextFileEncoding::Ansi;
    return DecodeTextFile(bytes, found);
}

QString LoadTextFile(const QString &fn, TTextFileEncoding &found)
{
    QFile file(fn);
    openForReading(file);
    const QByteArray bytes = readWholeFile(file);
    if (file.error() != QFileDevice::NoError)
        raiseFileError(QStringLiteral("Cannot read file"), fn, file.errorString());
    return DecodeTextFile(bytes, found);
}

QString DecodeTextFile(const QByteArray &bytes, TTextFileEncoding &found)
{
    TTextFileEncoding encoding = TTextFileEncoding::Ansi;
    const QString text = [&] {
        const QByteArrayView view(bytes);
        if (bytes.startsWith(utf8Mark)) {
            encoding = TTextFileEncoding::Utf8Bom;
            return decodeWith(QStringConverter::Utf8, view.sliced(3));
        }
        if (bytes.startsWith(utf16LeMark)) {
            encoding = TTextFileEncoding::Utf16Le;
            return decodeWith(QStringConverter::Utf16LE, view.sliced(2));
        }
        if (bytes.startsWith(utf16BeMark)) {
            encoding = TTextFileEncoding::Utf16Be;
            return decodeWith(QStringConverter::Utf16BE, view.sliced(2));
        }
        const CodePageConverter &ansi = ThreadAnsiCodePage();
        // Plain ASCII reads the same as UTF-8 and in the code page: widened at once.
        if (ansi.isAsciiCompatible()) {
            QString plain(view.size(), Qt::Uninitialized);
            if (widenAscii(view, reinterpret_cast<char16_t *>(plain.data())))
                return plain;
        }
        if (view.isValidUtf8()) {
            if (!ansi.isUtf8() && !ansi.isAsciiCompatible())
                return ansi.decode(view); // 7-bit code pages: their bytes are valid UTF-8 too
            encoding = TTextFileEncoding::Utf8;
            return QString::fromUtf8(view);
        }
        if (ansi.isUtf8())
            encoding = TTextFileEncoding::Legacy;
        return ThreadLegacyCodePage().decode(view);
    }();
    found = encoding;
    return text;
}

QString TStringCollection::SaveStr(const QString &s, const QString &fn, TSaveEncodingMode savemode) const
{
    // Detected over an existing text file: the text goes back in the file's
    // own encoding (mark, code page) where that holds it.
    if (savemode == emAutodetect) {
        const QFileInfo info(fn);
        if (info.isFile() && info.size() > 0) {
            if (const std::optional<TTextFileEncoding> found = TextFileEncodingOf(fn)) {
                writeReplacing(fn, EncodeTextFile(s, *found));
                return QString();
            }
        }
    }
    writeReplacing(fn, encodeForSave(s, savemode));
    return QString();
}

std::optional<TTextFileEncoding> TextFileEncodingOf(const QString &fn)
{
    QByteArray head;
    {
        QFile reader(fn);
        try {
            OpenFileForReading(reader);
        } catch (const FileReadError &) {
            return std::nullopt;
        }
        head = reader.read(3);
    }
    if (head.startsWith(utf8Mark))
        return TTextFileEncoding::Utf8Bom;
    if (head.startsWith(utf16LeMark))
        return TTextFileEncoding::Utf16Le;
    if (head.startsWith(utf16BeMark))
        return TTextFileEncoding::Utf16Be;
    const CodePageConverter &ansi = ThreadAnsiCodePage();
    switch (judgeUnmarked(fn)) {
    case Unmarked::Ascii: return TTextFileEncoding::Ansi;
    case Unmarked::Utf8:
        if (!ansi.isUtf8() && !ansi.isAsciiCompatible())
            return TTextFileEncoding::Ansi;
        return TTextFileEncoding::Utf8;
    case Unmarked::CodePage: return ansi.isUtf8() ? TTextFileEncoding::Legacy : TTextFileEncoding::Ansi;
    }
    return TTextFileEncoding::Ansi;
}

QByteArray EncodeTextFile(const QString &s, TTextFileEncoding encoding)
{
    const CodePageConverter &ansi = ThreadAnsiCodePage();
    switch (encoding) {
    case TTextFileEncoding::Utf8Bom:
        return s.isEmpty() ? QByteArray() : utf8Mark + toUtf8Checked(s);
    case TTextFileEncoding::Utf16Le:
        return s.isEmpty() ? QByteArray() : utf16LeMark + encodeWith(QStringConverter::Utf16LE, s);
    case TTextFileEncoding::Utf16Be:
        return s.isEmpty() ? QByteArray() : utf16BeMark + encodeWith(QStringConverter::Utf16BE, s);
    case TTextFileEncoding::Utf8: {
        // Plain ASCII would be read back as ANSI, which holds it the same.
        const QByteArray bytes = toUtf8Checked(s);
        return bytes.startsWith(utf8Mark) ? utf8Mark + bytes : bytes;
    }
    case TTextFileEncoding::Legacy:
        if (ansi.isUtf8()) {
            const CodePageConverter &legacy = ThreadLegacyCodePage();
            if (const std::optional<QByteArray> bytes = encodeReadable(legacy, s))
                return *bytes;
            return systemUtf8(s, true);
        }
        break;
    case TTextFileEncoding::Ansi: break;
    }
    if (ansi.isUtf8())
        return systemUtf8(s, true);
    if (const std::optional<QByteArray> bytes = encodeReadable(ansi, s))
        return *bytes;
    return systemUtf8(s, false);
}

void SaveTextFile(const QString &s, const QString &fn, TTextFileEncoding encoding)
{
    writeReplacing(fn, EncodeTextFile(s, encoding));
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
        openForReading(reader);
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
    case FileEncoding::Ansi: {
        // A file read as UTF-8 gets UTF-8, one read in a code page that code page.
        const CodePageConverter ansi = AnsiCodePage();
        const Unmarked found = judgeUnmarked(fn);
        if (found == Unmarked::Utf8 && !ansi.isUtf8())
            bytes = toUtf8Checked(s);
        else if (found == Unmarked::CodePage && ansi.isUtf8())
            bytes = encodeForAppend(ThreadLegacyCodePage(), LegacyCodePageName(), s, fn);
        else if (ansi.isUtf8())
            bytes = toUtf8Checked(s);
        else
            bytes = encodeForAppend(ansi, AnsiCodePageName(), s, fn);
        break;
    }
    }
    writeTextFile(fn, [&] { AppendToFile(fn, bytes); });
    return QString();
}
