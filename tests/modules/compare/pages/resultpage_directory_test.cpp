// The compare result page on a directory compare whose run let go of the files'
// content: the page makes a file's rows when they are first needed.

#include "comparepages_test_support.h"

#include "model/compare/comparenodes.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframemessage.h"

#include <QDir>
#include <QToolButton>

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
    // the page has the folder and file rows only, and loads nothing again.
    page = compareDirectories(0);
    ASSERT_NE(page, nullptr);
    TDevCompareTreeModel &model = *page->treeModel();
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
        if (budget < 0)
            EXPECT_EQ(rows, kept) << "the rows the run made were lost";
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
        if (model.rowCount(row) > 0)
            EXPECT_TRUE(page->vt()->isExpanded(model.index(0, 0, row)) || !model.hasChildren(model.index(0, 0, row)));
    }
}

} // namespace
} // namespace comparepagestest
