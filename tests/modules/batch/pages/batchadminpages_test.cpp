// The batch result page following real runs of the engine on the sample
// modules of the simulated 12c home.

#include "batch_pages_test_support.h"
#include "../../../shell/pages/findbar_test_support.h"

#include "core/tasks/tasklist.h"
#include "modules/batch/batchadminmodule.h"
#include "modules/batch/pages/batchadminpages.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/applicationmanager.h"
#include "shell/pages/framebars.h"
#include "shell/pages/pagetestfrontend.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace batchtest {
namespace {

// Runs the version checker on the fixture's module and hands back the result page once it has
// settled, so that the tests can compare the page's rows with the engine's items.
class BatchPageTest : public BatchPageFixture
{
protected:
    // Runs the version check over the files with a result page and waits for its end.
    TFrameBatchAdmin *runVersionCheck(const QStringList &files)
    {
        // The module takes its file list as one text with CRLF between the names. Parameters are
        // cleared because a test may run the same module twice.
        module->setFiles(files.join(QStringLiteral("\r\n")));
        module->Parameters().clear();
        // RunBatchAdmin returns null when it refuses the parameters. The cast then gives null too,
        // the expectation fails, and the caller's ASSERT_TRUE ends the test.
        auto *page = dynamic_cast<TFrameBatchAdmin *>(module->RunBatchAdmin(nullptr, baVersionChecker));
        EXPECT_TRUE(page);
        if (page) {
            // Waits for the tasklist to stop and also for the page's second title to be empty. The
            // page follows the run through events, so a stopped tasklist alone does not show that
            // the page has caught up.
            EXPECT_TRUE(waitFor([&] { return !module->Batch()->Tasklist()->Running() && page->Title2().isEmpty(); }));
        }
        return page;
    }

    QStringList threeFiles()
    {
        // Two readable modules and one file whose content is just "damaged". The filter test
        // relies on exactly one of the three ending in error.
        return {copySample(QStringLiteral("orders.fmb")), copySample(QStringLiteral("customers.fmb")),
                work.write(QStringLiteral("broken.fmb"), "damaged")};
    }

    static int visibleItemRows(const TFrameBatchAdmin *page)
    {
        // Filtered rows stay in the tree and are merely hidden, so topLevelItemCount() alone would
        // still count them.
        int count = 0;
        for (int i = 0; i < page->vt->topLevelItemCount(); ++i)
            count += page->vt->topLevelItem(i)->isHidden() ? 0 : 1;
        return count;
    }

};

} // namespace

TEST_F(BatchPageTest, ARunFillsTheRowsAndEndsWithItsSummary)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Title(), QStringLiteral("Batch Version Checker"));
    EXPECT_EQ(page->acRefreshItem->text(), QStringLiteral("Check versions of selected items again"));
    // Compares just the beginning, since the text after "in" is not fixed.
    EXPECT_TRUE(page->SubTitle().startsWith(QLatin1String("Processed 3 files in "))) << page->SubTitle().toStdString();
    ASSERT_EQ(page->vt->topLevelItemCount(), 3);
    // Sorted by file name; each item has its row.
    EXPECT_TRUE(page->vt->topLevelItem(0)->text(0).contains(QLatin1String("broken.fmb")));
    for (TOracleBatchAdminItemBase *item : module->Batch()->BatchItems()) {
        // Rows are sorted by file name while the engine has its own order, so a row is found
        // through its item and not by the same index.
        QTreeWidgetItem *row = page->ItemRow(item);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->childCount(), item->LineCount());
    }
    EXPECT_EQ(page->vt->headerItem()->text(3), QStringLiteral("Result"));
    // Nothing selected: no item action.
    EXPECT_FALSE(page->acRemoveItem->isEnabled());
    page->vt->topLevelItem(1)->setSelected(true);
    // Recomputes the action states from the new selection at once, so the check does not depend on
    // when the page would do it itself.
    page->UpdateButtons();
    EXPECT_TRUE(page->acRemoveItem->isEnabled());
    page->acCopyItem->trigger();
    // The copied text is the full file name, not the text of the row, and it ends with a CRLF even
    // for a single item.
    EXPECT_EQ(QApplication::clipboard()->text(), page->ItemOf(page->vt->topLevelItem(1))->Filename() + QStringLiteral("\r\n"));
}

// A long file name shares the width with the result: the result stays in view.
TEST_F(BatchPageTest, TheFileNameAndTheResultShareTheRoom)
{
    // 160 letters plus ".fmb" make 164 characters, far wider than half of the 900 pixel window set
    // below, so the name column would push the result out if it could take what it wants.
    const QString longName = QString(160, QLatin1Char('n')) + QStringLiteral(".fmb");
    TFrameBatchAdmin *page = runVersionCheck({work.write(longName, "damaged"), copySample(QStringLiteral("orders.fmb"))});
    ASSERT_TRUE(page);
    QWidget *window = page->window();
    // A fixed size keeps the widths independent of the platform's default window. The events must
    // run before measuring, so that the resize reaches the header.
    window->resize(900, 600);
    window->show();
    QCoreApplication::processEvents();
    const QHeaderView *header = page->vt->header();
    const int room = page->vt->viewport()->width();
    ASSERT_GT(room, 300);
    // Right edge of the result column in viewport coordinates: a column starting at 400 with a
    // width of 300 ends at 700.
    const int resultEnd = header->sectionViewportPosition(TFrameBatchAdmin::colResult)
                          + header->sectionSize(TFrameBatchAdmin::colResult);
    EXPECT_LE(resultEnd, room + 1);
    // One pixel of difference is allowed because an odd width cannot be halved: 601 splits into
    // 300 and 301.
    EXPECT_LE(std::abs(header->sectionSize(TFrameBatchAdmin::colResult) - header->sectionSize(TFrameBatchAdmin::colFilename)), 1);
    // Equal widths alone would also hold for two tiny columns, so the result must also have more
    // than a quarter of the room.
    EXPECT_GT(header->sectionSize(TFrameBatchAdmin::colResult), room / 4);
}

// Full paths too long for their cell lose their middle: every row still shows
// its own file name, not only the folders all rows share.
TEST_F(BatchPageTest, LongPathsKeepTheirFileNameInView)
{
    // Set before the run, so that the page is built with full paths.
    module->setShowFullPaths(true);
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->vt->textElideMode(), Qt::ElideMiddle);
    QTreeWidgetItem *row = page->vt->topLevelItem(0);
    // Eliding happens when the cell is painted and leaves the item's text whole, so the text can
    // be compared with the complete path. Other text may follow the path, hence startsWith.
    EXPECT_TRUE(row->text(TFrameBatchAdmin::colFilename).startsWith(page->ItemOf(row)->Filename()));
}

// Goes through the filter actions in turn on one finished run. The filter hides rows without
// removing them, so "show all" has to bring back the full three.
TEST_F(BatchPageTest, FiltersShowOnlyTheirOutcomes)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    page->acShowError->trigger();
    EXPECT_EQ(module->FilterMode(), bafError);
    EXPECT_EQ(page->SubTitle2(), QStringLiteral("Filter set to only show batch items with a status of \"Error\""));
    EXPECT_EQ(visibleItemRows(page), 1);
    for (int i = 0; i < page->vt->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = page->vt->topLevelItem(i);
        // Checks both directions: a row in error must be visible and a row in another state must
        // be hidden. The count above would not notice the wrong row being shown.
        EXPECT_EQ(row->isHidden(), page->ItemOf(row)->ItemState() != bisError);
    }
    page->acShowSuccess->trigger();
    EXPECT_EQ(page->SubTitle2(), QStringLiteral("Filter set to only show succesfully completed batch items"));
    page->acShowWarningError->trigger();
    EXPECT_EQ(page->SubTitle2(),
              QStringLiteral("Filter set to only show batch items with a status of \"Warning\" or \"Error\""));
    page->acShowAll->trigger();
    EXPECT_EQ(page->SubTitle2(), QString());
    EXPECT_EQ(visibleItemRows(page), 3);
}

// Adds a line to a finished item from outside a run, which reaches the page by event, then removes
// the item through that line's row.
TEST_F(BatchPageTest, LineEventsAddMultiLineRowsAndDelOnALineRemovesItsItem)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    TOracleBatchAdminItemBase *item = module->Batch()->BatchItems().at(0);
    TOracleBatchAdminLineItem *line = item->AddLine(QStringLiteral("first\r\nsecond"), QString(), -1);
    // The row is made when the page handles the event, so the test waits for it and does not
    // expect it right after AddLine.
    ASSERT_TRUE(waitFor([&] { return page->LineRow(line) != nullptr; }));
    QTreeWidgetItem *lineRow = page->LineRow(line);
    // The CRLF inside the text becomes a single line feed in the cell.
    EXPECT_EQ(lineRow->text(0), QStringLiteral("first\nsecond"));
    QTreeWidgetItem *itemRow = page->ItemRow(item);
    ASSERT_TRUE(itemRow);
    // visualItemRect() gives no usable rectangle for a child of a collapsed row, so the item is
    // expanded before the heights are compared.
    itemRow->setExpanded(true);
    QCoreApplication::processEvents();
    const int plainHeight = page->vt->visualItemRect(itemRow).height();
    EXPECT_GT(page->vt->visualItemRect(lineRow).height(), plainHeight);

    const int before = int(module->Batch()->BatchItems().size());
    page->vt->clearSelection();
    // Just the line is selected, not its item. Removal has to find the owning item from the line.
    lineRow->setSelected(true);
    page->UpdateButtons();
    page->acRemoveItem->trigger();
    ASSERT_TRUE(waitFor([&] { return int(module->Batch()->BatchItems().size()) == before - 1; }));
    EXPECT_EQ(page->vt->topLevelItemCount(), before - 1);
    // After the removal the pointer serves purely as a lookup key here; it must not be
    // dereferenced any more.
    EXPECT_EQ(page->ItemRow(item), nullptr);
}

TEST_F(BatchPageTest, RefreshRunsTheSelectedItemsAgain)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    // A local copy, so the indices below keep naming the same three items during the second run.
    const QList<TOracleBatchAdminItemBase *> items = module->Batch()->BatchItems();
    TOracleBatchAdminItemBase *untouched = items.at(2);
    const QString untouchedOutcome = outcomeOf(untouched);
    // A marker line on the untouched item stays where it is.
    untouched->AddLine(QStringLiteral("marker"), QString(), -1);
    page->vt->clearSelection();
    page->ItemRow(items.at(0))->setSelected(true);
    page->ItemRow(items.at(1))->setSelected(true);
    page->UpdateButtons();
    // Taken before the second run. The rerun has to replace an item's lines: if it appended them,
    // the list would come out longer than this one.
    const QStringList lines0 = linesOf(items.at(0));
    page->acRefreshItem->trigger();
    // The action is off as soon as the rerun is triggered, so it cannot be started twice.
    EXPECT_FALSE(page->acRefreshItem->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !module->Batch()->Tasklist()->Running(); }));
    // Gives the page time to follow the end of the run. The result is deliberately not checked, as
    // either outcome will do.
    waitFor([&] { return page->acRefreshItem->isEnabled() || page->vt->selectedItems().isEmpty(); });
    EXPECT_EQ(linesOf(items.at(0)), lines0);
    // bisNone would mean that the item was reset but not processed again.
    EXPECT_NE(items.at(0)->ItemState(), bisNone);
    EXPECT_EQ(outcomeOf(untouched), untouchedOutcome);
    EXPECT_TRUE(linesOf(untouched).contains(QStringLiteral("-1 marker")));
}

TEST_F(BatchPageTest, FindSearchesRowTextsButNotGreyTexts)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    // From the beginning the first row itself can match.
    const QString firstName = page->ItemOf(page->vt->topLevelItem(0))->Filename();
    // The null last argument means that the search runs without a find bar.
    page->FindFromStart(QStringLiteral("broken.fmb"), false, false, nullptr);
    EXPECT_EQ(page->vt->currentItem(), page->vt->topLevelItem(0)) << firstName.toStdString();
    TOracleBatchAdminItemBase *item = module->Batch()->BatchItems().at(1);
    item->AddLine(QStringLiteral("plain words"), QStringLiteral("greyonlytext"), -1);
    // Waits until the row has at least as many children as the item has lines: with 3 lines, 3 > 3
    // - 1 holds and 2 > 2 does not.
    ASSERT_TRUE(waitFor([&] { return page->ItemRow(item)->childCount() > item->LineCount() - 1; }));
    page->ItemRow(item)->setExpanded(true);
    // A miss must leave the current row where it is, so the row is remembered for the comparison.
    QTreeWidgetItem *before = page->vt->currentItem();
    page->FindFromStart(QStringLiteral("greyonlytext"), false, false, nullptr);
    EXPECT_EQ(page->vt->currentItem(), before);
    // Finding the same line by its plain text proves that the line is in the tree, so the miss
    // above came from the grey text being left out.
    page->FindFromStart(QStringLiteral("plain words"), false, false, nullptr);
    ASSERT_TRUE(page->LineOf(page->vt->currentItem()));
    EXPECT_EQ(page->LineOf(page->vt->currentItem())->Text(), QStringLiteral("plain words"));
}

TEST_F(BatchPageTest, FindBarHasNoObjectNamesChoiceAndShowsTheLastFindAgain)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    TFrameFindDialog *bar = OpenFrameFindDialog(page);
    ASSERT_TRUE(bar);
    EXPECT_EQ(page->FindDialog(), bar);
    EXPECT_TRUE(bar->cbWholeWords->isHidden());
    // A second bar only focuses the first.
    EXPECT_EQ(OpenFrameFindDialog(page), nullptr);
    // The third-to-last argument asks for case sensitivity. It is set here so that the new bar
    // further down has something other than the default to show.
    page->FindFromStart(QStringLiteral("broken.fmb"), true, false, bar);
    bar->Close();
    // The page must have let go of the closed bar first, because opening returns null while it
    // still has one.
    ASSERT_TRUE(waitFor([&] { return page->FindDialog() == nullptr; }));

    // F3 goes on with the stored find, so a new bar shows that find, case included.
    TFrameFindDialog *again = OpenFrameFindDialog(page);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cbFind->currentText(), QStringLiteral("broken.fmb"));
    EXPECT_TRUE(again->cbCaseSensitive->isChecked());
}

TEST_F(BatchPageTest, FindBackwardFromTheFirstHitWrapsToTheLast)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    // "ers.fmb" occurs in orders.fmb and customers.fmb but not in broken.fmb. Two hits are needed
    // to tell wrapping from staying put. The address of the current row serves as the position to
    // compare.
    findbartest::expectBackwardFindWrapsToTheLastHit(page, QStringLiteral("ers.fmb"), false, [page] {
        return QString::number(quintptr(page->vt->currentItem()));
    });
}

TEST_F(BatchPageTest, FindAgainWithoutTheBarWrapsAndTellsAMiss)
{
    TFrameBatchAdmin *page = runVersionCheck(threeFiles());
    ASSERT_TRUE(page);
    // Uses the same two-hit text, with the row address again standing for the position of the
    // find.
    findbartest::expectFindAgainWithoutTheBarWrapsAndTellsAMiss(page, QStringLiteral("ers.fmb"), false, [page] {
        return QString::number(quintptr(page->vt->currentItem()));
    });
}

TEST_F(BatchPageTest, ASecondRunClosesTheEarlierResultPage)
{
    // A QPointer turns null when the page is deleted, which a plain pointer could not show.
    QPointer<TFrameBatchAdmin> first = runVersionCheck(threeFiles());
    ASSERT_TRUE(first);
    TFrameBatchAdmin *second = runVersionCheck({copySample(QStringLiteral("orders.fmb"))});
    ASSERT_TRUE(second);
    // Closing may delete the page later through the event loop, so its end is awaited.
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(second->vt->topLevelItemCount(), 1);
    EXPECT_EQ(module->MainFrame(), second);
}

TEST_F(BatchPageTest, RefusedParametersShowTheirPanel)
{
    TFrameBatchAdmin *page = runVersionCheck({copySample(QStringLiteral("orders.fmb"))});
    ASSERT_TRUE(page);
    // An empty file list is what makes the module refuse the run.
    module->setFiles(QString());
    // The existing page is passed in as the one to show the complaint on, and null comes back in
    // place of a new result page.
    EXPECT_EQ(module->RunBatchAdmin(page, baVersionChecker), nullptr);
    QStringList titles;
    for (TApplicationFrameMessage *panel : page->messagePanels())
        titles << panel->Title();
    EXPECT_TRUE(titles.contains(QStringLiteral("One or more invalid parameters:")));
}

// A connection belongs to the page that made it: a compile with credentials in one
// tab leaves the property extraction of another tab without them as it would be
// in a fresh process, which needs a connection for a library that reads the
// database.
TEST_F(BatchPageTest, ARunWithoutCredentialsDoesNotUseAnotherTabsConnection)
{
    const QString library = copySample(QStringLiteral("db_lib.pll"));
    // Does the same as runVersionCheck, but for a given tab and mode. It leaves the parameters
    // alone because both runs here need their TARGETDIR.
    const auto runIn = [](TBatchAdminApplicationModule *tab, int mode) {
        auto *page = dynamic_cast<TFrameBatchAdmin *>(tab->RunBatchAdmin(nullptr, mode));
        EXPECT_TRUE(page);
        if (page) {
            EXPECT_TRUE(waitFor([&] { return !tab->Batch()->Tasklist()->Running() && page->Title2().isEmpty(); }));
        }
        return page;
    };
    module->setFiles(library);
    module->Parameters() = {{QStringLiteral("TARGETDIR"), work.file(QStringLiteral("bin"))}};
    module->setDBConnection(QStringLiteral("scott/tiger@orcl"));
    QPointer<TFrameBatchAdmin> compiled = runIn(module, baCompile);
    ASSERT_TRUE(compiled);
    ASSERT_EQ(module->Batch()->BatchItems().size(), 1);
    EXPECT_EQ(module->Batch()->BatchItems().front()->ItemState(), bisSuccess)
        << outcomeOf(module->Batch()->BatchItems().front()).toStdString();

    // A second module under the same manager stands for a second tab in the same process, where a
    // shared connection could leak across.
    QPointer<TBatchAdminApplicationModule> other = TApplicationModule::create<TBatchAdminApplicationModule>(m_manager.get());
    other->setDestroyWhenLastFrameClosed(false);
    other->setFiles(library);
    other->Parameters() = {{QStringLiteral("TARGETDIR"), work.file(QStringLiteral("properties"))}};
    other->setDBConnection(QString());
    ASSERT_TRUE(runIn(other, baExtractProperty));
    ASSERT_EQ(other->Batch()->BatchItems().size(), 1);
    const TOracleBatchAdminItemBase *extracted = other->Batch()->BatchItems().front();
    EXPECT_EQ(extracted->ItemState(), bisError) << outcomeOf(extracted).toStdString();
    // An error alone could have another cause. The text ties it to the missing connection.
    EXPECT_TRUE(extracted->DisplayGrayText().contains(QStringLiteral("try again connected to a database")))
        << outcomeOf(extracted).toStdString();

    // The first tab still works on its own connection.
    ASSERT_TRUE(compiled);
    compiled->vt->topLevelItem(0)->setSelected(true);
    compiled->UpdateButtons();
    ASSERT_TRUE(compiled->acRefreshItem->isEnabled());
    compiled->acRefreshItem->trigger();
    ASSERT_TRUE(waitFor([&] { return !module->Batch()->Tasklist()->Running(); }));
    EXPECT_EQ(module->Batch()->BatchItems().front()->ItemState(), bisSuccess)
        << outcomeOf(module->Batch()->BatchItems().front()).toStdString();
    // TearDown disposes just the fixture's own module, so this one has to go here, before its
    // manager does. Its deferred deletes are run right after.
    other->dispose();
    processPending();
}

} // namespace batchtest
