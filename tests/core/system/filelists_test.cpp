#include "core/system/filelists.h"
#include "core/system/widemask.h"
#include "test_support.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace filelisttest {

// A small tree with mixed-case names, hidden entries, a link loop, a linked
// folder, a linked file, a broken link and a pipe.
class FileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"a.fmb", "B.FMB", "c.pll", "notes.txt", "README", ".hidden.fmb", "sub/d.fmb",
                                 "sub/e.PLL", "sub/inner/g.fmb", ".hiddendir/f.fmb"})
            m_dir.write(QString::fromLatin1(name), "x");
        QDir(m_dir.path()).mkdir("Zdir");
        ASSERT_TRUE(QFile::link(m_dir.path(), m_dir.file("sub/loop")));
        ASSERT_TRUE(QFile::link(m_dir.file("sub"), m_dir.file("link_to_sub")));
        ASSERT_TRUE(QFile::link(m_dir.file("a.fmb"), m_dir.file("filelink.fmb")));
        ASSERT_TRUE(QFile::link(m_dir.file("nowhere.fmb"), m_dir.file("broken.fmb")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(m_dir.file(".hiddendir/pipe.fmb")).constData(), 0600), 0);
    }

    // Paths below the tree's root, as "name" or "sub/name".
    QStringList relative(const QStringList &paths) const
    {
        QStringList out;
        const QString prefix = m_dir.path() + QLatin1Char('/');
        for (const QString &p : paths)
            out.append(p.startsWith(prefix) ? p.mid(prefix.size()) : QStringLiteral("<outside> ") + p);
        return out;
    }

    testsupport::TempDir m_dir;
};

} // namespace filelisttest

using filelisttest::FileListTest;

TEST_F(FileListTest, ListsEachMatchingFileOnceAndNeverEntersLinkedFolders)
{
    struct Case
    {
        const char *masks;
        bool recursive;
        QStringList expected;
    };
    const Case cases[] = {
        // The pipe is listed, for its reader to refuse by name.
        {"*.fmb", true, {".hidden.fmb", ".hiddendir/f.fmb", ".hiddendir/pipe.fmb", "a.fmb", "B.FMB", "filelink.fmb",
                         "sub/d.fmb", "sub/inner/g.fmb"}},
        {"*.fmb", false, {".hidden.fmb", "a.fmb", "B.FMB", "filelink.fmb"}},
        // Two masks matching the same files, and blanks around masks.
        {"*.fmb;*.FMB", false, {".hidden.fmb", "a.fmb", "B.FMB", "filelink.fmb"}},
        {"*.fmb; *.pll", true, {".hidden.fmb", ".hiddendir/f.fmb", ".hiddendir/pipe.fmb", "a.fmb", "B.FMB", "c.pll",
                                "filelink.fmb", "sub/d.fmb", "sub/e.PLL", "sub/inner/g.fmb"}},
        {" ;;*.PLL;", true, {"c.pll", "sub/e.PLL"}},
        // No masks means "*.*": names without a dot are not files of interest.
        {"", false, {".hidden.fmb", "a.fmb", "B.FMB", "c.pll", "filelink.fmb", "notes.txt"}},
        {"readme", false, {"README"}},
        {"*.nothing", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.masks);
        EXPECT_EQ(relative(GetFileList(m_dir.path(), QString::fromLatin1(c.masks), c.recursive)), c.expected);
    }
}

TEST_F(FileListTest, FolderPathsKeepTheCallersForm)
{
    EXPECT_EQ(GetFileList(m_dir.path() + "/sub/", "*.fmb", false), QStringList{m_dir.path() + "/sub/d.fmb"});
    EXPECT_TRUE(GetFileList(m_dir.file("missing"), "*", true).isEmpty());

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.file("sub")));
    const QStringList relativeList = GetFileList(QString(), "*.fmb", true);
    QDir::setCurrent(previous);
    EXPECT_EQ(relativeList, (QStringList{"./d.fmb", "./inner/g.fmb"}));

    // Appending keeps what the list held.
    QStringList list{"first"};
    FindFilesRecursive(m_dir.file("sub/inner"), "*.fmb", false, list);
    EXPECT_EQ(list, (QStringList{"first", m_dir.file("sub/inner/g.fmb")}));
}

TEST_F(FileListTest, ListsFoldersDepthFirstWithoutHiddenOrLinkedOnes)
{
    struct Case
    {
        const char *masks;
        bool recursive;
        QStringList expected;
    };
    const Case cases[] = {
        {"*", true, {"sub", "sub/inner", "Zdir"}},
        {"*", false, {"sub", "Zdir"}},
        {"in*", true, {"sub/inner"}},
        {"SUB;sub", true, {"sub"}},
        {"", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.masks);
        EXPECT_EQ(relative(GetDirList(m_dir.path(), QString::fromLatin1(c.masks), c.recursive)), c.expected);
    }
}

TEST_F(FileListTest, AnOverlongMaskRaises)
{
    EXPECT_THROW(GetFileList(m_dir.path(), QString(300, QLatin1Char('?')), false), EMaskError);
}

// Run as an ordinary user (root reads any folder): a folder of the walk that
// cannot be listed is listed itself, with a trailing "/", and tells why; the
// rest of the walk goes on.
TEST(FileListsUnreadable, AFolderThatCannotBeListedIsListedItselfWithItsReason)
{
    const testsupport::TempDir dir;
    dir.write(QStringLiteral("a.sql"), "x");
    dir.write(QStringLiteral("closed/b.sql"), "x");
    dir.write(QStringLiteral("open/c.sql"), "x");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.file(QStringLiteral("open"))).constData(), 0755), 0);
    const QString closed = dir.file(QStringLiteral("closed"));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    const int result = unprivilegedrun::runWithoutPrivileges([&] {
        int wrong = 0;
        const QStringList expected{dir.file(QStringLiteral("a.sql")), closed + QLatin1Char('/'),
                                   dir.file(QStringLiteral("open/c.sql"))};
        wrong |= GetFileList(dir.path(), QStringLiteral("*.sql"), true) == expected ? 0 : 1;
        wrong |= GetFileList(closed, QStringLiteral("*.sql"), false) == QStringList{closed + QLatin1Char('/')} ? 0 : 2;
        wrong |= FolderListingProblem(closed) == QStringLiteral("Permission denied") ? 0 : 4;
        wrong |= FolderListingProblem(dir.file(QStringLiteral("open"))).isEmpty() ? 0 : 8;
        wrong |= FolderListingProblem(dir.file(QStringLiteral("a.sql"))).isEmpty() ? 0 : 16;
        wrong |= FolderListingProblem(dir.file(QStringLiteral("missing"))).isEmpty() ? 0 : 32;
        return wrong;
    });
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    EXPECT_EQ(result, 0) << "1: the walk, 2: the unreadable folder alone, 4: the reason, 8-32: no reason for others";
    // Not recursive: the closed folder is not entered, so not named.
    EXPECT_EQ(GetFileList(dir.path(), QStringLiteral("*.sql"), false), QStringList{dir.file(QStringLiteral("a.sql"))});
}
