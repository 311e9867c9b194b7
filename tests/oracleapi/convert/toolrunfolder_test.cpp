/*
 * Checks the temporary folder in which tools are run and the file helpers used around it. A
 * ToolRunFolder makes its folder when constructed, takes in copies of input files, hands out new
 * file names and removes the folder with its contents when it goes out of scope. MoveOutputOver
 * then carries a finished output from there to its target, and IsReadOnlyFile tells whether a path
 * lacks write permission. The tests work on real files, so an output has to be moved while its
 * ToolRunFolder is still alive.
 */
#include "oracleapi/convert/toolrunfolder.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace toolrunfoldertest {

// A path that cannot be looked up gives device 0, so two failed lookups count as the same file
// system.
dev_t deviceOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(0);
}

} // namespace toolrunfoldertest

using testsupport::readAll;

TEST(ToolRunFolder, HoldsCopiesAndNewNamesUntilItGoes)
{
    testsupport::TempDir dir;
    const QString module = dir.write(QStringLiteral("orders.fmb"), "module");
    // Declared outside the block so that the path is still known once the ToolRunFolder has been
    // destroyed.
    QString folder;
    {
        const ToolRunFolder work;
        ASSERT_TRUE(work.isValid());
        folder = work.path();
        // The mask keeps the read and write bits of group and others: mode 0700 leaves nothing,
        // while 0750 would leave ReadGroup.
        EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions()) << "the folder is not private";
        const QString copy = work.copyIn(module);
        EXPECT_EQ(copy, work.filePath(QStringLiteral("orders.fmb")));
        EXPECT_EQ(readAll(copy), QByteArray("module"));
        // A copy that cannot be made is reported by an empty path, both for a missing file and for
        // a folder given in place of a file.
        EXPECT_EQ(work.copyIn(dir.file(QStringLiteral("gone.fmb"))), QString());
        EXPECT_EQ(work.copyIn(dir.path()), QString());

        // Each name is created as it is handed out, so none is handed out twice.
        QStringList names;
        for (int i = 0; i < 50; ++i)
            names << work.createUniqueFile(QStringLiteral(".rex"));
        // A name handed out twice would shrink the list below 50 here.
        names.removeDuplicates();
        EXPECT_EQ(names.size(), 50);
        for (const QString &name : names) {
            EXPECT_TRUE(name.startsWith(folder + QLatin1Char('/')) && name.endsWith(QStringLiteral(".rex"))) << name.toStdString();
            EXPECT_TRUE(QFileInfo(name).isFile());
            EXPECT_EQ(QFileInfo(name).size(), 0);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(readAll(module), QByteArray("module"));
}

// The output replaces the target whole, by a rename or, from another file
// system, by a copy renamed over it; a missing output leaves the target alone.
TEST(ToolRunFolder, MovesAnOutputOverItsTargetAlsoFromAnotherFileSystem)
{
    const ToolRunFolder work;
    ASSERT_TRUE(work.isValid());
    testsupport::TempDir near;
    QTemporaryDir far(QStringLiteral("/dev/shm/quelvar-test-XXXXXX"));
    QStringList folders{near.path()};
    // Shared memory is a file system of its own wherever it exists.
    if (far.isValid() && toolrunfoldertest::deviceOf(far.path()) != toolrunfoldertest::deviceOf(work.path()))
        folders << far.path();
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QString target = folder + QStringLiteral("/orders.fmt");
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old text") == 8);
        old.close();
        const QString output = work.filePath(QStringLiteral("orders.fmt"));

        // The output has not been written yet in this round, so the move must fail and keep the
        // old text.
        EXPECT_FALSE(MoveOutputOver(output, target));
        EXPECT_EQ(readAll(target), QByteArray("old text"));

        QFile written(output);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("new text") == 8);
        written.close();
        EXPECT_TRUE(MoveOutputOver(output, target));
        EXPECT_EQ(readAll(target), QByteArray("new text"));
        // Hidden files are listed too, so a temporary copy left beside the target would show up as
        // a second entry.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("orders.fmt")});
        // The next round uses the same output path and begins by expecting it to be missing.
        QFile::remove(output);
    }
}

TEST(ToolRunFolder, ReadOnlyFiles)
{
    testsupport::TempDir dir;
    const QString writable = dir.write(QStringLiteral("writable.fmt"), "x");
    const QString readOnly = dir.write(QStringLiteral("read-only.fmt"), "x");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString lockedFolder = dir.file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(lockedFolder));
    // A folder counts as well: without write permission for its owner it is reported as read-only.
    ASSERT_TRUE(QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(IsReadOnlyFile(dir.file(QStringLiteral("missing.fmt"))));
    EXPECT_FALSE(IsReadOnlyFile(writable));
    EXPECT_TRUE(IsReadOnlyFile(readOnly));
    EXPECT_TRUE(IsReadOnlyFile(lockedFolder));
    // Gives write permission back before the temporary folder is cleaned up.
    QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
