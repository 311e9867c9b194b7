/*
 * Checks TDiff on fixed texts for which the exact records are known. Line comparisons run through
 * lineChanges and are reduced by shapes to kind, positions and range before they are compared with
 * a table of cases. Character comparisons are checked as whole TChangeRec values, because int1 and
 * int2 then hold the characters. Further tests cover the statistics, Clear and the index check.
 */
#include "model/diff/diffengine.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace difftest {

// Copies the records out because the TDiff ends with the call. EXPECT is used since the fatal
// ASSERT macros need a function returning void.
std::vector<TChangeRec> lineChanges(const QString &s1, const QString &s2, bool ignoreCase = false)
{
    TDiff diff;
    EXPECT_TRUE(diff.CompareText(s1, s2, ignoreCase));
    std::vector<TChangeRec> result;
    for (int i = 0; i < diff.ChangeCount(); ++i)
        result.push_back(diff.GetChanges(i));
    return result;
}

// Leaves int1 and int2 to the caller: withChars sets both, the delete test only int1.
TChangeRec rec(TChangeKind kind, int x, int y, int range)
{
    TChangeRec r;
    r.Kind = kind;
    r.X = x;
    r.Y = y;
    r.Range = range;
    return r;
}

// The part of a record that the line tests compare; int1 and int2 are left out.
struct Shape
{
    TChangeKind kind;
    int x, y, range;
    bool operator==(const Shape &) const = default;
};

std::vector<Shape> shapes(const std::vector<TChangeRec> &records)
{
    std::vector<Shape> result;
    for (const TChangeRec &r : records)
        result.push_back({r.Kind, r.X, r.Y, r.Range});
    return result;
}

// Googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Shape.
void PrintTo(const Shape &s, std::ostream *os)
{
    *os << "{kind " << int(s.kind) << ", X " << s.x << ", Y " << s.y << ", range " << s.range << "}";
}

// The name becomes the suffix of the test name, so it must be unique in the list and made of
// letters, digits and underscores.
struct LineCase
{
    const char *name;
    QString text1;
    QString text2;
    bool ignoreCase;
    std::vector<Shape> expected;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineCompare : public testing::TestWithParam<LineCase>
{};

TEST_P(LineCompare, GivesTheExpectedRecords)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(shapes(lineChanges(c.text1, c.text2, c.ignoreCase)), c.expected);
}

// X and Y count lines from 0 in the first and second text. In ThreeLinesByTwo no line is shared:
// the first two pair up as one modify of range 2 at 0, and the third is left as a delete at X 2, Y
// 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineCompare,
    testing::Values(
        LineCase{"EqualTexts", "a\nb\nc\n", "a\nb\nc\n", false, {}},
        LineCase{"EmptyTexts", "", "", false, {}},
        LineCase{"EmptyFirstText", "", "a\nb\nc", false, {{ckAdd, 0, 0, 3}}},
        LineCase{"EmptySecondText", "a\nb", "", false, {{ckDelete, 0, 0, 2}}},
        LineCase{"FirstLineDeleted", "a\nb", "b", false, {{ckDelete, 0, 0, 1}}},
        LineCase{"LastLineDeleted", "a\nb\nc", "a\nb", false, {{ckDelete, 2, 2, 1}}},
        LineCase{"ThreeLinesByTwo", "a\nb\nc", "x\ny", false, {{ckModify, 0, 0, 2}, {ckDelete, 2, 2, 1}}},
        LineCase{"TwoLinesByThree", "a\nb", "x\ny\nz", false, {{ckModify, 0, 0, 2}, {ckAdd, 2, 2, 1}}},
        LineCase{"InsertBetween", "a\nc", "a\nb1\nb2\nc", false, {{ckAdd, 1, 1, 2}}},
        LineCase{"SeparateChanges", "a\nb\nc\nd\ne", "a\nB\nc\nd\ne\nf", false,
                 {{ckModify, 1, 1, 1}, {ckAdd, 5, 5, 1}}},
        LineCase{"LineBreakKindsAreEqual", "a\r\nb\rc\n", "a\nb\nc", false, {}},
        LineCase{"FinalBreakAddsNoLine", "a\nb\n", "a\nb", false, {}},
        LineCase{"EmptyLineIsALine", "a\n\nb", "a\nb", false, {{ckDelete, 1, 1, 1}}},
        LineCase{"CaseIgnored", "ABC\nx", "abc\nx", true, {}},
        LineCase{"CaseKept", "ABC", "abc", false, {{ckModify, 0, 0, 1}}},
        LineCase{"OnlyAsciiLettersFolded", QString::fromUtf8("\xC3\x84"), QString::fromUtf8("\xC3\xA4"), true,
                 {{ckModify, 0, 0, 1}}},
        // A repeated line added after its twin is reported at the end of the run.
        LineCase{"RepeatedLineSlidesDown", "begin\nend;\nx", "begin\nend;\nend;\nx", false,
                 {{ckAdd, 2, 2, 1}}}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

TEST(LineCompare, LinesWithEqualChecksumsStillDiffer)
{
    const QString first = QStringLiteral("IF x THEN");
    // The two appended characters bring the checksum of this text to that of the first one.
    // Changing either text breaks the pair, which the assertion below then reports.
    const QString second = QStringLiteral("END IF;") + QChar(0x405c) + QChar(0xa381);
    // Taken over the UTF-16 code units, hence two bytes per character.
    auto crc = [](const QString &s) {
        return crc32(0, reinterpret_cast<const Bytef *>(s.utf16()), uInt(s.size() * 2));
    };
    ASSERT_EQ(crc(first), crc(second)); // the fixture really is a collision

    EXPECT_EQ(shapes(lineChanges(first + "\nz", second + "\nz")),
              (std::vector<Shape>{{ckModify, 0, 0, 1}}));
}

TEST(LineCompare, StatsCountLinesBeforeMerging)
{
    TDiff diff;
    ASSERT_TRUE(diff.CompareText("a\nb\nc\nd", "a\nx\ny\nz\nd", false));
    // The order is matches, adds, deletes, modifies: a and d match, b and c are modified, and one
    // of x, y, z is added. The statistics count two modified lines where the records hold a single
    // modify of range 2.
    EXPECT_EQ(diff.DiffStats(), (TDiffStats{2, 1, 0, 2}));
    EXPECT_EQ(diff.ChangeCount(), 2); // modify of two lines, add of one
}

TEST(LineCompare, ClearForgetsRecordsAndRangeIsChecked)
{
    TDiff diff;
    ASSERT_TRUE(diff.CompareText("a", "b", false));
    // One modify record exists, so 0 is the only valid index until Clear removes that one too.
    EXPECT_THROW(diff.GetChanges(1), DiffException);
    EXPECT_THROW(diff.GetChanges(-1), DiffException);
    diff.Clear();
    EXPECT_EQ(diff.ChangeCount(), 0);
    EXPECT_EQ(diff.DiffStats(), TDiffStats());
    EXPECT_THROW(diff.GetChanges(0), DiffException);
}

TEST(CharCompare, KeepsOneRecordPerCharacter)
{
    TDiff diff;
    ASSERT_TRUE(diff.CompareChars("abcd", "aXcde", false));
    std::vector<TChangeRec> records;
    for (int i = 0; i < diff.ChangeCount(); ++i)
        records.push_back(diff.GetChanges(i));
    auto withChars = [](TChangeKind k, int x, int y, char16_t c1, char16_t c2) {
        TChangeRec r = rec(k, x, y, 1);
        r.int1 = c1;
        r.int2 = c2;
        return r;
    };
    // Matches appear as ckNone records of their own. The final add consumes nothing of the first
    // string, so X stays at 3, the last position taken there, and int1 is 0.
    const std::vector<TChangeRec> expected{
        withChars(ckNone, 0, 0, u'a', u'a'), withChars(ckModify, 1, 1, u'b', u'X'),
        withChars(ckNone, 2, 2, u'c', u'c'), withChars(ckNone, 3, 3, u'd', u'd'),
        withChars(ckAdd, 3, 4, 0, u'e')};
    EXPECT_EQ(records, expected);
    EXPECT_EQ(records[1].chr2(), u'X');
    EXPECT_EQ(diff.DiffStats(), (TDiffStats{3, 1, 0, 1}));
}

TEST(CharCompare, DeleteNamesLastConsumedPositionOfSecond)
{
    TDiff diff;
    ASSERT_TRUE(diff.CompareChars("xab", "ab", false));
    ASSERT_EQ(diff.ChangeCount(), 3);
    EXPECT_EQ(diff.GetChanges(0), [] {
        // Nothing of the second string has been consumed yet, so its last position is -1. The
        // matches of a and b make up the other two records.
        TChangeRec r = rec(ckDelete, 0, -1, 1);
        r.int1 = u'x';
        return r;
    }());
}

TEST(CharCompare, IgnoreCaseFoldsOnlyAsciiLetters)
{
    TDiff diff;
    ASSERT_TRUE(diff.CompareChars(QString::fromUtf8("AB\xC3\x84"), QString::fromUtf8("ab\xC3\xA4"), true));
    // A and B match their small letters; the accented pair decodes to one character on each side
    // and counts as a modify.
    EXPECT_EQ(diff.DiffStats(), (TDiffStats{2, 0, 0, 1}));
}

} // namespace difftest
