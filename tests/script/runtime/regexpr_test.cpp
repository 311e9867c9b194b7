/*
 * Checks TRegExpr through its match calls and its error texts. The walk helper starts a search
 * with Exec, repeats ExecNext until it gives false, and returns what it found, so the table test
 * can compare the start of each match. The error test drives one object through bad and good
 * expressions in turn and expects each failure as a script::HostError with its exact text.
 */
#include "test_support.h"

#include "script/runtime/libraries/regexpr.h"

#include <gtest/gtest.h>

namespace {

void expectRegexError(const std::function<void()> &call, const QString &message)
{
    testsupport::expectRaises<script::HostError>(call, message);
}

struct Found
{
    int pos;
    int len;
    QString match;
};

// Every match of the expression in the text, as Exec and ExecNext walk them.
QList<Found> walk(TRegExpr &regex, const QString &text)
{
    QList<Found> found;
    // Exec has to come first, because ExecNext without a successful Exec raises. The accessors
    // describe the current match, so they are read before ExecNext moves on. The loop ends only if
    // an empty match also moves the search forward.
    for (bool more = regex.Exec(text); more; more = regex.ExecNext())
        found.append(Found{regex.MatchPos(), regex.MatchLen(), regex.Match()});
    return found;
}

} // namespace

TEST(TRegExprHost, WalksEveryMatchWithOneBasedPositions)
{
    struct Case
    {
        QString expression;
        QString text;
        QList<int> positions;
    };
    // Positions count characters from 1. "x*" finds an empty match before a, before b and after b,
    // hence 1, 2, 3. In "été ok" only t and ok count as word characters, hence 2 and 5. The dot
    // matches a line feed, while ^ does not match after one.
    const QList<Case> cases{
        {QStringLiteral("abc"), QStringLiteral("xxABCxx"), {3}},
        {QStringLiteral("\\d+"), QStringLiteral("a1b22c333"), {2, 4, 7}},
        {QStringLiteral("a.c"), QStringLiteral("a\nc"), {1}},
        {QStringLiteral("x*"), QStringLiteral("ab"), {1, 2, 3}},
        {QStringLiteral("\\w+"), QStringLiteral("\u00e9t\u00e9 ok"), {2, 5}},
        {QStringLiteral("^b"), QStringLiteral("a\nb"), {}},
    };
    for (const Case &c : cases) {
        TRegExpr regex(c.expression);
        regex.SetModifierI(true);
        QList<int> positions;
        for (const Found &f : walk(regex, c.text))
            positions.append(f.pos);
        EXPECT_EQ(positions, c.positions) << c.expression.toStdString();
    }
    TRegExpr regex(QStringLiteral("abc"));
    regex.SetModifierI(true);
    ASSERT_TRUE(regex.Exec(QStringLiteral("xxABCxx")));
    EXPECT_EQ(regex.Match(), QStringLiteral("ABC"));
    EXPECT_EQ(regex.MatchLen(), 3);
}

TEST(TRegExprHost, ErrorsCarryTheirTextsAndLeaveTheObjectUsable)
{
    TRegExpr regex;
    expectRegexError([&] { regex.Exec(QStringLiteral("x")); }, QStringLiteral("TRegExpr(comp): Null Argument (pos 0)"));
    // SetExpression accepts a broken expression without raising; the error comes with the next
    // Exec.
    regex.SetExpression(QStringLiteral("("));
    expectRegexError([&] { regex.Exec(QStringLiteral("x")); }, QStringLiteral("TRegExpr(comp): ParseReg Unmatched () (pos 1)"));
    regex.SetExpression(QStringLiteral("[a"));
    expectRegexError([&] { regex.Exec(QStringLiteral("x")); }, QStringLiteral("TRegExpr(comp): Unmatched [] (pos 2)"));
    regex.SetExpression(QStringLiteral("q"));
    EXPECT_FALSE(regex.Exec(QStringLiteral("abc")));
    // A failed search leaves -1 for position and length, so neither can be taken for a real match.
    EXPECT_EQ(regex.MatchPos(), -1);
    EXPECT_EQ(regex.MatchLen(), -1);
    EXPECT_EQ(regex.Match(), QString());
    expectRegexError([&] { regex.ExecNext(); }, QStringLiteral("TRegExpr(exec): ExecNext Without Exec[Pos]"));
    expectRegexError([&] { regex.ExecPos(0); }, QStringLiteral("TRegExpr(exec): Offset Must Be Greater Then 0"));
    regex.SetExpression(QStringLiteral("b"));
    EXPECT_TRUE(regex.Exec(QStringLiteral("abc")));
    EXPECT_EQ(regex.MatchPos(), 2);
}
