#include "reporting/templates/reportspill.h"

#include "core/system/environment.h"
#include "core/system/filewriting.h"
#include "core/system/fileopening.h"
#include "core/system/runinterruption.h"
#include "core/text/ansicodepage.h"
#include "core/text/texterror.h"
#include "core/text/textfileencoding.h"
#include "core/text/utf8filewriter.h"
#include "reporting/reportingerrors.h"
#include "reporting/templates/templatemanager.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace reportspill {

// Pieces of a megabyte: a stop is heard between them.
constexpr qsizetype pieceSize = 1 << 20;

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QByteArray utf8Of(QStringView text)
{
    if (!text.isValidUtf16())
        throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
    return text.toUtf8();
}

// What a plain ASCII text saved over fn with emAutodetect starts with before
// its bytes: nothing, or the UTF-8 mark of the file it replaces; none when
// the text would be written otherwise (as UTF-16, or in a code page that
// does not hold ASCII as it is).
std::optional<QByteArray> asciiMarkFor(const QString &fn)
{
    const CodePageConverter ansi = AnsiCodePage();
    if (!ansi.isUtf8() && !ansi.isAsciiCompatible())
        return std::nullopt;
    const QFileInfo existing(fn);
    if (!existing.isFile() || existing.size() == 0)
        return QByteArray();
    const std::optional<TTextFileEncoding> found = TextFileEncodingOf(fn);
    if (!found)
        return QByteArray();
    switch (*found) {
    case TTextFileEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF", 3);
    case TTextFileEncoding::Ansi:
    case TTextFileEncoding::Utf8: return QByteArray();
    case TTextFileEncoding::Legacy:
        if (!ansi.isUtf8() || ThreadLegacyCodePage().isAsciiCompatible())
            return QByteArray();
        return std::nullopt;
    case TTextFileEncoding::Utf16Le:
    case TTextFileEncoding::Utf16Be: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace reportspill

TReportSpill::TReportSpill(qsizetype memoryLimit) : m_memoryLimit(memoryLimit) {}

TReportSpill::~TReportSpill()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    try {
        DeleteFileChecked(m_fileName);
    } catch (const FileWriteError &) {
        // A temporary file left behind harms nothing: the report was written or refused already.
    }
}

void TReportSpill::Append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    m_ascii = m_ascii && reportspill::isAscii(bytes);
    m_size += bytes.size();
    if (m_fd < 0 && m_memory.size() + bytes.size() <= m_memoryLimit) {
        m_memory.append(bytes);
        return;
    }
    if (m_fd < 0) {
        try {
            m_fileName = GetUniqueTempFileName(QStringLiteral("QVRrep"), QStringLiteral("part"));
            m_fd = OpenFileHandle(m_fileName, FileHandleAccess::ReadWrite);
        } catch (const InOutException &e) {
            throw EReportError(e.message());
        }
        writeToFile(m_memory);
        m_memory = QByteArray();
    }
    writeToFile(bytes);
}

void TReportSpill::Append(QStringView text)
{
    if (text.isEmpty())
        return;
    Append(QByteArrayView(reportspill::utf8Of(text)));
}

void TReportSpill::writeToFile(QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw EReportError(FileWriteError(FileWriteError::Action::Write, m_fileName,
                                              QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC)))
                                   .message());
        at += written;
        left -= written;
    }
}

void TReportSpill::ForEachPiece(const std::function<void(QByteArrayView)> &take) const
{
    if (m_fd < 0) {
        for (qsizetype at = 0; at < m_memory.size(); at += reportspill::pieceSize)
            take(QByteArrayView(m_memory).sliced(at, std::min(reportspill::pieceSize, m_memory.size() - at)));
        return;
    }
    QByteArray piece(reportspill::pieceSize, Qt::Uninitialized);
    for (qint64 at = 0; at < m_size;) {
        const ssize_t got = ::pread(m_fd, piece.data(), size_t(std::min<qint64>(piece.size(), m_size - at)), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw EReportError(FileReadError(m_fileName, QString::fromLocal8Bit(std::strerror(got < 0 ? errno : EIO)))
                                   .message());
        take(QByteArrayView(piece.constData(), got));
        at += got;
    }
}

QByteArray TReportSpill::ReadAll() const
{
    if (m_fd < 0)
        return m_memory;
    QByteArray all;
    all.reserve(m_size);
    ForEachPiece([&](QByteArrayView piece) { all.append(piece); });
    return all;
}

void SaveSpilledReportText(const QString &fn, TSaveEncodingMode encoding, const QString &head,
                           const TReportSpill &middle, const QString &foot)
{
    ThrowIfReportInterrupted();
    if (encoding == emUnicode) {
        TUtf8FileWriter file(fn);
        file.Write(head);
        middle.ForEachPiece([&](QByteArrayView piece) {
            ThrowIfReportInterrupted();
            file.WriteUtf8(piece);
        });
        file.Write(foot);
        ThrowIfReportInterrupted();
        file.Commit();
        return;
    }
    // Any other mode decides the encoding over the whole text and the file it
    // replaces. Plain ASCII comes out as its own bytes (behind a mark where the
    // file replaced has one) in every code page that holds ASCII; anything else
    // is decided on the whole text.
    const std::optional<QByteArray> mark =
        encoding == emAutodetect && middle.IsAscii() && reportspill::isAscii(head) && reportspill::isAscii(foot)
                && (middle.Size() > 0 || !head.isEmpty() || !foot.isEmpty())
            ? reportspill::asciiMarkFor(fn)
            : std::nullopt;
    if (!mark) {
        SaveReportText(head + QString::fromUtf8(middle.ReadAll()) + foot, fn, encoding);
        return;
    }
    try {
        FileWriter file(fn);
        file.write(*mark);
        file.write(head.toLatin1());
        middle.ForEachPiece([&](QByteArrayView piece) {
            ThrowIfReportInterrupted();
            file.write(piece);
        });
        file.write(foot.toLatin1());
        ThrowIfReportInterrupted();
        file.commit();
    } catch (const FileWriteError &e) {
        throw TextFileError(e.message(), fn);
    }
}

void WriteSpilledReportFile(const QString &fn, QByteArrayView head, const TReportSpill &middle, QByteArrayView foot)
{
    ThrowIfReportInterrupted();
    try {
        FileWriter file(fn);
        file.write(head);
        middle.ForEachPiece([&](QByteArrayView piece) {
            ThrowIfReportInterrupted();
            file.write(piece);
        });
        file.write(foot);
        ThrowIfReportInterrupted();
        file.commit();
    } catch (const FileWriteError &e) {
        throw EReportError(e.message());
    }
}
