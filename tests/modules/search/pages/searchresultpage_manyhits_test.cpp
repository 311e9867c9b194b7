// The result page of a search with a great many hits: the rows come in while the
// window goes on answering, and in the end every hit has its row.

#include "searchpages_test_support.h"

#include "model/search/powersearchmodule.h"
#include "shell/controls/rowselection.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

using namespace searchpagestest;

namespace {

class SearchResultManyHits : public SearchPagesTest
{
};

TEST_F(SearchResultManyHits, TheWindowAnswersWhileTheRowsComeIn)
{
    constexpr int Lines = 60000;
    QByteArray text;
    for (int i = 0; i < Lines; ++i)
        text += "value := zqxNeedle + " + QByteArray::number(i) + ";\n";
    const QString big = dir.write(QStringLiteral("big.sql"), text);

    const struct
    {
        const char *view;
        bool hierarchical;
        // The rows of the file: the file, in the hierarchical view its content, and a row per line.
        int rows;
    } cases[] = {
        {"hierarchical", true, Lines + 2},
        {"flat", false, Lines + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        // A search of its own for each view: a new run closes the earlier page.
        module->dispose();
        processPending();
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
        module->setDestroyWhenLastFrameClosed(false);
        QvarSettings().setPowerSearchShowHierarchical(c.hierarchical);
        module->SetFiles(big);
        module->SetSearchText(QStringLiteral("zqxNeedle"));
        module->SetIgnoreWildcardSeparators(false);
        ASSERT_TRUE(module->RunPowerSearch(nullptr, psSimpleSearch));
        auto *page = module->ContainsFrameClass<TFramePowerSearch>();
        ASSERT_NE(page, nullptr);

        // A timer that is due every 10 ms counts how often the event loop got its turn
        // while found rows were still waiting to be shown: a page that adds every row
        // in one go never lets it fire then. The longest wait is recorded, not judged:
        // it depends on the machine's load.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longestWait = 0;
        int turnsWhileRowsCameIn = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestWait = std::max(longestWait, clock.elapsed() - last);
            last = clock.elapsed();
            if (page->RowsPending())
                ++turnsWhileRowsCameIn;
        });
        tick.start(10);
        // Each batch of rows takes at least 20 ms, however fast the build: the 60,000
        // rows cost more than a few of the page's turns, and a page that adds them
        // all in one go keeps the timer waiting throughout.
        const QMetaObject::Connection slowRows = QObject::connect(
            page->ResultModel(), &QAbstractItemModel::rowsInserted, [] { QThread::msleep(20); });
        ASSERT_TRUE(processUntil([&] {
            return !module->Search()->Tasklist()->Running() && !page->SubTitle2().isEmpty() && !page->RowsPending();
        }));
        tick.stop();
        QObject::disconnect(slowRows);

        EXPECT_GE(turnsWhileRowsCameIn, 2) << "the event loop did not run while the rows came in";
        RecordProperty(std::string("longest wait ms, ") + c.view, int(longestWait));
        EXPECT_EQ(module->Search()->GetFindHits(), Lines);
        EXPECT_EQ(page->VisibleRowTexts().size(), c.rows);
        EXPECT_EQ(page->ShowHierarchical(), c.hierarchical);
    }
}


// A whole page of rows selected at once: Ctrl+A, Shift+End from the first row
// and a click on the first row with a Shift+click on the last each select every
// row of a thousand files with fifty hits each, and the page reads the whole
// selection (its actions, the files to copy) at once.
TEST_F(SearchResultManyHits, SelectingTheWholePageAnswersAtOnce)
{
    constexpr int Files = 1000;
    constexpr int LinesPerFile = 50;
    QByteArray text;
    for (int i = 0; i < LinesPerFile; ++i)
        text += "value := zqxNeedle + " + QByteArray::number(i) + ";\n";
    QStringList names;
    for (int f = 0; f < Files; ++f)
        names << dir.write(QStringLiteral("f%1.sql").arg(f, 4, 10, QLatin1Char('0')), text);
    QvarSettings().setPowerSearchShowHierarchical(true);
    module->SetFiles(names.join(QStringLiteral("\r\n")));
    module->SetSearchText(QStringLiteral("zqxNeedle"));
    module->SetIgnoreWildcardSeparators(false);
    ASSERT_TRUE(module->RunPowerSearch(nullptr, psSimpleSearch));
    auto *page = module->ContainsFrameClass<TFramePowerSearch>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processUntil([&] {
        return !module->Search()->Tasklist()->Running() && !page->SubTitle2().isEmpty() && !page->RowsPending();
    }));
    // Each file: its row, the row of its text and a row per line.
    const int rows = Files * (LinesPerFile + 2);
    ASSERT_EQ(page->VisibleRowTexts().size(), rows);
    QTreeView *tree = page->Tree();
    const QModelIndex first = tree->model()->index(0, 0);
    const auto selectFirst = [&] {
        tree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        processPending();
        ASSERT_EQ(SelectedRows(*tree->selectionModel()).size(), 1);
    };
    const auto lastRow = [&] {
        QModelIndex last = tree->model()->index(tree->model()->rowCount() - 1, 0);
        while (tree->model()->rowCount(last) > 0)
            last = tree->model()->index(tree->model()->rowCount(last) - 1, 0, last);
        return last;
    };

    const struct
    {
        const char *how;
        std::function<void()> select;
    } cases[] = {
        {"Ctrl+A", [&] { QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier); }},
        {"Shift+End from the first row",
            [&] {
                selectFirst();
                QTest::keyClick(tree, Qt::Key_End, Qt::ShiftModifier);
            }},
        {"a click on the first row, a Shift+click on the last",
            [&] {
                tree->scrollToTop();
                processPending();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(first).center());
                processPending();
                ASSERT_EQ(SelectedRows(*tree->selectionModel()).size(), 1);
                tree->scrollTo(lastRow());
                processPending();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    tree->visualRect(lastRow()).center());
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        tree->setFocus();
        selectFirst();
        QElapsedTimer clock;
        clock.start();
        c.select();
        // The page's actions follow the selection once it settled.
        processPending();
        const QList<TOraclePowerSearchModule *> selectedFiles = page->SelectedFiles();
        const qint64 took = clock.elapsed();
        RecordProperty(std::string("ms, ") + c.how, int(took));
        EXPECT_EQ(SelectedRows(*tree->selectionModel()).size(), rows);
        EXPECT_TRUE(tree->selectionModel()->isSelected(lastRow().siblingAtColumn(1)));
        ASSERT_EQ(selectedFiles.size(), Files);
        EXPECT_EQ(selectedFiles.front()->Filename(), names.front());
        EXPECT_EQ(selectedFiles.back()->Filename(), names.back());
        EXPECT_TRUE(page->acCopyModuleNames->isEnabled());
        // The work is linear in the rows: well under a second in a release build,
        // a few in a sanitizer build on a busy machine, where the selection's ranges
        // taken each against all others took more than a minute. The bound only
        // tells those two apart, so a loaded machine cannot fail it.
        EXPECT_LT(took, 20000);
    }
    page->acCopyModuleNames->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), names.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace
