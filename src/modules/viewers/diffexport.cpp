#include "modules/viewers/diffexport.h"

#include "core/text/stringcollection.h"
#include "core/text/textfilesaver.h"
#include "model/diff/diffengine.h"
#include "model/diff/diffexception.h"
#include "model/diff/difftext.h"

#include <QChar>
#include <QLatin1String>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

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

} // namespace

// The lines of the sides as the rows' items: one item per line of each side,
// split as TDiffItemList splits a text (CR LF, CR or LF ends a line, a final
// break adds no empty line). The items' texts point into the kept copies of the
// sides' texts, so no line is copied.
struct TDiffExportLines
{
    std::vector<QString> Texts;
    std::vector<std::vector<TDiffItem>> Items;
};

TDiffExportRows AlignDiffExportRows(const TDiffExportSource &source)
{
    const std::size_t sides = source.Sides.size();
    if (sides != 2 && sides != 3)
        throw DiffException(QStringLiteral("A difference export needs two or three texts, not %1.").arg(sides));
    TDiffExportRows rows;
    rows.Lines = std::make_shared<TDiffExportLines>();
    TDiffExportLines &lines = *rows.Lines;
    lines.Texts.reserve(sides);
    lines.Items.resize(sides);
    for (std::size_t s = 0; s < sides; ++s) {
        QString text = source.Sides[s].Text;
        // A text over characters it does not own (raw data) is copied, so the
        // items never outlive what they point into.
        if (!text.isEmpty() && !text.data_ptr().d_ptr())
            text = QString(text.constData(), text.size());
        lines.Texts.push_back(text);
        // The lines as TDiffItemList splits a text, each item's text pointing into the kept copy.
        const std::vector<QStringView> views = diffcore::splitLines(lines.Texts.back());
        std::vector<TDiffItem> &items = lines.Items[s];
        items.resize(views.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            items[i].Text = QString::fromRawData(views[i].data(), views[i].size());
            items[i].Line = int(i) + 1;
        }
        TDiffItemList &column = rows.Columns.emplace_back();
        for (TDiffItem &item : lines.Items[s])
            column.Append(&item);
    }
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

namespace diffexportkit {

// The geometry of the text export.
struct TextLayout
{
    int width = 60;       // characters of a cell's text
    int numberWidth = 5;  // digits of the line number column
    int tabSize = 2;      // blanks a tab widens to
};

TextLayout textLayout(const TDiffExportSource &source, const TDiffExportRows &rows)
{
    TextLayout layout;
    layout.width = rows.Columns.size() == 3 ? 40 : 60;
    // A line number column wide enough for the longest number, so no digit is lost;
    // at least five digits, so short texts keep the usual column.
    std::size_t widest = 0;
    for (const std::vector<TDiffItem> &items : rows.Lines->Items)
        widest = std::max(widest, items.size());
    layout.numberWidth = std::max(5, int(QString::number(qulonglong(widest)).size()));
    layout.tabSize = std::max(source.TabSize, 0);
    return layout;
}

// The file lines, the caption and the rule above the rows.
QString textHeader(const TDiffExportSource &source, const TextLayout &layout)
{
    const int editors = int(source.Sides.size());
    const int width = layout.width;
    const int numberWidth = layout.numberWidth;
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
    return out;
}

// The text of one cell as the rows cut it: the item's text with its tabs widened
// and its trailing blanks dropped, in pieces of width characters. A piece that is
// cut off drops its own trailing blanks; the rest starts where the cut was.
class CellPieces
{
public:
    void start(QStringView text)
    {
        while (!text.isEmpty() && text.back() == u' ')
            text.chop(1);
        m_rest = text;
    }
    // The number of pieces, one at least.
    qsizetype count(int width) const { return std::max<qsizetype>(1, (m_rest.size() + width - 1) / width); }
    // The next piece; empty once all are taken.
    QStringView next(int width)
    {
        if (m_rest.size() <= width) {
            const QStringView last = m_rest;
            m_rest = QStringView();
            return last;
        }
        QStringView head = m_rest.first(width);
        m_rest = m_rest.sliced(width);
        while (!head.isEmpty() && head.back() == u' ')
            head.chop(1);
        return head;
    }

private:
    QStringView m_rest;
};

char16_t textSign(TChangeKind kind)
{
    switch (kind) {
    case ckAdd: return u'+';
    case ckDelete: return u'-';
    case ckModify: return u'\u2260';
    case ckNone: break;
    }
    return u' ';
}

// Writes the rows below the rule, each row as one line or, where a cell's text is
// longer than a cell, as many lines as its longest cell takes. Out receives the
// pieces: ascii(bytes, count), blanks(count), character(unit), text(view)
// and lineEnd().
template <typename Out>
void writeTextRows(Out &out, const TDiffExportRows &rows, const TextLayout &layout)
{
    const std::size_t editors = rows.Columns.size();
    const int width = layout.width;
    const int numberWidth = layout.numberWidth;
    std::array<const TDiffItem *, 3> items{};
    std::array<CellPieces, 3> pieces;
    // A line with tabs, widened, per cell.
    std::array<std::u16string, 3> widened;
    const std::u16string tab(std::size_t(layout.tabSize), u' ');
    for (int row = 0; row < rows.Count(); ++row) {
        qsizetype height = 1;
        for (std::size_t c = 0; c < editors; ++c) {
            const TDiffItem *item = rows.Columns[c].Entries()[std::size_t(row)];
            items[c] = item;
            if (!item)
                continue;
            QStringView text(item->Text);
            if (text.contains(u'\t')) {
                std::u16string &wide = widened[c];
                wide.clear();
                for (const QChar ch : text) {
                    if (ch == u'\t')
                        wide += tab;
                    else
                        wide += ch.unicode();
                }
                text = QStringView(wide);
            }
            pieces[c].start(text);
            height = std::max(height, pieces[c].count(width));
        }
        for (qsizetype k = 0; k < height; ++k) {
            for (std::size_t c = 0; c < editors; ++c) {
                const TDiffItem *item = items[c];
                if (!item) {
                    out.ascii("-", 1);
                    out.blanks(width + numberWidth + 3);
                    continue;
                }
                if (k == 0) {
                    std::array<char, 16> digits{};
                    const char *end = std::to_chars(digits.data(), digits.data() + digits.size(), item->Line).ptr;
                    const qsizetype count = end - digits.data();
                    out.character(textSign(item->Change));
                    out.blanks(1 + std::max<qsizetype>(0, numberWidth - count));
                    out.ascii(digits.data(), count);
                    out.blanks(1);
                } else {
                    out.blanks(numberWidth + 3);
                }
                const QStringView piece = pieces[c].next(width);
                out.text(piece);
                out.blanks(width - piece.size() + 1);
            }
            out.lineEnd();
        }
    }
}

// The document into a text.
class StringOut
{
public:
    explicit StringOut(QString &text) : m_text(text) {}
    void ascii(const char *bytes, qsizetype count) { m_text.append(QLatin1String(bytes, count)); }
    void blanks(qsizetype count)
    {
        if (count > 0)
            m_text.resize(m_text.size() + count, QLatin1Char(' '));
    }
    void character(char16_t unit) { m_text.append(QChar(unit)); }
    void text(QStringView piece) { m_text.append(piece); }
    void lineEnd() { m_text.append(CRLF); }

private:
    QString &m_text;
};

// The document in pieces to the saver, which encodes them as the core saves the
// whole text: once to scan them where the encoding depends on the text, once to
// write them. The whole document is never held.
class SaverOut
{
public:
    SaverOut(TTextFileSaver &saver, bool scan) : m_saver(saver), m_scan(scan) { m_piece.reserve(PieceSize + 512); }
    void ascii(const char *bytes, qsizetype count)
    {
        m_piece.append(QLatin1String(bytes, count));
        sendWhenFull();
    }
    void blanks(qsizetype count)
    {
        if (count > 0)
            m_piece.resize(m_piece.size() + count, QLatin1Char(' '));
        sendWhenFull();
    }
    void character(char16_t unit)
    {
        m_piece.append(QChar(unit));
        sendWhenFull();
    }
    void text(QStringView piece)
    {
        m_piece.append(piece);
        sendWhenFull();
    }
    void lineEnd()
    {
        m_piece.append(CRLF);
        sendWhenFull();
    }
    void flush()
    {
        if (m_piece.isEmpty())
            return;
        if (m_scan)
            m_saver.Scan(m_piece);
        else
            m_saver.Write(m_piece);
        // Keeps the piece's room for the next one.
        m_piece.resize(0);
    }

private:
    static constexpr qsizetype PieceSize = qsizetype(128) << 10;

    void sendWhenFull()
    {
        if (m_piece.size() >= PieceSize)
            flush();
    }

    TTextFileSaver &m_saver;
    bool m_scan;
    QString m_piece;
};

QString textDocument(const TDiffExportSource &source, const TDiffExportRows &rows)
{
    const TextLayout layout = textLayout(source, rows);
    QString document = textHeader(source, layout);
    // One line a row for most rows: growing the text by doubling would copy it many times.
    const int editors = int(rows.Columns.size());
    document.reserve(document.size()
                     + qsizetype(rows.Count()) * (editors * (layout.width + layout.numberWidth + 4) + 2));
    StringOut out(document);
    writeTextRows(out, rows, layout);
    return document;
}

} // namespace diffexportkit

QString DiffExportText(const TDiffExportSource &source)
{
    return diffexportkit::textDocument(source, AlignDiffExportRows(source));
}

void SaveDiffExportHTML(const TDiffExportSource &source, const QString &fname)
{
    const QString document = DiffExportHTML(source);
    TStringCollection().SaveStr(document, fname, emUnicode);
}

void SaveDiffExportText(const TDiffExportSource &source, const QString &fname)
{
    using namespace diffexportkit;
    const TDiffExportRows rows = AlignDiffExportRows(source);
    const TextLayout layout = textLayout(source, rows);
    const QString header = textHeader(source, layout);
    TTextFileSaver saver(fname, emAutodetect);
    // The rows are made twice where the encoding depends on the whole text, rather
    // than held: once to scan them, once to write them.
    for (const bool scan : {true, false}) {
        if (scan && !saver.NeedsScan())
            continue;
        SaverOut out(saver, scan);
        out.text(header);
        writeTextRows(out, rows, layout);
        out.flush();
    }
    saver.Commit();
}
