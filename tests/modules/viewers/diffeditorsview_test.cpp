/*
 * Tests the whole comparison view: it builds one from two or three texts, lets its pairs compare
 * in the background and reads the editors back. Each test opens the view through the fixture,
 * which returns once the neighbouring editors hold records for their present texts. After a change
 * of text or option the wait has to be repeated before records are read, whereas an export takes
 * the texts at once.
 */
#include "modules/viewers/diffeditorsview.h"

#include "model/diff/diffexception.h"

#include "../../harness/test_support.h"
#include "viewers_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both ends are included and the last line has no break, so callers join blocks with a break of
// their own.
QString numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QString::number(i);
    return lines.join(QLatin1Char('\n'));
}

TDiffExportSide side(TDiffMemoPosition position, const QString &text)
{
    TDiffExportSide s;
    s.Position = position;
    s.Text = text;
    s.FilePath = QStringLiteral("f.sql");
    return s;
}

// A shown view whose comparisons the test waits for.
class DiffEditorsViewTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The view goes first, then the wait lets workers still busy for it finish before the next
        // test.
        view.reset();
        TSilentCompare::waitForAllWorkers();
    }
    void open(const std::vector<TDiffExportSide> &sides)
    {
        view = std::make_unique<TDiffEditorsView>(sides);
        view->resize(900, 300);
        view->show();
        ASSERT_TRUE(waitForComparisons());
    }
    bool waitForComparisons()
    {
        // Each pair must be idle, and the records must match the present texts for each pair of
        // neighbours: left with centre and centre with right, or left with right when there is no
        // centre.
        return viewerstest::waitUntil([this] {
            for (int i = 0; i < view->PairCount(); ++i)
                if (!view->Pair(i).Compare().isIdle())
                    return false;
            const TMyMemo *centre = view->Editor(dmCenter);
            const TMyMemo *left = view->Editor(dmLeft);
            const TMyMemo *right = view->Editor(dmRight);
            return centre ? left->ChangesCurrent(centre) && centre->ChangesCurrent(right) : left->ChangesCurrent(right);
        });
    }

    std::unique_ptr<TDiffEditorsView> view;
};

TEST_F(DiffEditorsViewTest, ThreeEditorsComparedPairByPairAndScrolledInStep)
{
    // The centre lacks the left's lines 5-7 (three lines) and has ten lines the right lacks.
    const QString base = numbered(1, 4) + QStringLiteral("\n") + numbered(8, 80);
    open({side(dmLeft, numbered(1, 80)), side(dmCenter, base),
          side(dmRight, numbered(1, 4) + QStringLiteral("\n") + numbered(8, 20) + QStringLiteral("\n") + numbered(31, 80))});
    ASSERT_EQ(view->PairCount(), 2);
    TMyMemo *left = view->Editor(dmLeft);
    TMyMemo *centre = view->Editor(dmCenter);
    TMyMemo *right = view->Editor(dmRight);
    EXPECT_EQ(left->Changes().Count(), 1);
    // The centre has one record for each neighbour in the same list.
    EXPECT_EQ(centre->Changes().Count(), 2);
    EXPECT_EQ(right->Changes().Count(), 1);

    // Top line 30 of the right shows "43": the centre skips its ten extra lines, then
    // the left its three.
    right->setFirstVisibleLine(29);
    viewerstest::waitUntil([&] { return centre->TopLine() == 40 && left->TopLine() == 43; });
    EXPECT_EQ(std::tuple(left->TopLine(), centre->TopLine(), right->TopLine()), std::tuple(43, 40, 30));
    // text() counts lines from 0 and includes the line's break.
    EXPECT_EQ(left->text(42), QStringLiteral("43\n"));
}

TEST_F(DiffEditorsViewTest, ExportsTakeTheCurrentTextsAndOptions)
{
    open({side(dmLeft, QStringLiteral("a\nb")), side(dmRight, QStringLiteral("a\nB"))});
    EXPECT_EQ(view->Editor(dmLeft)->Changes().Count(), 1);
    // Changing the option starts a new comparison, so the records must be waited for again. With
    // case ignored, b and B are equal and the change disappears.
    view->setIgnoreCase(true);
    ASSERT_TRUE(waitForComparisons());
    EXPECT_EQ(view->Editor(dmLeft)->Changes().Count(), 0);

    view->Editor(dmRight)->setText(QStringLiteral("a\nB\nc"));
    // Taken right after the edit without waiting: the export must carry the editor's text, not the
    // one last compared.
    const TDiffExportSource source = view->ExportSource(QStringLiteral("EMP\\Text"));
    ASSERT_EQ(source.Sides.size(), 2u);
    EXPECT_EQ(source.Sides[1].Text, QStringLiteral("a\nB\nc"));
    EXPECT_TRUE(source.IgnoreCase);
    EXPECT_EQ(source.Sides[0].FilePath, QStringLiteral("f.sql"));
    ASSERT_TRUE(waitForComparisons());
    EXPECT_EQ(view->Editor(dmRight)->Changes().Count(), 1);
}

TEST(DiffEditorsView, NeedsTwoOrThreeTexts)
{
    testsupport::expectRaises<DiffException>(
        [] { TDiffEditorsView view({side(dmLeft, QStringLiteral("a"))}); },
        QStringLiteral("A difference view needs two or three texts, not 1."));
}

} // namespace
