// How command-line runs end as a user at a console meets them, without a
// display: mistakes of the user's told on one line with the exit code of the
// table and no crash report, runs stopped by Ctrl+C or SIGTERM that end
// cleanly, and searches that read only what they can search.
#include "e2e_test_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace clioutcomese2e {

using e2etest::Outcome;

// A machine without a display with the 12c home as its only installation, a
// store, data and runtime folder of the test's own, and the sample modules
// copied into the work folder, where every run starts.
class QuelvarCliOutcomes : public ::testing::Test
{
public:
    // GoogleTest builds a new fixture for each test, so no test sees the files of another. The
    // cases looped over inside one test do share these folders, so a file left by one case is
    // still there for the next.
    void SetUp() override
    {
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
        // The insert replaces the whole search path. The stop test still needs sh from it, because
        // its script starts a shell through Host.
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        e2etest::copySamples(m_work);
    }

    // Runs start in the work folder, so a bare name such as orders.fmb in an argument means the
    // same file as path("orders.fmb") here.
    QString path(const QString &name) const { return m_work.file(name); }
    // True for folders and pipes as well as files, so a check that a report is absent also fails
    // if anything else took its name.
    bool exists(const QString &name) const { return QFileInfo::exists(path(name)); }

    Outcome run(const QStringList &arguments) { return e2etest::runQuelvar(m_env, m_work.path(), arguments, 120000); }

    // The crash reports written so far.
    QStringList crashReports() const
    {
        // A folder that was never created gives an empty list, which counts as no reports. Nothing
        // clears the folder between the cases of a test, so a report written by one case also
        // fails the check of the cases after it.
        return QDir(m_data.file(QStringLiteral("quelvar/crash-reports"))).entryList(QDir::Files);
    }

    // A pipe in the work folder: whoever opens it for reading waits for a writer.
    QString makeFifo(const QString &name) const
    {
        const QString fifo = path(name);
        // mkfifo fails when the name is already taken, so a caller that reuses a name must remove
        // the old pipe first. The check is an EXPECT because an ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
        return fifo;
    }

protected:
    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

// --- The user's mistakes ---------------------------------------------------------

TEST_F(QuelvarCliOutcomes, AMistakeOfTheUsersIsOneLineWithItsExitCodeAndNoCrashReport)
{
    m_work.write(QStringLiteral("notes.fmb"), "This is a text file with a module's extension.\n");
    // Only the first 64 bytes of a real module are kept: the file begins like a module and then
    // breaks off. orders.fmb itself stays whole for the other cases.
    m_work.write(QStringLiteral("damaged.fmb"), testsupport::readAll(path(QStringLiteral("orders.fmb"))).left(64));
    m_work.write(QStringLiteral("job.p2s"), "LogAdd('x');\r\n");
    // A folder under a report's name, so that OUT=folder.htm names something that exists but is no
    // file.
    QDir().mkpath(path(QStringLiteral("folder.htm")));
    const struct
    {
        // Shown by SCOPED_TRACE with each failure, since all cases fail at the same source lines.
        const char *name;
        QStringList arguments;
        // The code cannot be inferred from the kind of mistake alone: a missing module file given
        // to EXPLORE expects 2, while a missing script given to SCRIPT expects 3. Take it from the
        // behaviour wanted for the command.
        int exitCode;
        // Compared without regard to case, so a row does not pin the capitals of the message:
        // API=13x is passed and "API=13X" is looked for, but either spelling would match.
        const char *told; // a part of the message
    } cases[] = {
        {"report in a missing folder",
         {"EXPLORE", "MODULE=orders.fmb", "OUT=missing/r.htm"}, 2, "does not exist"},
        {"report in a folder that cannot be written",
         {"EXPLORE", "MODULE=orders.fmb", "OUT=/proc/r.htm"}, 2, "cannot be written"},
        {"report named as a folder",
         {"SEARCH", "SEARCHTERM=x", "FILES=orders.fmb", "OUT=folder.htm"}, 2, "is a folder"},
        {"compare report in a missing folder",
         {"COMPARE", "MODULE1=orders.fmb", "MODULE2=customers.fmb", "OUT=missing/r.json"}, 2, "does not exist"},
        {"batch report in a missing folder",
         {"BATCH", "MODE=CHECKVERSION", "FILES=orders.fmb", "OUT=missing/r.xml"}, 2, "does not exist"},
        {"adjoining lines below the range",
         {"SEARCH", "SEARCHTERM=x", "FILES=orders.fmb", "ADJOININGLINES=-3", "OUT=r.htm"}, 2, "outside 0 to 10"},
        {"adjoining lines above the range",
         {"SEARCH", "SEARCHTERM=x", "FILES=orders.fmb", "ADJOININGLINES=11", "OUT=r.htm"}, 2, "outside 0 to 10"},
        {"compare: adjoining lines below the range",
         {"COMPARE", "MODULE1=orders.fmb", "MODULE2=customers.fmb", "ADJOININGLINES=-5", "OUT=r.htm"}, 2,
         "outside 0 to 10"},
        {"compare: adjoining lines above the range",
         {"COMPARE", "MODULE1=orders.fmb", "MODULE2=customers.fmb", "ADJOININGLINES=11", "OUT=r.htm"}, 2,
         "outside 0 to 10"},
        {"compare: adjoining lines not a number",
         {"COMPARE", "MODULE1=orders.fmb", "MODULE2=customers.fmb", "ADJOININGLINES=x", "OUT=r.htm"}, 2,
         "ADJOININGLINES=x"},
        {"batch: a mode it does not know", {"BATCH", "MODE=COMPILEALL", "FILES=orders.fmb", "OUT=r.htm"}, 2, "MODE"},
        {"batch: no files", {"BATCH", "MODE=CHECKVERSION", "FILES=", "OUT=r.htm"}, 2,
         "Invalid parameter: Select some files to process"},
        {"search without its files", {"SEARCH", "SEARCHTERM=ORDER", "OUT=r.txt"}, 2,
         "quelvar: Command line parameter FILES=, DIRECTORY= or FILELIST= is required but was not found"},
        {"explore without its module", {"EXPLORE", "OUT=x.htm"}, 2,
         "quelvar: Command line parameter MODULE= is required but was not found"},
        {"a missing module file", {"EXPLORE", "MODULE=nofile.fmb", "OUT=r.htm"}, 2,
         "quelvar: Invalid parameter: File \"nofile.fmb\" does not exist"},
        {"a missing folder to search", {"SEARCH", "SEARCHTERM=ORDER", "DIRECTORY=app/r9", "OUT=r.htm"}, 2,
         "quelvar: The folder \"app/r9\" named by DIRECTORY= does not exist"},
        {"a missing folder to process", {"BATCH", "MODE=CHECKVERSION", "DIRECTORY=app/r9", "OUT=r.htm"}, 2,
         "quelvar: The folder \"app/r9\" named by DIRECTORY= does not exist"},
        {"an unknown Forms version", {"EXPLORE", "API=13x", "MODULE=orders.fmb", "OUT=r.htm"}, 2, "API=13X"},
        {"a mistyped file name is told as given", {"Nonexist.p2s"}, 2, "Nonexist.p2s is neither"},
        {"a text file with a module's extension",
         {"EXPLORE", "MODULE=notes.fmb", "OUT=r.htm"}, 3, "notes.fmb"},
        {"a damaged module",
         {"EXPLORE", "MODULE=damaged.fmb", "OUT=r.json"}, 3, "damaged.fmb"},
        {"a refused connection",
         {"BATCH", "MODE=COMPILE", "USERID=scott/wrong@orcl", "FILES=orders.fmb", "OUT=r.htm"}, 3, "connect"},
        {"a missing script", {"SCRIPT", "RUN=missing.p2s"}, 3, "missing.p2s"},
        {"a script log in a missing folder", {"SCRIPT", "RUN=job.p2s", "LOG=missing/job.log"}, 2, "does not exist"},
        {"a module opened without a display", {"orders.fmb"}, 3, "display"},
        {"EXPLORE without OUT", {"EXPLORE", "MODULE=orders.fmb"}, 3, "display"},
        {"COMPARE without OUT", {"COMPARE", "MODULE1=orders.fmb", "MODULE2=customers.fmb"}, 3, "display"},
        {"SEARCH without OUT", {"SEARCH", "SEARCHTERM=x", "FILES=orders.fmb"}, 3, "display"},
        {"BATCH without OUT", {"BATCH", "MODE=CHECKVERSION", "FILES=orders.fmb"}, 3, "display"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        // Refusals and failures alike: one line, "quelvar: " first.
        const QStringList lines = outcome.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An ASSERT because first() below must not be called on an empty list. When it fails, the
        // remaining cases are not run. Empty parts are dropped in the split, so the newline ending
        // the message does not count as a second line.
        ASSERT_EQ(lines.size(), 1) << outcome.errors.toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("quelvar: "))) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.contains(QLatin1String(c.told), Qt::CaseInsensitive)) << outcome.errors.toStdString();
        EXPECT_FALSE(outcome.errors.contains(QStringLiteral("Exception:"))) << outcome.errors.toStdString();
        EXPECT_FALSE(outcome.errors.contains(QStringLiteral("Stack trace"))) << outcome.errors.toStdString();
        // "wrong" is the password in USERID=scott/wrong@orcl of the refused connection. The check
        // runs for every case, so no expected message in the table may contain that word, whatever
        // its meaning there.
        EXPECT_FALSE(outcome.errors.contains(QStringLiteral("wrong"))) << "the password reached the message";
        EXPECT_TRUE(crashReports().isEmpty()) << crashReports().join(QLatin1Char(' ')).toStdString();
        // These four are the report names the cases would create directly in the work folder. A
        // case with a new name in OUT= needs its own line here.
        EXPECT_FALSE(exists(QStringLiteral("r.htm")));
        EXPECT_FALSE(exists(QStringLiteral("r.json")));
        EXPECT_FALSE(exists(QStringLiteral("r.txt")));
        EXPECT_FALSE(exists(QStringLiteral("x.htm")));
    }
}

// --- Runs stopped by a signal ----------------------------------------------------

// A run started in the work folder that the test stops with a signal.
class StoppedRun
{
public:
    // Returning from here means only that the process was started, not that it is ready to handle
    // a signal. Callers therefore wait for a sign of progress, such as a file the run writes,
    // before they call signal().
    StoppedRun(const QProcessEnvironment &env, const QString &folder, const QStringList &arguments)
    {
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(folder);
        m_process.start(QStringLiteral(QUELVAR_QUELVAR), arguments);
        EXPECT_TRUE(m_process.waitForStarted());
    }
    // An ASSERT can leave the test between the start and waitForEnd(), with the run still asleep
    // or waiting on its pipe. kill() sends SIGKILL, which the program cannot catch or delay, and
    // the wait after it collects the ended process.
    ~StoppedRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Reaches this one process only. Ctrl+C at a terminal would signal the whole foreground group,
    // including commands the run had started.
    void signal(int signalNumber) { ::kill(pid_t(m_process.processId()), signalNumber); }

    // Waits until the file exists or the run ended; whether it exists.
    bool waitForFile(const QString &file)
    {
        // Up to 600 rounds of 100 ms, about a minute. Waiting for the process takes the place of a
        // plain sleep, so a run that ends early is noticed at once. The file is looked up again
        // after the loop, so one written just before the end still counts.
        for (int round = 0; round < 600 && !QFileInfo::exists(file); ++round) {
            if (m_process.waitForFinished(100))
                break;
        }
        return QFileInfo::exists(file);
    }

    // The exit code once the run ended by itself within the limit; -1 when it
    // did not end or crashed.
    int waitForEnd()
    {
        const bool ended = m_process.waitForFinished(60000);
        EXPECT_TRUE(ended) << "the stopped run did not end";
        // Reading empties the process's buffer, so the text is kept for errors(), which the test
        // asks for several times.
        m_errors = QString::fromUtf8(m_process.readAllStandardError());
        e2etest::expectNoSanitizerReport(m_errors);
        // A process that dies from the signal itself does not count as a normal exit and gives -1.
        // A shell would show 130 both for death by SIGINT and for a program that returns 130; this
        // check tells the two apart and accepts only the second.
        if (!ended || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

    // Empty until waitForEnd() has been called, which is what fills it.
    const QString &errors() const { return m_errors; }

private:
    QProcess m_process;
    QString m_errors;
};

// Three kinds of run times three signals make nine runs. A script is signalled once its marker
// file appears. A search or batch run is signalled before its file list is supplied, so the names
// reach it only after the stop was requested.
TEST_F(QuelvarCliOutcomes, SigintSigtermAndSighupStopScriptSearchAndBatchRunsCleanly)
{
    // The script tells that it runs, then sleeps far longer than the test waits:
    // only a stop that also ends its pause lets it end in time.
    m_work.write(QStringLiteral("endless.p2s"), "Host('sh -c \"echo > started\"', True);\r\n"
                                                "while True do\r\n  Sleep(600000);\r\n");
    const struct
    {
        const char *name;
        QStringList arguments;
        // Waits until the run is under way; the file list of a search or a batch
        // run is a pipe, which the run reads before its first file.
        std::function<void(QuelvarCliOutcomes &, StoppedRun &)> underWay;
        // Also marks the kinds that need a pipe: where it is empty, the loop below creates none.
        std::function<void(QuelvarCliOutcomes &)> afterSignal;
        const char *report; // the report that must not be left, empty for none
    } kinds[] = {
        {"script", {"SCRIPT", "RUN=endless.p2s"},
         [](QuelvarCliOutcomes &t, StoppedRun &r) { EXPECT_TRUE(r.waitForFile(t.path(QStringLiteral("started")))); },
         nullptr, ""},
        {"search", {"SEARCH", "SEARCHTERM=quantity", "FILELIST=list.fifo", "OUT=found.json"},
         nullptr,
         [](QuelvarCliOutcomes &t) {
             // Opening a pipe for writing waits until the run has opened it for reading. Leaving
             // the lambda closes the file, which gives the run the end of its list. The ASSERT
             // leaves only this lambda, not the test.
             QFile list(t.path(QStringLiteral("list.fifo")));
             ASSERT_TRUE(list.open(QIODevice::WriteOnly));
             list.write("orders.fmb\ncustomers.fmb\norders_lib.pll\n");
         },
         "found.json"},
        {"batch", {"BATCH", "MODE=CHECKVERSION", "FILELIST=list.fifo", "OUT=checked.xlsx"},
         nullptr,
         [](QuelvarCliOutcomes &t) {
             QFile list(t.path(QStringLiteral("list.fifo")));
             ASSERT_TRUE(list.open(QIODevice::WriteOnly));
             list.write("orders.fmb\ncustomers.fmb\n");
         },
         "checked.xlsx"},
    };
    for (const auto &kind : kinds) {
        // SIGHUP: the terminal the run was started from was closed.
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(kind.name) + " signal " + std::to_string(signalNumber));
            // Leftovers of the previous round would mislead this one: an old marker file would let
            // the signal go out before the script runs, an old endless.log could supply the
            // expected abort line, and an old pipe would make mkfifo fail.
            QFile::remove(path(QStringLiteral("started")));
            QFile::remove(path(QStringLiteral("endless.log")));
            QFile::remove(path(QStringLiteral("list.fifo")));
            if (kind.afterSignal)
                makeFifo(QStringLiteral("list.fifo"));
            // The debug log tells when the program has set itself up to be stopped.
            const QString debugLog = path(QStringLiteral("debug.txt"));
            // waitForFile() would accept the debug log of the previous round at once, and the
            // signal could then arrive before the new run is ready for it.
            QFile::remove(debugLog);
            // Taken after the pipe is made and the debug log removed, so the run's debug log is
            // the one addition allowed later. QDir::System is needed for the pipe to be listed at
            // all.
            const QStringList before = QDir(m_work.path()).entryList(QDir::Files | QDir::System);
            StoppedRun stopped(m_env, m_work.path(), kind.arguments + QStringList{QStringLiteral("DEBUGLOG=") + debugLog});
            if (kind.underWay)
                kind.underWay(*this, stopped);
            else
                ASSERT_TRUE(stopped.waitForFile(debugLog));
            // The signal must come before the list is written. The other way round, a quick run
            // could process its few files and end normally before the signal arrives.
            stopped.signal(signalNumber);
            if (kind.afterSignal)
                kind.afterSignal(*this);
            // SIGHUP gives 129, SIGINT 130 and SIGTERM 143. waitForEnd() has to come before the
            // checks on errors(), which would otherwise look at an empty text.
            EXPECT_EQ(stopped.waitForEnd(), 128 + signalNumber) << stopped.errors().toStdString();
            EXPECT_FALSE(stopped.errors().contains(QStringLiteral("Exception:"))) << stopped.errors().toStdString();
            EXPECT_TRUE(crashReports().isEmpty()) << crashReports().join(QLatin1Char(' ')).toStdString();
            if (QLatin1String(kind.name) == QLatin1String("script")) {
                // The run was given no LOG=, and its log is looked for under the script's own
                // name, endless.p2s becoming endless.log.
                const QString log = QString::fromUtf8(testsupport::readAll(path(QStringLiteral("endless.log"))));
                EXPECT_TRUE(log.contains(QStringLiteral("*** Script execution aborted after running for ")))
                    << log.toStdString();
            } else {
                // No report, and nothing half written beside it.
                EXPECT_FALSE(exists(QLatin1String(kind.report)));
                QStringList after = QDir(m_work.path()).entryList(QDir::Files | QDir::System);
                after.removeAll(QStringLiteral("debug.txt"));
                // entryList sorts by name by default, so the joined lists can be compared
                // directly, and a failure shows the name of a stray file.
                EXPECT_EQ(after.join(QLatin1Char(' ')).toStdString(), before.join(QLatin1Char(' ')).toStdString());
            }
        }
    }
}

// --- What a search reads ---------------------------------------------------------

TEST_F(QuelvarCliOutcomes, ExecutablesBesideTheModulesChangeNoHitAndAreListedAsSkipped)
{
    // A folder of its own, because DIRECTORY= is to meet just these four modules. The reports are
    // written to the work folder above it, so no search reads an earlier report that contains the
    // search term.
    const QString modules = path(QStringLiteral("modules"));
    QDir().mkpath(modules);
    for (const QString &name : {QStringLiteral("orders.fmb"), QStringLiteral("customers.fmb"),
                                QStringLiteral("orders_menu.mmb"), QStringLiteral("orders_lib.pll")})
        ASSERT_TRUE(QFile::copy(path(name), modules + QLatin1Char('/') + name));
    const auto search = [this](const QString &folder, const QString &report) {
        const Outcome outcome = run({QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=quantity"),
                                     QStringLiteral("DIRECTORY=") + folder, QStringLiteral("OUT=") + report});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        return QJsonDocument::fromJson(testsupport::readAll(report)).object();
    };
    const QJsonObject alone = search(modules, path(QStringLiteral("alone.json")));
    // Without a hit here the comparison further down could pass on two zeros, which is also what a
    // missing or unreadable report yields.
    ASSERT_GT(alone[QStringLiteral("SearchTotalHits")].toInt(), 0);

    // The same folder with the compiled modules beside their sources and a
    // binary file of another kind.
    const Outcome compiled = run({QStringLiteral("BATCH"), QStringLiteral("MODE=COMPILE"), QStringLiteral("USERID=scott/tiger@orcl"),
                                  QStringLiteral("DIRECTORY=") + modules, QStringLiteral("OUT=compiled.txt")});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.errors.toStdString();
    // The length is given because the text holds a zero byte, at which the constructor would
    // otherwise stop after 8 bytes: 8 letters, 3 control bytes and 8 letters make 19. The search
    // term occurs twice, so reading the file as text would raise the hit count.
    m_work.write(QStringLiteral("modules/picture.dat"), QByteArray("quantity\0\x01\x02quantity", 19));
    const QStringList executables = QDir(modules).entryList({QStringLiteral("*.fmx"), QStringLiteral("*.mmx"),
                                                             QStringLiteral("*.plx")}, QDir::Files);
    // One executable for each of the four modules. If some were missing, equal hit counts would
    // say nothing about them.
    ASSERT_EQ(executables.size(), 4) << executables.join(QLatin1Char(' ')).toStdString();

    const QString report = path(QStringLiteral("beside.json"));
    const QJsonObject beside = search(modules, report);
    EXPECT_EQ(beside[QStringLiteral("SearchTotalHits")].toInt(), alone[QStringLiteral("SearchTotalHits")].toInt());
    EXPECT_EQ(beside[QStringLiteral("SearchModuleHits")].toInt(), alone[QStringLiteral("SearchModuleHits")].toInt());
    // The six characters with which JSON writes a zero byte. Finding them would mean that binary
    // content got into the report.
    EXPECT_FALSE(testsupport::readAll(report).contains("\\u0000"));
    // Every file is listed by its name; the executables and the binary file as skipped.
    QStringList skipped;
    for (const QJsonValue &entry : beside[QStringLiteral("Modules")].toArray()) {
        const QJsonObject file = entry.toObject()[QStringLiteral("ModuleObject")].toObject();
        EXPECT_FALSE(file[QStringLiteral("Name")].toString().isEmpty());
        if (file[QStringLiteral("Value")].toString().startsWith(QStringLiteral("Skipped")))
            skipped << QFileInfo(file[QStringLiteral("Name")].toString()).fileName();
    }
    // Sorted so that the order of the report does not matter; the expected names stand in the same
    // order, with the dot before the underscore.
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("customers.fmx"), QStringLiteral("orders.fmx"),
                                    QStringLiteral("orders_lib.plx"), QStringLiteral("orders_menu.mmx"),
                                    QStringLiteral("picture.dat")}));
}

TEST_F(QuelvarCliOutcomes, EveryReportFormatListsFilesThatCouldNotBeReadAsErrorRows)
{
    // Nobody ever opens this pipe for writing, so a run that tried to read it in the ordinary way
    // would hang. With it, a name that does not exist and a folder named like a module make three
    // different reasons for not reading a file.
    makeFifo(QStringLiteral("pipe.sql"));
    QDir().mkpath(path(QStringLiteral("folder.fmb")));
    const QStringList unreadable{QStringLiteral("missing.fmb"), QStringLiteral("folder.fmb"), QStringLiteral("pipe.sql")};
    for (const char *format : {"htm", "txt", "json", "xml", "xlsx"}) {
        SCOPED_TRACE(format);
        const QString report = path(QStringLiteral("report.") + QLatin1String(format));
        const Outcome outcome = run({QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=quantity"),
                                     QStringLiteral("FILES=orders.fmb,") + unreadable.join(QLatin1Char(',')),
                                     QStringLiteral("OUT=") + report});
        // Unreadable files do not stop the search: the report is still written, and 4 sets this
        // end apart from the 2 and 3 of the runs that left none.
        EXPECT_EQ(outcome.exitCode, 4) << outcome.errors.toStdString();
        EXPECT_TRUE(crashReports().isEmpty()) << crashReports().join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(QFileInfo::exists(report));
        if (QLatin1String(format) == QLatin1String("xlsx"))
            continue; // a zip: its rows are read by the search tests' workbook reader
        const QString text = QString::fromUtf8(testsupport::readAll(report));
        for (const QString &name : unreadable)
            EXPECT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.toStdString();
    }
}

// --- The debug log ---------------------------------------------------------------

TEST_F(QuelvarCliOutcomes, TheDebugLogNamesTheClassOfEachCommandsModuleNotItsBase)
{
    m_work.write(QStringLiteral("job.p2s"), "LogAdd('x');\r\n");
    const struct
    {
        QStringList arguments;
        const char *module;
    } cases[] = {
        {{"SEARCH", "SEARCHTERM=order", "FILES=orders.fmb", "OUT=s.htm"}, "TPowerSearchApplicationModule"},
        {{"COMPARE", "MODULE1=orders.fmb", "MODULE2=customers.fmb", "OUT=c.htm"}, "TDevCompareApplicationModule"},
        {{"EXPLORE", "MODULE=orders.fmb", "OUT=e.htm"}, "TPropExplorerApplicationModule"},
        {{"BATCH", "MODE=CHECKVERSION", "FILES=orders.fmb", "OUT=b.htm"}, "TBatchAdminApplicationModule"},
        {{"SCRIPT", "RUN=job.p2s"}, "TScriptApplicationModule"},
    };
    const QString debugLog = path(QStringLiteral("debug.txt"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        const Outcome outcome = run(c.arguments + QStringList{QStringLiteral("DEBUGLOG=") + debugLog});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const QByteArray log = testsupport::readAll(debugLog);
        // The space before the name and the dot after it pin the whole class name. In the check on
        // the base classes below, they keep " TApplicationModule." from matching "
        // TApplicationModuleReportable.".
        EXPECT_TRUE(log.contains(' ' + QByteArray(c.module) + ".create\r\n")) << log.toStdString();
        // Shows that the module was also taken down in order before the process ended.
        EXPECT_TRUE(log.contains(' ' + QByteArray(c.module) + ".destroy\r\n")) << log.toStdString();
        for (const char *base : {" TApplicationModule.", " TApplicationModuleReportable.", " TApplicationFrame."})
            EXPECT_FALSE(log.contains(base)) << base << "\n" << log.toStdString();
    }
}

} // namespace clioutcomese2e
