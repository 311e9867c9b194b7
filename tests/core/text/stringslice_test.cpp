/*
 * Tests trimming, deleting, slicing and splitting a text around a separator. Indexes are one-based
 * and slice ends are inclusive; values outside the text are mostly clamped or ignored and raise no
 * error, and the tables fix which of the two applies. Most functions return a new text, while Cut
 * and BreakAt change the one they are given, so these have a test of their own that checks both
 * the result and what is left.
 */
#include "text_test_support.h"

using texttests::sc;

TEST(StringSlice, TrimStripAndPurge)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    // The set for the Purge functions, which remove any of its characters in any order.
    const charArray digits{u'1', u'2'};
    // The trimming functions disagree on white space: TrimLeft and TrimRight without a character
    // also remove U+00A0 and U+2003, but TrimWhiteSpace stops at U+00A0. Strip trims both ends and
    // also shrinks inner runs to one. Purge removes the set everywhere, whereas PurgeWhile stops
    // at the first character outside it, so "12a1" keeps its last 1.
    const Case cases[] = {
        {"Trim", sc().Trim("xxaxbxx", u'x'), "axb"},
        {"Trim only c", sc().Trim("xxx", u'x'), ""},
        {"TrimLeft c", sc().TrimLeft("xxa", u'x'), "a"},
        {"TrimRight c", sc().TrimRight("axx", u'x'), "a"},
        {"TrimLeft white", sc().TrimLeft(QString("\u00A0\t a ")), "a "},
        {"TrimRight only white", sc().TrimRight(" \r\n\u2003"), ""},
        {"TrimWhiteSpace four chars only", sc().TrimWhiteSpace(QString("\t a\u00A0\r\n")), QString("a\u00A0")},
        {"Strip", sc().Strip("  a   b  ", u' '), "a b"},
        {"Purge", sc().Purge("1a2b1", digits), "ab"},
        {"PurgeWhiteSpace", sc().PurgeWhiteSpace("a b\tc\r\nd"), "abcd"},
        {"PurgeWhile", sc().PurgeWhile("12a1", digits), "a1"},
        {"PurgeWhileRev", sc().PurgeWhileRev("1a12", digits), "1a"},
        {"PurgeWhileOuter", sc().PurgeWhileOuter("21a12", digits), "a"},
        {"PurgeWhile all", sc().PurgeWhile("1212", digits), ""},
        {"DelChar", sc().DelChar("a-b-c", u'-'), "abc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(StringSlice, DeletingAndSlicing)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    // Del repeats until nothing is left to find: "aabb" becomes "ab" and then empty, where Replace
    // with an empty text would stop at "ab". Copy moves an index of 0 to 1 without shortening the
    // count, so it returns two units. Insert clamps its index to both ends, but SetAt ignores one
    // outside. SliceReplace swaps units 2 to 4 for a text of any length, while SliceOverwrite from
    // 3 covers as many units as the new text has.
    const Case cases[] = {
        {"Del joins new occurrences", sc().Del("ab", "aabb"), ""},
        {"Del keeps the rest", sc().Del("ab", "xabyab"), "xy"},
        {"Del empty SubStr", sc().Del("", "abc"), "abc"},
        {"Del nested deeply", sc().Del("ab", "aaabbbc"), "c"},
        {"DelIfFirst", sc().DelIfFirst("ab", "abc"), "c"},
        {"DelIfFirst miss", sc().DelIfFirst("b", "abc"), "abc"},
        {"DelIfFirstIC", sc().DelIfFirstIC("AB", "abc"), "c"},
        {"DelIfLast", sc().DelIfLast("bc", "abc"), "a"},
        {"DelIfLastIC", sc().DelIfLastIC("BC", "abc"), "a"},
        {"Copy index below 1 keeps count", sc().Copy("abcdef", 0, 2), "ab"},
        {"Copy past end", sc().Copy("abc", 4, 1), ""},
        {"Copy negative count", sc().Copy("abc", 1, -1), ""},
        {"Copy count cut", sc().Copy("abc", 2, 99), "bc"},
        {"First beyond length", sc().First("abc", 10), "abc"},
        {"Last", sc().Last("abc", 2), "bc"},
        {"SetAt", sc().SetAt("abc", u'X', 2), "aXc"},
        {"SetAt outside", sc().SetAt("abc", u'X', 4), "abc"},
        {"Insert", sc().Insert("XY", "abc", 2), "aXYbc"},
        {"Insert below 1", sc().Insert("X", "abc", -3), "Xabc"},
        {"Insert past end appends", sc().Insert("X", "abc", 10), "abcX"},
        {"InsertChar", sc().InsertChar(u'X', "abc", 4), "abcX"},
        {"Slice", sc().Slice("abcdef", 2, 4), "bcd"},
        {"SliceA", sc().SliceA("abcdef", 5, 10), "ef"},
        {"SliceCopy reversed", sc().SliceCopy("abcdef", 4, 2), ""},
        {"SliceCut", sc().SliceCut("abcdef", 2, 4), "aef"},
        {"SliceReplace", sc().SliceReplace("abcdef", "XY", 2, 4), "aXYef"},
        {"SliceOverwrite", sc().SliceOverwrite("abcdef", "XY", 3), "abXYef"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    // An index outside the text gives the NUL character, as does the first character of an empty
    // text.
    EXPECT_EQ(sc().At("abc", 0), QChar(0));
    EXPECT_EQ(sc().At("abc", 3), QChar(u'c'));
    EXPECT_EQ(sc().FirstChar(""), QChar(0));
    EXPECT_EQ(sc().LastChar("abc"), QChar(u'c'));
}

TEST(StringSlice, CutAndBreakAtChangeTheirArgument)
{
    QString s = "abcdef";
    EXPECT_EQ(sc().Cut(s, 2, 3), "bcd");
    EXPECT_EQ(s, "aef");
    // An index outside the text deletes nothing.
    s = "abc";
    // The result follows Copy, which clamps the index, but the deletion does not: the call returns
    // "ab" and still leaves all of "abc". The returned text is therefore no proof that something
    // was removed.
    EXPECT_EQ(sc().Cut(s, 0, 2), "ab");
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(sc().Cut(s, 5, 2), "");
    EXPECT_EQ(s, "abc");

    QString left = "key=value";
    QString right;
    // The left text keeps what stands before position 4, one unit (the equals sign) is skipped,
    // and the rest goes to the right text.
    sc().BreakAt(left, 4, right, 1);
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "value");
}

TEST(StringSlice, BeforeAndAfter)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    const charArray seps{u';', u','};
    // Without a hit the Before functions return the whole text and the After functions an empty
    // one. AfterNth treats 0 like 1. BeforeNth searches from 2 in its first pass, so in ";a;b;c"
    // the leading separator is passed over and the hits are at 3 and 5. A miss puts its position
    // back to 0 and the next pass starts afresh: for "a;b", pass 2 misses and gives all, and pass
    // 3 finds the separator again and gives "a".
    const Case cases[] = {
        {"Before missing gives all", sc().Before(";", "abc", 0), "abc"},
        {"After missing gives empty", sc().After(";", "abc", 0), ""},
        {"After", sc().After("::", "a::b::c"), "b::c"},
        {"After from position", sc().After(";", "a;b;c", 3), "c"},
        {"AfterIC", sc().AfterIC("X", "axb"), "b"},
        {"After set", sc().After(seps, "a,b;c"), "b;c"},
        {"AfterNth 2", sc().AfterNth(";", "a;b;c", 2), "c"},
        {"AfterNth 0", sc().AfterNth(";", "a;b;c", 0), "b;c"},
        {"AfterNth too many", sc().AfterNth(";", "a;b;c", 3), ""},
        {"AfterRev", sc().AfterRev(";", "a;b;c"), "c"},
        {"AfterRev set", sc().AfterRev(seps, "a,b;c"), "c"},
        {"AfterRev missing", sc().AfterRev(";", "abc"), ""},
        {"Before", sc().Before("::", "a::b"), "a"},
        {"BeforeIC", sc().BeforeIC("X", "axb"), "a"},
        {"Before set", sc().Before(seps, "a,b;c"), "a"},
        {"BeforeNth 1", sc().BeforeNth(";", "a;b;c", 1), "a"},
        {"BeforeNth 2", sc().BeforeNth(";", "a;b;c", 2), "a;b"},
        {"BeforeNth first pass starts at 2", sc().BeforeNth(";", ";a;b;c", 2), ";a;b"},
        {"BeforeNth last pass misses", sc().BeforeNth(";", "a;b", 2), "a;b"},
        {"BeforeNth pass after a miss restarts", sc().BeforeNth(";", "a;b", 3), "a"},
        {"BeforeRev", sc().BeforeRev(";", "a;b;c"), "a;b"},
        {"BeforeRev set", sc().BeforeRev(seps, "a,b;c"), "a,b"},
        {"BeforeRev missing", sc().BeforeRev(";", "abc"), "abc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}
