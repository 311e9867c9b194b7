// The shipped tutorial scripts run unattended by "quelvar SCRIPT" on the
// simulated 12c home and its sample modules, as the tutorial list tells its
// users: each ends with 0, logs what it promises, writes only below OUTDIR and
// leaves the modules it reads as they were.
#include "quelvar_run_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString shippedScripts = QStringLiteral(QUELVAR_BINARY_DIR "/bin/Scripts");
// Expected lines are compared whole, so these eleven blanks must match exactly what a line in the
// run log keeps in front of its text.
const QString indent(11, QLatin1Char(' '));

// Every file below the folder with the digest of its content.
QMap<QString, QByteArray> folderDigests(const QString &folder)
{
    // Keyed by path relative to the folder, so two maps compare equal only if the same files exist
    // with the same content: an added, removed, renamed or rewritten file makes them differ. The
    // order in which the iterator finds the files plays no part, as QMap sorts its keys.
    QMap<QString, QByteArray> digests;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            digests.insert(QDir(folder).relativeFilePath(file), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5));
    }
    return digests;
}

// What one run leaves behind: lines serves the exact comparisons, log the searches for a phrase
// and the failure messages.
struct TutorialRun
{
    e2etest::Outcome outcome;
    QStringList lines; // the run log without times, start and end lines
    QString log;
};

// GoogleTest builds a new fixture for each test, so no folder is shared between tests. Runs within
// one test do share them, which lets a second run read the module that the first one saved.
class QuelvarTutorialScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
        // A fixed PATH keeps programs in other folders of the developer's own PATH from being
        // picked up by a run.
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        for (const char *name : {"FORMS_PATH", "FORMS60_PATH"})
            m_env.insert(QLatin1String(name), m_samples.path());
        e2etest::copySamples(m_samples);
    }

    QString sample(const QString &name) const { return m_samples.file(name); }
    // The first test accepts this folder by its literal name "out" in the work folder, so a rename
    // here has to be made there as well.
    QString outDir() const { return m_work.file(QStringLiteral("out")); }

    // Runs a shipped tutorial with the fields given; the run log goes to the
    // work folder, so the shipped folder stays as it is.
    TutorialRun run(const QString &script, const QStringList &fields)
    {
        // ListBlocks.p2s logs to ListBlocks.log, so a second run of the same script within a test
        // uses the same file name.
        const QString log = m_work.file(QFileInfo(script).completeBaseName() + QStringLiteral(".log"));
        // Without this, a run that fails before it logs could be judged by the log of the run
        // before it.
        QFile::remove(log);
        TutorialRun result;
        result.outcome = e2etest::runQuelvar(
            m_env, m_work.path(),
            QStringList{QStringLiteral("HOMES=") + e2etest::homeOf(QStringLiteral("12c")), QStringLiteral("SCRIPT"),
                        QStringLiteral("RUN=") + shippedScripts + QLatin1Char('/') + script,
                        QStringLiteral("LOG=") + log}
                + fields);
        result.log = StringCollection->LoadStr(log);
        const QStringList lines = runlogtest::runLogLines(result.log);
        // Drops the first and last line: of five lines, mid(1, 3) keeps the middle three. With
        // fewer than two there is nothing to strip and lines stays empty.
        if (lines.size() >= 2)
            result.lines = lines.mid(1, lines.size() - 2);
        return result;
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_samples;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(QuelvarTutorialScripts, EveryTutorialRunsOnTheSampleFormAndWritesOnlyBelowOutdir)
{
    const QStringList scripts = QDir(shippedScripts).entryList({QStringLiteral("*.p2s")}, QDir::Files, QDir::Name);
    // A missing or empty folder gives an empty list, and the loop below would then pass without
    // running anything. The bound is a minimum, so further tutorials can be added without a change
    // here.
    ASSERT_GE(scripts.size(), 8);
    const QMap<QString, QByteArray> samplesBefore = folderDigests(m_samples.path());
    for (const QString &script : scripts) {
        SCOPED_TRACE(script.toStdString());
        // The local variable run hides the method of the same name already in its own initializer,
        // hence this->run.
        const TutorialRun run =
            this->run(script, {QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb")),
                               QStringLiteral("OUTDIR=") + outDir()});
        EXPECT_EQ(run.outcome.exitCode, 0) << run.outcome.errors.toStdString() << run.log.toStdString();
        // Checked besides the exit code, so a script that logs an error and still ends with 0
        // fails too.
        EXPECT_FALSE(run.log.contains(QLatin1String("[Error]"))) << run.log.toStdString();
        // Nothing but the run logs and the output folder appears in the work folder.
        for (const QString &entry : QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_TRUE(entry == QLatin1String("out") || entry.endsWith(QLatin1String(".log"))) << entry.toStdString();
    }
    EXPECT_EQ(folderDigests(m_samples.path()), samplesBefore);
    // The keys are relative paths, so a log in a subfolder is found as well.
    EXPECT_TRUE(folderDigests(shippedScripts).keys().filter(QStringLiteral(".log")).isEmpty());
}

TEST_F(QuelvarTutorialScripts, ListBlocksLogsTheModuleAndItsBlocksBothWays)
{
    const TutorialRun run = this->run(QStringLiteral("ListBlocks.p2s"),
                                      {QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb")),
                                       QStringLiteral("OUTDIR=") + outDir()});
    ASSERT_EQ(run.outcome.exitCode, 0) << run.log.toStdString();
    // The two blocks are expected twice, once for each way the script lists them. The whole list
    // is compared, so order counts and an extra line fails.
    const QStringList expected = {QStringLiteral("Module: ORDERS"), QStringLiteral("Block: ORDERS"),
                                  QStringLiteral("Block: ORDER_LINES"), QStringLiteral("Block: ORDERS"),
                                  QStringLiteral("Block: ORDER_LINES")};
    QStringList lines;
    for (const QString &line : expected)
        lines.append(indent + line);
    EXPECT_EQ(run.lines, lines);
}

TEST_F(QuelvarTutorialScripts, SimpleQvarSavesTheRenamedModuleUnderItsNewNameAndNeverOverItsInput)
{
    // Not const, because the later runs of this test are assigned to the same variable.
    TutorialRun run = this->run(QStringLiteral("Simple_QVAR.p2s"),
                                {QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb")),
                                 QStringLiteral("NEWNAME=Order_Entry"), QStringLiteral("OUTDIR=") + outDir()});
    ASSERT_EQ(run.outcome.exitCode, 0) << run.log.toStdString();
    // The file name is the new name in lower case, while the module inside carries it in upper
    // case: NEWNAME=Order_Entry gives order_entry.fmb and ORDER_ENTRY.
    const QString saved = outDir() + QStringLiteral("/order_entry.fmb");
    ASSERT_TRUE(QFileInfo(saved).isFile()) << run.log.toStdString();
    EXPECT_TRUE(run.lines.contains(indent + QStringLiteral("Saved as ") + saved)) << run.log.toStdString();

    // The saved copy carries the new name.
    run = this->run(QStringLiteral("ListBlocks.p2s"), {QStringLiteral("MODULE=") + saved});
    ASSERT_EQ(run.outcome.exitCode, 0) << run.log.toStdString();
    // value(0) yields an empty string for an empty list, so a run without lines fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(run.lines.value(0), indent + QStringLiteral("Module: ORDER_ENTRY"));

    // A target that is the module itself is refused before anything is written.
    const QMap<QString, QByteArray> before = folderDigests(m_samples.path());
    // By the same naming, ORDERS becomes orders.fmb, and with OUTDIR set to the samples folder
    // that is the very file given as MODULE.
    run = this->run(QStringLiteral("Simple_QVAR.p2s"), {QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb")),
                                                        QStringLiteral("NEWNAME=ORDERS"),
                                                        QStringLiteral("OUTDIR=") + m_samples.path()});
    EXPECT_NE(run.outcome.exitCode, 0);
    // A nonzero exit code alone could come from another failure; the message shows that this
    // refusal caused it.
    EXPECT_TRUE(run.log.contains(QLatin1String("is the module itself"))) << run.log.toStdString();
    EXPECT_EQ(folderDigests(m_samples.path()), before);
}

TEST_F(QuelvarTutorialScripts, FontSizesLogsEachChangedTextAndSavesTheChange)
{
    TutorialRun run = this->run(QStringLiteral("FontSizes.p2s"),
                                {QStringLiteral("MODULE=") + sample(QStringLiteral("orders.fmb")),
                                 QStringLiteral("FONTSIZE=1200"), QStringLiteral("OUTDIR=") + outDir()});
    ASSERT_EQ(run.outcome.exitCode, 0) << run.log.toStdString();
    // first() must not be called on an empty list, so the test stops here if nothing was logged.
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.first(), indent + QStringLiteral("HEADING: 0 -> 1200"));

    // Run on the saved copy, the text already has the size: nothing changes.
    run = this->run(QStringLiteral("FontSizes.p2s"), {QStringLiteral("MODULE=") + outDir() + QStringLiteral("/orders.fmb"),
                                                      QStringLiteral("FONTSIZE=1200"),
                                                      QStringLiteral("OUTDIR=") + m_work.file(QStringLiteral("out2"))});
    // The exit code is asserted first, since a run that broke off early would also log no change.
    // Its own folder out2 keeps this run's output apart from its input in out.
    ASSERT_EQ(run.outcome.exitCode, 0) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QLatin1String(" -> "))) << run.log.toStdString();
}
