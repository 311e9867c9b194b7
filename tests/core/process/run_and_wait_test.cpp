#include "core/process/childprocess.h"
#include "core/tasks/tasklist.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QList>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/types.h>

namespace runandwaittest {

// The helper child program, built beside the test programs.
QString child()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quelvar_test_child");
}

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace runandwaittest

using runandwaittest::child;
using runandwaittest::quoted;

TEST(RunAndWait, ReturnsTheChildsExitCode)
{
    for (int code : {0, 3, 42, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(RunAndWait(quoted(child()) + QStringLiteral(" exit %1").arg(code), ShowModeHidden, 20000), code);
        EXPECT_EQ(RunAndWait(child(), {QStringLiteral("exit"), QString::number(code)}, ShowModeHidden, -1), code);
    }
}

TEST(RunAndWait, FailuresToStartOrCrashesGiveMinusOne)
{
    testsupport::TempDir dir;
    const struct
    {
        const char *name;
        QString commandLine;
    } cases[] = {
        {"missing program", quoted(dir.file("no such program")) + " exit 0"},
        {"not executable", quoted(dir.write("plain.txt", "text")) + " exit 0"},
        {"empty command line", ""},
        {"crashing child", quoted(child()) + " crash"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunAndWait(c.commandLine, ShowModeHidden, 20000), -1);
    }
}

// Quoted parts of the command line reach the child as single arguments, also in
// the tools' "key="value with blanks"" form; no shell interprets them.
TEST(RunAndWait, SplitsTheCommandLineByDoubleQuotes)
{
    testsupport::TempDir dir;
    const QString out = dir.file("out put.txt");
    const QString commandLine = quoted(child()) + " write " + quoted(out) +
                                R"( "two words" source="C:/my forms/a.fmb" plain $HOME;ls)";
    ASSERT_EQ(RunAndWait(commandLine, ShowModeHidden, 20000), 0);
    EXPECT_EQ(testsupport::readAll(out), QByteArray("two words\nsource=C:/my forms/a.fmb\nplain\n$HOME;ls\n"));
}

// The limit counts from the start: events arriving meanwhile are delivered but
// do not extend it.
TEST(RunAndWait, KillsAChildThatOutlivesItsLimitEvenWhileEventsArrive)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);

    QElapsedTimer clock;
    clock.start();
    try {
        RunAndWait(quoted(child()) + " sleep 30000", ShowModeHidden, 500);
        FAIL() << "no time-out";
    } catch (const ProcessTimeoutError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Operation timed out"));
    }
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(ticks, 5) << "events of the waiting thread were not delivered";
}

// A run leaves nothing behind: a time-out ends the whole tree the child started,
// also a tool that put itself into a session of its own, and a hidden child's
// leftovers end with it. RunAndWait returns only once they are gone.
TEST(RunAndWait, ARunEndsEverythingTheChildStarted)
{
    const struct
    {
        const char *name;
        const char *script;  // %1: the file that gets the grandchild's process id
        int limit;
        bool timesOut;
    } cases[] = {
        {"time-out, grandchild in the child's group", "sleep 30 & echo $! > '%1'; wait", 500, true},
        {"time-out, grandchild in a session of its own", "setsid sleep 30 & echo $! > '%1'; wait", 500, true},
        {"time-out, grandchild of a grandchild", "sh -c 'setsid sleep 30 & echo $! > \"%1\"; wait' & wait", 500, true},
        {"child ends, leaving a grandchild behind", "sleep 30 & echo $! > '%1'", -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString pidFile = dir.file("grandchild.pid");
        const QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(c.script).arg(pidFile)};
        if (c.timesOut) {
            EXPECT_THROW(RunAndWait(QStringLiteral("/bin/sh"), arguments, ShowModeHidden, c.limit), ProcessTimeoutError);
        } else {
            EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"), arguments, ShowModeHidden, c.limit), 0);
        }
        const pid_t grandchild = testsupport::readAll(pidFile).trimmed().toInt();
        ASSERT_GT(grandchild, 0);
        EXPECT_TRUE(testsupport::processEnded(grandchild)) << "the child's own child outlived the run";
    }
}

TEST(RunAndWait, WaitsWithoutLimitAndFromWorkerThreads)
{
    EXPECT_EQ(RunAndWait(quoted(child()) + " sleep 200", ShowModeHidden, -1), 0);

    // A task list's worker, which has an event queue of its own.
    std::atomic<int> inTaskStep{-2};
    TTaskList list;
    list.AddTask([&inTaskStep](TTaskItem *, const std::any &) {
        inTaskStep = RunAndWait(quoted(child()) + " exit 7", ShowModeHidden, 20000);
    }, "run", 1);
    list.StartAsync();
    list.WaitForFinish(true);
    EXPECT_EQ(inTaskStep.load(), 7);

    // A plain thread without an event queue.
    int inPlainThread = -2;
    std::thread worker([&inPlainThread] {
        inPlainThread = RunAndWait(quoted(child()) + " exit 8", ShowModeHidden, 20000);
    });
    worker.join();
    EXPECT_EQ(inPlainThread, 8);
}

// A program started detached runs in a session of its own with its arguments as
// given, and is reaped once it ended: no zombie stays behind.
TEST(StartDetachedChild, RunsInASessionOfItsOwnAndIsReapedWhenItEnds)
{
    testsupport::TempDir dir;
    const QString written = dir.file("child.txt");
    // The shell writes its process id, its session id and its argument.
    ASSERT_TRUE(StartDetachedChild(QStringLiteral("sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("echo $$ $(cut -d' ' -f6 /proc/$$/stat) \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\""),
                                    QStringLiteral("sh"), QStringLiteral("two words"), written}));
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(written) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QList<QByteArray> fields = testsupport::readAll(written).trimmed().split(' ');
    ASSERT_GE(fields.size(), 4) << testsupport::readAll(written).toStdString();
    const QByteArray pid = fields[0];
    EXPECT_EQ(fields[1], pid) << "the child leads a session of its own";
    EXPECT_EQ(fields.mid(2).join(' '), QByteArray("two words"));
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid));
    while (QFileInfo::exists(stat) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(QFileInfo::exists(stat)) << "the ended child was not reaped";

    EXPECT_FALSE(StartDetachedChild(dir.file("no such program"), {}));
    EXPECT_FALSE(StartDetachedChild(QStringLiteral("no-such-program-on-the-path"), {}));
}
