/*
 * Drives TStringList directly from C++, without a script around it, and checks its results, its
 * error texts and the state it keeps after a refused call. One helper builds sorted lists under a
 * chosen duplicates rule, and another expects a HostError with an exact message. The cases then
 * cover sorted adding and searching, index limits, conversion to and from text, and name=value
 * lines with their integer tags.
 */
#include "test_support.h"

#include "script/runtime/libraries/stringlist.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using testsupport::expectRaises;

void expectListError(const std::function<void()> &call, const QString &message)
{
    expectRaises<script::HostError>(call, message);
}

// The sorted flag and the duplicates rule have to be set before AddLines, because they decide
// where each line goes and whether a repeated one is dropped, kept or refused.
std::unique_ptr<TStringList> sortedList(TDuplicates duplicates, const QStringList &lines)
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(duplicates);
    list->AddLines(lines);
    return list;
}

} // namespace

TEST(TStringListHost, SortedAddsFollowTheDuplicatesRule)
{
    // Adding an ignored duplicate still returns an index, that of the line already present: 1 for
    // 'b' in a, b.
    const auto ignore = sortedList(dupIgnore, {QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(ignore->Add(QStringLiteral("b")), 1);
    EXPECT_EQ(ignore->ToStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    const auto accept = sortedList(dupAccept, {QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(accept->Add(QStringLiteral("B")), 1); // the first of the run of equal lines
    EXPECT_EQ(accept->Count(), 3);

    const auto refuse = sortedList(dupError, {QStringLiteral("b"), QStringLiteral("a")});
    expectListError([&] { refuse->Add(QStringLiteral("a")); }, QStringLiteral("String list does not allow duplicates"));
    // The text splits into x, y and x, so the second x breaks the rule halfway through. The check
    // below shows that the earlier lines survive the failed SetText.
    expectListError([&] { refuse->SetText(QStringLiteral("x\ry\nx")); },
                    QStringLiteral("String list does not allow duplicates"));
    EXPECT_EQ(refuse->ToStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The line 'c' is no duplicate, so only the ban on choosing a position in a sorted list can
    // cause this error.
    expectListError([&] { refuse->Insert(0, QStringLiteral("c")); },
                    QStringLiteral("Operation not allowed on sorted list"));
    expectListError([&] { refuse->SetStrings(0, QStringLiteral("c")); },
                    QStringLiteral("Operation not allowed on sorted list"));
}

TEST(TStringListHost, FindGivesTheInsertPointAndCaseFollowsTheFlag)
{
    const auto list = sortedList(dupIgnore, {QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("b")});
    struct Case
    {
        QString text;
        bool found;
        int index;
    };
    // For a missing text the index is where it would have to go to keep a, b, d sorted: 'c' gives
    // 2, 'e' gives 3, which equals the count, and the empty text gives 0.
    for (const Case &c : {Case{QStringLiteral("c"), false, 2}, Case{QStringLiteral("A"), true, 0},
                          Case{QStringLiteral("e"), false, 3}, Case{QString(), false, 0}}) {
        // Starting from a value no case expects makes the test fail if Find leaves the index
        // unwritten.
        int index = -7;
        EXPECT_EQ(list->Find(c.text, index), c.found) << c.text.toStdString();
        EXPECT_EQ(index, c.index) << c.text.toStdString();
    }

    TStringList plain(QStringList{QStringLiteral("x"), QStringLiteral("abc")});
    EXPECT_EQ(plain.IndexOf(QStringLiteral("ABC")), 1);
    plain.SetCaseSensitive(true);
    EXPECT_EQ(plain.IndexOf(QStringLiteral("ABC")), -1);
}

TEST(TStringListHost, IndexesOutsideTheListAreRefused)
{
    TStringList list(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    expectListError([&] { list.Strings(2); }, QStringLiteral("List index out of bounds (2)"));
    expectListError([&] { list.Delete(-1); }, QStringLiteral("List index out of bounds (-1)"));
    expectListError([&] { list.Insert(3, QStringLiteral("c")); }, QStringLiteral("List index out of bounds (3)"));
    expectListError([&] { list.Exchange(0, 5); }, QStringLiteral("List index out of bounds (5)"));
    // Insert accepts an index equal to the count and appends there, whereas Strings refuses the
    // same index.
    list.Insert(2, QStringLiteral("c"));
    EXPECT_EQ(list.Strings(2), QStringLiteral("c"));
}

TEST(TStringListHost, TextAndCommaTextRoundTrip)
{
    TStringList list;
    // CRLF, a lone CR and a lone LF each end one line. Two LFs in a row give an empty line, but
    // the break at the very end adds none.
    list.SetText(QStringLiteral("a\r\nb\rc\n\nd\r\n"));
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                QString(), QStringLiteral("d")}));
    list.SetText(QStringLiteral("a\nb"));
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\n"));

    struct Case
    {
        QStringList lines;
        QString comma;
    };
    // Lines holding a space, comma or quote are quoted, with inner quotes doubled. A list of one
    // empty line is written as a pair of quotes, since an empty string already stands for a list
    // without lines.
    for (const Case &c : {Case{{QStringLiteral("a b"), QStringLiteral("c"), QString()}, QStringLiteral("\"a b\",c,")},
                          Case{{QString()}, QStringLiteral("\"\"")},
                          Case{{QStringLiteral("say \"hi\""), QStringLiteral("x,y")},
                               QStringLiteral("\"say \"\"hi\"\"\",\"x,y\"")},
                          Case{{}, QString()}}) {
        list.Clear();
        list.AddLines(c.lines);
        EXPECT_EQ(list.CommaText(), c.comma);
        TStringList back;
        back.SetCommaText(c.comma);
        EXPECT_EQ(back.ToStringList(), c.lines) << c.comma.toStdString();
    }
    list.SetCommaText(QStringLiteral("a b,c"));
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // In strict mode only the delimiter splits, so 'a b' stays whole, and it is written back
    // without quotes. Single quotes are ordinary characters here.
    list.SetDelimiter(QLatin1Char(';'));
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(QStringLiteral("a b;'c';d"));
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("a b"), QStringLiteral("'c'"), QStringLiteral("d")}));
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("a b;'c';d"));
}

TEST(TStringListHost, NamesValuesAndTagsTravelWithTheirLines)
{
    TStringList list(QStringList{QStringLiteral("abc"), QStringLiteral("k=1"), QStringLiteral("K=2")});
    EXPECT_EQ(list.Names(0), QString());
    EXPECT_EQ(list.Values(QStringLiteral("K")), QStringLiteral("1"));
    // An empty value removes the first line whose name matches regardless of case, so k=1 goes and
    // K=2 stays.
    list.SetValues(QStringLiteral("k"), QString());
    list.SetValues(QStringLiteral("x"), QStringLiteral("2=3"));
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("abc"), QStringLiteral("K=2"), QStringLiteral("x=2=3")}));
    EXPECT_EQ(list.Values(QStringLiteral("x")), QStringLiteral("2=3"));

    // The tag needs more than 32 bits, so any narrowing on the way would show. It starts on 'abc',
    // which Move takes to index 2 and Exchange leaves there.
    list.SetObjects(0, qint64(1) << 40);
    list.Move(0, 2);
    list.Exchange(0, 1);
    EXPECT_EQ(list.IndexOfObject(qint64(1) << 40), 2);
    // Adding a list to itself must stop after the three lines it had at the start, and the tags
    // are copied along with them.
    list.AddStrings(list);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Objects(5), qint64(1) << 40);
}
