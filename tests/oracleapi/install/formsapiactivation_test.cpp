/*
 * Activates made-up Oracle homes and checks the process-wide state this touches: the current
 * version, home and description, the editor's tab size, and the variables ORACLE_HOME and PATH.
 * ActivationTest saves the globals, sets them to "nothing active" for the test and puts them back
 * afterwards. Activation by home raises an exception when it fails, while activation by version
 * reports a missing match through its argument. Both rely on the shared detecter, so a test that
 * wants a home to be detected sets the environment before it first uses the detecter.
 */
#include "core/system/systemexception.h"
#include "home_fixture.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapidetecter.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/formsapiversion.h"
#include "oracleapi/metadata/apiexceptions.h"

#include <gtest/gtest.h>

using homefixture::HomeLayout;
using homefixture::makeHome;

namespace activationtest {

// Installation tests that activate: the active installation is put back afterwards.
class ActivationTest : public homefixture::InstallTest
{
protected:
    // The base fixture is set up first. The globals are then saved before they are cleared, since
    // TearDown can restore only what was read here.
    void SetUp() override
    {
        InstallTest::SetUp();
        m_version = CurrentFormsAPIVersion;
        m_home = CurrentOracleHome;
        m_description = CurrentFormsAPIDescription;
        m_tabSize = EditorTabSize.load();
        CurrentFormsAPIVersion = -1;
        CurrentOracleHome.clear();
        CurrentFormsAPIDescription.clear();
        // Differs from the 4 that a test below sets in the environment, so a tab size taken over
        // on activation can be seen.
        EditorTabSize = 2;
    }
    // Undoes SetUp in reverse: the globals are restored first and the base fixture is taken down
    // last.
    void TearDown() override
    {
        CurrentFormsAPIVersion = m_version;
        CurrentOracleHome = m_home;
        CurrentFormsAPIDescription = m_description;
        EditorTabSize = m_tabSize;
        InstallTest::TearDown();
    }

    // Expects activation of home to fail with the message and to change nothing.
    void expectRefused(const QString &home, const QString &message)
    {
        // Read at the call and not in SetUp, because tests set a PATH of their own before they
        // come here.
        const QByteArray path = qgetenv("PATH");
        try {
            ActivateFormsAPIByHome(home);
            ADD_FAILURE() << "activated " << home.toStdString();
        } catch (const SystemException &e) {
            EXPECT_EQ(e.message(), message);
        }
        // These checks compare with the cleared state of SetUp and not with the state before the
        // call, so expectRefused cannot be used after a successful activation in the same test.
        EXPECT_EQ(CurrentFormsAPIVersion, -1);
        EXPECT_EQ(CurrentOracleHome, QString());
        EXPECT_EQ(qgetenv("PATH"), path);
        EXPECT_FALSE(qEnvironmentVariableIsSet("ORACLE_HOME"));
    }

private:
    int m_version = -1;
    QString m_home;
    QString m_description;
    int m_tabSize = 2;
};

} // namespace activationtest

using activationtest::ActivationTest;

TEST_F(ActivationTest, ActivatesAHomeGivenWithItsBinFolder)
{
    const QString home = makeHome(m_root, QStringLiteral("Fusion12"));
    m_env.set("ORACLE_HOME", home.toLocal8Bit());
    m_env.set("PATH", "/usr/bin");
    m_env.set("DE_PREFS_TABSIZE", "4");

    // The home is given with its bin folder and a trailing slash; the current home below must come
    // out without either.
    ActivateFormsAPIByHome(home + QStringLiteral("/bin/"));
    EXPECT_EQ(CurrentFormsAPIVersion, 8);
    EXPECT_EQ(CurrentOracleHome, home);
    EXPECT_EQ(CurrentFormsAPIDescription,
              QStringLiteral("Oracle Fusion Middleware 12c, 12.2.1.4.0(%1bit)").arg(ProgramBitness()));
    EXPECT_EQ(EditorTabSize.load(), 4);
    EXPECT_EQ(qgetenv("ORACLE_HOME"), home.toLocal8Bit());
    // The bin folder goes in front of the existing search path: "/usr/bin" becomes
    // "<home>/bin:/usr/bin".
    EXPECT_EQ(qgetenv("PATH"), (home + QStringLiteral("/bin:/usr/bin")).toLocal8Bit());
    ASSERT_NE(FormsAPIDetecter().CurrentVersion(), nullptr);
    // The detecter's entry keeps the bin folder, whereas CurrentOracleHome is the folder above it.
    EXPECT_EQ(FormsAPIDetecter().CurrentVersion()->OracleHome(), home + QStringLiteral("/bin"));
}

TEST_F(ActivationTest, ScansAHomeThatWasNotDetected)
{
    // Proves that the detecter knows no home yet, so the entry found later must come from the
    // activation itself.
    ASSERT_EQ(FormsAPIDetecter().Count(), 0);
    HomeLayout forms6i;
    forms6i.builder = QStringLiteral("ifbld60");
    forms6i.version = QStringLiteral("6.0.8.11.3");
    forms6i.libraryVersion = 3;
    const QString home = makeHome(m_root, QStringLiteral("dev6i"), forms6i);

    ActivateFormsAPIByHome(home);
    EXPECT_EQ(CurrentFormsAPIVersion, 3);
    EXPECT_EQ(CurrentOracleHome, home);
    ASSERT_EQ(FormsAPIDetecter().LogCount(), 1);
    // A folder scanned on demand is filed under poPATH, even though PATH does not name it.
    EXPECT_EQ(FormsAPIDetecter().Log(0).DirectoryOrigin(), poPATH);
    EXPECT_EQ(FormsAPIDetecter().Count(), 1);
}

TEST_F(ActivationTest, RefusesHomesWithoutAUsableInstallation)
{
    HomeLayout wrongBitness;
    // Takes the bitness this program does not have: 32 in a 64-bit program, otherwise 64.
    wrongBitness.bitness = ProgramBitness() == 64 ? 32 : 64;
    const QString disabled = makeHome(m_root, QStringLiteral("wide"), wrongBitness);
    m_env.set("PATH", (disabled + QStringLiteral("/bin")).toLocal8Bit());
    // The home is detected and listed, only disabled. That is why its refusal speaks of a location
    // that is not enabled and not of an unknown version.
    ASSERT_EQ(FormsAPIDetecter().Count(), 1);
    expectRefused(disabled, QStringLiteral("Invalid FormsAPI location '%1' - location is not enabled!").arg(disabled));

    // This folder is never created. It is refused with the same words as the home below, which
    // exists but lacks the library.
    const QString nothing = m_root.file(QStringLiteral("nothing"));
    expectRefused(nothing, QStringLiteral("Invalid FormsAPI location '%1' - can not detect the version").arg(nothing));

    HomeLayout noLibrary;
    noLibrary.libraryVersion = -1;
    const QString noLib = makeHome(m_root, QStringLiteral("nolib"), noLibrary);
    expectRefused(noLib, QStringLiteral("Invalid FormsAPI location '%1' - can not detect the version").arg(noLib));
}

TEST_F(ActivationTest, ByVersionTakesTheFirstEnabledMatchOrChangesNothing)
{
    HomeLayout wrongBitness;
    wrongBitness.bitness = ProgramBitness() == 64 ? 32 : 64;
    const QString disabled = makeHome(m_root, QStringLiteral("a_disabled"), wrongBitness);
    const QString first = makeHome(m_root, QStringLiteral("b_first"));
    const QString second = makeHome(m_root, QStringLiteral("c_second"));
    // The three homes hold the same version and the disabled one comes first, so a search for 8
    // has to pass over it and stop at the second.
    m_env.set("PATH", QStringLiteral("%1/bin:%2/bin:%3/bin").arg(disabled, first, second).toLocal8Bit());

    // No home of version 7 exists. The argument is set to -1 to tell the caller so, and no
    // exception is raised.
    int code = 7;
    ActivateFormsAPIByVersion(code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(CurrentFormsAPIVersion, -1);

    code = 8;
    ActivateFormsAPIByVersion(code);
    // On success the argument keeps the version that was asked for.
    EXPECT_EQ(code, 8);
    EXPECT_EQ(CurrentOracleHome, first);
}

TEST_F(ActivationTest, FailedProbeOfAForms5HomeChangesNothing)
{
    // The library file is there for detection but cannot be loaded.
    HomeLayout forms5;
    forms5.builder = QStringLiteral("f50des32");
    forms5.version = QStringLiteral("5.0.6.8.0");
    forms5.libraryVersion = 0;
    const QString home = makeHome(m_root, QStringLiteral("dev2000"), forms5);
    m_env.set("PATH", "/usr/bin");

    // Detection succeeds and the failure comes from loading the library, so the exception is a
    // FormsAPIException with code 0 and not the SystemException of a refused location.
    try {
        ActivateFormsAPIByHome(home);
        FAIL() << "activated a home whose library does not load";
    } catch (const FormsAPIException &e) {
        EXPECT_EQ(e.ErrorCode, 0);
        // Only the beginning is compared; whatever follows the line end is left open.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("The Oracle Forms Open C++ API dynamic link library failed to load! - %1/bin/libF50D2F32.so - \r\n")
                .arg(home)))
            << e.message().toStdString();
    }
    EXPECT_EQ(CurrentFormsAPIVersion, -1);
    EXPECT_EQ(CurrentOracleHome, QString());
    EXPECT_EQ(CurrentFormsAPIDescription, QString());
    // The environment must also be as it was, without the home's bin folder in PATH.
    EXPECT_EQ(qgetenv("PATH"), QByteArray("/usr/bin"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("ORACLE_HOME"));
    // No trace of the attempt may remain: no current entry, no counted API instance and no library
    // handle.
    EXPECT_EQ(FormsAPIDetecter().CurrentVersion(), nullptr);
    EXPECT_EQ(FormsAPIInstanceCount.load(), 0);
    EXPECT_EQ(FormsAPILibraryHandle, nullptr);
}
