// Whole-program BATCH runs on copies of the 12c sample application, without a
// display: real compiles, conversions, version checks and library operations,
// the report, and the exit codes of bad input, refused connections and failed
// items.
#include "e2e_test_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace batche2e {

// What one finished run leaves to check. The -1 is not one of the exit codes these tests expect
// (0, 2, 3 and 4), so an Outcome that was never filled in cannot pass for a result.
struct Outcome
{
    int exitCode = -1;
    QString errors;
};

// A machine whose only installation is the simulated 12c home, with a copy of
// its sample modules in "src".
class QuelvarBatch : public ::testing::Test
{
protected:
    // Starts from the real environment and then overrides it, so each test sees the same machine.
    // A failed ASSERT here makes gtest skip the test body, so no test runs on a half-copied sample
    // folder.
    void SetUp() override
    {
        m_env = QProcessEnvironment::systemEnvironment();
        // Values inherited from the calling shell would change the results: a leftover
        // STANDIN_FAIL could make good compiles fail, and a DISPLAY would hide that BATCH has to
        // work without one. A test that wants one of these sets it again before it calls run().
        for (const char *name : {"NLS_LANG", "FORMS_PATH", "FORMS90_PATH", "TNS_ADMIN", "STANDIN_FAIL",
                                 "STANDIN_NO_OUTPUT", "STANDIN_HANG_MS", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(QLatin1String(name));
        // Settings and data go to a temporary folder, so a run neither reads nor changes those of
        // the person running the tests.
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_registry.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
        // Only the system folders, so that no other installation is found through the PATH.
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        const QDir samples(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c"));
        // QFile::copy creates no folders, so "src" has to exist before the loop.
        QDir().mkpath(src());
        for (const QString &name : samples.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(samples.filePath(name), src() + QLatin1Char('/') + name));
    }

    QString src() const { return m_work.file(QStringLiteral("src")); }
    QString path(const QString &name) const { return m_work.file(name); }
    QString report(const QString &name) const { return QString::fromUtf8(testsupport::readAll(path(name))); }

    // Runs the program once with BATCH put before the arguments and waits for its end. The
    // environment is taken from m_env at this moment, so changes a test makes to it count only if
    // they come before the call.
    Outcome run(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_work.path());
        process.start(QStringLiteral(QUELVAR_QUELVAR), QStringList{QStringLiteral("BATCH")} + arguments);
        // Two minutes at most. A run that hangs fails the test here, whatever exit code the caller
        // then compares.
        const bool finished = process.waitForFinished(120000);
        EXPECT_TRUE(finished) << arguments.join(QLatin1Char(' ')).toStdString();
        if (!finished) {
            // The second wait lets the killed process end before its exit code and remaining error
            // output are read.
            process.kill();
            process.waitForFinished();
        }
        const Outcome outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
        e2etest::expectNoSanitizerReport(outcome.errors);
        return outcome;
    }

    // Apart from m_work, so that settings files never turn up among the modules and reports. gtest
    // builds a new fixture for each test, so no test sees the files of another.
    testsupport::TempDir m_registry;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

TEST_F(QuelvarBatch, CompileEveryModuleOfAFolderIntoATargetFolder)
{
    const Outcome outcome = run({"MODE=COMPILE", "COMPILEALL", "USERID=scott/tiger@orcl", "DIRECTORY=" + src(),
                                 "FILEMASK=*.fmb;*.mmb;*.pll;*.rdf", "TARGETDIR=" + path("bin"), "OUT=" + path("r.htm")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // The target's extension follows the kind of module: .fmb gives .fmx, .mmb gives .mmx, .pll
    // gives .plx and .rdf gives .rep.
    for (const char *name : {"orders.fmx", "customers.fmx", "orders_menu.mmx", "orders_lib.plx", "db_lib.plx",
                             "emp_report.rep"})
        EXPECT_TRUE(QFileInfo(path("bin/") + QLatin1String(name)).isFile()) << name;
    const QString html = report(QStringLiteral("r.htm"));
    EXPECT_TRUE(html.contains(QStringLiteral("Batch Admin: Compiler")));
    // One row for each module the mask matches: two forms, one menu, two libraries and one report
    // make 6. The sample folder's .olb is left out by the mask. A module added to the samples
    // changes this number.
    EXPECT_EQ(html.count(QStringLiteral("class=\"SUCCESS\"")), 6) << html.toStdString();
    // The password from USERID must not reach the report.
    EXPECT_FALSE(html.contains(QStringLiteral("tiger")));
}

TEST_F(QuelvarBatch, FailedItemsEndWithFourAndTheLastGoodExecutableStays)
{
    // Stands in for the result of an earlier compile. Without TARGETDIR the executable belongs
    // beside its source, so this is the file a careless failed compile would overwrite or delete.
    QFile fmx(src() + QStringLiteral("/orders.fmx"));
    ASSERT_TRUE(fmx.open(QIODevice::WriteOnly));
    fmx.write("last good");
    fmx.close();
    m_env.insert(QStringLiteral("STANDIN_FAIL"), QStringLiteral("d2ffmdcf_CompileFile"));
    // Two items that fail for different reasons: the form through the failure set above, the
    // object library because its kind cannot be compiled. The report must still carry the
    // library's message although the form before it failed.
    const Outcome outcome = run({"MODE=COMPILE", "USERID=scott/tiger@orcl",
                                 "FILES=" + src() + "/orders.fmb," + src() + "/standard.olb", "OUT=" + path("r.json")});
    EXPECT_EQ(outcome.exitCode, 4) << outcome.errors.toStdString();
    EXPECT_EQ(testsupport::readAll(src() + QStringLiteral("/orders.fmx")), QByteArray("last good"));
    const QString json = report(QStringLiteral("r.json"));
    EXPECT_TRUE(json.contains(QStringLiteral("Object Libraries can not be compiled!"))) << json.toStdString();
}

TEST_F(QuelvarBatch, TheWorkbookGivesEachFileItsState)
{
    // The same failure as for the form above, but the library's compile does not depend on it. One
    // ERROR beside one SUCCESS is still enough for exit code 4.
    m_env.insert(QStringLiteral("STANDIN_FAIL"), QStringLiteral("d2ffmdcf_CompileFile"));
    const Outcome outcome = run({"MODE=COMPILE", "USERID=scott/tiger@orcl",
                                 "FILES=" + src() + "/orders.fmb," + src() + "/orders_lib.pll", "OUT=" + path("r.xlsx")});
    EXPECT_EQ(outcome.exitCode, 4) << outcome.errors.toStdString();
    QString workbook;
    ASSERT_TRUE(e2etest::workbookReads(path("r.xlsx"), workbook)) << workbook.toStdString();
    // The angle brackets tie each word to the whole text of a cell, so a longer text that merely
    // contains "ERROR" does not count.
    EXPECT_TRUE(workbook.contains(QStringLiteral(">State<"))) << workbook.toStdString();
    EXPECT_TRUE(workbook.contains(QStringLiteral(">ERROR<"))) << workbook.toStdString();
    EXPECT_TRUE(workbook.contains(QStringLiteral(">SUCCESS<"))) << workbook.toStdString();
}

TEST_F(QuelvarBatch, ConvertToXMLAndBackAndCheckTheVersions)
{
    // Three runs that feed each other: the XML written here is the input of the second run, and
    // the form made from it is checked by the third. Their order cannot change.
    Outcome outcome = run({"MODE=CONVERT", "CONVERTMODE=BinaryToXML", "DIRECTORY=" + src(), "FILEMASK=*.fmb;*.mmb",
                           "TARGETDIR=" + path("xml"), "OUT=" + path("r.txt")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_TRUE(QFileInfo(path("xml/orders.xml")).isFile());
    // The XML belongs in the target folder alone, not beside the source.
    EXPECT_FALSE(QFileInfo::exists(src() + QStringLiteral("/orders.xml")));

    // The mode is in lower case here and in mixed case above; both spellings have to be accepted.
    outcome = run({"MODE=CONVERT", "CONVERTMODE=xmltobinary", "FILES=" + path("xml/orders.xml"),
                   "TARGETDIR=" + path("back"), "OUT=" + path("r.txt")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();

    outcome = run({"MODE=CHECKVERSION", "FILES=" + path("back/orders.fmb") + "," + src() + "/customers.fmb",
                   "OUT=" + path("v.txt")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QString text = report(QStringLiteral("v.txt"));
    // One for each file, the converted form and the untouched one. The count is exact, so a
    // summary line with the same word would break it.
    EXPECT_EQ(text.count(QStringLiteral("SUCCESS")), 2) << text.toStdString();
}

TEST_F(QuelvarBatch, ExtractThePropertiesOfEveryModule)
{
    const Outcome outcome = run({"MODE=EXTRACT", "DIRECTORY=" + src(), "FILEMASK=*.fmb;*.mmb;*.olb",
                                 "TARGETDIR=" + path("props"), "OUT=" + path("r.xlsx")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    for (const char *name : {"orders.htm", "customers.htm", "orders_menu.htm", "standard.htm"})
        EXPECT_TRUE(QFileInfo(path("props/") + QLatin1String(name)).isFile()) << name;
    // A workbook is a ZIP archive, and those begin with "PK". This checks the kind of file only,
    // not its cells.
    EXPECT_TRUE(testsupport::readAll(path("r.xlsx")).startsWith("PK"));
}

TEST_F(QuelvarBatch, LibraryOperationSavesEveryModule)
{
    // Puts db_lib.pll in the place of orders_lib.pll in one form. TARGETDIR sends the saved form
    // to "out", so the copy in "src" is not the one looked at below.
    const Outcome outcome = run({"MODE=LIBRARYMANAGER", "OPERATION=replace", "EXISTINGLIBRARY=orders_lib.pll",
                                 "LIBRARY=db_lib.pll", "FILES=" + src() + "/orders.fmb", "TARGETDIR=" + path("out"),
                                 "OUT=" + path("r.xml")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_TRUE(QFileInfo(path("out/orders.fmb")).isFile());
    EXPECT_TRUE(report(QStringLiteral("r.xml")).contains(QStringLiteral("Library has been replaced")));
}

TEST_F(QuelvarBatch, BadInputEndsWithTwoBeforeAnythingIsWritten)
{
    const QString files = "FILES=" + src() + "/orders.fmb";
    // Each case has one mistake: no USERID, an unknown FILTER value, an export extension that is
    // not handled, and no files named. The third case gives a USERID so that the missing
    // connection is not reported first. Messages quote the value in capitals: "warnings" comes
    // back as WARNINGS.
    const struct
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{"MODE=COMPILE", files, "TARGETDIR=" + path("bin"), "OUT=" + path("r.htm")}, "Database connection is required"},
        {{"MODE=CHECKVERSION", files, "FILTER=warnings", "OUT=" + path("r.htm")},
         "BatchAdmin invalid parameter value <\"/FILTER=WARNINGS\">"},
        {{"MODE=COMPILE", "USERID=scott/tiger@orcl", files, "TARGETDIR=" + path("bin"), "OUT=" + path("result.pdf")},
         "Export failed, unhandled file extension <\".PDF\">"},
        {{"MODE=CHECKVERSION"}, "quelvar: Command line parameter FILES=, DIRECTORY= or FILELIST= is required but was not found"},
    };
    for (const auto &c : cases) {
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_TRUE(outcome.errors.contains(QLatin1String(c.message))) << outcome.errors.toStdString();
    }
    // All cases share one work folder, so a file written by any of them would still be found here
    // after the loop.
    EXPECT_FALSE(QFileInfo::exists(path("bin")));
    EXPECT_FALSE(QFileInfo::exists(path("r.htm")));
    EXPECT_FALSE(QFileInfo::exists(path("result.pdf")));
}

// Unlike the missing USERID above, which ends with 2, the connection is given here but turned
// down, and that has its own exit code.
TEST_F(QuelvarBatch, ARefusedConnectionEndsWithThreeAndNoReport)
{
    const Outcome outcome = run({"MODE=COMPILE", "USERID=scott/wrong@orcl", "FILES=" + src() + "/orders.fmb",
                                 "TARGETDIR=" + path("bin"), "OUT=" + path("r.htm")});
    EXPECT_EQ(outcome.exitCode, 3) << outcome.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("r.htm")));
    EXPECT_FALSE(QFileInfo::exists(path("bin/orders.fmx")));
    // The password is the word "wrong", so no error message may use that word, not even in another
    // sense.
    EXPECT_FALSE(outcome.errors.contains(QStringLiteral("wrong")));
}

} // namespace batche2e
