#include "script/runtime/scriptmodule.h"

#include "core/cli/cliparser.h"
#include "core/system/applicationbasedir.h"
#include "core/system/filewriting.h"
#include "core/system/outputfile.h"
#include "core/system/quelvarexception.h"
#include "core/system/regularfile.h"
#include "core/system/registry.h"
#include "core/system/runinterruption.h"
#include "core/system/registrystore.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "core/text/stringcollection.h"
#include "core/text/textfileencoding.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "script/engine/engine.h"
#include "script/runtime/modulelog/modulelog.h"
#include "script/runtime/scriptfunctionsunit.h"
#include "script/runtime/scriptrunner.h"
#include "shell/framework/applicationmanager.h"
#include "shell/settings/qvarsettings.h"
#include "shell/recentfiles/rcufilelist.h"
#include "shell/startup/exitcode.h"
#include "shell/startup/formapplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QWidget>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTime>

#include <chrono>
#include <memory>

namespace scriptlisteners {

// A listener as its module's list holds it. The lock keeps a listener from
// going while an event is delivered to it on another thread.
struct Slot
{
    std::recursive_mutex mutex;
    TScriptListener *listener = nullptr;
    TOnScriptEvent handler;
};

} // namespace scriptlisteners

namespace scriptmodule {

// Where a compile message points, named as the page's error list names it:
// "orders.p2s [L:3]" in the script, "UHelper [L:7]" in a unit or include it
// reads, so that an error in a used unit is not taken for one of the script.
QString messagePlace(const TCompileErrorEntry &entry, const QString &scriptFileName)
{
    const QString unit = CompileErrorUnitText(entry.Module(), scriptFileName);
    return (unit.isEmpty() ? QString() : unit + QLatin1Char(' ')) + QStringLiteral("[L:")
           + QString::number(entry.Line()) + QLatin1Char(']');
}

TScriptPageFactory &pageFactory()
{
    static TScriptPageFactory factory;
    return factory;
}

TScriptStartPages &startPages()
{
    static TScriptStartPages pages;
    return pages;
}

const QStringList &parameterKeyParts()
{
    static const QStringList parts{QStringLiteral("Software"), QStringLiteral("Karvel"), QStringLiteral("Quelvar"),
                                   QStringLiteral("Scripts")};
    return parts;
}

QString kindText(TLogType kind)
{
    switch (kind) {
    case LogInfo:
        return QStringLiteral(" [Info]    ");
    case LogError:
        return QStringLiteral(" [Error]   ");
    case LogWarning:
        return QStringLiteral(" [Warning] ");
    case LogNone:
        break;
    }
    return QString(11, QLatin1Char(' '));
}

// The RUN file with ".log" in place of its extension, or appended to a name
// without one.
// Whether two names lead to one file (both existing), or spell one path.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

QString defaultLogFile(const QString &runFile)
{
    const QString suffix = QFileInfo(runFile).suffix();
    if (suffix.isEmpty())
        return runFile + QStringLiteral(".log");
    return runFile.left(runFile.size() - suffix.size()) + QStringLiteral("log");
}

// Waits, delivering queued calls, until the runner's thread has ended.
void waitForThread(TScriptRunner &runner)
{
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(&runner, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (!runner.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    runner.join();
}

} // namespace scriptmodule

// --- Listener ----------------------------------------------------------------

TScriptListener::TScriptListener(QObject *parent) : QObject(parent), m_slot(std::make_shared<scriptlisteners::Slot>())
{
    m_slot->listener = this;
}

TScriptListener::~TScriptListener()
{
    {
        std::lock_guard lock(m_slot->mutex);
        m_slot->listener = nullptr;
        m_slot->handler = nullptr;
    }
    if (m_module)
        m_module->removeListener(m_slot);
}

TScriptApplicationModule *TScriptListener::ScriptModule() const
{
    return m_module.data();
}

void TScriptListener::SetScriptModule(TScriptApplicationModule *module)
{
    if (m_module == module)
        return;
    if (m_module)
        m_module->removeListener(m_slot);
    m_module = module;
    if (module)
        module->addListener(m_slot);
}

void TScriptListener::SetOnScriptEvent(TOnScriptEvent handler)
{
    std::lock_guard lock(m_slot->mutex);
    m_slot->handler = std::move(handler);
}

// --- Run-log lines and page factory -------------------------------------------

QString CompileErrorUnitText(const QString &module, const QString &scriptFileName)
{
    if (module != script::mainModuleName)
        return module;
    return scriptFileName.isEmpty() ? QStringLiteral("<main>") : QFileInfo(scriptFileName).fileName();
}

QString FormatRunLogLine(const QTime &time, const QString &text, TLogType kind)
{
    const TStringCollection &sc = *StringCollection;
    QString body = sc.TrimRight(sc.NormalizeTabs(sc.AdjustLineBreaks(text), 0), QLatin1Char(' '));
    if (body.contains(QLatin1Char('\n')))
        body = sc.IndentBlock(body, 19).mid(19);
    return time.toString(QStringLiteral("hh:mm:ss")) + scriptmodule::kindText(kind) + body + QStringLiteral("\r\n");
}

void SetScriptPageFactory(TScriptPageFactory factory)
{
    scriptmodule::pageFactory() = std::move(factory);
}

void SetScriptStartPages(TScriptStartPages pages)
{
    scriptmodule::startPages() = std::move(pages);
}

// --- Module ------------------------------------------------------------------

// A run going on: a stop signal halts it as its Stop button does, and the
// program, held, ends only once the run has ended and its page has saved its log.
struct TScriptApplicationModule::RunHold
{
    explicit RunHold(TScriptApplicationModule &module, quint64 serial)
        : haltOnSignal([&module] { module.Halt(); }), application(TFormApplication::instance()), run(serial)
    {
        if (application)
            application->holdCommandRun();
    }
    ~RunHold()
    {
        if (application)
            application->releaseCommandRun();
    }
    RunHold(const RunHold &) = delete;
    RunHold &operator=(const RunHold &) = delete;

    TRunInterruptListener haltOnSignal;
    QPointer<TFormApplication> application;
    quint64 run;
};

TScriptApplicationModule::TScriptApplicationModule(TApplicationManager *owner) : TApplicationModule(owner) {}

TScriptApplicationModule::~TScriptApplicationModule() = default;

quint32 TScriptApplicationModule::TickCount()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TScriptApplicationModule::DoInit()
{
    TApplicationModule::DoInit();
    m_isCommandLine = false;
    m_showParameterScreens = true;
    m_paramScreenResult = 0;
    m_moduleLog = std::make_unique<TModuleLog>();
    m_engine = std::make_unique<script::ScriptEngine>();
    m_unit = std::make_shared<TScriptGlobalUnit>();
    for (const TScriptLibrarySlot &slot : ScriptLibrarySlots()) {
        std::unique_ptr<TScriptFunctionsUnit> library;
        if (slot.create) {
            library = slot.create(*this);
            library->Init();
        }
        m_libraries.push_back(std::move(library));
    }
    m_engine->attachUnit(m_unit);
    m_engine->setIncludeHandler([this](const QString &name) { return DoInclude(name); });
    m_engine->setUnitHandler([this](const QString &name) { return DoNeedUnit(name); });
    m_showScriptLog = true;
    setTitle(QStringLiteral("Script"));
    try {
        SetScript(StringCollection->LoadStr(GetApplicationBaseDir() + QStringLiteral("Templates/script_simple.p2t")));
    } catch (const std::exception &) {
        // A missing template leaves the new script empty.
    }
    // The pages of these items come with the workbench.
    const TScriptStartPages &pages = scriptmodule::startPages();
    AddSidebarItem(QStringLiteral("Recent Scripts"), pages.recentScripts, 10);
    AddSidebarItem(QStringLiteral("New Script Wizard"), pages.wizard, 11);
    AddSidebarItem(QStringLiteral("Tutorial Scripts"), pages.tutorials, 12);
    AddSidebarItem(QStringLiteral("Getting Started ..."), pages.gettingStarted, 13);
}

void TScriptApplicationModule::DoCleanup()
{
    // A run in progress is halted and its thread's end waited for, so that it
    // never outlives what it uses.
    if (m_runner) {
        m_debugger.halt();
        m_runner->SetGotTerminated(true);
    }
    WaitForRunEnd();
    for (const std::unique_ptr<TScriptRunner> &runner : m_parkedRunners)
        scriptmodule::waitForThread(*runner);
    m_parkedRunners.clear();
    {
        std::lock_guard lock(m_listenerLock);
        m_listeners.clear();
    }
    m_engine.reset();
    m_api.reset();
    m_compileErrors.clear();
    m_scriptParameters.clear();
    m_parameters.clear();
    TApplicationModule::DoCleanup();
}

TApplicationFrame *TScriptApplicationModule::GetStartFrame()
{
    // The recent scripts when there are any, else the way in for a new user.
    const TScriptStartPages &pages = scriptmodule::startPages();
    if (pages.recentScripts.isValid() && pages.gettingStarted.isValid()) {
        TRCUFileList recent;
        recent.SetText(QvarSettings().ScriptRCUFiles());
        return recent.FileCount() > 0 ? pages.recentScripts.create(this) : pages.gettingStarted.create(this);
    }
    const TScriptPageFactory &factory = scriptmodule::pageFactory();
    return factory ? factory(this, true) : nullptr;
}

void TScriptApplicationModule::SetFilename(const QString &filename)
{
    if (filename == m_filename)
        return;
    m_filename = filename;
    // A name given without reading the file: nothing was read from it.
    m_diskStamp = FileStamp();
    NotifyScriptListeners(sceFilenameChanged);
}

void TScriptApplicationModule::SetScript(const QString &script)
{
    if (script == m_script)
        return;
    m_script = script;
    NotifyScriptListeners(sceScriptChanged);
}

// --- Listeners ----------------------------------------------------------------

void TScriptApplicationModule::addListener(const std::shared_ptr<scriptlisteners::Slot> &slot)
{
    std::lock_guard lock(m_listenerLock);
    if (!m_listeners.contains(slot))
        m_listeners.append(slot);
}

void TScriptApplicationModule::removeListener(const std::shared_ptr<scriptlisteners::Slot> &slot)
{
    std::lock_guard lock(m_listenerLock);
    m_listeners.removeAll(slot);
}

void TScriptApplicationModule::NotifyScriptListeners(TScriptEvent event)
{
    QList<std::shared_ptr<scriptlisteners::Slot>> snapshot;
    {
        std::lock_guard lock(m_listenerLock);
        snapshot = m_listeners;
    }
    for (const std::shared_ptr<scriptlisteners::Slot> &slot : std::as_const(snapshot)) {
        std::lock_guard lock(slot->mutex);
        if (slot->listener && slot->handler)
            slot->handler(this, event);
    }
}

// --- Compile and run ------------------------------------------------------------

TScriptMessageType TScriptApplicationModule::GetScriptErrorType(const script::CompileMessage &message)
{
    switch (message.kind) {
    case script::CompileMessage::Kind::Error:
        return smError;
    case script::CompileMessage::Kind::Warning:
        return smWarning;
    case script::CompileMessage::Kind::Hint:
        return smInfo;
    }
    return smUnknown;
}

QString TScriptApplicationModule::SourceText(const QString &sourceName) const
{
    return m_sources.value(sourceName);
}

bool TScriptApplicationModule::Compile()
{
    if (IsExecuting())
        throw SystemException(QStringLiteral("Internal Error: Can't compile while a program is running!"));
    m_sources.clear();
    m_sources.insert(script::mainModuleName, m_script);
    script::CompileResult result;
    try {
        result = m_engine->compile(m_script);
    } catch (const RunInterruptedException &e) {
        // A stop during a long compile: the compile ends there, told as its error.
        m_compiler.reset();
        m_compileErrors = {TCompileErrorEntry(QString(), QStringLiteral("Compile stopped by ") + RunInterruptSignalName(e.signalNumber()), 0, 0, smError, 0)};
        return false;
    }
    m_compiler = result.program;
    m_compileErrors.clear();
    for (const script::CompileMessage &message : result.messages) {
        if (message.line <= 0) {
            m_compileErrors.append(TCompileErrorEntry(QString(), message.text, 0, 0, smUnknown, 0));
            continue;
        }
        const QString word = StringCollection->ExtractWordAt(SourceText(message.source), message.line,
                                                             message.column - 1, TStringCollection::WordSeparators());
        m_compileErrors.append(TCompileErrorEntry(message.source, message.text, message.line, message.column,
                                                  GetScriptErrorType(message), int(word.size())));
    }
    return !result.hasErrors() && m_compiler;
}

bool TScriptApplicationModule::Execute()
{
    m_paramScreenResult = 0;
    if (IsExecuting())
        throw SystemException(QStringLiteral("Internal Error: a script is already executing!"));
    // The previous runner may still be handing its last events to this thread.
    WaitForRunEnd();
    if (!Compile())
        return false;
    {
        std::lock_guard lock(m_logLock);
        m_log.clear();
    }
    if (m_logCompileWarnings) {
        for (const TCompileErrorEntry &entry : std::as_const(m_compileErrors)) {
            if (entry.MessageType() == smWarning)
                LogAdd(QStringLiteral("***SCRIPT COMPILE WARNING: ") + scriptmodule::messagePlace(entry, m_filename)
                           + QLatin1Char(' ') + entry.Error(),
                       LogWarning);
        }
    }
    m_runFailed.store(false);
    m_runnerThread = std::make_unique<TScriptRunner>(*this, m_compiler);
    m_runner = m_runnerThread.get();
    static quint64 runs = 0;
    const quint64 run = ++runs;
    m_runHold = std::make_unique<RunHold>(*this, run);
    // Queued: the thread has sent its end events (the page's log saved) when it finishes.
    connect(m_runner, &QThread::finished, this, [this, run] {
        if (m_runHold && m_runHold->run == run)
            m_runHold.reset();
    }, Qt::QueuedConnection);
    m_runner->start();
    // A stop that came while the script was compiled halts the run before its first statement.
    if (RunInterruptSignal())
        Halt();
    return true;
}

void TScriptApplicationModule::WaitForRunEnd()
{
    // Runners parked earlier are gone once they have finished.
    std::erase_if(m_parkedRunners, [](const std::unique_ptr<TScriptRunner> &runner) { return runner->isFinished(); });
    if (!m_runnerThread)
        return;
    if (m_runnerThread->HandingOff()) {
        // Asked from inside one of the runner's own steps (a listener of its
        // end starting the next run): waiting here would wait for ourselves.
        m_parkedRunners.push_back(std::move(m_runnerThread));
    } else {
        scriptmodule::waitForThread(*m_runnerThread);
        m_runnerThread.reset();
    }
    m_runner = nullptr;
}

quint32 TScriptApplicationModule::RunStartTime() const
{
    const TScriptRunner *runner = m_runner;
    return runner ? runner->StartTime() : 0;
}

void TScriptApplicationModule::Pause()
{
    if (!IsExecuting())
        return;
    try {
        if (m_debugger.state() != script::Debugger::State::Running)
            return;
        m_debugger.suspend();
        LogAdd(QStringLiteral("Script execution paused ..."), LogInfo);
        NotifyScriptListeners(scePaused);
    } catch (const std::exception &) {
        LogAdd(QStringLiteral("pausing script failed!"), LogError);
    }
}

void TScriptApplicationModule::Resume()
{
    if (!IsExecuting())
        return;
    const script::Debugger::State state = m_debugger.state();
    if (state != script::Debugger::State::Suspended && state != script::Debugger::State::Suspending)
        return;
    try {
        LogAdd(QStringLiteral("Script execution resumed ..."), LogInfo);
        NotifyScriptListeners(sceResumed);
        m_debugger.resume();
    } catch (const std::exception &) {
        LogAdd(QStringLiteral("resuming script failed!"), LogError);
    }
}

void TScriptApplicationModule::PauseResume()
{
    const script::Debugger::State state = m_debugger.state();
    if (state == script::Debugger::State::Suspended || state == script::Debugger::State::Suspending)
        Resume();
    else
        Pause();
}

void TScriptApplicationModule::Halt()
{
    if (!IsExecuting())
        return;
    NotifyScriptListeners(sceHalting);
    // The engine is asked to stop before a Sleep is woken, so that the run
    // stops at the statement after the Sleep rather than running it.
    m_debugger.halt();
    m_runner->SetGotTerminated(true);
    cancelOpenQuestion();
}

void TScriptApplicationModule::AskQuestion(const QString &question, const std::function<void()> &ask)
{
    // A halted run asks nothing more: it stops inside the call that asks.
    if (m_runner && m_runner->GotTerminated())
        return;
    m_questionOpen = true;
    // The dialog is open before this thread serves any event (a stop among them).
    ConsoleLog(QStringLiteral("TScriptApplicationModule.ask ") + question.simplified());
    const auto closed = qScopeGuard([this] { m_questionOpen = false; });
    ask();
}

void TScriptApplicationModule::cancelOpenQuestion()
{
    // The question's dialogs (a browse dialog may be open over it) close, the
    // top one first, also those that refuse Escape; the call that asked then
    // halts the run without giving their answer to the script.
    if (!m_questionOpen)
        return;
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->hide();
    }
}

// --- Run log --------------------------------------------------------------------

void TScriptApplicationModule::LogAdd(const QString &text, TLogType kind)
{
    const QString line = FormatRunLogLine(QTime::currentTime(), text, kind);
    {
        std::lock_guard lock(m_logLock);
        m_log += line;
    }
    NotifyScriptListeners(sceLogAdded);
}

QString TScriptApplicationModule::GetLogUpdate(int &position) const
{
    std::lock_guard lock(m_logLock);
    const qsizetype length = m_log.size();
    if (position < 0 || position >= length)
        return QString();
    const QString update = m_log.mid(position);
    position = int(length);
    return update;
}

QString TScriptApplicationModule::LogText() const
{
    std::lock_guard lock(m_logLock);
    return m_log;
}

void TScriptApplicationModule::SaveLog(const QString &fileName) const
{
    // One encoding for every run, whatever the log holds.
    StringCollection->SaveStr(LogText(), fileName, UnicodeSaveMode());
}

// --- Files ----------------------------------------------------------------------

void TScriptApplicationModule::Load(const QString &fileName)
{
    // A script is read from a regular file only: a pipe would block the load.
    RequireRegularFile(fileName);
    // Stamped before it is read: a write while it is read shows as a change.
    const FileStamp stamp = FileStamp::ofFile(fileName);
    TTextFileEncoding encoding = TTextFileEncoding::Ansi;
    const QString text = LoadTextFile(fileName, encoding);
    SetScript(text);
    SetFilename(fileName);
    m_diskStamp = stamp;
    m_scriptEncoding = encoding;
}

void TScriptApplicationModule::LoadAndAddRecent(const QString &fileName)
{
    Load(fileName);
    addRecent(fileName);
}

void TScriptApplicationModule::Save()
{
    SaveAs(m_filename);
}

void TScriptApplicationModule::SaveAs(const QString &fileName)
{
    SaveTextFile(m_script, fileName, m_scriptEncoding);
    SetFilename(fileName);
    m_diskStamp = FileStamp::ofFile(fileName);
    addRecent(fileName);
}

void TScriptApplicationModule::addRecent(const QString &fileName)
{
    TQvarSettings &settings = QvarSettings();
    // A name relative to the current folder names another file once the program
    // runs from elsewhere: the lists keep the whole path.
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    TRCUFileList files;
    files.SetText(settings.ScriptRCUFiles());
    files.AddFile(absolute);
    TRCUFileList folders;
    folders.SetText(settings.ScriptRCUDirs());
    folders.AddDirectory(QFileInfo(fileName).absolutePath());
    settings.setScriptRCUFiles(files.Text());
    settings.setScriptRCUDirs(folders.Text());
    settings.setScript_LastFilename(absolute);
    settings.SaveSettings();
}

QString TScriptApplicationModule::searchList() const
{
    QString folder;
    if (!m_filename.isEmpty())
        folder = QFileInfo(m_filename).absolutePath() + QLatin1Char('/');
    return folder + QLatin1Char(';') + QvarSettings().Script_UnitFolderList();
}

QString TScriptApplicationModule::includeText(const QString &fileName, const QString &name)
{
    const QString text = StringCollection->LoadStr(fileName);
    m_sources.insert(name, text);
    return text;
}

QString TScriptApplicationModule::DoInclude(const QString &includeName)
{
    const QString file = FindScriptFile(includeName, searchList());
    if (file.isEmpty())
        throw SystemException(QStringLiteral("Include file not found \"%1\"").arg(includeName));
    return includeText(file, includeName);
}

QString TScriptApplicationModule::DoNeedUnit(const QString &unitName)
{
    const QString file = FindScriptFile(unitName + QStringLiteral(".p2s"), searchList());
    if (file.isEmpty())
        throw SystemException(QStringLiteral("Unit file name not found \"%1\"").arg(unitName));
    return includeText(file, unitName);
}

// --- Saved parameters --------------------------------------------------------------

QString TScriptApplicationModule::ParameterKey() const
{
    return QStringLiteral("\\\\HKEY_CURRENT_USER\\Software\\Karvel\\Quelvar\\Scripts\\") + QFileInfo(m_filename).fileName()
        + QLatin1Char('\\');
}

void TScriptApplicationModule::SetParameter(const QString &name, const QString &value, bool store)
{
    m_parameters.insert(name.toUpper(), value);
    // Written by key and name, as TryGetParameter reads it: a path text would
    // glue a one-character name to the script's key.
    if (store && !m_filename.isEmpty()) {
        RegistryStore(RegistryRoot::CurrentUser)
            .writeValue(scriptmodule::parameterKeyParts() + QStringList{QFileInfo(m_filename).fileName()}, name,
                        RegistryValue::fromString(value));
    }
}

bool TScriptApplicationModule::TryGetParameter(const QString &name, QString &value) const
{
    if (m_filename.isEmpty())
        return false;
    const QStringList key = scriptmodule::parameterKeyParts() + QStringList{QFileInfo(m_filename).fileName()};
    const std::optional<RegistryValue> stored = RegistryStore(RegistryRoot::CurrentUser).readValue(key, name);
    if (!stored)
        return false;
    switch (stored->type) {
    case RegistryValue::Type::String:
        value = stored->text;
        break;
    case RegistryValue::Type::Integer:
        value = QString::number(stored->number);
        break;
    case RegistryValue::Type::Binary:
        value.clear();
        break;
    }
    return true;
}

void TScriptApplicationModule::ClearParameters()
{
    m_parameters.clear();
    if (m_filename.isEmpty())
        return;
    RegistryStore(RegistryRoot::CurrentUser)
        .deleteKey(scriptmodule::parameterKeyParts() + QStringList{QFileInfo(m_filename).fileName()});
}

// --- Forms API ---------------------------------------------------------------------

TFormsAPI *TScriptApplicationModule::GetAPI()
{
    if (!m_api)
        m_api = std::make_unique<TFormsAPI>();
    return m_api.get();
}

void TScriptApplicationModule::FlushAPI()
{
    if (!m_api || FormsAPIInstanceCount.load() != 1)
        return;
    const bool ignoreMissing = m_api->IgnoreMissingReferences();
    const QString connection = m_api->connection();
    m_api.reset();
    m_api = std::make_unique<TFormsAPI>();
    m_api->SetIgnoreMissingReferences(ignoreMissing);
    if (connection.isEmpty())
        return;
    try {
        m_api->API_Connect(connection);
    } catch (const std::exception &) {
        // The new object stays unconnected.
    }
}

// --- Pages ---------------------------------------------------------------------------

TApplicationFrame *TScriptApplicationModule::ShowScript(TApplicationFrame *oldFrame)
{
    const TScriptPageFactory &factory = scriptmodule::pageFactory();
    if (!factory)
        throw SystemException(QStringLiteral("Application manager has no GUI frontend for replacing frames"));
    TApplicationFrame *frame = factory(this, false);
    ApplicationManager()->ReplaceFrame(frame, oldFrame, true);
    CloseAllIfCanExcept(frame);
    return frame;
}

TScriptApplicationModule *TScriptApplicationModule::FindHolding(const TApplicationManager *manager,
                                                                const QString &fileName,
                                                                const TScriptApplicationModule *except)
{
    if (!manager || fileName.isEmpty())
        return nullptr;
    const QFileInfo wanted(fileName);
    for (TApplicationModule *module : manager->Modules()) {
        auto *script = qobject_cast<TScriptApplicationModule *>(module);
        if (script && script != except && !script->Filename().isEmpty() && !script->Frames().isEmpty()
            && QFileInfo(script->Filename()) == wanted)
            return script;
    }
    return nullptr;
}

TApplicationFrame *TScriptApplicationModule::ShowParam(TApplicationFrame *oldFrame)
{
    const TScriptPageFactory &factory = scriptmodule::pageFactory();
    const TFrameClass &recentScripts = scriptmodule::startPages().recentScripts;
    if (!recentScripts.isValid() && !factory)
        throw SystemException(QStringLiteral("Application manager has no GUI frontend for replacing frames"));
    TApplicationFrame *frame = recentScripts.isValid() ? recentScripts.create(this) : factory(this, true);
    ApplicationManager()->ReplaceFrame(frame, oldFrame, true);
    return frame;
}

// --- Command line ----------------------------------------------------------------------

void TScriptApplicationModule::RunFromCLI(const TCLIParser &parser, bool &exitAfter)
{
    setRunningFromCLI(true);
    m_showParameterScreens = false;
    if (parser.Command() != cmdScriptRun)
        throw SystemException(QStringLiteral("Called the ScriptApplicationModule with an unhandled command line command."));
    m_isCommandLine = true;
    QString runFile;
    try {
        runFile = parser.GetAndRemoveRequiredParameter(QStringLiteral("RUN"));
    } catch (const InvalidParameterException &e) {
        throw InvalidParameterException::fromProblems({e.message()});
    }
    m_showParameterScreens = parser.GetAndRemoveSwitchParameter(QStringLiteral("SHOWPARAMSCREEN"));
    m_showScriptLog = parser.GetAndRemoveSwitchParameter(QStringLiteral("SHOWSCRIPTLOG"));
    // Without a display the page would stay open unseen, and the program with it.
    const TFormApplication *runningApplication = TFormApplication::instance();
    if (m_showScriptLog && runningApplication && !runningApplication->runMode().hasDisplay)
        throw InvalidParameterException::fromProblems(
            {QStringLiteral("SHOWSCRIPTLOG needs a display to show the script page.")});
    const bool noLog = parser.GetAndRemoveSwitchParameter(QStringLiteral("NOLOG"));
    const QString logFile = parser.GetAndRemoveParameter(QStringLiteral("LOG"), QString());
    if (const TFormApplication *application = TFormApplication::instance())
        m_unattended = application->runMode().unattended;
    else
        m_unattended = !m_showScriptLog && !m_showParameterScreens;

    if (!parser.CommandWord().isEmpty())
        m_scriptParameters.insert(parser.CommandWord().toUpper(), QString());
    for (auto it = parser.Parameters().cbegin(); it != parser.Parameters().cend(); ++it)
        m_scriptParameters.insert(it.key().toUpper(), it.value());

    // The log's folder is checked before the script runs, so that a run is
    // never done for nothing; a script that cannot be read is the user's to mend.
    // The log's path is fixed here: a script that changes the current folder
    // keeps its log where the run began.
    const QString saveTo = noLog ? QString()
                                 : QFileInfo(logFile.isEmpty() ? scriptmodule::defaultLogFile(runFile) : logFile)
                                       .absoluteFilePath();
    if (!saveTo.isEmpty() && QFileInfo::exists(runFile)) {
        // The log never replaces the script it is the log of, nor a file the
        // write rule keeps (read-only, a pipe, a device, a link to nothing).
        if (scriptmodule::sameFile(saveTo, runFile))
            throw InvalidParameterException::fromProblems(
                {QStringLiteral("LOG: \"%1\" is the script the run reads").arg(logFile)});
        QString problem = OutputFileProblem(saveTo);
        if (problem.isEmpty()) {
            if (const QString refusal = FileWriteRefusal(saveTo); !refusal.isEmpty())
                problem = QStringLiteral("\"%1\" cannot be written. %2").arg(saveTo, refusal);
        }
        if (!problem.isEmpty())
            throw InvalidParameterException::fromProblems({QStringLiteral("LOG: ") + problem});
    }
    m_logCompileWarnings = true;
    try {
        Load(runFile);
    } catch (const QuelvarException &e) {
        throw UserErrorException(QStringLiteral("The script \"%1\" cannot be read: %2").arg(runFile, e.message()));
    }
    if (m_showScriptLog) {
        exitAfter = false;
        ShowScript(nullptr);
        // The page stays live while the run goes on: its clicks and keys (its
        // Stop among them) are served by the program's own event loop, and the
        // log is written once the run has ended.
        if (Execute()) {
            finishCommandLineRunAtItsEnd(saveTo);
            return;
        }
    } else if (Execute()) {
        // Ctrl+C or SIGTERM halts the run as its Stop button does: the run ends at
        // its next statement and its log is written with the "aborted" line.
        const TRunInterruptListener haltOnSignal([this] { Halt(); });
        if (RunInterruptSignal())
            Halt();
        // Every hand-off of the run, its last events included, is served here.
        WaitForRunEnd();
        finishCommandLineRun(saveTo, m_runFailed.load());
        return;
    }
    for (const TCompileErrorEntry &entry : std::as_const(m_compileErrors)) {
        LogAdd(QStringLiteral("***SCRIPT COMPILE ERROR: ") + scriptmodule::messagePlace(entry, runFile)
                   + QLatin1Char(' ') + entry.Error(),
               LogError);
    }
    if (m_showScriptLog)
        NotifyScriptListeners(sceCompileFailed);
    finishCommandLineRun(saveTo, true);
}

void TScriptApplicationModule::finishCommandLineRun(const QString &logFile, bool failed)
{
    if (!logFile.isEmpty()) {
        try {
            SaveLog(logFile);
        } catch (const QuelvarException &e) {
            throw UserErrorException(QStringLiteral("The log \"%1\" cannot be written: %2").arg(logFile, e.message()));
        }
    }
    if (failed)
        MarkRunFailed();
}

void TScriptApplicationModule::finishCommandLineRunAtItsEnd(const QString &logFile)
{
    // Called once, from the thread's end or from here when it had already ended.
    const QPointer<TScriptRunner> runner(m_runnerThread.get());
    // Ctrl+C or SIGTERM halts the run as its Stop button does; the program waits
    // for the run's end and its log, and then ends.
    struct Pending
    {
        Pending() = default;
        Pending(const Pending &) = delete;
        Pending &operator=(const Pending &) = delete;
        ~Pending() { release(); }
        void release()
        {
            haltOnSignal.reset();
            if (application)
                application->releaseCommandRun();
            application = nullptr;
        }
        bool pending = true;
        std::unique_ptr<TRunInterruptListener> haltOnSignal;
        QPointer<TFormApplication> application;
    };
    auto pending = std::make_shared<Pending>();
    pending->haltOnSignal = std::make_unique<TRunInterruptListener>([this] { Halt(); });
    pending->application = TFormApplication::instance();
    if (pending->application)
        pending->application->holdCommandRun();
    if (RunInterruptSignal())
        Halt();
    const QPointer<TScriptApplicationModule> self(this);
    const auto finish = [self, runner, pending, logFile] {
        if (!pending->pending || !self || !runner)
            return;
        pending->pending = false;
        const auto release = qScopeGuard([pending] { pending->release(); });
        // The thread has sent its last signal; its end is a moment away.
        runner->join();
        self->finishCommandLineRun(logFile, self->m_runFailed.load());
    };
    connect(runner.data(), &QThread::finished, this, finish, Qt::QueuedConnection);
    if (runner->isFinished())
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
}
