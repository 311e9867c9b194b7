/*
 * Checks TLogger, which writes time-stamped lines ending in CR LF to a file, and the process-wide
 * log behind DebugLog(), whose file name comes from the DEBUGLOG option of the process-wide
 * parser. That parser therefore has to exist before CreateDebugLog is called. Constructing a
 * logger starts the file afresh, and each Debug call then appends one line. A logger without a
 * file name, or with one that cannot be written, must stay silent towards its caller and never
 * raise.
 */
#include "core/cli/cliparser.h"
#include "core/cli/logger.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(DebugLog, WithoutAFileNothingIsWritten)
{
    testsupport::TempDir dir;
    const QString previous = QDir::currentPath();
    // The empty temporary folder becomes the working folder, so a file created by mistake under a
    // relative name would land there and be found by the last check.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        TLogger fromParser; // the process-wide parser names no DEBUGLOG
        TLogger unnamed{QString()};
        EXPECT_FALSE(fromParser.IsLogging());
        EXPECT_FALSE(unnamed.IsLogging());
        unnamed.Debug("nothing");
        unnamed.Debug("nothing", 1);
        DebugLog().Debug("nothing either");
    }
    // The working folder belongs to the whole process, so it is put back for later tests before
    // the temporary folder goes away.
    QDir::setCurrent(previous);
    // Hidden files count too; without NoDotAndDotDot the entries "." and ".." would make each
    // folder look filled.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(DebugLog, ReplacesAnExistingFileAndAppendsLines)
{
    testsupport::TempDir dir;
    const QString file = dir.write("debug.log", "old content\r\n");
    {
        TLogger log(file);
        EXPECT_TRUE(log.IsLogging());
        log.Debug("Loading module");
        log.Debug("Objects: ", 42);
    }
    // Three lines that each end in CR LF split into four pieces, the last one empty. The count
    // also shows that the old content is gone.
    const QStringList lines = QString::fromLatin1(testsupport::readAll(file)).split("\r\n");
    // This has to be an ASSERT, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].endsWith(" Log started")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" Loading module"));
    EXPECT_TRUE(lines[2].endsWith(" Objects: 42"));
    EXPECT_EQ(lines[3], "");
    // Every line starts with the date and the time of day.
    const QRegularExpression stamped("^\\S.* \\d+:\\d\\d:\\d\\d.* Loading module$");
    EXPECT_TRUE(stamped.match(lines[1]).hasMatch()) << lines[1].toStdString();
}

TEST(DebugLog, LogFilesAreReadableByTheirOwnerOnly)
{
    testsupport::TempDir dir;
    const QString replaced = dir.write("old.log", "old content\r\n");
    // Group and others get read access first, so the test can tell that the logger narrows the
    // rights of a file it replaces and not only those of a new one.
    QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString fresh = dir.file("new.log");
    for (const QString &file : {replaced, fresh}) {
        {
            TLogger log(file);
            log.Debug("connect string scott@orcl");
        }
        // The User flags describe the rights of whoever runs the test and repeat the owner's, so
        // they are masked out before comparing.
        EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner)
            << file.toStdString();
        EXPECT_TRUE(testsupport::readAll(file).contains("connect string scott@orcl\r\n"));
    }
}

TEST(DebugLog, ProcessWideLogTakesTheParsersFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file("cli.log");
    // CreateDebugLog takes its file name from this parser, so the order of the two calls matters.
    CreateCLIParser({"DEBUGLOG=" + file});
    CreateDebugLog();
    DebugLog().Debug("from the start-up");
    DestroyDebugLog();
    DestroyCLIParser();
    // DebugLog() may still be called after DestroyDebugLog; it then gives a log that writes
    // nothing.
    EXPECT_FALSE(DebugLog().IsLogging());
    EXPECT_TRUE(QString::fromLatin1(testsupport::readAll(file)).contains(" from the start-up\r\n"));
}

TEST(DebugLog, LinesFromSeveralThreadsNeverMix)
{
    testsupport::TempDir dir;
    const QString file = dir.file("threads.log");
    constexpr int Threads = 4;
    constexpr int Lines = 100;
    {
        TLogger log(file);
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            // The logger is shared by reference, while t is copied because the loop goes on
            // changing it.
            threads.emplace_back([&log, t] {
                for (int i = 0; i < Lines; ++i)
                    log.Debug(QStringLiteral("thread %1 line ").arg(t), i);
            });
        }
        // The threads hold a reference to log, so they must end before the scope destroys it.
        for (auto &thread : threads)
            thread.join();
    }
    QStringList lines = QString::fromLatin1(testsupport::readAll(file)).split("\r\n");
    ASSERT_EQ(lines.takeLast(), "");
    // One "Log started" line plus 4 * 100 lines gives 401. The count catches lost or joined lines,
    // the pattern below catches torn ones.
    ASSERT_EQ(lines.size(), 1 + Threads * Lines);
    const QRegularExpression shape(" thread \\d line \\d+$");
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(shape.match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST(DebugLog, AFileThatCannotBeWrittenNeverRaises)
{
    testsupport::TempDir dir;
    // The failure is reported on stderr, so the capture has to start before the constructor, which
    // already tries to open the file.
    testing::internal::CaptureStderr();
    {
        TLogger log(dir.file("missing-folder/debug.log"));
        EXPECT_NO_THROW(log.Debug("lost"));
        EXPECT_NO_THROW(log.Debug("lost", 7));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("missing-folder/debug.log"), std::string::npos) << err;
    // Reported once, not once per line.
    EXPECT_EQ(err.find("Debug log:"), err.rfind("Debug log:")) << err;
}

TEST(DebugLog, AppendsInTheEncodingTheFileHas)
{
    // The code page of files written on Windows: UTF-8 code pages have tests of their own.
    const testsupport::ScopedEnvironmentVariable codePage("QUELVAR_ANSI_CODEPAGE", QStringLiteral("1252"));
    testsupport::TempDir dir;
    const QString file = dir.file("enc.log");
    // One logger serves all the cases while the file is swapped beneath it, so the encoding has to
    // be taken from the file as it stands at each Debug call and cannot be remembered from the
    // constructor.
    TLogger log(file);
    // The first accented letter exists in code page 1252, the last letter does not, so only the
    // Unicode encodings can hold the whole text.
    const QString text = QStringLiteral("caf\u00e9 \u0141");

    struct Case
    {
        const char *name;
        QByteArray existing; // empty: no file
        QByteArray expectedTail;
    };
    // The UTF-16 rows need explicit lengths, because a QByteArray made from a plain literal ends
    // at the first zero byte. In the ANSI row the letter outside the code page becomes "?". A new
    // file has no encoding to keep, so it starts with a UTF-8 byte order mark and loses nothing.
    const Case cases[] = {
        {"UTF-16 LE", QByteArray("\xFF\xFE", 2), QByteArray("\xE9\x00 \x00\x41\x01\r\x00\n\x00", 10)},
        {"UTF-8", QByteArray("\xEF\xBB\xBF", 3), QByteArray("\xC3\xA9 \xC5\x81\r\n")},
        {"ANSI", QByteArray("x"), QByteArray("\xE9 ?\r\n")},
        {"new file, text outside ANSI", QByteArray(), QByteArray("\xC3\xA9 \xC5\x81\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (!c.existing.isEmpty())
            dir.write("enc.log", c.existing);
        log.Debug(text);
        const QByteArray bytes = testsupport::readAll(file);
        EXPECT_TRUE(bytes.endsWith(c.expectedTail)) << bytes.toHex().toStdString();
        // The old bytes must still lead the file: unlike the constructor, Debug appends and does
        // not replace.
        if (c.existing.isEmpty())
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        else
            EXPECT_TRUE(bytes.startsWith(c.existing));
    }
}
