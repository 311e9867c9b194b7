// What the result page does to many rows at once (removing, filtering and
// refreshing a selection of the whole page) reaches the tree in a few model
// changes, and the selection is not carried through each of them; removing a
// scattered selection leaves the right rows in either view.

#include "searchpages_test_support.h"

#include "model/search/powersearchmodule.h"
#include "shell/controls/rowselection.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace searchpagestest;

namespace {

// Counts the removals, resets and layout changes a model announces.
struct ModelSignals
{
    explicit ModelSignals(QAbstractItemModel *model)
    {
        connections << QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this] { ++removals; })
                    << QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
    ~ModelSignals()
    {
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
    }
    ModelSignals(const ModelSignals &) = delete;
    ModelSignals &operator=(const ModelSignals &) = delete;

    int removals = 0;
    int resets = 0;
    QList<QMetaObject::Connection> connections;
};

class SearchResultWholePage : public SearchPagesTest
{
protected:
    // Files of `lines` hit lines each (and files without a hit), searched and
    // shown in the view.
    TFramePowerSearch *searchFiles(int withHits, int lines, int withoutHits, bool hierarchical)
    {
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += "value := zqxNeedle + " + QByteArray::number(i) + ";\n";
        QStringList names;
        for (int f = 0; f < withHits; ++f)
            names << dir.write(QStringLiteral("hit%1.sql").arg(f, 3, 10, QLatin1Char('0')), text);
        for (int f = 0; f < withoutHits; ++f)
            names << dir.write(QStringLiteral("miss%1.sql").arg(f, 3, 10, QLatin1Char('0')), "nothing here\n");
        QvarSettings().setPowerSearchShowHierarchical(hierarchical);
        module->SetFiles(names.join(QStringLiteral("\r\n")));
        module->SetSearchText(QStringLiteral("zqxNeedle"));
        module->SetIgnoreWildcardSeparators(false);
        EXPECT_TRUE(module->RunPowerSearch(nullptr, psSimpleSearch));
        auto *page = module->ContainsFrameClass<TFramePowerSearch>();
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(waitForRun(page));
            EXPECT_EQ(page->ShowHierarchical(), hierarchical);
        }
        return page;
    }

    // The shown rows without the temporary folder.
    QStringList rows(const TFramePowerSearch *page) const
    {
        QStringList list = page->VisibleRowTexts();
        for (QString &line : list)
            line.replace(QDir(dir.path()).path() + QLatin1Char('/'), QString());
        return list;
    }

    // The shown rows in the order of rows().
    static QList<QModelIndex> shownIndexes(const TFramePowerSearch *page)
    {
        const QAbstractItemModel *model = page->Tree()->model();
        QList<QModelIndex> shown;
        std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex index = model->index(r, 0, parent);
                shown << index;
                collect(index);
            }
        };
        collect(QModelIndex());
        return shown;
    }

    // The texts without the files' counts of hits.
    static QStringList withoutCounts(QStringList texts)
    {
        static const QRegularExpression count(QStringLiteral(" \\(\\d+ hits?\\)"));
        for (QString &text : texts)
            text.remove(count);
        return texts;
    }

    static void selectAll(TFramePowerSearch *page)
    {
        page->Tree()->setFocus();
        QTest::keyClick(page->Tree(), Qt::Key_A, Qt::ControlModifier);
        processPending();
    }
};

TEST_F(SearchResultWholePage, RemovingEveryRowIsOneReset)
{
    const struct
    {
        const char *view;
        bool hierarchical;
    } cases[] = {{"hierarchical", true}, {"flat", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        if (module->ContainsFrameClass<TFramePowerSearch>()) {
            module->dispose();
            processPending();
            module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
            module->setDestroyWhenLastFrameClosed(false);
        }
        // 5,000 hits in 50 files.
        TFramePowerSearch *page = searchFiles(50, 100, 0, c.hierarchical);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(module->Search()->GetFindHits(), 5000);
        selectAll(page);
        ASSERT_EQ(page->SelectedFiles().size(), 50);

        ModelSignals source(page->ResultModel());
        ModelSignals shown(page->ResultFilter());
        int selectionChanges = 0;
        const QMetaObject::Connection selection = QObject::connect(page->Tree()->selectionModel(),
            &QItemSelectionModel::selectionChanged, [&] { ++selectionChanges; });
        page->acRemoveItem->trigger();
        processPending();
        QObject::disconnect(selection);

        EXPECT_TRUE(rows(page).isEmpty());
        EXPECT_TRUE(module->Search()->Modules().isEmpty());
        EXPECT_EQ(source.resets, 1);
        EXPECT_EQ(source.removals, 0);
        EXPECT_EQ(shown.resets, 1);
        EXPECT_EQ(shown.removals, 0);
        // The selection is let go once, not range by range as rows go.
        EXPECT_LE(selectionChanges, 1);
    }
}

// Whatever rows are selected, the rest stay as they were, open or closed: a few
// rows go in a removal each, rows in many runs in one reset.
TEST_F(SearchResultWholePage, RemovingAScatteredSelectionLeavesTheOtherRows)
{
    const struct
    {
        const char *name;
        bool hierarchical;
        // Which of the shown rows (in rows() order) are selected.
        std::function<bool(int index, const QString &text)> selected;
        // Many runs go in one reset, a few in a removal each.
        bool manyRuns;
        int removals;
    } cases[] = {
        {"hierarchical, a file, a line and a line of another file", true,
            [](int, const QString &text) {
                return text == QLatin1String("hit001.sql (40 hits)") || text.startsWith(QLatin1String("    Line (3) "))
                       || text.startsWith(QLatin1String("    Line (7) "));
            },
            false, 5},
        {"hierarchical, every other line", true,
            [](int index, const QString &text) { return text.startsWith(QLatin1String("    Line")) && index % 2 == 0; },
            true, 0},
        {"flat, a file and lines of two files", false,
            [](int, const QString &text) {
                return text == QLatin1String("hit002.sql (40 hits)") || text.startsWith(QLatin1String("  Content(5) "))
                       || text.startsWith(QLatin1String("  Content(12) "));
            },
            false, 5},
        {"flat, every other line", false,
            [](int index, const QString &text) { return text.startsWith(QLatin1String("  Content")) && index % 2 == 1; },
            true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (module->ContainsFrameClass<TFramePowerSearch>()) {
            module->dispose();
            processPending();
            module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
            module->setDestroyWhenLastFrameClosed(false);
        }
        TFramePowerSearch *page = searchFiles(3, 40, 1, c.hierarchical);
        ASSERT_NE(page, nullptr);
        QTreeView *tree = page->Tree();
        const QStringList before = rows(page);
        const QList<QModelIndex> shown = shownIndexes(page);
        ASSERT_EQ(shown.size(), before.size());

        // The last file's row is closed, and stays closed.
        const QModelIndex lastFile = tree->model()->index(2, 0);
        ASSERT_TRUE(before.contains(QStringLiteral("hit002.sql (40 hits)")));
        tree->collapse(lastFile);

        // The rows expected to stay: each selected row goes with the rows below it.
        QStringList expected;
        QItemSelection selection;
        int goneDepth = -1;
        for (int i = 0; i < before.size(); ++i) {
            int depth = 0;
            while (depth * 2 < before[i].size() && before[i][depth * 2] == QLatin1Char(' '))
                ++depth;
            if (goneDepth >= 0 && depth > goneDepth)
                continue;
            goneDepth = -1;
            if (c.selected(i, before[i])) {
                selection.select(shown[i], shown[i].siblingAtColumn(1));
                goneDepth = depth;
            } else {
                expected << before[i];
            }
        }
        ASSERT_LT(expected.size(), before.size());
        tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        processPending();

        ModelSignals source(page->ResultModel());
        page->acRemoveItem->trigger();
        processPending();

        EXPECT_EQ(withoutCounts(rows(page)), withoutCounts(expected));
        EXPECT_EQ(source.resets, c.manyRuns ? 1 : 0);
        EXPECT_EQ(source.removals, c.removals);
        EXPECT_TRUE(tree->selectionModel()->selection().isEmpty());
        // The rows left are as open or closed as they were, after a reset too.
        const QModelIndex firstFile = tree->model()->index(0, 0);
        EXPECT_TRUE(tree->isExpanded(firstFile));
        if (c.hierarchical) {
            EXPECT_TRUE(tree->isExpanded(tree->model()->index(0, 0, firstFile)));
        }
        for (int r = 0; r < tree->model()->rowCount(); ++r) {
            const QModelIndex file = tree->model()->index(r, 0);
            if (file.data().toString().endsWith(QLatin1String("hit002.sql"))) {
                EXPECT_FALSE(tree->isExpanded(file));
            }
        }
    }
}

// A filter over a whole selected page: the rows it hides leave the selection at
// once, and the rows it keeps stay selected.
TEST_F(SearchResultWholePage, AFilterOverAWholeSelectionDoesNotFollowEachRow)
{
    TFramePowerSearch *page = searchFiles(50, 40, 5, true);
    ASSERT_NE(page, nullptr);
    selectAll(page);
    ASSERT_EQ(page->SelectedFiles().size(), 55);
    QItemSelectionModel *selection = page->Tree()->selectionModel();
    int selectionChanges = 0;
    const QMetaObject::Connection counting =
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, [&] { ++selectionChanges; });

    page->acShowNotFound->trigger();
    processPending();

    // Let go of once, selected again once.
    EXPECT_LE(selectionChanges, 2);
    const QModelIndexList selected = SelectedRows(*selection);
    EXPECT_EQ(selected.size(), 5);
    QStringList names;
    for (const QModelIndex &index : selected)
        names << QDir(dir.path()).relativeFilePath(index.data().toString());
    names.sort();
    EXPECT_EQ(names, (QStringList{"miss000.sql", "miss001.sql", "miss002.sql", "miss003.sql", "miss004.sql"}));
    EXPECT_EQ(page->SelectedFiles().size(), 5);
    QObject::disconnect(counting);
}

// A refresh of a whole selected page: the hit rows of each file searched again
// go without the selection following them, which keeps the selected file rows.
TEST_F(SearchResultWholePage, ARefreshOfAWholeSelectionKeepsTheFileRowsSelected)
{
    TFramePowerSearch *page = searchFiles(30, 40, 0, true);
    ASSERT_NE(page, nullptr);
    const QStringList before = rows(page);
    selectAll(page);
    QItemSelectionModel *selection = page->Tree()->selectionModel();
    ASSERT_EQ(SelectedRows(*selection).size(), before.size());
    int selectionChanges = 0;
    const QMetaObject::Connection counting =
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, [&] { ++selectionChanges; });

    page->acRefreshItem->trigger();
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running() && !page->RowsPending(); }));
    processPending();
    QObject::disconnect(counting);

    EXPECT_EQ(rows(page), before);
    // Let go of once and the file rows selected again once; none per file searched.
    EXPECT_LE(selectionChanges, 2);
    EXPECT_EQ(SelectedRows(*selection).size(), 30);
    EXPECT_EQ(page->SelectedFiles().size(), 30);
}

} // namespace

// Hit rows selected below some files, without their file rows: the files come
// from the rows the selection holds, in the order of the tree, and the actions
// that take them are enabled; a refresh of them leaves the same rows.
TEST_F(SearchResultWholePage, HitRowsSelectedBelowFilesNameTheirFiles)
{
    TFramePowerSearch *page = searchFiles(6, 5, 2, false);
    ASSERT_NE(page, nullptr);
    const QStringList before = rows(page);
    QTreeView *tree = page->Tree();
    const QAbstractItemModel *model = tree->model();
    const int lastColumn = model->columnCount() - 1;
    // Below the fifth file all its hits, below the second its last two: two
    // ranges, the later file first.
    QItemSelection selection;
    const QModelIndex fifth = model->index(4, 0);
    const QModelIndex second = model->index(1, 0);
    selection.select(model->index(0, 0, fifth), model->index(model->rowCount(fifth) - 1, lastColumn, fifth));
    selection.select(model->index(3, 0, second), model->index(4, lastColumn, second));
    tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    processPending();

    const QList<TOraclePowerSearchModule *> files = page->SelectedFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QDir(dir.path()).relativeFilePath(files[0]->Filename()), QStringLiteral("hit001.sql"));
    EXPECT_EQ(QDir(dir.path()).relativeFilePath(files[1]->Filename()), QStringLiteral("hit004.sql"));
    EXPECT_TRUE(page->acRefreshItem->isEnabled());
    EXPECT_TRUE(page->acRemoveItem->isEnabled());
    EXPECT_TRUE(page->acCopyModuleNames->isEnabled());

    page->acRefreshItem->trigger();
    ASSERT_TRUE(processUntil([&] { return !module->Search()->Tasklist()->Running() && !page->RowsPending(); }));
    processPending();
    EXPECT_EQ(rows(page), before);
    // Nothing selected: nothing to refresh.
    tree->selectionModel()->clear();
    processPending();
    EXPECT_TRUE(page->SelectedFiles().isEmpty());
    EXPECT_FALSE(page->acRefreshItem->isEnabled());
}
