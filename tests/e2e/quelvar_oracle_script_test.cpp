// Scripts run by "quelvar SCRIPT" change and save forms and reports on the
// simulated homes; a second load, brevant's text form and the REX text of the
// saved report show the change.
#include "quelvar_run_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace oraclescripte2e {

// Prefixes every prompt of the form's items, saves form and report into a new
// folder, loads the form again and writes the prompts it finds there.
const char *const RenamePromptsScript = R"(
var f: FormsObject := API_LoadModule('%1/orders.fmb');
var items: TStringList := API_GetAllItemObjects(f);
var i: integer;
for i := 0 to items.Count - 1 do
  if Generic_HasProp(items.Objects[i], D2FP_PRMPT) and (Generic_GetTextProp(items.Objects[i], D2FP_PRMPT) <> '') then
    Generic_SetTextProp(items.Objects[i], D2FP_PRMPT, 'New ' + Generic_GetTextProp(items.Objects[i], D2FP_PRMPT));
API_SaveModule(f, '%1/out/orders.fmb');
API_DestroyModule(f);
f := API_LoadModule('%1/out/orders.fmb');
var blk: FormsObject := Generic_FindObj(f, 'ORDERS', D2FFO_BLOCK);
LogAdd(Generic_GetTextProp(Generic_FindObj(blk, 'ID', D2FFO_ITEM), D2FP_PRMPT));
LogAdd(Generic_GetTextProp(Generic_FindObj(blk, 'CUSTOMER_ID', D2FFO_ITEM), D2FP_PRMPT));
API_DestroyModule(f);
var r: integer := RepAPI_LoadModule('%1/emp_report.rdf');
RepGeneric_SetTextProp(RepGeneric_FindObj(r, 'BEFOREREPORT', D2RRO_PROG_UNIT), D2RP_NAME, 'BEFORE_RUN');
RepAPI_SaveModule(r, '%1/out/emp_report.rdf');
RepAPI_DestroyModule(r);
r := RepAPI_LoadModule('%1/out/emp_report.rdf');
RepAPI_SaveRex(r, '%1/out/emp_report.rex');
LogAdd(RepAPI_GetObjectName(RepGeneric_FindObj(r, 'BEFORE_RUN', D2RRO_PROG_UNIT)));
)";

// The parameter is the key of a simulated home, such as "12c". It picks the home, the samples
// folder and the code handed to brevant, so one test body serves each home. GoogleTest builds a
// new fixture for each instance, so the two runs share no folder.
class QuelvarOracleScriptRun : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        m_env = e2etest::environmentWithoutDisplayOrOracle();
        // The settings store, data, configuration and runtime folders all point into this
        // fixture's temporary folders, so a run neither reads nor changes those of the person who
        // starts the tests.
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(key()));
        // The saved form finds the modules it refers to on the Forms path.
        for (const char *name : {"FORMS_PATH", "FORMS60_PATH"})
            m_env.insert(QLatin1String(name), m_work.path());
        // The samples land directly in the work folder, where the script's '%1/orders.fmb' and
        // '%1/emp_report.rdf' look for them. A failed copy ends SetUp with a fatal failure, and
        // GoogleTest then skips the test body.
        const QDir samples(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/") + key());
        for (const QString &name : samples.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(samples.filePath(name), m_work.file(name))) << name.toStdString();
    }

    QString key() const { return QString::fromLatin1(GetParam()); }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

} // namespace oraclescripte2e

using oraclescripte2e::QuelvarOracleScriptRun;

TEST_P(QuelvarOracleScriptRun, AScriptChangesAndSavesAFormAndAReport)
{
    // The script names the folder many times, but always as %1, and one arg() call replaces every
    // occurrence of that marker. A second marker such as %2 would need its own argument.
    const QString script = m_work.write(QStringLiteral("rename_prompts.p2s"),
                                        QString::fromLatin1(oraclescripte2e::RenamePromptsScript).arg(m_work.path()).toUtf8());
    const e2etest::Outcome outcome = e2etest::runQuelvar(
        m_env, m_work.path(),
        {QStringLiteral("HOMES=") + e2etest::homeOf(key()), QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script});
    // The log carries the script's base name and lies beside it. It is read before the exit code
    // is checked so that a failed run can print it.
    const QString log = StringCollection->LoadStr(m_work.file(QStringLiteral("rename_prompts.log")));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString() << log.toStdString();
    QStringList lines = runlogtest::runLogLines(log);
    ASSERT_GE(lines.size(), 2);
    // Drops the first and last lines, which do not come from LogAdd: five lines become mid(1, 3),
    // the script's three. The size check above matters because mid() takes a length of -1 as "up
    // to the end".
    lines = lines.mid(1, lines.size() - 2);
    const QString indent(11, QLatin1Char(' '));
    // The lists must match in count and order: ID's prompt, CUSTOMER_ID's prompt, then the program
    // unit, as the script logs them.
    EXPECT_EQ(lines, (QStringList{indent + QStringLiteral("New Order"), indent + QStringLiteral("New Customer"),
                                  indent + QStringLiteral("BEFORE_RUN")}));

    // The saved form as brevant writes its text form.
    const QString code = key() == QLatin1String("12c") ? QStringLiteral("8") : QStringLiteral("3");
    QProcess brevant;
    brevant.setProcessEnvironment(m_env);
    brevant.start(QStringLiteral(QUELVAR_BREVANT), {code, m_work.file(QStringLiteral("out/orders.fmb"))});
    // Also false when brevant could not be started, so the exit code below is read only from a
    // process that has ended.
    ASSERT_TRUE(brevant.waitForFinished(60000));
    EXPECT_EQ(brevant.exitCode(), 0) << brevant.readAllStandardError().toStdString();
    const QString text = StringCollection->LoadStr(m_work.file(QStringLiteral("out/orders.fmt")));
    EXPECT_TRUE(text.contains(QStringLiteral("New Order"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("New Customer")));
    const QString rex = StringCollection->LoadStr(m_work.file(QStringLiteral("out/emp_report.rex")));
    EXPECT_TRUE(rex.contains(QStringLiteral("<<\"BEFORE_RUN\">>"))) << rex.left(400).toStdString();
    // The old name must be gone as well: a unit added under the new name beside the old one would
    // pass the check above.
    EXPECT_FALSE(rex.contains(QStringLiteral("<<\"BEFOREREPORT\">>")));
}

// A further key needs its own home and samples folder, and a look at the brevant code above, which
// gives 3 to every key but "12c".
INSTANTIATE_TEST_SUITE_P(Homes, QuelvarOracleScriptRun, ::testing::Values("12c", "6i"));
