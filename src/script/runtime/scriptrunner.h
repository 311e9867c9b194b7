#pragma once

// The thread of one script run and the road from a library handler to the
// main thread.

#include "core/tasks/joinedthread.h"
#include "script/engine/engine.h"
#include "script/runtime/scriptmodule.h"

#include <QString>
#include <QThread>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// A step a library hands to the main thread: it gets the module and the
// arguments and gives a result.
using TVCLSyncMethod = std::function<QVariant(TScriptApplicationModule &AppModule, const QVariantList &pars)>;

// The text a step that would show a window raises in an unattended run.
inline const QString NoDialogInUnattendedRunText = QStringLiteral("No dialog can be shown in an unattended script run");

// Runs the step on the main thread through the module's current runner and
// waits for it; an error of the step is raised again here with its message.
// Only during a run.
QVariant ModuleVCLSync(TScriptApplicationModule &module, const TVCLSyncMethod &method, const QVariantList &pars);
// The same for a step that shows a dialog or a screen: refused with
// NoDialogInUnattendedRunText when nobody watches the run. A stop while it is
// open closes it and halts the run inside this call, its answer given to
// nobody; the log names the question.
QVariant ModuleVCLSyncDialog(TScriptApplicationModule &module, const TVCLSyncMethod &method, const QVariantList &pars,
                             const QString &question = QString());
// The same without the halt: for a step that opens a screen the run waits on
// afterwards, which must be released before the run halts.
QVariant ModuleVCLSyncAsking(TScriptApplicationModule &module, const TVCLSyncMethod &method, const QVariantList &pars,
                             const QString &question);
// Halts the run (on the runner's thread) when it was stopped while it asked the
// question, with the log line "aborted while asking"; else returns.
void HaltIfStoppedWhileAsking(TScriptApplicationModule &module, const QString &question);

// The boxed error report of an exception that escaped the script. The source
// line is the text of the line the position names (trimmed here).
QString FormatScriptException(const script::EscapedError &error, const QString &sourceLine);
// Line number line (1-based) of a text; empty beyond its end.
QString SourceLineOf(const QString &text, int line);

// One run of a module's compiled program on a thread of its own with the
// stack the engine asks for. The module owns the thread object and waits for
// its end (delivering queued calls) before it starts another run or goes.
class TScriptRunner : public TJoinedThread
{
    Q_OBJECT

public:
    TScriptRunner(TScriptApplicationModule &module, std::shared_ptr<const script::CompiledProgram> program);
    ~TScriptRunner() override;

    bool GotTerminated() const { return m_gotTerminated.load(); }
    // A halt also wakes the run from a pause it takes (SleepUnlessTerminated).
    void SetGotTerminated(bool terminated);
    // Waits the milliseconds on the runner's thread, or less when the run is
    // halted meanwhile.
    void SleepUnlessTerminated(qint64 milliseconds);
    quint32 StartTime() const { return m_startTime.load(); }
    TScriptApplicationModule &ScriptModule() const { return m_module; }
    TFormsAPI *API() { return m_module.GetAPI(); }
    bool APICreated() const { return m_module.APICreated(); }

    // On the runner's thread through the main thread, elsewhere at once.
    void LogAdd(const QString &text, TLogType kind);
    void NotifyOwnModule(TScriptEvent event);
    void NotifyOtherModules(TScriptEvent event);
    void DisplayModuleLog() { NotifyOwnModule(sceShowModuleLog); }
    void ModuleLogModeChanged() { NotifyOwnModule(sceModuleLogModeChanged); }

    // Whether the main thread is running a step of this runner now.
    bool HandingOff() const { return m_handingOff.load(); }

    // Runs the step on the main thread and waits; see ModuleVCLSync.
    QVariant VCLSync(const TVCLSyncMethod &method, const QVariantList &pars);

protected:
    void work() override;

private:
    void handOff(const std::function<void()> &step);
    // Runs the program; true when it was halted.
    bool runScript();
    void logEscapedError(const script::EscapedError &error);

    TScriptApplicationModule &m_module;
    std::shared_ptr<const script::CompiledProgram> m_program;
    std::atomic<bool> m_gotTerminated{false};
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;
    std::atomic<quint32> m_startTime{0};
    std::atomic<bool> m_handingOff{false};
};
