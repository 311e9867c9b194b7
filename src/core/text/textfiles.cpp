// Whole text files in their encodings.

#include "core/system/filereader.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/text/ansicodepage.h"
#include "core/text/stringcollection.h"
#include "core/text/textfileencoding.h"
#include "core/text/textfilesaver.h"
#include "core/text/textkit.h"
#include "core/text/utf8filewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>
#include <utility>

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

// Bytes judged piece by piece as a reader judges a file without a mark: plain
// ASCII, UTF-8, or neither (bytes in a code page). A sequence cut by the end of
// a piece is carried to the next.
class Utf8Judge
{
public:
    void feed(QByteArrayView piece);
    // Whether the bytes so far are no UTF-8, whatever follows.
    bool invalid() const { return m_invalid; }
    Unmarked result() const;

private:
    QByteArray m_carried;
    bool m_ascii = true;
    bool m_invalid = false;
};

void Utf8Judge::feed(QByteArrayView piece)
{
    if (m_invalid)
        return;
    const bool pieceAscii = isAsciiBytes(piece);
    m_ascii = m_ascii && pieceAscii;
    if (pieceAscii && m_carried.isEmpty())
        return;
    QByteArray joined;
    QByteArrayView bytes = piece;
    if (!m_carried.isEmpty()) {
        joined.reserve(m_carried.size() + piece.size());
        joined.append(m_carried).append(piece);
        bytes = joined;
    }
    const qsizetype complete = completeUtf8Length(bytes);
    if (!bytes.first(complete).isValidUtf8()) {
        m_invalid = true;
        return;
    }
    m_carried = bytes.sliced(complete).toByteArray();
}

Unmarked Utf8Judge::result() const
{
    // A sequence cut off at the end is no UTF-8 either.
    if (m_invalid || !m_carried.isEmpty())
        return Unmarked::CodePage;
    return m_ascii ? Unmarked::Ascii : Unmarked::Utf8;
}

// Bytes in a code page judged piece by piece: whether, without a mark, they
// would be read back in that code page: not when they begin like a byte-order
// mark, nor when they hold characters beyond ASCII and are valid UTF-8 (a
// reader takes them as UTF-8).
class CodePageReadBack
{
public:
    void feed(QByteArrayView piece)
    {
        if (m_start.size() < 2)
            m_start.append(piece.first(std::min<qsizetype>(2 - m_start.size(), piece.size())));
        m_utf8.feed(piece);
    }
    bool readsBack() const
    {
        return encodingOfMark(m_start) == FileEncoding::Ansi && m_utf8.result() != Unmarked::Utf8;
    }

private:
    QByteArray m_start; // the first two bytes, which a mark would take
    Utf8Judge m_utf8;
};

bool readsBackAsCodePage(const QByteArray &bytes)
{
    CodePageReadBack judge;
    judge.feed(bytes);
    return judge.readsBack();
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

// How a text is written for a file in an encoding.
enum class TextForm {
    CodePage,     // in a code page, without a mark
    Utf8Marked,   // UTF-8 behind its mark
    Utf8Unmarked, // UTF-8 without a mark, unless the text starts with U+FEFF (read as one)
    Utf16Le,      // behind its mark
    Utf16Be,      // behind its mark
};
// Every form writes the empty text as no bytes at all.

// The code page a text for a file in the encoding goes in where that code
// page holds the text and its bytes read back in it: the ANSI code page, or
// the legacy one for a legacy file where the ANSI code page is UTF-8. None
// where the text goes in Unicode whatever it holds.
enum class TextCodePage { None, Ansi, Legacy };

TextCodePage codePageFor(TTextFileEncoding encoding)
{
    const bool ansiIsUtf8 = ThreadAnsiCodePage().isUtf8();
    switch (encoding) {
    case TTextFileEncoding::Utf8Bom:
    case TTextFileEncoding::Utf16Le:
    case TTextFileEncoding::Utf16Be:
    case TTextFileEncoding::Utf8: return TextCodePage::None;
    case TTextFileEncoding::Legacy:
        if (ansiIsUtf8)
            return TextCodePage::Legacy;
        break;
    case TTextFileEncoding::Ansi: break;
    }
    return ansiIsUtf8 ? TextCodePage::None : TextCodePage::Ansi;
}

const CodePageConverter &threadConverterOf(TextCodePage codePage)
{
    return codePage == TextCodePage::Legacy ? ThreadLegacyCodePage() : ThreadAnsiCodePage();
}

QByteArray nameOf(TextCodePage codePage)
{
    return codePage == TextCodePage::Legacy ? LegacyCodePageName() : AnsiCodePageName();
}

// The form of a text for a file in the encoding, given whether codePageFor's
// code page holds the text and its bytes read back in it.
TextForm textFormFor(TTextFileEncoding encoding, bool inCodePage)
{
    switch (encoding) {
    case TTextFileEncoding::Utf8Bom: return TextForm::Utf8Marked;
    case TTextFileEncoding::Utf16Le: return TextForm::Utf16Le;
    case TTextFileEncoding::Utf16Be: return TextForm::Utf16Be;
    // Plain ASCII would be read back as ANSI, which holds it the same.
    case TTextFileEncoding::Utf8: return TextForm::Utf8Unmarked;
    case TTextFileEncoding::Legacy:
    case TTextFileEncoding::Ansi: break;
    }
    if (inCodePage)
        return TextForm::CodePage;
    return ThreadAnsiCodePage().isUtf8() ? TextForm::Utf8Unmarked : TextForm::Utf8Marked;
}

// The encoding a text saved over the file with emAutodetect is written in:
// that of an existing file with content (its mark, its code page), else that
// of a new file.
TTextFileEncoding autodetectedEncoding(const QString &fn)
{
    const QFileInfo info(fn);
    if (info.isFile() && info.size() > 0) {
        if (const std::optional<TTextFileEncoding> found = TextFileEncodingOf(fn))
            return *found;
    }
    return TTextFileEncoding::Ansi;
}

QByteArray encodeForSave(const QString &s, TSaveEncodingMode savemode)
{
    if (savemode != emAnsi && savemode != emUnicode && savemode != emAutodetect)
        throw TextError(QStringLiteral("Unknown encoding ... "));
    if (savemode == emUnicode || s.isEmpty())
        return s.isEmpty() ? QByteArray() : utf8Mark + toUtf8Checked(s);

    // Autodetect: ANSI when the code page holds every character, as for a file found in ANSI.
    if (savemode == emAutodetect)
        return EncodeTextFile(s, TTextFileEncoding::Ansi);

    const CodePageConverter ansi = AnsiCodePage();
    if (ansi.isUtf8()) {
        // ANSI replaces what the code page cannot hold, here an unpaired surrogate.
        if (!QStringView(s).isValidUtf16())
            return systemUtf8(ansi.decode(ansi.encode(s)), true);
        return systemUtf8(s, true);
    }
    // ANSI bytes that begin like a byte-order mark (FF FE, FE FF, EF BB: a text
    // starting with those characters), or that are valid UTF-8, would be read
    // back, and appended to, as Unicode: such a text is written as UTF-8 with its mark.
    const QByteArray bytes = ansi.encode(s);
    if (readsBackAsCodePage(bytes))
        return bytes;
    return utf8Mark + toUtf8Checked(s);
}

// How a file without a mark reads, judged on the whole file as a reader judges
// it, so that an append goes in the encoding the file is read in. It is read
// piece by piece, so that a long log does not have to fit in memory.
Unmarked judgeUnmarked(const QString &fn)
{
    FileReader file(fn);
    if (!file.isOpen())
        raiseFileError(QStringLiteral("Cannot open file"), fn, QStringLiteral("The file cannot be read"));
    Utf8Judge judge;
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            raiseFileError(QStringLiteral("Cannot read file"), fn, QStringLiteral("The file cannot be read"));
        if (got == 0)
            break;
        judge.feed(QByteArrayView(piece.constData(), qsizetype(got)));
        if (judge.invalid())
            return Unmarked::CodePage;
    }
    return judge.result();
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
        writeReplacing(fn, EncodeTextFile(s, autodetectedEncoding(fn)));
        return QString();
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
    std::optional<QByteArray> inCodePage;
    if (const TextCodePage codePage = codePageFor(encoding); codePage != TextCodePage::None)
        inCodePage = encodeReadable(threadConverterOf(codePage), s);
    switch (textFormFor(encoding, inCodePage.has_value())) {
    case TextForm::CodePage: return *inCodePage;
    case TextForm::Utf8Marked: return systemUtf8(s, false);
    case TextForm::Utf8Unmarked: return systemUtf8(s, true);
    case TextForm::Utf16Le:
        return s.isEmpty() ? QByteArray() : utf16LeMark + encodeWith(QStringConverter::Utf16LE, s);
    case TextForm::Utf16Be:
        return s.isEmpty() ? QByteArray() : utf16BeMark + encodeWith(QStringConverter::Utf16BE, s);
    }
    return QByteArray();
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

namespace textkit {

// UTF-8 bytes cut out of a run, decoded as QString::fromUtf8 decodes them
// inside it: a mark is a character there, and what is no UTF-8 becomes
// replacement characters.
QString decodeUtf8Part(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Text goes to the code page in slices of a million units, so that no more
// than one slice's bytes are held.
constexpr qsizetype textSliceUnits = qsizetype(1) << 20;

} // namespace textkit

struct TTextFileSaver::Private
{
    enum class Pass { Scan, Write };

    void text(QStringView text);
    void utf8(QByteArrayView bytes);
    // The end of the pass's pieces.
    void end();
    void beginWrite();

    QString fn;
    TTextFileEncoding encoding = TTextFileEncoding::Ansi;
    // The code page the text may go in, a converter of the saver's own: it
    // keeps what a piece leaves open for the next.
    std::optional<CodePageConverter> codePage;
    std::optional<TextForm> form;
    Pass pass = Pass::Scan;
    // Whether the pass gave the code page a piece yet.
    bool codePageStarted = false;

    // The scan: whether the code page holds every character so far, and how its bytes read back.
    bool holds = true;
    CodePageReadBack readBack;

    // The pieces of the pass under way: a high surrogate that ended a text
    // piece, waiting for its low half; a UTF-8 sequence cut by the end of a
    // piece; whether a UTF-8 run is open and has given any bytes yet.
    QString pendingHigh;
    QByteArray carried;
    bool inRun = false;
    bool runStarted = false;

    // The write: the file, whether anything went in (behind the mark), the UTF-16 encoder.
    std::optional<FileWriter> file;
    bool started = false;
    std::optional<QStringEncoder> utf16;

private:
    void endRun();
    void flushPending();
    void takeText(QStringView text);
    void takeUtf8(QByteArrayView bytes);
    void scanText(QStringView text);
    void scanUtf8(QByteArrayView bytes);
    void writeText(QStringView text);
    void writeUtf8(QByteArrayView bytes);
    void writeContent(QByteArrayView bytes, bool startsWithMarkCharacter);
    void writeBytes(QByteArrayView bytes);
    std::optional<QByteArray> inCodePage(QStringView text, bool last = false);
    bool asciiAsItIs() const;
};

void TTextFileSaver::Private::text(QStringView text)
{
    endRun();
    if (text.isEmpty())
        return;
    QString joined;
    if (!pendingHigh.isEmpty()) {
        joined = std::exchange(pendingHigh, QString());
        joined.append(text);
        text = joined;
    }
    if (text.back().isHighSurrogate()) {
        pendingHigh = text.back();
        text.chop(1);
    }
    while (!text.isEmpty()) {
        qsizetype slice = std::min(text.size(), textSliceUnits);
        if (slice < text.size() && text[slice - 1].isHighSurrogate())
            --slice;
        takeText(text.first(slice));
        text = text.sliced(slice);
    }
}

void TTextFileSaver::Private::utf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    inRun = true;
    QByteArray joined;
    if (!carried.isEmpty()) {
        joined.reserve(carried.size() + bytes.size());
        joined.append(carried).append(bytes);
        bytes = joined;
    }
    const qsizetype complete = completeUtf8Length(bytes);
    QByteArray rest = bytes.sliced(complete).toByteArray();
    takeUtf8(bytes.first(complete));
    carried = std::move(rest);
}

void TTextFileSaver::Private::end()
{
    endRun();
    flushPending();
    // What the code page kept open closes the text.
    if (!codePage || (pass == Pass::Scan ? !holds : *form != TextForm::CodePage))
        return;
    const std::optional<QByteArray> bytes = inCodePage({}, true);
    if (pass == Pass::Scan) {
        if (bytes)
            readBack.feed(*bytes);
        else
            holds = false;
    } else {
        if (!bytes)
            throw TextError(QStringLiteral("The text written differs from the text scanned before"));
        writeContent(*bytes, false);
    }
}

std::optional<QByteArray> TTextFileSaver::Private::inCodePage(QStringView text, bool last)
{
    const bool first = !std::exchange(codePageStarted, true);
    return codePage->encodeExactPiece(text, first, last);
}

// Plain ASCII is its own bytes in a code page that holds it as it is, where
// nothing before it waits in the converter.
bool TTextFileSaver::Private::asciiAsItIs() const
{
    return codePage->isAsciiCompatible() && (!codePageStarted || codePage->piecesClosed());
}

void TTextFileSaver::Private::endRun()
{
    if (!inRun)
        return;
    inRun = false;
    // A sequence cut off at the end of the run decodes as what is no UTF-8.
    takeUtf8(std::exchange(carried, QByteArray()));
    runStarted = false;
}

void TTextFileSaver::Private::flushPending()
{
    if (!pendingHigh.isEmpty())
        takeText(std::exchange(pendingHigh, QString()));
}

void TTextFileSaver::Private::takeText(QStringView text)
{
    if (pass == Pass::Scan)
        scanText(text);
    else
        writeText(text);
}

void TTextFileSaver::Private::takeUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (!runStarted) {
        // QString::fromUtf8 takes a mark at the start of the run for no character.
        runStarted = true;
        if (bytes.startsWith(utf8Mark))
            bytes = bytes.sliced(utf8Mark.size());
        if (bytes.isEmpty())
            return;
    }
    // A high surrogate before UTF-8 text has no low half.
    flushPending();
    if (pass == Pass::Scan)
        scanUtf8(bytes);
    else
        writeUtf8(bytes);
}

void TTextFileSaver::Private::scanText(QStringView text)
{
    if (!holds)
        return;
    const std::optional<QByteArray> bytes = inCodePage(text);
    if (!bytes) {
        holds = false;
        return;
    }
    readBack.feed(*bytes);
}

void TTextFileSaver::Private::scanUtf8(QByteArrayView bytes)
{
    if (!holds)
        return;
    if (asciiAsItIs() && isAsciiBytes(bytes)) {
        readBack.feed(bytes);
        return;
    }
    scanText(decodeUtf8Part(bytes));
}

void TTextFileSaver::Private::beginWrite()
{
    if (pass == Pass::Write)
        return;
    if (!form) {
        end();
        form = textFormFor(encoding, holds && readBack.readsBack());
    }
    pass = Pass::Write;
    codePageStarted = false;
    pendingHigh.clear();
    carried.clear();
    inRun = false;
    runStarted = false;
    if (*form == TextForm::Utf16Le)
        utf16.emplace(QStringConverter::Utf16LE);
    else if (*form == TextForm::Utf16Be)
        utf16.emplace(QStringConverter::Utf16BE);
    writeTextFile(fn, [&] { file.emplace(fn); });
}

void TTextFileSaver::Private::writeText(QStringView text)
{
    switch (*form) {
    case TextForm::CodePage: {
        const std::optional<QByteArray> bytes = inCodePage(text);
        if (!bytes)
            throw TextError(QStringLiteral("The text written differs from the text scanned before"));
        writeContent(*bytes, false);
        return;
    }
    case TextForm::Utf8Marked:
    case TextForm::Utf8Unmarked:
        if (!text.isValidUtf16())
            throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
        writeContent(text.toUtf8(), text.front() == QChar(0xFEFF));
        return;
    case TextForm::Utf16Le:
    case TextForm::Utf16Be: writeContent(QByteArray(utf16->encode(text)), false); return;
    }
}

void TTextFileSaver::Private::writeUtf8(QByteArrayView bytes)
{
    // Bytes that are their own encoding go as they are.
    switch (*form) {
    case TextForm::CodePage:
        if (asciiAsItIs() && isAsciiBytes(bytes)) {
            writeContent(bytes, false);
            return;
        }
        break;
    case TextForm::Utf8Marked:
    case TextForm::Utf8Unmarked:
        if (bytes.isValidUtf8()) {
            writeContent(bytes, bytes.startsWith(utf8Mark));
            return;
        }
        break;
    case TextForm::Utf16Le:
    case TextForm::Utf16Be: break;
    }
    writeText(decodeUtf8Part(bytes));
}

void TTextFileSaver::Private::writeContent(QByteArrayView bytes, bool startsWithMarkCharacter)
{
    if (bytes.isEmpty())
        return;
    if (!started) {
        started = true;
        switch (*form) {
        case TextForm::CodePage: break;
        case TextForm::Utf8Marked: writeBytes(utf8Mark); break;
        case TextForm::Utf8Unmarked:
            if (startsWithMarkCharacter)
                writeBytes(utf8Mark);
            break;
        case TextForm::Utf16Le: writeBytes(utf16LeMark); break;
        case TextForm::Utf16Be: writeBytes(utf16BeMark); break;
        }
    }
    writeBytes(bytes);
}

void TTextFileSaver::Private::writeBytes(QByteArrayView bytes)
{
    writeTextFile(fn, [&] { file->write(bytes); });
}

TTextFileSaver::TTextFileSaver(const QString &fn, TSaveEncodingMode savemode) : m_d(std::make_unique<Private>())
{
    m_d->fn = fn;
    if (savemode == emUnicode) {
        m_d->form = TextForm::Utf8Marked;
        return;
    }
    if (savemode != emAutodetect)
        throw TextError(QStringLiteral("Unknown encoding ... "));
    m_d->encoding = autodetectedEncoding(fn);
    const TextCodePage codePage = codePageFor(m_d->encoding);
    if (codePage == TextCodePage::None)
        m_d->form = textFormFor(m_d->encoding, false);
    else
        m_d->codePage.emplace(nameOf(codePage));
}

TTextFileSaver::~TTextFileSaver() = default;

bool TTextFileSaver::NeedsScan() const
{
    return !m_d->form;
}

void TTextFileSaver::Scan(QStringView text)
{
    if (NeedsScan())
        m_d->text(text);
}

void TTextFileSaver::ScanUtf8(QByteArrayView bytes)
{
    if (NeedsScan())
        m_d->utf8(bytes);
}

bool TTextFileSaver::ScanAscii(qint64 length)
{
    if (!NeedsScan())
        return true;
    if (!m_d->codePage->isAsciiCompatible())
        return false;
    // A run of plain ASCII tells the scan what any one of its characters tells.
    if (length > 0)
        m_d->utf8(QByteArrayView("a", 1));
    return true;
}

void TTextFileSaver::Write(QStringView text)
{
    m_d->beginWrite();
    m_d->text(text);
}

void TTextFileSaver::WriteUtf8(QByteArrayView bytes)
{
    m_d->beginWrite();
    m_d->utf8(bytes);
}

void TTextFileSaver::Commit()
{
    m_d->beginWrite();
    m_d->end();
    writeTextFile(m_d->fn, [&] { m_d->file->commit(); });
}
