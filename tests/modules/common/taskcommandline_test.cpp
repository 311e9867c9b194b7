#include "modules/common/taskcommandline.h"

#include "test_support.h"

#include "core/cli/cliparser.h"
#include "core/system/systemexception.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using testsupport::expectRaises;

class TaskCommandLineTest : public ::testing::Test
{
protected:
    // A folder of a.fmb, B.FMB, notes.txt and sub/c.fmb.
    TaskCommandLineTest()
    {
        for (const char *name : {"a.fmb", "B.FMB", "notes.txt", "sub/c.fmb"})
            m_dir.write(QString::fromLatin1(name), "x");
    }

    QString file(const QString &name) const { return m_dir.file(name); }
    QStringList files(const QStringList &arguments) const
    {
        return ReadCommandLineFiles(TCLIParser(QStringList{QStringLiteral("SEARCH")} + arguments));
    }

    testsupport::TempDir m_dir;
};

TEST_F(TaskCommandLineTest, DirectoryWinsAndListsEachFileOnce)
{
    const QString dir = QStringLiteral("DIRECTORY=") + m_dir.path();
    const QString list = m_dir.write(QStringLiteral("list.txt"), "x");
    EXPECT_EQ(files({dir, QStringLiteral("FILEMASK=*.fmb;*.FMB"), QStringLiteral("FILELIST=") + list,
                     QStringLiteral("FILES=") + file(QStringLiteral("notes.txt"))}),
              (QStringList{file(QStringLiteral("a.fmb")), file(QStringLiteral("B.FMB"))}));
    EXPECT_EQ(files({dir, QStringLiteral("FILEMASK=*.fmb"), QStringLiteral("INCSUBDIR")}).size(), 3);
    EXPECT_EQ(files({dir}).size(), 4); // "*.*" over the folder alone: a.fmb, B.FMB, notes.txt, list.txt
}

TEST_F(TaskCommandLineTest, FileListAndFilesSkipBlanksAndRepeats)
{
    const QByteArray lines = (file(QStringLiteral("a.fmb")) + QStringLiteral("\r\n\r\n  ") + file(QStringLiteral("B.FMB"))
                              + QStringLiteral("\n") + m_dir.path() + QStringLiteral("/./a.fmb\n"))
                                 .toUtf8();
    const QString list = m_dir.write(QStringLiteral("list.txt"), lines);
    EXPECT_EQ(files({QStringLiteral("FILELIST=") + list, QStringLiteral("FILES=x")}),
              (QStringList{file(QStringLiteral("a.fmb")), file(QStringLiteral("B.FMB"))}));
    EXPECT_EQ(files({QStringLiteral("FILES=") + file(QStringLiteral("a.fmb")) + QStringLiteral(",,")
                     + file(QStringLiteral("a.fmb"))}),
              QStringList{file(QStringLiteral("a.fmb"))});
    EXPECT_TRUE(files({QStringLiteral("FILES=")}).isEmpty());
}

TEST_F(TaskCommandLineTest, MissingOrUnreadableFileSourcesAreRefused)
{
    expectRaises<InvalidParameterException>([&] { files({}); },
                                            QStringLiteral("Command line parameter <\"/FILES=\"> is required but was not found!"));
    EXPECT_THROW(files({QStringLiteral("FILELIST=") + file(QStringLiteral("missing.txt"))}), InvalidParameterException);
}

TEST(TaskCommandLineOptions, ChoicesAndWholeNumbers)
{
    const TCLIParser parser({QStringLiteral("SEARCH"), QStringLiteral("MODE=multi"), QStringLiteral("OPERATION=ADD"),
                             QStringLiteral("ADJOININGLINES=two"), QStringLiteral("LINES= 4 ")});
    const QStringList modes{QStringLiteral("SIMPLE"), QStringLiteral("MULTI")};
    EXPECT_EQ(ReadCommandLineChoice(parser, QStringLiteral("MODE"), QStringLiteral("SIMPLE"), modes, QStringLiteral("x")),
              QStringLiteral("MULTI"));
    EXPECT_EQ(ReadCommandLineChoice(parser, QStringLiteral("FILTER"), QStringLiteral("ALL"), {QStringLiteral("ALL")},
                                    QStringLiteral("x")),
              QStringLiteral("ALL"));
    expectRaises<InvalidParameterException>(
        [&] {
            ReadCommandLineChoice(parser, QStringLiteral("OPERATION"), QStringLiteral("add"), {QStringLiteral("remove")},
                                  QStringLiteral("BatchAdmin invalid parameter value"), TChoiceCase::Lower);
        },
        QStringLiteral("BatchAdmin invalid parameter value <\"/OPERATION=add\">"));
    expectRaises<InvalidParameterException>(
        [&] { ReadCommandLineChoice(parser, QStringLiteral("MODE"), {}, {QStringLiteral("SIMPLE")}, QStringLiteral("Search invalid parameter value")); },
        QStringLiteral("Search invalid parameter value <\"/MODE=MULTI\">"));

    EXPECT_EQ(ReadCommandLineWholeNumber(parser, QStringLiteral("LINES"), 2), 4);
    EXPECT_EQ(ReadCommandLineWholeNumber(parser, QStringLiteral("ABSENT"), 2), 2);
    expectRaises<InvalidParameterException>([&] { ReadCommandLineWholeNumber(parser, QStringLiteral("ADJOININGLINES"), 2); },
                                            QStringLiteral("Invalid whole number <\"/ADJOININGLINES=two\">"));
}

TEST_F(TaskCommandLineTest, ReportFileIsCheckedBeforeTheRun)
{
    struct Case {
        QString out;
        TOutputFormat format;
    };
    for (const Case &c : {Case{QStringLiteral("r.htm"), tofHTML}, Case{QStringLiteral("r.HTML"), tofHTML},
                          Case{QStringLiteral("r.Txt"), tofTXT}, Case{QStringLiteral("r.xml"), tofXML},
                          Case{QStringLiteral("r.XLSX"), tofExcel}, Case{QStringLiteral("r.json"), tofJSON}})
        EXPECT_EQ(CheckCommandLineReport(file(c.out), {}, {}, {}), c.format) << c.out.toStdString();

    for (const auto &[out, extension] : {std::pair{"r.csv", ".CSV"}, std::pair{"r.xls", ".XLS"}, std::pair{"report", ""}})
        expectRaises<InvalidParameterException>(
            [&] { CheckCommandLineReport(file(QString::fromLatin1(out)), {}, {}, {}); },
            QStringLiteral("Export failed, unhandled file extension <\"%1\">").arg(QString::fromLatin1(extension)), out);

    // The report must not overwrite a file to process, however it is named.
    const QString input = file(QStringLiteral("a.fmb"));
    const QString sameFile = m_dir.path() + QStringLiteral("/sub/../a.fmb");
    EXPECT_THROW(CheckCommandLineReport(sameFile, {}, {}, {input}), InvalidParameterException);
}

TEST_F(TaskCommandLineTest, TemplateMustReadAndHoldTheParts)
{
    const QStringList parts{QStringLiteral("HEADER"), QStringLiteral("FOOTER")};
    const QString good = m_dir.write(QStringLiteral("good.htm"), "===#HEADER#===\n<h1>\n===#/HEADER#===\n===#FOOTER#===\n</h1>\n===#/FOOTER#===\n");
    const QString partial = m_dir.write(QStringLiteral("partial.htm"), "===#HEADER#===\n<h1>\n===#/HEADER#===\n");
    const QString out = file(QStringLiteral("r.htm"));
    EXPECT_EQ(CheckCommandLineReport(out, good, parts, {}), tofHTML);
    EXPECT_THROW(CheckCommandLineReport(out, partial, parts, {}), InvalidParameterException);
    EXPECT_THROW(CheckCommandLineReport(out, file(QStringLiteral("none.htm")), parts, {}), InvalidParameterException);
    // A workbook report takes no text template.
    EXPECT_EQ(CheckCommandLineReport(file(QStringLiteral("r.xlsx")), partial, parts, {}), tofExcel);
}

} // namespace
