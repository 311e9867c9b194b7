// The partner suite module and its pages on real widgets offscreen: the tree,
// search, selection, runs with embedded parameter screens, closing during a
// run, the about page and the start page's hook.
#include "suite_test_support.h"
#include "../../shell/shell_test_support.h"
#include "../page/scriptpage_test_support.h"

#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "script/page/scriptexecutionlog.h"
#include "script/page/scriptexecutionprogress.h"
#include "script/suite/appmoduletalven.h"
#include "script/suite/frmtalven.h"
#include "script/suite/frmtalvenabout.h"
#include "script/suite/talvensuiteregistration.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/htmlpanel.h"
#include "shell/pages/pagetestfrontend.h"
#include "shell/settings/qvarsettings.h"
#include "shell/startpage/newapplicationmodule.h"
#include "shell/update/updatemodules.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using suitetest::SuiteFolders;
using talven::TTalvenItem;

namespace suitetest {

using scriptpagetest::AnsweringMessageBoxes;
using scriptpagetest::waitUntil;

// A script that waits on a parameter screen and logs the answer.
inline const QString ScreenScript = QStringLiteral(
    "var s := TParamScreen.Create;\r\n"
    "s.AddBoard('b', picDisplay).AddParam(parString, 'Name', 'Name', 'value');\r\n"
    "if s.ShowParamScreen then LogAdd('confirmed') else LogAdd('cancelled');\r\n");

// The suite module of a test's suite folders, shown in a stand-in window.
class SuitePageTest : public ::testing::Test
{
protected:
    // The settings and the message box provider are in place before the window is built, so a
    // question raised from then on is answered by the test and does not wait for a user.
    void SetUp() override
    {
        CreateQvarSettings();
        m_boxes = std::make_shared<AnsweringMessageBoxes>();
        SetMessageBoxProvider(m_boxes);
        m_window = std::make_unique<TPageTestFrontEnd>(&m_manager);
        m_window->resize(1000, 650);
        m_window->show();
    }

    // Takes things down in order of use: the run first, then the module, then the window, and last
    // the global hooks and the settings that the earlier ones may still reach for.
    void TearDown() override
    {
        // The pointer is null when a test started no module or when the module has already gone.
        // Halt asks for the end, and WaitForRunEnd holds the teardown until the script has stopped
        // using the page.
        if (m_module && m_module->IsExecuting()) {
            m_module->Halt();
            m_module->WaitForRunEnd();
        }
        if (m_module)
            m_module->dispose();
        // The condition never holds, so the call runs to its limit. That lets events left over
        // from dispose be handled while the window still exists.
        shelltest::processUntil([] { return false; }, 3);
        m_window.reset();
        SetMessageBoxProvider(nullptr);
        // The link test installs a lambda that refers to its own local list; emptying the hook
        // keeps it from outliving that list into another test.
        SetFrameUrlOpener({});
        DestroyQvarSettings();
    }

    // The sample suite with two scripts to run.
    void writeRunnable()
    {
        m_folders.writeSample();
        // The description carries a line break and markup on purpose: the run test expects it back
        // as the plain line "Says hello".
        m_folders.script(QStringLiteral("Run/Hello.p2s"),
                         suitetest::headerScript(QStringLiteral("<title>Hello</title>\n"
                                                                "<description>Says\n<b>hello</b></description>"),
                                                 QStringLiteral("LogAdd('hello from the suite');\r\n")));
        // This script has no header, so the tree lists it under its file name, and runScreen finds
        // it as "Screen".
        m_folders.script(QStringLiteral("Run/Screen.p2s"), ScreenScript);
    }

    // Can be called more than once in a test, but each call overwrites both pointers, so the test
    // has to dispose of the earlier module first. TearDown sees the last one alone.
    TFrameTalven *start()
    {
        m_module = TApplicationModule::create<TTalvenApplicationModule>(&m_manager, m_folders.metadata());
        m_page = static_cast<TFrameTalven *>(m_module->Start());
        QCoreApplication::processEvents();
        return m_page;
    }

    // Goes through the page, so this and the helpers built on it need start() to have run.
    QTreeView *tree() const { return m_page->Tree(); }

    // The titles of the rows the tree shows below parent, in order.
    QStringList shown(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList list;
        const QAbstractItemModel *model = tree()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            // The model holds the folder rows and the search rows side by side, and the tree hides
            // the ones not in use. Counting model rows without this check would mix the two views.
            if (!tree()->isRowHidden(row, parent))
                list.append(model->index(row, 0, parent).data().toString());
        }
        return list;
    }

    // The same title can stand in a folder row and in a search row, so the flag picks the kind.
    // Among rows of one kind the first in model order wins, which matters for "Rename Items",
    // shown in two folders.
    QModelIndex find(const QString &title, bool search = false) const
    {
        // The -1 asks for every hit, not the first one, because the first may be of the wrong
        // kind.
        const QModelIndexList hits = tree()->model()->match(tree()->model()->index(0, 0), Qt::DisplayRole, title, -1,
                                                            Qt::MatchExactly | Qt::MatchRecursive);
        for (const QModelIndex &hit : hits) {
            if (TFrameTalven::IsSearchRow(hit) == search)
                return hit;
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // an invalid index goes back to the caller.
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }

    // Moves the tree's current row, as a click or an arrow key would, so the page updates through
    // its own handling of the focus.
    void select(const QString &title) { tree()->setCurrentIndex(find(title)); }

    // Searches afresh on each call because the buttons come and go with the parameter screen. Null
    // means that no such button is there at the moment, which runScreen uses as its waiting
    // condition.
    QPushButton *screenButton(const QString &text) const
    {
        for (QPushButton *button : m_page->ParametersPage()->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Starts the screen script and waits for its screen in the page.
    void runScreen()
    {
        select(QStringLiteral("Screen"));
        m_page->ExecuteButton()->click();
        // On return the script is still running and blocked on its screen. The test must press a
        // button, close the page or leave the halt to TearDown.
        ASSERT_TRUE(waitUntil([this] { return screenButton(QStringLiteral("OK")) != nullptr; }));
    }

    QString logText() const { return m_page->ExecLog()->LogView()->text(); }

    // Members are destroyed in reverse order, so the registry folder and the suite folders outlast
    // the manager, and the manager outlasts the window that was given its address.
    shelltest::TemporaryRegistry m_registry;
    SuiteFolders m_folders;
    TApplicationManager m_manager;
    std::unique_ptr<TPageTestFrontEnd> m_window;
    // Module and page can be deleted by the application itself when a page closes. These pointers
    // then turn null, which the closing tests check.
    QPointer<TTalvenApplicationModule> m_module;
    QPointer<TFrameTalven> m_page;
    // Shared with the message box hook: tests set the answer here and read back the questions that
    // were asked.
    std::shared_ptr<AnsweringMessageBoxes> m_boxes;
};

} // namespace suitetest

using suitetest::SuitePageTest;
using suitetest::waitUntil;

// Checks the free functions without a window, so it needs no fixture.
TEST(TalvenPageParts, OrdersEntriesAndCountsScripts)
{
    talven::TTalvenDirectory folderA(QStringLiteral("/s/alpha"));
    talven::TTalvenDirectory folderB(QStringLiteral("/s/Beta"));
    talven::TTalvenScript script(false);
    script.Filename = QStringLiteral("/s/aaa.p2s");
    talven::TTalvenScript other(false);
    other.Filename = QStringLiteral("/s/ALPHA.p2s");
    struct Case
    {
        const TTalvenItem *a;
        const TTalvenItem *b;
        int order;
    };
    // Case is ignored: "alpha" comes before "Beta" although a plain character comparison puts the
    // capital first. Folders precede scripts whatever their names, so "alpha" the folder comes
    // before "aaa" the script. A null on either side compares as equal.
    const QList<Case> cases{{&folderA, &folderB, -1}, {&folderB, &folderA, 1},  {&folderA, &script, -1},
                            {&script, &folderA, 1},   {&script, &other, -1},    {&other, &other, 0},
                            {nullptr, &script, 0},    {&folderA, nullptr, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(CompareTalvenItems(c.a, c.b), c.order);
    // An item that is neither folder nor script has no place in the order, and comparing it raises
    // instead of returning 0.
    TTalvenItem bare;
    shelltest::expectRaises<SystemException>([&] { CompareTalvenItems(&bare, &script); },
                                             QStringLiteral("unhandled sorting event, can't compare"));

    // The short form is used when both numbers agree, including 0 of 0; the longer one appears as
    // soon as fewer scripts show than exist.
    EXPECT_EQ(TalvenScriptCountText(0, 0), QStringLiteral("0 Scripts"));
    EXPECT_EQ(TalvenScriptCountText(7, 7), QStringLiteral("7 Scripts"));
    EXPECT_EQ(TalvenScriptCountText(0, 7), QStringLiteral("0 of 7 scripts showing"));

    // The scheme decides, in any letter case. A relative address and an empty one have no scheme
    // and are refused along with the file and script ones.
    for (const char *url : {"http://example.com", "HTTPS://example.com/x", "mailto:a@example.com"})
        EXPECT_TRUE(IsTalvenOpenableLink(QUrl(QString::fromLatin1(url)))) << url;
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "script:/x.p2s", "relative.htm", ""})
        EXPECT_FALSE(IsTalvenOpenableLink(QUrl(QString::fromLatin1(url)))) << url;

    // Tags are dropped and each run of line breaks or tabs becomes one blank, which makes the text
    // fit a single subtitle line.
    EXPECT_EQ(TalvenDescriptionLine(QStringLiteral("Says\r\n<b>hello</b>\tnow")), QStringLiteral("Says hello now"));
}

TEST_F(SuitePageTest, StartsWithTitlesActionsAndTheSortedExpandedTree)
{
    m_folders.writeSample();
    start();
    EXPECT_EQ(m_module->Title(), QStringLiteral("Talven Script Suite"));
    EXPECT_TRUE(m_module->ShowParameterScreens());
    EXPECT_EQ(m_module->WindowManager(), static_cast<IScriptWindowManager *>(m_page));
    EXPECT_EQ(m_page->Title(), QStringLiteral("Talven Script Suite"));
    EXPECT_EQ(m_page->Title2(), QStringLiteral("(Application Launcher)"));
    EXPECT_EQ(m_page->TabTitle(), QStringLiteral("Talven Script Suite"));
    EXPECT_EQ(m_page->SubTitle(), QStringLiteral("Pick and launch a script from the listbelow."));
    EXPECT_TRUE(m_page->SubTitle2().contains(QStringLiteral("\"+\" button")));
    EXPECT_FALSE(m_page->ShowSidebar());
    EXPECT_FALSE(m_page->IsWhite());
    EXPECT_EQ(m_page->acOptions->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
    EXPECT_EQ(m_page->acAbout->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_FALSE(m_page->acOptionsSettings->isEnabled());
    ASSERT_EQ(m_page->MenuButtons().size(), 1u);
    EXPECT_EQ(m_page->MenuButtons()[0]->MenuItems,
              (QList<QAction *>{m_page->acOptionsSettings, nullptr, m_page->acAbout}));
    // The log tab exists from the start, but its strip stays hidden until a run gives it something
    // to show.
    EXPECT_FALSE(m_page->TabStrip()->isVisible());
    EXPECT_EQ(m_page->Pages()->currentWidget(), m_page->MainPage());
    EXPECT_EQ(m_page->TabTexts(), QStringList{QStringLiteral("Execution Log")});

    // Folders first, each kind by title; the hidden folder is left out.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Forms Tools"), QStringLiteral("Lists"), QStringLiteral("Common"),
                                    QStringLiteral("Top Script")}));
    const QModelIndex forms = find(QStringLiteral("Forms Tools"));
    EXPECT_TRUE(tree()->isExpanded(forms));
    EXPECT_EQ(shown(forms), (QStringList{QStringLiteral("Rename Items"), QStringLiteral("zeta")}));
    // The entry without a title sorts ahead of the named ones. "Rename Items" appears here a
    // second time, through a link to the script in "Forms Tools".
    EXPECT_EQ(shown(find(QStringLiteral("Lists"))),
              (QStringList{QString(), QStringLiteral("Alpha List"), QStringLiteral("Rename Items")}));
    EXPECT_TRUE(forms.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(find(QStringLiteral("zeta")).data(Qt::FontRole).value<QFont>().bold());
    // Icons: the folder's own picture, the shared folder picture, none.
    EXPECT_EQ(forms.data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_FALSE(find(QStringLiteral("Lists")).data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_FALSE(find(QStringLiteral("zeta")).data(Qt::DecorationRole).isValid());

    // Seven rows below the folders are not folders themselves or stand beside them: "Common", "Top
    // Script", "Rename Items", "zeta", "Alpha List", the untitled row and the linked "Rename
    // Items". The last two do not count, which leaves 5.
    EXPECT_EQ(m_page->CountText(), QStringLiteral("5 Scripts"));
    // The first row gets the focus on start. It is a folder, so there is nothing to execute yet.
    EXPECT_EQ(tree()->currentIndex(), forms);
    EXPECT_FALSE(m_page->ExecuteButton()->isEnabled());
}

TEST_F(SuitePageTest, SearchesTitlesAndDescriptionsInAFlatListOfScripts)
{
    m_folders.writeSample();
    start();
    struct Case
    {
        QString text;
        QStringList rows;
        QString count;
    };
    // Folders are not hits: "o" also occurs in "Forms Tools", yet two scripts are listed. Letter
    // case and the angle brackets around "ITEMS" do not prevent a match. The second number of the
    // count stays at 5 whatever the search finds.
    const QList<Case> cases{
        {QStringLiteral("rename"), {QStringLiteral("Rename Items")}, QStringLiteral("1 of 5 scripts showing")},
        {QStringLiteral("<ITEMS>"), {QStringLiteral("Rename Items")}, QStringLiteral("1 of 5 scripts showing")},
        {QStringLiteral("t"),
         {QStringLiteral("Rename Items"), QStringLiteral("Alpha List"), QStringLiteral("Top Script"), QStringLiteral("zeta")},
         QStringLiteral("4 of 5 scripts showing")},
        {QStringLiteral("nothing like it"), {}, QStringLiteral("0 of 5 scripts showing")},
        {QStringLiteral("o"), {QStringLiteral("Common"), QStringLiteral("Top Script")}, QStringLiteral("2 of 5 scripts showing")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_page->SearchEdit()->setText(c.text);
        QStringList rows = shown();
        // Both lists are sorted the same way, so the test checks which scripts are found and
        // leaves their order open.
        rows.sort(Qt::CaseInsensitive);
        QStringList expected = c.rows;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(m_page->CountText(), c.count);
        EXPECT_TRUE(m_page->SearchClearAction()->isVisible());
    }
    // A script reached also through a link is listed once, as itself.
    m_page->SearchEdit()->setText(QStringLiteral("rename"));
    // The flag is needed because the folder rows of the same title are still in the model, merely
    // hidden.
    const QModelIndex hit = find(QStringLiteral("Rename Items"), true);
    EXPECT_FALSE(TFrameTalven::ItemOf(hit)->asScript()->IsLinkScript);

    // Coming back to the page shows the folders again but keeps the text.
    m_page->TriggerDoShow();
    EXPECT_EQ(m_page->SearchEdit()->text(), QStringLiteral("rename"));
    // Four is the number of top-level rows: two folders and two scripts.
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(m_page->CountText(), QStringLiteral("5 Scripts"));

    m_page->SearchEdit()->setText(QStringLiteral("zeta"));
    // The clear action empties the edit, and that change of text alone brings the folder view back
    // and hides the action again.
    m_page->SearchClearAction()->trigger();
    EXPECT_TRUE(m_page->SearchEdit()->text().isEmpty());
    EXPECT_FALSE(m_page->SearchClearAction()->isVisible());
    EXPECT_EQ(shown().size(), 4);
}

// Every script the tree shows counts once: two scripts of their own that carry
// the same id are two scripts, and a link to a script of a hidden folder is
// the way to that script.
TEST_F(SuitePageTest, EveryScriptTheTreeShowsIsCountedAndFound)
{
    m_folders.writeSample();
    // The two files differ in title but share the id "twin", so counting by id would lose one of
    // them.
    for (const char *folder : {"Run", "More"})
        m_folders.script(QLatin1String(folder) + QStringLiteral("/Twin.p2s"),
                         suitetest::headerScript(QStringLiteral("<title>Twin %1</title>\n<uniqueid>twin</uniqueid>")
                                                     .arg(QLatin1String(folder))));
    // The link names a script whose own folder the tree leaves out, which makes this folder the
    // one place where it shows.
    m_folders.write(QStringLiteral("More/index.xml"),
                    "<folder><linkedscripts><link uniqueid=\"Hidden\"/></linkedscripts></folder>");
    start();
    // The sample's 5 scripts, the 2 twins and the 1 script reached through the link make 8.
    EXPECT_EQ(m_page->CountText(), QStringLiteral("8 Scripts"));
    m_page->SearchEdit()->setText(QStringLiteral("twin"));
    QStringList rows = shown();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Twin More"), QStringLiteral("Twin Run")}));
    EXPECT_EQ(m_page->CountText(), QStringLiteral("2 of 8 scripts showing"));
}

// No script is written before the start. An empty suite is a normal state: the counter says so,
// and no problem panel is raised.
TEST_F(SuitePageTest, AnEmptySuiteShowsNothingToRun)
{
    start();
    EXPECT_EQ(tree()->model()->rowCount(), 0);
    EXPECT_EQ(m_page->CountText(), QStringLiteral("0 Scripts"));
    EXPECT_FALSE(m_page->ExecuteButton()->isEnabled());
    EXPECT_TRUE(m_page->ScriptLabel()->text().isEmpty());
    EXPECT_TRUE(m_page->messagePanels().isEmpty());
}

TEST_F(SuitePageTest, ShowsTheFocusedEntry)
{
    m_folders.writeSample();
    // Four paragraphs make this description clearly taller than the one-line text of "Rename
    // Items", which the height comparison below relies on. Without a title the script is listed as
    // "Long".
    m_folders.script(QStringLiteral("Long.p2s"),
                     suitetest::headerScript(QStringLiteral("<description><p>one</p><p>two</p><p>three</p><p>four</p>"
                                                            "</description>")));
    start();
    select(QStringLiteral("Rename Items"));
    EXPECT_EQ(m_page->ScriptLabel()->text(), QStringLiteral("Rename Items"));
    EXPECT_EQ(m_page->UniqueIDLabel()->text(), QStringLiteral("(ScriptID: RENAME)"));
    EXPECT_TRUE(m_page->UniqueIDLabel()->isVisible());
    EXPECT_EQ(m_page->VersionLabel()->text(), QStringLiteral("(Version: 1.1)"));
    EXPECT_EQ(m_page->RichTextViewer()->toPlainText(), QStringLiteral("Renames items."));
    EXPECT_TRUE(m_page->ExecuteButton()->isEnabled());
    // Kept as the measure for a short description; the panel has to grow beyond it for the long
    // one.
    const int shortPanel = m_page->InfoPanel()->height();

    // A script without version and description must clear what the previous one left in the
    // labels.
    select(QStringLiteral("Top Script"));
    EXPECT_TRUE(m_page->VersionLabel()->text().isEmpty());
    EXPECT_TRUE(m_page->RichTextViewer()->toPlainText().isEmpty());

    select(QStringLiteral("Long"));
    EXPECT_GT(m_page->InfoPanel()->height(), shortPanel);

    // A folder has a title and a description but no id or version, so those two labels are hidden,
    // and it cannot be executed.
    select(QStringLiteral("Forms Tools"));
    EXPECT_EQ(m_page->ScriptLabel()->text(), QStringLiteral("Forms Tools"));
    EXPECT_FALSE(m_page->UniqueIDLabel()->isVisible());
    EXPECT_FALSE(m_page->VersionLabel()->isVisible());
    EXPECT_EQ(m_page->DescriptionPanel()->toPlainText(), QStringLiteral("Tools for forms"));
    EXPECT_FALSE(m_page->ExecuteButton()->isEnabled());

    // With no current row the page must empty its panel instead of keeping the last entry's text.
    tree()->setCurrentIndex(QModelIndex());
    EXPECT_TRUE(m_page->ScriptLabel()->text().isEmpty());
    EXPECT_TRUE(m_page->DescriptionPanel()->toPlainText().isEmpty());
    EXPECT_FALSE(m_page->ExecuteButton()->isEnabled());
}

TEST_F(SuitePageTest, OpensOnlyWebAndMailLinksOfLongDescriptions)
{
    QList<QUrl> opened;
    // Records the addresses in place of opening them and reports success, so no browser or mail
    // program starts during the test.
    SetFrameUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    start();
    // Calls the page's click handler directly. The file and cmd addresses must be stopped before
    // the opener is reached, so two of the four arrive, in the order clicked.
    for (const char *url : {"https://example.com/a", "file:///etc/passwd", "mailto:x@example.com", "cmd:run"})
        m_page->rvURLClick(QUrl(QString::fromLatin1(url)));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")),
                                    QUrl(QStringLiteral("mailto:x@example.com"))}));
}

TEST_F(SuitePageTest, RunsTheFocusedScriptAndShowsItsLog)
{
    writeRunnable();
    start();
    select(QStringLiteral("Hello"));
    m_page->ExecuteButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !m_module->IsExecuting(); }));
    // Waited for separately, because the log text may reach the page after the module has stopped
    // executing.
    ASSERT_TRUE(waitUntil([this] { return logText().contains(QStringLiteral("hello from the suite")); }));
    // The run is over: the subtitle no longer says it runs.
    EXPECT_TRUE(waitUntil([this] { return m_page->SubTitle() == QStringLiteral("Finished script Hello"); }))
        << m_page->SubTitle().toStdString();
    // The description "Says", line break, bold "hello" arrives as one plain line, as
    // TalvenDescriptionLine makes it.
    EXPECT_EQ(m_page->SubTitle2(), QStringLiteral("Says hello"));
    EXPECT_TRUE(m_page->TabStrip()->isVisible());
    EXPECT_EQ(m_page->TabTexts(), QStringList{QStringLiteral("Execution Log")});
    // A finished run leaves the log in front, so its output can be read.
    EXPECT_EQ(m_page->Pages()->currentWidget(), m_page->LogPage());
    EXPECT_EQ(m_module->Filename(), m_folders.path(QStringLiteral("Run/Hello.p2s")));
}

TEST_F(SuitePageTest, EmbedsParameterScreensAndReturnsToTheBrowserWhenOneIsCancelled)
{
    writeRunnable();
    // Each pass uses a module of its own, started at the top and disposed of at the bottom, so the
    // second answer is not influenced by the first run.
    for (const QString &press : {QStringLiteral("Cancel"), QStringLiteral("OK")}) {
        SCOPED_TRACE(press.toStdString());
        start();
        runScreen();
        EXPECT_EQ(m_page->TabTexts(), (QStringList{QStringLiteral("Parameters"), QStringLiteral("Execution Log")}));
        // The parameter tab is put in front of the log tab and made current, hence index 0.
        EXPECT_EQ(m_page->Tabs()->currentIndex(), 0);
        EXPECT_EQ(m_page->Pages()->currentWidget(), m_page->ParametersPage());
        // While the script waits for its screen the run counts as going on, and a second one
        // cannot be started.
        EXPECT_FALSE(m_page->ExecuteButton()->isEnabled());
        screenButton(press)->click();
        // The button comes back with the run's end.
        ASSERT_TRUE(waitUntil([this] { return !m_module->IsExecuting() && m_page->ExecuteButton()->isEnabled(); }));
        EXPECT_EQ(m_page->TabTexts(), QStringList{QStringLiteral("Execution Log")});
        // The screen's widgets must be gone with the run; a leftover "OK" button would make the
        // next search find a dead screen.
        EXPECT_TRUE(m_page->ParametersPage()->findChildren<QWidget *>().isEmpty());
        // Only a confirmed screen keeps the log in front. Cancelling leads back to the script
        // browser and hides the tabs.
        if (press == QStringLiteral("OK")) {
            EXPECT_TRUE(m_page->TabStrip()->isVisible());
            EXPECT_EQ(m_page->Pages()->currentWidget(), m_page->LogPage());
            EXPECT_TRUE(waitUntil([this] { return logText().contains(QStringLiteral("confirmed")); }));
        } else {
            EXPECT_FALSE(m_page->TabStrip()->isVisible());
            EXPECT_EQ(m_page->Pages()->currentWidget(), m_page->MainPage());
        }
        m_module->dispose();
        shelltest::processUntil([] { return false; }, 3);
    }
}

// The module log pane's Pause and Abort, and the keys F10 and Alt+F10, work
// the running script; the subtitle tells that the run is over.
TEST_F(SuitePageTest, PauseAndAbortWorkTheRunFromThePaneAndTheKeys)
{
    m_folders.writeSample();
    // The script never ends by itself, so the run can be stopped from outside alone. Its first
    // statement writes a module log entry, which makes the "Module Log" tab appear.
    m_folders.script(QStringLiteral("Run/Loop.p2s"),
                     suitetest::headerScript(QStringLiteral("<title>Loop</title>"),
                                             QStringLiteral("ModuleLogAddInfoItem('', '', 'x'); while true do Sleep(5);\r\n")));
    struct Case
    {
        const char *name;
        std::function<void(TFrameScriptExecutionProgress *)> pauseResume;
        std::function<void(TFrameScriptExecutionProgress *)> abort;
    };
    // Both cases run the same steps and differ in how the command is given. The key versions
    // ignore the pane and send the keys to the tree, which shows that the page handles them
    // wherever the focus is within it.
    const std::vector<Case> cases{
        {"pane",
         [](TFrameScriptExecutionProgress *p) { emit p->PauseButton()->OnClick(); },
         [](TFrameScriptExecutionProgress *p) { emit p->CancelButton()->OnClick(); }},
        {"keys",
         [this](TFrameScriptExecutionProgress *) { QTest::keyClick(tree(), Qt::Key_F10); },
         [this](TFrameScriptExecutionProgress *) { QTest::keyClick(tree(), Qt::Key_F10, Qt::AltModifier); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        select(QStringLiteral("Loop"));
        m_page->ExecuteButton()->click();
        // The progress pane is looked up on the module log page, so the test waits for that tab
        // before searching.
        ASSERT_TRUE(waitUntil([this] { return m_page->TabTexts().contains(QStringLiteral("Module Log")); }));
        auto *progress = m_page->ModuleLogPage()->findChild<TFrameScriptExecutionProgress *>();
        ASSERT_NE(progress, nullptr);
        // The caption tells the state of the run: "Pause" while it is running, "Resume" while it
        // is paused. Pausing before the first caption is there would test nothing.
        ASSERT_TRUE(waitUntil([&] { return progress->PauseButton()->Caption() == QStringLiteral("Pause"); }));
        tree()->setFocus();
        c.pauseResume(progress);
        EXPECT_TRUE(waitUntil([&] { return progress->PauseButton()->Caption() == QStringLiteral("Resume"); }));
        // The same command toggles, so the second call resumes the run, and abort is then tried on
        // a running script.
        c.pauseResume(progress);
        EXPECT_TRUE(waitUntil([&] { return progress->PauseButton()->Caption() == QStringLiteral("Pause"); }));
        c.abort(progress);
        EXPECT_TRUE(waitUntil([this] { return !m_module->IsExecuting(); }));
        EXPECT_TRUE(waitUntil([this] { return m_page->SubTitle() == QStringLiteral("Finished script Loop"); }))
            << m_page->SubTitle().toStdString();
        // The checks above do not stop the test. If abort had no effect, the endless script is
        // halted here before its module is disposed of.
        if (m_module->IsExecuting()) {
            m_module->Halt();
            m_module->WaitForRunEnd();
        }
        m_module->dispose();
        shelltest::processUntil([] { return false; }, 3);
    }
}

TEST_F(SuitePageTest, ClosingDuringARunAsksAndHaltsOnlyOnYes)
{
    writeRunnable();
    start();
    runScreen();
    // A false answer stands for No: the close is refused, and the run and its screen stay as they
    // are.
    m_boxes->answer = false;
    EXPECT_FALSE(m_page->CloseIfCan());
    EXPECT_EQ(m_boxes->questions, QStringList{QStringLiteral("Are you sure you want to abbort this script execution?")});
    QCoreApplication::processEvents();
    // Checked after the events have been handled, so a deletion merely posted by the refused close
    // would be noticed too.
    ASSERT_FALSE(m_page.isNull());
    EXPECT_TRUE(m_module->IsExecuting());
    EXPECT_NE(screenButton(QStringLiteral("OK")), nullptr);

    m_boxes->answer = true;
    EXPECT_TRUE(m_page->CloseIfCan());
    // The module may already have gone with its last page, so the pointer is tested before it is
    // used.
    EXPECT_FALSE(m_module && m_module->IsExecuting());
    // CloseIfCan returns before the page is deleted; the deletion comes through the event loop.
    EXPECT_TRUE(shelltest::processUntil([this] { return m_page.isNull(); }));
}

TEST_F(SuitePageTest, APageClosedWithoutAskingEndsTheRunBeforeItsScreenGoes)
{
    writeRunnable();
    start();
    // The about page keeps the module alive after the suite page has gone.
    m_module->ShowAbout(nullptr);
    // Showing the about page put it in front, so the suite page is brought back before its script
    // is run.
    m_page->Show();
    runScreen();
    // This way of closing asks nothing, as the empty question list below confirms, so the page
    // itself has to end the script that is blocked on its screen.
    m_page->CloseForced();
    EXPECT_TRUE(shelltest::processUntil([this] { return m_page.isNull(); }));
    EXPECT_TRUE(m_boxes->questions.isEmpty());
    ASSERT_FALSE(m_module.isNull());
    EXPECT_FALSE(m_module->IsExecuting());
    // While the page lives the module uses it as window manager. The pointer must be cleared with
    // the page, or a later parameter screen would go to a deleted object.
    EXPECT_EQ(m_module->WindowManager(), nullptr);
}

TEST_F(SuitePageTest, ReportsTheProblemsOfABrokenSuite)
{
    m_folders.writeSample();
    // The target "gone.p2s" is never written, so the link leads nowhere. Loading reports it in a
    // panel and carries on with the remaining scripts.
    m_folders.link(m_folders.path(QStringLiteral("gone.p2s")), QStringLiteral("Lists/Broken.p2s"));
    start();
    ASSERT_EQ(m_page->messagePanels().size(), 1);
    TApplicationFrameMessage *panel = m_page->messagePanels().first();
    EXPECT_EQ(panel->Title(), QStringLiteral("The script suite was loaded with problems:"));
    EXPECT_TRUE(panel->Description().contains(QStringLiteral("Broken.p2s"))) << panel->Description().toStdString();
    // The rest of the suite is there.
    EXPECT_EQ(m_page->CountText(), QStringLiteral("5 Scripts"));
}

TEST_F(SuitePageTest, ShowsTheAboutPage)
{
    start();
    m_page->acAbout->trigger();
    auto *about = m_module->ContainsFrameClass<TFrameTalvenAbout>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Title(), QStringLiteral("About Talven Script Suite ..."));
    EXPECT_EQ(about->TabTitle(), QStringLiteral("About ... "));
    EXPECT_TRUE(about->IsWhite());
    EXPECT_EQ(about->Footer()->height(), 71);
    const QString html = TalvenAboutHTML();
    for (const char *piece : {"KARVELBANNER", "trademarks", "QScintilla", "Unicode License", "licence agreement"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(piece))) << piece;
    // The page's HTML refers to the banner by this name, and the page resolves it to an address;
    // an empty result would leave a gap in place of the picture.
    EXPECT_FALSE(about->HTMLPanelGetURL(QStringLiteral("KARVELBANNER")).isEmpty());
    // Asked again, the same page.
    m_module->ShowAbout(nullptr);
    EXPECT_EQ(m_module->ContainsFrameClass<TFrameTalvenAbout>(), about);
}

// The page needs the suite's own module type and checks it on creation, so a wrong owner raises
// there and not at some later use.
TEST_F(SuitePageTest, APageOfAnotherModuleRaises)
{
    QPointer<TScriptApplicationModule> plain = TApplicationModule::create<TScriptApplicationModule>(&m_manager);
    shelltest::expectRaises<SystemException>(
        [&] { TApplicationFrame::create<TFrameTalven>(plain.data()); },
        QStringLiteral("Application Module is not of the expected type TTalvenApplicationModule"));
    // TearDown looks after m_module alone, so this module is disposed of by the test.
    plain->dispose();
}

TEST_F(SuitePageTest, TheStartPageOffersTheSuiteWhenItIsInstalled)
{
    RegisterTalvenScriptSuite();
    const QString marker = GetMetadataDirectory() + QStringLiteral("talven.xml");
    // A marker left behind by something else would make the first presence check meaningless, so
    // the test stops here if there is one.
    ASSERT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(IsTalvenSuitePresent());
    {
        // The inner block closes the file before the next check. Nothing is written to it: its
        // existence is enough for the suite to count as installed.
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(IsTalvenSuitePresent());
    QFile::remove(marker);
    // The registration is global, so an empty one is put in its place to keep it from reaching
    // later tests.
    RegisterTalvenSuite({});
}
