/*
 * Copies and moves files. A copy opens its source once and takes mode, times and identity from
 * that descriptor, then goes to copyNew, which creates a target that must not exist, or to
 * copyReplacing, which writes through FileWriter. A move tries a rename first, and copies then
 * deletes the source where the target must be written in place or lies on another file system.
 * Failures leave as exceptions naming the source or the target.
 */
#include "core/system/filecopying.h"

#include "core/system/filedoorsupport.h"
#include "core/system/scratchcopying.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filecopying {

using namespace filedoor;

// A descriptor that closes itself.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { ::close(m_fd); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads the next piece of the source; raises naming the source.
qsizetype readPiece(const QString &source, int fd, QByteArray &buffer)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), size_t(buffer.size()));
        // Zero is the end of the source and ends the callers' loops; a short piece is no error.
        if (got >= 0)
            return qsizetype(got);
        if (errno != EINTR)
            throw FileReadError(source, systemText(errno));
    }
}

// Writes the new file target from the source; synced to the disk unless it is a
// working copy of the program's own.
void copyNew(const QString &source, int in, const QString &target, const struct stat &st, bool sync = true)
{
    const QByteArray name = QFile::encodeName(target);
    // O_EXCL refuses an existing name, even a broken link. This open stands before the try, so the
    // unlink below cannot remove a file made by someone else. The umask narrows the mode here:
    // with 022, a source of 0664 starts as 0644 until the fchmod after the writes.
    const int out = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0)
        raiseWrite(target, errno);
    const Descriptor closing(out);
    try {
        QByteArray buffer(65536, Qt::Uninitialized);
        while (const qsizetype got = readPiece(source, in, buffer)) {
            if (!writeAll(out, QByteArrayView(buffer.constData(), got)))
                raiseWrite(target, errno);
        }
        ::fchmod(out, st.st_mode & 07777);
        // Set after the last write, since writing moves the modification time.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        // EINVAL means that this kind of file cannot be synced, and is let pass.
        if (sync && ::fsync(out) != 0 && errno != EINVAL)
            raiseWrite(target, errno);
    } catch (...) {
        ::unlink(name.constData());
        throw;
    }
}

void copyReplacing(const QString &source, int in, const QString &target, const struct stat &st)
{
    struct stat old {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    FileWriter out(target);
    QByteArray buffer(65536, Qt::Uninitialized);
    while (const qsizetype got = readPiece(source, in, buffer))
        out.write(QByteArrayView(buffer.constData(), got));
    // A failed read raises before this point, so a partial copy is not committed.
    out.commit();
    const QByteArray written = targetOf(target);
    // A file that stays another user's keeps its own mode.
    if (!existed || old.st_uid == ::geteuid())
        ::chmod(written.constData(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, written.constData(), times, 0);
}

} // namespace filecopying

using namespace filecopying;

void CopyFileChecked(const QString &source, const QString &target, ExistingTarget existing)
{
    const Descriptor in(OpenFileHandle(source, FileHandleAccess::Read));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        throw FileReadError(source, systemText(errno));
    if (existing == ExistingTarget::Refuse) {
        copyNew(source, in.get(), target, st);
        return;
    }
    // The same file under two names would be emptied before it is read.
    struct stat old {};
    // Device and inode together identify a file, so a hard or symbolic link to the source is
    // caught too. A missing target fails the stat and goes on to the copy.
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && old.st_dev == st.st_dev && old.st_ino == st.st_ino)
        throw FileWriteError(FileWriteError::Action::Write, target, QStringLiteral("It is the file being copied"));
    copyReplacing(source, in.get(), target, st);
}

void CopyFileToScratch(const QString &source, const QString &target)
{
    const Descriptor in(OpenFileHandle(source, FileHandleAccess::Read));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        throw FileReadError(source, systemText(errno));
    copyNew(source, in.get(), target, st, false);
}

void MoveFileChecked(const QString &source, const QString &target, ExistingTarget existing)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    struct stat st {};
    // lstat looks at a link itself, so a link is moved as a link.
    if (::lstat(from.constData(), &st) != 0)
        throw FileReadError(source, systemText(errno));
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
        throw FileReadError(source, notRegularReason());
    if (existing == ExistingTarget::Replace) {
        if (!S_ISREG(st.st_mode))
            throw FileWriteError(FileWriteError::Action::Write, target, systemText(EEXIST));
        // Another user's file or a linked one keeps what it is: copied into.
        if (CheckFileWrite(target) == FileWriteWay::InPlace) {
            CopyFileChecked(source, target, ExistingTarget::Replace);
            DeleteFileChecked(source);
            return;
        }
        if (renameReplacing(from, to))
            return;
    } else {
        // The kernel tests for the target and renames in one step, so a target that appears
        // meanwhile is not overwritten.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the no-replace rename: check, then rename.
            struct stat there {};
            if (::lstat(to.constData(), &there) == 0)
                raiseWrite(target, EEXIST);
            if (::rename(from.constData(), to.constData()) == 0)
                return;
        }
    }
    // errno is still that of the last rename tried, so no other call may come between. Only EXDEV
    // with a regular file goes on; a folder bound for another file system is refused here.
    if (errno != EXDEV || !S_ISREG(st.st_mode))
        raiseWrite(target, errno);
    // Another file system: a copy, then the source deleted when the rule lets it.
    if (const QString reason = FileDeleteRefusal(source); !reason.isEmpty())
        throw FileWriteError(FileWriteError::Action::Delete, source, reason);
    // Passing existing on keeps Refuse in force for a target made since the rename failed. If the
    // copy raises, the source is still there.
    CopyFileChecked(source, target, existing);
    DeleteFileChecked(source);
}
