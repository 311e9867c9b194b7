// Whole-program report runs: the report_export helper writes a report through
// a reportable module, and independent readers check the files.
#include "templates_test_support.h"

#include "reporting/templates/templatemanager.h"
#include "reporting/xlsx/xlsxworkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using reportingtest::TemplateFolders;

// An exit code of -1 marks a child that did not end normally, so it can't be taken for one of the
// program's own codes.
struct RunResult
{
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and returns its exit code and its text. The arguments go over as a
// list without a shell, so paths with blanks and whole scripts need no quoting.
RunResult run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // A bound for a hung child, not a timing check.
    if (!process.waitForFinished(120000)) {
        // After the kill a second wait is needed, so that the process has really ended and its
        // status says it crashed; the result is then -1.
        process.kill();
        process.waitForFinished();
    }
    RunResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // All of the standard output comes first and the error output after it, not in the order
    // written. Trimming drops the last line break, so tests can compare the text exactly.
    result.output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    return result;
}

// A Python interpreter that has the module, or nothing.
QString pythonWith(const QString &module)
{
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        // The system's interpreter is tried before the one on the search path. An existing file
        // that findExecutable does not report is still tried as it stands.
        const QString path = QStandardPaths::findExecutable(candidate);
        const QString exe = path.isEmpty() && QFileInfo::exists(candidate) ? candidate : path;
        // Importing the module is the test itself: an interpreter without it ends with an error
        // and the next candidate gets its turn.
        if (!exe.isEmpty() && run(exe, {QStringLiteral("-c"), QStringLiteral("import ") + module}).exitCode == 0)
            return exe;
    }
    // Callers take the empty string as a reason to skip their test.
    return QString();
}

// The test framework builds a new fixture for every test, so the constructor sets up the
// templates, the data and the output folder afresh and no test sees another's files.
class ReportExportTest : public testing::Test
{
protected:
    ReportExportTest()
    {
        // Title has nine characters and the tag in the pre element cuts it to eight, which shows
        // whether cutting comes before escaping. The bar behind it marks where the value ends.
        base.shipped(QStringLiteral("Batch/Default/template.htm"),
                     "<html><link rel=\"stylesheet\" href=\"report.css\"><p>{{Title}}</p><pre>{{@8:Title}}|</pre>"
                     "{{#Modules}}<li>{{Name}}</li>{{/Modules}}</html>");
        base.shipped(QStringLiteral("Batch/_common/report.css"), "p { color: red; }");
        // The {{~}} tag stands for the line break, since the template itself has none.
        base.shipped(QStringLiteral("Batch/Default/template.txt"), "{{#Modules}}{{@6:Name}}|{{{Title}}}{{~}}{{/Modules}}");
        // The template includes a piece that includes itself, so following the includes would not
        // end.
        base.shipped(QStringLiteral("Batch/Loop/template.htm"), "{{+piece.htm}}");
        base.shipped(QStringLiteral("Batch/Loop/piece.htm"), "x{{+piece.htm}}");
        const QString xlsxDir = base.file(QStringLiteral("Templates/DefaultTemplates/Batch/Default"));
        // The "Styles" sheet holds the model cell that HeadStyle points at. In A2, {{+}} goes on
        // to the next cell and excel_newrow ends the row, so three modules fill rows 2 to 4. The
        // cells below, the merge and C5 are there to be pushed down. "Whole" points at MyStyles,
        // whose name merely ends like the sheet that gets deleted, so it has to stay.
        TXlsxWorkbook::FromDescription(TJson::parse(R"({"sheets":[
            {"name":"Styles","cells":{"A1":{"text":"Head","bold":true,"fill":"DDEEFF"}}},
            {"name":"Report","merge":["A4:B4"],"cells":{
                "A1":"{{Title}}{{excel_bold .}}",
                "A2":"{{#Modules}}{{Name}}{{excel_style \"head\"}}{{+}}{{Size}}{{excel_newrow .}}{{/Modules}}",
                "A3":"below","C5":"moved"}}],
            "activeTab":1,
            "names":[{"name":"_xlnm.Print_Area","localSheetId":1,"ref":"'Report'!$A$1:$C$5"},
                     {"name":"HeadStyle","ref":"Styles!$A$1"},{"name":"Whole","ref":"MyStyles!$A:$A"}]})"))
            ->Save(xlsxDir + QStringLiteral("/template.xlsx"));
        // The line break and the tab in Note are JSON escapes inside a raw string, so the parser
        // turns them into real control characters. Title holds the characters that HTML must
        // escape.
        data = base.write(QStringLiteral("data.json"), R"({"Title":"<T> & 'q'","Note":"line1\nline2\ttab",
            "Modules":[{"Name":"m1","Size":1},{"Name":"m2","Size":2},{"Name":"m3","Size":3}]})");
        QDir().mkpath(base.file(QStringLiteral("out")));
    }

    // The extension of the output name decides the format and the template name picks the folder,
    // so one call covers all kinds of report.
    RunResult exportReport(const QString &out, const QString &tmpname = QStringLiteral("Default"))
    {
        return run(QStringLiteral(QUELVAR_REPORT_EXPORT),
                   {base.path(), QStringLiteral("Batch"), tmpname, data, base.file(QStringLiteral("out/") + out)});
    }

    QString out(const QString &name) const { return base.file(QStringLiteral("out/") + name); }

    TemplateFolders base;
    QString data;
};

TEST_F(ReportExportTest, htmlEscapesValuesAndBringsItsStyleSheet)
{
    const RunResult r = exportReport(QStringLiteral("report.html"));
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QByteArray html = testsupport::readAll(out(QStringLiteral("report.html")));
    // The file starts with the UTF-8 mark, written as three bytes before the first tag.
    EXPECT_TRUE(html.startsWith("\xEF\xBB\xBF<html>"));
    EXPECT_TRUE(html.contains("<p>&lt;T&gt; &amp; &#39;q&#39;</p>")) << html.toStdString();
    // Eight characters of the title are <T> & 'q, so the closing quote is gone and the remaining
    // ones are escaped whole.
    EXPECT_TRUE(html.contains("<pre>&lt;T&gt; &amp; &#39;q|</pre>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<li>m1</li><li>m2</li><li>m3</li>"));
    EXPECT_EQ(testsupport::readAll(out(QStringLiteral("report.css"))), QByteArray("p { color: red; }"));
}

TEST_F(ReportExportTest, textReportsUseTheirLineBreakMarker)
{
    const RunResult r = exportReport(QStringLiteral("report.txt"));
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // Each name is padded to six characters, the triple braces leave the title unescaped, and the
    // last row ends in CR LF as well.
    EXPECT_EQ(testsupport::readAll(out(QStringLiteral("report.txt"))),
              QByteArray("m1    |<T> & 'q'\r\nm2    |<T> & 'q'\r\nm3    |<T> & 'q'\r\n"));
}

TEST_F(ReportExportTest, selfIncludeFailsFastAndWritesNothing)
{
    const RunResult r = exportReport(QStringLiteral("loop.htm"), QStringLiteral("Loop"));
    EXPECT_EQ(r.exitCode, 3);
    // Only the end is compared, because the message names a path that depends on the test's
    // folder.
    EXPECT_TRUE(r.output.endsWith(QStringLiteral("piece.htm\" includes itself"))) << r.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("loop.htm"))));
}

TEST_F(ReportExportTest, refusedExtensionsAndMissingTemplatesWriteNothing)
{
    struct Case
    {
        const char *file;
        const char *tmpname;
        const char *message;
    };
    // The refused extensions are paired with a template folder that exists, and the missing folder
    // with extensions that are accepted, so each row can fail for just one reason.
    const Case cases[] = {{"r.csv", "Default", "Unknown file extension for output"},
                          {"r.xls", "Default", "Unknown file extension for output"},
                          {"r.htm", "Missing", "template not found"},
                          {"r.txt", "Missing", "template not found"},
                          {"r.xlsx", "Missing", "template not found"}};
    for (const Case &c : cases) {
        const RunResult r = exportReport(QLatin1String(c.file), QLatin1String(c.tmpname));
        EXPECT_EQ(r.exitCode, 3) << c.file;
        EXPECT_EQ(r.output, QLatin1String(c.message)) << c.file;
        EXPECT_FALSE(QFileInfo::exists(out(QLatin1String(c.file)))) << c.file;
    }
}

TEST_F(ReportExportTest, strictReadersTakeTheJsonAndTheXml)
{
    // The fixture ships no template for these two formats. Both exports are checked before Python
    // is looked for, so they are tested even where the rest is skipped.
    ASSERT_EQ(exportReport(QStringLiteral("report.json")).exitCode, 0);
    ASSERT_EQ(exportReport(QStringLiteral("report.xml")).exitCode, 0);
    const QString python = pythonWith(QStringLiteral("json"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    // An XML reader turns a raw line break or tab in an attribute into a blank, so Note compares
    // equal only if the writer put character references there. The doubled backslashes leave \n
    // and \t for Python to read.
    const QString script = QStringLiteral(
        "import json, sys, xml.etree.ElementTree as ET\n"
        "with open(sys.argv[1], encoding='utf-8') as f: d = json.load(f)\n"
        "root = ET.parse(sys.argv[2]).getroot()\n"
        "mods = [i.get('Name') for i in root.find('Modules')]\n"
        "print(d['Note'] == root.get('Note') == 'line1\\nline2\\ttab', d['Title'] == root.get('Title'), mods)\n");
    const RunResult r = run(python, {QStringLiteral("-c"), script, out(QStringLiteral("report.json")), out(QStringLiteral("report.xml"))});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(r.output, QStringLiteral("True True ['m1', 'm2', 'm3']"));
}

TEST_F(ReportExportTest, workbooksReadBackWithExpandedRowsStylesAndMovedCells)
{
    const RunResult r = exportReport(QStringLiteral("report.xlsx"));
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QString python = pythonWith(QStringLiteral("openpyxl"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3-openpyxl";
    // The script prints five lines, checked in this order: sheet names, cell values, styles,
    // merges with the moved cell, and names with parts. The zip file is opened a second time
    // because openpyxl does not show leftover parts or content types.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb['Report']\n"
        "print(wb.sheetnames)\n"
        "print([[c.value for c in row] for row in ws.iter_rows(min_row=1, max_row=6, max_col=3)])\n"
        "print(ws['A1'].font.b, ws['A2'].font.b, ws['A2'].fill.fgColor.rgb, ws['A4'].fill.fgColor.rgb, ws['B2'].font.b)\n"
        "print([str(m) for m in ws.merged_cells.ranges], ws['C7'].value)\n"
        "import zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "types = z.read('[Content_Types].xml').decode()\n"
        "print(ws.print_area, [d.name for d in wb.defined_names.definedName], wb.active.title, ws.sheet_view.tabSelected,"
        " 'sheet1.xml' in types, sorted(n for n in z.namelist() if 'worksheets/' in n))\n");
    const RunResult read = run(python, {QStringLiteral("-c"), script, out(QStringLiteral("report.xlsx"))});
    ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
    const QStringList lines = read.output.split(QLatin1Char('\n'));
    // The lines are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 5) << read.output.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("['Report']"));
    // One template row became three, so "below" went from row 3 to row 5. Sizes come back as text,
    // '1' and not 1.
    EXPECT_EQ(lines[1], QStringLiteral("[[\"<T> & 'q'\", None, None], ['m1', '1', None], ['m2', '2', None], "
                                       "['m3', '3', None], ['below', None, None], [None, None, None]]"))
        << lines[1].toStdString();
    // A2 and its repeat in A4 have the fill of the model cell, with FF for opacity in front. B2 is
    // not bold, so the style stays with the cell that asked for it.
    EXPECT_EQ(lines[2], QStringLiteral("True True FFDDEEFF FFDDEEFF False"));
    // Two added rows move the merge from row 4 to row 6 and C5 to C7.
    EXPECT_EQ(lines[3], QStringLiteral("['A6:B6'] moved"));
    // The deleted "Styles" sheet takes its names, part and content type along.
    EXPECT_EQ(lines[4], QStringLiteral("['$A$1:$C$5'] ['Whole'] Report True False ['xl/worksheets/sheet2.xml']")) << lines[4].toStdString();
}

} // namespace
