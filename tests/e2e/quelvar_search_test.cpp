// Runs "quelvar SEARCH" as a user at a console does, without a display, on the
// simulated 12c home and a copy of its sample modules: every report format read
// back by a strict reader, search and replace, refused command lines and the
// runs without a report file.
#include "e2e_test_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace searche2e {

using e2etest::Outcome;

// A machine without a display with the 12c home as its only installation, an
// empty registry store and the sample modules copied into a folder of the test.
class QuelvarSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own m_env and run() passes it on at the time of the call, so a test
        // may add a variable before it starts the program.
        m_env = e2etest::environmentWithoutDisplayOrOracle();
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        const QDir samples(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c"));
        // QFile::copy does not create folders, so this one has to exist before the loop.
        QDir().mkpath(m_work.file(QStringLiteral("samples")));
        for (const QString &name : samples.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            // A fatal failure in SetUp keeps the test body from running, so no test searches a
            // half copied folder. The copies are what the replace and refusal tests compare, and
            // the build folder's samples stay out of reach.
            ASSERT_TRUE(QFile::copy(samples.filePath(name), sample(name))) << name.toStdString();
        }
    }

    QString sample(const QString &name) const { return m_work.file(QStringLiteral("samples/") + name); }
    QString samplesOption() const { return QStringLiteral("DIRECTORY=") + m_work.file(QStringLiteral("samples")); }

    Outcome run(const QStringList &arguments)
    {
        // Runs in the work folder, so a relative OUT= such as r.csv would be written there, where
        // the tests look for unwanted files. The limit is 120 seconds.
        return e2etest::runQuelvar(m_env, m_work.path(), QStringList{QStringLiteral("SEARCH")} + arguments, 120000);
    }

    // Every file below the folder with the MD5 of its bytes.
    static QMap<QString, QByteArray> digests(const QString &folder)
    {
        // Only files directly in the folder are listed, so samples has to be asked for separately
        // from the work folder. Comparing two of these maps shows added, removed and changed files
        // alike, since both the names and the digests must match.
        QMap<QString, QByteArray> files;
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files))
            files.insert(name, QCryptographicHash::hash(testsupport::readAll(dir.filePath(name)), QCryptographicHash::Md5));
        return files;
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

using e2etest::workbookReads;

TEST_F(QuelvarSearch, EveryReportFormatIsWrittenAndReadsBack)
{
    // Stops just before the search term, because what follows it depends on how a format marks the
    // hit.
    const QString hitLine = QStringLiteral("order_lines.");
    for (const char *format : {"htm", "txt", "json", "xml", "xlsx"}) {
        SCOPED_TRACE(format);
        const QString report = m_work.file(QStringLiteral("report.") + QLatin1String(format));
        // Each mask matches the forms: each is still searched once.
        const Outcome outcome = run({samplesOption(), QStringLiteral("FILEMASK=*.fmb;*.FMB;orders*"),
                                     QStringLiteral("SEARCHTERM=quantity"), QStringLiteral("OUT=") + report});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const QByteArray bytes = testsupport::readAll(report);
        // An empty or missing report ends the test here, before the format checks fail one after
        // another without saying why.
        ASSERT_FALSE(bytes.isEmpty());
        const QString text = QString::fromUtf8(bytes);
        if (QLatin1String(format) == QLatin1String("htm")) {
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            // The hit line, escaped: the comparison is never taken for markup.
            EXPECT_TRUE(text.contains(QStringLiteral("<em class=\"hl\">quantity</em>"))) << text.toStdString();
            // The line found contains a less-than-or-equal comparison, so the page must hold the
            // escaped form, and the raw one must not appear anywhere.
            EXPECT_TRUE(text.contains(QStringLiteral("&lt;=")));
            EXPECT_FALSE(text.contains(QStringLiteral("quantity <= 0")));
            EXPECT_TRUE(text.contains(QStringLiteral("<img src=\"frmrdf_")));
        } else if (QLatin1String(format) == QLatin1String("txt")) {
            EXPECT_TRUE(text.contains(QStringLiteral("IF :order_lines.<<*quantity*>> <= 0 THEN"))) << text.toStdString();
            // orders.fmb fits both *.fmb and orders*, so a search that walked the masks one by one
            // would list it twice.
            EXPECT_EQ(text.count(QStringLiteral("orders.fmb(")), 1) << text.toStdString();
        } else if (QLatin1String(format) == QLatin1String("json")) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
            // Four modules fit the three masks together; a file counted once per mask would raise
            // the number.
            EXPECT_EQ(doc[QStringLiteral("SearchModuleCount")].toInt(), 4) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("IF :order_lines.<<*quantity*>> <= 0 THEN")));
        } else if (QLatin1String(format) == QLatin1String("xml")) {
            QXmlStreamReader xml(bytes);
            // The reader reports an error only when it gets there, so it has to be driven to the
            // end of the document before hasError says anything about the whole report.
            while (!xml.atEnd())
                xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
            EXPECT_TRUE(text.contains(hitLine));
        } else {
            // On success the message carries the workbook's content with its entities still
            // escaped, so the hit markers and the comparison are looked for in that form.
            QString message;
            EXPECT_TRUE(workbookReads(report, message)) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("IF :order_lines.&lt;&lt;*quantity*&gt;&gt; &lt;= 0 THEN")))
                << message.toStdString();
        }
    }
}

// Finding the editors' default face loads the machine's whole font list; a run
// whose report draws nothing must not pay for it. A font configuration that
// cannot be read makes any use of the fonts say so on the error output.
TEST_F(QuelvarSearch, AReportThatDrawsNothingNeverReadsTheMachinesFonts)
{
    // The path names a file that is not created, and it must be set before run() since the child
    // gets its environment at the start.
    m_env.insert(QStringLiteral("FONTCONFIG_FILE"), m_work.file(QStringLiteral("no-such-fonts.conf")));
    const QString report = m_work.file(QStringLiteral("report.json"));
    const Outcome outcome = run({samplesOption(), QStringLiteral("FILEMASK=*.fmb"), QStringLiteral("SEARCHTERM=quantity"),
                                 QStringLiteral("OUT=") + report});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // Shows that the run got as far as writing its report; otherwise the missing font message
    // would prove nothing.
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_FALSE(outcome.errors.contains(QStringLiteral("Fontconfig"))) << outcome.errors.toStdString();
}

TEST_F(QuelvarSearch, ReplaceLeavesTheSearchedFilesAsTheyWereAndTheCopiesHoldTheReplacement)
{
    // Taken before the run, so that a rewrite in place would show up as a changed digest.
    const QMap<QString, QByteArray> before = digests(m_work.file(QStringLiteral("samples")));
    const QString target = m_work.file(QStringLiteral("replaced"));
    // The replacement has 15 characters and the search term 11, so the copies hold text that has
    // grown. The mode is written in lower case here and in capitals in the refusal test; both are
    // accepted.
    const Outcome replaced = run({samplesOption(), QStringLiteral("FILEMASK=orders*"), QStringLiteral("MODE=replace"),
                                  QStringLiteral("SEARCHTERM=order_total"), QStringLiteral("REPLACEWITH=order_sum_total"),
                                  QStringLiteral("TARGETDIR=") + target,
                                  QStringLiteral("OUT=") + m_work.file(QStringLiteral("replace.json"))});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.errors.toStdString();
    EXPECT_EQ(digests(m_work.file(QStringLiteral("samples"))), before);
    // Asserted because the search below would have nothing to look through in an empty folder.
    ASSERT_FALSE(QDir(target).entryList(QDir::Files).isEmpty());

    const QString found = m_work.file(QStringLiteral("found.json"));
    // A second run searches the copies for the new text, which also shows that the program can
    // still load the files it wrote; exit code 0 means that none of them failed.
    const Outcome search = run({QStringLiteral("DIRECTORY=") + target, QStringLiteral("SEARCHTERM=order_sum_total"),
                                QStringLiteral("OUT=") + found});
    EXPECT_EQ(search.exitCode, 0) << search.errors.toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(testsupport::readAll(found));
    EXPECT_GT(doc[QStringLiteral("SearchTotalHits")].toInt(), 0);
}

TEST_F(QuelvarSearch, BadCommandLinesExitWithTwoAndWriteNothing)
{
    // Shared by all cases except the first, whose fault is the report's extension itself.
    const QString report = QStringLiteral("OUT=") + m_work.file(QStringLiteral("r.htm"));
    const struct
    {
        // The texts are parts of the expected message, so a case can name just the telling piece.
        // The case with FILES= and SEARCHTERM= both empty expects both complaints in one message,
        // joined by a semicolon. The last case names the searched folder as TARGETDIR, where the
        // copies would land on their sources.
        QStringList arguments;
        const char *error;
    } cases[] = {
        {{samplesOption(), QStringLiteral("SEARCHTERM=x"), QStringLiteral("OUT=r.csv")},
         "Export failed, unhandled file extension <\".CSV\">"},
        {{samplesOption(), report}, "Command line parameter SEARCHTERM= is required but was not found"},
        {{samplesOption(), QStringLiteral("SEARCHTERM=x"), QStringLiteral("MODE=Property"), report},
         "Search invalid parameter value <\"/MODE=PROPERTY\">"},
        {{samplesOption(), QStringLiteral("SEARCHTERM=x"), QStringLiteral("ADJOININGLINES=many"), report},
         "ADJOININGLINES=many"},
        {{QStringLiteral("FILES="), QStringLiteral("SEARCHTERM="), report},
         "quelvar: Invalid parameter: Select some files to search; Enter a search text"},
        {{samplesOption(), QStringLiteral("SEARCHTERM=(x"), QStringLiteral("MODE=REGEXPRESSION"), report},
         "missing closing parenthesis"},
        {{samplesOption(), QStringLiteral("SEARCHTERM=x"), QStringLiteral("MODE=REPLACE"), QStringLiteral("REPLACEWITH=y"),
          QStringLiteral("TARGETDIR=") + m_work.file(QStringLiteral("samples")), report},
         "holds searched files"},
    };
    // Taken once for all cases, as none of them may change anything. SetUp puts files only in the
    // samples subfolder, so this map is empty and any report written directly into the work folder
    // makes a difference.
    const QMap<QString, QByteArray> before = digests(m_work.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.contains(QString::fromUtf8(c.error))) << outcome.errors.toStdString();
        EXPECT_EQ(digests(m_work.path()), before);
        // The comparison above does not look into subfolders, so the samples are counted by
        // themselves: a file added to or removed from the seven is noticed.
        EXPECT_EQ(digests(m_work.file(QStringLiteral("samples"))).size(), 7);
    }
}

TEST_F(QuelvarSearch, NoPasswordReachesTheReportsAndFailedFilesEndWithFour)
{
    // xlsx is not in the list: its parts are compressed, so a search for the password in the raw
    // bytes could not find it there.
    for (const char *format : {"htm", "txt", "json", "xml"}) {
        SCOPED_TRACE(format);
        const QString report = m_work.file(QStringLiteral("connected.") + QLatin1String(format));
        const Outcome connected = run({samplesOption(), QStringLiteral("SEARCHTERM=quantity"),
                                       QStringLiteral("USERID=scott/tiger@orcl"), QStringLiteral("OUT=") + report});
        // With USERID given the library that needs a connection loads too, so the run ends with 0,
        // against 4 for the same search without it below.
        EXPECT_EQ(connected.exitCode, 0) << connected.errors.toStdString();
        // The password is looked for in the report and in the error output, as a message that
        // repeats the command line would give it away as well.
        EXPECT_FALSE(testsupport::readAll(report).contains("tiger"));
        EXPECT_FALSE(connected.errors.contains(QStringLiteral("tiger")));
    }
    // Without a connection the library that needs one fails to load: its row
    // says so and the run ends with four.
    const QString report = m_work.file(QStringLiteral("alone.txt"));
    const Outcome alone = run({samplesOption(), QStringLiteral("SEARCHTERM=quantity"), QStringLiteral("OUT=") + report});
    // A failed file does not stop the run: the report is still written, and only the exit code and
    // the row tell of the failure.
    EXPECT_EQ(alone.exitCode, 4) << alone.errors.toStdString();
    EXPECT_TRUE(QString::fromUtf8(testsupport::readAll(report)).contains(QStringLiteral("db_lib.pll: Error")));
}

// Run as an ordinary user (root reads any folder): a folder of DIRECTORY that
// cannot be listed is a row of the report with its reason, a failed item like
// a file that could not be searched, and the run ends with four.
TEST_F(QuelvarSearch, AFolderThatCannotBeListedIsAFailedRowOfTheReport)
{
    // Only root may start a process as another user, so elsewhere the test is skipped, not failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as another user need root";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    // The search runs under another user id, which must be able to enter these folders and write
    // the report, so they are opened to everyone first.
    for (const testsupport::TempDir *folder : {&m_registry, &m_data, &m_runtime, &m_work})
        ASSERT_EQ(::chmod(QFile::encodeName(folder->path()).constData(), 0777), 0);
    m_work.write(QStringLiteral("tree/a.sql"), "select emp from t;\n");
    m_work.write(QStringLiteral("tree/closed/b.sql"), "select emp from u;\n");
    const QString closed = m_work.file(QStringLiteral("tree/closed"));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    const QString report = m_work.file(QStringLiteral("r.txt"));

    // The process is started by hand because setpriv has to be the program, with quelvar among its
    // arguments; run() would start quelvar itself.
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_work.path());
    // Changing the user and group ids leaves root's supplementary groups in place, so they are
    // cleared too; a right gained through one of them could otherwise open a folder. INCSUBDIR
    // makes the search go down to the closed folder.
    process.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), QStringLiteral(QUELVAR_QUELVAR), QStringLiteral("SEARCH"),
                            QStringLiteral("DIRECTORY=") + m_work.file(QStringLiteral("tree")), QStringLiteral("INCSUBDIR"),
                            QStringLiteral("SEARCHTERM=emp"), QStringLiteral("OUT=") + report});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // run() is not used here, so the sanitizer check has to be made by the test.
    e2etest::expectNoSanitizerReport(errors);
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    // setpriv replaces itself with the command it is given, so this is the exit code of quelvar.
    EXPECT_EQ(process.exitCode(), 4) << errors.toStdString();
    const QString text = QString::fromUtf8(testsupport::readAll(report));
    // The row names the folder, since the file inside it could not be seen. The check for a.sql
    // shows that the rest of the tree was still searched.
    EXPECT_TRUE(text.contains(closed)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Permission denied"))) << text.toStdString();
    EXPECT_TRUE(text.contains(m_work.file(QStringLiteral("tree/a.sql")))) << text.toStdString();
}

TEST_F(QuelvarSearch, WithoutAReportFileAndWithoutADisplayTheRunEndsWithThreeUnsearched)
{
    const Outcome outcome = run({samplesOption(), QStringLiteral("SEARCHTERM=quantity")});
    EXPECT_EQ(outcome.exitCode, 3) << outcome.errors.toStdString();
    // The samples lie in a subfolder and do not count, so 0 means that no report was put in the
    // work folder under a default name.
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(QuelvarSearch, ReportsCountTheFilesSearchedAndEachFilesHits)
{
    // One hit in a script, two in another; a compiled form is passed over unread.
    QDir().mkpath(m_work.file(QStringLiteral("mixed")));
    m_work.write(QStringLiteral("mixed/one.sql"), "select quantity from order_lines;\n");
    m_work.write(QStringLiteral("mixed/two.sql"), "select quantity from t;\nupdate t set quantity = 0;\n");
    // The length is given because the text holds zero bytes, and the constructor would otherwise
    // stop at the first one: 8 + 1 + 8 + 1 = 18. The term stands in the file twice, so reading it
    // would show as two hits.
    m_work.write(QStringLiteral("mixed/orders.fmx"), QByteArray("quantity\0quantity\0", 18));
    const QString folder = QStringLiteral("DIRECTORY=") + m_work.file(QStringLiteral("mixed"));
    // The mask lets the .fmx file in on purpose, so it is the search and not the mask that passes
    // it over.
    const QString mask = QStringLiteral("FILEMASK=*.sql;*.fmx");
    const QString json = m_work.file(QStringLiteral("counted.json"));
    const QString text = m_work.file(QStringLiteral("counted.txt"));
    // The same search runs once for each format. Both reports go outside the searched folder, so
    // the second run cannot find hits in the first one's report.
    for (const QString &report : {json, text}) {
        const Outcome outcome = run({folder, mask, QStringLiteral("SEARCHTERM=quantity"), QStringLiteral("OUT=") + report});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(testsupport::readAll(json));
    // Two and not three: the file that is passed over does not count as searched.
    EXPECT_EQ(doc[QStringLiteral("SearchModuleCount")].toInt(), 2);
    QMap<QString, int> hits;
    QMap<QString, QString> said;
    for (const QJsonValue module : doc[QStringLiteral("Modules")].toArray()) {
        const QJsonObject row = module.toObject()[QStringLiteral("ModuleObject")].toObject();
        const QString name = QFileInfo(row[QStringLiteral("Name")].toString()).fileName();
        // A row without a number under Hits becomes -1, so it cannot pass for a file with no hits.
        hits.insert(name, row[QStringLiteral("Hits")].toInt(-1));
        said.insert(name, row[QStringLiteral("NameGray")].toString());
    }
    EXPECT_EQ(hits.value(QStringLiteral("one.sql")), 1);
    EXPECT_EQ(hits.value(QStringLiteral("two.sql")), 2);
    EXPECT_EQ(hits.value(QStringLiteral("orders.fmx")), 0);
    EXPECT_EQ(said.value(QStringLiteral("one.sql")), QStringLiteral("(1 hit)"));
    EXPECT_EQ(said.value(QStringLiteral("two.sql")), QStringLiteral("(2 hits)"));
    const QString report = QString::fromUtf8(testsupport::readAll(text));
    // Either line end is accepted after the count, but one must follow, so that 20 or 2 with more
    // text behind it does not match.
    EXPECT_TRUE(report.contains(QStringLiteral("Files          : 2\r\n"))
                || report.contains(QStringLiteral("Files          : 2\n"))) << report.toStdString();
    // The total adds up the rows: 1 hit in one.sql and 2 in two.sql make 3.
    EXPECT_TRUE(report.contains(QStringLiteral("2 files searched, 3 hits."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("(1 hit)"))) << report.toStdString();
    // Guards against two counts written one after the other in a row, and the check below against
    // a plural after 1.
    EXPECT_FALSE(report.contains(QStringLiteral("hits)(1"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("1 hits"))) << report.toStdString();
}

} // namespace searche2e
