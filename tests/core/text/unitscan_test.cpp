#include "core/text/unitscan.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The scans read sixteen units at a time, then eight: each case puts the units sought at
// every offset of a text of 44 units (16 + 16 + 8 + 4), so every step and the tail are
// crossed.

TEST(UnitScan, IndexOfAnyFindsTheFirstOfSeveralUnitsFromAnOffset)
{
    for (int at = 0; at < 44; ++at) {
        QString text(44, u'x');
        text[at] = u'/';
        EXPECT_EQ(unitscan::indexOfAny(text, 0, u'\r', u'/', u'\x2028'), at);
        EXPECT_EQ(unitscan::indexOfAny(text, at, u'/'), at);
        EXPECT_EQ(unitscan::indexOfAny(text, at + 1, u'/', u'\r'), -1) << at;
    }
    EXPECT_EQ(unitscan::indexOfAny(QStringView(), 0, u'x'), -1);
    EXPECT_EQ(unitscan::indexOfAny(QStringLiteral("ab\x2028"), -3, u'\x2028'), 2);
}

TEST(UnitScan, ForEachIndexOfVisitsInOrderAndStopsWhenAsked)
{
    const QString text = QStringLiteral("a\nb\n\n") + QString(12, u'c') + QStringLiteral("\n\nd\n") + QString(10, u'e')
                         + QStringLiteral("\n\n") + QString(12, u'f') + QStringLiteral("\n");
    std::vector<qsizetype> seen;
    unitscan::forEachIndexOf(text, u'\n', [&](qsizetype i) {
        seen.push_back(i);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<qsizetype>{1, 3, 4, 17, 18, 20, 31, 32, 45}));
    seen.clear();
    unitscan::forEachIndexOf(text, u'\n', [&](qsizetype i) {
        seen.push_back(i);
        return seen.size() < 3;
    });
    EXPECT_EQ(seen, (std::vector<qsizetype>{1, 3, 4}));
    for (int at = 0; at < 44; ++at) {
        QString text(44, u'x');
        text[at] = u'/';
        text[43 - at] = u'\r';
        seen.clear();
        unitscan::forEachIndexOfAny(
            text,
            [&](qsizetype i) {
                seen.push_back(i);
                return true;
            },
            u'\r', u'/');
        EXPECT_EQ(seen, (std::vector<qsizetype>{std::min(at, 43 - at), std::max(at, 43 - at)})) << at;
    }
}

TEST(UnitScan, HasSurrogatesSeesPairedAndLoneOnesAnywhere)
{
    for (int at = 0; at < 44; ++at) {
        for (const char16_t unit : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF'}) {
            QString text(44, u'x');
            text[at] = QChar(unit);
            EXPECT_TRUE(unitscan::hasSurrogates(text)) << at << " " << int(unit);
        }
        QString plain(44, QChar(0xD7FF));
        plain[at] = QChar(0xE000);
        EXPECT_FALSE(unitscan::hasSurrogates(plain)) << at;
    }
}

// The counts and the n-th unit against a plain walk, over texts whose line breaks stand
// at every offset pattern of the sixteen-unit blocks and the tail, from every start.
TEST(UnitScan, CountOfAndIndexOfNthAgreeWithAWalkOverEveryRange)
{
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral("\n"),
        QString(44, u'\n'),
        QString(44, u'x'),
        QStringLiteral("a\nb\n\n") + QString(12, u'c') + QStringLiteral("\n\nd\n") + QString(10, u'e')
            + QStringLiteral("\n\n") + QString(12, u'f') + QStringLiteral("\n"),
        QStringLiteral("\n") + QString(15, u'x') + QStringLiteral("\n") + QString(15, u'x') + QStringLiteral("\n"),
    };
    for (const QString &text : texts) {
        const auto walkCount = [&text](qsizetype from, qsizetype to) {
            return qsizetype(std::count(text.begin() + from, text.begin() + to, u'\n'));
        };
        for (qsizetype from = 0; from <= text.size(); ++from) {
            for (qsizetype to = from; to <= text.size(); ++to)
                EXPECT_EQ(unitscan::countOf(text, from, to, u'\n'), walkCount(from, to)) << from << " " << to;
            const qsizetype after = walkCount(from, text.size());
            for (qsizetype n = 0; n <= after + 1; ++n) {
                qsizetype expected = -1;
                for (qsizetype i = from, seen = 0; n > 0 && i < text.size(); ++i)
                    if (text[i] == u'\n' && ++seen == n) {
                        expected = i;
                        break;
                    }
                EXPECT_EQ(unitscan::indexOfNth(text, from, n, u'\n'), expected) << from << " " << n;
            }
        }
    }
    EXPECT_EQ(unitscan::countOf(QStringLiteral("a\nb"), -2, 99, u'\n'), 1);
    EXPECT_EQ(unitscan::indexOfNth(QStringLiteral("a\nb\n"), -2, 2, u'\n'), 3);
}
