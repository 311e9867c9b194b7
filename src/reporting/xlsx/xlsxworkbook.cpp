/*
 * Reads, edits and writes spreadsheet packages: the zip's parts are held by name, and the sheets'
 * rows and cells in maps numbered from 0. Load and FromDescription both fill the part table and
 * finish in parsePackage. A part stays raw bytes until partXml builds its tree; Save writes the
 * tree where there is one, and a sheet's rows from its maps. Long sheets can be streamed:
 * BeginRowStream sets the lower rows aside, WriteOutRowsBefore hands finished rows to a spill, and
 * EndRowStream puts the others back further down. Once rows are written out, the sheet refuses
 * operations that renumber rows or columns.
 */
#include "reporting/xlsx/xlsxworkbook.h"

#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "reporting/mustache/mustacherenderer.h"
#include "reporting/reportingerrors.h"
#include "reporting/templates/reportspill.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

// A sheet's cells and merged ranges live here, not in its XML tree: parseSheet takes them out of
// the tree and sheetFrame and Save put them back. Everything else in the sheet, such as column
// widths or conditional formats, stays in the tree and is edited there.
struct TXlsxWorkbook::Sheet
{
    std::string name;
    std::string path;
    std::string relationId;
    // Keyed by row number from 0. The map's order is the order of the rows in the saved file, and
    // rows that hold nothing need no entry.
    std::map<int, TXlsxRow> rows;
    std::vector<TXlsxRange> merges;
    // Rows written out ahead of the save: every row before writtenBefore,
    // as the sheet's XML, and the corners of their cells (-1 while none).
    std::unique_ptr<TReportSpill> written;
    int writtenBefore = 0;
    int writtenMinRow = -1;
    int writtenMaxRow = -1;
    int writtenMinCol = -1;
    int writtenMaxCol = -1;
    // The rows after a row stream's first row, and the number of merged
    // ranges, as they were when the stream began.
    std::map<int, TXlsxRow> setAside;
    size_t mergesAtStreamStart = 0;
    // True between BeginRowStream and EndRowStream, while the lower rows stand in setAside and so
    // are absent from rows.
    bool streaming = false;
};

namespace {

// Moves a range's rows below the row down by count, as inserting rows there does;
// true, so that it serves as a reference mapper.
bool moveRangeBelow(TXlsxRange &m, int row, int count)
{
    // Each end moves by itself, so a range that spans the row grows. With row 5 and count 2, a
    // range over rows 3 to 8 becomes 3 to 10, one over 6 to 8 becomes 8 to 10, and one ending at
    // row 5 stays.
    if (m.row1 > row)
        m.row1 += count;
    if (m.row2 > row)
        m.row2 += count;
    return true;
}

const char *const mainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const relNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const packageRelNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";

// Raises the reporting error. Being noreturn, it lets callers go on after a failed check without a
// return of their own.
[[noreturn]] void fail(const QString &message)
{
    throw EReportError(message);
}

// The folder part of a zip entry name, with its trailing "/".
std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A relationship target as a zip entry name.
std::string resolveTarget(const std::string &base, const std::string &target)
{
    // A target with a leading "/" counts from the package root, any other from the folder of the
    // base part. With base "xl/workbook.xml", "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml" and "/xl/styles.xml" gives "xl/styles.xml".
    std::string path = target.rfind('/', 0) == 0 ? target.substr(1) : folderOf(base) + target;
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part == "..") {
            // A ".." at the root has nothing to remove and is passed over, so the result stays
            // inside the package.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out;
}

// Relationship types are matched by their last segment, because the strict and transitional forms
// of the format have different prefixes before it.
bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string runText(const pugi::xml_node &node)
{
    // A rich-text string is its runs' texts; phonetic runs are not part of it.
    std::string text;
    for (const pugi::xml_node child : node.children()) {
        const std::string name = child.name();
        // Plain strings have their text in a direct "t", rich ones in the "t" of each "r"; both
        // "Ab" in one "t" and runs "A" and "b" give "Ab". The runs' formatting is not kept.
        if (name == "t")
            text += child.text().get();
        else if (name == "r")
            text += child.child("t").text().get();
    }
    return text;
}

std::string xmlEscape(const std::string &s)
{
    std::string out;
    MustacheAppendEscaped(out, s);
    return out;
}

// A defined name's formula refers to the sheet: "Name!" or "'Name'!", not
// the end of a longer sheet name.
bool refersToSheet(const std::string &formula, const std::string &sheet)
{
    // The quoted form carries its own opening quote, so it can't match the tail of a longer name
    // and needs no check of the character before it.
    if (formula.find("'" + sheet + "'!") != std::string::npos)
        return true;
    const std::string plain = sheet + "!";
    for (size_t at = formula.find(plain); at != std::string::npos; at = formula.find(plain, at + 1)) {
        // The start of the formula counts as a blank before the name. For sheet "Data",
        // "Data!$A$1" matches, while in "MyData!$A$1" the "y" before the name rules the match out
        // and the search goes on.
        const unsigned char before = at == 0 ? ' ' : static_cast<unsigned char>(formula[at - 1]);
        if (!std::isalnum(before) && before != '_' && before != '.' && before != '\'')
            return true;
    }
    return false;
}

int shiftedStart(int v, int at, int count)
{
    // The first row (or column) of a range when [at, at + count) is deleted.
    if (v < at)
        return v;
    // A start inside the deleted block lands on the first row after it, which takes the block's
    // place. Deleting 3 rows at 3 turns a start of 4 into 3 and a start of 7 into 4.
    return v >= at + count ? v - count : at;
}

// The counterpart of shiftedStart for the last row or column, which is inclusive. An end inside
// the deleted block falls back to the row before it. Deleting 3 rows at 3 turns the range 4 to 8
// into 3 to 5, and 4 to 5 into 3 to 2: an end before the start is how callers see that nothing is
// left.
int shiftedEnd(int v, int at, int count)
{
    if (v < at)
        return v;
    return v >= at + count ? v - count : at - 1;
}

// Applies fn to every range of a blank-separated reference list ("A1:B2 C3").
std::string mapReferenceList(const std::string &list, const std::function<bool(TXlsxRange &)> &fn)
{
    std::stringstream ss(list);
    std::string item;
    std::string out;
    while (ss >> item) {
        const size_t colon = item.find(':');
        TXlsxRange r;
        if (!TXlsxWorkbook::ParseCellReference(item.substr(0, colon), r.row1, r.col1))
            continue;
        if (colon == std::string::npos) {
            r.row2 = r.row1;
            r.col2 = r.col1;
        } else if (!TXlsxWorkbook::ParseCellReference(item.substr(colon + 1), r.row2, r.col2)) {
            continue;
        }
        if (!fn(r))
            continue;
        std::string ref = TXlsxWorkbook::CellReference(r.row1, r.col1);
        // A range of one cell is written without a colon, so "B2:B2" comes back as "B2".
        if (r.row2 != r.row1 || r.col2 != r.col1)
            ref += ":" + TXlsxWorkbook::CellReference(r.row2, r.col2);
        out += (out.empty() ? "" : " ") + ref;
    }
    return out;
}

// Moves the references of a sheet's conditional formats, validations and links.
void mapSheetReferences(pugi::xml_node ws, const std::function<bool(TXlsxRange &)> &fn)
{
    // Returns false when the attribute was there and none of its ranges survived, which tells the
    // caller to remove the node. A missing attribute counts as success, so one node can be tried
    // with several attribute names.
    auto apply = [&](pugi::xml_node node, const char *attr) {
        pugi::xml_attribute a = node.attribute(attr);
        if (!a)
            return true;
        const std::string mapped = mapReferenceList(a.value(), fn);
        if (mapped.empty())
            return false;
        a.set_value(mapped.c_str());
        return true;
    };
    for (pugi::xml_node cf = ws.child("conditionalFormatting"); cf;) {
        // The next node is fetched first, because removing cf ends its links to its siblings.
        pugi::xml_node next = cf.next_sibling("conditionalFormatting");
        if (!apply(cf, "sqref"))
            ws.remove_child(cf);
        cf = next;
    }
    for (const char *group : {"dataValidations", "hyperlinks"}) {
        pugi::xml_node list = ws.child(group);
        for (pugi::xml_node item = list.first_child(); item;) {
            pugi::xml_node next = item.next_sibling();
            // Validations carry "sqref" and links carry "ref". The attribute an item lacks reports
            // success, so the one it has decides whether the item stays.
            if (!apply(item, "sqref") || !apply(item, "ref"))
                list.remove_child(item);
            item = next;
        }
    }
}

} // namespace

TXlsxWorkbook::TXlsxWorkbook() = default;
TXlsxWorkbook::~TXlsxWorkbook() = default;

// Turns "B12" or "$B$12" into row 11, column 1. The outputs are set only on success, so a caller
// may preset them with a fallback, as parseSheet does for the column.
bool TXlsxWorkbook::ParseCellReference(const std::string &ref, int &row, int &col)
{
    size_t i = 0;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    int c = 0;
    const size_t letters = i;
    // Letters are digits of base 26 that run from 1 to 26: "AB" is 1 * 26 + 2 = 28, hence column
    // 27. Stopping after three keeps c small, and a fourth letter then fails as it is no digit.
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && i - letters < 3)
        c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
    // A sheet has at most 3 column letters and 7 row digits.
    if (i == letters)
        return false;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    int r = 0;
    const size_t digits = i;
    while (i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])) && i - digits < 7)
        r = r * 10 + (ref[i++] - '0');
    // Requiring i to reach the end refuses trailing text and an eighth digit. Row 0 is refused
    // because rows are written from 1.
    if (i == digits || i != ref.size() || r < 1)
        return false;
    row = r - 1;
    col = c - 1;
    return true;
}

std::string TXlsxWorkbook::ColumnLetters(int col)
{
    std::string s;
    // The inverse of the letters in ParseCellReference. Since there is no zero digit, 1 is taken
    // off before each division: column 27 starts as 28, gives "B", goes on with 27 / 26 = 1 and
    // gives "A" in front, so "AB". A negative column gives an empty string.
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string TXlsxWorkbook::CellReference(int row, int col)
{
    return ColumnLetters(col) + std::to_string(row + 1);
}

// Column letters without a row, in either case, to a number from 0: "A" is 0 and "aa" is 26.
// Anything else, including an empty or longer text, gives -1.
int TXlsxWorkbook::ColumnIndex(const QString &letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int c = 0;
    for (const QChar ch : letters) {
        const QChar u = ch.toUpper();
        if (u < QLatin1Char('A') || u > QLatin1Char('Z'))
            return -1;
        c = c * 26 + (u.unicode() - 'A' + 1);
    }
    return c - 1;
}

// Parses a part on first use and keeps the tree, so that later callers edit the same one. From
// then on Save writes the tree instead of the part's bytes, and changes made straight to m_entries
// would be lost. Throws for a part that is absent or not well-formed.
pugi::xml_document &TXlsxWorkbook::partXml(const std::string &name)
{
    auto found = m_xml.find(name);
    if (found != m_xml.end())
        return *found->second;
    auto entry = m_entries.find(name);
    if (entry == m_entries.end())
        fail(QStringLiteral("The workbook has no part \"%1\"").arg(QString::fromStdString(name)));
    auto doc = std::make_unique<pugi::xml_document>();
    // Blank text is kept only where it is an element's sole child. A cell text of one blank thus
    // survives, while the indentation between elements makes no nodes, so that walking siblings,
    // as MakeBold does, counts elements.
    if (!doc->load_buffer(entry->second.data(), entry->second.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
        fail(QStringLiteral("The workbook part \"%1\" is not well-formed").arg(QString::fromStdString(name)));
    // The document is held by pointer, so this reference stays good when more parts are added to
    // the map. It ends when the part is erased, as DeleteSheet does.
    pugi::xml_document &ref = *doc;
    m_xml[name] = std::move(doc);
    return ref;
}

// The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels": the folder, then
// "_rels/", then the file name with ".rels" added.
std::string TXlsxWorkbook::relsPathOf(const std::string &part) const
{
    return folderOf(part) + "_rels/" + part.substr(folderOf(part).size()) + ".rels";
}

void TXlsxWorkbook::Load(const QString &fn)
{
    // Read by the door (a regular file only), then opened in memory.
    const QByteArray package = ReadFileChecked(fn);
    zip_error_t error;
    zip_error_init(&error);
    // The zero keeps libzip from freeing the buffer. The archive reads straight from package,
    // which therefore must outlive it.
    zip_source_t *source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        if (source)
            zip_source_free(source);
        fail(QStringLiteral("Cannot open the workbook \"%1\"").arg(fn));
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        // The entry is opened before its status is known, so either may have failed alone; the
        // file is closed if it did open.
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !file) {
            if (file)
                zip_fclose(file);
            zip_discard(zip);
            fail(QStringLiteral("Cannot read the workbook \"%1\"").arg(fn));
        }
        std::string data(static_cast<size_t>(st.size), '\0');
        // An empty entry is not read at all and counts as 0 bytes, which equals its size. A short
        // or failed read differs from the size and refuses the whole workbook.
        const zip_int64_t read = data.empty() ? 0 : zip_fread(file, data.data(), st.size);
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(st.size)) {
            zip_discard(zip);
            fail(QStringLiteral("Cannot read the workbook \"%1\"").arg(fn));
        }
        // The order is kept apart from the map, which is sorted by name, so that Save can write
        // the parts in the order they came.
        m_entryOrder.push_back(st.name);
        m_entries[st.name] = std::move(data);
    }
    zip_discard(zip);
    parsePackage();
}

// Builds the sheets from the parts already in m_entries. The relationships are walked to the end
// before any sheet is parsed, because parseSheet looks shared strings up by number and the
// relationships may come in any order.
void TXlsxWorkbook::parsePackage()
{
    // The workbook part, its sheets, shared strings and formats.
    pugi::xml_document &packageRels = partXml("_rels/.rels");
    for (const pugi::xml_node rel : packageRels.child("Relationships").children("Relationship")) {
        if (endsWith(rel.attribute("Type").value(), "/officeDocument"))
            m_workbookPath = resolveTarget("", rel.attribute("Target").value());
    }
    if (m_workbookPath.empty())
        fail(QStringLiteral("The file is not a workbook"));
    pugi::xml_document &workbook = partXml(m_workbookPath);
    pugi::xml_document &workbookRels = partXml(relsPathOf(m_workbookPath));
    std::map<std::string, std::string> targets;
    pugi::xml_node relationships = workbookRels.child("Relationships");
    for (pugi::xml_node rel = relationships.first_child(); rel;) {
        // Taken before the body, which may remove rel from the tree.
        pugi::xml_node next = rel.next_sibling();
        const std::string type = rel.attribute("Type").value();
        const std::string target = resolveTarget(m_workbookPath, rel.attribute("Target").value());
        if (endsWith(type, "/sharedStrings")) {
            for (const pugi::xml_node si : partXml(target).child("sst").children("si"))
                m_sharedStrings.push_back(runText(si));
        } else if (endsWith(type, "/styles")) {
            m_stylesPath = target;
        } else if (endsWith(type, "/calcChain")) {
            // The calculation chain names cells; it would be stale after rows
            // move, and spreadsheet programs rebuild it.
            m_entries.erase(target);
            relationships.remove_child(rel);
            pugi::xml_node types = partXml("[Content_Types].xml").child("Types");
            for (pugi::xml_node o : types.children("Override")) {
                // Content types name parts with a leading "/", entries have none.
                if (o.attribute("PartName").value() == "/" + target) {
                    types.remove_child(o);
                    break;
                }
            }
        }
        targets[rel.attribute("Id").value()] = target;
        rel = next;
    }
    for (const pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet")) {
        auto sheet = std::make_unique<Sheet>();
        sheet->name = s.attribute("name").value();
        sheet->relationId = s.attribute("r:id").value();
        // The sheet list gives only a relationship id; the part's path comes from the targets
        // gathered above.
        sheet->path = targets[sheet->relationId];
        parseSheet(*sheet);
        m_sheets.push_back(std::move(sheet));
    }
}

// Moves the cells and merged ranges out of the sheet's tree into s. Rows and merges are removed
// from the tree afterwards, so that they have one home and sheetFrame can write them anew.
void TXlsxWorkbook::parseSheet(Sheet &s)
{
    pugi::xml_node ws = partXml(s.path).child("worksheet");
    pugi::xml_node data = ws.child("sheetData");
    int lastRow = -1;
    for (const pugi::xml_node rowNode : data.children("row")) {
        // The "r" attribute is optional. A row without it follows the one before: after a row with
        // r="5", which is index 4, the next gets index 5.
        int r = lastRow + 1;
        if (const pugi::xml_attribute ra = rowNode.attribute("r"))
            r = ra.as_int() - 1;
        lastRow = r;
        TXlsxRow &row = s.rows[r];
        for (const pugi::xml_attribute a : rowNode.attributes()) {
            const std::string name = a.name();
            // "r" is written again from the map's key, and "spans" is an optional hint that would
            // no longer fit once columns are deleted or cells added.
            if (name != "r" && name != "spans")
                row.attributes.emplace_back(name, a.value());
        }
        int lastCol = -1;
        for (const pugi::xml_node c : rowNode.children("c")) {
            int col = lastCol + 1;
            // The row number in the cell's reference is read but not used, as the row element
            // decides. When there is no reference or it does not parse, col keeps its preset
            // value, one after the previous cell.
            int refRow = r;
            if (const pugi::xml_attribute ref = c.attribute("r"))
                ParseCellReference(ref.value(), refRow, col);
            lastCol = col;
            TXlsxCell &cell = row.cells[col];
            cell.style = c.attribute("s").value();
            cell.type = c.attribute("t").value();
            cell.value = c.child("v").text().get();
            if (const pugi::xml_node f = c.child("f")) {
                cell.formula = f.text().get();
                for (const pugi::xml_attribute a : f.attributes())
                    cell.formulaAttributes.emplace_back(a.name(), a.value());
            }
            if (cell.type == "s") {
                // The value of an "s" cell is a position in the shared strings. A negative number
                // becomes a huge one in the cast, so the one comparison catches both directions
                // and gives an empty text.
                const size_t index = static_cast<size_t>(std::atol(cell.value.c_str()));
                cell.text = index < m_sharedStrings.size() ? m_sharedStrings[index] : std::string();
            } else if (cell.type == "inlineStr") {
                cell.text = runText(c.child("is"));
            }
        }
    }
    // The cells are now in s.rows, and leaving them here as well would hold a large sheet twice.
    while (data.first_child())
        data.remove_child(data.first_child());
    // Merges whose reference is not two readable cells joined by a colon are not taken over.
    pugi::xml_node merges = ws.child("mergeCells");
    for (const pugi::xml_node m : merges.children("mergeCell")) {
        const std::string ref = m.attribute("ref").value();
        const size_t colon = ref.find(':');
        TXlsxRange range;
        if (colon != std::string::npos && ParseCellReference(ref.substr(0, colon), range.row1, range.col1)
            && ParseCellReference(ref.substr(colon + 1), range.row2, range.col2))
            s.merges.push_back(range);
    }
    if (merges)
        ws.remove_child(merges);
}

namespace {

// The comment that holds the rows' place in a sheet's frame.
const char *const rowsPlaceholder = "QuelvarSheetRowsGoHere";

// Lets pugixml append to a string the caller already has. It keeps a reference, so the string must
// outlive the writer.
class TXlsxStringWriter : public pugi::xml_writer
{
public:
    explicit TXlsxStringWriter(std::string &out) : m_out(out) {}
    void write(const void *data, size_t size) override { m_out.append(static_cast<const char *>(data), size); }

private:
    std::string &m_out;
};

// One row as the whole sheet's document writes it.
void appendRowXml(pugi::xml_document &doc, std::string &out, int r, const TXlsxRow &row)
{
    // The caller passes one document for many rows; it is emptied here for each. The output string
    // is added to and not replaced, so that rows can be gathered into larger pieces.
    doc.reset();
    pugi::xml_node rowNode = doc.append_child("row");
    rowNode.append_attribute("r").set_value(r + 1);
    for (const auto &[name, value] : row.attributes)
        rowNode.append_attribute(name.c_str()).set_value(value.c_str());
    for (const auto &[col, cell] : row.cells) {
        pugi::xml_node c = rowNode.append_child("c");
        c.append_attribute("r").set_value(TXlsxWorkbook::CellReference(r, col).c_str());
        // Style 0 is the default when the attribute is missing, so it is left out.
        if (!cell.style.empty() && cell.style != "0")
            c.append_attribute("s").set_value(cell.style.c_str());
        // Only this type is written from text. A shared string is still written as its number from
        // value, so changing text alone would not show in the file; SetCellText therefore switches
        // the type too.
        if (cell.type == "inlineStr") {
            c.append_attribute("t").set_value("inlineStr");
            pugi::xml_node t = c.append_child("is").append_child("t");
            // Without this mark, readers may drop blanks at the ends of a text.
            if (!cell.text.empty() && (std::isspace(static_cast<unsigned char>(cell.text.front()))
                                       || std::isspace(static_cast<unsigned char>(cell.text.back()))))
                t.append_attribute("xml:space").set_value("preserve");
            t.text().set(cell.text.c_str());
            continue;
        }
        if (!cell.type.empty())
            c.append_attribute("t").set_value(cell.type.c_str());
        // Attributes alone are enough to write the element: a cell that joins a shared formula can
        // have an "f" with attributes and no text.
        if (!cell.formula.empty() || !cell.formulaAttributes.empty()) {
            pugi::xml_node f = c.append_child("f");
            for (const auto &[name, value] : cell.formulaAttributes)
                f.append_attribute(name.c_str()).set_value(value.c_str());
            f.text().set(cell.formula.c_str());
        }
        if (!cell.value.empty())
            c.append_child("v").text().set(cell.value.c_str());
    }
    TXlsxStringWriter writer(out);
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

// A zip package written entry by entry through the one write rule: each
// entry's data is deflated into the file as it comes, so no entry (nor the
// package) stands in memory whole. Entries carry their sizes and checksum in
// a descriptor after their data. The file writer's errors reach the caller as
// they are.
class TXlsxZipStream
{
public:
    // One time stamp is taken for all entries, since the local header and the directory must agree
    // on it. The DOS form packs hours, minutes and two-second steps: 14:30:10 is 14 << 11 | 30 <<
    // 5 | 5. Years count from 1980, and earlier ones become 1980.
    explicit TXlsxZipStream(const QString &fn) : m_file(fn), m_fileName(fn)
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        m_dosTime = static_cast<quint16>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
        m_dosDate = static_cast<quint16>((std::max(d.year() - 1980, 0) << 9) | (d.month() << 5) | d.day());
        m_buffer.reserve(bufferSize);
    }
    // An exception may leave an entry open; its deflate state is released here. Nothing is
    // finished or committed on that path.
    ~TXlsxZipStream()
    {
        if (m_deflating)
            deflateEnd(&m_z);
    }
    // The deflate state belongs to one object, and a copy would release it a second time.
    TXlsxZipStream(const TXlsxZipStream &) = delete;
    TXlsxZipStream &operator=(const TXlsxZipStream &) = delete;

    // Calls go beginEntry, any number of writes, endEntry, for one entry after another, and commit
    // at the end. The offset is noted before the header is written, because the directory points
    // to the header and not to the data.
    void beginEntry(const std::string &name)
    {
        Entry e;
        e.name = name;
        e.offset = m_written;
        std::string header;
        put32(header, 0x04034b50);
        put16(header, 20);     // version needed: deflate
        put16(header, flags);
        put16(header, 8);      // deflate
        put16(header, m_dosTime);
        put16(header, m_dosDate);
        put32(header, 0);      // crc, sizes: in the descriptor
        put32(header, 0);
        put32(header, 0);
        put16(header, static_cast<quint16>(name.size()));
        put16(header, 0);
        header += name;
        raw(header.data(), header.size());
        m_entries.push_back(std::move(e));
        m_z = z_stream{};
        // Raw deflate at the fastest level: sheets of many rows are large and repetitive.
        if (deflateInit2(&m_z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            fail();
        // Set only after the state exists, so that the destructor does not release one that failed
        // to start.
        m_deflating = true;
        m_crc = crc32(0L, Z_NULL, 0);
    }

    // Needs an open entry. The size and checksum are of the data before compression. zlib does not
    // write through next_in, so casting away const is harmless, and pump uses up the input before
    // it returns, so the caller may reuse its buffer at once.
    void write(const char *data, size_t size)
    {
        Entry &e = m_entries.back();
        e.size += size;
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef *>(data), size);
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_z.avail_in = static_cast<uInt>(size);
        pump(Z_NO_FLUSH);
    }
    void write(const std::string &s) { write(s.data(), s.size()); }

    void endEntry()
    {
        m_z.next_in = nullptr;
        m_z.avail_in = 0;
        // Brings out what deflate still holds back. An entry without any writes also needs this,
        // since an empty deflate stream has an end mark of its own.
        pump(Z_FINISH);
        deflateEnd(&m_z);
        m_deflating = false;
        Entry &e = m_entries.back();
        e.crc = m_crc;
        // Must be worked out before the descriptor is written, while m_written stands at the end
        // of the data. What is taken off is the local header: 30 fixed bytes, as the fields in
        // beginEntry add up to, and the name.
        e.compressed = m_written - e.offset - 30 - e.name.size();
        std::string descriptor;
        put32(descriptor, 0x08074b50);
        put32(descriptor, e.crc);
        put32(descriptor, checked(e.compressed));
        put32(descriptor, checked(e.size));
        raw(descriptor.data(), descriptor.size());
    }

    void commit()
    {
        // All entries must be ended by now. The directory repeats each entry's sizes, checksum and
        // offset; zip readers start from it, so a package without this step can't be opened.
        const quint64 directoryAt = m_written;
        std::string directory;
        for (const Entry &e : m_entries) {
            put32(directory, 0x02014b50);
            put16(directory, 20); // made by
            put16(directory, 20); // needed
            put16(directory, flags);
            put16(directory, 8);
            put16(directory, m_dosTime);
            put16(directory, m_dosDate);
            put32(directory, e.crc);
            put32(directory, checked(e.compressed));
            put32(directory, checked(e.size));
            put16(directory, static_cast<quint16>(e.name.size()));
            put16(directory, 0); // extra
            put16(directory, 0); // comment
            put16(directory, 0); // disk
            put16(directory, 0); // internal attributes
            put32(directory, 0); // external attributes
            put32(directory, checked(e.offset));
            directory += e.name;
        }
        // Taken before the end record is added to the same string, since the size stated in that
        // record covers the entries alone.
        const quint64 directorySize = directory.size();
        put32(directory, 0x06054b50);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, static_cast<quint16>(m_entries.size()));
        put16(directory, static_cast<quint16>(m_entries.size()));
        put32(directory, checked(directorySize));
        put32(directory, checked(directoryAt));
        put16(directory, 0);
        raw(directory.data(), directory.size());
        flushBuffer();
        m_file.commit();
    }

private:
    struct Entry
    {
        std::string name;
        quint64 offset = 0;
        quint64 size = 0;
        quint64 compressed = 0;
        quint32 crc = 0;
    };

    static constexpr quint16 flags = 0x0808; // sizes after the data, UTF-8 names
    static constexpr size_t bufferSize = 1 << 18;

    // Hides the free function of the same name inside the class, so failures here name the file
    // being written.
    [[noreturn]] void fail() const { throw EReportError(QStringLiteral("Cannot write file \"%1\"").arg(m_fileName)); }

    // The package has no 64-bit extensions: a part or package beyond 4 GB is refused.
    quint32 checked(quint64 v) const
    {
        if (v > 0xFFFFFFFFull)
            fail();
        return static_cast<quint32>(v);
    }

    // Zip numbers have their low byte first. put32 builds on this with the low half first:
    // 0x12345678 is written as 78 56 34 12.
    static void put16(std::string &out, quint16 v)
    {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    static void put32(std::string &out, quint32 v)
    {
        put16(out, static_cast<quint16>(v & 0xFFFF));
        put16(out, static_cast<quint16>(v >> 16));
    }

    void pump(int flush)
    {
        char out[1 << 16];
        // A full output buffer means deflate may have more to give, so it is called again. Without
        // Z_FINISH, room left over shows that the input is used up; with it, only Z_STREAM_END
        // ends the loop. Other results, such as Z_BUF_ERROR when there was nothing to do, are no
        // failure here.
        do {
            m_z.next_out = reinterpret_cast<Bytef *>(out);
            m_z.avail_out = sizeof(out);
            const int rc = deflate(&m_z, flush);
            if (rc == Z_STREAM_ERROR)
                fail();
            raw(out, sizeof(out) - m_z.avail_out);
            if (flush == Z_FINISH && rc == Z_STREAM_END)
                break;
        } while (m_z.avail_out == 0 || (flush == Z_FINISH));
    }

    void raw(const char *data, size_t size)
    {
        // Counts bytes when they are accepted, not when they reach the file. m_written is thus the
        // position in the finished package even while the buffer holds some of it, and the offsets
        // rely on that.
        m_written += size;
        m_buffer.append(data, size);
        if (m_buffer.size() >= bufferSize)
            flushBuffer();
    }

    void flushBuffer()
    {
        if (m_buffer.empty())
            return;
        m_file.write(QByteArrayView(m_buffer.data(), qsizetype(m_buffer.size())));
        m_buffer.clear();
    }

    FileWriter m_file;
    QString m_fileName;
    std::string m_buffer;
    std::vector<Entry> m_entries;
    quint64 m_written = 0;
    z_stream m_z{};
    bool m_deflating = false;
    quint32 m_crc = 0;
    quint16 m_dosTime = 0;
    quint16 m_dosDate = 0;
};

} // namespace

// Returns the sheet's XML without its rows and sets rowsAt to the place where they belong, or to
// npos when the sheet has none. Save writes the text before that place, the rows, then the
// remainder, so the rows never have to stand in one tree.
std::string TXlsxWorkbook::sheetFrame(Sheet &s, size_t &rowsAt)
{
    pugi::xml_node ws = partXml(s.path).child("worksheet");
    pugi::xml_node data = ws.child("sheetData");
    if (!data)
        data = ws.append_child("sheetData");
    while (data.first_child())
        data.remove_child(data.first_child());
    // Starts from the corners of the rows already written out, which are no longer in s.rows, and
    // widens them by the cells still held. A minimum of -1 means no cell so far and is replaced by
    // the first one.
    int minRow = s.writtenMinRow, maxRow = s.writtenMaxRow, minCol = s.writtenMinCol, maxCol = s.writtenMaxCol;
    for (const auto &[r, row] : s.rows) {
        for (const auto &[col, cell] : row.cells) {
            if (minRow < 0 || r < minRow)
                minRow = r;
            maxRow = std::max(maxRow, r);
            if (minCol < 0 || col < minCol)
                minCol = col;
            maxCol = std::max(maxCol, col);
        }
    }
    const bool hasRows = !s.rows.empty() || s.written;
    if (hasRows)
        data.append_child(pugi::node_comment).set_value(rowsPlaceholder);
    if (pugi::xml_node dimension = ws.child("dimension")) {
        // A sheet without cells gets "A1". Otherwise this is the smallest box around the cells, as
        // a single reference when it is one cell.
        std::string ref = minRow < 0 ? "A1" : CellReference(minRow, minCol);
        if (minRow >= 0 && (maxRow != minRow || maxCol != minCol))
            ref += ":" + CellReference(maxRow, maxCol);
        dimension.attribute("ref").set_value(ref.c_str());
    }
    if (pugi::xml_node old = ws.child("mergeCells"))
        ws.remove_child(old);
    if (!s.merges.empty()) {
        // mergeCells follows sheetData and the elements that may stand between.
        pugi::xml_node after = data;
        // The names stand in the order the format prescribes, so the last one found is the right
        // neighbour. Changing their order could put mergeCells in a place where readers refuse the
        // sheet.
        for (const char *name : {"sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios", "autoFilter",
                                 "sortState", "dataConsolidate", "customSheetViews"}) {
            if (pugi::xml_node n = ws.child(name))
                after = n;
        }
        pugi::xml_node merges = ws.insert_child_after("mergeCells", after);
        merges.append_attribute("count").set_value(static_cast<unsigned>(s.merges.size()));
        for (const TXlsxRange &m : s.merges) {
            const std::string ref = CellReference(m.row1, m.col1) + ":" + CellReference(m.row2, m.col2);
            merges.append_child("mergeCell").append_attribute("ref").set_value(ref.c_str());
        }
    }
    std::string frame;
    TXlsxStringWriter writer(frame);
    partXml(s.path).save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    // Takes the placeholder out of the tree again, so that it is not there when the tree is next
    // used.
    data.remove_children();
    const std::string mark = std::string("<!--") + rowsPlaceholder + "-->";
    // The mark can't be found too early: the parser drops comments on reading, and a "<" in text
    // is written escaped.
    rowsAt = hasRows ? frame.find(mark) : std::string::npos;
    if (rowsAt != std::string::npos)
        frame.erase(rowsAt, mark.size());
    return frame;
}

// Writes the parts in their original order. A row stream must be ended first, because rows still
// set aside are not in s.rows and would not be written.
void TXlsxWorkbook::Save(const QString &fn)
{
    TXlsxZipStream zip(fn);
    std::string piece;
    pugi::xml_document rowDoc;
    for (const std::string &name : m_entryOrder) {
        // Parts that were erased, such as a deleted sheet or the calculation chain, still have
        // their name in the order list and are passed over.
        auto entry = m_entries.find(name);
        if (entry == m_entries.end())
            continue;
        zip.beginEntry(name);
        const auto sheetOf = std::find_if(m_sheets.begin(), m_sheets.end(),
                                          [&](const std::unique_ptr<Sheet> &s) { return s->path == name; });
        if (sheetOf != m_sheets.end()) {
            // A sheet's part is written afresh from its cells, row by row.
            Sheet &s = **sheetOf;
            size_t rowsAt = std::string::npos;
            const std::string frame = sheetFrame(s, rowsAt);
            if (rowsAt == std::string::npos) {
                zip.write(frame);
            } else {
                zip.write(frame.data(), rowsAt);
                // The spilled rows go first. All of them lie before writtenBefore and cell()
                // refuses to go back there, so the row numbers rise through both groups, as the
                // format wants.
                if (s.written)
                    s.written->ForEachPiece([&zip](QByteArrayView bytes) { zip.write(bytes.data(), size_t(bytes.size())); });
                for (const auto &[r, row] : s.rows) {
                    appendRowXml(rowDoc, piece, r, row);
                    // Rows are gathered to 64 KiB before they are compressed, which saves a call
                    // for each short row. What is left after the loop is written below.
                    if (piece.size() >= (1 << 16)) {
                        zip.write(piece);
                        piece.clear();
                    }
                }
                zip.write(piece);
                piece.clear();
                zip.write(frame.data() + rowsAt, frame.size() - rowsAt);
            }
        } else if (auto doc = m_xml.find(name); doc != m_xml.end()) {
            // A part that was parsed may have been edited, so its tree is written. Parts nobody
            // parsed go out below with the bytes they came with.
            std::ostringstream out;
            doc->second->save(out, "", pugi::format_raw, pugi::encoding_utf8);
            zip.write(out.str());
        } else {
            zip.write(entry->second);
        }
        zip.endEntry();
    }
    zip.commit();
}

TXlsxWorkbook::Sheet &TXlsxWorkbook::sheet(int index)
{
    // The accessors and editing methods that take a sheet number come through here or the const
    // form below, so a bad number throws instead of reaching past the vector.
    if (index < 0 || index >= SheetCount())
        fail(QStringLiteral("The workbook has no sheet %1").arg(index));
    return *m_sheets[static_cast<size_t>(index)];
}

const TXlsxWorkbook::Sheet &TXlsxWorkbook::sheet(int index) const
{
    if (index < 0 || index >= SheetCount())
        fail(QStringLiteral("The workbook has no sheet %1").arg(index));
    return *m_sheets[static_cast<size_t>(index)];
}

QString TXlsxWorkbook::SheetName(int index) const
{
    return QString::fromStdString(sheet(index).name);
}

// The match is exact, including case; -1 when no sheet has the name.
int TXlsxWorkbook::SheetIndex(const QString &name) const
{
    const std::string n = name.toStdString();
    for (int i = 0; i < SheetCount(); ++i) {
        if (m_sheets[static_cast<size_t>(i)]->name == n)
            return i;
    }
    return -1;
}

const std::map<int, TXlsxRow> &TXlsxWorkbook::Rows(int index) const
{
    return sheet(index).rows;
}

const std::vector<TXlsxRange> &TXlsxWorkbook::MergedRanges(int index) const
{
    return sheet(index).merges;
}

// The way to a cell for changing it: a missing row or cell is created empty. Rows that were
// already written out are refused, because their XML is in the spill and a second row of the same
// number would follow it.
TXlsxCell &TXlsxWorkbook::cell(int index, int row, int col)
{
    if (row < 0 || col < 0)
        fail(QStringLiteral("Cell outside the sheet: row %1, column %2").arg(row).arg(col));
    Sheet &s = sheet(index);
    if (row < s.writtenBefore)
        fail(QStringLiteral("Row %1 is already written").arg(row + 1));
    return s.rows[row].cells[col];
}

// Guards the operations that renumber rows or columns. They need every row in memory: rows in the
// spill are finished XML, and rows set aside would keep their old numbers. Once a sheet has a
// spill it stays refused, also after EndRowStream.
void TXlsxWorkbook::requireAllRows(const Sheet &s)
{
    if (s.written || s.streaming)
        fail(QStringLiteral("The rows of sheet \"%1\" are being written").arg(QString::fromStdString(s.name)));
}

// Frees the memory of finished rows by turning those before row into XML in the spill. Calls may
// repeat with the same or a smaller row, which does nothing. Afterwards Rows and CellText no
// longer see these rows and cell() throws for them.
void TXlsxWorkbook::WriteOutRowsBefore(int index, int row)
{
    Sheet &s = sheet(index);
    if (row <= s.writtenBefore)
        return;
    // The spill's presence marks the sheet as partly written, even if no row turns out to lie
    // before the given one.
    if (!s.written)
        s.written = std::make_unique<TReportSpill>();
    std::string piece;
    pugi::xml_document rowDoc;
    auto it = s.rows.begin();
    for (; it != s.rows.end() && it->first < row; ++it) {
        const int r = it->first;
        for (const auto &[col, cellData] : it->second.cells) {
            // The corners are noted now, because the cells are erased below and sheetFrame still
            // needs them for the sheet's dimension.
            if (s.writtenMinRow < 0 || r < s.writtenMinRow)
                s.writtenMinRow = r;
            s.writtenMaxRow = std::max(s.writtenMaxRow, r);
            if (s.writtenMinCol < 0 || col < s.writtenMinCol)
                s.writtenMinCol = col;
            s.writtenMaxCol = std::max(s.writtenMaxCol, col);
        }
        appendRowXml(rowDoc, piece, r, it->second);
        if (piece.size() >= (1 << 16)) {
            s.written->Append(QByteArrayView(piece.data(), qsizetype(piece.size())));
            piece.clear();
        }
    }
    s.written->Append(QByteArrayView(piece.data(), qsizetype(piece.size())));
    s.rows.erase(s.rows.begin(), it);
    // Moves on even over rows that held nothing, so that none can be added there later.
    s.writtenBefore = row;
}

// Starts filling in rows from row downwards. The rows after it are set aside so that they are
// neither overwritten nor written out too early by WriteOutRowsBefore. The given row itself stays
// in place.
void TXlsxWorkbook::BeginRowStream(int index, int row)
{
    Sheet &s = sheet(index);
    requireAllRows(s);
    s.setAside.clear();
    s.setAside.insert(s.rows.upper_bound(row), s.rows.end());
    s.rows.erase(s.rows.upper_bound(row), s.rows.end());
    s.mergesAtStreamStart = s.merges.size();
    s.streaming = true;
}

// Puts the set-aside rows back, count rows further down. With row 5 and count 3, old rows 6 and 7
// return as 9 and 10. The result matches what InsertRows would have given before the stream, but
// without needing the written rows in memory. A negative count is taken as 0.
void TXlsxWorkbook::EndRowStream(int index, int row, int count)
{
    Sheet &s = sheet(index);
    if (!s.streaming)
        fail(QStringLiteral("No rows are being written to sheet \"%1\"").arg(QString::fromStdString(s.name)));
    s.streaming = false;
    count = std::max(count, 0);
    for (auto &[r, data] : s.setAside)
        s.rows.emplace(r + count, std::move(data));
    s.setAside.clear();
    if (count == 0)
        return;
    // What InsertRows would have moved before the stream's rows came.
    const auto grow = [&](TXlsxRange &m) { return moveRangeBelow(m, row, count); };
    // Merges added during the stream already have their final row numbers, so only those from
    // before it are moved.
    for (size_t i = 0; i < s.mergesAtStreamStart && i < s.merges.size(); ++i)
        grow(s.merges[i]);
    mapSheetReferences(partXml(s.path).child("worksheet"), grow);
}

// The text a cell shows as far as the file tells: strings by their text, booleans as TRUE or
// FALSE, and numbers and formulas by the stored value, without number formatting. Missing cells
// and rows already written out give an empty string.
QString TXlsxWorkbook::CellText(int index, int row, int col) const
{
    const Sheet &s = sheet(index);
    auto r = s.rows.find(row);
    if (r == s.rows.end())
        return QString();
    auto c = r->second.cells.find(col);
    if (c == r->second.cells.end())
        return QString();
    const TXlsxCell &cell = c->second;
    if (cell.type == "s" || cell.type == "inlineStr")
        return QString::fromStdString(cell.text);
    if (cell.type == "b")
        return cell.value == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return QString::fromStdString(cell.value);
}

void TXlsxWorkbook::SetCellText(int index, int row, int col, const QString &text)
{
    TXlsxCell &c = cell(index, row, col);
    // The text goes into the cell itself, so the shared strings stay untouched. The old value and
    // formula are cleared because they belonged to the former content, while the style stays.
    c.type = "inlineStr";
    c.text = text.toStdString();
    c.value.clear();
    c.formula.clear();
    c.formulaAttributes.clear();
}

// Empties the content and keeps the cell with its style, so borders and fills remain.
void TXlsxWorkbook::ClearCellText(int index, int row, int col)
{
    TXlsxCell &c = cell(index, row, col);
    c.type.clear();
    c.text.clear();
    c.value.clear();
    c.formula.clear();
    c.formulaAttributes.clear();
}

// Makes room after row, which itself stays: with row 5 and count 2, row 6 becomes 8. No entries
// are made for the new rows; cell() creates them when they are filled.
void TXlsxWorkbook::InsertRows(int index, int row, int count)
{
    if (count <= 0)
        return;
    Sheet &s = sheet(index);
    requireAllRows(s);
    std::map<int, TXlsxRow> moved;
    // Map keys can't be changed in place, so the map is built anew. The new numbers keep the old
    // order and never meet, so emplace drops nothing.
    for (auto &[r, data] : s.rows)
        moved.emplace(r > row ? r + count : r, std::move(data));
    s.rows = std::move(moved);
    const auto grow = [&](TXlsxRange &m) { return moveRangeBelow(m, row, count); };
    for (TXlsxRange &m : s.merges)
        grow(m);
    mapSheetReferences(partXml(s.path).child("worksheet"), grow);
}

// Removes count rows starting at row itself, unlike InsertRows, which works after its row.
// Deleting 2 rows at 5 drops 5 and 6, and 7 becomes 5.
void TXlsxWorkbook::DeleteRows(int index, int row, int count)
{
    if (count <= 0)
        return;
    Sheet &s = sheet(index);
    requireAllRows(s);
    std::map<int, TXlsxRow> kept;
    for (auto &[r, data] : s.rows) {
        if (r < row)
            kept.emplace(r, std::move(data));
        else if (r >= row + count)
            kept.emplace(r - count, std::move(data));
    }
    s.rows = std::move(kept);
    auto shrink = [&](TXlsxRange &m) {
        m.row1 = shiftedStart(m.row1, row, count);
        m.row2 = shiftedEnd(m.row2, row, count);
        return m.row2 >= m.row1;
    };
    // A merge that shrinks to a single cell is dropped along with those that vanish, since one
    // cell is no merge.
    std::erase_if(s.merges, [&](TXlsxRange &m) { return !shrink(m) || (m.row1 == m.row2 && m.col1 == m.col2); });
    mapSheetReferences(partXml(s.path).child("worksheet"), shrink);
}

void TXlsxWorkbook::DeleteColumns(int index, int col, int count)
{
    if (count <= 0)
        return;
    Sheet &s = sheet(index);
    requireAllRows(s);
    // Works like DeleteRows on the cells of each row. The rows stay, with their attributes, even
    // when no cell is left in them.
    for (auto &[r, data] : s.rows) {
        std::map<int, TXlsxCell> kept;
        for (auto &[c, cellData] : data.cells) {
            if (c < col)
                kept.emplace(c, std::move(cellData));
            else if (c >= col + count)
                kept.emplace(c - count, std::move(cellData));
        }
        data.cells = std::move(kept);
    }
    auto shrink = [&](TXlsxRange &m) {
        m.col1 = shiftedStart(m.col1, col, count);
        m.col2 = shiftedEnd(m.col2, col, count);
        return m.col2 >= m.col1;
    };
    std::erase_if(s.merges, [&](TXlsxRange &m) { return !shrink(m) || (m.row1 == m.row2 && m.col1 == m.col2); });
    pugi::xml_node ws = partXml(s.path).child("worksheet");
    mapSheetReferences(ws, shrink);
    // Column formats: <col min max> counts from 1.
    pugi::xml_node cols = ws.child("cols");
    for (pugi::xml_node c = cols.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        // Taken as a range from 0 so that the same shrink serves, with the rows at 0 as filler.
        // Deleting column index 2 turns min 2, max 5 into the range 1 to 4, then 1 to 3, and back
        // into min 2, max 4.
        TXlsxRange r{0, c.attribute("min").as_int() - 1, 0, c.attribute("max").as_int() - 1};
        if (shrink(r)) {
            c.attribute("min").set_value(r.col1 + 1);
            c.attribute("max").set_value(r.col2 + 1);
        } else {
            cols.remove_child(c);
        }
        c = next;
    }
    // The format wants at least one entry in cols, so an empty list is removed.
    if (cols && !cols.first_child())
        ws.remove_child(cols);
}

// Merges within one row, with both columns included; fewer than two columns do nothing. The cells
// are left as they are, and the range is written by sheetFrame.
void TXlsxWorkbook::MergeCells(int index, int row, int col1, int col2)
{
    if (col2 <= col1)
        return;
    sheet(index).merges.push_back({row, col1, row, col2});
}

// Styles are numbers into one table for the whole workbook, so the number alone carries the
// format, also between sheets. A source that does not exist gives an empty style, the default, and
// the target cell is created if needed.
void TXlsxWorkbook::CopyFormat(int fromSheet, int fromRow, int fromCol, int index, int row, int col)
{
    const Sheet &from = sheet(fromSheet);
    std::string style;
    if (auto r = from.rows.find(fromRow); r != from.rows.end()) {
        if (auto c = r->second.cells.find(fromCol); c != r->second.cells.end())
            style = c->second.style;
    }
    cell(index, row, col).style = style;
}

// Gives the cell a bold twin of its present format. The twin is made once per format and
// remembered in m_boldStyles, so a thousand cells of one format add one font and one format, not a
// thousand.
void TXlsxWorkbook::MakeBold(int index, int row, int col)
{
    TXlsxCell &c = cell(index, row, col);
    const std::string current = c.style.empty() ? "0" : c.style;
    auto known = m_boldStyles.find(current);
    if (known != m_boldStyles.end()) {
        c.style = known->second;
        return;
    }
    if (m_stylesPath.empty())
        fail(QStringLiteral("The workbook has no formats"));
    pugi::xml_node styleSheet = partXml(m_stylesPath).child("styleSheet");
    pugi::xml_node fonts = styleSheet.child("fonts");
    pugi::xml_node xfs = styleSheet.child("cellXfs");
    // A cell's style is a position among the cellXfs children, and a format's fontId a position
    // among the fonts. Both are found by walking, and running off the end leaves a null node that
    // is refused below.
    const int xfIndex = std::atoi(current.c_str());
    pugi::xml_node xf = xfs.first_child();
    for (int i = 0; i < xfIndex && xf; ++i)
        xf = xf.next_sibling();
    pugi::xml_node font = fonts.first_child();
    for (int i = 0; xf && i < xf.attribute("fontId").as_int() && font; ++i)
        font = font.next_sibling();
    if (!xf || !font)
        fail(QStringLiteral("The workbook's format %1 does not exist").arg(xfIndex));
    // The font is copied and not changed, because other formats may use it too.
    pugi::xml_node boldFont = fonts.append_copy(font);
    if (!boldFont.child("b"))
        boldFont.prepend_child("b");
    const int fontCount = static_cast<int>(std::distance(fonts.children().begin(), fonts.children().end()));
    fonts.attribute("count").set_value(fontCount);
    pugi::xml_node boldXf = xfs.append_copy(xf);
    if (!boldXf.attribute("fontId"))
        boldXf.append_attribute("fontId");
    // New entries go to the end, so existing numbers stay valid and the new one is the count less
    // 1: the fourth font has id 3.
    boldXf.attribute("fontId").set_value(fontCount - 1);
    if (!boldXf.attribute("applyFont"))
        boldXf.append_attribute("applyFont");
    boldXf.attribute("applyFont").set_value(1);
    const int xfCount = static_cast<int>(std::distance(xfs.children().begin(), xfs.children().end()));
    xfs.attribute("count").set_value(xfCount);
    c.style = std::to_string(xfCount - 1);
    m_boldStyles[current] = c.style;
}

// Removes the sheet from everything that refers to it: the sheet list, relationships, content
// types, defined names and the open tab. Later sheets move down by one, so sheet numbers a caller
// holds must be adjusted.
void TXlsxWorkbook::DeleteSheet(int index)
{
    Sheet &s = sheet(index);
    const std::string name = s.name;
    pugi::xml_node workbook = partXml(m_workbookPath).child("workbook");
    pugi::xml_node sheets = workbook.child("sheets");
    for (pugi::xml_node n : sheets.children("sheet")) {
        if (s.relationId == n.attribute("r:id").value()) {
            sheets.remove_child(n);
            break;
        }
    }
    pugi::xml_node rels = partXml(relsPathOf(m_workbookPath)).child("Relationships");
    for (pugi::xml_node rel : rels.children("Relationship")) {
        if (s.relationId == rel.attribute("Id").value()) {
            rels.remove_child(rel);
            break;
        }
    }
    pugi::xml_node types = partXml("[Content_Types].xml").child("Types");
    for (pugi::xml_node o : types.children("Override")) {
        if (o.attribute("PartName").value() == "/" + s.path) {
            types.remove_child(o);
            break;
        }
    }
    // Names of the sheet go with it; later sheets' local names move down.
    pugi::xml_node names = workbook.child("definedNames");
    for (pugi::xml_node dn = names.first_child(); dn;) {
        pugi::xml_node next = dn.next_sibling();
        const std::string text = dn.text().get();
        pugi::xml_attribute local = dn.attribute("localSheetId");
        // localSheetId is a position in the sheet list. When sheet 1 is deleted, names local to 1
        // go, those of 2 become 1 and those of 0 stay. A name for the whole workbook goes if its
        // formula mentions the sheet.
        if ((local && local.as_int() == index) || refersToSheet(text, name)) {
            names.remove_child(dn);
        } else if (local && local.as_int() > index) {
            local.set_value(local.as_int() - 1);
        }
        dn = next;
    }
    if (names && !names.first_child())
        workbook.remove_child(names);
    m_entries.erase(s.path);
    m_entries.erase(relsPathOf(s.path));
    // The parsed trees must go as well, since partXml looks there first and would still hand them
    // out.
    m_xml.erase(s.path);
    m_xml.erase(relsPathOf(s.path));
    // From here on s refers to a destroyed sheet and SheetCount() is one lower, which the tab
    // arithmetic below counts on.
    m_sheets.erase(m_sheets.begin() + index);

    int active = 0;
    for (pugi::xml_node view : workbook.child("bookViews").children("workbookView")) {
        for (const char *attr : {"activeTab", "firstSheet"}) {
            pugi::xml_attribute a = view.attribute(attr);
            if (!a)
                continue;
            int v = a.as_int();
            // A tab after the deleted one moves down with its sheet. The second test is for
            // deleting the last sheet while it is open: of 3 sheets, index 2 goes, SheetCount() is
            // 2, and 2 becomes 1.
            if (v > index || v >= SheetCount())
                --v;
            a.set_value(std::max(0, v));
        }
        active = view.attribute("activeTab").as_int();
    }
    for (int i = 0; i < SheetCount(); ++i) {
        pugi::xml_node view = partXml(m_sheets[static_cast<size_t>(i)]->path).child("worksheet").child("sheetViews").child("sheetView");
        if (!view)
            continue;
        // Exactly the open sheet may be marked: spreadsheet programs treat several marked sheets
        // as a group and apply an edit to all of them.
        view.remove_attribute("tabSelected");
        if (i == active)
            view.append_attribute("tabSelected").set_value(1);
    }
}

// Builds a workbook from JSON. "sheets" is required, each with a "name" and optionally "cells"
// keyed by reference, "columns" with widths by letter, and "merge" with ranges; "activeTab" and
// "names" are optional. The parts are composed as text and then read back by parsePackage, so the
// result is in the same state as a loaded file.
std::unique_ptr<TXlsxWorkbook> TXlsxWorkbook::FromDescription(const TJson &description)
{
    struct Format
    {
        bool bold = false;
        bool italic = false;
        std::string color;
        std::string fill;
        bool operator<(const Format &o) const
        {
            return std::tie(bold, italic, color, fill) < std::tie(o.bold, o.italic, o.color, o.fill);
        }
    };
    // formats finds the number of a format already met, and formatList keeps them in order of
    // first use. Number 0 is the default format, so the entry at position i of the list has number
    // i + 1, and the styles part below must keep that order.
    std::map<Format, int> formats;
    std::vector<Format> formatList;
    auto formatOf = [&](const TJson &cell) {
        if (!cell.is_object())
            return 0;
        Format f;
        f.bold = cell.value("bold", false);
        f.italic = cell.value("italic", false);
        f.color = cell.value("color", std::string());
        f.fill = cell.value("fill", std::string());
        if (!f.bold && !f.italic && f.color.empty() && f.fill.empty())
            return 0;
        auto [it, added] = formats.emplace(f, static_cast<int>(formatList.size()) + 1);
        if (added)
            formatList.push_back(f);
        return it->second;
    };

    auto wb = std::make_unique<TXlsxWorkbook>();
    const TJson &sheets = description.at("sheets");
    const int activeTab = description.value("activeTab", 0);
    std::string contentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                               R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                               R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                               R"(<Default Extension="xml" ContentType="application/xml"/>)"
                               R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                               R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)";
    // The prefix "r" has to stay as it is: parsePackage looks for the attribute by its literal
    // name "r:id".
    std::string workbookXml = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns=")") + mainNamespace
                              + R"(" xmlns:r=")" + relNamespace + R"("><bookViews><workbookView activeTab=")"
                              + std::to_string(activeTab) + R"("/></bookViews><sheets>)";
    std::string workbookRels = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns=")")
                               + packageRelNamespace + R"(">)";
    std::vector<std::pair<std::string, std::string>> sheetParts;
    int n = 0;
    for (const TJson &sheetDesc : sheets) {
        ++n;
        const std::string path = "xl/worksheets/sheet" + std::to_string(n) + ".xml";
        contentTypes += R"(<Override PartName="/)" + path
                        + R"(" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
        workbookXml += R"(<sheet name=")" + xmlEscape(sheetDesc.at("name").get<std::string>()) + R"(" sheetId=")"
                       + std::to_string(n) + R"(" r:id="rId)" + std::to_string(n) + R"("/>)";
        workbookRels += R"(<Relationship Id="rId)" + std::to_string(n)
                        + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)"
                        + std::to_string(n) + R"(.xml"/>)";
        // Sorted by row and column, because the JSON keys come in another order ("A10" before
        // "A2") and rows and cells must rise in the file.
        std::map<int, std::map<int, std::string>> cells;
        if (sheetDesc.contains("cells")) {
            for (auto it = sheetDesc["cells"].begin(); it != sheetDesc["cells"].end(); ++it) {
                int r = 0, c = 0;
                if (!ParseCellReference(it.key(), r, c))
                    fail(QStringLiteral("\"%1\" is no cell reference").arg(QString::fromStdString(it.key())));
                const TJson &v = it.value();
                // A cell is either a plain value or an object with "text" and format keys. An
                // object without "text" gives null, which ends up as an empty cell that still has
                // its style.
                const TJson &content = v.is_object() ? v.value("text", TJson()) : v;
                const int style = formatOf(v);
                std::string xml = R"(<c r=")" + it.key() + "\"" + (style ? R"( s=")" + std::to_string(style) + "\"" : "");
                if (content.is_number())
                    xml += "><v>" + content.dump() + "</v></c>";
                else if (content.is_string())
                    xml += R"( t="inlineStr"><is><t xml:space="preserve">)" + xmlEscape(content.get<std::string>()) + "</t></is></c>";
                else
                    xml += "/>";
                cells[r][c] = xml;
            }
        }
        std::string sheetXml = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns=")") + mainNamespace
                               + R"(" xmlns:r=")" + relNamespace + R"("><dimension ref="A1"/><sheetViews><sheetView )"
                               + (n == activeTab + 1 ? R"(tabSelected="1" )" : "") + R"(workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15"/>)";
        if (sheetDesc.contains("columns")) {
            sheetXml += "<cols>";
            for (auto it = sheetDesc["columns"].begin(); it != sheetDesc["columns"].end(); ++it) {
                const int c = ColumnIndex(QString::fromStdString(it.key())) + 1;
                sheetXml += R"(<col min=")" + std::to_string(c) + R"(" max=")" + std::to_string(c) + R"(" width=")"
                            + it.value().dump() + R"(" customWidth="1"/>)";
            }
            sheetXml += "</cols>";
        }
        sheetXml += "<sheetData>";
        for (const auto &[r, row] : cells) {
            sheetXml += R"(<row r=")" + std::to_string(r + 1) + "\">";
            for (const auto &[c, xml] : row)
                sheetXml += xml;
            sheetXml += "</row>";
        }
        sheetXml += "</sheetData>";
        if (sheetDesc.contains("merge")) {
            sheetXml += "<mergeCells>";
            for (const TJson &m : sheetDesc["merge"])
                sheetXml += R"(<mergeCell ref=")" + m.get<std::string>() + R"("/>)";
            sheetXml += "</mergeCells>";
        }
        sheetXml += R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
        sheetParts.emplace_back(path, sheetXml);
    }
    contentTypes += "</Types>";
    workbookXml += "</sheets>";
    if (description.contains("names")) {
        workbookXml += "<definedNames>";
        for (const TJson &name : description["names"]) {
            workbookXml += R"(<definedName name=")" + xmlEscape(name.at("name").get<std::string>()) + "\"";
            if (name.contains("localSheetId"))
                workbookXml += R"( localSheetId=")" + std::to_string(name["localSheetId"].get<int>()) + "\"";
            workbookXml += ">" + xmlEscape(name.at("ref").get<std::string>()) + "</definedName>";
        }
        workbookXml += "</definedNames>";
    }
    workbookXml += "</workbook>";
    workbookRels += R"(<Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

    std::string fonts = R"(<font><sz val="11"/><name val="Calibri"/></font>)";
    std::string xfs = R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)";
    // Must come after all sheets are composed, since formatOf adds to the list while their cells
    // are read. Format i uses font i + 1, as font 0 is the default one.
    for (size_t i = 0; i < formatList.size(); ++i) {
        const Format &f = formatList[i];
        fonts += std::string("<font>") + (f.bold ? "<b/>" : "") + (f.italic ? "<i/>" : "") + R"(<sz val="11"/>)"
                 + (f.color.empty() ? "" : R"(<color rgb="FF)" + f.color + R"("/>)") + R"(<name val="Calibri"/></font>)";
        // Format i has fill i + 2 (after the two fills every workbook starts with).
        const int fillId = f.fill.empty() ? 0 : static_cast<int>(i) + 2;
        xfs += R"(<xf numFmtId="0" fontId=")" + std::to_string(i + 1) + R"(" fillId=")" + std::to_string(fillId)
               + R"(" borderId="0" xfId="0" applyFont="1")" + (fillId ? R"( applyFill="1")" : "") + "/>";
    }
    std::string allFills = R"(<fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)";
    // A format without a fill still gets an entry here. Leaving it out would shift the later ones
    // and break the rule that format i has fill i + 2.
    for (const Format &f : formatList)
        allFills += f.fill.empty() ? std::string(R"(<fill><patternFill patternType="none"/></fill>)")
                                   : R"(<fill><patternFill patternType="solid"><fgColor rgb="FF)" + f.fill + R"("/><bgColor indexed="64"/></patternFill></fill>)";
    const std::string styles = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns=")") + mainNamespace
                               + R"("><fonts count=")" + std::to_string(formatList.size() + 1) + "\">" + fonts + "</fonts>"
                               + R"(<fills count=")" + std::to_string(formatList.size() + 2) + "\">" + allFills + "</fills>"
                               + R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
                               + R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
                               + R"(<cellXfs count=")" + std::to_string(formatList.size() + 1) + "\">" + xfs + "</cellXfs>"
                               + R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";
    const std::string packageRels = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns=")")
                                    + packageRelNamespace
                                    + R"("><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

    // Fills both the order and the table, as Load does, because Save writes only parts that are in
    // both.
    auto add = [&](const std::string &name, const std::string &data) {
        wb->m_entryOrder.push_back(name);
        wb->m_entries[name] = data;
    };
    add("[Content_Types].xml", contentTypes);
    add("_rels/.rels", packageRels);
    add("xl/workbook.xml", workbookXml);
    add("xl/_rels/workbook.xml.rels", workbookRels);
    add("xl/styles.xml", styles);
    for (const auto &[path, xml] : sheetParts)
        add(path, xml);
    // Run last, when all parts are in place: it follows the relationships from "_rels/.rels" to
    // the workbook, the styles and the sheets just added.
    wb->parsePackage();
    return wb;
}
