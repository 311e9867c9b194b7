/*
 * Checks how TDiff aligns two or three lists of items in place, and how TDiffItemList builds and
 * guards its entries. Tables of short texts go through listOf into CompareItems, and rows turns
 * the aligned lists into one string to hold against the expected rows. A random test then checks
 * rules that must hold for any input, and the remaining tests cover the change records, kept
 * marks, text splitting, index checks and the item comparison.
 */
#include "model/diff/diffengine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>
#include <set>

namespace diffitemstest {

// A lone "." stands for an empty row and is appended as null, so no case can use an item with that
// text.
TDiffItemList listOf(const QStringList &texts)
{
    TDiffItemList list;
    for (const QString &text : texts) {
        if (text == QLatin1String("."))
            list.Append(nullptr);
        else
            list.Add(text, nullptr);
    }
    return list;
}

// An entry as text: "." for an empty row, else the text, then "+" added, "-" deleted,
// "~" modified, and "^" when the move detection put it there.
QString entryText(const TDiffItem *item)
{
    if (!item)
        return QStringLiteral(".");
    // Indexed by Change, so the order here must follow the numeric values of the change kinds.
    static const char *const marks[] = {"", "+", "-", "~"};
    return item->Text + QLatin1String(marks[item->Change]) + (item->ChangePos ? "^" : "");
}

// The rows of row-aligned lists, "first|second|..." each, joined by " / ".
std::string rows(std::initializer_list<const TDiffItemList *> lists)
{
    QStringList result;
    const int count = (*lists.begin())->Count();
    // A different length is reported without stopping; if a list is shorter than the first, Items
    // then throws at its missing row.
    for (const TDiffItemList *list : lists)
        EXPECT_EQ(list->Count(), count);
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        for (const TDiffItemList *list : lists)
            cells << entryText(list->Items(r));
        result << cells.join('|');
    }
    return result.join(" / ").toStdString();
}

// Joins the expected rows just as the overload above does, so a failure prints both whole
// alignments for comparison.
std::string rows(const QStringList &expected)
{
    return expected.join(" / ").toStdString();
}

struct TwoWayCase
{
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char *name;
    QStringList first;
    QStringList second;
    bool ignoreCase;
    // When false, a delete and an add in the same gap share a row as a modify: "B~|X~". When true,
    // they stay in two rows, and a deleted item may move to the row of an added one with the same
    // text.
    bool convert;
    QStringList expected; // "first|second" per row
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes; it
// has to stay in the namespace of the struct.
void PrintTo(const TwoWayCase &c, std::ostream *os)
{
    *os << c.name;
}

class TwoWayAlignment : public testing::TestWithParam<TwoWayCase>
{};

TEST_P(TwoWayAlignment, GivesTheExpectedRows)
{
    const TwoWayCase &c = GetParam();
    TDiffItemList first = listOf(c.first);
    TDiffItemList second = listOf(c.second);
    ASSERT_TRUE(TDiff().CompareItems(first, second, c.ignoreCase, c.convert, -1));
    EXPECT_EQ(rows({&first, &second}), rows(c.expected));
}

// In SwapMovesTheItem the plain alignment is "A-|.", "B|B", ".|A+". The first list's A then moves
// down to its twin, which leaves ".|." at the top, and only the moved side gets "^". In
// TopmostUnpairedItemMoves two deleted A's could fill the last row; the upper one goes and the
// lower one stays deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoWayAlignment,
    testing::Values(
        TwoWayCase{"SwapMovesTheItem", {"A", "B"}, {"B", "A"}, false, true, {".|.", "B|B", "A^|A"}},
        TwoWayCase{"SwapWithoutMoves", {"A", "B"}, {"B", "A"}, false, false, {"A-|.", "B|B", ".|A+"}},
        TwoWayCase{"RenameBecomesTwoRows", {"A", "B"}, {"A", "X"}, false, true, {"A|A", "B-|.", ".|X+"}},
        TwoWayCase{"RenameAsModify", {"A", "B"}, {"A", "X"}, false, false, {"A|A", "B~|X~"}},
        TwoWayCase{"CaseIgnored", {"abc", "d"}, {"ABC", "d"}, true, false, {"abc|ABC", "d|d"}},
        TwoWayCase{"CaseKept", {"abc"}, {"ABC"}, false, false, {"abc~|ABC~"}},
        // Empty rows match only each other, whatever text an item holds.
        TwoWayCase{"EmptyRowMatchesNoText", {".", "x"}, {"^%1~`*}", "x"}, false, false, {".|^%1~`*}~", "x|x"}},
        TwoWayCase{"EmptyRowsMatchEachOther", {"a", ".", "b"}, {"a", ".", "c"}, false, false,
                   {"a|a", ".|.", "b~|c~"}},
        // An item is one entry even when its text holds a line break.
        TwoWayCase{"TextWithLineBreak", {"a\nb", "c"}, {"a", "b", "c"}, false, false,
                   {"a\nb~|a~", ".|b+", "c|c"}},
        // Only an unpaired item moves; one that already stands beside its twin stays.
        TwoWayCase{"PairedItemIsNotTaken", {"A", "B"}, {"A", "B", "A"}, false, true, {"A|A", "B|B", ".|A+"}},
        TwoWayCase{"TopmostUnpairedItemMoves", {"A", "x", "A", "y"}, {"x", "y", "A"}, false, true,
                   {".|.", "x|x", "A-|.", "y|y", "A^|A"}}),
    [](const testing::TestParamInfo<TwoWayCase> &info) { return std::string(info.param.name); });

// The base stands in the middle, as in the call. An item that both sides added alike carries no
// mark: "b|.|b".
struct ThreeWayCase
{
    const char *name;
    QStringList old;
    QStringList base;
    QStringList neu;
    bool convert;
    QStringList expected; // "old|base|new" per row
};

void PrintTo(const ThreeWayCase &c, std::ostream *os)
{
    *os << c.name;
}

class ThreeWayAlignment : public testing::TestWithParam<ThreeWayCase>
{};

// Case is ignored in all of these; only the convert flag changes from case to case.
TEST_P(ThreeWayAlignment, GivesTheExpectedRows)
{
    const ThreeWayCase &c = GetParam();
    TDiffItemList old = listOf(c.old);
    TDiffItemList base = listOf(c.base);
    TDiffItemList neu = listOf(c.neu);
    ASSERT_TRUE(TDiff().CompareItems(old, base, neu, true, c.convert, -1));
    EXPECT_EQ(rows({&old, &base, &neu}), rows(c.expected));
}

// In OneSideModifies the base entry is marked together with the side that changed, while the side
// equal to the base stays unmarked. In OldSideMoves the old b ends beside its twins, and no empty
// row remains where it stood, unlike the two-way swap, which keeps ".|.".
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreeWayAlignment,
    testing::Values(
        ThreeWayCase{"BothAddTheSameLine", {"a", "b", "c"}, {"a", "c"}, {"a", "b", "c"}, true,
                     {"a|a|a", "b|.|b", "c|c|c"}},
        ThreeWayCase{"OneSideDeletes", {"a", "c"}, {"a", "b", "c"}, {"a", "b", "c"}, true,
                     {"a|a|a", ".|b|b", "c|c|c"}},
        ThreeWayCase{"OneSideAdds", {"a", "c"}, {"a", "c"}, {"a", "n", "c"}, true,
                     {"a|a|a", ".|.|n+", "c|c|c"}},
        ThreeWayCase{"BothAddOtherLines", {"a", "x", "c"}, {"a", "c"}, {"a", "y", "c"}, true,
                     {"a|a|a", "x+|.|.", ".|.|y+", "c|c|c"}},
        ThreeWayCase{"BothAddOtherLinesAsModify", {"a", "x", "c"}, {"a", "c"}, {"a", "y", "c"}, false,
                     {"a|a|a", "x~|.|y~", "c|c|c"}},
        ThreeWayCase{"OneSideModifies", {"a", "b2"}, {"a", "b"}, {"a", "b"}, false, {"a|a|a", "b2~|b~|b"}},
        ThreeWayCase{"OldSideMoves", {"b", "a", "c"}, {"a", "b", "c"}, {"a", "b", "c"}, true,
                     {"a|a|a", "b^|b|b", "c|c|c"}},
        // Both sides added x at different places: the old side's x joins the new side's row.
        ThreeWayCase{"BothAddOneItemAtOtherPlaces", {"x", "a", "b"}, {"a", "b"}, {"a", "b", "x"}, true,
                     {"a|a|a", "b|b|b", "x|.|x"}},
        ThreeWayCase{"AllEmpty", {}, {}, {}, true, {}}),
    [](const testing::TestParamInfo<ThreeWayCase> &info) { return std::string(info.param.name); });

// The records describe the line compare before any move: although A ends up moved, they still show
// a delete and an add. X and Y index the lists as they were passed in, so the add has X 2, behind
// the last item of the first list, and Y 1, the A of the second.
TEST(ItemAlignment, KeepsTheRecordsOfItsLineCompare)
{
    TDiffItemList first = listOf({"A", "B"});
    TDiffItemList second = listOf({"B", "A"});
    TDiff diff;
    ASSERT_TRUE(diff.CompareItems(first, second, false, true, -1));
    ASSERT_EQ(diff.ChangeCount(), 2);
    const TChangeRec top = diff.GetChanges(0);
    const TChangeRec bottom = diff.GetChanges(1);
    EXPECT_EQ((std::vector<int>{top.Kind, top.X, top.Y, top.Range}), (std::vector<int>{ckDelete, 0, 0, 1}));
    EXPECT_EQ((std::vector<int>{bottom.Kind, bottom.X, bottom.Y, bottom.Range}), (std::vector<int>{ckAdd, 2, 1, 1}));
}

TEST(ItemAlignment, UnchangedEntriesKeepTheirKind)
{
    TDiffItemList first = listOf({"a", "b"});
    TDiffItemList second = listOf({"a", "c"});
    // A mark set before the compare survives on a row whose texts match, so the result shows
    // "a~|a". Lists that are used again bring their old marks along.
    first[0]->Change = ckModify;
    ASSERT_TRUE(TDiff().CompareItems(first, second, false, false, -1));
    EXPECT_EQ(rows({&first, &second}), rows({"a~|a", "b~|c~"}));
}

// Properties every alignment keeps, over random lists: equal counts, every item exactly once,
// the order of each list where nothing moves, and equal texts in a row where items move.
QStringList randomNames(std::mt19937 &rng)
{
    QStringList names;
    // Up to nine names are drawn from six letters, so longer lists are sure to hold duplicates,
    // and empty lists occur as well.
    const int count = std::uniform_int_distribution<int>(0, 9)(rng);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int i = 0; i < count; ++i)
        names << QString(QChar(u'a' + pick(rng)));
    return names;
}

// Compares pointers, not texts, so two items with the same text that changed places are still
// noticed. Empty rows are skipped. Without the order check, the multisets still reveal a lost or
// doubled item.
void expectSameItems(const TDiffItemList &aligned, const std::vector<TDiffItem *> &original, bool inOrder)
{
    std::vector<TDiffItem *> present;
    for (TDiffItem *item : aligned.Entries())
        if (item)
            present.push_back(item);
    if (inOrder) {
        EXPECT_EQ(present, original);
    } else {
        EXPECT_EQ(std::multiset<TDiffItem *>(present.begin(), present.end()),
                  std::multiset<TDiffItem *>(original.begin(), original.end()));
    }
}

TEST(ItemAlignment, RandomListsKeepEveryItemInItsRow)
{
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 rng(16);
    for (int round = 0; round < 1500; ++round) {
        const bool convert = round % 2 == 0;
        TDiffItemList old = listOf(randomNames(rng));
        TDiffItemList base = listOf(randomNames(rng));
        TDiffItemList neu = listOf(randomNames(rng));
        // These are copies, taken before the compare rearranges the lists.
        const auto old0 = old.Entries(), base0 = base.Entries(), neu0 = neu.Entries();

        TDiffItemList twoFirst = listOf(randomNames(rng));
        TDiffItemList twoSecond = listOf(randomNames(rng));
        const auto first0 = twoFirst.Entries(), second0 = twoSecond.Entries();
        ASSERT_TRUE(TDiff().CompareItems(twoFirst, twoSecond, true, convert, -1));
        ASSERT_EQ(twoFirst.Count(), twoSecond.Count());
        // In a two-way compare only the first list's items move, so the second must keep its order
        // in every round.
        expectSameItems(twoFirst, first0, !convert);
        expectSameItems(twoSecond, second0, true);

        ASSERT_TRUE(TDiff().CompareItems(old, base, neu, true, convert, -1));
        ASSERT_EQ(old.Count(), base.Count());
        ASSERT_EQ(neu.Count(), base.Count());
        // With three lists either side may move its items towards the base, but the base itself
        // keeps its order.
        expectSameItems(old, old0, !convert);
        expectSameItems(base, base0, true);
        expectSameItems(neu, neu0, !convert);
        // Without moves a modify row pairs different texts, so the check below would not hold.
        if (!convert)
            continue;
        for (int r = 0; r < base.Count(); ++r) {
            std::set<QString> texts;
            for (const TDiffItem *item : {old[r], base[r], neu[r]})
                if (item)
                    texts.insert(item->Text);
            // A row may hold no item at all, hence at most one text and not exactly one.
            EXPECT_LE(texts.size(), 1u) << "row " << r << " in round " << round;
        }
        // Stops at the first bad round so that later ones do not bury its report.
        if (HasFailure())
            break;
    }
}

TEST(DiffItemList, SplitsTextAndHtmlIntoNumberedItems)
{
    // All three kinds of line break split the text, and the one at the end starts no fourth item.
    // The HTML has one line more than the text, which is ignored. Line counts from 1, the index
    // from 0.
    TDiffItemList list("one\r\ntwo\rthree\n", "<b>one</b>\n<i>two</i>\nthree\nextra");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1]->Text, "two");
    EXPECT_EQ(list[1]->HTML, "<i>two</i>");
    EXPECT_EQ(list[2]->Line, 3);
    EXPECT_EQ(list[2]->ItemObject, nullptr);

    // Without HTML an item uses its text for both, and an empty text gives no items, not one empty
    // item.
    TDiffItemList plain("x\ny");
    EXPECT_EQ(plain[1]->HTML, "y");
    EXPECT_EQ(TDiffItemList("").Count(), 0);
}

TEST(DiffItemList, RefusesShortHtmlAndBadIndexes)
{
    // Surplus HTML lines are accepted, but too few are refused, since the third item would have
    // none.
    EXPECT_THROW(TDiffItemList("a\nb\nc", "a\nb"), DiffException);
    TDiffItemList list = listOf({"a"});
    EXPECT_THROW(list.Items(1), DiffException);
    EXPECT_THROW(list.Items(-1), DiffException);
    // With one item, index 2 lies beyond even the place right behind the last entry.
    EXPECT_THROW(list.Insert(2, nullptr), DiffException);
    EXPECT_THROW(list.Delete(1), DiffException);
}

// The first pair differs only in the case of ASCII letters and matches; the second pair, outside
// ASCII, must not. A null item is simply not the same.
TEST(DiffItem, IsSameIgnoresAsciiCaseOnly)
{
    const TDiffItem a(QStringLiteral("Block1"), nullptr);
    const TDiffItem b(QStringLiteral("BLOCK1"), nullptr);
    const TDiffItem c(QString::fromUtf8("\xC3\x84"), nullptr);
    const TDiffItem d(QString::fromUtf8("\xC3\xA4"), nullptr);
    EXPECT_TRUE(a.isSame(&b));
    EXPECT_FALSE(c.isSame(&d));
    EXPECT_FALSE(a.isSame(nullptr));
}

} // namespace diffitemstest
