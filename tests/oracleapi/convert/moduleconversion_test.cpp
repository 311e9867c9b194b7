#include "../api/standin_fixture.h"

#include "core/process/childprocess.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/convert/conversiontimeout.h"
#include "oracleapi/convert/formscompiler.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using standinfixture::StandinTest;

namespace conversiontest {

// The first line of a FormsAPIException message: the text without the status line.
QString firstLine(const FormsAPIException &e)
{
    return e.message().section(QStringLiteral("\r\n"), 0, 0);
}

// Files of a folder whose name marks a set-aside old output.
QStringList asideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*QVRold*")}, QDir::Files);
}

} // namespace conversiontest

using conversiontest::firstLine;

TEST(FormsCompilerName, ByVersionCode)
{
    const struct
    {
        int code;
        const char *name;
    } cases[] = {{0, "f50gen32"}, {1, "f50gen32"}, {2, "ifcmp60"}, {3, "ifcmp60"}, {4, "ifcmp90"},
                 {5, "ifcmp90"},  {6, "frmcmp"},   {7, "frmcmp"},  {8, "frmcmp"}};
    for (const auto &c : cases)
        EXPECT_EQ(GetFormsCompilerName(c.code), QLatin1String(c.name)) << c.code;
    for (const int code : {-1, 9}) {
        try {
            GetFormsCompilerName(code);
            ADD_FAILURE() << code;
        } catch (const SystemException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid Forms version constant specified (ver=%1)").arg(code));
        }
    }
}

TEST_F(StandinTest, CounterpartNamesGoByTheExactExtensionFirst)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const struct
    {
        const char *input;
        const char *target;
    } cases[] = {
        {"/m/orders.fmb", "/m/orders.fmt"},  {"/m/MENU.MMB", "/m/MENU.mmt"},
        {"/m/std.olb", "/m/std.olt"},        {"/m/lib.pll", "/m/lib.pld"},
        {"/m/orders.FMT", "/m/orders.fmb"},  {"/m/menu.mmt", "/m/menu.mmb"},
        {"/m/std.olt", "/m/std.olb"},        {"/m/lib.pld", "/m/lib.pll"},
        // A backup of a library is judged by its kind.
        {"/m/lib.pll.bak", "/m/lib.pll.pld"},
        // Folder and base names that hold a binary extension do not turn a text form around.
        {"/fmb/orders_fmb.fmt", "/fmb/orders_fmb.fmb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(api.GetConversionTargetName(QLatin1String(c.input)), QLatin1String(c.target)) << c.input;

    const FormsAPIException e = raisedBy([&] { api.GetConversionTargetName(QStringLiteral("/m/notes.txt")); });
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
    EXPECT_EQ(firstLine(e), QStringLiteral("unknown file extension for conversion"));
}

TEST_F(StandinTest, InProcessConversionReplacesTheCounterpartOnlyWhenWritten)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    const QString text = m_work.write(QStringLiteral("orders.fmt"), "stale\n");

    EXPECT_EQ(api.API_ConvertFileInt(form), text);
    const QByteArray converted = testsupport::readAll(text);
    EXPECT_TRUE(converted.startsWith("DEFINE  F50MODULE"));

    // Back to binary beside a copy of the text: the same module again.
    const QString copy = m_work.file(QStringLiteral("again.fmt"));
    ASSERT_TRUE(QFile::copy(text, copy));
    const QString binary = api.API_ConvertFileInt(copy);
    EXPECT_EQ(binary, m_work.file(QStringLiteral("again.fmb")));
    EXPECT_EQ(api.API_ConvertFileInt(binary), copy);
    EXPECT_EQ(testsupport::readAll(copy), converted);

    m_env.set("STANDIN_FAIL", "d2fctxcf_ConvertFile");
    const FormsAPIException e = raisedBy([&] { api.API_ConvertFileInt(form); });
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
    EXPECT_EQ(firstLine(e), QStringLiteral("failed to convert file"));
    EXPECT_EQ(testsupport::readAll(text), converted);
    EXPECT_EQ(conversiontest::asideFiles(m_work.path()), QStringList());
}

TEST_F(StandinTest, CompilerConversionByKind)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TFormsAPI api;
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    const QString menu = m_work.file(QStringLiteral("orders_menu.mmb"));
    const QString objects = m_work.file(QStringLiteral("standard.olb"));

    EXPECT_EQ(api.API_ConvertFileExt(form), m_work.file(QStringLiteral("orders.fmt")));
    EXPECT_EQ(api.API_ConvertFileExt(menu), m_work.file(QStringLiteral("orders_menu.mmt")));
    QFile::remove(form);
    EXPECT_EQ(api.API_ConvertFileExt(m_work.file(QStringLiteral("orders.fmt"))), form);
    EXPECT_TRUE(QFile::exists(form));

    // A compiler that writes nothing fails the conversion and keeps the old
    // output; object libraries never reach the compiler.
    m_env.set("STANDIN_NO_OUTPUT", "frmcmp");
    const QByteArray before = testsupport::readAll(m_work.file(QStringLiteral("orders.fmt")));
    const FormsAPIException e = raisedBy([&] { api.API_ConvertFileExt(form); });
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
    EXPECT_EQ(firstLine(e), QStringLiteral("Conversion failed!"));
    EXPECT_EQ(testsupport::readAll(m_work.file(QStringLiteral("orders.fmt"))), before);
    EXPECT_EQ(api.API_ConvertFileExt(objects), m_work.file(QStringLiteral("standard.olt")));

    // A PL/SQL library that the compiler leaves unconverted goes through the
    // Reports converter instead.
    const QString library = m_work.file(QStringLiteral("orders_lib.pll"));
    EXPECT_EQ(api.API_ConvertFileExt(library), m_work.file(QStringLiteral("orders_lib.pld")));
    EXPECT_TRUE(QFile::exists(m_work.file(QStringLiteral("orders_lib.pld"))));

    const FormsAPIException missing = raisedBy([&] { api.API_ConvertFileExt(m_work.file(QStringLiteral("gone.fmb"))); });
    EXPECT_EQ(firstLine(missing), QStringLiteral("Error loading file <file not found>!"));
}

TEST_F(StandinTest, CompilerConversionPassesTheConnection)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    api.API_Connect(QStringLiteral("scott/tiger@orcl"));
    EXPECT_EQ(api.API_ConvertFileExt(form), m_work.file(QStringLiteral("orders.fmt")));
    // The compiler checks the connect string it is given: a home without the
    // database alias refuses it, which shows that it was passed on.
    m_env.set("TNS_ADMIN", m_work.path().toLocal8Bit());
    m_work.write(QStringLiteral("tnsnames.ora"), "OTHER = (SQLITE_FILE = /nonexistent.db)\n");
    EXPECT_EQ(firstLine(raisedBy([&] { api.API_ConvertFileExt(form); })), QStringLiteral("Conversion failed!"));
}

TEST_F(StandinTest, XMLConversionBothWaysWithEachScriptLayout)
{
    // 9i keeps its own script names in bin/, 10g keeps the later ones in
    // FORM1/bin/, 10g release 2 in bin/, 12c in FORM1/bin/. The scripts are
    // shell scripts and need the system's commands on the PATH.
    m_env.set("PATH", "/usr/bin:/bin");
    for (const char *key : {"9i", "10g", "10gR2", "12c"}) {
        SCOPED_TRACE(key);
        activate(QLatin1String(key));
        TFormsAPI api;
        const QString menu = copySample(QLatin1String(key), QStringLiteral("orders_menu.mmb"));
        const QString xml = m_work.file(QStringLiteral("orders_menu.xml"));
        EXPECT_EQ(api.API_ConvertFileXML(menu), xml);
        EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("orders_menu_mmb.xml"))));
        EXPECT_EQ(api.GetXMLModuleExtension(xml), QStringLiteral(".mmb"));
        QFile::remove(menu);
        EXPECT_EQ(api.API_ConvertFileXML(xml), menu);
        EXPECT_TRUE(QFile::exists(menu));
        QFile::remove(xml);
    }
}

TEST_F(StandinTest, XMLConversionFailures)
{
    activate(QStringLiteral("6i"));
    {
        TFormsAPI api;
        const FormsAPIException e = raisedBy([&] { api.API_ConvertFileXML(m_work.file(QStringLiteral("x.fmb"))); });
        EXPECT_EQ(firstLine(e), QStringLiteral("XML conversion not supported in this Oracle Forms version"));
    }
    m_env.set("PATH", "/usr/bin:/bin");
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const QString notAModule = m_work.write(QStringLiteral("data.xml"), "<?xml version=\"1.0\"?><data/>");
    EXPECT_EQ(firstLine(raisedBy([&] { api.API_ConvertFileXML(notAModule); })),
              QStringLiteral("XML file is not a valid Oracle Forms Module"));

    // A stale output and a stale file under the script's own name do not pass
    // for a result; both stay as they were.
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    const QString old = m_work.write(QStringLiteral("orders.xml"), "old output");
    const QString stale = m_work.write(QStringLiteral("orders_fmb.xml"), "stale script output");
    m_env.set("STANDIN_NO_OUTPUT", "frmf2xml");
    const FormsAPIException e = raisedBy([&] { api.API_ConvertFileXML(form); });
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
    EXPECT_EQ(firstLine(e), QStringLiteral("Conversion failed!"));
    EXPECT_EQ(testsupport::readAll(old), QByteArray("old output"));
    EXPECT_EQ(testsupport::readAll(stale), QByteArray("stale script output"));
    EXPECT_EQ(conversiontest::asideFiles(m_work.path()), QStringList());
}

TEST_F(StandinTest, ConsoleConversionRunsTheConverterAndChecksItsOutput)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    const QString text = m_work.file(QStringLiteral("orders.fmt"));
    EXPECT_EQ(api.API_ConvertFile(form), text);
    const QByteArray converted = testsupport::readAll(text);
    QFile::remove(text);
    EXPECT_EQ(api.API_ConvertFileInt(form), text);
    EXPECT_EQ(testsupport::readAll(text), converted);

    EXPECT_EQ(firstLine(raisedBy([&] { api.API_ConvertFile(m_work.file(QStringLiteral("gone.fmb"))); })),
              QStringLiteral("Error loading file [") + m_work.file(QStringLiteral("gone.fmb"))
                  + QStringLiteral("] <file not found>!"));
    const QString notes = m_work.write(QStringLiteral("notes.txt"), "x");
    EXPECT_EQ(firstLine(raisedBy([&] { api.API_ConvertFile(notes); })),
              QStringLiteral("unknown file extension for conversion"));

    // Both roads of the converter fail: the error is raised and the old text stays.
    m_env.set("STANDIN_FAIL", "d2fctxcf_ConvertFile");
    m_env.set("STANDIN_NO_OUTPUT", "frmcmp");
    const FormsAPIException e = raisedBy([&] { api.API_ConvertFile(form); });
    EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
    EXPECT_EQ(firstLine(e), QStringLiteral("Conversion failed!"));
    EXPECT_EQ(testsupport::readAll(text), converted);
}

// A hung console conversion ends with all it started: the converter's own
// compiler (in a session of its own) does not live on to write the output
// later, and the old output keeps its name throughout the run.
TEST_F(StandinTest, HungConsoleConversionEndsWithAllItStarted)
{
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    const QString text = m_work.write(QStringLiteral("orders.fmt"), "old text");
    const testsupport::TempDir records;
    const QString record = records.file(QStringLiteral("starts.txt"));
    m_env.set("STANDIN_RECORD_ARGV", record.toLocal8Bit());
    // The converter's in-process road fails and its compiler hangs.
    m_env.set("STANDIN_FAIL", "d2fctxcf_ConvertFile");
    m_env.set("STANDIN_HANG_MS", "-1:frmcmp");
    const testsupport::ScopedValue<int> limit(ConsoleConversionTimeoutMs, 6000);
    // Once the compiler runs, the old output is still under its name.
    QByteArray duringRun = "<the compiler was not seen running>";
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (testsupport::recordedStarts(record, QStringLiteral("frmcmp")).isEmpty())
            return;
        duringRun = testsupport::readAll(text);
        watch.stop();
    });
    watch.start(20);
    try {
        api.API_ConvertFile(form);
        ADD_FAILURE() << "nothing raised";
    } catch (const ProcessTimeoutError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Operation timed out"));
    }
    const QList<qint64> compilers = testsupport::recordedStarts(record, QStringLiteral("frmcmp"));
    ASSERT_EQ(compilers.size(), 1) << "the converter never reached its compiler";
    EXPECT_TRUE(testsupport::processEnded(compilers.first())) << "the converter's compiler outlived the time-out";
    EXPECT_EQ(duringRun, QByteArray("old text"));
    EXPECT_EQ(testsupport::readAll(text), QByteArray("old text"));
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("orders.fmb"), QStringLiteral("orders.fmt")}));
}

// Every other tool run has a limit too: a hung compiler, XML script or library
// generation fails with "Operation timed out" and leaves the old output as it was.
TEST_F(StandinTest, HungToolsTimeOutAndKeepTheOldOutput)
{
    m_env.set("PATH", "/usr/bin:/bin");
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TFormsAPI api;
    const d2fob library = api.API_LoadModule(m_work.file(QStringLiteral("orders_lib.pll")), false, false);
    const testsupport::ScopedValue<int> limit(ToolRunTimeoutMs, 300);
    const struct
    {
        const char *name;
        const char *tool;
        const char *output;
        std::function<void()> run;
    } cases[] = {
        {"compiler conversion", "frmcmp", "orders.fmt", [&] { api.API_ConvertFileExt(m_work.file(QStringLiteral("orders.fmb"))); }},
        {"XML script", "frmf2xml", "orders.xml", [&] { api.API_ConvertFileXML(m_work.file(QStringLiteral("orders.fmb"))); }},
        {"library generation", "frmcmp", nullptr, [&] {
             int errcode = 0;
             QString log;
             api.API_GenerateModuleLog2(library, false, errcode, log);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.output)
            m_work.write(QLatin1String(c.output), "old output");
        m_env.set("STANDIN_HANG_MS", QByteArray("-1:") + c.tool);
        try {
            c.run();
            ADD_FAILURE() << "nothing raised";
        } catch (const ProcessTimeoutError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Operation timed out"));
        }
        if (c.output) {
            EXPECT_EQ(testsupport::readAll(m_work.file(QLatin1String(c.output))), QByteArray("old output"));
        }
    }
}

// A read-only output is refused on every road, as saves refuse one, and stays as it was.
TEST_F(StandinTest, ConversionsRefuseAReadOnlyOutput)
{
    m_env.set("PATH", "/usr/bin:/bin");
    activate(QStringLiteral("12c"));
    TFormsAPI api;
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    const struct
    {
        const char *name;
        const char *output;
        std::function<QString()> run;
    } cases[] = {
        {"in process", "orders.fmt", [&] { return api.API_ConvertFileInt(form); }},
        {"compiler", "orders.fmt", [&] { return api.API_ConvertFileExt(form); }},
        {"XML script", "orders.xml", [&] { return api.API_ConvertFileXML(form); }},
        {"console converter", "orders.fmt", [&] { return api.API_ConvertFile(form); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = m_work.write(QLatin1String(c.output), "read-only output");
        ASSERT_TRUE(QFile::setPermissions(output, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const FormsAPIException e = raisedBy(c.run);
        EXPECT_EQ(e.ErrorCode, D2FS_FAIL);
        EXPECT_EQ(firstLine(e), QStringLiteral("Conversion failed, target file is read only!"));
        EXPECT_EQ(testsupport::readAll(output), QByteArray("read-only output"));
        QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(output);
    }
}
