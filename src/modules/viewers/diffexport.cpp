#include "modules/viewers/diffexport.h"

#include "core/text/stringcollection.h"
#include "model/diff/diffengine.h"
#include "model/diff/diffexception.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <optional>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString htmlClass(TChangeKind kind)
{
    switch (kind) {
    case ckAdd: return QStringLiteral("add");
    case ckDelete: return QStringLiteral("del");
    case ckModify: return QStringLiteral("mod");
    case ckNone: break;
    }
    return {};
}

QString htmlSign(TChangeKind kind)
{
    switch (kind) {
    case ckAdd: return QStringLiteral("+");
    case ckDelete: return QStringLiteral("-");
    case ckModify: return QStringLiteral("&#8800;");
    case ckNone: break;
    }
    return {};
}

QChar textSign(TChangeKind kind)
{
    switch (kind) {
    case ckAdd: return QLatin1Char('+');
    case ckDelete: return QLatin1Char('-');
    case ckModify: return QChar(0x2260);
    case ckNone: break;
    }
    return QLatin1Char(' ');
}

QString td(const QString &cls, const QString &content)
{
    if (cls.isEmpty())
        return QStringLiteral("    <td>") + content + QStringLiteral("</td>");
    return QStringLiteral("    <td class=\"") + cls + QStringLiteral("\">") + content + QStringLiteral("</td>");
}

QString dateTimeShortOracle(const QDateTime &dt)
{
    if (StringCollection)
        return StringCollection->DateTimeShortOracle(dt);
    return TStringCollection().DateTimeShortOracle(dt);
}

// The chunks of one cell of the text export, each exactly width characters.
QStringList textChunks(const TDiffItem *item, int width, int tabSize)
{
    QStringList chunks;
    const QString tab(std::max(tabSize, 0), QLatin1Char(' '));
    QString text = item ? item->Text : QString();
    text.replace(QLatin1Char('\t'), tab);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Most items are one line: only those with a break go through the expression.
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    for (QString line : oneLine ? QStringList{text} : text.split(lineBreak)) {
        // A long line is cut into pieces of width characters, trailing blanks dropped.
        while (true) {
            while (!line.isEmpty() && line.back() == QLatin1Char(' '))
                line.chop(1);
            if (line.size() <= width) {
                chunks << line.leftJustified(width, QLatin1Char(' '));
                break;
            }
            QString head = line.left(width);
            while (!head.isEmpty() && head.back() == QLatin1Char(' '))
                head.chop(1);
            chunks << head.leftJustified(width, QLatin1Char(' '));
            line = line.mid(width);
        }
    }
    return chunks;
}

// Digits of the widest line number, at least five so short texts keep the usual column.
int lineNumberWidth(const TDiffExportRows &rows)
{
    int widest = 0;
    for (const TDiffItemList &column : rows.Columns)
        for (const TDiffItem *item : column.Entries())
            if (item)
                widest = std::max(widest, item->Line);
    return std::max(5, int(QString::number(widest).size()));
}

} // namespace

TDiffExportRows AlignDiffExportRows(const TDiffExportSource &source)
{
    const std::size_t sides = source.Sides.size();
    if (sides != 2 && sides != 3)
        throw DiffException(QStringLiteral("A difference export needs two or three texts, not %1.").arg(sides));
    TDiffExportRows rows;
    for (const TDiffExportSide &side : source.Sides)
        rows.Columns.emplace_back(side.Text);
    TDiff diff;
    if (sides == 2)
        diff.CompareItems(rows.Columns[0], rows.Columns[1], source.IgnoreCase, false, -1);
    else
        diff.CompareItems(rows.Columns[0], rows.Columns[1], rows.Columns[2], source.IgnoreCase, false, -1);
    return rows;
}

QString DiffExportHTML(const TDiffExportSource &source)
{
    const TDiffExportRows rows = AlignDiffExportRows(source);
    const int editors = int(rows.Columns.size());
    const QString textWidth = editors == 3 ? QStringLiteral("32") : QStringLiteral("49");
    const QStringList widths{QStringLiteral("width:1.2em;"), QStringLiteral("width:4em;"),
                             QStringLiteral("width:") + textWidth + QStringLiteral("%;")};
    QString baseHref = QStringLiteral("file://") + source.MetadataDirectory + QStringLiteral("HTMLPictures/");
    baseHref.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QStringList out;
    out << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<head>")
        << QStringLiteral("  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">")
        << QStringLiteral("  <meta http-equiv=\"content-language\" content=\"en\">")
        << QStringLiteral("  <title>Difference View - ") + TextToHTML(source.ObjectPath) + QStringLiteral("</title>")
        << QStringLiteral("  <meta name=\"date\" content=\"") + source.Now.toString(Qt::ISODate) + QStringLiteral("\">")
        << QStringLiteral("  <BASE HREF=\"") + baseHref.toHtmlEscaped() + QStringLiteral("\">")
        << QStringLiteral("  <style TYPE=\"text/css\">") << QStringLiteral("    <!--")
        << QStringLiteral("    body,html,table {font-family: \"lucida grande\",tahoma,verdana,arial,sans-serif;"
                          "font-size: 12px;line-height: 1.3em;}")
        << QStringLiteral("    dt {font-weight:bold;float:left;clear:left;width:15em;margin:1px 0 0 0; "
                          "padding:3px;background:#3080ff;color:white;}")
        << QStringLiteral("    dd {padding:3px;margin:1px 0 0 16em;}")
        << QStringLiteral("    dl {background-color: #F0F0FF;}")
        << QStringLiteral("    table { width : 100%; table-layout: fixed; }")
        << QStringLiteral("    th{text-align: left;vertical-align: baseline;word-wrap: break-word;"
                          "background:#3080ff;color:white;font-weight:bold;padding:3px;overflow: hidden;}")
        << QStringLiteral("    tr.invheader th{padding:0px;}")
        << QStringLiteral("    tr.fileheader th{background:#3080ff;text-align:center;}")
        << QStringLiteral("    td {text-align: left;vertical-align: baseline;word-wrap: break-word;overflow: hidden;}")
        << QStringLiteral("    td.add {background-color:#dbf2c5;color:#00320e;}")
        << QStringLiteral("    td.del {background-color:#fbd8d8;color:#00320e;}")
        << QStringLiteral("    td.mod {background-color:#faeed2;color:#583e00;}");
    for (const char *n : {"2", "5", "8"})
        out << QStringLiteral("    tr td:nth-child(%1) { text-align: right;margin-right:1em;}").arg(QLatin1String(n));
    for (const char *cell : {"td", "th"})
        for (const char *n : {"1", "4", "7"})
            out << QStringLiteral("    tr %1:nth-child(%2) { text-align: center;}")
                       .arg(QLatin1String(cell), QLatin1String(n));
    out << QStringLiteral("    -->") << QStringLiteral("  </style>") << QStringLiteral("</head>")
        << QStringLiteral("<body>") << QStringLiteral("<br>") << QStringLiteral("<table>") << QStringLiteral("<thead>");

    out << QStringLiteral("  <tr class=\"invheader\">");
    for (int e = 0; e < editors; ++e)
        for (const QString &w : widths)
            out << QStringLiteral("    <th style=\"") + w + QStringLiteral("\"></th>");
    out << QStringLiteral("  </tr>") << QStringLiteral("  <tr class=\"fileheader\">");
    for (const TDiffExportSide &side : source.Sides)
        out << QStringLiteral("    <th colspan=\"3\" align=\"center\">") + TextToHTML(side.FilePath)
                   + QStringLiteral("</th>");
    out << QStringLiteral("  </tr>") << QStringLiteral("  <tr>");
    const QStringList captions{QStringLiteral("*"), QStringLiteral("Line#"), QStringLiteral("Text")};
    for (int e = 0; e < editors; ++e)
        for (int c = 0; c < 3; ++c)
            out << QStringLiteral("    <th style=\"") + widths[c] + QStringLiteral("\">") + captions[c]
                       + QStringLiteral("</th>");
    out << QStringLiteral("  </tr>") << QStringLiteral("</thead>") << QStringLiteral("<tbody>");

    for (int row = 0; row < rows.Count(); ++row) {
        out << QStringLiteral("  <tr>");
        for (const TDiffItemList &column : rows.Columns) {
            const TDiffItem *item = column.Items(row);
            if (!item) {
                const QString del = QStringLiteral("del");
                out << td(del, QStringLiteral("-")) << td(del, {}) << td(del, {});
                continue;
            }
            const QString cls = htmlClass(item->Change);
            out << td(cls, htmlSign(item->Change)) << td(cls, QString::number(item->Line))
                << td(cls, TextToHTML(item->Text));
        }
        out << QStringLiteral("  </tr>");
    }
    out << QStringLiteral("</tbody>") << QStringLiteral("</table>") << QStringLiteral("</body>")
        << QStringLiteral("</html>");
    return out.join(CRLF) + CRLF;
}

// The text of an item as it stands in its cell when it is one line of the
// cell: no tab, no line break, no wider than the cell once its trailing
// blanks go. Nothing otherwise (textChunks then cuts it).
std::optional<QStringView> singleChunk(const TDiffItem *item, int width)
{
    QStringView text(item->Text);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    if (text.size() > width)
        return std::nullopt;
    for (QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return std::nullopt;
    return text;
}

// Appends a row whose every cell is one line without building its chunks (most
// rows are); false, with nothing appended, for any other row.
bool appendSingleLineRow(QString &out, const TDiffExportRows &rows, int row, int width, int numberWidth,
                         const QString &gap, const QString &padding)
{
    const int editors = int(rows.Columns.size());
    std::array<QStringView, 3> texts;
    for (int c = 0; c < editors && c < int(texts.size()); ++c) {
        const TDiffItem *item = rows.Columns[c].Items(row);
        if (!item)
            continue;
        const std::optional<QStringView> text = singleChunk(item, width);
        if (!text)
            return false;
        texts[size_t(c)] = *text;
    }
    if (editors > int(texts.size()))
        return false;
    for (int c = 0; c < editors; ++c) {
        const TDiffItem *item = rows.Columns[c].Items(row);
        if (!item) {
            out += gap;
            continue;
        }
        const QString number = QString::number(item->Line);
        out += textSign(item->Change);
        out += QStringView(padding).left(1 + std::max<qsizetype>(0, numberWidth - number.size()));
        out += number;
        out += QLatin1Char(' ');
        out += texts[size_t(c)];
        out += QStringView(padding).left(width - texts[size_t(c)].size() + 1);
    }
    out += CRLF;
    return true;
}

QString DiffExportText(const TDiffExportSource &source)
{
    const TDiffExportRows rows = AlignDiffExportRows(source);
    const int editors = int(rows.Columns.size());
    const int width = editors == 3 ? 40 : 60;
    // A line number column wide enough for the longest number, so no digit is lost.
    const int numberWidth = lineNumberWidth(rows);
    const QString blanks(width, QLatin1Char(' '));

    QString out;
    for (const TDiffExportSide &side : source.Sides) {
        switch (side.Position) {
        case dmLeft: out += QStringLiteral("Filename (Old) :   "); break;
        case dmRight: out += QStringLiteral("Filename (New) :   "); break;
        case dmCenter: out += QStringLiteral("Filename (Base) :  "); break;
        }
        out += side.FilePath + QStringLiteral("  ") + QString::number(side.FileSize) + QStringLiteral(" bytes  ")
               + dateTimeShortOracle(side.FileTime) + CRLF;
    }
    out += QStringLiteral("Object:            ") + source.ObjectPath + CRLF;
    out += QStringLiteral("Current Date:      ") + dateTimeShortOracle(source.Now) + CRLF + CRLF + CRLF;

    for (int e = 0; e < editors; ++e)
        out += QStringLiteral("* ") + QStringLiteral("Line#").leftJustified(numberWidth + 1, QLatin1Char(' '))
               + QStringLiteral("Text") + QString(width - 3, QLatin1Char(' '));
    out += CRLF;
    for (int e = 0; e < editors; ++e)
        out += QStringLiteral("- ") + QString(numberWidth, QLatin1Char('-')) + QLatin1Char(' ')
               + QString(width, QLatin1Char('-')) + QLatin1Char(' ');
    out += CRLF;

    const QString continuation(numberWidth + 3, QLatin1Char(' '));
    const QString gap = QLatin1Char('-') + QString(width + numberWidth + 3, QLatin1Char(' '));
    // One line a row for most rows: growing the text by doubling would copy it many times.
    out.reserve(out.size() + qsizetype(rows.Count()) * (editors * (width + numberWidth + 4) + 2));
    const QString padding(width + 1, QLatin1Char(' '));
    for (int row = 0; row < rows.Count(); ++row) {
        if (appendSingleLineRow(out, rows, row, width, numberWidth, gap, padding))
            continue;
        std::vector<QStringList> cells;
        qsizetype lines = 1;
        for (const TDiffItemList &column : rows.Columns) {
            cells.push_back(textChunks(column.Items(row), width, source.TabSize));
            lines = std::max(lines, cells.back().size());
        }
        for (qsizetype k = 0; k < lines; ++k) {
            for (int c = 0; c < editors; ++c) {
                const TDiffItem *item = rows.Columns[c].Items(row);
                if (!item) {
                    out += gap;
                    continue;
                }
                if (k == 0)
                    out += textSign(item->Change) + QLatin1Char(' ')
                           + QString::number(item->Line).rightJustified(numberWidth, QLatin1Char(' '))
                           + QLatin1Char(' ');
                else
                    out += continuation;
                out += (k < cells[c].size() ? cells[c][k] : blanks) + QLatin1Char(' ');
            }
            out += CRLF;
        }
    }
    return out;
}

void SaveDiffExportHTML(const TDiffExportSource &source, const QString &fname)
{
    const QString document = DiffExportHTML(source);
    TStringCollection().SaveStr(document, fname, emUnicode);
}

void SaveDiffExportText(const TDiffExportSource &source, const QString &fname)
{
    const QString document = DiffExportText(source);
    TStringCollection().SaveStr(document, fname, emAutodetect);
}
