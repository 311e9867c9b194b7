#include "modules/common/resultpagehelpers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(ResultPageHelpersTest, NextMatchingRowWalksFromOutsideOrPastTheStart)
{
    // Rows 1 and 3 of five match.
    const auto matches = [](qsizetype i) { return i == 1 || i == 3; };
    const struct
    {
        qsizetype start;
        bool forward;
        qsizetype found;
    } cases[] = {
        {-1, true, 1},  // from before the first row
        {1, true, 3},   // the start row itself is passed over
        {3, true, -1},  // nothing after the last match
        {5, false, 3},  // from past the last row backwards
        {3, false, 1},
        {1, false, -1},
        {-1, false, -1}, // nothing before an outside start
        {5, true, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextMatchingRow(5, c.start, c.forward, matches), c.found) << c.start << " " << c.forward;
    EXPECT_EQ(NextMatchingRow(0, -1, true, matches), -1);
}

TEST(ResultPageHelpersTest, StatusFilterSubtitleQuotesEachStatus)
{
    EXPECT_EQ(StatusFilterSubtitle(QStringLiteral("batch items"), {QStringLiteral("Warning")}),
              QStringLiteral("Filter set to only show batch items with a status of \"Warning\""));
    EXPECT_EQ(StatusFilterSubtitle(QStringLiteral("batch items"), {QStringLiteral("Warning"), QStringLiteral("Error")}),
              QStringLiteral("Filter set to only show batch items with a status of \"Warning\" or \"Error\""));
}

TEST(ResultPageHelpersTest, PathLinksNameTheirRowAndReadBack)
{
    EXPECT_EQ(RowPathLink(7, 3, QStringLiteral("A<B>")),
              QStringLiteral("<a href=\"7\"><img src=\"frmicon://3\">A&lt;B&gt;</a>"));
    EXPECT_EQ(RowPathLink(8, -1, QStringLiteral("EMP")), QStringLiteral("<a href=\"8\">EMP</a>"));
    EXPECT_EQ(RowIdOfPathLink(QStringLiteral("7")), 7u);
    // Links of another form (a command, an address) name no row.
    for (const char *other : {"", "row:7", "http://example.com/", "7x"})
        EXPECT_FALSE(RowIdOfPathLink(QLatin1String(other)).has_value()) << other;
}

} // namespace
