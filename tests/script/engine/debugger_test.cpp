/*
 * Drives a script from the test's thread while the script itself executes on another, and checks
 * the states and the result that come of it. start() compiles the text, launches the run and waits
 * until the debugger reports that it is under way or already over. The test then suspends, resumes
 * or halts through the shared debugger, and finish() joins the thread. The result is written by
 * the run's thread, so it must not be read before that join.
 */
#include "testhost.h"

#include "core/tasks/joinedthread.h"

#include <memory>

#include <gtest/gtest.h>

using namespace script;

namespace {

// Runs a script on its own thread under a debugger that the test drives.
class DebuggedRun : public ::testing::Test
{
protected:
    void start(const QString &text)
    {
        engine.attachUnit(scripttest::makeRunUnit());
        engine.attachUnit(scripttest::makeTestUnit());
        const CompileResult compiled = engine.compile(text);
        ASSERT_TRUE(compiled.program) << compiled.messages.value(0).text.toStdString();
        program = compiled.program;
        thread = std::make_unique<TJoinedThread>([this] { result = ScriptEngine::run(*program, &debugger, &run); });
        // The engine states how much stack a run needs; this has to be set before start(), because
        // a running thread's stack size is fixed.
        thread->setStackSize(ScriptEngine::requiredStackSize());
        thread->start();
        // Done and Halted count as well: a short script may be over before this thread looks, and
        // a wait for Running alone could then go on for good.
        debugger.waitFor({Debugger::State::Running, Debugger::State::Done, Debugger::State::Halted});
    }

    // A thread is left here when the test did not get as far as finish(). The halt must come
    // before the join, or an endless script would keep join() waiting.
    void TearDown() override
    {
        if (thread) {
            debugger.halt();
            thread->join();
        }
    }

    void finish()
    {
        thread->join();
        thread.reset();
    }

    // The order of these members matters: the thread comes last and is destroyed first, while the
    // program, debugger, run and result that its lambda uses still exist.
    ScriptEngine engine;
    std::shared_ptr<const CompiledProgram> program;
    Debugger debugger;
    scripttest::TestRun run;
    RunResult result;
    // Joined: the test program may end right after the last run.
    std::unique_ptr<TJoinedThread> thread;
};

TEST_F(DebuggedRun, HaltEndsAnEndlessLoop)
{
    start(QStringLiteral("while true do ;"));
    debugger.halt();
    debugger.waitFor({Debugger::State::Halted});
    finish();
    EXPECT_EQ(result.status, RunResult::Status::Halted);
    EXPECT_FALSE(result.error);
}

TEST_F(DebuggedRun, SuspendAndResumeReportTheirStates)
{
    start(QStringLiteral("var i: integer; while true do Inc(i);"));
    debugger.suspend();
    const Debugger::State asked = debugger.state();
    // Either state is right, because the script's thread may or may not have reached its stopping
    // point by the time the state is read.
    EXPECT_TRUE(asked == Debugger::State::Suspending || asked == Debugger::State::Suspended);
    debugger.waitFor({Debugger::State::Suspended});
    debugger.resume();
    EXPECT_EQ(debugger.state(), Debugger::State::Running);
    debugger.suspend();
    debugger.waitFor({Debugger::State::Suspended});
    debugger.halt();
    debugger.waitFor({Debugger::State::Halted});
    finish();
    EXPECT_EQ(result.status, RunResult::Status::Halted);
}

TEST_F(DebuggedRun, HaltWhenSuspendedRunsNoFinallyAndFreesOwnedObjects)
{
    start(QStringLiteral("var list := TTestList.Create;\n"
                         "Reached;\n"
                         "try\n"
                         "  while true do list.Count;\n"
                         "finally\n"
                         "  PrintLn('finally');\n"
                         "end;"));
    // Without this wait the suspend could land before the list is created, and the count of freed
    // objects below would not be 1.
    run.waitUntilReached();
    debugger.suspend();
    debugger.waitFor({Debugger::State::Suspended});
    debugger.halt();
    debugger.waitFor({Debugger::State::Halted});
    finish();
    EXPECT_EQ(result.status, RunResult::Status::Halted);
    // The script prints in its finally block and nowhere else, so empty output shows that the halt
    // skipped the block, while the list was still freed once.
    EXPECT_TRUE(run.output.isEmpty());
    EXPECT_EQ(*run.freed, 1);
}

TEST_F(DebuggedRun, AFinishedRunIsDone)
{
    start(QStringLiteral("var i: integer; for i := 1 to 1000 do ;"));
    debugger.waitFor({Debugger::State::Done});
    finish();
    EXPECT_EQ(result.status, RunResult::Status::Finished);
    // The halt comes after the join, so no run is there to act on it; Done must not turn into
    // Halted.
    debugger.halt(); // nothing left to halt
    EXPECT_EQ(debugger.state(), Debugger::State::Done);
}

} // namespace
