/*
 * Compares exported difference documents, as HTML pages and plain text, with literal expectations.
 * A source of two or three texts is aligned into rows with one column per text, and the writers
 * turn those rows into table cells or fixed-width columns. The fixture builds sources with fixed
 * names, sizes and dates and cuts documents into lines, so tests can look at the header and the
 * rows apart. The save functions are then checked for bytes and encoding, for how they treat an
 * existing file and for what they leave after a failure.
 */
#include "modules/viewers/diffexport.h"

#include "../../harness/test_support.h"

#include "core/text/stringcollection.h"
#include "core/text/texterror.h"
#include "model/diff/diffexception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Sides with fixed file data and a fixed date, so documents can be compared whole.
class DiffExportTest : public ::testing::Test
{
protected:
    static TDiffExportSide side(TDiffMemoPosition position, const QString &text, const QString &path)
    {
        TDiffExportSide s;
        s.Position = position;
        s.Text = text;
        s.FilePath = path;
        s.FileSize = 1234;
        s.FileTime = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
        return s;
    }
    TDiffExportSource twoWay(const QString &oldText, const QString &newText) const
    {
        TDiffExportSource source;
        // The order of the sides is the order of the columns: old first, new last.
        source.Sides = {side(dmLeft, oldText, QStringLiteral("C:\\old\\emp.sql")),
                        side(dmRight, newText, QStringLiteral("C:\\new\\emp.sql"))};
        source.ObjectPath = QStringLiteral("EMP\\Text");
        source.Now = QDateTime(QDate(2026, 12, 12), QTime(23, 10, 5));
        source.MetadataDirectory = QStringLiteral("C:\\data\\");
        return source;
    }
    TDiffExportSource threeWay(const QString &oldText, const QString &baseText, const QString &newText) const
    {
        TDiffExportSource source = twoWay(oldText, newText);
        // The base goes between old and new, so the two-way positions 0 and 1 become 0 and 2.
        source.Sides.insert(source.Sides.begin() + 1, side(dmCenter, baseText, QStringLiteral("C:\\base\\emp.sql")));
        return source;
    }

    // The lines of a document, without the break after the last one.
    static QStringList lines(const QString &document)
    {
        // A document that ends with a break leaves an empty piece after the split, which is
        // dropped. Without the break the last real line would be lost, so it is checked first.
        EXPECT_TRUE(document.endsWith(QStringLiteral("\r\n")));
        QStringList result = document.split(QStringLiteral("\r\n"));
        result.removeLast();
        return result;
    }
    // The lines of the HTML table body, between "<tbody>" and "</tbody>".
    static QStringList bodyLines(const QString &html)
    {
        // Relies on both tags standing alone on their lines.
        const QStringList all = lines(html);
        const qsizetype from = all.indexOf(QStringLiteral("<tbody>"));
        const qsizetype to = all.indexOf(QStringLiteral("</tbody>"));
        return all.mid(from + 1, to - from - 1);
    }
    // The lines after the rule line of a text export.
    static QStringList textRows(const QString &text)
    {
        const QStringList all = lines(text);
        // The first empty line ends the header; a second one, the caption and the rule follow, so
        // rows begin four lines further on. That works for two and three file lines alike.
        return all.mid(all.indexOf(QStringLiteral("")) + 4);
    }

    testsupport::TempDir dir;
};

TEST_F(DiffExportTest, HtmlRowsCarrySignsClassesAndGaps)
{
    const QString html = DiffExportHTML(twoWay(QStringLiteral("a\nb\nc"), QStringLiteral("a\nB<&>\nc\nd")));
    // Four rows: an equal line, a changed one, another equal one and a line only on the right. The
    // side without the line still gets its three cells, with a minus sign and no number or text,
    // so the columns stay aligned. Markup characters in the text must come out as entities.
    const QStringList expected{
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td></td>"), QStringLiteral("    <td>1</td>"), QStringLiteral("    <td>a</td>"),
        QStringLiteral("    <td></td>"), QStringLiteral("    <td>1</td>"), QStringLiteral("    <td>a</td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td class=\"mod\">&#8800;</td>"), QStringLiteral("    <td class=\"mod\">2</td>"),
        QStringLiteral("    <td class=\"mod\">b</td>"),
        QStringLiteral("    <td class=\"mod\">&#8800;</td>"), QStringLiteral("    <td class=\"mod\">2</td>"),
        QStringLiteral("    <td class=\"mod\">B&lt;&amp;&gt;</td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td></td>"), QStringLiteral("    <td>3</td>"), QStringLiteral("    <td>c</td>"),
        QStringLiteral("    <td></td>"), QStringLiteral("    <td>3</td>"), QStringLiteral("    <td>c</td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td class=\"del\">-</td>"), QStringLiteral("    <td class=\"del\"></td>"),
        QStringLiteral("    <td class=\"del\"></td>"),
        QStringLiteral("    <td class=\"add\">+</td>"), QStringLiteral("    <td class=\"add\">4</td>"),
        QStringLiteral("    <td class=\"add\">d</td>"),
        QStringLiteral("  </tr>"),
    };
    EXPECT_EQ(bodyLines(html), expected);
}

TEST_F(DiffExportTest, HtmlHeadAndHeaderRows)
{
    TDiffExportSource source = twoWay(QStringLiteral("x"), QStringLiteral("x"));
    // Angle brackets in the path show that the title is escaped as well.
    source.ObjectPath = QStringLiteral("EMP\\<Text>");
    const QStringList all = lines(DiffExportHTML(source));
    ASSERT_GE(all.size(), 9);
    // The metadata directory appears in the base address with forward slashes and the picture
    // folder appended.
    EXPECT_EQ(all.mid(0, 8),
              (QStringList{QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<html>"), QStringLiteral("<head>"),
                           QStringLiteral("  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"),
                           QStringLiteral("  <meta http-equiv=\"content-language\" content=\"en\">"),
                           QStringLiteral("  <title>Difference View - EMP\\&lt;Text&gt;</title>"),
                           QStringLiteral("  <meta name=\"date\" content=\"") + source.Now.toString(Qt::ISODate)
                               + QStringLiteral("\">"),
                           QStringLiteral("  <BASE HREF=\"file://C:/data/HTMLPictures/\">")}));
    // The style rules reach to the third editor's cells even here, where a row has only six.
    EXPECT_TRUE(all.contains(QStringLiteral("    tr td:nth-child(8) { text-align: right;margin-right:1em;}")));
    EXPECT_TRUE(all.contains(QStringLiteral("    tr th:nth-child(7) { text-align: center;}")));
    EXPECT_TRUE(all.contains(QStringLiteral("    <th style=\"width:49%;\"></th>")));
    EXPECT_TRUE(all.contains(QStringLiteral("    <th colspan=\"3\" align=\"center\">C:\\new\\emp.sql</th>")));
    EXPECT_TRUE(all.contains(QStringLiteral("    <th style=\"width:4em;\">Line#</th>")));
    EXPECT_EQ(all.mid(all.size() - 4),
              (QStringList{QStringLiteral("</tbody>"), QStringLiteral("</table>"), QStringLiteral("</body>"),
                           QStringLiteral("</html>")}));
}

TEST_F(DiffExportTest, EveryRowHasThreeCellsPerEditor)
{
    // Each editor has a sign, a number and a text cell, so rows have 6 or 9 cells. The width is
    // each text column's share in percent.
    struct Case { TDiffExportSource source; int cells; QString width; };
    const Case cases[] = {
        {twoWay(QStringLiteral("a\nb\nc"), QStringLiteral("a\nx\nc\nd")), 6, QStringLiteral("49")},
        {threeWay(QStringLiteral("a\nb\nc"), QStringLiteral("a\nb"), QStringLiteral("z\na\nb\nc")), 9,
         QStringLiteral("32")},
    };
    for (const Case &c : cases) {
        const QString html = DiffExportHTML(c.source);
        EXPECT_TRUE(html.contains(QStringLiteral("<th style=\"width:") + c.width + QStringLiteral("%;\"></th>")));
        int cells = 0;
        int rows = 0;
        for (const QString &line : bodyLines(html)) {
            // Every cell stands on a line of its own, so counting the lines between the row tags
            // counts the cells.
            if (line == QStringLiteral("  <tr>")) {
                cells = 0;
                ++rows;
            } else if (line == QStringLiteral("  </tr>")) {
                EXPECT_EQ(cells, c.cells);
            } else {
                ++cells;
            }
        }
        // One table row for each aligned row: none is dropped and none is split.
        EXPECT_EQ(rows, AlignDiffExportRows(c.source).Count());
    }
}

TEST_F(DiffExportTest, CaseOptionOnlyWhitespaceAlwaysCounts)
{
    // The last row ignores case and still differs, because one space against two counts as a
    // change.
    struct Case { QString oldText; QString newText; bool ignoreCase; bool equal; };
    const Case cases[] = {
        {QStringLiteral("Begin"), QStringLiteral("BEGIN"), true, true},
        {QStringLiteral("Begin"), QStringLiteral("BEGIN"), false, false},
        {QStringLiteral("a b"), QStringLiteral("a  b"), true, false},
    };
    for (const Case &c : cases) {
        TDiffExportSource source = twoWay(c.oldText, c.newText);
        source.IgnoreCase = c.ignoreCase;
        const TDiffExportRows rows = AlignDiffExportRows(source);
        // A differing pair must share one row as a modification instead of becoming a deletion and
        // an addition.
        ASSERT_EQ(rows.Count(), 1) << c.oldText.toStdString();
        EXPECT_EQ(rows.Columns[0].Items(0)->Change == ckNone, c.equal) << c.newText.toStdString();
    }
}

TEST_F(DiffExportTest, LongTextsKeepEveryLine)
{
    // Over half a million characters, so that their lines are counted in more than one
    // batch; lines of eight characters with LF put every break in the same counter.
    struct Case
    {
        const char *name;
        QString lineBreak;
        QString last; // after the last break
    };
    const Case cases[] = {
        {"LF", QStringLiteral("\n"), QString()},
        {"CR LF, a last line without a break", QStringLiteral("\r\n"), QStringLiteral("end")},
        {"CR", QStringLiteral("\r"), QStringLiteral("end")},
    };
    for (const Case &c : cases) {
        QString text;
        // Seven digits with leading zeros plus the break: 80,000 lines of eight characters with LF
        // make 640,000.
        for (int i = 0; i < 80000; ++i)
            text += QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')) + c.lineBreak;
        text += c.last;
        // A break at the very end doesn't open another line, while text after the last break does.
        const int count = c.last.isEmpty() ? 80000 : 80001;
        const TDiffExportRows rows = AlignDiffExportRows(twoWay(text, text));
        ASSERT_EQ(rows.Count(), count) << c.name;
        // Items count from 0 and the generated numbers do too, so item 79999 must hold its own
        // index; a line lost or doubled earlier would shift it.
        EXPECT_EQ(rows.Columns[1].Items(79999)->Text, QStringLiteral("0079999")) << c.name;
        // The line number counts from 1, so the last one equals the count.
        EXPECT_EQ(rows.Columns[1].Items(count - 1)->Line, count) << c.name;
        if (!c.last.isEmpty()) {
            EXPECT_EQ(rows.Columns[0].Items(80000)->Text, c.last) << c.name;
        }
    }
}

TEST_F(DiffExportTest, TextDocumentHeaderCaptionAndRule)
{
    const QStringList all = lines(DiffExportText(twoWay(QStringLiteral("a"), QStringLiteral("a"))));
    ASSERT_GE(all.size(), 8);
    EXPECT_TRUE(all[0].startsWith(QStringLiteral("Filename (Old) :   C:\\old\\emp.sql  1234 bytes  ")));
    EXPECT_TRUE(all[1].startsWith(QStringLiteral("Filename (New) :   C:\\new\\emp.sql")));
    EXPECT_EQ(all[2], QStringLiteral("Object:            EMP\\Text"));
    EXPECT_TRUE(all[3].startsWith(QStringLiteral("Current Date:      ")));
    EXPECT_EQ(all[4], QString());
    EXPECT_EQ(all[5], QString());
    // Each two-way cell is 69 wide: sign and space, five digits and a space, 60 for text and a
    // closing space. The caption fills that as 12 + 57.
    const QString caption = QStringLiteral("* Line# Text") + QString(57, QLatin1Char(' '));
    EXPECT_EQ(all[6], caption + caption);
    const QString rule = QStringLiteral("- ----- ") + QString(60, QLatin1Char('-')) + QLatin1Char(' ');
    EXPECT_EQ(all[7], rule + rule);
    const QString cell = QStringLiteral("      1 a") + QString(60, QLatin1Char(' '));
    EXPECT_EQ(all[8], cell + cell);

    const QStringList three = lines(DiffExportText(threeWay(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a"))));
    EXPECT_TRUE(three[1].startsWith(QStringLiteral("Filename (Base) :  C:\\base\\emp.sql")));
    // With three sides the text column shrinks to 40, so a cell is 8 + 40 + 1 = 49 wide. The
    // caption moves to index 7 because of the extra file line.
    EXPECT_EQ(three[7].size(), 3 * 49);
}

TEST_F(DiffExportTest, TextRowsChunksGapsTabsAndWideNumbers)
{
    const QString pad60(60, QLatin1Char(' '));
    // 130 characters, so the text needs three rows of 60, 60 and 10.
    const QString longLine = QString(60, QLatin1Char('x')) + QString(60, QLatin1Char('y')) + QString(10, QLatin1Char('z'));
    // A long line on the left, its neighbour row kept aligned with blank continuation cells.
    const QStringList rows = textRows(DiffExportText(twoWay(longLine + QStringLiteral("\n\tt"), QStringLiteral("q\n\tt\nn"))));
    // Sign and number stand only on a line's first row; its continuations begin with eight blanks.
    // The tab becomes two spaces, and the missing third line on the left is a minus sign with 68
    // blanks.
    const QStringList expected{
        QStringLiteral("\u2260     1 ") + QString(60, QLatin1Char('x')) + QStringLiteral(" \u2260     1 q") + QString(59, QLatin1Char(' ')) + QLatin1Char(' '),
        QString(8, QLatin1Char(' ')) + QString(60, QLatin1Char('y')) + QLatin1Char(' ') + QString(8, QLatin1Char(' ')) + pad60 + QLatin1Char(' '),
        QString(8, QLatin1Char(' ')) + QString(10, QLatin1Char('z')) + QString(50, QLatin1Char(' ')) + QLatin1Char(' ') + QString(8, QLatin1Char(' ')) + pad60 + QLatin1Char(' '),
        QStringLiteral("      2   t") + QString(57, QLatin1Char(' ')) + QLatin1Char(' ') + QStringLiteral("      2   t") + QString(57, QLatin1Char(' ')) + QLatin1Char(' '),
        QLatin1Char('-') + QString(68, QLatin1Char(' ')) + QStringLiteral("+     3 n") + QString(59, QLatin1Char(' ')) + QLatin1Char(' '),
    };
    EXPECT_EQ(rows, expected);

    // Line 100,000 keeps all its digits: the number column widens for every cell.
    QStringList many;
    // One line more than five digits can number.
    for (int i = 1; i <= 100000; ++i)
        many << QStringLiteral("l");
    const QStringList wide = textRows(DiffExportText(twoWay(many.join(QLatin1Char('\n')), many.join(QLatin1Char('\n')) + QStringLiteral("\nm"))));
    // The added line on the right gives one more row than the left has lines.
    ASSERT_EQ(wide.size(), 100001);
    EXPECT_TRUE(wide[99999].startsWith(QStringLiteral("  100000 l ")));
    EXPECT_TRUE(wide[0].startsWith(QStringLiteral("       1 l ")));
    // The number column now has six places, so a cell is 70 wide and the gap is a minus sign with
    // 69 blanks.
    EXPECT_EQ(wide[100000], QLatin1Char('-') + QString(69, QLatin1Char(' ')) + QStringLiteral("+ 100001 m") + QString(59, QLatin1Char(' ')) + QLatin1Char(' '));
}

TEST_F(DiffExportTest, TextRowsOfEmptySidesWideCharactersTabsAndBreaks)
{
    // A cell of the two-way export: sign, number column of five, text in sixty.
    const auto cell = [](QChar sign, int line, const QString &text) {
        return QString(sign) + QLatin1Char(' ') + QString::number(line).rightJustified(5, QLatin1Char(' '))
               + QLatin1Char(' ') + text.leftJustified(60, QLatin1Char(' ')) + QLatin1Char(' ');
    };
    // The cell of a side that lacks the line: the sign, then blanks to the full width of 69.
    const QString gap = QLatin1Char('-') + QString(68, QLatin1Char(' '));
    // Stands in for the sign and number columns on the continuation rows of a long line.
    const QString more = QString(8, QLatin1Char(' '));
    // One character more than a cell holds, so a cut by bytes instead of characters would show.
    const QString umlauts61 = QString(61, QChar(0x00E4));
    struct Case
    {
        const char *name;
        QString oldText;
        QString newText;
        int tabSize;
        QStringList rows;
    };
    // Some rows need working out. An empty text has no lines at all, so every line of the other
    // side is an addition or a deletion. With tabs of none the two texts print alike but are still
    // marked as changed, since the raw lines differ. In the widened tab case 59 letters and two
    // spaces make 61 characters: the first space fills the cell and the second begins the next
    // row. One break at the end adds no empty line, but two breaks make two empty lines.
    const Case cases[] = {
        {"empty old side", QString(), QStringLiteral("a\nb"), 2,
         {gap + cell(u'+', 1, QStringLiteral("a")), gap + cell(u'+', 2, QStringLiteral("b"))}},
        {"empty new side", QStringLiteral("a\n"), QString(), 2, {cell(u'-', 1, QStringLiteral("a")) + gap}},
        {"characters beyond ASCII fill their cell by units", QStringLiteral("zw\u00f6lf \u4e2d"),
         QStringLiteral("zw\u00f6lf \u4e2d"), 2,
         {cell(u' ', 1, QStringLiteral("zw\u00f6lf \u4e2d")) + cell(u' ', 1, QStringLiteral("zw\u00f6lf \u4e2d"))}},
        {"a long line beyond ASCII is cut by units", umlauts61, umlauts61, 2,
         {cell(u' ', 1, umlauts61.left(60)) + cell(u' ', 1, umlauts61.left(60)),
          more + umlauts61.right(1).leftJustified(60) + QLatin1Char(' ') + more
              + umlauts61.right(1).leftJustified(60) + QLatin1Char(' ')}},
        {"tabs of four", QStringLiteral("\ta\tb"), QStringLiteral("\ta\tb"), 4,
         {cell(u' ', 1, QStringLiteral("    a    b")) + cell(u' ', 1, QStringLiteral("    a    b"))}},
        {"tabs of none, trailing ones dropped", QStringLiteral("\ta\t"), QStringLiteral("\ta\t\t"), 0,
         {cell(QChar(0x2260), 1, QStringLiteral("a")) + cell(QChar(0x2260), 1, QStringLiteral("a"))}},
        {"a tab widened past the cell", QString(59, QLatin1Char('a')) + QStringLiteral("\tb"),
         QString(59, QLatin1Char('a')) + QStringLiteral("\tb"), 2,
         {cell(u' ', 1, QString(59, QLatin1Char('a'))) + cell(u' ', 1, QString(59, QLatin1Char('a'))),
          more + QStringLiteral(" b").leftJustified(60) + QLatin1Char(' ') + more
              + QStringLiteral(" b").leftJustified(60) + QLatin1Char(' ')}},
        {"CR, LF and CR LF end lines alike", QStringLiteral("x\ry\r\n"), QStringLiteral("x\r\ny\n"), 2,
         {cell(u' ', 1, QStringLiteral("x")) + cell(u' ', 1, QStringLiteral("x")),
          cell(u' ', 2, QStringLiteral("y")) + cell(u' ', 2, QStringLiteral("y"))}},
        {"empty lines", QStringLiteral("\n\n"), QStringLiteral("\r\n\r\n"), 2,
         {cell(u' ', 1, QString()) + cell(u' ', 1, QString()), cell(u' ', 2, QString()) + cell(u' ', 2, QString())}},
    };
    for (const Case &c : cases) {
        TDiffExportSource source = twoWay(c.oldText, c.newText);
        source.TabSize = c.tabSize;
        EXPECT_EQ(textRows(DiffExportText(source)), c.rows) << c.name;
    }
}

// The saved text export against the core's own save of the document: the same
// bytes in every encoding the file and the code page call for, or the same
// refusal. The document goes to the file piece by piece where it is UTF-8.
TEST_F(DiffExportTest, SavedTextIsTheDocumentAsTheCoreSavesIt)
{
    // This character takes two UTF-16 units, which matters where a cell is cut by units.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QStringList large;
    // Rows of some 200 bytes: over 256 KiB, more than one write.
    for (int i = 0; i < 1500; ++i)
        large << QStringLiteral("zw\u00f6lf \u2192 %1 \t").arg(i) + QString(i % 90, QChar(0x00E9));
    // Every seventh line differs, so changed and equal rows alternate throughout the long
    // document.
    QStringList changed = large;
    for (int i = 0; i < changed.size(); i += 7)
        changed[i] += QStringLiteral(" \u00e4");
    // The large flag restricts a source to the combinations in which its size matters, which keeps
    // the triple loop below short.
    struct Source
    {
        const char *name;
        TDiffExportSource source;
        bool large = false;
    };
    TDiffExportSource longHeader = twoWay(QStringLiteral("a"), QStringLiteral("b"));
    // 140,000 characters of two UTF-8 bytes each make 280,000 bytes, more than 256 KiB in the
    // header alone, before the first row.
    longHeader.ObjectPath = QString(140000, QChar(0x00FC));
    // In the case cut at the cell's edge, 59 letters leave room for one unit of the pair, so its
    // halves fall into different rows. The export has to treat them exactly as the core's save
    // does.
    const Source sources[] = {
        {"ASCII, unchanged", twoWay(QStringLiteral("a\nb"), QStringLiteral("a\nb"))},
        {"ASCII, a line changed", twoWay(QStringLiteral("a\nb"), QStringLiteral("a\nc\nd"))},
        {"in the code page, unchanged", twoWay(QStringLiteral("caf\u00e9\nx"), QStringLiteral("caf\u00e9\nx\ny"))},
        {"in the code page, changed", twoWay(QStringLiteral("caf\u00e9\nx"), QStringLiteral("cafe\nx"))},
        {"reads as UTF-8 in the code page", twoWay(QStringLiteral("\u00c3\u00a4"), QStringLiteral("\u00c3\u00a4\nz"))},
        {"beyond the code page", twoWay(QStringLiteral("\u4e2d\t\u6587"), QStringLiteral("\u4e2d\t\u6587\nz"))},
        {"an empty side", twoWay(QString(), QStringLiteral("a\n\tb"))},
        {"both sides empty", twoWay(QString(), QString())},
        {"three sides", threeWay(QStringLiteral("a\nb"), QStringLiteral("a\nB"), QStringLiteral("\u00e4\nb"))},
        {"a surrogate pair in a cell", twoWay(QStringLiteral("a") + emoji, QStringLiteral("a") + emoji)},
        {"a surrogate pair cut at the cell's edge",
         twoWay(QString(59, QLatin1Char('a')) + emoji, QString(59, QLatin1Char('a')) + emoji)},
        {"longer than one write", twoWay(large.join(QLatin1Char('\n')), changed.join(QLatin1Char('\n'))), true},
        {"a header longer than one write", longHeader, true},
    };
    struct Existing
    {
        const char *name;
        std::optional<QByteArray> bytes; // nothing: no file
    };
    // No file and an empty file are separate cases. The UTF-16 bytes are given with their length
    // because they contain a zero.
    const Existing files[] = {
        {"no file", std::nullopt},
        {"an empty file", QByteArray()},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBFx")},
        {"ASCII", QByteArray("x")},
        {"UTF-8", QByteArray("\xC3\xA4")},
        {"not UTF-8", QByteArray("\xE4")},
        {"UTF-16", QByteArray("\xFF\xFEx\0", 4)},
    };
    // What a save leaves: the file's bytes, after the refusal's message if any.
    const auto outcome = [](const QString &fn, const std::function<void()> &save) {
        // Only text errors count as a refusal; other exceptions escape and fail the test. The
        // file's bytes are added even after a refusal, so a save that refuses but has already
        // altered the file is noticed.
        QByteArray result;
        try {
            save();
        } catch (const TextError &e) {
            result = "refused: " + e.message().toUtf8() + "\n";
        }
        return result + (QFileInfo::exists(fn) ? testsupport::readAll(fn) : QByteArray("no file"));
    };
    const QString fn = dir.file(QStringLiteral("export.txt"));
    // The previous save left its output in the same place, so the file is removed and rebuilt each
    // time.
    const auto prepare = [&](const Existing &existing) {
        QFile::remove(fn);
        if (existing.bytes)
            dir.write(QStringLiteral("export.txt"), *existing.bytes);
    };
    // The code page is set before any save of its pass, and each pass runs the sources against the
    // kinds of existing file.
    for (const char *codePage : {"utf-8", "1252", "932"}) {
        const testsupport::ScopedEnvironmentVariable ansi("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(codePage));
        for (const Source &s : sources) {
            for (const Existing &existing : files) {
                // The large documents only where they stream: to a new file as UTF-8.
                if (s.large && (existing.bytes || QByteArrayView(codePage) == "932"))
                    continue;
                prepare(existing);
                // The reference result: the whole document is built in memory and saved by the
                // core with the encoding detected.
                const QByteArray expected = outcome(fn, [&] {
                    TStringCollection().SaveStr(DiffExportText(s.source), fn, emAutodetect);
                });
                // Needed a second time, or the export would find the reference's output instead of
                // the file under test and might choose another encoding.
                prepare(existing);
                EXPECT_EQ(outcome(fn, [&] { SaveDiffExportText(s.source, fn); }), expected)
                    << s.name << ", over " << existing.name << ", code page " << codePage;
            }
        }
    }
}

TEST_F(DiffExportTest, SavedTextFailureLeavesNoFile)
{
    // An ordinary file takes the place of the folder, so nothing can be created beneath it.
    dir.write(QStringLiteral("blocker"), "x");
    const QString missing = dir.file(QStringLiteral("blocker/out.txt"));
    // A new file is written piece by piece as UTF-8, but not under every code page, so the failure
    // is provoked under two of them.
    for (const char *codePage : {"utf-8", "1252"}) {
        const testsupport::ScopedEnvironmentVariable ansi("QUELVAR_ANSI_CODEPAGE", QString::fromLatin1(codePage));
        EXPECT_THROW(SaveDiffExportText(twoWay(QStringLiteral("a"), QStringLiteral("b")), missing), TextFileError)
            << codePage;
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

TEST_F(DiffExportTest, SavedHtmlIsUtf8WithMarkAndFailureLeavesNoFile)
{
    const TDiffExportSource source = twoWay(QStringLiteral("\u00e4"), QStringLiteral("b"));
    const QString html = dir.file(QStringLiteral("out.html"));
    SaveDiffExportHTML(source, html);
    const QByteArray bytes = testsupport::readAll(html);
    // The byte order mark must come first, directly before the document type, and lines end with
    // CR LF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE html>\r\n"));
    EXPECT_TRUE(bytes.contains("\xC3\xA4"));

    const QString text = dir.file(QStringLiteral("out.txt"));
    SaveDiffExportText(source, text);
    // Only the presence of content is checked here; the exact bytes of the text export are
    // compared in the test against the core's save.
    EXPECT_TRUE(QFileInfo(text).size() > 0);

    // A file stands where the folder should be, so the page cannot be written.
    dir.write(QStringLiteral("blocker"), "x");
    const QString missing = dir.file(QStringLiteral("blocker/out.html"));
    // Any exception will do: what matters is that the caller hears of the failure and no partial
    // page stays behind.
    EXPECT_ANY_THROW(SaveDiffExportHTML(source, missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(DiffExportTest, WrongNumberOfSidesIsRefused)
{
    TDiffExportSource source = twoWay(QStringLiteral("a"), QStringLiteral("b"));
    // Leaves one side, below the minimum of two. The alignment itself refuses it, and the message
    // names the number it got.
    source.Sides.pop_back();
    testsupport::expectRaises<DiffException>([&] { AlignDiffExportRows(source); },
                                             QStringLiteral("A difference export needs two or three texts, not 1."));
}

} // namespace
