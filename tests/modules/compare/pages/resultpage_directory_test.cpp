// The compare result page on a directory compare whose run let go of the files'
// content: the page makes a file's rows when they are first needed.

#include "comparepages_test_support.h"

#include "model/compare/comparenodes.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframemessage.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QComboBox>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>

namespace comparepagestest {
namespace {

const QString kSmallOld = QStringLiteral("form F\nblock B\n  item QTY width=1\n");
const QString kSmallNew = QStringLiteral("form F\nblock B\n  item QTY width=2\n");

class ResultPageDirectory : public ComparePageTest
{
protected:
    void SetUp() override
    {
        ComparePageTest::SetUp();
        const auto write = [this](const QString &side, const QString &name, const QString &text) {
            dir.write(side + QLatin1Char('/') + name, text.toUtf8());
        };
        write(QStringLiteral("old"), QStringLiteral("a/one.fmb"), QString::fromUtf8(comparetest::kOldForm));
        write(QStringLiteral("new"), QStringLiteral("a/one.fmb"), QString::fromUtf8(comparetest::kNewForm));
        write(QStringLiteral("old"), QStringLiteral("a/two.fmb"), kSmallOld);
        write(QStringLiteral("new"), QStringLiteral("a/two.fmb"), kSmallNew);
        write(QStringLiteral("old"), QStringLiteral("b/same.fmb"), kSmallOld);
        write(QStringLiteral("new"), QStringLiteral("b/same.fmb"), kSmallOld);
        write(QStringLiteral("old"), QStringLiteral("b/three.fmb"), kSmallNew);
        write(QStringLiteral("new"), QStringLiteral("b/three.fmb"), kSmallOld);
    }

    // Runs the directory compare as its page starts it, within the byte budget.
    TFrameDevCompare *compareDirectories(qint64 budget)
    {
        services = std::make_shared<comparetest::FakeCompareServices>();
        module->setCompareServices(services);
        module->setDirectoryOld(dir.path() + QStringLiteral("/old"));
        module->setDirectoryNew(dir.path() + QStringLiteral("/new"));
        module->setCompareMode(mcmDirectory2Way);
        module->setKeptByteBudget(budget);
        auto *page = dynamic_cast<TFrameDevCompare *>(module->RunCompare(nullptr));
        EXPECT_NE(page, nullptr);
        if (page)
            waitForRun(page);
        return page;
    }

    // The compared files of the run by name.
    std::map<QString, const TOracleModuleComparerFile *> files() const
    {
        std::map<QString, const TOracleModuleComparerFile *> out;
        std::function<void(const TOracleModuleComparerDirectory &)> walk = [&](const TOracleModuleComparerDirectory &d) {
            for (const auto &file : d.Files())
                out[file->DisplayName()] = file.get();
            for (const auto &sub : d.Directories())
                walk(*sub);
        };
        walk(dynamic_cast<const TOracleModuleComparerDirectory &>(*module->ModuleComparer()->ModuleObject()));
        return out;
    }

    static QModelIndex rowOf(const TFrameDevCompare &page, const TOracleModuleComparerBase *node)
    {
        return page.treeModel()->indexOfNode(node);
    }

    int loads() const { return int(services->loadedFiles().size()); }

    // Every row of the page in both displays with every file's rows made.
    static QStringList everyRow(TFrameDevCompare &page)
    {
        TDevCompareTreeModel &model = *page.treeModel();
        std::function<void(const QModelIndex &)> fetch = [&](const QModelIndex &index) {
            if (model.canFetchMore(index))
                model.fetchMore(index);
            for (int r = 0; r < model.rowCount(index); ++r)
                fetch(model.index(r, 0, index));
        };
        fetch(QModelIndex());
        return rowTexts(page);
    }
};

TEST_F(ResultPageDirectory, AFileGetsItsRowsWhenExpandedFoundOrListed)
{
    // What a run that keeps every file shows, in both displays.
    TFrameDevCompare *page = compareDirectories(-1);
    ASSERT_NE(page, nullptr);
    const QStringList hierarchical = everyRow(*page);
    ASSERT_GT(hierarchical.size(), 10);
    // The filter reaches the rows made later: EMPNO's unchanged sibling stays hidden.
    EXPECT_TRUE(hierarchical.join(QLatin1Char('\n')).contains(QStringLiteral("EMPNO")));
    EXPECT_FALSE(hierarchical.join(QLatin1Char('\n')).contains(QStringLiteral("DEPTNO")));
    page->acOptionShowFlat->trigger();
    pagestest::processPending();
    const QStringList flat = everyRow(*page);
    ASSERT_GT(flat.size(), 5);
    page->acOptionShowHierarchical->trigger();
    pagestest::processPending();

    // Over the budget every compared file is let go of as the run goes; at its end
    // the page has the folder and file rows only, and loads nothing again. The page
    // itself keeps what it opens here.
    page = compareDirectories(0);
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
    model.setKeptByteBudget(-1);
    const auto compared = files();
    ASSERT_EQ(compared.size(), 4u);
    const TOracleModuleComparerFile *one = compared.at(QStringLiteral("one.fmb"));
    const TOracleModuleComparerFile *two = compared.at(QStringLiteral("two.fmb"));
    const TOracleModuleComparerFile *three = compared.at(QStringLiteral("three.fmb"));
    for (const TOracleModuleComparerFile *file : {one, two, three})
        EXPECT_TRUE(file->IsContentReleased()) << file->DisplayName().toStdString();
    EXPECT_EQ(loads(), 6);
    for (const QModelIndex &index : model.allRows()) {
        const TOracleModuleComparerBase *node = model.nodeAt(index);
        EXPECT_TRUE(dynamic_cast<const TOracleModuleComparerFile *>(node)
                    || dynamic_cast<const TOracleModuleComparerDirectory *>(node))
            << node->DisplayName().toStdString();
    }
    EXPECT_TRUE(model.hasChildren(rowOf(*page, one)));
    EXPECT_EQ(model.rowCount(rowOf(*page, one)), 0);

    // Expanding a file makes its rows and loads it again; the others stay let go of.
    page->vt()->expand(rowOf(*page, one).parent());
    page->vt()->expand(rowOf(*page, one));
    pagestest::processPending();
    EXPECT_GT(model.rowCount(rowOf(*page, one)), 0);
    EXPECT_FALSE(one->IsContentReleased());
    EXPECT_TRUE(two->IsContentReleased());
    EXPECT_TRUE(three->IsContentReleased());
    EXPECT_EQ(loads(), 8);

    // Find walks into the files with changes it passes, not yet expanded, and stops at
    // the first object that matches: item QTY of two.fmb, the file after one.fmb.
    page->FindFromStart(QStringLiteral("QTY"), false, true, nullptr);
    const TOracleModuleComparerBase *found = model.nodeAt(page->vt()->currentIndex());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->DisplayName(), QStringLiteral("QTY")) << found->GetPath(false, false, QStringLiteral("/")).toStdString();
    EXPECT_EQ(found->ParentFile(), two);
    EXPECT_FALSE(two->IsContentReleased());
    EXPECT_TRUE(three->IsContentReleased());
    EXPECT_EQ(loads(), 10);
    // The next match is in three.fmb; the file without changes between is never entered.
    page->FindNext();
    found = model.nodeAt(page->vt()->currentIndex());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ParentFile(), three);
    EXPECT_EQ(model.rowCount(rowOf(*page, compared.at(QStringLiteral("same.fmb")))), 0);
    EXPECT_EQ(loads(), 12);
    // And back again.
    page->FindPrevious();
    EXPECT_EQ(model.nodeAt(page->vt()->currentIndex())->ParentFile(), two);

    // Every row made, both displays show what the run that kept every file showed.
    EXPECT_EQ(everyRow(*page), hierarchical);
    page->acOptionShowFlat->trigger();
    pagestest::processPending();
    EXPECT_EQ(everyRow(*page), flat);
    // Files loaded again stay loaded.
    EXPECT_EQ(loads(), 12);
}

// A file written by someone else after the run compared it: a file the run kept
// keeps the rows the run made when it is expanded, a file the run let go of is
// not read again in its place; either way its row says it changed on disk and
// the page offers to compare again.
TEST_F(ResultPageDirectory, AFileChangedOnDiskAfterTheRunIsMarkedAndOffersToCompareAgain)
{
    TFrameDevCompare *page = compareDirectories(-1);
    ASSERT_NE(page, nullptr);
    const QStringList kept = everyRow(*page);
    ASSERT_TRUE(kept.join(QLatin1Char('\n')).contains(QStringLiteral("QTY")));
    const QString twoNew = QStringLiteral("new/a/two.fmb");
    for (const qint64 budget : {qint64(-1), qint64(0)}) {
        SCOPED_TRACE(budget);
        dir.write(twoNew, kSmallNew.toUtf8());
        page = compareDirectories(budget);
        ASSERT_NE(page, nullptr);
        const TOracleModuleComparerFile *two = files().at(QStringLiteral("two.fmb"));
        EXPECT_EQ(two->IsContentReleased(), budget == 0);
        dir.write(twoNew, (kSmallNew + QStringLiteral("  item PRICE width=3\n")).toUtf8());
        const QStringList rows = everyRow(*page);
        if (budget < 0) {
            EXPECT_EQ(rows, kept) << "the rows the run made were lost";
        }
        EXPECT_TRUE(two->IsMarkedChangedOnDisk());
        EXPECT_EQ(two->ChangedOnDiskFile(), dir.file(twoNew));
        EXPECT_TRUE(two->GetValueNew().contains(QStringLiteral("changed on disk"), Qt::CaseInsensitive))
            << two->GetValueNew().toStdString();
        const TApplicationFrameMessage *panel = messagePanel(*page, QStringLiteral("Changed on disk"));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->Description().contains(dir.file(twoNew)));
        ASSERT_EQ(panel->buttons().size(), 1);
        EXPECT_EQ(panel->buttons().first()->Caption(), QStringLiteral("Compare again"));
    }
}

// Back at the front, the page looks at its files again: those written since the run
// compared them are marked on their rows and named on one panel, once.
TEST_F(ResultPageDirectory, APageBackAtTheFrontMarksTheFilesChangedSinceOnce)
{
    TFrameDevCompare *page = compareDirectories(-1);
    ASSERT_NE(page, nullptr);
    const auto changedPanels = [page] {
        int count = 0;
        for (const TApplicationFrameMessage *panel : page->messagePanels())
            count += panel->Title() == QStringLiteral("Changed on disk") ? 1 : 0;
        return count;
    };
    page->TriggerDoShow();
    EXPECT_EQ(changedPanels(), 0);

    dir.write(QStringLiteral("new/a/two.fmb"), (kSmallNew + QStringLiteral("  item PRICE width=3\n")).toUtf8());
    dir.write(QStringLiteral("old/b/three.fmb"), kSmallOld.toUtf8());
    page->TriggerDoShow();
    const auto compared = files();
    EXPECT_TRUE(compared.at(QStringLiteral("two.fmb"))->IsMarkedChangedOnDisk());
    EXPECT_TRUE(compared.at(QStringLiteral("three.fmb"))->IsMarkedChangedOnDisk());
    EXPECT_FALSE(compared.at(QStringLiteral("one.fmb"))->IsMarkedChangedOnDisk());
    EXPECT_TRUE(compared.at(QStringLiteral("two.fmb"))->GetValueNew().contains(QStringLiteral("changed on disk"),
                                                                              Qt::CaseInsensitive));
    ASSERT_EQ(changedPanels(), 1);
    const TApplicationFrameMessage *panel = messagePanel(*page, QStringLiteral("Changed on disk"));
    EXPECT_TRUE(panel->Description().startsWith(QStringLiteral("2 files changed on disk"))) << panel->Description().toStdString();
    EXPECT_TRUE(panel->Description().contains(dir.file(QStringLiteral("new/a/two.fmb"))));
    EXPECT_TRUE(panel->Description().contains(dir.file(QStringLiteral("old/b/three.fmb"))));

    page->TriggerDoShow();
    EXPECT_EQ(changedPanels(), 1) << "a file is told once";
}

// Find backwards walks into each file it passes from its last row on.
TEST_F(ResultPageDirectory, FindBackwardsEntersTheFilesItPassesFromTheirLastRow)
{
    TFrameDevCompare *page = compareDirectories(0);
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
    const auto compared = files();
    const TOracleModuleComparerFile *two = compared.at(QStringLiteral("two.fmb"));
    const TOracleModuleComparerFile *three = compared.at(QStringLiteral("three.fmb"));
    page->vt()->setCurrentIndex(rowOf(*page, three));
    page->FindPreviousText(QStringLiteral("QTY"), false, true, nullptr);
    const TOracleModuleComparerBase *found = model.nodeAt(page->vt()->currentIndex());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->DisplayName(), QStringLiteral("QTY"));
    EXPECT_EQ(found->ParentFile(), two);
    EXPECT_TRUE(three->IsContentReleased());
    EXPECT_TRUE(compared.at(QStringLiteral("one.fmb"))->IsContentReleased());
    EXPECT_EQ(loads(), 8);
}

// The sidebar's "Expand All" shows every row below a folder: its files get their rows.
TEST_F(ResultPageDirectory, ExpandAllMakesTheRowsOfTheFilesBelow)
{
    TFrameDevCompare *page = compareDirectories(0);
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
    // A page without a limit keeps every file it opens.
    model.setKeptByteBudget(-1);
    const QModelIndex root = model.index(0, 0);
    page->vt()->selectionModel()->select(root, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pagestest::processPending();
    ASSERT_TRUE(page->sbExpandAll()->isEnabled());
    page->sbExpandAll()->click();
    pagestest::processPending();
    for (const auto &[name, file] : files()) {
        SCOPED_TRACE(name.toStdString());
        const QModelIndex row = rowOf(*page, file);
        ASSERT_TRUE(row.isValid());
        EXPECT_FALSE(model.canFetchMore(row));
        EXPECT_FALSE(file->IsContentReleased());
        if (model.rowCount(row) > 0) {
            EXPECT_TRUE(page->vt()->isExpanded(model.index(0, 0, row)) || !model.hasChildren(model.index(0, 0, row)));
        }
    }
    // Inside the files, every row with rows below is open, down to the last level, and
    // a row without any is not marked open (the view would hold on to each such row).
    int inside = 0;
    for (const QModelIndex &at : model.allRows()) {
        const TOracleModuleComparerBase *node = model.nodeAt(at);
        const TOracleModuleComparerFile *file = TDevCompareTreeModel::fileOf(node);
        if (!file || file == node)
            continue;
        ++inside;
        EXPECT_EQ(page->vt()->isExpanded(at), model.rowCount(at) > 0)
            << model.cellText(node, dccName).toStdString();
    }
    EXPECT_GT(inside, 0);
}

// Four more small changed forms, all of one size, for the byte budget of the page.
class ResultPageBudget : public ResultPageDirectory
{
protected:
    void SetUp() override
    {
        ResultPageDirectory::SetUp();
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("c/f%1.fmb").arg(i);
            dir.write(QStringLiteral("old/") + name, kSmallOld.toUtf8());
            dir.write(QStringLiteral("new/") + name, kSmallNew.toUtf8());
        }
    }

    // Runs the compare keeping no file, then gives the page a budget of two small
    // forms (what one holds is measured by opening f1 alone).
    TFrameDevCompare *compareWithRoomForTwo()
    {
        TFrameDevCompare *page = compareDirectories(0);
        if (!page)
            return nullptr;
        TDevCompareTreeModel &model = *page->treeModel();
        EXPECT_TRUE(model.keptFiles().isEmpty());
        model.setKeptByteBudget(-1);
        page->vt()->expand(row(*page, QStringLiteral("f1.fmb")).parent());
        page->vt()->expand(row(*page, QStringLiteral("f1.fmb")));
        pagestest::processPending();
        EXPECT_EQ(model.keptFiles(), QList<const TOracleModuleComparerFile *>{file(QStringLiteral("f1.fmb"))});
        oneFile = model.keptBytes();
        EXPECT_GT(oneFile, 0);
        page->vt()->collapse(row(*page, QStringLiteral("f1.fmb")));
        model.releaseBeyondBudget();
        model.setKeptByteBudget(2 * oneFile);
        pagestest::processPending();
        return page;
    }

    const TOracleModuleComparerFile *file(const QString &name) const { return files().at(name); }
    QModelIndex row(const TFrameDevCompare &page, const QString &name) const { return rowOf(page, file(name)); }

    void expandFile(TFrameDevCompare &page, const QString &name)
    {
        page.vt()->expand(row(page, name).parent());
        page.vt()->expand(row(page, name));
        pagestest::processPending();
    }

    // The first-column texts of a file's rows, in pre-order.
    static QStringList rowsBelow(const TFrameDevCompare &page, const QModelIndex &parent)
    {
        QStringList out;
        const TDevCompareTreeModel &model = *page.treeModel();
        std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &at, int level) {
            for (int r = 0; r < model.rowCount(at); ++r) {
                const QModelIndex child = model.index(r, 0, at);
                out << QString(2 * level, QLatin1Char(' ')) + model.cellText(model.nodeAt(child), dccName) + QLatin1Char('|')
                           + model.cellText(model.nodeAt(child), dccValueOld) + QLatin1Char('|')
                           + model.cellText(model.nodeAt(child), dccValueNew);
                walk(child, level + 1);
            }
        };
        walk(parent, 0);
        return out;
    }

    qint64 oneFile = 0;
};

// Opening more files than the budget holds lets go of the least recently shown
// (a collapsed file first); showing a file let go of makes its rows again, the same.
TEST_F(ResultPageBudget, OpeningMoreFilesThanFitLetsGoOfTheLeastRecentAndShowsThemAgainTheSame)
{
    TFrameDevCompare *page = compareWithRoomForTwo();
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
    const auto f = [this](int i) { return file(QStringLiteral("f%1.fmb").arg(i)); };
    const auto fileRow = [&](int i) { return row(*page, QStringLiteral("f%1.fmb").arg(i)); };

    expandFile(*page, QStringLiteral("f1.fmb"));
    expandFile(*page, QStringLiteral("f2.fmb"));
    const QStringList f2Rows = rowsBelow(*page, fileRow(2));
    ASSERT_FALSE(f2Rows.isEmpty());
    EXPECT_EQ(model.keptFiles(), (QList<const TOracleModuleComparerFile *>{f(1), f(2)}));
    EXPECT_FALSE(f(1)->IsContentReleased());

    // Collapsed, f2 is the first to go, though f1 was shown before it.
    page->vt()->collapse(fileRow(2));
    expandFile(*page, QStringLiteral("f3.fmb"));
    EXPECT_EQ(model.keptFiles(), (QList<const TOracleModuleComparerFile *>{f(1), f(3)}));
    EXPECT_TRUE(f(2)->IsContentReleased());
    EXPECT_FALSE(f(1)->IsContentReleased());
    EXPECT_EQ(model.rowCount(fileRow(2)), 0);
    EXPECT_TRUE(model.canFetchMore(fileRow(2)));
    EXPECT_TRUE(model.hasChildren(fileRow(2)));
    EXPECT_FALSE(page->vt()->isExpanded(fileRow(2)));
    EXPECT_GT(model.rowCount(fileRow(1)), 0);
    EXPECT_LE(model.keptBytes(), 2 * oneFile);

    // Shown again: the same rows, and now f1 is the least recent.
    expandFile(*page, QStringLiteral("f2.fmb"));
    EXPECT_EQ(rowsBelow(*page, fileRow(2)), f2Rows);
    EXPECT_EQ(model.keptFiles(), (QList<const TOracleModuleComparerFile *>{f(3), f(2)}));
    EXPECT_TRUE(f(1)->IsContentReleased());
    EXPECT_EQ(model.rowCount(fileRow(1)), 0);

    // The file of the current row stays, however long ago it was shown.
    const QModelIndex inThree = model.index(0, 0, fileRow(3));
    ASSERT_TRUE(inThree.isValid());
    page->vt()->setCurrentIndex(inThree);
    pagestest::processPending();
    expandFile(*page, QStringLiteral("f4.fmb"));
    expandFile(*page, QStringLiteral("f1.fmb"));
    EXPECT_FALSE(f(3)->IsContentReleased());
    EXPECT_EQ(model.nodeAt(page->vt()->currentIndex())->ParentFile(), f(3));
    EXPECT_TRUE(f(2)->IsContentReleased());
    EXPECT_TRUE(f(4)->IsContentReleased());
}

// A find of a name that is nowhere says so in the bar, and keeps no more files than
// the budget holds; the search from the start that follows the miss stops where
// the miss began instead of reading every file again.
TEST_F(ResultPageBudget, AFindThatFindsNothingSaysSoAndKeepsNoMoreThanTheBudget)
{
    TFrameDevCompare *page = compareWithRoomForTwo();
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
    QPointer<TFrameFindDialog> bar = OpenFrameFindDialog(page);
    ASSERT_FALSE(bar.isNull());
    page->vt()->setCurrentIndex(model.index(0, 0));
    pagestest::processPending();
    const int before = loads();
    bar->cbFind->setEditText(QStringLiteral("NOSUCHNAME"));
    bar->btnFindNext->click();
    // The files are read one per turn of the event loop.
    EXPECT_TRUE(pagestest::processUntil([&] { return !page->Finding(); }, 1000));
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Not found"));
    EXPECT_TRUE(bar->NotFound());
    EXPECT_LE(model.keptBytes(), 2 * oneFile);
    EXPECT_LE(model.keptFiles().size(), 2);
    // The seven changed files, two sides each, read once (f1, kept since it was
    // measured, went when one.fmb came).
    EXPECT_EQ(loads() - before, 14);
    for (const auto &[name, compared] : files())
        if (!model.keptFiles().contains(compared)) {
            EXPECT_EQ(model.rowCount(rowOf(*page, compared)), 0) << name.toStdString();
        }

    // F3 says it too.
    bar->lblStatus->clear();
    page->FindNext();
    EXPECT_TRUE(pagestest::processUntil([&] { return !page->Finding(); }, 1000));
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Not found"));
    EXPECT_LE(model.keptFiles().size(), 2);
}

// A find whose walk reads files reads one per turn of the event loop, so that events
// come between the files; when no bar is open a miss ends on a "Not found" panel; and
// Escape stops the walk, which reads no file after it.
TEST_F(ResultPageBudget, AFindThatReadsFilesGoesOnInStepsAndStopsOnEscape)
{
    TFrameDevCompare *page = compareWithRoomForTwo();
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
    page->vt()->setCurrentIndex(model.index(0, 0));
    pagestest::processPending();

    int steps = 0;
    bool eventRan = false;
    bool eventsBetweenFiles = true;
    bool withinBudget = true;
    page->FindStepHook = [&] {
        ++steps;
        withinBudget = withinBudget && model.keptFiles().size() <= 2;
        if (steps > 1)
            eventsBetweenFiles = eventsBetweenFiles && eventRan;
        eventRan = false;
        QMetaObject::invokeMethod(page, [&] { eventRan = true; }, Qt::QueuedConnection);
    };
    const int before = loads();
    // The call returns after one file, the walk going on: no miss is told yet.
    EXPECT_TRUE(page->FindNextText(QStringLiteral("NOSUCHNAME"), false, false, nullptr));
    EXPECT_TRUE(page->Finding());
    EXPECT_LE(loads() - before, 2);
    EXPECT_EQ(messagePanel(*page, QStringLiteral("Not found")), nullptr);
    EXPECT_TRUE(pagestest::processUntil([&] { return !page->Finding(); }, 1000));
    EXPECT_GT(steps, 1);
    EXPECT_TRUE(eventsBetweenFiles);
    EXPECT_TRUE(withinBudget);
    EXPECT_EQ(loads() - before, 14);
    EXPECT_NE(messagePanel(*page, QStringLiteral("Not found")), nullptr);
    EXPECT_EQ(model.nodeAt(page->vt()->currentIndex()), model.nodeAt(model.index(0, 0)));

    // Escape after the second step: the walk reads nothing more.
    steps = 0;
    page->FindStepHook = [&] {
        if (++steps == 2)
            page->acCloseDialogs->trigger();
    };
    const int again = loads();
    EXPECT_TRUE(page->FindNextText(QStringLiteral("NOSUCHNAME"), false, false, nullptr));
    EXPECT_TRUE(pagestest::processUntil([&] { return !page->Finding(); }, 1000));
    EXPECT_EQ(steps, 2);
    EXPECT_LE(loads() - again, 6);
    pagestest::processPending();
    EXPECT_EQ(steps, 2);
}

// Expand All over the folders opens the files one per turn of the event loop, lets
// go of the files beyond the budget as later ones open, and stops on Escape.
TEST_F(ResultPageBudget, ExpandAllOpensTheFilesOneByOneWithinTheBudgetAndStopsOnEscape)
{
    TFrameDevCompare *page = compareWithRoomForTwo();
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
    const QModelIndex root = model.index(0, 0);
    page->vt()->selectionModel()->select(root, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pagestest::processPending();

    int steps = 0;
    bool eventRan = false;
    bool eventsBetweenFiles = true;
    bool withinBudget = true;
    page->ExpandAllStepHook = [&](int) {
        ++steps;
        // Over the budget only when the file just opened is the only one kept.
        withinBudget = withinBudget && (model.keptBytes() <= 2 * oneFile || model.keptFiles().size() == 1);
        if (steps > 1)
            eventsBetweenFiles = eventsBetweenFiles && eventRan;
        eventRan = false;
        QMetaObject::invokeMethod(page, [&] { eventRan = true; }, Qt::QueuedConnection);
    };
    page->sbExpandAll()->click();
    EXPECT_TRUE(page->ExpandingAll());
    EXPECT_EQ(steps, 0) << "the files open after the click returns";
    pagestest::processPending();
    EXPECT_FALSE(page->ExpandingAll());
    EXPECT_EQ(steps, int(files().size()));
    EXPECT_TRUE(eventsBetweenFiles);
    EXPECT_TRUE(withinBudget);
    EXPECT_LE(model.keptFiles().size(), 2);
    for (const auto &[name, compared] : files()) {
        SCOPED_TRACE(name.toStdString());
        // Its sides have the same bytes: never loaded, it holds nothing to let go of.
        if (name == QStringLiteral("same.fmb"))
            continue;
        const QModelIndex at = rowOf(*page, compared);
        if (model.keptFiles().contains(compared)) {
            EXPECT_TRUE(page->vt()->isExpanded(at));
            EXPECT_GT(model.rowCount(at), 0);
        } else {
            EXPECT_FALSE(page->vt()->isExpanded(at));
            EXPECT_EQ(model.rowCount(at), 0);
        }
    }

    // Escape after the second file: the rest stay closed.
    page->vt()->collapse(root);
    page->ExpandAllStepHook = [&](int) {
        if (++steps == 2)
            page->acCloseDialogs->trigger();
    };
    steps = 0;
    const int before = loads();
    page->sbExpandAll()->click();
    pagestest::processPending();
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(page->ExpandingAll());
    EXPECT_LE(loads() - before, 4);
}

} // namespace
} // namespace comparepagestest
