/*
 * Checks how a task list runs its queued steps, on the calling thread or on a worker, and what it
 * reports on the way. Most tests wire the list's events to an EventLog, whose entries end in the
 * thread they came from ("@main" or "@worker"), and compare the log with the expected order.
 * Asynchronous tests must let the main thread deliver events while they wait, since handlers and
 * some steps run there. Gates hold a step in place so that stopping, pausing or destroying the
 * list meets a run that is surely under way.
 */
#include "core/tasks/tasklist.h"

#include "core/system/escapedexceptions.h"
#include "task_test_support.h"

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>

using tasktest::EventLog;
using tasktest::Gate;
using tasktest::waitUntil;

namespace tasklisttest {

// Logs the list's own events: "start", "update <percent> <step>", "finish" with
// the flags as the handler sees them, "error <item> <message>" ("-" for none).
void logEvents(TTaskList &list, EventLog &log)
{
    // The handlers keep a reference to the log, so the log has to outlive the list. The tests
    // declare it first, which destroys it last.
    list.OnStart = [&log](TTaskList *) { log.add("start"); };
    list.OnUpdate = [&log](TTaskList *, int percent, const QString &step) {
        log.add(QStringLiteral("update %1 %2").arg(percent).arg(step));
    };
    list.OnFinish = [&log](TTaskList *sender) {
        // Both flags are read inside the handler: at that moment the list counts as finished but
        // still as running, hence "running=1 finished=1" in the expected logs.
        log.add(QStringLiteral("finish running=%1 finished=%2").arg(sender->Running()).arg(sender->Finished()));
    };
    // Item and exception can each be null. A stopped run reports neither and is logged as "error -
    // -".
    list.OnError = [&log](TTaskList *, TTaskItem *item, const std::exception *e) {
        log.add(QStringLiteral("error %1 %2")
                    .arg(item ? item->TaskDescription() : QStringLiteral("-"),
                         e ? QString::fromUtf8(e->what()) : QStringLiteral("-")));
    };
}

// Logs "run <step>", followed by the step's data when it is a text.
TTaskDataNotifyEvent logStep(EventLog &log)
{
    return [&log](TTaskItem *item, const std::any &data) {
        // The pointer form of any_cast gives null for data of another type or none at all, where
        // the reference form would throw.
        const QString *text = std::any_cast<QString>(&data);
        log.add("run " + item->TaskDescription() + (text ? " " + *text : QString()));
    };
}

QList<int> percents(const QStringList &events)
{
    // Picks the second word of each update: "update 33 B@main" gives 33.
    QList<int> result;
    for (const QString &event : events)
        if (event.startsWith("update "))
            result << event.section(' ', 1, 1).toInt();
    return result;
}

// Lets the main thread deliver events for a while: used only to show that
// something does NOT happen.
void deliverEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    waitUntil([&deadline] { return deadline.hasExpired(); });
}

bool queueIsEmpty(TTaskList &list)
{
    TTaskItem *item = nullptr;
    // GetCurrentItem returns false when no step is queued; the item itself does not matter here.
    return !list.GetCurrentItem(item);
}

} // namespace tasklisttest

using namespace tasklisttest;

TEST(TaskList, SynchronousRunReportsProgressBeforeEachStep)
{
    // The percentage is the weight of the steps already done over the total weight, told before
    // each step. For {100, 100, 100} that is 0, 100/300 = 33 and 200/300 = 67, so 100 is never
    // reported.
    const struct
    {
        QList<int> weights;
        QList<int> percents;
    } cases[] = {
        {{100, 100, 100}, {0, 33, 67}},
        {{1, 3}, {0, 25}},
        {{1, 7}, {0, 12}}, // 12.5: halves go to the even neighbour
        {{3, 5}, {0, 38}}, // 37.5
        {{0, 0}, {0, 0}},  // no weight at all gives 0 %
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.weights));
        EventLog log;
        TTaskList list;
        logEvents(list, log);
        for (int i = 0; i < c.weights.size(); ++i)
            list.AddTask(logStep(log), QStringLiteral("S%1").arg(i + 1), c.weights[i]);
        list.Start();
        EXPECT_EQ(percents(log.events()), c.percents);
        EXPECT_FALSE(list.Running());
        EXPECT_TRUE(list.Finished());
    }

    // The full order for three equal steps: each update comes directly before its step, and the
    // finish follows the last step without a closing update.
    EventLog log;
    TTaskList list;
    logEvents(list, log);
    for (const char *step : {"A", "B", "C"})
        list.AddTask(logStep(log), step, 100);
    list.Start();
    EXPECT_EQ(log.events(), QStringList({"start@main", "update 0 A@main", "run A@main", "update 33 B@main",
                                         "run B@main", "update 67 C@main", "run C@main",
                                         "finish running=1 finished=1@main"}));
}

TEST(TaskList, EmptyQueueStartsAndFinishes)
{
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "sync");
        EventLog log;
        TTaskList list;
        logEvents(list, log);
        if (async) {
            list.StartAsync();
            // Waits for both flags, because Finished is already true while the finish handler runs
            // and Running turns false only after it.
            ASSERT_TRUE(waitUntil([&list] { return list.Finished() && !list.Running(); }));
        } else {
            list.Start();
        }
        EXPECT_EQ(log.events(), QStringList({"start@main", "finish running=1 finished=1@main"}));
        EXPECT_LT(list.ExecutionTime(), 1000);
    }
}

// Weights may change and steps may be added while the list is queued or running;
// the total grows or shrinks at once.
TEST(TaskList, ProgressFollowsWeightChangesAndAddedSteps)
{
    {
        EventLog log;
        TTaskList list;
        logEvents(list, log);
        list.AddTask(logStep(log), "A", 100);
        list.AddTask(logStep(log), "B", 100);
        TTaskItem *first = nullptr;
        ASSERT_TRUE(list.GetCurrentItem(first));
        // Before B the done weight is 40 of 140, which is 28.6 and rounds to 29.
        first->SetWeight(40); // total 200 -> 140
        list.Start();
        EXPECT_EQ(percents(log.events()), QList<int>({0, 29}));
    }
    {
        EventLog log;
        TTaskList list;
        logEvents(list, log);
        // A adds C while it runs, so the total grows from 200 to 800. B then starts at 100/800 =
        // 12.5, rounded to the even 12, and C at 200/800 = 25.
        list.AddTask([&list, &log](TTaskItem *, const std::any &) { list.AddTask(logStep(log), "C", 600); }, "A",
                     100);
        list.AddTask(logStep(log), "B", 100);
        list.Start();
        EXPECT_EQ(percents(log.events()), QList<int>({0, 12, 25}));
        EXPECT_TRUE(log.contains("run C@main"));
    }
}

TEST(TaskList, SynchronousFailureKeepsTheFailingStepQueuedAndRethrows)
{
    const struct
    {
        const char *name;
        std::function<void()> fail;
        QString reported;
    } cases[] = {
        {"exception", [] { throw std::runtime_error("boom"); }, "boom"},
        {"not an exception", [] { throw 42; }, "Unknown exception in task step"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        TTaskList list;
        logEvents(list, log);
        list.AddTask(logStep(log), "A", 100);
        list.AddTask([&c](TTaskItem *, const std::any &) { c.fail(); }, "B", 100);
        list.AddTask(logStep(log), "C", 100);
        bool raised = false;
        try {
            // The catch below takes anything, since the second case throws an int, which no
            // handler for std::exception would catch.
            list.Start();
        } catch (...) {
            raised = true; // the original object reaches the caller
        }
        EXPECT_TRUE(raised);
        // The log ends with the error: no finish event follows, and C is never announced or run.
        EXPECT_EQ(log.events(), QStringList({"start@main", "update 0 A@main", "run A@main", "update 33 B@main",
                                             "error B " + c.reported + "@main"}));
        TTaskItem *current = nullptr;
        // The failed step is still the first in the queue, and Finished stays false. An
        // asynchronous failure differs: it empties the queue and sets Finished.
        ASSERT_TRUE(list.GetCurrentItem(current));
        EXPECT_EQ(current->TaskDescription(), "B");
        EXPECT_FALSE(list.Running());
        EXPECT_FALSE(list.Finished());
    }
    // The exception keeps its type on the way to the caller.
    TTaskList list;
    list.AddTask([](TTaskItem *, const std::any &) { throw std::runtime_error("boom"); }, "A", 1);
    EXPECT_THROW(list.Start(), std::runtime_error);
}

// A synchronous run on a worker fires the list's events there; item events and
// steps that are not asyncable still run on the main thread.
TEST(TaskList, SynchronousRunOnAWorkerSendsItemEventsToTheMainThread)
{
    EventLog log;
    TTaskList list;
    logEvents(list, log);
    auto item = std::make_unique<TTaskItem>(&list);
    item->SetTaskDescription("A");
    item->SetWeight(100);
    item->OnStart = [&log](TTaskItem *) { log.add("item start"); };
    item->OnExecute = logStep(log);
    item->OnFinish = [&log](TTaskItem *) { log.add("item finish"); };
    list.AddTask(std::move(item));
    list.AddTaskNoAsync(logStep(log), "B", 100, QStringLiteral("with data"));

    std::atomic<bool> done{false};
    // Start blocks this worker whenever an item event or the step B needs the main thread, so the
    // main thread has to deliver events until the run is over.
    std::thread worker([&] {
        list.Start();
        done = true;
    });
    // The wait comes before the join: a main thread stuck in join() could not serve the worker,
    // and both would hang. The result is asserted only after the join, because leaving the test
    // with an unjoined std::thread would end the program.
    const bool ended = waitUntil([&done] { return done.load(); });
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(log.events(),
              QStringList({"start@worker", "update 0 A@worker", "item start@main", "run A@worker", "item finish@main",
                           "update 50 B@worker", "run B with data@main", "finish running=1 finished=1@worker"}));
}

TEST(TaskList, AsynchronousRunDeliversEventsOnTheStatedThreads)
{
    EventLog log;
    TTaskList list;
    logEvents(list, log);
    auto item = std::make_unique<TTaskItem>(&list);
    item->SetTaskDescription("A");
    item->SetWeight(100);
    item->OnStart = [&log](TTaskItem *) { log.add("item start"); };
    item->OnExecute = logStep(log);
    item->OnFinish = [&log](TTaskItem *) { log.add("item finish"); };
    list.AddTask(std::move(item));
    list.AddTaskNoAsync(logStep(log), "B", 100);
    list.AddTask(logStep(log), "C", 100);

    list.StartAsync();
    // The start event is fired inside StartAsync on the calling thread, so it is in the log before
    // any event is delivered.
    EXPECT_EQ(log.events(), QStringList({"start@main"})); // before the worker exists
    EXPECT_TRUE(list.Running());
    ASSERT_TRUE(waitUntil([&list] { return !list.Running(); }));

    const QStringList events = log.events();
    auto position = [&events](const char *event) { return events.indexOf(QString::fromLatin1(event)); };
    // Presence is checked first, since a missing event has position -1 and would pass the "comes
    // before" checks below. Only the orders listed there are required, not one fixed sequence.
    for (const char *event : {"update 0 A@main", "item start@main", "run A@worker", "item finish@main",
                              "update 33 B@main", "run B@main", "update 67 C@main", "run C@worker"})
        EXPECT_GE(position(event), 0) << event << "\n" << events.join('\n').toStdString();
    EXPECT_LT(position("item start@main"), position("run A@worker"));
    EXPECT_LT(position("run A@worker"), position("item finish@main"));
    EXPECT_LT(position("update 0 A@main"), position("update 33 B@main"));
    EXPECT_LT(position("update 33 B@main"), position("update 67 C@main"));
    // The eight events above, the start and the finish; anything told twice would show here.
    EXPECT_EQ(events.size(), 10);
    EXPECT_EQ(events.last(), "finish running=1 finished=1@main"); // after every update
    EXPECT_TRUE(list.Finished());
    EXPECT_TRUE(queueIsEmpty(list));
}

TEST(TaskList, AsynchronousFailureReportsTheFailingStepOnTheMainThread)
{
    const struct
    {
        const char *name;
        bool asyncable;
        std::function<void()> fail;
        QString reported;
    } cases[] = {
        {"exception on the worker", true, [] { throw std::runtime_error("boom"); }, "boom"},
        {"not an exception", true, [] { throw 42; }, "Unknown exception in task step"},
        {"exception on the main thread", false, [] { throw std::runtime_error("boom"); }, "boom"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        TTaskList list;
        logEvents(list, log);
        auto fail = [&c](TTaskItem *, const std::any &) { c.fail(); };
        list.AddTask(logStep(log), "A", 100);
        // The same failure is placed on the worker or on the main thread; both must end in the
        // same report on the main thread.
        if (c.asyncable)
            list.AddTask(fail, "B", 100);
        else
            list.AddTaskNoAsync(fail, "B", 100);
        list.AddTask(logStep(log), "C", 100);
        list.StartAsync();
        ASSERT_TRUE(waitUntil([&list] { return !list.Running(); }));
        EXPECT_EQ(log.events().last(), "error B " + c.reported + "@main");
        EXPECT_FALSE(log.contains("run C@worker"));
        EXPECT_FALSE(log.events().join(' ').contains("finish"));
        // The run counts as finished although it failed, and the unrun step C is dropped with the
        // failed one.
        EXPECT_TRUE(list.Finished());
        EXPECT_TRUE(queueIsEmpty(list));
    }
}

TEST(TaskList, AFailingProgressHandlerEndsAnAsynchronousRunWithItsError)
{
    EventLog log;
    TTaskList list;
    logEvents(list, log);
    // Replaces the logging handler, so it must come after logEvents. The failure belongs to no
    // step, and the error event therefore carries no item ("-").
    list.OnUpdate = [](TTaskList *, int, const QString &) { throw std::runtime_error("no progress"); };
    list.AddTask(logStep(log), "A", 100);
    list.StartAsync();
    ASSERT_TRUE(waitUntil([&list] { return !list.Running(); }));
    EXPECT_EQ(log.events().last(), "error - no progress@main");
}

TEST(TaskList, AFailingEndHandlerOfAnAsynchronousRunIsTold)
{
    QStringList told;
    // The handler is global and refers to the local list of messages, so it has to be removed
    // before this test returns.
    SetEscapedExceptionHandler([&told](const std::exception &e) { told << QString::fromUtf8(e.what()); });
    TTaskList list;
    list.OnFinish = [](TTaskList *) { throw std::runtime_error("end handler failed"); };
    list.StartAsync();
    // An EXPECT rather than an ASSERT: a failed wait must not return before the handler is removed
    // below.
    EXPECT_TRUE(waitUntil([&list] { return list.Finished() && !list.Running(); }));
    SetEscapedExceptionHandler(nullptr);
    EXPECT_EQ(told, QStringList{"end handler failed"});
}

// Stop ends the run after the current step; the end arrives inside Stop as error
// events without an exception, and the unrun steps are dropped.
TEST(TaskList, StopDuringTheFirstStepEndsTheRunAsCancelled)
{
    EventLog log;
    // Declared before the list, so that it is destroyed after it: a worker still inside the step
    // would be using the gate.
    Gate gate;
    std::atomic<bool> firstStarted{false};
    TTaskList list;
    logEvents(list, log);
    list.AddTask([&](TTaskItem *, const std::any &) {
        firstStarted = true;
        gate.wait();
        log.add("run A");
    }, "A", 100);
    list.AddTask(logStep(log), "B", 100);
    list.AddTask(logStep(log), "C", 100);
    list.StartAsync();
    // Stopping earlier could end the run before A begins, and A would then be missing from the
    // log.
    ASSERT_TRUE(waitUntil([&] { return firstStarted.load(); }));

    // Stop waits for the worker while A waits for the gate, so the gate has to open from within
    // Stop's own event delivery. Opening it beforehand could let A end and B start before the stop
    // is asked for.
    QTimer::singleShot(0, [&gate] { gate.open(); }); // delivered while Stop waits
    list.Stop();
    EXPECT_EQ(log.events(), QStringList({"start@main", "update 0 A@main", "run A@worker", "error - -@main"}));
    EXPECT_FALSE(list.Running());
    EXPECT_TRUE(list.Finished());
    EXPECT_TRUE(queueIsEmpty(list));
}

// A list or listener with a stopped handler hears a stop as that outcome, not as an
// error; a listener without one still gets the error without an exception.
TEST(TaskList, StopIsItsOwnOutcomeForTheHandlersThatTakeIt)
{
    EventLog log;
    Gate gate;
    std::atomic<bool> firstStarted{false};
    TTaskList list;
    logEvents(list, log);
    list.OnStopped = [&log](TTaskList *sender) { log.add(QStringLiteral("stopped running=%1").arg(sender->Running())); };
    TTaskListListener stopping;
    stopping.OnStopped = [&log](TTaskList *) { log.add("listener stopped"); };
    stopping.OnError = [&log](TTaskList *, TTaskItem *, const std::exception *) { log.add("listener error"); };
    // Listeners hear events in the order they are attached, after the list's own handler.
    stopping.SetTasklist(&list);
    TTaskListListener older;
    older.OnError = [&log](TTaskList *, TTaskItem *, const std::exception *e) {
        log.add(e ? QStringLiteral("older error") : QStringLiteral("older error -"));
    };
    older.SetTasklist(&list);
    list.AddTask([&](TTaskItem *, const std::any &) {
        firstStarted = true;
        gate.wait();
    }, "A", 100);
    list.AddTask(logStep(log), "B", 100);
    list.StartAsync();
    ASSERT_TRUE(waitUntil([&] { return firstStarted.load(); }));

    QTimer::singleShot(0, [&gate] { gate.open(); });
    list.Stop();
    // The list's own error handler, set by logEvents, stays silent because OnStopped is set; only
    // the listener without a stopped handler gets the error form.
    EXPECT_EQ(log.events(), QStringList({"start@main", "update 0 A@main", "stopped running=1@main",
                                         "listener stopped@main", "older error -@main"}));
    EXPECT_FALSE(list.Running());
}

// A long step that checks for a stop ends inside itself when the run is stopped:
// the run ends as stopped, not failed, and the steps after it never run. Outside
// an asynchronous run's worker the check does nothing.
TEST(TaskList, ALongStepEndsAtItsStopCheck)
{
    EventLog log;
    std::atomic<bool> started{false};
    std::atomic<int> checks{0};
    TTaskList list;
    logEvents(list, log);
    list.OnStopped = [&log](TTaskList *) { log.add("stopped"); };
    list.AddTask([&](TTaskItem *, const std::any &) {
        started = true;
        for (;;) {
            // The only way out of this loop: the check throws once a stop is asked for, which
            // unwinds the step.
            TTaskList::ThrowIfStepStopped();
            ++checks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }, "A", 100);
    list.AddTask(logStep(log), "B", 100);
    TTaskList::ThrowIfStepStopped(); // the main thread is no step: nothing happens
    list.StartAsync();
    // One completed check proves that it returns normally while nobody has asked for a stop.
    ASSERT_TRUE(waitUntil([&] { return started.load() && checks.load() > 0; }));

    list.Stop();
    EXPECT_EQ(log.events(), QStringList({"start@main", "update 0 A@main", "stopped@main"}));
    EXPECT_FALSE(list.Running());
    EXPECT_TRUE(queueIsEmpty(list));
}

// Stop called from a step or an end handler cannot wait for the end of the run
// it is part of: it only asks for the end.
TEST(TaskList, StopFromInsideTheRunOnlyAsksForTheEnd)
{
    enum Where { AsyncableStep, MainThreadStep, FinishHandler };
    const struct
    {
        const char *name;
        Where where;
        QString lastEvent;
    } cases[] = {
        {"asyncable step", AsyncableStep, "error - -@main"},
        {"main-thread step", MainThreadStep, "error - -@main"},
        {"finish handler", FinishHandler, "finish running=1 finished=1@main"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        TTaskList list;
        logEvents(list, log);
        auto stopping = [&list, &log](TTaskItem *item, const std::any &) {
            // Waiting here for the end of the run would be waiting for itself. The log entry after
            // the call shows that Stop came back while the step was still running.
            list.Stop();
            log.add("run " + item->TaskDescription());
        };
        if (c.where == AsyncableStep)
            list.AddTask(stopping, "A", 100);
        else if (c.where == MainThreadStep)
            list.AddTaskNoAsync(stopping, "A", 100);
        else
            list.OnFinish = [&log](TTaskList *sender) {
                // By now B has run and the run is ending normally, so the stop changes nothing and
                // the last event is still the finish. The text below imitates the usual entry, as
                // this handler replaces the logging one.
                sender->Stop();
                log.add("finish running=1 finished=1");
            };
        list.AddTask(logStep(log), "B", 100);
        list.StartAsync();
        ASSERT_TRUE(waitUntil([&list] { return !list.Running(); }));
        EXPECT_EQ(log.events().last(), c.lastEvent);
        // B runs only in the finish-handler case; a stop asked for by step A keeps it from
        // starting.
        EXPECT_EQ(log.contains("run B@worker"), c.where == FinishHandler);
    }
}

TEST(TaskList, PausedWorkerHoldsUntilResumedOrStopped)
{
    for (bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "stop");
        EventLog log;
        Gate gate;
        std::atomic<bool> firstStarted{false};
        TTaskList list;
        logEvents(list, log);
        list.AddTask([&](TTaskItem *, const std::any &) {
            firstStarted = true;
            gate.wait();
            log.add("run A");
        }, "A", 100);
        list.AddTask(logStep(log), "B", 100);
        list.StartAsync();
        ASSERT_TRUE(waitUntil([&] { return firstStarted.load(); }));
        // The pause does not interrupt A. It holds the worker before the next step, so A still
        // completes once the gate opens.
        list.Pause(); // while the first step runs
        gate.open();
        ASSERT_TRUE(waitUntil([&log] { return log.contains("run A@worker"); }));
        deliverEventsFor(150); // three looks of the paused worker
        EXPECT_FALSE(log.contains("run B@worker"));
        EXPECT_TRUE(list.Paused());
        // A paused run still counts as running.
        EXPECT_TRUE(list.Running());

        if (resume) {
            list.Resume();
            ASSERT_TRUE(waitUntil([&list] { return !list.Running(); }));
            EXPECT_TRUE(log.contains("run B@worker"));
            EXPECT_EQ(log.events().last(), "finish running=1 finished=1@main");
        } else {
            // Stop has to end the worker without a Resume before it; otherwise it would wait
            // forever for a paused thread.
            list.Stop();
            EXPECT_FALSE(log.contains("run B@worker"));
            EXPECT_EQ(log.events().last(), "error - -@main");
        }
        EXPECT_FALSE(list.Paused());
    }
}

// A list can run again after an asynchronous run: the queue and the weights
// start afresh and Finished is cleared by the new run, so waits follow it.
TEST(TaskList, RunsAgainAndWaitsForTheNewRun)
{
    EventLog log;
    Gate gate;
    TTaskList list;
    logEvents(list, log);
    // This step needs the main thread, which makes the wait below a real test: it has to run A
    // itself while it blocks.
    list.AddTaskNoAsync(logStep(log), "A", 100);
    list.AddTask(logStep(log), "B", 100);
    list.StartAsync();
    // Without processing messages the wait still delivers what the run needs of
    // the main thread, so it cannot hang.
    list.WaitForFinish(false);
    // The wait may return before the end events are handled, so the test also waits for Running to
    // turn false before it starts the list again.
    ASSERT_TRUE(waitUntil([&list] { return !list.Running(); }));
    EXPECT_TRUE(log.contains("run A@main"));

    // Held by the gate so that the second run is surely active while the flag and the refused
    // starts are checked.
    list.AddTask([&](TTaskItem *, const std::any &) {
        gate.wait();
        log.add("run C");
    }, "C", 100);
    list.AddTask(logStep(log), "D", 300);
    list.StartAsync();
    // Had the flag of the first run been left set, WaitForFinish below could return at once.
    EXPECT_FALSE(list.Finished());
    // A list that is running refuses a second start of either kind and goes on with its run.
    EXPECT_THROW(list.StartAsync(), TaskListError);
    EXPECT_THROW(list.Start(), TaskListError);
    gate.open();
    list.WaitForFinish(true);
    ASSERT_TRUE(waitUntil([&list] { return !list.Running(); }));
    // 100 of 400 is 25; with the first run's 200 still counted it would be 300 of 600, or 50.
    EXPECT_TRUE(log.contains("update 25 D@main")); // counted from 0, not from the first run
    EXPECT_EQ(log.events().last(), "finish running=1 finished=1@main");
}

TEST(TaskList, ListenersFollowInRegistrationOrderAndForgetFreedPartners)
{
    EventLog log;
    auto list = std::make_unique<TTaskList>();
    list->OnStart = [&log](TTaskList *) { log.add("own"); };
    auto first = std::make_unique<TTaskListListener>();
    auto second = std::make_unique<TTaskListListener>();
    for (auto *listener : {first.get(), second.get()}) {
        const QString name = listener == first.get() ? "first" : "second";
        listener->OnStart = [&log, name, &list](TTaskList *sender) {
            log.add(name + (sender == list.get() ? "" : " wrong sender"));
        };
    }
    first->OnTerminate = [&log](TTaskList *) { log.add("first finish"); };
    first->SetTasklist(list.get());
    second->SetTasklist(list.get());
    // Attaching again moves the first listener behind the second, so "second" is logged before
    // "first" below.
    list->AddListener(first.get()); // moves to the end, still once
    list->Start();
    EXPECT_EQ(log.events(), QStringList({"own@main", "second@main", "first@main", "first finish@main"}));

    // A destroyed listener takes itself off the list; the next run must not call it.
    second.reset();
    list->Start();
    // Skips the four events of the first run.
    EXPECT_EQ(log.events().mid(4), QStringList({"own@main", "first@main", "first finish@main"}));

    EXPECT_EQ(first->Tasklist(), list.get());
    list.reset();
    // The link is cleared from the other side too: a listener that outlives its list is left with
    // null, not with a dangling pointer.
    EXPECT_EQ(first->Tasklist(), nullptr);
}

TEST(TaskList, DestroyingARunningListStopsItsWorker)
{
    EventLog log;
    Gate gate;
    std::atomic<bool> started{false};
    auto list = std::make_unique<TTaskList>();
    logEvents(*list, log);
    list->AddTask([&](TTaskItem *, const std::any &) {
        started = true;
        gate.wait();
    }, "A", 100);
    list->AddTask(logStep(log), "B", 100);
    list->StartAsync();
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    // Fires while the destructor waits for the worker; nothing else would release the step A.
    QTimer::singleShot(0, [&gate] { gate.open(); });
    list.reset();
    // The destructor ends the run as a stop does, and the list's handlers still hear of it, so
    // whatever they refer to must outlive the list.
    EXPECT_EQ(log.events().last(), "error - -@main");
    EXPECT_FALSE(log.contains("run B@worker"));
}

// An auto-freed list releases itself, and with it its worker, once its run ended.
TEST(TaskList, AutofreeListReleasesItselfAfterItsRun)
{
    EventLog log;
    // The list deletes itself, so the test never does; QPointer turns null at that moment, which
    // the wait below looks for.
    QPointer<TTaskList> list = new TTaskList;
    logEvents(*list, log);
    list->SetAutofree(true);
    list->AddTask(logStep(log), "A", 100);
    list->StartAsync();
    ASSERT_TRUE(waitUntil([&list] {
        // Qt holds deferred deletions back until control returns to the event loop, which a test
        // body does not do, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return list.isNull();
    }));
    EXPECT_EQ(log.events().last(), "finish running=1 finished=1@main");
}
