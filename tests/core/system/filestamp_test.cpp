// Whether the file a document read is still the file on disk.
#include "core/system/filestamp.h"
#include "test_support.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filestamptest {

void setModified(const QString &path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct Change
{
    const char *name;
    std::function<void(testsupport::TempDir &, const QString &)> apply;
    bool changed;
};

} // namespace filestamptest

using namespace filestamptest;

TEST(FileStamp, TellsWhatHappenedToTheFileSinceItWasRead)
{
    const Change changes[] = {
        {"nothing", [](testsupport::TempDir &, const QString &) {}, false},
        {"a chmod", [](testsupport::TempDir &, const QString &fn) { ::chmod(QFile::encodeName(fn).constData(), 0444); },
         false},
        {"written longer",
         [](testsupport::TempDir &dir, const QString &) { dir.write(QStringLiteral("f.txt"), "old text, longer"); },
         true},
        {"replaced by another file of the same size and time",
         [](testsupport::TempDir &dir, const QString &fn) {
             const QString other = dir.write(QStringLiteral("other.txt"), "new");
             setModified(other, 1'000'000'000);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(fn).constData()), 0);
         },
         true},
        {"deleted", [](testsupport::TempDir &, const QString &fn) { QFile::remove(fn); }, true},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        testsupport::TempDir dir;
        const QString fn = dir.write(QStringLiteral("f.txt"), "old");
        setModified(fn, 1'000'000'000);
        const FileStamp stamp = FileStamp::of(fn, "old");
        change.apply(dir, fn);
        EXPECT_EQ(stamp.changedOnDisk(fn), change.changed);
    }
}

// Writes the bytes over the start of the file and gives it back its time: the
// same size and the same time, as a file system with a coarse clock shows a
// rewrite within one tick.
void rewriteWithinTheTick(const QString &fn, const QByteArray &bytes)
{
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(fn).constData(), &before), 0);
    {
        QFile file(fn);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(bytes);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fn).constData(), times, 0), 0);
}

TEST(FileStamp, ARewriteWithinTheClockTickIsFoundByTheContent)
{
    testsupport::TempDir dir;
    const QString fn = dir.write(QStringLiteral("f.txt"), "old");
    const FileStamp stamp = FileStamp::of(fn, "old");
    ASSERT_NO_FATAL_FAILURE(rewriteWithinTheTick(fn, "new"));
    EXPECT_TRUE(stamp.changedOnDisk(fn));
    EXPECT_FALSE(FileStamp::of(fn, "new").changedOnDisk(fn));
}

// A file stamped as it is on disk (a module read by a library, a file just
// saved) reads its own bytes for the digest: a rewrite in the same tick shows.
TEST(FileStamp, AFileStampedWithoutItsBytesStillSeesARewriteWithinTheTick)
{
    testsupport::TempDir dir;
    const QString fn = dir.write(QStringLiteral("f.txt"), "old");
    const FileStamp stamp = FileStamp::ofFile(fn);
    EXPECT_FALSE(stamp.changedOnDisk(fn));
    ASSERT_NO_FATAL_FAILURE(rewriteWithinTheTick(fn, "new"));
    EXPECT_TRUE(stamp.changedOnDisk(fn));
}

TEST(FileStamp, AFileCreatedWhereNoneWasIsAChangeAndANullStampSeesNone)
{
    testsupport::TempDir dir;
    const QString fn = dir.file(QStringLiteral("later.txt"));
    const FileStamp missing = FileStamp::of(fn);
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.changedOnDisk(fn));
    dir.write(QStringLiteral("later.txt"), "x");
    EXPECT_TRUE(missing.changedOnDisk(fn));
    EXPECT_FALSE(FileStamp().changedOnDisk(fn));
}
