#pragma once

// The script module: one script with its engine, its global unit "zemu" and
// the libraries in it, the run log, the compile messages and at most one run.

#include "core/system/filestamp.h"
#include "core/text/textfileencoding.h"
#include "script/engine/engine.h"
#include "script/runtime/scriptenums.h"
#include "shell/framework/applicationmodule.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TApplicationFrame;
class TCLIParser;
class TFormsAPI;
class IScriptWindowManager;
class TModuleLog;
class TScriptApplicationModule;
class TScriptFunctionsUnit;
class TScriptGlobalUnit;
class TScriptRunner;

// What a module tells its listeners, in this order of values.
enum TScriptEvent {
    sceScriptChanged,
    sceFilenameChanged,
    sceStarting,
    sceOtherStarting,
    sceEnded,
    sceOtherEnded,
    scePaused,
    sceResumed,
    sceHalting,
    sceLogAdded,
    sceShowModuleLog,
    sceModuleLogModeChanged,
    // A command-line run that shows its page did not compile: the page lists
    // the module's CompileErrors as after a compile of its own.
    sceCompileFailed,
};

// The kind of a compile message.
enum TScriptMessageType { smError = 0, smInfo = 1, smWarning = 2, smUnknown = 3 };

// One compile message. Line and column are 1-based, all 0 without position.
class TCompileErrorEntry
{
public:
    TCompileErrorEntry(QString module, QString error, int line, int column, TScriptMessageType messageType, int length)
        : m_module(std::move(module)), m_error(std::move(error)), m_line(line), m_column(column),
          m_messageType(messageType), m_length(length)
    {
    }

    int Line() const { return m_line; }
    int Column() const { return m_column; }
    const QString &Module() const { return m_module; }
    const QString &Error() const { return m_error; }
    // The length of the word at the position, for highlighting.
    int Length() const { return m_length; }
    TScriptMessageType MessageType() const { return m_messageType; }

private:
    QString m_module;
    QString m_error;
    int m_line;
    int m_column;
    TScriptMessageType m_messageType;
    int m_length;
};

// The unit a compile message names, as the script page's list and the
// command line's log show it: "*MainModule*" as the script's file name without
// folder, or "<main>" for a script without a file; any other unit by its name.
QString CompileErrorUnitText(const QString &module, const QString &scriptFileName);

using TOnScriptEvent = std::function<void(TScriptApplicationModule *sender, TScriptEvent event)>;

namespace scriptlisteners {
struct Slot;
}

// Follows one module: its events arrive on the main thread, but sceLogAdded
// arrives on the thread that wrote the line (the script thread for library
// calls). Freeing the listener takes it off its module's list, and freeing the
// module sets ScriptModule to nullptr.
class TScriptListener : public QObject
{
    Q_OBJECT

public:
    explicit TScriptListener(QObject *parent = nullptr);
    ~TScriptListener() override;

    TScriptApplicationModule *ScriptModule() const;
    void SetScriptModule(TScriptApplicationModule *module);

    void SetOnScriptEvent(TOnScriptEvent handler);

private:
    friend class TScriptApplicationModule;

    std::shared_ptr<scriptlisteners::Slot> m_slot;
    QPointer<TScriptApplicationModule> m_module;
};

// The parts of a run-log line: the time "hh:mm:ss", the kind in 11 characters
// and the text, with further lines indented by 19 blanks, ended by CR LF.
QString FormatRunLogLine(const QTime &time, const QString &text, TLogType kind);

// The search list of includes and units.
// The name itself when it names a file (absolute or from the current folder),
// else the ";"-separated list in order: an entry ending in "*" searches its
// folder and the folders below it, depth first in listing order; any other
// entry is one folder. Empty when nothing is found.
QString FindScriptFile(const QString &fileName, const QString &searchList);
// The file of that name in the folder, else in its subfolders, depth first in
// listing order; each folder is visited once, also through symbolic links.
QString FindFileRecursive(const QString &fileName, const QString &folder);

// Makes the script page of a module in place of an old page; the workbench
// sets it. Without it, showing a script page fails as any page does in a
// build without main windows.
using TScriptPageFactory = std::function<TApplicationFrame *(TScriptApplicationModule *module, bool paramPage)>;
void SetScriptPageFactory(TScriptPageFactory factory);

// The start pages of script modules, in the order of their side-bar items; the
// workbench sets them. Without them the items open nothing and a module starts
// on the page of the page factory.
struct TScriptStartPages
{
    TFrameClass recentScripts;
    TFrameClass wizard;
    TFrameClass tutorials;
    TFrameClass gettingStarted;
};
void SetScriptStartPages(TScriptStartPages pages);

class TScriptApplicationModule : public TApplicationModule
{
    Q_OBJECT

public:
    explicit TScriptApplicationModule(TApplicationManager *owner);
    ~TScriptApplicationModule() override;

    const QString &Filename() const { return m_filename; }
    void SetFilename(const QString &filename);
    const QString &Script() const { return m_script; }
    void SetScript(const QString &script);
    // The script's file as Load read it or the last save wrote it: whether the
    // file on disk is still the one the script's text came from.
    const FileStamp &DiskStamp() const { return m_diskStamp; }
    bool ChangedOnDisk() const { return m_diskStamp.changedOnDisk(m_filename); }

    bool IsCommandLine() const { return m_isCommandLine; }
    int ParamScreenResult() const { return m_paramScreenResult; }
    void SetParamScreenResult(int result) { m_paramScreenResult = result; }
    bool ShowParameterScreens() const { return m_showParameterScreens; }
    void SetShowParameterScreens(bool show) { m_showParameterScreens = show; }
    bool ShowScriptLog() const { return m_showScriptLog; }
    void SetShowScriptLog(bool show) { m_showScriptLog = show; }
    // A run nobody watches: steps that would show a window are refused.
    bool Unattended() const { return m_unattended; }
    void SetUnattended(bool unattended) { m_unattended = unattended; }

    const QList<TCompileErrorEntry> &CompileErrors() const { return m_compileErrors; }
    const script::ScriptEngine &ScriptEngine() const { return *m_engine; }
    TScriptGlobalUnit &ScriptUnit() const { return *m_unit; }
    // The libraries in creation order; an empty slot is nullptr.
    const std::vector<std::unique_ptr<TScriptFunctionsUnit>> &Libraries() const { return m_libraries; }
    TScriptRunner *ScriptRunner() const { return m_runner; }
    const QMap<QString, QString> &ScriptParameters() const { return m_scriptParameters; }
    std::shared_ptr<const script::CompiledProgram> Compiler() const { return m_compiler; }
    script::Debugger &ScriptDebugger() { return m_debugger; }
    const QMap<QString, QString> &Parameters() const { return m_parameters; }

    // Compiles the script; true without errors (warnings and hints allowed).
    bool Compile();
    // Compiles and starts a run; false when compiling failed.
    bool Execute();
    bool IsExecuting() const { return m_runner != nullptr; }
    void Pause();
    void Resume();
    void PauseResume();
    // Halts the run at its next statement; a question it has open is cancelled.
    void Halt();
    // Shows a question of the run (on the main thread) unless the run was halted,
    // so that a halt can close it; question names it in the log of a halt.
    void AskQuestion(const QString &question, const std::function<void()> &ask);
    // Waits, delivering queued calls, until the last run's thread has ended
    // (its end events included).
    void WaitForRunEnd();

    // Appends one run-log line; any thread. sceLogAdded follows on this thread.
    void LogAdd(const QString &text, TLogType kind);
    // The log added since position (0-based); the position moves to the end.
    QString GetLogUpdate(int &position) const;
    QString LogText() const;
    void SaveLog(const QString &fileName) const;

    void Load(const QString &fileName);
    void LoadAndAddRecent(const QString &fileName);
    void Save();
    void SaveAs(const QString &fileName);

    // Saved script parameters under the script's file name.
    void SetParameter(const QString &name, const QString &value, bool store);
    bool TryGetParameter(const QString &name, QString &value) const;
    void ClearParameters();
    // "\\HKEY_CURRENT_USER\Software\Karvel\Quelvar\Scripts\" and the file name.
    QString ParameterKey() const;

    // The module's log of structured results, made with the module.
    TModuleLog &ModuleLog() const { return *m_moduleLog; }
    // The page that embeds parameter screens; not owned, nullptr by default.
    IScriptWindowManager *WindowManager() const { return m_windowManager; }
    void SetWindowManager(IScriptWindowManager *manager) { m_windowManager = manager; }

    // The module's Forms API object, made on the calling thread when first asked.
    TFormsAPI *GetAPI();
    bool APICreated() const { return m_api != nullptr; }
    // Drops and re-creates the API object when it is the only one of the process.
    void FlushAPI();

    static TScriptMessageType GetScriptErrorType(const script::CompileMessage &message);

    TApplicationFrame *ShowScript(TApplicationFrame *oldFrame);
    // The manager's script module, other than except, that holds the file (the
    // same file, however its name is written) and shows pages; nullptr when none.
    static TScriptApplicationModule *FindHolding(const TApplicationManager *manager, const QString &fileName,
                                                 const TScriptApplicationModule *except);
    TApplicationFrame *ShowParam(TApplicationFrame *oldFrame);

    void RunFromCLI(const TCLIParser &parser, bool &exitAfter) override;

    // The text of a source of the last compile: the script for "*MainModule*",
    // else the include or unit of that name; empty when unknown.
    QString SourceText(const QString &sourceName) const;
    // When the current run started (tick count, milliseconds).
    quint32 RunStartTime() const;

    // Fires the event to the module's listeners on the calling thread.
    void NotifyScriptListeners(TScriptEvent event);

    // The tick count of the system in milliseconds, unsigned 32-bit.
    static quint32 TickCount();

protected:
    void DoInit() override;
    void DoCleanup() override;
    TApplicationFrame *GetStartFrame() override;
    // The engine's include and unit handlers: the text of the file found.
    virtual QString DoInclude(const QString &includeName);
    virtual QString DoNeedUnit(const QString &unitName);

private:
    friend class TScriptListener;
    friend class TScriptRunner;

    void addListener(const std::shared_ptr<scriptlisteners::Slot> &slot);
    void removeListener(const std::shared_ptr<scriptlisteners::Slot> &slot);
    void addRecent(const QString &fileName);
    QString searchList() const;
    QString includeText(const QString &fileName, const QString &name);
    void runnerDetached() { m_runner = nullptr; }
    void cancelOpenQuestion();
    void runnerFailed() { m_runFailed.store(true); }
    // The end of a command-line run: its log written (unless logFile is
    // empty) and a failure marked for the exit code.
    void finishCommandLineRun(const QString &logFile, bool failed);
    // The same once the running script has ended, the program serving events meanwhile.
    void finishCommandLineRunAtItsEnd(const QString &logFile);

    QString m_filename;
    QString m_script;
    // The encoding the script file was read in, kept when it is saved.
    TTextFileEncoding m_scriptEncoding = TTextFileEncoding::Ansi;
    FileStamp m_diskStamp;
    QString m_log;
    QMap<QString, QString> m_parameters;
    bool m_showParameterScreens = true;
    bool m_showScriptLog = true;
    bool m_unattended = false;
    // A command-line run opens its log with the compile's warnings, which no
    // compile-error list shows there.
    bool m_logCompileWarnings = false;
    mutable std::mutex m_logLock;
    std::unique_ptr<script::ScriptEngine> m_engine;
    std::shared_ptr<TScriptGlobalUnit> m_unit;
    std::vector<std::unique_ptr<TScriptFunctionsUnit>> m_libraries;
    script::Debugger m_debugger;
    std::shared_ptr<const script::CompiledProgram> m_compiler;
    QMap<QString, QString> m_sources;
    std::unique_ptr<TFormsAPI> m_api;
    TScriptRunner *m_runner = nullptr;
    std::unique_ptr<TScriptRunner> m_runnerThread;
    // Runners whose end could not be waited for because the wait was asked
    // for inside one of their own main-thread steps; reaped later.
    std::vector<std::unique_ptr<TScriptRunner>> m_parkedRunners;
    // The last run ended with an escaped script error or an internal error.
    std::atomic<bool> m_runFailed{false};
    bool m_isCommandLine = false;
    // A question of the run is shown (main thread).
    bool m_questionOpen = false;
    // While a run goes on, a stop signal halts it and the program waits for
    // its end (its log saved by its page) before it ends.
    struct RunHold;
    std::unique_ptr<RunHold> m_runHold;
    QMap<QString, QString> m_scriptParameters;
    QList<TCompileErrorEntry> m_compileErrors;
    int m_paramScreenResult = 0;
    std::unique_ptr<TModuleLog> m_moduleLog;
    IScriptWindowManager *m_windowManager = nullptr;
    mutable std::mutex m_listenerLock;
    QList<std::shared_ptr<scriptlisteners::Slot>> m_listeners;
};
