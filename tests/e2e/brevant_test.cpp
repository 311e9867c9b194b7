// Runs the console converter as Quelvar does: a child process with a version
// code and a module file, judged by its exit code and the file it writes.
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QMap>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace brevante2e {

QString homeOf(const QString &key)
{
    // The macro is a string literal that joins the path at compile time. The key is appended as it
    // is, so a variant such as "12c-missing-entry" names a folder of its own.
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + key;
}

QString sampleOf(const QString &key, const QString &name)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/") + key + QLatin1Char('/') + name;
}

struct Outcome
{
    // Starts at a value that none of the tests expects, so an outcome that was not filled in
    // cannot pass for a result.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Waits until the condition holds, for at most ten seconds; whether it held.
bool eventually(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so it gets at least one try. The limit is looked
    // at between tries and does not interrupt a condition that is itself slow.
    while (!condition()) {
        if (clock.elapsed() > 10000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A machine whose installations are only those the test names: an empty
// registry, ORACLE_HOME and PATH as given, no injected faults.
class BrevantRun : public ::testing::Test
{
protected:
    void SetUp() override { resetMachine(); }

    void resetMachine()
    {
        // Starts again from the environment of the test process, which drops what earlier steps
        // put into m_env. The folders are not emptied, so tests that call this in a loop remove
        // their leftover files themselves.
        m_env = QProcessEnvironment::systemEnvironment();
        // Values inherited from the developer's shell could add an installation, change the
        // character set or inject a fault, so they are taken out before a test sets its own.
        for (const char *name : {"ORACLE_HOME", "NLS_LANG", "FORMS_PATH", "FORMS90_PATH", "FORMS60_PATH",
                                 "FORMS50_PATH", "TNS_ADMIN", "STANDIN_FAIL", "STANDIN_NO_OUTPUT", "STANDIN_HANG_MS"})
            m_env.remove(QLatin1String(name));
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    }

    // Installations on the PATH (first) and in ORACLE_HOME.
    void installations(const QString &oracleHome, const QStringList &onPath = {})
    {
        // An empty home leaves ORACLE_HOME as it was and does not clear it; resetMachine() does
        // that. PATH, by contrast, is replaced on each call.
        if (!oracleHome.isEmpty())
            m_env.insert(QStringLiteral("ORACLE_HOME"), oracleHome);
        QStringList path;
        for (const QString &home : onPath)
            path.append(home + QStringLiteral("/bin"));
        // The system folders come last, so the named homes are found first: a 6i home gives "<home
        // of 6i>/bin:/usr/bin:/bin".
        m_env.insert(QStringLiteral("PATH"), (path << QStringLiteral("/usr/bin:/bin")).join(QLatin1Char(':')));
    }

    Outcome run(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        // Keeps the two streams apart, since the tests check which of them a message was written
        // to.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(QUELVAR_BREVANT), arguments);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a
        // timeout the test is marked failed but still goes on to read the outcome.
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QString copySample(const QString &key, const QString &name)
    {
        const QString target = m_work.file(name);
        // QFile::copy does not overwrite, so a second copy under the same name fails unless the
        // first was removed.
        EXPECT_TRUE(QFile::copy(sampleOf(key, name), target));
        return target;
    }

    // A form and its old text in the work folder, to be converted on a 12c home
    // whose in-process road fails and whose compiler hangs; the file that
    // records the tools' starts.
    QString hangTheCompiler()
    {
        installations(homeOf(QStringLiteral("12c")));
        copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
        m_work.write(QStringLiteral("orders.fmt"), "old text");
        // The record lies outside the work folder, so that its appearance does not show up as a
        // change in workFiles().
        const QString record = m_records.file(QStringLiteral("starts.txt"));
        m_env.insert(QStringLiteral("STANDIN_RECORD_ARGV"), record);
        m_env.insert(QStringLiteral("STANDIN_FAIL"), QStringLiteral("d2fctxcf_ConvertFile"));
        m_env.insert(QStringLiteral("STANDIN_HANG_MS"), QStringLiteral("-1:frmcmp"));
        return record;
    }

    // The files of the work folder, names and contents.
    QMap<QString, QByteArray> workFiles() const
    {
        QMap<QString, QByteArray> files;
        // Hidden and system entries are included so that a leftover temporary file is noticed too.
        // Subfolders are not listed.
        for (const QString &name : QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            files.insert(name, testsupport::readAll(m_work.file(name)));
        return files;
    }

    // Registry, work files and records each have a folder of their own, so a check of the work
    // folder sees just what the test and the converter put there.
    testsupport::TempDir m_registry;
    testsupport::TempDir m_work;
    testsupport::TempDir m_records;
    // Handed to the child process alone; the environment of the test process stays unchanged.
    QProcessEnvironment m_env;
};

} // namespace brevante2e

using brevante2e::BrevantRun;
using brevante2e::homeOf;

TEST_F(BrevantRun, InvalidArgumentsEndWithTwo)
{
    installations(homeOf(QStringLiteral("12c")));
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    // The four lists are no arguments, a code without a file, a code that is not a number, and one
    // argument too many. A usable installation and a real form are present, so the arguments alone
    // can cause the failure.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("8")},
                                         QStringList{QStringLiteral("abc"), form},
                                         QStringList{QStringLiteral("8"), form, QStringLiteral("extra")}}) {
        const brevante2e::Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(outcome.output, QByteArray());
        EXPECT_TRUE(outcome.errors.startsWith("brevant: ")) << outcome.errors.toStdString();
        // Together with the prefix check this pins the message to a single line.
        EXPECT_EQ(outcome.errors.count('\n'), 1);
    }
    EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("orders.fmt"))));
}

TEST_F(BrevantRun, ConvertsBothWaysWithTheOnlyInstallationWhateverWasRequested)
{
    // One 12c installation; the form's attached library and object library are absent.
    installations(homeOf(QStringLiteral("12c")));
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    // Asks for code 3 although just a 12c home exists: a sole installation is used whatever the
    // code.
    const brevante2e::Outcome outcome = run({QStringLiteral("3"), form});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, QByteArray());
    const QString text = m_work.file(QStringLiteral("orders.fmt"));
    EXPECT_TRUE(testsupport::readAll(text).startsWith("DEFINE  F50MODULE"));

    // With the original gone, the form found after the second run must have been made from the
    // text.
    QFile::remove(form);
    EXPECT_EQ(run({QStringLiteral("8"), text}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(form));
    // entryList sorts by name, so the order is fixed. An extra visible file, such as a log left by
    // a tool, would make the lists differ.
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files), QStringList({QStringLiteral("orders.fmb"), QStringLiteral("orders.fmt")}));
}

TEST_F(BrevantRun, ChoiceOfInstallation)
{
    // With several installations the requested code has to match one of them: 12c and 6i together
    // refuse 7 but accept 3, which is 6i. With none at all the exit code is 3 as well.
    const struct
    {
        const char *name;
        QString oracleHome;
        QStringList onPath;
        const char *code;
        const char *sampleKey;
        int exitCode;
    } cases[] = {
        {"no installation", QString(), {}, "8", "12c", 3},
        {"requested code not installed", homeOf(QStringLiteral("12c")), {homeOf(QStringLiteral("6i"))}, "7", "12c", 3},
        {"requested code among several", homeOf(QStringLiteral("12c")), {homeOf(QStringLiteral("6i"))}, "3", "6i", 0},
        {"5.2 asked as 1 is listed as 0", homeOf(QStringLiteral("52")), {}, "1", "52", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a row with an empty home would keep the ORACLE_HOME of the row before it.
        resetMachine();
        installations(c.oracleHome, c.onPath);
        // The module is named after its sample key, and two rows or more may share a key, so both
        // files are removed before the copy.
        const QString form = m_work.file(QStringLiteral("%1.fmb").arg(QLatin1String(c.sampleKey)));
        QFile::remove(form);
        QFile::remove(m_work.file(QStringLiteral("%1.fmt").arg(QLatin1String(c.sampleKey))));
        ASSERT_TRUE(QFile::copy(brevante2e::sampleOf(QLatin1String(c.sampleKey), QStringLiteral("orders.fmb")), form));
        const brevante2e::Outcome outcome = run({QLatin1String(c.code), form});
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.output, QByteArray());
        // The output must exist exactly when the run succeeded, which covers both kinds of row in
        // one check.
        EXPECT_EQ(QFile::exists(m_work.file(QStringLiteral("%1.fmt").arg(QLatin1String(c.sampleKey)))), c.exitCode == 0);
    }
}

TEST_F(BrevantRun, AVersionCodeWithoutInstallationIsNamed)
{
    // Two installations are needed here, because a single one would be taken for any code.
    installations(homeOf(QStringLiteral("12c")), {homeOf(QStringLiteral("6i"))});
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    // 9 and -1 lie outside the range 0 to 8, while 7 lies within it but is not installed. All
    // three must get the same message.
    for (const char *code : {"9", "-1", "7"}) {
        SCOPED_TRACE(code);
        const brevante2e::Outcome outcome = run({QLatin1String(code), form});
        EXPECT_EQ(outcome.exitCode, 3);
        EXPECT_EQ(outcome.output, QByteArray());
        // Compares the complete text, so the code must be echoed as it was typed and nothing may
        // follow the line.
        EXPECT_EQ(outcome.errors, QByteArray("brevant: no usable Forms installation for the version code ") + code
                                      + " (0 to 8 name Forms 5.0 to 12c)\n");
    }
    EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("orders.fmt"))));
}

TEST_F(BrevantRun, ATextFormInAnotherCharacterSetConvertsWithOneWarningNamingNLSLang)
{
    installations(homeOf(QStringLiteral("12c")));
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    // The text form is produced by the converter itself, so that only the title edited below
    // differs from a good one.
    ASSERT_EQ(run({QStringLiteral("8"), form}).exitCode, 0);
    const QString text = m_work.file(QStringLiteral("orders.fmt"));
    QByteArray bytes = testsupport::readAll(text);
    // Replacing text that is not there changes nothing and reports nothing, so the title is
    // checked first; otherwise the test would run on an unedited form.
    ASSERT_TRUE(bytes.contains("<<\"Orders\">>")) << bytes.left(400).toStdString();
    // A title edited as UTF-8 in a text form of the home's Windows-1252.
    bytes.replace("<<\"Orders\">>", QStringLiteral("<<\"Gr\u00F6\u00DFe\">>").toUtf8());
    // The two non-ASCII letters of the title now take two bytes each, C3 B6 and C3 9F, which
    // Windows-1252 would read as four characters.
    m_work.write(QStringLiteral("orders.fmt"), bytes);
    QFile::remove(form);
    brevante2e::Outcome outcome = run({QStringLiteral("8"), text});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(QFile::exists(form));
    // The conversion still succeeds; the mismatch is a warning and must not be repeated.
    EXPECT_EQ(outcome.errors.count('\n'), 1) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.startsWith("brevant: warning: " + QFile::encodeName(text) + ": its line "))
        << outcome.errors.toStdString();
    // Without NLS_LANG the conversion reads module texts as Windows-1252.
    EXPECT_TRUE(outcome.errors.contains(" is written in UTF-8, but the conversion reads it in the character set "
                                        "windows-1252")) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains("NLS_LANG (now unset)")) << outcome.errors.toStdString();

    // Told the text form's character set, the conversion reads it right and says nothing.
    QFile::remove(form);
    // Only the declared character set changes; the text file is the same one that caused the
    // warning.
    m_env.insert(QStringLiteral("NLS_LANG"), QStringLiteral("AMERICAN_AMERICA.AL32UTF8"));
    outcome = run({QStringLiteral("8"), text});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errors, QByteArray());
    EXPECT_TRUE(QFile::exists(form));
}

TEST_F(BrevantRun, BothConversionRoadsFailingEndWithFour)
{
    installations(homeOf(QStringLiteral("12c")));
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    // An existing output lets the test see that a failed run does not replace or empty it.
    const QString old = m_work.write(QStringLiteral("orders.fmt"), "old text");
    // One setting breaks the in-process road and the next makes the compiler produce no file, so
    // neither road can deliver.
    m_env.insert(QStringLiteral("STANDIN_FAIL"), QStringLiteral("d2fctxcf_ConvertFile"));
    m_env.insert(QStringLiteral("STANDIN_NO_OUTPUT"), QStringLiteral("frmcmp"));
    const brevante2e::Outcome outcome = run({QStringLiteral("8"), form});
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_EQ(outcome.output, QByteArray());
    EXPECT_EQ(testsupport::readAll(old), QByteArray("old text"));

    // The in-process road alone failing is made up for by the compiler.
    m_env.remove(QStringLiteral("STANDIN_NO_OUTPUT"));
    // STANDIN_FAIL is still set, so this success can come only from the compiler, and it now
    // replaces the old text.
    EXPECT_EQ(run({QStringLiteral("8"), form}).exitCode, 0);
    EXPECT_TRUE(testsupport::readAll(old).startsWith("DEFINE  F50MODULE"));
}

TEST_F(BrevantRun, UnusableLibraryIsReportedOnOneLineAndFails)
{
    // A 12c home whose Forms API library is no library at all.
    const QString home = m_work.file(QStringLiteral("broken"));
    // The folder must exist before files are written or linked into it.
    QDir().mkpath(home + QStringLiteral("/bin"));
    // Links the other files of the real home, so the copy differs from a working installation in
    // that one library.
    for (const QFileInfo &entry : QDir(homeOf(QStringLiteral("12c")) + QStringLiteral("/bin")).entryInfoList(QDir::Files)) {
        const QString target = home + QStringLiteral("/bin/") + entry.fileName();
        if (entry.fileName() == QLatin1String("libfrmd2f.so"))
            m_work.write(QStringLiteral("broken/bin/libfrmd2f.so"), "not a library");
        else
            ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), target));
    }
    const struct
    {
        QString home;
        const char *line;
    } cases[] = {
        {home, "FormsAPIException: The Oracle Forms Open C++ API dynamic link library failed to load! - "},
        {homeOf(QStringLiteral("12c-missing-entry")), "SystemException: Failed to locate "},
    };
    // The first row fails on loading the library, the second on an entry missing from a home that
    // the build lays out.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        resetMachine();
        installations(c.home);
        const QString form = m_work.file(QStringLiteral("orders.fmb"));
        QFile::remove(form);
        ASSERT_TRUE(QFile::copy(brevante2e::sampleOf(QStringLiteral("12c"), QStringLiteral("orders.fmb")), form));
        const brevante2e::Outcome outcome = run({QStringLiteral("8"), form});
        EXPECT_EQ(outcome.exitCode, 5);
        // This kind of failure is reported on standard output, unlike the other failures here,
        // which leave that stream empty and write to standard error.
        EXPECT_TRUE(outcome.output.startsWith(c.line)) << outcome.output.toStdString();
        EXPECT_EQ(outcome.output.count('\n'), 1);
        // One newline in total, standing at the end, means exactly one complete line.
        EXPECT_TRUE(outcome.output.endsWith('\n'));
        EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("orders.fmt"))));
    }
}

// A failed conversion says on one line of standard error what failed and
// leaves the folder as it was: no error file, no replaced output.
TEST_F(BrevantRun, FailuresSayWhatFailedAndLeaveTheFolderAsItWas)
{
    installations(homeOf(QStringLiteral("12c")));
    const struct
    {
        const char *name;
        const char *module;  // in the work folder
        const char *line;  // what the error line holds
        // Lays out the row's files in the work folder when the row is run, not when the table is
        // built, so the rows do not disturb one another.
        std::function<void()> setUp;
    } cases[] = {
        {"missing input", "gone.fmb", "gone.fmb: no such file", [] {}},
        {"a folder", "folder.fmb", "folder.fmb: is a folder", [this] { QDir(m_work.path()).mkdir(QStringLiteral("folder.fmb")); }},
        {"unknown extension", "notes.txt", "notes.txt: unknown file extension", [this] { m_work.write(QStringLiteral("notes.txt"), "x"); }},
        {"read-only output", "orders.fmb", "orders.fmt: the existing output is read-only", [this] {
             copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
             // The old output must be written before it is made read-only; write() returns the
             // path that setPermissions needs.
             QFile::setPermissions(m_work.write(QStringLiteral("orders.fmt"), "old text"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         }},
        {"read-only folder", "orders.fmb", ": the folder is read-only", [this] {
             copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
             // Read and execute still let the converter list the folder and open the form, but no
             // file can be created in it.
             QFile::setPermissions(m_work.path(), QFile::ReadOwner | QFile::ExeOwner);
         }},
        {"broken module", "orders.fmb", "orders.fmb: conversion failed: ", [this] { m_work.write(QStringLiteral("orders.fmb"), "not a module"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // Taken after setUp, so the comparison covers the row's own files and shows only what the
        // converter changed.
        const QMap<QString, QByteArray> before = workFiles();
        const brevante2e::Outcome outcome = run({QStringLiteral("8"), m_work.file(QLatin1String(c.module))});
        // Gives write permission back right after the run; the clean-up below could not delete
        // anything from a read-only folder.
        QFile::setPermissions(m_work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(outcome.exitCode, 4);
        EXPECT_EQ(outcome.output, QByteArray());
        EXPECT_TRUE(outcome.errors.startsWith("brevant: ")) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.contains(c.line)) << outcome.errors.toStdString();
        EXPECT_EQ(outcome.errors.count('\n'), 1);
        EXPECT_EQ(workFiles(), before);
        // Empties the folder for the next row, as several rows use the same names. Folders are
        // listed too, because one row creates one.
        for (const QString &name : QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            QFile::setPermissions(m_work.file(name), QFile::ReadOwner | QFile::WriteOwner);
            // An entry is either a folder or a file: this call removes the first kind, the next
            // one the second.
            QDir(m_work.file(name)).removeRecursively();
            QFile::remove(m_work.file(name));
        }
    }
}

// A hung compiler ends at Brevant's limit for its tools: Brevant fails with
// exit code 4, the compiler is gone, and input and old output are unchanged.
TEST_F(BrevantRun, HungToolEndsAtItsLimitAndLeavesNothing)
{
    const QString record = hangTheCompiler();
    const QMap<QString, QByteArray> before = workFiles();
    // One second keeps the test short and lies far below the 60 seconds run() waits, so it is the
    // converter's own limit that ends the compiler.
    m_env.insert(QStringLiteral("BREVANT_TOOL_TIMEOUT_MS"), QStringLiteral("1000"));
    const brevante2e::Outcome outcome = run({QStringLiteral("8"), m_work.file(QStringLiteral("orders.fmb"))});
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_TRUE(outcome.errors.contains("Operation timed out")) << outcome.errors.toStdString();
    const QList<qint64> compilers = testsupport::recordedStarts(record, QStringLiteral("frmcmp"));
    // Exactly one start also shows that the hung compiler was not tried again, and it makes
    // first() valid below.
    ASSERT_EQ(compilers.size(), 1);
    EXPECT_TRUE(testsupport::processEnded(compilers.first()));
    EXPECT_EQ(workFiles(), before);
}

// Brevant killed while its compiler runs takes the compiler with it, and the
// old output never left its name.
TEST_F(BrevantRun, KilledWhileItsCompilerRunsLeavesEverythingAsItWas)
{
    const QString record = hangTheCompiler();
    const QMap<QString, QByteArray> before = workFiles();

    // Started by hand because run() returns only after the process has ended, and here it must be
    // killed midway.
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.start(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), m_work.file(QStringLiteral("orders.fmb"))});
    // Waits for the compiler's recorded start; a kill before that would leave no compiler to
    // check.
    ASSERT_TRUE(brevante2e::eventually(
        [&] { return !testsupport::recordedStarts(record, QStringLiteral("frmcmp")).isEmpty(); }));
    // Checked while the compiler is still running, so moving the old output aside for the duration
    // would be noticed.
    EXPECT_EQ(workFiles(), before);
    // On Unix this sends SIGKILL, which a process cannot catch, so the converter gets no chance to
    // clean up or stop its compiler in code of its own.
    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
    // The wait above has shown that the list is not empty.
    const qint64 compiler = testsupport::recordedStarts(record, QStringLiteral("frmcmp")).first();
    // Polled, because the compiler may end a moment after its parent.
    EXPECT_TRUE(brevante2e::eventually([&] { return testsupport::processEnded(compiler); }))
        << "the compiler outlived Brevant";
    EXPECT_EQ(workFiles(), before);
}
