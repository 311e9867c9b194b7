/*
 * Exercises an application page through the shared page fixture: titles and notifications,
 * closing, message panels, links, resources, copying from trees and the edit commands. The tests
 * act on the fixture's page and module, then read the recorders the fixture provides, such as the
 * update counters, the journal of lifecycle steps, the opened links and the reported errors.
 * Further pages are made with TApplicationFrame::create, on the same module or on null for a page
 * without one. The recorders accumulate, so a test that checks several cases clears them before
 * each case.
 */
#include "pages_test_support.h"

#include "core/plsql/highlightmarkers.h"
#include "core/system/systemexception.h"
#include "shell/framework/htmlpanel.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QTreeView>

using namespace pagestest;

using Page = PageFixture;

TEST_F(Page, TitlesFallBackAndNotifyOnlyWithAManager)
{
    EXPECT_EQ(page->Title(), QStringLiteral("<noname>"));
    EXPECT_EQ(page->TabTitle(), QStringLiteral("<noname>"));
    EXPECT_EQ(TApplicationModule::defaultTitle(), QStringLiteral("{noname}"));
    // As long as no tab title has been set, TabTitle follows the title; from setTabTitle on it has
    // a value of its own.
    page->setTitle(QStringLiteral("Form A"));
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Form A"));
    page->setTabTitle(QStringLiteral("A"));
    EXPECT_EQ(page->TabTitle(), QStringLiteral("A"));
    page->setIsWhite(true);
    EXPECT_EQ(page->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
    page->setIsWhite(false);
    EXPECT_EQ(page->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    // The count is cumulative: setTitle, setTabTitle and the two setIsWhite calls make 4, and the
    // menu button added below makes it 5.
    EXPECT_EQ(infoUpdates, 4);
    // A null save action still counts as a change, and it goes to the action counter, leaving the
    // info counter at 4.
    page->setFrameActionSave(nullptr);
    EXPECT_EQ(actionUpdates, 1);
    // The page takes ownership of the button and answers its index, 0 for the first one.
    EXPECT_EQ(page->AddMenuButton(std::make_unique<TMenuButtonItem>()), 0);
    EXPECT_EQ(infoUpdates, 5);

    // A page without a module notifies nobody and raises where it needs one.
    auto orphan = std::unique_ptr<JournalPage>(TApplicationFrame::create<JournalPage>(nullptr));
    orphan->setTitle(QStringLiteral("x"));
    EXPECT_EQ(infoUpdates, 5);
    const QString noModule = QStringLiteral("Frame has no parent application module");
    expectRaises<SystemException>([&] { orphan->ApplicationModule(); }, noModule, "ApplicationModule");
    expectRaises<SystemException>([&] { orphan->Show(); }, noModule, "Show");
    expectRaises<SystemException>([&] { orphan->ReplaceWith(page, false); }, noModule, "ReplaceWith");
    expectRaises<SystemException>([&] { orphan->CloseIfCan(); }, noModule, "CloseIfCan");
}

TEST_F(Page, ReleaseHidesAndFreesOnceAndCloseIfCanWhileClosingAsksNoMore)
{
    EXPECT_EQ(journal, QStringList{QStringLiteral("init")});
    // A QPointer turns null when its object is destroyed, so the test can watch for the deletion
    // without touching the freed page.
    QPointer<JournalPage> watched(page);
    EXPECT_TRUE(page->CloseIfCan());
    EXPECT_TRUE(page->Closing());
    EXPECT_EQ(page->canCloseAsked, 1);
    // The page is already closing, so the answer is true at once and canCloseAsked stays at 1: a
    // user who has agreed is not asked a second time.
    EXPECT_TRUE(page->CloseIfCan());
    EXPECT_EQ(page->canCloseAsked, 1);
    page->Release();
    // The test runs the event loop until the page is gone, then checks that it was hidden before
    // its cleanup and that each step was journalled once.
    EXPECT_TRUE(processUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(journal, (QStringList{"init", "release", "hide", "cleanup"}));
}

TEST_F(Page, MainPageClosesOnlyAfterTheModulesOtherPages)
{
    auto *other = TApplicationFrame::create<JournalPage>(module);
    other->allowClose = false;
    module->SetAsMainFrame(page);
    EXPECT_FALSE(page->CloseIfCan());
    // Without unsaved work the main page puts the question to the other pages first. The refusal
    // of one ends the attempt, so the main page is neither asked nor marked as closing.
    EXPECT_EQ(page->canCloseAsked, 0);
    EXPECT_FALSE(page->Closing());
    other->allowClose = true;
    EXPECT_TRUE(page->CloseIfCan());
    EXPECT_TRUE(other->Closing());
}

TEST_F(Page, AMainPageWithUnsavedWorkIsAskedBeforeTheOtherPagesClose)
{
    auto *other = TApplicationFrame::create<JournalPage>(module);
    module->SetAsMainFrame(page);
    // Unsaved work turns the order round: the main page is asked first, so that a cancel there
    // happens before another page has been closed.
    page->unsavedWork = true;
    // Cancelled: the other page stays open.
    page->allowClose = false;
    EXPECT_FALSE(page->CloseIfCan());
    EXPECT_EQ(page->canCloseAsked, 1);
    EXPECT_FALSE(other->Closing());
    // Answered once, and then the other pages close with it.
    page->allowClose = true;
    EXPECT_TRUE(page->CloseIfCan());
    // One question for the refused attempt and one for the accepted attempt. A count of 3 would
    // mean that the main page was asked again after the other pages had closed.
    EXPECT_EQ(page->canCloseAsked, 2);
    EXPECT_TRUE(other->Closing());
    EXPECT_TRUE(page->Closing());
}

TEST_F(Page, InvalidParameterPanelsReplaceEachOtherOtherKindsStackNewerBelow)
{
    showPage();
    page->ShowFrameMessage(fmtInvParam, QStringLiteral("one"), QString(), 0);
    page->ShowFrameMessage(fmtInvParam, QStringLiteral("two"), QString(), 0);
    processPending();
    // The second invalid-parameter panel took the place of the first, so one panel is left and it
    // carries the newer title.
    ASSERT_EQ(page->messagePanels().size(), 1);
    EXPECT_EQ(page->messagePanels().first()->Title(), QStringLiteral("two"));

    auto *older = page->ShowFrameMessage(fmtWarning, QStringLiteral("older"), QString(), 0);
    auto *newer = page->ShowFrameMessage(fmtWarning, QStringLiteral("newer"), QString(), 0);
    processPending();
    // Two warnings stand beside the invalid-parameter panel that is still there, which makes 3;
    // replacing applies to the invalid-parameter kind, not to warnings.
    EXPECT_EQ(page->messagePanels().size(), 3);
    EXPECT_GT(newer->y(), older->y());
    EXPECT_EQ(older->x(), 4);
    // Panels keep a margin of 4 pixels on either side: x is 4, and the width is that of the page
    // less 2 * 4.
    EXPECT_EQ(older->width(), page->width() - 8);

    // With a kind given, only panels of that kind go, so the invalid-parameter panel survives;
    // without one the page is emptied.
    page->ClearMessages(fmtWarning);
    EXPECT_EQ(page->messagePanels().size(), 1);
    page->ClearMessages();
    EXPECT_TRUE(page->messagePanels().isEmpty());
}

TEST_F(Page, LinksOpenHelpOrShowTheUnknownCommand)
{
    // The part of the path in front of this folder depends on where the program is installed,
    // which is why the opened URL is compared by its end.
    const QString helpFolder = QStringLiteral("/Help/");
    const struct
    {
        QString link;
        QString opened; // the end of the opened URL, empty for none
        QString error;
    } cases[] = {
        {QStringLiteral("http://example.org/A"), QStringLiteral("http://example.org/A"), {}},
        {QStringLiteral("HTTPS://Example.org/B"), QStringLiteral("https://example.org/B"), {}},
        {QStringLiteral("mailto:team@example.org"), QStringLiteral("mailto:team@example.org"), {}},
        {QStringLiteral("help:100"), helpFolder + QStringLiteral("installfolder.htm"), {}},
        {QStringLiteral("help:7777"), helpFolder + QStringLiteral("index.htm"), {}},
        {QStringLiteral("help:x"), {}, QStringLiteral("'x' is not a valid integer value")},
        {QStringLiteral("FTP://Host/f"), {}, QStringLiteral("Unknown command:[ftp://host/f]")},
        {QString(), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Both recorders are emptied for each case, since the checks below compare their whole
        // contents.
        opened.clear();
        messages->errors.clear();
        page->followLink(c.link);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened.first().endsWith(c.opened)) << opened.first().toStdString();
        }
        EXPECT_EQ(messages->errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
    }
}

TEST_F(Page, ResourcesAreServedOnlyBelowTheBaseFolder)
{
    // The refused names climb out directly, start at the root, climb out after a harmless first
    // folder, or are empty. In the third, Help/.. leads back to the base folder and the second ..
    // leads above it, so looking at the start of the name is not enough.
    const QStringList refused = {QStringLiteral("../etc/passwd"), QStringLiteral("/etc/passwd"),
                                 QStringLiteral("Help/../../x.png"), QString()};
    for (const QString &name : refused) {
        // The buffer starts filled, so finding it empty proves that a refused name clears it and
        // does not merely leave it alone.
        QByteArray data("left");
        page->LoadHTMLResource(page, name, data);
        EXPECT_TRUE(data.isEmpty()) << name.toStdString();
    }
    EXPECT_TRUE(page->HTMLPanelGetURL(QStringLiteral("no/such/picture.png")).isEmpty());
    // An appicon name is answered although it is no path below the base folder.
    EXPECT_FALSE(page->HTMLPanelGetURL(QStringLiteral("appicon://1")).isEmpty());
}

TEST_F(Page, PageWithAMinimumSizeScrollsInsteadOfRaisingTheWindowsMinimum)
{
    class WidePage : public TApplicationFrame
    {
    public:
        explicit WidePage(TApplicationModule *owner) : TApplicationFrame(owner)
        {
            // The minimum is set on the page itself, inside the constructor. After create it is
            // found on the client widget, one pixel larger each way (501 by 301), while the page
            // reports 0 by 0 and so cannot force its window to grow.
            setMinimumSize(500, 300);
            // Parented to the page here, yet create leaves it below the client widget, so page
            // constructors may simply use this as the parent.
            m_edit = new QLineEdit(this);
        }
        QLineEdit *m_edit;
    };
    auto *wide = TApplicationFrame::create<WidePage>(module);
    EXPECT_EQ(wide->minimumSize(), QSize(0, 0));
    EXPECT_EQ(wide->ClientWidget()->minimumSize(), QSize(501, 301));
    EXPECT_NE(wide->findChild<QScrollArea *>(), nullptr);
    EXPECT_EQ(wide->m_edit->parentWidget(), wide->ClientWidget());
}

namespace {

// Two top-level rows, the first with a child and a grandchild; three columns.
void fillTree(QStandardItemModel &model)
{
    model.setColumnCount(3);
    // Makes one row of three items. The items belong to the model as soon as their row has been
    // appended to it or to one of its items.
    auto row = [](const QString &a, const QString &b, const QString &c) {
        return QList<QStandardItem *>{new QStandardItem(a), new QStandardItem(b), new QStandardItem(c)};
    };
    const QString hit = QString(QChar(HighlightMarker::HitStart)) + QStringLiteral("hit")
                        + QString(QChar(HighlightMarker::HitEnd));
    QList<QStandardItem *> top = row(QStringLiteral("Form"), QStringLiteral("a\nb"), QStringLiteral("c2"));
    QList<QStandardItem *> child = row(QStringLiteral("Block"), QStringLiteral("x"), QStringLiteral("blk") + hit);
    QList<QStandardItem *> grandchild = row(QStringLiteral("Item"), QStringLiteral("y "), QStringLiteral("itm"));
    child.first()->appendRow(grandchild);
    top.first()->appendRow(child);
    model.appendRow(top);
    model.appendRow(row(QStringLiteral("Menu"), QStringLiteral("z"), QStringLiteral("last  ")));
}

} // namespace

// Form, Item and Menu are selected and Block is not, so Block's text is absent from the results.
// Item still gets four spaces, two for each of its two levels, because the indent comes from the
// depth in the tree and not from the selected parents. A line break inside a cell becomes CR LF,
// and spaces at the end of a line are dropped ("last  " gives "last") while those inside it stay
// ("y " before the tab).
TEST_F(Page, TreeCopiesSelectedRowsInTreeOrder)
{
    QStandardItemModel model;
    fillTree(model);
    const struct
    {
        const char *name;
        bool fullRow;
        int focusedColumn;
        int mainColumn;
        QString expected;
    } cases[] = {
        {"full rows", true, 0, 0,
         "Form\ta\r\nb\tc2\r\n    Item\ty \titm\r\nMenu\tz\tlast"},
        {"focused column 2 not main", false, 2, 0, "c2\r\nitm\r\nlast"},
        {"focused column 2 main", false, 2, 2, "c2\r\n    itm\r\nlast"},
        {"no focused column", false, -1, 0, "Form\r\n    Item\r\nMenu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTreeView tree;
        tree.setModel(&model);
        // Moves the column that carries the branches. Only when that column is the copied one do
        // the lines get an indent, as the two cases for column 2 show.
        tree.setTreePosition(c.mainColumn);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Whole rows get selected below in either mode, so it is the selection behavior that
        // decides between copying full rows and copying one column.
        tree.setSelectionBehavior(c.fullRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        tree.expandAll();
        const QModelIndex form = model.index(0, 0);
        const QModelIndex item = model.index(0, 0, model.index(0, 0, form));
        const QModelIndex menu = model.index(1, 0);
        // Selected out of tree order on purpose.
        auto *selection = tree.selectionModel();
        for (const QModelIndex &row : {menu, item, form})
            selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current cell without changing the selection. With -1 no current cell
        // is set, and the copy falls back to the first column.
        if (c.focusedColumn >= 0)
            selection->setCurrentIndex(menu.siblingAtColumn(c.focusedColumn), QItemSelectionModel::NoUpdate);
        EXPECT_EQ(TreeSelectionText(tree, c.mainColumn), c.expected);
    }
    QTreeView empty;
    empty.setModel(&model);
    EXPECT_TRUE(TreeSelectionText(empty).isEmpty());
}

TEST_F(Page, EditOperationsWorkOnTheFocusedControl)
{
    auto *edit = new QLineEdit(page->ClientWidget());
    showPage();
    host.activateWindow();
    edit->setFocus();
    page->LastFocusControl = edit;
    // insert keeps the undo history of the line edit, whereas setText would clear it and leave
    // Undo with nothing to take back.
    edit->insert(QStringLiteral("abc"));
    page->Undo();
    EXPECT_EQ(edit->text(), QString());
    page->Redo();
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    // A line edit copies only its selected text, so SelectAll has to come before Copy.
    page->SelectAll();
    page->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));

    // A tree without selection leaves the clipboard as it was.
    QStandardItemModel model;
    fillTree(model);
    auto *tree = new QTreeView(page->ClientWidget());
    tree->setModel(&model);
    page->LastFocusControl = tree;
    tree->setFocus();
    page->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
}

TEST_F(Page, HtmlPanelFollowsLinksThroughItsPageAndOpensNoneItself)
{
    auto *panel = new THTMLPanel(page->ClientWidget());
    panel->setHtml(QStringLiteral("<a href=\"http://example.org/x\">x</a>"));
    // Kept to prove that the panel still shows the same document after the clicks and has not
    // moved on to the link's target.
    const QString before = panel->toHtml();
    // The signal is emitted directly, which tests the route from panel to page without depending
    // on where the link is drawn.
    emit panel->anchorClicked(QUrl(QStringLiteral("http://example.org/x")));
    emit panel->anchorClicked(QUrl(QStringLiteral("ftp://h")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://example.org/x")});
    EXPECT_EQ(messages->errors, QStringList{QStringLiteral("Unknown command:[ftp://h]")});
    EXPECT_EQ(panel->toHtml(), before);
    EXPECT_TRUE(panel->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("appicon://1"))).isValid());
    EXPECT_FALSE(panel->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../x.png"))).isValid());
    EXPECT_EQ(HtmlResourceName(QUrl(QStringLiteral("appicon://12"))), QStringLiteral("appicon://12"));
    EXPECT_EQ(HtmlResourceName(QUrl(QStringLiteral("frmicon://300"))), QStringLiteral("frmicon://300"));
    EXPECT_EQ(HtmlResourceName(QUrl(QStringLiteral("pictures/a.png"))), QStringLiteral("pictures/a.png"));
    // A panel outside a page has no page to ask, and must still be able to load the icons.
    THTMLPanel loose;
    EXPECT_EQ(loose.page(), nullptr);
    EXPECT_TRUE(loose.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("appicon://1"))).isValid());
}
