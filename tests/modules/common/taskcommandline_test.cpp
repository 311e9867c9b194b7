/*
 * Feeds made-up arguments to the readers that turn a command line into a list of files, a choice,
 * a whole number or a report format, and compares the results and the refusal messages. The
 * fixture fills a temporary folder with sample files, and its helper parses arguments behind the
 * word SEARCH and passes them to ReadCommandLineFiles. Tests that need no files build a TCLIParser
 * themselves. The report tests give a path to CheckCommandLineReport, which answers with a format
 * or raises InvalidParameterException; two of them also look at the disk afterwards, since the
 * check must not change what is there.
 */
#include "modules/common/taskcommandline.h"

#include "test_support.h"

#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::expectRaises;

// Googletest builds a new fixture object for each test, so a file that one test adds to the folder
// cannot change the counts another test expects.
class TaskCommandLineTest : public ::testing::Test
{
protected:
    // A folder of a.fmb, B.FMB, notes.txt and sub/c.fmb.
    TaskCommandLineTest()
    {
        // The mixed case of the extensions shows whether a mask minds case, notes.txt falls
        // outside the *.fmb masks, and sub/c.fmb is found only when subfolders are included.
        for (const char *name : {"a.fmb", "B.FMB", "notes.txt", "sub/c.fmb"})
            m_dir.write(QString::fromLatin1(name), "x");
    }

    QString file(const QString &name) const { return m_dir.file(name); }
    // A refusal leaves this helper as an exception, so the tests wrap the call in expectRaises or
    // EXPECT_THROW.
    QStringList files(const QStringList &arguments) const
    {
        return ReadCommandLineFiles(TCLIParser(QStringList{QStringLiteral("SEARCH")} + arguments));
    }

    testsupport::TempDir m_dir;
};

TEST_F(TaskCommandLineTest, DirectoryWinsAndListsEachFileOnce)
{
    const QString dir = QStringLiteral("DIRECTORY=") + m_dir.path();
    // The content "x" names none of the expected files, so a result taken from the list instead of
    // the folder would show at once.
    const QString list = m_dir.write(QStringLiteral("list.txt"), "x");
    // Both masks fit both files because case is ignored, yet each file is listed once. The order
    // ignores case too: by plain character codes B.FMB would come before a.fmb.
    EXPECT_EQ(files({dir, QStringLiteral("FILEMASK=*.fmb;*.FMB"), QStringLiteral("FILELIST=") + list,
                     QStringLiteral("FILES=") + file(QStringLiteral("notes.txt"))}),
              (QStringList{file(QStringLiteral("a.fmb")), file(QStringLiteral("B.FMB"))}));
    // The three are a.fmb, B.FMB and sub/c.fmb; the lower-case mask takes B.FMB as well.
    EXPECT_EQ(files({dir, QStringLiteral("FILEMASK=*.fmb"), QStringLiteral("INCSUBDIR")}).size(), 3);
    EXPECT_EQ(files({dir}).size(), 4); // "*.*" over the folder alone: a.fmb, B.FMB, notes.txt, list.txt
}

TEST_F(TaskCommandLineTest, FileListAndFilesSkipBlanksAndRepeats)
{
    // The list mixes line ends and holds an empty line, a name with two leading spaces and a
    // second spelling of a.fmb through "/./". Four lines therefore come down to two files.
    const QByteArray lines = (file(QStringLiteral("a.fmb")) + QStringLiteral("\r\n\r\n  ") + file(QStringLiteral("B.FMB"))
                              + QStringLiteral("\n") + m_dir.path() + QStringLiteral("/./a.fmb\n"))
                                 .toUtf8();
    const QString list = m_dir.write(QStringLiteral("list.txt"), lines);
    // FILES=x adds nothing to the result: a file list goes before FILES, just as DIRECTORY goes
    // before both.
    EXPECT_EQ(files({QStringLiteral("FILELIST=") + list, QStringLiteral("FILES=x")}),
              (QStringList{file(QStringLiteral("a.fmb")), file(QStringLiteral("B.FMB"))}));
    // Names are split at commas. The empty item between the two commas is dropped and the second
    // a.fmb is a repeat, which leaves one name of three items.
    EXPECT_EQ(files({QStringLiteral("FILES=") + file(QStringLiteral("a.fmb")) + QStringLiteral(",,")
                     + file(QStringLiteral("a.fmb"))}),
              QStringList{file(QStringLiteral("a.fmb"))});
    // An empty FILES= still counts as given, so the answer is an empty list and not the refusal
    // that follows when no source is named.
    EXPECT_TRUE(files({QStringLiteral("FILES=")}).isEmpty());
}

TEST_F(TaskCommandLineTest, ANameRelativeToTheWorkingFolderOrThroughALinkIsTheSameFile)
{
    const QString link = file(QStringLiteral("link.fmb"));
    ASSERT_TRUE(QFile::link(file(QStringLiteral("a.fmb")), link));
    // The working folder is the test's "sub" until the end of the test, whatever fails.
    struct WorkingFolderBack
    {
        // The folder is noted when the object is built, so the object must stand before the
        // setCurrent call below; built after it, it would bring back "sub".
        const QString before = QDir::currentPath();
        // Runs when the test body is left, also through a failed ASSERT, and before the fixture's
        // own folder goes away.
        ~WorkingFolderBack() { QDir::setCurrent(before); }
    } const workingFolderBack;
    ASSERT_TRUE(QDir::setCurrent(m_dir.path() + QStringLiteral("/sub")));
    // Six names stand for two files. Repeats are found by the file they lead to, but the first
    // spelling is what is returned: "../a.fmb" stays relative, and the absolute name and the link
    // after it are dropped.
    EXPECT_EQ(files({QStringLiteral("FILES=../a.fmb,c.fmb,") + file(QStringLiteral("a.fmb")) + QLatin1Char(',') + link
                     + QStringLiteral(",./c.fmb,") + file(QStringLiteral("sub/c.fmb"))}),
              (QStringList{QStringLiteral("../a.fmb"), QStringLiteral("c.fmb")}));
}

TEST_F(TaskCommandLineTest, MissingOrUnreadableFileSourcesAreRefused)
{
    // With no source at all the message names the three parameters that could have supplied one.
    expectRaises<InvalidParameterException>(
        [&] { files({}); },
        QStringLiteral("Command line parameter FILES=, DIRECTORY= or FILELIST= is required but was not found"));
    const QString missing = file(QStringLiteral("missing"));
    expectRaises<InvalidParameterException>(
        [&] { files({QStringLiteral("DIRECTORY=") + missing}); },
        QStringLiteral("The folder \"%1\" named by DIRECTORY= does not exist").arg(missing));
    // An existing plain file gets a message of its own, so a wrong kind of path can be told from a
    // missing one.
    const QString notFolder = m_dir.write(QStringLiteral("plain.txt"), "x");
    expectRaises<InvalidParameterException>(
        [&] { files({QStringLiteral("DIRECTORY=") + notFolder}); },
        QStringLiteral("\"%1\" named by DIRECTORY= is not a folder").arg(notFolder));
    EXPECT_THROW(files({QStringLiteral("FILELIST=") + file(QStringLiteral("missing.txt"))}), InvalidParameterException);
}

TEST(TaskCommandLineOptions, ChoicesAndWholeNumbers)
{
    const TCLIParser parser({QStringLiteral("SEARCH"), QStringLiteral("MODE=multi"), QStringLiteral("OPERATION=ADD"),
                             QStringLiteral("ADJOININGLINES=two"), QStringLiteral("LINES= 4 ")});
    const QStringList modes{QStringLiteral("SIMPLE"), QStringLiteral("MULTI")};
    // The given "multi" comes back as "MULTI": without a TChoiceCase argument the value is put in
    // upper case before it is looked up among the choices.
    EXPECT_EQ(ReadCommandLineChoice(parser, QStringLiteral("MODE"), QStringLiteral("SIMPLE"), modes, QStringLiteral("x")),
              QStringLiteral("MULTI"));
    // FILTER is not on the command line, so the default is returned.
    EXPECT_EQ(ReadCommandLineChoice(parser, QStringLiteral("FILTER"), QStringLiteral("ALL"), {QStringLiteral("ALL")},
                                    QStringLiteral("x")),
              QStringLiteral("ALL"));
    expectRaises<InvalidParameterException>(
        [&] {
            // TChoiceCase::Lower turns the given ADD into "add", which is the form the message
            // quotes. The default "add" does not make the value acceptable, as the list of choices
            // holds "remove" alone.
            ReadCommandLineChoice(parser, QStringLiteral("OPERATION"), QStringLiteral("add"), {QStringLiteral("remove")},
                                  QStringLiteral("BatchAdmin invalid parameter value"), TChoiceCase::Lower);
        },
        QStringLiteral("BatchAdmin invalid parameter value <\"/OPERATION=add\">"));
    expectRaises<InvalidParameterException>(
        [&] { ReadCommandLineChoice(parser, QStringLiteral("MODE"), {}, {QStringLiteral("SIMPLE")}, QStringLiteral("Search invalid parameter value")); },
        QStringLiteral("Search invalid parameter value <\"/MODE=MULTI\">"));

    // Blanks around the number are ignored, so " 4 " reads as 4.
    EXPECT_EQ(ReadCommandLineWholeNumber(parser, QStringLiteral("LINES"), 2), 4);
    EXPECT_EQ(ReadCommandLineWholeNumber(parser, QStringLiteral("ABSENT"), 2), 2);
    // Text that is no number is refused and does not fall back to the default 2, which is for an
    // absent parameter.
    expectRaises<InvalidParameterException>([&] { ReadCommandLineWholeNumber(parser, QStringLiteral("ADJOININGLINES"), 2); },
                                            QStringLiteral("Invalid whole number <\"/ADJOININGLINES=two\">"));
}

TEST_F(TaskCommandLineTest, ReportFileIsCheckedBeforeTheRun)
{
    struct Case {
        QString out;
        TOutputFormat format;
    };
    // The format follows from the extension in any mix of cases. None of these reports exists yet;
    // their folder does.
    for (const Case &c : {Case{QStringLiteral("r.htm"), tofHTML}, Case{QStringLiteral("r.HTML"), tofHTML},
                          Case{QStringLiteral("r.Txt"), tofTXT}, Case{QStringLiteral("r.xml"), tofXML},
                          Case{QStringLiteral("r.XLSX"), tofExcel}, Case{QStringLiteral("r.json"), tofJSON}})
        EXPECT_EQ(CheckCommandLineReport(file(c.out), {}, {}, {}), c.format) << c.out.toStdString();

    // The message quotes the extension in upper case with its dot, or an empty text when the name
    // has none. An .xls name is refused although .xlsx is taken.
    for (const auto &[out, extension] : {std::pair{"r.csv", ".CSV"}, std::pair{"r.xls", ".XLS"}, std::pair{"report", ""}}) {
        const QString report = file(QString::fromLatin1(out));
        expectRaises<InvalidParameterException>(
            [&] { CheckCommandLineReport(report, {}, {}, {}); },
            QStringLiteral("Export failed, unhandled file extension <\"%1\">").arg(QString::fromLatin1(extension)), out);
    }

    // The report must not overwrite a file to process, however it is named.
    const QString input = file(QStringLiteral("a.fmb"));
    const QString sameFile = m_dir.path() + QStringLiteral("/sub/../a.fmb");
    EXPECT_THROW(CheckCommandLineReport(sameFile, {}, {}, {input}), InvalidParameterException);
}

TEST(TaskCommandLineOptions, WholeNumbersWithinARange)
{
    const TCLIParser parser({QStringLiteral("SEARCH"), QStringLiteral("LOW=-3"), QStringLiteral("HIGH=11"),
                             QStringLiteral("EDGE=10"), QStringLiteral("ZERO=0")});
    // Both bounds belong to the range 0 to 10, so 0 and 10 pass while -3 and 11 are refused. As -1
    // lies outside the range, it can mark refusal in this table. ABSENT gives the default 2.
    const struct
    {
        const char *name;
        int value; // -1: refused
    } cases[] = {{"LOW", -1}, {"HIGH", -1}, {"EDGE", 10}, {"ZERO", 0}, {"ABSENT", 2}};
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (c.value < 0)
            EXPECT_THROW(ReadCommandLineWholeNumber(parser, name, 2, 0, 10), InvalidParameterException) << c.name;
        else
            EXPECT_EQ(ReadCommandLineWholeNumber(parser, name, 2, 0, 10), c.value) << c.name;
    }
    // A number out of range has its own message that states the bounds, unlike the one for text
    // that is no number.
    expectRaises<InvalidParameterException>([&] { ReadCommandLineWholeNumber(parser, QStringLiteral("LOW"), 2, 0, 10); },
                                            QStringLiteral("Invalid parameter: \n\u25B8 Whole number outside 0 to 10 <\"/LOW=-3\">"));
}

TEST_F(TaskCommandLineTest, ReportFolderMustExistAndTakeANewFile)
{
    // The folder carries a report extension, so its refusal comes from being a folder and not from
    // its name.
    QDir().mkpath(file(QStringLiteral("folder.htm")));
    const struct
    {
        QString out;
        const char *told; // empty: accepted
    } cases[] = {
        {file(QStringLiteral("missing/r.htm")), "does not exist"},
        {file(QStringLiteral("notes.txt/r.htm")), "is not a folder"},
        {file(QStringLiteral("folder.htm")), "is a folder, not a file"},
        {QStringLiteral("/proc/r.htm"), "cannot be written"},
        {file(QStringLiteral("sub/r.htm")), ""},
        {file(QStringLiteral("a.fmb")).replace(QStringLiteral("a.fmb"), QStringLiteral("existing.json")), ""},
    };
    // The table above holds just paths, so writing the file here is early enough. An existing
    // report may be replaced, and that case is accepted.
    m_dir.write(QStringLiteral("existing.json"), "{}");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        if (*c.told == '\0') {
            EXPECT_NO_THROW(CheckCommandLineReport(c.out, {}, {}, {}));
            continue;
        }
        // The message is compared in parts, its start and the telling words, which is why the
        // exception is caught here and not handed to expectRaises.
        try {
            CheckCommandLineReport(c.out, {}, {}, {});
            // Reached when nothing was raised. ADD_FAILURE records the failure without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const InvalidParameterException &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid parameter: \n\u25B8 OUT: "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.told))) << e.message().toStdString();
        }
    }
    // The check leaves nothing behind in the folders it tried.
    EXPECT_EQ(QDir(file(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("c.fmb")});
}

// The write rule decides before the run: a report it would refuse once
// written is refused at once, in every format alike.
TEST_F(TaskCommandLineTest, ReportTheWriteRuleRefusesIsRefusedBeforeTheRun)
{
    const QString readOnly = m_dir.write(QStringLiteral("readonly.xlsx"), "mine");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    // The target missing.json is not created, so the link leads nowhere.
    const QString dangling = file(QStringLiteral("dangling.json"));
    ASSERT_TRUE(QFile::link(file(QStringLiteral("missing.json")), dangling));
    // The link gives /dev/null a name with a report extension, so the kind of its target decides.
    const QString device = file(QStringLiteral("device.htm"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const struct
    {
        QString out;
        const char *told; // empty: accepted
    } cases[] = {
        {readOnly, "Permission denied"},
        {dangling, "link to a missing file"},
        {device, "not a regular file"},
        {file(QStringLiteral("new.xlsx")), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        // ReportFileRefusal answers with an empty text for a path it accepts. It is asked next to
        // CheckCommandLineReport to show that the two agree on each case.
        EXPECT_EQ(ReportFileRefusal(c.out).isEmpty(), *c.told == '\0') << ReportFileRefusal(c.out).toStdString();
        if (*c.told == '\0') {
            EXPECT_NO_THROW(CheckCommandLineReport(c.out, {}, {}, {}));
            continue;
        }
        try {
            CheckCommandLineReport(c.out, {}, {}, {});
            ADD_FAILURE() << "accepted";
        } catch (const InvalidParameterException &e) {
            EXPECT_TRUE(e.message().contains(c.out)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.told))) << e.message().toStdString();
        }
    }
    // The refused file keeps its content, so the check did not empty it while trying it.
    EXPECT_EQ(testsupport::readAll(readOnly), QByteArray("mine"));
}

TEST_F(TaskCommandLineTest, TemplateMustReadAndHoldTheParts)
{
    const QStringList parts{QStringLiteral("HEADER"), QStringLiteral("FOOTER")};
    // A part stands between a line with its name and a line with the name after a slash. The
    // second template below has HEADER but no FOOTER.
    const QString good = m_dir.write(QStringLiteral("good.htm"), "===#HEADER#===\n<h1>\n===#/HEADER#===\n===#FOOTER#===\n</h1>\n===#/FOOTER#===\n");
    const QString partial = m_dir.write(QStringLiteral("partial.htm"), "===#HEADER#===\n<h1>\n===#/HEADER#===\n");
    const QString out = file(QStringLiteral("r.htm"));
    EXPECT_EQ(CheckCommandLineReport(out, good, parts, {}), tofHTML);
    // One missing part is enough for a refusal, and so is a template file that does not exist.
    EXPECT_THROW(CheckCommandLineReport(out, partial, parts, {}), InvalidParameterException);
    EXPECT_THROW(CheckCommandLineReport(out, file(QStringLiteral("none.htm")), parts, {}), InvalidParameterException);
    // A workbook report takes no text template.
    EXPECT_EQ(CheckCommandLineReport(file(QStringLiteral("r.xlsx")), partial, parts, {}), tofExcel);
}

} // namespace
