/*
 * Builds the start page: a scrolling area of tiles that launch tools, a menu for the small shell
 * modules and a strip that announces a newer build. Each tile holds a function that creates a
 * module, and that module then takes over the page's tab. The menu entries go through the registry
 * of shell modules, where a living module is brought forward and otherwise a new one is created
 * and started. DoInit has to run before the page is used, because it sets the module pointer, the
 * actions and the widgets that the other methods work on.
 */
#include "shell/startpage/newapplicationmodule.h"

#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/popupmenux.h"
#include "shell/framework/applicationmanager.h"
#include "shell/mainwindow/formmain.h"
#include "shell/mainwindow/shellmodules.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startpage/zemubuttonpanel.h"
#include "shell/startup/formapplication.h"
#include "shell/framework/helptopics.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace startpageparts {

// An empty path stands for no override; showInstallFolderWarning then takes the path of the
// running program.
QString &programPathOverride()
{
    static QString path;
    return path;
}

// There is one suite for the whole program, and a later registration replaces the earlier one. The
// tile reads it again at each click.
TTalvenSuite &talvenSuite()
{
    static TTalvenSuite suite;
    return suite;
}

TApplicationManager *managerOf(const TApplicationModule *module)
{
    return module->ApplicationManager();
}

} // namespace startpageparts

// One parenthesis of either kind anywhere in the path is enough: "C:/Program Files (x86)/App"
// gives true, "C:/Apps/Tool" gives false.
bool InstallPathNeedsWarning(const QString &programPath)
{
    return programPath.contains(QLatin1Char('(')) || programPath.contains(QLatin1Char(')'));
}

// Takes effect for pages built afterwards, since the path is read once in DoInit.
void SetStartPageProgramPath(const QString &path)
{
    startpageparts::programPathOverride() = path;
}

void RegisterTalvenSuite(TTalvenSuite suite)
{
    startpageparts::talvenSuite() = std::move(suite);
}

bool IsTalvenSuitePresent()
{
    const TTalvenSuite &suite = startpageparts::talvenSuite();
    // The order matters: present is called only after it is known to be set, and create is tested
    // here because the tile calls it without a test of its own.
    return suite.present && suite.create && suite.present();
}

TNewApplicationModule::TNewApplicationModule(TApplicationManager *owner)
    : TApplicationModule(owner)
{
}

void TNewApplicationModule::DoInit()
{
    setTitle(QStringLiteral("New Tab"));
}

TApplicationFrame *TNewApplicationModule::GetStartFrame()
{
    return TApplicationFrame::create<TFrameNew>(this);
}

// Looks for a living about module first, so that a second one is not opened beside it. A new one
// is started with Start(nullptr) instead of StartReplace, so this page is not handed over for
// replacement.
void TNewApplicationModule::ShowAbout(QObject *)
{
    const TShellModuleClass *about = ShellModule(TShellModuleKind::About);
    if (about && about->find) {
        if (TApplicationModule *living = about->find(startpageparts::managerOf(this))) {
            about->show(living);
            return;
        }
    }
    TApplicationModule *module = CreateShellModule(startpageparts::managerOf(this), TShellModuleKind::About);
    StartNewModule(module, [](TApplicationModule *m) { m->Start(nullptr); });
}

// Follows the same path as ShowAbout. The sender is ignored, so the menu entry, which passes null,
// and the banner's button, which passes the page, behave alike.
void TNewApplicationModule::ShowNewVersionInfo(QObject *)
{
    const TShellModuleClass *update = ShellModule(TShellModuleKind::Update);
    if (update && update->find) {
        if (TApplicationModule *living = update->find(startpageparts::managerOf(this))) {
            update->show(living);
            return;
        }
    }
    TApplicationModule *module = CreateShellModule(startpageparts::managerOf(this), TShellModuleKind::Update);
    StartNewModule(module, [](TApplicationModule *m) { m->Start(nullptr); });
}

// Unlike ShowAbout, this uses Sender: it is the page whose tab a new selector takes over. A living
// selector is only shown, and the sender's page stays as it is.
void TNewApplicationModule::ShowSelectAPI(QObject *Sender)
{
    const TShellModuleClass *selector = ShellModule(TShellModuleKind::SelectAPI);
    if (selector && selector->find) {
        if (TApplicationModule *living = selector->find(startpageparts::managerOf(this))) {
            living->Show();
            return;
        }
    }
    TApplicationModule *module = CreateShellModule(startpageparts::managerOf(this), TShellModuleKind::SelectAPI);
    // The cast gives null for a null sender or one that is not a page, and that null goes on to
    // StartReplace.
    auto *page = qobject_cast<TApplicationFrame *>(Sender);
    StartNewModule(module, [page](TApplicationModule *m) { m->StartReplace(page, true); });
}

// The page to replace is the module's own first frame and not the sender, so the result does not
// depend on who calls.
void TNewApplicationModule::ShowSettings(QObject *)
{
    const TShellModuleClass *settings = ShellModule(TShellModuleKind::Settings);
    if (settings && settings->find) {
        if (TApplicationModule *living = settings->find(startpageparts::managerOf(this))) {
            living->Show();
            return;
        }
    }
    TApplicationModule *module = CreateShellModule(startpageparts::managerOf(this), TShellModuleKind::Settings);
    // value(0) gives null for an empty list, where at(0) would be out of range; the null then
    // selects the plain Start below.
    TApplicationFrame *first = Frames().value(0);
    StartNewModule(module, [first](TApplicationModule *m) {
        if (first)
            m->StartReplace(first, true);
        else
            m->Start(nullptr);
    });
}

TFrameNew::TFrameNew(TApplicationModule *owner)
    : TApplicationFrame(owner)
{
}

// Throws instead of returning null, so callers need no test. DoInit calls it before it creates the
// actions, so a page under a wrong module fails before any handler could use m_module.
TNewApplicationModule *TFrameNew::NewApplicationModule() const
{
    auto *module = qobject_cast<TNewApplicationModule *>(Module());
    if (!module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type ")
                              + QStringLiteral("TNewApplicationModule"));
    return module;
}

void TFrameNew::createActions()
{
    // The handler is copied into the connection, because the reference passed in is gone by the
    // time the action is triggered. The page owns the action and is also the context of the
    // connection, so the handler cannot run after the page is destroyed.
    const auto make = [this](const QString &caption, int image, const std::function<void()> &handler) {
        auto *action = new QAction(caption, this);
        SetActionImageIndex(action, image);
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded(this, handler); });
        return action;
    };
    // The doubled ampersand shows as a single one; a lone one would mark a shortcut letter.
    acOptionsSettings = make(QStringLiteral("Options && Settings"), 50, [this] { m_module->ShowSettings(this); });
    acSelectAPI = make(QStringLiteral("Select Forms/Reports API"), -1, [this] { m_module->ShowSelectAPI(this); });
    acCheckForUpdate = make(QStringLiteral("Check for Update"), -1, [this] { m_module->ShowNewVersionInfo(nullptr); });
    acAbout = make(QStringLiteral("About..."), -1, [this] { m_module->ShowAbout(this); });
    acAbout->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // The lambda captures the page and reads acOptions when it is triggered, so it does not matter
    // that the member is still being assigned here.
    acOptions = make(QStringLiteral("Options"), 2, [this] { ShowPopupForAction(acOptions); });
    acOptions->setShortcut(QKeySequence(QStringLiteral("Alt+O")));
    // The window routes the page's keys (its actions before the window's own).
    for (QAction *action : {acOptionsSettings, acSelectAPI, acCheckForUpdate, acAbout, acOptions})
        action->setShortcutContext(Qt::WidgetShortcut);
    // The small modules these entries open may not be part of the build.
    acOptionsSettings->setEnabled(ShellModule(TShellModuleKind::Settings) != nullptr);
    // The registry is asked once, while the page is built; a kind registered later does not enable
    // the entry of a page that already exists.
    acSelectAPI->setEnabled(ShellModule(TShellModuleKind::SelectAPI) != nullptr);
    acCheckForUpdate->setEnabled(ShellModule(TShellModuleKind::Update) != nullptr);
    acAbout->setEnabled(ShellModule(TShellModuleKind::About) != nullptr);
}

// The steps depend on each other: the module comes before the actions that call it, the actions
// before the menu that lists them, and the tiles before the flag that lets LayoutTiles place them.
void TFrameNew::DoInit()
{
    TApplicationFrame::DoInit();
    HelpContext = helpcontext::StartPage;
    setIsWhite(false);
    m_module = NewApplicationModule();
    createActions();
    MenuButtonsImages = &FormSharedComponents().ilApplicationMenuImages();
    MenuButtonsImagesGlow = &FormSharedComponents().ilApplicationMenuImagesGlow();
    setShowSidebar(false);

    auto options = std::make_unique<TMenuButtonItem>();
    options->Action = acOptions;
    options->ShowCheckMark = true;
    options->MenuImages = &FormSharedComponents().ilApplicationGlyphs();
    for (QAction *entry : {acOptionsSettings, static_cast<QAction *>(nullptr), acSelectAPI,
                           static_cast<QAction *>(nullptr), acCheckForUpdate, static_cast<QAction *>(nullptr), acAbout})
        options->AddItem(entry);
    AddMenuButton(std::move(options));

    auto *layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scrollBox = new QScrollArea(ClientWidget());
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // LayoutTiles sets the size of the tile area itself; a resizable widget would be resized by
    // the scroll area instead.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->verticalScrollBar()->setSingleStep(20);
    // Created without a parent because setWidget below takes ownership of it.
    m_tileArea = new QWidget;
    m_tileArea->setObjectName(QStringLiteral("TileArea"));
    m_scrollBox->setWidget(m_tileArea);
    // The viewport is watched for resizing and the tile area for clicks; eventFilter tells the two
    // apart by the watched object.
    m_scrollBox->viewport()->installEventFilter(this);
    m_tileArea->installEventFilter(this);
    layout->addWidget(m_scrollBox, 1);

    showInstallFolderWarning();

    // A tile stores only how to create its module; nothing is created until it is clicked, and
    // then with the manager the page has at that moment.
    addTile(QStringLiteral("ZEMUICONBARSCRIPT"), QStringLiteral("Script"),
            QStringLiteral("Write scripts to extract or modify large amounts of modules programatically."),
            [](TApplicationManager *manager) { return CreateCommandModule(manager, cmdScriptRun); });
    addTile(QStringLiteral("ZEMUICONBARCOMPARE"), QStringLiteral("Compare"),
            QStringLiteral("Compare and merge changes in Forms & Reports modules."),
            [](TApplicationManager *manager) { return CreateCommandModule(manager, cmdDevCompare); });
    addTile(QStringLiteral("ZEMUICONBARSEARCH"), QStringLiteral("Search"),
            QStringLiteral("Search & replace code, properties and object names in your application."),
            [](TApplicationManager *manager) { return CreateCommandModule(manager, cmdPowerSearch); });
    addTile(QStringLiteral("ZEMUICONBAREXPLORE"), QStringLiteral("Explore"),
            QStringLiteral("Extract and explore the content of a module."),
            [](TApplicationManager *manager) { return CreateCommandModule(manager, cmdModExplorer); });
    addTile(QStringLiteral("ZEMUICONBARBATCH"), QStringLiteral("Batch"),
            QStringLiteral("BatchAdmin processes multiple Forms and Reports Modules all in one go."),
            [](TApplicationManager *manager) { return CreateCommandModule(manager, cmdBatch); });
    // Asked once for each page, so a suite that becomes present later shows up only on a start
    // page built after that.
    if (IsTalvenSuitePresent()) {
        addTile(QStringLiteral("ZEMUICONBARBATCH"), QStringLiteral("Talven Script Suite"),
                QStringLiteral("The Talven Script Suite contains plenty of useful scripts ready to run."),
                [](TApplicationManager *manager) { return startpageparts::talvenSuite().create(manager); });
    }
    // Until this flag is set, LayoutTiles returns at once, so a resize during the setup cannot
    // place an incomplete set of tiles.
    m_tilesReady = true;
    LayoutTiles();

    setTitle(QStringLiteral("New Tab"));
    setTitle2(QStringLiteral("(Application Launcher)"));
    setTabTitle(QStringLiteral("New Tab"));
    setSubTitle(QStringLiteral("Pick and launch a new application from the list of tools below."));
    setSubTitle2(QStringLiteral("You can launch multiple applications by pressing the \"+\" button in the tab above."));

    m_bottom = new QWidget(ClientWidget());
    m_bottom->setObjectName(QStringLiteral("BottomStrip"));
    // The strip keeps this height while the banner in it is hidden, so the tiles do not move when
    // the banner appears.
    m_bottom->setFixedHeight(71);
    auto *bottomLayout = new QHBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_banner = new TZEMUNewVersionAvailable(m_bottom);
    m_banner->setObjectName(QStringLiteral("UpdateBanner"));
    bottomLayout->addWidget(m_banner);
    // As a child of the banner, the button is hidden and shown together with it.
    m_moreInformation = new QPushButton(QStringLiteral("More information"), m_banner);
    m_moreInformation->setFixedWidth(160);
    m_moreInformation->move(0, 34);
    m_banner->setMoreInformationButton(m_moreInformation);
    connect(m_moreInformation, &QPushButton::clicked, this,
            [this] { RunGuarded(this, [this] { m_module->ShowNewVersionInfo(this); }); });
    m_moreInformation->setEnabled(ShellModule(TShellModuleKind::Update) != nullptr);
    // Stays hidden until ShowNewVersionAvailable finds a newer build.
    m_banner->hide();
    layout->addWidget(m_bottom);
}

// Tiles are placed in the order in which they are added, since LayoutTiles matches them to the
// positions by index.
void TFrameNew::addTile(const QString &iconBar, const QString &title, const QString &description,
                        const std::function<TApplicationModule *(TApplicationManager *)> &create)
{
    auto *tile = new TZEMUButtonPanel(m_tileArea);
    tile->setObjectName(title);
    tile->setIconBarResourceName(iconBar);
    tile->setTitle(title);
    tile->setDescription(description);
    // create is captured by value in both lambdas, as the argument does not outlive this call
    // while the tile can be clicked at any later time.
    connect(tile, &TZEMUButtonPanel::clicked, this, [this, create] {
        RunGuarded(this, [this, create] {
            TApplicationModule *module = create(ApplicationManager());
            StartNewModule(module, [this](TApplicationModule *m) { m->StartReplace(this, true); });
        });
    });
    m_tiles.append(tile);
}

void TFrameNew::showInstallFolderWarning()
{
    const QString path = startpageparts::programPathOverride().isEmpty() ? QCoreApplication::applicationFilePath()
                                                                         : startpageparts::programPathOverride();
    // Either condition ends it: the user has switched the warning off, or the path has no
    // parentheses.
    if (QvarSettings().IgnoreInstallPathWarning() || !InstallPathNeedsWarning(path))
        return;
    const QString title = (TFormApplication::instance() ? TFormApplication::instance()->ApplicationTitle() : QString())
        + QStringLiteral(" is installed in a folder with parentheses.");
    ShowFrameMessage(fmtWarning, title,
                     QStringLiteral("Connecting to an Oracle Database might not work. There is a known problem in "
                                    "SQLNET when connecting with an application that is run from a directory with "
                                    "parentheses in them. See the <a href=\"help:100\">help <img "
                                    "src=\"apppicto://1\" /></a> for more information!"),
                     0);
}

// Places the tiles for the current viewport and sizes the area around them. If the lowest tile
// ends at 610 in a viewport 500 high, the area becomes 620 high and scrolls; in a viewport 800
// high it becomes 800 and there is nothing to scroll. The width is that of the viewport, as the
// horizontal scroll bar is switched off.
void TFrameNew::LayoutTiles()
{
    if (!m_tilesReady || !m_scrollBox)
        return;
    const QSize area = m_scrollBox->viewport()->size();
    const QList<QPoint> positions = StartPageTileLayout(area.width(), area.height(), int(m_tiles.size()));
    // Stays 0 when there are no tiles, and the area then fills the viewport as long as that is at
    // least 10 high.
    int bottom = 0;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        m_tiles.at(i)->move(positions.at(i));
        bottom = std::max(bottom, positions.at(i).y() + TZEMUButtonPanel::TileHeight);
    }
    // A bottom margin of 10 below the last row.
    m_tileArea->resize(area.width(), std::max(area.height(), bottom + 10));
}

// Compares the build last stored in the settings with the running one and makes no online check
// itself. With 120 stored, build 119 shows the banner, while builds 120 and 121 leave it as it is.
void TFrameNew::ShowNewVersionAvailable()
{
    const int latest = QvarSettings().OnlineCheckLatestBuild();
    TFormApplication *application = TFormApplication::instance();
    if (!application || application->ApplicationBuild() >= latest)
        return;
    m_banner->setLatestBuild(latest);
    m_banner->show();
}

void TFrameNew::HandleDroppedFiles(const QStringList &files)
{
    RunGuarded(this, [this, &files] {
        // Without an application object the dropped files are ignored.
        if (TFormApplication *application = TFormApplication::instance())
            application->HandleFileDrop(files, this, MainForm());
    });
}

void TFrameNew::DoShow()
{
    // The whole window takes drops while the start page is shown.
    if (auto *window = qobject_cast<TFormMain *>(MainForm())) {
        // The window keeps this handler and may outlive the page; the QPointer turns null when the
        // page is destroyed, so a late drop does nothing.
        const QPointer<TFrameNew> self(this);
        window->SetWindowDropHandler([self](const QStringList &files) {
            if (self)
                self->HandleDroppedFiles(files);
        });
    }
    // The viewport may have another size than at the last layout, so the tiles are placed again.
    LayoutTiles();
}

// Undoes DoShow: the empty handler stops the window from passing drops to a page that is no longer
// visible.
void TFrameNew::DoHide()
{
    if (auto *window = qobject_cast<TFormMain *>(MainForm()))
        window->SetWindowDropHandler({});
}

bool TFrameNew::eventFilter(QObject *watched, QEvent *event)
{
    // m_scrollBox is tested first because its viewport is read in the same condition.
    if (m_scrollBox && watched == m_scrollBox->viewport() && event->type() == QEvent::Resize)
        LayoutTiles();
    if (watched == m_tileArea && event->type() == QEvent::MouseButtonPress) {
        // A click beside the tiles takes the focus from every control of the window.
        if (QWidget *window = MainForm()) {
            if (QWidget *focus = window->focusWidget())
                focus->clearFocus();
        }
    }
    // Both cases above only react to the event; whether it is consumed is left to the base class.
    return TApplicationFrame::eventFilter(watched, event);
}
