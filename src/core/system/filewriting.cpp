#include "core/system/filewriting.h"

#include "core/system/backgroundclose.h"
#include "core/system/backgroundflush.h"
#include "core/system/filedoorsupport.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filedoor {

QString systemText(int code)
{
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof buffer));
}

void raiseWrite(const QString &fn, int code)
{
    throw FileWriteError(FileWriteError::Action::Write, fn, systemText(code));
}

void raiseWrite(const QString &fn, const QString &reason)
{
    throw FileWriteError(FileWriteError::Action::Write, fn, reason);
}

QByteArray targetOf(const QString &fn)
{
    const QByteArray name = QFile::encodeName(fn);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return name;
    char *resolved = ::realpath(name.constData(), nullptr);
    if (!resolved) {
        // Writing the link's name would put a plain file in the link's place.
        const int code = errno;
        throw FileWriteError(FileWriteError::Action::Write, fn,
                             code == ENOENT ? danglingLinkReason() : systemText(code));
    }
    const QByteArray target(resolved);
    std::free(resolved);
    return target;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool hasWriteBit(const struct stat &st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

int refusalOf(const QByteArray &path, const struct stat &st)
{
    if (!S_ISLNK(st.st_mode) && !hasWriteBit(st))
        return EACCES;
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

bool folderTakesNewFile(const QByteArray &folder)
{
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        done += put;
    }
    return true;
}

// A hold on the file a rename is about to replace, or -1 where it is small,
// missing or not a regular file with one name. O_PATH needs no permission to
// read the file and opens nothing a pipe could wait on.
int holdReplacedFile(const QByteArray &target)
{
    constexpr off_t worthHolding = 1 << 20;
    const int fd = ::open(target.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < worthHolding) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool renameReplacing(const QByteArray &from, const QByteArray &to)
{
    const int replaced = holdReplacedFile(to);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int code = errno;
        if (replaced >= 0)
            ::close(replaced);
        errno = code;
        return false;
    }
    if (replaced >= 0)
        CloseInBackground(replaced);
    return true;
}

} // namespace filedoor

namespace filewriting {

using namespace filedoor;

[[noreturn]] void raiseDelete(const QString &fn, const QString &reason)
{
    throw FileWriteError(FileWriteError::Action::Delete, fn, reason);
}

// Whether a new file renamed over the existing one would lose what the
// existing one is: its owner or group (a sticky folder lets only the owner
// replace it, and the new file would belong to whoever writes it), or the
// other names it has (a rename cuts hard links).
bool renameWouldChangeIt(const struct stat &st)
{
    return st.st_uid != ::geteuid() || st.st_gid != ::getegid() || st.st_nlink > 1;
}

// Opens the existing file to be written where it is. O_NONBLOCK keeps a pipe
// put in its place since the check from making the open wait; what was opened
// is looked at again.
int openInPlace(const QString &fn, const QByteArray &target, int flags)
{
    const int fd = ::open(target.constData(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        raiseWrite(fn, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        raiseWrite(fn, notRegularReason());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// commit() waits until the whole file is on disk. So that it waits only for
// the last piece of a large file, the file is flushed on a thread of its own
// every few megabytes while the rest is still being made: whether a write
// took the file past a multiple of the step.
bool crossedFlushStep(qint64 before, qint64 after)
{
    constexpr qint64 step = 4 << 20;
    return after / step > before / step;
}

} // namespace filewriting

using namespace filedoor;
using namespace filewriting;

QString FileWriteRefusal(const QString &fn)
{
    try {
        CheckFileWrite(fn);
    } catch (const FileWriteError &e) {
        return e.reason();
    }
    return QString();
}

FileWriteWay CheckFileWrite(const QString &fn)
{
    const QByteArray target = targetOf(fn);
    struct stat st {};
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            raiseWrite(fn, errno);
        return FileWriteWay::Replace;
    }
    if (S_ISDIR(st.st_mode))
        raiseWrite(fn, EISDIR);
    if (!S_ISREG(st.st_mode))
        raiseWrite(fn, notRegularReason());
    if (const int code = refusalOf(target, st))
        raiseWrite(fn, code);
    if (renameWouldChangeIt(st) || !folderTakesNewFile(folderOf(target)))
        return FileWriteWay::InPlace;
    return FileWriteWay::Replace;
}

FileWriter::FileWriter(const QString &fn) : m_fileName(fn), m_target(targetOf(fn))
{
    if (CheckFileWrite(fn) == FileWriteWay::InPlace) {
        m_fd = openInPlace(fn, m_target, O_WRONLY);
        return;
    }
    struct stat old {};
    const bool existed = ::stat(m_target.constData(), &old) == 0;
    const QByteArray folder = folderOf(m_target);
    const QByteArray base = m_target.mid(m_target.lastIndexOf('/') + 1).left(NAME_MAX - 24);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray name = folder + "/." + base + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".qvtmp";
        // A new file gets the mode the process gives new files; a replaced one
        // stays private until it has the old file's mode.
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666);
        if (m_fd >= 0)
            m_temporary = name;
        else if (errno != EEXIST)
            raiseWrite(fn, errno);
    }
    if (m_fd < 0)
        raiseWrite(fn, EEXIST);
    if (existed)
        ::fchmod(m_fd, old.st_mode & 07777);
}

FileWriter::~FileWriter()
{
    abandon();
}

void FileWriter::abandon()
{
    m_flush.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

void FileWriter::fail(int code)
{
    abandon();
    raiseWrite(m_fileName, code);
}

void FileWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        raiseWrite(m_fileName, EBADF);
    if (!writeAll(m_fd, bytes))
        fail(errno);
    const qint64 before = m_written;
    m_written += bytes.size();
    if (crossedFlushStep(before, m_written))
        requestFlush();
}

void FileWriter::requestFlush()
{
    // Where the system gives no thread, the commit's own flush does it all.
    try {
        if (!m_flush)
            m_flush = std::make_unique<BackgroundFlush>(m_fd);
        m_flush->request();
    } catch (const std::system_error &) {
    }
}

void FileWriter::commit()
{
    if (m_fd < 0)
        raiseWrite(m_fileName, EBADF);
    if (m_temporary.isEmpty() && ::ftruncate(m_fd, off_t(m_written)) != 0)
        fail(errno);
    if (m_flush) {
        const int code = m_flush->finish();
        m_flush.reset();
        if (code)
            fail(code);
    }
    if (::fdatasync(m_fd) != 0 && errno != EINVAL)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (m_temporary.isEmpty())
        return;
    if (!renameReplacing(m_temporary, m_target))
        fail(errno);
    m_temporary.clear();
}

void WriteWholeFile(const QString &fn, QByteArrayView bytes)
{
    FileWriter writer(fn);
    writer.write(bytes);
    writer.commit();
}

void AppendToFile(const QString &fn, QByteArrayView bytes)
{
    CheckFileWrite(fn);
    const QByteArray target = targetOf(fn);
    struct stat st {};
    const int fd = ::stat(target.constData(), &st) == 0
        ? openInPlace(fn, target, O_WRONLY | O_APPEND)
        : ::open(target.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        raiseWrite(fn, errno);
    const bool written = writeAll(fd, bytes);
    const int code = errno;
    if (::close(fd) != 0 && written)
        raiseWrite(fn, errno);
    if (!written)
        raiseWrite(fn, code);
}

bool CreateNewFile(const QString &fn, QByteArrayView bytes, bool privately)
{
    const QByteArray name = QFile::encodeName(fn);
    // O_EXCL takes no link either, so nothing is written through one.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privately ? 0600 : 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        raiseWrite(fn, errno);
    }
    bool written = writeAll(fd, bytes);
    int code = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(name.constData());
        raiseWrite(fn, code);
    }
    return true;
}

QString FileDeleteRefusal(const QString &fn)
{
    const QByteArray name = QFile::encodeName(fn);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return systemText(errno);
    if (S_ISDIR(st.st_mode))
        return systemText(EISDIR);
    if (!S_ISLNK(st.st_mode)) {
        if (const int code = refusalOf(name, st))
            return systemText(code);
    }
    const QByteArray folder = folderOf(name);
    if (!folderTakesNewFile(folder))
        return systemText(errno);
    // A sticky folder lets only the file's owner, the folder's owner and root
    // delete a file.
    struct stat dir {};
    const uid_t user = ::geteuid();
    if (::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && user != 0 && st.st_uid != user
        && dir.st_uid != user)
        return systemText(EPERM);
    return QString();
}

void DeleteFileChecked(const QString &fn)
{
    if (const QString reason = FileDeleteRefusal(fn); !reason.isEmpty())
        raiseDelete(fn, reason);
    if (::unlink(QFile::encodeName(fn).constData()) != 0)
        raiseDelete(fn, systemText(errno));
}
