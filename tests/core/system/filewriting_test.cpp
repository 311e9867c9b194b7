// The one write rule: what each way of writing or deleting does with a
// read-only file, another owner's file, a file in a folder that takes no new
// file, a link, and a file whose mode is its own.
#include "core/system/backgroundclose.h"
#include "core/system/filecopying.h"
#include "core/system/filewriting.h"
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
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace filewritingtest {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The ways of writing and deleting, each on the file named.
struct Way
{
    const char *name;
    std::function<void(const QString &)> apply;
};

const Way Ways[] = {
    {"WriteWholeFile", [](const QString &fn) { WriteWholeFile(fn, "new"); }},
    {"FileWriter", [](const QString &fn) {
         FileWriter writer(fn);
         writer.write("ne");
         writer.write("w");
         writer.commit();
     }},
    {"AppendToFile", [](const QString &fn) { AppendToFile(fn, "new"); }},
    {"DeleteFileChecked", [](const QString &fn) { DeleteFileChecked(fn); }},
};

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace filewritingtest

using filewritingtest::Ways;

// A file without a write bit is refused by every way, for root too, with the
// system's reason, and stays as it was.
TEST(FileWriting, AFileWithoutAWriteBitIsNeverWrittenOrDeleted)
{
    const testsupport::TempDir dir;
    for (const auto &way : Ways) {
        SCOPED_TRACE(way.name);
        const QString fn = dir.write(QStringLiteral("locked.txt"), "old");
        filewritingtest::setMode(fn, 0444);
        try {
            way.apply(fn);
            ADD_FAILURE() << "not refused";
        } catch (const FileWriteError &e) {
            EXPECT_EQ(e.fileName(), fn);
            EXPECT_EQ(e.reason(), QStringLiteral("Permission denied"));
        }
        EXPECT_EQ(testsupport::readAll(fn), "old");
        EXPECT_EQ(filewritingtest::modeOf(fn), mode_t(0444));
        EXPECT_FALSE(FileWriteRefusal(fn).isEmpty());
        EXPECT_FALSE(FileDeleteRefusal(fn).isEmpty());
        filewritingtest::setMode(fn, 0644);
        QFile::remove(fn);
    }
}

// A replaced file keeps its own mode, nothing is left beside it, a link is
// written through, and a failed write leaves the old file.
TEST(FileWriting, AReplacedFileKeepsItsModeAndALinkStaysALink)
{
    const testsupport::TempDir dir;
    const QString fn = dir.write(QStringLiteral("private.txt"), "old");
    filewritingtest::setMode(fn, 0640);
    WriteWholeFile(fn, "new");
    EXPECT_EQ(testsupport::readAll(fn), "new");
    EXPECT_EQ(filewritingtest::modeOf(fn), mode_t(0640));
    EXPECT_EQ(filewritingtest::entries(dir.path()), QStringList{QStringLiteral("private.txt")});

    const QString link = dir.file(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(fn, link));
    WriteWholeFile(link, "through");
    EXPECT_EQ(testsupport::readAll(fn), "through");
    EXPECT_FALSE(QFileInfo(link).symLinkTarget().isEmpty());

    {
        FileWriter abandoned(fn);
        abandoned.write("never");
    }
    EXPECT_EQ(testsupport::readAll(fn), "through");
    EXPECT_EQ(filewritingtest::entries(dir.path()), (QStringList{QStringLiteral("link.txt"), QStringLiteral("private.txt")}));
}

// A file of many megabytes, flushed on the side while it is written, holds
// every piece in order once committed; one abandoned half way (its flushes
// still under way) leaves the old file and nothing beside it.
TEST(FileWriting, ALargeFileWrittenInPiecesIsWholeOrNotThereAtAll)
{
    const testsupport::TempDir dir;
    const QString fn = dir.write(QStringLiteral("large.bin"), "old");
    QByteArray expected;
    {
        FileWriter writer(fn);
        for (int i = 0; i < 40; ++i) {
            const QByteArray piece(512 * 1024 + i, char('a' + i % 26));
            writer.write(piece);
            expected += piece;
        }
        writer.commit();
    }
    EXPECT_TRUE(testsupport::readAll(fn) == expected);
    {
        FileWriter abandoned(fn);
        for (int i = 0; i < 40; ++i)
            abandoned.write(QByteArray(1024 * 1024, 'x'));
    }
    EXPECT_TRUE(testsupport::readAll(fn) == expected);
    EXPECT_EQ(filewritingtest::entries(dir.path()), QStringList{QStringLiteral("large.bin")});
}

// A large file replaced by a rename (a write, a move) is held across the
// rename and let go of on a thread of its own: once that is done, the process
// holds nothing of it, and the new file is there whole.
TEST(FileWriting, AReplacedLargeFileIsLetGoOf)
{
    const std::pair<const char *, std::function<void(const QString &, const QString &)>> ways[] = {
        {"WriteWholeFile", [](const QString &, const QString &fn) { WriteWholeFile(fn, "new"); }},
        {"MoveFileChecked", [](const QString &folder, const QString &fn) {
             MoveFileChecked(folder + QStringLiteral("/moved.json"), fn, ExistingTarget::Replace);
         }},
    };
    for (const auto &[name, replace] : ways) {
        const testsupport::TempDir dir;
        const QString fn = dir.write(QStringLiteral("report.json"), QByteArray(3 * 1024 * 1024, 'o'));
        dir.write(QStringLiteral("moved.json"), "new");
        replace(dir.path(), fn);
        WaitForBackgroundCloses();
        EXPECT_TRUE(testsupport::readAll(fn) == "new") << name;
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            EXPECT_FALSE(QFileInfo(descriptors.filePath(fd)).symLinkTarget().startsWith(dir.path()))
                << name << ": descriptor " << fd.toStdString() << " still leads into the folder";
    }
}

// Run as an ordinary user: another owner's file in a folder the user may
// write is refused (a rename would replace it); the user's own file in a
// folder the user may not write is written in place and cannot be deleted.
TEST(FileWriting, OwnershipAndTheFolderDecideAsTheSystemDoes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another owner";
    const testsupport::TempDir dir;
    filewritingtest::setMode(dir.path(), 0755);
    const QString open = dir.file(QStringLiteral("open"));
    const QString closed = dir.file(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(closed));
    filewritingtest::setMode(open, 0777);
    for (const auto &way : Ways) {
        SCOPED_TRACE(way.name);
        const QString others = dir.write(QStringLiteral("open/root.txt"), "old");
        const QString own = dir.write(QStringLiteral("closed/own.txt"), "old");
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        filewritingtest::setMode(closed, 0755);
        const auto apply = way.apply;
        const int result = unprivilegedrun::runWithoutPrivileges([&] {
            int refused = 0;
            for (const QString &fn : {others, own}) {
                try {
                    apply(fn);
                } catch (const FileWriteError &e) {
                    refused |= e.reason() == QStringLiteral("Permission denied") ? (fn == others ? 1 : 2) : 4;
                }
            }
            return refused;
        });
        const bool deletes = QLatin1String(way.name) == QLatin1String("DeleteFileChecked");
        EXPECT_EQ(result, deletes ? 3 : 1) << "1: the other owner's file refused, 2: the own file refused, 4: another reason";
        EXPECT_EQ(testsupport::readAll(others), "old");
        const QByteArray expected = deletes ? "old" : (QLatin1String(way.name) == QLatin1String("AppendToFile") ? "oldnew" : "new");
        EXPECT_EQ(testsupport::readAll(own), expected);
        EXPECT_EQ(filewritingtest::entries(closed), QStringList{QStringLiteral("own.txt")});
        EXPECT_EQ(QFileInfo(own).ownerId(), 65534u);
        QFile::remove(others);
        QFile::remove(own);
    }
}
