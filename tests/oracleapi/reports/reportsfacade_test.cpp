/*
 * Drives the report calls of TFormsAPI from loading through editing to saving, converting and
 * generating, with a simulated converter behind them. SetUp puts a copy of the sample report into
 * a work folder, so a test may change or delete it. Environment switches make the converter write
 * nothing or hang, and the tests then check the message, the surviving files and the number of
 * open reports. Timeouts, converter version and current folder are process-wide, so a test that
 * changes one has to put it back.
 */
#include "reports_fixture.h"

#include "core/cli/cliparser.h"
#include "core/cli/logger.h"
#include "core/plsql/plsqlparser.h"
#include "core/system/quelvarexception.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/convert/conversiontimeout.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/reports/reportsconverter.h"

#include <QDir>
#include <QFile>

namespace reportsfacadetest {

using testsupport::readAll;

qint32 prop(const char *name)
{
    return ReportsPropertyNumber(QString::fromLatin1(name));
}

// Turns a thrown QuelvarException into its message, so that a test can compare it in one line. A
// call that goes through yields "<no failure>", which equals none of the expected messages.
// Exceptions outside that family pass on and fail the test.
QString failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const QuelvarException &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

class ReportsFacadeTest : public reportsfixture::ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Switches left in the environment would make the converter fail in a test that expects it
        // to work, so both are cleared before the library is created.
        m_env.unset("STANDIN_NO_OUTPUT");
        m_env.unset("STANDIN_HANG_MS");
        m_api = std::make_unique<TFormsAPI>();
        m_report = copySample(QStringLiteral("12c"), QStringLiteral("emp_report.rdf"));
    }
    void TearDown() override
    {
        // The library goes first and takes its open reports with it; the base class then frees
        // whatever reports are left.
        m_api.reset();
        ReportsTest::TearDown();
    }

    d2fob named(d2fob report, const char *kind, const QString &name)
    {
        // The facade hands out bare handles, so the report object behind one is looked up first. A
        // handle without an open report throws REP-0006 here.
        return objectNamed(*ReportFromHandle(report), kind, name);
    }

    std::unique_ptr<TFormsAPI> m_api;
    QString m_report;
};

TEST_F(ReportsFacadeTest, LoadsChangesAndSavesTheSampleReport)
{
    TFormsAPI &api = *m_api;
    const d2fob report = api.RepAPI_LoadModule(m_report);
    // The top four bits of a handle hold the report's slot and the low bits an item id. The first
    // load gets slot 1, and an item id of 0 stands for the report itself.
    EXPECT_EQ(report >> 28, 1u);
    EXPECT_EQ(report & ReportsItemIdMask, 0u);
    EXPECT_EQ(api.RepAPI_GetModuleFilename(report), m_report);
    EXPECT_EQ(api.ModuleList_Find(report) >= 0, true);
    EXPECT_FALSE(LoadedModuleList()[size_t(api.ModuleList_Find(report))].isform);
    EXPECT_GT(api.RepAPI_getallobjects(report, false).size(), 30);

    const d2fob field = named(report, "D2RRO_FIELD", "F_SAL");
    EXPECT_EQ(api.RepGeneric_QueryType(field), D2RRO_FIELD);
    EXPECT_EQ(api.RepGeneric_GetNumProp(field, D2RP_WIDTH), 72);
    api.RepGeneric_SetNumProp(field, D2RP_WIDTH, 96);
    api.RepGeneric_SetTextProp(field, prop("D2RP_FORMAT_MASK"), QStringLiteral("990D00"));
    const QString changed = m_work.file(QStringLiteral("changed.rdf"));
    api.RepAPI_SaveModule(report, changed);
    // Saving under another path moves the open report to that path.
    EXPECT_EQ(api.RepAPI_GetModuleFilename(report), changed);
    api.RepAPI_DestroyModule(report);
    EXPECT_LT(api.ModuleList_Find(report), 0);
    EXPECT_EQ(OpenReportCount(), 0);

    // Loading the saved file again shows that the edits reached the disk, since the first report
    // has been destroyed by now. The object name CHANGED follows from the file name changed.rdf.
    const d2fob again = api.RepAPI_LoadModule(changed);
    EXPECT_EQ(api.RepAPI_GetObjectName(again), "CHANGED");
    const d2fob reread = named(again, "D2RRO_FIELD", "F_SAL");
    EXPECT_EQ(api.RepGeneric_GetNumProp(reread, D2RP_WIDTH), 96);
    EXPECT_EQ(api.RepGeneric_GetTextProp(reread, prop("D2RP_FORMAT_MASK")), "990D00");
}

TEST_F(ReportsFacadeTest, LoadAndSaveKeepTheTextButTheNameLine)
{
    TFormsAPI &api = *m_api;
    // Both sides are compared as converter output: the sample converted before the load, the saved
    // file converted after the save. What differs is what load and save did to the text.
    const QString original = QString::fromLatin1(readAll(api.RepAPI_ConvertFile(m_report)));
    const d2fob report = api.RepAPI_LoadModule(m_report);
    const QString other = m_work.file(QStringLiteral("other.rdf"));
    api.RepAPI_SaveModule(report, other);
    const QString saved = QString::fromLatin1(readAll(api.RepAPI_ConvertFile(other)));
    QString expected = original;
    // The number after NAME is the length of the text below it: EMP_REPORT has 10 characters,
    // OTHER has 5. A save to other.rdf may change these two lines and nothing else.
    expected.replace(QStringLiteral("   NAME = 10\r\n     <<\"EMP_REPORT\">>"), QStringLiteral("   NAME = 5\r\n     <<\"OTHER\">>"));
    // If the pattern did not occur, the replacement would do nothing and the next check would fail
    // for a misleading reason; this one tells the two cases apart.
    EXPECT_NE(expected, original);
    EXPECT_EQ(saved, expected);
    // The report still open must carry the new name too, so its own text is written out and held
    // against the same expectation.
    api.RepAPI_SaveRex(report, m_work.file(QStringLiteral("held.rex")));
    EXPECT_EQ(QString::fromLatin1(readAll(m_work.file(QStringLiteral("held.rex")))), expected);
}

TEST_F(ReportsFacadeTest, DebugLogShowsTheRunsButNoPassword)
{
    TFormsAPI &api = *m_api;
    const QString log = m_work.file(QStringLiteral("debug.log"));
    // The path of the log comes from the command line parser, so the parser is set up before the
    // log and taken down after it.
    CreateCLIParser({QStringLiteral("DEBUGLOG=") + log});
    CreateDebugLog();
    api.API_Connect(QStringLiteral("SCOTT/tiger@ORCL"));
    const d2fob report = api.RepAPI_LoadModule(m_report);
    // The message is dropped on purpose: the call is made to leave its REP-0018 line in the log.
    failure([&] { api.RepAPI_LoadModule(m_work.file(QStringLiteral("missing.rdf"))); });
    DestroyDebugLog();
    DestroyCLIParser();
    EXPECT_NE(report, 0u);
    const QString text = QString::fromLatin1(readAll(log));
    EXPECT_TRUE(text.contains(QStringLiteral("loading reports module [%1], tempfile=[").arg(m_report)));
    // The logged user id is the connect string with the password part cut out: SCOTT/tiger@ORCL
    // becomes SCOTT@ORCL. The last check of the test looks for the password in the whole text.
    EXPECT_TRUE(text.contains(QStringLiteral("converting reports module: %1/bin/rwconverter stype=\"rdffile\" source=\"%2\" "
                                             "userid=\"SCOTT@ORCL\" dtype=\"rexfile\"")
                                  .arg(CurrentOracleHome, m_report)));
    EXPECT_TRUE(text.contains(QStringLiteral("deleting tempfile=[")));
    EXPECT_TRUE(text.contains(QStringLiteral("***Error: REP-0018:Error loading ")));
    EXPECT_FALSE(text.contains(QStringLiteral("tiger")));
}

TEST_F(ReportsFacadeTest, FifteenReportsAtOnce)
{
    TFormsAPI &api = *m_api;
    std::vector<d2fob> open;
    for (int i = 0; i < ReportsMaxSlot; ++i)
        open.push_back(api.RepAPI_LoadModule(m_report));
    // Loading one file repeatedly gives a separate report per slot. The last one has slot 15, the
    // highest number four bits can hold, so the next load must be refused.
    EXPECT_EQ(open.back() >> 28, 15u);
    EXPECT_EQ(failure([&] { api.RepAPI_LoadModule(m_report); }),
              "REP-0005:Report objects overflow, close any unncessary Reports objects before opening more!");
    // Destroying the fifth report opens one gap, and the next load fills it with the same handle
    // value. A handle kept beyond its report's end can therefore name a different report.
    api.RepAPI_DestroyModule(open[4]);
    EXPECT_EQ(api.RepAPI_LoadModule(m_report), open[4]);
    // The library going away takes every open report with it.
    m_api.reset();
    EXPECT_EQ(OpenReportCount(), 0);
}

TEST_F(ReportsFacadeTest, FailedLoadsNameTheirCauseAndFreeTheirSlot)
{
    TFormsAPI &api = *m_api;
    const QString missing = m_work.file(QStringLiteral("missing.rdf"));
    // A file that does not exist is refused with REP-0018 alone. The converter failures below have
    // two lines: REP-0003 with the report's path, then the cause.
    EXPECT_EQ(failure([&] { api.RepAPI_LoadModule(missing); }),
              QStringLiteral("REP-0018:Error loading %1 <file not found>!").arg(missing));

    m_env.set("STANDIN_NO_OUTPUT", "rwconverter");
    EXPECT_EQ(failure([&] { api.RepAPI_LoadModule(m_report); }),
              QStringLiteral("REP-0003:Error loading %1\r\nREP-0018:REX Conversion failed!").arg(m_report));
    m_env.unset("STANDIN_NO_OUTPUT");

    {
        // A hanging converter is cut off by the load limit, lowered to 300 to keep the test short.
        // The inner block confines that limit to this call, as the good load at the end needs the
        // normal time. Loads obey ReportsLoadTimeoutMs, while the other tests lower
        // ToolRunTimeoutMs for saving, converting and generating.
        m_env.set("STANDIN_HANG_MS", "-1:rwconverter");
        const testsupport::ScopedValue<int> limit(ReportsLoadTimeoutMs, 300);
        EXPECT_EQ(failure([&] { api.RepAPI_LoadModule(m_report); }),
                  QStringLiteral("REP-0003:Error loading %1\r\nOperation timed out").arg(m_report));
        m_env.unset("STANDIN_HANG_MS");
    }

    // Three failed loads must leave no slot taken: the count is 0, and the next good load gets
    // slot 1, not 4.
    EXPECT_EQ(OpenReportCount(), 0);
    EXPECT_EQ(api.RepAPI_LoadModule(m_report) >> 28, 1u);
}

TEST_F(ReportsFacadeTest, FailedSavesLeaveTheTargetAndTheReportAsTheyWere)
{
    TFormsAPI &api = *m_api;
    const d2fob report = api.RepAPI_LoadModule(m_report);
    const QString target = copySample(QStringLiteral("12c"), QStringLiteral("emp_report.rdf"), QStringLiteral("target.rdf"));
    // A failed save has to leave two things unchanged, the bytes of the target and the text of the
    // open report, so both are recorded before the first failure.
    const QByteArray bytes = readAll(target);
    const QString text = ReportFromHandle(report)->Rexsource();
    // A file of the user's that happens to have the name of the old backup.
    const QString users = m_work.write(QStringLiteral("target.rdf2"), "the user's own file");

    m_env.set("STANDIN_NO_OUTPUT", "rwconverter");
    EXPECT_EQ(failure([&] { api.RepAPI_SaveModule(report, target); }),
              "REP-0019:Error saving file <REX conversion failed>!");
    m_env.unset("STANDIN_NO_OUTPUT");
    EXPECT_EQ(readAll(target), bytes);
    // A save that works moves the report to the target's path; after a failure it must still
    // belong to the sample file.
    EXPECT_EQ(api.RepAPI_GetModuleFilename(report), m_report);
    {
        m_env.set("STANDIN_HANG_MS", "-1:rwconverter");
        const testsupport::ScopedValue<int> limit(ToolRunTimeoutMs, 300);
        EXPECT_EQ(failure([&] { api.RepAPI_SaveModule(report, target); }), "Operation timed out");
        m_env.unset("STANDIN_HANG_MS");
    }
    EXPECT_EQ(readAll(target), bytes);
    EXPECT_EQ(ReportFromHandle(report)->Rexsource(), text);

    // Without write permission the target is refused. The permission is given back afterwards, or
    // the good save below would be refused too.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_EQ(failure([&] { api.RepAPI_SaveModule(report, target); }), "REP-0019:Existing reports file is read only!");
    EXPECT_EQ(readAll(target), bytes);
    EXPECT_EQ(ReportFromHandle(report)->Rexsource(), text);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    // A save that works replaces the target and leaves no file beside it.
    api.RepAPI_SaveModule(report, target);
    // Different bytes show that the target was really replaced, which the checks after the
    // failures ruled out.
    EXPECT_NE(readAll(target), bytes);
    EXPECT_EQ(readAll(users), "the user's own file");
    // The exact listing, sorted by name, reveals a temporary or backup file left behind by the
    // failed saves as well as by the good one.
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("emp_report.rdf"), QStringLiteral("target.rdf"), QStringLiteral("target.rdf2")}));
}

TEST_F(ReportsFacadeTest, ConversionsCountOnlyANewlyWrittenFile)
{
    TFormsAPI &api = *m_api;
    const QString text = m_work.write(QStringLiteral("x.txt"), "text");
    // The file exists, so this refusal rests on its extension; the next call has a known extension
    // but no file.
    EXPECT_EQ(failure([&] { api.RepAPI_ConvertFile(text); }), "REP-0021:Unknown file extension for conversion!");
    EXPECT_EQ(failure([&] { api.RepAPI_ConvertFile(m_work.file(QStringLiteral("none.rdf"))); }),
              "REP-0018:Error loading file <file not found>!");

    const QString rex = api.RepAPI_ConvertFile(m_report);
    EXPECT_EQ(rex, m_work.file(QStringLiteral("emp_report.rex")));
    EXPECT_TRUE(readAll(rex).startsWith("DEFINE  SRW2_REPORT\r\n"));

    // A stale result from an earlier run is no success, and it is kept.
    m_work.write(QStringLiteral("emp_report.rex"), "stale");
    // With "stale" already in place, a check for the result file's existence would report success
    // although the converter wrote nothing.
    m_env.set("STANDIN_NO_OUTPUT", "rwconverter");
    EXPECT_EQ(failure([&] { api.RepAPI_ConvertFile(m_report); }), "REP-0022:Conversion failed!");
    m_env.unset("STANDIN_NO_OUTPUT");
    EXPECT_EQ(readAll(rex), "stale");
    {
        m_env.set("STANDIN_HANG_MS", "-1:rwconverter");
        const testsupport::ScopedValue<int> limit(ToolRunTimeoutMs, 300);
        EXPECT_EQ(failure([&] { api.RepAPI_ConvertFile(m_report); }), "Operation timed out");
        m_env.unset("STANDIN_HANG_MS");
    }
    EXPECT_EQ(readAll(rex), "stale");
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("emp_report.rdf"), QStringLiteral("emp_report.rex"), QStringLiteral("x.txt")}));

    // The result's extension follows the source: a .pll library becomes .pld, as the .rdf report
    // became .rex above.
    const QString back = api.RepAPI_ConvertFile(copySample(QStringLiteral("12c"), QStringLiteral("orders_lib.pll")));
    EXPECT_TRUE(back.endsWith(QStringLiteral("orders_lib.pld")));

    const QString xml = api.RepAPI_ConvertFileXML(m_report);
    EXPECT_TRUE(xml.endsWith(QStringLiteral("emp_report.xml")));
    EXPECT_TRUE(IsReportsXMLFile(xml));
    EXPECT_FALSE(IsReportsXMLFile(rex));
    // The report is removed first, so finding it afterwards shows that it was made from the XML
    // and is not the old copy.
    QFile::remove(m_report);
    EXPECT_EQ(api.RepAPI_ConvertFileXML(xml), m_report);
    EXPECT_TRUE(QFile::exists(m_report));
}

TEST_F(ReportsFacadeTest, ConverterByVersion)
{
    // The version is process-wide, so it is saved here and written back after the loop. The EXPECT
    // checks in between do not end the test when they fail, so a failed comparison does not skip
    // that step.
    const qint32 active = ReportsVersion;
    struct Case
    {
        qint32 version;
        const char *converter;  // empty: refused
        bool xml;  // the version may convert to XML (it need not have a converter)
    };
    const Case cases[] = {{0, "r30con32", false}, {1, "r30con32", false}, {3, "rwcon60", false},
                          {4, "rwconverter", true}, {8, "rwconverter", true}, {9, "", true}, {-1, "", false}};
    // Path and XML support are tested apart. Version 3 has the path of rwcon60 but refuses XML;
    // version 9 allows XML but has no path; -1 is refused by both. Where XML is allowed no
    // conversion is tried.
    for (const Case &c : cases) {
        ReportsVersion = c.version;
        if (*c.converter) {
            EXPECT_EQ(GetReportsConverterPath(), CurrentOracleHome + QStringLiteral("/bin/") + QLatin1String(c.converter));
        } else {
            EXPECT_EQ(failure([] { GetReportsConverterPath(); }), "REP-0001:ReportsAPI version not handled!");
        }
        if (!c.xml) {
            EXPECT_EQ(failure([&] { ConvertReportsFileXML(m_report, QString()); }),
                      "REP-0001:XML conversion not supported in this Oracle Forms version");
        }
    }
    ReportsVersion = active;
}

// Generation writes into a private folder: the old runtime file keeps its name
// until a new one replaces it, and neither "reports.log" in the current folder
// nor a file named like the old backup is touched.
TEST_F(ReportsFacadeTest, GenerationKeepsTheOldRuntimeFileAndTheUsersFiles)
{
    TFormsAPI &api = *m_api;
    // Without a connection both forms refuse: RepAPI_GenerateModule throws the message,
    // RepAPI_GenerateModuleLog returns it as its text.
    EXPECT_EQ(failure([&] { api.RepAPI_GenerateModule(m_report); }),
              "REP-0023:Generation failed <no database connection specified>!");
    EXPECT_EQ(api.RepAPI_GenerateModuleLog(m_report), "REP-0023:Generation failed <no database connection specified>!");

    // The work folder becomes the current folder, so that a run writing reports.log there would
    // hit the user's file. If the switch fails, the test stops before it writes anything; the old
    // folder is restored at the end.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_work.path()));
    const QString log = m_work.write(QStringLiteral("reports.log"), "the user's log");
    const QString backup = m_work.write(QStringLiteral("emp_report.rep2"), "the user's file");

    api.API_Connect(QStringLiteral("SCOTT/tiger@ORCL"));
    const QString runtime = m_work.file(QStringLiteral("emp_report.rep"));
    EXPECT_TRUE(api.RepAPI_GenerateModule(m_report));
    EXPECT_TRUE(QFile::exists(runtime));

    // The generated file is overwritten with a known text, so the checks can tell whether a failed
    // run left it alone and whether a good run replaced it.
    m_work.write(QStringLiteral("emp_report.rep"), "old runtime");
    m_env.set("STANDIN_NO_OUTPUT", "rwconverter");
    // Other text may come before the message here, so just the end is compared. After a timeout
    // the whole text is fixed: the cause, then REP-0023.
    EXPECT_TRUE(api.RepAPI_GenerateModuleLog(m_report).endsWith("REP-0023:Generation failed!"));
    m_env.unset("STANDIN_NO_OUTPUT");
    EXPECT_EQ(readAll(runtime), "old runtime");
    {
        m_env.set("STANDIN_HANG_MS", "-1:rwconverter");
        const testsupport::ScopedValue<int> limit(ToolRunTimeoutMs, 300);
        EXPECT_EQ(api.RepAPI_GenerateModuleLog(m_report), "Operation timed out\r\nREP-0023:Generation failed!");
        m_env.unset("STANDIN_HANG_MS");
    }
    EXPECT_EQ(readAll(runtime), "old runtime");
    // An empty text means that the generation succeeded.
    EXPECT_EQ(api.RepAPI_GenerateModuleLog(m_report), QString());
    EXPECT_NE(readAll(runtime), "old runtime");
    EXPECT_EQ(readAll(log), "the user's log");
    EXPECT_EQ(readAll(backup), "the user's file");
    QDir::setCurrent(current);
}

// The connect string reaches the converter through a command file, never on
// its command line, and the debug log shows no password in any form.
TEST_F(ReportsFacadeTest, PasswordsStayOffCommandLinesAndTheLog)
{
    TFormsAPI &api = *m_api;
    // The recorded starts and the debug log get a folder of their own, apart from the reports.
    const testsupport::TempDir records;
    const QString record = records.file(QStringLiteral("starts.txt"));
    m_env.set("STANDIN_RECORD_ARGV", record.toLocal8Bit());
    const QString debugLog = records.file(QStringLiteral("debug.log"));
    CreateCLIParser({QStringLiteral("DEBUGLOG=") + debugLog});
    CreateDebugLog();

    api.API_Connect(QStringLiteral("scott/tiger@orcl"));
    const d2fob report = api.RepAPI_LoadModule(m_report);
    api.RepAPI_SaveModule(report, m_work.file(QStringLiteral("saved.rdf")));
    EXPECT_EQ(api.RepAPI_GenerateModuleLog(m_report), QString());
    EXPECT_TRUE(QFile::exists(m_work.file(QStringLiteral("emp_report.rep"))));
    // A connect string without an alias has its password too (the converter
    // refuses it: the simulated database needs the alias).
    failure([&] { ConvertReportsFile(m_report, QStringLiteral("scott/tiger")); });
    DestroyDebugLog();
    DestroyCLIParser();

    const QByteArray starts = readAll(record);
    // Four starts are expected: the load, the save, the generation and the direct conversion. The
    // last one counts although the converter refuses it, because it was started.
    EXPECT_EQ(testsupport::recordedStarts(record, QStringLiteral("rwconverter")).size(), 4) << starts.toStdString();
    EXPECT_FALSE(starts.contains("tiger")) << starts.toStdString();
    EXPECT_FALSE(starts.contains("userid")) << starts.toStdString();
    EXPECT_TRUE(starts.contains(" cmdfile=")) << starts.toStdString();
    // The command files went with their runs.
    for (const QByteArray &line : starts.split('\n')) {
        const qsizetype at = line.indexOf(" cmdfile=");
        // The searched text " cmdfile=" is 9 characters long, so at + 9 is where the path begins,
        // and the path runs to the end of the line. Lines without the option, such as an empty
        // last piece of the split, are passed over.
        if (at >= 0) {
            EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(line.mid(at + 9)))) << line.toStdString();
        }
    }
    const QByteArray log = readAll(debugLog);
    // Both connect strings lose their password in the log: scott/tiger@orcl becomes scott@orcl,
    // and scott/tiger, having no alias, becomes scott.
    EXPECT_TRUE(log.contains("userid=\"scott@orcl\"")) << log.toStdString();
    EXPECT_TRUE(log.contains("userid=\"scott\"")) << log.toStdString();
    EXPECT_FALSE(log.contains("tiger")) << log.toStdString();
}

TEST_F(ReportsFacadeTest, SourceTextsNamesAndWalks)
{
    TFormsAPI &api = *m_api;
    const d2fob report = api.RepAPI_LoadModule(m_report);
    const d2fob unit = named(report, "D2RRO_PROG_UNIT", "BEFOREREPORT");
    const d2fob query = named(report, "D2RRO_QUERY", "Q_EMP");
    const d2fob field = named(report, "D2RRO_FIELD", "F_ENAME");

    // One call serves several kinds: a program unit gives its source, a query its SELECT text. A
    // field has neither and is refused below.
    EXPECT_TRUE(api.RepAPI_GetPLSQL(unit).startsWith("FUNCTION beforereport RETURN BOOLEAN IS"));
    EXPECT_TRUE(api.RepAPI_GetPLSQL(query).startsWith("SELECT empno"));
    api.RepAPI_SetPLSQL(query, QStringLiteral("SELECT 1 FROM dual"));
    EXPECT_EQ(api.RepAPI_GetPLSQLParser(query)->Text(), "SELECT 1 FROM dual");
    // Written out because failure() would give the message alone, and the error code matters here
    // too. FAIL() is reached if the call returns normally.
    try {
        api.RepAPI_GetPLSQL(field);
        FAIL();
    } catch (const FormsAPIException &e) {
        EXPECT_EQ(e.ErrorCode, 1);
        EXPECT_EQ(e.message(), QStringLiteral("This objecttype(%1) is not handled by RepAPI_GetPLSQL function!").arg(D2RRO_FIELD));
    }
    EXPECT_EQ(failure([&] { api.RepAPI_SetPLSQL(field, "x"); }), "This objecttype is not handled by RepAPI_SetPLSQL function!");

    EXPECT_EQ(api.RepGeneric_GetBoolPropString(field, prop("D2RP_VISIBLE")), BooleanTrueLabel);
    api.RepGeneric_SetBoolProp(field, prop("D2RP_VISIBLE"), false);
    EXPECT_EQ(api.RepGeneric_GetBoolPropString(field, prop("D2RP_VISIBLE")), BooleanFalseLabel);
    EXPECT_EQ(api.RepGeneric_GetConstName(D2RRO_QUERY), "QUERY");
    // A number that is no object type gives an empty text instead of an exception.
    EXPECT_EQ(api.RepGeneric_GetConstName(-1), QString());
    EXPECT_TRUE(api.RepAPI_IsSourceCodeProperty(D2RP_QRY_TXT));
    EXPECT_FALSE(api.RepAPI_IsSourceCodeProperty(D2RP_NAME));
    EXPECT_EQ(failure([&] { api.RepGeneric_SetDateProp(field, 0, QDateTime()); }), "REP-0099:Function is not yet implemented!");
    // The report is looked up before the function is refused: 0x0000000A has slot 0, while slots
    // start at 1, so the message is about the report.
    EXPECT_EQ(failure([&] { api.RepGeneric_SetDateProp(0x0000000A, 0, QDateTime()); }),
              "REP-0006:Can not locate Report for this object!");

    const d2fob group = named(report, "D2RRO_GROUP", "G_EMP");
    QStringList names;
    for (const auto &entry : api.RepAPI_getsubobjects(group, prop("D2RP_COLUMN"), true))
        names << entry.first;
    EXPECT_EQ(names, (QStringList{"EMPNO", "ENAME", "SAL"}));
    // Every object of the report hangs in a list of its owner: the group under its
    // query, the computed columns under their group, the layout objects under their
    // region or frame, the parameter fields under the parameter form.
    const auto namesIn = [&](d2fob owner, const char *list) {
        QStringList found;
        for (const auto &entry : api.RepAPI_getsubobjects(owner, prop(list), true))
            found << entry.first;
        return found;
    };
    // The same property answers in two ways: as an object property with the group's handle, and as
    // a list with the names of its members.
    EXPECT_EQ(api.RepGeneric_GetObjProp(query, prop("D2RP_GROUP")), group);
    EXPECT_EQ(namesIn(query, "D2RP_GROUP"), QStringList{"G_EMP"});
    EXPECT_EQ(namesIn(group, "D2RP_FORMULA_COLUMN"), QStringList{"CF_BONUS"});
    EXPECT_EQ(namesIn(group, "D2RP_SUMMARY_COLUMN"), QStringList{"CS_TOTAL_SAL"});
    const d2fob frame = named(report, "D2RRO_FRAME", "R_G_EMP");
    EXPECT_EQ(namesIn(frame, "D2RP_FIELD"), (QStringList{"F_ENAME", "F_SAL"}));
    // The body is reached as the owner of the frame, so no name is needed for it.
    const d2fob body = api.RepGeneric_GetObjProp(frame, D2RP_OWNER);
    EXPECT_EQ(api.RepGeneric_QueryType(body), D2RRO_BODY);
    EXPECT_EQ(namesIn(body, "D2RP_FRAME"), QStringList{"R_G_EMP"});
    EXPECT_EQ(namesIn(body, "D2RP_BOILERPLATE"), QStringList{"B_TITLE"});
    const d2fob form = api.RepGeneric_GetObjProp(report, prop("D2RP_PARAM_FORM"));
    EXPECT_EQ(namesIn(form, "D2RP_PARAM_FIELD"), QStringList{"PF_P_DEPTNO"});
    QStringList paths;
    // Property 0 does not pick a single list: the walk gathers the group's columns, then its
    // formula column, then its summary column.
    for (const auto &entry : api.RepAPI_getsubobjectsrecursive(group, 0, true))
        paths << entry.first;
    // Paths carry the plural labels of the metadata's label language; the group hangs
    // under its query in the data model.
    const auto plural = [](qint32 type) { return ReportsObjectTypeTable[size_t(type)].labelnamePlural; };
    // A path alternates plural label and object name. This one ends in a dot so that the parts
    // below the group can be appended.
    const QString groupPath = plural(D2RRO_REPORT_MODULE) + QStringLiteral(".EMP_REPORT.") + plural(D2RRO_DATA_MODEL)
                              + QStringLiteral(".DATA_MODEL.") + plural(D2RRO_QUERY) + QStringLiteral(".Q_EMP.")
                              + plural(D2RRO_GROUP) + QStringLiteral(".G_EMP.");
    const QString columns = groupPath + plural(D2RRO_GROUP_COLUMN) + u'.';
    EXPECT_EQ(paths, (QStringList{columns + "EMPNO", columns + "ENAME", columns + "SAL",
                                  groupPath + plural(D2RRO_FORMULA_COLUMN) + ".CF_BONUS",
                                  groupPath + plural(D2RRO_SUMMARY_COLUMN) + ".CS_TOTAL_SAL"}));
    const auto top = api.RepAPI_getsubobjects(report, 0, true);
    // Other objects hang directly under the report as well, so the check asks for presence and not
    // for the whole list.
    EXPECT_TRUE(std::any_of(top.begin(), top.end(), [](const auto &e) { return e.first == "BEFOREREPORT"; }));

    const d2fob library = api.RepAPI_AttachLib(report, QStringLiteral("/libs/util_lib.pll"));
    EXPECT_TRUE(ReportFromHandle(report)->Rexsource().contains("/libs/util_lib.pll"));
    api.RepAPI_DetachLib(library);
    EXPECT_FALSE(ReportFromHandle(report)->Rexsource().contains("/libs/util_lib.pll"));
    EXPECT_EQ(api.RepAPI_GetObjectName(report), "EMP_REPORT");
    // The library's handle is stale after the detach, and the Try form answers with an empty text.
    EXPECT_EQ(api.RepAPI_TryGetObjectName(library), QString());
}

} // namespace reportsfacadetest
