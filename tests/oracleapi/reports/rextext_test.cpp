/*
 * Reads and rewrites single properties in the source text of a report. The tests open the small
 * source built by valuesRex, take a block's position from ObjectById and pass it to the read and
 * write calls. A write can change the length of the text, so the position of a later block has to
 * be fetched again after it. The first test stands apart and covers a two-way list of integer
 * pairs.
 */
#include "reports_fixture.h"

#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/reports/integerlinklist.h"

#include "core/system/systemexception.h"

namespace rextexttest {

using reportsfixture::ReportsTest;
using reportsfixture::rexOf;

TEST(IntegerLinkListTest, MapsBothWaysAndKeepsEqualKeysInOrder)
{
    TIntegerLinkList list;
    // Add returns the second value of the new pair. With NextIndex the list picks it, here 0 and
    // then 1, while an explicit 12 is kept.
    EXPECT_EQ(list.Add(500, TIntegerLinkList::NextIndex), 0);
    EXPECT_EQ(list.Add(7, TIntegerLinkList::NextIndex), 1);
    EXPECT_EQ(list.Add(90, 12), 12);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetVal2(7), 1);
    EXPECT_EQ(list.GetVal2(500), 0);
    EXPECT_EQ(list.GetVal1(12), 90);
    // Val2Exists takes a first value, as GetVal2 does. 12 occurs only as a second value, so it is
    // not found.
    EXPECT_TRUE(list.Val2Exists(90));
    EXPECT_FALSE(list.Val2Exists(12));
    // A second pair with the same key goes in front of the first.
    list.Add(7, 40);
    EXPECT_EQ(list.GetVal2(7), 40);
    try {
        list.GetVal2(8);
        FAIL();
    } catch (const SystemException &e) {
        EXPECT_EQ(e.message(), "Index for #8 in linked integer list not found!!!");
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Val2Exists(7));
}

// One block with a value of every form, behind the report block.
QString valuesRex()
{
    // Both blocks carry MAX_ROWS, with 0 and 3, so a read at a wrong position shows up as a wrong
    // number. The order of the lines matters too: tests expect len directly behind BIN and
    // MAX_ROWS directly behind NOCOORDS.
    return rexOf({QStringLiteral("DEFINE  SRW2_QUERY\n"
                                 "   ITEMID = 10\n"
                                 "   NAME = <<\"Q_1\">>\n"
                                 "   NUMBER = -42\n"
                                 "   VNULL = (VARCHAR) NULLP\n"
                                 "   TNULL = (TLONG) NULLP\n"
                                 "   PNULL = NULLP\n"
                                 "   VTEXT = 5\n     <<\"Hello\">>\n"
                                 "   VEMPTY = 0\n     <<\"\">>\n"
                                 "   LONGTEXT = (TLONG)\n<<\"line 1\nline 2\">>\n"
                                 "   BIN = (BINARY)\n<<\"\n41420043 00000000\n\">>\n"
                                 "   len = 9\n"
                                 "   COORDS = (BINARY)\n<<\"\n00000024 FFFFFFFF\n\">>\n"
                                 "   NUM_COORDS = 8\n"
                                 "   NOCOORDS = (BLONG) NULLP\n"
                                 "   MAX_ROWS = 0\n"
                                 "END"),
                  QStringLiteral("DEFINE  SRW2_QUERY\n   ITEMID = 11\n   NAME = <<\"Q_2\">>\n   MAX_ROWS = 3\nEND")});
}

TEST_F(ReportsTest, ReadsEveryValueForm)
{
    auto report = open(valuesRex());
    const int pos = report->ObjectById(10)->position;
    EXPECT_EQ(report->ReadNumber(QStringLiteral("number"), pos), -42);
    struct Case
    {
        const char *name;
        QString text;
    };
    // NULLP, with or without a type, and a quoted text of length 0 read as empty. BIN holds the
    // bytes 41 42 00 43: reading stops at the zero byte, so the 43 is dropped and "AB" is left.
    // LONGTEXT comes back with CR LF, although the block is written with LF.
    const Case cases[] = {
        {"VNULL", QString()},   {"TNULL", QString()}, {"PNULL", QString()},
        {"VTEXT", "Hello"},     {"VEMPTY", QString()}, {"LONGTEXT", "line 1\r\nline 2"},
        {"BIN", "AB"},          {"NAME", "Q_1"},       {"NUMBER", "-42"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(report->ReadText(QString::fromLatin1(c.name), pos), c.text) << c.name;
    // Each group of eight hex digits is one unsigned 32-bit number, and NULLP gives an empty list.
    EXPECT_EQ(report->ReadCoords(QStringLiteral("COORDS"), pos), (std::vector<quint32>{0x24, 0xFFFFFFFF}));
    EXPECT_TRUE(report->ReadCoords(QStringLiteral("NOCOORDS"), pos).empty());
    // A line of the next block is not a line of this one.
    EXPECT_EQ(report->ReadOptionalNumber(QStringLiteral("MAX_ROWS"), report->ObjectById(11)->position), 3);
    // FindPropertyLine answers 0 for a missing property, while ReadNumber throws.
    EXPECT_EQ(report->FindPropertyLine(QStringLiteral("MISSING"), pos), 0);
    try {
        report->ReadNumber(QStringLiteral("MISSING"), pos);
        FAIL();
    } catch (const ReportsAPIException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("REP-0025:Property with name <'MISSING'> not found at [pos:%1]!").arg(pos));
    }
}

TEST_F(ReportsTest, WritesTextInTheFormOfItsDataType)
{
    struct Case
    {
        const char *name;
        const char *rosType;
        QString value;
        QString written;  // the property line as it stands afterwards
    };
    // The type name decides the form. The VARCHAR length counts characters: the third case gives
    // 5, though its text takes seven bytes in UTF-8. BINARY fills up with zero bytes to groups of
    // four and needs at least one zero at the end, so "AB" becomes 41420000 while "ABCD" gets a
    // second group. The len line holds the characters plus one, 3 and 5.
    const Case cases[] = {
        {"VTEXT", "VARCHAR", "ABC", "   VTEXT = 3\r\n     <<\"ABC\">>\r\n"},
        {"VTEXT", "VARCHAR", "", "   VTEXT = (VARCHAR) NULLP\r\n"},
        {"VNULL", "VARCHAR", "Gr\u00fc\u00dfe", "   VNULL = 5\r\n     <<\"Gr\u00fc\u00dfe\">>\r\n"},
        // An empty quoted text is replaced whole, not left behind.
        {"VEMPTY", "VARCHAR", "X", "   VEMPTY = 1\r\n     <<\"X\">>\r\n"},
        {"NAME", "TEXT", "", "   NAME = NULLP\r\n"},
        {"PNULL", "TEXT", "t", "   PNULL = <<\"t\">>\r\n"},
        {"LONGTEXT", "TLONG", "", "   LONGTEXT = (TLONG) NULLP\r\n"},
        {"TNULL", "TLONG", "a\r\nb", "   TNULL = (TLONG)\r\n<<\"a\r\nb\">>\r\n"},
        {"BIN", "BINARY", "AB", "   BIN = (BINARY)\r\n<<\"\r\n41420000\r\n\">>\r\n   len = 3\r\n"},
        {"BIN", "BINARY", "ABCD", "   BIN = (BINARY)\r\n<<\"\r\n41424344  00000000\r\n\">>\r\n   len = 5\r\n"},
        {"BIN", "BINARY", "", "   BIN = NULLP\r\n"},
    };
    for (const Case &c : cases) {
        auto report = open(valuesRex());
        const int pos = report->ObjectById(10)->position;
        report->WriteText(QString::fromLatin1(c.name), pos, QString::fromLatin1(c.rosType), c.value);
        EXPECT_TRUE(report->Rexsource().contains(c.written)) << c.name << " " << c.value.toStdString();
        EXPECT_EQ(report->ReadText(QString::fromLatin1(c.name), pos), c.value) << c.name;
        // The neighbours are untouched.
        EXPECT_EQ(report->ReadNumber(QStringLiteral("NUMBER"), pos), -42);
        // The position of block 11 is fetched again because the write may have moved it.
        EXPECT_EQ(report->ReadNumber(QStringLiteral("MAX_ROWS"), report->ObjectById(11)->position), 3);
    }
    auto report = open(valuesRex());
    const QString before = report->Rexsource();
    // A type name that does not suit the call throws before the source is touched, which the
    // comparison below confirms.
    EXPECT_THROW(report->WriteText(QStringLiteral("VTEXT"), report->ObjectById(10)->position, QStringLiteral("UB4"), "x"),
                 ReportsAPIException);
    EXPECT_THROW(report->WriteNumber(QStringLiteral("NUMBER"), report->ObjectById(10)->position, QStringLiteral("TEXT"), 1),
                 ReportsAPIException);
    EXPECT_EQ(report->Rexsource(), before);
}

TEST_F(ReportsTest, WritesBinaryListsWithTheirCount)
{
    auto report = open(valuesRex());
    const int pos = report->ObjectById(10)->position;
    report->WriteCoords(QStringLiteral("COORDS"), pos, {1, 16}, QStringLiteral("(BINARY)"));
    EXPECT_TRUE(report->Rexsource().contains("   COORDS = (BINARY)\r\n<<\"\r\n00000001 00000010 \r\n\">>\r\n"));
    EXPECT_EQ(report->ReadNumber(QStringLiteral("NUM_COORDS"), pos), 8);
    EXPECT_EQ(report->ReadCoords(QStringLiteral("COORDS"), pos), (std::vector<quint32>{1, 16}));

    const std::vector<quint32> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Eight numbers fill a line, so the ninth starts a new one. A blank follows each number, even
    // the last of a line.
    report->WriteCoords(QStringLiteral("NOCOORDS"), pos, nine, QStringLiteral("(BLONG)"));
    EXPECT_TRUE(report->Rexsource().contains("00000007 00000008 \r\n00000009 \r\n\">>"));
    EXPECT_EQ(report->ReadCoords(QStringLiteral("NOCOORDS"), pos), nine);
    // An empty list goes back to NULLP. MAX_ROWS has to follow directly, which shows that the data
    // lines of the nine numbers are gone.
    report->WriteCoords(QStringLiteral("NOCOORDS"), pos, {}, QStringLiteral("(BLONG)"));
    EXPECT_TRUE(report->Rexsource().contains("   NOCOORDS = (BLONG) NULLP\r\n   MAX_ROWS = 0"));
}

TEST_F(ReportsTest, WritesMoveOnlyTheBlocksBehindTheChange)
{
    auto report = open(valuesRex());
    const int first = report->ObjectById(10)->position;
    const int second = report->ObjectById(11)->position;
    const int module = report->ObjectById(0)->position;
    // The new text has 18 characters where "Hello" had 5, which adds 13, and its length grows from
    // one digit to two: 14 in all. A block that starts before the change keeps its position.
    report->WriteText(QStringLiteral("VTEXT"), first, QStringLiteral("VARCHAR"), QStringLiteral("a much longer text"));
    EXPECT_EQ(report->ObjectById(0)->position, module);
    EXPECT_EQ(report->ObjectById(10)->position, first);
    EXPECT_EQ(report->ObjectById(11)->position, second + 14);
    EXPECT_EQ(report->ReadText(QStringLiteral("NAME"), report->ObjectById(11)->position), "Q_2");
    // Going from -42 to 7 takes two characters away, so the shift of 14 shrinks to 12.
    report->WriteNumber(QStringLiteral("NUMBER"), first, QStringLiteral("SB4"), 7);
    EXPECT_EQ(report->ObjectById(11)->position, second + 12);
    EXPECT_EQ(report->ReadNumber(QStringLiteral("MAX_ROWS"), report->ObjectById(11)->position), 3);
}

TEST_F(ReportsTest, ReadsDatesStoredByTheConverter)
{
    struct Case
    {
        const char *stored;
        QDateTime date;
    };
    // Century and year are stored with 100 added, hours, minutes and seconds with 1 added: 120 and
    // 118 give 2018, and 11:06:34 gives 10:05:33. The third case has a plain century of 20 and no
    // time, which reads as midnight.
    const Case cases[] = {
        {"120118.01.22 11:06:34", QDateTime(QDate(2018, 1, 22), QTime(10, 5, 33))},
        {"119170.07.15 01:01:01", QDateTime(QDate(1970, 7, 15), QTime(0, 0, 0))},
        {"20118.01.22", QDateTime(QDate(2018, 1, 22), QTime(0, 0))},
    };
    for (const Case &c : cases) {
        auto report = open(rexOf({QStringLiteral("DEFINE  SRW2_QUERY\n   ITEMID = 10\n   CREATED = <<\"%1\">>\nEND")
                                      .arg(QLatin1String(c.stored))}));
        EXPECT_EQ(report->ReadDate(QStringLiteral("CREATED"), report->ObjectById(10)->position), c.date) << c.stored;
    }
    // A date that does not read is an error, never the current time.
    for (const char *bad : {"garbage", "120118.13.45 11:06:34", "120118.01.22 00:06:34"}) {
        // Hour 00 is out of range, because a stored hour is one more than the real one and so
        // starts at 1.
        auto report = open(rexOf({QStringLiteral("DEFINE  SRW2_QUERY\n   ITEMID = 10\n   CREATED = <<\"%1\">>\nEND")
                                      .arg(QLatin1String(bad))}));
        EXPECT_THROW(report->ReadDate(QStringLiteral("CREATED"), report->ObjectById(10)->position), ReportsAPIException)
            << bad;
    }
}

} // namespace rextexttest
