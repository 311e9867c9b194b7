// The tools of the simulated homes, started the way the program starts them.
#include "standin_test_support.h"

#include "store/convert.h"
#include "store/formats.h"
#include "store/report_file.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace standin_test;

namespace {

// Only reaches tools directly under the home's bin folder. The XML scripts of some versions lie
// under FORM1/bin, so their test builds its paths from homeDir instead.
QString bin(const QString &version, const QString &tool)
{
    return homeDir(version) + QStringLiteral("/bin/") + tool;
}

// A command line as the program composes it, split as its process runner splits it.
int runCommand(const QString &command, const QString &workingDir = {}, const std::map<QString, QString> &env = {})
{
    // Splitting drops the double quotes and the extra spaces between arguments, so MODULE="a
    // b.fmb" arrives as the single argument MODULE=a b.fmb. The tests put the tool's own path in
    // without quotes, so a home path containing a space would be cut in two here.
    QStringList parts = QProcess::splitCommand(command);
    // Taking the program out leaves only its arguments in parts. The command must not be empty,
    // since takeFirst needs at least one element.
    const QString program = parts.takeFirst();
    return run(program, parts, workingDir, env);
}

// Reads a module file into memory so that a test can alter it. A failed load is recorded with
// EXPECT, because ASSERT cannot be used in a function that returns a value; the caller then goes
// on with whatever the module holds.
standin::Module moduleOf(const QString &file)
{
    standin::Module m;
    standin::ModuleForm form;
    std::string error;
    EXPECT_TRUE(standin::load_module_file(str(file), m, form, error)) << error;
    return m;
}

}  // namespace

TEST(StandinTools, FormsCompilerConvertsBothWaysWithTheProgramsCommandLine)
{
    testsupport::TempDir dir;
    const QString compiler = bin(QStringLiteral("12c"), QStringLiteral("frmcmp"));
    // Converts the module file into output and back, as the program's command lines do;
    // the first step is "Script" (binary to text) or "Parse" (text to binary).
    const auto roundTrip = [&](const QString &module, const QString &output, const char *type, bool script) {
        const QByteArray original = testsupport::readAll(module);
        // The four placeholders are filled by one arg call, so a percent sign inside a path is not
        // mistaken for a later placeholder.
        const QString line = compiler + QStringLiteral(" MODULE=\"%1\" logon=NO BATCH=YES OUTPUT_FILE=\"%2\" "
                                                       "MODULE_TYPE=%3  %4=yes");
        // With script true the first step gives Script and the second Parse; with script false the
        // order is reversed, because false == false selects Script for the second step.
        const auto step = [&](bool first) { return QLatin1String(first == script ? "Script" : "Parse"); };
        // A failed ASSERT leaves only the lambda, so the other round trip still runs.
        ASSERT_EQ(runCommand(line.arg(module, output, QLatin1String(type), step(true))), 0);
        // With the source gone, the final comparison can only read what the second command wrote.
        QFile::remove(module);
        ASSERT_EQ(runCommand(line.arg(output, module, QLatin1String(type), step(false))), 0);
        EXPECT_EQ(testsupport::readAll(module), original);
    };
    roundTrip(copySample(dir, QStringLiteral("12c"), QStringLiteral("orders.fmb")), dir.file(QStringLiteral("orders.fmt")),
              "FORM", true);
    // The plain text of a PL/SQL library goes through its binary form unchanged.
    roundTrip(dir.write(QStringLiteral("lib.pld"), "PROCEDURE p IS\r\nBEGIN\r\n  NULL;\r\nEND;\r\n-- after the end\r\n"),
              dir.file(QStringLiteral("lib.pll")), "LIBRARY", false);
}

TEST(StandinTools, FormsCompilerGeneratesOrLogsErrors)
{
    testsupport::TempDir dir;
    const QString compiler = bin(QStringLiteral("11g"), QStringLiteral("frmcmp"));
    const QString pll = copySample(dir, QStringLiteral("11g"), QStringLiteral("orders_lib.pll"));
    const QString plx = dir.file(QStringLiteral("orders_lib.plx"));
    ASSERT_EQ(runCommand(compiler + QStringLiteral(" MODULE=\"%1\" USERID=scott/tiger@orcl MODULE_TYPE=LIBRARY "
                                                   "COMPILE_ALL=YES BATCH=YES  OUTPUT_FILE=\"%2\"").arg(pll, plx)),
              0);
    EXPECT_TRUE(QFile::exists(plx));

    // A wrong password, and a module whose code does not compile, leave an error log instead.
    QFile::remove(plx);
    EXPECT_NE(runCommand(compiler + QStringLiteral(" MODULE=\"%1\" USERID=scott/nope@orcl MODULE_TYPE=LIBRARY "
                                                   "BATCH=YES OUTPUT_FILE=\"%2\"").arg(pll, plx)),
              0);
    // The file from the successful run was removed before this command, so finding one here would
    // mean the failed run had made it.
    EXPECT_FALSE(QFile::exists(plx));
    EXPECT_TRUE(testsupport::readAll(dir.file(QStringLiteral("orders_lib.err"))).contains("connect failed"));

    standin::Module m = moduleOf(pll);
    // Replaces the source of the first program unit with a package that lacks its END. The sample
    // library must hold at least one unit, as neither the chain nor the index is checked.
    m.root->chain("D2FP_LIB_PROG_UNIT")->objects[0]->set("D2FP_PGU_TXT",
                                                          standin::Value::str("PACKAGE p IS\n  x NUMBER;\n"));
    std::string error;
    ASSERT_TRUE(standin::write_file_atomic(str(pll), standin::write_binary(m), error));
    // Runs with logon=NO and no USERID, so the failure comes from the broken source and not from a
    // refused password.
    EXPECT_NE(runCommand(compiler + QStringLiteral(" MODULE=\"%1\" logon=NO MODULE_TYPE=LIBRARY BATCH=YES").arg(pll)), 0);
    EXPECT_FALSE(QFile::exists(plx));
    // The failed logon left a log at this same path, so its existence would prove nothing; the
    // text has to come from this run.
    EXPECT_TRUE(testsupport::readAll(dir.file(QStringLiteral("orders_lib.err"))).contains("ORDERS_UTIL"));
}

TEST(StandinTools, XmlScriptsConvertLosslesslyWhereTheVersionKeepsThem)
{
    // Script paths are relative to the home, because both the folder and the script names differ
    // between versions.
    struct Case {
        const char *version;
        const char *toXml;
        const char *fromXml;
    };
    const Case cases[] = {
        {"9i", "bin/iff2xml90.sh", "bin/ifxml2f90.sh"},
        {"10g", "FORM1/bin/frmf2xml.sh", "FORM1/bin/frmxml2f.sh"},
        {"10gR2", "bin/frmf2xml.sh", "bin/frmxml2f.sh"},
        {"12c", "FORM1/bin/frmf2xml.sh", "FORM1/bin/frmxml2f.sh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // A new folder for each version keeps one version's files from satisfying the checks of
        // the next.
        testsupport::TempDir dir;
        const QString version = QLatin1String(c.version);
        const QString mmb = copySample(dir, version, QStringLiteral("orders_menu.mmb"));
        const QByteArray original = testsupport::readAll(mmb);
        const QString home = homeDir(version) + QLatin1Char('/');
        ASSERT_EQ(runCommand(home + QLatin1String(c.toXml) + QStringLiteral(" OVERWRITE=YES \"%1\"").arg(mmb)), 0);
        // The script is given no output name: orders_menu.mmb is expected to become
        // orders_menu_mmb.xml in the same folder.
        const QString xml = dir.file(QStringLiteral("orders_menu_mmb.xml"));
        const QByteArray head = testsupport::readAll(xml).left(400);
        EXPECT_TRUE(head.contains("Module version=") && head.contains(D2F_XML_NAMESPACE_DOMAIN)
                    && head.contains("<MenuModule "));
        QFile::remove(mmb);
        // The way back has no output name either; orders_menu.xml is expected to yield
        // orders_menu.mmb, which was deleted just before so that the comparison reads a newly made
        // file.
        const QString renamed = dir.file(QStringLiteral("orders_menu.xml"));
        ASSERT_TRUE(QFile::rename(xml, renamed));
        ASSERT_EQ(runCommand(home + QLatin1String(c.fromXml) + QStringLiteral("  OVERWRITE=YES \"%1\"").arg(renamed)), 0);
        EXPECT_EQ(testsupport::readAll(mmb), original);
    }
}

TEST(StandinTools, ReportsConverterConvertsReportsAndGenerates)
{
    testsupport::TempDir dir;
    const QString converter = bin(QStringLiteral("12c"), QStringLiteral("rwconverter"));
    const QString rdf = copySample(dir, QStringLiteral("12c"), QStringLiteral("emp_report.rdf"));
    const QByteArray original = testsupport::readAll(rdf);
    const QString rex = dir.file(QStringLiteral("load.rex"));
    ASSERT_EQ(runCommand(converter + QStringLiteral(" stype=rdffile source=\"%1\" dtype=rexfile dest=\"%2\" batch=yes "
                                                    "overwrite=yes").arg(rdf, rex)),
              0);
    EXPECT_TRUE(testsupport::readAll(rex).startsWith("DEFINE  SRW2_REPORT\r\n"));
    QFile::remove(rdf);
    ASSERT_EQ(runCommand(converter + QStringLiteral(" stype=rexfile source=\"%1\" dest=\"%2\" userid=\"scott/tiger@orcl\" "
                                                    "dtype=rdffile batch=yes overwrite=yes").arg(rex, rdf)),
              0);
    EXPECT_EQ(testsupport::readAll(rdf), original);

    // Without dest, the result is expected beside the source under the same base name.
    ASSERT_EQ(runCommand(converter + QStringLiteral(" stype=rdffile source=\"%1\" dtype=xmlfile batch=yes overwrite=yes").arg(rdf)), 0);
    const QByteArray head = testsupport::readAll(dir.file(QStringLiteral("emp_report.xml"))).left(200);
    EXPECT_TRUE(head.contains("DTDVersion=") && head.contains("<report name="));

    // Generation writes its log to reports.log in the current folder.
    const QString rep = dir.file(QStringLiteral("emp_report.rep"));
    // The temporary folder is passed as working directory so that reports.log lands there, not
    // where the tests were started.
    ASSERT_EQ(runCommand(converter + QStringLiteral(" userid=\"scott/tiger@orcl\" stype=rdffile source=\"%1\" dtype=repfile "
                                                    "batch=yes overwrite=yes").arg(rdf),
                         dir.path()),
              0);
    EXPECT_TRUE(QFile::exists(rep));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("reports.log"))));
}

TEST(StandinTools, InjectedHangKeepsTheToolRunningUntilKilled)
{
    testsupport::TempDir dir;
    const QString fmb = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    // Uses QProcess directly because the test has to look at the tool, and kill it, while it is
    // still running.
    QProcess p;
    // Setting a process environment replaces the inherited one, so the variable is added to a copy
    // of the system's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The value is a time in milliseconds and a tool name; -1 hangs without end, while 300 below
    // ends by itself.
    env.insert(QStringLiteral("STANDIN_HANG_MS"), QStringLiteral("-1:frmcmp"));
    p.setProcessEnvironment(env);
    p.start(bin(QStringLiteral("12c"), QStringLiteral("frmcmp")),
            {QStringLiteral("MODULE=") + fmb, QStringLiteral("Script=yes")});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_FALSE(p.waitForFinished(500));
    // waitForFinished also returns false when the process is not running, so the state is checked
    // separately.
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    ASSERT_TRUE(p.waitForFinished());
    // The hang comes before the conversion, so a killed tool leaves no output.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("customers.fmt"))));

    // A finite hang delays the work, which then completes.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(run(bin(QStringLiteral("12c"), QStringLiteral("frmcmp")),
                  {QStringLiteral("MODULE=") + fmb, QStringLiteral("Script=yes")}, {},
                  {{QStringLiteral("STANDIN_HANG_MS"), QStringLiteral("300:frmcmp.exe")}}),
              0);
    // Only a lower bound is checked, since starting the process and converting add time of their
    // own.
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("customers.fmt"))));
}

TEST(StandinTools, InjectedSilenceWritesNothing)
{
    testsupport::TempDir dir;
    const QString fmb = copySample(dir, QStringLiteral("12c"), QStringLiteral("customers.fmb"));
    // The variable takes a comma-separated list of tools. The exit code stays 0, so a caller can
    // notice the missing output only by looking for the file.
    EXPECT_EQ(run(bin(QStringLiteral("12c"), QStringLiteral("frmcmp")),
                  {QStringLiteral("MODULE=") + fmb, QStringLiteral("Script=yes")}, {},
                  {{QStringLiteral("STANDIN_NO_OUTPUT"), QStringLiteral("rwconverter,frmcmp")}}),
              0);
    // Comparing the whole listing also catches a stray log, not just a missing or present
    // customers.fmt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("customers.fmb")});
}
