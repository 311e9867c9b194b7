// Reports written in pieces: the spill that keeps a report's middle while its
// run goes on, and the report made of head, spill and foot, which must come
// out byte for byte as the same text written whole.
#include "reporting/templates/reportspill.h"
#include "reporting/templates/templatemanager.h"

#include "core/system/fileopening.h"
#include "test_support.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace reportspilltest {

// A middle of many pieces, larger than the spill's memory.
QString middleText(const QString &line, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += line.arg(i);
    return text;
}

struct Case
{
    const char *name;
    TSaveEncodingMode encoding;
    const char *line;            // one piece of the middle, %1 its number
    QByteArray existing;         // the file replaced; empty: none
};

const Case Cases[] = {
    {"unicode, ascii", emUnicode, "row %1\r\n", {}},
    {"unicode, accents", emUnicode, "r\u00e9sultat %1 \u20ac\r\n", {}},
    {"autodetect, ascii, new file", emAutodetect, "row %1\r\n", {}},
    {"autodetect, ascii over a file with a mark", emAutodetect, "row %1\r\n", QByteArray("\xEF\xBB\xBFold", 6)},
    {"autodetect, ascii over a plain file", emAutodetect, "row %1\r\n", QByteArray("old")},
    {"autodetect, ascii over UTF-16", emAutodetect, "row %1\r\n", QByteArray("\xFF\xFEo\0", 4)},
    {"autodetect, euro sign", emAutodetect, "\u20ac %1\r\n", {}},
};

} // namespace reportspilltest

TEST(ReportSpill, AReportOfHeadSpillAndFootIsTheTextWrittenWhole)
{
    using namespace reportspilltest;
    const testsupport::TempDir dir;
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.name);
        const QString head = QStringLiteral("Head\r\n");
        const QString foot = QStringLiteral("Foot\r\n");
        const QString middle = middleText(QString::fromUtf8(c.line), 3000);
        // A small memory: the pieces go to the spill's file.
        TReportSpill spill(1000);
        for (const QString &piece : middle.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            spill.Append(QStringView(piece + QStringLiteral("\r\n")));
        ASSERT_TRUE(spill.OnDisk());
        const QString whole = dir.file(QStringLiteral("whole.txt"));
        const QString pieces = dir.file(QStringLiteral("pieces.txt"));
        if (!c.existing.isEmpty()) {
            dir.write(QStringLiteral("whole.txt"), c.existing);
            dir.write(QStringLiteral("pieces.txt"), c.existing);
        }
        SaveReportText(head + middle + foot, whole, c.encoding);
        SaveSpilledReportText(pieces, c.encoding, head, spill, foot);
        EXPECT_EQ(ReadFileChecked(pieces), ReadFileChecked(whole));
    }
}

TEST(ReportSpill, KeepsItsPiecesInMemoryUntilTheyOutgrowItThenInAFile)
{
    TReportSpill spill(10);
    spill.Append(QByteArrayView("abcde"));
    EXPECT_FALSE(spill.OnDisk());
    spill.Append(QByteArrayView("fghij"));
    EXPECT_FALSE(spill.OnDisk());
    spill.Append(QByteArrayView("k"));
    EXPECT_TRUE(spill.OnDisk());
    spill.Append(QStringView(u"\u00e9"));
    EXPECT_FALSE(spill.IsAscii());
    EXPECT_EQ(spill.ReadAll(), QByteArray("abcdefghijk\xC3\xA9"));
    EXPECT_EQ(spill.Size(), 13);
}

TEST(ReportSpill, ABytesReportIsHeadSpillAndFoot)
{
    const testsupport::TempDir dir;
    TReportSpill spill(4);
    spill.Append(QByteArrayView("[1,2,3]"));
    const QString fn = dir.file(QStringLiteral("r.json"));
    WriteSpilledReportFile(fn, QByteArrayView("{\"a\":"), spill, QByteArrayView("}"));
    EXPECT_EQ(ReadFileChecked(fn), QByteArray("{\"a\":[1,2,3]}"));
}
