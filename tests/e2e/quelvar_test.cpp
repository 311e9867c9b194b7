// Runs the GUI program as a user at a console does, without a display: start-up,
// the choice of the Forms installation, the answers to bad command lines and the
// exit codes. Each run has a registry store and a data folder of its own; under
// the sanitizer build every run must also end without a leak report.
#include "e2e_test_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include "core/system/registrypath.h"
#include "core/system/registrystore.h"

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace quelvare2e {

const QStringList SettingsKey = {QStringLiteral("Software"), QStringLiteral("Karvel"), QStringLiteral("Quelvar")};

using e2etest::Outcome;

// A machine without a display whose installations are only those the test
// names: an empty registry store, no Oracle variables, a data folder of its own.
class QuelvarRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_env = e2etest::environmentWithoutDisplayOrOracle();
        freshStore();
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    }

    // An empty registry store for the next runs.
    void freshStore()
    {
        m_registry = std::make_unique<testsupport::TempDir>();
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry->path());
    }

    // The first home is ORACLE_HOME, the others are found on the PATH.
    void installations(const QStringList &keys)
    {
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(keys.first()));
        QStringList path;
        for (qsizetype i = 1; i < keys.size(); ++i)
            path.append(e2etest::homeOf(keys.at(i)) + QStringLiteral("/bin"));
        m_env.insert(QStringLiteral("PATH"), (path << QStringLiteral("/usr/bin:/bin")).join(QLatin1Char(':')));
    }

    // Stores settings as an earlier run of the program would have saved them.
    void saveSettings(const QList<RegistryStore::Write> &writes)
    {
        const testsupport::ScopedEnvironmentVariable store("QUELVAR_REGISTRY_DIR", m_registry->path());
        RegistryStore(RegistryRoot::CurrentUser).writeValues(writes);
    }

    // Every file of the registry store with its bytes.
    QMap<QString, QByteArray> storeFiles() const
    {
        QMap<QString, QByteArray> files;
        const QDir dir(m_registry->path());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            files.insert(name, testsupport::readAll(dir.filePath(name)));
        return files;
    }

    // A run that does not end in time is killed and fails the test.
    Outcome run(const QStringList &arguments) { return e2etest::runQuelvar(m_env, m_work.path(), arguments); }

    std::unique_ptr<testsupport::TempDir> m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

// The usage that HELP prints and bad command lines repeat.
void expectUsage(const QString &text)
{
    EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: quelvar"))) << text.toStdString();
    for (const char *part : {"SEARCH", "COMPARE", "EXPLORE", "BATCH", "SCRIPT", "API=", "APILOCATION=", "HOMES=",
                             "DEBUGLOG=", "BASEDIR=", "FORMS_PATH=", "Exit codes:"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
}

} // namespace quelvare2e

using quelvare2e::Outcome;
using quelvare2e::QuelvarRun;

TEST_F(QuelvarRun, HelpWordsPrintTheUsageBeforeAnyInstallationIsChosen)
{
    // The title line of a plain start names the product and the build's version.
    installations({QStringLiteral("12c")});
    const QString title = run({}).output.section(QLatin1Char('\n'), 0, 0);
    ASSERT_TRUE(title.endsWith(QStringLiteral(" using Forms12c)"))) << title.toStdString();
    const QString productAndVersion = title.chopped(int(qstrlen(" using Forms12c)"))) + QLatin1Char(')');

    // Two installations and nothing saved: no choice is possible, and none is needed.
    freshStore();
    installations({QStringLiteral("12c"), QStringLiteral("6i")});
    for (const char *word : {"HELP", "H", "?", "help", "REPORT"}) {
        SCOPED_TRACE(word);
        const Outcome outcome = run({QLatin1String(word)});
        EXPECT_EQ(outcome.exitCode, 0);
        // The product and version first, as the title shows them ("Quelvar V4.1(1234)"), then the usage.
        EXPECT_EQ(outcome.output.section(QLatin1Char('\n'), 0, 0).toStdString(), productAndVersion.toStdString());
        EXPECT_TRUE(productAndVersion.contains(QRegularExpression(QStringLiteral("^Quelvar V\\d+\\.\\d+\\(\\d+\\)$"))))
            << productAndVersion.toStdString();
        quelvare2e::expectUsage(outcome.output.section(QStringLiteral("\n\n"), 1));
        EXPECT_EQ(outcome.errors.toStdString(), "");
    }
}

TEST_F(QuelvarRun, AHelperProcessStartEndsAtOnce)
{
    // No installation, no settings: nothing is chosen, loaded or written.
    const Outcome outcome = run({QStringLiteral("--type=renderer")});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output.toStdString(), "");
    EXPECT_EQ(outcome.errors.toStdString(), "");
    EXPECT_EQ(storeFiles(), (QMap<QString, QByteArray>()));
}

TEST_F(QuelvarRun, BadCommandLinesEndWithTwo)
{
    installations({QStringLiteral("12c")});
    const struct
    {
        QStringList arguments;
        const char *errorLine;
    } cases[] = {
        {{QStringLiteral("FROBNICATE")},
         "quelvar: FROBNICATE is neither a command nor an existing file: run quelvar HELP for the commands"},
        {{QStringLiteral("Nonexist.p2s")},
         "quelvar: Nonexist.p2s is neither a command nor an existing file: run quelvar HELP for the commands"},
        {{QStringLiteral("/API=13")}, "quelvar: Invalid/Unknown Forms API version specified in <\"/API=13\">!"},
        {{QStringLiteral("SEARCH"), QStringLiteral("API=13")},
         "quelvar: Invalid/Unknown Forms API version specified in <\"/API=13\">!"},
        // An option naming no usable installation does not fall through to another.
        {{QStringLiteral("API=9i")}, "quelvar: No usable Forms installation for <\"/API=9i\">!"},
        {{QStringLiteral("APILOCATION=/no/such/home")},
         "quelvar: No usable Forms installation for <\"/APILOCATION=/no/such/home\">!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.output.toStdString(), "");
        // One line, without the usage.
        EXPECT_EQ(outcome.errors.toStdString(), std::string(c.errorLine) + "\n");
    }
    EXPECT_EQ(storeFiles(), (QMap<QString, QByteArray>()));
}

TEST_F(QuelvarRun, OneInstallationIsChosenWithoutAQuestion)
{
    // The same home in ORACLE_HOME and on the PATH (as the run command sets it up) is one installation.
    for (const QStringList &homes : {QStringList{QStringLiteral("12c")}, QStringList{QStringLiteral("12c"), QStringLiteral("12c")}}) {
        SCOPED_TRACE(homes.join(QLatin1Char(' ')).toStdString());
        installations(homes);
        const Outcome outcome = run({});
        EXPECT_EQ(outcome.exitCode, 0);
        const QStringList lines = outcome.output.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Quelvar V"))) << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" using Forms12c)"))) << lines.at(0).toStdString();
        EXPECT_EQ(lines.at(1).toStdString(), "The main window needs a display: run quelvar HELP for the commands.");
        EXPECT_EQ(outcome.errors.toStdString(), "");
    }
}

TEST_F(QuelvarRun, FailedRunsEndWithTheirCodes)
{
    installations({QStringLiteral("12c")});
    const QString text = m_work.write(QStringLiteral("notes.txt"), "not a module\n");
    const QString form = m_work.write(QStringLiteral("orders.fmb"), QByteArray());
    const struct
    {
        QStringList arguments;
        int exitCode;
        const char *error;
    } cases[] = {
        {{text}, 1, "notes.txt is neither a script nor a Forms or Reports module"},
        // A command without its required options is refused.
        {{QStringLiteral("SEARCH")}, 2, "Command line parameter FILES=, DIRECTORY= or FILELIST= is required but was not found"},
        // A module opens in the explorer's page, which needs a display.
        {{form}, 3, "Opening a module needs a display"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.errors.contains(QLatin1String(c.error))) << outcome.errors.toStdString();
        EXPECT_EQ(outcome.output.toStdString(), "");
    }
}

TEST_F(QuelvarRun, TwoInstallationsAndNothingSavedEndWithThreeNamingBoth)
{
    installations({QStringLiteral("12c"), QStringLiteral("6i")});
    const Outcome outcome = run({});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.output.toStdString(), "");
    for (const QString &part : {QStringLiteral("Forms12c"), QStringLiteral("Forms6i"), e2etest::homeOf(QStringLiteral("12c")),
                                e2etest::homeOf(QStringLiteral("6i")), QStringLiteral("API="), QStringLiteral("APILOCATION=")})
        EXPECT_TRUE(outcome.errors.contains(part)) << part.toStdString() << "\n" << outcome.errors.toStdString();
    EXPECT_EQ(storeFiles(), (QMap<QString, QByteArray>()));
}

TEST_F(QuelvarRun, TheCommandLineAndTheSavedChoiceChooseAndLeaveTheStoreAsItWas)
{
    const auto dword = [](const char *name, qint32 value) {
        return RegistryStore::Write{quelvare2e::SettingsKey, QLatin1String(name), RegistryValue::fromInteger(value)};
    };
    const auto text = [](const char *name, const QString &value) {
        return RegistryStore::Write{quelvare2e::SettingsKey, QLatin1String(name), RegistryValue::fromString(value)};
    };
    const QString home6i = e2etest::homeOf(QStringLiteral("6i"));
    const struct
    {
        const char *name;
        QStringList arguments;
        QList<RegistryStore::Write> saved;
        int exitCode;
        const char *api;
    } cases[] = {
        {"API", {QStringLiteral("API=6i")}, {}, 0, "Forms6i"},
        {"API before a saved choice", {QStringLiteral("/API=6i")},
         {dword("FormsAPI_Version", 8), dword("FormsAPI_VersionDontAsk", 1)}, 0, "Forms6i"},
        {"APILOCATION", {QStringLiteral("APILOCATION=") + home6i}, {}, 0, "Forms6i"},
        {"saved version", {}, {dword("FormsAPI_Version", 3), dword("FormsAPI_VersionDontAsk", 1)}, 0, "Forms6i"},
        {"saved location", {}, {text("FormsAPI_Location", home6i), dword("FormsAPI_VersionDontAsk", 1)}, 0, "Forms6i"},
        {"saved version without don't-ask", {}, {dword("FormsAPI_Version", 3)}, 3, nullptr},
        {"saved version not installed", {}, {dword("FormsAPI_Version", 7), dword("FormsAPI_VersionDontAsk", 1)}, 3,
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        installations({QStringLiteral("12c"), QStringLiteral("6i")});
        if (!c.saved.isEmpty())
            saveSettings(c.saved);
        const QMap<QString, QByteArray> before = storeFiles();

        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        if (c.api) {
            const QString title = outcome.output.section(QLatin1Char('\n'), 0, 0);
            EXPECT_TRUE(title.endsWith(QStringLiteral(" using %1)").arg(QLatin1String(c.api)))) << title.toStdString();
        }
        EXPECT_EQ(storeFiles(), before);
    }
}

TEST_F(QuelvarRun, DebugLogStartsWithItsFirstLine)
{
    installations({QStringLiteral("12c")});
    const QString log = m_work.file(QStringLiteral("debug.log"));
    m_work.write(QStringLiteral("debug.log"), "an older log\n");
    const Outcome outcome = run({QStringLiteral("DEBUGLOG=") + log});
    EXPECT_EQ(outcome.exitCode, 0);
    const QString lines = QString::fromUtf8(testsupport::readAll(log));
    const QString first = lines.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(first.endsWith(QStringLiteral(" Log started"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("an older log")));
}
