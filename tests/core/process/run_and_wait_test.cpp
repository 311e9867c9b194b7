#include "core/process/childprocess.h"
#include "core/tasks/tasklist.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

TEST(RunAndWait, ATimeOutAlsoEndsWhatTheChildStarted)
{
    // A converter that hangs may have started a compiler of its own: the
    // time-out must not leave that one running.
    testsupport::TempDir dir;
    const QString pidFile = dir.file("grandchild.pid");
    const QString script = QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile);
    EXPECT_THROW(RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, ShowModeHidden, 500),
                 ProcessTimeoutError);
    const pid_t grandchild = testsupport::readAll(pidFile).trimmed().toInt();
    ASSERT_GT(grandchild, 0);
    // Killed processes may linger as zombies until reaped by init; wait for them to go.
    QElapsedTimer clock;
    clock.start();
    bool gone = false;
    while (!gone && clock.elapsed() < 5000) {
        const QByteArray stat = testsupport::readAll(QStringLiteral("/proc/%1/stat").arg(grandchild));
        gone = stat.isEmpty() || stat.contains(") Z ");
        if (!gone)
            QThread::msleep(10);
    }
    EXPECT_TRUE(gone) << "the child's own child outlived the time-out";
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
