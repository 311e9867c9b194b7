// File names as a user on Linux meets them: modules in folders whose names are
// not ASCII ("Übergabe", a home such as "/home/jürgen") work as in any other
// folder on every road, names that differ in letter case alone are two files,
// and a misspelled option is told while the run goes on.
#include "e2e_test_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace filenamese2e {

using e2etest::Outcome;

// A machine without a display with the 12c home, and a work folder where every
// run starts.
class QuelvarFileNames : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    }

    QString path(const QString &name) const { return m_work.file(name); }

    Outcome run(const QStringList &arguments) { return e2etest::runQuelvar(m_env, m_work.path(), arguments, 120000); }

    int brevant(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_work.path());
        process.start(QStringLiteral(QUELVAR_BREVANT), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
        return process.exitCode();
    }

    // The 12c sample modules in the folder (made with its parents).
    void samplesInto(const QString &folder) const
    {
        ASSERT_TRUE(QDir(m_work.path()).mkpath(folder));
        const QDir samples(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c"));
        for (const QString &name : samples.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(samples.filePath(name), path(folder + QLatin1Char('/') + name))) << name.toStdString();
    }

    // Every task on the modules of the folder, each writing its report into the
    // folder "out/KEY" (a number); the outcomes and the reports, with the
    // folder's name and every digit (dates, times, the key) taken out, by task.
    QMap<QString, QByteArray> runTasks(const QString &folder, const QString &key)
    {
        EXPECT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("out/") + key));
        EXPECT_TRUE(QDir(m_work.path()).mkpath(folder + QStringLiteral("/text")));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/bin/Scripts/ListBlocks.p2s"),
                                path(folder + QStringLiteral("/ListBlocks.p2s"))));
        const QString out = QStringLiteral("OUT=out/") + key + QLatin1Char('/');
        const QString in = folder + QLatin1Char('/');
        const QMap<QString, QStringList> tasks{
            {QStringLiteral("1 explore"), {"EXPLORE", "MODULE=" + in + "orders.fmb", out + "explore.json"}},
            {QStringLiteral("2 search"),
             {"SEARCH", "SEARCHTERM=CUSTOMER_ID", "DIRECTORY=" + folder, "FILEMASK=*.fmb", out + "search.json"}},
            {QStringLiteral("3 compare"),
             {"COMPARE", "MODULE1=" + in + "orders.fmb", "MODULE2=" + in + "customers.fmb", out + "compare.json"}},
            {QStringLiteral("4 compile"),
             {"BATCH", "MODE=COMPILE", "USERID=scott/tiger@orcl", "DIRECTORY=" + folder, "FILEMASK=*.fmb;*.mmb;*.pll",
              out + "compile.json"}},
            {QStringLiteral("5 convert"),
             {"BATCH", "MODE=CONVERT", "CONVERTMODE=binarytotext", "DIRECTORY=" + folder, "FILEMASK=*.fmb",
              "TARGETDIR=" + in + "text", out + "convert.json"}},
            {QStringLiteral("6 checkversion"),
             {"BATCH", "MODE=CHECKVERSION", "DIRECTORY=" + folder, "FILEMASK=*.fmb;*.mmb;*.olb;*.pll",
              out + "versions.json"}},
            {QStringLiteral("7 script"),
             {"SCRIPT", "RUN=" + in + "ListBlocks.p2s", "MODULE=" + in + "orders.fmb", "LOG=out/" + key + "/script.log"}},
        };
        QMap<QString, QByteArray> results;
        for (auto it = tasks.cbegin(); it != tasks.cend(); ++it) {
            SCOPED_TRACE((folder + QLatin1Char(' ') + it.key()).toStdString());
            const Outcome outcome = run(it.value());
            const QString report = it.value().last().section(QLatin1Char('='), 1);
            results.insert(it.key(), QByteArray::number(outcome.exitCode) + ' ' + outcome.errors.toUtf8() + ' '
                                         + normalised(testsupport::readAll(path(report)), folder));
        }
        // The conversion runs before the file is looked for (the operands of + are
        // evaluated in no fixed order).
        const int converted = brevant({QStringLiteral("8"), in + QStringLiteral("customers.fmb")});
        results.insert(QStringLiteral("8 brevant"),
                       QByteArray::number(converted)
                           + (QFile::exists(path(in + QStringLiteral("customers.fmt"))) ? " written" : " missing"));
        QStringList written = QDir(path(folder)).entryList({QStringLiteral("*.fmx"), QStringLiteral("*.mmx"),
                                                            QStringLiteral("*.plx")}, QDir::Files);
        written += QDir(path(in + QStringLiteral("text"))).entryList(QDir::Files);
        results.insert(QStringLiteral("9 files"), written.join(QLatin1Char(' ')).toUtf8());
        return results;
    }

    // The report with the folder's name (as written and as JSON escapes it)
    // replaced by "F", a run's length ("in 12 ms", "in 1.25 seconds": a loaded
    // machine takes longer) replaced by "in T", and its digits removed.
    static QByteArray normalised(QByteArray report, const QString &folder)
    {
        report = QString::fromUtf8(report)
                     .replace(QRegularExpression(QStringLiteral("in [0-9]+(\\.[0-9]+)? (ms|seconds)")),
                              QStringLiteral("in T"))
                     .toUtf8();
        QString escaped;
        for (const QChar c : folder)
            escaped += c.unicode() < 0x80 ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        report.replace(folder.toUtf8(), "F");
        report.replace(escaped.toUtf8(), "F");
        report.replace(escaped.toUpper().toUtf8(), "F");
        QByteArray result;
        for (const char c : std::as_const(report))
            if (c < '0' || c > '9')
                result += c;
        return result;
    }

protected:
    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

// The rows of a compare's JSON report: name and change marks, depth first.
void collectRows(const QJsonObject &node, QStringList &rows)
{
    rows << node[QStringLiteral("Name")].toString() + QLatin1Char(' ') + node[QStringLiteral("ChangesTXT")].toString();
    for (const QJsonValue child : node[QStringLiteral("children")].toArray())
        collectRows(child.toObject(), rows);
}

TEST_F(QuelvarFileNames, EveryTaskWorksInFoldersOfAnyNameAsInAnASCIIOne)
{
    const QString ascii = QStringLiteral("plain");
    const QStringList others{QStringLiteral("\u00DCbergabe"), QStringLiteral("home/j\u00FCrgen/forms")};
    samplesInto(ascii);
    const QMap<QString, QByteArray> expected = runTasks(ascii, QStringLiteral("0"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (it.key() < QStringLiteral("8")) {
            EXPECT_TRUE(it.value().startsWith("0  ")) << it.key().toStdString() << ": " << it.value().left(300).toStdString();
        }
    }
    EXPECT_EQ(expected.value(QStringLiteral("8 brevant")), QByteArray("0 written"));
    EXPECT_TRUE(expected.value(QStringLiteral("9 files")).contains("orders.fmx"));
    EXPECT_TRUE(expected.value(QStringLiteral("9 files")).contains("orders.fmt"));
    for (const QString &folder : others) {
        SCOPED_TRACE(folder.toStdString());
        samplesInto(folder);
        const QMap<QString, QByteArray> results = runTasks(folder, QString::number(others.indexOf(folder) + 1));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(results.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    }
}

TEST_F(QuelvarFileNames, FolderComparesPairExactNamesFirstAndFoldCaseOnlyForWhatIsLeft)
{
    const QString samples = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/");
    ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("caseA")));
    ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("caseB")));
    ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("caseC")));
    // Two files in caseA that only letter case tells apart, one of them in caseB as well.
    ASSERT_TRUE(QFile::copy(samples + QStringLiteral("customers.fmb"), path(QStringLiteral("caseA/ORDERS.FMB"))));
    ASSERT_TRUE(QFile::copy(samples + QStringLiteral("orders.fmb"), path(QStringLiteral("caseA/orders.fmb"))));
    ASSERT_TRUE(QFile::copy(samples + QStringLiteral("orders.fmb"), path(QStringLiteral("caseB/orders.fmb"))));
    // caseC holds orders.fmb as ORDERS.FMB only.
    ASSERT_TRUE(QFile::copy(samples + QStringLiteral("orders.fmb"), path(QStringLiteral("caseC/ORDERS.FMB"))));

    const auto rows = [this](const char *old, const char *neu) {
        const Outcome outcome = run({QStringLiteral("COMPARE"), QStringLiteral("DIRECTORY1=") + QLatin1String(old),
                                     QStringLiteral("DIRECTORY2=") + QLatin1String(neu), QStringLiteral("SHOWUNCHANGED"),
                                     QStringLiteral("FILTER=OBJECTS"), QStringLiteral("OUT=twins.json")});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        QStringList names;
        const QJsonDocument report = QJsonDocument::fromJson(testsupport::readAll(path(QStringLiteral("twins.json"))));
        collectRows(report[QStringLiteral("Tree")].toObject(), names);
        return names.filter(QRegularExpression(QStringLiteral("\\.(fmb|FMB)"))).join(QStringLiteral(" | "));
    };
    // The identically named files are compared; the other one is deleted.
    const QString twins = rows("caseA", "caseB");
    EXPECT_TRUE(twins.contains(QStringLiteral("ORDERS.FMB -"))) << twins.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(^| )orders\\.fmb [^-+]*( \\||$)")).match(twins).hasMatch())
        << twins.toStdString();
    EXPECT_FALSE(twins.contains(QStringLiteral("<>"))) << twins.toStdString();
    // With no exact name left, the case-folded pair is compared and shows both names.
    const QString folded = rows("caseB", "caseC");
    EXPECT_TRUE(folded.startsWith(QStringLiteral("orders.fmb<>ORDERS.FMB"))) << folded.toStdString();
    EXPECT_FALSE(folded.contains(QStringLiteral(" -"))) << folded.toStdString();
    EXPECT_FALSE(folded.contains(QStringLiteral(" +"))) << folded.toStdString();
}

TEST_F(QuelvarFileNames, AMisspelledOptionIsToldOnOneLineAndTheRunKeepsItsExitCode)
{
    e2etest::copySamples(m_work);
    m_work.write(QStringLiteral("job.p2s"), "LogAdd('x');\r\n");
    ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("text")));
    const struct
    {
        QStringList arguments;
        QStringList unknown; // as told, in order
        int exitCode;
    } cases[] = {
        {{"BATCH", "MODE=CONVERT", "CONVERTMOD=texttobinary", "FILES=orders.fmb", "TARGETDIR=text", "OUT=b.json"},
         {"CONVERTMOD"}, 0},
        {{"SEARCH", "SEARCHTERM=CUSTOMER_ID", "FILES=orders.fmb", "FILEMAKS=*.fmb", "OUT=s.json"}, {"FILEMAKS"}, 0},
        {{"COMPARE", "MODULE1=orders.fmb", "MODULE2=customers.fmb", "FILTR=CHANGED", "OUT=c.json"}, {"FILTR"}, 0},
        {{"EXPLORE", "MODULE=orders.fmb", "FOO=1", "/moduel=x.fmb", "OUT=e.json"}, {"FOO", "moduel"}, 0},
        {{"foo=1", "EXPLORE", "MODULE=orders.fmb", "OUT=e.json"}, {"foo"}, 0},
        // A refusal stays a refusal; the misspelling is told before it.
        {{"SEARCH", "SERCHTERM=x", "FILES=orders.fmb", "OUT=s.json"}, {"SERCHTERM"}, 2},
        // Names every command takes, and the fields of a script, are no misspellings.
        {{"EXPLORE", "MODULE=orders.fmb", "OUT=e.json", "API=12c", "DEBUGLOG=d.log", "/filter=changed"}, {}, 0},
        {{"SCRIPT", "RUN=job.p2s", "ANYFIELD=1", "NOLOG"}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        const QStringList lines = outcome.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.unknown.size() + (c.exitCode == 0 ? 0 : 1)) << outcome.errors.toStdString();
        for (qsizetype i = 0; i < c.unknown.size(); ++i)
            EXPECT_EQ(lines.at(i), QStringLiteral("quelvar: unknown option ") + c.unknown.at(i) + QStringLiteral(" (ignored)"));
        if (c.exitCode != 0) {
            EXPECT_TRUE(lines.last().startsWith(QStringLiteral("quelvar: "))) << lines.last().toStdString();
        }
    }
}

} // namespace filenamese2e
