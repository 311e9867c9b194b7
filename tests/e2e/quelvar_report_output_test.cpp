// The report file of the task commands (EXPLORE, SEARCH, COMPARE, BATCH) as
// the one write rule sees it: a report the rule refuses is refused before any
// module is loaded, with one line and the usage exit code; the pictures and
// pages written beside a report never replace a file the run did not make;
// and a run stopped while it writes its report leaves none.
#include "e2e_test_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace reportoutpute2e {

using e2etest::Outcome;

constexpr uid_t Nobody = 65534;

// A file's bytes, mode and owner.
struct FileState
{
    bool exists = false;
    QByteArray bytes;
    mode_t mode = 0;
    uid_t owner = 0;

    bool operator==(const FileState &other) const
    {
        return exists == other.exists && bytes == other.bytes && mode == other.mode && owner == other.owner;
    }
};

FileState stateOf(const QString &path)
{
    FileState state;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return state;
    state.exists = true;
    state.bytes = testsupport::readAll(path);
    state.mode = st.st_mode & 07777;
    state.owner = st.st_uid;
    return state;
}

// The command line of a task command writing the report out.
QStringList commandLine(const QString &command, const QString &out)
{
    const QString report = QStringLiteral("OUT=") + out;
    if (command == QLatin1String("EXPLORE"))
        return {command, QStringLiteral("MODULE=orders.fmb"), report};
    if (command == QLatin1String("SEARCH"))
        return {command, QStringLiteral("SEARCHTERM=quantity"), QStringLiteral("FILES=orders.fmb,customers.fmb"), report};
    if (command == QLatin1String("COMPARE"))
        return {command, QStringLiteral("MODULE1=orders.fmb"), QStringLiteral("MODULE2=customers.fmb"), report};
    return {command, QStringLiteral("MODE=CHECKVERSION"), QStringLiteral("FILES=orders.fmb,customers.fmb"), report};
}

const QStringList Commands{QStringLiteral("EXPLORE"), QStringLiteral("SEARCH"), QStringLiteral("COMPARE"),
                           QStringLiteral("BATCH")};
const QStringList Formats{QStringLiteral("htm"), QStringLiteral("txt"), QStringLiteral("xml"), QStringLiteral("json"),
                          QStringLiteral("xlsx")};

class QuelvarReportOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        e2etest::copySamples(m_work);
        // Open to the user nobody, who runs some of the cases (with a runtime
        // folder of its own: the program wants one only its user may enter).
        for (const testsupport::TempDir *dir : {&m_registry, &m_data, &m_work})
            ::chmod(QFile::encodeName(dir->path()).constData(), 0777);
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        if (::geteuid() == 0) {
            ::chown(QFile::encodeName(m_nobodyRuntime.path()).constData(), Nobody, Nobody);
            ::chmod(QFile::encodeName(m_nobodyRuntime.path()).constData(), 0700);
        }
        for (const QString &name : QDir(m_work.path()).entryList(QDir::Files))
            ::chmod(QFile::encodeName(path(name)).constData(), 0644);
    }

    QString path(const QString &name) const { return m_work.file(name); }

    Outcome run(const QStringList &arguments)
    {
        return e2etest::runQuelvar(m_env, m_work.path(), arguments, 120000);
    }

    // The same run as the user nobody.
    Outcome runAsNobody(const QStringList &arguments)
    {
        const QStringList asNobody = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                 QStringLiteral("--clear-groups"), QStringLiteral(QUELVAR_QUELVAR)}
                                     + arguments;
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_nobodyRuntime.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work.path());
        process.start(QStandardPaths::findExecutable(QStringLiteral("setpriv")), asNobody);
        EXPECT_TRUE(process.waitForFinished(120000));
        Outcome outcome;
        outcome.exitCode = process.exitCode();
        outcome.errors = QString::fromUtf8(process.readAllStandardError());
        e2etest::expectNoSanitizerReport(outcome.errors);
        return outcome;
    }

    static QString noOtherUser()
    {
        if (::geteuid() != 0)
            return QStringLiteral("runs as another user need root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("setpriv is not installed");
        return QString();
    }

    QStringList crashReports() const
    {
        return QDir(m_data.file(QStringLiteral("quelvar/crash-reports"))).entryList(QDir::Files);
    }

    // One "quelvar: " line naming what, the exit code, no crash report.
    void expectRefused(const Outcome &outcome, int exitCode, const QString &named)
    {
        EXPECT_EQ(outcome.exitCode, exitCode) << outcome.errors.toStdString();
        const QStringList lines = outcome.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << outcome.errors.toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("quelvar: "))) << outcome.errors.toStdString();
        EXPECT_TRUE(lines.first().contains(named)) << outcome.errors.toStdString();
        EXPECT_FALSE(outcome.errors.contains(QStringLiteral("Stack trace"))) << outcome.errors.toStdString();
        EXPECT_TRUE(crashReports().isEmpty()) << crashReports().join(QLatin1Char(' ')).toStdString();
    }

    // The files of the work folder, hidden ones too.
    QStringList workFiles() const
    {
        return QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_nobodyRuntime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

// A report the write rule refuses is refused before anything is loaded, in
// every format (the workbook's writer among them): one line, exit 2, the file
// as it was.
TEST_F(QuelvarReportOutput, AReadOnlyReportIsRefusedByEveryCommandInEveryFormat)
{
    const QByteArray mine("the user's own report\n");
    for (const QString &command : Commands) {
        for (const QString &format : Formats) {
            SCOPED_TRACE((command + QLatin1Char(' ') + format).toStdString());
            const QString out = path(QStringLiteral("r.") + format);
            m_work.write(QStringLiteral("r.") + format, mine);
            ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0444), 0);
            const FileState before = stateOf(out);
            const QStringList filesBefore = workFiles();
            expectRefused(run(commandLine(command, out)), 2, out);
            EXPECT_TRUE(stateOf(out) == before);
            EXPECT_EQ(workFiles(), filesBefore);
            ::chmod(QFile::encodeName(out).constData(), 0644);
            QFile::remove(out);
        }
    }
}

// Another owner's report in a folder everyone may write: the rename of a
// temporary file over it would work, but the file is not the user's to write.
TEST_F(QuelvarReportOutput, AReportOfAnotherOwnerIsRefused)
{
    if (const QString reason = noOtherUser(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    for (const QString &command : Commands) {
        for (const QString &format : {QStringLiteral("htm"), QStringLiteral("xlsx")}) {
            SCOPED_TRACE((command + QLatin1Char(' ') + format).toStdString());
            const QString out = path(QStringLiteral("r.") + format);
            m_work.write(QStringLiteral("r.") + format, "root's report\n");
            ::chmod(QFile::encodeName(out).constData(), 0644);
            const FileState before = stateOf(out);
            ASSERT_EQ(before.owner, 0u);
            expectRefused(runAsNobody(commandLine(command, out)), 2, out);
            EXPECT_TRUE(stateOf(out) == before);
            QFile::remove(out);
        }
    }
}

// A device takes no report (a full one would fail it half way): refused
// before the run, named by its link.
TEST_F(QuelvarReportOutput, AReportOnADeviceIsRefused)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    for (const QString &format : {QStringLiteral("json"), QStringLiteral("xlsx")})
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path(QStringLiteral("full.") + format)));
    for (const QString &command : Commands) {
        for (const QString &format : {QStringLiteral("json"), QStringLiteral("xlsx")}) {
            SCOPED_TRACE((command + QLatin1Char(' ') + format).toStdString());
            const QString out = QStringLiteral("full.") + format;
            expectRefused(run(commandLine(command, out)), 2, out);
        }
    }
    // Without an extension the format is what is refused.
    expectRefused(run(commandLine(QStringLiteral("EXPLORE"), QStringLiteral("/dev/full"))), 2,
                  QStringLiteral("extension"));
}

// The canvas pictures of a JSON or XML report take free names beside a file
// of the user's; a refused report leaves the user's picture where it was.
TEST_F(QuelvarReportOutput, ACanvasPictureNeverReplacesAFileOfTheUsers)
{
    const QByteArray mine("my own picture notes\n");
    const QString picture = path(QStringLiteral("r_MAIN_CANVAS.png"));
    for (const QString &format : {QStringLiteral("json"), QStringLiteral("xml")}) {
        SCOPED_TRACE(format.toStdString());
        m_work.write(QStringLiteral("r_MAIN_CANVAS.png"), mine);
        const FileState before = stateOf(picture);
        const QString out = path(QStringLiteral("r.") + format);
        const Outcome outcome = run(commandLine(QStringLiteral("EXPLORE"), out));
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        EXPECT_TRUE(stateOf(picture) == before);
        const QString taken = path(QStringLiteral("r_MAIN_CANVAS_2.png"));
        EXPECT_TRUE(testsupport::readAll(taken).startsWith("\x89PNG"));
        // The report names the picture it wrote, not the user's file.
        const QByteArray report = testsupport::readAll(out);
        EXPECT_TRUE(report.contains("r_MAIN_CANVAS_2.png")) << format.toStdString();
        EXPECT_FALSE(report.contains("r_MAIN_CANVAS.png")) << format.toStdString();
        for (const QString &name : QDir(m_work.path()).entryList({QStringLiteral("r_*.png"), QStringLiteral("r.*")}))
            if (name != QLatin1String("r_MAIN_CANVAS.png"))
                QFile::remove(path(name));
    }

    // A read-only report: refused before any picture is written.
    m_work.write(QStringLiteral("r.json"), "old\n");
    ::chmod(QFile::encodeName(path(QStringLiteral("r.json"))).constData(), 0444);
    const FileState before = stateOf(picture);
    const QStringList filesBefore = workFiles();
    expectRefused(run(commandLine(QStringLiteral("EXPLORE"), path(QStringLiteral("r.json")))), 2,
                  path(QStringLiteral("r.json")));
    EXPECT_TRUE(stateOf(picture) == before);
    EXPECT_EQ(workFiles(), filesBefore);
}

// A property extraction without a target folder writes beside each module:
// a file of the user's of the report's name stays, the report takes a free
// name and its row says which.
TEST_F(QuelvarReportOutput, ABatchExtractionBesideTheModulesKeepsTheUsersFiles)
{
    m_work.write(QStringLiteral("orders.htm"), "my notes\n");
    m_work.write(QStringLiteral("customers.htm"), "read-only notes\n");
    ::chmod(QFile::encodeName(path(QStringLiteral("customers.htm"))).constData(), 0444);
    const FileState orders = stateOf(path(QStringLiteral("orders.htm")));
    const FileState customers = stateOf(path(QStringLiteral("customers.htm")));
    const Outcome outcome = run({QStringLiteral("BATCH"), QStringLiteral("MODE=EXTRACT"),
                                 QStringLiteral("FILES=orders.fmb,customers.fmb"), QStringLiteral("OUT=batch.json")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_TRUE(crashReports().isEmpty());
    EXPECT_TRUE(stateOf(path(QStringLiteral("orders.htm"))) == orders);
    EXPECT_TRUE(stateOf(path(QStringLiteral("customers.htm"))) == customers);
    EXPECT_TRUE(testsupport::readAll(path(QStringLiteral("orders_2.htm"))).contains("ORDERS"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("customers_2.htm"))).isFile());
    const QByteArray report = testsupport::readAll(path(QStringLiteral("batch.json")));
    EXPECT_TRUE(report.contains("orders_2.htm")) << report.toStdString();
    EXPECT_TRUE(report.contains("customers_2.htm")) << report.toStdString();
}

// A run stopped while it writes its report (held there by the test hook)
// ends at once with 130, says no report was written and leaves none, nor any
// temporary file or picture.
TEST_F(QuelvarReportOutput, ARunStoppedWhileWritingItsReportLeavesNone)
{
    const struct
    {
        const char *command;
        const char *format;
    } cases[] = {{"COMPARE", "htm"}, {"COMPARE", "json"}, {"SEARCH", "htm"},
                 {"SEARCH", "xlsx"}, {"EXPLORE", "json"}, {"EXPLORE", "xlsx"}};
    const QString hold = m_runtime.file(QStringLiteral("writing-report"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.format);
        QFile::remove(hold);
        const QStringList filesBefore = workFiles();
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("QUELVAR_TEST_HOLD_REPORT"), hold);
        const QString out = path(QStringLiteral("stopped.") + QLatin1String(c.format));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work.path());
        process.start(QStringLiteral(QUELVAR_QUELVAR), commandLine(QLatin1String(c.command), out));
        ASSERT_TRUE(process.waitForStarted());
        for (int round = 0; round < 1200 && !QFileInfo::exists(hold); ++round)
            if (process.waitForFinished(50))
                break;
        ASSERT_TRUE(QFileInfo::exists(hold)) << process.readAllStandardError().toStdString();
        QElapsedTimer stopping;
        stopping.start();
        ::kill(pid_t(process.processId()), SIGINT);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_LT(stopping.elapsed(), 5000);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        e2etest::expectNoSanitizerReport(errors);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 130) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("no report was written"))) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(workFiles(), filesBefore);
        EXPECT_TRUE(crashReports().isEmpty());
    }
}

} // namespace reportoutpute2e
