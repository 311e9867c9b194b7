/*
 * Checks how lists of named items are paired into rows, for two and three sides, by module object
 * names and by file names. Items creates the fake items and owns them, the matching functions
 * return rows of pointers to them, and describe turns the rows into one line of text for
 * comparison with the expected one. Row order and position marks are therefore part of each
 * expectation. The Items object has to outlive the rows, since they point into it.
 */
#include "model/diff/modulematch.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>

namespace modulematchtest {

// Stands in for a module-tree item: only its name takes part in the matching.
struct FakeItem
{
    QString name;
    int payload = 0;
    QString MatchName() const { return name; }
};

// Owns the fake items of one test and hands out lists of them.
class Items
{
public:
    // May be called several times for one test; the payload marks which list an item came from
    // when the names are equal.
    QList<FakeItem *> list(const QStringList &names, int payload = 0)
    {
        QList<FakeItem *> result;
        for (const QString &name : names) {
            m_items.push_back(FakeItem{name, payload});
            result << &m_items.back();
        }
        return result;
    }

private:
    // push_back on a deque leaves the addresses of earlier elements valid. A vector would move
    // them as it grows and the pointers already handed out would dangle.
    std::deque<FakeItem> m_items;
};

// A null pointer means that the side has no partner in this row and is shown as a dot.
QString side(const FakeItem *item)
{
    return item ? item->name : QStringLiteral(".");
}

// Rows as "old|new" (2-way) or "old|new|base" (3-way), "^" after ChangePos, "^2" after
// ChangePos2, joined by " / ".
std::string describe(const std::vector<TOracleModuleComparerMatch<FakeItem>> &rows, bool threeWay)
{
    QStringList result;
    for (const auto &row : rows) {
        QString text = side(row.ObjectOld) + '|' + side(row.ObjectNew);
        // A two-way row must have no base object. That is checked here once for the two-way cases,
        // as the text leaves the base out.
        if (threeWay)
            text += '|' + side(row.ObjectBase);
        else
            EXPECT_EQ(row.ObjectBase, nullptr);
        if (row.ChangePos)
            text += '^';
        if (row.ChangePos2)
            text += "^2";
        result << text;
    }
    return result.join(" / ").toStdString();
}

// Shared by the module object cases and the file name cases, which differ in the function they
// call.
struct MatchCase
{
    const char *name;
    QStringList first;
    QStringList second;
    const char *expected;
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class TwoWayMatch : public testing::TestWithParam<MatchCase>
{};

TEST_P(TwoWayMatch, PairsByName)
{
    const MatchCase &c = GetParam();
    Items items;
    EXPECT_EQ(describe(MatchModuleObjects(items.list(c.first), items.list(c.second)), false), c.expected);
}

// In MovedItem, A and C keep their order, so B is the item that moved: it comes last, at its new
// place, and is marked. In RenamedItem, B and X share no name and stay two rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoWayMatch,
    testing::Values(
        MatchCase{"BothEmpty", {}, {}, ""},
        MatchCase{"FirstEmpty", {}, {"A"}, ".|A"},
        MatchCase{"SameNamesByIndex", {"A", "B"}, {"A", "B"}, "A|A / B|B"},
        MatchCase{"CaseOnlyByIndex", {"block1", "ITEM"}, {"BLOCK1", "item"}, "block1|BLOCK1 / ITEM|item"},
        MatchCase{"CaseOnlyWhenAligned", {"a", "b", "c"}, {"A", "C"}, "a|A / b|. / c|C"},
        MatchCase{"MovedItem", {"A", "B", "C"}, {"A", "C", "B"}, "A|A / C|C / B|B^"},
        MatchCase{"RenamedItem", {"A", "B"}, {"A", "X"}, "A|A / B|. / .|X"},
        // Names are compared one by one, so a line break inside a name cannot pair others.
        MatchCase{"NamesWithLineBreaks", {"a\nb", "c"}, {"a", "b\nc"}, "a\nb|. / .|a / c|. / .|b\nc"}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

TEST(TwoWayMatch, PairsTheItemsThemselvesWhateverTheirContents)
{
    Items items;
    // Equal names with different payloads: the rows must hold the very pointers passed in, which
    // the text from describe could not show.
    const QList<FakeItem *> first = items.list({"A", "B"}, 1);
    const QList<FakeItem *> second = items.list({"A", "B"}, 2);
    const auto rows = MatchModuleObjects(first, second);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].ObjectOld, first[1]);
    EXPECT_EQ(rows[1].ObjectNew, second[1]);
}

// The lists are in the order of the arguments, which is also the order of the sides in the
// expected text.
struct MatchCase3
{
    const char *name;
    QStringList old;
    QStringList neu;
    QStringList base;
    const char *expected;
};

void PrintTo(const MatchCase3 &c, std::ostream *os)
{
    *os << c.name;
}

class ThreeWayMatch : public testing::TestWithParam<MatchCase3>
{};

TEST_P(ThreeWayMatch, PairsByName)
{
    const MatchCase3 &c = GetParam();
    Items items;
    EXPECT_EQ(describe(MatchModuleObjects3Way(items.list(c.old), items.list(c.neu), items.list(c.base)), true),
              c.expected);
}

// Rows follow the base where there is one. A move on the old side sets ChangePos and one on the
// new side ChangePos2, so C carries the second mark when the new side has it before B.
// BothAddedTheSame shows that N and n pair even without a base object.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreeWayMatch,
    testing::Values(
        MatchCase3{"AllEmpty", {}, {}, {}, ""},
        MatchCase3{"SameNamesByIndex", {"a", "B"}, {"A", "b"}, {"A", "B"}, "a|A|A / B|b|B"},
        MatchCase3{"NewSideDeleted", {"A", "B"}, {"A"}, {"A", "B"}, "A|A|A / B|.|B"},
        MatchCase3{"OldSideAdded", {"A", "X", "B"}, {"A", "B"}, {"A", "B"}, "A|A|A / X|.|. / B|B|B"},
        MatchCase3{"NewSideMoved", {"A", "B", "C"}, {"A", "C", "B"}, {"A", "B", "C"},
                   "A|A|A / B|B|B / C|C|C^2"},
        MatchCase3{"OldSideMoved", {"B", "A"}, {"A", "B"}, {"A", "B"}, "A|A|A / B|B|B^"},
        MatchCase3{"BothAddedTheSame", {"A", "N"}, {"A", "n"}, {"A"}, "A|A|A / N|n|."}),
    [](const testing::TestParamInfo<MatchCase3> &info) { return std::string(info.param.name); });

// Files and folders pair as the file system names them: the exact name first, the
// letter case folded only for what is left over on a side of its own.
class FileNameMatch : public testing::TestWithParam<MatchCase>
{};

TEST_P(FileNameMatch, PairsExactNamesFirst)
{
    const MatchCase &c = GetParam();
    Items items;
    EXPECT_EQ(describe(MatchFileNames(items.list(c.first), items.list(c.second)), false), c.expected);
}

// In CaseTwinsBeforeOne, a single pass that ignored case could give the only new file to
// ORDERS.FMB, which comes first. With exact names first it goes to orders.fmb, and the twin stays
// alone. TwinsCrossed has no exact name at all, so both rows come from the folded pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameMatch,
    testing::Values(
        MatchCase{"SameNames", {"a.fmb", "b.fmb"}, {"a.fmb", "b.fmb"}, "a.fmb|a.fmb / b.fmb|b.fmb"},
        MatchCase{"CaseTwinsBeforeOne", {"ORDERS.FMB", "orders.fmb"}, {"orders.fmb"},
                  "ORDERS.FMB|. / orders.fmb|orders.fmb"},
        MatchCase{"OneBeforeCaseTwins", {"orders.fmb"}, {"ORDERS.FMB", "orders.fmb"},
                  ".|ORDERS.FMB / orders.fmb|orders.fmb"},
        MatchCase{"CaseOnlyLeftOver", {"Orders.fmb", "x.fmb"}, {"ORDERS.FMB", "x.fmb"},
                  "Orders.fmb|ORDERS.FMB / x.fmb|x.fmb"},
        MatchCase{"TwinsOnBothSides", {"A.fmb", "a.fmb"}, {"A.fmb", "a.fmb"}, "A.fmb|A.fmb / a.fmb|a.fmb"},
        MatchCase{"TwinsCrossed", {"A.fmb", "b.fmb"}, {"a.fmb", "B.fmb"}, "A.fmb|a.fmb / b.fmb|B.fmb"},
        MatchCase{"OtherNamesStayApart", {"a.fmb"}, {"b.fmb"}, "a.fmb|. / .|b.fmb"}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

TEST(FileNameMatch, ThreeWayPairsExactNamesFirst)
{
    // The first call repeats the twin case with a base. In the second the three sides spell one
    // name in three ways, and with a single candidate on each side they still share one row.
    Items items;
    EXPECT_EQ(describe(MatchFileNames3Way(items.list({"ORDERS.FMB", "orders.fmb"}), items.list({"orders.fmb"}),
                                          items.list({"orders.fmb"})),
                       true),
              "ORDERS.FMB|.|. / orders.fmb|orders.fmb|orders.fmb");
    EXPECT_EQ(describe(MatchFileNames3Way(items.list({"Orders.fmb"}), items.list({"orders.fmb"}),
                                          items.list({"ORDERS.FMB"})),
                       true),
              "Orders.fmb|orders.fmb|ORDERS.FMB");
}

} // namespace modulematchtest
