// The File Handling library through scripts.
#include "textlibraries_test_support.h"

#include "test_support.h"

#include "script/runtime/libraries/filelibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using textlibtest::TextLibrariesTest;
using textlibtest::q;

namespace {

class FileLibraryTest : public TextLibrariesTest
{
protected:
    QString path(const char *name) const { return m_files.file(QString::fromUtf8(name)); }
    // The script with %D standing for the test folder.
    QString inFolder(const char *script) const { return q(script).replace(QStringLiteral("%D"), m_files.path()); }
};

TEST_F(FileLibraryTest, HandlesReadWriteSeekAndOnlyThisRunsNumbersWork)
{
    expectOutputs({
        {inFolder("var h: integer; h := FileCreate('%D/a.bin'); FileWrite(h, 'AB'); FileWrite(h, '');\r\n"
                  "LogAdd(FileSeek(h, 0, 0)); LogAdd(FileRead(h, 0)); LogAdd(FileRead(h, 5)); LogAdd(FileRead(h, 5));\r\n"
                  "LogAdd(FileSeek(h, -1, 2)); LogAdd(FileSeek(h, 0, 7)); FileClose(h); LogAdd(FileRead(h, 5));\r\n"
                  "h := FileOpen('%D/a.bin', fmOpenRead + fmShareDenyNone); LogAdd(FileRead(h, 1)); FileClose(h);\r\n"
                  "LogAdd(FileSeek(0, 0, 0)); LogAdd(FileRead(1, 1)); h := FileCreate('%D/a.bin'); FileClose(h);"),
         {q("0"), q(""), q("AB"), q(""), q("1"), q("-1"), q(""), q("A"), q("-1"), q("")}},
    });
    EXPECT_EQ(testsupport::readAll(path("a.bin")), QByteArray());
    expectScriptError(inFolder("FileOpen('%D/none.bin', fmOpenRead);"), q("Exception"),
                      q("error opening file %1 - No such file or directory").arg(path("none.bin")));
    expectScriptError(q("FileWrite(2, 'x');"), q("EInOutError"), q("Bad file descriptor"));
}

TEST_F(FileLibraryTest, PathRoutines)
{
    expectValues({
        {q("ChangeFileExt('/a.b/c.txt', '.log')"), q("/a.b/c.log")},
        {q("ChangeFileExt('/a.b/c', '.log')"), q("/a.b/c.log")},
        {q("ExtractFileDir('/a/b/c.txt')"), q("/a/b")},
        {q("ExtractFileDir('/c.txt')"), q("/")},
        {q("ExtractFilePath('/a/b/c.txt')"), q("/a/b/")},
        {q("ExtractFileName('/a/b/c.txt')"), q("c.txt")},
        {q("ExtractFileExt('/a.d/c')"), q("")},
        {q("ExtractFileExt('c.tar.gz')"), q(".gz")},
        {q("ExtractFileDrive('//srv/share/x')"), q("//srv/share")},
        {q("ExtractFileDrive('/x/y')"), q("")},
        {q("ExtractRelativePath('/a/b/base.txt', '/a/c/x.txt')"), q("../c/x.txt")},
        {q("ExpandFileName('/a/./b/../c')"), q("/a/c")},
        {q("GetDrives"), q("/")},
        {q("PathReplace('/src/a/src/f', '/src', '/dst')"), q("/dst/a/src/f")},
        // The free space changes while other programs write: the size tells the drive.
        {q("GetDiskSize('c') = GetDiskSize('C:\\')"), q("-1")},
        {q("GetFreeDiskSpace('c') > 0"), q("-1")},
        {q("GetDiskSize('@') > 0"), q("-1")},
        {q("GetDiskSize('')"), q("-1")},
        {q("GetDiskSize('/no/such/place')"), q("-1")},
    });
    expectScriptError(q("PathReplace('/src/f', '/SRC', '/dst');"), q("Exception"),
                      q("Source path does not exist within this filename!"));
}

TEST_F(FileLibraryTest, CopyMoveDeleteAndAttributes)
{
    m_files.write(QStringLiteral("src.txt"), "data");
    m_files.write(QStringLiteral("other.txt"), "other");
    m_files.write(QStringLiteral(".hidden"), "h");
    ::chmod(QFile::encodeName(path("src.txt")).constData(), 0640);
    expectOutputs({
        {inFolder("CopyFile('%D/src.txt', '%D/copy.txt'); CopyFile('%D/other.txt', '%D/copy.txt');\r\n"
                  "LogAdd(LoadString('%D/copy.txt')); LogAdd(GetFileSize('%D/copy.txt')); LogAdd(GetFileSize('%D/none'));\r\n"
                  "LogAdd(GetFileAttribute('%D/src.txt')); LogAdd(GetFileAttribute('%D')); LogAdd(GetFileAttribute('%D/.hidden'));\r\n"
                  "LogAdd(GetFileAttribute('%D/none')); SetFileAttribute('%D/src.txt', faReadOnly);\r\n"
                  "LogAdd(GetFileAttribute('%D/src.txt')); LogAdd(DeleteFile('%D/src.txt'));\r\n"
                  "SetFileAttribute('%D/src.txt', faNormal); LogAdd(DeleteFile('%D/src.txt')); LogAdd(FileExists('%D/src.txt'));\r\n"
                  "MoveFile('%D/copy.txt', '%D/moved.txt'); LogAdd(FileExists('%D/moved.txt')); LogAdd(FileExists('%D'));\r\n"
                  "LogAdd(DirectoryExists('%D')); LogAdd(FileQuickSearch('%D/moved.txt', 'the'));\r\n"
                  "SetFileDate('%D/moved.txt', StrToDateTime('2020-06-01T10:20:30'));\r\n"
                  "LogAdd(FormatDateTime('yyyy-MM-dd hh:mm:ss', GetFileDate('%D/moved.txt')));"),
         {q("other"), q("5"), q("-1"), q("128"), q("16"), q("2"), q("-1"), q("1"), q("0"), q("-1"), q("0"), q("-1"),
          q("0"), q("-1"), q("-1"), q("2020-06-01 10:20:30")}},
    });
    expectScriptError(inFolder("MoveFile('%D/other.txt', '%D/moved.txt');"), q("EInOutError"), q("File exists"));
    expectScriptError(inFolder("GetFileDate('%D/none');"), q("EInOutError"), q("No such file or directory"));
    expectScriptError(inFolder("CopyFile('%D/none', '%D/x');"), q("EInOutError"), q("No such file or directory"));
    EXPECT_EQ(testsupport::readAll(path("moved.txt")), QByteArray("other"));
}

TEST_F(FileLibraryTest, FoldersAreCreatedListedAndRemoved)
{
    m_files.write(QStringLiteral("tree/a.txt"), "a");
    m_files.write(QStringLiteral("tree/sub/.hidden"), "h");
    m_files.write(QStringLiteral("tree/sub/b.sql"), "b");
    ASSERT_EQ(::symlink(QFile::encodeName(path("outside")).constData(), QFile::encodeName(path("tree/link")).constData()), 0);
    m_files.write(QStringLiteral("outside/keep.txt"), "k");
    expectOutputs({
        {inFolder("var L: TStringList; CreateDirectory('%D/x/y/z'); LogAdd(DirectoryExists('%D/x/y/z')); CreateDirectory('%D/x');\r\n"
                  "L := GetFileList('%D/tree', '*.sql;*.txt', True); LogAdd(L.Count); L.Free;\r\n"
                  "L := GetDirList('%D/tree', '*', False); LogAdd(L.Count); L.Free;\r\n"
                  "try RemoveDirectory('%D/tree'); except LogAdd(GetError(ErrPlain)); end;\r\n"
                  "RemoveDirectory('%D/tree', True); LogAdd(DirectoryExists('%D/tree')); LogAdd(FileExists('%D/outside/keep.txt'));\r\n"
                  "RemoveDirectory('%D/x/y/z'); LogAdd(DirectoryExists('%D/x/y'));"),
         {q("-1"), q("2"), q("1"), q("Directory not empty"), q("0"), q("-1"), q("-1")}},
    });
    m_files.write(QStringLiteral("locked/ro.txt"), "r");
    ::chmod(QFile::encodeName(path("locked/ro.txt")).constData(), 0444);
    expectScriptError(inFolder("RemoveDirectory('%D/locked', True);"), q("EInOutError"), q("Permission denied"));
    EXPECT_TRUE(QFile::exists(path("locked/ro.txt")));
    expectScriptError(q("RemoveDirectory('', True);"), q("EInOutError"), q("Operation not permitted"));
    // The root is never handed to the removal: the check alone is tested.
    for (const char *root : {"/", "/..//", "/tmp/..", "//"})
        EXPECT_TRUE(IsFileSystemRoot(q(root))) << root;
    EXPECT_FALSE(IsFileSystemRoot(m_files.path()));
}

TEST_F(FileLibraryTest, SizesBeyondFourGigabytes)
{
    const QString big = path("big.bin");
    const int fd = ::open(QFile::encodeName(big).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(5) << 30), 0);
    ::close(fd);
    expectValues({{q("GetFileSize('%1')").arg(big), q("5368709120")}});
}

} // namespace
