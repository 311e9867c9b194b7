/*
 * Tests replacing, tokenising, splitting, word extraction and sorting in the string toolkit.
 * Expected results are mostly fixed texts, but Replace is also compared with a loop over
 * ReplaceFirst, which must give the same text step by step. ReplaceFirst and Parse change an
 * argument of the caller, the first a start position and the second the remaining text, so
 * repeated calls walk through the input.
 */
#include "text_test_support.h"

using texttests::sc;

TEST(StringReplace, ReplaceAll)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    // Serves as the delimiter set for the whole-word cases below.
    const charArray blankComma{u' ', u','};
    // A whole word needs a delimiter or the text's edge on both sides, so "idx" stays, and so does
    // "Id_id" because the underscore is not in the set. The size of the set matters too: with a
    // single delimiter any neighbour is accepted, and with none the match must be the whole text.
    const Case cases[] = {
        {"inserted text is not searched again", sc().Replace("a", "aa", "aXa"), "aaXaa"},
        {"case-sensitive", sc().Replace("A", "b", "aAa"), "aba"},
        {"ignore case", sc().Replace("A", "b", "aAa", false), "bbb"},
        {"ignore case keeps the rest", sc().Replace("X", "-", "AxBXc", false), "A-B-c"},
        {"empty FindStr", sc().Replace("", "x", "abc"), "abc"},
        {"to nothing", sc().Replace("ab", "", "aabb"), "ab"},
        {"whole word", sc().Replace("id", "x", "id, idx id", true, true, blankComma), "x, idx x"},
        {"whole word, ignore case", sc().Replace("ID", "x", "id,Id_id", true, false, blankComma), "x,Id_id"},
        {"whole word, one delimiter accepts any", sc().Replace("id", "x", "idx", true, true, {u' '}), "xx"},
        {"whole word, no delimiters: whole text only", sc().Replace("id", "x", "id", true, true, {}), "x"},
        {"ReplaceChar", sc().ReplaceChar("a.b.c", u'.', u'/'), "a/b/c"},
        {"ReplaceChars", sc().ReplaceChars("a.b,c", {u'.', u','}, u' '), "a b c"},
        {"SlashAdd", sc().SlashAdd("/tmp"), "/tmp/"},
        {"SlashAdd present", sc().SlashAdd("/tmp/"), "/tmp/"},
        {"SlashAdd empty", sc().SlashAdd(""), ""},
        {"SlashDel", sc().SlashDel("/tmp/"), "/tmp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(StringReplace, ReplaceAllEqualsRepeatedReplaceFirst)
{
    // Replace walks the text once; it must give what ReplaceFirst gives when
    // applied again and again from the position after each insertion.
    struct Case
    {
        const char *find;
        const char *with;
        const char *text;
        bool wholeWord;
        bool caseSensitive;
        charArray delims;
    };
    // For "aa" to "a" in "aaaaa", the first hit gives "aaaa" and the search goes on at 2, the
    // second gives "aaa" and goes on at 3, where one a is left. The inserted text is thus never
    // part of a later hit.
    const Case cases[] = {
        {"ab", "", "abab ab", true, true, {u' ', u','}},
        {"ab", ",", "abab ab", true, true, {u' ', u','}},
        {"ab", "x", "ab,ab", true, true, {u','}},
        {"AB", "ab", "abAbaB", false, false, {}},
        {"aa", "a", "aaaaa", false, true, {}},
        {"x", "yx", "xxx", false, true, {}},
        {"a", "", "a a", true, true, {u' ', u'.'}},
    };
    for (const auto &c : cases) {
        QString expected = c.text;
        int startAt = 1;
        // ReplaceFirst sets startAt to 0 when it finds nothing, and this ends the loop.
        while (startAt != 0)
            expected = sc().ReplaceFirst(c.find, c.with, expected, c.wholeWord, c.caseSensitive, c.delims, startAt);
        EXPECT_EQ(sc().Replace(c.find, c.with, c.text, c.wholeWord, c.caseSensitive, c.delims), expected)
            << c.find << " in " << c.text;
    }
}

TEST(StringReplace, ReplaceFirstMovesStartAt)
{
    // A start of 0 searches from the first unit. The hit at 2 plus three inserted units gives 5 as
    // the next start.
    int startAt = 0;
    EXPECT_EQ(sc().ReplaceFirst("b", "XYZ", "abcb", false, true, {}, startAt), "aXYZcb");
    EXPECT_EQ(startAt, 5);
    EXPECT_EQ(sc().ReplaceFirst("b", "XYZ", "aXYZcb", false, true, {}, startAt), "aXYZcXYZ");
    // The hit at 6 plus three gives 9, one past the end of the eight units, so the next call finds
    // nothing and resets startAt to 0.
    EXPECT_EQ(startAt, 9);
    EXPECT_EQ(sc().ReplaceFirst("b", "XYZ", "aXYZcXYZ", false, true, {}, startAt), "aXYZcXYZ");
    EXPECT_EQ(startAt, 0);
}

TEST(StringReplace, ParseTakesTokensOffTheFront)
{
    QString s = "a;b;c";
    QStringList tokens;
    // The fourth call meets an already empty text and returns an empty token, so callers that loop
    // should test the remaining text rather than the token.
    for (int i = 0; i < 4; ++i)
        tokens << sc().Parse(";", s);
    EXPECT_EQ(tokens, QStringList({"a", "b", "c", ""}));
    EXPECT_EQ(s, "");

    QString t = "x, y;z";
    // Either character of the set ends a token. The separator is dropped, but the blank after the
    // comma stays in " y".
    const charArray seps{u',', u';'};
    EXPECT_EQ(sc().Parse(seps, t), "x");
    EXPECT_EQ(sc().Parse(seps, t), " y");
    EXPECT_EQ(sc().Parse(seps, t), "z");
    EXPECT_EQ(t, "");

    // An empty separator takes the whole text instead of dropping it.
    QString whole = "abc";
    EXPECT_EQ(sc().Parse("", whole), "abc");
    EXPECT_EQ(whole, "");
}

TEST(StringReplace, SplitKeepsEmptyPartsAndLongTexts)
{
    EXPECT_EQ(sc().Split("a,,b", u','), QStringList({"a", "", "b"}));
    // An empty text gives one empty part, not an empty list.
    EXPECT_EQ(sc().Split("", u','), QStringList({""}));
    EXPECT_EQ(sc().Split("a,", u','), QStringList({"a", ""}));
    // The part has 150,000 units, more than a 16-bit length can hold, and must come back uncut.
    const QString longPart(150'000, u'x');
    const stringArray parts = sc().Split("a," + longPart, u',');
    // A fatal check, because parts[1] is read next.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].size(), longPart.size());
}

TEST(StringReplace, Words)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    const charArray blank{u' '};
    // ExtractWord takes the word around a one-based position: 5 in "ab cd ef" is the d of "cd". On
    // a separator, or one place after the end, it takes the word before; further out it returns
    // nothing. FirstWord("(a)") keeps the leading bracket but stops at the closing one, while
    // LastWord skips trailing separators before it looks for the word.
    const Case cases[] = {
        {"FirstWord", sc().FirstWord("begin;end"), "begin"},
        {"FirstWord keeps a leading separator", sc().FirstWord("(a)"), "(a"},
        {"LastWord", sc().LastWord("x := a.b;  "), "b"},
        {"LastWord none", sc().LastWord(" ;; "), ""},
        {"ExtractWord inside", sc().ExtractWord("ab cd ef", 5, blank), "cd"},
        {"ExtractWord on separator takes the word before", sc().ExtractWord("ab cd", 3, blank), "ab"},
        {"ExtractWord below 2", sc().ExtractWord("ab cd", -4, blank), "ab"},
        {"ExtractWord past end", sc().ExtractWord("ab", 9, blank), ""},
        {"ExtractWord right after the end", sc().ExtractWord("ab", 3, blank), "ab"},
        {"ExtractWordAt", sc().ExtractWordAt("x y\r\nfoo bar", 2, 5, blank), "bar"},
        {"RepeatChar", sc().RepeatChar(u'-', 3), "---"},
        {"RepeatChar negative", sc().RepeatChar(u'-', -1), ""},
        {"StringOfChar", sc().StringOfChar(u'=', 2), "=="},
        {"RepeatString", sc().RepeatString("ab", 3), "ababab"},
        {"nvl", sc().nvl("", "b"), "b"},
        {"nvl 3", sc().nvl("", "", "c"), "c"},
        {"nvl first", sc().nvl("a", "", "c"), "a"},
        {"IfThenElse", sc().IfThenElse(false, "a", "b"), "b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(StringReplace, SortOrdersLinesIgnoringCase)
{
    // CR LF, LF and CR all end a line in the input, and the output ends every line with CR LF,
    // even one that had no break. A and a are equal without case and appear here in their input
    // order.
    EXPECT_EQ(sc().Sort("b\r\nA\nc\ra\r\n"), "A\r\na\r\nb\r\nc\r\n");
    EXPECT_EQ(sc().Sort(""), "");
    EXPECT_EQ(sc().Sort("x"), "x\r\n");
}
