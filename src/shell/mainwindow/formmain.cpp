/*
 * Implements a top-level window that shows application pages as tabs. Each tab stores a page
 * pointer; a change of the current tab runs tabChanged, which detaches the old page, puts the new
 * one into the client area and refreshes side bar, menu band and actions. Pages belong to their
 * modules, so the window only borrows them and asks the application manager's list whether a
 * stored pointer still counts. Keys are routed by an application-wide event filter, first to the
 * page's actions and then to the window's. Tabs can also be torn off into a new window or dropped
 * into another one.
 */
#include "shell/mainwindow/formmain.h"

#include "core/cli/cliparser.h"
#include "core/cli/logger.h"
#include "core/system/registry.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/tcolor.h"
#include "shell/controls/menuband.h"
#include "shell/controls/popupmenux.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/mainwindow/maintabbar.h"
#include "shell/mainwindow/shellmodules.h"
#include "shell/pages/framebars.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startpage/newapplicationmodule.h"
#include "shell/startup/formapplication.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace formmainparts {

// Each use of these three colours passes through TColorToQColor before Qt sees the value.
constexpr TColor CommandButtonColour = 0x00464747;
constexpr TColor ActiveStripColour = 0x00F7AD6B;
constexpr TColor InactiveStripColour = 0x00EBEBEB;

// QColor::name gives the "#rrggbb" form that a Qt style sheet accepts as a colour.
QString cssColour(TColor colour)
{
    return TColorToQColor(colour).name();
}

// The pictures of the strip's two command buttons: the task list (0) and the
// application menu (1), white on the buttons' dark colour.
QIcon commandImage(int index)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined content, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    if (index == 0) {
        // Three rows of a dot and a line, 4 pixels apart, make the list picture.
        for (int y : {4, 8, 12}) {
            painter.drawPoint(2, y);
            painter.drawLine(6, y, 14, y);
        }
    } else {
        painter.setBrush(Qt::white);
        // The triangle is filled only: an outline of the 2 pixel pen would spill over its corners
        // and blur it at this size.
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygon({QPoint(3, 6), QPoint(13, 6), QPoint(8, 11)}));
    }
    return QIcon(pixmap);
}

// One fixed grey for the window and for pages that are not white, independent of the system
// palette.
QColor buttonFaceColour()
{
    return QColor(0xF0, 0xF0, 0xF0);
}

// Compares the actions by pointer and in order. A true result lets UpdateFrameInfo keep the band's
// buttons instead of rebuilding them.
bool sameButtons(const QList<QAction *> &band, const std::vector<std::unique_ptr<TMenuButtonItem>> &items)
{
    // The length test comes first because the loop indexes both lists with the same counter.
    if (band.size() != qsizetype(items.size()))
        return false;
    for (qsizetype i = 0; i < band.size(); ++i) {
        if (band.at(i) != items.at(std::size_t(i))->Action)
            return false;
    }
    return true;
}

// Keeps the URLs that name local files and drops the others, such as web links. An empty list,
// also given for null data, tells handleFileDrop that this is no file drop.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

} // namespace formmainparts

// The application may be nullptr; the window then stands alone, and the code that needs the
// application tests for it.
TFormMain::TFormMain(TFormApplication *application)
    : QWidget(nullptr, Qt::Window), m_application(application)
{
    setObjectName(QStringLiteral("FormMain"));
    resize(1062, 707);
    setMinimumSize(200, 200);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, formmainparts::buttonFaceColour());
    setPalette(pal);
    setAutoFillBackground(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    setFont(tahoma);

    // Read before AddMainForm below, so this window has not registered itself yet. A count of 0
    // gives the key MAINFRM_0, and so does a missing application; a count of 2 gives MAINFRM_2.
    m_placementKey = QStringLiteral("MAINFRM_") + QString::number(application ? application->MainFrameCount() : 0);

    // The order matters: the layout connects a button to acNewTab, the menus use the actions and
    // the two command buttons, and the strip colour needs the header.
    createActions();
    createLayout();
    createMenus();
    applyTabStripColour();
    restorePlacement();

    if (application) {
        setWindowTitle(application->ApplicationTitle());
        connect(application, &TFormApplication::titleChanged, this, &QWidget::setWindowTitle);
    }
    // The window's own first-start work is empty; the call only clears the flag.
    QMetaObject::invokeMethod(this, [this] { m_firstStart = false; }, Qt::QueuedConnection);
    // The connection is kept so that the destructor can cut it before the child widgets go.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
    // A filter on the application object sees the events of all its windows, so eventFilter has to
    // sort out those that concern this one.
    qApp->installEventFilter(this);
    if (application)
        application->AddMainForm(this);
    UpdateActions();
}

// Takes the window apart in a fixed order: first the sources of callbacks, then the placement, the
// tab strip and the shown page, and last the registration with the application.
TFormMain::~TFormMain()
{
    // Focus moves while the window's widgets go: nothing of it reaches the window.
    disconnect(m_focusConnection);
    qApp->removeEventFilter(this);
    // closeEvent sets the flag after saving, so a window closed that way is not stored a second
    // time.
    if (!m_placementSaved)
        savePlacement();
    // The tab strip goes first, so that nothing reacts to its tabs going.
    disconnect(m_tabs, nullptr, this, nullptr);
    delete m_tabs;
    // GetTabCount, TabFrame, TabName and ActiveTabIndex test this pointer and answer as for an
    // empty strip from here on.
    m_tabs = nullptr;
    // The pages belong to their modules: the shown one leaves the window alive.
    if (m_shownPage && m_shownPage->parentWidget() == m_client) {
        m_shownPage->hide();
        // Qt deletes child widgets together with their parent, so the page must lose its parent
        // before the window's own destruction goes on.
        m_shownPage->setParent(nullptr);
    }
    if (m_application)
        m_application->RemoveMainForm(this);
}

// ShortcutAction searches this list in its order, and the first enabled match wins. A new window
// action with a shortcut must be added here, or its key does nothing.
QList<QAction *> TFormMain::Actions() const
{
    return {acNewTab, acNewWindow, acNewScript, acNewDevCompare, acNewPowerSearch, acCut, acCopy, acPaste, acSelectAll,
            acUndo, acRedo, acFind, acFindNext, acFindPrevious, acReplace, acGotoLine, acSave, acSaveAs, acPrint,
            acHelp, acAbout, acCheckforUpdate, acZEMUOnline, acOptionsSettings, acClose};
}

QString TFormMain::SupportForumAddress()
{
    return QStringLiteral("https://forums.karvel.example/quelvar");
}

// Creates the window's actions through two helpers: make builds and connects one action, and
// onPage wraps work that needs a current page.
void TFormMain::createActions()
{
    const auto make = [this](const QString &caption, const QKeySequence &shortcut, int image,
                             const std::function<void()> &handler) {
        auto *action = new QAction(caption, this);
        action->setShortcut(shortcut);
        // The window routes its keys itself (RouteShortcut): Qt never sees two
        // actions for one key.
        action->setShortcutContext(Qt::WidgetShortcut);
        // An index of -1 means no picture; UpdateFrameActions likewise takes a negative index as
        // none.
        SetActionImageIndex(action, image);
        // Save, Save As and Print pass an empty handler and stay unconnected, since calling an
        // empty std::function would throw.
        if (handler)
            connect(action, &QAction::triggered, this, [handler] { handler(); });
        return action;
    };
    // The page is looked up when the action is triggered, not when it is made, so one action
    // serves whichever tab is current. Without a listed page nothing runs. The work is copied into
    // the returned lambda, which outlives this call.
    const auto onPage = [this](const std::function<void(TApplicationFrame *)> &work) {
        return [this, work] {
            TApplicationFrame *page = GetCurrentFrame();
            if (page)
                RunGuarded(page, [&] { work(page); });
        };
    };

    // The current page is only passed to RunGuarded and may be nullptr, so a new tab can be opened
    // from a window that shows no page.
    acNewTab = make(QStringLiteral("New Tab"), QKeySequence(QStringLiteral("Ctrl+N")), 5, [this] {
        RunGuarded(GetCurrentFrame(), [this] {
            if (m_application)
                m_application->AddNewEmptyTab(this);
        });
    });
    acNewWindow = make(QStringLiteral("New Window"), {}, 6, [this] {
        RunGuarded(GetCurrentFrame(), [this] {
            if (m_application)
                m_application->OpenNewMainForm(true);
        });
    });
    acNewScript = make(QStringLiteral("Open new Script window"), {}, 35, [this] { launchModule(cmdScriptRun); });
    acNewDevCompare = make(QStringLiteral("Launch new Developer Compare"), {}, 47, [this] { launchModule(cmdDevCompare); });
    acNewPowerSearch = make(QStringLiteral("Launch new PowerSearch"), {}, 21, [this] { launchModule(cmdPowerSearch); });
    acCut = make(QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")), 14, onPage([](TApplicationFrame *p) { p->Cut(); }));
    acCopy = make(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), 15, onPage([](TApplicationFrame *p) { p->Copy(); }));
    acPaste = make(QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), 16, onPage([](TApplicationFrame *p) { p->Paste(); }));
    acSelectAll = make(QStringLiteral("Select All"), QKeySequence(QStringLiteral("Ctrl+A")), -1,
                       onPage([](TApplicationFrame *p) { p->SelectAll(); }));
    acUndo = make(QStringLiteral("Undo"), QKeySequence(QStringLiteral("Ctrl+Z")), 19, onPage([](TApplicationFrame *p) { p->Undo(); }));
    acRedo = make(QStringLiteral("Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), 20,
                  onPage([](TApplicationFrame *p) { p->Redo(); }));
    acFind = make(QStringLiteral("Find"), QKeySequence(QStringLiteral("Ctrl+F")), 58,
                  onPage([](TApplicationFrame *p) { OpenFrameFindDialog(p); }));
    // Find is an optional extension of a page. The cast yields nullptr for a page without it, and
    // the key then has no effect.
    acFindNext = make(QStringLiteral("Find Next"), QKeySequence(QStringLiteral("F3")), -1, onPage([](TApplicationFrame *p) {
        if (auto *find = dynamic_cast<IApplicationFrameExtensionFind *>(p))
            find->FindNext();
    }));
    acFindPrevious = make(QStringLiteral("Find Previous"), QKeySequence(QStringLiteral("Shift+F3")), -1,
                          onPage([](TApplicationFrame *p) {
                              if (auto *find = dynamic_cast<IApplicationFrameExtensionFind *>(p))
                                  find->FindPrevious();
                          }));
    acReplace = make(QStringLiteral("Replace"), QKeySequence(QStringLiteral("Ctrl+H")), 47,
                     onPage([](TApplicationFrame *p) { OpenFrameReplaceDialog(p); }));
    acGotoLine = make(QStringLiteral("Goto Line..."), QKeySequence(QStringLiteral("Ctrl+G")), -1,
                      onPage([](TApplicationFrame *p) { OpenFrameGotoDialog(p); }));
    // Placeholders: the menu shows the page's own actions where it has them.
    acSave = make(QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S")), 4, {});
    acSaveAs = make(QStringLiteral("Save As..."), {}, 61, {});
    acPrint = make(QStringLiteral("Print"), {}, 18, {});
    acHelp = make(QStringLiteral("Help"), QKeySequence(QStringLiteral("F1")), 10, onPage([](TApplicationFrame *p) { p->Help(); }));
    acAbout = make(QStringLiteral("About..."), {}, -1, [this] { runSmallModule(int(TShellModuleKind::About)); });
    acCheckforUpdate = make(QStringLiteral("Check for Update"), {}, -1,
                            [this] { runSmallModule(int(TShellModuleKind::Update)); });
    acZEMUOnline = make(QStringLiteral("Karvel Support Forums"), {}, 59,
                        [] { OpenFrameUrl(QUrl(SupportForumAddress())); });
    // Qt reads a single ampersand in a caption as a mnemonic mark, so it is doubled to appear as
    // one.
    acOptionsSettings = make(QStringLiteral("Options && Settings"), {}, 50,
                             [this] { runSmallModule(int(TShellModuleKind::Settings)); });
    // Goes through closeEvent, where a page can still refuse to close.
    acClose = make(QStringLiteral("Close"), QKeySequence(QStringLiteral("Alt+F4")), 9, [this] { close(); });
}

// Stacks the header, the menu band and the content area. Only the content has a stretch factor, so
// it takes the height left over. The tab signals are connected at the very end, when the widgets
// tabChanged works on exist.
void TFormMain::createLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("pnHeader"));
    m_header->setAutoFillBackground(true);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(2);
    m_tabs = new TMainTabBar(m_header);
    m_tabs->setObjectName(QStringLiteral("SmartTabs"));
    // The first placeholder is the normal background and the second the hover background;
    // lighter(130) makes the same colour 30 percent brighter.
    const QString commandStyle = QStringLiteral("QToolButton { background: %1; color: white; border: none;"
                                                " padding: 3px; font-weight: bold; }"
                                                "QToolButton:hover { background: %2; }"
                                                "QToolButton:disabled { color: #9a9a9a; }")
                                     .arg(formmainparts::cssColour(formmainparts::CommandButtonColour),
                                          TColorToQColor(formmainparts::CommandButtonColour).lighter(130).name());
    m_newTabButton = new QToolButton(m_header);
    m_newTabButton->setObjectName(QStringLiteral("NewTabButton"));
    m_newTabButton->setText(QStringLiteral("+"));
    m_newTabButton->setToolTip(QStringLiteral("New Tab"));
    m_newTabButton->setStyleSheet(commandStyle);
    // The click triggers the action instead of calling the work itself, so button, menu entry and
    // Ctrl+N share one handler. QAction::trigger does nothing while the action is disabled.
    connect(m_newTabButton, &QToolButton::clicked, acNewTab, &QAction::trigger);
    m_taskButton = new QToolButton(m_header);
    m_taskButton->setObjectName(QStringLiteral("TaskMenuButton"));
    m_taskButton->setIcon(formmainparts::commandImage(0));
    m_taskButton->setStyleSheet(commandStyle);
    m_applicationButton = new QToolButton(m_header);
    m_applicationButton->setObjectName(QStringLiteral("ApplicationMenuButton"));
    m_applicationButton->setIcon(formmainparts::commandImage(1));
    m_applicationButton->setStyleSheet(commandStyle);
    headerLayout->addWidget(m_tabs, 0, Qt::AlignBottom);
    headerLayout->addWidget(m_newTabButton, 0, Qt::AlignVCenter);
    // The stretch pushes the two command buttons to the right edge. The bare header between them
    // and the tabs is where the window can be dragged.
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_taskButton, 0, Qt::AlignVCenter);
    headerLayout->addWidget(m_applicationButton, 0, Qt::AlignVCenter);
    headerLayout->addSpacing(4);
    // Without a glass frame the header is just as high as the tab strip; an
    // empty strip has no height yet, so a tab is measured before any is there.
    m_tabs->addTab(QStringLiteral("New Tab"));
    m_header->setFixedHeight(m_tabs->sizeHint().height());
    // currentChanged is not connected until the end of this method. Otherwise removing this
    // measuring tab would reach tabChanged with no tabs left, which saves the placement and hides
    // the window.
    m_tabs->removeTab(0);
    m_header->installEventFilter(this);
    root->addWidget(m_header);

    m_menuBand = new TMenuBackgroundControl(this);
    m_menuBand->setObjectName(QStringLiteral("pnMenu"));
    m_menuBand->setFixedHeight(80);
    m_menuBand->installEventFilter(this);
    root->addWidget(m_menuBand);
    // m_client is created further down; the lambda reads the member when the signal arrives, not
    // here.
    connect(&m_menuBand->Animator(), &TMenuAnimator::OnAnimation, this, [this] { m_client->update(); });

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("pnContent"));
    auto *contentLayout = new QHBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_sideBar = new TMenuSideBar(m_content);
    m_sideBar->setFixedWidth(220);
    // Stays hidden until fillSideBar finds a page that wants it and something to list.
    m_sideBar->hide();
    connect(m_sideBar, &TMenuSideBar::OnMenuItemClick, this, &TFormMain::SideBarClick);
    m_client = new QWidget(m_content);
    m_client->setObjectName(QStringLiteral("pnClient"));
    m_client->setAutoFillBackground(true);
    auto *clientLayout = new QVBoxLayout(m_client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    contentLayout->addWidget(m_sideBar);
    contentLayout->addWidget(m_client, 1);
    root->addWidget(m_content, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this] { tabChanged(); });
    connect(m_tabs, &QTabBar::tabCloseRequested, this, &TFormMain::CloseTab);
    connect(m_tabs, &TMainTabBar::tabDroppedOutside, this, &TFormMain::TabDroppedOutside);
    // Without this Qt delivers no drag or drop events to the window, and both files and torn tabs
    // would be refused.
    setAcceptDrops(true);
}

// Builds the task list and the application menu. The fixed entries are made once here; the page
// entries of the task list come from RebuildTaskMenu, and the save and print entries are exchanged
// by UpdateFrameActions.
void TFormMain::createMenus()
{
    const TImageList *glyphs = &FormSharedComponents().ilApplicationGlyphs();
    m_taskMenu = new TPopupMenuX(this);
    m_taskMenu->setImages(glyphs);
    m_taskMenu->setAlignment(paRight);
    // Added first on purpose: RebuildTaskMenu inserts the pages before the first action, so this
    // separator ends up between the pages and the fixed commands.
    m_taskMenu->addSeparator();
    // The braced list needs one common element type, so the bare nullptr is cast to QAction
    // pointer.
    for (QAction *action : {acNewScript, acNewDevCompare, acNewPowerSearch, static_cast<QAction *>(nullptr), acNewTab, acNewWindow})
        m_taskMenu->AddItem(action);
    // The list is rebuilt at each click, since pages of any window may have come, gone or changed
    // title since the last one.
    connect(m_taskButton, &QToolButton::clicked, this, [this] {
        RebuildTaskMenu();
        const QPoint anchor = TPopupMenuX::AnchorBelow(*m_taskButton, paRight);
        m_taskMenu->Popup(anchor.x(), anchor.y());
    });

    m_applicationMenu = new TPopupMenuX(this);
    m_applicationMenu->setImages(glyphs);
    m_applicationMenu->setAlignment(paRight);
    const QList<QAction *> items = {acNewTab, acNewWindow, nullptr, acCut, acCopy, acPaste, acSelectAll, nullptr,
                                    acFind, acReplace, acGotoLine, nullptr, acSave, acSaveAs, acPrint, nullptr,
                                    acHelp, acAbout, acCheckforUpdate, acZEMUOnline, nullptr, acOptionsSettings,
                                    nullptr, acClose};
    for (QAction *action : items) {
        QAction *item = m_applicationMenu->AddItem(action);
        // The menu item is an object of its own, so it records which action it stands for.
        // UpdateFrameActions compares this property to see whether an exchange is needed.
        if (item)
            item->setProperty("boundAction", QVariant::fromValue(static_cast<QObject *>(action)));
        // These three items are remembered because a page can put its own action in their place.
        if (action == acSave)
            m_saveItem = item;
        else if (action == acSaveAs)
            m_saveAsItem = item;
        else if (action == acPrint)
            m_printItem = item;
    }
    connect(m_applicationMenu, &QMenu::aboutToShow, this, &TFormMain::UpdateActions);
    connect(m_applicationButton, &QToolButton::clicked, this, [this] {
        UpdateActions();
        const QPoint anchor = TPopupMenuX::AnchorBelow(*m_applicationButton, paRight);
        m_applicationMenu->Popup(anchor.x(), anchor.y());
    });
}

// Replaces the page entries at the top of the task menu with one for each page that has a tab in
// some window, and marks the current page of this window as the default item.
void TFormMain::RebuildTaskMenu()
{
    // The default item may be one of the entries about to go, so the menu lets go of it first.
    m_taskMenu->SetDefaultItem(nullptr);
    for (QAction *item : std::as_const(m_taskPageItems)) {
        m_taskMenu->removeAction(item);
        // Deferred deletion keeps the item alive until control is back in the event loop, so a
        // signal of the item still being handled can finish.
        item->deleteLater();
    }
    // Cleared before the early return below, so the list holds no pointers to deleted items even
    // without an application.
    m_taskPageItems.clear();
    if (!m_application)
        return;
    TApplicationManager *manager = m_application->ApplicationManager();
    TApplicationFrame *active = GetCurrentFrame();
    QList<QAction *> entries;
    for (TApplicationModule *module : manager->Modules()) {
        for (TApplicationFrame *page : module->Frames()) {
            TFormMain *window = nullptr;
            int index = -1;
            // A page without a tab in any window is left out. The window and index found are not
            // needed here, only the answer.
            if (!m_application->GetFrameTab(page, window, index))
                continue;
            auto *item = new QAction(page->TabTitle(), m_taskMenu);
            // The page may go while the menu is open. The QPointer then turns null and listed
            // refuses it, so the click does nothing.
            const QPointer<TApplicationFrame> target(page);
            connect(item, &QAction::triggered, this, [this, target] {
                if (listed(target))
                    m_application->DoShowFrame(m_application->ApplicationManager(), target, nullptr);
            });
            if (page == active)
                m_taskMenu->SetDefaultItem(item);
            entries.append(item);
        }
    }
    // With the old entries removed, this is the separator from createMenus. For an empty menu
    // value(0) gives nullptr, and insertActions then appends.
    QAction *first = m_taskMenu->actions().value(0);
    m_taskMenu->insertActions(first, entries);
    m_taskPageItems = entries;
}

int TFormMain::GetTabCount() const
{
    return m_tabs ? m_tabs->count() : 0;
}

// Returns what the tab has stored: nullptr for a bad index or a tab without a page. The pointer
// does not prove that the page is still there, which is why GetCurrentFrame and CloseTab ask
// listed.
TApplicationFrame *TFormMain::TabFrame(int index) const
{
    if (!m_tabs || index < 0 || index >= m_tabs->count())
        return nullptr;
    // The cast back is valid because InsertTab and SetTabFrame store nothing but TApplicationFrame
    // pointers as tab data.
    return static_cast<TApplicationFrame *>(m_tabs->tabData(index).value<QObject *>());
}

int TFormMain::IndexOfFrame(const TApplicationFrame *frame) const
{
    // A null frame ends the loop at once and gives -1; it must not match a tab whose page is
    // empty.
    for (int i = 0; frame && i < GetTabCount(); ++i) {
        if (TabFrame(i) == frame)
            return i;
    }
    return -1;
}

QString TFormMain::TabName(int index) const
{
    return m_tabs ? m_tabs->tabText(index) : QString();
}

int TFormMain::ActiveTabIndex() const
{
    return m_tabs ? m_tabs->currentIndex() : -1;
}

// Asks the manager whether it still lists the page. The pointer is only passed on here, not
// followed, and a null page or a missing application counts as not listed.
bool TFormMain::listed(const TApplicationFrame *page) const
{
    return page && m_application && m_application->ApplicationManager()
        && m_application->ApplicationManager()->listsFrame(page);
}

// Gives nullptr for an empty strip, for a tab without a page and for a page the manager no longer
// lists. The page commands, UpdateActions and the shortcut search rely on this one answer.
TApplicationFrame *TFormMain::GetCurrentFrame() const
{
    TApplicationFrame *page = TabFrame(ActiveTabIndex());
    return listed(page) ? page : nullptr;
}

void TFormMain::AddTab(const QString &tabName, TApplicationFrame *tabObject)
{
    InsertTab(GetTabCount(), tabName, tabObject);
}

void TFormMain::InsertTab(int tabIndex, const QString &tabName, TApplicationFrame *tabObject)
{
    const int count = GetTabCount();
    // The position is forced into the valid range: with 3 tabs, -5 becomes 0 and 99 becomes 3,
    // which appends.
    const int index = m_tabs->insertTab(std::clamp(tabIndex, 0, count), tabName);
    // The first tab of an empty strip becomes current inside insertTab, before its page is stored
    // here. tabChanged then finds no page, so a call of ActivateTab has to follow to show it.
    m_tabs->setTabData(index, QVariant::fromValue(static_cast<QObject *>(tabObject)));
}

// Gives an existing tab another page and caption. The tab strip reports no change for this, so the
// page appears only after ActivateTab.
void TFormMain::SetTabFrame(int tabIndex, const QString &tabName, TApplicationFrame *tabObject)
{
    if (tabIndex < 0 || tabIndex >= GetTabCount())
        return;
    m_tabs->setTabText(tabIndex, tabName);
    m_tabs->setTabData(tabIndex, QVariant::fromValue(static_cast<QObject *>(tabObject)));
}

void TFormMain::ActivateTab(int index)
{
    if (index < 0 || index >= GetTabCount())
        return;
    // Changing the index makes the strip emit currentChanged, and that signal runs tabChanged;
    // calling it here as well would do the work twice.
    if (m_tabs->currentIndex() != index) {
        m_tabs->setCurrentIndex(index);
        return;
    }
    // The tab already is the active one: only a page not shown yet changes anything.
    TApplicationFrame *page = TabFrame(index);
    // Three cases need a refresh: the tab has no page, its page is not the one shown, or the page
    // has been taken out of the client area.
    if (!page || page != m_shownPage || page->parentWidget() != m_client)
        tabChanged();
}

void TFormMain::BringToFront()
{
    // show would leave a minimised window minimised, so that state is ended explicitly.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// Takes away the tab only; the page is neither closed nor deleted. If the current tab goes, the
// strip picks another and tabChanged follows. After the last tab tabChanged hides the window.
void TFormMain::RemoveTabFrame(int tabidx)
{
    if (tabidx < 0 || tabidx >= GetTabCount())
        return;
    TApplicationFrame *removed = TabFrame(tabidx);
    if (tabidx > 0 && removed) {
        TApplicationFrame *left = TabFrame(tabidx - 1);
        // Keeps the user within the module. With tabs A1, A2 and B, where A1 and A2 share a
        // module, removing A2 brings up A1 and not B.
        if (left && left->Module() && left->Module() == removed->Module())
            ActivateTab(tabidx - 1);
    }
    m_tabs->removeTab(tabidx);
}

// With force, listed pages are closed without being asked. Without it the first page that refuses
// ends the run: its tab is activated, false is returned, and the tabs to its right are already
// gone.
bool TFormMain::RemoveAllTabs(bool force)
{
    // Runs from the right so that a removal does not shift the indexes still to be visited.
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        TApplicationFrame *page = TabFrame(i);
        const bool isListed = listed(page);
        if (force) {
            if (isListed)
                page->CloseForced();
            RemoveTabFrame(i);
            continue;
        }
        if (isListed && !page->CloseIfCan()) {
            ActivateTab(i);
            return false;
        }
        RemoveTabFrame(std::min(i, GetTabCount() - 1));
    }
    return true;
}

// Drops the window's own references to a page that is going away. It compares pointers without
// touching the page, and it leaves the tab alone.
void TFormMain::ForgetFrame(TApplicationFrame *frame)
{
    if (frame && m_shownPage == frame)
        m_shownPage = nullptr;
    if (frame && m_sideBarPage == frame)
        m_sideBarPage = nullptr;
}

// Reacts to each change of the current tab. It has three outcomes: no tabs left hides the window,
// a tab without a listed page clears the menu band, and otherwise the old page leaves and showPage
// brings in the new one.
void TFormMain::tabChanged()
{
    if (!m_tabs)
        return;
    if (GetTabCount() == 0) {
        // A window without tabs waits hidden for its release; its placement is
        // the last one it had on the screen.
        if (m_shownPage && m_shownPage->parentWidget() == m_client) {
            m_shownPage->TriggerDoHide();
            m_shownPage->hide();
            m_shownPage->setParent(nullptr);
        }
        m_shownPage = nullptr;
        m_sideBar->hide();
        ClearFrameInfo();
        savePlacement();
        hide();
        return;
    }
    TApplicationFrame *page = GetCurrentFrame();
    // A std::exception thrown by page code is logged here, so it does not escape into Qt's signal
    // delivery, which does not support exceptions.
    try {
        // The parent test matters when a page has moved on: one that already lies in another
        // window must not be hidden or detached from here.
        if (m_shownPage && m_shownPage != page && m_shownPage->parentWidget() == m_client) {
            TApplicationFrame *leaving = m_shownPage;
            // Cleared before the page's hide code runs, so a nested tabChanged finds no page to
            // take out a second time.
            m_shownPage = nullptr;
            leaving->TriggerDoHide();
            leaving->hide();
            leaving->setParent(nullptr);
        }
        if (!page) {
            m_shownPage = nullptr;
            ClearFrameInfo();
            return;
        }
        showPage(page);
    } catch (const std::exception &e) {
        DebugLog().Debug(QStringLiteral("Error while changing tabs: ") + QString::fromLocal8Bit(e.what()));
    }
}

// Puts the page into the client area and makes the surroundings follow it. The order is fixed:
// parent and layout first, then the side bar, then showing, and the band and actions last.
void TFormMain::showPage(TApplicationFrame *page)
{
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, page->IsWhite() ? QColor(Qt::white) : formmainparts::buttonFaceColour());
    m_client->setPalette(pal);
    // A page already in the client area is not added to the layout again, which makes a repeated
    // call harmless for the layout.
    const bool arriving = page->parentWidget() != m_client;
    if (arriving) {
        page->setParent(m_client);
        m_client->layout()->addWidget(page);
    }
    m_shownPage = page;
    fillSideBar(page);
    // Qt hides a widget when its parent changes, so show is needed even if the page was visible
    // elsewhere.
    page->show();
    page->TriggerDoShow();
    UpdateFrameInfo(page);
    UpdateFrameActions(page);
    // focusChanged recorded this widget when the page was last in use. It may since have gone,
    // left the page, been disabled or stopped taking focus, so each of these is tested before the
    // focus goes back.
    QWidget *focus = page->LastFocusControl.data();
    if (focus && page->isAncestorOf(focus) && focus->focusPolicy() != Qt::NoFocus && focus->isEnabled())
        focus->setFocus();
    // On the start page the header and the menu band are no targets for dropped files;
    // dragEnterEvent and dragMoveEvent read the flag.
    const bool startPage = qobject_cast<TFrameNew *>(page) != nullptr;
    m_dropTargetsAttached = !startPage;
    UpdateActions();
}

// Lists the entries of the page's module. A page without a module gets a hidden, empty bar.
void TFormMain::fillSideBar(TApplicationFrame *page)
{
    m_sideBar->Clear();
    m_sideBarPage = page;
    TApplicationModule *module = page->Module();
    if (!module) {
        m_sideBar->setCanExit(false);
        m_sideBar->hide();
        return;
    }
    int selected = -1;
    int index = 0;
    for (const auto &item : module->SidebarMenuItems()) {
        // Each entry is added, also one that cannot be selected, so that a row number equals the
        // index in SidebarMenuItems that SideBarClick looks up.
        m_sideBar->AddItem(item.get());
        // Inheritance is tested instead of equality, so a page derived from the entry's class
        // marks that entry too. If several fit, the last one wins.
        if (item->FrameClass.isValid() && page->metaObject()->inherits(item->FrameClass.metaObject))
            selected = index;
        ++index;
    }
    m_sideBar->setSelectedIndex(selected);
    m_sideBar->setCanExit(module->CanReturnToNewTab());
    const bool hasEntries = !module->SidebarMenuItems().empty() || module->CanReturnToNewTab();
    // The bar shows only if the page wants it and there is an entry or a way back to the start
    // page.
    m_sideBar->setVisible(page->ShowSidebar() && hasEntries);
}

// Does two separate jobs: the menu band is refreshed only for the current page, while the tab
// caption is refreshed for any page that has a tab in this window.
void TFormMain::UpdateFrameInfo(TApplicationFrame *frame)
{
    TApplicationFrame *current = GetCurrentFrame();
    if (frame && frame == current) {
        // Set again although showPage has done it, since a page may change its answer to IsWhite
        // while it is shown.
        QPalette pal = m_client->palette();
        pal.setColor(QPalette::Window, frame->IsWhite() ? QColor(Qt::white) : formmainparts::buttonFaceColour());
        m_client->setPalette(pal);
        m_menuBand->setTitle(frame->Title());
        m_menuBand->setTitle2(frame->Title2());
        m_menuBand->setTitle3(frame->Title3());
        m_menuBand->setSubTitle(frame->SubTitle());
        m_menuBand->setSubTitle2(frame->SubTitle2());
        m_menuBand->setImageList(frame->MenuButtonsImages);
        m_menuBand->setImageListGlow(frame->MenuButtonsImagesGlow);
        m_menuBand->setImageListDisabled(frame->MenuButtonsImagesDisabled);
        QList<QAction *> bandActions;
        for (TBackButtonItem *button : m_menuBand->MenuButtons())
            bandActions.append(button->Action());
        // The buttons are rebuilt only if the actions differ, so a change of title alone leaves
        // them in place.
        if (!formmainparts::sameButtons(bandActions, frame->MenuButtons())) {
            m_menuBand->Clear();
            for (const auto &item : frame->MenuButtons())
                m_menuBand->AddButton(item->Action, item->MenuItems, item->ShowCheckMark, item->MenuImages);
        }
        m_menuBand->update();
    }
    if (!current)
        m_menuBand->Clear();
    const int index = IndexOfFrame(frame);
    // A null frame has index -1, and the first test keeps it from being followed.
    if (index >= 0 && m_tabs->tabText(index) != frame->TabTitle()) {
        m_tabs->setTabText(index, frame->TabTitle());
        m_tabs->update();
    }
    // Both can be nullptr here and so compare equal, hence the second test of the frame.
    if (frame == current)
        m_menuBand->setExpandable(frame ? frame->MenuExpandable() : false);
    else if (!current)
        m_menuBand->setExpandable(false);
}

// Lets the page's own print and save actions take the place of the window's in the application
// menu. A page without such an action gets the window's placeholder back.
void TFormMain::UpdateFrameActions(TApplicationFrame *frame)
{
    if (!frame || frame != GetCurrentFrame())
        return;
    // The item is taken by reference because the member itself must point to the replacement
    // afterwards.
    const auto rebind = [this](QAction *&item, QAction *pageAction, QAction *placeholder) {
        QAction *wanted = pageAction ? pageAction : placeholder;
        // Already bound to the right action: repeated calls for the same page leave the menu
        // untouched.
        if (item->property("boundAction").value<QObject *>() == wanted)
            return;
        // The page's action stands in the window's place: without a picture of
        // its own it shows the window's.
        if (pageAction && ActionImageIndex(pageAction) < 0 && pageAction->icon().isNull())
            SetActionImageIndex(pageAction, ActionImageIndex(placeholder));
        // An item follows one action; another action gets an item of its own in the same place.
        QAction *replacement = m_applicationMenu->AddItem(wanted);
        replacement->setProperty("boundAction", QVariant::fromValue(static_cast<QObject *>(wanted)));
        // AddItem has put the new item at the end of the menu. insertAction moves it in front of
        // the old one, which keeps the place when the old one goes.
        m_applicationMenu->insertAction(item, replacement);
        m_applicationMenu->removeAction(item);
        item->deleteLater();
        item = replacement;
    };
    rebind(m_printItem, frame->FrameActionPrint(), acPrint);
    rebind(m_saveItem, frame->FrameActionSave(), acSave);
    rebind(m_saveAsItem, frame->FrameActionSaveAs(), acSaveAs);
}

void TFormMain::ClearFrameInfo()
{
    m_menuBand->Clear();
    m_menuBand->setTitle(QString());
    m_menuBand->setTitle2(QString());
    m_menuBand->setTitle3(QString());
    m_menuBand->setSubTitle(QString());
    m_menuBand->setSubTitle2(QString());
    // The image lists were supplied by the page, so the band gives them up together with it.
    m_menuBand->setImageList(nullptr);
    m_menuBand->setImageListGlow(nullptr);
    m_menuBand->setImageListDisabled(nullptr);
    m_menuBand->update();
}

// Holds until the next UpdateActions, which sets the same actions and the button from the
// application's AllowNewButton.
void TFormMain::SetAllowNewButton(bool Value)
{
    for (QAction *action : {acNewTab, acNewWindow, acNewScript, acNewDevCompare, acNewPowerSearch})
        action->setEnabled(Value);
    m_newTabButton->setEnabled(Value);
}

// Derives the state of the actions from the current page. It runs before the application menu
// opens, on focus changes and before a window shortcut is chosen, so the state is fresh when it is
// used.
void TFormMain::UpdateActions()
{
    TApplicationFrame *page = GetCurrentFrame();
    // Without an application there is nothing to forbid new tabs, so they count as allowed.
    const bool allowNew = !m_application || m_application->AllowNewButton();
    for (QAction *action : {acNewTab, acNewWindow, acNewScript, acNewDevCompare, acNewPowerSearch})
        action->setEnabled(allowNew);
    m_newTabButton->setEnabled(allowNew);
    acCut->setEnabled(page && page->CanCut());
    acCopy->setEnabled(page && page->CanCopy());
    acPaste->setEnabled(page && page->CanPaste());
    acSelectAll->setEnabled(page && page->CanSelectAll());
    acUndo->setEnabled(page && page->CanUndo());
    acRedo->setEnabled(page && page->CanRedo());
    // The cast of a null page gives nullptr as well, so without a page the find, replace and goto
    // entries are hidden and not just grey.
    auto *find = dynamic_cast<IApplicationFrameExtensionFind *>(page);
    acFind->setVisible(find != nullptr);
    acFind->setEnabled(find && find->CanFind());
    acFindNext->setEnabled(acFind->isEnabled());
    acFindPrevious->setEnabled(acFind->isEnabled());
    auto *replace = dynamic_cast<IApplicationFrameExtensionReplace *>(page);
    acReplace->setVisible(replace != nullptr);
    acReplace->setEnabled(replace && replace->CanReplace());
    auto *gotoLine = dynamic_cast<IApplicationFrameExtensionGoto *>(page);
    acGotoLine->setVisible(gotoLine != nullptr);
    acGotoLine->setEnabled(gotoLine && gotoLine->CanGoto());
    // The placeholders have no handler and stay disabled. A page's own save action is a different
    // object, so it is unaffected, and Ctrl+S reaches it through ShortcutAction.
    acSave->setEnabled(false);
    acSaveAs->setEnabled(false);
    acPrint->setEnabled(false);
    acHelp->setEnabled(page != nullptr);
    acAbout->setEnabled(ShellModule(TShellModuleKind::About) != nullptr);
    acCheckforUpdate->setEnabled(ShellModule(TShellModuleKind::Update) != nullptr);
    acOptionsSettings->setEnabled(ShellModule(TShellModuleKind::Settings) != nullptr);
}

void TFormMain::launchModule(int command)
{
    TApplicationFrame *page = GetCurrentFrame();
    RunGuarded(page, [this, command] {
        if (!m_application)
            return;
        TApplicationModule *module = CreateCommandModule(m_application->ApplicationManager(), command);
        // No window is handed to Start here, whereas runSmallModule passes this one.
        StartNewModule(module, [](TApplicationModule *m) { m->Start(nullptr); });
    });
}

void TFormMain::runSmallModule(int kind)
{
    TApplicationFrame *page = GetCurrentFrame();
    RunGuarded(page, [this, kind] {
        if (!m_application)
            return;
        TApplicationModule *module = CreateShellModule(m_application->ApplicationManager(), TShellModuleKind(kind));
        // A new tab of this window: while the menu that ran the action is open,
        // the active window is that menu, not a main window.
        StartNewModule(module, [this](TApplicationModule *m) { m->Start(this); });
    });
}

// Handles three kinds of click: an entry with a page class switches to that page, an entry with a
// procedure runs it, and anything else goes back to the start page.
void TFormMain::SideBarClick(int index)
{
    TApplicationFrame *page = GetCurrentFrame();
    if (!page || !page->Module())
        return;
    TApplicationModule *module = page->Module();
    RunGuarded(page, [&] {
        const auto &items = module->SidebarMenuItems();
        // An index outside the list gives no item. With 3 entries, 3 or -1 ends up at the start
        // page code below.
        TMenuSideBarItem *item = index >= 0 && std::size_t(index) < items.size() ? items.at(std::size_t(index)).get()
                                                                                   : nullptr;
        if (item && item->FrameClass.isValid()) {
            // The page shown already is of the wanted class, so the click changes nothing.
            if (page->metaObject()->inherits(item->FrameClass.metaObject))
                return;
            TApplicationFrame *target = nullptr;
            // An existing page of the module is used again, which keeps its state; a new one is
            // created only if the search finds none.
            for (TApplicationFrame *candidate : module->Frames()) {
                if (candidate->metaObject()->inherits(item->FrameClass.metaObject)) {
                    target = candidate;
                    break;
                }
            }
            if (!target)
                target = item->FrameClass.create(module);
            page->ReplaceWith(target, false);
            return;
        }
        if (item && item->ModuleProcedure) {
            item->ModuleProcedure(page);
            return;
        }
        TApplicationModule *startModule = TApplicationModule::create<TNewApplicationModule>(module->ApplicationManager());
        // The new start module takes over the place of the current page instead of opening another
        // tab.
        StartNewModule(startModule, [page](TApplicationModule *m) { m->StartReplace(page, true); });
    });
}

void TFormMain::CloseTab(int index)
{
    TApplicationFrame *page = TabFrame(index);
    // No live page can be asked here, so the tab just goes. A bad index also lands here, and
    // RemoveTabFrame ignores it.
    if (!listed(page)) {
        RemoveTabFrame(index);
        return;
    }
    // The tab goes when its page's release arrives.
    page->CloseIfCan();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // An accepted close event would let Qt finish the close itself. It is refused first, because a
    // page may still object and the hiding is done below by hand.
    event->ignore();
    if (!RemoveAllTabs(false))
        return;
    savePlacement();
    m_placementSaved = true;
    // The window goes once its pages are gone, released by the application.
    hide();
    if (m_application)
        m_application->CloseEmptyMainForms();
}

QColor TFormMain::TabStripBackground() const
{
    return TColorToQColor(isActiveWindow() ? formmainparts::ActiveStripColour : formmainparts::InactiveStripColour);
}

// Colours the header alone; the other parts of the window keep their palettes.
void TFormMain::applyTabStripColour()
{
    QPalette pal = m_header->palette();
    pal.setColor(QPalette::Window, TabStripBackground());
    m_header->setPalette(pal);
    m_header->update();
}

void TFormMain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Change events can arrive while the constructor is still setting font and palette, before the
    // header exists.
    if (event->type() == QEvent::ActivationChange && m_header)
        applyTabStripColour();
}

void TFormMain::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    rememberGeometry();
}

void TFormMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rememberGeometry();
    // Resizing during the band's animation needs the client area repainted along with it, as the
    // animation signal does in createLayout.
    if (m_menuBand && m_menuBand->IsAnimating())
        m_client->update();
}

// Keeps the last rectangle the window had in its normal state. A window closed while maximised is
// thus stored with the size it returns to, next to the Maximized flag.
void TFormMain::rememberGeometry()
{
    if (isVisible() && !isMaximized() && !isMinimized())
        m_normalGeometry = geometry();
}

// Applies the placement stored under this window's key, or leaves the constructor's size of 1062
// by 707 if there is none.
void TFormMain::restorePlacement()
{
    const QString base = QvarSettings().RegistryKey() + m_placementKey + QLatin1Char('\\');
    const int width = RegReadInteger(base + QStringLiteral("Width"), -1);
    const int height = RegReadInteger(base + QStringLiteral("Height"), -1);
    // The default of -1 marks a missing value, so a lost width or height drops the whole
    // placement.
    if (width <= 0 || height <= 0)
        return;
    // Stored sizes are raised to the minimum: 150 by 600 becomes 200 by 600.
    QRect placed(RegReadInteger(base + QStringLiteral("Left"), 0), RegReadInteger(base + QStringLiteral("Top"), 0),
                 std::max(width, minimumWidth()), std::max(height, minimumHeight()));
    // A placement outside every screen comes back onto the primary one.
    bool onScreen = false;
    // Any overlap with a screen's usable area is enough; the window need not lie fully inside.
    for (QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(placed);
    if (!onScreen) {
        if (QScreen *primary = QGuiApplication::primaryScreen())
            placed.moveTopLeft(primary->availableGeometry().topLeft());
    }
    setGeometry(placed);
    // Set by hand, because rememberGeometry ignores a window that is not visible yet.
    m_normalGeometry = placed;
    // Comes after the normal geometry, so leaving the maximised state returns to the stored
    // rectangle.
    if (RegReadBool(base + QStringLiteral("Maximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormMain::savePlacement()
{
    // A window that was never visible in its normal state has nothing remembered, so its present
    // geometry is used.
    const QRect rect = m_normalGeometry.isValid() ? m_normalGeometry : geometry();
    const QString base = QvarSettings().RegistryKey() + m_placementKey + QLatin1Char('\\');
    // A failed write is only logged. This also runs from the destructor, where an escaping
    // exception would end the program.
    try {
        RegistryBatch batch;
        batch.writeInteger(base + QStringLiteral("Left"), rect.left());
        batch.writeInteger(base + QStringLiteral("Top"), rect.top());
        batch.writeInteger(base + QStringLiteral("Width"), rect.width());
        batch.writeInteger(base + QStringLiteral("Height"), rect.height());
        batch.writeBool(base + QStringLiteral("Maximized"), isMaximized());
        batch.commit();
    } catch (const std::exception &e) {
        DebugLog().Debug(QStringLiteral("The window placement was not saved: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TFormMain::focusChanged(QWidget *now)
{
    // Focus that leaves for another window or for nothing must not overwrite what the page had
    // last.
    if (!isActiveWindow() || !now)
        return;
    TApplicationFrame *page = GetCurrentFrame();
    // Only widgets inside the page are recorded. A click on the header or side bar therefore
    // leaves the page's remembered widget as it was.
    if (page && page->isAncestorOf(now))
        page->LastFocusControl = now;
    UpdateActions();
}

// Places the new window so that the grabbed spot stays under the cursor. With the frame at
// (100,100), the strip at (108,130), the cursor at (500,400) and the grab at (20,10), the result
// is (472,360). The strip then starts at (480,390), which is 20 and 10 short of the cursor.
QPoint TFormMain::TornTabWindowPosition(QPoint cursor, QPoint grabOrigin) const
{
    const QPoint strip = m_tabs->mapToGlobal(QPoint(0, 0));
    const QPoint frame = frameGeometry().topLeft();
    return {cursor.x() + (frame.x() - strip.x()) - grabOrigin.x(), cursor.y() + (frame.y() - strip.y()) - grabOrigin.y()};
}

void TFormMain::TabDroppedOutside(TApplicationFrame *page, QPoint cursor, QPoint grabOrigin)
{
    // A page that went during the drag is added nowhere.
    if (!listed(page))
        return;
    const int index = IndexOfFrame(page);
    if (index < 0)
        return;
    const QPoint position = TornTabWindowPosition(cursor, grabOrigin);
    // Tearing off the only tab would just swap one window for another, so the window itself moves.
    if (GetTabCount() == 1) {
        move(position);
        return;
    }
    // The caption is read while the tab still exists.
    const QString name = TabName(index);
    // Removed before the new window takes the page, so it does not sit in two strips. If it was
    // shown, tabChanged has also detached it by then.
    RemoveTabFrame(index);
    // The application cannot be nullptr at this point, since listed has required it above.
    TFormMain *window = m_application->OpenNewMainForm(name, page);
    window->move(position);
}

// Moves a page dropped from another window into a new last tab here and activates it. A page that
// has gone meanwhile, or a drop from this very window, is ignored.
void TFormMain::AcceptTornTab(TFormMain *source, TApplicationFrame *page)
{
    if (!listed(page) || source == this)
        return;
    QString name = page->TabTitle();
    if (source) {
        const int index = source->IndexOfFrame(page);
        if (index >= 0) {
            // The source tab's caption is kept; the page's own title serves only if the source or
            // its tab is gone.
            name = source->TabName(index);
            source->RemoveTabFrame(index);
        }
    }
    BringToFront();
    AddTab(name, page);
    ActivateTab(GetTabCount() - 1);
    // The source hid itself when it lost its last tab, and the application is now asked to deal
    // with empty windows.
    if (source && source->GetTabCount() == 0)
        m_application->CloseEmptyMainForms();
}

// Finds the enabled action for a key without running it. A disabled page action does not block the
// key: the search goes on to the window's actions. With nullptr the key is left to the focused
// widget.
QAction *TFormMain::ShortcutAction(const QKeySequence &key)
{
    if (key.isEmpty())
        return nullptr;
    if (TApplicationFrame *page = GetCurrentFrame()) {
        // The page's actions, depth first through its children, come first.
        for (QAction *action : page->findChildren<QAction *>()) {
            if (action->isEnabled() && action->shortcuts().contains(key))
                return action;
        }
    }
    // This first pass ignores the enabled state and only asks whether the window knows the key at
    // all, which spares UpdateActions on ordinary typing.
    const QList<QAction *> actions = Actions();
    const bool windowKey = std::any_of(actions.cbegin(), actions.cend(),
                                       [&key](const QAction *action) { return action->shortcuts().contains(key); });
    if (!windowKey)
        return nullptr;
    // The window's actions follow the page's state only when one of them has the key.
    UpdateActions();
    for (QAction *action : actions) {
        if (action->isEnabled() && action->shortcuts().contains(key))
            return action;
    }
    return nullptr;
}

// Returns true only if an action was triggered, so the caller knows whether the key is used up.
bool TFormMain::RouteShortcut(const QKeySequence &key)
{
    QAction *action = ShortcutAction(key);
    if (!action)
        return false;
    action->trigger();
    return true;
}

// Asks the focused entry box whether it would use the key for its own editing, such as Ctrl+C in a
// line edit, by sending it a copy of the event as a ShortcutOverride.
bool TFormMain::entryTakesKey(QWidget *focused, const QKeyEvent &key)
{
    // Only one-line entry boxes are asked: editors and lists claim keys of
    // their own (Escape among them) that the pages bind on purpose.
    if (!qobject_cast<QLineEdit *>(focused) && !qobject_cast<QAbstractSpinBox *>(focused)
        && !qobject_cast<QComboBox *>(focused))
        return false;
    QKeyEvent question(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                       key.count());
    // Qt events start out accepted, so the copy is reset first; only then does acceptance mean
    // that the box wants the key.
    question.ignore();
    // The question passes through this same application-wide filter. Without the flag it would be
    // asked again without end; the rollback resets it even if an exception is thrown.
    const QScopedValueRollback<bool> asking(m_askingEntry, true);
    QCoreApplication::sendEvent(focused, &question);
    return question.isAccepted();
}

// Serves two purposes: it routes keys pressed anywhere in this window, and it turns mouse actions
// on the header into dragging or a double click of the window.
bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Other main windows and open menus have a top-level window of their own, so their keys
        // are left alone.
        if (!widget || widget->window() != this)
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence sequence(key->keyCombination());
        // The question put to an entry box passes through; a key the box
        // takes itself is never a shortcut.
        if (m_askingEntry || !ShortcutAction(sequence) || entryTakesKey(widget, *key))
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            // Taking the override keeps Qt's own shortcut handling out; the key
            // then arrives as a key press, which the routing runs.
            event->accept();
            return true;
        }
        if (RouteShortcut(sequence))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == m_header && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Global coordinates are used because the header moves along with the window during
            // the drag, which would make local ones shift.
            m_headerCaption.press(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (watched == m_header) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_headerCaption.move(m_header, mouse->globalPosition().toPoint(), mouse->buttons()))
                return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // The release only ends the drag and is not swallowed, so it goes on as usual.
        if (watched == m_header)
            m_headerCaption.release();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == m_header && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_headerCaption.doubleClick(m_header);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns false only if the drop holds no local file. The window's own drop handler, if set and
// asked for, takes precedence over the application.
bool TFormMain::handleFileDrop(QDropEvent *event, bool toWindow)
{
    const QStringList files = formmainparts::localFiles(event->mimeData());
    if (files.isEmpty())
        return false;
    // A link action tells the drag source that its files stay where they are; a move could make it
    // delete them.
    event->setDropAction(Qt::LinkAction);
    event->accept();
    if (toWindow && m_windowDropHandler) {
        m_windowDropHandler(files);
        return true;
    }
    RunGuarded(GetCurrentFrame(), [this, &files] {
        if (m_application)
            m_application->HandleFileDrop(files, nullptr, this);
    });
    return true;
}

// An empty function removes the handler again, since the drag methods test it before use.
void TFormMain::SetWindowDropHandler(std::function<void(const QStringList &files)> handler)
{
    m_windowDropHandler = std::move(handler);
}

// Decides in order: a torn tab is welcome anywhere in the window, anything without URLs is
// refused, and URLs are taken over the whole window with a drop handler or else only over the
// header and the menu band.
void TFormMain::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(TTornTabMimeData::mimeType())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (!data->hasUrls()) {
        event->ignore();
        return;
    }
    // The position is relative to this window, as are the geometries of the header and band, which
    // are its direct children.
    const QPoint pos = event->position().toPoint();
    const bool overTargets = m_dropTargetsAttached
        && (m_header->geometry().contains(pos) || m_menuBand->geometry().contains(pos));
    if (m_windowDropHandler || overTargets) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Repeats the test for each new position, because moving from the menu band onto the page can
// change the answer.
void TFormMain::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(TTornTabMimeData::mimeType())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const bool overTargets = m_dropTargetsAttached
        && (m_header->geometry().contains(pos) || m_menuBand->geometry().contains(pos));
    if (data->hasUrls() && (m_windowDropHandler || overTargets)) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFormMain::dropEvent(QDropEvent *event)
{
    // The cast needs the actual mime object with its source and page pointers; the format name
    // alone is not enough here.
    if (const auto *torn = qobject_cast<const TTornTabMimeData *>(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // The call below is queued, and by then the mime data, the source window or the page may
        // be gone. The copied QPointers turn null in that case, and AcceptTornTab copes with both.
        const QPointer<TFormMain> source = torn->source;
        const QPointer<TApplicationFrame> page = torn->page;
        // The tab moves after the drag has ended in its own window.
        QMetaObject::invokeMethod(this, [this, source, page] {
            // A tab dropped onto its own window stays where it is.
            if (source != this)
                AcceptTornTab(source.data(), page.data());
        }, Qt::QueuedConnection);
        return;
    }
    handleFileDrop(event, m_windowDropHandler != nullptr);
}
