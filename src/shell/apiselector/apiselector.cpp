/*
 * Lets the user pick the Oracle Forms installation the process works with, and shows how the
 * detection searched for it. RunInstallationSelector starts the module and processes events until
 * the selector page is gone, the application quits or a stop signal arrives. The page turns the
 * detector's results into buttons. A click goes to EntryClick, which activates a home, and then to
 * chosen, which puts a start page in the selector's place. The log page renders
 * APIDetectionLogHTML, built from the same detector that the button tags index into. Activation
 * and the dialogs are reached through static accessors whose targets can be replaced.
 */
#include "shell/apiselector/apiselector.h"

#include "core/system/runinterruption.h"
#include "core/text/stringcollection.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapidetecter.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/htmlpanel.h"
#include "shell/resources/filedialogs.h"
#include "shell/settings/qvarsettings.h"
#include "shell/settingspages/startpagehook.h"
#include "shell/settingspages/typedmodule.h"
#include "shell/startup/formapplication.h"
#include "shell/update/updatemodules.h"
#include "shell/framework/helptopics.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace apiselector {

const QString instancesTitle = QStringLiteral("Oracle Open Forms C/C++ API instances running");
const QString instancesText = QStringLiteral(
    "There are one or more instances of the API already running. Please close all tabs before trying to switch the "
    "current API version!");

// Directory names and log lines come from the machine and may hold characters that mean something
// in HTML. For example "/opt/a&b" becomes "/opt/a&amp;b", so the log page shows it as it is on
// disk.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Returns an empty string when the user cancels, which EntryClick takes as "no choice made".
QString chooseFolder(QWidget *parent)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select the Oracle Home folder your want to use:"));
}

} // namespace apiselector

// --- Module ----------------------------------------------------------------------

TAPISelectorApplicationModule::TAPISelectorApplicationModule(TApplicationManager *owner) : TApplicationModule(owner) {}

// The object is created on the first call and handed out by reference. Assigning to the result
// therefore changes what later calls of EntryClick and chosen work with.
TInstallationAccess &TAPISelectorApplicationModule::Installations()
{
    static TInstallationAccess access = TInstallationAccess::process();
    return access;
}

std::function<QString(QWidget *)> &TAPISelectorApplicationModule::FolderChooser()
{
    static std::function<QString(QWidget *)> chooser = apiselector::chooseFolder;
    return chooser;
}

void TAPISelectorApplicationModule::DoInit()
{
    ReplaceWithNewFrameOnClose = true;
    setTitle(QStringLiteral("Forms/Reports API Selector"));
}

TApplicationFrame *TAPISelectorApplicationModule::GetStartFrame()
{
    return TApplicationFrame::create<TFrameAPISelector>(this);
}

// Keeps the module to one log page when asked repeatedly: an existing page is shown again and
// keeps the text it was built with, since the HTML is set in that page's DoInit.
void TAPISelectorApplicationModule::ShowDetectionLog()
{
    if (auto *log = ContainsFrameClass<TFrameAPISelectorLog>()) {
        log->Show();
        return;
    }
    auto *log = TApplicationFrame::create<TFrameAPISelectorLog>(this);
    ShowFrameAfter(log, ContainsFrameClass<TFrameAPISelector>());
}

TAPISelectorApplicationModule *APISelectorModuleOf(const TApplicationFrame *frame)
{
    return TypedModuleOf<TAPISelectorApplicationModule>(frame, "TAPISelectorApplicationModule");
}

// Empty until something assigns it, so callers must test it before calling it, as
// RunInstallationSelector does.
std::function<QWidget *()> &SelectorWindowOpener()
{
    static std::function<QWidget *()> opener;
    return opener;
}

// Blocks the caller in a nested event loop, so other windows' handlers can run before it returns.
// True means that the page was shown and the wait has ended, not that an installation was chosen:
// closing the page or quitting also gives true.
bool RunInstallationSelector(TApplicationManager *manager)
{
    auto *module = TApplicationModule::create<TAPISelectorApplicationModule>(manager);
    // Tracks the module, which can be destroyed while events are processed. The guarded pointer
    // then turns null, whereas the raw pointer would dangle.
    const QPointer<TAPISelectorApplicationModule> alive(module);
    try {
        // Without an opener the module is started with a null window.
        module->Start(SelectorWindowOpener() ? SelectorWindowOpener()() : nullptr);
    } catch (const QuelvarException &) {
        // The failed start may already have destroyed the module, so it is disposed of only if it
        // still exists.
        if (alive)
            module->dispose();
        return false;
    }
    // Window messages are processed for as long as the selector page is open:
    // the module's detection log may stay open after the choice. A stop signal
    // ends the wait: its byte on the signal pipe wakes the loop.
    bool quitting = false;
    const QMetaObject::Connection quit =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quitting] { quitting = true; });
    // The test of alive must stay first, because the later conditions use the raw module pointer.
    // Each pass sleeps until at least one event arrives and then checks all the conditions again,
    // so a state change that comes without an event would go unnoticed until the next one.
    while (alive && manager->listsModule(module) && module->ContainsFrameClass<TFrameAPISelector>() && !quitting
           && !QCoreApplication::closingDown() && !RunInterruptSignal())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The connected lambda holds a reference to the local variable quitting. It has to be
    // disconnected before the function returns, or a later aboutToQuit would write to a dead stack
    // slot.
    QObject::disconnect(quit);
    return true;
}

// --- Selector page ---------------------------------------------------------------

void TFrameAPISelector::DoInit()
{
    TApplicationFrame::DoInit();
    HelpContext = helpcontext::InstallFolder;
    // The result is dropped on purpose: the call raises when the page belongs to another kind of
    // module, which stops the set-up before a widget is built. The menu and link handlers rely on
    // the same module later.
    APISelectorModuleOf(this);
    const QString product = ShellProductName();
    setIsWhite(false);
    setTitle(product);
    setTabTitle(QStringLiteral("Forms API Selection"));
    setTitle2(ShellVersionText());
    setTitle3(QString());
    setSubTitle(product
                + QStringLiteral(" requires access to shared dynamic link libraries of a valid Oracle Forms Builder "
                                 "installation."));
    setSubTitle2(QStringLiteral("Please select the Forms version you want to use to access your Forms Modules."));

    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(ClientWidget());
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(50, 15, 50, 10);
    headerLayout->setSpacing(6);
    lbTitle = new QLabel(header);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(20);
    lbTitle->setFont(titleFont);
    lbText = new QLabel(header);
    lbText->setWordWrap(true);
    headerLayout->addWidget(lbTitle);
    headerLayout->addWidget(lbText);
    sbAPI = new TZEMUScrollBox(ClientWidget());
    sbAPI->setFrameShape(QFrame::NoFrame);
    sbAPI->setWidgetResizable(true);
    m_entries = new QWidget;
    m_entries->setAutoFillBackground(true);
    m_entries->setBackgroundRole(QPalette::Base);
    auto *entryLayout = new QVBoxLayout(m_entries);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->setSpacing(0);
    // The stretch goes in before the entries and takes the spare height, which keeps the buttons
    // at the top. addEntry counts on it being the last item and inserts in front of it.
    entryLayout->addStretch(1);
    sbAPI->setWidget(m_entries);
    auto *bottom = new QWidget(ClientWidget());
    bottom->setFixedHeight(40);
    bottom->setAutoFillBackground(true);
    QPalette grey = bottom->palette();
    grey.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    bottom->setPalette(grey);
    // Laid out rather than placed, so that the box follows the window's font,
    // which reaches the page only once it is shown.
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(50, 0, 50, 0);
    cbDontAsk = new QCheckBox(QStringLiteral("&Always use this API version and don't ask anymore!"), bottom);
    bottomLayout->addWidget(cbDontAsk, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bottomLayout->addStretch(1);
    layout->addWidget(header);
    // The stretch factor gives the scroll area the height that the header and the fixed 40 pixel
    // bottom bar leave over.
    layout->addWidget(sbAPI, 1);
    layout->addWidget(bottom);

    // The help menu.
    auto *helpButton = new QAction(QStringLiteral("Help"), this);
    helpButton->setShortcut(QKeySequence(QStringLiteral("Alt+H")));
    // Builds a menu action owned by the page. The page is also the context of the connection, so
    // the handler is cut off when the page is destroyed.
    const auto item = [this](const QString &caption, auto handler) {
        auto *action = new QAction(caption, this);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto menu = std::make_unique<TMenuButtonItem>();
    menu->Action = helpButton;
    menu->Picture = bpHelp;
    QAction *help = item(QStringLiteral("Help"), [this] { Help(); });
    help->setShortcut(QKeySequence(Qt::Key_F1));
    menu->AddItem(help);
    menu->AddItem(nullptr);
    menu->AddItem(item(QStringLiteral("Karvel Online"), [] { OpenFrameUrl(QUrl(QStringLiteral("https://www.karvel.example/"))); }));
    menu->AddItem(item(QStringLiteral("Online Support Forums"),
                       [] { OpenFrameUrl(QUrl(QStringLiteral("https://www.karvel.example/forums/"))); }));
    menu->AddItem(nullptr);
    menu->AddItem(item(QStringLiteral("API Detection Logs"), [this] { APISelectorModuleOf(this)->ShowDetectionLog(); }));
    menu->AddItem(nullptr);
    menu->AddItem(item(QStringLiteral("About..."), [this] { ShowAboutModule(ApplicationManager()); }));
    // Triggering the button's action, by Alt+H for instance, opens the menu that belongs to it.
    connect(helpButton, &QAction::triggered, this, [this, helpButton] { ShowPopupForAction(helpButton); });
    // Hands the menu item over; the local pointer is empty afterwards, so entries have to be added
    // before this.
    AddMenuButton(std::move(menu));

    // Has its counterpart in DoCleanup, which allows new tabs and windows again. The two must stay
    // paired, or the main windows would remain restricted after the page has gone.
    AllowNewButton(false);
    cbDontAsk->setChecked(QvarSettings().FormsAPI_VersionDontAsk());

    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    // Two passes put the usable installations first while the tags keep their detector index. If
    // index 0 is disabled and 1 and 2 are enabled, the buttons appear as 1, 2, 0 and then the
    // browse entry. The position of a button in entries is therefore not its detector index.
    for (const bool enabledPass : {true, false}) {
        for (int i = 0; i < detecter.Count(); ++i) {
            if (detecter.API(i).Enabled() == enabledPass)
                addEntry(i);
        }
    }
    addEntry(-1);

    // Counts the enabled installations, not the listed ones. A machine whose single installation
    // is disabled by a platform mismatch gets the "No Oracle installation detected" text although
    // a greyed button is shown.
    switch (detecter.EnabledCount()) {
    case 0:
        lbTitle->setText(QStringLiteral("No Oracle installation detected"));
        lbText->setText(QStringLiteral(
            "We searched all the directories mentioned in your PATH environment variable and could not detected any "
            "supported Oracle Forms/Reports installations. Please use the browse button to locate the Oracle home."));
        break;
    case 1:
        lbTitle->setText(QStringLiteral("One single Oracle installation detected"));
        lbText->setText(QStringLiteral("We searched all the directories mentioned in your PATH environment variable and "
                                       "detected multiple one Oracle Forms/Reports installation. "));
        break;
    default:
        lbTitle->setText(QStringLiteral("Multiple Oracle installations detected"));
        lbText->setText(QStringLiteral(
            "We searched all the directories mentioned in your PATH environment variable and detected multiple valid "
            "Oracle Forms/Reports installations. Please select the version you want to work with. "));
        break;
    }
    // This is an early notice and the buttons stay usable. The switch itself is refused in
    // EntryClick, which looks at the count again.
    if (FormsAPIInstanceCount.load() > 0)
        showInstancesRunning(fmtWarning);
}

// Builds one row and appends its button to entries. A tag of 0 or more is an index into the
// detector and must be valid there; a negative tag makes the browse row, which also carries the
// link to the detection log.
void TFrameAPISelector::addEntry(int tag)
{
    auto *panel = new QWidget(m_entries);
    // The height matches the content: a 60 pixel button plus the 15 pixel margins above and below
    // make 90. Change the three together.
    panel->setFixedHeight(90);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(50, 15, 50, 15);
    auto *button = new TVistaButton(panel);
    button->setFixedHeight(60);
    button->setFlat(false);
    button->setImageOffset(10);
    button->setImages(&FormSharedComponents().ilFileIcons());
    button->setGlyphPos(gpLeft);
    button->setTabStop(true);
    button->setProperty("tag", tag);
    if (tag >= 0) {
        const TFormsAPIVersion &api = FormsAPIDetecter().API(tag);
        button->setImageIndex(api.ImageIndex());
        button->setCaptionTitle(api.Name()
                                + (api.Enabled() ? QString()
                                                 : QStringLiteral("(disabled because of 32/64bit platform mismatch!)")));
        button->setCaption(QStringLiteral("Version ") + api.APIFileVersion() + QStringLiteral(" in ") + api.OracleHome());
        // A disabled button takes no clicks, so a mismatched installation can be seen but not
        // activated from here.
        button->setEnabled(api.Enabled());
        panelLayout->addWidget(button, 1, Qt::AlignTop);
    } else {
        button->setCaptionTitle(QStringLiteral("Browse for API ... "));
        button->setCaption(QStringLiteral("Select the Oracle Forms/Reports directory yourself."));
        button->setTextAlign(taCenter);
        button->setFixedWidth(370);
        panelLayout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
        lbLogLink = new QLabel(panel);
        lbLogLink->setText(QStringLiteral("If your Oracle Forms installation isn't showing up then this means something"
                                          "<br>went wrong with the detection. See the <a href=\"APILOG\">detection log</a> "
                                          "for more info!"));
        lbLogLink->setTextFormat(Qt::RichText);
        lbLogLink->setWordWrap(true);
        // The handler ignores the link's target because the label holds a single link. A second
        // link would need the target checked.
        connect(lbLogLink, &QLabel::linkActivated, this, [this] { APISelectorModuleOf(this)->ShowDetectionLog(); });
        panelLayout->addSpacing(20);
        panelLayout->addWidget(lbLogLink, 1, Qt::AlignTop);
    }
    // The tag is captured by value, so the click still names the right installation after this
    // function has returned.
    connect(button, &TPaintedButton::OnClick, this, [this, tag] { EntryClick(tag); });
    auto *layout = static_cast<QVBoxLayout *>(m_entries->layout());
    // The last item is the stretch, so count() - 1 is the place just before it. The first entry
    // finds a count of 1 and goes to index 0, the next finds 2 and goes to index 1, which keeps
    // the order of the calls.
    layout->insertWidget(layout->count() - 1, panel);
    entries.append(button);
}

void TFrameAPISelector::DoShow()
{
    TApplicationFrame::DoShow();
    // No installation button starts focused.
    auto *sink = new QWidget(m_entries);
    sink->setFixedSize(1, 1);
    sink->setFocusPolicy(Qt::StrongFocus);
    // The focus widget lands behind the stretch. From then on the stretch is no longer the last
    // item, so addEntry's position only holds for entries added before the page is shown.
    static_cast<QVBoxLayout *>(m_entries->layout())->addWidget(sink);
    sink->setFocus();
}

void TFrameAPISelector::DoCleanup()
{
    AllowNewButton(true);
    TApplicationFrame::DoCleanup();
}

// Does nothing when no form application exists.
void TFrameAPISelector::AllowNewButton(bool btnstat)
{
    if (TFormApplication *application = TFormApplication::instance())
        application->setAllowNewButton(btnstat);
}

void TFrameAPISelector::showInstancesRunning(TFrameMessageType type)
{
    ShowFrameMessage(type, apiselector::instancesTitle, apiselector::instancesText, 0);
}

// Activates the chosen installation and moves on to the start page. Each failure returns early and
// leaves the selector open, so the user can try another entry.
void TFrameAPISelector::EntryClick(int tag)
{
    // The count is read again at the click because instances may have been opened or closed since
    // the page was built. Old messages are cleared first so that the error takes the place of the
    // warning rather than adding to it.
    if (FormsAPIInstanceCount.load() > 0) {
        ClearMessages();
        showInstancesRunning(fmtError);
        return;
    }
    const TInstallationAccess &access = TAPISelectorApplicationModule::Installations();
    // Reports success as a bool and turns a QuelvarException into a message on the page. Other
    // exception types pass through to the caller.
    const auto activate = [this, &access](const QString &home) {
        try {
            access.activateByHome(home);
            return true;
        } catch (const QuelvarException &) {
            ClearMessages();
            ShowFrameMessage(fmtError, QStringLiteral("No Oracle Forms Open C++ API found!"),
                             QStringLiteral("No valid or supported Oracle Forms/Reports installation was found in this "
                                            "location!"),
                             0);
            return false;
        }
    };
    if (tag >= 0) {
        const QString home = FormsAPIDetecter().API(tag).OracleHome();
        // A failing activation is shown like a failed browse; the settings stay.
        if (!activate(home))
            return;
        // Written only after the activation succeeded, so a home that fails is not remembered.
        // With the box ticked the home is stored as the location; with it unticked the location is
        // stored empty, which also drops one remembered earlier.
        TQvarSettings &settings = QvarSettings();
        settings.setFormsAPI_VersionDontAsk(cbDontAsk->isChecked());
        settings.setFormsAPI_Version(-1);
        settings.setFormsAPI_Location(cbDontAsk->isChecked() ? home : QString());
        settings.SaveSettings();
    } else {
        QString folder = TAPISelectorApplicationModule::FolderChooser()(MainForm());
        if (folder.isEmpty())
            return;
        // Removes one trailing separator so that the "/bin" test below can match:
        // "/opt/forms/bin/" becomes "/opt/forms/bin". The size check keeps the root "/" from
        // turning into an empty path.
        if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
            folder.chop(1);
        // Accepts either the home or its bin folder. "/opt/forms" becomes "/opt/forms/bin" if that
        // folder exists, while a path already ending in "/bin", in any letter case, is left alone.
        // A folder without a bin below it is passed on unchanged, and the activation decides.
        if (!folder.endsWith(QLatin1String("/bin"), Qt::CaseInsensitive)
            && QFileInfo(folder + QStringLiteral("/bin")).isDir())
            folder += QStringLiteral("/bin");
        if (!activate(folder))
            return;
    }
    chosen();
}

// Runs after a successful activation. An empty short name means that no active installation can be
// named, and the selector then stays open.
void TFrameAPISelector::chosen()
{
    const QString apiName = TAPISelectorApplicationModule::Installations().currentShortName();
    if (apiName.isEmpty())
        return;
    if (TFormApplication *application = TFormApplication::instance())
        application->setApplicationAPIName(apiName);
    // Comes last because it replaces this very page; code placed after it could not count on the
    // page's members.
    ReplaceWithNewStartPage(this);
}

// --- Detection log ---------------------------------------------------------------

QString APIDetectionLogHTML()
{
    const QString crlf = QStringLiteral("\r\n");
    QString html;
    for (const char *piece : {"<html>", "<head>", "<style>"})
        html += QString::fromLatin1(piece) + crlf;
    html += TFormSharedComponents::DefaultCSSStyle() + crlf;
    for (const char *piece : {"</style>", "</head>", "<body>", "<br>"})
        html += QString::fromLatin1(piece) + crlf;
    html += QStringLiteral("<span class=\"header\">Oracle Forms/Reports API detection log</span><br/>") + crlf;
    html += QStringLiteral("<br>") + crlf;
    // Where the detection looks, in the order it looks there.
    html += QStringLiteral(
        "This tool requires access to the Oracle Forms Open API, a C/C++ interface to the functions of the Oracle "
        "Forms Builder. The Open API is installed by default with Oracle Forms and is located in your Oracle Forms "
        "home, in its folder {oraclehome}/bin or {oraclehome}/lib. In order to locate the API (a shared library, "
        "for example libfrmd2f.so) we search through all the folders named in:<br/><br/><ul>"
        "<li>the ORACLE_HOME environment variable</li>"
        "<li>the command line option HOMES= (folders separated by \";\")</li>"
        "<li>the PATH environment variable (folders separated by \":\")</li>"
        "<li>the Oracle homes registered in the program's registry store under "
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE</li></ul><br/><br/>");
    html += QStringLiteral("<span class=\"underlineheader\">The following directories have been scanned:</span><br/>")
        + crlf;
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    detecter.Count();
    for (int i = 0; i < detecter.LogCount(); ++i) {
        TFormsAPIDetectionPath &path = detecter.Log(i);
        html += apiselector::escaped(path.Directory()) + QStringLiteral(" [")
            + apiselector::escaped(path.DirectoryOriginName()) + QStringLiteral("]<br/><ul>");
        // Trimming drops the line break at the end of a log, which would otherwise add an empty
        // bullet to the list.
        const QString log = path.Log().trimmed();
        if (!log.isEmpty()) {
            // "\r\n" has to be the first alternative so that it counts as one break. "a\r\nb"
            // gives two lines; with "\r" tried first there would be an empty one between them.
            for (const QString &line : log.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                html += QStringLiteral("<li>") + apiselector::escaped(line) + QStringLiteral("</li>");
        }
        html += QStringLiteral("</ul><br/>");
    }
    html += QStringLiteral(
        "<br/><br/><span class=\"underlineheader\">Potential other reasons the API can\u2019t be detected:</span><br/>")
        + crlf;
    html += QStringLiteral(
        "<br/><ul><li>The Oracle Forms Open API is a component that is usually installed by default with an Oracle Forms "
        "Builder installation, but can be deselected in the Oracle Installer.</li><li>32-bit/64-bit mismatch \u2013 the "
        "64-bit build of this tool only works with a 64-bit Oracle Forms, and the 32-bit build only with a 32-bit one.</li>"
        "</ul><br/><br/>");
    // Left out altogether when there is no log. Unlike the directory logs this text is not
    // trimmed, so its blank lines appear in the page.
    const QString apiLog = FormsAPILog();
    if (!apiLog.isEmpty()) {
        html += QStringLiteral("<span class=\"underlineheader\">Log of last API context creation:</span><br/>") + crlf;
        for (const QString &line : apiLog.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            html += apiselector::escaped(line) + QStringLiteral("<br/>");
        html += QStringLiteral("<br/><br/>");
    }
    for (const char *piece : {"<br>", "<br>", "</body>", "</html>"})
        html += QString::fromLatin1(piece) + crlf;
    return html;
}

std::function<bool(QFileDialog &)> &TFrameAPISelectorLog::SaveDialogRunner()
{
    static std::function<bool(QFileDialog &)> runner = ExecuteFileDialog;
    return runner;
}

// Builds the page around one HTML panel. The raising module check runs before any widget is
// created, as on the selector page.
void TFrameAPISelectorLog::DoInit()
{
    TApplicationFrame::DoInit();
    HelpContext = helpcontext::InstallFolder;
    APISelectorModuleOf(this);
    setIsWhite(true);
    setTitle(QStringLiteral("Forms/Reports API detection log"));

    auto *fileButton = new QAction(QStringLiteral("File Functions"), this);
    fileButton->setShortcut(QKeySequence(QStringLiteral("Alt+F")));
    auto *save = new QAction(QStringLiteral("Save as HTML"), this);
    connect(save, &QAction::triggered, this, [this] { SaveAsHTML(); });
    connect(fileButton, &QAction::triggered, this, [this, fileButton] { ShowPopupForAction(fileButton); });
    auto menu = std::make_unique<TMenuButtonItem>();
    menu->Action = fileButton;
    menu->Picture = bpFile;
    menu->AddItem(save);
    AddMenuButton(std::move(menu));

    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 2, 0, 0);
    hp = new THTMLPanel(ClientWidget());
    hp->setFont(font());
    hp->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(hp);
    // The text is a snapshot taken when the page is built, and later log entries do not show up in
    // it.
    hp->setHtml(APIDetectionLogHTML());
}

// Builds the document anew instead of saving what the panel shows, so the file can hold more than
// the page if the logs have grown since.
void TFrameAPISelectorLog::SaveAsHTML()
{
    QFileDialog dialog(this, QStringLiteral("Export to HTML"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without a suffix: "log" is saved as "log.htm".
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    SetDialogNameFilters(dialog, {QStringLiteral("HTML Webpage(*.htm, *.html) (*.htm *.html)"),
                                  QStringLiteral("All Files (*.*) (*)")});
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    // The dialog must run first, as the selection means something only once it was accepted. A
    // cancelled dialog ends here without a message.
    if (!SaveDialogRunner()(dialog) || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();
    StringCollection->SaveStr(APIDetectionLogHTML(), fileName, emAutodetect);
    // Reached only when SaveStr returns normally; an exception from it skips the success message.
    ShowFrameMessage(fmtSuccess, QStringLiteral("Log exported to HTML"),
                     QStringLiteral("The file was saved to ") + fileName + QLatin1Char('.'), 2000);
}
