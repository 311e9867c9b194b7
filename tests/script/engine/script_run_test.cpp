// The script_run program from the shell's side: its exit codes and what it
// writes, with includes read from the script's folder.

#include "test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct RunOutput
{
    // Stays -1 unless the program ends normally. The tests expect 0, 1 or 2, so a crash cannot
    // pass for one of them.
    int exitCode = -1;
    QString out;
    QString err;
};

RunOutput scriptRun(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral(QUELVAR_SCRIPT_RUN), {file});
    // EXPECT is used because ASSERT cannot return from a function that yields a value; a timeout
    // marks the test as failed and the function goes on.
    EXPECT_TRUE(process.waitForFinished(60000));
    RunOutput result;
    // After a crash exitCode() has no meaning, so the exit status is asked first.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(ScriptRunTest, ExitCodesTellFinishedCompileErrorAndEscapedException)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("lib.inc"), "function Twice(x: number): number;\nbegin\n  Result := 2 * x;\nend;\n");
    // The script names lib.inc without a folder. Twice(4) is 2 * 4 = 8, and || joins it with 'x'
    // to "8x".
    const RunOutput fine = scriptRun(dir.write(QStringLiteral("fine.p2s"), "{$I 'lib.inc'}\nPrintLn(Twice(4) || 'x');\n"));
    EXPECT_EQ(fine.exitCode, 0);
    EXPECT_EQ(fine.out, QStringLiteral("8x\n"));

    const RunOutput broken = scriptRun(dir.write(QStringLiteral("broken.p2s"), "PrintLn(1);\nPrintLn(Nope);\n"));
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err, QStringLiteral("Error *MainModule* 2:9 Unknown name \"Nope\"\n"));

    const RunOutput escaped =
        scriptRun(dir.write(QStringLiteral("escaped.p2s"), "PrintLn('before');\nraise Exception.Create('boom');\n"));
    EXPECT_EQ(escaped.exitCode, 2);
    // What the script printed before the exception still arrives on standard output, while the
    // exception itself goes to the error stream.
    EXPECT_EQ(escaped.out, QStringLiteral("before\n"));
    EXPECT_EQ(escaped.err, QStringLiteral("Exception: boom at *MainModule* 2:1\n"));

    const RunOutput missing = scriptRun(dir.write(QStringLiteral("missing.p2s"), "{$I 'none.inc'}\n"));
    // An include that cannot be read counts as a compile error, placed at the directive, so the
    // exit code is 1 and not 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("Error *MainModule* 1:1 Cannot open file"))) << missing.err.toStdString();
}

} // namespace
