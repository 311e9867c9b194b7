// The module log pane on the script page, driven by scripts in real runs:
// rows, columns, pictures, counters, progress, saving, its tab, and the
// errors its notifications raise back into the script.

#include "scriptpage_test_support.h"

#include "script/page/modulelogpane.h"
#include "script/page/scriptexecutionprogress.h"
#include "script/runtime/modulelog/modulelog.h"
#include "shell/controls/vistabutton.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <thread>

using namespace scriptpagetest;

// Drives the pane through scripts and reads the outcome back from its model, its tree and the run
// log. The helpers reach the pane through page(), so a test that works on the module's log
// directly calls page() first, and none of them is used once the page is deleted.
class ModuleLogPaneTest : public ScriptPageTest
{
protected:
    TFrameScriptExecutionModuleLog *pane() { return page()->ModuleLogPane(); }
    TModuleLogViewModel &model() { return pane()->Model(); }

    // Runs a script on the page and waits until the pane shows all it did.
    void run(const QString &script)
    {
        // The text replaces the previous script, so a test can call run() several times on the
        // same page and see how one run follows another.
        mainEditor()->SetText(script);
        runToEnd();
        // A script that does not compile would otherwise show only as missing rows. Messages of
        // other types are passed over, and ADD_FAILURE lets the test go on to its own checks.
        for (const TCompileErrorEntry &error : m_module->CompileErrors()) {
            if (error.MessageType() == smError)
                ADD_FAILURE() << error.Line() << ": " << error.Error().toStdString();
        }
        // The pane takes the log's changes in batches, so the end of the run does not mean that
        // the last batch has reached the model. Reading before this call could miss rows.
        pane()->Flush();
    }

    QStringList tabTexts()
    {
        QStringList texts;
        // Without the modified mark of the editor's tab.
        for (int i = 0; i < page()->Tabs()->count(); ++i)
            texts << page()->Tabs()->tabText(i).remove(QLatin1Char('*'));
        return texts;
    }

    // Lines a script writes with LogAdd end up here, which is how the tests see the text of an
    // exception the script caught itself.
    QString runLog() { return m_module->LogText(); }

    // The row at a path of row numbers from the top level.
    QModelIndex at(std::initializer_list<int> rows)
    {
        // An invalid index stands for the top level, so the walk starts there and goes down one
        // level per number: at({1, 0}) is the first child of the second top-level row. Check the
        // row count first, because an invalid index in mid-path would make the next step start
        // from the top again.
        QModelIndex index;
        for (int row : rows)
            index = model().index(row, 0, index);
        return index;
    }

    // The columns in the order shown, by caption.
    QStringList shownColumns()
    {
        QHeaderView *header = pane()->Tree()->header();
        QStringList captions;
        // Captions are stored by logical column while the user sees visual positions, so each
        // position is translated first. With column 2 shown before column 1, logical 2 is met
        // first and its caption comes first in the list.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                captions << model().headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        return captions;
    }
};

TEST_F(ModuleLogPaneTest, EntriesShowInTheirOwnTabWithParentsExpanded)
{
    // The script variable i is set to each new entry in turn, so I1, I2 and I3 nest inside each
    // other under the task instead of becoming siblings. That gives the four levels the checks
    // below walk through.
    run(QStringLiteral("var t := ModuleLogAddTaskItem('T', '', 'Task <b>one</b>', 'a note', mliFileFMB);\r\n"
                       "var i := t.AddInfoItem('I1', 'first');\r\n"
                       "i := i.AddInfoItem('I2', 'second');\r\n"
                       "i.AddInfoItem('I3', 'third', '', mliWarning);\r\n"
                       "ModuleLogAddTaskItem('U', '', 'Task two');\r\n"));
    EXPECT_EQ(tabTexts(), (QStringList{"Source", "Module Log", "Execution Log"}));
    EXPECT_EQ(page()->Tabs()->currentIndex(), 1);
    ASSERT_EQ(model().rowCount(), 2);
    const QModelIndex task = at({0});
    // The markup comes back from the model exactly as the script passed it.
    EXPECT_EQ(task.data().toString(), QStringLiteral("Task <b>one</b>"));
    EXPECT_EQ(task.data(TModuleLogViewModel::NoteRole).toString(), QStringLiteral("a note"));
    EXPECT_EQ(model().rowOf(task)->icon, (TModuleLogPicture{TModuleLogPicture::Files, 7}));
    // I3 is left out, as it has no children and so nothing to expand.
    for (const QModelIndex &parent : {at({0}), at({0, 0}), at({0, 0, 0})}) {
        EXPECT_EQ(model().rowCount(parent), 1);
        EXPECT_TRUE(pane()->Tree()->isExpanded(parent)) << parent.data().toString().toStdString();
    }
    EXPECT_EQ(at({0, 0, 0, 0}).data().toString(), QStringLiteral("third"));
    // The total counts tasks, not rows: T and U make 2, while the three info items add nothing.
    // Neither task was given a status, so the other counters stay at zero, and the mliWarning
    // picture on I3 does not count as a warning.
    EXPECT_EQ(pane()->CounterTexts(), (QStringList{"SUC:0", "ERR:0", "WRN:0", "INF:0", "TOT:2"}));
    // The run has ended: the progress strip went.
    EXPECT_FALSE(pane()->ShowProgress());

    // Saving on this tab exports the log; the window's Save is the page's.
    EXPECT_TRUE(page()->acSave->isEnabled());
    page()->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(page()->acSave->isEnabled());
    EXPECT_EQ(page()->acSave->text(), QStringLiteral("Save"));

    // A new run starts from an empty pane.
    run(QStringLiteral("ModuleLogAddInfoItem('', '', 'only');"));
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(at({0}).data().toString(), QStringLiteral("only"));
    // The second run must not add a second tab beside the one from the first.
    EXPECT_EQ(tabTexts().count(QStringLiteral("Module Log")), 1);
}

TEST_F(ModuleLogPaneTest, ARunThePageDidNotStartShowsTheTabAsWell)
{
    // As a command line showing the page runs its script.
    page();
    // The script goes straight to the module and bypasses the page's editor and run action, so the
    // page can learn of the run only from the module.
    m_module->SetScript(QStringLiteral("ModuleLogAddInfoItem('', '', 'x');"));
    ASSERT_TRUE(m_module->Execute());
    ASSERT_TRUE(waitUntil([&] { return !m_module->IsExecuting(); }));
    // The tab has a wait of its own, since the end of execution alone does not prove that the page
    // has already handled the log's changes.
    ASSERT_TRUE(waitUntil([&] { return tabTexts().contains(QStringLiteral("Module Log")); }));
    pane()->Flush();
    EXPECT_EQ(model().rowCount(), 1);
}

TEST_F(ModuleLogPaneTest, StatusesCountAndProgressFollowsTheTasks)
{
    run(QStringLiteral("ModuleLogAddTaskItem('a', '', 'a'); ModuleLogSetTaskProgress('a', mltsCompleted, 'done', 'ok');\r\n"
                       "ModuleLogAddTaskItem('b', '', 'b'); ModuleLogSetTaskProgress('b', mltsError, 'failed');\r\n"
                       "ModuleLogAddTaskItem('c', '', 'c'); ModuleLogSetTaskProgress('c', mltsCompletedWarning, 'w');\r\n"
                       "ModuleLogAddTaskItem('d', '', 'd'); ModuleLogSetTaskProgress('d', mltsCompletedInfo, 'i');\r\n"
                       "ModuleLogAddTaskItem('e', '', 'e'); ModuleLogSetTaskProgress('e', mltsProcessing, 'half', '', 50);\r\n"
                       "ModuleLogAddInfoItem('', '', 'not a task');\r\n"));
    // Tasks a to d each raise one counter. Task e is still processing, so it counts only in the
    // total, which is why the four counters add up to 4 and the total is 5.
    EXPECT_EQ(pane()->CounterTexts(), (QStringList{"SUC:1", "ERR:1", "WRN:1", "INF:1", "TOT:5"}));
    // The status column shows the text, the note and the status picture.
    const QModelIndex done = at({0}).siblingAtColumn(ModuleLogColumnCount - 1);
    EXPECT_EQ(done.data().toString(), QStringLiteral("done"));
    EXPECT_EQ(done.data(TModuleLogViewModel::NoteRole).toString(), QStringLiteral("ok"));
    // A failed task carries the same picture as an entry with the mliError icon, and counts as
    // finished in the progress below.
    EXPECT_EQ(model().rowOf(at({1}))->statusIcon, (TModuleLogPicture{TModuleLogPicture::Glyphs, 72}));
    EXPECT_EQ(model().rowOf(at({4}))->statusIcon, (TModuleLogPicture{TModuleLogPicture::FormsReports, 92}));
    // (100 * 4 + 50) / 5 tasks.
    EXPECT_EQ(pane()->Progress()->ProgressBar()->value(), 90);
}

TEST_F(ModuleLogPaneTest, RemovingAnEntryTakesItsSubtreeAndMovesTheProgress)
{
    run(QStringLiteral("var a := ModuleLogAddTaskItem('a', '', 'a'); ModuleLogSetTaskProgress('a', mltsCompleted, '');\r\n"
                       "var b := ModuleLogAddTaskItem('b', '', 'b'); b.AddTaskItem('b1', 'b1').AddInfoItem('b2', 'b2');\r\n"
                       "ModuleLogAddTaskItem('c', '', 'c');\r\n"
                       "ModuleLogRemoveItem(b);\r\n"
                       "ModuleLogAddInfoItem('x', 'c', 'after');\r\n"));
    ASSERT_EQ(model().rowCount(), 2);
    EXPECT_EQ(at({0}).data().toString(), QStringLiteral("a"));
    EXPECT_EQ(at({1}).data().toString(), QStringLiteral("c"));
    // The entry names its parent by the id c and is added after b has gone. By then c has moved up
    // from the third row to the second, so the child must follow the entry and not its old row
    // number.
    EXPECT_EQ(at({1, 0}).data().toString(), QStringLiteral("after"));
    // Two tasks left, one of them done.
    EXPECT_EQ(pane()->CounterTexts().last(), QStringLiteral("TOT:2"));
    // Task a gives 100 and c gives 0, so 100 / 2 is 50. If the nested task b1 were still counted
    // after its parent was removed, the result would be 100 / 3, about 33.
    EXPECT_EQ(pane()->Progress()->ProgressBar()->value(), 50);
}

TEST_F(ModuleLogPaneTest, ColumnsShowInTheOrderTheScriptShowsThem)
{
    // Column 2 is shown first and so stands before column 1. The second call for column 2 changes
    // its caption and its width tag but leaves it in its place.
    run(QStringLiteral("var t := ModuleLogAddTaskItem('t', '', 'x'); t.Data1 := 'one'; t.Data2 := 'two';\r\n"
                       "ModuleLogShowColumn(2, 'Second', 90); ModuleLogShowColumn(1, 'First', 100);\r\n"
                       "ModuleLogShowColumn(2, 'Renamed', -50);\r\n"));
    EXPECT_EQ(shownColumns(), (QStringList{"Filename", "Renamed", "First", "Result"}));
    // Three calls were made for two different columns, and the repeated call does not count again.
    EXPECT_EQ(pane()->VisibleDataColumns(), 2);
    EXPECT_EQ(pane()->ColumnTag(2), -50);
    // The cell is addressed by logical column, so Data2 is found at 2 wherever the header shows
    // that column.
    EXPECT_EQ(at({0}).siblingAtColumn(2).data().toString(), QStringLiteral("two"));

    // Showing only the second column: it and the first share what the fixed
    // "Result" leaves.
    run(QStringLiteral("ModuleLogAddTaskItem('t', '', 'x'); ModuleLogShowColumn(2, 'Data2', -50);"));
    // The new run drops the columns and captions of the one before: First is gone although nothing
    // hid it.
    EXPECT_EQ(shownColumns(), (QStringList{"Filename", "Data2", "Result"}));
    // A set width makes the shares checkable: the fixed 200 of the last column leaves 800, which
    // is split 3 to 5 into 300 and 500.
    pane()->LayoutColumns(1000);
    QHeaderView *header = pane()->Tree()->header();
    EXPECT_EQ(header->sectionSize(0), 300);
    EXPECT_EQ(header->sectionSize(2), 500);
    EXPECT_EQ(header->sectionSize(6), 200);

    // The first and last columns are renamed by -1 and -2; other ids raise
    // into the script.
    run(QStringLiteral("ModuleLogShowColumn(-1, 'Module', -10); ModuleLogShowColumn(-2, 'State', 120);\r\n"
                       "try ModuleLogShowColumn(6, 'bad'); except LogAdd(GetError(ErrPlain)); end;\r\n"));
    EXPECT_EQ(shownColumns(), (QStringList{"Module", "State"}));
    // The script has to catch the error itself, with the try block around the call, for its text
    // to land in the run log. Finding it there shows that an exception raised while the column is
    // handled travels back into the script.
    EXPECT_TRUE(runLog().contains(QStringLiteral("Invalid ColumnID!"))) << runLog().toStdString();
}

TEST(ModuleLogPaneParts, ColumnWidthsShareTheFreeWidthByTheirRules)
{
    // A positive tag is a fixed width. A negative tag is a weight for sharing what the fixed
    // columns leave, measured against the sum of the negative tags and not as a percentage: in the
    // second case -30 is the sole weight and takes all of 1000 - 250 = 750.
    struct Case
    {
        int width;
        QList<int> tags;
        QList<int> widths;
    };
    // Each share is rounded by itself, so the widths need not add up to the tree's width: 5 gives
    // 2 + 2 and 7 gives 4 + 4. In the last case there is no negative tag, so there is no sum of
    // weights to divide by and the zero tag gets zero width.
    const Case cases[] = {
        {1000, {-30, -50, 200}, {300, 500, 200}},
        {1000, {-30, 250}, {750, 250}},
        // Halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4.
        {5, {-1, -1}, {2, 2}},
        {7, {-1, -1}, {4, 4}},
        // Fixed columns wider than the tree leave nothing to share.
        {100, {-30, 250}, {0, 250}},
        {100, {0, 40}, {0, 40}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModuleLogColumnWidths(c.width, c.tags), c.widths) << c.width;
}

TEST_F(ModuleLogPaneTest, PicturesComeFromTheSharedListsAndTheScriptsIcons)
{
    // The picture is neither square nor 16 pixels in either direction, so the size check below
    // shows that both sides are scaled.
    QImage png(32, 24, QImage::Format_ARGB32);
    png.fill(Qt::red);
    const QString icon = m_files.path() + QStringLiteral("/icon.png");
    ASSERT_TRUE(png.save(icon, "PNG"));
    // This file exists and can be read but holds no picture, so the load fails on the content and
    // not on a missing path.
    const QString notAnIcon = writeScript(QStringLiteral("icon.txt"), QStringLiteral("text"));
    // Both paths go into one arg() call, which fills the two places in a single pass. With chained
    // calls, a "%2" inside the first path would be replaced as well.
    run(QStringLiteral("var n := ModuleLogLoadCustomIcon('%1');\r\n"
                       "var a := ModuleLogAddInfoItem('a', '', 'a', '', mliCustom); a.IconCustomIndex := n;\r\n"
                       "var b := ModuleLogAddInfoItem('b', '', 'b', '', mliCustom); b.IconCustomIndex := -1;\r\n"
                       "var c := ModuleLogAddInfoItem('c', '', 'c', '', mliCustom); c.IconCustomIndex := 5;\r\n"
                       "try ModuleLogLoadCustomIcon('%2'); except LogAdd('icon: ' + GetError(ErrPlain)); end;\r\n"
                       "var d := ModuleLogAddInfoItem('d', '', 'd');\r\n"
                       "try d.Icon := TModuleLogIcon(40); except LogAdd('type: ' + GetError(ErrPlain)); end;\r\n")
            .arg(icon, notAnIcon));
    // The script tried to load two files. The one that failed must not leave an empty place in the
    // list, or the indexes of later icons would shift.
    ASSERT_EQ(pane()->CustomIcons().Count(), 1) << runLog().toStdString();
    EXPECT_EQ(pane()->CustomIcons().Image(0).size(), QSize(16, 16));
    EXPECT_EQ(model().rowOf(at({0}))->icon, (TModuleLogPicture{TModuleLogPicture::Custom, 0}));
    // Pictures outside the loaded icons are none; the pane draws them as such.
    EXPECT_EQ(model().rowOf(at({1}))->icon.index, -1);
    EXPECT_EQ(model().rowOf(at({2}))->icon.index, 5);
    pane()->resize(800, 300);
    // Grabbing renders the pane without a visible window, which makes it draw the rows whose
    // picture indexes are -1 and 5 while a single icon is loaded.
    EXPECT_FALSE(pane()->grab().isNull());
    EXPECT_TRUE(runLog().contains(QStringLiteral("icon: The icon ") + notAnIcon)) << runLog().toStdString();
    EXPECT_TRUE(runLog().contains(QStringLiteral("type: unhandled Module Log Icon type"))) << runLog().toStdString();

    // The second argument, 3, is the custom index. It must show up for mliCustom alone, and the
    // other values have to ignore it; mliNone gives a default-constructed picture.
    const std::pair<int, TModuleLogPicture> table[] = {
        {mliNone, {}},
        {mliError, {TModuleLogPicture::Glyphs, 72}},
        {mliSuccess, {TModuleLogPicture::FormsReports, 90}},
        {mliPosChanged, {TModuleLogPicture::Glyphs, 78}},
        {mliFileHTML, {TModuleLogPicture::Files, 15}},
        {mliDirectory, {TModuleLogPicture::Files, 5}},
        {mliCustom, {TModuleLogPicture::Custom, 3}},
    };
    for (const auto &[value, picture] : table)
        EXPECT_EQ(ModuleLogIconPicture(value, 3), picture) << value;
    expectRaises<SystemException>([] { ModuleLogIconPicture(36, 0); }, QStringLiteral("unhandled Module Log Icon type"));
}

TEST_F(ModuleLogPaneTest, SavingByExtensionAndItsMessage)
{
    run(QStringLiteral("ModuleLogAddTaskItem('t', '', 'orders.fmb', 'compiled');"));
    const QString file = m_files.path() + QStringLiteral("/log.htm");
    // Queues one answer for the file request. The first save uses it up, so the request made by
    // the button at the end finds no answer and counts as cancelled.
    m_fileAnswers << file;
    page()->acSave->trigger();
    ASSERT_EQ(m_fileRequests.size(), 1);
    EXPECT_TRUE(m_fileRequests.first().save);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<html"), Qt::CaseInsensitive)) << html.left(200).toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("orders.fmb")));
    EXPECT_TRUE(panelTitles().contains(QStringLiteral("Module log was exported")));
    bool named = false;
    // Other messages may be on the page too, so every panel is searched for the exact sentence
    // with the full path.
    for (TApplicationFrameMessage *panel : page()->messagePanels())
        named = named || panel->Description() == QStringLiteral("The module log was saved to ") + file + QLatin1Char('.');
    EXPECT_TRUE(named);

    // Cancelled: nothing more.
    page()->ModuleLogPane()->SaveButton()->click();
    EXPECT_EQ(m_fileRequests.size(), 2);
}

TEST_F(ModuleLogPaneTest, TheDisplayModeAddsTheTabOnceAndRemovesIt)
{
    // The tab appears on request alone, as this script adds no entry, and the repeated call does
    // not add another.
    run(QStringLiteral("ModuleLogDisplayMode(mldmShow); ModuleLogDisplayMode(mldmShow);"));
    EXPECT_EQ(tabTexts(), (QStringList{"Source", "Module Log", "Execution Log"}));
    EXPECT_FALSE(page()->Tabs()->tabsClosable());
    // The entry brings the tab up first, so mldmNever has to take away a tab that is already
    // there.
    run(QStringLiteral("ModuleLogAddInfoItem('', '', 'x'); ModuleLogDisplayMode(mldmNever);"));
    EXPECT_EQ(tabTexts(), (QStringList{"Source", "Execution Log"}));
    // With the log tab gone, the selection lies on the execution log, which has moved up to index
    // 1.
    EXPECT_EQ(page()->Tabs()->currentIndex(), 1);
    // Never shown again by new entries in the same run.
    run(QStringLiteral("ModuleLogDisplayMode(mldmHide); ModuleLogAddInfoItem('', '', 'x');"));
    // Here the mode is set before the first entry, so the entry must not bring the tab back.
    EXPECT_EQ(tabTexts(), (QStringList{"Source", "Execution Log"}));
}

TEST_F(ModuleLogPaneTest, PopupAndProgressButtonsReachThePage)
{
    page();
    QStringList captions;
    for (QAction *action : pane()->Tree()->actions())
        captions << action->text();
    // The empty texts are separators. The captions are compared exactly, including the lower case
    // of "paste" and "find".
    EXPECT_EQ(captions, (QStringList{"Previous error", "Next error", "", "Cut", "Copy", "paste", "SelectAll", "", "find",
                                     "", "Save log"}));
    // The log is still empty, so there is no error to step to in either direction.
    EXPECT_FALSE(pane()->Tree()->actions().at(0)->isEnabled());
    EXPECT_FALSE(pane()->Tree()->actions().at(1)->isEnabled());

    // The strip's Pause and Abort run the page's pause and stop.
    mainEditor()->SetText(QStringLiteral("ModuleLogAddInfoItem('', '', 'x'); while true do Sleep(5);"));
    page()->acRunPause->trigger();
    ASSERT_TRUE(waitUntil([&] { return page()->acRunPause->text() == QStringLiteral("Pause (F10)"); }));
    // The action's caption alone does not show that the script is executing, so the debugger's
    // state is awaited before Pause is pressed.
    ASSERT_TRUE(waitUntil([&] { return m_module->ScriptDebugger().state() == script::Debugger::State::Running; }));
    EXPECT_TRUE(pane()->ShowProgress());
    pane()->Progress()->PauseButton()->Click();
    ASSERT_TRUE(waitUntil([&] { return page()->acRunPause->text() == QStringLiteral("Resume (F9)"); }));
    // Abort is pressed while the script is paused, so it has to end a run that is standing still.
    // Since the loop cannot finish by itself, the wait below succeeds only if the abort worked.
    pane()->Progress()->CancelButton()->Click();
    ASSERT_TRUE(waitUntil([&] { return !m_module->IsExecuting(); }));
}

TEST_F(ModuleLogPaneTest, HandlerErrorsReachTheCallerAndAGonePaneIsLeftAlone)
{
    page();
    TModuleLog &log = m_module->ModuleLog();
    // The log is called from C++ without a script in between, so the handler's exception arrives
    // directly at the caller.
    expectRaises<SystemException>([&] { log.DoItemChanged(nullptr, TModuleLogChangeType(7)); },
                 QStringLiteral("Unknown changetype for modulelog!"));
    expectRaises<SystemException>([&] { log.DoColumnAdded(0, QStringLiteral("x"), 10); }, QStringLiteral("Invalid ColumnID!"));

    // The page goes: the log no longer calls into it.
    delete m_page.data();
    // The pointer clears itself when the page is deleted. The log belongs to the module and is
    // used below, so no events are processed in between: the module follows its last page once
    // they are.
    ASSERT_TRUE(m_page.isNull());
    log.AddTaskItem(QStringLiteral("t"), QString(), QStringLiteral("t"), QString(), mliNone);
    log.ShowColumn(1, QStringLiteral("x"), 10);
    // Without a pane there is nothing to load the icon, and the caller gets -1 instead of the
    // exception that an unusable file raises while the pane exists.
    EXPECT_EQ(log.LoadCustomIcon(QStringLiteral("none.png")), -1);
}

TEST_F(ModuleLogPaneTest, ABatchShowsWhereItsChangesEnded)
{
    page();
    TModuleLog &log = m_module->ModuleLog();
    // Changes of another thread while the main thread delivers nothing: the
    // pane takes them as one batch.
    const auto inOneBatch = [&](const std::function<void()> &changes) {
        // The main thread is blocked in join() and runs no event loop, so nothing can be delivered
        // halfway. Flush() then hands over everything together, and joining first also keeps the
        // captured references valid for the thread.
        std::thread(changes).join();
        pane()->Flush();
    };
    inOneBatch([&] {
        TModuleLogEntry *a = log.AddTaskItem(QStringLiteral("a"), QString(), QStringLiteral("a"), QString(), mliNone);
        log.AddInfoItem(QStringLiteral("a1"), a, QStringLiteral("a1"), QString(), mliNone);
        // Added, changed and removed within the batch.
        TModuleLogEntry *b = log.AddTaskItem(QStringLiteral("b"), QString(), QStringLiteral("b"), QString(), mliNone);
        log.AddInfoItem(QStringLiteral("b1"), b, QStringLiteral("b1"), QString(), mliNone);
        // The batch now holds a change to an entry that is gone by the time the pane reads it. The
        // pointer b is not used after the removal.
        b->SetText(QStringLiteral("changed b"));
        log.RemoveItem(b);
        TModuleLogEntry *c = log.AddTaskItem(QStringLiteral("c"), QString(), QStringLiteral("c"), QString(), mliNone);
        // Status and text are set separately after the entry was added, and the row must show the
        // final state of both.
        c->SetTaskProgress(mltsCompleted, QStringLiteral("done"), QString(), 100);
        c->SetText(QStringLiteral("changed c"));
    });
    ASSERT_EQ(model().rowCount(), 2);
    EXPECT_EQ(at({0}).data().toString(), QStringLiteral("a"));
    EXPECT_EQ(at({0, 0}).data().toString(), QStringLiteral("a1"));
    // Its child reached the view together with the removal of another row.
    EXPECT_TRUE(pane()->Tree()->isExpanded(at({0})));
    EXPECT_EQ(at({1}).data().toString(), QStringLiteral("changed c"));
    EXPECT_EQ(at({1}).siblingAtColumn(ModuleLogColumnCount - 1).data().toString(), QStringLiteral("done"));
    EXPECT_EQ(pane()->CounterTexts(), (QStringList{"SUC:1", "ERR:0", "WRN:0", "INF:0", "TOT:2"}));
    // Task a has no progress and c has 100, so the two average 50; b no longer counts.
    EXPECT_EQ(pane()->Progress()->ProgressBar()->value(), 50);

    // A clear within the batch leaves what came after it.
    inOneBatch([&] {
        // This entry exists only until the clear, which also has to remove a and c, already shown
        // from the previous batch.
        log.AddTaskItem(QStringLiteral("x"), QString(), QStringLiteral("x"), QString(), mliNone);
        log.Clear();
        log.AddInfoItem(QStringLiteral("y"), QString(), QStringLiteral("y"), QString(), mliNone);
    });
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(at({0}).data().toString(), QStringLiteral("y"));
    // The remaining entry is an info item, so even the total is zero.
    EXPECT_EQ(pane()->CounterTexts(), (QStringList{"SUC:0", "ERR:0", "WRN:0", "INF:0", "TOT:0"}));
}

TEST_F(ModuleLogPaneTest, APaneClosedWithABatchPendingIsLeftAlone)
{
    page();
    TModuleLog &log = m_module->ModuleLog();
    std::thread([&] {
        for (const char *id : {"a", "b", "c"})
            log.AddTaskItem(QString::fromLatin1(id), QString(), QString::fromLatin1(id), QString(), mliNone);
    }).join();
    // Three entries in the log and none in the model show that the batch is still pending.
    // Flushing or waiting for events before the deletion would deliver it and leave nothing to
    // test.
    ASSERT_EQ(log.Count(), 3);
    ASSERT_EQ(model().rowCount(), 0);
    delete m_page.data();
    ASSERT_TRUE(m_page.isNull());
    // The pull the changes posted runs now and finds no receiver; the
    // module, whose last page went, follows it.
    QCoreApplication::processEvents();
}

TEST_F(ModuleLogPaneTest, ALargeLogFillsThePaneWhileItIsShown)
{
    page();
    // With the window visible, the tree has to lay out and paint while the rows arrive, which a
    // hidden pane would not do.
    m_window->show();
    // Each pass adds one task with three children, so the run produces 10000 entries along with
    // 2500 status changes.
    run(QStringLiteral("var i: Integer;\r\n"
                       "for i := 1 to 2500 do begin\r\n"
                       "  var t := ModuleLogAddTaskItem(IntToStr(i), '', 'task ' + IntToStr(i));\r\n"
                       "  t.AddInfoItem('', 'a'); t.AddInfoItem('', 'b'); t.AddInfoItem('', 'c');\r\n"
                       "  ModuleLogSetTaskProgress(IntToStr(i), mltsCompleted, 'ok');\r\n"
                       "end;\r\n"));
    ASSERT_EQ(model().rowCount(), 2500);
    // Row 2499 is the last task. Its children and its expanded state show that the end of the log
    // was handled like the beginning.
    EXPECT_EQ(model().rowCount(at({2499})), 3);
    EXPECT_TRUE(pane()->Tree()->isExpanded(at({2499})));
    // The 7500 info items are left out of the total, as in the small logs above.
    EXPECT_EQ(pane()->CounterTexts(), (QStringList{"SUC:2500", "ERR:0", "WRN:0", "INF:0", "TOT:2500"}));
    EXPECT_EQ(pane()->Progress()->ProgressBar()->value(), 100);
}
