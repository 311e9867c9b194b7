// Filling a workbook template: every cell whose text holds "{" becomes a block
// of one Mustache text, marked with its sheet, column and row; the rendered
// text is read back block by block, from the last to the first, and its
// cell commands (produced by the excel_* helpers) move a write cursor.

#include "reporting/reportingerrors.h"
#include "reporting/templates/templatemanager.h"
#include "reporting/xlsx/xlsxworkbook.h"

#include "core/system/conversions.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr char16_t blockStart = 0x16B8;
constexpr char16_t newRow = 0x16BA;
constexpr char16_t nextColumn = 0x16BB;
constexpr char16_t setColumn = 0x16BC;
constexpr char16_t columnSpan = 0x16BD;
constexpr char16_t styleCommand = 0x16BE;
constexpr char16_t boldCommand = 0x16BF;
constexpr char16_t deleteRows = 0x16C0;
constexpr char16_t deleteColumns = 0x16C1;
constexpr char16_t argumentEnd = 0x16CD;
constexpr char16_t blockEnd = 0x16CF;

// Counts beyond a sheet's size (1,048,576 rows, 16,384 columns) mean the whole sheet.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

int countArgument(const QString &argument, int limit)
{
    return std::clamp(StrToInt(argument), 0, limit);
}

bool isCommandChar(QChar c)
{
    return c.unicode() >= 0x16B8 && c.unicode() <= 0x16CF;
}

QString withoutCommandChars(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (!isCommandChar(c))
            out += c;
    }
    return out;
}

// Report values never act as cell commands.
void dropCommandChars(TJson &value)
{
    if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        if (s.find('\xE1') != std::string::npos)
            value = withoutCommandChars(QString::fromStdString(s)).toStdString();
    } else if (value.is_structured()) {
        for (TJson &child : value)
            dropCommandChars(child);
    }
}

std::string command(char16_t c, const std::string &argument = {})
{
    return QString(QChar(c)).toStdString() + argument + QString(QChar(argumentEnd)).toStdString();
}

std::string argumentText(const TJson &v)
{
    return v.is_string() ? v.get<std::string>() : (v.is_null() ? std::string() : v.dump());
}

const TSynMustacheHelpers &workbookHelpers()
{
    static const TSynMustacheHelpers helpers = [] {
        TSynMustacheHelpers h = TSynMustache::HelpersGetStandardList();
        h.emplace_back("excel_newrow", [](const TJson &) { return TJson(command(newRow)); });
        h.emplace_back("excel_nextcol", [](const TJson &) { return TJson(command(nextColumn)); });
        h.emplace_back("excel_setcol", [](const TJson &v) { return TJson(command(setColumn, argumentText(v))); });
        h.emplace_back("excel_colspan", [](const TJson &v) { return TJson(command(columnSpan, argumentText(v))); });
        h.emplace_back("excel_style", [](const TJson &v) {
            return TJson(command(styleCommand, QString::fromStdString(argumentText(v)).trimmed().toUpper().toStdString()));
        });
        h.emplace_back("excel_bold", [](const TJson &) { return TJson(command(boldCommand)); });
        h.emplace_back("excel_delrows", [](const TJson &v) { return TJson(command(deleteRows, argumentText(v))); });
        h.emplace_back("excel_delcols", [](const TJson &v) { return TJson(command(deleteColumns, argumentText(v))); });
        return h;
    }();
    return helpers;
}

size_t occurrences(const std::string &text, const std::string &mark)
{
    size_t n = 0;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size()))
        ++n;
    return n;
}

// The number of the template's blocks when its last block can be filled as its
// text comes, else 0: every block mark stands outside every section (each block
// renders once, in order) and no command deletes rows or columns (which would
// reach rows already written).
qsizetype blocksFilledAsTheyCome(const QString &tmpl, const TSynMustache &parsed)
{
    if (tmpl.contains(QLatin1String("excel_delrows")) || tmpl.contains(QLatin1String("excel_delcols")))
        return 0;
    const qsizetype starts = tmpl.count(QChar(blockStart));
    if (starts == 0 || starts != tmpl.count(QChar(blockEnd)))
        return 0;
    const std::string start = QString(QChar(blockStart)).toStdString();
    const std::string end = QString(QChar(blockEnd)).toStdString();
    size_t startsOutside = 0;
    size_t endsOutside = 0;
    const std::vector<TSynMustacheTag> &tags = parsed.Tags();
    for (size_t i = 0; i < tags.size(); ++i) {
        const TSynMustacheTag &tag = tags[i];
        switch (tag.kind) {
        case TSynMustacheTagKind::mtText:
            startsOutside += occurrences(tag.value, start);
            endsOutside += occurrences(tag.value, end);
            break;
        case TSynMustacheTagKind::mtSection:
        case TSynMustacheTagKind::mtInvertedSection:
        case TSynMustacheTagKind::mtSetPartial:
            i = size_t(tag.sectionEnd);
            break;
        default:
            break;
        }
    }
    return startsOutside == size_t(starts) && endsOutside == size_t(starts) ? starts : 0;
}

// Whether the blocks of text (which come before the last block, at row of
// sheet) only write a text each, in other sheets or in rows above the last
// block's: filled before the last block rather than after it, they leave the
// same cells.
bool blocksOnlyWriteAbove(QStringView text, int sheet, int row)
{
    for (qsizetype start = text.indexOf(QChar(blockStart)); start >= 0;
         start = text.indexOf(QChar(blockStart), start + 1)) {
        qsizetype end = text.indexOf(QChar(blockEnd), start);
        if (end < 0)
            end = text.size();
        const qsizetype headerEnd = text.indexOf(QChar(argumentEnd), start);
        if (headerEnd < 0 || headerEnd > end)
            return false;
        const QList<QStringView> header = text.mid(start + 1, headerEnd - start - 1).split(QLatin1Char(':'));
        if (header.size() != 3)
            return false;
        if (StrToInt(header[0].toString()) == sheet && StrToInt(header[2].toString()) >= row)
            return false;
        for (const QChar c : text.mid(headerEnd + 1, end - headerEnd - 1)) {
            if (isCommandChar(c))
                return false;
        }
    }
    return true;
}

// One filling: the workbook and its write cursor live as long as the call.
class TXlsxReportFiller
{
public:
    explicit TXlsxReportFiller(TXlsxWorkbook &workbook) : m_xls(workbook) {}

    void fill(TJson data, const TReportDataExpander &expand);

private:
    QString collectTemplate();
    void expandAll(const QString &rendered);
    void expandBlock(const QString &text, qsizetype start, qsizetype end);
    // The commands of one block in the order they come (a command and its
    // argument; 0 for a text): cell by cell, as expandBlock follows them.
    void applyCommand(char16_t c, const QString &argument);
    // The rendered text of a template with one block, piece by piece.
    void takeStreamed(QStringView piece);
    void endStreamed();
    void finishStreamedCommand();
    void finishStreamedBlock();
    void applyRowCommands();

    enum class StreamPhase { beforeBlock, header, body, done };
    StreamPhase m_phase = StreamPhase::beforeBlock;
    qsizetype m_blocks = 0;    // the blocks of the template
    qsizetype m_blocksSeen = 0;
    // The text before the last block; with m_fallback all the text, filled
    // at the end as a whole (when the last block cannot come as it is written).
    QString m_before;
    bool m_fallback = false;
    QString m_header;
    QString m_text;            // text since the last command
    char16_t m_command = 0;    // the command whose argument is being read
    QString m_argument;
    int m_streamRow = 0;       // the block's first row
    int m_newRows = 0;
    // The commands of the cursor's row, applied when the cursor leaves it: the
    // last row's commands wait for the rows set aside to come back.
    std::vector<std::pair<char16_t, QString>> m_rowCommands;

    TXlsxWorkbook &m_xls;
    int m_stylesSheet = -1;
    QHash<QString, std::pair<int, int>> m_styles; // name -> row, column
    int xls_currentsheet = 0;
    int xls_currentrow = 0;
    int xls_currentcol = 0;
    int xls_cellcol = 0;
};

QString TXlsxReportFiller::collectTemplate()
{
    QString text;
    const int partials = m_xls.SheetIndex(QStringLiteral("Partials"));
    if (partials >= 0) {
        for (const auto &[r, row] : m_xls.Rows(partials)) {
            for (const auto &[c, cell] : row.cells)
                text += m_xls.CellText(partials, r, c);
        }
    }
    m_stylesSheet = m_xls.SheetIndex(QStringLiteral("Styles"));
    if (m_stylesSheet >= 0) {
        for (const auto &[r, row] : m_xls.Rows(m_stylesSheet)) {
            for (const auto &[c, cell] : row.cells) {
                const QString name = m_xls.CellText(m_stylesSheet, r, c).trimmed().toUpper();
                if (name.isEmpty())
                    continue;
                if (m_styles.contains(name))
                    throw EReportError(QStringLiteral("Duplicate style name \"%1\" in the sheet Styles").arg(name));
                m_styles.insert(name, {r, c});
            }
        }
        for (auto it = m_styles.cbegin(); it != m_styles.cend(); ++it)
            m_xls.ClearCellText(m_stylesSheet, it.value().first, it.value().second);
    }
    for (int s = 0; s < m_xls.SheetCount(); ++s) {
        if (s == partials || s == m_stylesSheet)
            continue;
        std::vector<std::pair<int, int>> blocks;
        for (const auto &[r, row] : m_xls.Rows(s)) {
            for (const auto &[c, cell] : row.cells) {
                const QString cellText = m_xls.CellText(s, r, c);
                if (!cellText.contains(QLatin1Char('{')))
                    continue;
                text += QChar(blockStart) + QStringLiteral("%1:%2:%3").arg(s).arg(c).arg(r) + QChar(argumentEnd)
                        + cellText + QChar(blockEnd);
                blocks.emplace_back(r, c);
            }
        }
        for (const auto &[r, c] : blocks)
            m_xls.ClearCellText(s, r, c);
    }
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.replace(QLatin1String("{{~}}"), QLatin1String("\r\n"));
    text.replace(QLatin1String("{{+}}"), QString(QChar(nextColumn)) + QChar(argumentEnd));
    return text;
}

void TXlsxReportFiller::fill(TJson data, const TReportDataExpander &expand)
{
    const QString tmpl = collectTemplate();
    const TSynMustache *parsed = TSynMustache::Parse(tmpl.toStdString());
    TJson context = std::move(data);
    dropCommandChars(context);
    TSynMustacheRenderOptions options;
    options.escapeVariables = false; // cells hold text, not HTML
    if (expand) {
        options.expand = [&expand](const TJson &found, TJson &made) {
            if (!expand(found, made))
                return false;
            dropCommandChars(made);
            return true;
        };
    }
    m_blocks = blocksFilledAsTheyCome(tmpl, *parsed);
    if (m_blocks > 0) {
        // The block's rows are written as the text comes, and written out of
        // memory as the cursor leaves them: a report of any size holds a few
        // rows at a time.
        options.flush = [this](std::string &out) { takeStreamed(QString::fromStdString(out)); };
        m_fallback = false;
        const std::string rest = parsed->Render(context, nullptr, &workbookHelpers(), options);
        context = TJson();
        takeStreamed(QString::fromStdString(rest));
        endStreamed();
    } else {
        QString rendered;
        {
            // The data and the rendered UTF-8 text are let go as soon as they are used:
            // a large report must not hold all three forms at once.
            std::string utf8 = parsed->Render(context, nullptr, &workbookHelpers(), options);
            context = TJson();
            rendered = QString::fromStdString(utf8);
        }
        expandAll(rendered);
    }
    // "Styles" first, then "Partials", by their current places.
    for (const QString &name : {QStringLiteral("Styles"), QStringLiteral("Partials")}) {
        const int index = m_xls.SheetIndex(name);
        if (index >= 0)
            m_xls.DeleteSheet(index);
    }
}

void TXlsxReportFiller::expandAll(const QString &rendered)
{

    // The last block first: rows inserted below a block never move one still to come.
    qsizetype from = rendered.size() - 1;
    while (from >= 0) {
        const qsizetype start = rendered.lastIndexOf(QChar(blockStart), from);
        if (start < 0)
            break;
        qsizetype end = rendered.indexOf(QChar(blockEnd), start);
        if (end < 0)
            end = rendered.size();
        expandBlock(rendered, start, end);
        from = start - 1;
    }
}

void TXlsxReportFiller::takeStreamed(QStringView piece)
{
    qsizetype i = 0;
    while (i < piece.size()) {
        switch (m_phase) {
        case StreamPhase::beforeBlock: {
            const qsizetype at = m_fallback ? -1 : piece.indexOf(QChar(blockStart), i);
            if (at < 0) {
                m_before += piece.mid(i);
                return;
            }
            if (++m_blocksSeen < m_blocks) {
                m_before += piece.mid(i, at + 1 - i);
                i = at + 1;
                break;
            }
            m_before += piece.mid(i, at - i);
            m_phase = StreamPhase::header;
            i = at + 1;
            break;
        }
        case StreamPhase::header: {
            const QChar c = piece.at(i++);
            if (c != QChar(argumentEnd) && c != QChar(blockEnd)) {
                m_header += c;
                break;
            }
            const QStringList header = m_header.split(QLatin1Char(':'));
            if (c == QChar(blockEnd) || header.size() != 3
                || !blocksOnlyWriteAbove(m_before, StrToInt(header[0]), StrToInt(header[2]))) {
                // Filled as a whole at the end, as any template is.
                m_before += QChar(blockStart) + m_header + c;
                m_fallback = true;
                m_phase = StreamPhase::beforeBlock;
                break;
            }
            expandAll(std::exchange(m_before, QString()));
            xls_currentsheet = StrToInt(header[0]);
            xls_currentcol = StrToInt(header[1]);
            xls_currentrow = StrToInt(header[2]);
            xls_cellcol = xls_currentcol;
            m_streamRow = xls_currentrow;
            m_xls.BeginRowStream(xls_currentsheet, m_streamRow);
            m_phase = StreamPhase::body;
            break;
        }
        case StreamPhase::body: {
            const QChar c = piece.at(i);
            if (c == QChar(blockEnd)) {
                finishStreamedBlock();
                return;
            }
            if (m_command) {
                // An argument runs to its end mark.
                qsizetype stop = i;
                while (stop < piece.size() && piece.at(stop) != QChar(argumentEnd) && piece.at(stop) != QChar(blockEnd))
                    ++stop;
                if (stop == piece.size()) {
                    m_argument += piece.mid(i);
                    return;
                }
                m_argument += piece.mid(i, stop - i);
                if (piece.at(stop) == QChar(blockEnd)) {
                    // The block's end closes the argument.
                    finishStreamedBlock();
                    return;
                }
                i = stop + 1;
                finishStreamedCommand();
                break;
            }
            if (isCommandChar(c)) {
                if (!m_text.isEmpty())
                    m_rowCommands.emplace_back(0, std::exchange(m_text, QString()));
                m_command = c.unicode();
                ++i;
                break;
            }
            qsizetype j = i;
            while (j < piece.size() && !isCommandChar(piece.at(j)))
                ++j;
            m_text += piece.mid(i, j - i);
            i = j;
            break;
        }
        case StreamPhase::done:
            return;
        }
    }
}

void TXlsxReportFiller::finishStreamedCommand()
{
    const char16_t command = std::exchange(m_command, 0);
    if (command != newRow) {
        m_rowCommands.emplace_back(command, std::exchange(m_argument, QString()));
        return;
    }
    m_argument.clear();
    applyRowCommands();
    ++m_newRows;
    ++xls_currentrow;
    xls_currentcol = xls_cellcol;
    // The rows the cursor left are final.
    if (m_newRows % 1024 == 0)
        m_xls.WriteOutRowsBefore(xls_currentsheet, xls_currentrow);
}

void TXlsxReportFiller::finishStreamedBlock()
{
    if (m_command)
        finishStreamedCommand();
    else if (!m_text.isEmpty())
        m_rowCommands.emplace_back(0, std::exchange(m_text, QString()));
    m_phase = StreamPhase::done;
}

void TXlsxReportFiller::endStreamed()
{
    if (m_phase == StreamPhase::header)
        m_before += QChar(blockStart) + m_header;
    if (m_phase == StreamPhase::header || m_phase == StreamPhase::beforeBlock) {
        expandAll(std::exchange(m_before, QString()));
        return;
    }
    // Without its end mark the block runs to the end of the text.
    if (m_phase == StreamPhase::body)
        finishStreamedBlock();
    // The rows below the block come back below its rows; the cursor's last
    // row may be one of them, so its commands come after.
    m_xls.EndRowStream(xls_currentsheet, m_streamRow, m_newRows - 1);
    applyRowCommands();
}

void TXlsxReportFiller::applyRowCommands()
{
    for (const auto &[command, argument] : m_rowCommands) {
        if (command == 0)
            m_xls.SetCellText(xls_currentsheet, xls_currentrow, xls_currentcol, argument);
        else
            applyCommand(command, argument);
    }
    m_rowCommands.clear();
}

void TXlsxReportFiller::expandBlock(const QString &text, qsizetype start, qsizetype end)
{
    const qsizetype headerEnd = text.indexOf(QChar(argumentEnd), start);
    if (headerEnd < 0 || headerEnd > end)
        throw EReportError(QStringLiteral("unhandled cell-command"));
    const QStringList header = text.mid(start + 1, headerEnd - start - 1).split(QLatin1Char(':'));
    if (header.size() != 3)
        throw EReportError(QStringLiteral("unhandled cell-command"));
    xls_currentsheet = StrToInt(header[0]);
    xls_currentcol = StrToInt(header[1]);
    xls_currentrow = StrToInt(header[2]);
    xls_cellcol = xls_currentcol;

    const QStringView block = QStringView(text).mid(headerEnd + 1, end - headerEnd - 1);
    const qsizetype newRows = block.count(QChar(newRow));
    if (newRows > 1)
        m_xls.InsertRows(xls_currentsheet, xls_currentrow, static_cast<int>(newRows - 1));

    qsizetype i = 0;
    while (i < block.size()) {
        const QChar c = block.at(i);
        if (!isCommandChar(c)) {
            qsizetype j = i;
            while (j < block.size() && !isCommandChar(block.at(j)))
                ++j;
            m_xls.SetCellText(xls_currentsheet, xls_currentrow, xls_currentcol, block.mid(i, j - i).toString());
            i = j;
            continue;
        }
        qsizetype argEnd = block.indexOf(QChar(argumentEnd), i + 1);
        if (argEnd < 0)
            argEnd = block.size();
        const QString argument = block.mid(i + 1, argEnd - i - 1).toString();
        i = argEnd + 1;
        applyCommand(c.unicode(), argument);
    }
}

void TXlsxReportFiller::applyCommand(char16_t c, const QString &argument)
{
    switch (c) {
    case newRow:
        ++xls_currentrow;
        xls_currentcol = xls_cellcol;
        break;
    case nextColumn:
        ++xls_currentcol;
        break;
    case setColumn: {
        const QString a = argument.trimmed();
        bool digits = !a.isEmpty();
        for (const QChar d : a)
            digits = digits && d.isDigit();
        const int col = digits ? StrToInt(a) : TXlsxWorkbook::ColumnIndex(a);
        if (col < 0 || col >= maxColumns)
            throw EReportError(QStringLiteral("Invalid column \"%1\"").arg(argument));
        xls_currentcol = col;
        break;
    }
    case columnSpan:
        m_xls.MergeCells(xls_currentsheet, xls_currentrow, xls_currentcol,
                         xls_currentcol + countArgument(argument, maxColumns) - 1);
        break;
    case styleCommand:
        if (!argument.isEmpty() && m_styles.contains(argument)) {
            const auto [r, col] = m_styles.value(argument);
            m_xls.CopyFormat(m_stylesSheet, r, col, xls_currentsheet, xls_currentrow, xls_currentcol);
        }
        break;
    case boldCommand:
        m_xls.MakeBold(xls_currentsheet, xls_currentrow, xls_currentcol);
        break;
    case deleteRows:
        m_xls.DeleteRows(xls_currentsheet, xls_currentrow, countArgument(argument, maxRows));
        break;
    case deleteColumns:
        m_xls.DeleteColumns(xls_currentsheet, xls_currentcol + 1, countArgument(argument, maxColumns));
        break;
    default:
        throw EReportError(QStringLiteral("unhandled cell-command"));
    }
}

} // namespace

void TTemplateManager::SaveReportXLS(TTemplateType typ, const QString &json, const QString &filnam,
                                     const QString &tmpname) const
{
    SaveReportXLSData(typ, ParseReportJSON(json), filnam, tmpname);
}

void TTemplateManager::SaveReportXLSFromFile(const QString &json, const QString &templateFile,
                                             const QString &filnam) const
{
    SaveReportXLSDataFromFile(ParseReportJSON(json), templateFile, filnam);
}

void TTemplateManager::SaveReportXLSData(TTemplateType typ, TJson data, const QString &filnam,
                                         const QString &tmpname, const TReportDataExpander &expand) const
{
    QString templateFile;
    if (!GetTemplateFilename(typ, tmpname, templateFile, tofExcel, false))
        throw EReportError(QStringLiteral("template not found"));
    SaveReportXLSDataFromFile(std::move(data), templateFile, filnam, expand);
}

void TTemplateManager::SaveReportXLSDataFromFile(TJson data, const QString &templateFile, const QString &filnam,
                                                 const TReportDataExpander &expand) const
{
    TXlsxWorkbook workbook;
    workbook.Load(templateFile);
    TXlsxReportFiller(workbook).fill(std::move(data), expand);
    workbook.Save(filnam);
}
