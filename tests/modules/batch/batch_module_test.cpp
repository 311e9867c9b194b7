// The batch module: command-line options, parameter checks, report data and
// the exports in every format.

#include "batch_test_support.h"

#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "modules/batch/batchadminmodule.h"
#include "reporting/templates/templatemanager.h"
#include "reporting/xlsx/xlsxworkbook.h"
#include "shell/framework/applicationmanager.h"
#include "shell/startup/exitcode.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace batchtest {
namespace {

// The parser names the options as they are typed: upper-cased, with "=".
QString requiredMessage(const char *names)
{
    // The placeholder takes the whole list of alternatives, so one message can name several
    // options, as in "FILES=, DIRECTORY= or FILELIST=".
    return QStringLiteral("Command line parameter %1 is required but was not found").arg(QLatin1String(names));
}

// Gives each test a fresh module and two ways to drive it from the command line: runCommand lets a
// run go through or raise, readOptions expects it to stop once the options are stored. BatchReport
// builds on the same fixture.
class BatchModule : public BatchTest
{
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        module = TApplicationModule::create<TBatchAdminApplicationModule>(&testManager());
        // The exit codes live outside the module, so a new module does not clear them. They are
        // reset here and again in TearDown, so that a failed item in one test cannot show up in
        // the ItemsFailed() of another.
        ResetExitCodes();
    }
    void TearDown() override
    {
        // The module goes first and the base fixture last, the reverse of SetUp, because the
        // module was created on the manager the tests share with that base.
        module->dispose();
        ResetExitCodes();
        BatchTest::TearDown();
    }

    // Puts the command word BATCH in front, so callers list only the options. Exceptions pass
    // through to the caller, which the tests of refused options rely on.
    void runCommand(const QStringList &arguments)
    {
        bool exitAfter = true;
        module->RunFromCLI(TCLIParser(QStringList{QStringLiteral("BATCH")} + arguments), exitAfter);
    }
    // The options read by a run without OUT, which without a window to show its result page stops before any work.
    void readOptions(const QStringList &arguments)
    {
        // The stop comes after the options were taken over, so callers can read BatchType(),
        // Parameters() and the rest from the module afterwards. The arguments must be valid apart
        // from the missing OUT: a refused option raises a different message and fails here.
        testsupport::expectRaises<SystemException>(
            [&] { runCommand(arguments); },
            QStringLiteral("BATCH without OUT needs a display to show its result page: give OUT=<report file>"));
    }
    // Only builds a path in the work folder; work.write is what puts a file there.
    QString file(const QString &name) const { return work.file(name); }

    // Set in SetUp and released through dispose() in TearDown, not by delete.
    TBatchAdminApplicationModule *module = nullptr;
};

// All cases run on the same module, so the table also shows that nothing stays behind from the run
// before: the plain CONVERT case expects CONVERTMODE 0 and bafAll right after a case that set 2
// and bafWarningError.
TEST_F(BatchModule, OptionsBecomeModeAndParameters)
{
    struct Case
    {
        QStringList arguments;
        int mode;
        // The complete map is compared, so an extra key fails a case just as a missing one does.
        // Choices are held as numbers in text form, such as "2" for BinaryToXML.
        QMap<QString, QString> parameters;
        int filter;
    };
    const QString files = QStringLiteral("FILES=") + file(QStringLiteral("a.fmb"));
    // COMPILEALL and WITHPATH are bare switches: COMPILEALL gives "Y" when present and "N" when
    // absent. TARGETDIR is stored as empty text where it was not given, but CHECKVERSION expects
    // an empty map even with TARGETDIR=x, as that mode keeps no target folder. Option values are
    // matched without regard to case.
    const Case cases[] = {
        {{files, "MODE=compile", "USERID=scott/tiger@orcl", "COMPILEALL"},
         baCompile, {{"COMPILEALL", "Y"}, {"TARGETDIR", ""}}, bafAll},
        {{files, "MODE=COMPILE", "USERID=scott/tiger@orcl", "FILTER=error"},
         baCompile, {{"COMPILEALL", "N"}, {"TARGETDIR", ""}}, bafError},
        {{files, "MODE=CONVERT", "CONVERTMODE=BinaryToXML", "FILTER=WarningError"},
         baConvert, {{"CONVERTMODE", "2"}, {"TARGETDIR", ""}}, bafWarningError},
        {{files, "MODE=CONVERT"}, baConvert, {{"CONVERTMODE", "0"}, {"TARGETDIR", ""}}, bafAll},
        {{files, "MODE=EXTRACT", "FILTER=success"}, baExtractProperty, {{"TARGETDIR", ""}}, bafSuccess},
        {{files, "MODE=CHECKVERSION", "TARGETDIR=x", "FILTER=WARNING"}, baVersionChecker, {}, bafWarning},
        {{files, "MODE=LIBRARYMANAGER", "LIBRARY=lib.pll", "WITHPATH", "OPERATION=RemoveIfExists",
          "EXISTINGLIBRARY=old.pll"},
         baLibraryManager,
         {{"EXISTINGLIBRARY", "old.pll"}, {"LIBRARY", "lib.pll"}, {"OPERATIONMODE", "3"}, {"TARGETDIR", ""},
          {"WITHPATH", "Y"}},
         bafAll},
    };
    for (const Case &c : cases) {
        readOptions(c.arguments);
        EXPECT_EQ(module->BatchType(), c.mode) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(module->Parameters(), c.parameters) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(module->FilterMode(), c.filter);
    }
    // The folder of the files is the source folder of the run.
    work.write(QStringLiteral("a.fmb"), "x");
    readOptions({QStringLiteral("DIRECTORY=") + work.path(), "MODE=COMPILE", "USERID=scott/tiger@orcl"});
    EXPECT_EQ(module->Parameters().value(QStringLiteral("SOURCEDIR")), work.path());
    // REMOVEFILEPATHS is stored the other way round, as ShowFullPaths being false. The connection
    // is kept even in a mode that does not require one.
    readOptions({files, "MODE=CHECKVERSION", "REMOVEFILEPATHS", "TEMPLATE=t.htm", "USERID=a/b@orcl"});
    EXPECT_FALSE(module->ShowFullPaths());
    EXPECT_EQ(module->TemplateFilename(), QStringLiteral("t.htm"));
    EXPECT_EQ(module->DBConnection(), QStringLiteral("a/b@orcl"));
}

TEST_F(BatchModule, BadOptionsAreRefusedBeforeAnyWork)
{
    const QString files = QStringLiteral("FILES=") + file(QStringLiteral("a.fmb"));
    // The refused value is echoed in changed case, which differs by option: MODE and FILTER come
    // back upper-cased, so "run" is shown as RUN, while CONVERTMODE and OPERATION come back
    // lower-cased, so "BinaryToPdf" is shown as binarytopdf.
    const QString invalid = QStringLiteral("BatchAdmin invalid parameter value <\"/%1\">");
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    // An absent option and an empty one fail at different points: without FILES the parameter is
    // reported as required, while "FILES=" gets past that and ends in "Select some files to
    // process". Failed checks are gathered into one exception with a bullet for each, so
    // OPERATION=replace without both libraries gives two, LIBRARY first.
    const Case cases[] = {
        {{"MODE=CHECKVERSION"}, requiredMessage("FILES=, DIRECTORY= or FILELIST=")},
        {{files}, requiredMessage("MODE=")},
        {{files, "MODE=run"}, invalid.arg("MODE=RUN")},
        {{files, "MODE=CHECKVERSION", "FILTER=warnings"}, invalid.arg("FILTER=WARNINGS")},
        {{files, "MODE=CONVERT", "CONVERTMODE=BinaryToPdf"}, invalid.arg("CONVERTMODE=binarytopdf")},
        {{files, "MODE=LIBRARYMANAGER", "LIBRARY=x", "OPERATION=Swap"}, invalid.arg("OPERATION=swap")},
        {{files, "MODE=COMPILE"}, QStringLiteral("Invalid parameter: \n\u25B8 Database connection is required")},
        {{files, "MODE=COMPILE", "USERID=scott"},
         QStringLiteral("Invalid parameter: \n\u25B8 No database password specified!")},
        {{files, "MODE=LIBRARYMANAGER", "OPERATION=replace"},
         QStringLiteral("Invalid parameter: \n\u25B8 Parameter LIBRARY is required.\n\u25B8 Parameter EXISTINGLIBRARY "
                        "is required.")},
        {{"FILES=", "MODE=CHECKVERSION"}, QStringLiteral("Invalid parameter: \n\u25B8 Select some files to process")},
        {{files, "MODE=CHECKVERSION", "OUT=" + file("result.pdf")},
         QStringLiteral("Export failed, unhandled file extension <\".PDF\">")},
    };
    for (const Case &c : cases) {
        testsupport::expectRaises<InvalidParameterException>([&] { runCommand(c.arguments); }, c.message,
                                                             c.arguments.join(u' ').toStdString());
        // A case may be refused before or after the file list was filled. Either there are no
        // items, or the first one is still untouched; the emptiness test must come first, as
        // front() needs an item.
        EXPECT_TRUE(module->Batch()->BatchItems().isEmpty() || module->Batch()->BatchItems().front()->ItemState() == bisNone);
    }
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("result.pdf"))));
}

TEST_F(BatchModule, TheTargetFolderIsMadeOnlyWhenEverythingElsePassed)
{
    const QString files = QStringLiteral("FILES=") + file(QStringLiteral("a.fmb"));
    // Neither level exists yet, so creating the folder has to make its parent as well.
    const QString target = file(QStringLiteral("new/deeper"));
    testsupport::expectRaises<InvalidParameterException>(
        [&] { runCommand({files, "MODE=COMPILE", "TARGETDIR=" + target}); },
        QStringLiteral("Invalid parameter: \n\u25B8 Database connection is required"));
    EXPECT_FALSE(QFileInfo::exists(target));
    // The same options plus a connection now pass the checks. The run still stops for the missing
    // OUT, yet the folder is there: it is made as part of the checks, ahead of that stop.
    readOptions({files, "MODE=COMPILE", "USERID=scott/tiger@orcl", "TARGETDIR=" + target});
    EXPECT_TRUE(QFileInfo(target).isDir());

    // A path below an ordinary file can never become a folder, which makes the failure independent
    // of access rights. CONVERT needs no connection, so the folder is the only complaint.
    const QString blocked = work.write(QStringLiteral("blocker"), "a file");
    testsupport::expectRaises<InvalidParameterException>(
        [&] { runCommand({files, "MODE=CONVERT", "TARGETDIR=" + blocked + "/sub"}); },
        QStringLiteral("Invalid parameter: \n\u25B8 Directory \"") + blocked
            + QStringLiteral("/sub\" does not exists and can not be created."));
}

// Sets the properties directly instead of going through the command line, so the checks can meet
// states the options would not let through, such as an unknown mode number.
TEST_F(BatchModule, ValidateOfEveryMode)
{
    module->setFiles(file(QStringLiteral("a.fmb")));
    module->setBatchType(baLibraryManager);
    // No OPERATIONMODE was ever set on this module. The error comes back as a list entry with the
    // prefix "Exception: " and is not raised.
    EXPECT_EQ(module->CheckParameters(), QStringList{"Exception: Operation Mode is missing!"});
    module->setBatchType(42);
    EXPECT_EQ(module->CheckParameters(), QStringList{"Exception: unknown batchtype"});
    for (int mode : {int(baVersionChecker), int(baUpgrade), int(baExtractProperty), int(baChangeColor)}) {
        module->setBatchType(mode);
        EXPECT_TRUE(module->CheckParameters().isEmpty()) << mode;
        EXPECT_TRUE(module->Validate(nullptr));
    }
}

// A known mode without a page and a number that is no mode at all must give different messages.
TEST_F(BatchModule, PagesThatDoNotExistAreRefusedClearly)
{
    testsupport::expectRaises<BatchAdminError>([&] { module->ShowParam(baBeautifier, nullptr); },
                                               QStringLiteral("Not Yet Implemented!"));
    testsupport::expectRaises<BatchAdminError>([&] { module->ShowParam(12, nullptr); },
                                               QStringLiteral("Unhandled batchmode"));
    EXPECT_EQ(module->Title(), QStringLiteral("Batch Admin"));
    // Caption and image number are joined into one text for each entry, so a single comparison
    // covers order, count and images.
    QStringList sidebar;
    for (const auto &entry : module->SidebarMenuItems())
        sidebar << QStringLiteral("%1 %2").arg(entry->Caption).arg(entry->ImageIndex);
    EXPECT_EQ(sidebar, (QStringList{"Compile 14", "Convert 15", "Version Checker 16", "Property Extractor 17",
                                    "Library Manager 18"}));
}

TEST(BatchReportTexts, SizesAndNames)
{
    // Sizes are divided by 1024 and rounded to one decimal: 1536 gives 1.5, and 51 bytes are
    // 0.0498 KB, the largest size still shown as 0.0.
    const std::pair<qint64, const char *> sizes[] = {
        {0, "0.0 KB"}, {1536, "1.5 KB"}, {1024LL * 1234567 + 512, "1,234,567.5 KB"}, {51, "0.0 KB"}};
    for (const auto &[size, text] : sizes)
        EXPECT_EQ(BatchFileSizeText(size), QLatin1String(text)) << size;
    EXPECT_EQ(BatchModeReportName(baAnalyzer), QStringLiteral("Batch Analyzer"));
    EXPECT_EQ(BatchModeTitle(baConvert), QStringLiteral("Converter"));
    EXPECT_EQ(BatchFilterModeTitle(bafWarningError), QStringLiteral("Warnings & Errors only"));
    // Values outside the known range raise an error and do not yield an empty title.
    testsupport::expectRaises<BatchAdminError>([] { BatchModeReportName(10); }, QStringLiteral("unhandled batch mode!"));
    testsupport::expectRaises<BatchAdminError>([] { BatchFilterModeTitle(5); }, QStringLiteral("unknown filtermode"));
}

// A batch with a failed item with two lines and a successful item, set by hand.
class BatchReport : public BatchModule
{
protected:
    // No batch action runs here; states and lines are set directly, so the expected reports are
    // fixed. The "&" and the angle brackets are there for the HTML escaping test, and 3000 and 100
    // bytes appear as 2.9 KB and 0.1 KB.
    void SetUp() override
    {
        BatchModule::SetUp();
        failed = work.write(QStringLiteral("a&b.fmb"), QByteArray(3000, 'x'));
        good = work.write(QStringLiteral("good.fmb"), QByteArray(100, 'x'));
        module->setBatchType(baCompile);
        module->setDBConnection(QStringLiteral("scott/tiger@orcl"));
        module->Parameters() = {{QStringLiteral("COMPILEALL"), QStringLiteral("Y")},
                                {QStringLiteral("TARGETDIR"), QStringLiteral("<bin>")}};
        // Paths are separated by line breaks and the items keep their order, so front() is the
        // failed file and back() the good one.
        module->Batch()->SetFilesToProcess(failed + QStringLiteral("\n") + good);
        TOracleBatchAdminItemBase *bad = module->Batch()->BatchItems().front();
        // The last argument is the image number: 89 becomes frmrdf_89.gif in the report data,
        // while -1 on the next line leaves the image empty.
        bad->AddLine(QStringLiteral("ORDERS.WHEN-NEW-FORM-INSTANCE"), QStringLiteral("(failed to compile)"), 89);
        bad->AddLine(QStringLiteral("FRM-1 <oops>"), QString(), -1);
        bad->SetState(bisError, QStringLiteral("Error"), QString());
        module->Batch()->BatchItems().back()->SetState(bisSuccess, QStringLiteral("Success"), QString());
    }
    // The files are written anew for each test, so the expected date has to be read from the file
    // and formatted the way the report does it.
    QString dateOf(const QString &path) const
    {
        return StringCollection->DateTimeShortOracle(QFileInfo(path).lastModified());
    }

    QString failed;
    QString good;
};

TEST_F(BatchReport, ReportDataOfEveryItemOrOfTheFilteredOnes)
{
    TJson data = module->GetReportData();
    ASSERT_TRUE(data.contains("SystemInfo"));
    // Only the presence of this part is checked; it is taken out so that the rest can be compared
    // as a whole.
    data.erase("SystemInfo");
    // The first arg call fills %1 to %4 in one pass, so a path containing a percent sign and digit
    // is not filled again by the next of these values. %5 then goes into both items, which share
    // one image. Index is 0 for both items and 1 for both lines, so it is not a running number.
    const TJson expected = TJson::parse(QString::fromUtf8(R"json({"BatchMode":"Batch Compile","ModuleCount":2,"Modules":[
        {"Index":0,"Filename":"%1","Value":"Error","Filesize":3000,"FilesizeText":"2.9 KB","Filedate":"%2",
         "ValueGray":"","IMG":"frmrdf_%5.gif","ValueIMG":"frmrdf_89.gif","State":"ERROR","Lines":[
           {"Index":1,"Text":"ORDERS.WHEN-NEW-FORM-INSTANCE","TextGray":"(failed to compile)",
            "TextIndented":"  ORDERS.WHEN-NEW-FORM-INSTANCE","IMG":"frmrdf_89.gif","HasChildren":false},
           {"Index":1,"Text":"FRM-1 <oops>","TextGray":"","TextIndented":"  FRM-1 <oops>","IMG":"","HasChildren":false}]},
        {"Index":0,"Filename":"%3","Value":"Success","Filesize":100,"FilesizeText":"0.1 KB","Filedate":"%4",
         "ValueGray":"","IMG":"frmrdf_%5.gif","ValueIMG":"frmrdf_90.gif","State":"SUCCESS","Lines":[]}]})json")
                                            .arg(failed, dateOf(failed), good, dateOf(good))
                                            .arg(module->Batch()->BatchItems().front()->ImageIndex())
                                            .toStdString());
    EXPECT_EQ(data, expected) << data.dump(1);

    module->setFilterMode(bafError);
    data = module->GetReportData();
    // The filter shortens the Modules list only; the count still covers the whole batch.
    EXPECT_EQ(data["ModuleCount"], 2);
    ASSERT_EQ(data["Modules"].size(), 1u);
    EXPECT_EQ(data["Modules"][0]["Value"], "Error");
}

TEST_F(BatchReport, TextExportsWithTheShippedAndAnOwnTemplate)
{
    const QString txt = file(QStringLiteral("r.txt"));
    module->ExportToTEXT(txt);
    const QString text = QString::fromUtf8(contentOf(txt));
    EXPECT_TRUE(text.contains(QStringLiteral("Batch Admin: Compiler"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ORDERS.WHEN-NEW-FORM-INSTANCE (failed to compile)")));
    EXPECT_TRUE(text.contains(QStringLiteral("COMPILEALL=Y TARGETDIR=<bin>")));
    EXPECT_TRUE(text.contains(QStringLiteral("scott@orcl")));
    EXPECT_FALSE(text.contains(QStringLiteral("tiger")));
    // A connect string without an alias shows its user alone.
    module->setDBConnection(QStringLiteral("scott/tiger"));
    module->ExportToTEXT(txt);
    // Carriage returns are removed so the check holds for either line ending. The line break
    // straight after the user shows that no "@" is left over.
    EXPECT_TRUE(QString::fromUtf8(contentOf(txt)).remove(QLatin1Char('\r')).contains(QStringLiteral("Database:       scott\n")));
    EXPECT_FALSE(QString::fromUtf8(contentOf(txt)).contains(QStringLiteral("tiger")));

    // Each part of a template stands between two identical marker lines. This one deliberately has
    // no part for the lines of an item.
    const QString own = work.write(QStringLiteral("own.txt"),
                                   "===#HEADER#===\n[{#ITEMCOUNT} {#FILTERMODE}]\n===#HEADER#===\n"
                                   "===#BATCHITEM#===\n{#FILENAME}={#STATUS}\n===#BATCHITEM#===\n"
                                   "===#FOOTER#===\nend\n===#FOOTER#===\n");
    module->setTemplateFilename(own);
    module->setShowFullPaths(false);
    // Only good.fmb passes this filter, yet ITEMCOUNT gives 2, as in the report data. The file
    // name appears without its folder because full paths were switched off.
    module->setFilterMode(bafSuccess);
    module->ExportToTEXT(txt);
    EXPECT_EQ(QString::fromUtf8(contentOf(txt)).remove(QLatin1Char('\r')),
              QStringLiteral("[2 Successful items only]\ngood.fmb=SUCCESS\nend\n"));
    // Without a line part no line text is written.
    module->setFilterMode(bafAll);
    // The failed item, which has the lines, is included again, so a missing "ORDERS" is due to the
    // template and not to the filter.
    module->ExportToTEXT(txt);
    EXPECT_FALSE(QString::fromUtf8(contentOf(txt)).contains(QStringLiteral("ORDERS")));
}

TEST_F(BatchReport, HTMLEscapesValuesAndOtherFormatsGoThroughTheReportTemplates)
{
    const QString htm = file(QStringLiteral("r.htm"));
    module->ExportToHTML(htm);
    const QString html = QString::fromUtf8(contentOf(htm));
    EXPECT_TRUE(html.contains(QStringLiteral("a&amp;b.fmb"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("FRM-1 &lt;oops&gt;")));
    // The value is escaped but the break after it is not, so escaping has to happen before the
    // markup is added.
    EXPECT_TRUE(html.contains(QStringLiteral("TARGETDIR=&lt;bin&gt;<br/>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<oops>")));

    module->ExportToJSON(file(QStringLiteral("r.json")));
    const TJson json = TJson::parse(contentOf(file(QStringLiteral("r.json"))).toStdString());
    EXPECT_EQ(json["BatchMode"], "Batch Compile");
    module->ExportToXML(file(QStringLiteral("r.xml")));
    EXPECT_TRUE(contentOf(file(QStringLiteral("r.xml"))).contains("Batch Compile"));
    module->ExportToExcel(file(QStringLiteral("r.xlsx")));
    // An xlsx file is a zip archive, which begins with the letters PK.
    EXPECT_TRUE(contentOf(file(QStringLiteral("r.xlsx"))).startsWith("PK"));
    for (TOutputFormat format : {tofHTML, tofTXT}) {
        QString shipped;
        EXPECT_TRUE(TemplateManager->GetTemplateFilename(ttBatch, QStringLiteral("Default"), shipped, format, true));
    }
}

// The workbook carries each item's state and its lines as the other formats do:
// each line on a row of its own below its item, in the details column.
TEST_F(BatchReport, WorkbookListsEveryItemLineBelowItsItem)
{
    const QString out = file(QStringLiteral("r.xlsx"));
    module->ExportToExcel(out);
    TXlsxWorkbook workbook;
    workbook.Load(out);
    QStringList rows;
    for (const auto &[r, row] : workbook.Rows(0)) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << workbook.CellText(0, r, c);
        // The rows above the first item are left out of the comparison.
        if (r >= 4)
            rows << cells.join(QLatin1Char('|'));
    }
    // An item row leaves the sixth column empty, and a line row fills nothing but that column,
    // hence the five leading bars. Text and grey text are joined by a space, which is dropped when
    // there is no grey text.
    const QStringList expected{
        QStringLiteral("%1|%2|2.9 KB|ERROR|Error|").arg(failed, dateOf(failed)),
        QStringLiteral("|||||ORDERS.WHEN-NEW-FORM-INSTANCE (failed to compile)"),
        QStringLiteral("|||||FRM-1 <oops>"),
        QStringLiteral("%1|%2|0.1 KB|SUCCESS|Success|").arg(good, dateOf(good)),
    };
    EXPECT_EQ(rows, expected) << rows.join(QLatin1Char('\n')).toStdString();
}

// With OUT given the run needs no display and goes through to the end, unlike the runs made by
// readOptions.
TEST_F(BatchModule, CommandLineRunWritesItsReportAndTellsFailedItems)
{
    const QString a = copySample(QStringLiteral("orders.fmb"));
    const QString b = copySample(QStringLiteral("customers.fmb"));
    const QString out = file(QStringLiteral("r.txt"));
    runCommand({QStringLiteral("FILES=%1,%2").arg(a, b), "MODE=CHECKVERSION", "OUT=" + out});
    const QString text = QString::fromUtf8(contentOf(out));
    EXPECT_TRUE(text.contains(QFileInfo(a).fileName()) && text.contains(QFileInfo(b).fileName())) << text.toStdString();
    // Checked between the two runs, so the failure seen at the end can only come from the second
    // one.
    EXPECT_FALSE(ItemsFailed());

    // The empty file cannot be converted. That marks an item as failed but does not raise: an
    // exception from runCommand would end the test here.
    runCommand({QStringLiteral("FILES=%1,%2").arg(a, work.write(QStringLiteral("broken.fmb"), "")), "MODE=CONVERT",
                "OUT=" + out});
    EXPECT_TRUE(ItemsFailed());
}

} // namespace
} // namespace batchtest
