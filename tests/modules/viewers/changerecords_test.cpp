/*
 * Exercises the ordered list of change records an editor keeps against its neighbours, and the
 * pixel arithmetic of the strips drawn from such records. One fixture fills a list with
 * overlapping, empty and one-line ranges for two neighbours, and the tests query it by line, by
 * visible range and by neighbour. Lines are 1-based, record indexes 0-based, and a range whose
 * last line is one less than its first marks an insertion point that covers no line.
 */
#include "modules/viewers/changerecords.h"

#include <QLine>
#include <QObject>
#include <QRect>

#include <gtest/gtest.h>

namespace {

// A centre editor's list with records against two neighbours, added out of order.
class ChangeRecListTest : public ::testing::Test
{
protected:
    // Sorted, the indexes used below are: 0 for 3-4 (right), 1 for 10-12 (left), 2 for 11-15
    // (right), 3 for the insertion point at 20 (left) and 4 for 30 (right).
    void SetUp() override
    {
        list.AddChange(10, 12, nullptr, &left, ckModify);
        list.AddChange(20, 19, nullptr, &left, ckAdd);      // insertion point after line 19
        list.AddChange(3, 4, nullptr, &right, ckDelete);    // earlier: goes first
        list.AddChange(11, 15, nullptr, &right, ckModify);  // overlaps the left pair's change
        list.AddChange(30, 30, nullptr, &right, ckAdd);
    }

    QObject left;
    QObject right;
    TChangeRecList list;
};

TEST_F(ChangeRecListTest, RecordsStaySortedByFirstLine)
{
    std::vector<int> from;
    for (int i = 0; i < list.Count(); ++i)
        from.push_back(list.Items(i)->FromLine);
    EXPECT_EQ(from, (std::vector<int>{3, 10, 11, 20, 30}));
}

TEST_F(ChangeRecListTest, LineTypeAndLocate)
{
    struct Case { int line; TChangeKind type; int next; int prev; };
    const Case cases[] = {
        {1, ckNone, 0, -1},  {3, ckDelete, 1, -1}, {4, ckDelete, 1, 0},  {5, ckNone, 1, 0},
        {10, ckModify, 2, 0}, {13, ckModify, 3, 2}, {15, ckModify, 3, 2}, {16, ckNone, 3, 2},
        {19, ckNone, 3, 2},  {20, ckNone, 4, 2},   {30, ckAdd, -1, 3},   {31, ckNone, -1, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list.LineType(c.line), c.type) << c.line;
        EXPECT_EQ(list.LocateNextChange(c.line), c.next) << c.line;
        EXPECT_EQ(list.LocatePrevChange(c.line), c.prev) << c.line;
    }
}

TEST_F(ChangeRecListTest, VisibleRange)
{
    struct Case { int top; int lines; int start; int end; };
    const Case cases[] = {
        {1, 5, 0, 0}, {12, 5, 1, 2}, {16, 3, 2, 2}, {20, 5, 3, 3}, {21, 5, 4, 3}, {25, 10, 4, 4}, {40, 10, 5, 4},
    };
    for (const Case &c : cases) {
        int start = -9;
        int end = -9;
        list.LocateMemoChangeRange(c.top, c.lines, start, end);
        EXPECT_EQ(start, c.start) << c.top;
        EXPECT_EQ(end, c.end) << c.top;
    }
    TChangeRecList empty;
    int start = -9;
    int end = -9;
    empty.LocateMemoChangeRange(1, 10, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, -1);
}

TEST_F(ChangeRecListTest, EmptyChangesForgetsOnlyOneNeighbour)
{
    list.EmptyChanges(&right);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->FromLine, 10);
    EXPECT_EQ(list.LineType(13), ckNone);
    EXPECT_EQ(list.LineType(12), ckModify);
    list.EmptyChanges(&left);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.LineType(10), ckNone);
}

TEST(DiffStrips, Geometry)
{
    EXPECT_EQ(diffstrips::lineAt(5, 0, 14), 5);
    EXPECT_EQ(diffstrips::lineAt(5, 13, 14), 5);
    EXPECT_EQ(diffstrips::lineAt(5, 14, 14), 6);

    // 200 lines in a 100-pixel strip 10 pixels wide.
    EXPECT_EQ(diffstrips::overviewWindow(1, 50, 200, 10, 100), QRect(QPoint(2, 0), QPoint(6, 24)));
    // 180 of 200 lines put the top at pixel 90; the 50 visible lines would reach pixel 115, so the
    // bottom is cut to the strip's last pixel, 99.
    EXPECT_EQ(diffstrips::overviewWindow(181, 50, 200, 10, 100), QRect(QPoint(2, 90), QPoint(6, 99)));
    EXPECT_EQ(diffstrips::overviewChange(11, 20, 200, 10, 100), QRect(QPoint(1, 5), QPoint(7, 10)));
    // An insertion point and a one-line change are at least one pixel high.
    EXPECT_EQ(diffstrips::overviewChange(11, 10, 200, 10, 100), QRect(QPoint(1, 5), QPoint(7, 6)));
    // A text of no lines gives a null rectangle, where scaling by the line count would divide by
    // zero.
    EXPECT_TRUE(diffstrips::overviewWindow(1, 50, 0, 10, 100).isNull());

    const diffstrips::Span insertion = diffstrips::changeSpan(8, 7, 5, 10);
    // (8 - 5) lines of 10 pixels put the span at 30; its end lies above its start, which is how an
    // insertion point is told from a line.
    EXPECT_EQ(insertion.y1, 30);
    EXPECT_LT(insertion.y2, insertion.y1);

    TChangeRecObject left{8, 9, nullptr, nullptr, ckModify};
    TChangeRecObject right{2, 1, &left, nullptr, ckModify};
    // The records point at each other, so one link can be set only once both exist.
    left.OtherSide = &right;
    // Left lines 8-9 from top line 5 at 10 px: 30..49; right insertion after line 1 at top 1: z 10..10.
    EXPECT_EQ(diffstrips::connectorLine(left, 5, 10, 1, 12), QLine(4, 39, 30, 12));
}

} // namespace
