// Search expressions, quick search texts and caption texts of the power search.

#include "../tree/fakemodulehost.h"
#include "model/search/powersearch.h"

#include <gtest/gtest.h>

namespace searchtest {

// Decodes the text as UTF-8 and calls the conversion on the class, so the expression tables need
// no engine object.
QString convert(const char *text, bool smart, bool wildsep, bool wildcards)
{
    return TOraclePowerSearch::ConvertToRegSearchExpression(QString::fromUtf8(text), smart, wildsep, wildcards);
}

TEST(PowerSearchExpression, ConversionOfLiteralTexts)
{
    // The three flags stand in the order in which convert takes them. The expected pattern is
    // compared as text, so an equivalent pattern written differently fails too.
    struct Case
    {
        const char *text;
        bool smart, wildsep, wildcards;
        const char *expected;
    };
    // With wildcards on, wildsep decides what a * may cross: true stops it at blanks, brackets,
    // dots and operators, false only at a semicolon. With wildcards off, * and ? are escaped.
    // Smart conversion allows optional blanks around operators and keeps := and || whole, while =>
    // may be split by blanks.
    const Case cases[] = {
        {"x := 1", true, true, true, R"(x\s*:=\s*1)"},
        {"a*b", true, true, true, R"(a[^;\s\(\)\\\.,\[\]\-+:=|><\*]*b)"},
        {"a*b", true, false, true, "a[^;]*b"},
        {"a?b", true, false, true, "a[^;]b"},
        {"a?b", true, false, false, R"(a\?b)"},
        {"a*b", true, false, false, R"(a\s*\*\s*b)"},
        {"a*b c+d", false, false, false, R"(a\*b\ c\+d)"},
        {"f(x, y)", true, true, true, R"(f\s*\(\s*x\s*,\s*y\s*\)\s*)"},
        {"a||b", true, true, true, R"(a\s*\|\|\s*b)"},
        {"x => y", true, true, true, R"(x\s*=\s*>\s*y)"},
        {"c:\\dir", false, false, false, R"(c:\\dir)"},
        {" (a)", true, true, true, R"(\(\s*a\s*\)\s*)"},
        {"^a.b$#", false, false, false, R"(\^a\.b\$\#)"},
        {"a{2}", false, false, false, R"(a\{2\})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(convert(c.text, c.smart, c.wildsep, c.wildcards), QString::fromUtf8(c.expected)) << c.text;
}

// Judges the converted patterns by what they match, where the table above compares only their
// text.
TEST(PowerSearchExpression, LiteralTextsMatchWhatTheyShould)
{
    struct Case
    {
        const char *text;
        bool smart;
        const char *subject;
        bool matches;
    };
    // Smart blanks around the = become optional, so one text finds both "x=1" and "x = 1" across
    // tabs and line breaks. The pairs for a?b and a{2} show that quantifier characters stay
    // literal.
    const Case cases[] = {
        {"IF x  =  1 THEN", true, "IF x=1 THEN", true},
        {"IF x  =  1 THEN", true, "IF\tx = 1\nTHEN", true},
        {"IF x  =  1 THEN", true, "IF x=2 THEN", false},
        {"a?b", true, "a?b", true},
        {"a?b", true, "axb", false},
        {"a{2}", true, "a{2}", true},
        {"a{2}", true, "aa", false},
        {"x+1", false, "x+1", true},
    };
    for (const Case &c : cases) {
        const QRegularExpression re(convert(c.text, c.smart, false, false));
        // An invalid expression never matches, so without this check the rows that expect no match
        // would pass on a broken pattern.
        ASSERT_TRUE(re.isValid()) << c.text;
        EXPECT_EQ(re.match(QString::fromUtf8(c.subject)).hasMatch(), c.matches) << c.text << " / " << c.subject;
    }
}

TEST(PowerSearchExpression, ExpressionOfEachMode)
{
    TOraclePowerSearch engine;
    // Holds an empty line and a line of blanks, which must not become alternatives: an empty
    // alternative would match everywhere.
    engine.SearchText = QStringLiteral("ab\r\n\r\nABC\r\n  \r\nx*");
    engine.SearchMode = psMultiSearch;
    engine.IgnoreWildcardSeparators = false;
    // Sorted ignoring case and taken from the last: x*, ABC, ab.
    EXPECT_EQ(engine.BuildSearchExpression(), QStringLiteral("(x[^;]*)|(ABC)|(ab)"));
    // The longer term has to come before its own prefix, because the first alternative that
    // matches wins: (ab)|(abc) would find only "ab" in "abc".
    engine.SearchText = QStringLiteral("ab\nabc");
    EXPECT_EQ(engine.BuildSearchExpression(), QStringLiteral("(abc)|(ab)"));
    // A single term gets no group around it.
    engine.SearchText = QStringLiteral("only");
    EXPECT_EQ(engine.BuildSearchExpression(), QStringLiteral("only"));

    engine.SearchMode = psAdvancedSearch;
    // An advanced expression passes through unchanged, with its blanks and its # comment.
    engine.SearchText = QStringLiteral("a b # comment");
    EXPECT_EQ(engine.BuildSearchExpression(), engine.SearchText);
    engine.SearchMode = psSearchReplace;
    // Replace mode takes the * literally, although the same engine turned it into a wildcard in
    // multi search.
    engine.SearchText = QStringLiteral("a*b");
    EXPECT_EQ(engine.BuildSearchExpression(), QStringLiteral(R"(a\s*\*\s*b)"));
    // SearchText still holds a*b here, but a property search builds no expression from it.
    engine.SearchMode = psPropertySearch;
    EXPECT_EQ(engine.BuildSearchExpression(), QString());

    engine.SearchMode = TPowerSearchMode(7);
    try {
        engine.BuildSearchExpression();
        // Ends the test as failed when nothing is thrown; otherwise a missing exception would go
        // unnoticed.
        FAIL() << "no error";
    } catch (const PowerSearchException &e) {
        EXPECT_EQ(e.message(), QLatin1String("unknown search mode"));
    }
}

TEST(PowerSearchExpression, QuickSearchText)
{
    struct Case
    {
        TPowerSearchMode mode;
        const char *text;
        const char *quick;
    };
    // The quick text is the leading word, and is empty when that word has fewer than three
    // letters: "ab" gives nothing, "foo.bar" gives "foo". A later or quoted word is not taken
    // instead, as a "longword" b shows.
    const Case cases[] = {
        {psSimpleSearch, "foo.bar", "foo"},
        {psSimpleSearch, "ab", ""},
        {psSimpleSearch, "x := 1", ""},
        {psSimpleSearch, "emp := employees", "emp"}, // the cut stops at ":="
        {psSimpleSearch, "  dept_no*name", "dept_no"},
        {psSearchReplace, "longword \"x\"", "longword"},
        {psSearchReplace, "a \"longword\" b", ""},
        {psAdvancedSearch, "longword", ""},
        {psMultiSearch, "longword", ""},
    };
    TOraclePowerSearch engine;
    // One engine serves all rows, so a result must not depend on the mode or text of the row
    // before.
    for (const Case &c : cases) {
        engine.SearchMode = c.mode;
        engine.SearchText = QString::fromUtf8(c.text);
        EXPECT_EQ(engine.BuildQuickSearchText(), QString::fromUtf8(c.quick)) << c.text;
    }
}

TEST(PowerSearchExpression, QuickSearchWordsOfEveryMode)
{
    struct Case
    {
        TPowerSearchMode mode;
        const char *text;
        // Multi search gives one word per term, the other modes at most one. An empty list means
        // that no word can rule a file out.
        QStringList words;
    };
    const Case cases[] = {
        {psSimpleSearch, "foo.bar", {"foo"}},
        {psSimpleSearch, "ab", {}},
        {psSearchReplace, "longword \"x\"", {"longword"}},
        {psMultiSearch, "needle\nhaystack", {"needle", "haystack"}},
        {psMultiSearch, "needle\n\nhaystack\n", {"needle", "haystack"}},
        // A term without a word may match anything: no file can be skipped.
        {psMultiSearch, "needle\nx := 1", {}},
        {psAdvancedSearch, "zqx[a-z]+dle", {"zqx"}},
        {psAdvancedSearch, "a|longword", {}},
        {psPropertySearch, "longword", {}},
    };
    TOraclePowerSearch engine;
    for (const Case &c : cases) {
        engine.SearchMode = c.mode;
        engine.SearchText = QString::fromUtf8(c.text);
        EXPECT_EQ(engine.BuildQuickSearchWords(), c.words) << c.text;
    }
}

// The longest run of required letters wins, and the first of equals: zqx[a-z]+dle gives "zqx", not
// "dle". A quantifier ends a run even where its letter is required: ab+cdef also matches
// "abbcdef", which does not hold "abcdef", so only "cdef" is certain.
TEST(PowerSearchExpression, RequiredExpressionWordTakesOnlyLettersEveryMatchHolds)
{
    const struct
    {
        const char *pattern;
        // Empty where the pattern offers no word that every match is sure to hold.
        const char *word;
    } cases[] = {
        {"needle", "needle"},
        {"zqx[a-z]+dle", "zqx"},
        {"^select\\s+ename\\b", "select"},
        {"colou?r_name", "r_name"},      // the letter before ? may be left out
        {"abcd*ef", "abc"},
        {"abcd{0,2}xy", "abc"},
        {"x{1000}", ""},                 // a count is no letter of the text
        {"ab+cdef", "cdef"},
        {"needle ?x", "needl"},          // blanks are ignored, also before a quantifier
        {"pre[]abc]post", "post"},       // a "]" first in a class belongs to it
        {"pre\\.post", "post"},
        {"(needle)?abc", "abc"},         // nothing inside groups
        {"needle|pin", ""},              // alternatives
        {"needle # comment", ""},        // comments
        {"\\x41bcdef", ""},            // escapes that stand for letters
        {"\\Qneedle\\E", ""},
        {"[[:alpha:]]needle", ""},
        {"ab", ""},                      // too short to scan for
        {"needle)", ""},                 // unbalanced
    };
    for (const auto &c : cases)
        EXPECT_EQ(TOraclePowerSearch::RequiredExpressionWord(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.word))
            << c.pattern;
}

TEST(PowerSearchExpression, DisplaySearchText)
{
    TOraclePowerSearch engine;
    engine.SearchMode = psMultiSearch;
    // Joined with commas this is 22 characters long, so it is cut to 17 and three dots fill it up
    // to 20.
    engine.SearchText = QStringLiteral("alpha\r\nbeta\r\ngamma delta");
    EXPECT_EQ(engine.GetDisplaySearchText(), QStringLiteral("alpha,beta,gamma ..."));
    engine.SearchText = QStringLiteral("a\r\nb");
    EXPECT_EQ(engine.GetDisplaySearchText(), QStringLiteral("a,b"));
    engine.SearchMode = psSimpleSearch;
    // Exactly at the limit of 20 characters, so it is shown whole.
    engine.SearchText = QStringLiteral("exactly twenty chars");
    EXPECT_EQ(engine.GetDisplaySearchText(), engine.SearchText);
    // The search text is still set, but a property search shows a fixed mark instead of it.
    engine.SearchMode = psPropertySearch;
    EXPECT_EQ(engine.GetDisplaySearchText(), QStringLiteral("***"));
}

} // namespace searchtest
