// The program as a person uses it on a desktop: started without a command on a
// virtual X display, its first window shows the start page; a click on a tile
// opens that module's page in the start page's tab, and closing the window ends
// the program with 0; a script run with its page shows its module log.
#include "e2e_test_support.h"
#include "e2e_window_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quelvarwindow {

class QuelvarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString missing = e2etest::windowRunsUnavailable();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        m_env = e2etest::environmentWithoutDisplayOrOracle();
        m_env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    }

    // Starts quelvar with the arguments on the display, its debug log written to debug.log.
    void start(QProcess &quelvar, const e2etest::VirtualDisplay &display, QStringList arguments)
    {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("DISPLAY"), display.name());
        quelvar.setProcessEnvironment(env);
        quelvar.setWorkingDirectory(m_work.path());
        arguments << QStringLiteral("DEBUGLOG=") + log();
        quelvar.start(QStringLiteral(QUELVAR_QUELVAR), arguments);
        ASSERT_TRUE(quelvar.waitForStarted());
    }

    QString log() const { return m_work.file(QStringLiteral("debug.log")); }

    // Waits until the debug log holds the text or the program ended; the log.
    QByteArray waitForLog(QProcess &quelvar, const char *text)
    {
        for (int round = 0; round < 300 && !testsupport::readAll(log()).contains(text); ++round) {
            if (quelvar.waitForFinished(100))
                break;
        }
        return testsupport::readAll(log());
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

} // namespace quelvarwindow

using quelvarwindow::QuelvarWindow;

TEST_F(QuelvarWindow, TheStartPageOpensATileAndClosingTheWindowEndsTheProgram)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess quelvar;
    start(quelvar, display, {});

    const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window appeared";

    // The window is 1062 x 707 with five tiles in two rows of three columns: the
    // third tile of the first row is "Search", centred about 870, 295.
    display.click(window, 870, 295);
    const QByteArray afterClick = waitForLog(quelvar, "TNewApplicationModule.destroy");
    // The module's page took the start page's tab, and the start page's module went.
    EXPECT_TRUE(afterClick.contains("TNewApplicationModule.destroy")) << afterClick.toStdString();
    display.shot(QStringLiteral("window-search-tile.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the last window did not end the program";
    EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quelvar.exitCode(), 0);
    EXPECT_TRUE(testsupport::readAll(log()).contains("TPowerSearchApplicationModule.destroy"));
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
