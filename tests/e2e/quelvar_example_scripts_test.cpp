// The property explorer's example scripts of the sample form and report, as
// the example_scripts helper writes them, run by "quelvar SCRIPT" on the
// simulated 12c home: each ends with 0, logs no error and leaves the module as
// it was.
#include "quelvar_run_support.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// An unreadable file gives an empty array, while a readable one, even an empty file, gives a
// 16-byte digest. A module that vanishes or becomes unreadable between two calls therefore still
// shows as a difference.
QByteArray digestOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
}

class QuelvarExampleScripts : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        // Both search paths name the work folder, the same one that receives the sample copies
        // below and serves as the working folder of the runs.
        for (const char *name : {"FORMS_PATH", "FORMS60_PATH"})
            m_env.insert(QLatin1String(name), m_work.path());
        e2etest::copySamples(m_work);
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

} // namespace

TEST_P(QuelvarExampleScripts, EveryScriptOfTheModuleRuns)
{
    const QString module = m_work.file(QString::fromLatin1(GetParam()));
    const QString outDir = m_work.file(QStringLiteral("scripts/new"));
    QProcess helper;
    helper.setProcessEnvironment(m_env);
    helper.start(QStringLiteral(QUELVAR_EXAMPLE_SCRIPTS), {module, outDir});
    ASSERT_TRUE(helper.waitForFinished(120000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    // Listing a folder that does not exist gives an empty list. The two expectations below then
    // fail, so a helper that wrote nothing cannot pass through a loop of no rounds.
    const QStringList scripts = QDir(outDir).entryList({QStringLiteral("*.p2s")}, QDir::Files);
    EXPECT_TRUE(scripts.contains(QStringLiteral("LOC0-TEXT.p2s"))) << scripts.join(' ').toStdString();
    EXPECT_TRUE(scripts.contains(QStringLiteral("LOC1-OBJECT.p2s"))) << scripts.join(' ').toStdString();

    // Taken after the helper has ended, so the comparison at the end covers what the script runs
    // do to the module and not what the helper does.
    const QByteArray before = digestOf(module);
    for (const QString &name : scripts) {
        SCOPED_TRACE(name.toStdString());
        const QString script = QDir(outDir).filePath(name);
        const e2etest::Outcome outcome = e2etest::runQuelvar(
            m_env, m_work.path(),
            {QStringLiteral("HOMES=") + e2etest::homeOf(QStringLiteral("12c")), QStringLiteral("SCRIPT"),
             QStringLiteral("RUN=") + script});
        // The log is looked for beside the script: the last four characters, ".p2s", give way to
        // ".log", so LOC0-TEXT.p2s leads to LOC0-TEXT.log.
        const QString log = StringCollection->LoadStr(script.left(script.size() - 4) + QStringLiteral(".log"));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString() << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("[Error]"))) << log.toStdString();
    }
    // Compared once after the loop, so a failure tells that some script changed the module but not
    // which one.
    EXPECT_EQ(digestOf(module), before);
}

INSTANTIATE_TEST_SUITE_P(Samples, QuelvarExampleScripts, ::testing::Values("orders.fmb", "emp_report.rdf"));
