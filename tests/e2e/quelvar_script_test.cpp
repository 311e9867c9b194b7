// Runs scripts with "quelvar SCRIPT" as a scheduled job would, without a
// display: the run log next to the script or where LOG says, and the exit
// codes of good, broken and failing scripts.
#include "e2e_test_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace quelvarscripte2e {

struct ScriptOutcome
{
    // run() fills this struct with braces in member order, exit code first and error output
    // second, so a member added or moved here must be matched there. The -1 stands only for an
    // outcome that no run has filled.
    int exitCode = -1;
    QString errors;
};

// One simulated installation, an empty registry store and data folders of the
// test's own; scripts are written into a work folder.
class QuelvarScriptRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The child starts from the tester's own environment, so whatever could steer the program
        // has to be taken out by name. With DISPLAY or WAYLAND_DISPLAY left in, a test run from a
        // desktop would offer the program a screen, and the tests that expect a refusal for lack
        // of one would depend on the machine.
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"NLS_LANG", "FORMS_PATH", "TNS_ADMIN", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(QLatin1String(name));
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        // The store lives in a folder of the fixture, so a value written by one run is there for
        // the next run of the same test and gone for the next test.
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    }

    QString script(const QString &name, const QString &text) { return m_work.write(name, text.toUtf8()); }

    ScriptOutcome run(const QStringList &arguments)
    {
        // The work folder is the current folder of the child, which is why the tests can pass bare
        // names such as RUN=job.p2s and then look for job.log through m_work.
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_work.path());
        // SCRIPT goes in front of the arguments given, so a script sees it as its first parameter
        // and RUN= as its second.
        process.start(QStringLiteral(QUELVAR_QUELVAR), QStringList{QStringLiteral("SCRIPT")} + arguments);
        const bool finished = process.waitForFinished(60000);
        EXPECT_TRUE(finished) << "quelvar SCRIPT " << arguments.join(QLatin1Char(' ')).toStdString() << " did not end";
        // EXPECT_TRUE does not leave the function, so a run that exceeds 60 seconds is killed here
        // and waited for; otherwise the QProcess would be destroyed with its child still running.
        // The killed child then fails the exit status check below as well.
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        // An exit code means something only after a normal exit. Without this check a crash could
        // be mistaken for one of the codes the tests compare.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        const ScriptOutcome outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
        // Checked here and not in the tests, so a sanitizer message fails a run even when its exit
        // code is the expected one.
        e2etest::expectNoSanitizerReport(outcome.errors);
        return outcome;
    }

    bool exists(const QString &name) const { return QFileInfo::exists(m_work.file(name)); }

    // The log's lines without their time ("hh:mm:ss") and line ends.
    QStringList logLines(const QString &name) const
    {
        return runlogtest::runLogLines(StringCollection->LoadStr(m_work.file(name)));
    }

    // GoogleTest builds a new fixture object for each test, so these folders are fresh per test
    // but shared by the runs inside one test. A test with several runs must therefore use
    // different file names or remove what an earlier run left.
    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

// The tags are padded to one width of 11 characters: " [Info]" is 7 plus 4 blanks, " [Error]" is 8
// plus 3, and a line without a tag has 11 blanks. Message text thus starts in the same column on
// all of them, and " [Warning] " written out in the tests has that width too.
const QString Info = QStringLiteral(" [Info]    ");
const QString Error = QStringLiteral(" [Error]   ");
const QString None(11, QLatin1Char(' '));

TEST_F(QuelvarScriptRun, AProgramStartedWithoutWaitingOutlivesTheRunInASessionOfItsOwn)
{
    // The started shell writes its process id, then waits far longer than the
    // run: a program opened without waiting is the user's, as one opened from
    // the desktop, and is not ended with the run.
    const QString pidFile = m_work.file(QStringLiteral("child.pid"));
    // The shell puts its own id, $$, in the file and then replaces itself with sleep through exec,
    // so the id stays that of the process that must outlive the run. The second Host call does
    // wait, and loops until the file has content, so the run cannot end before the child got that
    // far. One arg() call fills both places marked %1.
    script(QStringLiteral("job.p2s"),
           QStringLiteral("LogAdd(Host('sh -c \"echo $$ > %1; exec sleep 60\"', False));\r\n"
                          "Host('sh -c \"while [ ! -s %1 ]; do sleep 0.01; done\"', True);\r\n")
               .arg(pidFile));
    const ScriptOutcome outcome = run({QStringLiteral("RUN=job.p2s")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // toLongLong gives 0 for an empty or unreadable text, so the loop reads the file again every
    // 10 ms until a number appears or 10 seconds have passed.
    QDeadlineTimer written(10000);
    qint64 pid = 0;
    while (!written.hasExpired() && (pid = QString::fromLatin1(testsupport::readAll(pidFile)).trimmed().toLongLong()) == 0)
        QThread::msleep(10);
    // This has to stop the test, not just note a failure: for kill and getsid a process id of 0
    // means the caller, so going on with 0 would send SIGKILL to the test's own process group.
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(testsupport::processEnded(pid)) << "the started program ended with the run";
    // Its session is not ours: a Ctrl+C meant for this terminal does not reach it.
    EXPECT_NE(::getsid(pid_t(pid)), ::getsid(0));
    ::kill(pid_t(pid), SIGKILL);
    // Only cleaning up, so nothing is expected of it. The limit keeps a process that does not go
    // away from hanging the suite.
    QDeadlineTimer gone(10000);
    while (!testsupport::processEnded(pid) && !gone.hasExpired())
        QThread::msleep(10);
}

} // namespace quelvarscripte2e

using quelvarscripte2e::QuelvarScriptRun;
using quelvarscripte2e::ScriptOutcome;

TEST_F(QuelvarScriptRun, AScriptRunWritesItsLogBesideTheScript)
{
    using namespace quelvarscripte2e;
    // The loop logs the parameters as the script sees them, four in this run: SCRIPT, RUN=job.p2s,
    // Target=prod and QUIET. The last call joins 1 and 2 as text, which gives 12 and not 3, and
    // passes a level of its own.
    script(QStringLiteral("job.p2s"), QStringLiteral("var i: integer;\r\nfor i := 1 to ParamCount do\r\n  LogAdd(ParamStr(i));\r\n"
                                                     "LogAdd(1 || 2, LogWarning);\r\n"));
    const ScriptOutcome outcome = run({QStringLiteral("RUN=job.p2s"), QStringLiteral("Target=prod"), QStringLiteral("QUIET")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QStringList lines = logLines(QStringLiteral("job.log"));
    // One start line, four parameters, one warning and one finish line make 7. The size is
    // asserted because at() below may not be used past the end of the list.
    ASSERT_EQ(lines.size(), 7) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(0), Info + QStringLiteral("Script execution started"));
    EXPECT_EQ(lines.mid(1, 4), (QStringList{None + QStringLiteral("SCRIPT"), None + QStringLiteral("RUN=job.p2s"),
                                            None + QStringLiteral("Target=prod"), None + QStringLiteral("QUIET")}));
    EXPECT_EQ(lines.at(5), QStringLiteral(" [Warning] 12"));
    // The line ends with the duration, which differs from run to run, so only its beginning is
    // compared.
    EXPECT_TRUE(lines.at(6).startsWith(Info + QStringLiteral("Script execution finished in "))) << lines.at(6).toStdString();
}

TEST_F(QuelvarScriptRun, LogAndNologChooseWhereTheLogGoes)
{
    using namespace quelvarscripte2e;
    script(QStringLiteral("job.p2s"), QStringLiteral("LogAdd('x');"));
    script(QStringLiteral("noext"), QStringLiteral("LogAdd('y');"));
    const struct
    {
        // Three rules are covered: LOG= replaces the default place, NOLOG wins even when LOG= is
        // also given, and the default name swaps the script's extension for .log or adds it when
        // there is none, so noext becomes noext.log.
        QStringList arguments;
        QString written; // empty: none
    } cases[] = {
        {{QStringLiteral("RUN=job.p2s"), QStringLiteral("LOG=elsewhere.txt")}, QStringLiteral("elsewhere.txt")},
        {{QStringLiteral("RUN=job.p2s"), QStringLiteral("NOLOG"), QStringLiteral("LOG=elsewhere.txt")}, QString()},
        {{QStringLiteral("RUN=noext")}, QStringLiteral("noext.log")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // The cases share one work folder, so a log left by the case before would be taken for one
        // written by this run.
        for (const QString &name : {QStringLiteral("job.log"), QStringLiteral("elsewhere.txt"), QStringLiteral("noext.log")})
            QFile::remove(m_work.file(name));
        const ScriptOutcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // All three names are checked for each case, so a log written in a second place fails too.
        // For LOG=elsewhere.txt only elsewhere.txt may exist; an empty c.written equals none of
        // the names, so then no log may exist at all.
        for (const QString &name : {QStringLiteral("job.log"), QStringLiteral("elsewhere.txt"), QStringLiteral("noext.log")})
            EXPECT_EQ(exists(name), name == c.written) << name.toStdString();
    }
}

TEST_F(QuelvarScriptRun, ACompileErrorIsLoggedAndTheRunFails)
{
    using namespace quelvarscripte2e;
    // The faulty assignment is on the third line, after a call that is correct by itself. Since
    // the log must hold a single line, neither "never" nor a start line may appear: the whole
    // script is compiled before its first statement runs.
    script(QStringLiteral("bad.p2s"), QStringLiteral("LogAdd('never');\r\nbegin\r\n  missing := 1;\r\nend;\r\n"));
    const ScriptOutcome outcome = run({QStringLiteral("RUN=bad.p2s")});
    EXPECT_EQ(outcome.exitCode, 3);
    const QStringList lines = logLines(QStringLiteral("bad.log"));
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(Error + QStringLiteral("***SCRIPT COMPILE ERROR: bad.p2s [L:3] "))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("missing")));

    // An error in a unit the script uses names the unit, as the page's list does.
    script(QStringLiteral("UHelper.p2s"), QStringLiteral("unit UHelper;\r\ninterface\r\nprocedure Hello;\r\n"
                                                         "implementation\r\nprocedure Hello;\r\nbegin\r\n"
                                                         "  LogAdd(1 + );\r\nend;\r\nend.\r\n"));
    script(QStringLiteral("user.p2s"), QStringLiteral("uses UHelper;\r\nHello;\r\n"));
    EXPECT_EQ(run({QStringLiteral("RUN=user.p2s")}).exitCode, 3);
    const QStringList unitLines = logLines(QStringLiteral("user.log"));
    ASSERT_FALSE(unitLines.isEmpty());
    EXPECT_TRUE(unitLines.at(0).startsWith(Error + QStringLiteral("***SCRIPT COMPILE ERROR: UHelper [L:7] ")))
        << unitLines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(QuelvarScriptRun, AnUnhandledErrorFailsTheRunUnlessTheScriptSetTheExitCode)
{
    using namespace quelvarscripte2e;
    // The exception's own number, 7, does not become the exit code; the run ends with 3.
    script(QStringLiteral("fails.p2s"), QStringLiteral("LogAdd('before');\r\nRaiseException('it broke', 7);\r\n"));
    ScriptOutcome outcome = run({QStringLiteral("RUN=fails.p2s")});
    EXPECT_EQ(outcome.exitCode, 3);
    const QStringList lines = logLines(QStringLiteral("fails.log"));
    // The six lines are the start, "before", three for the exception and the finish, which is
    // logged even though the script failed.
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(2), Error + QStringLiteral("┌┤Exception [UserdefinedException] - it broke"));
    // The continuation lines carry no time, so their indent is 19 blanks: 8 for "hh:mm:ss" and 11
    // for the tag. They come back with all 19 because there is no time to strip. Position 2, 1 is
    // the RaiseException call at the start of the second line.
    EXPECT_EQ(lines.at(3), QString(19, QLatin1Char(' ')) + QStringLiteral("│ Raised at [lin:2|col:1]"));
    EXPECT_EQ(lines.at(4), QString(19, QLatin1Char(' ')) + QStringLiteral("╘══► Code:[RaiseException('it broke', 7);]"));
    EXPECT_TRUE(lines.at(5).startsWith(Info + QStringLiteral("Script execution finished in ")));

    // An exit code set before the error is kept, so 5 comes out and not the 3 of an unhandled
    // error. The script after it shows that the code also holds for a run without an error.
    script(QStringLiteral("coded.p2s"), QStringLiteral("SetExitCode(5);\r\nRaiseException('it broke');\r\n"));
    outcome = run({QStringLiteral("RUN=coded.p2s")});
    EXPECT_EQ(outcome.exitCode, 5);
    script(QStringLiteral("fine.p2s"), QStringLiteral("SetExitCode(9);"));
    outcome = run({QStringLiteral("RUN=fine.p2s")});
    EXPECT_EQ(outcome.exitCode, 9);
}

TEST_F(QuelvarScriptRun, AMissingScriptOrAnUnwritableLogFailsTheRun)
{
    // With no arguments the command line is just SCRIPT. A command line to correct ends with 2 and
    // a message on the error output; a script that cannot be run or fails ends with 3.
    ScriptOutcome outcome = run({});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.errors.startsWith(QStringLiteral("quelvar: Invalid parameter: "))) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("RUN"))) << outcome.errors.toStdString();

    // RUN= is present here, so the parameters are in order and the code is 3. No log may be left
    // beside a script that does not exist.
    outcome = run({QStringLiteral("RUN=absent.p2s")});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_FALSE(exists(QStringLiteral("absent.log")));

    // A log in a folder that does not exist is a parameter to correct: it is
    // refused before the script runs, as a report in such a folder is.
    script(QStringLiteral("job.p2s"), QStringLiteral("LogAdd('x');"));
    outcome = run({QStringLiteral("RUN=job.p2s"), QStringLiteral("LOG=") + m_work.file(QStringLiteral("no/such/folder/job.log"))});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.errors.startsWith(QStringLiteral("quelvar: Invalid parameter: "))) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("LOG: "))) << outcome.errors.toStdString();
}

// A script that moves the program's current folder keeps its log where the
// run began: beside the script, or at a relative LOG= taken from there.
TEST_F(QuelvarScriptRun, TheRunLogStaysWhereTheRunBeganWhenTheScriptMovesTheCurrentFolder)
{
    // The folder name is logged after the move, as proof that the script really changed its
    // current folder before the run ended.
    script(QStringLiteral("moving.p2s"), QStringLiteral("CreateDirectory('moved');\r\n"
                                                        "SetCurrentPath('moved');\r\n"
                                                        "LogAdd('ran in ' || ExtractFileName(GetCurrentPath()));\r\n"));
    struct Case
    {
        QStringList arguments;
        QString log;
    };
    const Case cases[] = {
        {{QStringLiteral("RUN=moving.p2s")}, QStringLiteral("moving.log")},
        {{QStringLiteral("RUN=moving.p2s"), QStringLiteral("LOG=runs/job.log")}, QStringLiteral("runs/job.log")},
    };
    ASSERT_TRUE(QDir(m_work.path()).mkdir(QStringLiteral("runs")));
    // The same folder is made below "moved" so that a relative LOG= wrongly taken from there could
    // be written and would be caught by the last check, not hidden by a missing folder. It also
    // means that CreateDirectory meets an existing folder, which must not fail the run.
    ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("moved/runs")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log.toStdString());
        const ScriptOutcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        // Without this the test would pass for a script that never moved, since the log would then
        // be in the right place by itself.
        EXPECT_TRUE(StringCollection->LoadStr(m_work.file(c.log)).contains(QStringLiteral("ran in moved")));
        EXPECT_FALSE(exists(QStringLiteral("moved/") + c.log));
    }
}

TEST_F(QuelvarScriptRun, ShowingTheScriptLogNeedsADisplay)
{
    script(QStringLiteral("job.p2s"), QStringLiteral("LogAdd('x');"));
    const ScriptOutcome outcome = run({QStringLiteral("RUN=job.p2s"), QStringLiteral("SHOWSCRIPTLOG")});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.errors.startsWith(QStringLiteral("quelvar: Invalid parameter: "))) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("SHOWSCRIPTLOG needs a display"))) << outcome.errors.toStdString();
    // The refusal comes before the script runs, so not even a start line is written.
    EXPECT_FALSE(exists(QStringLiteral("job.log")));
}

TEST_F(QuelvarScriptRun, AModuleLogIsSavedAsTextAndHtml)
{
    using namespace quelvarscripte2e;
    // The data deliberately holds a less-than sign: the text file must show it as it is, the HTML
    // file must escape it. Nothing writes x.png, so the icon call must answer -1, which the last
    // statement puts in the run log.
    script(QStringLiteral("job.p2s"), QStringLiteral("var t := ModuleLogAddTaskItem('t1', '', 'orders.fmb');\r\n"
                                                     "t.Data1 := 'a < b'; t.AddInfoItem('', 'compiled');\r\n"
                                                     "t.SetTaskProgress(mltsCompleted, 'ok');\r\n"
                                                     "ModuleLogSave('log.txt'); ModuleLogSave('log.htm');\r\n"
                                                     "LogAdd(ModuleLogLoadCustomIcon('x.png'));\r\n"));
    const ScriptOutcome outcome = run({QStringLiteral("RUN=job.p2s")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // value() gives an empty string when the line is missing, where at() would stop the program,
    // so a short log shows up as a plain failed comparison.
    EXPECT_EQ(logLines(QStringLiteral("job.log")).value(1), None + QStringLiteral("-1"));
    const QString text = StringCollection->LoadStr(m_work.file(QStringLiteral("log.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("orders.fmb | a < b\r\n  compiled\r\n"))) << text.toStdString();
    const QByteArray html = testsupport::readAll(m_work.file(QStringLiteral("log.htm")));
    // The page must begin with the UTF-8 byte order mark, so the bytes are read raw here; a text
    // loader could drop the mark.
    EXPECT_TRUE(html.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(html.contains("<td class=\"name\">orders.fmb</td><td>a &lt; b</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("class=\"obj lvl1\"")) << html.toStdString();
    EXPECT_FALSE(html.contains("{#")) << html.toStdString();
}

TEST_F(QuelvarScriptRun, ParameterScreensTakeSameNamedArgumentsWithoutAWindow)
{
    using namespace quelvarscripte2e;
    // The argument TARGET matches the parameter Target although the case differs, and its value
    // replaces the default "test". Quiet has no argument and keeps its default N.
    script(QStringLiteral("job.p2s"),
           QStringLiteral("var s := TParamScreen.Create;\r\n"
                          "var b := s.AddBoard('Target', picOptions);\r\n"
                          "b.AddParam(parString, 'Target', 'Target', 'test');\r\n"
                          "b.AddParam(parCheckBox, 'Quiet', 'Quiet', 'N');\r\n"
                          "LogAdd(s.UseRegistry); LogAdd(s.ShowParamScreen);\r\n"
                          "LogAdd(s.ParamValue('Target')); LogAdd(s.ParamValue('Quiet'));\r\n"));
    const ScriptOutcome outcome = run({QStringLiteral("RUN=job.p2s"), QStringLiteral("TARGET=reports")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // In the order of the LogAdd calls: UseRegistry is 0 because no switch asked for the screen,
    // ShowParamScreen answers -1 without opening a window, and the two values follow.
    EXPECT_EQ(logLines(QStringLiteral("job.log")).mid(1, 4),
              (QStringList{None + QStringLiteral("0"), None + QStringLiteral("-1"), None + QStringLiteral("reports"),
                           None + QStringLiteral("N")}));
}

TEST_F(QuelvarScriptRun, AnUnattendedRunLogsMessagesAndRefusesQuestions)
{
    using namespace quelvarscripte2e;
    // Messages that need no answer become log lines, with the level that fits the call.
    // ConfirmAlert needs one, so it raises an error, nothing in the script catches it, and the run
    // ends with 3.
    script(QStringLiteral("job.p2s"), QStringLiteral("Debug('note'); WarnAlert('careful');\r\nLogAdd(ConfirmAlert('go?'));\r\n"));
    const ScriptOutcome outcome = run({QStringLiteral("RUN=job.p2s")});
    EXPECT_EQ(outcome.exitCode, 3) << outcome.errors.toStdString();
    const QStringList lines = logLines(QStringLiteral("job.log"));
    // Only a lower bound, because the error may be followed by further lines; the checks reach no
    // further than index 3.
    ASSERT_GE(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(1), Info + QStringLiteral("note"));
    EXPECT_EQ(lines.at(2), QStringLiteral(" [Warning] careful"));
    EXPECT_TRUE(lines.at(3).startsWith(Error) && lines.at(3).contains(QStringLiteral("No dialog can be shown in an unattended script run")))
        << lines.at(3).toStdString();
}

TEST_F(QuelvarScriptRun, SavedParametersAreReadBackOnTheNextRun)
{
    using namespace quelvarscripte2e;
    // The key ends in the script's file name and the parameter's name, so the second script must
    // be called job.p2s and its parameter Target for the value to be found. Doubled backslashes in
    // the C++ literal become single ones in the script.
    script(QStringLiteral("save.p2s"),
           QStringLiteral("RegistryWriteKey('\\\\HKEY_CURRENT_USER\\Software\\Karvel\\Quelvar\\Scripts\\job.p2s\\Target', 'saved');"));
    ASSERT_EQ(run({QStringLiteral("RUN=save.p2s")}).exitCode, 0);
    // ParamValue is read before the screen is asked for, so a saved value has to be there without
    // ShowParamScreen. The except branch turns the refusal into a log line, which keeps the exit
    // code at 0.
    script(QStringLiteral("job.p2s"),
           QStringLiteral("var s := TParamScreen.Create;\r\n"
                          "s.AddBoard('b', picNone).AddParam(parString, 'Target', 'Target', 'test');\r\n"
                          "LogAdd(s.ParamValue('Target'));\r\n"
                          "try s.ShowParamScreen; except LogAdd(GetError(ErrPlain)); end;\r\n"));
    // Without the switch the run neither reads nor writes saved values.
    ScriptOutcome outcome = run({QStringLiteral("RUN=job.p2s")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(logLines(QStringLiteral("job.log")).value(1), None + QStringLiteral("test"));
    // With it, and no display to show the screen on, the value comes back and showing is refused.
    outcome = run({QStringLiteral("RUN=job.p2s"), QStringLiteral("SHOWPARAMSCREEN")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(logLines(QStringLiteral("job.log")).mid(1, 2),
              (QStringList{None + QStringLiteral("saved"), None + QStringLiteral("No dialog can be shown in an unattended script run")}));
}
