/*
 * Collects a report's middle part while the run goes on and later copies it between a head and a
 * foot into the finished file. Both Append overloads end in the byte version, which keeps the
 * bytes in memory until the limit would be passed and then moves them to a temporary file. A
 * non-negative m_fd marks that switch, which is never undone, and the readers choose their source
 * by it. The two free functions at the end write head, middle and foot in that order and commit
 * last.
 */
#include "reporting/templates/reportspill.h"

#include "core/system/environment.h"
#include "core/system/filewriting.h"
#include "core/system/fileopening.h"
#include "core/system/runinterruption.h"
#include "core/text/texterror.h"
#include "core/text/textfilesaver.h"
#include "core/text/textkit.h"
#include "reporting/reportingerrors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <unistd.h>

namespace reportspill {

// Pieces of a megabyte: a stop is heard between them.
constexpr qsizetype pieceSize = 1 << 20;

QByteArray utf8Of(QStringView text)
{
    // Checked beforehand because toUtf8 does not fail on a lone surrogate: it would put a
    // replacement character into the report unnoticed.
    if (!text.isValidUtf16())
        throw TextError(QStringLiteral("The text holds an unpaired surrogate and cannot be written as UTF-8"));
    return text.toUtf8();
}

} // namespace reportspill

TReportSpill::TReportSpill(qsizetype memoryLimit) : m_memoryLimit(memoryLimit) {}

TReportSpill::~TReportSpill()
{
    // No file was ever opened, so there is nothing to close or delete.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // A destructor that lets an exception out ends the program, so a failed deletion has to stop
    // here.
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
    // Once false this stays false: a single non-ASCII byte settles it for the whole middle.
    m_ascii = m_ascii && textkit::isAsciiBytes(bytes);
    m_size += bytes.size();
    // The limit itself still fits. With the default of 4,194,304 bytes, 4,000,000 held and 200,000
    // arriving make 4,200,000, so the file is opened.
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
        // The bytes held so far go first, since the file must keep the order of the appends.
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
        // A signal came before anything was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as a full disk.
        if (written <= 0)
            throw EReportError(FileWriteError(FileWriteError::Action::Write, m_fileName,
                                              QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC)))
                                   .message());
        // write may take fewer bytes than asked for; the loop goes on with the rest.
        at += written;
        left -= written;
    }
}

void TReportSpill::ForEachPiece(const std::function<void(QByteArrayView)> &take) const
{
    if (m_fd < 0) {
        // 2,621,440 bytes in memory go out as 1,048,576, 1,048,576 and 524,288.
        for (qsizetype at = 0; at < m_memory.size(); at += reportspill::pieceSize)
            take(QByteArrayView(m_memory).sliced(at, std::min(reportspill::pieceSize, m_memory.size() - at)));
        return;
    }
    QByteArray piece(reportspill::pieceSize, Qt::Uninitialized);
    for (qint64 at = 0; at < m_size;) {
        // pread takes its own offset and leaves the file position alone, so reading does not
        // disturb where a later Append writes.
        const ssize_t got = ::pread(m_fd, piece.data(), size_t(std::min<qint64>(piece.size(), m_size - at)), at);
        if (got < 0 && errno == EINTR)
            continue;
        // An end of file before m_size bytes means the file is shorter than what was appended; it
        // is raised as an input/output error rather than giving a shortened report.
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
    TTextFileSaver file(fn, encoding);
    // Where the encoding depends on the whole text, a first pass over the
    // pieces decides it; plain ASCII is known without reading it again.
    if (file.NeedsScan()) {
        file.Scan(head);
        // ScanAscii is asked just for an ASCII middle, and where it returns false the pieces are
        // scanned after all.
        if (!middle.IsAscii() || !file.ScanAscii(middle.Size())) {
            middle.ForEachPiece([&](QByteArrayView piece) {
                ThrowIfReportInterrupted();
                file.ScanUtf8(piece);
            });
        }
        file.Scan(foot);
    }
    file.Write(head);
    middle.ForEachPiece([&](QByteArrayView piece) {
        ThrowIfReportInterrupted();
        file.WriteUtf8(piece);
    });
    file.Write(foot);
    // The last chance to stop: after Commit the new report stands.
    ThrowIfReportInterrupted();
    file.Commit();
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
        // Only write errors are translated here. An EReportError from reading the spill and the
        // exception of a stop pass through unchanged, both before the commit.
        throw EReportError(e.message());
    }
}
