// The result page of a search with a great many hits: the rows come in while the
// window goes on answering, and in the end every hit has its row.

#include "searchpages_test_support.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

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
        ASSERT_TRUE(processUntil([&] {
            return !module->Search()->Tasklist()->Running() && !page->SubTitle2().isEmpty() && !page->RowsPending();
        }));
        tick.stop();

        EXPECT_GE(turnsWhileRowsCameIn, 2) << "the event loop did not run while the rows came in";
        RecordProperty(std::string("longest wait ms, ") + c.view, int(longestWait));
        EXPECT_EQ(module->Search()->GetFindHits(), Lines);
        EXPECT_EQ(page->VisibleRowTexts().size(), c.rows);
        EXPECT_EQ(page->ShowHierarchical(), c.hierarchical);
    }
}

} // namespace
