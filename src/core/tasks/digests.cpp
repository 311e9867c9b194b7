#include "core/tasks/digests.h"

#include "core/system/regularfile.h"
#include "core/tasks/md5.h"
#include "core/text/ansicodepage.h"
#include "core/text/texterror.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace digests_detail {

constexpr qsizetype kChunkSize = 64 * 1024;

// The text in the system ANSI code page; characters it lacks become "?".
QByteArray toAnsi(const QString &text)
{
    return text.isEmpty() ? QByteArray() : AnsiCodePage().encode(text);
}

QString hexDigest(const quint8 (&digest)[16])
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 16).toHex().toUpper());
}

QString finishWithExtra(TMD5Context &ctx, const QString &extra)
{
    const QByteArray extraBytes = toAnsi(extra);
    TMD5::Update(ctx, extraBytes.constData(), extraBytes.size());
    TMD5::Store(ctx);
    return hexDigest(ctx.Digest);
}

// Opens the file for reading or raises the file error; a pipe, a device or a
// folder is refused unopened.
void openForReading(QFile &file)
{
    bool opened = false;
    try {
        opened = OpenRegularFileForReading(file);
    } catch (const NotRegularFileException &e) {
        throw TextFileError(e.message(), file.fileName());
    }
    if (!opened)
        throw TextFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()),
                            file.fileName());
}

// Feeds the file to the consumer in chunks until the end or until the consumer
// returns false; raises the file error when the file cannot be opened or read.
template<typename Consumer>
void readChunks(const QString &path, Consumer consume)
{
    QFile file(path);
    openForReading(file);
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            throw TextFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()), path);
        if (got == 0 || !consume(chunk.constData(), got))
            return;
    }
}

} // namespace digests_detail

QString StringMD5(const void *InBuf, qsizetype InLen, const QString &extra)
{
    TMD5Context ctx;
    TMD5::Init(ctx);
    TMD5::Update(ctx, InBuf, InLen);
    return digests_detail::finishWithExtra(ctx, extra);
}

QString FileMD5(const QString &file, const QString &extra)
{
    TMD5Context ctx;
    TMD5::Init(ctx);
    digests_detail::readChunks(file, [&ctx](const char *data, qint64 size) {
        TMD5::Update(ctx, data, size);
        return true;
    });
    return digests_detail::finishWithExtra(ctx, extra);
}

QString TextMD5(const QString &text, const QString &extra)
{
    const QByteArray bytes = digests_detail::toAnsi(text);
    return StringMD5(bytes.constData(), bytes.size(), extra);
}

quint32 FileCRC32(const QString &file)
{
    return FileDigests(file, false).crc32;
}

TFileDigests FileDigests(const QString &file, bool withMD5)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    TMD5Context ctx;
    TMD5::Init(ctx);
    digests_detail::readChunks(file, [&](const char *data, qint64 size) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(size));
        if (withMD5)
            TMD5::Update(ctx, data, size);
        return true;
    });
    TFileDigests digests;
    digests.crc32 = quint32(crc);
    if (withMD5)
        digests.md5 = digests_detail::finishWithExtra(ctx, QString());
    return digests;
}

quint32 StringCRC32(const QString &s)
{
    if (s.isEmpty())
        return 0;
    QByteArray bytes(s.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(s.utf16(), s.size(), bytes.data());
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                         uInt(bytes.size())));
}

bool FileContainsAnsiText(const QString &file, const QString &text)
{
    const QByteArray needle = digests_detail::toAnsi(text);
    if (needle.isEmpty()) {
        QFile probe(file);
        digests_detail::openForReading(probe);
        return false;
    }
    // Keep the last needle length - 1 bytes of each chunk so that a match
    // across a chunk boundary is found.
    const QByteArrayMatcher matcher(needle);
    QByteArray window;
    bool found = false;
    digests_detail::readChunks(file, [&](const char *data, qint64 size) {
        window.append(data, size);
        found = matcher.indexIn(window) >= 0;
        window.remove(0, qMax<qsizetype>(0, window.size() - (needle.size() - 1)));
        return !found;
    });
    return found;
}
