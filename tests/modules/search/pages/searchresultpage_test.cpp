/*
 * Runs a search over three small files in a temporary folder, drives the result page through its
 * actions, keys and filters, and checks the rows, titles, messages and files that come out. A test
 * starts the search (by runSearch, or by hand where the run itself is the subject), then reads the
 * page as plain text through rows() and marks rows through select(). Rows arrive and actions
 * update in the event loop, so events are pumped before a result is read. Questions and file
 * dialogs go through the functions in PowerSearchPageDialogs(), which tests replace with their own
 * answers and the fixture puts back afterwards.
 */
#include "searchpages_test_support.h"
#include "../../../shell/pages/findbar_test_support.h"

#include "model/loader/moduleloader.h"
#include "model/search/powersearchmodule.h"
#include "shell/framework/htmlpanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTreeView>

using namespace searchpagestest;

namespace {

class SearchResultPageTest : public SearchPagesTest
{
protected:
    // The replacements capture locals of the test body by reference, and those are gone once the
    // body returns. Putting the saved functions back here, before the base class is torn down,
    // keeps a late question from reaching them.
    ~SearchResultPageTest() override { PowerSearchPageDialogs() = saved; }

    // The shown rows without the temporary folder.
    QStringList rows(const TFramePowerSearch *page) const
    {
        // The folder has another name in each run. With its path and the slash cut out, a file row
        // reads "orders.sql (1 hit)" and can be compared with a fixed text.
        QStringList list = page->VisibleRowTexts();
        for (QString &line : list)
            line.replace(QDir(dir.path()).path() + QLatin1Char('/'), QString());
        return list;
    }

    // Selects the shown rows whose text (as rows() gives it) starts with one of
    // the prefixes; the last one becomes the current row.
    void select(TFramePowerSearch *page, const QStringList &prefixes)
    {
        // Rows are matched by position: the text at place i belongs to the index at place i. This
        // holds only while VisibleRowTexts() lists the rows in the same order and number as the
        // walk below.
        QTreeView *tree = page->Tree();
        // The rows are added to the selection one by one with Select, so rows left from an earlier
        // call would otherwise stay selected.
        tree->selectionModel()->clearSelection();
        const QStringList texts = rows(page);
        QList<QModelIndex> visible;
        // Goes depth first, a parent before its children, which is the order of the shown texts.
        // It asks the model and not the view, so rows under a collapsed parent count too. It is a
        // std::function because a lambda has no name to call itself by.
        std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
            for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
                const QModelIndex index = tree->model()->index(r, 0, parent);
                visible << index;
                collect(index);
            }
        };
        collect(QModelIndex());
        // Indentation is ignored, so a prefix can hit rows of several files: "Line (2)" alone fits
        // orders.sql and pkg.sql, which is why callers write "Line (2) |   v :=". The current row
        // is the last match in row order, whatever the order of the prefixes. Without a match
        // nothing is selected and the current row stays.
        for (int i = 0; i < texts.size(); ++i)
            for (const QString &prefix : prefixes)
                if (texts[i].trimmed().startsWith(prefix))
                    tree->selectionModel()->setCurrentIndex(visible[i],
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The page updates its actions after the selection settled.
        processPending();
    }

    // A copy taken when the fixture is built, before a test body can replace a function.
    TPowerSearchPageDialogs saved = PowerSearchPageDialogs();
};

TEST_F(SearchResultPageTest, HierarchicalAndFlatRowsWithTitles)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TabTitle(), QStringLiteral("Search[order_total]"));
    EXPECT_EQ(page->Title(), QStringLiteral("Simple Search"));
    EXPECT_EQ(page->Title2(), QString());
    EXPECT_EQ(page->SubTitle(), QStringLiteral("Searching for \"order_total\""));
    // The text between "in " and " and located" differs from run to run, so only the two ends are
    // compared.
    EXPECT_TRUE(page->SubTitle2().startsWith(QStringLiteral("Searched [3 files]  [2 objects]  [2 properties]  in ")));
    EXPECT_TRUE(page->SubTitle2().endsWith(QStringLiteral(" and located 2 hits.")));
    EXPECT_EQ(module->MainFrame(), page);
    // Ten rows: one for notes.txt, four for orders.sql (file, content, two lines) and five for
    // pkg.sql (file, content, three lines). Lines next to a hit are listed as well, but only the
    // line with the hit carries the <<* *>> marks.
    EXPECT_EQ(rows(page), (QStringList{
                              "notes.txt (no hits)",
                              "orders.sql (1 hit)",
                              "  Content",
                              "    Line (1) | select <<*order_total*>> from orders;",
                              "    Line (2) | update x set y = 1;",
                              "pkg.sql (1 hit)",
                              "  Content",
                              "    Line (1) | begin",
                              "    Line (2) |   v := <<*order_total*>> + 1;",
                              "    Line (3) | end;",
                          }));

    // The action has to change the stored setting and the module alike. The flat view folds the
    // content row into its lines, so the two files with hits lose a row each and ten rows become
    // eight.
    page->acOptionShowFlat->trigger();
    EXPECT_FALSE(QvarSettings().PowerSearchShowHierarchical());
    EXPECT_FALSE(module->ShowHierarchical());
    EXPECT_EQ(rows(page), (QStringList{
                              "notes.txt (no hits)",
                              "orders.sql (1 hit)",
                              "  Content(1) | select <<*order_total*>> from orders;",
                              "  Content(2) | update x set y = 1;",
                              "pkg.sql (1 hit)",
                              "  Content(1) | begin",
                              "  Content(2) |   v := <<*order_total*>> + 1;",
                              "  Content(3) | end;",
                          }));
    page->acOptionShowHierarchical->trigger();
    EXPECT_EQ(rows(page).size(), 10);
}

TEST_F(SearchResultPageTest, FiltersAndTheirSubtitles)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    const struct
    {
        // For psfAll the shown list is left empty and not compared; the row count after the loop
        // covers that case. For the warning and error filters the empty list is the expected
        // result.
        QAction *action;
        TPowerSearchFilterMode mode;
        const char *subtitle;
        QStringList shown;
    } cases[] = {
        {page->acShowFound, psfFound, "Filter set to only show modules with hits",
            {"orders.sql (1 hit)", "  Content", "    Line (1) | select <<*order_total*>> from orders;",
                "    Line (2) | update x set y = 1;", "pkg.sql (1 hit)", "  Content", "    Line (1) | begin",
                "    Line (2) |   v := <<*order_total*>> + 1;", "    Line (3) | end;"}},
        {page->acShowNotFound, psfNotFound, "Filter set to only show modules with misses/no hits",
            {"notes.txt (no hits)"}},
        {page->acShowWarning, psfWarning, "Filter set to only show Search items with a status of \"Warning\"", {}},
        {page->acShowError, psfError, "Filter set to only show Search items with a status of \"Error\"", {}},
        {page->acShowAll, psfAll, "", {}},
    };
    // The run's summary with its hits stays in front of a filter's text; Show All shows it alone.
    const QString summary = page->SubTitle2();
    // Kept before a filter is set, as the expected texts below are built from it.
    ASSERT_TRUE(summary.endsWith(QStringLiteral(" and located 2 hits."))) << summary.toStdString();
    for (const auto &t : cases) {
        // The cases run one after the other on the same page, so they also show that a filter's
        // text replaces the one before it and does not pile up behind the summary.
        t.action->trigger();
        EXPECT_EQ(module->FilterMode(), t.mode);
        EXPECT_TRUE(t.action->isChecked());
        EXPECT_EQ(page->SubTitle2(), t.mode == psfAll ? summary : summary + QStringLiteral("  ") + QString::fromUtf8(t.subtitle));
        if (t.mode != psfAll) {
            EXPECT_EQ(rows(page), t.shown) << t.subtitle;
        }
    }
    // Show All came last, so the full ten rows are back.
    EXPECT_EQ(rows(page).size(), 10);

    // A file waiting for its run stays visible under the error filter, without its hits.
    module->Search()->Modules()[2]->ResetItem();
    // Set directly, without an action. None of the files has an error, so pkg.sql passes only
    // because it was reset; its row has lost the hit count and the rows below it.
    page->setFilterMode(psfError);
    EXPECT_EQ(rows(page), QStringList{"pkg.sql"});
}

TEST_F(SearchResultPageTest, AFileMovesInAndOutOfTheFilterAsItsStateChanges)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    page->setFilterMode(psfNotFound);
    EXPECT_EQ(rows(page), QStringList{"notes.txt (no hits)"});

    // Waiting again without hits, pkg.sql passes the filter; once searched it has hits again.
    module->Search()->Modules()[2]->ResetItem();
    // The page takes up the changed state in the event loop; the filter itself is not set again.
    processPending();
    EXPECT_EQ(rows(page), (QStringList{"notes.txt (no hits)", "pkg.sql"}));
    bool ended = false;
    // Declared after the flag its function writes to, so it is destroyed first and cannot write to
    // a dead variable.
    TOraclePowerSearchListener listener(nullptr, module->Search());
    listener.OnSearchEnded = [&](QObject *) { ended = true; };
    module->Search()->RunAsync();
    // The flag keeps the wait from ending before the engine has reported the end of this run; the
    // task list must be idle as well before the rows are read.
    ASSERT_TRUE(processUntil([&] { return ended && !module->Search()->Tasklist()->Running(); }));
    processPending();
    EXPECT_EQ(rows(page), QStringList{"notes.txt (no hits)"});
}

TEST_F(SearchResultPageTest, NoHitsAnywhere)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("zzz_nowhere"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rows(page), (QStringList{"notes.txt (no hits)", "orders.sql (no hits)", "pkg.sql (no hits)"}));
    page->setFilterMode(psfFound);
    EXPECT_TRUE(rows(page).isEmpty());
}

// A file's message of several lines (a load error's) shows whole on its one-line
// row: its lines joined, none cut off.
TEST_F(SearchResultPageTest, AnErrorRowShowsEveryLineOfItsMessage)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    const struct
    {
        // In the second case the empty line is dropped, the indentation of "  second line" goes,
        // and the break before the closing bracket leaves ")" as a piece of its own, hence the ";
        // )" at the end.
        const char *message;
        const char *shown;
    } cases[] = {
        {"(failed to load PL/SQL Library <try again connected to a database!>\nAPI-0020 : Not connected to a database)",
            "(failed to load PL/SQL Library <try again connected to a database!>; API-0020 : Not connected to a database)"},
        {"(first line\r\n\r\n  second line\r\nthird line\n)", "(first line; second line; third line; )"},
        {"(one line only)", "(one line only)"},
    };
    // The same file takes all three messages in turn, so a later one must also replace the text
    // shown before.
    TOraclePowerSearchModule *file = module->Search()->Modules().front();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        file->SetState(pisError, QStringLiteral("Error"), QString::fromUtf8(c.message));
        processPending();
        // The file is looked up in the unfiltered model and mapped to the row the view shows. A
        // filter that hid the file would give an invalid index, which the next check catches.
        const QModelIndex row = page->ResultFilter()->mapFromSource(
            page->ResultModel()->indexOf(page->ResultModel()->fileRow(file), TPowerSearchResultModel::colValue));
        ASSERT_TRUE(row.isValid());
        // The cell's own text is only the state; the message is read from a role of its own.
        EXPECT_EQ(row.data().toString(), QStringLiteral("Error"));
        EXPECT_EQ(row.data(TPowerSearchResultModel::GrayTextRole).toString(), QString::fromUtf8(c.shown));
    }
}

TEST_F(SearchResultPageTest, RemoveAndRefreshWhileAnotherRowIsSelected)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    const QString firstRun = page->SubTitle2();

    // A file row and a hit row of another file: both files run again.
    select(page, {"notes.txt", "Line (2) |   v :="});
    // The hit row stands for its file, pkg.sql, so two rows of different kinds give two files.
    EXPECT_EQ(page->SelectedFiles().size(), 2);
    page->acRefreshItem->trigger();
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running(); }));
    // Not asserted here, because the next line reports the actual row count if the wait runs out.
    processUntil([&] { return rows(page).size() == 10; });
    EXPECT_EQ(rows(page).size(), 10);
    // Running two of the three files again leaves the summary of the whole search as it was, word
    // for word.
    EXPECT_EQ(page->SubTitle2(), firstRun);
    EXPECT_EQ(module->Search()->GetFindHits(), 2);

    // Removing a file row takes the file out of the engine; a hit row its item.
    select(page, {"Line (3) | end;"});
    // The removed line is a neighbour without a hit, so one row goes and pkg.sql keeps its "(1
    // hit)". Removing orders.sql then takes its four rows along, from nine to five, and its hit
    // leaves the engine's count.
    page->acRemoveItem->trigger();
    EXPECT_EQ(rows(page).size(), 9);
    select(page, {"orders.sql"});
    page->acRemoveItem->trigger();
    EXPECT_EQ(rows(page), (QStringList{"notes.txt (no hits)", "pkg.sql (1 hit)", "  Content", "    Line (1) | begin",
                              "    Line (2) |   v := <<*order_total*>> + 1;"}));
    EXPECT_EQ(module->Search()->Modules().size(), 2);
    EXPECT_EQ(module->Search()->GetFindHits(), 1);
}

TEST_F(SearchResultPageTest, LeftAndRightKeysAndPathLinks)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    QTreeView *tree = page->Tree();
    tree->setFocus();
    select(page, {"orders.sql"});
    const auto currentText = [&] { return tree->currentIndex().data().toString(); };
    // Left goes up a level and Right goes down one. At the ends the current row stays: a file row
    // has nothing above it, and a line row has nothing below it.
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_TRUE(currentText().endsWith(QStringLiteral("orders.sql")));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(currentText(), QStringLiteral("Content"));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(currentText(), QStringLiteral("Line (1)"));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(currentText(), QStringLiteral("Line (1)"));
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_EQ(currentText(), QStringLiteral("Content"));

    // The path panel names the file and the items, each a link to its row.
    QTest::keyClick(tree, Qt::Key_Right);
    // The panel is filled some time after the current row changed, so its text is awaited first.
    processUntil([&] { return page->PathPanel()->toPlainText().contains(QStringLiteral("Line (1)")); });
    // A picture in a text document appears in its plain text as the character U+FFFC, which is
    // taken out before comparing.
    EXPECT_EQ(page->PathPanel()->toPlainText().remove(QChar(0xFFFC)).simplified(),
        QStringLiteral("orders.sql > Content > Line (1)"));
    // Kept as text so that the ids can still be used after their rows are gone.
    const QString html = page->PathPanel()->toHtml();

    const QRegularExpression link(QStringLiteral("href=\"(\\d+)\""));
    QStringList ids;
    for (auto it = link.globalMatch(html); it.hasNext();)
        ids << it.next().captured(1);
    // The file's picture and name are one link, written as two.
    ids.removeDuplicates();
    // One id for each step of the path, in order: ids[0] is the file, ids[1] its content and
    // ids[2] the line.
    ASSERT_EQ(ids.size(), 3);
    page->PathLinkClicked(ids[1]);
    EXPECT_EQ(currentText(), QStringLiteral("Content"));
    // A link to a removed row does nothing.
    select(page, {"orders.sql"});
    page->RemoveSelected();
    select(page, {"notes.txt"});
    // This id belongs to orders.sql, which was just removed, so the current row has to stay on
    // notes.txt.
    page->PathLinkClicked(ids[0]);
    EXPECT_TRUE(currentText().endsWith(QStringLiteral("notes.txt")));
}

TEST_F(SearchResultPageTest, FindWithObjectNamesOnlySkipsPropertiesAndLines)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    const struct
    {
        const char *text;
        bool objectsOnly;
        // Null means that nothing is found and no row becomes current.
        const char *found;
    } cases[] = {
        {"Line", true, nullptr},
        {"Line", false, "Line (1)"},
        // A property's value holds the hits of its lines.
        {"order_total", false, "Content"},
        {"notes", false, nullptr}, // file rows never match
    };
    for (const auto &t : cases) {
        // Without this a miss would leave the row found by the case before, and the check could
        // not tell the two apart.
        page->Tree()->setCurrentIndex(QModelIndex());
        page->FindFromStart(QString::fromLatin1(t.text), false, t.objectsOnly, nullptr);
        const QString current = page->Tree()->currentIndex().data().toString();
        EXPECT_EQ(current, t.found ? QString::fromLatin1(t.found) : QString()) << t.text;
    }
    // Follows the miss for "notes", so searching on must find nothing either.
    page->FindNext();
    EXPECT_EQ(page->Tree()->currentIndex().data().toString(), QString());
}

TEST_F(SearchResultPageTest, FindBackwardFromTheFirstHitWrapsToTheLast)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    page->Tree()->expandAll();
    // The function tells the helper which row is current. The text alone would not do, since both
    // files with hits have a "Content" and a "Line (1)" row; the index's internal pointer tells
    // them apart.
    findbartest::expectBackwardFindWrapsToTheLastHit(page, QStringLiteral("order_total"), false, [page] {
        const QModelIndex current = page->Tree()->currentIndex();
        return current.data().toString() + QLatin1Char('@') + QString::number(quintptr(current.internalPointer()));
    });
}

TEST_F(SearchResultPageTest, FindAgainWithoutTheBarWrapsAndTellsAMiss)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    page->Tree()->expandAll();
    // Rows are named by text and internal pointer here too, so that equal texts under different
    // files do not pass for the same hit.
    findbartest::expectFindAgainWithoutTheBarWrapsAndTellsAMiss(page, QStringLiteral("order_total"), false, [page] {
        const QModelIndex current = page->Tree()->currentIndex();
        return current.data().toString() + QLatin1Char('@') + QString::number(quintptr(current.internalPointer()));
    });
}

TEST_F(SearchResultPageTest, CopyAndMoveFilesWithAClash)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    testsupport::TempDir target;
    // The target already has a file of this name with other content, so reading "older" later
    // proves that it was not overwritten.
    const QString clash = target.write(QStringLiteral("orders.sql"), "older");
    QStringList asked;
    PowerSearchPageDialogs().chooseFolder = [&](QWidget *, const QString &title) {
        asked << title;
        return target.path();
    };
    // Captured by reference: changing the variable changes the answer from then on without
    // installing the function again.
    int replaceAnswer = QMessageBox::No;
    PowerSearchPageDialogs().askReplaceFile = [&](QWidget *, const QString &) { return replaceAnswer; };

    select(page, {"orders.sql", "pkg.sql"});
    page->acCopyModuleFiles->trigger();
    EXPECT_EQ(asked, QStringList{"Copy selected 2 modules to .."});
    // A refused replacement skips only the file concerned; the other selected file is still
    // copied.
    EXPECT_TRUE(QFile::exists(target.file(QStringLiteral("pkg.sql"))));
    QFile kept(clash);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older"));
    kept.close();

    // a read-only target stays, though the user says to replace it
    replaceAnswer = QMessageBox::Yes;
    QFile::setPermissions(clash, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    select(page, {"orders.sql"});
    page->acCopyModuleFiles->trigger();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older"));
    kept.close();
    // Writable again, so that the move below can replace it.
    QFile::setPermissions(clash, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QFile::remove(target.file(QStringLiteral("pkg.sql")));
    select(page, {"orders.sql"});
    // The answer is still Yes, so the clash does not stop the move. The source file must be gone,
    // and the engine's entry must name the new place, or later actions on the row would look for a
    // file that no longer exists.
    page->acMoveSelectedModuleFiles->trigger();
    EXPECT_FALSE(QFile::exists(files[0]));
    EXPECT_EQ(module->Search()->Modules()[0]->Filename(), target.file(QStringLiteral("orders.sql")));
    EXPECT_TRUE(page->FileOperationsBar()->isVisible());
}

TEST_F(SearchResultPageTest, CopyNamesRefineAndExport)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    select(page, {"orders.sql", "Line (2) |   v :="});
    page->acCopyModuleNames->trigger();
    // A line break follows each name, the last one included.
    EXPECT_EQ(QApplication::clipboard()->text(), files[0] + "\r\n" + files[2] + "\r\n");

    // The refined search lists exactly the selected files, though the folder mode is stored.
    QvarSettings().setPowerSearchSelMode(false);
    page->acSearchInSelected->trigger();
    // The action returns nothing, so the new search is found as the module of the manager that is
    // not the fixture's own.
    TPowerSearchApplicationModule *refined = nullptr;
    for (TApplicationModule *m : manager.Modules())
        if (m != module)
            refined = qobject_cast<TPowerSearchApplicationModule *>(m);
    ASSERT_NE(refined, nullptr);
    TFrameFileSelection *selection = refined->CommonParamFrame()->FileSelection();
    EXPECT_TRUE(selection->FileSelectionMode());
    EXPECT_EQ(selection->GetAllFilenames(), (QStringList{files[0], files[2]}));
    refined->dispose();

    const QString report = dir.file(QStringLiteral("report.json"));
    // Gets the dialog as the page set it up, picks the file and reports it as accepted, without
    // the dialog being shown.
    PowerSearchPageDialogs().runFileDialog = [&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export to JSON"));
        dialog.selectFile(report);
        return true;
    };
    // The list is compared as a whole below, so earlier messages must be gone.
    page->ClearMessages();
    page->acExportJSON->trigger();
    EXPECT_TRUE(QFileInfo(report).size() > 0);
    EXPECT_EQ(messageTexts(page), QStringList{"Search exported to JSON | The search results have been saved to "
                                              + report + "."});
}

TEST_F(SearchResultPageTest, ClosingWithAChangedModuleAsksAndAFailedSaveKeepsThePage)
{
    TFramePowerSearch *page = runSearch(QStringLiteral("order_total"));
    ASSERT_NE(page, nullptr);
    // A module loader that cannot save: it holds no loaded module.
    TOracleModuleLoader loader;
    loader.SetFilename(dir.file(QStringLiteral("changed.fmb")));
    TOracleModuleChangeList *changes = module->Search()->ModuleChangeList();
    // The list keeps a pointer to this local object, so it has to be taken out again before the
    // test ends.
    changes->Add(&loader);
    QStringList questions;
    int answer = QMessageBox::Cancel;
    PowerSearchPageDialogs().askYesNoCancel = [&](QWidget *, const QString &q) {
        questions << q;
        return answer;
    };
    QString dialogTitle;
    QString defaultSuffix;
    // False stands for a file dialog that was cancelled, true for one that was accepted.
    bool confirm = false;
    PowerSearchPageDialogs().runFileDialog = [&](QFileDialog &dialog) {
        dialogTitle = dialog.windowTitle();
        defaultSuffix = dialog.defaultSuffix();
        dialog.selectFile(dir.file(QStringLiteral("saved.fmb")));
        return confirm;
    };

    // Cancel keeps the page, No lets it close with the changes unsaved, and Yes leads to the file
    // dialog, where cancelling keeps the page as well.
    EXPECT_FALSE(page->CanClose());
    EXPECT_EQ(questions, QStringList{"There are unsaved changes. Do you want to save/apply them?"});
    answer = QMessageBox::No;
    EXPECT_TRUE(page->CanClose());
    answer = QMessageBox::Yes;
    EXPECT_FALSE(page->CanClose());
    EXPECT_EQ(dialogTitle, QStringLiteral("Save file as .. "));
    EXPECT_EQ(defaultSuffix, QStringLiteral("fmb"));
    // A save that fails is no save: the page stays and says why.
    confirm = true;
    page->ClearMessages();
    EXPECT_FALSE(page->CanClose());
    const QStringList shown = messageTexts(page);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Save failed | "))) << shown[0].toStdString();
    // After the failed save the module still counts as changed, so the next attempt to close asks
    // again.
    EXPECT_TRUE(changes->ModuleList().contains(&loader));
    // Ok is none of the three answers the page knows. It raises an exception instead of being
    // taken for one of them.
    answer = QMessageBox::Ok;
    testsupport::expectRaises<QuelvarException>([&] { page->CanClose(); }, QStringLiteral("Unhandled dialog return."));
    changes->Remove(&loader);
    // The answer is still Ok, which would raise if the page asked. With the list empty there is no
    // question at all.
    EXPECT_TRUE(page->CanClose());
}

TEST_F(SearchResultPageTest, ANewRunClosesTheEarlierResultPage)
{
    // A QPointer turns null when its object is deleted, so the test can watch the page go without
    // touching freed memory.
    QPointer<TFramePowerSearch> first = runSearch(QStringLiteral("order_total"));
    ASSERT_FALSE(first.isNull());
    module->SetSearchText(QStringLiteral("update"));
    ASSERT_TRUE(module->RunPowerSearch(nullptr, psSimpleSearch));
    // The old page may be deleted only once events are handled, after RunPowerSearch has returned.
    processUntil([&] { return first.isNull(); });
    EXPECT_TRUE(first.isNull());
    auto *second = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(waitForRun(second));
    // Only the second line of orders.sql contains "update"; the hits of the first run must not be
    // counted in.
    EXPECT_EQ(module->Search()->GetFindHits(), 1);
}

TEST_F(SearchResultPageTest, EngineErrorReturnsToTheStartPage)
{
    module->SetFiles(files.join(QStringLiteral("\r\n")));
    module->SetSearchText(QStringLiteral("(unclosed"));
    // Starting succeeds although the bracket is never closed: the error comes up during the run,
    // and the page reports it afterwards.
    ASSERT_TRUE(module->RunPowerSearch(nullptr, psAdvancedSearch));
    TApplicationFrame *start = nullptr;
    // The start page is looked up anew on each turn, as it may not be there yet, and its message
    // may come later than the page itself.
    processUntil([&] {
        start = module->ContainsFrameClass<TFramePowerSearchParamPage>();
        return start != nullptr && !start->messagePanels().isEmpty();
    });
    ASSERT_NE(start, nullptr);
    const QStringList shown = messageTexts(start);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Error executing Search ... | "))) << shown.last().toStdString();
}

} // namespace
