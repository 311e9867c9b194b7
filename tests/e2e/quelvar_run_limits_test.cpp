// Runs that always stop, never hang and stay within memory, as a user at a
// console meets them: a pipe named as a module, a script or a folder's file is an
// error and never waited for; a stop signal, however often it comes, halts a
// script with its log written; a question open at the stop ends the run there;
// and a script asking for more than the host holds gets a script error at once.
#include "e2e_test_support.h"
#include "quelvar_run_support.h"
#include "quelvar_window_fixture.h"
#include "test_support.h"

#include "core/system/registrystore.h"
#include "core/system/sanitizedbuild.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace runlimitse2e {

using e2etest::Outcome;

// A machine without a display with the 12c home, the sample modules copied into
// the work folder, where every run starts.
class QuelvarRunLimits : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        e2etest::copySamples(m_work);
    }

    QString path(const QString &name) const { return m_work.file(name); }

    // A pipe: whoever opens it for reading waits for a writer, which never comes.
    void makeFifo(const QString &name) const
    {
        const QString fifo = path(name);
        QDir().mkpath(QFileInfo(fifo).absolutePath());
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
    }

    // A program started in the work folder.
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &program = QStringLiteral(QUELVAR_QUELVAR))
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setWorkingDirectory(m_work.path());
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // The script NAME.p2s run in the work folder under an address-space limit of
    // about 4 GB; a sanitizer build, whose shadow memory needs more, runs without.
    std::unique_ptr<QProcess> startScriptWithinMemory(const QString &name)
    {
        const QString run = QStringLiteral("\"%1\" SCRIPT RUN=%2.p2s").arg(QStringLiteral(QUELVAR_QUELVAR), name);
        const QString command = SanitizedBuild ? QStringLiteral("exec ") + run : QStringLiteral("ulimit -v 4000000; exec ") + run;
        return start({QStringLiteral("-c"), command}, QStringLiteral("/bin/sh"));
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

TEST_F(QuelvarRunLimits, APipeAmongTheInputsIsAnErrorNamingItAndIsNeverWaitedFor)
{
    makeFifo(QStringLiteral("pipe.fmb"));
    makeFifo(QStringLiteral("pipe.p2s"));
    // Two folders with the same names, one of them a pipe on the first side.
    makeFifo(QStringLiteral("fifoA/p.fmb"));
    QDir().mkpath(path(QStringLiteral("base")));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("orders.fmb")), path(QStringLiteral("base/p.fmb"))));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("orders.fmb")), path(QStringLiteral("fifoA/orders.fmb"))));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("orders.fmb")), path(QStringLiteral("base/orders.fmb"))));
    const struct
    {
        const char *name;
        QStringList arguments;
        const char *pipe; // the name the error gives; empty where the pipe is not listed
        const char *report; // the report, empty for none
    } runs[] = {
        {"compare files", {"COMPARE", "MODULE1=pipe.fmb", "MODULE2=orders.fmb", "OUT=files.txt"}, "pipe.fmb", "files.txt"},
        {"compare folders", {"COMPARE", "DIRECTORY1=fifoA", "DIRECTORY2=base", "OUT=folders.txt"}, "p.fmb", "folders.txt"},
        {"batch files", {"BATCH", "MODE=CHECKVERSION", "FILES=pipe.fmb,orders.fmb", "OUT=batch.txt"}, "pipe.fmb", "batch.txt"},
        // A folder's pipe matching the mask is a row of its own, refused unopened.
        {"batch folder", {"BATCH", "MODE=CHECKVERSION", "DIRECTORY=fifoA", "OUT=folder.txt"}, "p.fmb", "folder.txt"},
        {"batch folder, its pipe masked out",
         {"BATCH", "MODE=CHECKVERSION", "DIRECTORY=fifoA", "FILEMASK=o*.fmb", "OUT=masked.txt"}, "", "masked.txt"},
        {"script", {"SCRIPT", "RUN=pipe.p2s"}, "pipe.p2s", ""},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        // A run that waits on the pipe would never end: 60 s bound the test, the
        // run itself must end at once.
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = e2etest::runQuelvar(m_env, m_work.path(), r.arguments, 60000);
        const qint64 took = clock.elapsed();
        EXPECT_LT(took, 20000) << "the run waited";
        // An error row of the report, or the "quelvar: " line when no report came.
        const QString told = (*r.report ? QString::fromUtf8(testsupport::readAll(path(QLatin1String(r.report)))) : QString())
                             + outcome.errors;
        if (!*r.pipe) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("orders.fmb"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("p.fmb"))) << told.toStdString();
            continue;
        }
        EXPECT_TRUE(told.contains(QLatin1String(r.pipe))) << told.toStdString() << outcome.errors.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("not a regular file"))) << told.toStdString() << outcome.errors.toStdString();
        EXPECT_NE(outcome.exitCode, 0) << outcome.errors.toStdString();
        if (!*r.report) {
            EXPECT_TRUE(outcome.errors.startsWith(QStringLiteral("quelvar: "))) << outcome.errors.toStdString();
        }
    }
}

TEST_F(QuelvarRunLimits, LaterStopSignalsChangeNothingAndTheLogIsAlwaysWritten)
{
    // What `timeout -s TERM` sends: one SIGTERM to the program and one to its
    // group, a moment apart. Runs side by side, with gaps from none to 0.1 s.
    constexpr int Runs = 12;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < Runs; ++i) {
        const QString name = QStringLiteral("endless%1").arg(i);
        m_work.write(name + QStringLiteral(".p2s"),
                     QStringLiteral("Host('sh -c \"echo > %1.started\"', True);\r\nwhile True do\r\n  Sleep(10);\r\n")
                         .arg(name)
                         .toUtf8());
        runs.push_back(start({QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + name + QStringLiteral(".p2s")}));
    }
    for (int i = 0; i < Runs; ++i) {
        SCOPED_TRACE(i);
        QProcess &run = *runs[size_t(i)];
        const QString started = path(QStringLiteral("endless%1.started").arg(i));
        for (int round = 0; round < 600 && !QFileInfo::exists(started); ++round)
            if (run.waitForFinished(100))
                break;
        ASSERT_TRUE(QFileInfo::exists(started)) << run.readAllStandardError().toStdString();
        const pid_t pid = pid_t(run.processId());
        ::kill(pid, SIGTERM);
        QThread::msleep(static_cast<unsigned long>((i % 4) * 33));
        ::kill(pid, SIGTERM);
    }
    for (int i = 0; i < Runs; ++i) {
        SCOPED_TRACE(i);
        QProcess &run = *runs[size_t(i)];
        ASSERT_TRUE(run.waitForFinished(60000)) << "the stopped run did not end";
        const QString errors = QString::fromUtf8(run.readAllStandardError());
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << "ended by the second signal";
        EXPECT_EQ(run.exitCode(), 128 + SIGTERM) << errors.toStdString();
        e2etest::expectNoSanitizerReport(errors);
        const QByteArray log = testsupport::readAll(path(QStringLiteral("endless%1.log").arg(i)));
        EXPECT_TRUE(log.contains("*** Script execution aborted after running for ")) << log.toStdString();
    }
}

TEST_F(QuelvarRunLimits, AScriptAskingForMoreThanTheHostHoldsGetsAScriptErrorAtOnce)
{
    // Each statement asks for far more than the host holds. Under a 4 GB
    // address-space limit the run ends with the script error, quickly, its log
    // written. A sanitizer build reserves terabytes of address space for its
    // bookkeeping, so the limit is left out there (its allocator refuses such a
    // request with a report, which fails the test as well).
    const struct
    {
        const char *name;
        const char *statement;
    } cases[] = {
        {"table", "m.RowCount := 2000000000"},
        {"array", "v := VarArrayCreate([0, 2000000000], varInteger)"},
        {"array2d", "v := VarArrayCreate([0, 100000, 0, 100000], varInteger)"},
        {"repeated", "s := DupeString('ab', 1000000000)"},
        {"chars", "s := StringOfChar('x', 2000000000)"},
        {"hex", "s := IntToHex(1, 2000000000)"},
        {"precision", "s := Format('%.400000000f', [x])"},
        {"width", "s := Format('%2000000000d', [1])"},
        {"round", "i := Round(x * 1e20)"},
        {"trunc", "i := Trunc(x * 1e20)"},
        {"far", "i := Trunc(-x * 1e300)"},
    };
    if (SanitizedBuild)
        std::cout << "[          ] sanitizer build: the address-space limit is left out\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        // The table keeps its rows and cells when its resize is refused; the
        // refused statement then runs again, uncaught, and ends the run.
        m_work.write(name + QStringLiteral(".p2s"),
                     QStringLiteral("var m := TMemStore.Create;\r\nvar v: Variant;\r\nvar s: string;\r\nvar i: Integer;\r\n"
                                    "var x: Double := 1.5;\r\n"
                                    "m.ColumnCount := 2;\r\nm.RowCount := 3;\r\nm.Cells[2, 1] := 'kept';\r\n"
                                    "try\r\n  %1;\r\nexcept\r\n  on E: Exception do\r\n"
                                    "    LogAdd('caught ' + E.Message + ' rows ' + IntToStr(m.RowCount) + ' ' + m.Cells[2, 1]);\r\n"
                                    "end;\r\n%1;\r\nLogAdd('not reached');\r\n")
                         .arg(QLatin1String(c.statement))
                         .toUtf8());
        const auto shell = startScriptWithinMemory(name);
        ASSERT_TRUE(shell->waitForFinished(60000)) << "the run did not end";
        const QString errors = QString::fromUtf8(shell->readAllStandardError());
        EXPECT_EQ(shell->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shell->exitCode(), 3) << "the program did not survive: " << errors.toStdString();
        e2etest::expectNoSanitizerReport(errors);
        const QString log = QString::fromUtf8(testsupport::readAll(path(name + QStringLiteral(".log"))));
        const bool toInteger = name == QLatin1String("round") || name == QLatin1String("trunc") || name == QLatin1String("far");
        EXPECT_TRUE(log.contains(toInteger ? QStringLiteral("EInvalidOp") : QStringLiteral("EOutOfMemory"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("caught "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral(" rows 3 kept"))) << log.toStdString();
        if (!toInteger) {
            EXPECT_TRUE(log.contains(QStringLiteral("exceeds the script host's limit"))) << log.toStdString();
        }
        EXPECT_FALSE(log.contains(QStringLiteral("not reached"))) << log.toStdString();
        // Within a second: "finished in Nms" up to 1000 ms.
        static const QRegularExpression finished(QStringLiteral("Script execution finished in \\d+ms"));
        EXPECT_TRUE(log.contains(finished)) << log.toStdString();
    }
}

// Every value a script grows or makes is sized through the host's limits before
// its memory is taken: beyond them the script gets a catchable error naming the
// routine, at once, its log is written and the program ends with the exit code
// of a script error. Dates outside 0001 to 9999 are refused the same way. The
// statement runs once inside a handler and once outside it.
TEST_F(QuelvarRunLimits, EveryGrowingValueIsCheckedAgainstTheHostsLimits)
{
    // A file larger than any text (sparse: it takes no disk space).
    {
        QFile huge(path(QStringLiteral("huge.txt")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(3000000000)));
    }
    const struct
    {
        const char *name;
        const char *statement;
        const char *told; // the routine the error names
        const char *kind; // the script error's class
    } cases[] = {
        {"append", "begin s := DupeString('x', 70000000); s := s + s; end", "Concatenation", "EOutOfMemory"},
        {"concat", "begin s := DupeString('x', 70000000); t := s + s; end", "Concatenation", "EOutOfMemory"},
        {"replace", "s := StringReplace(DupeString('ab', 10000000), 'a', DupeString('c', 20), [rfReplaceAll])",
         "StringReplace", "EOutOfMemory"},
        {"set length text", "SetLength(s, 2000000000)", "SetLength", "EOutOfMemory"},
        {"set length array", "SetLength(a, 100000000)", "SetLength", "EOutOfMemory"},
        {"insert", "begin t := DupeString('y', 70000000); Insert(DupeString('x', 70000000), t, 1); end", "Insert",
         "EOutOfMemory"},
        {"lpad", "s := Lpad('x', 2000000000)", "Lpad", "EOutOfMemory"},
        {"rpad", "s := Rpad('x', 2000000000)", "Rpad", "EOutOfMemory"},
        {"builder", "begin b.Clear; b.Append(DupeString('x', 70000000)); b.Append(DupeString('x', 70000000)); end",
         "TStringBuilder.Append", "EOutOfMemory"},
        {"list add", "while True do sl.AddStrings(sl)", "TStringList.Add", "EOutOfMemory"},
        {"list text",
         "begin sl.Clear; sl.Add(DupeString('x', 200)); for i := 1 to 20 do sl.AddStrings(sl); s := sl.Text; end",
         "TStringList.Text", "EOutOfMemory"},
        {"file read", "begin h := FileCreate('big.bin'); s := FileRead(h, 1000000000); end", "FileRead", "EOutOfMemory"},
        {"load string", "s := LoadString('huge.txt')", "LoadString", "EOutOfMemory"},
        {"static array", "Big", "Big", "EOutOfMemory"},
        {"months", "d := IncMonth(Now, 2000000000)", "IncMonth", "EConvertError"},
        {"far date", "s := DateToStr(1e300)", "DateToStr", "EConvertError"},
    };
    if (SanitizedBuild)
        std::cout << "[          ] sanitizer build: the address-space limit is left out\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("grow%1").arg(&c - cases);
        m_work.write(name + QStringLiteral(".p2s"),
                     QStringLiteral("var s: string;\r\nvar t: string;\r\nvar a: array of Integer;\r\nvar i: Integer;\r\n"
                                    "var h: Integer;\r\nvar d: TDateTime;\r\n"
                                    "var b := TStringBuilder.Create;\r\nvar sl := TStringList.Create;\r\n"
                                    "procedure Big;\r\nvar m: array[1..100000, 1..100000] of Integer;\r\n"
                                    "begin\r\n  m[1, 1] := 1;\r\nend;\r\n"
                                    "s := 'x';\r\nsl.Add('x');\r\n"
                                    "try\r\n  %1;\r\nexcept\r\n  on E: Exception do\r\n    LogAdd('caught ' + E.Message);\r\n"
                                    "end;\r\n%1;\r\nLogAdd('not reached');\r\n")
                         .arg(QLatin1String(c.statement))
                         .toUtf8());
        const auto shell = startScriptWithinMemory(name);
        // A list reaches its limit only with as many lines: a sanitizer build on a
        // busy machine takes most of a minute for that.
        ASSERT_TRUE(shell->waitForFinished(180000)) << "the run did not end";
        const QString errors = QString::fromUtf8(shell->readAllStandardError());
        EXPECT_EQ(shell->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shell->exitCode(), 3) << "the program did not survive: " << errors.toStdString();
        e2etest::expectNoSanitizerReport(errors);
        const QString log = QString::fromUtf8(testsupport::readAll(path(name + QStringLiteral(".log"))));
        EXPECT_TRUE(log.contains(QStringLiteral("caught "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.told) + QStringLiteral(": "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("[") + QLatin1String(c.kind) + QStringLiteral("]"))) << log.toStdString();
        if (QLatin1String(c.kind) == QLatin1String("EOutOfMemory")) {
            EXPECT_TRUE(log.contains(QStringLiteral("exceeds the script host's limit"))) << log.toStdString();
        }
        EXPECT_TRUE(log.contains(QStringLiteral("Raised at [lin:"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Internal Error"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("not reached"))) << log.toStdString();
        // The refusal comes before the memory is taken: the address-space limit
        // above would end the program otherwise. How long making the texts that
        // reach the limits takes depends on the build and on the machine's load (a
        // second alone, several on a busy machine); the run only has to end well
        // before a run that worked through the memory would: within a minute.
        static const QRegularExpression finished(
            QStringLiteral("Script execution finished in (\\d+ms|[0-5]?\\d\\.\\d+ seconds)"));
        if (!SanitizedBuild) {
            EXPECT_TRUE(log.contains(finished)) << log.right(600).toStdString();
        }
        static const QRegularExpression ending(QStringLiteral("Script execution finished in [^\r\n]*"));
        std::cout << "[          ] " << c.name << ": " << ending.match(log).captured().toStdString() << "\n";
    }
}

// A stop signal during a long compile ends the compile there: the log tells it
// and the program ends with the signal's exit code, without running the script.
TEST_F(QuelvarRunLimits, AStopSignalEndsALongCompile)
{
    QByteArray script = "var x: Integer;\r\n";
    for (int i = 0; i < 60000; ++i)
        script += "procedure P" + QByteArray::number(i) + "; begin x := x + " + QByteArray::number(i)
                  + "; if x > 5 then x := x - 1 else x := x + 2; end;\r\n";
    script += "LogAdd('ran');\r\n";
    m_work.write(QStringLiteral("long.p2s"), script);
    const QString debugLog = path(QStringLiteral("debug.txt"));
    auto run = start({QStringLiteral("SCRIPT"), QStringLiteral("RUN=long.p2s"), QStringLiteral("DEBUGLOG=") + debugLog});
    // The debug log tells when the program has set itself up to be stopped.
    for (int round = 0; round < 600 && !QFileInfo::exists(debugLog); ++round)
        if (run->waitForFinished(100))
            break;
    ASSERT_TRUE(QFileInfo::exists(debugLog)) << run->readAllStandardError().toStdString();
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(run->processId()), SIGTERM);
    ASSERT_TRUE(run->waitForFinished(120000)) << "the compile held the stop";
    const qint64 took = clock.elapsed();
    const QString errors = QString::fromUtf8(run->readAllStandardError());
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->exitCode(), 128 + SIGTERM) << errors.toStdString();
    e2etest::expectNoSanitizerReport(errors);
    const QString log = QString::fromUtf8(testsupport::readAll(path(QStringLiteral("long.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Compile stopped by SIGTERM"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("ran"))) << log.toStdString();
    std::cout << "[          ] ended " << took << " ms after SIGTERM\n";
}

// A date pattern is written in time in proportion to its length.
TEST_F(QuelvarRunLimits, ALongDatePatternIsWrittenInProportionToItsLength)
{
    m_work.write(QStringLiteral("pattern.p2s"), "var s := FormatDateTime(DupeString('d', 400000), EncodeDate(2026, 12, 15));\r\n"
                                                "LogAdd('written ' + IntToStr(Length(s)));\r\n");
    const Outcome outcome = e2etest::runQuelvar(m_env, m_work.path(), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=pattern.p2s")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QString log = QString::fromUtf8(testsupport::readAll(path(QStringLiteral("pattern.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("written "))) << log.toStdString();
    // Counting each run of letters whole made it take 30 s (and a sanitizer build
    // many minutes); now it takes milliseconds, a sanitizer build a few seconds.
    static const QRegularExpression finished(
        QStringLiteral("Script execution finished in (\\d+ms|\\d\\.\\d+ seconds|[12]\\d\\.\\d+ seconds)"));
    if (!SanitizedBuild) {
        EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("Script execution finished in \\d+ms")))) << log.toStdString();
    }
    EXPECT_TRUE(log.contains(finished)) << log.toStdString();
}

// A document nested very deep is read, written and freed in time and memory in
// proportion to its size: below a depth the lines are indented no further.
TEST_F(QuelvarRunLimits, ADeeplyNestedDocumentIsReadAndWrittenInProportionToItsSize)
{
    // A sanitizer build is some twenty times slower: it goes less deep, which the
    // indent of every level would still make take gigabytes.
    for (const int depth : {10000, SanitizedBuild ? 50000 : 200000}) {
        SCOPED_TRACE(depth);
        const QString name = QStringLiteral("deep%1").arg(depth);
        QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
        document += QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth) + "\n";
        m_work.write(name + QStringLiteral(".xml"), document);
        m_work.write(name + QStringLiteral(".p2s"),
                     QStringLiteral("var x := TXMLParser.Create;\r\nx.LoadXML('%1.xml');\r\n"
                                    "LogAdd('parsed [' + x.ParseError + ']');\r\nx.SaveXML('%1.out.xml');\r\n"
                                    "x.Free;\r\nLogAdd('saved');\r\n")
                         .arg(name)
                         .toUtf8());
        QElapsedTimer clock;
        clock.start();
        const auto shell = startScriptWithinMemory(name);
        // Two blanks a level for every level would take minutes and gigabytes.
        if (!shell->waitForFinished(120000)) {
            shell->kill();
            shell->waitForFinished();
            FAIL() << "the run did not end";
        }
        const qint64 took = clock.elapsed();
        const QString errors = QString::fromUtf8(shell->readAllStandardError());
        EXPECT_EQ(shell->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shell->exitCode(), 0) << errors.toStdString();
        e2etest::expectNoSanitizerReport(errors);
        const QString log = QString::fromUtf8(testsupport::readAll(path(name + QStringLiteral(".log"))));
        EXPECT_TRUE(log.contains(QStringLiteral("parsed []"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("saved"))) << log.toStdString();
        // Each level's two lines hold a tag and at most the deepest indent.
        const qint64 written = QFileInfo(path(name + QStringLiteral(".out.xml"))).size();
        EXPECT_GT(written, qint64(depth) * 2 * 5);
        EXPECT_LT(written, qint64(depth) * 2 * 80);
        // Seconds alone, some more on a busy machine; indenting every level would
        // take minutes.
        if (!SanitizedBuild) {
            EXPECT_LT(took, 30000);
        }
        std::cout << "[          ] nested " << depth << " deep: " << took << " ms, " << written << " bytes written\n";
    }
}

// A chain of objects ends at once and with a flat stack however long it is: one
// whose destructor frees the next, freed from its head or left to the end of the
// run, ends with the script error of calls nested deeper than a run allows; one
// released through its references (each node's destructor leaves the next to
// that) is freed to its last node without exhausting the stack.
TEST_F(QuelvarRunLimits, ALongObjectChainIsFreedInProportionToItsLength)
{
    const QString freesNext = QStringLiteral("  Inc(Freed);\r\n  Next.Free;\r\n  inherited;\r\n");
    const QString counts = QStringLiteral("  Inc(Freed);\r\n  if Freed = Count then LogAdd('all freed');\r\n  inherited;\r\n");
    const struct
    {
        const char *name;
        int nodes;
        bool freeingNext; // the destructor frees the next node, else only counts
        const char *end;  // the last statement
        int exitCode;
        const char *told; // in the log
    } cases[] = {
        {"short chain freed from the head", 10000, true, "Head.Free;\r\nLogAdd('freed ' + IntToStr(Freed));", 0,
         "freed 10000"},
        {"long chain freed from the head", 40000, true, "Head.Free;", 3, "Maximal recursion exceeded"},
        {"long chain left to the end", 40000, true, "LogAdd('built');", 3, "Maximal recursion exceeded"},
        {"long chain released through its references", 200000, false, "n := nil;\r\nHead := nil;", 0, "all freed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("chain%1").arg(&c - cases);
        m_work.write(name + QStringLiteral(".p2s"),
                     QStringLiteral("const Count = %1;\r\n"
                                    "type\r\n  TNode = class\r\n    Next: TNode;\r\n    destructor Destroy; override;\r\n  end;\r\n"
                                    "var Freed: Integer;\r\ndestructor TNode.Destroy;\r\nbegin\r\n%2end;\r\n"
                                    "var Head: TNode;\r\nvar n: TNode;\r\nvar i: Integer;\r\n"
                                    "for i := 1 to Count do\r\nbegin\r\n  n := TNode.Create;\r\n"
                                    "  n.Next := Head;\r\n  Head := n;\r\nend;\r\n%3\r\n")
                         .arg(c.nodes)
                         .arg(c.freeingNext ? freesNext : counts, QLatin1String(c.end))
                         .toUtf8());
        QElapsedTimer clock;
        clock.start();
        auto run = start({QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + name + QStringLiteral(".p2s")});
        if (!run->waitForFinished(120000)) {
            run->kill();
            run->waitForFinished();
            ADD_FAILURE() << "the run did not end";
            continue;
        }
        const qint64 took = clock.elapsed();
        const QString errors = QString::fromUtf8(run->readAllStandardError());
        // Released node within node, a long chain overflowed the stack: a crash, no log.
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit) << errors.right(3000).toStdString();
        EXPECT_EQ(run->exitCode(), c.exitCode) << errors.right(3000).toStdString();
        e2etest::expectNoSanitizerReport(errors);
        const QString log = QString::fromUtf8(testsupport::readAll(path(name + QStringLiteral(".log"))));
        EXPECT_TRUE(log.contains(QLatin1String(c.told))) << log.right(2000).toStdString();
        // Seconds alone, some more on a busy machine; indenting every level would
        // take minutes.
        if (!SanitizedBuild) {
            EXPECT_LT(took, 30000);
        }
        std::cout << "[          ] " << c.name << ": " << took << " ms\n";
    }
}

// A constant call whose result would be large is not evaluated by the compiler:
// a branch that never runs costs nothing, and a call that runs can be caught.
TEST_F(QuelvarRunLimits, ALargeConstantCallIsLeftToTheRunAndCanBeCaught)
{
    m_work.write(QStringLiteral("folded.p2s"),
                 "var s: string;\r\n"
                 "if False then\r\n  s := DupeString('ab', 50000000);\r\n"
                 "try\r\n  s := DupeString('ab', 1000000000);\r\nexcept\r\n  on E: Exception do LogAdd('caught');\r\nend;\r\n"
                 "LogAdd(IntToStr(Length(DupeString('ab', 3))));\r\n");
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = e2etest::runQuelvar(m_env, m_work.path(), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=folded.p2s")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QString log = QString::fromUtf8(testsupport::readAll(path(QStringLiteral("folded.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("caught"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("] 6\r\n")) || log.contains(QStringLiteral(" 6\r\n"))) << log.toStdString();
}

} // namespace runlimitse2e

namespace quelvarwindow {

// A question a script shows when SIGTERM comes is cancelled and the run halts
// there: it asks nothing more, runs no further statement, writes its log with the
// "aborted" line and the program ends.
TEST_F(QuelvarWindow, StopSignalWithAQuestionOpenEndsTheRunAtTheQuestion)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString script = m_work.write(
        QStringLiteral("ask.p2s"),
        QStringLiteral("Host('sh -c \"echo > asking\"', True);\r\n"
                       "if YesNoAlert('First question?') then\r\n  LogAdd('yes')\r\nelse\r\n  LogAdd('no');\r\n"
                       "Host('sh -c \"echo > after\"', True);\r\n"
                       "YesNoAlert('Second question?');\r\n")
            .toUtf8());
    const QString runLog = m_work.file(QStringLiteral("run.log"));
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script, QStringLiteral("LOG=") + runLog,
           QStringLiteral("SHOWSCRIPTLOG")});
    ASSERT_TRUE(waitForFile(quelvar, m_work.file(QStringLiteral("asking")))) << quelvar.readAllStandardError().toStdString();
    // The question is shown on the main thread as soon as the run asks it.
    QThread::msleep(1500);
    ::kill(pid_t(quelvar.processId()), SIGTERM);
    ASSERT_TRUE(e2etest::waitForEnd(quelvar)) << "the stopped run did not end";
    const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 128 + SIGTERM) << errors.toStdString();
    e2etest::expectNoSanitizerReport(errors);
    EXPECT_FALSE(QFileInfo::exists(m_work.file(QStringLiteral("after")))) << "the run went on past the question";
    const QByteArray log = testsupport::readAll(runLog);
    EXPECT_TRUE(log.contains("*** Script execution aborted after running for ")) << log.toStdString();
}

// A stop never answers for the user: the question open at SIGTERM closes and
// the run halts inside the call that asked, so the statement after it, which
// would act on the closed question's "No" or empty answer, never runs. The same
// under SHOWSCRIPTLOG and on the editor page (F9), for a question with buttons
// and for a text asked for, which refuses Escape and the close box. The debug
// log tells when the question is open: the dialog is up before the program
// serves the signal.
TEST_F(QuelvarWindow, AStopNeverAnswersTheOpenQuestionOnAnyPage)
{
    saveSettings({{settingsKey(), QStringLiteral("ScriptAutosaveLog"), RegistryValue::fromInteger(1)}});
    const struct
    {
        const char *name;
        bool editorPage; // else SHOWSCRIPTLOG
        const char *script;
        const char *question;
    } cases[] = {
        {"yes or no, SHOWSCRIPTLOG", false,
         "if not YesNoAlert('Keep the file victim.txt?') then DeleteFile('victim.txt');", "Keep the file victim.txt?"},
        {"yes or no, editor page", true,
         "if not YesNoAlert('Keep the file victim.txt?') then DeleteFile('victim.txt');", "Keep the file victim.txt?"},
        {"text, SHOWSCRIPTLOG", false,
         "if AskString('Which file to keep?', 'victim.txt') <> 'victim.txt' then DeleteFile('victim.txt');\r\n"
         "DeleteFile('victim.txt');",
         "Which file to keep?"},
        {"text, editor page", true,
         "if AskString('Which file to keep?', 'victim.txt') <> 'victim.txt' then DeleteFile('victim.txt');\r\n"
         "DeleteFile('victim.txt');",
         "Which file to keep?"},
    };
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("ask%1").arg(&c - cases);
        const QString script = m_work.write(name + QStringLiteral(".p2s"), QByteArray(c.script));
        const QString victim = m_work.write(QStringLiteral("victim.txt"), "keep me");
        const QString runLog = m_work.file(name + QStringLiteral(".log"));
        QFile::remove(log());
        QProcess quelvar;
        if (c.editorPage) {
            start(quelvar, display, {script});
            const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
            ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
            waitForLog(quelvar, "TFrameScript.create");
            display.key(window, QStringLiteral("F9"));
        } else {
            start(quelvar, display,
                  {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script, QStringLiteral("LOG=") + runLog,
                   QStringLiteral("SHOWSCRIPTLOG")});
        }
        const QByteArray asked = QByteArray("TScriptApplicationModule.ask ") + c.question;
        ASSERT_TRUE(waitForLog(quelvar, asked.constData()).contains(asked)) << quelvar.readAllStandardError().toStdString();
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(quelvar.processId()), SIGTERM);
        // The log is saved when the run has stopped: the stop's own time, without
        // the program's end (which a sanitizer build spends checking for leaks).
        const qint64 stopped =
            e2etest::msUntilFileHolds(quelvar, runLog, "*** Script execution aborted after running for ", clock);
        ASSERT_TRUE(e2etest::waitForEnd(quelvar)) << "the stopped run did not end";
        const qint64 took = clock.elapsed();
        const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
        EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quelvar.exitCode(), 128 + SIGTERM) << errors.toStdString();
        e2etest::expectNoSanitizerReport(errors);
        EXPECT_TRUE(QFileInfo::exists(victim)) << "the stop answered the question";
        const QByteArray written = testsupport::readAll(runLog);
        EXPECT_TRUE(written.contains(QByteArray("*** Script execution aborted while asking: ") + c.question))
            << written.toStdString();
        EXPECT_TRUE(written.contains("*** Script execution aborted after running for ")) << written.toStdString();
        EXPECT_GE(stopped, 0) << "no log was saved";
        // Within 2 s; a sanitizer build on a machine busy with other tests is
        // given more, the question left open would hold the run for ever.
        EXPECT_LT(stopped, SanitizedBuild ? 15000 : 2000) << "the question held the stop";
        if (!SanitizedBuild) {
            EXPECT_LT(took, 2000);
        }
        std::cout << "[          ] " << c.name << ": stopped and logged " << stopped << " ms after SIGTERM, ended after "
                  << took << " ms\n";
    }
}

} // namespace quelvarwindow
