/*
 * Exercises the background comparison of two texts: how a text is prepared, when a comparison runs
 * and which results reach the owner. The fixture gives the worker three callbacks: one hands over
 * both texts with their edit count, one returns the current count, and one collects the applied
 * results. A test sets the texts, calls start() and then runs the event loop until the worker is
 * idle, since results arrive through queued calls. The counters of fetches, applied and dropped
 * results then show what the worker did in between.
 */
#include "modules/viewers/silentcompare.h"

#include "viewers_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A pair of texts with an edit count, compared by a worker whose fetches and
// results the test counts.
class SilentCompareTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The callbacks capture this, so the worker goes first, while the fields they use still
        // exist. The wait then keeps a leftover thread from running into the next test.
        compare.reset();
        TSilentCompare::waitForAllWorkers();
    }

    // The first comparison needs no wake, as creating the object is enough to start it. A second
    // call replaces the previous worker but leaves fetches and results as they are, so a test that
    // loops clears results itself.
    void start()
    {
        compare = std::make_unique<TSilentCompare>(
            [this] {
                ++fetches;
                // The hook runs after the count is raised and before the texts are read, so it
                // sees 1 in the first fetch, and texts it changed directly would already be part
                // of this input.
                if (onFetch)
                    onFetch();
                TSilentCompareInput input;
                input.Text1 = text1;
                input.Text2 = text2;
                input.IgnoreWhitespace = ignoreWhitespace;
                input.Generation = generation;
                return input;
            },
            [this] { return generation; },
            [this](const TSilentCompareResult &result) { results.push_back(result); });
    }

    static bool waitUntil(const std::function<bool()> &condition) { return viewerstest::waitUntil(condition); }
    // The number is a lower bound of applied results. A dropped one doesn't count, so a test that
    // expects drops has to wait on its own condition instead.
    bool waitForRuns(int applied)
    {
        return waitUntil([&] { return compare->appliedCount() >= applied && compare->isIdle(); });
    }

    QString text1;
    QString text2;
    bool ignoreWhitespace = false;
    quint64 generation = 1;
    int fetches = 0;
    std::function<void()> onFetch;
    std::vector<TSilentCompareResult> results;
    // Declared last, so it is destroyed before the fields that its callbacks use.
    std::unique_ptr<TSilentCompare> compare;
};

TEST(SilentComparePrepareText, WhitespaceAndCommentsKeepLineBreaks)
{
    struct Case { QString text; bool whitespace; bool comments; QString expected; };
    const Case cases[] = {
        {QStringLiteral("a b\t c\r\nd"), true, false, QStringLiteral("abc\r\nd")},
        {QStringLiteral("a b"), false, false, QStringLiteral("a b")},
        {QStringLiteral("x /* one\ntwo */ y"), false, true, QStringLiteral("x       \n       y")},
        {QStringLiteral("x -- note\ny"), true, true, QStringLiteral("x\ny")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSilentCompare::PrepareText(c.text, c.whitespace, c.comments), c.expected) << c.text.toStdString();
}

TEST_F(SilentCompareTest, FirstComparisonRunsAtOnceWithTheChangesOfThePair)
{
    struct Case { QString text1; QString text2; bool ignoreWhitespace; std::vector<TChangeRec> changes; };
    // Positions count from 0: with two lines in the first text, two added lines give X and Y 2 and
    // Range 2, while a change in the first line gives X and Y 0 and Range 1.
    const std::vector<Case> cases = {
        {QStringLiteral("a\nb"), QStringLiteral("a\nb"), false, {}},
        // Lines added at the end: an insertion after the last line of the first text.
        {QStringLiteral("a\nb"), QStringLiteral("a\nb\nc\nd"), false, {TChangeRec{ckAdd, 2, 2, 2, 0, 0}}},
        {QStringLiteral("a b\nc"), QStringLiteral("a\tb\nc"), true, {}},
        {QStringLiteral("a b\nc"), QStringLiteral("a\tb\nc"), false, {TChangeRec{ckModify, 0, 0, 1, 0, 0}}},
    };
    for (const Case &c : cases) {
        text1 = c.text1;
        text2 = c.text2;
        ignoreWhitespace = c.ignoreWhitespace;
        results.clear();
        start();
        ASSERT_TRUE(waitForRuns(1));
        ASSERT_EQ(results.size(), 1u);
        // A fatal check, because the loop below indexes the actual changes by the expected count.
        ASSERT_EQ(results[0].Changes.size(), c.changes.size()) << c.text2.toStdString();
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            EXPECT_EQ(results[0].Changes[i].Kind, c.changes[i].Kind);
            EXPECT_EQ(results[0].Changes[i].X, c.changes[i].X);
            EXPECT_EQ(results[0].Changes[i].Y, c.changes[i].Y);
            EXPECT_EQ(results[0].Changes[i].Range, c.changes[i].Range);
        }
    }
}

TEST_F(SilentCompareTest, ManyWakesDuringAComparisonGiveOneMore)
{
    text1 = QStringLiteral("a");
    text2 = QStringLiteral("b");
    // The 25 wakes arrive while the first comparison is under way and must merge into one pending
    // run, so two fetches follow and not 26. The hook uses compare, which start() must have stored
    // by then.
    onFetch = [this] {
        if (fetches == 1)
            for (int i = 0; i < 25; ++i)
                compare->WakeUpThread();
    };
    start();
    ASSERT_TRUE(waitForRuns(2));
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(compare->appliedCount(), 2);

    compare->WakeUpThread();
    ASSERT_TRUE(waitForRuns(3));
    EXPECT_EQ(fetches, 3);
}

TEST_F(SilentCompareTest, ResultOfTextsEditedMeanwhileIsDropped)
{
    text1 = QStringLiteral("a");
    text2 = QStringLiteral("a");
    // The edit is queued and not made here, so this fetch still returns two equal texts with count
    // 1. The edit raises the count to 2 when the event loop delivers it.
    onFetch = [this] {
        if (fetches == 1) {
            // An edit right after the texts were read: new texts, a new count and a wake.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] {
                    text2 = QStringLiteral("a\nb");
                    ++generation;
                    compare->WakeUpThread();
                },
                Qt::QueuedConnection);
        }
    };
    start();
    // The first result may be applied before the edit is delivered or dropped after it, so the sum
    // of both counters is awaited: two applied, or one applied and one dropped.
    ASSERT_TRUE(waitUntil([&] { return compare->appliedCount() + compare->droppedCount() >= 2 && compare->isIdle(); }));
    ASSERT_EQ(results.size(), std::size_t(compare->appliedCount()));
    // Whatever the order, the last result applied is that of the edited texts.
    ASSERT_FALSE(results.empty());
    ASSERT_EQ(results.back().Changes.size(), 1u);
    EXPECT_EQ(results.back().Changes[0].Kind, ckAdd);
    EXPECT_EQ(results.back().Generation, generation);
}

TEST_F(SilentCompareTest, DestroyedDuringALongComparisonReturnsAndAppliesNothing)
{
    QStringList lines1;
    QStringList lines2;
    // Every seventh number changes its sign, except 0, which gives 28571 differing lines spread
    // over the text and keeps the comparison busy while the object is destroyed.
    for (int i = 0; i < 200000; ++i) {
        lines1 << QString::number(i);
        lines2 << QString::number(i % 7 == 0 ? -i : i);
    }
    text1 = lines1.join(QLatin1Char('\n'));
    text2 = lines2.join(QLatin1Char('\n'));
    start();
    // Waits for the fetch and not for a result, so that the worker already holds its texts when
    // the object goes.
    ASSERT_TRUE(waitUntil([&] { return fetches == 1; }));
    compare.reset();
    TSilentCompare::waitForAllWorkers();
    EXPECT_TRUE(results.empty());
}

} // namespace
