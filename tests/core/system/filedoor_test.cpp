// The file door: what it refuses to open, write, copy, move or delete, and
// what a write keeps of a file (its owner in a sticky folder, its hard links,
// a link's target).
#include "core/system/filecopying.h"
#include "core/system/filedeleting.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/system/scratchcopying.h"
#include "test_support.h"
#include "unprivileged_run.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filedoortest {

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Every way of the door that writes, reads or deletes the file named; the
// copy's source is a regular file beside it.
struct Way
{
    const char *name;
    std::function<void(const QString &)> apply;
};

// The copy's source, in a folder of its own that every user may read.
QString copySource(const QString &)
{
    static const testsupport::TempDir folder;
    static const QString source = [] {
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        return folder.write(QStringLiteral("copy-source.txt"), "new");
    }();
    return source;
}

const Way WriteWays[] = {
    {"WriteWholeFile", [](const QString &fn) { WriteWholeFile(fn, "new"); }},
    {"FileWriter", [](const QString &fn) {
         FileWriter writer(fn);
         writer.write("new");
         writer.commit();
     }},
    {"AppendToFile", [](const QString &fn) { AppendToFile(fn, "new"); }},
    {"CopyFileChecked", [](const QString &fn) { CopyFileChecked(copySource(fn), fn); }},
    {"OpenFileHandle(Create)", [](const QString &fn) {
         const int fd = OpenFileHandle(fn, FileHandleAccess::Create);
         const bool written = ::write(fd, "new", 3) == 3;
         ::close(fd);
         if (!written)
             throw FileWriteError(FileWriteError::Action::Write, fn, QStringLiteral("short write"));
     }},
};

} // namespace filedoortest

using filedoortest::WriteWays;

// A pipe and a device are refused by every way at once (a pipe without a
// writer would hang the test), with one error naming the file; /dev/zero is
// never read.
TEST(FileDoor, APipeOrADeviceIsRefusedAtOnceByEveryWay)
{
    const testsupport::TempDir dir;
    const QString pipe = dir.file(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    for (const QString &special : {pipe, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(special.toStdString());
        for (const auto &way : WriteWays) {
            SCOPED_TRACE(way.name);
            try {
                way.apply(special);
                ADD_FAILURE() << "not refused";
            } catch (const FileWriteError &e) {
                EXPECT_EQ(e.fileName(), special);
                EXPECT_TRUE(e.message().contains(special));
                EXPECT_EQ(e.reason(), QStringLiteral("It is not a regular file (a pipe, a device or a socket)"));
            }
        }
        const std::function<void()> reads[] = {
            [&] { ReadFileChecked(special); },
            [&] {
                QFile file(special);
                OpenFileForReading(file);
            },
            [&] { ::close(OpenFileHandle(special, FileHandleAccess::Read)); },
            [&] { CopyFileChecked(special, dir.file(QStringLiteral("copy"))); },
            [&] { CopyFileToScratch(special, dir.file(QStringLiteral("copy"))); },
        };
        for (const auto &read : reads) {
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const FileReadError &e) {
                EXPECT_EQ(e.fileName(), special);
                EXPECT_EQ(e.exitCode(), UserErrorMark::RunFailedExitCode);
            }
        }
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("copy"))));
    }
    EXPECT_THROW(DeleteTreeChecked(pipe), FileWriteError);
    EXPECT_TRUE(QFileInfo::exists(pipe));
}

// A link that leads nowhere is refused by every way that writes: a write must
// not put a plain file in the link's place (nor create its target).
TEST(FileDoor, ADanglingLinkIsRefusedAndStaysALink)
{
    const testsupport::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("in"))));
    const QString link = dir.file(QStringLiteral("in/link.txt"));
    const QString missing = dir.file(QStringLiteral("in/missing.txt"));
    ASSERT_TRUE(QFile::link(missing, link));
    for (const auto &way : WriteWays) {
        SCOPED_TRACE(way.name);
        try {
            way.apply(link);
            ADD_FAILURE() << "not refused";
        } catch (const FileWriteError &e) {
            EXPECT_EQ(e.fileName(), link);
            EXPECT_EQ(e.reason(), QStringLiteral("It is a symbolic link to a file that does not exist"));
        }
        EXPECT_TRUE(S_ISLNK(filedoortest::statOf(link).st_mode));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    EXPECT_FALSE(FileWriteRefusal(link).isEmpty());
    // Deleting removes the link itself.
    EXPECT_NO_THROW(DeleteFileChecked(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// A file with a second hard link is written where it is, so both names still
// lead to the new text; a link is written through to its target.
TEST(FileDoor, AHardLinkedFileKeepsItsLinksWhenWritten)
{
    const testsupport::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("in"))));
    for (const auto &way : WriteWays) {
        SCOPED_TRACE(way.name);
        const QString fn = dir.write(QStringLiteral("in/file.txt"), "old");
        const QString second = dir.file(QStringLiteral("in/second.txt"));
        ASSERT_EQ(::link(QFile::encodeName(fn).constData(), QFile::encodeName(second).constData()), 0);
        const ino_t inode = filedoortest::statOf(fn).st_ino;
        EXPECT_EQ(CheckFileWrite(fn), FileWriteWay::InPlace);
        way.apply(fn);
        EXPECT_EQ(filedoortest::statOf(fn).st_ino, inode);
        EXPECT_EQ(filedoortest::statOf(fn).st_nlink, nlink_t(2));
        EXPECT_EQ(testsupport::readAll(second), testsupport::readAll(fn));
        EXPECT_TRUE(testsupport::readAll(fn).endsWith("new"));
        EXPECT_EQ(QDir(dir.file(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QFile::remove(second);
        QFile::remove(fn);
    }
}

// Another user saves a root-owned 0666 file in a root-owned 1777 folder (as in
// /tmp): a rename over it would be refused there, so it is written in place
// and stays root's, with its mode.
TEST(FileDoor, AnotherUsersWritableFileInAStickyFolderIsSavedAndKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another owner";
    const testsupport::TempDir dir;
    filedoortest::setMode(dir.path(), 0755);
    const QString sticky = dir.file(QStringLiteral("sticky"));
    ASSERT_TRUE(QDir().mkpath(sticky));
    filedoortest::setMode(sticky, 01777);
    for (const auto &way : WriteWays) {
        SCOPED_TRACE(way.name);
        const QString fn = dir.write(QStringLiteral("sticky/shared.txt"), "old");
        filedoortest::setMode(fn, 0666);
        filedoortest::copySource(fn);
        const auto apply = way.apply;
        const int result = unprivilegedrun::runWithoutPrivileges([&] {
            try {
                apply(fn);
                return 0;
            } catch (const FileWriteError &) {
                return 1;
            }
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(testsupport::readAll(fn).endsWith("new"));
        EXPECT_EQ(filedoortest::statOf(fn).st_uid, uid_t(0));
        EXPECT_EQ(filedoortest::statOf(fn).st_mode & 07777, mode_t(0666));
        EXPECT_EQ(QDir(sticky).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("shared.txt")});
        QFile::remove(fn);
    }
}

// A tree is deleted only when every file in it may be: one read-only file, or
// (for another user) one root-owned file, keeps the whole tree, and the error
// names that file. A link in the tree is removed, not followed.
TEST(FileDoor, ATreeWithOneKeptFileIsNotDeletedAtAll)
{
    const testsupport::TempDir dir;
    filedoortest::setMode(dir.path(), 0777);
    const auto makeTree = [&] {
        dir.write(QStringLiteral("tree/a.txt"), "a");
        dir.write(QStringLiteral("tree/sub/b.txt"), "b");
        dir.write(QStringLiteral("tree/z/c.txt"), "c");
        for (const char *folder : {"tree", "tree/sub", "tree/z"})
            filedoortest::setMode(dir.file(QString::fromLatin1(folder)), 0777);
        return dir.file(QStringLiteral("tree"));
    };
    const QString tree = makeTree();
    const QString locked = dir.file(QStringLiteral("tree/sub/b.txt"));
    filedoortest::setMode(locked, 0444);
    try {
        DeleteTreeChecked(tree);
        ADD_FAILURE() << "deleted";
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.fileName(), locked);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot delete file")));
    }
    for (const char *file : {"tree/a.txt", "tree/sub/b.txt", "tree/z/c.txt"})
        EXPECT_TRUE(QFileInfo::exists(dir.file(QString::fromLatin1(file)))) << file;
    filedoortest::setMode(locked, 0644);

    if (::geteuid() == 0) {
        // Files in open folders, one of them root's: nobody may delete that one.
        for (const char *file : {"tree/a.txt", "tree/z/c.txt"})
            ASSERT_EQ(::chown(QFile::encodeName(dir.file(QString::fromLatin1(file))).constData(), 65534, 65534), 0);
        const int result = unprivilegedrun::runWithoutPrivileges([&] {
            try {
                DeleteTreeChecked(tree);
                return 0;
            } catch (const FileWriteError &e) {
                return e.fileName() == locked ? 1 : 2;
            }
        });
        EXPECT_EQ(result, 1);
        for (const char *file : {"tree/a.txt", "tree/sub/b.txt", "tree/z/c.txt"})
            EXPECT_TRUE(QFileInfo::exists(dir.file(QString::fromLatin1(file)))) << file;
    }

    const QString outside = dir.write(QStringLiteral("outside.txt"), "kept");
    ASSERT_TRUE(QFile::link(outside, dir.file(QStringLiteral("tree/z/link.txt"))));
    EXPECT_NO_THROW(DeleteTreeChecked(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(testsupport::readAll(outside), "kept");
    EXPECT_THROW(DeleteTreeChecked(outside), FileWriteError);
    EXPECT_THROW(DeleteTreeChecked(QStringLiteral("/")), FileWriteError);
}

// A working copy holds the source's bytes, mode and times, as a copy does, and
// replaces nothing: an existing target stays as it was.
TEST(FileDoor, AWorkingCopyIsTheSourceAndReplacesNothing)
{
    const testsupport::TempDir dir;
    const QString source = dir.write(QStringLiteral("source.fmb"), "module bytes");
    filedoortest::setMode(source, 0640);
    const QString copy = dir.file(QStringLiteral("copy.fmb"));
    CopyFileToScratch(source, copy);
    EXPECT_EQ(testsupport::readAll(copy), "module bytes");
    EXPECT_EQ(filedoortest::statOf(copy).st_mode & 07777, 0640u);
    EXPECT_EQ(filedoortest::statOf(copy).st_mtim.tv_sec, filedoortest::statOf(source).st_mtim.tv_sec);
    EXPECT_EQ(filedoortest::statOf(copy).st_mtim.tv_nsec, filedoortest::statOf(source).st_mtim.tv_nsec);
    const QString target = dir.write(QStringLiteral("target.fmb"), "target");
    EXPECT_THROW(CopyFileToScratch(source, target), FileWriteError);
    EXPECT_EQ(testsupport::readAll(target), "target");
    const QString missing = dir.file(QStringLiteral("missing.fmb"));
    EXPECT_THROW(CopyFileToScratch(missing, dir.file(QStringLiteral("none.fmb"))), FileReadError);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("none.fmb"))));
}

// A copy refuses to empty its own source; a move without replacing refuses an
// existing target and leaves both files; a move renames.
TEST(FileDoor, CopiesAndMovesKeepWhatTheyMustNotReplace)
{
    const testsupport::TempDir dir;
    const QString source = dir.write(QStringLiteral("source.txt"), "source");
    const QString target = dir.write(QStringLiteral("target.txt"), "target");
    EXPECT_THROW(CopyFileChecked(source, source), FileWriteError);
    EXPECT_EQ(testsupport::readAll(source), "source");
    EXPECT_THROW(CopyFileChecked(source, target, ExistingTarget::Refuse), FileWriteError);
    EXPECT_THROW(MoveFileChecked(source, target), FileWriteError);
    EXPECT_EQ(testsupport::readAll(target), "target");
    filedoortest::setMode(target, 0444);
    EXPECT_THROW(CopyFileChecked(source, target), FileWriteError);
    EXPECT_THROW(MoveFileChecked(source, target, ExistingTarget::Replace), FileWriteError);
    EXPECT_EQ(testsupport::readAll(target), "target");
    EXPECT_EQ(testsupport::readAll(source), "source");
    const QString moved = dir.file(QStringLiteral("moved.txt"));
    MoveFileChecked(source, moved);
    EXPECT_EQ(testsupport::readAll(moved), "source");
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_FALSE(CreateNewFile(moved, "again"));
    EXPECT_EQ(testsupport::readAll(moved), "source");
}
