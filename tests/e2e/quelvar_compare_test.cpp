// Runs "quelvar COMPARE" as a user at a console does, on the simulated 12c
// home: a sample form against a changed copy made with the console converter,
// in every report format, with bad input, damaged files and a connect string.
#include "e2e_test_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace quelvarcomparee2e {

// Runs the comparer as a child process on files built in a temporary folder for each test, and
// judges it by its exit code, its error output and the reports it leaves. SetUp must run first: it
// fills the environment that tool() and compare() hand to their child processes, and makes an old
// and a new form that differ in the title. Tests that need another difference repeat its cycle:
// convert to text, edit, delete the binary, convert back. compare() returns an Outcome, and the
// reports are then read from the work folder. The tests expect exit code 0 for success, 2 for
// refused parameters, 3 for a compare that could not be done and 4 for a folder compare with a
// damaged file.
struct Outcome
{
    int exitCode = -1;
    QString errors;
};

class QuelvarCompare : public ::testing::Test
{
protected:
    // Runs before each test on a fresh fixture, so a test may damage or add files without
    // disturbing the next. A failed ASSERT here ends SetUp, and gtest then skips the test body, so
    // no test runs on a half-made pair of forms.
    void SetUp() override
    {
        m_env = QProcessEnvironment::systemEnvironment();
        // The child processes start from this machine's environment, so whatever could steer them
        // from outside is taken out first; ORACLE_HOME is set again below to the simulated home.
        for (const char *name : {"ORACLE_HOME", "NLS_LANG", "FORMS_PATH", "FORMS90_PATH", "FORMS60_PATH",
                                 "FORMS50_PATH", "TNS_ADMIN", "STANDIN_FAIL", "STANDIN_NO_OUTPUT", "STANDIN_HANG_MS",
                                 "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(QLatin1String(name));
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
        // Registry, data and settings go to m_data and not to m_work: a test that lists the files
        // of the work folder then sees just what a compare wrote there.
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_data.file(QStringLiteral("registry")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_data.path());
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));

        // old/customers.fmb, and new/customers.fmb with its title changed to a
        // text that HTML must escape.
        QDir(m_work.path()).mkpath(QStringLiteral("old"));
        QDir(m_work.path()).mkpath(QStringLiteral("new"));
        const QString sample = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/customers.fmb");
        ASSERT_TRUE(QFile::copy(sample, file("old/customers.fmb")));
        ASSERT_TRUE(QFile::copy(sample, file("new/customers.fmb")));
        // Given the .fmb, this program leaves the text form, customers.fmt, beside it; given the
        // .fmt further down, it makes the .fmb again.
        ASSERT_EQ(tool(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), file("new/customers.fmb")}), 0);
        const QString text = file("new/customers.fmt");
        QByteArray form = testsupport::readAll(text);
        // replace() changes nothing and reports nothing when the text is absent. Without this
        // check the two forms could stay alike, and the tests would fail far from the cause.
        ASSERT_TRUE(form.contains("<<\"Customers\">>"));
        form.replace("<<\"Customers\">>", "<<\"Clients <b>&</b>\">>");
        m_work.write(QStringLiteral("new/customers.fmt"), form);
        // With the old binary gone, a conversion that writes nothing leaves no file, instead of an
        // unchanged copy that would pass for the edited form.
        QFile::remove(file("new/customers.fmb"));
        ASSERT_EQ(tool(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), text}), 0);
        // The text form goes too, so that each folder holds customers.fmb alone when the folders
        // are compared.
        QFile::remove(text);
    }

    QString file(const char *name) const { return m_work.file(QLatin1String(name)); }

    // Runs a helper program to its end and returns its exit code, or -1 after a crash, so that a
    // caller's comparison with 0 catches both. A program that does not start or takes over 60 s
    // fails the test here.
    int tool(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_work.path());
        process.start(program, arguments);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot stand in
        // a function that returns an int.
        EXPECT_TRUE(process.waitForFinished(60000));
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Puts COMPARE before the given arguments and runs the program under test. A timeout, a crash
    // or a sanitizer report fails the test here, so callers check just the exit code and the
    // messages they are about.
    Outcome compare(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_work.path());
        process.start(QStringLiteral(QUELVAR_QUELVAR), QStringList{QStringLiteral("COMPARE")} + arguments);
        const bool finished = process.waitForFinished(60000);
        EXPECT_TRUE(finished) << arguments.join(QLatin1Char(' ')).toStdString();
        // A run past the limit is killed and then waited for, so that its exit status and error
        // output are final when they are read below.
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // Reading the error output empties the process's buffer, so it is read once and kept for
        // both the sanitizer check and the caller.
        const Outcome outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
        e2etest::expectNoSanitizerReport(outcome.errors);
        return outcome;
    }

    // Builds a new list on each call, so a test can append its own parameters with << without
    // changing another compare. The old form is file #1 and the new one file #2.
    QStringList filePair() const
    {
        return {QStringLiteral("MODULE1=") + file("old/customers.fmb"), QStringLiteral("MODULE2=") + file("new/customers.fmb")};
    }

    testsupport::TempDir m_work;
    testsupport::TempDir m_data;
    // Filled by SetUp and given to each child process; the test's own environment stays as it was.
    QProcessEnvironment m_env;
};

TEST_F(QuelvarCompare, EveryFormatIsWrittenAndReadsBack)
{
    for (const char *name : {"r.htm", "r.txt", "r.json", "r.xml", "r.xlsx"}) {
        // The extension of OUT= chooses the report format. The + binds tighter than <<, so the
        // name and the path are joined first and appended as one argument.
        const Outcome outcome = compare(filePair() << QStringLiteral("OUT=") + file(name));
        EXPECT_EQ(outcome.exitCode, 0) << name << outcome.errors.toStdString();
    }
    const QString html = QString::fromUtf8(testsupport::readAll(file("r.htm")));
    // The title Clients <b>&</b> must arrive with each special character escaped; the next check
    // makes sure that the raw form stands nowhere else in the page. The text report below keeps
    // the title as it is.
    EXPECT_TRUE(html.contains(QStringLiteral("Clients &lt;b&gt;&amp;&lt;/b&gt;"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&")));
    const QString text = QString::fromUtf8(testsupport::readAll(file("r.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("Clients <b>&</b>"))) << text.toStdString();

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(testsupport::readAll(file("r.json")), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // The title joins the file names without their folders, which is why both sides read the same
    // here.
    EXPECT_EQ(json[QStringLiteral("Title")].toString(), QStringLiteral("customers.fmb<>customers.fmb"));
    EXPECT_FALSE(json[QStringLiteral("Is3Way")].toBool());

    QXmlStreamReader xml(testsupport::readAll(file("r.xml")));
    // atEnd() also turns true at the first error, so the loop ends on broken XML as well, and
    // hasError() then tells the two cases apart.
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // A workbook is a zip archive, and these four bytes open a zip entry. Just the container is
    // checked here, not the sheets.
    EXPECT_TRUE(testsupport::readAll(file("r.xlsx")).startsWith("PK\x03\x04"));
}

TEST_F(QuelvarCompare, ThreeWayAndFolderComparesSucceed)
{
    QStringList threeWay = filePair();
    threeWay << QStringLiteral("MODULEBASE=") + file("old/customers.fmb");
    // The base is file #1 itself.
    EXPECT_EQ(compare(threeWay << QStringLiteral("OUT=") + file("t.txt")).exitCode, 2);
    // The same bytes under another path are accepted as a base, so the refusal above is about
    // naming one file twice and not about equal content.
    QFile::copy(file("old/customers.fmb"), file("base.fmb"));
    QStringList arguments = filePair();
    arguments << QStringLiteral("MODULEBASE=") + file("base.fmb") << QStringLiteral("OUT=") + file("t.txt");
    EXPECT_EQ(compare(arguments).exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(testsupport::readAll(file("t.txt"))).contains(QStringLiteral("Clients")));

    // One folder is given with a trailing slash and one without; the title expected below,
    // old<>new, shows that the slash does not empty or change the folder's name.
    const Outcome folders = compare({QStringLiteral("DIRECTORY1=") + file("old"), QStringLiteral("DIRECTORY2=") + file("new/"),
                                     QStringLiteral("OUT=") + file("d.json")});
    EXPECT_EQ(folders.exitCode, 0) << folders.errors.toStdString();
    const QJsonDocument json = QJsonDocument::fromJson(testsupport::readAll(file("d.json")));
    EXPECT_EQ(json[QStringLiteral("Title")].toString(), QStringLiteral("old<>new"));

    // Without a report the compare would open its result page, which this build lacks.
    EXPECT_EQ(compare(filePair()).exitCode, 3);
}

TEST_F(QuelvarCompare, BadInputExitsWithUsageCodeAndWritesNothing)
{
    // One case per kind of refusal: a missing parameter, an unknown value, an unknown report
    // extension and a missing input file. Two of the messages echo the input in upper case:
    // FILTER=none comes back as /FILTER=NONE and .csv as .CSV.
    const struct
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{QStringLiteral("MODULE1=") + file("old/customers.fmb"), QStringLiteral("OUT=") + file("x.htm")},
         "Command line parameter MODULE2= is required but was not found"},
        {filePair() << QStringLiteral("FILTER=none") << QStringLiteral("OUT=") + file("x.htm"),
         "Compare invalid parameter value <\"/FILTER=NONE\">"},
        {filePair() << QStringLiteral("OUT=") + file("x.csv"), "Export failed, unhandled file extension <\".CSV\">"},
        {{QStringLiteral("MODULE1=") + file("old/none.fmb"), QStringLiteral("MODULE2=") + file("new/customers.fmb"),
          QStringLiteral("OUT=") + file("x.htm")},
         "quelvar: Invalid parameter: Old file does not exist"},
    };
    for (const auto &c : cases) {
        const Outcome outcome = compare(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_TRUE(outcome.errors.contains(QString::fromUtf8(c.message))) << outcome.errors.toStdString();
    }
    // Lists the files at the top of the work folder, where x.htm and x.csv would have been
    // written. The folders old and new are not files and do not count.
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files), QStringList());
}

TEST_F(QuelvarCompare, DamagedFileFailsAFileCompareAndIsAnErrorRowOfAFolderCompare)
{
    // One changed byte breaks the module's check.
    QByteArray form = testsupport::readAll(file("new/customers.fmb"));
    // Both words have seven letters, so the file keeps its size and the position of everything
    // after the title; what is wrong is the content and not the layout.
    form.replace("Clients", "Clientz");
    m_work.write(QStringLiteral("new/customers.fmb"), form);
    // With a single pair there is nothing left to report once one file cannot be read: exit code 3
    // and no report. The folder compare below goes on, writes its report and ends with 4.
    const Outcome single = compare(filePair() << QStringLiteral("OUT=") + file("f.htm"));
    EXPECT_EQ(single.exitCode, 3) << single.errors.toStdString();
    EXPECT_FALSE(QFile::exists(file("f.htm")));

    const Outcome folders = compare({QStringLiteral("DIRECTORY1=") + file("old"), QStringLiteral("DIRECTORY2=") + file("new"),
                                     QStringLiteral("OUT=") + file("d.txt")});
    EXPECT_EQ(folders.exitCode, 4) << folders.errors.toStdString();
    const QString report = QString::fromUtf8(testsupport::readAll(file("d.txt")));
    EXPECT_TRUE(report.contains(QStringLiteral("customers.fmb"))) << report.toStdString();
}

TEST_F(QuelvarCompare, DebugLogShowsTheConnectionWithoutPassword)
{
    const QString log = file("debug.log");
    const Outcome outcome = compare(filePair() << QStringLiteral("USERID=scott/tiger@ORCL")
                                               << QStringLiteral("DEBUGLOG=") + log << QStringLiteral("OUT=") + file("r.txt"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const QString text = QString::fromUtf8(testsupport::readAll(log));
    EXPECT_TRUE(text.contains(QStringLiteral("  => DBConnection=scott@ORCL"))) << text.toStdString();
    // The search ignores case because the program upper-cases some parameters when it repeats
    // them, and TIGER would give the password away just as well.
    EXPECT_FALSE(text.contains(QStringLiteral("tiger"), Qt::CaseInsensitive)) << text.toStdString();
}


// The names of the report's rows (the JSON tree) and their change marks.
void collectRows(const QJsonObject &node, QStringList &rows)
{
    // Writes the row before its children, so the list follows the order of the tree. A row without
    // a change mark ends in the space.
    rows << node[QStringLiteral("Name")].toString() + QLatin1Char(' ') + node[QStringLiteral("ChangesTXT")].toString();
    // A node without children yields an empty array, which ends the recursion.
    for (const QJsonValue child : node[QStringLiteral("children")].toArray())
        collectRows(child.toObject(), rows);
}

TEST_F(QuelvarCompare, TheReportListsAChangedCanvasAndLeavesOutUnchangedOnes)
{
    // The order form with its total moved left: the main canvas's picture changes,
    // the tab canvas's pages do not. The customer form's title compare changes no picture.
    QDir(m_work.path()).mkpath(QStringLiteral("oldorders"));
    QDir(m_work.path()).mkpath(QStringLiteral("neworders"));
    const QString sample = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/orders.fmb");
    ASSERT_TRUE(QFile::copy(sample, file("oldorders/orders.fmb")));
    ASSERT_TRUE(QFile::copy(sample, file("neworders/orders.fmb")));
    ASSERT_EQ(tool(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), file("neworders/orders.fmb")}), 0);
    QByteArray form = testsupport::readAll(file("neworders/orders.fmt"));
    // The item is found by its name first, and the position is searched from there on, so an
    // earlier item that also stands at 480 is not taken.
    const qsizetype total = form.indexOf("<<\"TOTAL\">>");
    ASSERT_GE(total, 0);
    const qsizetype x = form.indexOf("X_POS = 480", total);
    // Covers a missing position too: indexOf() then gives -1, which is not greater than total.
    ASSERT_GT(x, total);
    // Replaces the 11 characters of "X_POS = 480" at this one place. A replace by text would move
    // each item that stands at 480, and other canvases might change with it.
    form.replace(x, 11, "X_POS = 380");
    m_work.write(QStringLiteral("neworders/orders.fmt"), form);
    QFile::remove(file("neworders/orders.fmb"));
    ASSERT_EQ(tool(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), file("neworders/orders.fmt")}), 0);
    QFile::remove(file("neworders/orders.fmt"));

    const Outcome moved = compare({QStringLiteral("MODULE1=") + file("oldorders/orders.fmb"),
                                   QStringLiteral("MODULE2=") + file("neworders/orders.fmb"),
                                   QStringLiteral("OUT=") + file("moved.json")});
    ASSERT_EQ(moved.exitCode, 0) << moved.errors.toStdString();
    QStringList rows;
    collectRows(QJsonDocument::fromJson(testsupport::readAll(file("moved.json")))[QStringLiteral("Tree")].toObject(),
                rows);
    // The canvas object, then its picture, marked changed.
    EXPECT_EQ(rows.count(QStringLiteral("MAIN_CANVAS \u2260")), 1) << rows.join(QLatin1Char('\n')).toStdString();
    // filter() matches parts of a row, so this covers each row with a tab page's name in it,
    // marked or not: unchanged pages must be left out altogether.
    EXPECT_EQ(rows.filter(QStringLiteral("DETAIL_TABS_PAGE")).size(), 0) << rows.join(QLatin1Char('\n')).toStdString();
    const Outcome text = compare({QStringLiteral("MODULE1=") + file("oldorders/orders.fmb"),
                                  QStringLiteral("MODULE2=") + file("neworders/orders.fmb"),
                                  QStringLiteral("OUT=") + file("moved.txt")});
    ASSERT_EQ(text.exitCode, 0) << text.errors.toStdString();
    // Counts the name anywhere in the text report, while the JSON check above counts rows that
    // equal the name and its mark exactly.
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(file("moved.txt"))).count(QStringLiteral("MAIN_CANVAS")), 2);

    const Outcome title = compare(filePair() << QStringLiteral("OUT=") + file("title.json"));
    ASSERT_EQ(title.exitCode, 0) << title.errors.toStdString();
    QStringList titleRows;
    collectRows(QJsonDocument::fromJson(testsupport::readAll(file("title.json")))[QStringLiteral("Tree")].toObject(),
                titleRows);
    // The other direction: a compare whose sole difference is the window text must not list a
    // canvas, changed or unchanged.
    EXPECT_EQ(titleRows.filter(QStringLiteral("CANVAS")).size(), 0) << titleRows.join(QLatin1Char('\n')).toStdString();
}

// Every row of the report's JSON tree as "PARENT/.../NAME MARK", with the values
// of its sides after a tab.
void collectPaths(const QJsonObject &node, const QString &above, QStringList &rows)
{
    // The root has nothing above it and so gets no leading slash; each deeper row has one before
    // its name, which the searches for "/ID" and the like rely on.
    const QString path = above.isEmpty() ? node[QStringLiteral("Name")].toString()
                                         : above + QLatin1Char('/') + node[QStringLiteral("Name")].toString();
    // The tab parts the path and mark from the values, and the bar parts the two sides. A property
    // that is new in file #2 with the value gray ends in a tab, then "|gray", as its first side is
    // empty.
    rows << path + QLatin1Char(' ') + node[QStringLiteral("ChangesTXT")].toString() + QLatin1Char('\t')
                + node[QStringLiteral("Value1")].toString() + QLatin1Char('|') + node[QStringLiteral("Value2")].toString();
    for (const QJsonValue child : node[QStringLiteral("children")].toArray())
        collectPaths(child.toObject(), path, rows);
}

TEST_F(QuelvarCompare, APropertySetInAPropertyClassIsComparedAndInheritedByItsItems)
{
    // The order form's property class PC_TEXT_ITEM gains a back colour in its text form.
    QDir(m_work.path()).mkpath(QStringLiteral("pcold"));
    QDir(m_work.path()).mkpath(QStringLiteral("pcnew"));
    const QString sample = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/orders.fmb");
    ASSERT_TRUE(QFile::copy(sample, file("pcold/orders.fmb")));
    ASSERT_TRUE(QFile::copy(sample, file("pcnew/orders.fmb")));
    ASSERT_EQ(tool(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), file("pcnew/orders.fmb")}), 0);
    QByteArray form = testsupport::readAll(file("pcnew/orders.fmt"));
    // The name with its closing brackets and line end, so that a longer name beginning with
    // PC_TEXT_ITEM does not match and the length leads exactly to the start of the next line.
    const QByteArray name = "D2FP_NAME = <<\"PC_TEXT_ITEM\">>\r\n";
    const qsizetype at = form.indexOf(name);
    ASSERT_GE(at, 0);
    // Inserted right after the name line, so the colour belongs to this class and not to the
    // object after it. It carries the same line end as the line it follows.
    form.insert(at + name.size(), "   D2FP_BACK_COLOR = <<\"gray\">>\r\n");
    m_work.write(QStringLiteral("pcnew/orders.fmt"), form);
    QFile::remove(file("pcnew/orders.fmb"));
    ASSERT_EQ(tool(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), file("pcnew/orders.fmt")}), 0);
    QFile::remove(file("pcnew/orders.fmt"));

    const Outcome outcome = compare({QStringLiteral("MODULE1=") + file("pcold/orders.fmb"),
                                     QStringLiteral("MODULE2=") + file("pcnew/orders.fmb"),
                                     QStringLiteral("OUT=") + file("pc.json")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    QStringList rows;
    collectPaths(QJsonDocument::fromJson(testsupport::readAll(file("pc.json")))[QStringLiteral("Tree")].toObject(), {},
                 rows);
    const QString all = rows.join(QLatin1Char('\n'));
    // Finds the one changed row whose path ends as given. No match or several give an empty
    // string, which fails the endsWith() checks below, so a doubled row is noticed too.
    const auto rowOf = [&](const QString &ending) {
        // After the path come a space, exactly one mark character and the tab. An unmarked row has
        // nothing between space and tab and is passed over. The slash in "/ID/Back Color" keeps
        // "/CUSTOMER_ID/Back Color" from matching.
        const QStringList found = rows.filter(QRegularExpression(QRegularExpression::escape(ending) + QStringLiteral(" [^ ]\t")));
        return found.size() == 1 ? found.front() : QString();
    };
    // The class lists its new property; each item of the class takes it over.
    EXPECT_TRUE(rowOf(QStringLiteral("/PC_TEXT_ITEM/Back Color")).endsWith(QStringLiteral("|gray"))) << all.toStdString();
    for (const char *item : {"/ID", "/CUSTOMER_ID"})
        EXPECT_TRUE(rowOf(QLatin1String(item) + QStringLiteral("/Back Color")).endsWith(QStringLiteral("|gray")))
            << item << "\n" << all.toStdString();

    // The explorer shows the class's value and marks the items' value inherited.
    ASSERT_EQ(tool(QStringLiteral(QUELVAR_QUELVAR), {QStringLiteral("EXPLORE"), QStringLiteral("MODULE=") + file("pcnew/orders.fmb"),
                                                   QStringLiteral("OUT=") + file("pc-explore.txt")}),
              0);
    const QString explored = QString::fromUtf8(testsupport::readAll(file("pc-explore.txt")));
    // Accepts the value with either marking, "=" or "[=]", and asks for at least two such places;
    // it does not tell which of them is the class.
    EXPECT_GE(explored.count(QRegularExpression(QStringLiteral("Back Color *(\\[=\\]|=) *:? *gray"))), 2)
        << explored.toStdString();
}

// A folder compare with a damaged file: every report format lists the file and
// the reason it could not be read.
TEST_F(QuelvarCompare, EveryFormatOfAFolderCompareNamesADamagedFileAndWhy)
{
    QByteArray form = testsupport::readAll(file("new/customers.fmb"));
    form.replace("Clients", "Clientz");
    m_work.write(QStringLiteral("new/customers.fmb"), form);
    // The message the run gives for the damaged file.
    const Outcome single = compare(filePair() << QStringLiteral("OUT=") + file("f.txt"));
    // Shows first that the damage is real: if the edit had missed, the folder compares below would
    // have nothing to report.
    ASSERT_EQ(single.exitCode, 3);
    for (const char *name : {"d.txt", "d.htm", "d.json", "d.xml", "d.xlsx"}) {
        // Adds the report's name to each failure inside the loop, since the checks read the same
        // for all five formats.
        SCOPED_TRACE(name);
        const Outcome folders = compare({QStringLiteral("DIRECTORY1=") + file("old"),
                                         QStringLiteral("DIRECTORY2=") + file("new"), QStringLiteral("OUT=") + file(name)});
        EXPECT_EQ(folders.exitCode, 4) << folders.errors.toStdString();
        QString report = QString::fromUtf8(testsupport::readAll(file(name)));
        // The workbook is zipped, so its bytes read as text do not show the words looked for. It
        // goes through workbookReads() before the searches below.
        if (QByteArray(name).endsWith("xlsx")) {
            EXPECT_TRUE(e2etest::workbookReads(file(name), report)) << report.toStdString();
        }
        EXPECT_TRUE(report.contains(QStringLiteral("customers.fmb"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("File is damaged"))) << report.toStdString();
    }
    // The message stands on the side of the damaged file (the new one).
    const QJsonDocument json = QJsonDocument::fromJson(testsupport::readAll(file("d.json")));
    QStringList rows;
    collectPaths(json[QStringLiteral("Tree")].toObject(), {}, rows);
    const QStringList fileRows = rows.filter(QStringLiteral("customers.fmb"));
    ASSERT_EQ(fileRows.size(), 1) << rows.join(QLatin1Char('\n')).toStdString();
    // An empty first side puts the bar directly after the tab, and a filled second side means that
    // the row does not end in the bar. A row ending in a tab and "|File is damaged" meets both
    // checks; the same message on the old side would fail both.
    EXPECT_TRUE(fileRows.front().contains(QStringLiteral("\t|"))) << fileRows.front().toStdString();
    EXPECT_FALSE(fileRows.front().endsWith(QLatin1Char('|'))) << fileRows.front().toStdString();
}

} // namespace quelvarcomparee2e
