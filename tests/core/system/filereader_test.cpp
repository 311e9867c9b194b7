/*
 * Checks that reading a file gives back exactly the bytes written, through a FileReader opened by
 * path and through readWholeFile on a QFile that is already open. Each test works in a temporary
 * folder of its own. The last test turns to paths that give no open reader and to what the read
 * calls then return.
 */
#include "core/system/filereader.h"
#include "test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace filereadertest {

TEST(FileReader, ReadsAWholeFileInPiecesAndAtOnce)
{
    testsupport::TempDir dir;
    // 70,000 bytes are 17 blocks of 4096 and 368 more, so the reads below cannot end on a full
    // block.
    const QByteArray bytes = QByteArray("0123456789").repeated(7000);
    const QString path = dir.write(QStringLiteral("data.bin"), bytes);

    FileReader pieces(path);
    ASSERT_TRUE(pieces.isOpen());
    EXPECT_EQ(pieces.size(), bytes.size());
    QByteArray joined;
    char block[4096];
    // A return of 0 at the end and of -1 on failure both stop the loop; the comparison after it
    // tells them apart.
    for (qint64 got; (got = pieces.read(block, sizeof block)) > 0;)
        joined.append(block, got);
    EXPECT_EQ(joined, bytes);
    EXPECT_EQ(pieces.read(block, sizeof block), 0);

    bool ok = false;
    EXPECT_EQ(FileReader(path).readAll(&ok), bytes);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(FileReader(dir.write(QStringLiteral("empty"), {})).readAll(&ok).isEmpty());
    EXPECT_TRUE(ok);
}

// The rest of an open QFile, read into a buffer of its size: from where the file stands,
// whole when it is empty or grew after it was opened.
TEST(FileReader, ReadWholeFileTakesTheRestOfAnOpenFile)
{
    testsupport::TempDir dir;
    const QByteArray bytes = QByteArray("0123456789").repeated(7000);
    QFile file(dir.write(QStringLiteral("data.bin"), bytes));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(3), QByteArray("012"));
    const QByteArray rest = readWholeFile(file);
    EXPECT_EQ(rest, bytes.mid(3));
    // The 69,997 bytes left must fill their buffer exactly, with no spare room from growing it.
    EXPECT_EQ(rest.capacity(), rest.size());
    EXPECT_TRUE(readWholeFile(file).isEmpty());

    QFile empty(dir.write(QStringLiteral("empty"), {}));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_TRUE(readWholeFile(empty).isEmpty());

    QFile growing(dir.write(QStringLiteral("growing.txt"), QByteArray("first")));
    ASSERT_TRUE(growing.open(QIODevice::ReadOnly));
    QFile appender(growing.fileName());
    ASSERT_TRUE(appender.open(QIODevice::Append));
    // Asked before the append, so the reader has already seen 5 bytes when the file becomes 14
    // long.
    EXPECT_EQ(growing.size(), 5);
    appender.write(" and more");
    appender.close();
    EXPECT_EQ(readWholeFile(growing), QByteArray("first and more"));
}

// What cannot be read as a regular file is not opened; a FIFO would block the reader.
TEST(FileReader, OpensOnlyRegularFiles)
{
    testsupport::TempDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("pipe"))).constData(), 0600), 0);
    for (const char *name : {"missing.fmb", "folder", "pipe"}) {
        FileReader reader(dir.file(QString::fromLatin1(name)));
        EXPECT_FALSE(reader.isOpen()) << name;
        char byte = 0;
        EXPECT_EQ(reader.read(&byte, 1), -1) << name;
        // Starts as true, so a readAll that leaves the flag untouched fails the test.
        bool ok = true;
        EXPECT_TRUE(reader.readAll(&ok).isEmpty()) << name;
        EXPECT_FALSE(ok) << name;
    }
}

} // namespace filereadertest
