#include "../api/standin_fixture.h"

#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using standinfixture::StandinTest;

TEST_F(StandinTest, GeneratesFormMenuAndLibraryExecutables)
{
    m_env.set("PATH", "/usr/bin:/bin");
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TFormsAPI api;
    const struct
    {
        const char *module;
        const char *executable;
    } cases[] = {{"orders.fmb", "orders.fmx"}, {"orders_menu.mmb", "orders_menu.mmx"}, {"orders_lib.pll", "orders_lib.plx"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        const d2fob module = api.API_LoadModule(m_work.file(QLatin1String(c.module)), false, false);
        // Both out parameters start with values that a success has to overwrite: -5 must become 0
        // and "x" must become an empty log.
        int errcode = -5;
        QString log = QStringLiteral("x");
        EXPECT_TRUE(api.API_GenerateModuleLog2(module, true, errcode, log));
        EXPECT_EQ(errcode, 0);
        EXPECT_EQ(log, QString());
        EXPECT_TRUE(QFile::exists(m_work.file(QLatin1String(c.executable))));
    }

    // An object library loads like the other modules but has no executable form, so generating it
    // raises an exception with code -1.
    const d2fob objects = api.API_LoadModule(m_work.file(QStringLiteral("standard.olb")), false, false);
    const FormsAPIException e = raisedBy([&] { api.API_GenerateModule(objects, false); });
    EXPECT_EQ(e.ErrorCode, -1);
    EXPECT_EQ(e.message(), QStringLiteral("Sorry, this type is not valid to generate an executable!"));
}

TEST_F(StandinTest, FailedFormGenerationGivesTheErrorLog)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TFormsAPI api;
    const d2fob form = api.API_LoadModule(m_work.file(QStringLiteral("orders.fmb")), false, false);
    const d2fob trigger = api.Generic_GetObjProp(form, D2FP_TRIGGER);
    ASSERT_NE(trigger, 0u);
    // A lone END; is not a PL/SQL block, so the form still loads but this trigger can no longer
    // compile.
    api.Generic_SetTextProp(trigger, D2FP_TRG_TXT, QStringLiteral("END;"));
    const QString errors = m_work.file(QStringLiteral("orders.err"));

    int errcode = 0;
    QString log;
    EXPECT_FALSE(api.API_GenerateModuleLog2(form, false, errcode, log));
    EXPECT_EQ(errcode, D2FS_GENFAILED);
    EXPECT_TRUE(log.startsWith(
        QStringLiteral("##Compile Error:\r\nORDERS.WHEN-NEW-FORM-INSTANCE: line 1: ")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\r\n")));
    // Finds a line feed that follows anything but a carriage return: "a\nb" would match, "a\r\nb"
    // does not.
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    // The messages reach the caller through the log, so no orders.err may stay behind in the work
    // folder.
    EXPECT_FALSE(QFile::exists(errors));
    EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("orders.fmx"))));
    // Generating the same broken form again must give the identical log, so the first failure may
    // leave nothing behind that alters the second.
    EXPECT_EQ(api.API_GenerateModuleLog(form, false), log);
    const FormsAPIException e = raisedBy([&] { api.API_GenerateModule(form, false); });
    EXPECT_EQ(e.ErrorCode, D2FS_GENFAILED);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Failed to generate executable\r\n")));

    // Compiling everything first goes on past the broken trigger: the log names
    // it and still holds the compiler's messages.
    EXPECT_FALSE(api.API_GenerateModuleLog2(form, true, errcode, log));
    EXPECT_TRUE(log.startsWith(QStringLiteral("##Compile Error:\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("failed to compile trigger object\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ORDERS.WHEN-NEW-FORM-INSTANCE: line 1: "))) << log.toStdString();
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    // Here the code only has to differ from 0; it is not tied to D2FS_GENFAILED as in the run
    // above.
    EXPECT_NE(errcode, 0);
}

TEST_F(StandinTest, FailedLibraryGenerationLeavesNoExecutable)
{
    m_env.set("PATH", "/usr/bin:/bin");
    activate(QStringLiteral("10g"));
    copySamples(QStringLiteral("10g"));
    TFormsAPI api;
    const QString library = m_work.file(QStringLiteral("orders_lib.pll"));
    const QString executable = m_work.file(QStringLiteral("orders_lib.plx"));
    const d2fob module = api.API_LoadModule(library, false, false);
    // An executable from an earlier run lies at the target. If it survived the failure, it could
    // be taken for the result of this run.
    m_work.write(QStringLiteral("orders_lib.plx"), "old executable");
    m_env.set("STANDIN_NO_OUTPUT", "ifcmp90");
    int errcode = 0;
    QString log;
    EXPECT_FALSE(api.API_GenerateModuleLog2(module, false, errcode, log));
    EXPECT_EQ(errcode, D2FS_GENFAILED);
    // With no compiler messages to add, the log is the heading line alone, still closed by CR LF.
    EXPECT_EQ(log, QStringLiteral("##Compile Error:\r\n"));
    EXPECT_FALSE(QFile::exists(executable));
}
