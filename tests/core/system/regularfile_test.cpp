#include "core/system/regularfile.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace regularfiletest {

// A pipe, a folder and a missing name beside a regular file and a link to one:
// only the regular file (through the link too) is opened, and the pipe is
// refused without waiting for a writer (the test would hang otherwise).
TEST(RegularFile, OnlyARegularFileIsOpenedAndAPipeIsNeverWaitedFor)
{
    testsupport::TempDir dir;
    const QString text = dir.write(QStringLiteral("text.sql"), "select 1 from dual;");
    const QString link = dir.file(QStringLiteral("link.sql"));
    ASSERT_TRUE(QFile::link(text, link));
    const QString pipe = dir.file(QStringLiteral("pipe.fmb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.file(QStringLiteral("folder.fmb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = dir.file(QStringLiteral("missing.fmb"));

    for (const QString &readable : {text, link}) {
        EXPECT_TRUE(NotRegularFileProblem(readable).isEmpty());
        EXPECT_NO_THROW(RequireRegularFile(readable));
        QFile file(readable);
        ASSERT_TRUE(OpenRegularFileForReading(file));
        EXPECT_EQ(file.readAll(), QByteArray("select 1 from dual;"));
    }

    EXPECT_EQ(NotRegularFileProblem(folder), QStringLiteral("\"%1\" is a folder, not a file").arg(folder));
    EXPECT_TRUE(NotRegularFileProblem(pipe).startsWith(QStringLiteral("\"%1\" is not a regular file").arg(pipe)));
    for (const QString &refused : {pipe, folder}) {
        EXPECT_THROW(RequireRegularFile(refused), NotRegularFileException);
        QFile file(refused);
        try {
            OpenRegularFileForReading(file);
            ADD_FAILURE() << refused.toStdString() << " was opened";
        } catch (const NotRegularFileException &e) {
            EXPECT_EQ(e.message(), NotRegularFileProblem(refused));
            EXPECT_EQ(e.exitCode(), UserErrorMark::RunFailedExitCode);
        }
        EXPECT_FALSE(file.isOpen());
    }

    // A missing file is no such problem: its opening tells what is wrong.
    EXPECT_TRUE(NotRegularFileProblem(missing).isEmpty());
    EXPECT_NO_THROW(RequireRegularFile(missing));
    QFile file(missing);
    EXPECT_FALSE(OpenRegularFileForReading(file));
    EXPECT_NE(file.error(), QFileDevice::NoError);
}

} // namespace regularfiletest
