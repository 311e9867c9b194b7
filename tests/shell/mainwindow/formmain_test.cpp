// The main windows with the application as their front end: tabs, closing,
// placements, tear-off, the side bar, shortcuts and the end of the program.
#include "mainwindow_test_support.h"

#include "core/system/registry.h"
#include "shell/controls/menuband.h"
#include "shell/controls/popupmenux.h"
#include "shell/mainwindow/maintabbar.h"
#include "shell/mainwindow/shellmodules.h"
#include "shell/pages/framebars.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace mainwindowtest;

namespace {

QString placementValue(const QString &key, const char *name)
{
    return QvarSettings().RegistryKey() + key + QLatin1Char('\\') + QLatin1String(name);
}

// Two unrelated page classes that show the side bar, and a module with an entry for each.
class FirstSidePage : public TApplicationFrame
{
    Q_OBJECT
public:
    explicit FirstSidePage(TApplicationModule *owner) : TApplicationFrame(owner) { setShowSidebar(true); }
};

class SecondSidePage : public TApplicationFrame
{
    Q_OBJECT
public:
    explicit SecondSidePage(TApplicationModule *owner) : TApplicationFrame(owner) { setShowSidebar(true); }
};

class SideBarModule : public TApplicationModule
{
    Q_OBJECT
public:
    explicit SideBarModule(TApplicationManager *owner) : TApplicationModule(owner) {}

protected:
    void DoInit() override
    {
        AddSidebarItem(QStringLiteral("First"), TFrameClass::of<FirstSidePage>(), 1);
        AddSidebarItem(QStringLiteral("Second"), TFrameClass::of<SecondSidePage>(), 2);
    }
};

// A page that can be searched, with a switch for whether a search is possible now.
class FindPage : public TestPage, public IApplicationFrameExtensionFind
{
    Q_OBJECT
public:
    using TestPage::TestPage;

    bool canFind = true;
    int nextCalls = 0;
    bool CanFind() override { return canFind; }
    bool ShowFindDialog(TFrameFindDialog *) override { return false; }
    bool FindFromStart(const QString &, bool, bool, TFrameFindDialog *) override { return false; }
    void FindNext() override { ++nextCalls; }
    bool FindNextText(const QString &, bool, bool, TFrameFindDialog *) override { return false; }
    void FindPrevious() override {}
    bool FindPreviousText(const QString &, bool, bool, TFrameFindDialog *) override { return false; }
    void FindDialogClosed(TFrameFindDialog *) override {}
};

} // namespace

using Window = WindowFixture;

TEST_F(Window, TheInteractiveStartOpensTheStartPageInTheFirstWindow)
{
    TFormMain *window = firstWindow();
    EXPECT_EQ(app().MainFrameCount(), 1);
    EXPECT_NE(qobject_cast<TFrameNew *>(window->GetCurrentFrame()), nullptr);
    EXPECT_EQ(tabNames(window), QStringList{QStringLiteral("New Tab")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quelvar V4.1(1234 using Forms12c)"));
    EXPECT_EQ(window->size(), QSize(1062, 707));
    EXPECT_EQ(window->minimumSize(), QSize(200, 200));
    EXPECT_EQ(window->MenuBand()->height(), 80);
    EXPECT_EQ(window->MenuBand()->Title(), QStringLiteral("New Tab"));
    EXPECT_EQ(window->MenuBand()->Title2(), QStringLiteral("(Application Launcher)"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->SideBar()->isVisible());
    EXPECT_EQ(window->SideBar()->width(), 220);
    EXPECT_EQ(window->Header()->height(), window->TabStrip()->sizeHint().height());
    // The start page takes dropped files itself.
    EXPECT_FALSE(window->DropTargetsAttached());
    EXPECT_FALSE(app().finished());
}

TEST_F(Window, ActionsAndMenusFollowTheCurrentPage)
{
    TFormMain *window = firstWindow();
    const struct
    {
        QAction *action;
        const char *caption;
        const char *shortcut;
        int image;
    } table[] = {
        {window->acNewTab, "New Tab", "Ctrl+N", 5}, {window->acNewWindow, "New Window", "", 6},
        {window->acNewScript, "Open new Script window", "", 35},
        {window->acNewDevCompare, "Launch new Developer Compare", "", 47},
        {window->acNewPowerSearch, "Launch new PowerSearch", "", 21}, {window->acCut, "Cut", "Ctrl+X", 14},
        {window->acCopy, "Copy", "Ctrl+C", 15}, {window->acPaste, "Paste", "Ctrl+V", 16},
        {window->acSelectAll, "Select All", "Ctrl+A", -1}, {window->acUndo, "Undo", "Ctrl+Z", 19},
        {window->acRedo, "Redo", "Ctrl+Shift+Z", 20}, {window->acFind, "Find", "Ctrl+F", 58},
        {window->acFindNext, "Find Next", "F3", -1}, {window->acFindPrevious, "Find Previous", "Shift+F3", -1},
        {window->acReplace, "Replace", "Ctrl+H", 47}, {window->acGotoLine, "Goto Line...", "Ctrl+G", -1},
        {window->acSave, "Save", "Ctrl+S", 4}, {window->acSaveAs, "Save As...", "", 61},
        {window->acPrint, "Print", "", 18}, {window->acHelp, "Help", "F1", 10}, {window->acAbout, "About...", "", -1},
        {window->acCheckforUpdate, "Check for Update", "", -1},
        {window->acZEMUOnline, "Karvel Support Forums", "", 59},
        {window->acOptionsSettings, "Options && Settings", "", 50}, {window->acClose, "Close", "Alt+F4", 9},
    };
    ASSERT_EQ(window->Actions().size(), 25);
    for (const auto &row : table) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.action->text(), QLatin1String(row.caption));
        EXPECT_EQ(row.action->shortcut(), QKeySequence(QLatin1String(row.shortcut)));
        EXPECT_EQ(ActionImageIndex(row.action), row.image);
    }

    // The start page offers no find, replace or go-to; the placeholders stay disabled.
    window->UpdateActions();
    for (QAction *hidden : {window->acFind, window->acReplace, window->acGotoLine})
        EXPECT_FALSE(hidden->isVisible() || hidden->isEnabled()) << hidden->text().toStdString();
    for (QAction *off : {window->acFindNext, window->acFindPrevious, window->acSave, window->acSaveAs, window->acPrint})
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();

    // The application menu in its order, with six separators.
    QStringList entries;
    for (QAction *item : window->ApplicationMenu()->actions())
        entries.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(entries.join(QLatin1Char('|')),
              QStringLiteral("New Tab|New Window|-|Cut|Copy|Paste|Select All|-|Find|Replace|Goto Line...|-|Save|"
                             "Save As...|Print|-|Help|About...|Check for Update|Karvel Support Forums|-|"
                             "Options && Settings|-|Close"));

    // A page's own save action takes the menu's Save entry; the placeholder comes back without it.
    TestPage *page = addPage(window, QStringLiteral("Saving"));
    auto *save = new QAction(QStringLiteral("Save page"), page);
    page->setFrameActionSave(save);
    EXPECT_EQ(window->SaveItem()->text(), QStringLiteral("Save page"));
    // Without a picture of its own it shows the window's Save picture.
    EXPECT_FALSE(window->SaveItem()->icon().isNull());
    EXPECT_EQ(ActionImageIndex(save), ActionImageIndex(window->acSave));
    page->setFrameActionSave(nullptr);
    EXPECT_EQ(window->SaveItem()->text(), QStringLiteral("Save"));
}

TEST_F(Window, FindActionsFollowThePagesInterface)
{
    TFormMain *window = firstWindow();
    auto *module = TApplicationModule::create<TestModule>(manager());
    auto *page = TApplicationFrame::create<FindPage>(module);
    page->Show(window);
    window->UpdateActions();
    EXPECT_TRUE(window->acFind->isVisible());
    EXPECT_TRUE(window->acFind->isEnabled());
    EXPECT_TRUE(window->acFindNext->isEnabled());
    // Replace and go-to stay hidden without their interfaces.
    EXPECT_FALSE(window->acReplace->isVisible());
    EXPECT_FALSE(window->acGotoLine->isVisible());
    EXPECT_TRUE(window->RouteShortcut(QKeySequence(QStringLiteral("F3"))));
    EXPECT_EQ(page->nextCalls, 1);

    page->canFind = false;
    window->UpdateActions();
    EXPECT_TRUE(window->acFind->isVisible());
    for (QAction *action : {window->acFind, window->acFindNext, window->acFindPrevious})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(window->RouteShortcut(QKeySequence(QStringLiteral("F3"))));
    EXPECT_EQ(page->nextCalls, 1);
}

TEST_F(Window, TheTaskMenuListsThePagesInTabsOfEveryWindow)
{
    TFormMain *first = firstWindow();
    TestPage *a = addPage(first, QStringLiteral("A"));
    TFormMain *second = app().OpenNewMainForm(false);
    TestPage *b = addPage(second, QStringLiteral("B"));
    first->RebuildTaskMenu();
    QStringList entries;
    for (QAction *item : first->TaskMenu()->actions())
        entries.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(entries.join(QLatin1Char('|')),
              QStringLiteral("New Tab|A|B|-|Open new Script window|Launch new Developer Compare|Launch new PowerSearch|-|"
                             "New Tab|New Window"));
    // Rebuilt at each opening, the active page as the default entry.
    first->RebuildTaskMenu();
    EXPECT_EQ(first->TaskMenu()->actions().size(), entries.size());
    ASSERT_NE(first->TaskMenu()->defaultAction(), nullptr);
    EXPECT_EQ(first->TaskMenu()->defaultAction()->text(), QStringLiteral("A"));
    // An entry brings its page's tab forward.
    first->TaskMenu()->actions().at(2)->trigger();
    EXPECT_EQ(second->GetCurrentFrame(), b);
    EXPECT_EQ(first->GetCurrentFrame(), a);
}

TEST_F(Window, ClosingAWindowStopsAtTheThirdTabThatRefuses)
{
    TFormMain *window = firstWindow();
    QList<QPointer<TestPage>> pages;
    for (int i = 2; i <= 5; ++i)
        pages.append(addPage(window, QStringLiteral("Tab %1").arg(i)));
    pages.at(1)->allowClose = false; // the third tab
    window->close();
    processPending();
    EXPECT_EQ(tabNames(window), QStringList({QStringLiteral("New Tab"), QStringLiteral("Tab 2"), QStringLiteral("Tab 3")}));
    EXPECT_EQ(window->GetCurrentFrame(), pages.at(1).data());
    EXPECT_TRUE(pages.at(2).isNull());
    EXPECT_TRUE(pages.at(3).isNull());
    EXPECT_FALSE(pages.at(0).isNull());
    EXPECT_EQ(app().MainFrameCount(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(app().finished());
}

TEST_F(Window, PlacementsAreKeptUnderTheNumberOfWindowsOpenAtCreation)
{
    TFormMain *first = firstWindow();
    TFormMain *second = app().OpenNewMainForm(true);
    EXPECT_EQ(first->PlacementKey(), QStringLiteral("MAINFRM_0"));
    EXPECT_EQ(second->PlacementKey(), QStringLiteral("MAINFRM_1"));

    second->setGeometry(40, 50, 700, 500);
    processPending();
    second->close();
    ASSERT_TRUE(processUntil([this] { return app().MainFrameCount() == 1; }));
    EXPECT_EQ(RegReadInteger(placementValue(QStringLiteral("MAINFRM_1"), "Width"), 0), 700);
    EXPECT_EQ(RegReadInteger(placementValue(QStringLiteral("MAINFRM_1"), "Height"), 0), 500);
    EXPECT_FALSE(RegReadBool(placementValue(QStringLiteral("MAINFRM_1"), "Maximized"), true));

    // One window open: the next one takes "MAINFRM_1" again and its placement.
    TFormMain *third = app().OpenNewMainForm(true);
    EXPECT_EQ(third->PlacementKey(), QStringLiteral("MAINFRM_1"));
    EXPECT_EQ(third->size(), QSize(700, 500));
    third->close();
    ASSERT_TRUE(processUntil([this] { return app().MainFrameCount() == 1; }));

    // A placement outside every screen comes back onto the primary one.
    RegWriteInteger(placementValue(QStringLiteral("MAINFRM_1"), "Left"), -10000);
    TFormMain *fourth = app().OpenNewMainForm(true);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(fourth->geometry()));
}

TEST_F(Window, AWindowLeftWithoutTabsIsHiddenNotMovedOffTheScreen)
{
    TFormMain *first = firstWindow();
    TFormMain *second = app().OpenNewMainForm(false);
    TestPage *page = addPage(second, QStringLiteral("Only"));
    second->setGeometry(30, 40, 600, 400);
    processPending();
    const QPointer<TFormMain> watched(second);
    page->CloseIfCan();
    ASSERT_TRUE(processUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(RegReadInteger(placementValue(QStringLiteral("MAINFRM_1"), "Left"), 0), 30);
    EXPECT_EQ(app().MainForms(), QList<TFormMain *>{first});
}

TEST_F(Window, TearingOffTabs)
{
    TFormMain *window = firstWindow();
    TApplicationFrame *start = window->GetCurrentFrame();
    const QPoint cursor(300, 200);
    const QPoint grab(20, 10);

    // The only tab moves its own window, placed by the grabbed point.
    const QPoint expected = window->TornTabWindowPosition(cursor, grab);
    window->TabDroppedOutside(start, cursor, grab);
    EXPECT_EQ(app().MainFrameCount(), 1);
    EXPECT_EQ(window->pos(), expected);
    EXPECT_EQ(window->GetCurrentFrame(), start);

    // Another tab opens a window of its own with it.
    TestPage *page = addPage(window, QStringLiteral("Torn"));
    window->TabDroppedOutside(page, cursor, grab);
    ASSERT_EQ(app().MainFrameCount(), 2);
    TFormMain *torn = app().MainForms().at(1);
    EXPECT_EQ(tabNames(torn), QStringList{QStringLiteral("Torn")});
    EXPECT_EQ(torn->GetCurrentFrame(), page);
    EXPECT_EQ(tabNames(window), QStringList{QStringLiteral("New Tab")});

    // Another window accepts a torn tab, appends and activates it; the emptied window goes.
    window->AcceptTornTab(torn, page);
    EXPECT_EQ(tabNames(window), QStringList({QStringLiteral("New Tab"), QStringLiteral("Torn")}));
    EXPECT_EQ(window->GetCurrentFrame(), page);
    EXPECT_TRUE(page->isVisible());
    ASSERT_TRUE(processUntil([this] { return app().MainFrameCount() == 1; }));

    // A page that went during the drag is added nowhere.
    QPointer<TestPage> gone = addPage(window, QStringLiteral("Gone"));
    gone->CloseForced();
    ASSERT_TRUE(processUntil([&] { return gone.isNull(); }));
    window->TabDroppedOutside(gone.data(), cursor, grab);
    window->AcceptTornTab(nullptr, gone.data());
    EXPECT_EQ(app().MainFrameCount(), 1);
    EXPECT_EQ(window->GetTabCount(), 2);
}

// Free header space is the window's title bar: a press alone leaves the
// pointer to the program (a window manager's move would take the second click
// of a double-click), a drag moves the window, a double-click maximizes and
// restores it.
TEST_F(Window, FreeHeaderSpaceMovesAndMaximizesTheWindow)
{
    TFormMain *window = firstWindow();
    window->showNormal();
    processPending();
    int movesStarted = 0;
    TCaptionGesture::WindowMoveStarter() = [&](QWidget *) { ++movesStarted; };
    TMainTabBar *strip = window->TabStrip();
    const QRect lastTab = strip->tabRect(strip->count() - 1);
    const struct
    {
        const char *name;
        QWidget *widget;
        QPoint point;
    } places[] = {
        {"strip right of the last tab", strip, QPoint(lastTab.right() + 20, lastTab.center().y())},
        {"header", window->Header(), QPoint(1, 1)},
    };
    const auto send = [](QWidget *widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        movesStarted = 0;
        QTest::mouseClick(place.widget, Qt::LeftButton, Qt::NoModifier, place.point);
        EXPECT_EQ(movesStarted, 0);
        QTest::mouseDClick(place.widget, Qt::LeftButton, Qt::NoModifier, place.point);
        EXPECT_TRUE(window->isMaximized());
        EXPECT_EQ(movesStarted, 0);
        QTest::mouseDClick(place.widget, Qt::LeftButton, Qt::NoModifier, place.point);
        EXPECT_FALSE(window->isMaximized());
        // Pressing and dragging past the drag distance starts one move.
        send(place.widget, QEvent::MouseButtonPress, place.point, Qt::LeftButton, Qt::LeftButton);
        send(place.widget, QEvent::MouseMove, place.point + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(movesStarted, 0);
        const QPoint far = place.point + QPoint(QApplication::startDragDistance() + 5, 0);
        send(place.widget, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
        send(place.widget, QEvent::MouseMove, far + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
        send(place.widget, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(movesStarted, 1);
    }
    TCaptionGesture::WindowMoveStarter() = StartWindowMove;
}

// A title, short or cut with an ellipsis, ends before its tab's close button.
TEST(MainTabBar, TitlesEndBeforeTheirCloseButtons)
{
    TMainTabBar strip;
    for (const QString &title : {QStringLiteral("New Tab"), QStringLiteral("Getting started with scripting"),
                                 QStringLiteral("Compare - orders.fmb<>customers.fmb and a little more")})
        strip.addTab(title);
    strip.resize(1000, strip.sizeHint().height());
    strip.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < strip.count(); ++i) {
        const QWidget *close = strip.tabButton(i, QTabBar::RightSide);
        ASSERT_NE(close, nullptr) << i;
        const QRect title = strip.TitleRect(i);
        EXPECT_LE(title.right() + TMainTabBar::TitleGap, close->geometry().left()) << i;
        EXPECT_TRUE(strip.tabRect(i).contains(title)) << i;
    }
    // A title that fits gets its whole text.
    EXPECT_GE(strip.TitleRect(1).width(), strip.fontMetrics().horizontalAdvance(strip.tabText(1)));
}

TEST_F(Window, TheSideBarFollowsThePageAndItsModule)
{
    TFormMain *window = firstWindow();
    auto *module = TApplicationModule::create<SideBarModule>(manager());
    // A page with ShowSidebar off shows no side bar, entries or not.
    auto *plain = TApplicationFrame::create<TestPage>(module);
    plain->Show(window);
    EXPECT_FALSE(window->SideBar()->isVisible());
    EXPECT_EQ(window->SideBar()->Count(), 2);
    EXPECT_EQ(window->SideBar()->SelectedIndex(), -1);

    auto *page = TApplicationFrame::create<FirstSidePage>(module);
    page->Show(window);
    EXPECT_TRUE(window->SideBar()->isVisible());
    EXPECT_EQ(window->SideBar()->SelectedIndex(), 0);

    // The entry of the class already shown does nothing.
    window->SideBarClick(0);
    EXPECT_EQ(window->GetCurrentFrame(), page);
    EXPECT_EQ(module->Frames().size(), 2);

    // Another class takes the tab; the page it replaces stays in its module and comes back.
    window->SideBarClick(1);
    auto *second = qobject_cast<SecondSidePage *>(window->GetCurrentFrame());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(window->SideBar()->SelectedIndex(), 1);
    EXPECT_EQ(window->IndexOfFrame(page), -1);
    EXPECT_TRUE(module->Frames().contains(page));
    window->SideBarClick(0);
    EXPECT_EQ(window->GetCurrentFrame(), page);
    EXPECT_EQ(module->Frames().size(), 3);

    // The exit entry puts a start page in the tab and releases the page.
    const QPointer<FirstSidePage> watched(page);
    window->SideBarClick(-1);
    EXPECT_NE(qobject_cast<TFrameNew *>(window->GetCurrentFrame()), nullptr);
    ASSERT_TRUE(processUntil([&] { return watched.isNull(); }));
}

TEST_F(Window, ShortcutsGoToThePageBeforeTheWindow)
{
    TFormMain *window = firstWindow();
    window->show();
    TestPage *page = addPage(window, QStringLiteral("Keys"));
    auto *save = new QAction(QStringLiteral("Save page"), page);
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    auto *newThing = new QAction(QStringLiteral("New thing"), page);
    newThing->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    QSignalSpy saved(save, &QAction::triggered);
    QSignalSpy made(newThing, &QAction::triggered);
    auto *edit = new QWidget(page->ClientWidget());
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->show();
    edit->setFocus();

    // Ctrl+S reaches the page's own save action; the window's placeholder is disabled.
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(window->acSave->isEnabled());
    // A page's Ctrl+N wins over the window's "New Tab".
    const int tabs = window->GetTabCount();
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(made.count(), 1);
    EXPECT_EQ(window->GetTabCount(), tabs);
    // A disabled page action lets the key through to the window.
    newThing->setEnabled(false);
    EXPECT_TRUE(window->RouteShortcut(QKeySequence(QStringLiteral("Ctrl+N"))));
    EXPECT_EQ(made.count(), 1);
    EXPECT_EQ(window->GetTabCount(), tabs + 1);
    EXPECT_FALSE(window->RouteShortcut(QKeySequence(QStringLiteral("Ctrl+Q"))));
}

TEST_F(Window, AKeyAFocusedEntryBoxTakesItselfIsNoShortcut)
{
    TFormMain *window = firstWindow();
    window->show();
    TestPage *page = addPage(window, QStringLiteral("Keys"));
    auto *about = new QAction(QStringLiteral("About"), page);
    about->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    auto *closePage = new QAction(QStringLiteral("Close unchanged"), page);
    closePage->setShortcut(QKeySequence(Qt::Key_Escape));
    QSignalSpy abouts(about, &QAction::triggered);
    QSignalSpy closes(closePage, &QAction::triggered);
    auto *search = new QLineEdit(page->ClientWidget());
    search->setText(QStringLiteral("word"));
    search->show();
    search->setFocus();

    // Ctrl+A selects the box's text; the page's action stays out.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(abouts.count(), 0);
    EXPECT_EQ(search->selectedText(), QStringLiteral("word"));
    // A key the box does not take (Escape) still reaches the page's action.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 1);

    // A find bar takes its Return and Escape: Escape closes the bar, not the page.
    auto *bar = new TFrameFindDialog(page);
    bar->show();
    bar->SetFocus();
    QWidget *box = QApplication::focusWidget();
    ASSERT_TRUE(box && bar->isAncestorOf(box));
    const QPointer<TFrameFindDialog> watched(bar);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(Window, RemovingATabShowsItsLeftNeighbourOfTheSameModuleFirst)
{
    TFormMain *window = firstWindow();
    auto *module = TApplicationModule::create<TestModule>(manager());
    auto *left = TApplicationFrame::create<TestPage>(module);
    auto *removed = TApplicationFrame::create<TestPage>(module);
    left->Show(window);
    removed->Show(window);
    TestPage *other = addPage(window, QStringLiteral("Other"));
    EXPECT_EQ(window->GetCurrentFrame(), other);
    window->RemoveTabFrame(window->IndexOfFrame(removed));
    EXPECT_EQ(window->GetCurrentFrame(), left);
    // A left neighbour of another module is not brought forward.
    window->ActivateTab(window->IndexOfFrame(other));
    window->RemoveTabFrame(window->IndexOfFrame(left));
    EXPECT_EQ(window->GetCurrentFrame(), other);
}

TEST_F(Window, ReleasingAPageTwiceRemovesItsTabOnce)
{
    TFormMain *window = firstWindow();
    QPointer<TestPage> page = addPage(window, QStringLiteral("Twice"));
    addPage(window, QStringLiteral("Stays"));
    page->Release();
    page->Release();
    ASSERT_TRUE(processUntil([&] { return page.isNull(); }));
    processPending();
    EXPECT_EQ(tabNames(window), QStringList({QStringLiteral("New Tab"), QStringLiteral("Stays")}));
}

TEST_F(Window, APreferredWindowWinsWhileNoMainWindowIsActive)
{
    TFormMain *preferred = firstWindow();
    QWidget dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(processUntil([&] { return QApplication::activeWindow() == &dialog; }));

    auto *module = TApplicationModule::create<TestModule>(manager());
    TApplicationFrame *page = module->Start(preferred);
    // The page went to the preferred window, and no empty window was opened
    // beside it (one would stay without tabs and keep the program running).
    ASSERT_EQ(app().MainFrameCount(), 1);
    EXPECT_EQ(preferred->GetCurrentFrame(), page);
}

TEST_F(Window, ReplacingAPageInABackgroundWindowBringsItForward)
{
    TFormMain *background = firstWindow();
    TestPage *old = addPage(background, QStringLiteral("Old"));
    TFormMain *front = app().OpenNewMainForm(true);
    front->activateWindow();
    ASSERT_TRUE(processUntil([&] { return front->isActiveWindow(); }));

    auto *module = TApplicationModule::create<TestModule>(manager());
    auto *page = TApplicationFrame::create<TestPage>(module);
    page->setTitle(QStringLiteral("New"));
    old->ReplaceWith(page, false);
    EXPECT_TRUE(processUntil([&] { return background->isActiveWindow(); }));
    EXPECT_EQ(background->GetCurrentFrame(), page);
    EXPECT_EQ(background->TabName(background->IndexOfFrame(page)), QStringLiteral("New"));
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(old->parentWidget(), nullptr);
    EXPECT_TRUE(manager()->listsFrame(old));
}

TEST_F(Window, ClosingTheOnlyTabEndsTheProgramAfterPageAndModuleAreGone)
{
    TFormMain *window = firstWindow();
    QPointer<TApplicationFrame> page = window->GetCurrentFrame();
    QPointer<TApplicationModule> module = page->Module();
    window->CloseTab(0);
    ASSERT_TRUE(processUntil([this] { return app().finished(); }));
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(module.isNull());
    EXPECT_EQ(app().MainFrameCount(), 0);
    EXPECT_EQ(app().exitCode(), 0);
}

TEST_F(Window, TabChangesHideTheLeavingPageAndShowTheNext)
{
    TFormMain *window = firstWindow();
    QStringList journal;
    TestPage *a = addPage(window, QStringLiteral("A"), &journal);
    TestPage *b = addPage(window, QStringLiteral("B"), &journal);
    journal.clear();
    window->ActivateTab(window->IndexOfFrame(a));
    EXPECT_EQ(journal, QStringList({QStringLiteral("hide B"), QStringLiteral("show A")}));
    // The page that left is parentless and no window of its own.
    EXPECT_EQ(b->parentWidget(), nullptr);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(b->isWindow() && b->isVisible());
    EXPECT_EQ(a->parentWidget(), window->ClientPanel());
    // The tab name follows the page's tab title.
    a->setTabTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(window->TabName(window->IndexOfFrame(a)), QStringLiteral("Renamed"));
    EXPECT_EQ(window->MenuBand()->Title(), QStringLiteral("A"));
    EXPECT_TRUE(window->DropTargetsAttached());
}

TEST_F(Window, TheAllowNewButtonSwitchReachesEveryWindow)
{
    TFormMain *second = app().OpenNewMainForm(false);
    app().setAllowNewButton(false);
    for (TFormMain *window : {firstWindow(), second}) {
        for (QAction *action : {window->acNewTab, window->acNewWindow, window->acNewScript, window->acNewDevCompare,
                                window->acNewPowerSearch})
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_FALSE(window->NewTabButton()->isEnabled());
    }
    app().setAllowNewButton(true);
    EXPECT_TRUE(second->acNewTab->isEnabled());
}

TEST_F(Window, LaunchActionsOpenTheirModulesOrShowWhyNot)
{
    TFormMain *window = firstWindow();
    TApplicationFrame *start = window->GetCurrentFrame();
    // The search module opens its page in a new tab.
    window->acNewPowerSearch->trigger();
    EXPECT_EQ(tabNames(window), QStringList({QStringLiteral("New Tab"), QStringLiteral("Started")}));
    // The compare module has no page: an error panel on the current page, which stays.
    window->ActivateTab(0);
    const int modules = int(manager()->Modules().size());
    window->acNewDevCompare->trigger();
    EXPECT_EQ(window->GetCurrentFrame(), start);
    ASSERT_EQ(start->messagePanels().size(), 1);
    EXPECT_EQ(start->messagePanels().first()->MessageType(), fmtError);
    EXPECT_EQ(int(manager()->Modules().size()), modules);
    // A module the build does not have.
    window->acNewScript->trigger();
    EXPECT_EQ(start->messagePanels().size(), 2);
}

// "Options && Settings" runs from the application menu, which is the active
// window then: the settings open in a new tab of this window, not in a window
// of their own.
TEST_F(Window, TheSettingsOpenInANewTabOfTheWindowWhoseMenuAskedForThem)
{
    RegisterShellModule(TShellModuleKind::Settings,
                        {{}, [](TApplicationManager *m) -> TApplicationModule * {
                             return TApplicationModule::create<TestModule>(m);
                         }, {}});
    TFormMain *window = firstWindow();
    window->UpdateActions();
    ASSERT_TRUE(window->acOptionsSettings->isEnabled());
    QWidget menu(nullptr, Qt::Tool);
    menu.show();
    menu.activateWindow();
    ASSERT_TRUE(processUntil([&] { return QApplication::activeWindow() == &menu; }));

    window->acOptionsSettings->trigger();
    EXPECT_EQ(app().MainFrameCount(), 1);
    EXPECT_EQ(tabNames(window), QStringList({QStringLiteral("New Tab"), QStringLiteral("Started")}));
    RegisterShellModule(TShellModuleKind::Settings, {});
}

#include "formmain_test.moc"
