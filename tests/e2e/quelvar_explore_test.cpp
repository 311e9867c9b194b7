// Whole-program runs of "quelvar EXPLORE" on the simulated 12c home and its
// sample application; the reports are read back by strict readers.
#include "e2e_test_support.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace exploree2e {

struct Outcome
{
    // Differs from 0, so an outcome that no run has filled in is not taken for a success.
    int exitCode = -1;
    QString output;
    QString errors;
};

// A machine without a display whose one installation is the simulated 12c
// home, with a copy of the sample application as the working folder and an
// empty folder for the reports.
class ExploreRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_env = QProcessEnvironment::systemEnvironment();
        // The environment starts as a copy of the caller's, so settings from the developer's shell
        // would reach the program and change its result. They are removed before the test's own
        // values go in.
        for (const char *name : {"NLS_LANG", "FORMS_PATH", "FORMS90_PATH", "FORMS60_PATH", "FORMS50_PATH",
                                 "TNS_ADMIN", "STANDIN_FAIL", "STANDIN_NO_OUTPUT", "STANDIN_HANG_MS", "DISPLAY",
                                 "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(QLatin1String(name));
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
        const QDir samples(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c"));
        // QFile::copy does not overwrite and returns false when the target exists. A failed
        // assertion here ends SetUp, and the test body is then not run.
        for (const QString &name : samples.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(samples.filePath(name), m_work.file(name))) << name.toStdString();
    }

    // Runs start in the work folder, so a bare name such as orders.fmb means the copy there and
    // not the built sample.
    Outcome run(const QStringList &arguments) const { return runProgram(QStringLiteral(QUELVAR_QUELVAR), arguments); }

    // A run that does not end in time is killed and fails the test.
    Outcome runProgram(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_work.path());
        process.start(program, arguments);
        const bool finished = process.waitForFinished(60000);
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns an Outcome.
        EXPECT_TRUE(finished) << program.toStdString() << ' ' << arguments.join(QLatin1Char(' ')).toStdString();
        if (!finished) {
            // kill() only asks for the end of the process. The second wait lets it really end, so
            // that the exit status and the output read below are final.
            process.kill();
            process.waitForFinished();
        }
        // The exit code means something only after a normal exit. A crashed or killed program
        // fails here, whatever number the code holds.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        const Outcome outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                              QString::fromUtf8(process.readAllStandardError())};
        // The strict readers run through this function too, and their error output is judged by
        // the caller alone.
        if (program == QLatin1String(QUELVAR_QUELVAR))
            e2etest::expectNoSanitizerReport(outcome.errors);
        return outcome;
    }

    // Runs EXPLORE on a sample with a report in the report folder.
    Outcome explore(const QString &module, const QString &report, const QStringList &more = {}) const
    {
        // The report name becomes a full path in the report folder, so it does not depend on the
        // working folder. Extra arguments follow MODULE= and OUT=.
        return run(QStringList{QStringLiteral("EXPLORE"), QStringLiteral("MODULE=") + module,
                               QStringLiteral("OUT=") + m_reports.file(report)} +
                   more);
    }

    // Sorted by character codes.
    QStringList reportFiles() const
    {
        // Folders are listed along with files, so a stray folder left by an export also breaks the
        // comparisons with an expected list.
        QStringList files = QDir(m_reports.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        files.sort();
        return files;
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    // Kept apart from the work folder, which holds the samples and templates, so that a listing
    // shows just what the exports wrote.
    testsupport::TempDir m_reports;
    QProcessEnvironment m_env;
};

bool isPng(const QString &file)
{
    const QByteArray bytes = testsupport::readAll(file);
    // A PNG file starts with this eight-byte signature and ends with an IEND chunk, whose last
    // eight bytes are the type "IEND" and a four-byte checksum. Looking at both ends also catches
    // a picture that was cut short, which the signature alone would not.
    return bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.right(8).startsWith("IEND");
}

// The canvas pictures a JSON report lists: each beside the report and a PNG.
QStringList listedPictures(const QString &report)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(testsupport::readAll(report), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    QStringList names;
    // A report without a "Canvases" array gives an empty list and no failure. The test of modules
    // without canvases relies on that.
    for (const QJsonValue &canvas : json.object().value(QStringLiteral("Canvases")).toArray()) {
        const QString file = canvas[QStringLiteral("filename")].toString();
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(report).absolutePath());
        EXPECT_EQ(QFileInfo(file).fileName(), canvas[QStringLiteral("filenameshort")].toString());
        EXPECT_TRUE(isPng(file)) << file.toStdString();
        names << canvas[QStringLiteral("name")].toString();
    }
    return names;
}

// The order counts: the names are compared as a list with those in the JSON report, in the order
// in which the report gives them.
const QStringList ordersCanvases = {QStringLiteral("MAIN_CANVAS"), QStringLiteral("DETAIL_TABS_PAGE_LINES"),
                                    QStringLiteral("DETAIL_TABS_PAGE_NOTES")};

TEST_F(ExploreRun, EveryFormatIsReadByAStrictReader)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // The extension of the report name selects the format, and the spelling .HTML has to work like
    // .htm. The report's path is added as the reader's last argument, which the Python one-liners
    // see as sys.argv[1].
    const struct
    {
        const char *report;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"r.json", python, {QStringLiteral("-c"), QStringLiteral("import json,sys; json.load(open(sys.argv[1], encoding='utf-8'))")}},
        {"r.xml", QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout")}},
        {"r.htm", QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout")}},
        {"r.HTML", QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout")}},
        {"r.txt", python, {QStringLiteral("-c"), QStringLiteral("import sys; open(sys.argv[1], encoding='cp1252', errors='strict').read()")}},
        {"r.xlsx", python,
         {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys; ws = openpyxl.load_workbook(sys.argv[1]).active; "
                                               "assert ws['A2'].value.endswith('orders.fmb'), ws['A2'].value")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        const QString report = m_reports.file(QLatin1String(c.report));
        const Outcome outcome = explore(QStringLiteral("orders.fmb"), QLatin1String(c.report));
        // Fatal, since without a report the reader's complaint would only hide the real cause.
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const Outcome read = runProgram(c.program, c.arguments + QStringList{report});
        EXPECT_EQ(read.exitCode, 0) << read.errors.toStdString();
        // The exit code alone is not enough: a reader may print a complaint about the markup and
        // still end with 0.
        EXPECT_EQ(read.errors, QString());
    }
    // Only JSON and XML reports come with pictures, named after the report. The
    // XML report, written second, finds the JSON report's pictures under those
    // names and leaves them to it: its own take the next free names.
    QStringList expected;
    for (const char *report : {"r.HTML", "r.htm", "r.json", "r.txt", "r.xlsx", "r.xml"})
        expected << QLatin1String(report);
    // Two pictures for each canvas: MAIN_CANVAS gives r_MAIN_CANVAS.png from the JSON run and
    // r_MAIN_CANVAS_2.png from the XML run. With three canvases and six reports the folder holds
    // twelve entries.
    for (const QString &canvas : ordersCanvases)
        expected << QStringLiteral("r_") + canvas + QStringLiteral(".png") << QStringLiteral("r_") + canvas + QStringLiteral("_2.png");
    // Has to be the same order as in reportFiles(): by character code "r.HTML" comes before
    // "r.htm", and the names with "r." come before those with "r_".
    expected.sort();
    EXPECT_EQ(reportFiles(), expected);
    // Read after all the exports, so it also shows that the JSON report's pictures are still whole
    // once the XML export has run.
    EXPECT_EQ(listedPictures(m_reports.file(QStringLiteral("r.json"))), ordersCanvases);
    const QByteArray xml = testsupport::readAll(m_reports.file(QStringLiteral("r.xml")));
    for (const QString &canvas : ordersCanvases)
        EXPECT_TRUE(xml.contains((QStringLiteral("filenameshort=\"r_") + canvas + QStringLiteral("_2.png\"")).toUtf8()));

    // Module text is escaped: a where clause and a trigger of the form compare with ">" and "<=".
    const QByteArray html = testsupport::readAll(m_reports.file(QStringLiteral("r.htm")));
    // The escaped form must be present and the raw form absent. The first shows that the text
    // reached the report at all, the second that no place in it writes the text unescaped.
    EXPECT_TRUE(html.contains("quantity &gt; 0")) << html.size();
    EXPECT_TRUE(html.contains("quantity &lt;= 0"));
    EXPECT_FALSE(html.contains("quantity > 0"));
    EXPECT_FALSE(html.contains("quantity <= 0"));
}

TEST_F(ExploreRun, FiltersAndModulesWithoutCanvases)
{
    // A report module and a library have no canvases; the library loads once connected.
    const struct
    {
        const char *module;
        QStringList more;
    } cases[] = {
        {"emp_report.rdf", {QStringLiteral("FILTER=objects")}},
        {"db_lib.pll", {QStringLiteral("USERID=scott/tiger@orcl"), QStringLiteral("FILTER=Changed")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        // The module's own extension stays in the name, as in emp_report.rdf.json, and explore()
        // builds the same path again from the file name.
        const QString report = m_reports.file(QLatin1String(c.module) + QStringLiteral(".json"));
        const Outcome outcome = explore(QLatin1String(c.module), QFileInfo(report).fileName(), c.more);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        EXPECT_EQ(listedPictures(report), QStringList());
        EXPECT_FALSE(testsupport::readAll(report).contains("\"HasCanvases\""));
    }
    // One report for each of the two modules and nothing else, so no picture was written for
    // either.
    EXPECT_EQ(reportFiles().size(), 2);
}

TEST_F(ExploreRun, BadInputEndsWithTwoAndWritesNothing)
{
    // The template has a HEADER part, opened and closed by the same marker line, but no CONTENTROW
    // part, which is the one the last case expects the error to name.
    const QString noParts = m_work.write(QStringLiteral("parts.txt"), "===#HEADER#===\nh\n===#HEADER#===\n");
    const QString json = QStringLiteral("OUT=") + m_reports.file(QStringLiteral("r.json"));
    const struct
    {
        QStringList arguments;
        // A part of the expected error output. The filter value is told in capitals, "none" as
        // "NONE", while the extension ".XLS" is told as it was given.
        const char *error;
    } cases[] = {
        {{json}, "Command line parameter MODULE= is required but was not found"},
        {{QStringLiteral("MODULE=orders.fmb"), json, QStringLiteral("FILTER=none")},
         "Property Explorer Invalid Parameter value <\"/FILTER=NONE\">"},
        {{QStringLiteral("MODULE=missing.fmb"), json}, "quelvar: Invalid parameter: File \"missing.fmb\" does not exist"},
        {{QStringLiteral("MODULE=") + m_work.path(), json}, "is a folder, not a module file"},
        {{QStringLiteral("MODULE=orders.fmb"), QStringLiteral("OUT=") + m_reports.file(QStringLiteral("r.XLS"))},
         "Export failed, unhandled file extension <\".XLS\">"},
        {{QStringLiteral("MODULE=orders.fmb"), QStringLiteral("OUT=") + m_reports.file(QStringLiteral("r.txt")),
          QStringLiteral("TEMPLATE=") + noParts},
         "has no part \"CONTENTROW\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = run(QStringList{QStringLiteral("EXPLORE")} + c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.contains(QString::fromUtf8(c.error))) << outcome.errors.toStdString();
        // The cases share one report folder, so this is checked after each of them and a leftover
        // is charged to the case that wrote it.
        EXPECT_EQ(reportFiles(), QStringList());
    }
}

TEST_F(ExploreRun, ModulesThatDoNotLoadEndWithThreeAndWriteNothing)
{
    m_work.write(QStringLiteral("broken.fmb"), "not a module");
    // The library is a sound sample that is run here without USERID=. With a connection the same
    // file loads, as the test of filters shows.
    for (const char *module : {"broken.fmb", "db_lib.pll"}) {
        SCOPED_TRACE(module);
        const Outcome outcome = explore(QLatin1String(module), QStringLiteral("r.xml"));
        EXPECT_EQ(outcome.exitCode, 3);
        EXPECT_FALSE(outcome.errors.isEmpty());
        EXPECT_EQ(reportFiles(), QStringList());
    }
    // The interactive road needs the explorer's pages.
    EXPECT_EQ(run({QStringLiteral("EXPLORE"), QStringLiteral("MODULE=orders.fmb")}).exitCode, 3);
}

// A value column of five characters leaves no room for the text of numbered
// lines: the export still ends.
TEST_F(ExploreRun, ATextTemplateWithANarrowValueColumnEnds)
{
    // The numbering "0001:" is itself five characters long and fills the column completely, so
    // nothing of the line's text fits beside it.
    const QString narrow = m_work.write(QStringLiteral("narrow.txt"),
                                        "===#HEADER#===\n{#FILENAME}\n===#HEADER#===\n"
                                        "===#CONTENTROW#===\n{#OBJECTNAME} {#PROPVAL WIDTH=5}\n===#CONTENTROW#===\n"
                                        "===#FOOTER#===\nend\n===#FOOTER#===\n");
    // An export that never ended would be stopped by the time limit in runProgram() and fail
    // there.
    const Outcome outcome = explore(QStringLiteral("orders.fmb"), QStringLiteral("n.txt"),
                                    {QStringLiteral("TEMPLATE=") + narrow});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QByteArray text = testsupport::readAll(m_reports.file(QStringLiteral("n.txt")));
    EXPECT_TRUE(text.contains("0001:")) << text.left(300).toStdString();
    // The footer is the last part written, so its presence at the very end shows that the export
    // ran through. The template's "\n" comes out as "\r\n" in the report.
    EXPECT_TRUE(text.endsWith("end\r\n"));
}

} // namespace exploree2e
