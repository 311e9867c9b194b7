#include "core/system/filewriting.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filewriting {

QString systemText(int code)
{
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof buffer));
}

[[noreturn]] void raiseWrite(const QString &fn, int code)
{
    throw FileWriteError(FileWriteError::Action::Write, fn, systemText(code));
}

[[noreturn]] void raiseDelete(const QString &fn, const QString &reason)
{
    throw FileWriteError(FileWriteError::Action::Delete, fn, reason);
}

// The file a name leads to: a link is written through, as an editor does.
QByteArray targetOf(const QString &fn)
{
    const QByteArray name = QFile::encodeName(fn);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return name;
    char *resolved = ::realpath(name.constData(), nullptr);
    if (!resolved)
        return name;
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

// The errno that refuses writing (or deleting) an existing file, 0 when none:
// no write bit in its mode whoever asks, else whatever the system says of the
// effective user's access.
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

} // namespace filewriting

using namespace filewriting;

QString FileWriteRefusal(const QString &fn)
{
    const QByteArray target = targetOf(fn);
    struct stat st {};
    if (::stat(target.constData(), &st) != 0)
        return errno == ENOENT ? QString() : systemText(errno);
    if (S_ISDIR(st.st_mode))
        return systemText(EISDIR);
    const int code = refusalOf(target, st);
    return code == 0 ? QString() : systemText(code);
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
    if (const int code = refusalOf(target, st))
        raiseWrite(fn, code);
    // A device or pipe is written, never replaced by a file.
    if (!S_ISREG(st.st_mode) || !folderTakesNewFile(folderOf(target)))
        return FileWriteWay::InPlace;
    return FileWriteWay::Replace;
}

FileWriter::FileWriter(const QString &fn) : m_fileName(fn), m_target(targetOf(fn))
{
    if (CheckFileWrite(fn) == FileWriteWay::InPlace) {
        m_fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            raiseWrite(fn, errno);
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
    if (existed) {
        // The owner first: giving a file away clears its set-id bits.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // An account that may not give files away keeps the new file as its own.
        }
        ::fchmod(m_fd, old.st_mode & 07777);
    }
}

FileWriter::~FileWriter()
{
    abandon();
}

void FileWriter::abandon()
{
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
    m_written += bytes.size();
}

void FileWriter::commit()
{
    if (m_fd < 0)
        raiseWrite(m_fileName, EBADF);
    struct stat st {};
    const bool regular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && m_temporary.isEmpty() && ::ftruncate(m_fd, off_t(m_written)) != 0)
        fail(errno);
    if (regular && ::fdatasync(m_fd) != 0 && errno != EINVAL)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (m_temporary.isEmpty())
        return;
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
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
    const int fd = ::open(target.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        raiseWrite(fn, errno);
    const bool written = writeAll(fd, bytes);
    const int code = errno;
    if (::close(fd) != 0 && written)
        raiseWrite(fn, errno);
    if (!written)
        raiseWrite(fn, code);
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
    if (!folderTakesNewFile(folderOf(name)))
        return systemText(errno);
    return QString();
}

void DeleteFileChecked(const QString &fn)
{
    if (const QString reason = FileDeleteRefusal(fn); !reason.isEmpty())
        raiseDelete(fn, reason);
    if (::unlink(QFile::encodeName(fn).constData()) != 0)
        raiseDelete(fn, systemText(errno));
}
