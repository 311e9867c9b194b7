/*
 * Runs a compiled script on a thread of its own and carries steps from there to the main thread.
 * work() leads the run: it announces the start, runs the program, logs how it ended, detaches the
 * runner from the module and then announces the end. Log lines, events and library steps go
 * through handOff, so the script thread stands still while the main thread does them. Library
 * handlers enter through the ModuleVCLSync functions, which find the runner by way of the module.
 * A halt is a flag that is tested at set points and that also wakes a sleeping run.
 */
#include "script/runtime/scriptrunner.h"

#include "core/system/mainthread.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "script/engine/runtime.h"
#include "shell/framework/applicationmanager.h"

#include <QStringList>

#include <chrono>

QString SourceLineOf(const QString &text, int line)
{
    if (line < 1)
        return QString();
    return StringCollection->AdjustLineBreaks(text).split(QStringLiteral("\r\n")).value(line - 1);
}

QString FormatScriptException(const script::EscapedError &error, const QString &sourceLine)
{
    try {
        const QString &className = error.className;
        QString position;
        if (error.position) {
            position = QStringLiteral("│ Raised at [lin:") + QString::number(error.position->line) + QStringLiteral("|col:")
                + QString::number(error.position->column) + QLatin1Char(']');
            // An error in the main script shows only line and column; one in an include or unit
            // also names its source.
            if (error.position->source != script::mainModuleName)
                position += QStringLiteral(" in module [") + error.position->source + QLatin1Char(']');
            position += QStringLiteral("\r\n");
        }
        // Trimming first keeps a trailing line break from adding an empty line to the box. Only
        // the LF is replaced, so its CR stays in front of it. For a class name of 9 characters
        // each further line starts with the bar and 24 blanks.
        const QString message = StringCollection->AdjustLineBreaks(error.message.trimmed())
                                    .replace(QLatin1Char('\n'), QStringLiteral("\n│") + QString(className.size() + 15, QLatin1Char(' ')));
        return QStringLiteral("┌┤Exception [") + className + QStringLiteral("] - ") + message + QStringLiteral("\r\n") + position
            + QStringLiteral("╘══► Code:[") + (error.position ? sourceLine.trimmed() : QString()) + QLatin1Char(']');
    } catch (const std::exception &) {
        return QStringLiteral("xxx:") + error.message;
    }
}

QVariant ModuleVCLSync(TScriptApplicationModule &module, const TVCLSyncMethod &method, const QVariantList &pars)
{
    // The module has a runner only until work() detaches it, so a call after that point ends in
    // the exception below.
    TScriptRunner *runner = module.ScriptRunner();
    if (!runner)
        throw SystemException(QStringLiteral("No script is running"));
    return runner->VCLSync(method, pars);
}

void HaltIfStoppedWhileAsking(TScriptApplicationModule &module, const QString &question)
{
    TScriptRunner *runner = module.ScriptRunner();
    if (!runner || !runner->GotTerminated())
        return;
    // simplified() folds line breaks and runs of blanks in the question, which keeps the log entry
    // on one line.
    runner->LogAdd(QStringLiteral("*** Script execution aborted while asking: ")
                         + (question.isEmpty() ? QStringLiteral("(a dialog)") : question.simplified()), LogInfo);
    throw script::HaltSignal{};
}

QVariant ModuleVCLSyncAsking(TScriptApplicationModule &module, const TVCLSyncMethod &method, const QVariantList &pars,
                             const QString &question)
{
    if (module.Unattended())
        throw script::HostError(NoDialogInUnattendedRunText);
    // Capturing by reference is sound because the call returns only after the step has run. When
    // the run was already halted, AskQuestion does not ask, and given goes back as an invalid
    // QVariant.
    return ModuleVCLSync(module, [&method, &question](TScriptApplicationModule &m, const QVariantList &p) {
        QVariant given;
        m.AskQuestion(question, [&] { given = method(m, p); });
        return given;
    }, pars);
}

QVariant ModuleVCLSyncDialog(TScriptApplicationModule &module, const TVCLSyncMethod &method, const QVariantList &pars,
                             const QString &question)
{
    const QVariant answer = ModuleVCLSyncAsking(module, method, pars, question);
    // Tested before the return, so an answer that came from closing the dialog by a halt never
    // reaches the caller.
    HaltIfStoppedWhileAsking(module, question);
    return answer;
}

TScriptRunner::TScriptRunner(TScriptApplicationModule &module, std::shared_ptr<const script::CompiledProgram> program)
    : m_module(module), m_program(std::move(program))
{
    // Has to happen before the thread starts, since the size is used when the thread is created.
    setStackSize(script::ScriptEngine::requiredStackSize());
}

TScriptRunner::~TScriptRunner()
{
    // Waits here and not in a base destructor: work() still uses the program, the mutex and the
    // flags, which are gone once this destructor is done.
    join();
}

void TScriptRunner::handOff(const std::function<void()> &step)
{
    // A step that already runs on the main thread may log or notify again. It then runs directly
    // and does not wait for the thread it is on.
    if (QThread::currentThread() != this) {
        step();
        return;
    }
    RunInMainThread([&] {
        m_handingOff.store(true);
        try {
            step();
        } catch (...) {
            // The flag is cleared on the failing path too; otherwise HandingOff() would go on
            // reporting a step that is over.
            m_handingOff.store(false);
            throw;
        }
        m_handingOff.store(false);
    });
}

void TScriptRunner::LogAdd(const QString &text, TLogType kind)
{
    handOff([&] { m_module.LogAdd(text, kind); });
}

void TScriptRunner::NotifyOwnModule(TScriptEvent event)
{
    handOff([&] { m_module.NotifyScriptListeners(event); });
}

void TScriptRunner::NotifyOtherModules(TScriptEvent event)
{
    handOff([&] {
        TApplicationManager *manager = qobject_cast<TApplicationManager *>(m_module.parent());
        if (!manager)
            return;
        // A copy: a listener may make or free modules.
        const QList<TApplicationModule *> modules = manager->Modules();
        for (TApplicationModule *module : modules) {
            auto *other = qobject_cast<TScriptApplicationModule *>(module);
            if (other && other != &m_module && manager->listsModule(other))
                other->NotifyScriptListeners(event);
        }
    });
}

QVariant TScriptRunner::VCLSync(const TVCLSyncMethod &method, const QVariantList &pars)
{
    QVariant result;
    bool failed = false;
    QString failure;
    handOff([&] {
        try {
            result = method(m_module, pars);
        } catch (const QuelvarException &e) {
            // The error is kept as text and raised again below as a HostError on the calling
            // thread, so the script meets it at its own library call.
            failed = true;
            failure = e.message();
        } catch (const std::exception &e) {
            failed = true;
            failure = QString::fromUtf8(e.what());
        }
    });
    if (failed)
        throw script::HostError(failure);
    return result;
}

void TScriptRunner::SetGotTerminated(bool terminated)
{
    {
        // The flag changes under the mutex the sleeper holds while it tests the flag. Without the
        // lock a halt could fall between that test and the wait, its wake-up would be lost and the
        // pause would last its full time.
        std::lock_guard lock(m_sleepMutex);
        m_gotTerminated.store(terminated);
    }
    m_sleepWake.notify_all();
}

void TScriptRunner::SleepUnlessTerminated(qint64 milliseconds)
{
    std::unique_lock lock(m_sleepMutex);
    // The condition is tested before the first wait, so a run that is already halted does not
    // sleep, and a spurious wake-up does not end the pause early.
    m_sleepWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_gotTerminated.load(); });
}

void TScriptRunner::logEscapedError(const script::EscapedError &error)
{
    QString sourceLine;
    if (error.position)
        sourceLine = SourceLineOf(m_module.SourceText(error.position->source), error.position->line);
    LogAdd(FormatScriptException(error, sourceLine), LogError);
}

bool TScriptRunner::runScript()
{
    // A halt that came before the run began ends it before its first statement.
    if (GotTerminated())
        return true;
    const script::RunResult result =
        script::ScriptEngine::run(*m_program, &m_module.ScriptDebugger(), &m_module);
    if (result.error) {
        m_module.runnerFailed();
        logEscapedError(*result.error);
    }
    return result.status == script::RunResult::Status::Halted;
}

void TScriptRunner::work()
{
    bool detached = false;
    try {
        // Set before sceStarting, so that a listener that reads StartTime() gets the time of this
        // run.
        m_startTime.store(TScriptApplicationModule::TickCount());
        NotifyOwnModule(sceStarting);
        NotifyOtherModules(sceOtherStarting);
        LogAdd(QStringLiteral("Script execution started"), LogInfo);
        // A halt of a suspended run lets the engine stop before the module marks the
        // runner terminated, so the engine's own word counts as well.
        const bool halted = runScript();
        // Unsigned 32-bit subtraction stays right when the tick count wraps: a start at 4294967000
        // and an end at 704 give 1000 ms.
        const quint32 duration = TScriptApplicationModule::TickCount() - StartTime();
        const QString ending = halted || GotTerminated() ? QStringLiteral("*** Script execution aborted after running for ")
                                               : QStringLiteral("Script execution finished in ");
        LogAdd(ending + StringCollection->MillisecondsToString(duration), LogInfo);
        try {
            // Detached on the main thread and before sceEnded, so listeners of the end events find
            // IsExecuting() false. Logging still works afterwards because it uses the module
            // directly.
            handOff([this] { m_module.runnerDetached(); });
            detached = true;
        } catch (const std::exception &) {
            LogAdd(QStringLiteral("*** Internal Error: failed to shutdown and end the script gracefully."), LogError);
        }
        // Sent again after the detach, so a listener that refreshes on new log lines does so once
        // more with the run gone from the module.
        NotifyOwnModule(sceLogAdded);
        NotifyOwnModule(sceEnded);
        NotifyOtherModules(sceOtherEnded);
    } catch (...) {
        m_module.runnerFailed();
        try {
            LogAdd(QStringLiteral("*** Internal Error: script execution thread failed ***"), LogError);
            // The module must not go on reporting a run that has ended.
            if (!detached)
                handOff([this] { m_module.runnerDetached(); });
        } catch (...) {
            // The main thread is gone; the module clears the reference when it waits for this thread.
        }
    }
}
