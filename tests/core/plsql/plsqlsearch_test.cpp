/*
 * Checks the parser's searches over a PL/SQL text: mask searches that answer with token indexes,
 * regular expression searches that answer with text positions, and the pairing of parentheses. A
 * test sets a text first, because the searches run over the tokens or the characters it leaves,
 * then searches and reads the outcome back from the parser. Mask hits and regular expression hits
 * are kept in separate lists, and a new search replaces what the previous one left in its list.
 * Token indexes count from 0, text positions from 1.
 */
#include "plsqltestutil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

using plsqltest::findResults;

TEST(PLSQLSearch, MaskSearchSkipsTheKindsItDoesNotCover)
{
    TPLSQLParser p(psPLSQL);
    // 0 v_a, 1 ws, 2 :=, 3 ws, 4 ', 5 v_b, 6 ', 7 ;, 8 ws, 9 --, 10 " v_c"
    p.SetText(QStringLiteral("v_a := 'v_b'; -- v_c"));
    EXPECT_TRUE(p.Find(QStringLiteral("*V_*")));
    EXPECT_EQ(findResults(p), (std::vector<int>{0, 5}));
    // The identifier variant is narrower than Find: string text is not code, so token 5 drops out
    // and the variable at 0 remains.
    EXPECT_TRUE(p.FindIdentifiers(QStringLiteral("*v_*")));
    EXPECT_EQ(findResults(p), (std::vector<int>{0}));
    EXPECT_FALSE(p.Find(QStringLiteral("nothing")));
    EXPECT_EQ(p.FindCount(), 0);

    EXPECT_EQ(p.FindFirst(QStringLiteral("*v_c")), 10) << "comment text, with its leading blank";
    // Starting at Count() puts the last token within reach, so -1 shows that the backward search
    // passes over comment text, which FindFirst accepts.
    EXPECT_EQ(p.FindPrevious(QStringLiteral("*v_c"), p.Count()), -1);
    // The start token itself is not examined: the search from 0 finds token 5 and the search back
    // from 5 finds token 0, although both fit the mask.
    EXPECT_EQ(p.FindNext(QStringLiteral("v_?"), 0), 5);
    EXPECT_EQ(p.FindPrevious(QStringLiteral("v_?"), 5), 0);
    EXPECT_EQ(p.FindFirstIdentifier(QStringLiteral("v_b")), -1);
    EXPECT_EQ(p.FindNextIdentifier(QStringLiteral("*"), 0), 2);
    EXPECT_EQ(p.FindPreviousIdentifier(QStringLiteral("V_A"), 99), 0);
    // A start outside the tokens is allowed, and stepping on from the largest int must not
    // overflow into a valid index.
    EXPECT_EQ(p.FindNext(QStringLiteral("*"), std::numeric_limits<int>::max()), -1);
}

TEST(PLSQLSearch, Masks)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("Abc_Def"));
    // A mask has to cover the whole token: seven ? fit the seven characters of Abc_Def, eight do
    // not, and Abc alone fails. A * may stand for nothing, so **D*f fits, while *c*c* fails
    // because the token has one c. Brackets are plain characters, not a set.
    const struct
    {
        const char *mask;
        bool caseSensitive;
        bool matches;
    } cases[] = {
        {"abc_def", false, true},  {"abc_def", true, false}, {"Abc_Def", true, true}, {"*", true, true},
        {"A*", true, true},        {"*f", false, true},      {"*_*", true, true},     {"A?c*", true, true},
        {"???????", true, true},   {"????????", true, false}, {"*c*c*", true, false}, {"Abc", true, false},
        {"**D*f", false, true},    {"[A]*", true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p.TokenIsLike(0, QString::fromUtf8(c.mask), c.caseSensitive), c.matches) << c.mask;
    // Case folding is ASCII only.
    p.SetText(QStringLiteral("\u00e4x"));
    EXPECT_FALSE(p.TokenIsLike(1, QStringLiteral("X"), true));
    EXPECT_TRUE(p.TokenIsLike(1, QStringLiteral("X"), false));
    EXPECT_FALSE(p.TokenIsLike(0, QStringLiteral("\u00c4"), false));

    p.SetText(QStringLiteral("'abc'"));
    EXPECT_TRUE(p.TokenIsLike(1, QStringLiteral("a*"), false));
    EXPECT_FALSE(p.TokenIdentifierIsLike(1, QStringLiteral("a*"), false));
}

TEST(PLSQLSearch, FindResultList)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("a b c"));
    EXPECT_EQ(p.FindResultsAdd(4), 0);
    EXPECT_EQ(p.FindResultsAdd(2), 1);
    EXPECT_EQ(p.FindResultsAdd(4), 0) << "no duplicates";
    EXPECT_EQ(p.FindResultsExists(2), 1);
    EXPECT_EQ(p.FindResultsExists(0), -1);
    // The list is 4, 2 here. Overwriting entry 0 makes it 0, 2, and deleting entry 1 leaves 0.
    p.SetFindResults(0, 0);
    p.FindResultsDelete(1);
    EXPECT_EQ(findResults(p), (std::vector<int>{0}));
    EXPECT_THROW(p.GetFindResults(1), EPLSQLParser);
    EXPECT_THROW(p.FindResultsDelete(-1), EPLSQLParser);
    p.FindResultsClear();
    EXPECT_EQ(p.FindCount(), 0);
}

TEST(PLSQLSearch, RegularExpressionMatchesCarryPositionsOfTheText)
{
    TPLSQLParser p(psPLSQL);
    const QString text = QStringLiteral("x := 'ab'; -- AB\ny := 'b';");
    p.SetText(text);
    const struct
    {
        bool ignoreComments, ignoreStrings;
        std::vector<int> positions;
    } cases[] = {{false, false, {7, 15, 24}}, {true, false, {7, 24}}, {false, true, {15}}, {true, true, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ignoreComments << c.ignoreStrings);
        EXPECT_EQ(p.FindEx(QStringLiteral("a?b"), c.ignoreComments, c.ignoreStrings), !c.positions.empty());
        std::vector<int> positions;
        for (int i = 0; i < p.FindExCount(); ++i) {
            positions.push_back(p.GetFindExResultsPos(i));
            EXPECT_EQ(p.GetFindExResults(i), text.mid(p.GetFindExResultsPos(i) - 1, p.GetFindExResultsLen(i)));
        }
        EXPECT_EQ(positions, c.positions);
    }
    EXPECT_EQ(p.Text(), text) << "the search works on a copy";
}

TEST(PLSQLSearch, RegularExpressionMatchesOfBlankedTextShowTheBlanks)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("s := 'abc';"));
    // Blanking keeps the quotes and turns abc into three blanks, so the pattern still matches, and
    // the result is read from the blanked copy rather than from the text.
    ASSERT_TRUE(p.FindEx(QStringLiteral("'.*'"), false, true));
    EXPECT_EQ(p.GetFindExResults(0), QStringLiteral("'   '"));
}

TEST(PLSQLSearch, EmptyMatchesAdvanceAndEnd)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("ab\U0001F600"));
    ASSERT_TRUE(p.FindEx(QStringLiteral("x*"), false, false));
    // The text has four UTF-16 units, the last two forming one surrogate pair. Empty matches stand
    // at 1, 2, 3 and 5: the search steps over a whole character, so none falls at 4 inside the
    // pair.
    EXPECT_EQ(p.FindExCount(), 4) << "before a, before b, before the pair, at the end";
    EXPECT_EQ(p.GetFindExResultsPos(3), 5);
    // The match at 1 is empty and the next one takes the b at 2, so stepping on after an empty
    // match must not skip a real one.
    ASSERT_TRUE(p.FindEx(QStringLiteral("b*"), false, false));
    EXPECT_EQ(p.GetFindExResultsLen(1), 1);
}

TEST(PLSQLSearch, FaultyExpressionRaisesAndLeavesNoResults)
{
    TPLSQLParser p(psPLSQL);
    p.SetText(QStringLiteral("abc"));
    ASSERT_TRUE(p.FindEx(QStringLiteral("b"), false, false));
    // The hit for b must be gone after the exception, or a caller would read results of another
    // pattern.
    EXPECT_THROW(p.FindEx(QStringLiteral("(b"), false, false), ERegularExpression);
    EXPECT_EQ(p.FindExCount(), 0);
    p.FindEx(QStringLiteral("."), false, false);
    p.FindExResultsDelete(0);
    EXPECT_EQ(p.GetFindExResults(0), QStringLiteral("b"));
    EXPECT_THROW(p.GetFindExResultsPos(2), EPLSQLParser);
    p.FindExResultsClear();
    EXPECT_EQ(p.FindExCount(), 0);
}

TEST(PLSQLSearch, Parentheses)
{
    TPLSQLParser p(psPLSQL);
    // 0 f, 1 ws, 2 /*, 3 ctx, 4 */, 5 (, 6 a, 7 (, 8 ', 9 ")(", 10 ', 11 ), 12 ws, 13 --, 14 ctx, 15 eol,
    // 16 ), 17 [, 18 ]
    p.SetText(QStringLiteral("f /*(*/(a(')(') --)\n)[]"));
    EXPECT_EQ(p.FindOpeningParen(0), 5);
    EXPECT_EQ(p.FindOpeningParen(5), -1) << "the next token is a, not a parenthesis";
    EXPECT_EQ(p.FindOpeningParen(16), 17);
    EXPECT_EQ(p.FindOpeningParen(18), -1);
    EXPECT_EQ(p.FindClosingParen(5), 16) << "parentheses in strings and comments do not count";
    EXPECT_EQ(p.FindClosingParen(7), 11);
    EXPECT_EQ(p.FindClosingParen(17), 18);
    try {
        p.FindClosingParen(0);
        ADD_FAILURE();
    } catch (const EPLSQLParser &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid/unknown paren at start index!"));
    }
    // The tokens are f, (, (, a and ). The one closing parenthesis belongs to the inner opening at
    // 2, so the one at 1 stays open.
    p.SetText(QStringLiteral("f((a)"));
    EXPECT_EQ(p.FindClosingParen(1), -1);
}

// Sixteen times the text must cost well under sixty-four times as much: a
// linear search costs about sixteen times as much, a quadratic one about 256
// times. The wide gap keeps the check sound on a loaded machine, where caches
// and memory slow the larger input down more than its length alone.
TEST(PLSQLSearch, RegularExpressionSearchGrowsLinearly)
{
    // Many short matches: every one appends a result.
    const auto words = [](int length) {
        QString text;
        // The loop ends at the first size not below length: 4167 words or 25002 characters for
        // 25000, and 66667 words or 400002 characters for 400000.
        while (text.size() < length)
            text += QStringLiteral("abc_d ");
        return text;
    };
    const QString smallText = words(25000);
    const QString largeText = words(400000);
    TPLSQLParser small(psPLSQL);
    small.SetText(smallText);
    TPLSQLParser large(psPLSQL);
    large.SetText(largeText);
    const QRegularExpression pattern(QStringLiteral("[a-z_]+"), QRegularExpression::CaseInsensitiveOption);
    const double searchGrowth = plsqltest::costRatio([&] { small.FindEx(pattern, false, false); },
                                                     [&] { large.FindEx(pattern, false, false); });
    // The search ran five times, yet the count is that of one run, since results are replaced and
    // not appended. The last word starts at 66666 * 6 + 1 = 399997.
    ASSERT_EQ(large.FindExCount(), 66667);
    EXPECT_EQ(large.GetFindExResultsPos(66666), 399997);
    EXPECT_EQ(large.GetFindExResults(66666), QStringLiteral("abc_d"));
    EXPECT_LT(searchGrowth, 64.0);
}
