// Runs on the runner thread: the run's log lines and events, error reports,
// pause, resume and halt, main-thread steps and a module freed mid-run.
#include "runtime_test_support.h"

#include "core/system/systemexception.h"
#include "script/runtime/scriptrunner.h"

#include <QThread>

#include <atomic>

using runtimetest::EventJournal;
using runtimetest::Blanks19;
using runtimetest::ScriptModuleTest;
using runtimetest::errorLine;
using runtimetest::infoLine;
using runtimetest::noneLine;
using runtimetest::processUntil;

namespace {

// A script that says it is running and then loops until it is halted.
const QString LoopingScript = QStringLiteral("LogAdd('looping');\r\nwhile True do\r\n  Sleep(1);\r\n");

} // namespace

TEST(ScriptExceptionReport, BoxesMessagePositionAndCode)
{
    // A position holds module, line and column. For the main module the report leaves the module
    // out; for a unit it adds "in module" and the name.
    const script::SourcePosition inMain{script::mainModuleName, 12, 5};
    const script::SourcePosition inUnit{QStringLiteral("Tools"), 3, 7};
    // Message and source line are trimmed before they go into the box, so "   x := y;  " is shown
    // as "x := y;". The indent of further message lines grows with the class name: its length plus
    // 15, which is 3 + 15 = 18 blanks for EAb. Without a position the source line is dropped even
    // when one is passed, leaving empty brackets.
    const struct
    {
        script::EscapedError error;
        QString sourceLine;
        QString expected;
    } cases[] = {
        {{QStringLiteral("EFoo"), QStringLiteral("bad"), inMain, {}}, QStringLiteral("   x := y;  "),
         QStringLiteral("┌┤Exception [EFoo] - bad\r\n│ Raised at [lin:12|col:5]\r\n╘══► Code:[x := y;]")},
        {{QStringLiteral("EFoo"), QStringLiteral("bad"), inUnit, {}}, QStringLiteral("Tool;"),
         QStringLiteral("┌┤Exception [EFoo] - bad\r\n│ Raised at [lin:3|col:7] in module [Tools]\r\n╘══► Code:[Tool;]")},
        // without a position there is no position line and no code
        {{QStringLiteral("Exception"), QStringLiteral(" lost \n"), std::nullopt, {}}, QStringLiteral("ignored"),
         QStringLiteral("┌┤Exception [Exception] - lost\r\n╘══► Code:[]")},
        // further message lines are indented under the class name
        {{QStringLiteral("EAb"), QStringLiteral("one\ntwo"), std::nullopt, {}}, QString(),
         QStringLiteral("┌┤Exception [EAb] - one\r\n│") + QString(3 + 15, QLatin1Char(' ')) + QStringLiteral("two\r\n╘══► Code:[]")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(FormatScriptException(c.error, c.sourceLine).toStdString(), c.expected.toStdString());
    }
}

TEST_F(ScriptModuleTest, ARunLogsItsStartAndEndAndTellsEveryModule)
{
    // The script is set before the journals are linked, and run() then sets the same text again.
    // An unchanged text raises no event, so the journal begins with sceStarting.
    m_module->SetScript(QStringLiteral("LogAdd('middle');"));
    EventJournal own(m_module);
    EventJournal other(otherModule());
    ASSERT_TRUE(run(m_module->Script()));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), infoLine(QStringLiteral("Script execution started")));
    EXPECT_EQ(lines.at(1), noneLine(QStringLiteral("middle")));
    EXPECT_TRUE(lines.at(2).startsWith(infoLine(QStringLiteral("Script execution finished in ")))) << lines.at(2).toStdString();
    // Four log events come for a log of three lines, so listeners cannot take the number of events
    // as the number of lines. The journal is complete as soon as run() returns, which means that
    // WaitForRunEnd does not return before sceEnded was delivered.
    EXPECT_EQ(own.events(), (QList<TScriptEvent>{sceStarting, sceLogAdded, sceLogAdded, sceLogAdded, sceLogAdded, sceEnded}));
    // A module that runs nothing itself hears only that another one starts and ends, and none of
    // its log events.
    EXPECT_EQ(other.events(), (QList<TScriptEvent>{sceOtherStarting, sceOtherEnded}));
    EXPECT_FALSE(m_module->IsExecuting());
}

TEST_F(ScriptModuleTest, AnUncaughtErrorGivesOneReportAndTheFinishedLine)
{
    ASSERT_TRUE(run(QStringLiteral("LogAdd('before');\r\n  RaiseException('boom', 5);\r\nLogAdd('never');")));
    const QStringList lines = logLines();
    // Six lines are the start, "before", three for the report and the end; "never" must not
    // appear. The report is one log entry, so only its first line has a time and a kind, and the
    // other two begin with 19 blanks.
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(1), noneLine(QStringLiteral("before")));
    EXPECT_EQ(lines.at(2), errorLine(QStringLiteral("┌┤Exception [UserdefinedException] - boom")));
    EXPECT_EQ(lines.at(3), Blanks19 + QStringLiteral("│ Raised at [lin:2|col:3]"));
    EXPECT_EQ(lines.at(4), Blanks19 + QStringLiteral("╘══► Code:[RaiseException('boom', 5);]"));
    // An uncaught error still ends the run with the "finished" line; the "aborted" text belongs to
    // a halt.
    EXPECT_TRUE(lines.at(5).startsWith(infoLine(QStringLiteral("Script execution finished in "))));
}

TEST_F(ScriptModuleTest, ExecuteDuringARunRaisesAndStillResetsTheScreenResult)
{
    m_module->SetScript(LoopingScript);
    ASSERT_TRUE(m_module->Execute());
    // Execute returns while the script runs on its own thread. Waiting for the script's first line
    // makes sure that the calls below really meet a running script.
    ASSERT_TRUE(processUntil([&] { return m_module->LogText().contains(QStringLiteral("looping")); }));
    // A value other than 0 makes the reset visible: Execute has to clear the result before it
    // finds the other run and raises.
    m_module->SetParamScreenResult(1);
    runtimetest::expectRaises<SystemException>([&] { m_module->Execute(); }, QStringLiteral("Internal Error: a script is already executing!"));
    EXPECT_EQ(m_module->ParamScreenResult(), 0);
    runtimetest::expectRaises<SystemException>([&] { m_module->Compile(); },
                              QStringLiteral("Internal Error: Can't compile while a program is running!"));
    // The script loops without end, so WaitForRunEnd would never return without the halt.
    m_module->Halt();
    m_module->WaitForRunEnd();
}

TEST_F(ScriptModuleTest, AHaltDuringASleepRunsNoFurtherStatement)
{
    // The woken Sleep and the halt race; a few runs show a statement that slips through.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The long sleep gives the halt time to arrive while the script waits. Halt has to wake
        // the sleeper, and the woken script must see the halt before it reaches the next
        // statement.
        m_module->SetScript(QStringLiteral("LogAdd('sleeping');\r\nSleep(20000);\r\nLogAdd('after the sleep');"));
        ASSERT_TRUE(m_module->Execute());
        ASSERT_TRUE(processUntil([&] { return m_module->LogText().contains(QStringLiteral("sleeping")); }));
        m_module->Halt();
        m_module->WaitForRunEnd();
        const QString log = m_module->LogText();
        EXPECT_FALSE(log.contains(QStringLiteral("after the sleep"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("*** Script execution aborted after running for "))) << log.toStdString();
        // EXPECT failures do not leave the test, so this stops after the first bad round instead
        // of repeating the same failure.
        if (HasFailure())
            return;
    }
}

TEST_F(ScriptModuleTest, PauseResumeAndHaltAreLoggedAndAnnounced)
{
    EventJournal own(m_module);
    m_module->SetScript(LoopingScript);
    ASSERT_TRUE(m_module->Execute());
    ASSERT_TRUE(processUntil([&] { return m_module->LogText().contains(QStringLiteral("looping")); }));
    m_module->PauseResume();
    // PauseResume only asks for the pause; the runner stops a little later at a point of its own.
    // Without this wait the second call could come before the script was suspended, and the log
    // would not be certain to hold both lines.
    ASSERT_TRUE(processUntil([&] { return m_module->ScriptDebugger().state() == script::Debugger::State::Suspended; }));
    m_module->PauseResume();
    m_module->Halt();
    m_module->WaitForRunEnd();
    const QStringList lines = logLines();
    // The five lines are the start, "looping", paused, resumed and aborted. The halt right after
    // the resume must not swallow the "resumed" line.
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(2), infoLine(QStringLiteral("Script execution paused ...")));
    EXPECT_EQ(lines.at(3), infoLine(QStringLiteral("Script execution resumed ...")));
    EXPECT_TRUE(lines.at(4).startsWith(infoLine(QStringLiteral("*** Script execution aborted after running for "))));
    // Start and log events are left out so that the comparison covers just the order of pause,
    // resume, halt and end.
    QList<TScriptEvent> control;
    for (TScriptEvent event : own.events()) {
        if (event == scePaused || event == sceResumed || event == sceHalting || event == sceEnded)
            control.append(event);
    }
    EXPECT_EQ(control, (QList<TScriptEvent>{scePaused, sceResumed, sceHalting, sceEnded}));
    EXPECT_FALSE(m_module->IsExecuting());
}

TEST_F(ScriptModuleTest, ASuspendedRunCanBeHalted)
{
    m_module->SetScript(LoopingScript);
    ASSERT_TRUE(m_module->Execute());
    ASSERT_TRUE(processUntil([&] { return m_module->LogText().contains(QStringLiteral("looping")); }));
    m_module->Pause();
    ASSERT_TRUE(processUntil([&] { return m_module->ScriptDebugger().state() == script::Debugger::State::Suspended; }));
    // The runner is stopped in the debugger and executes nothing that could notice a halt. Halt
    // must therefore release it too, or the wait below would never end.
    m_module->Halt();
    m_module->WaitForRunEnd();
    EXPECT_TRUE(logLines().last().startsWith(infoLine(QStringLiteral("*** Script execution aborted after running for "))));
}

TEST_F(ScriptModuleTest, AModuleFreedMidRunHaltsAndWaitsForItsRunner)
{
    EventJournal own(m_module);
    m_module->SetScript(LoopingScript);
    ASSERT_TRUE(m_module->Execute());
    ASSERT_TRUE(processUntil([&] { return m_module->LogText().contains(QStringLiteral("looping")); }));
    // The script would loop for ever, so dispose itself has to halt it and wait for the runner. A
    // runner that outlived the module would go on using freed memory.
    m_module->dispose();
    EXPECT_TRUE(m_module.isNull());
    // The journal outlives the module here, so its listener must have been unlinked by the time
    // dispose returns.
    EXPECT_EQ(own.listener().ScriptModule(), nullptr);
    EXPECT_TRUE(own.events().contains(sceStarting));
}

TEST_F(ScriptModuleTest, ASecondRunWaitsForTheFirstRunnersEnd)
{
    EventJournal own(m_module);
    for (int i = 0; i < 3; ++i) {
        m_module->SetScript(QStringLiteral("LogAdd('run %1');").arg(i));
        ASSERT_TRUE(m_module->Execute());
        // The loop goes on as soon as IsExecuting turns false and does not call WaitForRunEnd. The
        // next Execute can thus meet a runner that is still finishing and has to deal with it
        // itself.
        ASSERT_TRUE(processUntil([&] { return !m_module->IsExecuting(); }));
    }
    m_module->WaitForRunEnd();
    EXPECT_EQ(own.events().count(sceStarting), 3);
    EXPECT_EQ(own.events().count(sceEnded), 3);
    // Each run clears the log when it starts, so only the line of the third run is left, while the
    // journal has counted all three.
    EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("run 2"))});
}

TEST_F(ScriptModuleTest, AListenerMayStartTheNextRunWhenARunEnds)
{
    int ended = 0;
    TScriptListener restarter;
    restarter.SetOnScriptEvent([&](TScriptApplicationModule *module, TScriptEvent event) {
        // Only the first end starts another run; without the count each end would start the next
        // one for ever. Execute is called from inside the event, so the module must no longer
        // count as executing when it sends sceEnded.
        if (event == sceEnded && ++ended == 1) {
            module->SetScript(QStringLiteral("LogAdd('second');"));
            EXPECT_TRUE(module->Execute());
        }
    });
    restarter.SetScriptModule(m_module);
    m_module->SetScript(QStringLiteral("LogAdd('first');"));
    ASSERT_TRUE(m_module->Execute());
    // The value 2 means that the restarted run has ended as well. Waiting for the module to be
    // idle could already succeed between the two runs.
    ASSERT_TRUE(processUntil([&] { return ended == 2; }));
    m_module->WaitForRunEnd();
    EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("second"))});
}

// Main-thread steps through a function the test adds to the module's unit.
class MainThreadStepTest : public ScriptModuleTest
{
protected:
    void SetUp() override
    {
        // The base class creates m_module, so it has to run before the function can be added to
        // the module's unit.
        ScriptModuleTest::SetUp();
        // Scripts call this as OnMain(What, Dialog), where Dialog is false when left out. The
        // outer function runs where the script runs; the inner step is handed to ModuleVCLSync or
        // ModuleVCLSyncDialog, which bring it to the main thread and return its result.
        m_module->ScriptUnit().function(QStringLiteral("OnMain"), QStringLiteral("string"), [this](script::HostCall &call) {
            const QString what = call.asString(QStringLiteral("What"));
            const TVCLSyncMethod step = [this](TScriptApplicationModule &, const QVariantList &pars) -> QVariant {
                // The application object belongs to the main thread, so comparing with its thread
                // tells where the step really ran.
                m_ranOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                const QString kind = pars.value(0).toString();
                // The text chooses how the step ends: a SystemException with a message, one with
                // an empty message, a plain standard exception, or a normal result such as "done
                // ok".
                if (kind == QLatin1String("raise"))
                    throw SystemException(QStringLiteral("refused on main"));
                if (kind == QLatin1String("empty"))
                    throw SystemException(QString());
                if (kind == QLatin1String("std"))
                    throw std::runtime_error("standard failure");
                return QStringLiteral("done ") + kind;
            };
            const bool dialog = call.asBoolean(QStringLiteral("Dialog"));
            call.setResult(dialog ? ModuleVCLSyncDialog(*m_module, step, {what}) : ModuleVCLSync(*m_module, step, {what}));
        }).param(QStringLiteral("What"), QStringLiteral("string")).param(QStringLiteral("Dialog"), QStringLiteral("boolean"), false);
    }

    // Atomic because the step sets it and the test reads it, and a step on the wrong thread, the
    // very case it should reveal, would write it from the runner.
    std::atomic<bool> m_ranOnMainThread{false};
};

TEST_F(MainThreadStepTest, StepsRunOnTheMainThreadAndTheirErrorsReachTheScript)
{
    // The second try block logs "not caught" right after the step, so an error that is recognised
    // only by its message text would show up there, since that message is empty.
    const QString script = QStringLiteral(
        "LogAdd(OnMain('ok'));\r\n"
        "try OnMain('raise'); except LogAdd('caught: ' || GetError(ErrPlain)); end;\r\n"
        "try OnMain('empty'); LogAdd('not caught'); except LogAdd('caught empty'); end;\r\n"
        "try OnMain('std'); except LogAdd('caught: ' || GetError(ErrPlain)); end;\r\n");
    // The runner waits for each step while the main thread sits in WaitForRunEnd, so that wait has
    // to carry out the steps; otherwise both threads would wait for each other.
    ASSERT_TRUE(run(script));
    EXPECT_TRUE(m_ranOnMainThread.load());
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("done ok")), noneLine(QStringLiteral("caught: refused on main")),
                                          noneLine(QStringLiteral("caught empty")),
                                          noneLine(QStringLiteral("caught: standard failure"))}));
}

TEST_F(MainThreadStepTest, AnUnattendedRunRefusesDialogSteps)
{
    const QString script = QStringLiteral("LogAdd(OnMain('shown', True));");
    ASSERT_TRUE(run(script));
    EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("done shown"))});

    m_module->SetUnattended(true);
    // The attended run before has set the flag, so it is cleared to make sure that a step in the
    // second run would be noticed.
    m_ranOnMainThread = false;
    // run() is true although the script fails, because it reports only whether the script
    // compiled. The refusal reaches the script as an ordinary exception and lands in the log.
    ASSERT_TRUE(run(script));
    EXPECT_FALSE(m_ranOnMainThread.load());
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(1), errorLine(QStringLiteral("┌┤Exception [Exception] - No dialog can be shown in an unattended script run")));
    // steps that show nothing still run
    ASSERT_TRUE(run(QStringLiteral("LogAdd(OnMain('quiet'));")));
    EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("done quiet"))});
}
