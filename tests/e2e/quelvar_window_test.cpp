// The program as a person uses it on a desktop: started without a command on a
// virtual X display, its first window shows the start page; a click on a tile
// opens that module's page in the start page's tab, and closing the window ends
// the program with 0; a script run with its page shows its module log.
#include "quelvar_window_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

using quelvarwindow::QuelvarWindow;

TEST_F(QuelvarWindow, TheStartPageOpensATileAndClosingTheWindowEndsTheProgram)
{
    const e2etest::VirtualDisplay display;
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display);
    ASSERT_FALSE(window.isEmpty());

    // The module's page took the start page's tab, and the start page's module went.
    EXPECT_TRUE(openSearchTile(quelvar, display, window)) << testsupport::readAll(log()).toStdString();
    display.shot(QStringLiteral("window-search-tile.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the last window did not end the program";
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0);
    EXPECT_TRUE(testsupport::readAll(log()).contains("TPowerSearchApplicationModule.destroy"));
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}

TEST_F(QuelvarWindow, AScriptFileOpensItsPageAndF9RunsItIntoItsAutosavedLog)
{
    saveSettings({{settingsKey(), QStringLiteral("ScriptAutosaveLog"), RegistryValue::fromInteger(1)}});
    const QString script = m_work.write(QStringLiteral("job.p2s"), "LogAdd('hello from the job');");
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {script});
    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    waitForLog(quelvar, "TFrameScript.create");
    display.shot(QStringLiteral("window-script-page.png"));

    display.key(window, QStringLiteral("F9"));
    const QString runLog = m_work.file(QStringLiteral("job.log"));
    ASSERT_TRUE(waitForFile(quelvar, runLog)) << "F9 wrote no run log";
    // The log is written once the run ended; give it the time to be complete.
    for (int round = 0; round < 100 && !testsupport::readAll(runLog).contains("finished"); ++round)
        quelvar.waitForFinished(100);
    const QByteArray written = testsupport::readAll(runLog);
    EXPECT_TRUE(written.contains("hello from the job")) << written.toStdString();
    display.shot(QStringLiteral("window-script-run.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}

TEST_F(QuelvarWindow, TheDifferenceViewerOfTwoScriptsSavesAMergeAfterItsQuestion)
{
    const QString older = m_work.write(QStringLiteral("a.sql"), "select 1 from dual;\nselect 2 from dual;\n");
    const QString newer = m_work.write(QStringLiteral("b.sql"), "select 1 from dual;\nselect 3 from dual;\n");
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + older, QStringLiteral("MODULE2=") + newer});
    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    waitForLog(quelvar, "TFrameDiffPropertyShow.create");
    display.shot(QStringLiteral("window-compare-scripts.png"));

    // The viewer fills the 1062 x 707 window: the changed second line's merge
    // arrow sits at the left editor's right edge, the "Save" button of the
    // right side at the bottom right once it holds a change.
    display.click(window, 518, 168);
    // The side's "Save" button shows once the merge is drawn.
    display.shot(QStringLiteral("window-compare-merged.png"));
    display.click(window, 1010, 687);
    const QString question = display.waitForWindow(QStringLiteral("^(?!Quelvar V).+"));
    ASSERT_FALSE(question.isEmpty()) << "no question before the file is overwritten";
    display.key(question, QStringLiteral("Return"));
    for (int round = 0; round < 300 && testsupport::readAll(newer) != testsupport::readAll(older); ++round)
        quelvar.waitForFinished(100);
    EXPECT_EQ(testsupport::readAll(newer).toStdString(), "select 1 from dual;\nselect 2 from dual;\n");
    // Saved in place: no temporary or backup file is left beside it.
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("a.sql"), QStringLiteral("b.sql"), QStringLiteral("debug.log")}));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}

namespace quelvarwindow {

// A command run without a report file: its page opens in a window, and closing
// the window ends the program with 0.
struct PageRun
{
    const char *name;
    QStringList arguments;  // "@" stands for the 12c sample folder, "%" for the run's folder with job.p2s
    const char *module;     // the module class whose end the debug log shows
    const char *page;       // the class of the page it shows
};

void PrintTo(const PageRun &run, std::ostream *out)
{
    *out << run.name;
}

class QuelvarPageRun : public QuelvarWindow, public ::testing::WithParamInterface<PageRun>
{
};

} // namespace quelvarwindow

using quelvarwindow::PageRun;
using quelvarwindow::QuelvarPageRun;

TEST_P(QuelvarPageRun, ShowsItsPageInAWindowThatEndsTheProgramWhenClosed)
{
    const PageRun &run = GetParam();
    const QString samples = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c");
    m_work.write(QStringLiteral("job.p2s"), "LogAdd('hello from the job');");
    QStringList arguments;
    for (const QString &argument : run.arguments)
        arguments << QString(argument).replace(QLatin1Char('@'), samples).replace(QLatin1Char('%'), m_work.path());
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, arguments);

    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared: "
                                   << QString::fromUtf8(quelvar.readAllStandardError()).toStdString();
    waitForLog(quelvar, QByteArray(run.page) + ".create");
    display.shot(QStringLiteral("window-") + QString::fromLatin1(run.name) + QStringLiteral(".png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0) << errors.toStdString();
    const QByteArray log = testsupport::readAll(this->log());
    // The log names the real classes, not their bases.
    EXPECT_TRUE(log.contains(QByteArray(run.module) + ".create")) << log.toStdString();
    EXPECT_TRUE(log.contains(QByteArray(run.page) + ".create")) << log.toStdString();
    EXPECT_TRUE(log.contains(QByteArray(run.page) + ".destroy")) << log.toStdString();
    EXPECT_TRUE(log.contains(QByteArray(run.module) + ".destroy")) << log.toStdString();
    EXPECT_FALSE(log.contains("TApplicationModule.") || log.contains("TApplicationModuleReportable.")
                 || log.contains("TApplicationFrame."))
        << log.toStdString();
    e2etest::expectNoSanitizerReport(errors);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, QuelvarPageRun,
    ::testing::Values(
        PageRun{"explore-file", {QStringLiteral("@/orders.fmb")}, "TPropExplorerApplicationModule", "TFramePropExplorer"},
        PageRun{"explore-report", {QStringLiteral("EXPLORE"), QStringLiteral("MODULE=@/emp_report.rdf")},
                "TPropExplorerApplicationModule", "TFramePropExplorer"},
        PageRun{"batch-checkversion",
                {QStringLiteral("BATCH"), QStringLiteral("MODE=CHECKVERSION"),
                 QStringLiteral("FILES=@/orders.fmb,@/customers.fmb")},
                "TBatchAdminApplicationModule", "TFrameBatchAdmin"},
        PageRun{"search",
                {QStringLiteral("SEARCH"), QStringLiteral("DIRECTORY=@"), QStringLiteral("FILEMASK=*.fmb"),
                 QStringLiteral("SEARCHTERM=order")},
                "TPowerSearchApplicationModule", "TFramePowerSearch"},
        PageRun{"compare-forms",
                {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=@/orders.fmb"), QStringLiteral("MODULE2=@/customers.fmb")},
                "TDevCompareApplicationModule", "TFrameDevCompare"},
        PageRun{"script-file", {QStringLiteral("%/job.p2s")}, "TScriptApplicationModule", "TFrameScript"},
        PageRun{"script-showlog", {QStringLiteral("SCRIPT"), QStringLiteral("RUN=%/job.p2s"), QStringLiteral("SHOWSCRIPTLOG")},
                "TScriptApplicationModule", "TFrameScript"}),
    [](const ::testing::TestParamInfo<PageRun> &info) {
        return QString::fromLatin1(info.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

TEST_F(QuelvarWindow, ASearchWithoutAReportShowsTheHitsOfTheCommandLineReport)
{
    const QString samples = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c");
    const QStringList search{QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=order_total"),
                             QStringLiteral("DIRECTORY=") + samples, QStringLiteral("INCSUBDIR")};
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

    // The same search with a report file first: it runs unattended and ends.
    const QString report = m_work.file(QStringLiteral("r.json"));
    QProcess unattended;
    start(unattended, display, search + QStringList{QStringLiteral("OUT=") + report});
    ASSERT_TRUE(e2etest::waitForEnd(unattended));
    // 4: the samples hold files this search cannot read (a library that needs a
    // database); the report is written all the same.
    ASSERT_TRUE(unattended.exitCode() == 0 || unattended.exitCode() == 4)
        << unattended.exitCode() << ' ' << unattended.readAllStandardError().toStdString();
    const QJsonObject data = QJsonDocument::fromJson(testsupport::readAll(report)).object();
    const int hits = data.value(QStringLiteral("SearchTotalHits")).toInt(-1);
    ASSERT_GT(hits, 0);
    QFile::remove(log());

    QProcess quelvar;
    start(quelvar, display, search);
    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    const QByteArray shown = waitForLog(quelvar, "TFramePowerSearch.searchEnded");
    EXPECT_TRUE(shown.contains(" and located " + QByteArray::number(hits) + " hits.")) << shown.toStdString();
    display.shot(QStringLiteral("window-search-hits.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}

TEST_F(QuelvarWindow, AScriptThatFillsTheModuleLogShowsItsTabOnTheScriptPage)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString exported = m_work.file(QStringLiteral("modulelog.xml"));
    const QString script = m_work.write(
        QStringLiteral("fill.p2s"),
        QStringLiteral("ModuleLogShowColumn(1, 'Blocks', 70);\r\n"
                       "var i: Integer;\r\n"
                       "for i := 1 to 3 do begin\r\n"
                       "  var t := ModuleLogAddTaskItem('form' + IntToStr(i), '', 'form' + IntToStr(i) + '.fmb', '', mliFileFMB);\r\n"
                       "  t.Data1 := IntToStr(i * 4);\r\n"
                       "  t.AddInfoItem('', 'Block <b>ORDERS</b> checked', 'line ' + IntToStr(i), mliBlock);\r\n"
                       "  ModuleLogSetTaskProgress('form' + IntToStr(i), mltsCompleted, 'compiled');\r\n"
                       "end;\r\n"
                       "ModuleLogSave('%1');\r\n")
            .arg(exported)
            .toUtf8());
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script, QStringLiteral("LOG=") + m_work.file(QStringLiteral("run.log")),
           QStringLiteral("SHOWSCRIPTLOG")});
    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.*"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    // The run log is written once the run has ended; the page stays.
    for (int round = 0; round < 300 && !QFileInfo::exists(m_work.file(QStringLiteral("run.log"))); ++round)
        ASSERT_FALSE(quelvar.waitForFinished(100)) << quelvar.readAllStandardError().toStdString();
    const QByteArray runLog = testsupport::readAll(m_work.file(QStringLiteral("run.log")));
    EXPECT_TRUE(runLog.contains("Script execution finished")) << runLog.toStdString();
    EXPECT_TRUE(testsupport::readAll(exported).contains("form3.fmb"));
    // The page shows its "Module Log" tab in front, with the rows and counters.
    display.shot(QStringLiteral("script-modulelog.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the last window did not end the program";
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}

// A command-line run that shows its page leaves the page live: a key reaches
// it while the script still runs, and its Stop ends an endless loop.
TEST_F(QuelvarWindow, AShownCommandLineRunCanBeStoppedFromItsPage)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString script = m_work.write(QStringLiteral("loop.p2s"), "LogAdd('looping'); while true do Sleep(5);");
    const QString runLog = m_work.file(QStringLiteral("run.log"));
    QProcess quelvar;
    start(quelvar, display,
          {QStringLiteral("SCRIPT"), QStringLiteral("RUN=") + script, QStringLiteral("LOG=") + runLog,
           QStringLiteral("SHOWSCRIPTLOG")});
    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.*"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
    waitForLog(quelvar, "TFrameScript.create");
    display.shot(QStringLiteral("script-showlog-running.png"));

    // "Stop Script Execution" [Alt+F10]: the run ends and writes its log, the page stays.
    display.key(window, QStringLiteral("alt+F10"));
    ASSERT_TRUE(waitForFile(quelvar, runLog)) << "the page took no key while the script ran";
    for (int round = 0; round < 100 && !testsupport::readAll(runLog).contains("looping"); ++round)
        quelvar.waitForFinished(100);
    EXPECT_TRUE(testsupport::readAll(runLog).contains("looping")) << testsupport::readAll(runLog).toStdString();
    EXPECT_EQ(quelvar.state(), QProcess::Running);
    display.shot(QStringLiteral("script-showlog-stopped.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}
