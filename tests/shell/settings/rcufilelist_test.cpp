// The recently used files list as its settings text keeps it.
#include "shell/recentfiles/rcufilelist.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

TEST(RCUFileList, AddingMovesAListedNameToTheTopAndDropsTheOldest)
{
    TRCUFileList list;
    int changes = 0;
    list.OnFilesChange = [&] { ++changes; };
    EXPECT_TRUE(list.AddFile(QStringLiteral("/a/One.p2s")));
    EXPECT_TRUE(list.AddDirectory(QStringLiteral("/a")));
    // a listed name moves up; another letter case names another file
    EXPECT_FALSE(list.AddFile(QStringLiteral("/a/One.p2s")));
    EXPECT_TRUE(list.AddFile(QStringLiteral("/A/ONE.P2S")));
    ASSERT_EQ(list.FileCount(), 3);
    EXPECT_EQ(list.Files(0).FileName, QStringLiteral("/A/ONE.P2S"));
    EXPECT_EQ(list.Files(1).FileName, QStringLiteral("/a/One.p2s"));
    EXPECT_EQ(list.Files(2).FileType, ftDirectory);
    EXPECT_EQ(list.Contains(QStringLiteral("/a/")), 2);
    EXPECT_EQ(list.Contains(QStringLiteral("/A/")), -1);
    EXPECT_EQ(changes, 4);

    for (int i = 0; i < 50; ++i)
        list.AddFile(QStringLiteral("/f%1").arg(i));
    EXPECT_EQ(list.FileCount(), 50);
    EXPECT_EQ(list.Files(0).FileName, QStringLiteral("/f49"));
    EXPECT_EQ(list.Contains(QStringLiteral("/a")), -1);
    EXPECT_EQ(list.Contains(QStringLiteral("/a/One.p2s")), -1);
}

TEST(RCUFileList, TheTextKeepsWellFormedEntriesOnly)
{
    TRCUFileList written;
    written.AddDirectory(QStringLiteral("/folder"));
    written.AddFile(QStringLiteral("/folder/job.p2s"));
    const QString text = written.Text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("/folder/job.p2s*0*"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("*0\r\n"))) << text.toStdString();

    const QString day = QLocale().toString(45000.5, 'f', 1);
    TRCUFileList read;
    read.SetText(text + QStringLiteral("\r\n   \r\n/three*0*") + day + QStringLiteral("\r\n/nodate*-1*later*1\r\n/pinned*-1*")
                 + day + QStringLiteral("*1\r\n/badtype*0*") + day + QStringLiteral("*x\r\n"));
    ASSERT_EQ(read.FileCount(), 3);
    EXPECT_EQ(read.Files(0).FileName, QStringLiteral("/folder/job.p2s"));
    EXPECT_EQ(read.Files(1).FileType, ftDirectory);
    EXPECT_EQ(read.Files(2).FileName, QStringLiteral("/pinned"));
    EXPECT_TRUE(read.Files(2).Pinned);
    EXPECT_EQ(read.Files(2).LastUsed, QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
}

// A name typed relative to the current folder names another file once the
// program starts elsewhere: the list keeps the whole path, and the same file
// named both ways is one entry.
TEST(RCUFileList, KeepsTheWholePathOfARelativeName)
{
    TRCUFileList list;
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("orders.fmb"));
    list.AddFile(QStringLiteral("orders.fmb"));
    list.AddDirectory(QStringLiteral("."));
    ASSERT_EQ(list.FileCount(), 2);
    EXPECT_EQ(list.Files(1).FileName, absolute);
    EXPECT_EQ(list.Files(0).FileName, QDir::currentPath());
    EXPECT_FALSE(list.AddFile(absolute)) << "the same file came in twice";
}
