#include "shell/startup/formapplication.h"

#include "core/cli/cliparser.h"
#include "core/cli/logger.h"
#include "core/system/applicationbasedir.h"
#include "core/system/programend.h"
#include "core/system/runinterruption.h"
#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "model/compare/comparetypes.h"
#include "oracleapi/reports/reportsapi.h"
#include "shell/apiselector/apiselector.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/mainwindow/formmain.h"
#include "shell/mainwindow/shellmodules.h"
#include "shell/settings/qvarsettings.h"
#include "shell/settingspages/startpagehook.h"
#include "shell/startpage/newapplicationmodule.h"
#include "shell/startup/consoleoutput.h"
#include "shell/startup/crashreporter.h"
#include "shell/startup/exitcode.h"
#include "shell/update/startupcheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <utility>

namespace shellformapp {

TFormApplication *&instance()
{
    static TFormApplication *application = nullptr;
    return application;
}

QStringList versionParts(const QString &fileVersion)
{
    return fileVersion.split(QLatin1Char('.'));
}

QString errorMessage(const std::exception &e)
{
    const auto *own = dynamic_cast<const QuelvarException *>(&e);
    return own ? own->message() : QString::fromUtf8(e.what());
}

// What a run without a display tells when its command would show pages.
QString noDisplayText(const TCLIParser &parser)
{
    const QString word = parser.CommandWord().toUpper();
    if (parser.Command() == cmdFile || word.isEmpty())
        return QStringLiteral("opening a file shows it in a window, which needs a display");
    return word + QStringLiteral(" without OUT shows its result in a window, which needs a display: "
                                 "give OUT=<report file> to write a report instead");
}

} // namespace shellformapp

QString ApplicationVersionText(const QString &fileVersion)
{
    const QStringList parts = shellformapp::versionParts(fileVersion);
    const QString major = parts.value(0, QStringLiteral("0"));
    const QString minor = parts.value(1, QStringLiteral("0"));
    return QStringLiteral("V%1.%2(%3)").arg(major, minor).arg(ApplicationBuildNumber(fileVersion));
}

int ApplicationBuildNumber(const QString &fileVersion)
{
    return shellformapp::versionParts(fileVersion).value(3).toInt();
}

QString ApplicationTitleText(const QString &name, const QString &version, const QString &apiName)
{
    QString title = name + QLatin1Char(' ') + version;
    if (apiName.isEmpty())
        return title;
    while (title.endsWith(QLatin1Char(')')))
        title.chop(1);
    return title + QStringLiteral(" using ") + apiName + QLatin1Char(')');
}

bool IsUpdateCheckDue(const QDateTime &now, const QDateTime &lastCheck)
{
    return now.addDays(-1) > lastCheck || now.addDays(1) < lastCheck;
}

TRunMode TRunMode::of(const TCLIParser &parser, bool hasDisplay)
{
    TRunMode mode;
    mode.hasDisplay = hasDisplay;
    const bool withOutput = parser.Command() != cmdNone && parser.GetAndRemoveSwitchParameter(QStringLiteral("OUT"));
    const bool silentScript = parser.Command() == cmdScriptRun
        && !parser.GetAndRemoveSwitchParameter(QStringLiteral("SHOWSCRIPTLOG"))
        && !parser.GetAndRemoveSwitchParameter(QStringLiteral("SHOWPARAMSCREEN"));
    mode.unattended = !hasDisplay || withOutput || silentScript;
    return mode;
}

TFormApplication::TFormApplication(TCommandTable commands, const TApplicationVersionInfo &version, TRunMode runMode,
                                   TInstallationAccess installations, QObject *parent)
    : QObject(parent),
      m_commands(std::move(commands)),
      m_runMode(runMode),
      m_installations(std::move(installations)),
      m_manager(std::make_unique<TApplicationManager>())
{
    shellformapp::instance() = this;
    // Pages are shown only where a person can see them: without a display a
    // module that would show one fails instead of waiting for nobody.
    if (m_runMode.hasDisplay)
        bindFrontEnd();
    // The program ends when its last main window goes, not when Qt sees no
    // visible window (a window without tabs waits hidden for its release).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setQuitOnLastWindowClosed(false);
    m_helpFile = GetApplicationBaseDir() + QStringLiteral("Help/index.htm");
    m_name = version.productName;
    m_version = ApplicationVersionText(version.fileVersion);
    m_build = ApplicationBuildNumber(version.fileVersion);
    updateTitle();
    // Ctrl+C, SIGTERM or SIGHUP ends the program; a run stops by its own
    // means first (its module listens, its steps look between items) and ends
    // the program when it has stopped.
    m_interruptListener = std::make_unique<TRunInterruptListener>([this] {
        if (m_runningCommands == 0 && !m_finished)
            finish(ExitSuccess);
    });
    QMetaObject::invokeMethod(this, &TFormApplication::handleFirstStart, Qt::QueuedConnection);
}

TFormApplication::~TFormApplication()
{
    m_destroying = true;
    // The windows go first and let go of their pages (which belong to their
    // modules); then the manager frees the modules still alive, each with its
    // pages, with nobody left to show them.
    const QList<TFormMain *> windows = m_mainForms;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        delete *it;
    m_mainForms.clear();
    m_manager->OnShowFrame = nullptr;
    m_manager->OnShowFrameAfter = nullptr;
    m_manager->OnReplaceFrame = nullptr;
    m_manager->OnFrameRemoved = nullptr;
    m_manager->OnFrameInfoUpdated = nullptr;
    m_manager->OnFrameActionUpdated = nullptr;
    if (m_runMode.hasDisplay) {
        SelectorWindowOpener() = nullptr;
        TStartupUpdateCheck::NewVersionBanner() = nullptr;
        NewStartPageOpener() = nullptr;
    }
    m_manager.reset();
    if (shellformapp::instance() == this)
        shellformapp::instance() = nullptr;
}

TFormApplication *TFormApplication::instance()
{
    return shellformapp::instance();
}

void TFormApplication::setApplicationName(const QString &name)
{
    m_name = name;
    updateTitle();
}

void TFormApplication::setApplicationVersion(const QString &version)
{
    m_version = version;
    updateTitle();
}

void TFormApplication::setApplicationAPIName(const QString &apiName)
{
    m_apiName = apiName;
    updateTitle();
}

void TFormApplication::updateTitle()
{
    m_title = ApplicationTitleText(m_name, m_version, m_apiName);
    emit titleChanged(m_title);
}

void TFormApplication::handleFirstStart()
{
    if (!m_firstStart)
        return;
    m_firstStart = false;
    try {
        InitAll();
    } catch (const std::exception &e) {
        finish(reportRunError(e));
    }
}

void TFormApplication::InitAll()
{
    // A usage text reads no setting.
    if (answerWithoutInstallation())
        return;
    // A misspelled option is told, and the run goes on without it.
    for (const QString &name : m_commands.unknownOptions(CLIParser()))
        WriteUserError(QStringLiteral("unknown option ") + name + QStringLiteral(" (ignored)"));

    TQvarSettings &settings = QvarSettings();
    const TCLIParser &parser = CLIParser();
    MetadataLanguage = settings.LanguageAPI();
    ReportsLabelLanguage = settings.LanguageAPI();

    if (!parser.FormsPath().isEmpty()) {
        const QByteArray path = parser.FormsPath().toLocal8Bit();
        for (const char *name : {"FORMS50_PATH", "FORMS60_PATH", "FORMS90_PATH", "FORMS_PATH"})
            qputenv(name, path);
    }

    TInstallationChoiceInput input;
    input.apiVersion = parser.APIVersion();
    input.apiText = parser.GetAndRemoveParameter(QStringLiteral("API"), QString());
    input.apiLocation = parser.APILocation();
    input.savedVersion = settings.FormsAPI_Version();
    input.savedLocation = settings.FormsAPI_Location();
    input.dontAsk = settings.FormsAPI_VersionDontAsk();
    input.stopAtUnusableOption = m_runMode.unattended;
    const TInstallationChoiceResult choice = ChooseFormsInstallation(input, m_installations);
    m_choiceErrors = choice.errors;

    if (!choice.unusableOption.isEmpty()) {
        WriteUserError(QStringLiteral("No usable Forms installation for <\"") + choice.unusableOption
                       + QStringLiteral("\">!"));
        finish(ExitInvalidUsage);
        return;
    }
    // The start page the selector leaves in its tab, when a command's own pages
    // are to take over from it.
    QPointer<TApplicationModule> selectorsStartPage;
    if (m_installations.currentShortName().isEmpty() && m_runMode.hasDisplay && !m_runMode.unattended
        && m_manager->OnShowFrame) {
        // A person chooses in the API selector; the start-up waits for it. A
        // selector closed without a choice ends the program.
        TAPISelectorApplicationModule::Installations() = m_installations;
        RunInstallationSelector(m_manager.get());
        // A stop at the selector ends the program with the signal's exit code.
        if (RunInterruptSignal()) {
            finish(ExitSuccess);
            return;
        }
        if (m_installations.currentShortName().isEmpty()) {
            // A command that cannot run says why; closing the selector of a
            // plain start is an answer of its own.
            if (parser.Command() != cmdNone)
                reportNoInstallation(choice);
            finish(parser.Command() == cmdNone ? ExitSuccess : ExitRunFailed);
            return;
        }
        if (parser.Command() != cmdNone)
            selectorsStartPage = m_manager->ContainsModuleClass<TNewApplicationModule>();
    }
    if (m_installations.currentShortName().isEmpty()) {
        // Without a display, in an unattended run or without windows to show
        // the API selector in, the installation cannot be asked for.
        reportNoInstallation(choice);
        finish(ExitRunFailed);
        return;
    }
    StartApplication();
    // A command that opened pages shows them as a start without the selector
    // would: the selector's start page goes.
    if (selectorsStartPage) {
        const bool othersShown = std::any_of(m_manager->Frames().begin(), m_manager->Frames().end(),
                                             [&](const TApplicationFrame *frame) {
                                                 return frame->Module() != selectorsStartPage.data();
                                             });
        if (othersShown)
            selectorsStartPage->CloseAllForced();
    }
}

bool TFormApplication::answerWithoutInstallation()
{
    const TCLIParser &parser = CLIParser();
    switch (parser.Command()) {
    case cmdHelp:
    case cmdAnalyzer:
        // REPORT is answered as HELP. The product and the build's version come
        // first, as in the program's title.
        WriteStandardOutput(ApplicationTitleText(m_name, m_version, QString()) + QStringLiteral("\n\n") + m_commands.usage());
        openHelpTopic(QStringLiteral("commandline.htm"));
        finish(ExitSuccess);
        return true;
    case cmdUnknown:
        // The word as it was typed: a mistyped file name is told as the person wrote it.
        WriteUserError(parser.GivenCommandWord()
                       + QStringLiteral(" is neither a command nor an existing file: run quelvar HELP for the commands"));
        finish(ExitInvalidUsage);
        return true;
    default:
        return false;
    }
}

void TFormApplication::reportNoInstallation(const TInstallationChoiceResult &choice)
{
    QString text = QStringLiteral("No Forms installation was chosen.\n");
    const QStringList installations = m_installations.describeInstallations();
    if (installations.isEmpty()) {
        text += QStringLiteral("No Forms installation was found.\n");
    } else {
        text += QStringLiteral("Installations found:\n");
        for (const QString &line : installations)
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    text += QStringLiteral("Choose one with API=<version> (50, 60, 6i, 9i, 10g, 10gR2, 11g, 12c) "
                           "or APILOCATION=<Oracle home>.\n");
    for (const QString &error : choice.errors)
        text += QStringLiteral("Error while choosing the installation: ") + error + QLatin1Char('\n');
    WriteStandardError(text);
}

void TFormApplication::StartApplication()
{
    const QString apiName = m_installations.currentShortName();
    if (apiName.isEmpty())
        return;
    setApplicationAPIName(apiName);
    const TCLIParser &parser = CLIParser();

    switch (parser.Command()) {
    case cmdNone: {
        if (!m_updateCheck)
            m_updateCheck = new TStartupUpdateCheck(this);
        m_updateCheck->Run();
        if (m_runMode.hasDisplay && !m_runMode.unattended) {
            startInteractive();
            return;
        }
        // Without a display nobody could use a window: the run shows what it
        // chose and ends.
        WriteStandardOutput(m_title + QLatin1Char('\n')
                            + QStringLiteral("The main window needs a display: run quelvar HELP for the commands.\n"));
        finish(ExitSuccess);
        return;
    }
    case cmdFile:
        openFileArgument();
        return;
    case cmdChromium:
        finish(ExitSuccess);
        return;
    default:
        break;
    }
    const TCommandEntry *entry = m_commands.find(parser.Command());
    if (!entry || !entry->factory) {
        WriteUserError(entry ? entry->notAvailableText() : parser.CommandWord() + QStringLiteral(" is not available in this build"));
        finish(ExitRunFailed);
        return;
    }
    runCommandModule(*entry);
}

void TFormApplication::startInteractive()
{
    try {
        if (auto *startModule = m_manager->ContainsModuleClass<TNewApplicationModule>()) {
            startModule->Show();
        } else {
            TApplicationModule *module = TApplicationModule::create<TNewApplicationModule>(m_manager.get());
            StartNewModule(module, [](TApplicationModule *m) { m->Start(nullptr); });
        }
    } catch (const std::exception &e) {
        TCrashReporter::report(e);
    }
    if (m_mainForms.isEmpty())
        finish(ExitRunFailed);
}

void TFormApplication::runCommandModule(const TCommandEntry &entry)
{
    bool exitAfter = true;
    int runCode = ExitSuccess;
    QPointer<TApplicationModule> module;
    ++m_runningCommands;
    try {
        module = entry.factory(m_manager.get());
        module->RunFromCLI(CLIParser(), exitAfter);
    } catch (const std::exception &e) {
        runCode = reportRunError(e);
    }
    --m_runningCommands;
    // A stop asked for during the run ends the program even where it opened pages.
    const bool close = exitAfter || m_manager->Frames().isEmpty() || (m_runningCommands == 0 && RunInterruptSignal());
    if (module && close) {
        // The program ends with this run: the module's trees go with the process.
        const TProgramEndScope programEnd(m_commandEndsProcess);
        module->dispose();
    }
    if (close)
        finish(runCode);
}

void TFormApplication::openFileArgument()
{
    const QString file = CLIParser().GetAndRemoveParameter(QStringLiteral("FILE"), QString());
    const TCommandEntry *target = nullptr;
    if (QFileInfo(file).suffix().toUpper() == QLatin1String("P2S"))
        target = m_commands.find(cmdScriptRun);
    else if (IsFormsModuleFile(file) || IsReportsModuleFile(file))
        target = m_commands.find(cmdModExplorer);
    if (!target) {
        WriteUserError(file + QStringLiteral(" is neither a script nor a Forms or Reports module"));
        finish(ExitFileOfOtherKind);
        return;
    }
    if (!target->openFile) {
        WriteUserError(target->notAvailableText());
        finish(ExitRunFailed);
        return;
    }
    try {
        target->openFile(m_manager.get(), file);
    } catch (const std::exception &e) {
        finish(reportRunError(e));
        return;
    }
    // The opened pages keep the program running.
    if (m_manager->Frames().isEmpty())
        finish(ExitSuccess);
}

int TFormApplication::reportRunError(const std::exception &e) const
{
    // The user's errors are told in their own words; a fault of the program
    // gets the crash report, with what went wrong while choosing the
    // installation, which may explain it.
    if (const auto *stopped = dynamic_cast<const RunInterruptedException *>(&e)) {
        WriteUserError(stopped->message());
        return stopped->exitCode();
    }
    if (const auto *invalid = dynamic_cast<const InvalidParameterException *>(&e)) {
        WriteUserError(invalid->message());
        return ExitInvalidUsage;
    }
    if (const auto *noFrontEnd = dynamic_cast<const NoFrontEndException *>(&e)) {
        WriteUserError(shellformapp::noDisplayText(CLIParser()));
        return noFrontEnd->exitCode();
    }
    if (const auto *user = dynamic_cast<const UserErrorMark *>(&e)) {
        WriteUserError(shellformapp::errorMessage(e));
        return user->exitCode();
    }
    TCrashReporter::report(e);
    for (const QString &error : m_choiceErrors)
        WriteStandardError(QStringLiteral("Error while choosing the installation: ") + error + QLatin1Char('\n'));
    return ExitRunFailed;
}

void TFormApplication::HandleFileDrop(const QStringList &files, TApplicationFrame *frame, QWidget *)
{
    if (files.isEmpty())
        return;
    const auto opener = [this](TCLICommand command) {
        const TCommandEntry *entry = m_commands.find(command);
        if (!entry || !entry->openDropped)
            throw SystemException(entry ? entry->notAvailableText() : QStringLiteral("The command is not available in this build"));
        return entry->openDropped;
    };
    const bool allScripts = std::all_of(files.begin(), files.end(), [](const QString &name) {
        return QFileInfo(name).suffix().toLower() == QLatin1String("p2s");
    });
    TQvarSettings &settings = QvarSettings();
    if (allScripts) {
        const auto open = opener(cmdScriptRun);
        for (qsizetype i = 0; i < files.size(); ++i)
            open(m_manager.get(), {files.at(i)}, i == 0 ? frame : nullptr);
        return;
    }
    if (files.size() == 1) {
        // Settings changed here are not saved: the page reads them once.
        settings.setPropExplorerFilename(files.first());
        opener(cmdModExplorer)(m_manager.get(), {}, frame);
        return;
    }
    if (files.size() > 3)
        return;
    const bool threeWay = files.size() == 3;
    if (QFileInfo(files.first()).isDir()) {
        settings.setDevCompareDirectoryOld(files.at(0));
        settings.setDevCompareDirectoryNew(files.at(1));
        if (threeWay)
            settings.setDevCompareDirectoryBase(files.at(2));
        settings.setDevCompareLastCompareMode(threeWay ? mcmDirectory3Way : mcmDirectory2Way);
    } else if (threeWay) {
        settings.setDevCompareFilename1(files.at(0));
        settings.setDevCompareFilename2(files.at(1));
        settings.setDevCompareFilenameBase(files.at(2));
        settings.setDevCompareLastCompareMode(mcmFiles3Way);
    } else {
        settings.setDevCompareFilenameOld(files.at(0));
        settings.setDevCompareFilenameNew(files.at(1));
        settings.setDevCompareLastCompareMode(mcmFiles2Way);
    }
    opener(cmdDevCompare)(m_manager.get(), {}, frame);
}

void TFormApplication::openHelpTopic(const QString &topic) const
{
    // The viewer is started without waiting, and only where a person can see it.
    if (!m_runMode.hasDisplay)
        return;
    OpenFrameUrl(QUrl::fromLocalFile(QDir::cleanPath(GetApplicationBaseDir() + QStringLiteral("Help/") + topic)));
}

void TFormApplication::holdCommandRun()
{
    ++m_runningCommands;
}

void TFormApplication::releaseCommandRun()
{
    --m_runningCommands;
    // A stop asked for while the run went on ends the program now that it stopped.
    if (m_runningCommands == 0 && RunInterruptSignal() && !m_finished)
        finish(ExitSuccess);
}

void TFormApplication::finish(int runCode)
{
    m_finished = true;
    m_exitCode = FinalExitCode(runCode);
    QCoreApplication::exit(m_exitCode);
}

void TFormApplication::bindFrontEnd()
{
    TApplicationManager *manager = m_manager.get();
    manager->OnShowFrame = [this](TApplicationManager *sender, TApplicationFrame *frame, QWidget *preferedForm) {
        DoShowFrame(sender, frame, preferedForm);
    };
    manager->OnShowFrameAfter = [this](TApplicationManager *sender, TApplicationFrame *frame, TApplicationFrame *afterFrame) {
        DoShowFrameAfter(sender, frame, afterFrame);
    };
    manager->OnReplaceFrame = [this](TApplicationManager *sender, TApplicationFrame *frame, TApplicationFrame *oldFrame) {
        DoReplaceFrame(sender, frame, oldFrame);
    };
    manager->OnFrameRemoved = [this](TApplicationManager *sender, TApplicationFrame *frame) { DoFrameClosed(sender, frame); };
    manager->OnFrameInfoUpdated = [this](TApplicationManager *sender, TApplicationFrame *frame) {
        DoFrameUpdated(sender, frame);
    };
    manager->OnFrameActionUpdated = [this](TApplicationManager *sender, TApplicationFrame *frame) {
        DoFrameActionUpdated(sender, frame);
    };
    bindShellHooks();
}

void TFormApplication::bindShellHooks()
{
    // The hooks outlive this object, so they look the application up when called.
    SelectorWindowOpener() = []() -> QWidget * {
        TFormApplication *application = TFormApplication::instance();
        return application ? application->OpenNewMainForm(false) : nullptr;
    };
    TStartupUpdateCheck::NewVersionBanner() = [] {
        TFormApplication *application = TFormApplication::instance();
        if (!application)
            return;
        for (TApplicationModule *module : application->ApplicationManager()->Modules()) {
            if (!dynamic_cast<TNewApplicationModule *>(module))
                continue;
            for (TApplicationFrame *frame : module->Frames()) {
                if (auto *page = qobject_cast<TFrameNew *>(frame))
                    page->ShowNewVersionAvailable();
            }
        }
    };
    NewStartPageOpener() = [](TApplicationFrame *replaced) {
        TFormApplication *application = TFormApplication::instance();
        if (!application) {
            replaced->Release();
            return;
        }
        TApplicationModule *module = TApplicationModule::create<TNewApplicationModule>(application->ApplicationManager());
        StartNewModule(module, [replaced](TApplicationModule *m) { m->StartReplace(replaced, true); });
    };
}

void TFormApplication::setAllowNewButton(bool allow)
{
    m_allowNewButton = allow;
    for (TFormMain *window : std::as_const(m_mainForms))
        window->SetAllowNewButton(allow);
}

bool TFormApplication::GetFrameTab(const TApplicationFrame *frame, TFormMain *&window, int &index) const
{
    for (TFormMain *candidate : m_mainForms) {
        const int found = candidate->IndexOfFrame(frame);
        if (found >= 0) {
            window = candidate;
            index = found;
            return true;
        }
    }
    window = nullptr;
    index = -1;
    return false;
}

void TFormApplication::AddMainForm(TFormMain *window)
{
    if (!m_mainForms.contains(window))
        m_mainForms.append(window);
}

void TFormApplication::RemoveMainForm(TFormMain *window)
{
    if (!m_mainForms.removeOne(window) || !m_mainForms.isEmpty() || m_destroying)
        return;
    // The program ends after the last window, once the releases it started
    // (its pages' modules) have run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_mainForms.isEmpty() && !m_finished)
                finish(ExitSuccess);
        },
        Qt::QueuedConnection);
}

TFormMain *TFormApplication::OpenNewMainForm(bool showNew)
{
    auto *window = new TFormMain(this);
    window->SetAllowNewButton(m_allowNewButton);
    window->show();
    if (showNew)
        AddNewEmptyTab(window);
    return window;
}

TFormMain *TFormApplication::OpenNewMainForm(const QString &tabName, TApplicationFrame *tabObject)
{
    auto *window = new TFormMain(this);
    window->SetAllowNewButton(m_allowNewButton);
    window->AddTab(tabName, tabObject);
    window->BringToFront();
    window->ActivateTab(0);
    return window;
}

void TFormApplication::AddNewEmptyTab(TFormMain *window)
{
    TApplicationModule *module = TApplicationModule::create<TNewApplicationModule>(m_manager.get());
    StartNewModule(module, [window](TApplicationModule *m) { m->Start(window); });
}

void TFormApplication::CloseEmptyMainForms()
{
    for (auto it = m_mainForms.crbegin(); it != m_mainForms.crend(); ++it) {
        TFormMain *window = *it;
        if (window->GetTabCount() == 0) {
            window->hide();
            window->deleteLater();
        }
    }
}

TFormMain *TFormApplication::GetMainForm(QWidget *preferedForm)
{
    // A listed preferred window is used before anything else is looked at: a
    // window just opened for a page is rarely active yet (activation arrives
    // later from the window system), and a new window opened here would stay
    // behind without tabs, carrying the program's title and keeping it running.
    auto *prefered = qobject_cast<TFormMain *>(preferedForm);
    if (prefered && m_mainForms.contains(prefered))
        return prefered;
    auto *window = qobject_cast<TFormMain *>(QApplication::activeWindow());
    if (window && m_mainForms.contains(window))
        return window;
    window = new TFormMain(this);
    window->SetAllowNewButton(m_allowNewButton);
    window->show();
    return window;
}

void TFormApplication::DoShowFrame(TApplicationManager *, TApplicationFrame *frame, QWidget *preferedForm)
{
    TFormMain *window = nullptr;
    int index = -1;
    if (GetFrameTab(frame, window, index)) {
        window->BringToFront();
        window->ActivateTab(index);
        return;
    }
    window = GetMainForm(preferedForm);
    window->BringToFront();
    window->AddTab(frame->TabTitle(), frame);
    window->ActivateTab(window->GetTabCount() - 1);
}

void TFormApplication::DoShowFrameAfter(TApplicationManager *sender, TApplicationFrame *Frame, TApplicationFrame *afterFrame)
{
    TFormMain *window = nullptr;
    int index = -1;
    if (!GetFrameTab(afterFrame, window, index)) {
        DoShowFrame(sender, Frame, nullptr);
        return;
    }
    window->BringToFront();
    window->InsertTab(index + 1, Frame->TabTitle(), Frame);
    window->ActivateTab(index + 1);
}

void TFormApplication::DoReplaceFrame(TApplicationManager *, TApplicationFrame *frame, TApplicationFrame *oldframe)
{
    TFormMain *window = nullptr;
    int index = -1;
    if (GetFrameTab(frame, window, index)) {
        window->BringToFront();
        window->ActivateTab(index);
    } else if (GetFrameTab(oldframe, window, index)) {
        window->BringToFront();
        window->SetTabFrame(index, frame->TabTitle(), frame);
        window->ActivateTab(index);
    } else {
        window = GetMainForm(nullptr);
        window->BringToFront();
        window->AddTab(frame->TabTitle(), frame);
        window->ActivateTab(window->GetTabCount() - 1);
    }
    QWidget *focus = frame->LastFocusControl.data();
    if (focus && frame->isVisible() && focus->testAttribute(Qt::WA_WState_Created))
        focus->setFocus();
}

void TFormApplication::DoFrameClosed(TApplicationManager *, TApplicationFrame *Frame)
{
    // The page is being destroyed: the windows forget it without telling it more.
    for (TFormMain *window : std::as_const(m_mainForms))
        window->ForgetFrame(Frame);
    TFormMain *window = nullptr;
    int index = -1;
    while (GetFrameTab(Frame, window, index))
        window->RemoveTabFrame(index);
    CloseEmptyMainForms();
}

void TFormApplication::DoFrameUpdated(TApplicationManager *, TApplicationFrame *frame)
{
    TFormMain *window = nullptr;
    int index = -1;
    if (GetFrameTab(frame, window, index))
        window->UpdateFrameInfo(frame);
}

void TFormApplication::DoFrameActionUpdated(TApplicationManager *, TApplicationFrame *frame)
{
    TFormMain *window = nullptr;
    int index = -1;
    if (GetFrameTab(frame, window, index))
        window->UpdateFrameActions(frame);
}
