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
    // The full path of a name in the test folder, for checks and messages outside the script text.
    QString path(const char *name) const { return m_files.file(QString::fromUtf8(name)); }
    // The script with %D standing for the test folder.
    QString inFolder(const char *script) const { return q(script).replace(QStringLiteral("%D"), m_files.path()); }
};

TEST_F(FileLibraryTest, HandlesReadWriteSeekAndOnlyThisRunsNumbersWork)
{
    // The file holds the two bytes AB. A read of 5 returns what is left, and the next one an empty
    // text. Seeking -1 from the end lands on 1, and the unknown origin 7 gives -1. A closed handle
    // reads as empty. 0 and 1 are normally the process's standard streams: the script must not
    // reach them, so the seek fails and the read is empty.
    expectOutputs({
        {inFolder("var h: integer; h := FileCreate('%D/a.bin'); FileWrite(h, 'AB'); FileWrite(h, '');\r\n"
                  "LogAdd(FileSeek(h, 0, 0)); LogAdd(FileRead(h, 0)); LogAdd(FileRead(h, 5)); LogAdd(FileRead(h, 5));\r\n"
                  "LogAdd(FileSeek(h, -1, 2)); LogAdd(FileSeek(h, 0, 7)); FileClose(h); LogAdd(FileRead(h, 5));\r\n"
                  "h := FileOpen('%D/a.bin', fmOpenRead + fmShareDenyNone); LogAdd(FileRead(h, 1)); FileClose(h);\r\n"
                  "LogAdd(FileSeek(0, 0, 0)); LogAdd(FileRead(1, 1)); h := FileCreate('%D/a.bin'); FileClose(h);"),
         {q("0"), q(""), q("AB"), q(""), q("1"), q("-1"), q(""), q("A"), q("-1"), q("")}},
    });
    // The last FileCreate in the script opened the existing file again, which emptied it.
    EXPECT_EQ(testsupport::readAll(path("a.bin")), QByteArray());
    expectScriptError(inFolder("FileOpen('%D/none.bin', fmOpenRead);"), q("Exception"),
                      q("error opening file %1 - No such file or directory").arg(path("none.bin")));
    // Reading or seeking with a number the run did not open answers quietly, but writing raises,
    // so lost output cannot go unnoticed.
    expectScriptError(q("FileWrite(2, 'x');"), q("EInOutError"), q("Bad file descriptor"));
}

TEST_F(FileLibraryTest, PathRoutines)
{
    // An extension is looked for after the last slash, so the point in /a.b is ignored and .log is
    // appended to c. Of c.tar.gz the last part counts. ExtractRelativePath starts from the folder
    // of its base file, so /a/b leads to ../c/x.txt. PathReplace changes the leading /src and
    // leaves the later one. In the last two rows -1 is the size returned for an empty or missing
    // place, not True.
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
    // The comparison respects case, and a prefix that is not found is an error instead of an
    // unchanged path.
    expectScriptError(q("PathReplace('/src/f', '/SRC', '/dst');"), q("Exception"),
                      q("Source path does not exist within this filename!"));
}

TEST_F(FileLibraryTest, CopyMoveDeleteAndAttributes)
{
    m_files.write(QStringLiteral("src.txt"), "data");
    m_files.write(QStringLiteral("other.txt"), "other");
    // The leading point is what makes a file hidden here: GetFileAttribute is expected to give 2
    // for it, against 128 for src.txt.
    m_files.write(QStringLiteral(".hidden"), "h");
    ::chmod(QFile::encodeName(path("src.txt")).constData(), 0640);
    // CopyFile overwrites: the second copy replaces data by other, five bytes. A missing file
    // gives -1 for both size and attribute. With the read-only attribute set, DeleteFile answers 0
    // and the file stays; after faNormal it answers -1 and the file is gone. FileExists is False
    // for a folder. FileQuickSearch finds 'the' inside 'other'.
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
    // Unlike CopyFile, MoveFile refuses a target that exists. This relies on moved.txt left by the
    // script above.
    expectScriptError(inFolder("MoveFile('%D/other.txt', '%D/moved.txt');"), q("EInOutError"),
                      q("Cannot write file \"%1\". File exists").arg(path("moved.txt")));
    // A missing file raises here, whereas GetFileSize and GetFileAttribute answer -1 for it.
    expectScriptError(inFolder("GetFileDate('%D/none');"), q("EInOutError"), q("No such file or directory"));
    expectScriptError(inFolder("CopyFile('%D/none', '%D/x');"), q("EInOutError"),
                      q("Cannot read file \"%1\". No such file or directory").arg(path("none")));
    EXPECT_EQ(testsupport::readAll(path("moved.txt")), QByteArray("other"));
}

TEST_F(FileLibraryTest, FoldersAreCreatedListedAndRemoved)
{
    m_files.write(QStringLiteral("tree/a.txt"), "a");
    m_files.write(QStringLiteral("tree/sub/.hidden"), "h");
    m_files.write(QStringLiteral("tree/sub/b.sql"), "b");
    // A link inside the tree to a folder beside it. Removing the tree has to delete the link
    // itself; following it would delete keep.txt, written next. The target need not exist yet when
    // the link is made.
    ASSERT_EQ(::symlink(QFile::encodeName(path("outside")).constData(), QFile::encodeName(path("tree/link")).constData()), 0);
    m_files.write(QStringLiteral("outside/keep.txt"), "k");
    // CreateDirectory makes the folders in between and accepts one that exists. The recursive list
    // finds a.txt and sub/b.sql. GetDirList counts 1, so the link is not listed as a folder beside
    // sub. Without True a filled folder is refused; with it the hidden file and the link go too.
    // Removing z keeps its parent y.
    expectOutputs({
        {inFolder("var L: TStringList; CreateDirectory('%D/x/y/z'); LogAdd(DirectoryExists('%D/x/y/z')); CreateDirectory('%D/x');\r\n"
                  "L := GetFileList('%D/tree', '*.sql;*.txt', True); LogAdd(L.Count); L.Free;\r\n"
                  "L := GetDirList('%D/tree', '*', False); LogAdd(L.Count); L.Free;\r\n"
                  "try RemoveDirectory('%D/tree'); except LogAdd(GetError(ErrPlain)); end;\r\n"
                  "RemoveDirectory('%D/tree', True); LogAdd(DirectoryExists('%D/tree')); LogAdd(FileExists('%D/outside/keep.txt'));\r\n"
                  "RemoveDirectory('%D/x/y/z'); LogAdd(DirectoryExists('%D/x/y'));"),
         {q("-1"), q("2"), q("1"), q("Cannot delete folder \"%1\". Directory not empty").arg(path("tree")), q("0"), q("-1"),
          q("-1")}},
    });
    m_files.write(QStringLiteral("locked/ro.txt"), "r");
    ::chmod(QFile::encodeName(path("locked/ro.txt")).constData(), 0444);
    // The file DeleteFile keeps is named, and nothing of the folder goes.
    m_files.write(QStringLiteral("locked/other.txt"), "o");
    // The system itself would allow deleting a read-only file in a writable folder, so the refusal
    // is the library's own rule. It has to be settled before the first deletion, or other.txt
    // could already be gone.
    expectScriptError(inFolder("RemoveDirectory('%D/locked', True);"), q("EInOutError"),
                      q("Cannot delete file \"%1\". Permission denied").arg(path("locked/ro.txt")));
    EXPECT_TRUE(QFile::exists(path("locked/other.txt")));
    EXPECT_TRUE(QFile::exists(path("locked/ro.txt")));
    expectScriptError(q("RemoveDirectory('', True);"), q("EInOutError"), q("Operation not permitted"));
    // The root is never handed to the removal: the check alone is tested.
    for (const char *root : {"/", "/..//", "/tmp/..", "//"})
        EXPECT_TRUE(IsFileSystemRoot(q(root))) << root;
    // The roots above include /tmp/.. and /..//, which become the root once resolved, so comparing
    // the text with a single slash would not do. This ordinary folder guards against a check that
    // says yes to everything.
    EXPECT_FALSE(IsFileSystemRoot(m_files.path()));
}

// Every library reader and writer given a pipe (no writer: an open would wait
// for ever) or /dev/zero (a read would never end) raises at once, with a
// script error that names the file; nothing is created in its place.
TEST_F(FileLibraryTest, PipesAndDevicesAreRefusedAtOnceNamingTheFile)
{
    const QString pipe = path("pipe");
    // A pipe without a writer blocks a plain open for reading, so a routine that opens first and
    // checks later would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    // The source for the row that copies into the special file.
    m_files.write(QStringLiteral("src.txt"), "data");
    // %P stands for the special file and %D for the test folder. The rows cover both directions,
    // since a write to /dev/zero would otherwise succeed and lose the data.
    const char *const statements[] = {
        "LogAdd(LoadString('%P'));",
        "SaveString('x', '%P');",
        "SaveAppendString('x', '%P');",
        "var L: TStringList; L := TStringList.Create; L.LoadFromFile('%P');",
        "var L: TStringList; L := TStringList.Create; L.Add('x'); L.SaveToFile('%P');",
        "var I: TIniFile; I := TIniFile.Create('%P'); LogAdd(I.ReadString('S', 'k', 'd'));",
        "var I: TIniFile; I := TIniFile.Create('%P'); I.WriteString('S', 'k', 'v');",
        "var X: TXMLParser; X := TXMLParser.Create; X.LoadXML('%P');",
        "var M: TMemStore; M := TMemStore.Create; M.LoadAsCSV('%P');",
        "var M: TMemStore; M := TMemStore.Create; M.LoadFromFile('%P');",
        "var M: TMemStore; M := TMemStore.Create; M.SaveAsCSV('%P');",
        "LogAdd(FileOpen('%P', fmOpenRead));",
        "LogAdd(FileOpen('%P', fmOpenWrite));",
        "LogAdd(FileOpen('%P', fmOpenReadWrite));",
        "LogAdd(FileCreate('%P'));",
        "CopyFile('%P', '%D/copy.txt');",
        "CopyFile('%D/src.txt', '%P');",
    };
    for (const QString &special : {pipe, QStringLiteral("/dev/zero")}) {
        for (const char *statement : statements) {
            // %D is replaced first, then %P, so the inserted path is not searched for placeholders
            // again.
            const QString script = inFolder(statement).replace(QStringLiteral("%P"), special);
            // A statement that does not raise logs 'no error', which fails the checks below with a
            // readable text.
            const QStringList got = output(QStringLiteral("try\r\n") + script
                                           + QStringLiteral("\r\nLogAdd('no error');\r\nexcept\r\nLogAdd(GetError);\r\nend;\r\n"));
            // Exactly one line: a read that returned something before the error, or a missing
            // error, would change the count or the text.
            ASSERT_EQ(got.size(), 1) << script.toStdString() << "\n" << got.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(got.first().contains(special) && got.first().contains(QStringLiteral("not a regular file")))
                << script.toStdString() << "\n got: " << got.first().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("copy.txt")));
    struct stat st {};
    // lstat looks at the name itself. A save that wrote a new file and renamed it over the pipe
    // would leave a regular file here.
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A link that leads nowhere is refused by a save (never replaced by a plain
// file), and a file with a second hard link keeps it when saved.
TEST_F(FileLibraryTest, SavesKeepLinksAndRefuseADanglingOne)
{
    ASSERT_EQ(::symlink(QFile::encodeName(path("missing.txt")).constData(), QFile::encodeName(path("dangling.txt")).constData()), 0);
    expectScriptError(inFolder("SaveString('x', '%D/dangling.txt');"), q("Exception"),
                      q("Cannot write file \"%1\". It is a symbolic link to a file that does not exist").arg(path("dangling.txt")));
    // isSymLink holds for a link without a target, so this and the next check show that the link
    // was neither replaced nor followed to create the file.
    EXPECT_TRUE(QFileInfo(path("dangling.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(path("missing.txt")));

    m_files.write(QStringLiteral("linked.txt"), "old");
    // A second name for the same file, so both names show the same content as long as saving
    // writes into the existing file.
    ASSERT_EQ(::link(QFile::encodeName(path("linked.txt")).constData(), QFile::encodeName(path("second.txt")).constData()), 0);
    // Reading through second.txt proves the point: had the save put a new file in place of
    // linked.txt, second.txt would still say old.
    expectOutputs({{inFolder("SaveString('new', '%D/linked.txt'); CopyFile('%D/linked.txt', '%D/linked.txt.bak');\r\n"
                             "LogAdd(LoadString('%D/second.txt'));"),
                    {q("new")}}});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("linked.txt")).constData(), &st), 0);
    // The two names are still one file. The .bak copy is a file of its own, or the count would be
    // 3.
    EXPECT_EQ(st.st_nlink, nlink_t(2));
}

// Japanese text appended to a Windows-1252 file is refused, naming the file
// and its code page; the file keeps its bytes (never "?").
TEST_F(FileLibraryTest, AnAppendTheFilesEncodingCannotHoldIsAnError)
{
    // Sets the code page to UTF-8, which could hold the text, so the refusal has to come from the
    // encoding found in the file and not from this setting.
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("UTF-8"));
    // The byte E9 followed by a line break is not valid UTF-8, so the file cannot pass for that
    // encoding.
    const QByteArray windows("caf\xE9\r\n");
    m_files.write(QStringLiteral("w1252.txt"), windows);
    // The message names the first character that does not fit, and the text is refused as a whole.
    expectScriptError(inFolder("SaveAppendString('\u65E5\u672C', '%D/w1252.txt');"), q("Exception"),
                      q("Cannot append to file \"%1\". The file is in the code page windows-1252, which has no character "
                        "\"\u65E5\"; nothing was written").arg(path("w1252.txt")));
    EXPECT_EQ(testsupport::readAll(path("w1252.txt")), windows);
}

TEST_F(FileLibraryTest, SizesBeyondFourGigabytes)
{
    const QString big = path("big.bin");
    const int fd = ::open(QFile::encodeName(big).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, so on common file systems the file takes hardly any
    // space. The cast comes before the shift, because 5 << 30 does not fit a 32-bit int.
    ASSERT_EQ(::ftruncate(fd, off_t(5) << 30), 0);
    ::close(fd);
    // 5 times 1073741824 is 5368709120. A size cut to 32 bits would come out as 1073741824.
    expectValues({{q("GetFileSize('%1')").arg(big), q("5368709120")}});
}

} // namespace
