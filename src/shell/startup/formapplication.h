#pragma once

#include "shell/startup/commandtable.h"
#include "shell/startup/installationchoice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

class QDateTime;
class QWidget;
class TApplicationFrame;
class TApplicationManager;
class TFormMain;
class TQvarSettings;
class TRunInterruptListener;
class TStartupUpdateCheck;

// The program's own version: product name and file version "a.b.c.d".
struct TApplicationVersionInfo
{
    QString productName;
    QString fileVersion;
};

// "V" and the short version text: "V4.1(1234)" for 4.1.0.1234.
QString ApplicationVersionText(const QString &fileVersion);
// The fourth number of the file version; 0 when it has none.
int ApplicationBuildNumber(const QString &fileVersion);
// Name, blank and version; with an API name the trailing ")" go and " using ",
// the API name and ")" follow: "Quelvar V4.1(1234 using Forms11g)".
QString ApplicationTitleText(const QString &name, const QString &version, const QString &apiName);

// Whether the update check is due: the last check lies more than one day before
// or after now.
bool IsUpdateCheckDue(const QDateTime &now, const QDateTime &lastCheck);

// How the program runs: with a display or without, and whether a person may be
// asked anything.
struct TRunMode
{
    bool hasDisplay = false;
    // A command with "OUT", a "SCRIPT" without "SHOWSCRIPTLOG" and
    // "SHOWPARAMSCREEN", or any run without a display.
    bool unattended = true;

    static TRunMode of(const TCLIParser &parser, bool hasDisplay);
};

// The program's application object: never shown, it owns the module manager,
// chooses the Forms installation once the message loop runs and hands the
// command line to the module of its command. With a display it is also the
// manager's front end: it keeps the main windows and decides in which window
// and tab a page is shown. The run ends with the exit code of its outcome, or
// when the last main window goes.
class TFormApplication : public QObject
{
    Q_OBJECT

public:
    TFormApplication(TCommandTable commands, const TApplicationVersionInfo &version, TRunMode runMode,
                     TInstallationAccess installations = TInstallationAccess::process(), QObject *parent = nullptr);
    ~TFormApplication() override;

    TApplicationManager *ApplicationManager() const { return m_manager.get(); }
    QString ApplicationTitle() const { return m_title; }
    QString ApplicationName() const { return m_name; }
    QString ApplicationVersion() const { return m_version; }
    int ApplicationBuild() const { return m_build; }
    QString ApplicationAPIName() const { return m_apiName; }
    bool AllowNewButton() const { return m_allowNewButton; }
    int MainFrameCount() const { return int(m_mainForms.size()); }
    // The open main windows in creation order.
    const QList<TFormMain *> &MainForms() const { return m_mainForms; }
    const TCommandTable &commands() const { return m_commands; }
    QString HelpFile() const { return m_helpFile; }

    void setApplicationName(const QString &name);
    void setApplicationVersion(const QString &version);
    void setApplicationBuild(int build) { m_build = build; }
    void setApplicationAPIName(const QString &apiName);
    // Passed on to every open main window.
    void setAllowNewButton(bool allow);

    const TRunMode &runMode() const { return m_runMode; }
    // Set by the program, whose process ends when a command run that opened no page
    // ends: the module's trees are then left to the system (see LeaveMemoryToSystem).
    void setCommandEndsProcess(bool ends) { m_commandEndsProcess = ends; }

    // A command whose run goes on after RunFromCLI returned (a script run shown on
    // its page) holds this for the run's life: a stop signal then lets the run stop
    // and write what it keeps before the program ends, which it does as the last
    // hold goes.
    void holdCommandRun();
    void releaseCommandRun();

    // The first-start work: once, from the first of the queued first-start calls.
    void InitAll();
    // Dispatches the command line; nothing without an active installation.
    void StartApplication();
    // Opens dropped files: scripts each in a script module, one file in the
    // property explorer, two or three in the compare module.
    void HandleFileDrop(const QStringList &files, TApplicationFrame *frame, QWidget *mainFrm);

    // The first main window (in list order) with a tab holding the page; false
    // with no window and index -1 when none has.
    bool GetFrameTab(const TApplicationFrame *frame, TFormMain *&window, int &index) const;
    // Called by the windows themselves at creation and destruction; the
    // program ends after the last window.
    void AddMainForm(TFormMain *window);
    void RemoveMainForm(TFormMain *window);
    // A new window, shown; with showNew a start page opens in it.
    TFormMain *OpenNewMainForm(bool showNew);
    // A new window holding one tab with the page (a torn-off tab).
    TFormMain *OpenNewMainForm(const QString &tabName, TApplicationFrame *tabObject);
    // A start page in a new tab of the window.
    void AddNewEmptyTab(TFormMain *window);
    // Releases every window left without tabs, from the last to the first.
    void CloseEmptyMainForms();
    // The window a page goes to: preferedForm when it is one of the windows,
    // else the active main window, else a new one.
    TFormMain *GetMainForm(QWidget *preferedForm);

    // The manager's front end.
    void DoShowFrame(TApplicationManager *sender, TApplicationFrame *frame, QWidget *preferedForm);
    void DoShowFrameAfter(TApplicationManager *sender, TApplicationFrame *Frame, TApplicationFrame *afterFrame);
    void DoReplaceFrame(TApplicationManager *sender, TApplicationFrame *frame, TApplicationFrame *oldframe);
    void DoFrameClosed(TApplicationManager *sender, TApplicationFrame *Frame);
    void DoFrameUpdated(TApplicationManager *sender, TApplicationFrame *frame);
    void DoFrameActionUpdated(TApplicationManager *sender, TApplicationFrame *frame);

    // Whether the run has ended, and its exit code.
    bool finished() const { return m_finished; }
    int exitCode() const { return m_exitCode; }

    // The application object of the process; nullptr before it exists.
    static TFormApplication *instance();

signals:
    void titleChanged(const QString &title);

private:
    void bindFrontEnd();
    void bindShellHooks();
    void startInteractive();
    void handleFirstStart();
    void updateTitle();
    bool answerWithoutInstallation();
    void runCommandModule(const TCommandEntry &entry);
    void openFileArgument();
    void reportNoInstallation(const TInstallationChoiceResult &choice);
    void openHelpTopic(const QString &topic) const;
    void finish(int runCode);
    // Tells what ended a run and gives its exit code: a user's error on one
    // line with its own code, a fault of the program in a crash report.
    int reportRunError(const std::exception &e) const;

    TCommandTable m_commands;
    std::unique_ptr<TRunInterruptListener> m_interruptListener;
    // The command runs under way: RunFromCLI, and the runs held beyond it.
    int m_runningCommands = 0;
    bool m_commandEndsProcess = false;
    TRunMode m_runMode;
    TInstallationAccess m_installations;
    std::unique_ptr<TApplicationManager> m_manager;
    // The update check of an interactive start, owned by the application.
    TStartupUpdateCheck *m_updateCheck = nullptr;
    QStringList m_choiceErrors;
    QString m_name;
    QString m_version;
    QString m_apiName;
    QString m_title;
    QString m_helpFile;
    int m_build = 0;
    QList<TFormMain *> m_mainForms;
    bool m_destroying = false;
    bool m_firstStart = true;
    bool m_allowNewButton = true;
    bool m_finished = false;
    int m_exitCode = 0;
};
