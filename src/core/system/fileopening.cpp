/*
 * Opens files for reading or writing and reads them whole. Most opens pass through openRegular,
 * which judges the opened descriptor, not the name; the exclusive create and the pipe open go
 * their own way. The descriptor then goes to the caller, to a QFile or to readToEnd, and whoever
 * receives it closes it. Refusals become FileReadError or FileWriteError.
 */
#include "core/system/fileopening.h"

#include "core/system/filedoorsupport.h"
#include "core/system/filewriting.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileopening {

using namespace filedoor;

// O_NONBLOCK keeps the opening of a pipe from waiting; the file is looked at
// through what was opened, so that nothing can be put in its place between.
// Returns the descriptor, or the reason it was refused in reason.
int openRegular(const QString &fn, int flags, QString &reason)
{
    const int fd = ::open(QFile::encodeName(fn).constData(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = systemText(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat failed, st is still all zero and the general reason is given.
        reason = S_ISDIR(st.st_mode) ? systemText(EISDIR) : notRegularReason();
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int openForReading(const QString &fn)
{
    QString reason;
    const int fd = openRegular(fn, O_RDONLY, reason);
    if (fd < 0)
        throw FileReadError(fn, reason);
    return fd;
}

} // namespace fileopening

using namespace fileopening;

void OpenFileForReading(QFile &file)
{
    const QString fn = file.fileName();
    const int fd = openForReading(fn);
    // QFile closes the descriptor only once this open has succeeded; until then it must be closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileReadError(fn, file.errorString());
    }
}

namespace fileopening {

// Everything the descriptor gives until its end, then closes it; a regular
// file's buffer is sized once. Raises FileReadError naming fn.
QByteArray readToEnd(int fd, const QString &fn)
{
    struct stat st {};
    QByteArray bytes;
    // The size only reserves memory; the loop still reads until the end, so a file that grows is
    // taken in full. A file of 150000 bytes typically arrives as 65536, 65536 and 18928, then a
    // read of zero.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(qsizetype(st.st_size));
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first, because close may change errno.
            const int code = errno;
            ::close(fd);
            throw FileReadError(fn, systemText(code));
        }
        if (got == 0)
            break;
        bytes.append(piece, qsizetype(got));
    }
    ::close(fd);
    return bytes;
}

} // namespace fileopening

QByteArray ReadFileChecked(const QString &fn)
{
    return fileopening::readToEnd(openForReading(fn), fn);
}

int OpenFileHandle(const QString &fn, FileHandleAccess access)
{
    if (access == FileHandleAccess::Read)
        return openForReading(fn);
    CheckFileWrite(fn);
    // Links are resolved first, since O_EXCL below would refuse a name that is itself a link.
    const QByteArray target = targetOf(fn);
    QString reason;
    int fd = -1;
    if (access == FileHandleAccess::Create) {
        // A file created here is certainly regular and needs no further test. EEXIST leads to
        // openRegular, which empties the existing file but does not create one, so a file that
        // vanishes in between is refused.
        fd = ::open(target.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            throw FileWriteError(FileWriteError::Action::Write, fn, systemText(errno));
        fd = openRegular(QFile::decodeName(target), O_RDWR | O_TRUNC, reason);
    } else {
        fd = openRegular(QFile::decodeName(target), access == FileHandleAccess::Write ? O_WRONLY : O_RDWR, reason);
    }
    if (fd < 0)
        throw FileWriteError(FileWriteError::Action::Write, fn, reason);
    return fd;
}

bool TryOpenFileForReading(QFile &file) noexcept
{
    try {
        OpenFileForReading(file);
        return true;
    } catch (...) {
        return false;
    }
}

QByteArray ReadFileOrPipeChecked(const QString &fn)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fn).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        // Without O_NONBLOCK this waits until a writer opens the pipe.
        const int fd = ::open(QFile::encodeName(fn).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw FileReadError(fn, systemText(errno));
        // The name may have come to lead elsewhere since the stat, so the descriptor is checked
        // again.
        if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
            ::close(fd);
            throw FileReadError(fn, notRegularReason());
        }
        return fileopening::readToEnd(fd, fn);
    }
    // A missing file also comes here, and the open reports the reason.
    return ReadFileChecked(fn);
}
