/*
 * Checks the wildcard matcher in three ways: fixed cases with known answers, limits on mask size
 * and on matching effort, and random masks compared with a slow reference. The reference,
 * referenceMatch, applies the same rules by direct recursion, so it suits only short inputs.
 * Matching can also start at a later part of a compiled mask, and one test pins how those parts
 * are numbered.
 */
#include "core/system/widemask.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace widemasktest {

// The matching rules written out as plain nested retries: one level per "*",
// each trying the rest of the mask on every shorter remainder of the text.
bool referenceMatch(const QString &mask, const QString &text)
{
    if (mask.isEmpty())
        return text.isEmpty();
    const QChar c = mask.front();
    if (c == QLatin1Char('*')) {
        if (mask.size() == 1)
            return true;
        // With nothing left to drop, "*" can only stand for nothing, so the rest of the mask has
        // to match the empty text.
        if (text.isEmpty())
            return referenceMatch(mask.mid(1), text);
        // Dropping the whole text is not tried, and nothing is lost: a rest that matches the empty
        // text consists of stars alone, and that already matches at drop 0.
        for (qsizetype drop = 0; drop < text.size(); ++drop) {
            if (referenceMatch(mask.mid(1), text.mid(drop)))
                return true;
        }
        return false;
    }
    if (text.isEmpty())
        return false;
    // "?" takes any character but needs one, which the check above ensures. Letters compare
    // exactly, so the reference can only be set against case-sensitive matches.
    if (c != QLatin1Char('?') && c != text.front())
        return false;
    return referenceMatch(mask.mid(1), text.mid(1));
}

} // namespace widemasktest

TEST(WideMask, MatchesLiteralsAndWildcards)
{
    struct Case
    {
        const char *text;
        const char *mask;
        bool caseSensitive;
        bool matches;
    };
    // Some rows need a second try. For "*ab?" on "abcabd" the first "ab" leaves "abd" over, so the
    // star has to grow to "abc" before "ab?" fits the end.
    const Case cases[] = {
        {"order.fmb", "*.fmb", true, true},
        {"order.fmb.bak", "*.fmb", true, false},
        {"ORDER.FMB", "*.fmb", false, true},
        {"ORDER.FMB", "*.fmb", true, false},
        {"abc", "a?c", true, true},
        {"ac", "a?c", true, false},
        {"abbc", "a?c", true, false},
        {"", "*", true, true},
        {"a", "a*", true, true},
        {"abXXcdYY", "ab*cd*", true, true},
        {"abc", "*c", true, true},
        {"[a]", "[a]", true, true},
        {"a", "[a]", true, false},
        {"", "", true, true},
        {"x", "", true, false},
        {"abcabd", "*ab?", true, true},
        {"mississippi", "m*iss*ppi", true, true},
        {"mississippi", "m*iss*ppx", true, false},
        {"a", "??", true, false},
        {"x.txt", "*.*", true, true},
        {"README", "*.*", true, false},
        // ASCII folding only: other letters keep their case.
        {"\u00c4.FMB", "\u00e4.fmb", false, false},
        {"\u00e4.FMB", "\u00e4.fmb", false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MatchesWideMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask), c.caseSensitive), c.matches)
            << c.text << " ~ " << c.mask << (c.caseSensitive ? " (case-sensitive)" : "");
    }
}

TEST(WideMask, MatchFromALaterPart)
{
    // Parts are numbered from 1, so "ab" is 1, "*" is 2, "cd" is 3 and the end is 4. Starting at 0
    // or at 5 is outside the mask and matches nothing.
    const TWideMask mask(QStringLiteral("ab*cd"), true); // parts: ab, *, cd, end
    EXPECT_TRUE(mask.Match("abXcd", 1));
    EXPECT_TRUE(mask.Match("Xcd", 2));
    EXPECT_TRUE(mask.Match("cd", 3));
    EXPECT_FALSE(mask.Match("Xcd", 3));
    EXPECT_TRUE(mask.Match("", 4));
    EXPECT_FALSE(mask.Match("x", 4));
    EXPECT_FALSE(mask.Match("abXcd", 0));
    EXPECT_FALSE(mask.Match("abXcd", 5));
    // The end part after a "*" accepts whatever remains.
    EXPECT_TRUE(TWideMask(QStringLiteral("a*"), true).Match("anything", 3));
}

TEST(WideMask, AtMost255Parts)
{
    // 254 parts and the end part fit; one more does not.
    EXPECT_NO_THROW(TWideMask(QString(254, QLatin1Char('?')), true));
    QString alternating;
    for (int i = 0; i < 128; ++i)
        alternating += QStringLiteral("a*");
    try {
        TWideMask mask(alternating, true); // 256 parts with the end part
        ADD_FAILURE() << "no error";
    } catch (const EMaskError &e) {
        EXPECT_EQ(e.message(), "Error");
    }
    // Neighbouring stars are not merged before counting: 255 of them and the end part make 256,
    // one too many.
    EXPECT_THROW(MatchesWideMask("a", QString(255, QLatin1Char('*')), true), EMaskError);
}

TEST(WideMask, ManyStarsDoNotBacktrackExponentially)
{
    // Nested retries would take about 30^20 steps here.
    QString mask;
    for (int i = 0; i < 20; ++i)
        mask += QStringLiteral("*a");
    // The text has no "b", so the mask fails only at its last part, after every star had room to
    // move. Adding one "b" to the text makes the same mask match.
    mask += QStringLiteral("*b");
    const QString text(3000, QLatin1Char('a'));
    EXPECT_FALSE(MatchesWideMask(text, mask, true));
    EXPECT_TRUE(MatchesWideMask(text + QStringLiteral("b"), mask, true));
}

TEST(WideMask, AgreesWithNestedRetriesOnRandomMasks)
{
    // The fixed seed gives the same masks and texts in each run, so a mismatch can be reproduced.
    QRandomGenerator random(20261212);
    const auto randomText = [&random](const char *alphabet, int maxLength) {
        QString text;
        // The upper bound of bounded() is exclusive; the + 1 lets the length reach maxLength, and
        // 0 gives empty masks and texts too.
        const int length = static_cast<int>(random.bounded(maxLength + 1));
        const int letters = static_cast<int>(qstrlen(alphabet));
        for (int i = 0; i < length; ++i)
            text.append(QLatin1Char(alphabet[random.bounded(letters)]));
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        const QString mask = randomText("ab*?", 7);
        const QString text = randomText("ab", 9);
        ASSERT_EQ(MatchesWideMask(text, mask, true), widemasktest::referenceMatch(mask, text))
            << text.toStdString() << " ~ " << mask.toStdString();
    }
}
