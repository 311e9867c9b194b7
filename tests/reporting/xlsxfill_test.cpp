/*
 * Fills Excel templates with JSON data and checks the workbooks after reading them back from disk.
 * A template is described as JSON, saved as template.xlsx in the shipped Batch folder, filled by
 * the manager and loaded again, so a template must be made before each filling that expects one.
 * Descriptions name cells as in Excel, such as B7, while rows and columns in the code count from
 * zero. A parameterised suite compares two ways of filling the same template, and the last tests
 * save and load workbooks without the manager.
 */
#include "reporting_test_support.h"
#include "templates_test_support.h"

#include "core/system/fileaccesserror.h"
#include "reporting/reportingerrors.h"
#include "reporting/templates/templatemanager.h"
#include "reporting/xlsx/xlsxworkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

using reportingtest::expectRaises;
using reportingtest::TemplateFolders;

class XlsxFillTest : public testing::Test
{
protected:
    // Writes the template of the Batch kind's "Default" from its description.
    void makeTemplate(const char *description, const QString &tmpname = QStringLiteral("Default"))
    {
        const QString dir = base.file(QStringLiteral("Templates/DefaultTemplates/Batch/") + tmpname);
        // Succeeds when the folder is already there, so one test can replace its template several
        // times.
        QDir().mkpath(dir);
        TXlsxWorkbook::FromDescription(TJson::parse(description))->Save(dir + QStringLiteral("/template.xlsx"));
    }

    // Fills the template with the data and reads the result back.
    std::unique_ptr<TXlsxWorkbook> fill(const char *json, const QString &out = QStringLiteral("out.xlsx"))
    {
        manager.SaveReportXLS(ttBatch, QString::fromUtf8(json), base.file(out), QStringLiteral("Default"));
        auto result = std::make_unique<TXlsxWorkbook>();
        // Loading into a new workbook makes the checks see what reached the file, not what was
        // held in memory.
        result->Load(base.file(out));
        return result;
    }

    static QString text(const TXlsxWorkbook &wb, const char *ref, int sheet = 0)
    {
        // ParseCellReference turns "B7" into row 6 and column 1, the zero-based numbers CellText
        // expects.
        int row = 0, col = 0;
        EXPECT_TRUE(TXlsxWorkbook::ParseCellReference(ref, row, col));
        return wb.CellText(sheet, row, col);
    }

    TemplateFolders base;
    TTemplateManager manager{base.path()};
};

const char *const threeModules = R"({"Title":"T","Modules":[{"Name":"m1"},{"Name":"m2"},{"Name":"m3"}]})";

TEST_F(XlsxFillTest, newRowsInsertRowsBelowTheCellAndMoveWhatFollows)
{
    // Three modules run three new-row commands but insert only two rows, since nothing follows the
    // last one. "after" therefore moves from A3 to A5 and the 7 from B5 to B7.
    makeTemplate(R"({"sheets":[{"name":"Report","merge":["A3:B3"],"cells":{
        "A1":"{{Title}}","A2":"{{#Modules}}{{Name}}{{excel_newrow .}}{{/Modules}}","A3":"after","B5":7}}]})");
    const auto wb = fill(threeModules);
    EXPECT_EQ(text(*wb, "A1"), QStringLiteral("T"));
    EXPECT_EQ(text(*wb, "A2"), QStringLiteral("m1"));
    EXPECT_EQ(text(*wb, "A3"), QStringLiteral("m2"));
    EXPECT_EQ(text(*wb, "A4"), QStringLiteral("m3"));
    EXPECT_EQ(text(*wb, "A5"), QStringLiteral("after"));
    EXPECT_EQ(text(*wb, "B7"), QStringLiteral("7"));
    ASSERT_EQ(wb->MergedRanges(0).size(), 1u);
    // Merged ranges move with their rows: A3:B3 has become A5:B5, which is row index 4 and last
    // column index 1.
    EXPECT_EQ(wb->MergedRanges(0)[0].row1, 4);
    EXPECT_EQ(wb->MergedRanges(0)[0].col2, 1);
}

TEST_F(XlsxFillTest, laterBlocksAreExpandedFirst)
{
    // Filling A2 first gives rows 2 to 4; A1 then inserts two rows and pushes them to 4 to 6.
    // Working from the end means that inserted rows do not shift the position of a block still
    // waiting to be filled.
    makeTemplate(R"({"sheets":[{"name":"Report","cells":{
        "A1":"{{#Modules}}{{Name}}{{excel_newrow .}}{{/Modules}}","A2":"{{#Modules}}{{Name}}-{{excel_newrow .}}{{/Modules}}"}}]})");
    const auto wb = fill(threeModules);
    const QStringList expected = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"),
                                  QStringLiteral("m1-"), QStringLiteral("m2-"), QStringLiteral("m3-")};
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(wb->CellText(0, r, 0), expected[r]) << r;
}

TEST_F(XlsxFillTest, columnCommandsMoveTheCursor)
{
    // A column can be given by letters in either case or by a zero-based number, so 5 is column F.
    // The bare plus in A2 does the same as excel_nextcol and is not taken for an include.
    makeTemplate(R"({"sheets":[{"name":"Report","cells":{
        "A1":"a{{excel_setcol \"C\"}}c{{excel_setcol \"ab\"}}ab{{excel_setcol 5}}five",
        "A2":"x{{+}}y{{excel_nextcol .}}z"}}]})");
    const auto wb = fill("{}");
    EXPECT_EQ(text(*wb, "A1"), QStringLiteral("a"));
    EXPECT_EQ(text(*wb, "C1"), QStringLiteral("c"));
    EXPECT_EQ(text(*wb, "AB1"), QStringLiteral("ab"));
    EXPECT_EQ(text(*wb, "F1"), QStringLiteral("five"));
    EXPECT_EQ(text(*wb, "B2"), QStringLiteral("y"));
    EXPECT_EQ(text(*wb, "C2"), QStringLiteral("z"));
}

TEST_F(XlsxFillTest, countsBeyondTheSheetMeanTheWholeSheet)
{
    makeTemplate(R"({"sheets":[{"name":"Report","cells":{"A1":"x{{excel_colspan 1000000}}","A2":"{{excel_delrows 2000000000}}","A3":"gone"}}]})");
    const auto wb = fill("{}");
    ASSERT_EQ(wb->MergedRanges(0).size(), 1u);
    // The last column of an Excel sheet is XFD, index 16383, and the oversized span is cut to it
    // rather than refused.
    EXPECT_EQ(wb->MergedRanges(0)[0].col2, 16383);
    EXPECT_EQ(text(*wb, "A3"), QString());
}

TEST_F(XlsxFillTest, deletingRowsAndColumnsMovesCells)
{
    // Deleting rows starts with the command's own row: rows 4 and 5 go, and "six" moves from A6 to
    // A4. Two deleted columns bring "g" from G1 to E1.
    makeTemplate(R"({"sheets":[{"name":"Report","columns":{"G":30},"merge":["G1:H1"],"cells":{
        "D1":"{{excel_delcols 2}}","E1":"e","F1":"f","G1":"g",
        "A4":"{{excel_delrows 2}}","A5":"five","A6":"six"}}]})");
    const auto wb = fill("{}");
    EXPECT_EQ(text(*wb, "E1"), QStringLiteral("g"));
    EXPECT_EQ(text(*wb, "F1"), QString());
    EXPECT_EQ(text(*wb, "A4"), QStringLiteral("six"));
    ASSERT_EQ(wb->MergedRanges(0).size(), 1u);
    // The merged range follows its cells from G1:H1 and now starts at column E, index 4.
    EXPECT_EQ(wb->MergedRanges(0)[0].col1, 4);
}

TEST_F(XlsxFillTest, stylesAndPartialsSheetsServeTheFillingAndGo)
{
    // The style is found although " header " and "Header" differ in blanks and case. The partial
    // is spread over three cells of its sheet, from the opening tag to the closing one, and works
    // as one text.
    makeTemplate(R"({"sheets":[
        {"name":"Styles","cells":{"A1":{"text":" header ","bold":true,"fill":"DDEEFF"},"A2":"plain"}},
        {"name":"Report","cells":{"A1":"{{#Modules}}{{>item}}{{excel_style \"Header\"}}{{excel_colspan 2}}{{excel_newrow .}}{{/Modules}}",
                                  "A5":"{{Title}}{{excel_bold .}}"}},
        {"name":"Partials","cells":{"A1":"{{<item}}","A2":"[{{Name}}]","A3":"{{/item}}"}}]})");
    const auto wb = fill(threeModules);
    // Only the Report sheet is left; the two helper sheets must not reach the finished report.
    ASSERT_EQ(wb->SheetCount(), 1);
    EXPECT_EQ(wb->SheetName(0), QStringLiteral("Report"));
    EXPECT_EQ(text(*wb, "A1"), QStringLiteral("[m1]"));
    EXPECT_EQ(text(*wb, "A3"), QStringLiteral("[m3]"));
    EXPECT_EQ(wb->MergedRanges(0).size(), 3u);
    const TXlsxCell &styled = wb->Rows(0).at(0).cells.at(0);
    EXPECT_EQ(styled.style, "1");
    // Row index 6 is A7: the title stood in A5 and moved down by the two rows inserted for three
    // modules.
    const TXlsxCell &bold = wb->Rows(0).at(6).cells.at(0);
    EXPECT_EQ(text(*wb, "A7"), QStringLiteral("T"));
    EXPECT_FALSE(bold.style.empty());
}

TEST_F(XlsxFillTest, valuesAreWrittenAsTheyAreWithoutCommandCharacters)
{
    makeTemplate(R"({"sheets":[{"name":"Report","cells":{"A1":"{{v}}","A2":"{{n}}"},"merge":[]},{"name":"Other","cells":{"B2":"kept"}}]})");
    // The two runic letters are among the characters that mark cell commands inside the filled
    // text. They are taken out of data values, so data cannot act as a command, while the
    // ampersand and angle brackets stay as they are.
    const auto wb = fill(R"({"v":"a & <b> \u16BAc\u16CF","n":12})");
    EXPECT_EQ(text(*wb, "A1"), QStringLiteral("a & <b> c"));
    EXPECT_EQ(text(*wb, "A2"), QStringLiteral("12"));
    // A number from the data is still written as text, because it reaches the cell through the
    // rendered template.
    EXPECT_EQ(wb->Rows(0).at(1).cells.at(0).type, "inlineStr");
    EXPECT_EQ(wb->SheetCount(), 2);
    EXPECT_EQ(text(*wb, "B2", 1), QStringLiteral("kept"));
}

TEST_F(XlsxFillTest, errorsNameTheirCause)
{
    expectRaises<EReportError>([&] { fill("{}"); }, QStringLiteral("template not found"));
    // The command character stands in the template itself here, not in the data, so it is not
    // removed; with no known command behind it, the filling fails.
    makeTemplate(R"({"sheets":[{"name":"Report","cells":{"A1":"{{x}}\u16B9"}}]})");
    base.write(QStringLiteral("out.xlsx"), "old report");
    expectRaises<EReportError>([&] { fill("{}"); }, QStringLiteral("unhandled cell-command"));
    // A failed filling leaves an earlier report as it was.
    EXPECT_EQ(testsupport::readAll(base.file(QStringLiteral("out.xlsx"))), QByteArray("old report"));
    // Style names are compared without outer blanks and without regard to case, so "Head" and "
    // HEAD" clash. The message shows the second name already trimmed.
    makeTemplate(R"({"sheets":[{"name":"Styles","cells":{"A1":"Head","B1":" HEAD"}},{"name":"R","cells":{"A1":"{{x}}"}}]})");
    expectRaises<EReportError>([&] { fill("{}"); }, QStringLiteral("Duplicate style name \"HEAD\" in the sheet Styles"));
    makeTemplate(R"({"sheets":[{"name":"Report","cells":{"A1":"{{x}}"}}]})");
    expectRaises<EReportError>([&] { fill("not json"); }, QStringLiteral("The report data is not valid JSON"));
}

TEST_F(XlsxFillTest, twoFillingsAtOnceKeepTheirOwnCursor)
{
    // Both threads use the same manager and template but write to different files. With a shared
    // cursor the rows of one list could land at positions counted by the other, so the lists
    // differ in length as well as in content.
    makeTemplate(R"({"sheets":[{"name":"Report","cells":{"A1":"{{#L}}{{.}}{{excel_newrow .}}{{/L}}"}}]})");
    std::unique_ptr<TXlsxWorkbook> a, b;
    std::thread first([&] { a = fill(R"({"L":["a1","a2","a3","a4"]})", QStringLiteral("a.xlsx")); });
    std::thread second([&] { b = fill(R"({"L":["b1","b2"]})", QStringLiteral("b.xlsx")); });
    // Both threads must have ended before the results are read, as they assign a and b without a
    // lock.
    first.join();
    second.join();
    EXPECT_EQ(text(*a, "A4"), QStringLiteral("a4"));
    EXPECT_EQ(text(*b, "A2"), QStringLiteral("b2"));
    EXPECT_EQ(text(*b, "A3"), QString());
}

// A template whose last block is written row by row as its text comes gives
// the workbook that the whole text filled at once gives (a no-op delete
// command in the partials makes the filling take the whole text first).
struct StreamedFillCase
{
    // Also becomes the test's name suffix, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    const char *description;
    // An empty text asks the test to generate a large set of modules instead.
    const char *json;
};

// The fixture already derives from testing::Test, so only the parameter interface is added to it.
class XlsxStreamedFill : public XlsxFillTest, public testing::WithParamInterface<StreamedFillCase>
{
protected:
    std::unique_ptr<TXlsxWorkbook> fillFrom(const TJson &description, const QString &json, const QString &out)
    {
        makeTemplate(description.dump().c_str());
        manager.SaveReportXLS(ttBatch, json, base.file(out), QStringLiteral("Default"));
        auto result = std::make_unique<TXlsxWorkbook>();
        result->Load(base.file(out));
        return result;
    }

    // The second workbook's iterators run along without an end check of their own, which is why
    // the sizes are asserted before each loop. Styles are compared by their stored value and
    // merged ranges by position, so the same ranges in another order count as a difference.
    static void expectSameWorkbook(const TXlsxWorkbook &a, const TXlsxWorkbook &b)
    {
        ASSERT_EQ(a.SheetCount(), b.SheetCount());
        for (int s = 0; s < a.SheetCount(); ++s) {
            const auto &rowsA = a.Rows(s);
            const auto &rowsB = b.Rows(s);
            ASSERT_EQ(rowsA.size(), rowsB.size()) << s;
            for (auto ra = rowsA.begin(), rb = rowsB.begin(); ra != rowsA.end(); ++ra, ++rb) {
                ASSERT_EQ(ra->first, rb->first);
                ASSERT_EQ(ra->second.cells.size(), rb->second.cells.size()) << "row " << ra->first;
                for (auto ca = ra->second.cells.begin(), cb = rb->second.cells.begin(); ca != ra->second.cells.end();
                     ++ca, ++cb) {
                    EXPECT_EQ(ca->first, cb->first) << "row " << ra->first;
                    EXPECT_EQ(ca->second.style, cb->second.style) << "row " << ra->first << " col " << ca->first;
                    EXPECT_EQ(a.CellText(s, ra->first, ca->first), b.CellText(s, rb->first, cb->first))
                        << "row " << ra->first << " col " << ca->first;
                }
            }
            const auto &mergesA = a.MergedRanges(s);
            const auto &mergesB = b.MergedRanges(s);
            ASSERT_EQ(mergesA.size(), mergesB.size()) << s;
            for (size_t i = 0; i < mergesA.size(); ++i) {
                EXPECT_EQ(mergesA[i].row1, mergesB[i].row1) << i;
                EXPECT_EQ(mergesA[i].col1, mergesB[i].col1) << i;
                EXPECT_EQ(mergesA[i].row2, mergesB[i].row2) << i;
                EXPECT_EQ(mergesA[i].col2, mergesB[i].col2) << i;
            }
        }
    }
};

TEST_P(XlsxStreamedFill, givesTheWorkbookOfTheWholeText)
{
    const StreamedFillCase &c = GetParam();
    QString json = QString::fromUtf8(c.json);
    if (json.isEmpty()) {
        // Enough rows to be written out of memory on the way several times.
        QStringList modules;
        // Every seventh module, starting with m0 and m7, is bold, so formatting changes between
        // rows throughout the generated data.
        for (int i = 0; i < 5000; ++i)
            modules << QStringLiteral(R"({"Name":"m%1","Bold":%2})").arg(i).arg(i % 7 == 0 ? "true" : "false");
        json = QStringLiteral(R"({"Title":"T","Modules":[%1]})").arg(modules.join(QLatin1Char(',')));
    }
    const TJson streamed = TJson::parse(c.description);
    TJson whole = streamed;
    bool hasPartials = false;
    for (TJson &sheet : whole["sheets"]) {
        if (sheet["name"] == "Partials") {
            // Deleting zero rows changes nothing in the result; the command only has to be present
            // in the sheet's text.
            sheet["cells"]["Z99"] = "{{excel_delrows 0}}";
            hasPartials = true;
        }
    }
    if (!hasPartials)
        whole["sheets"].push_back({{"name", "Partials"}, {"cells", {{"A1", "{{excel_delrows 0}}"}}}});
    // The two fillings must run one after the other, because fillFrom writes both templates to the
    // same path and the second replaces the first.
    const auto a = fillFrom(streamed, json, QStringLiteral("streamed.xlsx"));
    const auto b = fillFrom(whole, json, QStringLiteral("whole.xlsx"));
    expectSameWorkbook(*a, *b);
}

// In the first case three new rows lead from row 2 to row 5, which is where the template's row 3
// has moved, so "tail" meets cells that already have content and formats. The case with two blocks
// in one row sets the column back to A, to the left of its own cell.
INSTANTIATE_TEST_SUITE_P(
    Templates, XlsxStreamedFill,
    testing::Values(
        StreamedFillCase{"textAfterTheLastNewRowLandsInTheRowMovedBelow",
                         R"({"sheets":[{"name":"Report","merge":["A3:B3"],"cells":{
                             "A1":"{{Title}}","A2":"{{#Modules}}{{Name}}{{excel_newrow .}}{{/Modules}}tail{{excel_bold .}}",
                             "A3":{"text":"after","fill":"FFEE00"},"C3":{"text":"c","italic":true},"B5":7}}]})",
                         threeModules},
        StreamedFillCase{"textBlocksAboveAndInOtherSheets",
                         R"({"sheets":[{"name":"Cover","cells":{"A1":"{{Title}}","B2":"x{{Title}}"}},
                             {"name":"Report","cells":{"A1":"{{Title}}","C1":"{{Title}}!","A3":{"text":"{{#Modules}}{{Name}}{{excel_nextcol .}}{{excel_colspan 2}}{{#Bold}}{{excel_bold .}}{{/Bold}}{{excel_style \"hot\"}}{{excel_newrow .}}{{/Modules}}","bold":true},"A4":"below"}},
                             {"name":"Styles","cells":{"A1":{"text":"hot","fill":"FF0000"}}}]})",
                         ""},
        StreamedFillCase{"anEarlierBlockWithRowsMakesTheWholeTextFillIt",
                         R"({"sheets":[{"name":"Report","cells":{
                             "A1":"{{#Modules}}{{Name}}{{excel_newrow .}}{{/Modules}}","A2":"{{#Modules}}{{Name}}-{{excel_newrow .}}{{/Modules}}"}}]})",
                         threeModules},
        StreamedFillCase{"anEarlierBlockInTheSameRow",
                         R"({"sheets":[{"name":"Report","cells":{
                             "A2":"{{Title}}","B2":"{{#Modules}}{{excel_setcol \"A\"}}{{Name}}{{excel_newrow .}}{{/Modules}}"}}]})",
                         threeModules},
        StreamedFillCase{"noNewRowAtAll", R"({"sheets":[{"name":"Report","cells":{
                             "A1":"{{Title}}","A2":"{{Title}}{{excel_nextcol .}}{{Title}}","A3":"kept","B2":"b"}}]})",
                         threeModules}),
    [](const testing::TestParamInfo<StreamedFillCase> &info) { return std::string(info.param.name); });

TEST(XlsxWorkbook, cellReferencesAndColumnLetters)
{
    int row = 0, col = 0;
    EXPECT_TRUE(TXlsxWorkbook::ParseCellReference("AB12", row, col));
    // Both results count from zero: row 12 gives 11, and AB is 1 * 26 + 2 = 28, so 27. In the
    // other direction 701 is ZZ, since 26 * 26 + 26 = 702.
    EXPECT_EQ(row, 11);
    EXPECT_EQ(col, 27);
    EXPECT_FALSE(TXlsxWorkbook::ParseCellReference("12", row, col));
    EXPECT_EQ(TXlsxWorkbook::CellReference(0, 701), "ZZ1");
    EXPECT_EQ(TXlsxWorkbook::ColumnIndex(QStringLiteral("c")), 2);
    EXPECT_EQ(TXlsxWorkbook::ColumnIndex(QStringLiteral("AA")), 26);
    EXPECT_EQ(TXlsxWorkbook::ColumnIndex(QStringLiteral("A1")), -1);
    // Eight letters would exceed a 32-bit number, as would the row digits below. Such references
    // are refused instead of wrapping round to some valid-looking cell.
    EXPECT_EQ(TXlsxWorkbook::ColumnIndex(QStringLiteral("ZZZZZZZZ")), -1);
    EXPECT_FALSE(TXlsxWorkbook::ParseCellReference("A99999999999", row, col));
    EXPECT_FALSE(TXlsxWorkbook::ParseCellReference("ABCDEFGH1", row, col));
}

} // namespace

namespace {

TEST(XlsxWorkbook, savingTwiceWritesTheSameWorkbook)
{
    testsupport::TempDir dir;
    auto wb = TXlsxWorkbook::FromDescription(
        TJson::parse(R"({"sheets":[{"name":"S","merge":["A1:B1"],"cells":{"A1":"a","B2":2}}]})"));
    wb->Save(dir.file(QStringLiteral("first.xlsx")));
    // The second save shows that the first one left the workbook in memory complete, with its
    // merged range and cells.
    wb->Save(dir.file(QStringLiteral("second.xlsx")));
    TXlsxWorkbook again;
    again.Load(dir.file(QStringLiteral("second.xlsx")));
    EXPECT_EQ(again.MergedRanges(0).size(), 1u);
    EXPECT_EQ(again.CellText(0, 0, 0), QStringLiteral("a"));
    EXPECT_EQ(again.CellText(0, 1, 1), QStringLiteral("2"));
    // Compares the sizes only, not the bytes.
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("first.xlsx"))).size(),
              testsupport::readAll(dir.file(QStringLiteral("second.xlsx"))).size());
    // Others must be able to read a saved workbook; a file created with rights for its owner alone
    // would fail here.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("second.xlsx"))).permissions().testFlag(QFileDevice::ReadOther));
}

// A sheet of many rows is written row by row into the package: every cell
// reads back as it was set, whatever its text, across the pieces the rows are
// compressed in; the formats, merged cells and a sheet without rows stay.
TEST(XlsxWorkbook, aLargeSheetReadsBackCellByCell)
{
    testsupport::TempDir dir;
    auto wb = TXlsxWorkbook::FromDescription(TJson::parse(
        R"({"sheets":[{"name":"S","merge":["A1:C1"],"cells":{"A1":{"text":"head","bold":true}}},
                      {"name":"T","cells":{"B2":7}}, {"name":"Empty"}]})"));
    // The texts aim at what XML or Excel could change: outer blanks, markup characters, a line
    // break, characters beyond ASCII, and "=1+1", which must stay a text and not become a formula.
    const QStringList texts = {QStringLiteral("plain"),
                               QStringLiteral("  leading blanks"),
                               QStringLiteral("trailing blank "),
                               QStringLiteral("<tag> & \"quoted\" 'single'"),
                               QStringLiteral("line one\nline two"),
                               QString::fromUtf8("\u00e9t\u00e9 \u65e5\u672c \U0001F600"),
                               QStringLiteral("=1+1")};
    constexpr int rows = 20000;
    for (int r = 1; r <= rows; ++r) {
        // The index r + c gives the neighbouring columns different texts, and the appended row
        // number sets the rows apart. Row 1 starts with entry 1, "  leading blanks1", so a cell
        // read from the wrong row or column is noticed.
        for (int c = 0; c < 3; ++c)
            wb->SetCellText(0, r, c, texts[(r + c) % texts.size()] + QString::number(r));
    }
    const QString file = dir.file(QStringLiteral("large.xlsx"));
    wb->Save(file);

    TXlsxWorkbook again;
    again.Load(file);
    ASSERT_EQ(again.SheetCount(), 3);
    EXPECT_TRUE(again.Rows(2).empty());
    // One more than the loop wrote, for the heading in row 0.
    ASSERT_EQ(again.Rows(0).size(), size_t(rows + 1));
    EXPECT_EQ(again.CellText(0, 0, 0), QStringLiteral("head"));
    EXPECT_EQ(again.Rows(0).at(0).cells.at(0).style, wb->Rows(0).at(0).cells.at(0).style);
    ASSERT_EQ(again.MergedRanges(0).size(), 1u);
    EXPECT_EQ(again.MergedRanges(0).front().col2, 2);
    EXPECT_EQ(again.CellText(1, 1, 1), QStringLiteral("7"));
    // Differences are counted and checked once; an expectation for each of the 60000 cells could
    // flood the output.
    int differing = 0;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < 3; ++c)
            differing += again.CellText(0, r, c) != wb->CellText(0, r, c);
    }
    EXPECT_EQ(differing, 0);
}

// A workbook is written by the one write rule: a read-only file is refused and
// kept as it was (no rename over it), and a pipe is never opened as a workbook.
TEST(XlsxWorkbook, aReadOnlyWorkbookIsKeptAndAPipeIsNotRead)
{
    testsupport::TempDir dir;
    const QString locked = dir.write(QStringLiteral("r.xlsx"), "mine");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    auto wb = TXlsxWorkbook::FromDescription(TJson::parse(R"({"sheets":[{"name":"S","cells":{"A1":"a"}}]})"));
    EXPECT_THROW(wb->Save(locked), FileWriteError);
    EXPECT_EQ(testsupport::readAll(locked), "mine");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(locked).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions. A new file put in place of
    // the old one could have the same name but other rights.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0444));
    // Hidden files are listed as well, so a temporary file left behind by the refused save would
    // be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.xlsx")});

    const QString pipe = dir.file(QStringLiteral("pipe.xlsx"));
    // No process writes to this pipe. An ordinary open for reading would wait for a writer, so a
    // Load without a check of the file's kind could hang here instead of throwing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    TXlsxWorkbook fromPipe;
    EXPECT_THROW(fromPipe.Load(pipe), FileReadError);
}

} // namespace
