/*
 * Reads files in few system calls, either through FileReader, which owns a descriptor and the size
 * seen at opening, or from an open QFile with readWholeFile.
 */
#include "core/system/filereader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileReader::FileReader(const QString &path)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; regular files read
    // the same either way.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Failure is silent: m_fd stays -1, so read returns -1 and readAll gives no bytes with ok
    // false.
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = qint64(info.st_size);
}

FileReader::~FileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 FileReader::read(char *data, qint64 count)
{
    if (m_fd < 0)
        return -1;
    qint64 total = 0;
    while (total < count) {
        const ssize_t got = ::read(m_fd, data + total, size_t(count - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already read in this call are not reported.
            return -1;
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

QByteArray FileReader::readAll(bool *ok)
{
    QByteArray bytes(m_size, Qt::Uninitialized);
    // Reads from the current position: after 100 of 1000 bytes were read, it returns the other
    // 900.
    const qint64 got = read(bytes.data(), m_size);
    if (ok)
        *ok = got >= 0;
    bytes.truncate(qMax<qint64>(got, 0));
    return bytes;
}

QByteArray readWholeFile(QFile &file)
{
    const qint64 size = file.isSequential() ? 0 : file.size() - file.pos();
    if (size <= 0)
        return file.readAll();
    QByteArray bytes(size, Qt::Uninitialized);
    const qint64 got = file.read(bytes.data(), size);
    if (got < 0)
        return {};
    bytes.truncate(got);
    // A full buffer may mean that the file grew; a short read already met the end.
    if (got == size)
        bytes += file.readAll();
    return bytes;
}
