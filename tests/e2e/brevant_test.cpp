// Runs the console converter as Quelvar does: a child process with a version
// code and a module file, judged by its exit code and the file it writes.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace brevante2e {

QString homeOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + key;
}

QString sampleOf(const QString &key, const QString &name)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/") + key + QLatin1Char('/') + name;
}

struct Outcome
{
    int exitCode = -1;
    QByteArray output;
};

// A machine whose installations are only those the test names: an empty
// registry, ORACLE_HOME and PATH as given, no injected faults.
class BrevantRun : public ::testing::Test
{
protected:
    void SetUp() override { resetMachine(); }

    void resetMachine()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"ORACLE_HOME", "NLS_LANG", "FORMS_PATH", "FORMS90_PATH", "FORMS60_PATH",
                                 "FORMS50_PATH", "TNS_ADMIN", "STANDIN_FAIL", "STANDIN_NO_OUTPUT", "STANDIN_HANG_MS"})
            m_env.remove(QLatin1String(name));
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    }

    // Installations on the PATH (first) and in ORACLE_HOME.
    void installations(const QString &oracleHome, const QStringList &onPath = {})
    {
        if (!oracleHome.isEmpty())
            m_env.insert(QStringLiteral("ORACLE_HOME"), oracleHome);
        QStringList path;
        for (const QString &home : onPath)
            path.append(home + QStringLiteral("/bin"));
        m_env.insert(QStringLiteral("PATH"), (path << QStringLiteral("/usr/bin:/bin")).join(QLatin1Char(':')));
    }

    Outcome run(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(QUELVAR_BREVANT), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput()};
    }

    QString copySample(const QString &key, const QString &name)
    {
        const QString target = m_work.file(name);
        EXPECT_TRUE(QFile::copy(sampleOf(key, name), target));
        return target;
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

} // namespace brevante2e

using brevante2e::BrevantRun;
using brevante2e::homeOf;

TEST_F(BrevantRun, InvalidArgumentsEndWithTwo)
{
    installations(homeOf(QStringLiteral("12c")));
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("8")},
                                         QStringList{QStringLiteral("abc"), form},
                                         QStringList{QStringLiteral("8"), form, QStringLiteral("extra")}}) {
        const brevante2e::Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(outcome.output, QByteArray());
    }
    EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("orders.fmt"))));
}

TEST_F(BrevantRun, ConvertsBothWaysWithTheOnlyInstallationWhateverWasRequested)
{
    // One 12c installation; the form's attached library and object library are absent.
    installations(homeOf(QStringLiteral("12c")));
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    const brevante2e::Outcome outcome = run({QStringLiteral("3"), form});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, QByteArray());
    const QString text = m_work.file(QStringLiteral("orders.fmt"));
    EXPECT_TRUE(testsupport::readAll(text).startsWith("DEFINE  F50MODULE"));

    QFile::remove(form);
    EXPECT_EQ(run({QStringLiteral("8"), text}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(form));
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files), QStringList({QStringLiteral("orders.fmb"), QStringLiteral("orders.fmt")}));
}

TEST_F(BrevantRun, ChoiceOfInstallation)
{
    const struct
    {
        const char *name;
        QString oracleHome;
        QStringList onPath;
        const char *code;
        const char *sampleKey;
        int exitCode;
    } cases[] = {
        {"no installation", QString(), {}, "8", "12c", 3},
        {"requested code not installed", homeOf(QStringLiteral("12c")), {homeOf(QStringLiteral("6i"))}, "7", "12c", 3},
        {"requested code among several", homeOf(QStringLiteral("12c")), {homeOf(QStringLiteral("6i"))}, "3", "6i", 0},
        {"5.2 asked as 1 is listed as 0", homeOf(QStringLiteral("52")), {}, "1", "52", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetMachine();
        installations(c.oracleHome, c.onPath);
        const QString form = m_work.file(QStringLiteral("%1.fmb").arg(QLatin1String(c.sampleKey)));
        QFile::remove(form);
        QFile::remove(m_work.file(QStringLiteral("%1.fmt").arg(QLatin1String(c.sampleKey))));
        ASSERT_TRUE(QFile::copy(brevante2e::sampleOf(QLatin1String(c.sampleKey), QStringLiteral("orders.fmb")), form));
        const brevante2e::Outcome outcome = run({QLatin1String(c.code), form});
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.output, QByteArray());
        EXPECT_EQ(QFile::exists(m_work.file(QStringLiteral("%1.fmt").arg(QLatin1String(c.sampleKey)))), c.exitCode == 0);
    }
}

TEST_F(BrevantRun, BothConversionRoadsFailingEndWithFour)
{
    installations(homeOf(QStringLiteral("12c")));
    const QString form = copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"));
    const QString old = m_work.write(QStringLiteral("orders.fmt"), "old text");
    m_env.insert(QStringLiteral("STANDIN_FAIL"), QStringLiteral("d2fctxcf_ConvertFile"));
    m_env.insert(QStringLiteral("STANDIN_NO_OUTPUT"), QStringLiteral("frmcmp"));
    const brevante2e::Outcome outcome = run({QStringLiteral("8"), form});
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_EQ(outcome.output, QByteArray());
    EXPECT_EQ(testsupport::readAll(old), QByteArray("old text"));

    // The in-process road alone failing is made up for by the compiler.
    m_env.remove(QStringLiteral("STANDIN_NO_OUTPUT"));
    EXPECT_EQ(run({QStringLiteral("8"), form}).exitCode, 0);
    EXPECT_TRUE(testsupport::readAll(old).startsWith("DEFINE  F50MODULE"));
}

TEST_F(BrevantRun, UnusableLibraryIsReportedOnOneLineAndFails)
{
    // A 12c home whose Forms API library is no library at all.
    const QString home = m_work.file(QStringLiteral("broken"));
    QDir().mkpath(home + QStringLiteral("/bin"));
    for (const QFileInfo &entry : QDir(homeOf(QStringLiteral("12c")) + QStringLiteral("/bin")).entryInfoList(QDir::Files)) {
        const QString target = home + QStringLiteral("/bin/") + entry.fileName();
        if (entry.fileName() == QLatin1String("libfrmd2f.so"))
            m_work.write(QStringLiteral("broken/bin/libfrmd2f.so"), "not a library");
        else
            ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), target));
    }
    const struct
    {
        QString home;
        const char *line;
    } cases[] = {
        {home, "FormsAPIException: The Oracle Forms Open C++ API dynamic link library failed to load! - "},
        {homeOf(QStringLiteral("12c-missing-entry")), "SystemException: Failed to locate "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        resetMachine();
        installations(c.home);
        const QString form = m_work.file(QStringLiteral("orders.fmb"));
        QFile::remove(form);
        ASSERT_TRUE(QFile::copy(brevante2e::sampleOf(QStringLiteral("12c"), QStringLiteral("orders.fmb")), form));
        const brevante2e::Outcome outcome = run({QStringLiteral("8"), form});
        EXPECT_EQ(outcome.exitCode, 5);
        EXPECT_TRUE(outcome.output.startsWith(c.line)) << outcome.output.toStdString();
        EXPECT_EQ(outcome.output.count('\n'), 1);
        EXPECT_TRUE(outcome.output.endsWith('\n'));
        EXPECT_FALSE(QFile::exists(m_work.file(QStringLiteral("orders.fmt"))));
    }
}
