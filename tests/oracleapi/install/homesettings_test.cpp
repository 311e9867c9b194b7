/*
 * Checks where the settings of an Oracle home come from when the environment, the home's registry
 * key and a built-in default compete. Each test creates homes on disk, writes registry values
 * below the key named in oracle.key, then changes the environment and reads the setting again.
 * Functions that take no folder work on the global CurrentOracleHome, which a small scope object
 * switches and puts back.
 */
#include "home_fixture.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/homesettings.h"

#include <gtest/gtest.h>

using homefixture::HomeLayout;
using homefixture::InstallTest;
using homefixture::makeHome;

namespace homesettingstest {

// Makes a home the active one for the settings that read CurrentOracleHome.
class ActiveHome
{
public:
    // The old home is saved in the initialiser list, before the body overwrites the global.
    explicit ActiveHome(const QString &home) : m_previous(CurrentOracleHome) { CurrentOracleHome = home; }
    ~ActiveHome() { CurrentOracleHome = m_previous; }

private:
    QString m_previous;
};

} // namespace homesettingstest

TEST_F(InstallTest, NLSSettingComesFromRegistryDefaultOrEnvironment)
{
    const QString keyed = makeHome(m_root, QStringLiteral("keyed")) + QStringLiteral("/bin");
    HomeLayout noKey;
    noKey.oracleKey = false;
    const QString unkeyed = makeHome(m_root, QStringLiteral("unkeyed"), noKey) + QStringLiteral("/bin");

    EXPECT_EQ(GetOracleHomeRegistryKey(keyed), QStringLiteral("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\keyed"));
    // Without oracle.key the function returns this braced text in place of a key instead of
    // failing.
    EXPECT_EQ(GetOracleHomeRegistryKey(unkeyed), QStringLiteral("{%1/oracle.key file not found}").arg(unkeyed));

    // A key without NLS_LANG gives an empty setting; no key at all gives the default.
    EXPECT_EQ(GetNLSLang(keyed), QString());
    EXPECT_EQ(GetNLSLang(unkeyed), QStringLiteral("AMERICAN_AMERICA.WE8MSWIN1252"));

    // Written in lower case to show that the setting is returned in upper case.
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\keyed\\NLS_LANG"), QStringLiteral("german_germany.we8iso8859p15"));
    EXPECT_EQ(GetNLSLang(keyed), QStringLiteral("GERMAN_GERMANY.WE8ISO8859P15"));
    {
        // Cuts the four characters of "/bin", since CurrentOracleHome takes the home folder
        // itself.
        homesettingstest::ActiveHome active(keyed.chopped(4));
        EXPECT_EQ(GetNLSLanguage(), QStringLiteral("GERMAN"));
    }

    // The environment wins over the registry value of one home and over the default of the other.
    m_env.set("NLS_LANG", "french_france.al32utf8");
    EXPECT_EQ(GetNLSLang(keyed), QStringLiteral("FRENCH_FRANCE.AL32UTF8"));
    EXPECT_EQ(GetNLSLang(unkeyed), QStringLiteral("FRENCH_FRANCE.AL32UTF8"));
}

TEST_F(InstallTest, FormsPathVariablePrefersTheEnvironment)
{
    const QString bin = makeHome(m_root, QStringLiteral("paths")) + QStringLiteral("/bin");
    writeMachineValue(QStringLiteral("SOFTWARE\\ORACLE\\paths\\FORMS60_PATH"), QStringLiteral("/reg/60"));
    // Code 3 reads FORMS60_PATH. Code 8 does not, so it finds nothing and returns an empty string.
    EXPECT_EQ(GetFormsPathVariable(bin, 3), QStringLiteral("/reg/60"));
    EXPECT_EQ(GetFormsPathVariable(bin, 8), QString());
    m_env.set("FORMS60_PATH", "/env/60");
    EXPECT_EQ(GetFormsPathVariable(bin, 3), QStringLiteral("/env/60"));
    // A variable that is set but empty counts as absent, so the registry value shows again.
    m_env.set("FORMS60_PATH", "");
    EXPECT_EQ(GetFormsPathVariable(bin, 3), QStringLiteral("/reg/60"));
}

TEST_F(InstallTest, EditorTabSizeFromEnvironmentRegistryOrDefault)
{
    const QString home = makeHome(m_root, QStringLiteral("tabs"));
    homesettingstest::ActiveHome active(home);
    EXPECT_EQ(GetEditorTabSize(), 2);

    struct Case
    {
        const char *registry;     // nullptr: no value
        const char *environment;  // nullptr: not set
        int expected;
    };
    // A source that gives no positive number is passed over: "3" with "four" falls back to the
    // registry's 3, while "-1" without a registry value ends at the default 2. Blanks around a
    // number are ignored, as " 8 " shows.
    const Case cases[] = {
        {"3", nullptr, 3},
        {"", nullptr, 2},
        {"wide", nullptr, 2},
        {"0", nullptr, 2},
        {"3", "4", 4},
        {"3", " 8 ", 8},
        {"3", "four", 3},
        {nullptr, "-1", 2},
        {nullptr, "6", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.registry ? c.registry : "-") << " / " << (c.environment ? c.environment : "-"));
        const QString value = QStringLiteral("SOFTWARE\\ORACLE\\tabs\\DE_PREFS_TABSIZE");
        // The registry store lives through the whole loop, so a case without a value must
        // overwrite what the case before it wrote.
        if (c.registry)
            writeMachineValue(value, QString::fromLatin1(c.registry));
        else
            writeMachineValue(value, QString());
        if (c.environment)
            m_env.set("DE_PREFS_TABSIZE", c.environment);
        else
            m_env.unset("DE_PREFS_TABSIZE");
        EXPECT_EQ(GetEditorTabSize(), c.expected);
    }
}
