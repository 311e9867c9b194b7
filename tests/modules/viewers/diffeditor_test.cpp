/*
 * Checks how two or three text editors are compared, merged and scrolled together. In the first
 * fixture a pair object compares the editors on a worker, and its results arrive through queued
 * calls, so tests must wait for them before they look at records. Merges and edits make those
 * records outdated until the next comparison is applied. The second fixture sets records by hand
 * and needs no worker, which leaves only the scrolling arithmetic to test.
 */
#include "modules/viewers/diffeditor.h"

#include "viewers_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Two shown editors, left and right, compared in the background.
class DiffEditorTest : public ::testing::Test
{
protected:
    // The pair was given plain pointers to both editors, so it goes before them. The wait at the
    // end keeps a worker of this test from running on into the next one.
    void TearDown() override
    {
        pair.reset();
        left.reset();
        right.reset();
        TSilentCompare::waitForAllWorkers();
    }

    // Both texts are in place before the pair is created. The assertion at the end leaves only
    // this helper when it fails, not the calling test.
    void open(const QString &leftText, const QString &rightText)
    {
        left = std::make_unique<TMyMemo>(nullptr, dmLeft);
        right = std::make_unique<TMyMemo>(nullptr, dmRight);
        for (TMyMemo *memo : {left.get(), right.get()}) {
            memo->resize(400, 300);
            memo->show();
        }
        left->setText(leftText);
        right->setText(rightText);
        left->setLinkedMemo(right.get());
        right->setLinkedMemo(left.get());
        // The first callback reads the fixture's field when it is called, so a test sets the field
        // before open(). The other two options stay off.
        pair = std::make_unique<TDiffEditorPair>(left.get(), right.get(), [this] { return ignoreWhitespace; },
                                                 [] { return false; }, [] { return false; });
        ASSERT_TRUE(waitForComparison());
    }

    // Delivers queued calls until a comparison of the current texts is applied.
    bool waitForComparison()
    {
        // Idle alone isn't enough, since right after an edit the new comparison may not have
        // begun. The second condition asks that the records belong to the present texts.
        return viewerstest::waitUntil([this] { return pair->Compare().isIdle() && left->ChangesCurrent(right.get()); });
    }

    // The editor takes mouse input on its viewport, so the event goes there and positions are
    // viewport coordinates.
    static void mouse(TMyMemo &memo, QEvent::Type type, QPoint pos)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(pos), memo.viewport()->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(memo.viewport(), &event);
    }
    // A point in the button strip on the given line.
    static QPoint buttonOf(TMyMemo &memo, int line)
    {
        // Five pixels in from the right edge and two below the line's top. The line must be on
        // screen, as the height is counted from the current top line.
        return QPoint(memo.viewport()->width() - 5, (line - memo.TopLine()) * memo.LineHeight() + 2);
    }
    // Line breaks are folded to LF, so the expected texts don't depend on which break the editor
    // inserts.
    static QString normalized(const TMyMemo &memo)
    {
        return memo.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    bool ignoreWhitespace = false;
    std::unique_ptr<TMyMemo> left;
    std::unique_ptr<TMyMemo> right;
    std::unique_ptr<TDiffEditorPair> pair;
};

TEST_F(DiffEditorTest, RecordsOfTheComparison)
{
    struct Case { QString left; QString right; bool ignoreWhitespace; int count; int from1; int to1; int from2; int to2; TChangeKind kind; };
    const Case cases[] = {
        {QStringLiteral("a\nb"), QStringLiteral("a\nb"), false, 0, 0, 0, 0, 0, ckNone},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb\nc\nd"), false, 1, 3, 2, 3, 4, ckAdd},
        {QStringLiteral("a\nx\ny\nb"), QStringLiteral("a\nb"), false, 1, 2, 3, 2, 1, ckDelete},
        {QStringLiteral("a b\nc"), QStringLiteral("a\tb\nc"), true, 0, 0, 0, 0, 0, ckNone},
        {QStringLiteral("a b\nc"), QStringLiteral("a\tb\nc"), false, 1, 1, 1, 1, 1, ckModify},
    };
    for (const Case &c : cases) {
        ignoreWhitespace = c.ignoreWhitespace;
        open(c.left, c.right);
        ASSERT_EQ(left->Changes().Count(), c.count) << c.right.toStdString();
        ASSERT_EQ(right->Changes().Count(), c.count);
        // Equal texts leave no record to look into.
        if (c.count == 0)
            continue;
        const TChangeRecObject *a = left->Changes().Items(0);
        const TChangeRecObject *b = right->Changes().Items(0);
        // The two editors hold one record each for the same change, and a merge needs to get from
        // either to the other.
        EXPECT_EQ(a->OtherSide, b);
        EXPECT_EQ(b->OtherSide, a);
        EXPECT_EQ(a->MemoOtherSide, right.get());
        EXPECT_EQ(std::tuple(a->FromLine, a->ToLine, b->FromLine, b->ToLine, a->ChangeType, b->ChangeType),
                  std::tuple(c.from1, c.to1, c.from2, c.to2, c.kind, c.kind));
        // Deleted lines don't exist on the right, so the line at the insertion point keeps no
        // colour there.
        EXPECT_EQ(right->LineType(c.from2), c.kind == ckDelete ? ckNone : c.kind);
    }
}

TEST_F(DiffEditorTest, QuickMergeCopiesTheChangeIntoTheNeighbour)
{
    // fromRight names the editor whose version wins: its record is merged and the other editor's
    // text changes.
    struct Case { QString left; QString right; bool fromRight; QString leftAfter; QString rightAfter; };
    const Case cases[] = {
        // Lines added at the end, merged back into the left editor.
        {QStringLiteral("a\nb"), QStringLiteral("a\nb\nc\nd"), true, QStringLiteral("a\nb\nc\nd"), QStringLiteral("a\nb\nc\nd")},
        {QStringLiteral("a\nb\n"), QStringLiteral("a\nb\nc\n"), true, QStringLiteral("a\nb\nc\n"), QStringLiteral("a\nb\nc\n")},
        {QStringLiteral("a\nx\nb"), QStringLiteral("a\ny\nb"), false, QStringLiteral("a\nx\nb"), QStringLiteral("a\nx\nb")},
        // Lines only on the left, merged from the right: they go, with their line breaks.
        {QStringLiteral("a\nx\ny\nb"), QStringLiteral("a\nb"), true, QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\nx\ny\nb"), QStringLiteral("a\nb"), false, QStringLiteral("a\nx\ny\nb"), QStringLiteral("a\nx\ny\nb")},
    };
    for (const Case &c : cases) {
        open(c.left, c.right);
        TMyMemo &from = c.fromRight ? *right : *left;
        ASSERT_EQ(from.Changes().Count(), 1) << c.left.toStdString();
        // Read before the merge, so the later colour check uses the line where the change stood.
        const int line = from.Changes().Items(0)->FromLine;
        ASSERT_TRUE(from.QuickMerge(0));
        // The merged change loses its colours at once, in both editors.
        EXPECT_EQ(from.Changes().Items(0)->ChangeType, ckNone);
        EXPECT_EQ(from.LineType(line), ckNone);
        EXPECT_EQ(normalized(*left), c.leftAfter);
        EXPECT_EQ(normalized(*right), c.rightAfter);
        // After the merge both texts are equal, so the next comparison must leave both lists
        // empty.
        ASSERT_TRUE(waitForComparison());
        EXPECT_EQ(left->Changes().Count(), 0);
        EXPECT_EQ(right->Changes().Count(), 0);
    }
}

TEST_F(DiffEditorTest, RecordsOfEditedTextsDoNotMerge)
{
    open(QStringLiteral("a\nx\nb"), QStringLiteral("a\ny\nb"));
    // The test holds the worker off by not delivering its calls between the edit and the merge.
    left->insertAt(QStringLiteral("new\n"), 0, 0);
    // The inserted line shifted everything below it, so the old records would copy to the wrong
    // place. Both directions must refuse, although only the left text was edited.
    EXPECT_FALSE(left->QuickMerge(0));
    EXPECT_FALSE(right->QuickMerge(0));
    EXPECT_EQ(normalized(*right), QStringLiteral("a\ny\nb"));
    ASSERT_TRUE(waitForComparison());
    // The fresh comparison finds the inserted line and the x against y change. The last index on
    // the right is the latter, and it can be merged again.
    ASSERT_EQ(left->Changes().Count(), 2);
    EXPECT_TRUE(right->QuickMerge(right->Changes().Count() - 1));
}

TEST_F(DiffEditorTest, ButtonPressReleasedElsewhereMergesNothing)
{
    open(QStringLiteral("a\nx\nb"), QStringLiteral("a\ny\nb"));
    const QPoint button = buttonOf(*right, 2);
    mouse(*right, QEvent::MouseButtonPress, button);
    // The index of the pressed change is kept until release, while the painted state follows the
    // pointer.
    EXPECT_EQ(right->ButtonIndex(), 0);
    EXPECT_TRUE(right->ButtonPainted());
    // Leaving the button pops it up; coming back presses it again.
    mouse(*right, QEvent::MouseMove, QPoint(10, button.y()));
    EXPECT_FALSE(right->ButtonPainted());
    mouse(*right, QEvent::MouseMove, button);
    EXPECT_TRUE(right->ButtonPainted());
    mouse(*right, QEvent::MouseMove, buttonOf(*right, 3));
    mouse(*right, QEvent::MouseButtonRelease, buttonOf(*right, 3));
    EXPECT_EQ(right->ButtonIndex(), -1);
    EXPECT_FALSE(right->ButtonPainted());
    EXPECT_EQ(normalized(*left), QStringLiteral("a\nx\nb"));

    // A press and release on the button merges.
    mouse(*right, QEvent::MouseButtonPress, button);
    mouse(*right, QEvent::MouseButtonRelease, button);
    // The button belongs to the right editor, so its y replaces the left's x.
    EXPECT_EQ(normalized(*left), QStringLiteral("a\ny\nb"));
    EXPECT_EQ(right->ButtonIndex(), -1);
}

} // namespace

namespace {

// Three shown editors of 60 numbered lines with records set directly: the left has
// lines 5-7 that the centre lacks, the right has lines 20-29 that the centre lacks.
class DiffEditorSyncTest : public ::testing::Test
{
protected:
    // All three texts are the same 60 lines, since the scrolling rule looks at the records and not
    // at the contents.
    void SetUp() override
    {
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << QString::number(i);
        for (TMyMemo *memo : {&left, &centre, &right}) {
            memo->setText(lines.join(QLatin1Char('\n')));
            memo->resize(300, 200);
            memo->show();
        }
        // X and Y are 0-based; left is the first text against the centre.
        TMyMemo::ApplyComparison(left, centre, {TChangeRec{ckDelete, 4, 4, 3, 0, 0}});
        TMyMemo::ApplyComparison(centre, right, {TChangeRec{ckAdd, 16, 19, 10, 0, 0}, TChangeRec{ckModify, 30, 40, 2, 0, 0}});
    }

    TMyMemo left{nullptr, dmLeft};
    TMyMemo centre{nullptr, dmCenter};
    TMyMemo right{nullptr, dmRight};
};

TEST_F(DiffEditorSyncTest, ShiftRuleThroughTheCentre)
{
    // Going from right to centre takes off 10 once past the right's extra lines, and from centre
    // to left adds 3: right 35 gives centre 25 and left 28. At right 10 only the 3 applies, and
    // above all changes the tops are equal.
    struct Case { TMyMemo *scrolled; int top; int left; int centre; int right; };
    const Case cases[] = {
        {&right, 35, 28, 25, 35},  // from the right: the centre first, then the left
        {&right, 10, 13, 10, 10},
        {&left, 12, 12, 9, 9},
        {&centre, 20, 23, 20, 30},
        {&centre, 3, 3, 3, 3},
    };
    for (const Case &c : cases) {
        // The setter counts lines from 0, TopLine() from 1.
        c.scrolled->setFirstVisibleLine(c.top - 1);
        SyncVerticalScroll(*c.scrolled, left, &centre, right);
        EXPECT_EQ(std::tuple(left.TopLine(), centre.TopLine(), right.TopLine()), std::tuple(c.left, c.centre, c.right))
            << c.top;
    }
}

} // namespace
