#include "core/system/filestamp.h"

#include "core/system/filereader.h"

#include <QCryptographicHash>
#include <QFile>

#include <ctime>

#include <sys/stat.h>

namespace filestamp {

qint64 nanosecondsOf(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 nowNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanosecondsOf(now);
}

// File systems keep times in ticks up to two seconds long (FAT) or only to the
// second; a file written within that span of its reading may be written again
// without its time moving.
constexpr qint64 CoarsestTickNs = 2'000'000'000;

// The digest only tells one content from another, it seals nothing: SHA-1 reads
// a large file about four times as fast as SHA-256 does here, and every file a
// search or a page reads within a tick of its last write is digested whole.
QByteArray digestOf(QByteArrayView content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha1);
}

} // namespace filestamp

using namespace filestamp;

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    stamp.m_taken = true;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.m_exists = true;
    stamp.m_device = quint64(st.st_dev);
    stamp.m_inode = quint64(st.st_ino);
    stamp.m_size = qint64(st.st_size);
    stamp.m_modifiedNs = nanosecondsOf(st.st_mtim);
    return stamp;
}

FileStamp FileStamp::of(const QString &path, QByteArrayView content)
{
    FileStamp stamp = of(path);
    if (stamp.m_exists && nowNs() - stamp.m_modifiedNs < CoarsestTickNs)
        stamp.m_digest = digestOf(content);
    return stamp;
}

FileStamp FileStamp::ofFile(const QString &path)
{
    FileStamp stamp = of(path);
    if (!stamp.m_exists || nowNs() - stamp.m_modifiedNs >= CoarsestTickNs)
        return stamp;
    FileReader reader(path);
    bool ok = false;
    const QByteArray content = reader.isOpen() ? reader.readAll(&ok) : QByteArray();
    // A file that cannot be read back keeps a digest that no content matches: the
    // next check reads it again and tells a change.
    stamp.m_digest = ok ? digestOf(content) : QByteArray(1, '\0');
    return stamp;
}

bool FileStamp::changedOnDisk(const QString &path) const
{
    if (!m_taken)
        return false;
    FileStamp now = of(path);
    if (!m_exists || !now.m_exists)
        return m_exists != now.m_exists;
    now.m_digest = m_digest;
    if (now != *this)
        return true;
    if (m_digest.isEmpty())
        return false;
    FileReader reader(path);
    bool ok = false;
    const QByteArray content = reader.isOpen() ? reader.readAll(&ok) : QByteArray();
    return !ok || digestOf(content) != m_digest;
}
